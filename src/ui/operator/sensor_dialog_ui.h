/*
 * Declares a window that owns one SensorDialogLogic and keeps pointers to the controls that show
 * it. Mirror() carries the logic's state to the controls, and the two Connect() overloads tie an
 * edit or a check box to the SensorBox or SensorCheck value that stands for it. The accessors hand
 * out the control pointers themselves, so a caller works on the live widgets.
 */
#pragma once
// The sensor dialog prop_Sensor of the picked item. The dialog's logic
// (commands/sensor_dialog.h) decides every control; this window shows what it
// decided and hands the operator's changes to it.
#include "commands/sensor_dialog.h"

#include <QWidget>
#include <array>
#include <memory>

// Forward declarations are enough because this header holds only pointers to these classes. Code
// that calls methods on a control got from an accessor has to include that control's own header.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace granary {

struct PlantContext;
class UpDown;

class prop_Sensor : public QWidget
{
    Q_OBJECT
public:
    prop_Sensor(PlantContext& plant, int element, QWidget* parent = nullptr);
    ~prop_Sensor() override;

    // Asks the logic each time; the window keeps no second copy of the index that could get out of
    // step.
    int Element() const { return logic_.Equip(); }
    // Gives the live logic object, not a copy. After a change made through it, Mirror() is the
    // call that shows the result.
    SensorDialogLogic& Logic() { return logic_; }

    // `slot` counts from 0 to SensorSlots - 1. The array access does not check it, and a negative
    // value would turn into a huge index in the cast.
    QRadioButton* Option1(int slot) const { return option1_[size_t(slot)]; }
    QComboBox* cmbType() const { return cmbType_; }
    QComboBox* combDataSource() const { return combDataSource_; }
    QLineEdit* txtName() const { return txtName_; }
    QLabel* lblNumSens() const { return lblNumSens_; }
    // `row` is 0, 1 or 2 here and in the other row accessors.
    QLineEdit* txtContr(int row) const { return txtContr_[size_t(row)]; }
    QLineEdit* txtCard(int row) const { return txtCard_[size_t(row)]; }
    QLineEdit* txtCan(int row) const { return txtCan_[size_t(row)]; }
    QLineEdit* txtSend() const { return txtSend_; }
    QLineEdit* txtDelay() const { return txtDelay_; }
    QLineEdit* txtChatter() const { return txtChatter_; }
    QLineEdit* txtNooperation() const { return txtNooperation_; }
    QLineEdit* txtFlPeriod() const { return txtFlPeriod_; }
    QLabel* labStat(int row) const { return labStat_[size_t(row)]; }
    QLabel* labSend() const { return labSend_; }
    UpDown* UpDown1() const { return upDown1_; }
    QCheckBox* chkOff() const { return chkOff_; }
    QCheckBox* chkBell() const { return chkBell_; }
    QCheckBox* chkSend() const { return chkSend_; }
    QCheckBox* chkNorma() const { return chkNorma_; }
    QCheckBox* chkRepair() const { return chkRepair_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    QPushButton* cmdDebug_Put() const { return cmdDebug_Put_; }
    QPushButton* cmdDebug1() const { return cmdDebug1_; }
    QTimer* timSensStat() const { return timSensStat_; }
    QTimer* timStart() const { return timStart_; }

    // Shows every control as the logic left it.
    void Mirror();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    QLineEdit* Box(SensorBox box, int row);
    void Connect(QLineEdit* edit, SensorBox box, int row);
    void Connect(QCheckBox* check, SensorCheck box);

    // Must stay declared above logic_: members are built in this order and destroyed in reverse,
    // so the exchange exists before the logic and outlives it.
    std::unique_ptr<SensorDialogExchange> ownExchange_;  // without a controller link
    SensorDialogLogic logic_;

    // The control pointers start as null, so an accessor returns null until its control has been
    // assigned.
    std::array<QRadioButton*, SensorSlots> option1_ {};
    QButtonGroup* slots_ = nullptr;
    QComboBox* cmbType_ = nullptr;
    QComboBox* combDataSource_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLabel* labIndex_ = nullptr;
    QLabel* lblNumSens_ = nullptr;
    QLabel* lblContr_ = nullptr;
    QLabel* lblCard_ = nullptr;
    QLabel* lblCan_ = nullptr;
    std::array<QLabel*, 3> lbNum_ {};
    std::array<QLineEdit*, 3> txtContr_ {};
    std::array<QLineEdit*, 3> txtCard_ {};
    std::array<QLineEdit*, 3> txtCan_ {};
    std::array<QLabel*, 3> label4_ {};
    std::array<QLabel*, 3> labStat_ {};
    QLabel* label3_ = nullptr;
    QLineEdit* txtSend_ = nullptr;
    QLabel* label5_ = nullptr;
    QLineEdit* txtDelay_ = nullptr;
    QLabel* labBegDelay_ = nullptr;
    QLineEdit* txtBegDelay_ = nullptr;
    QLineEdit* txtNumStat_ = nullptr;
    UpDown* upDown1_ = nullptr;
    QLabel* labCapStat_ = nullptr;
    QLabel* labTimer_ = nullptr;
    QLabel* labFlPer_ = nullptr;
    QLineEdit* txtFlPeriod_ = nullptr;
    QLabel* labBigPeriod_ = nullptr;
    QLabel* labChatter_ = nullptr;
    QLineEdit* txtChatter_ = nullptr;
    QLabel* labNooper_ = nullptr;
    QLineEdit* txtNooperation_ = nullptr;
    QCheckBox* chkOff_ = nullptr;
    QCheckBox* chkBell_ = nullptr;
    QCheckBox* chkSend_ = nullptr;
    QCheckBox* chkNorma_ = nullptr;
    QCheckBox* chkLatency_ = nullptr;
    QCheckBox* chkBeginStop_ = nullptr;
    QCheckBox* chkRepair_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QLabel* labSend_ = nullptr;
    QPushButton* cmdDebug_Put_ = nullptr;
    QPushButton* cmdDebug1_ = nullptr;
    QTimer* timSensStat_ = nullptr;
    QTimer* timStart_ = nullptr;
    // Has no accessor, unlike the two timers above it.
    QTimer* answerBoxes_ = nullptr;
};

}  // namespace granary
