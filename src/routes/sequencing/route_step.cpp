#include "routes/sequencing/route_step.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/route_archive.h"
#include "commands/command_layer.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/gate_commands.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/element_modes.h"
#include "plant/gate_view.h"
#include "plant/machine_holders.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "routes/sequencing/bell_failure.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_failure_monitor.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_notices.h"
#include "routes/sequencing/route_release.h"
#include "routes/sequencing/route_scale.h"
#include "routes/sequencing/route_silos.h"
#include "routes/sequencing/route_working.h"
#include "commands/start_signal.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/text_trim.h"
#include "util/vb_color.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace granary {

namespace {

constexpr qint32 StartSignalMs = 2000;
constexpr qint32 AfterPurgeMs = 5000;
constexpr qint32 GateTravelWorkMs = 20000;
constexpr qint32 GateTravelDemoMs = 2000;
constexpr qint32 FailureBellMs = 15000;
constexpr int StartFailureEvent = -24576;

void CloseHeldStartGates(PlantContext& plant, int route, const RouteRecord& r);

struct Step
{
    PlantContext& plant;
    int route;
    RouteRecord& r;

    Tables& t() const { return plant.tables; }
    int n() const { return route + 1; }
    RouteCycleState& rc() const { return plant.routeCycle; }
    void CountDown() const { r.Timer -= plant.cycle.CycleTimeMs; }
    void ShowCountdown() const { rc().Window.Text7 = QString::number(r.Timer); }
    qint16& RetryCount() const { return rc().StartRetryCount[size_t(route)]; }

    void SetLabel(const QString& text, bool cyrillicM = false) const
    {
        r.Label = ((cyrillicM ? QStringLiteral("М") : QStringLiteral("M")) + QString::number(n()) + text)
                      .leftJustified(32, QLatin1Char(' '), true);
    }
    void Green(const QString& tip) const
    {
        RouteLabelState& label = plant.mainWindow.RouteLabel(n());
        label.BackColor = VbRgb(0, 255, 0);
        label.ToolTipText = tip;
    }
    void StartCommand(int e, qint32& time) const
    {
        HoldForRouteStart(plant, route, e);
        if (plant.settings.WorkMode)
            SwitchEquip(plant, e, 255, time);
        else
            WriteEquipCommand(plant, e, 255, time);
    }
    // Whether item e, commanded on, still runs up: its starter answers and
    // its run-up time counts down.
    bool RunsUp(int e) const
    {
        if (!IsEquipIndex(t(), e))
            return false;
        const EquipStateRecord& st = t().EquipState[size_t(e)];
        return st.Countdown > 0 && (st.InBits[0] == 1 || st.InBits[1] == 1) && st.RunState != 3;
    }
    // Whether machine e runs up for another route's start, which commanded
    // it on: the record of holders names that route, and it has not run
    // since. A reversible one may run up the other way, and is commanded
    // as the route needs it.
    bool RunsUpForAnotherStart(int e) const
    {
        if (!RunsUp(e) || t().Equip[size_t(e)].Reverse != 0)
            return false;
        const MachineHold h = plant.holders.Of(e);
        return h.holder == Holder::Route && h.route != route && !h.seenOn;
    }
    void StopCommand(int e) const
    {
        if (plant.settings.WorkMode)
            SwitchEquip(plant, e, 0, 1500);
        else
            WriteEquipCommand(plant, e, 0, 1500);
    }
    QString Name(int e) const { return IsEquipIndex(t(), e) ? t().Equip[size_t(e)].Name : QString(32, QLatin1Char(' ')); }
    // Up to the field's NUL padding: the failure line, the journal and the
    // daily log carry no NUL.
    QString StopText(int e) const
    {
        return IsEquipIndex(t(), e) ? TextBeforeNul(t().EquipState[size_t(e)].FailText) : QString();
    }

