#include "engine/processors/motor.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/failure_messages.h"
#include "commands/equip_commands.h"
#include "commands/start_signal.h"
#include "engine/processors/shown_states.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/start_permission.h"
#include "mimic/element_display.h"
#include "mimic/machine_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/machine_view.h"
#include "plant/output_readback.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"
#include "util/vb.h"

namespace granary {

namespace {

// A channel row that is not configured reads 255 in InBits.
constexpr quint8 Unconfigured = 255;
constexpr qint32 AlarmStopTimeoutMs = 1500;
constexpr qint32 SluiceStopTimeoutMs = 2000;
// A command time-out cut to this ends with the next scan.
constexpr qint32 EndSoonMs = 10;
// Statuses of a route: starting, working, failed (and restarting), stopping.
constexpr qint16 RouteStarting = 3;
constexpr qint16 RouteFailed = 5;
constexpr qint16 RouteStopping = 6;

// Fixed text of the run state, 8 characters.
QString FixedText8(const char* text)
{
    return QString::fromUtf8(text).leftJustified(8, QLatin1Char(' '), true);
}

// The steps both machine processors share: one evaluation of item `index`.
struct Machine
{
    PlantContext& plant;
    int index;
    const EquipRecord& eq;
    EquipStateRecord& st;
    bool reversible;

    QString Padded() const { return eq.Name; }
    QString Trimmed() const { return TrimPlanText(eq.Name); }

    void Show(int state)
    {
        st.ShownState = static_cast<qint16>(state);
        ShowMotorState(plant, index, state);
    }
    void Log(const QString& text) { WriteLogLine(plant, text, 1); }
    void Event(int code) { ArchEquipEvent(plant, index, code, 0, NoValue, NoValue, 0); }
    void ToolTip()
    {
        if (ElementDisplayRecord* element = plant.mimic.Element(index))
            element->ToolTip = Trimmed();
    }
    void SwitchOff(qint32 timeoutMs)
    {
        if (plant.settings.WorkMode)
            SwitchEquip(plant, index, 0, timeoutMs);
        else
            WriteEquipCommand(plant, index, 0, timeoutMs);
    }
    void FailureBells()
    {
        if (eq.BellNum == 1)
            StartAlarmBell(plant, FailureBellMs, index);
        else if (eq.BellNum == 2)
            StartAlarmBell2(plant, FailureBellMs, index);
    }
    // The report is made once: a sensor that already stopped the machine
    // (StopFlag) has reported the failure; the routes are marked anyway. In
    // the daily log the failure is the machine's stop: one whose running
    // input never came since its last stop line (`ran` false) is not written
    // stopped, and its failure is told by the rest of the report and by its
    // route.
    void StarterFailure(const QString& name, bool setFailText, bool ran)
    {
        if (setFailText)
            st.FailText = FixedText8("пускат.");
        if (st.StopFlag == 0) {
            const QString text = name + QStringLiteral(" выключено(АВАРИЯ:пускатель)");
            ToolTip();
            ShowFailureMsg(plant, text);
            AddJournalMsg(plant, text);
            if (ran)
                Log(text);
            Event(MachineEvent::StarterFailure);
        }
        MarkRoutesOfEquip(plant, index);
    }
    // Whether the machine ran before its running input went while it stayed
    // energised (its stop still owed); the starter failure now settles it.
    bool TakeDroppedRun()
    {
        const bool ran = MachineRunState(st).LoggedRun() == Logged::Dropped;
        if (ran)
            MachineRunState(st).LoggedRun() = Logged::Off;
        return ran;
    }
    // The mirror element shows what this item shows (motors only).
    void Finish()
    {
        if (reversible || MachineView(eq).MirrorElement() <= 0)
            return;
        Tables& t = plant.tables;
        const int mirror = MachineView(eq).MirrorElement();
        if (!IsEquipIndex(t, mirror))
            return;
        t.EquipState[static_cast<size_t>(mirror)].ShownState = st.ShownState;
        ShowMotorState(plant, mirror, st.ShownState);
    }
    void FirstScanMarks(bool repairAllKinds)
    {
        if (eq.BellNum != 0)
            st.BellArmed = VbTrue;
        st.OffOnAlarm = VbBool((eq.Chan[0].Flags & OffOnAlarmFlag) != 0);
        if (eq.RepairMark < 0 && (repairAllKinds || eq.PictureType != PictureKind::BucketElevatorN)) {
            st.InRepair = 1;
            st.Blocked = 1;
            Show(Shown::Repair);
        }
    }

