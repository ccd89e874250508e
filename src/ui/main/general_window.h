#pragma once
// The main window: the caption of the project file and the mimic in a
// scrolled client area.
#include "ui/main/mimic_canvas.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QWidget>

namespace granary {

struct MimicElements;
class ProgramEnd;

class frmGeneral1 : public QMainWindow
{
    Q_OBJECT
public:
    frmGeneral1(const MimicElements& elements, ProgramEnd& programEnd, QWidget* parent = nullptr);

    // Caption and mimic size, once the start-up has read the project.
    void ShowStation(const QString& caption);

    MimicCanvas* Canvas() const { return canvas_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramEnd& programEnd_;
    QScrollArea* scroll_;
    MimicCanvas* canvas_;
};

}  // namespace granary
