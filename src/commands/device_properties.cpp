/*
 * Runs the property dialogs of grain-stream regulators and humidifiers without touching a widget.
 * Form_Load copies the item's record, run state and device into view_ and has to come before
 * cmdYes_Click, which compares the log switch with the value seen at load. Status and deblock
 * clicks act on the plant at once. The repair mark, log switch and delays wait for cmdYes_Click,
 * which ends by storing the record in the plan.
 */
#include "commands/device_properties.h"

#include "alarms/daily_log.h"
#include "alarms/history_view.h"
#include "alarms/process_records.h"
#include "commands/device_menus.h"
#include "commands/element_record_save.h"
#include "commands/machine_menu.h"
#include "commands/operator_traces.h"
#include "devices/device_collection.h"
#include "devices/device_commands.h"
#include "devices/humidifier.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"
#include "util/vb.h"

namespace granary {

namespace {

// These stand in for a box whose text is no number, so an unreadable switch-on time becomes 3 and
// an unreadable switch-off delay 0.
constexpr qint16 StopDelayDefault = 0;
constexpr qint16 StartDelayDefault = 3;

QString NumberOrEmpty(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

}  // namespace

// Three outcomes: "abc" gives the fallback, "12" gives 12, and "40000" gives nullopt because it
// exceeds 32767. Val steps in for a text that passes IsNumeric but that ParseNumber cannot read.
std::optional<qint16> DelayFromText(const QString& text, qint16 fallback)
{
    if (!IsNumeric(text))
        return fallback;
    const std::optional<double> value = ParseNumber(text.trimmed());
    return CInt(value ? *value : Val(text));
}

DevicePropertiesLogic::DevicePropertiesLogic(
    PlantContext& plant, DevicePropertiesKind kind, int index, std::function<bool()> devicesHostLoaded)
    : plant_(plant)
    , kind_(kind)
    , index_(index)
    , devicesHostLoaded_(std::move(devicesHostLoaded))
{
    view_.Caption = kind == DevicePropertiesKind::Regulator ? URZPropertiesCaption : HumidifierPropertiesCaption;
}

// The checks for index, mode and device come before the view is filled, so a refused load leaves
// only the caption from the constructor.
bool DevicePropertiesLogic::Form_Load()
{
    if (!IsEquipIndex(plant_.tables, index_))
        return false;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    const EquipStateRecord& st = plant_.tables.EquipState[static_cast<size_t>(index_)];
    const bool regulator = kind_ == DevicePropertiesKind::Regulator;
    if (eq.Mode != (regulator ? ElementMode::GrainRegulator : ElementMode::Humidifier))
        return false;
    const ProcessDevice* device = plant_.devices.Find(index_);
    if (!device)
        return false;
    const auto* humidifier = dynamic_cast<const Humidifier*>(device);

    DevicePropertiesView& v = view_;
    v.lblEqIndex = QStringLiteral("Индекс устройства в массиве Equip: <%1>").arg(index_);
    v.txtName = TrimPlanText(eq.Name);
    if (v.txtName.isEmpty())
        v.txtName = regulator ? QStringLiteral("УРЗ") : QStringLiteral("Увлажнение");
    v.txtAddress = NumberOrEmpty(eq.Chan[0].Controller);
    // The repair mark is the top bit of RepairMark, which makes the signed value negative.
    v.chkRepair = eq.RepairMark < 0;
    v.chkWriteLog = (eq.Flags & DeviceFlag::LogDB) != 0;
    // Kept so that cmdYes_Click touches the database log only when the operator really changed the
    // switch.
    logSwitchAtLoad_ = v.chkWriteLog;
    if (regulator) {
        v.txtChannel = NumberOrEmpty(eq.Chan[0].Channel);
        v.txtUnits = QStringList { TrimPlanText(eq.TechNum) };
        v.chkWriteLogEnabled = false;  // shown only: the regulator keeps its log switch in its settings
    } else {
        if (humidifier) {
            v.txtUnits = QStringList { humidifier->Units1, humidifier->Units2, humidifier->Units3 };
            for (const Humidifier::ModeListEntry& mode : humidifier->FillLstModes(true))
                v.lstModesCtrl.append(mode.Name);
        }
        v.txtCodeForMN = NumberOrEmpty(HumidifierRecordView { eq }.ShiftCode());
        v.chkWriteLogEnabled = plant_.historyView.ExtendedAccess;
    }
    // A device item is switched in a route as a machine is.
    v.chkNoSwOff = MachineView(eq).KeptOnRouteFailure() != 0;
    v.chkBegTransp = (eq.Flags & DeviceFlag::InitialConveyor) != 0;
    v.chkArmEquipVisible = v.chkBegTransp;
    // The manual-start bit alone does not tick the box; the initial-conveyor bit must be set as
    // well.
    v.chkArmEquip = v.chkBegTransp && (eq.Flags & DeviceFlag::ManualStart) != 0;
    v.chkDeblock = st.Blocked != 0;
    v.txtTimeOut = QString::number(eq.StopDelay);
    v.txtTimeStart = QString::number(eq.StartDelay);
    return true;
}

bool DevicePropertiesLogic::StatusOn() const
{
    const ProcessDevice* device = plant_.devices.Find(index_);
    return device && device->IsActiveMode();
}

bool DevicePropertiesLogic::labStat_Click()
{
    if (plant_.settings.WorkMode || !IsEquipIndex(plant_.tables, index_))
        return false;
    ProcessDevice* device = plant_.devices.Find(index_);
    if (!device)
        return false;
    // Read before the command, because the command may change it and the log line below depends on
    // the earlier state: a device that was on is logged as switched off.
    const bool on = device->IsActiveMode();
    if (kind_ == DevicePropertiesKind::Regulator) {
        auto* stream = dynamic_cast<StreamRegulatorControl*>(device);
        if (!stream)
            return false;
        on ? stream->CloseStream() : stream->OpenStream();
    } else {
        auto* humidifier = dynamic_cast<HumidifierControl*>(device);
        if (!humidifier)
            return false;
        on ? humidifier->StopHumidifiyng() : humidifier->StartHumidifiyng();
    }
    Log(QString::fromUtf8(on ? CommandText::Off : CommandText::On));
    return true;
}

// Acts only when the box differs from the stored state, so repeating a click logs nothing.
void DevicePropertiesLogic::chkDeblock_Click(bool ticked)
{
    if (!IsEquipIndex(plant_.tables, index_))
        return;
    // A reference into the run state, so the last line of the method reads the value left after
    // DeblockElement and the box shows the real result, even after a refusal.
    quint8& blocked = plant_.tables.EquipState[static_cast<size_t>(index_)].Blocked;
    if ((blocked != 0) != ticked) {
        // Released as from the element's menu: not under a route that runs it.
        if (!ticked)
            blocked = 0;
        if (!ticked || DeblockElement(plant_, index_))
            Log(ticked ? QStringLiteral("ДЕБЛОКИРОВАНО") : QStringLiteral("ДЕБЛОКИРОВАНИЕ СНЯТО"));
    }
    view_.chkDeblock = blocked != 0;
}

// The repair step comes first and already stores the record once. The log switch and delays change
// after that, which is why the record is stored again at the end.
void DevicePropertiesLogic::cmdYes_Click(const DevicePropertiesInput& input)
{
    if (!IsEquipIndex(plant_.tables, index_))
        return;
    // The repair command of the element menu: mark, device and its trace.
    DeviceSetRepair(plant_, index_, input.Repair);

    // The log switch is guarded by the extended access even when a widget
    // lets the box change.
    if (kind_ == DevicePropertiesKind::Humidifier && plant_.historyView.ExtendedAccess
        && input.WriteLog != logSwitchAtLoad_) {
        // The device takes the new switch before the database log is told. If the object is no
        // longer a humidifier, neither happens and nothing is logged.
        if (auto* humidifier = dynamic_cast<Humidifier*>(plant_.devices.Find(index_))) {
            humidifier->SetIsLogDB(input.WriteLog);
            // The callback is tested before the call because calling an empty std::function
            // throws.
            SuspendLogDB(
                plant_, input.WriteLog, HumidifierDeviceKind, index_, devicesHostLoaded_ && devicesHostLoaded_());
            Log(input.WriteLog ? QStringLiteral("ЗАПИСЬ ЗНАЧЕНИЙ В ЛОГ ВКЛЮЧЕНА")
                               : QStringLiteral("ЗАПИСЬ ЗНАЧЕНИЙ В ЛОГ ВЫКЛЮЧЕНА"));
        }
    }
    SaveDelays(input);
    SaveElementRecord(plant_, index_);
}

// Expects an index the caller has checked. Either lock bit is enough to leave both delays alone.
void DevicePropertiesLogic::SaveDelays(const DevicePropertiesInput& input)
{
    EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    // The channel mask stays as loaded: nothing in the dialogs computes one.
    if ((eq.Flags & DeviceFlag::DelaysLocked) != 0)
        return;
    // The field is a reference into the plan record, so assigning to it changes the record
    // directly; the text refers to the dialog input, which outlives the loop.
    struct Box
    {
        const QString& text;
        qint16 fallback;
        qint16& field;
        const char* name;
    };
    QStringList changes;
    for (const Box& box : { Box { input.TimeOut, StopDelayDefault, eq.StopDelay, "ЗАДЕРЖКА ВЫКЛЮЧЕНИЯ" },
             Box { input.TimeStart, StartDelayDefault, eq.StartDelay, "ВРЕМЯ ВКЛЮЧЕНИЯ" } }) {
        const std::optional<qint16> value = DelayFromText(box.text, box.fallback);
        if (!value) {
            // The record holds 16 bits: a longer delay would wrap into another one.
            Log(QStringLiteral("%1 %2 с не помещается в запись (-32768..32767), оставлено %3 с")
                    .arg(QString::fromUtf8(box.name), box.text.trimmed())
                    .arg(box.field));
            // Only this box is skipped; the other delay is still taken over.
            continue;
        }
        // Changing a stop delay from 5 to 8 adds "ЗАДЕРЖКА ВЫКЛЮЧЕНИЯ 5 -> 8 с". Both changes
        // share one log line, and unchanged values add none.
        if (*value != box.field)
            changes.append(QStringLiteral("%1 %2 -> %3 с").arg(QString::fromUtf8(box.name)).arg(box.field).arg(*value));
        box.field = *value;
    }
    if (!changes.isEmpty())
        Log(changes.join(QStringLiteral(", ")));
}

// Reads the item's name without a check, so callers must have validated index_ first.
void DevicePropertiesLogic::Log(const QString& text) const
{
    // As the operator's commands on an element: its stored name, then what it did.
    WriteLogLine(plant_, plant_.tables.Equip[static_cast<size_t>(index_)].Name + text, 1);
}

}  // namespace granary