    void BellCheck() const;
    void BellAnswerWait() const;
    void PreStartWait() const;
    void StartSignal() const;
    void AspirationStart() const;
    void StartAspirationItem() const;
    void AspirationFailure() const;
    void PurgeWait() const;
    void TransportStart() const;
    void StartMachine(int e) const;
    void TransportComplete() const;
    void TransportFailure() const;
    void ForgetToldFailure(int e) const;
    bool FailsAtTurnedMachine() const;
    void LeaveUnreachedToFailure(int at) const;
};

void Step::BellCheck() const
{
    CountDown();
    if (r.Timer > 0)
        return;
    if (plant.cycle.BellCheckResult) {
        r.Timer = r.TimerSaved;
        r.Phase = RoutePhase::PreStartWait;
        return;
    }
    ShowBellFailureForRoute(plant, route);
    r.Phase = RoutePhase::BellAnswerWait;
    // The cycle steps a route only while its countdown is not 0: the wait
    // keeps it running until the operator answers.
    r.Timer = 1;
}

void Step::BellAnswerWait() const
{
    qint16 answer = 0;
    if (!BellFailureAnswerOf(plant, route, answer) || (answer != 1 && answer != -1)) {
        r.Timer = 1;
        return;
    }
    if (answer == 1) {
        r.Phase = RoutePhase::PreStartWait;
        r.Timer = 1;
        return;
    }
    r.Phase = RoutePhase::Idle;
    r.Timer = 0;
    r.Status = 0;
    r.TimerPrepare = 0;
    r.PhasePrepare = 0;
    r.PrepareDelay = 0;
    // The start given up warns no more.
    StopRouteBell(plant, route);
}

void Step::PreStartWait() const
{
    CountDown();
    if (r.Timer > 0)
        return;
    if (plant.startSignal.StartSignalModbus || t().Bells.StartSignalSerial) {
        r.Timer = StartSignalMs;
        r.Phase = RoutePhase::StartSignal;
        StartSignalOn(plant);
        rc().RouteStartPending = 1;
        return;
    }
    r.Timer = 1;
    r.Phase = RoutePhase::AspirationStart;
}

void Step::StartSignal() const
{
    CountDown();
    if (r.Timer <= 0) {
        r.Timer = 1;
        r.Phase = RoutePhase::AspirationStart;
    }
}

void Step::AspirationStart() const
{
    SetLabel(QStringLiteral(":ПУСК(АСП.)"));
    Green(QStringLiteral("ПУСК АСПИРАЦИИ"));
    r.FlagPanel = 2;
    const qint16 old = r.IndList;
    r.IndList = qint16(FindNextRouteEquip(plant, route, RouteListSel::AspList, 1));
    if (r.IndList == -1) {
        if (r.Timer > 500) {
            CountDown();
            // A long tick (the demonstration's speed factor) can use the run-up
            // time up to exactly 0, and the cycle steps no route whose countdown
            // is 0: the purge would never begin. The run-up time is over all
            // the same.
            if (r.Timer == 0)
                r.Timer = -1;
            ShowCountdown();
            return;
        }
        r.IndList = -1;
        rc().Window.Text8 = QStringLiteral("продувка");
        r.NextPhase = RoutePhase::TransportStart;
        r.Phase = RoutePhase::PurgeWait;
        r.Timer = plant.settings.blast.BlastSeconds * 1000;
        if (r.Timer == 0)
            r.Timer = -100;
        SetLabel(QStringLiteral(":ПУСК(ТР)"));
        Green(QStringLiteral("ПУСК ТРАНСПОРТА"));
        r.FlagPanel = 2;
        MarkRouteSilos(plant, route);
        // Every item of the aspiration runs now: one that stops from here on
        // is the aspiration network's failure, not an item still to start.
        WatchAspirationFromStart(plant, route);
        return;
    }
    if (r.IndList > old) {
        RetryCount() = 0;
        // A fan in repair is not switched on: the aspiration start stands
        // at it at once.
        if (RepairStandsInRoute(t(), route, r.AspList.Head)) {
            AspirationFailure();
            return;
        }
        StartAspirationItem();
        return;
    }
    if (r.IndList == old) {
        ShowCountdown();
        CountDown();
        ShowCountdown();
        if (r.Timer > 0)
            return;
        if (RetryCount() <= 0) {
            r.IndList = old;
            ++RetryCount();
            StartAspirationItem();
            return;
        }
        RetryCount() = 0;
    }
    AspirationFailure();
}

void Step::StartAspirationItem() const
{
    const int e = r.AspList.Head;
    const qint16 startDelay = IsEquipIndex(t(), e) ? t().Equip[size_t(e)].StartDelay : qint16(0);
    r.Timer = startDelay != 0 ? qint32(startDelay) * 1000 : plant.settings.StopStepDelay;
    const qint16 sluices = StartSiloSluices(plant, route, e);
    if (sluices != 0 && sluices != -1)
        return;
    rc().Window.Text8 = QStringLiteral("аспир:") + Name(e);
    // A fan another start has just commanded on runs up already: commanded
    // again, its run-up would begin anew, and two starts a few ticks apart
    // would keep it from ever coming on. This start waits it out.
    if (RunsUp(e)) {
        r.Timer += 3000;
        return;
    }
    StartCommand(e, r.Timer);
    r.Timer += 1000;
    r.Timer += 2000;
}

void Step::AspirationFailure() const
{
    const int at = r.IndList;
    const int e = at >= 0 && at < r.AspList.ItemCount() ? r.AspList.Items[size_t(at)] : 0;
    StopCommand(e);
    const QString text = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ.") + QString::number(n()) + QStringLiteral("  ")
        + Name(e).trimmed() + QStringLiteral("  ") + StopText(e);
    ShowFailureMsg(plant, text);
    AddJournalMsg(plant, text);
    WriteLogLine(plant, text + QStringLiteral(">>>>>>"), 1);
    ArchEquipEvent(plant, e, StartFailureEvent, 0, -32000, -32000, 0);
    rc().Window.tbr1Start.Value = 0;
    r.AccidEquip = qint16(e);
    // The start stands until "ПУСК" resumes it (and warns again): its warning
    // ends here, as at a failure in the transport start.
    StopRouteBell(plant, route);
    if (plant.settings.BellPresent)
        StartAlarmBell(plant, FailureBellMs, e);
    r.Timer = 0;
    ArchRouteAlarm(t(), plant.settings, plant.clock, t().Operator.Name, 0, qint16(n()), qint16(e));
    r.FlagPanel = 0;
    SetLabel(QStringLiteral(":ПУСК ПРИОСТ."), true);
    CloseHeldStartGates(plant, route, r);
}

void Step::PurgeWait() const
{
    CountDown();
    ShowCountdown();
    if (r.Timer <= 0) {
        r.Phase = r.NextPhase;
        r.Timer = AfterPurgeMs;
    }
}

void Step::TransportStart() const
{
    const qint16 old = r.IndList;
    ShowCountdown();
    int e = 0;
    if (old != -1) {
        CountDown();
        if (old > 0 && old < r.StartOrder.ItemCount()) {
            e = t().CodeIndex(r.StartOrder.Items[size_t(old)]);
            const qint32 countdown = IsEquipIndex(t(), e) ? t().EquipState[size_t(e)].Countdown : 0;
            rc().Window.Text7 = QString::number(r.Timer) + QStringLiteral("  /  ") + QString::number(countdown);
            WriteStartTrace(plant, rc().Window.Text7);
        }
    }
    if (old != -1 && r.Timer > 0) {
        if (old > 0 && IsEquipIndex(t(), e) && t().Equip[size_t(e)].Mode == ElementMode::Gate) {
            const int next = FindNextRouteEquip(plant, route, RouteListSel::StartOrder, 1);
            if (next == -1) {
                r.IndList = -1;
                return;
            }
            if (next == old)
                return;
            // The gate stands where it should: its travel time is cut short.
            r.Timer = 2000;
        } else {
            return;
        }
    }
    r.IndList = qint16(FindNextRouteEquip(plant, route, RouteListSel::StartOrder, 1));
    if (r.IndList == -1) {
        TransportComplete();
        return;
    }
    const qint16 d = r.StartOrder.Head;
    const int m = t().CodeIndex(d);
    if (IsEquipIndex(t(), m) && t().Equip[size_t(m)].Reverse != 0)
        plant.commands.CmdToChannel0 = d > 2 * t().EquipCodeBase ? 1 : 0;
    if (r.IndList > old) {
        RetryCount() = 0;
        // A machine in repair, which no command switches on: the start
        // stands at it, failed. (A reversible machine turned against the
        // start is watched for in every step, by FailStartAtTurnedMachine.)
        if (RepairStandsInRoute(t(), route, m)) {
            TransportFailure();
            return;
        }
        StartMachine(m);
        return;
    }
    TransportFailure();
}

void Step::StartMachine(int e) const
{
    if (!IsEquipIndex(t(), e))
        return;
    const EquipRecord& eq = t().Equip[size_t(e)];
    EquipStateRecord& st = t().EquipState[size_t(e)];
    r.Timer = qint32(eq.StartDelay) * 1000;
    rc().Window.Text8 = eq.Name.trimmed();
    WriteStartTrace(plant, QString(18, QLatin1Char('#')) + eq.Name.trimmed() + QString(18, QLatin1Char('#')));
    if (r.Timer == 0)
        r.Timer = plant.settings.StopStepDelay;
    const bool gate = eq.PictureType == PictureKind::Gate;
    // A machine another start has commanded on and that still runs up comes
    // on for that start: commanded again, its run-up would begin anew, and
    // the other start's step would run out before it came on. This start
    // waits its own step time for it, as for one it commanded itself.
    if (!gate && RunsUpForAnotherStart(e)) {
        r.Timer += 2000;
        return;
    }
    if (!gate)
        HoldForRouteStart(plant, route, e);
    st.Countdown = r.Timer;
    if (plant.settings.WorkMode) {
        if (gate) {
            GateOpen(plant, e, eq.TimeParam * 10, GateMoveCode::Move);
            r.Timer = eq.TimeParam > 0 ? qint32(eq.TimeParam) * 1000 : GateTravelWorkMs;
            return;
        }
        // A tap (kind 1) opens with the machine's own start command.
        SwitchEquip(plant, e, 255, st.Countdown);
        r.Timer += 2000;
        return;
    }
    if (!gate) {
        WriteEquipCommand(plant, e, 255, st.Countdown);
        r.Timer += 2000;
        return;
    }
    r.Timer = eq.TimeParam > 0 ? qint32(eq.TimeParam) * 1000 : GateTravelDemoMs;
    // A gate marked "НЕ ВКЛЮЧАТЬ ПРИ ПУСКЕ" stays as it is.
    if (GateState(st).StartExempt() == 0)
        StartEquipOutputs(plant, e);
}

void Step::TransportComplete() const
{
    if (plant.settings.Site.Id() == SiteId::Gurtelev)
        BindRouteScale(plant, route, -1);
    // Only the multi-bell mode rang the bell list for the start; with one
    // bell the list stays as it is. What another route's warning or the
    // operator rings rings on.
    if (plant.tables.Bells.MultiBell)
        StopRouteBell(plant, route);
    StartSignalOff(plant);
    rc().RouteStartPending = 0;
    SetRouteWorking(plant, route);
    if (r.Equipment.ItemCount() > 0) {
        CRouteList notices(plant);
        const int count = r.Equipment.ItemCount();
        notices.FormNotice(route, QString::number(n()) + QStringLiteral("//СТАРТ"), QStringLiteral("ВЕНТИЛИРОВАНИЕ"),
            r.CropName, count - 1, std::span<const qint16>(r.Equipment.Items.data(), size_t(count)), QString());
    }
    LogRouteStart(plant, route);
}

// The route's failure watch marks a machine whose failure it has told, or
// a flap or pipe outlet it has told out of place, and tells nothing of it
// again until the item has run or stood in place; it keeps the place of the
// failure it handled last. Item e loses its mark, and the watch takes what
// it finds next as a new failure, as in a first start.
void Step::ForgetToldFailure(int e) const
{
    if (!IsEquipIndex(t(), e))
        return;
    const qint16 mode = t().Equip[size_t(e)].Mode;
    if (mode != ElementMode::Machine && !ModeTraits(mode).flap && mode != ElementMode::Tube
        && mode != ElementMode::TubeG)
        return;
    quint32& mask = rc().Failures.Mask(e);
    const quint32 bit = FailStopBit(plant, route);
    if ((mask & bit) == 0)
        return;
    mask &= ~bit;
    r.Acc = 0;
}

void Step::TransportFailure() const
{
    const int at = r.IndList;
    const int e = at >= 0 && at < r.StartOrder.ItemCount() ? t().CodeIndex(r.StartOrder.Items[size_t(at)]) : 0;
    if (IsEquipIndex(t(), e)) {
        const EquipRecord& eq = t().Equip[size_t(e)];
        if (eq.PictureType != PictureKind::Gate && eq.PictureType != PictureKind::MarkerGate
            && t().EquipState[size_t(e)].OffOnAlarm != 0)
            StopCommand(e);
    }
    const QString text = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА") + QString::number(n()) + QStringLiteral("  ")
        + Name(e).trimmed() + QStringLiteral(" - ") + StopText(e);
    // A failed route's start given again that stands at an item its failure
    // watch told before (a faulty machine commanded anew that has not come
    // on, a flap left out of place) fails there as a first start does: told
    // once, for this start. The watch's mark of the old failure would pass
    // over it, and the start would stand untold, shown starting for good.
    const bool givenAgain = r.Status == 5;
    if (givenAgain)
        ForgetToldFailure(e);
    // The start ends here: its warning goes before any failure rings.
    StopRouteBell(plant, route);
    MonitorRouteFailures(plant, route);
    // The watch stops at the first item out of state, and passes over one
    // whose failure it told before (a flap its last failure left out of
    // place): the start given again tells its own failure all the same.
    if (givenAgain && r.IndListR != at && r.Acc != r.IndList + 1 && IsEquipIndex(t(), e))
        FailRouteAt(plant, route, at);
    // The watch marks a failure it has told (or found told) with the item's
    // place in its list plus one, and passes over it on the next scans: that
    // mark stays, or the start's failure would be written a second time and
    // its line replaced by the watch's.
    if (r.IndListR < 0 || r.Acc != r.IndList + 1)
        r.Acc = r.IndList;
    // The scan has reported a machine whose start failure it found itself.
    const bool reported = IsEquipIndex(t(), e) && t().Equip[size_t(e)].Mode == ElementMode::Machine
        && MachineRunState(t().EquipState[size_t(e)]).StartFailureRaised() != 0;
    if (!reported) {
        ShowFailureMsg(plant, text);
        AddJournalMsg(plant, text);
    }
    rc().Window.tbr1Start.Value = 0;
    r.AccidEquip = qint16(e);
    r.Timer = 0;
    r.FlagPanel = 0;
    SetLabel(QStringLiteral(":ПУСК ПРИОСТ."), true);
    StartSignalOff(plant);
    rc().RouteStartPending = 0;
    if (plant.settings.BellPresent)
        StartAlarmBell(plant, FailureBellMs, e);
}

}  // namespace

