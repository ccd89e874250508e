#pragma once
// The analog channel's properties prop_Analog "АНАЛОГОВЫЙ КАНАЛ", the PID
// regulator's parameters prop_PID_Param "ПАРАМЕТРЫ PID-регулятора" and the
// marker gate's view frmProperty_GateMarker "ЗАДВИЖКА-МАРКЕРЫ". The logic is
// the plant's (commands/analog_dialog.h, commands/pid_param_dialog.h,
// commands/marker_gate_dialog.h); ChannelDialogWindows keeps one window of
// each for the main window and the PID logic for the whole run.
#include "commands/analog_dialog.h"
#include "commands/menu_windows.h"
#include "commands/pid_param_dialog.h"
#include "ui/operator/window_registry.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace granary {

struct PlantContext;

class prop_Analog : public QWidget
{
    Q_OBJECT
public:
    prop_Analog(PlantContext& plant, int index, QWidget* parent = nullptr);

    AnalogDialogLogic& Logic() { return logic_; }

    QComboBox* combDataType() const { return combDataType_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechName() const { return txtTechName_; }
    QLineEdit* txtScale() const { return txtScale_; }
    QLineEdit* txtNumDig() const { return txtNumDig_; }
    QLineEdit* txtNumAverage() const { return txtNumAverage_; }
    QLineEdit* txtCon() const { return txtCon_; }
    QLineEdit* txtCard() const { return txtCard_; }
    QLineEdit* txtCan() const { return txtCan_; }
    QLineEdit* txtPreAlarm() const { return txtPreAlarm_; }
    QLineEdit* txtAlarm() const { return txtAlarm_; }
    QLineEdit* txtNumWg() const { return txtNumWg_; }
    QLabel* Label2() const { return label2_; }
    QCheckBox* chkPreAlarm() const { return chkPreAlarm_; }
    QCheckBox* chkAlarm() const { return chkAlarm_; }
    QCheckBox* CheckWGT() const { return checkWGT_; }
    QPushButton* cmdYES() const { return cmdYES_; }
    QPushButton* Command1() const { return command1_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();

    AnalogDialogLogic logic_;
    QComboBox* combDataType_;
    QLineEdit *txtName_, *txtTechName_, *txtCalibrSend_, *txtScale_, *txtNumDig_, *txtNumAverage_, *txtTimeOut_,
        *txtTrendPeriod_, *txtCon_, *txtCard_, *txtCan_, *txtPreAlarm_, *txtAlarm_, *txtNumWg_;
    QLabel *label1_, *label2_, *label3_, *label4_0_, *label4_1_, *label5_, *label6_, *label7_, *labTrendPeriod_;
    QCheckBox *chkPreAlarm_, *chkAlarm_, *chkTrend_, *chkActual_, *chkTemp_, *checkWGT_;
    QSpinBox* upDown1_;
    QPushButton* cmdYES_;
    QPushButton* command1_;
};

class prop_PID_Param : public QWidget
{
    Q_OBJECT
public:
    prop_PID_Param(PidParamLogic& logic, int index, QWidget* parent = nullptr);
    ~prop_PID_Param() override;

    PidParamLogic& Logic() { return logic_; }
    QRadioButton* optPar(int row) const { return optPar_[size_t(row)]; }
    QLineEdit* txtParam(int row) const { return txtParam_[size_t(row)]; }
    QCheckBox* chkOutSign() const { return chkOutSign_; }
    QPushButton* cmdSend() const { return cmdSend_; }
    QPushButton* cmdRecieve() const { return cmdRecieve_; }
    QPushButton* cmdAuto() const { return cmdAuto_; }
    QPushButton* cmdHandRegime() const { return cmdHandRegime_; }
    QPushButton* cmdOutByte() const { return cmdOutByte_; }
    QLineEdit* txtOutByte() const { return txtOutByte_; }

private:
    void Refresh();

    PidParamLogic& logic_;
    std::array<QRadioButton*, PidParamLogic::ParamCount> optPar_ {};
    std::array<QLineEdit*, PidParamLogic::ParamCount> txtParam_ {};
    QCheckBox* chkOutSign_;
    QPushButton *cmdSend_, *cmdRecieve_, *cmdAuto_, *cmdHandRegime_, *cmdOutByte_;
    QLineEdit* txtOutByte_;
};

class frmProperty_GateMarker : public QWidget
{
    Q_OBJECT
public:
    frmProperty_GateMarker(PlantContext& plant, int index, QWidget* parent = nullptr);

    // Controls by their names (txtBit_2, chkSys, labIndex...).
    template <typename Control> Control* Find(const QString& name) const { return findChild<Control*>(name); }
    QPushButton* cmdSave() const { return cmdSave_; }

private:
    QPushButton* cmdSave_;
};

// One window of each kind for the main window; each opening loads it anew
// for the element asked. The PID logic lives as long as this set, so the
// controller's answers reach it while its window is closed.
class ChannelDialogWindows
{
public:
    ChannelDialogWindows(PlantContext& plant, QWidget* owner = nullptr);
    ~ChannelDialogWindows();

    // prop_Analog, prop_PID_Param and frmProperty_GateMarker, for the menus and keys.
    void Register(WindowRegistry& windows);
    bool Show(const MenuRequest& request);

    prop_Analog* ShowAnalog(int index);
    prop_PID_Param* ShowPidParam(int index);
    frmProperty_GateMarker* ShowGateMarker(int index);

    // Every resize of the main window closes the analog dialog unsaved.
    void CloseOnResize();

    PidParamLogic& Pid() { return *pid_; }

private:
    PlantContext& plant_;
    QWidget* owner_;
    std::unique_ptr<PidDialogExchange> ownExchange_;
    std::unique_ptr<PidParamLogic> pid_;
    ItemWindows items_;
    QPointer<prop_Analog> analog_;
    QPointer<prop_PID_Param> pidParam_;
    QPointer<frmProperty_GateMarker> gateMarker_;
};

}  // namespace granary
