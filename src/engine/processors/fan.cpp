#include "engine/processors/fan.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/failure_messages.h"
#include "commands/equip_commands.h"
#include "engine/processors/motor.h"
#include "engine/processors/shown_states.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/machine_display.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "util/vb.h"

namespace granary {

namespace {

constexpr qint32 AlarmStopTimeoutMs = 2000;

}  // namespace

void ProcessFan(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const bool first = plant.cycle.FirstCycle;
    // The fan display keeps the shown state.
    auto show = [&](int state) { ShowVentState(plant, index, state); };
    auto log = [&](const QString& text) { WriteLogLine(plant, text, 1); };
    auto event = [&](int code) { ArchEquipEvent(plant, index, code, 0, NoValue, NoValue, 0); };

    if (first) {
        if (eq.BellNum != 0)
            st.BellArmed = VbTrue;
        st.OffOnAlarm = VbBool((eq.Chan[0].Flags & OffOnAlarmFlag) != 0);
    }
    if (st.Countdown > 0) {
        CountDown(st.Countdown, plant.cycle.CycleTimeMs);
        if (st.Countdown > 0)
            return;
        st.Countdown = 0;
        EndStartPhase(plant, index);
    }
    if (st.InRepair != 0) {
        NoteStopInRepair(plant, index, 2 * st.InBits[0] + st.InBits[1]);
        return;
    }

    // A row that is not configured (255) gives a value above 3: not evaluated.
    const int b = 2 * st.InBits[0] + st.InBits[1];
    const qint16 previousRunState = st.RunState;
    const qint16 p = st.SensorTrip;
    if (b != st.RunState)
        st.RunState = static_cast<qint16>(b);
    qint16 r = 0;
    if (st.InBits[1] != 0)
        r = CheckRunSensors(plant, index);

    switch (b) {
    case 0: {
        if (first && eq.RepairMark < 0) {
            st.InRepair = 1;
            show(4);
            return;
        }
        // A start of the operator's still waiting for its bell keeps his
        // mark; a fan that stands otherwise owes nothing to an earlier one.
        if (st.BellTimerOn == 0)
            MachineRunState(st).CommandOrigin() = 0;
        // Only a fan the log reported running, or the last scan saw
        // running, is reported stopped, whatever a route drawing showed of
        // it meanwhile.
        const auto [loggedOn, report] = LogStop(st, first, previousRunState);
        const bool routeStopped = MachineRunState(st).RouteStopMark() == 1.0;
        const qint16 s = st.ShownState;
        if (!routeStopped && (s == 4 || s == 3 || (!loggedOn && (s == 1 || s == 5 || s == 6))))
            return;
        show(1);
        if (report) {
            log(eq.Name
                + (!routeStopped && st.RouteState < 2 ? QStringLiteral("выключено")
                                                      : QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)")));
            if (!first)
                event(MachineEvent::Off);
        }
        MachineRunState(st).RouteStopMark() = 0;
        return;
    }
    case 1:
        MachineRunState(st).CommandOrigin() = 0;
        if (st.ShownState != 2) {
            show(2);
            if (MachineRunState(st).LoggedRun() != Logged::ByHand) {
                MachineRunState(st).LoggedRun() = Logged::ByHand;
                log(eq.Name + QStringLiteral("включено(ВРУЧНУЮ)"));
                event(MachineEvent::OnByHand);
            }
        }
        return;
    case 2: {
        // Control without feedback is a failure at once; the fan does not
        // run, and whatever comes on next is a start of its own. Its failure
        // is its stop in the daily log: a fan whose running input never came
        // since its last stop line is not written stopped.
        const bool ran
            = first || previousRunState == 1 || previousRunState == 3 || MachineRunState(st).LoggedRun() != Logged::Off;
        MachineRunState(st).LoggedRun() = Logged::Off;
        MachineRunState(st).CommandOrigin() = 0;
        CheckRunSensors(plant, index);
        if (st.ShownState == 3)
            return;
        show(3);
        if (st.OffOnAlarm != 0) {
            if (plant.settings.WorkMode)
                SwitchEquip(plant, index, 0, AlarmStopTimeoutMs);
            else
                WriteEquipCommand(plant, index, 0, AlarmStopTimeoutMs);
        }
        if (ran)
            log(eq.Name + QStringLiteral("выключено(АВАРИЯ:пускатель)"));
        event(MachineEvent::StarterFailure);
        ShowFailureMsg(plant, QStringLiteral("Авария АС! ") + eq.Name);
        AddJournalMsg(plant, QStringLiteral("Авария АС! ") + eq.Name);
        if (eq.BellNum == 1)
            StartAlarmBell(plant, FailureBellMs, index);
        else if (eq.BellNum == 2)
            StartAlarmBell2(plant, FailureBellMs, index);
        return;
    }
    case 3: {
        if (r < 1) {
            st.SensorTrip2 = 0;
            st.SensorTrip = 0;
        } else if (previousRunState != 3 || (p & 0x7F) != (st.SensorTrip & 0x7F)) {
            // One reaction per trip: a trip that lasts is not reported again
            // on every scan.
            SensorTripAction(plant, index);
        }
        // A start is written once, when the fan comes on; a drawing that
        // showed the running fan otherwise is only shown again.
        const bool started = MachineRunState(st).LoggedRun() != Logged::Commanded;
        if (st.ShownState == 7 && !started)
            return;
        if (st.RouteState < 2 && !HeldByRunningRoute(plant, index)) {
            st.Blocked = eq.Deblock;
            if (st.ShownState == 8 && !started)
                return;
            show(8);
            if (started) {
                log(eq.Name + QStringLiteral("включено(ДИСТАНЦИОННО)"));
                event(MachineEvent::OnRemotely);
            }
        } else {
            show(7);
            if (started) {
                // The operator's own start from the fan's menu is his, also
                // where a route holds the fan, as for the machines.
                const bool operators = MachineRunState(st).CommandOrigin() == OperatorStartOrigin;
                log(eq.Name
                    + (operators ? QStringLiteral("включено(ДИСТАНЦИОННО)")
                                 : QStringLiteral("включено(МАРШРУТНЫЙ ПУСК)")));
                event(operators ? MachineEvent::OnRemotely : MachineEvent::OnByRoute);
            }
        }
        // The operator's mark has served this start.
        if (started)
            MachineRunState(st).CommandOrigin() = 0;
        MachineRunState(st).LoggedRun() = Logged::Commanded;
        st.Blocked = eq.Deblock;
        return;
    }
    default:
        return;
    }
}

}  // namespace granary