void WriteStartTrace(PlantContext& plant, const QString& line)
{
    if (!plant.settings.Log_StartRoute || plant.programFolder.isEmpty())
        return;
    const QString folder = plant.programFolder + QStringLiteral("/DATA");
    if (!QDir().mkpath(folder))
        return;
    AppendToFile(folder + QStringLiteral("/debug.txt"), ToCp1251(line + QStringLiteral("\r\n")));
}

namespace {

// Whether the route's start stands before its transport start, which
// commands its gates: in its warning (the bell check and its answer, the
// wait before the start signal, the signal), its aspiration start or the
// purge after it.
bool StartBeforeTransport(const RouteRecord& r)
{
    switch (r.Phase) {
    case RoutePhase::BellCheck:
    case RoutePhase::BellAnswerWait:
    case RoutePhase::PreStartWait:
    case RoutePhase::StartSignal:
    case RoutePhase::AspirationStart:
        return true;
    case RoutePhase::PurgeWait:
        return r.NextPhase == RoutePhase::TransportStart;
    default:
        return false;
    }
}

}  // namespace

bool RouteStartGiven(const RouteRecord& r)
{
    if (r.Status != 3 && r.Status != 5)
        return false;
    return r.Phase == RoutePhase::TransportStart || StartBeforeTransport(r);
}