    // The start time-out has run out: the start phase ends, and a start that
    // waited for its feedback is judged by the input state `inputState` gives.
    // False when the evaluation of this scan ends here.
    template <typename InputState> bool EndStartWait(InputState inputState)
    {
        st.Countdown = 0;
        EndStartPhase(plant, index);
        if (MachineRunState(st).StartFailureRaised() < 1) {
            st.SensorTrip2 = 0;
            return true;
        }
        MachineRunState(st).StartFailureRaised() = 0;
        const bool ran = TakeDroppedRun();
        if (HasTrippedSensor(plant, index) > 0) {
            ReportDeviceFailure(plant, index);
            MarkRoutesOfEquip(plant, index);
            return false;
        }
        const int state = inputState();
        if (state != 1 && state != 3) {
            StarterFailure(Trimmed(), false, ran);
            return false;
        }
        return true;
    }

    void InputStateOff(qint16 previousRunState, bool commandEnded);
    void ControlWithoutFeedback(qint16 previousRunState);
    void StartFailurePath();
};

// Input state 0: neither control nor feedback; `previousRunState` is the
// input state the last evaluation saw; `commandEnded`: the time-out of a
// command given to the machine ran out in this scan.
void Machine::InputStateOff(qint16 previousRunState, bool commandEnded)
{
    const bool first = plant.cycle.FirstCycle;
    MachineRunState(st).CommandOrigin() = 0;
    if (first) {
        if (eq.Deblock != 0)
            st.Blocked = 1;
        if (eq.RepairMark < 0) {
            st.InRepair = 1;
            st.Blocked = 1;
            Show(Shown::Repair);
            return;
        }
    }
    const auto [loggedOn, report] = LogStop(st, first, previousRunState);
    // An immediate route stop marks its machines with DValue 1.0.
    const bool routeStopped = MachineRunState(st).RouteStopMark() == 1.0;
    if (!routeStopped) {
        if (!reversible && MachineRunState(st).StartCommanded() > 0) {
            // A start was commanded and nothing came on. One that ran has
            // its stop written by that failure.
            MachineRunState(st).StartCommanded() = 0;
            st.ShownState = Shown::Normal;
            if (report)
                MachineRunState(st).LoggedRun() = Logged::Dropped;
            StartFailurePath();
            return;
        }
        const qint16 s = st.ShownState;
        // A route drawing may have shown a running machine free, selected
        // or being prepared: its stop is still to be recorded. So too one
        // drawn failed while it ran on (the gallery a route failed at for
        // running against it): a failure picture stands for a stop already
        // written only where the running input had gone before.
        const bool ranUntilNow = previousRunState == 1 || previousRunState == 3;
        if (s == Shown::Repair || (s == Shown::Failure && !ranUntilNow)
            || (!loggedOn && (s == Shown::Normal || s == Shown::Selected || s == Shown::Preparing)))
            return;
        // The machine ran by hand and its feedback is gone: its starter
        // failed, unless the station's own off command, given while it ran
        // so (a welded starter made sound again), took it off. That stop is
        // the command's, written once as such.
        if (s == Shown::ByHand && !commandEnded) {
            FailureBells();
            Show(Shown::Failure);
            StarterFailure(Trimmed(), true, report);
        }
        if (st.ShownState == Shown::Sensor || st.ShownState == Shown::Rule)
            return;
    }
    if (routeStopped || st.ShownState != Shown::Failure) {
        if ((st.CmdFlag & 1) != 0) {
            st.CmdFlag = 0;
            Show(Shown::Rule);
            st.FailText = FixedText8("ВЫКЛЮЧ.");
            MachineRunState(st).RouteStopMark() = 0;
            if (report) {
                Log(Padded() + QStringLiteral("выключено по логике"));
                if (!first)
                    Event(MachineEvent::OffByRule);
            }
            MarkRoutesOfEquip(plant, index);
            return;
        }
        Show(Shown::Normal);
    }
    st.FailText = FixedText8("ВЫКЛЮЧ.");
    QString text;
    if (MachineRunState(st).RouteStopMark() != 1.0 && st.RouteState < 2) {
        text = Padded() + QStringLiteral("выключено");
    } else {
        text = Padded() + QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)");
        MachineRunState(st).RouteStopMark() = 0;
    }
    if (report) {
        Log(text);
        if (!first) {
            if (!reversible && (st.CmdFlag & 1) != 0) {
                Event(MachineEvent::OffByRule);
                st.CmdFlag = 0;
            } else {
                Event(MachineEvent::Off);
            }
        }
    }
    ToolTip();
    MarkRoutesOfEquip(plant, index);
    Finish();
}

// Input state 2: control without feedback; `previousRunState` is the input
// state the last evaluation saw.
void Machine::ControlWithoutFeedback(qint16 previousRunState)
{
    int holding = 0;
    int stopping = 0;
    const std::vector<RouteRecord>& routes = plant.tables.Routes;
    for (size_t k = 0; k < st.RouteMarks.size(); ++k) {
        if (st.RouteMarks[k] <= 0)
            continue;
        ++holding;
        if (k < routes.size() && routes[k].Status == RouteStopping)
            ++stopping;
    }
    // Without its feedback the machine does not run: whatever comes on
    // next is a start of its own.
    const bool ran = plant.cycle.FirstCycle || previousRunState == 1 || previousRunState == 3
        || MachineRunState(st).LoggedRun() != Logged::Off;
    MachineRunState(st).LoggedRun() = Logged::Off;
    // A machine being stopped by its only route is not a failure.
    if (holding == 1 && stopping == 1) {
        if (st.ShownState != Shown::Normal)
            Show(Shown::Normal);
        return;
    }
    // One that ran owes its stop line, which its starter failure writes.
    if (ran)
        MachineRunState(st).LoggedRun() = Logged::Dropped;
    MachineRunState(st).CommandOrigin() = 0;
    StartFailurePath();
}

void Machine::StartFailurePath()
{
    CheckRunSensors(plant, index);
    if (st.ShownState == Shown::Failure)
        return;
    if (st.OffOnAlarm != 0)
        SwitchOff(AlarmStopTimeoutMs);
    Show(Shown::Failure);
    // The lower element of a bucket elevator fails with its upper element.
    if (!reversible && eq.PictureType == PictureKind::BucketElevatorG && MachineView(eq).MirrorElement() > 0) {
        Tables& t = plant.tables;
        if (IsEquipIndex(t, MachineView(eq).MirrorElement())) {
            t.EquipState[static_cast<size_t>(MachineView(eq).MirrorElement())].ShownState = Shown::Failure;
            ShowMotorState(plant, MachineView(eq).MirrorElement(), Shown::Failure);
        }
    }
    FailureBells();
    if (MachineRunState(st).StartFailureRaised() != 0) {
        Show(Shown::Failure);
        StarterFailure(Padded(), true, TakeDroppedRun());
        Finish();
        return;
    }
    MachineRunState(st).StartFailureRaised() = 1;
    st.Countdown = StartFailureWaitMs;
}

// An unconfigured row carries no signal: it is neither a command nor a feedback.
int Signal(quint8 bit)
{
    return bit == Unconfigured ? 0 : bit;
}

// Input state of a reversible machine: rows 0 and 1 control and feedback of
// direction 1, rows 2 and 3 of direction 2.
struct ReverseInputs
{
    int state = 0;  // 2 x commanded + feedback
    qint16 direction = 0;  // commanded direction; with both commanded, 2
    bool commanded = false;
    bool inDirection = false;  // the commanded direction has its feedback
};

ReverseInputs ReadReverseInputs(const EquipStateRecord& st)
{
    const bool a1 = Signal(st.InBits[0]) > 0;
    const bool f1 = Signal(st.InBits[1]) > 0;
    const bool a2 = Signal(st.InBits[2]) > 0;
    const bool f2 = Signal(st.InBits[3]) > 0;
    ReverseInputs in;
    if (a1) {
        in.direction = 1;
        in.commanded = true;
        in.inDirection = f1;
    }
    if (a2) {
        in.direction = 2;
        in.commanded = true;
        in.inDirection = f2;
    }
    in.state = (in.commanded ? 2 : 0) + (f1 || f2 ? 1 : 0);
    return in;
}

// A sensor trip seen while the machine runs by hand is logged once per trip,
// not on every scan it lasts.
bool NewTrip(qint16 before, qint16 now, qint16 previousRunState, int runState)
{
    return previousRunState != runState || (before & 0x7F) != (now & 0x7F);
}

}  // namespace

