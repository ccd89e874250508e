#pragma once
// The regulator and inverter windows on screen: prop_Regul "РЕГУЛЯТОР",
// prop_RegulCurrent "НАСТРОЙКА РЕГУЛЯТОРА  F-I", prop_PID_Param1
// "параметры регулятора", frmInvertorOper "ЗАДАНИЕ ПАРАМЕТРОВ РЕГУЛИРОВАНИЯ"
// and frmInvertorDebug; the logic is commands/regulator_dialogs.h.
// RegulatorWindows keeps one of each, and the wrong-password count of the
// run, for the main window.
#include "commands/menu_windows.h"
#include "commands/regulator_dialogs.h"
#include "controls/window_helpers.h"
#include "ui/operator/window_registry.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace granary {

class UpDown;
struct PlantContext;

class prop_Regul : public QWidget
{
    Q_OBJECT
public:
    prop_Regul(PlantContext& plant, int index, QWidget* parent = nullptr);

    RegulLogic& Logic() { return logic_; }
    // Asked by "настройки": the owner opens the settings of this element.
    std::function<void(int index)> showSettings;

    QComboBox* cmbType() const { return cmbType_; }
    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtTechName() const { return txtTechName_; }
    QLineEdit* txtCon(int row) const { return txtCon_[size_t(row)]; }
    QLineEdit* txtCard(int row) const { return txtCard_[size_t(row)]; }
    QLineEdit* txtChann(int row) const { return txtChann_[size_t(row)]; }
    QLineEdit* txtMinVal() const { return txtMinVal_; }
    QLineEdit* txtMaxVal() const { return txtMaxVal_; }
    QLineEdit* txtNom() const { return txtNom_; }
    QLineEdit* txtDVal() const { return txtDVal_; }
    QLineEdit* txtPeriod() const { return txtPeriod_; }
    QLabel* Label5() const { return label5_; }
    QLabel* labMeas() const { return labMeas_; }
    QCheckBox* chkCurr() const { return chkCurr_; }
    QCheckBox* chkHand() const { return chkHand_; }
    QPushButton* cmdYes() const { return cmdYes_; }
    QPushButton* Command1() const { return command1_; }
    QAction* mnuInstall() const { return mnuInstall_; }

private:
    void Refresh();

    RegulLogic logic_;
    QComboBox* cmbType_;
    QLineEdit* txtName_;
    QLineEdit* txtTechName_;
    std::array<QLineEdit*, 2> txtCon_, txtCard_, txtChann_;
    QLineEdit* txtMinVal_;
    QLineEdit* txtMaxVal_;
    QLineEdit* txtNom_;
    QLineEdit* txtDVal_;
    QLineEdit* txtPeriod_;
    QLabel* label5_;
    QLabel* labMeas_;
    QLabel* labChann_;
    QLabel* labPeriod_;
    QCheckBox* chkCurr_;
    QCheckBox* chkHand_;
    QPushButton* cmdYes_;
    QPushButton* command1_;
    QAction* mnuInstall_;
    bool refreshing_ = false;
};

class prop_RegulCurrent : public QWidget
{
    Q_OBJECT
public:
    prop_RegulCurrent(PlantContext& plant, int index, RegulCurrentAccess& access,
        std::function<bool(const QString& typed)> accepts, QWidget* parent = nullptr);

    RegulCurrentLogic& Logic() { return logic_; }

    UpDown* Spinner(RegulCurrentLogic::Row row) const { return spinners_[size_t(row)]; }
    QLineEdit* Box(RegulCurrentLogic::Row row) const { return boxes_[size_t(row)]; }
    UpDown* UpDnNoSens() const { return Spinner(RegulCurrentLogic::DeadZone); }
    QLineEdit* txtNoSens() const { return Box(RegulCurrentLogic::DeadZone); }
    QLineEdit* txtPsw() const { return txtPsw_; }
    QPushButton* comPassw() const { return comPassw_; }
    QPushButton* comSave() const { return comSave_; }
    QLabel* labY() const { return labY_; }
    QLabel* labNo() const { return labNo_; }

private:
    void Refresh();
    void comPassw_Click();
    void comSave_Click();