bool RouteStartRuns(const RouteRecord& r)
{
    return r.Timer != 0 && (r.Phase == RoutePhase::TransportStart || StartBeforeTransport(r));
}

bool RouteStartPastAspiration(const RouteRecord& r)
{
    if (!RouteStartRuns(r))
        return false;
    return r.Phase == RoutePhase::TransportStart
        || (r.Phase == RoutePhase::PurgeWait && r.NextPhase == RoutePhase::TransportStart);
}

bool RouteStartHeldPastAspiration(const RouteRecord& r)
{
    if (r.Timer != 0 || (r.Status != 3 && r.Status != 5))
        return false;
    return r.Phase == RoutePhase::TransportStart
        || (r.Phase == RoutePhase::PurgeWait && r.NextPhase == RoutePhase::TransportStart);
}

namespace {

// The machine or fan listed under `code`, which a start switches on; -1 for
// anything else (a flap, a gate, a silo, an unknown code).
int StartedItem(const Tables& t, qint16 code)
{
    const int e = t.CodeIndex(code);
    if (!IsEquipIndex(t, e))
        return -1;
    const EquipRecord& eq = t.Equip[size_t(e)];
    if ((eq.Mode != ElementMode::Machine && eq.Mode != ElementMode::Fan) || eq.PictureType == PictureKind::Gate)
        return -1;
    return e;
}

// Another route than `except` whose start runs and holds item e's place in
// its path; -1 when none does.
int StartOverItem(const PlantContext& plant, int e, int except)
{
    const Tables& t = plant.tables;
    const EquipStateRecord& st = t.EquipState[size_t(e)];
    const int routes = std::min<int>({ t.RouteCount, int(t.Routes.size()), int(st.RouteMarks.size()) });
    for (int k = 0; k < routes; ++k)
        if (k != except && st.RouteMarks[size_t(k)] > 0 && RouteStartRuns(t.Routes[size_t(k)]))
            return k;
    return -1;
}

// Whether a machine or fan the route holds still runs up: one commanded on
// before its start stood still comes on after it all the same. A flap or
// gate on its way starts nothing, and a route its stop has let go holds
// nothing that could start for it. One the operator switched on from its
// menu comes on for him, not for the start: the start's warning does not
// wait for it.
bool RouteMachinesRunUp(const PlantContext& plant, const RouteRecord& r, int route)
{
    const Tables& t = plant.tables;
    for (const RouteListRecord* list : { &r.Equipment, &r.AspList })
        for (int k = 0; k < list->ItemCount(); ++k) {
            const int e = StartedItem(t, list->Items[size_t(k)]);
            if (e < 0)
                continue;
            const EquipStateRecord& st = t.EquipState[size_t(e)];
            // One in repair is not read: its countdown never ends.
            if (plant.holders.Is(e, Holder::Operator) || st.InRepair != 0)
                continue;
            if (st.Countdown > 0 && size_t(route) < st.RouteMarks.size() && st.RouteMarks[size_t(route)] > 0)
                return true;
        }
    return false;
}

}  // namespace

