#pragma once
// The main window: the caption of the project file and the mimic in a
// scrolled client area. Until the mimic paints its elements properly, each
// element is drawn from its display record as a plain labelled box, with the
// connecting lines between them.
#include <QMainWindow>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

namespace granary {

struct MimicElements;
class ProgramEnd;

// The client area: paints the element records and line segments.
class MimicCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit MimicCanvas(const MimicElements& elements, QWidget* parent = nullptr);

    // Grows the canvas to hold every element and line (pixels).
    void FitToElements();
    // The text a box shows: its caption, else its tool tip, else the name of its control.
    static QString BoxText(int index, const MimicElements& elements);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MimicElements& elements_;
};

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
    QTimer repaint_;
};

}  // namespace granary
