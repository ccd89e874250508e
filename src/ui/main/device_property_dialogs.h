#pragma once
// The property dialogs of the process devices on screen: frmURZ ("Свойства
// УРЗ") and prop_Humidifier ("Свойства увлажнения"). The logic
// (commands/device_properties.h) decides what they show and store; the
// windows live only while the operator works in them: Esc, "Отмена" or a
// click elsewhere closes them unsaved. DevicePropertyDialogs opens them for
// the device menus' "Свойства".
#include "commands/device_properties.h"
#include "controls/window_helpers.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace granary {

class WindowRegistry;
struct PlantContext;

class DevicePropertiesDialog : public GuardedPopup
{
    Q_OBJECT
public:
    DevicePropertiesLogic& Logic() { return logic_; }

    QLineEdit* txtName() const { return txtName_; }
    QLineEdit* txtAddress() const { return txtAddress_; }
    // The regulator's only; nullptr in prop_Humidifier.
    QLineEdit* txtChannel() const { return txtChannel_; }
    QLineEdit* txtUnits(int i) const { return i >= 0 && i < units_.size() ? units_[i] : nullptr; }
    // The humidifier's only; nullptr in frmURZ.
    QListWidget* lstModesCtrl() const { return lstModesCtrl_; }
    QLineEdit* txtCodeForMN() const { return txtCodeForMN_; }
    QCheckBox* chkWriteLog() const { return chkWriteLog_; }
    QCheckBox* chkNoSwOff() const { return chkNoSwOff_; }
    QCheckBox* chkBegTransp() const { return chkBegTransp_; }
    QCheckBox* chkArmEquip() const { return chkArmEquip_; }
    QCheckBox* chkRepair() const { return chkRepair_; }
    QCheckBox* chkDeblock() const { return chkDeblock_; }
    QLineEdit* txtTimeOut() const { return txtTimeOut_; }
    QLineEdit* txtTimeStart() const { return txtTimeStart_; }
    QLabel* labStat() const { return labStat_; }
    QPushButton* cmdYes() const { return cmdYes_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QTimer& timStat() { return timStat_; }

    void timStat_Timer();

protected:
    // Loaded for `index`; Form_Load tells whether there is anything to show.
    DevicePropertiesDialog(PlantContext& plant, DevicePropertiesKind kind, int index,
        std::function<bool()> devicesHostLoaded, QWidget* parent);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DevicePropertyDialogs;
    void Build();
    void Mirror();
    void cmdYes_Click();

    DevicePropertiesLogic logic_;
    bool loaded_ = false;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtAddress_ = nullptr;
    QLineEdit* txtChannel_ = nullptr;
    QList<QLineEdit*> units_;
    QListWidget* lstModesCtrl_ = nullptr;
    QLineEdit* txtCodeForMN_ = nullptr;
    QCheckBox* chkWriteLog_ = nullptr;
    QCheckBox* chkNoSwOff_ = nullptr;
    QCheckBox* chkBegTransp_ = nullptr;
    QCheckBox* chkArmEquip_ = nullptr;
    QCheckBox* chkRepair_ = nullptr;
    QCheckBox* chkDeblock_ = nullptr;
    QLineEdit* txtTimeOut_ = nullptr;
    QLineEdit* txtTimeStart_ = nullptr;
    QLabel* labStat_ = nullptr;
    QPushButton* cmdYes_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QTimer timStat_;
    QColor statusBackColor_;
};

// "Свойства УРЗ" of a grain-stream regulator.
class frmURZ : public DevicePropertiesDialog
{
    Q_OBJECT
public:
    frmURZ(PlantContext& plant, int index, std::function<bool()> devicesHostLoaded = {}, QWidget* parent = nullptr);
};

// "Свойства увлажнения" of a humidifier.
class prop_Humidifier : public DevicePropertiesDialog
{
    Q_OBJECT
public:
    prop_Humidifier(
        PlantContext& plant, int index, std::function<bool()> devicesHostLoaded = {}, QWidget* parent = nullptr);
};

// One property dialog at a time for the main window: asking for another
// closes the one open.
class DevicePropertyDialogs : public QObject
{
    Q_OBJECT
public:
    DevicePropertyDialogs(PlantContext& plant, std::function<bool()> devicesHostLoaded, QWidget* owner);

    // frmURZ and prop_Humidifier for the device menus.
    void Register(WindowRegistry& windows);
    // Loads and shows the dialog of `kind` for item `index`; nullptr (and
    // nothing shown) when the item is no such device.
    DevicePropertiesDialog* Show(DevicePropertiesKind kind, int index);
    DevicePropertiesDialog* Open() const { return open_; }

private:
    PlantContext& plant_;
    std::function<bool()> devicesHostLoaded_;
    QWidget* owner_;
    QPointer<DevicePropertiesDialog> open_;
};

}  // namespace granary