void ReleaseEndedStartBells(PlantContext& plant)
{
    Tables& t = plant.tables;
    const int routes = std::min<int>(t.RouteCount, int(t.Routes.size()));
    for (int route = 0; route < routes; ++route) {
        const RouteRecord& r = t.Routes[size_t(route)];
        if (HoldsRouteBell(plant, route) && !RouteStartRuns(r) && !RouteMachinesRunUp(plant, r, route))
            StopRouteBell(plant, route);
    }
}

bool RouteStartStep(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return false;
    const Step step { plant, route, t.Routes[size_t(route)] };
    // A machine turned against the start is never started the route's way
    // under the operator's hand: the start fails at it first.
    if (step.FailsAtTurnedMachine())
        return true;
    switch (step.r.Phase) {
    case RoutePhase::BellCheck:
        step.BellCheck();
        return true;
    case RoutePhase::BellAnswerWait:
        step.BellAnswerWait();
        return true;
    case RoutePhase::PreStartWait:
        step.PreStartWait();
        return true;
    case RoutePhase::StartSignal:
        step.StartSignal();
        return true;
    case RoutePhase::AspirationStart:
        step.AspirationStart();
        return true;
    case RoutePhase::PurgeWait:
        step.PurgeWait();
        return true;
    case RoutePhase::TransportStart:
        step.TransportStart();
        return true;
    default:
        return false;
    }
}

