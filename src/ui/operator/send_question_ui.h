#pragma once
// The question window frmSend: the rebuild of a running route, the joining
// of crossing routes, the truck intake's questions and messages and the end
// of a grain move, chosen by the mode its opener sets (IntakeCommand). Not
// modal and on top; the handlers are the plant-side ones of route_commands.h.
#include "routes/building/route_commands.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace granary {

struct PlantContext;

class frmSend : public QWidget
{
    Q_OBJECT
public:
    // `mode` and `curRouteNum` are read when the window loads, and again when
    // it is loaded anew for another question; a button answers the question
    // the window shows.
    frmSend(PlantContext& plant, RouteCommandState& command, std::function<qint16()> mode,
        std::function<int()> curRouteNum, QWidget* owner = nullptr);

    QLabel* Label1() const { return label1_; }
    QPushButton* cmdYES() const { return cmdYes_; }
    QPushButton* cmdNO() const { return cmdNo_; }
    QPushButton* cmdExit() const { return cmdExit_; }

    void Form_Load();

private:
    PlantContext& plant_;
    RouteCommandState& command_;
    std::function<qint16()> mode_;
    std::function<int()> curRouteNum_;
    qint16 askedMode_ = 0;
    int askedRoute_ = 0;
    AskedRun askedRun_;
    QLabel* label1_;
    QPushButton* cmdYes_;
    QPushButton* cmdNo_;
    QPushButton* cmdExit_;
};

}  // namespace granary
