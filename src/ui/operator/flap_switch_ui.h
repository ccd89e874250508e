/*
 * Two windows that hold their logic objects by value, so each logic lives exactly as long as its
 * window. The controls are child widgets made in the constructors; the accessors lend them out
 * without giving up ownership. State flows one way, from the logic's view to the controls, and the
 * flags below guard that path.
 */
#pragma once
// frmFlapSwitch and frmGateAuto on screen. Both forward their events to the
// logic of flap_switch.h and show what it says.
#include "commands/flap_switch.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace granary {

struct PlantContext;

class frmFlapSwitch : public QWidget
{
    Q_OBJECT
public:
    frmFlapSwitch(PlantContext& plant, int index, QWidget* parent = nullptr);

    FlapSwitchLogic& Logic() { return logic_; }
    // One tick of TimerGate.
    void TimerGate_Timer();

    QPushButton* cmdOpenT() const { return cmdOpenT_; }
    QPushButton* cmdCloseT() const { return cmdCloseT_; }
    QSpinBox* UpDnGate() const { return upDnGate_; }
    QLabel* lblTimeOpen() const { return lblTimeOpen_; }
    QTimer& TimerGate() { return timerGate_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Defined in the .cpp file, so it can be used only there.
    template <typename Event> void Run(Event event);
    void Refresh();

    FlapSwitchLogic logic_;
    QPushButton* cmdOpenT_;
    QPushButton* cmdCloseT_;
    QSpinBox* upDnGate_;
    QLabel* lblTimeOpen_;
    // Started and stopped by Refresh according to the logic; a start or stop from outside holds
    // only until the next Refresh.
    QTimer timerGate_;
    // True while Refresh writes the controls; the spin box handler ignores changes during that
    // time.
    bool refreshing_ = false;
};

class frmGateAuto : public QWidget
{
    Q_OBJECT
public:
    frmGateAuto(PlantContext& plant, int index, QWidget* parent = nullptr);

    GateAutoLogic& Logic() { return logic_; }

    QCheckBox* chkLogicOn() const { return chkLogicOn_; }
    QCheckBox* chkFact() const { return chkFact_; }
    QSpinBox* UpDown1() const { return upDown1_; }
    QLineEdit* txtTon() const { return txtTon_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();

    GateAutoLogic logic_;
    QCheckBox* chkLogicOn_;
    QCheckBox* chkFact_;
    QSpinBox* upDown1_;
    QLineEdit* txtTon_;
    bool refreshing_ = false;
    // Set by the first close event, so the record is stored once per window.
    bool saved_ = false;
};

}  // namespace granary