void CancelStartUnderWay(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    if (route < 0 || route >= t.RouteCount || size_t(route) >= t.Routes.size())
        return;
    RouteRecord& r = t.Routes[size_t(route)];
    if (r.Phase != RoutePhase::TransportStart && r.Phase != RoutePhase::AspirationStart)
        return;
    const Step step { plant, route, r };
    for (const RouteListRecord* list : { &r.StartOrder, &r.AspList }) {
        for (int k = 0; k < list->ItemCount(); ++k) {
            const int e = StartedItem(t, list->Items[size_t(k)]);
            if (e < 0)
                continue;
            const EquipStateRecord& st = t.EquipState[size_t(e)];
            // Another route that works over it wants it on, and one whose
            // start runs (a failed one's given again among them). A start
            // held where it stands, by "ПРИОСТ." or its failure, starts
            // nothing: what comes on for it would come on with its bells
            // silent. One the operator switched on himself is his.
            const bool wantedElsewhere = HeldByRoute(plant, e, RouteOverItem::CommandsOn, route);
            // Commanded and not running yet, its command maybe not read back.
            const bool underWay = !IsOn(st) && st.Countdown > 0;
            if (!wantedElsewhere && underWay && !plant.holders.Is(e, Holder::Operator))
                step.StopCommand(e);
            // Another start waits for it (or will, as it reaches it): its
            // run-up goes on for that start alone.
            if (wantedElsewhere && underWay && plant.holders.RouteStarted(e, route))
                if (const int other = StartOverItem(plant, e, route); other >= 0)
                    plant.holders.ToRoute(e, other);
        }
    }
}