    RegulCurrentLogic logic_;
    std::array<UpDown*, RegulCurrentLogic::RowCount> spinners_ {};
    std::array<QLineEdit*, RegulCurrentLogic::RowCount> boxes_ {};
    QLineEdit* txtPsw_;
    QPushButton* comPassw_;
    QPushButton* comSave_;
    QLabel* labY_;
    QLabel* labNo_;
};

class prop_PID_Param1 : public QWidget
{
    Q_OBJECT
public:
    prop_PID_Param1(PlantContext& plant, int index, QWidget* parent = nullptr);

    PidParam1Logic& Logic() { return logic_; }
    // txtBeg, txtMin, txtMax, txtPeriod, txtNonSensivity from top to bottom.
    QLineEdit* Box(int k) const { return boxes_[size_t(k)]; }
    QPushButton* cmdSet() const { return cmdSet_; }

    void cmdSet_Click();

private:
    PidParam1Logic logic_;
    std::array<QLineEdit*, PidParam1Logic::Count> boxes_ {};
    QPushButton* cmdSet_;
};

class frmInvertorOper : public QWidget
{
    Q_OBJECT
public:
    frmInvertorOper(PlantContext& plant, int index, QWidget* parent = nullptr);

    InvertorOperLogic& Logic() { return logic_; }
    const COnTop& OnTop() const { return onTop_; }

    QRadioButton* optAuto() const { return optAuto_; }
    QRadioButton* optHand() const { return optHand_; }
    QLabel* labLinkElem() const { return labLinkElem_; }
    QLabel* labCur() const { return labCur_; }
    UpDown* UpDnCurr() const { return upDnCurr_; }
    QLineEdit* txtCurr() const { return txtCurr_; }
    QPushButton* cmdSetR() const { return cmdSetR_; }

    // The window became active: without a linked element it closes.
    void Form_Activate();

protected:
    bool event(QEvent* event) override;

private:
    void Refresh();

    InvertorOperLogic logic_;
    COnTop onTop_;
    QRadioButton* optAuto_;
    QRadioButton* optHand_;
    QLabel* labLinkElem_;
    QLabel* labCur_;
    UpDown* upDnCurr_;
    QLineEdit* txtCurr_;
    QPushButton* cmdSetR_;
};

class frmInvertorDebug : public QWidget
{
    Q_OBJECT
public:
    frmInvertorDebug(PlantContext& plant, int index, QWidget* parent = nullptr);

    InvertorDebugLogic& Logic() { return logic_; }
    QLineEdit* txtF() const { return txtF_; }
    QLineEdit* txtI() const { return txtI_; }
    QPushButton* comSave() const { return comSave_; }

private:
    InvertorDebugLogic logic_;
    QLineEdit* txtF_;
    QLineEdit* txtI_;
    QPushButton* comSave_;
};

// One window of each kind for the main window; each opening loads it anew
// for the element asked.
class RegulatorWindows
{
public:
    // `accepts` checks a typed settings password (prop_RegulCurrent).
    RegulatorWindows(PlantContext& plant, std::function<bool(const QString& typed)> accepts, QWidget* owner = nullptr);
    ~RegulatorWindows();

    // prop_Regul, prop_PID_Param1 and frmInvertorOper, for the menus and keys.
    void Register(WindowRegistry& windows);
    // False for a window this set does not hold; true (showing nothing) for
    // a request without an element.
    bool Show(const MenuRequest& request);

    prop_Regul* ShowRegul(int index);
    prop_RegulCurrent* ShowRegulCurrent(int index);
    prop_PID_Param1* ShowPidParam1(int index);
    frmInvertorOper* ShowInvertorOper(int index);
    frmInvertorDebug* ShowInverterDebug(int index);

    // A left click on a pulse element's frame closes these three.
    void UnloadPulseDialogs();
    // Every resize of the main window closes the regulator's window.
    void CloseOnResize();

    RegulCurrentAccess& Access() { return access_; }

private:
    PlantContext& plant_;
    std::function<bool(const QString&)> accepts_;
    QWidget* owner_;
    RegulCurrentAccess access_;
    QPointer<prop_Regul> regul_;
    QPointer<prop_RegulCurrent> regulCurrent_;
    QPointer<prop_PID_Param1> pidParam1_;
    QPointer<frmInvertorOper> invertorOper_;
    QPointer<frmInvertorDebug> invertorDebug_;
    ItemWindows items_;
};

}  // namespace granary
