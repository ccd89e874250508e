#include "commands/single_machine.h"

#include "commands/command_layer.h"
#include "commands/equip_access.h"
#include "commands/equip_commands.h"
#include "alarms/alarm_bells.h"
#include "commands/operator_traces.h"
#include "plant/output_readback.h"
#include "exchange/news_file.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/start_permission.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/machine_holders.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "commands/start_signal.h"
#include "commands/timer_asp.h"

namespace granary {

namespace {

using commands_detail::Record;
using commands_detail::State;

constexpr qint32 StopTimeoutMs = 1500;
// Drive-controller commands of the Modbus RTU gate link.
constexpr quint8 DriveOn = 1;
constexpr quint8 DriveOff = 2;

void SwitchOffForRepair(PlantContext& plant, int index)
{
    if (plant.settings.WorkMode)
        SwitchEquipFromMenu(plant, index, 0, StopTimeoutMs);
    else
        WriteEquipCommand(plant, index, 0, StopTimeoutMs);
}

// The daily log words a start by who made it: one this command makes is the
// operator's (a remote start), also where a route holds the machine. A
// machine that already runs the commanded way starts nothing, and keeps the
// cause of its own start.
void MarkOperatorStart(PlantContext& plant, int index)
{
    EquipStateRecord& st = State(plant, index);
    const bool reversible = Record(plant, index).Reverse != 0;
    const qint16 way = plant.commands.CmdToChannel0 == 0 ? 1 : 2;
    const bool runsSo = st.RunState == 3 && (!reversible || MachineRunState(st).Direction() == way);
    if (!runsSo) {
        MachineRunState(st).CommandOrigin() = OperatorStartOrigin;
        // The machine runs for him from now on, also where a route holds it.
        plant.holders.ToOperator(index);
    }
}

}  // namespace

void ExecOnEquip(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    if (HasTrippedSensor(plant, index) >= 1) {
        ReportStartBlocked(plant, index);
        return;
    }
    MarkOperatorStart(plant, index);
    // One that stands is started by the operator and is his: a delayed
    // switch-off a route's stop left for it does not come after him. One
    // that runs starts nothing, and its switch-off stays.
    const qint16 run = State(plant, index).RunState;
    if (run != 1 && run != 3)
        CancelDelayedSwitchOff(plant, index);
    // An item with a start bell of its own only rings it: the scan starts
    // the machine once the bell time has passed.
    if (StartEquipBell(plant, index)) {
        ShowEquipState(plant, index, CommandPicture::Bell);
        StartSignalOn(plant);
        return;
    }
    const EquipRecord& eq = Record(plant, index);
    const qint32 runUpMs = qint32(eq.StartDelay) * 1000;
    if (!plant.settings.WorkMode) {
        // An operator start plays the machine without a simulated fault.
        MachineRunState(State(plant, index)).DemoFault() = 0;
        WriteEquipCommand(plant, index, 255, runUpMs);
        return;
    }
    if (eq.DataSource == 2 || (eq.DataSource == 3 && eq.PictureType == PictureKind::BucketElevatorG)) {
        quint8 command = DriveOn;
        MBNor_OnOff(plant.commands.ModbusRtu, eq, command);
        return;
    }
    SwitchEquipFromMenu(plant, index, 255, runUpMs);
}

void EquipOff(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    EquipStateRecord& st = State(plant, index);
    const EquipRecord& eq = Record(plant, index);
    // A start still waiting for its bell is cancelled.
    st.BellTimerOn = 0;
    if (st.InRepair != 0)
        return;
    // Switched off here, it owes nothing to a delayed switch-off a route's
    // stop left for it: that one would come after a switch-on made before
    // the machine has run down. Its stop is the operator's.
    CancelDelayedSwitchOff(plant, index);
    ClearSensorCountdowns(plant, index);
    if (plant.settings.WorkMode) {
        if (eq.DataSource == 2) {
            quint8 command = DriveOff;
            MBNor_OnOff(plant.commands.ModbusRtu, eq, command);
            return;
        }
        SwitchEquip(plant, index, 0, StopTimeoutMs);
    } else {
        WriteEquipCommand(plant, index, 0, StopTimeoutMs);
    }
    TraceOperatorCommand(plant, index, CommandText::Off, OperatorEvent::Machine, OperatorEvent::Off);
    st.FailText = QStringLiteral("ВЫКЛ.").leftJustified(8, QLatin1Char(' '));
}

void ToRepairSet(PlantContext& plant, int index)
{
    if (index == 0 || !IsEquipIndex(plant.tables, index))
        return;
    if (Record(plant, index).PictureType == PictureKind::GrainRegulatorView)
        return;
    EquipStateRecord& st = State(plant, index);
    st.Countdown = 0;
    TraceOperatorCommand(plant, index, CommandText::Repair, OperatorEvent::Machine, OperatorEvent::IntoRepair);
    SwitchOffForRepair(plant, index);
    // The stop cause a route that ran it fails with.
    st.FailText = QStringLiteral("РЕМОНТ").leftJustified(8, QLatin1Char(' '));
    st.InRepair = 1;
    st.Blocked = 1;
    ShowEquipState(plant, index, CommandPicture::Repair);
    StoreRepairMark(plant, index, true);
    PostNews(plant.settings, NewsKind::Repair, NewsRepair::Into, static_cast<qint16>(index));
}

void TakeOutOfRepair(PlantContext& plant, int element)
{
    if (element == 0 || !IsEquipIndex(plant.tables, element))
        return;
    EquipStateRecord& st = State(plant, element);
    st.InRepair = 0;
    ShowEquipState(plant, element, CommandPicture::Norm);
    StoreRepairMark(plant, element, false);
    st.Blocked = plant.settings.RepairExitBlocks ? 1 : 0;
    MarkRoutesOfEquip(plant, element);
    TraceOperatorCommand(
        plant, element, CommandText::OutOfRepair, OperatorEvent::Machine, OperatorEvent::OutOfRepair);
    PostNews(plant.settings, NewsKind::Repair, NewsRepair::OutOf, static_cast<qint16>(element));
}

void TakeOutOfRepairAndStart(PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return;
    EquipStateRecord& st = State(plant, element);
    if (st.InRepair == 0)
        return;
    st.InRepair = 0;
    StoreRepairMark(plant, element, false);
    MachineRunState(st).CommandOrigin() = OperatorStartOrigin;
    st.PosTimer = 0;
    st.Countdown = 0;
    ExecOnEquip(plant, element);
    MarkRoutesOfEquip(plant, element);
    TraceOperatorCommand(
        plant, element, CommandText::OutOfRepair, OperatorEvent::Machine, OperatorEvent::OutOfRepair);
    TraceOperatorCommand(plant, element, CommandText::On, OperatorEvent::Machine, OperatorEvent::On);
}

}  // namespace granary
