/*
 * Derives the state of a device item from its two inputs and reports each change of it once. The
 * inputs combine into a number from 0 to 3, which selects stopped, on by hand, starter failure or
 * on by command. ShownState is the memory between scans: a branch that finds its own state already
 * there returns without logging, archiving or ringing again. A running countdown or a repair mark
 * ends the scan before the inputs are evaluated.
 */
#include "engine/processors/device_state.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/failure_messages.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "engine/processors/shown_states.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "util/vb.h"

namespace granary {

namespace {

// The time-out a starter-failure stop is given.
constexpr qint32 FailureStopMs = 10;
constexpr qint32 FailureBellMs = 15000;

}  // namespace

void UpdateDeviceEquipState(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const bool firstScan = plant.cycle.FirstCycle;
    // The texts carry the name as the plan stores it, blank-padded.
    const QString& name = eq.Name;
    const auto log = [&](const char* text) { WriteLogLine(plant, name + QString::fromUtf8(text), 1); };
    // The archive entry carries the item and code alone; the three value fields are passed as
    // NoValue.
    const auto event = [&](int code) { ArchEquipEvent(plant, index, code, NoValue, NoValue, NoValue, 0); };

    if (firstScan) {
        st.OffOnAlarm = VbBool((eq.Chan[0].Flags & OffOnAlarmFlag) != 0);
        // As for the machines: an item with a bell has it connected at start,
        // or its starter failure would ring nothing until the operator
        // connected it from the menu.
        if (eq.BellNum != 0)
            st.BellArmed = VbTrue;
    }
    // While the countdown runs, input changes are not evaluated. On the scan where it expires the
    // work goes on at once with the current inputs.
    if (st.Countdown > 0) {
        CountDown(st.Countdown, plant.cycle.TimerInterval);
        if (st.Countdown > 0)
            return;
        st.Countdown = 0;
    }
    if (st.InRepair != 0)
        return;

    // The first input weighs 2 and the second, the running input, weighs 1: control without
    // running gives 2, running without control gives 1.
    const int state = st.InBits[0] * 2 + st.InBits[1];
    // Taken before RunState is overwritten, because the failure branch needs to know whether the
    // item was running on the last scan.
    const qint16 previousRunState = st.RunState;
    if (state != st.RunState)
        st.RunState = static_cast<qint16>(state);
    if (st.InBits[1] != 0)
        CheckRunSensors(plant, index);

    switch (state) {
    case 0:
        // The plan's repair mark is applied only at start and only to an item that stands still;
        // later scans then end at the InRepair test.
        if (firstScan && eq.RepairMark < 0) {
            st.InRepair = 1;
            return;
        }
        // Failure, Repair, Selected and Preparing are kept although the item is off, so a failure
        // stays visible after its command has been removed.
        if (st.ShownState == Shown::Off || st.ShownState == Shown::Failure || st.ShownState == Shown::Repair
            || st.ShownState == Shown::Selected || st.ShownState == Shown::Preparing)
            return;
        st.ShownState = Shown::Off;
        ShowEquipState(plant, index, Shown::Off);
        // A RouteState of 2 or more words the stop as a route stop.
        log(st.RouteState < 2 ? "выключено" : "выключено(ОСТАНОВКА МАРШРУТА)");
        // A restart does not archive every stopped device.
        if (!firstScan)
            event(DeviceEvent::Off);
        return;
    case 1:
        if (st.ShownState == Shown::ByHand)
            return;
        st.ShownState = Shown::ByHand;
        log("включено(ВРУЧНУЮ)");
        event(DeviceEvent::OnByHand);
        return;
    case 2: {
        // The earlier call needs the running input, which is off in this state, so the sensors are
        // checked here and still only once per scan.
        CheckRunSensors(plant, index);
        if (st.ShownState == Shown::Failure)
            return;
        // The failure is the item's stop in the daily log: one whose running
        // input never came since its last stop line is not written stopped.
        const bool ran = firstScan || previousRunState == 1 || previousRunState == 3 || st.ShownState == Shown::ByHand
            || st.ShownState == Shown::Remote || st.ShownState == Shown::InRoute;
        st.ShownState = Shown::Failure;
        ShowEquipState(plant, index, Shown::Failure);
        // The stop command goes out only if the plan's flag asks for it, through SwitchEquip in
        // work mode and WriteEquipCommand in demonstration.
        if (st.OffOnAlarm != 0) {
            if (plant.settings.WorkMode)
                SwitchEquip(plant, index, 0, FailureStopMs);
            else
                WriteEquipCommand(plant, index, 0, FailureStopMs);
        }
        if (ran)
            log("выключено(АВАРИЯ:пускатель)");
        event(DeviceEvent::StarterFailure);
        ShowFailureMsg(plant, QStringLiteral("Авария АС! ") + name);
        // BellNum selects the bell, 1 or 2; with another number the failure is shown and archived
        // without a bell.
        if (eq.BellNum == 1)
            StartAlarmBell(plant, FailureBellMs, index);
        else if (eq.BellNum == 2)
            StartAlarmBell2(plant, FailureBellMs, index);
        return;
    }
    default:
        if (st.ShownState == Shown::InRoute)
            return;
        // Blocked is refreshed from the plan before the early return, so it is set again on each
        // scan the item runs remotely. If a route takes over a running item, RouteState reaches 2
        // and the start is logged once more as a route start.
        if (st.RouteState < 2) {
            st.Blocked = eq.Deblock;
            if (st.ShownState == Shown::Remote)
                return;
            st.ShownState = Shown::Remote;
            log("включено(ДИСТАНЦИОННО)");
            event(DeviceEvent::OnRemotely);
        } else {
            st.ShownState = Shown::InRoute;
            log("включено(МАРШРУТНЫЙ ПУСК)");
            event(DeviceEvent::OnByRoute);
        }
        st.Blocked = eq.Deblock;
        return;
    }
}

}  // namespace granary