void NoteStopInRepair(PlantContext& plant, int index, int inputState)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index) || plant.cycle.FirstCycle)
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const qint16 previous = st.RunState;
    if (inputState != 0 || (previous != 1 && previous != 3))
        return;
    st.RunState = 0;
    if (!LogStop(st, false, previous).report)
        return;
    WriteLogLine(plant, t.Equip[static_cast<size_t>(index)].Name + QStringLiteral("выключено"), 1);
    ArchEquipEvent(plant, index, MachineEvent::Off, 0, NoValue, NoValue, 0);
}

LoggedStop LogStop(EquipStateRecord& st, bool firstScan, qint16 previousRunState)
{
    LoggedStop stop;
    // Feedback seen on the last evaluation is a run the plant reported,
    // whether or not its start was written.
    const bool seenRunning = previousRunState == 1 || previousRunState == 3;
    stop.wasOn = seenRunning || MachineRunState(st).LoggedRun() != Logged::Off;
    stop.report = firstScan || stop.wasOn;
    MachineRunState(st).LoggedRun() = Logged::Off;
    if (!stop.report)
        MachineRunState(st).RouteStopMark() = 0;
    return stop;
}

bool HeldByRunningRoute(const PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return false;
    const EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    for (size_t k = 0; k < st.RouteMarks.size() && k < t.Routes.size(); ++k) {
        const qint16 status = t.Routes[k].Status;
        if (st.RouteMarks[k] > 0 && status >= RouteStarting && status <= RouteFailed)
            return true;
    }
    return false;
}

