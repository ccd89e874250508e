#pragma once
// The confirmation window " ПОДТВЕРДИТЕ ВЫПОЛНЕНИЕ" of every route start and
// stop ordered from the route toolbars: it names the command, the route and
// its ends, offers the crop and asks "ДА" or "НЕТ". Not modal and on top;
// the handlers are the plant-side ones of route_commands.h.
#include "routes/building/route_commands.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace granary {

struct PlantContext;

class frmStartStop : public QWidget
{
    Q_OBJECT
public:
    // `curRouteNum` reads the route the toolbar acts on when a button is
    // pressed; `showFaults` shows the fault list of a refused start.
    frmStartStop(PlantContext& plant, RouteCommandState& command, std::function<int()> curRouteNum,
        std::function<void()> showFaults, QWidget* owner = nullptr);

    const StartStopForm& Form() const { return form_; }
    QLabel* labNumRout() const { return labNumRout_; }
    QLabel* Label1() const { return label1_; }
    QLabel* lblTxtRoute() const { return lblTxtRoute_; }
    QComboBox* Combo1() const { return combo1_; }
    QCheckBox* chkBellOff() const { return chkBellOff_; }
    QPushButton* cndYes() const { return cndYes_; }
    QPushButton* cmdNo() const { return cmdNo_; }

    void Form_Load();
    // Shown again while open: asked now for another command or route (a
    // stop while a start stands asked), or the route's run changed since, it
    // is filled for what is asked now, since its "ДА" carries out the command
    // asked last.
    void AskAgain();
    void cndYes_Click();
    void cmdNO_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Paint();

    PlantContext& plant_;
    RouteCommandState& command_;
    std::function<int()> curRouteNum_;
    std::function<void()> showFaults_;
    StartStopForm form_;
    bool painting_ = false;
    QLabel* labNumRout_;
    QLabel* label1_;
    QLabel* lblTxtRoute_;
    QLabel* label2_;
    QComboBox* combo1_;
    QCheckBox* chkBellOff_;
    QPushButton* cndYes_;
    QPushButton* cmdNo_;
};

}  // namespace granary