namespace {

// The gates of a transport start held at its aspiration's failure close, as
// its failure would close them: its silo does not discharge with the fan
// off. Those up to its cursor the start has commanded open; one past it (or
// any, once the start has found every item in place and waits out its last
// gate's travel, its cursor gone) closes when it stands open all the same,
// as a rebuild or the operator left it. So does one standing open under a
// start held before its transport start, which has commanded no gate yet:
// in its warning, in its aspiration start (its fan lost, or never come on)
// or in the purge after it; what a rebuild let go runs no longer once
// "ПРИОСТ." has held it, and the silo would discharge onto stopped
// conveyors. A gate another route works over, or whose start runs over it,
// stays; so does one the start never commands (in repair, or kept as it is
// at a start). The route's failure watch takes a gate closed here as this
// failure, not a new one.
void CloseHeldStartGates(PlantContext& plant, int route, const RouteRecord& r)
{
    Tables& t = plant.tables;
    const bool beforeTransport = StartBeforeTransport(r);
    if (r.Phase != RoutePhase::TransportStart && !beforeTransport)
        return;
    const int cursor = beforeTransport ? -1 : r.IndList;
    for (int k = 1; k < r.StartOrder.ItemCount(); ++k) {
        const int g = t.CodeIndex(r.StartOrder.Items[size_t(k)]);
        if (!IsEquipIndex(t, g) || t.Equip[size_t(g)].PictureType != PictureKind::Gate)
            continue;
        const EquipStateRecord& st = t.EquipState[size_t(g)];
        if (st.InRepair == 1 || (!plant.settings.WorkMode && GateState(st).StartExempt() != 0))
            continue;
        if (k > cursor && st.RunState == 0)
            continue;
        if (HeldByRoute(plant, g, RouteOverItem::StartsOrWorks, route))
            continue;
        if (plant.settings.WorkMode)
            GateClose(plant, g, std::clamp(int(t.Equip[size_t(g)].TimeParam) * 10, 0, 65535), GateMoveCode::Move);
        else
            StopEquipOutputs(plant, g);
        plant.routeCycle.Failures.Mask(g) |= FailStopBit(plant, route);
    }
}

// A failed route's start given again with "НЕТ" counts as working once its
// failure watch finds every item in place, before the start has ended. Held
// there, it has not come to work: the route stays failed, and "ПУСК" gives
// its start again.
void KeepHeldStartFailed(RouteRecord& r)
{
    if (r.Status == 4)
        r.Status = 5;
}

// The one watch of the reversible machines of a start, running or held:
// the start step asks it before each step, the supervision on every scan.
// A machine turned against the route's way (from its menu, for one) fails
// the start there, told once for that start as a first start's failure at it
// is told: the failure line, one line in the daily log, the record, the
// failure bell, the label red, its silo gate shut. The start ends there,
// also where it stood held before it reached the machine. The failure watch
// alone would not tell it: it watches no first start, and it keeps the place
// of the failure it handled last, so that a failed route's start given again
// with "НЕТ" would have the turn taken for that old failure.
bool Step::FailsAtTurnedMachine() const
{
    if (r.Kind > 0 || !RouteStartGiven(r))
        return false;
    const quint32 bit = FailStopBit(plant, route);
    for (int at = 0; at < r.StartOrder.ItemCount(); ++at) {
        const qint16 code = r.StartOrder.Items[size_t(at)];
        if (!TurnedAgainstRouteWay(t(), code))
            continue;
        const int e = t().CodeIndex(code);
        quint32& told = rc().Failures.Turned(e);
        if ((told & bit) != 0)
            continue;
        told |= bit;
        // Nothing more comes on for the start once it ends.
        CancelStartUnderWay(plant, route);
        LeaveUnreachedToFailure(at);
        // A failure of this start, whatever the failure watch handled before.
        rc().Failures.Mask(e) &= ~bit;
        r.Acc = 0;
        r.IndList = qint16(at);
        TransportFailure();
        return true;
    }
    return false;
}

// What a start failing at position `at` of its start order has not brought
// in (a start held before it got there, or ended in its warning, has started
// nothing from its cursor on) stands for that failure: the failure watch
// passes over it until it runs, as over what a failure's stop switched off,
// and takes none of it for a failure of its own, nor for this one.
void Step::LeaveUnreachedToFailure(int at) const
{
    const quint32 bit = FailStopBit(plant, route);
    const int from = r.Phase == RoutePhase::TransportStart ? std::max<int>(r.IndList, 0) : 0;
    for (int k = from; k < at && k < r.StartOrder.ItemCount(); ++k) {
        const int e = t().CodeIndex(r.StartOrder.Items[size_t(k)]);
        if (!IsEquipIndex(t(), e) || !ModeTraits(t().Equip[size_t(e)].Mode).switchedMachine)
            continue;
        if (!IsOn(t().EquipState[size_t(e)]))
            rc().Failures.Mask(e) |= bit;
    }
}

}  // namespace

