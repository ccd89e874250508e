#pragma once
// The property dialogs of the process devices: frmURZ ("Свойства УРЗ") for a
// grain-stream regulator and prop_Humidifier ("Свойства увлажнения") for a
// humidifier. Both show the device's item, switch its stream in the
// demonstration, deblock it at once, and store its repair mark, its start and
// stop delays and (humidifier) its database-log switch.
//
// The controls are data here (DevicePropertiesView); the widget mirrors them
// and hands the operator's clicks and its "Записать" to this logic. Every
// change the dialog makes leaves one line in the daily log naming the item.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace granary {

struct PlantContext;

enum class DevicePropertiesKind {
    Regulator,  // frmURZ, items of mode 130
    Humidifier,  // prop_Humidifier, items of mode 131
};

// The bits of EquipRecord.Flags the dialogs show or honour.
namespace DeviceFlag {
enum : qint16 {
    InitialConveyor = 0x1,
    ManualStart = 0x2,
    LogDB = 0x10,  // the device's values go to the log database
    // Either bit keeps the dialogs from changing the delays and the mask.
    DelaysLocked = 0x100 | 0x200,
};
}

inline const QString URZPropertiesCaption = QStringLiteral("Свойства УРЗ");
inline const QString HumidifierPropertiesCaption = QStringLiteral("Свойства увлажнения");

struct DevicePropertiesView
{
    QString Caption;
    QString lblEqIndex;
    QString txtName;
    QString txtAddress;  // empty for controller 0
    QString txtChannel;  // the regulator's channel; empty for 0
    // The regulator's one unit; the humidifier's humidity, grain-stream and
    // water-stream units.
    QStringList txtUnits;
    QStringList lstModesCtrl;  // the humidifier's permitted modes
    QString txtCodeForMN;  // the humidifier's log code; empty for 0
    bool chkWriteLog = false;
    bool chkWriteLogEnabled = false;  // only the humidifier's, with the extended access
    bool chkNoSwOff = false;
    bool chkBegTransp = false;
    bool chkArmEquipVisible = false;  // shown (and disabled) with chkBegTransp only
    bool chkArmEquip = false;
    bool chkRepair = false;
    bool chkDeblock = false;
    QString txtTimeOut;
    QString txtTimeStart;
};

// What "Записать" takes from the dialog.
struct DevicePropertiesInput
{
    bool Repair = false;
    bool WriteLog = false;
    QString TimeOut;
    QString TimeStart;
};

// A delay box's text as the record stores it: a number rounded halves to
// even; `fallback` for a text that is no number; nullopt for a number that
// does not fit the record's 16 bits.
std::optional<qint16> DelayFromText(const QString& text, qint16 fallback);

class DevicePropertiesLogic
{
public:
    // `devicesHostLoaded` tells the database log whether the device host
    // runs (its timer starts only then); without it the host counts as not loaded.
    DevicePropertiesLogic(
        PlantContext& plant, DevicePropertiesKind kind, int index, std::function<bool()> devicesHostLoaded = {});

    // Fills the view; false when `index` is no item of the kind with a
    // device object (nothing is shown then).
    bool Form_Load();

    const DevicePropertiesView& View() const { return view_; }
    DevicePropertiesKind Kind() const { return kind_; }
    int DeviceIndex() const { return index_; }

    // timStat: labStat shows "ВКЛ" while the device runs an active mode; a
    // device that is gone counts as off.
    bool StatusOn() const;
    // labStat: in the demonstration only, the device's stream (humidifying)
    // is switched off while it runs and on otherwise. True when it was.
    bool labStat_Click();
    // chkDeblock: the element's run state at once, not only on save; a
    // release refused (the element under a route) leaves the box clear.
    void chkDeblock_Click(bool ticked);
    // "Записать": repair, log switch (with the extended access only), delays
    // (unless the item's flags lock them), then the record into the plan.
    void cmdYes_Click(const DevicePropertiesInput& input);

private:
    void Log(const QString& text) const;
    void SaveDelays(const DevicePropertiesInput& input);

    PlantContext& plant_;
    DevicePropertiesKind kind_;
    int index_;
    std::function<bool()> devicesHostLoaded_;
    DevicePropertiesView view_;
    bool logSwitchAtLoad_ = false;
};

}  // namespace granary