void EndStartPhase(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (MachineRunState(st).StartPhase() == 0)
        return;
    if (plant.startSignal.StartSignalActive == 0) {
        StartSignalOff(plant);
        ReleaseBellList(plant);
    }
    MachineRunState(st).StartPhase() = 0;
    if (!plant.tables.Bells.StartSignalSerial) {
        if (CStartPhase* phase = plant.startPhases.ForController(t.Equip[static_cast<size_t>(index)].Chan[0].Controller))
            OffPh(plant, *phase, index);
    }
}

void ProcessMotor(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if (eq.Reverse != 0) {
        ProcessReversible(plant, index);
        return;
    }
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    Machine m { plant, index, eq, st, false };
    const qint32 cycleMs = plant.cycle.CycleTimeMs;

    if (plant.cycle.FirstCycle)
        m.FirstScanMarks(false);
    if (st.InRepair != 0) {
        NoteStopInRepair(plant, index, 2 * Signal(st.InBits[0]) + Signal(st.InBits[1]));
        return;
    }

    // Delayed stop of a sluice gate released by its last route.
    if (eq.PictureType == PictureKind::SluiceGate && st.PulseActive != 0 && st.PulseCountdown > 0) {
        CountDown(st.PulseCountdown, cycleMs);
        if (st.PulseCountdown < 1) {
            st.PulseActive = 0;
            m.SwitchOff(SluiceStopTimeoutMs);
        }
    }

    bool commandEnded = false;
    if (st.Countdown > 0) {
        if (MachineView(eq).EvaluationOff() > 0) {
            st.Countdown = 0;
            st.Blocked = eq.Deblock;
            return;
        }
        CountDown(st.Countdown, cycleMs);
        if (st.Countdown > 0)
            return;
        commandEnded = true;
        if (!m.EndStartWait([&] { return 2 * Signal(st.InBits[0]) + st.InBits[1]; }))
            return;
    }

    const int b = 2 * Signal(st.InBits[0]) + st.InBits[1];
    const qint16 p = st.SensorTrip;
    qint16 r = 0;
    if (st.InBits[1] != 0)
        r = CheckRunSensors(plant, index);
    const qint16 previousRunState = st.RunState;
    if (b != st.RunState)
        st.RunState = static_cast<qint16>(b);
    if (MachineView(eq).EvaluationOff() > 0)
        return;

    switch (b) {
    case 0:
        m.InputStateOff(previousRunState, commandEnded);
        return;
    case 1:
        MachineRunState(st).CommandOrigin() = 0;
        if (st.StopFlag != 0)
            return;
        if (r > 0) {
            SensorTripAction(plant, index);
            if (NewTrip(p, st.SensorTrip, previousRunState, b))
                m.Log(m.Padded() + QStringLiteral("СРАБОТКА ДАТЧИКА"));
        } else {
            st.SensorTrip2 = 0;
            st.SensorTrip = 0;
            const bool started = MachineRunState(st).LoggedRun() != Logged::ByHand;
            if (st.ShownState == Shown::ByHand && !started)
                return;
            st.StartAsk = 0;
            st.FailReported = 0;
            m.ToolTip();
            if (started) {
                MachineRunState(st).LoggedRun() = Logged::ByHand;
                m.Log(m.Padded() + QStringLiteral("включено(ВРУЧНУЮ)"));
                m.Event(MachineEvent::OnByHand);
            }
        }
        m.Show(Shown::ByHand);
        m.Finish();
        return;
    case 2:
        m.ControlWithoutFeedback(previousRunState);
        return;
    case 3:
        st.PosTimer = 0;
        if (r == 0) {
            st.FailReported = 0;
            // A start is written once, when the machine comes on; a drawing
            // that showed the running machine otherwise is only shown again.
            const bool started = MachineRunState(st).LoggedRun() != Logged::Commanded;
            if (!started && (st.ShownState == Shown::InRoute || st.ShownState == Shown::Remote))
                return;
            st.StartAsk = 0;
            if (st.RouteState >= 2 || HeldByRunningRoute(plant, index)) {
                m.Show(Shown::InRoute);
                if (started) {
                    MachineRunState(st).LoggedRun() = Logged::Commanded;
                    // A route start the route side asked to log as remote (Position 9).
                    const bool remote = MachineRunState(st).CommandOrigin() == 9;
                    m.Log(m.Padded()
                        + (remote ? QStringLiteral("включено(ДИСТАНЦИОННО)")
                                  : QStringLiteral("включено(МАРШРУТНЫЙ ПУСК)")));
                    m.Event(remote ? MachineEvent::OnRemotely : MachineEvent::OnByRoute);
                }
                MachineRunState(st).CommandOrigin() = 0;
                m.ToolTip();
                st.Blocked = eq.Deblock;
            } else {
                st.FailReported = 0;
                if (st.ShownState == Shown::Remote && !started)
                    return;
                m.Show(Shown::Remote);
                if (started) {
                    MachineRunState(st).LoggedRun() = Logged::Commanded;
                    // The operator's mark has served this start: a later
                    // one, a route's turning it, has a cause of its own.
                    MachineRunState(st).CommandOrigin() = 0;
                    m.Log(m.Padded() + QStringLiteral("включено(ДИСТАНЦИОННО)"));
                    m.Event(MachineEvent::OnRemotely);
                }
            }
        }
        if (r > 0) {
            SensorTripAction(plant, index);
            m.Finish();
            return;
        }
        st.SensorTrip2 = 0;
        st.SensorTrip = 0;
        if (p != 0) {
            // A registered sensor trip has cleared while the machine runs.
            ShowMotorState(plant, index, Shown::Remote);
            m.Log(m.Trimmed() + QStringLiteral(" (НОРМА:") + plant.sensorReactions.SensorMsg + QLatin1Char(')'));
            m.Event(MachineEvent::BackToNorm);
        }
        m.Finish();
        return;
    default:
        // A feedback row that is not configured: nothing to evaluate.
        m.Finish();
        return;
    }
}