bool FailStartAtTurnedMachine(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return false;
    return Step { plant, route, t.Routes[size_t(route)] }.FailsAtTurnedMachine();
}

void ForgetTurnedMachines(PlantContext& plant, int route)
{
    const quint32 bit = FailStopBit(plant, route);
    for (quint32& told : plant.routeCycle.Failures.TurnedMask)
        told &= ~bit;
}

void HoldRouteStart(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    if (route < 0 || route >= t.RouteCount || size_t(route) >= t.Routes.size())
        return;
    RouteRecord& r = t.Routes[size_t(route)];
    // A start "ПРИОСТ." has already held past its aspiration is held here
    // all the same: it shows why it stands.
    if (!RouteStartRuns(r) && !RouteStartHeldPastAspiration(r))
        return;
    CancelStartUnderWay(plant, route);
    CloseHeldStartGates(plant, route, r);
    const Step step { plant, route, r };
    plant.routeCycle.Window.tbr1Start.Value = 0;
    StopRouteBell(plant, route);
    // The start signal sounds for every start: it goes off only when no
    // other route's start runs.
    bool anotherStarts = false;
    const int routes = std::min<int>(t.RouteCount, int(t.Routes.size()));
    for (int k = 0; k < routes && !anotherStarts; ++k)
        anotherStarts = k != route && RouteStartRuns(t.Routes[size_t(k)]);
    if (!anotherStarts) {
        StartSignalOff(plant);
        plant.routeCycle.RouteStartPending = 0;
    }
    r.Timer = 0;
    KeepHeldStartFailed(r);
    r.FlagPanel = 0;
    step.SetLabel(QStringLiteral(":ПУСК ПРИОСТ."), true);
}

void SuspendRouteStart(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    if (route < 0 || route >= t.RouteCount || size_t(route) >= t.Routes.size())
        return;
    RouteRecord& r = t.Routes[size_t(route)];
    if (!RouteStartRuns(r)) {
        r.Timer = 0;
        return;
    }
    CloseHeldStartGates(plant, route, r);
    r.Timer = 0;
    KeepHeldStartFailed(r);
}

}  // namespace granary