void ProcessReversible(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    Machine m { plant, index, eq, st, true };

    if (plant.cycle.FirstCycle)
        m.FirstScanMarks(true);
    if (st.InRepair != 0) {
        NoteStopInRepair(plant, index, ReadReverseInputs(st).state);
        return;
    }

    bool commandEnded = false;
    if (st.Countdown > 0) {
        commandEnded = true;
        CountDown(st.Countdown, plant.cycle.CycleTimeMs);
        if (st.Countdown > 0) {
            const ReverseInputs in = ReadReverseInputs(st);
            MachineRunState(st).Direction() = in.direction;
            // The started machine runs in the commanded direction, or the stop
            // took effect: the time-out ends with the next scan.
            if (in.commanded && MachineRunState(st).StartCommanded() > 0 && in.inDirection)
                st.Countdown = EndSoonMs;
            if (!in.commanded && MachineRunState(st).StartCommanded() == 0)
                st.Countdown = EndSoonMs;
            return;
        }
        const auto inputState = [&] {
            const ReverseInputs in = ReadReverseInputs(st);
            MachineRunState(st).Direction() = in.direction;
            return in.state;
        };
        if (!m.EndStartWait(inputState))
            return;
    }

    const ReverseInputs in = ReadReverseInputs(st);
    MachineRunState(st).Direction() = in.direction;
    qint16 r = 0;
    qint16 p = 0;
    if (in.inDirection) {
        p = st.SensorTrip;
        r = CheckRunSensors(plant, index);
    }
    const qint16 previousRunState = st.RunState;
    if (in.state != st.RunState)
        st.RunState = static_cast<qint16>(in.state);

    switch (in.state) {
    case 0:
        m.InputStateOff(previousRunState, commandEnded);
        return;
    case 1:
        MachineRunState(st).CommandOrigin() = 0;
        if (st.StopFlag != 0)
            return;
        if (r > 0) {
            SensorTripAction(plant, index);
            if (NewTrip(p, st.SensorTrip, previousRunState, in.state))
                m.Log(m.Padded() + QStringLiteral("СРАБОТКА ДАТЧИКА"));
        } else {
            st.SensorTrip2 = 0;
            st.SensorTrip = 0;
            const bool started = MachineRunState(st).LoggedRun() != Logged::ByHand;
            if (st.ShownState == Shown::ByHand && !started)
                return;
            st.FailReported = 0;
            m.ToolTip();
            if (started) {
                MachineRunState(st).LoggedRun() = Logged::ByHand;
                m.Log(m.Padded() + QStringLiteral("включено(ВРУЧНУЮ)"));
                m.Event(MachineEvent::OnByHand);
            }
        }
        m.Show(Shown::ByHand);
        return;
    case 2:
        m.ControlWithoutFeedback(previousRunState);
        return;
    default:
        break;
    }

    st.PosTimer = 0;
    if (r == 0) {
        st.FailReported = 0;
        // A run in the other direction is a start of its own.
        const qint16 commanded = qint16(Logged::Commanded + Logged::PerDirection * in.direction);
        const bool started = MachineRunState(st).LoggedRun() != commanded;
        if (!started && (st.ShownState == Shown::InRoute || st.ShownState == Shown::Remote))
            return;
        if (st.RouteState >= 2 || HeldByRunningRoute(plant, index)) {
            m.Show(Shown::InRoute);
            if (started) {
                MachineRunState(st).LoggedRun() = commanded;
                const bool remote = MachineRunState(st).CommandOrigin() == 9;
                m.Log(m.Padded()
                    + (remote ? QStringLiteral("включено(ДИСТАНЦИОННО)")
                              : QStringLiteral("включено(МАРШРУТНЫЙ ПУСК)")));
                m.Event(remote ? MachineEvent::OnRemotely : MachineEvent::OnByRoute);
            }
            MachineRunState(st).CommandOrigin() = 0;
            m.ToolTip();
            st.Blocked = eq.Deblock;
        } else {
            if (st.ShownState == Shown::Remote && !started)
                return;
            m.Show(Shown::Remote);
            if (started) {
                MachineRunState(st).LoggedRun() = commanded;
                MachineRunState(st).CommandOrigin() = 0;
                QString text = m.Padded() + QStringLiteral("включено(ДИСТАНЦИОННО)");
                if (MachineRunState(st).Direction() == 1)
                    text += QStringLiteral(" <-");
                else if (MachineRunState(st).Direction() == 2)
                    text += QStringLiteral(" ->");
                m.Log(text);
                m.Event(MachineEvent::OnRemotely);
            }
        }
    }
    if (r > 0) {
        SensorTripAction(plant, index);
        return;
    }
    st.SensorTrip2 = 0;
    st.SensorTrip = 0;
    if (p == 0)
        return;
    ShowMotorState(plant, index, Shown::Remote);
    m.Log(m.Trimmed() + QStringLiteral(" (НОРМА:") + plant.sensorReactions.SensorMsg + QLatin1Char(')'));
    m.Event(MachineEvent::BackToNorm);
}

}  // namespace granary
