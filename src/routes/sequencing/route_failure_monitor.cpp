#include "routes/sequencing/route_failure_monitor.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/route_archive.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/gate_commands.h"
#include "exchange/xml_tables.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/failure_trace.h"
#include "commands/gate_open_checks.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_release.h"
#include "routes/sequencing/route_step.h"
#include "routes/sequencing/route_stop.h"
#include "sites/site_route_hooks.h"
#include "util/text_trim.h"
#include "util/vb_color.h"

#include <algorithm>
#include <vector>

namespace granary {

namespace {

constexpr qint32 FailureBellMs = 15000;
constexpr qint32 SwitchOffMs = 1500;
// The controllers get longer to take a failure stop than a route stop.
constexpr qint32 FailureSwitchOffMs = 2000;
constexpr qint32 ResumeDelayMs = 5000;
constexpr int SluiceFailureEvent = -32768;
constexpr int SiloSluices = 6;
// Previous command of an item the aspiration check switched off itself: it is
// not judged again until it reads off, so one failure is reported once.
constexpr qint16 SwitchedOffByCheck = -1;
// EquipRecord.Flags: never offered by the list searches; on a machine a start
// conveyor, on a silo "stop the route when it fails"; a bunker with its own
// outputs rule.
constexpr qint16 NeverOfferedFlag = 2;
constexpr qint16 FirstFlag = 1;
constexpr qint16 BunkerCheckedFlag = 0x4000;

// A flap of any kind or an outlet of a rotary pipe: it stands in the route's
// place or out of it.
bool PositionedItem(qint16 mode)
{
    return ModeTraits(mode).flap || mode == ElementMode::Tube || mode == ElementMode::TubeG;
}

void HandleFoundFailure(PlantContext& plant, int route, RouteRecord& r);

RouteRecord* WatchedRoute(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

// What a route's aspiration check saw last of an item. Each route keeps its
// own, so that every route a fan serves is told when it stops, not only the
// first one checked: the memory runs route by route, a slot per equipment
// index (a plan holds 1023 at most).
constexpr int SeenPerRoute = 1024;

qint16& Seen(RouteFailureState& failures, int route, int equip)
{
    return failures.Previous(std::clamp(route, 0, RouteMarkCount - 1) * SeenPerRoute
        + std::clamp(equip, 0, SeenPerRoute - 1));
}

bool HasOutputChannel(const EquipRecord& eq)
{
    return eq.Chan[0].Controller > 0 || eq.Chan[1].Controller > 0;
}

int GateTimeWord(const EquipRecord& eq)
{
    return std::clamp(int(eq.TimeParam) * 10, 0, 65535);
}

QString TrimmedName(const Tables& t, int e)
{
    return IsEquipIndex(t, e) ? t.Equip[size_t(e)].Name.trimmed() : QString();
}

QString PaddedName(const Tables& t, int e)
{
    return (IsEquipIndex(t, e) ? t.Equip[size_t(e)].Name : QString()).leftJustified(32, QLatin1Char(' '), true);
}

// The stop cause as the messages and the daily log carry it: the field up
// to its NUL padding (a machine never stopped by a command has none).
QString StopText(const Tables& t, int e)
{
    return IsEquipIndex(t, e) ? TextBeforeNul(t.EquipState[size_t(e)].FailText) : QString();
}

// The stop cause as the bell list compares it: the whole field, so that a
// stop cause never written rings the bell as any other unlisted cause does.
QString StopField(const Tables& t, int e)
{
    return IsEquipIndex(t, e) ? t.EquipState[size_t(e)].FailText : QString();
}

void SwitchOff(PlantContext& plant, int e, qint32 ms)
{
    if (plant.settings.WorkMode)
        SwitchEquip(plant, e, 0, ms);
    else
        WriteEquipCommand(plant, e, 0, ms);
}

// A gate closes; any other item is switched off.
void StopItem(PlantContext& plant, int e)
{
    const EquipRecord& eq = plant.tables.Equip[size_t(e)];
    if (eq.PictureType == PictureKind::Gate) {
        if (plant.settings.WorkMode)
            GateClose(plant, e, GateTimeWord(eq), GateMoveCode::Move);
        else
            StopEquipOutputs(plant, e);
        return;
    }
    SwitchOff(plant, e, SwitchOffMs);
}

void RedLabel(PlantContext& plant, int route)
{
    RouteLabelState& label = plant.mainWindow.RouteLabel(route + 1);
    label.BackColor = VbRgb(255, 0, 0);
    label.ToolTipText = QStringLiteral("АВАРИЯ В МАРШРУТЕ");
    label.Enabled = true;
}

void RouteAlarm(PlantContext& plant, int route, int e)
{
    ArchRouteAlarm(plant.tables, plant.settings, plant.clock, plant.tables.Operator.Name, 1, qint16(route + 1),
        qint16(e));
}

// With NotBell.xml loaded and holding entries, only a listed item whose stop
// text differs from its listed one rings the bell of a new failure.
bool FailureBellWanted(const PlantContext& plant, int e)
{
    const NotBellTable* notBell = plant.routeCycle.Failures.NotBell;
    if (!plant.settings.BellPresent || !notBell || !notBell->NotBellLoaded || notBell->DeviceStopCommands.isEmpty())
        return true;
    const auto it = notBell->DeviceStopCommands.constFind(e);
    return it != notBell->DeviceStopCommands.constEnd() && it.value() != StopField(plant.tables, e).trimmed();
}

// One item of the failure stop: what feeds the failed item goes off, except
// positioned flaps, second elevator motors and items kept running on failure.
void FailureStopItem(PlantContext& plant, int route, qint16 code)
{
    Tables& t = plant.tables;
    const int e = t.CodeIndex(code);
    if (!IsEquipIndex(t, e))
        return;
    const EquipRecord& eq = t.Equip[size_t(e)];
    EquipStateRecord& st = t.EquipState[size_t(e)];
    const bool gate = eq.PictureType == PictureKind::Gate;
    if (!gate && code > t.EquipCodeDiv && eq.Reverse == 0)
        return;
    if (eq.PictureType == PictureKind::BucketElevatorN || MachineView(eq).KeptOnRouteFailure() != 0)
        return;
    quint32& mask = plant.routeCycle.Failures.Mask(e);
    const quint32 bit = FailStopBit(plant, route);
    if (gate) {
        if (st.InRepair == 1)
            return;
        if (plant.settings.WorkMode)
            GateClose(plant, e, GateTimeWord(eq), GateMoveCode::Move);
        else
            StopEquipOutputs(plant, e);
        mask |= bit;
        return;
    }
    const bool workMode = plant.settings.WorkMode;
    if (st.OffOnAlarm != 0) {
        SwitchOff(plant, e, workMode ? FailureSwitchOffMs : SwitchOffMs);
        mask |= bit;
        st.FailReported = 1;
        return;
    }
    // A start conveyor whose start is failing stays as it is.
    if ((eq.Flags & FirstFlag) != 0 && st.RunState == 2)
        return;
    if (workMode) {
        st.FailReported = 1;
        SwitchOff(plant, e, FailureSwitchOffMs);
    } else {
        SwitchOff(plant, e, SwitchOffMs);
    }
    mask |= bit;
}

// The full report of a route failure at item `e`.
void ReportRouteFailure(PlantContext& plant, int route, RouteRecord& r, int e, const QString& text)
{
    Tables& t = plant.tables;
    EquipStateRecord& st = t.EquipState[size_t(e)];
    // A machine whose failure alarm the scan raised has been reported there.
    if (t.Equip[size_t(e)].Mode != ElementMode::Machine || MachineRunState(st).StartFailureRaised() == 0) {
        ShowFailureMsg(plant, text);
        AddJournalMsg(plant, text);
    }
    WriteLogLine(plant, text + QStringLiteral(">>>>>>"), 1);
    const int alarmKind = st.SensorWarn >= 1 && st.SensorWarn <= 7 ? st.SensorWarn : 0;
    ArchEquipEvent(plant, e, st.FailKind, 0, -32000, -32000, alarmKind);
    st.FailKind = 0;
    plant.sensorReactions.SensorMsg.clear();
    r.Status = 5;
    r.AccidEquip = qint16(e);
    // A failed route started again fails in its start: the start warns no
    // more, and its failure rings.
    if (HoldsRouteBell(plant, route))
        StopRouteBell(plant, route);
    if (plant.settings.BellPresent)
        StartAlarmBell(plant, FailureBellMs, e);
    // The failed item is shown once this runs out: never 0, or the step
    // would not be called.
    r.Timer = StopStepDelayMs(plant);
    r.Phase = RoutePhase::ShowFailed;
    RouteAlarm(plant, route, e);
    RedLabel(plant, route);
    r.FlagPanel = 0;
}

}  // namespace

quint32 FailStopBit(const PlantContext& plant, int route)
{
    if (route < 0 || route >= RouteMarkCount)
        return 0;
    return quint32(plant.settings.BitMasks[size_t(route)]);
}

int FindNextStopEquip(PlantContext& plant, int route, int mode)
{
    Tables& t = plant.tables;
    RouteRecord* r = WatchedRoute(t, route);
    if (!r)
        return -1;
    RouteListRecord& list = r->StartOrder;
    RouteFailureState& failures = plant.routeCycle.Failures;
    const quint32 bit = FailStopBit(plant, route);
    const bool skipRepairCheck = size_t(route) < t.Toolbars.NoRepairCheck.size() && t.Toolbars.NoRepairCheck[size_t(route)];
    qint16 cell = 0;
    int found = -1;
    bool handledOnly = false;
    // A transport stop held by "ПРИОСТ.": what its walk has passed (its mark
    // given up, the machine taken at its cursor among it) and the gates it
    // closed as it began stand as the stop left them, no failure; so too
    // once a machine it had not reached has failed the route.
    const bool inHeldStop = InPlannedStop(*r) && r->Phase == RoutePhase::Working && r->Timer == 0;
    if (!inHeldStop && r->Status != 5)
        r->StopHeld = false;
    const bool failedInHeldStop = !inHeldStop && r->StopHeld && r->Status == 5;
    const bool heldStop = inHeldStop || failedInHeldStop;
    const auto leftByStop = [&](int index, const EquipStateRecord& st) {
        return st.RouteMarks[size_t(route)] == 0
            || std::find(r->GroupColl2.begin(), r->GroupColl2.end(), qint16(index)) != r->GroupColl2.end();
    };
    for (int i = 0; i < list.ItemCount() && found < 0; ++i) {
        const qint16 code = list.Items[size_t(i)];
        const qint32 index = t.CodeIndex(code);
        if (!IsEquipIndex(t, index))
            continue;
        const qint32 position = t.CodePosition(code);
        const EquipRecord& eq = t.Equip[size_t(index)];
        EquipStateRecord& st = t.EquipState[size_t(index)];
        if (heldStop && leftByStop(index, st))
            continue;
        // The failure's trace takes the place of the gates the stop closed as
        // it began: a failed held stop passes over every gate, all closed.
        if (failedInHeldStop && eq.Mode == ElementMode::Gate)
            continue;
        if (eq.Mode == ElementMode::Gate && eq.LocalControl != 0)
            continue;
        // A gate this route's failure closed, or found closed, carries the
        // route's mark while it stays closed (MonitorRouteFailures tells no
        // new failure of it); back in its place it loses the mark, so that
        // its next closing is a failure of its own.
        if (eq.Mode == ElementMode::Gate && (failures.Mask(index) & bit) != 0
            && StartSearchOffer(plant, index, position, false, route) == StartOffer::Pass)
            failures.Mask(index) &= ~bit;
        if (ModeTraits(eq.Mode).twoPositionFlap && r->Status > 2 && st.Blocked != 0)
            continue;
        if (eq.Mode == ElementMode::GrainRegulator && (eq.Flags & NeverOfferedFlag) != 0)
            continue;
        if (eq.Mode == ElementMode::Machine) {
            if (st.StartAsk != 0)
                continue;
            if (eq.PictureType == PictureKind::BucketElevatorN || (eq.Flags & NeverOfferedFlag) != 0)
                continue;
            // Switched off or found failed by this route's monitor already:
            // not a new failure. Once it runs again the mark goes, so that its
            // next failure is one; a machine still running out its off
            // command has not run again, nor has one that runs against the
            // route's way (the failure it was found in stands), nor one in
            // repair, whose run state is no longer read.
            quint32& mask = failures.Mask(index);
            if ((mask & bit) != 0) {
                if (eq.PictureType == PictureKind::Bunker)
                    continue;
                if ((st.RunState == 1 || st.RunState == 3) && st.Countdown <= 0 && !RunsAgainstRouteWay(t, code)
                    && st.InRepair == 0)
                    mask &= ~bit;
                else
                    handledOnly = true;
                continue;
            }
            if (!HasOutputChannel(eq)) {
                if (eq.PictureType == PictureKind::Scale) {
                    st.RunState = 3;
                    continue;
                }
                if (eq.PictureType != PictureKind::Bunker || (eq.Flags & BunkerCheckedFlag) == 0)
                    continue;
            }
        }
        // A machine taken into repair is switched off and no longer read:
        // the route that runs it has lost it, as one that stops.
        const bool repairStands = mode == 1 && RepairStandsInRoute(t, route, index);
        if (!repairStands && (st.InRepair != 0 || (r->Status != 3 && st.Blocked != 0)))
            continue;
        if (eq.Mode == ElementMode::Silo)
            continue;
        if (eq.PictureType == PictureKind::Scale) {
            st.RunState = 3;
            continue;
        }
        if (eq.PointRole == 1 || eq.PointRole == 2)
            continue;
        StartOffer offer = StartOffer::Pass;
        if (repairStands) {
            offer = StartOffer::FoundIndex;
        } else if (mode == 1) {
            offer = StartSearchOffer(plant, index, position, false, route);
        } else if (mode <= 0 && !skipRepairCheck) {
            const qint16 m = eq.Mode;
            if (m != ElementMode::Tube && m != ElementMode::TubeG && m != ElementMode::Flap1 && m != ElementMode::Flap
                && m != ElementMode::Gate) {
                offer = StartOffer::Found;
                st.Blocked = 0;
            }
        }
        // A flap or pipe outlet found out of place keeps the route's mark
        // while it stays so (MonitorRouteFailures tells it once); back in
        // place it loses the mark, and its next move is a failure of its own,
        // also when its failure was the last the monitor handled.
        if (mode == 1 && offer == StartOffer::Pass && PositionedItem(eq.Mode) && (failures.Mask(index) & bit) != 0) {
            failures.Mask(index) &= ~bit;
            if (r->Acc == r->Equipment.Count - i)
                r->Acc = 0;
        }
        switch (offer) {
        case StartOffer::Pass:
            break;
        case StartOffer::Blocked:
            cell = -1;
            break;
        case StartOffer::Found:
            cell = code;
            found = i;
            break;
        case StartOffer::FoundIndex:
            cell = qint16(index);
            found = i;
            break;
        }
    }
    list.Head = cell;
    if (found < 0 && handledOnly)
        return -2;
    return found;
}

void ForgetRouteFailures(PlantContext& plant, int route)
{
    const quint32 bit = FailStopBit(plant, route);
    for (quint32& mask : plant.routeCycle.Failures.FailStopMask)
        mask &= ~bit;
}

void MonitorRouteFailures(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* rp = WatchedRoute(t, route);
    if (!rp)
        return;
    RouteRecord& r = *rp;

    const qint16 gate = FindOpenSystemGate(plant, route);
    if (gate > 0 && gate != r.PrepIndex) {
        ShowFailureMsg(plant, QStringLiteral("НЕ ЗАКРЫТА ВЕРХНЯЯ ЗАДВИЖКА,НЕ ВХОДЯЩАЯ В МАРШРУТ!"));
        // The bell goes with the gate reported before (0 right after the
        // preparation), as the station always rang it.
        const qint16 previous = r.PrepIndex;
        if (previous >= 0 && size_t(previous) < t.EquipState.size())
            t.EquipState[size_t(previous)].BellArmed = -1;
        StartAlarmBell(plant, FailureBellMs, previous);
        r.PrepIndex = gate;
    }
    ReportOpenedChannelGate(plant, route);
    ReportGateCropMismatch(plant, route);

    r.IndListR = qint16(FindNextStopEquip(plant, route, 1));
    r.IndList = qint16(r.Equipment.Count - r.IndListR - 1);
    if (r.IndListR < 0) {
        if (r.IndListR == -1) {
            r.Acc = 0;
            r.AccidEquip = 0;
            r.Status = 4;
        }
        return;
    }
    HandleFoundFailure(plant, route, r);
}

void FailRouteAt(PlantContext& plant, int route, int at)
{
    RouteRecord* rp = WatchedRoute(plant.tables, route);
    if (!rp || at < 0 || at >= rp->StartOrder.ItemCount())
        return;
    rp->IndListR = qint16(at);
    rp->IndList = qint16(rp->Equipment.Count - at - 1);
    HandleFoundFailure(plant, route, *rp);
}

namespace {

// The failure the watch has found at the item its cursors name (IndListR in
// the start order, IndList in the equipment list): told once, what feeds the
// item stopped, the route's gates closed.
void HandleFoundFailure(PlantContext& plant, int route, RouteRecord& r)
{
    Tables& t = plant.tables;
    const int n = route + 1;
    // The start order and the equipment list hold the same items; a position
    // outside the list names nothing to stop.
    if (r.IndList < 0 || r.IndList >= r.Equipment.ItemCount())
        return;
    const int e = t.CodeIndex(r.Equipment.Items[size_t(r.IndList)]);
    if (!IsEquipIndex(t, e))
        return;
    const EquipRecord& eq = t.Equip[size_t(e)];
    // A gate this route's failure closed (or found closed before) and that
    // stays closed is that failure, told already: found again on every tick,
    // it is no failure of its own.
    // So too a flap or pipe outlet whose failure was told and that stays out
    // of place: a later failure elsewhere in the route takes over the
    // failure line, and the flap found first again is no new failure.
    if ((eq.Mode == ElementMode::Gate || PositionedItem(eq.Mode))
        && (plant.routeCycle.Failures.Mask(e) & FailStopBit(plant, route)) != 0)
        return;
    const QString text = QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(n) + QStringLiteral("  ")
        + eq.Name.trimmed() + QLatin1Char('-') + StopText(t, e);
    if (r.Acc < 1) {
        ShowFailureMsg(plant, text);
        if (FailureBellWanted(plant, e))
            StartAlarmBell(plant, FailureBellMs, 0);
    } else if (r.Acc == r.IndList + 1) {
        return;
    }
    if (eq.Mode == ElementMode::Machine)
        r.Status = 5;
    StopRouteAuxMotors(plant, route);
    plant.routeCycle.Failures.Mask(e) |= FailStopBit(plant, route);

    const MemberList stop = TraceRouteGroups(plant, route, r.IndList);
    if (stop.empty() || (stop.size() == 1 && stop.front() < 0)) {
        // Nothing feeds the failed item: the failure is still handled, or an
        // item that is no machine would be shown and rung for on every tick.
        r.Acc = qint16(r.IndList + 1);
        return;
    }
    const bool siteStopStep = plant.settings.Site.Id() == SiteId::Dorv2;
    if (siteStopStep)
        SiteRouteStopStep(plant, route);
    if (r.Acc > 0 && r.IndList + 1 < r.Acc && plant.routeCycle.ResumeAfterFailure != 0) {
        // A new failure upstream of the one handled: the route starts its
        // transport again.
        r.IndList = 0;
        r.Acc = 0;
        r.Phase = RoutePhase::TransportStart;
        r.Status = 3;
        r.Timer = ResumeDelayMs;
        return;
    }
    r.Acc = qint16(r.IndList + 1);
    // A released interlock lets what feeds the item run on; repair, which
    // releases it too, does not: the machine is taken out of the route.
    if (t.EquipState[size_t(e)].Blocked != 0 && !RepairStandsInRoute(t, route, e))
        return;
    CloseRouteGates(plant, route);
    for (const qint16 g : r.GroupColl2)
        if (IsEquipIndex(t, g) && IsStartGate(t.Equip[size_t(g)]))
            plant.routeCycle.Failures.Mask(g) |= FailStopBit(plant, route);
    for (const qint16 code : stop)
        FailureStopItem(plant, route, code);
    if (siteStopStep)
        SiteRouteStopStep(plant, route);
    if (r.Phase == RoutePhase::NoAction) {
        r.Status = 0;
        return;
    }
    const int last = t.CodeIndex(stop.back());
    if (IsEquipIndex(t, last) && t.EquipState[size_t(last)].FailReported > 0) {
        r.Status = 5;
        r.AccidEquip = qint16(e);
        return;
    }
    // A gate or a silo-selection element with a tripper car at the end of the
    // list used to end the monitor here, so the failure was never reported.
    ReportRouteFailure(plant, route, r, e, text);
}

}  // namespace

void MonitorAspiration(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* rp = WatchedRoute(t, route);
    if (!rp)
        return;
    RouteRecord& r = *rp;
    RouteFailureState& failures = plant.routeCycle.Failures;
    const int n = route + 1;
    // The sluices switched off by this call.
    std::vector<int> sluicesOff;
    for (int k = 0; k < r.SourceSilos.ItemCount(); ++k) {
        const int s = t.CodeIndex(r.SourceSilos.Items[size_t(k)]);
        if (!IsEquipIndex(t, s))
            continue;
        EquipStateRecord& silo = t.EquipState[size_t(s)];
        const qint16 command = silo.RunState;
        const qint16 previous = Seen(failures, route, s);
        const bool siloGoingOff = previous == SwitchedOffByCheck;
        if (!siloGoingOff || command == 0)
            Seen(failures, route, s) = command;

        int ownSluiceOff = 0;
        for (int j = 0; j < SiloSluices; ++j) {
            const int v = t.Equip[size_t(s)].PrevLinks[size_t(j)];
            if (v <= 0 || !IsEquipIndex(t, v) || t.EquipState[size_t(v)].InRepair != 0)
                continue;
            const qint16 c = t.EquipState[size_t(v)].RunState;
            const qint16 pc = Seen(failures, route, v);
            if (pc == SwitchedOffByCheck) {
                if (c == 0)
                    Seen(failures, route, v) = 0;
                continue;
            }
            Seen(failures, route, v) = c;
            const bool failing = c == 2 && pc != 2;
            const bool stopped = c == 0 && pc != 0;
            if (failing || stopped) {
                sluicesOff.push_back(v);
                SwitchOff(plant, v, SwitchOffMs);
                if (failing)
                    Seen(failures, route, v) = SwitchedOffByCheck;
                if (stopped)
                    ShowEquipState(plant, v, 3);
            }
            // A sluice under two silos stops both of them.
            if (ownSluiceOff == 0 && std::find(sluicesOff.begin(), sluicesOff.end(), v) != sluicesOff.end())
                ownSluiceOff = v;
        }

        const bool siloFailing = !siloGoingOff && command == 2 && previous != 2;
        const bool siloStopped = !siloGoingOff && command == 0 && previous != 0;
        if (siloFailing || siloStopped) {
            if (siloStopped)
                ShowEquipState(plant, s, 3);
            r.AccidAspEquip = qint16(s);
            SwitchOff(plant, s, SwitchOffMs);
            if (siloFailing)
                Seen(failures, route, s) = SwitchedOffByCheck;
            RedLabel(plant, route);
            const QString text = QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ") + QString::number(n) + QStringLiteral("  ")
                + TrimmedName(t, s);
            ShowFailureMsg(plant, text);
            AddJournalMsg(plant, text);
            WriteLogLine(plant, text, 1);
            const bool stopsRoute = (t.Equip[size_t(s)].Flags & FirstFlag) != 0;
            // A start (a first one, or a failed route's given again) goes
            // no further once the route is reported failed here: the
            // transport does not start, nor the route work, without its silo
            // or its fan. Its warning ends before the failure rings.
            if (!stopsRoute)
                HoldRouteStart(plant, route);
            if (plant.settings.BellPresent)
                StartAlarmBell(plant, FailureBellMs, 0);
            RouteAlarm(plant, route, s);
            r.AccidEquip = qint16(s);
            if (stopsRoute)
                StopRouteForAspiration(plant, route, s);
            return;
        }
        // Only a sluice of this silo stops it: a later silo of the list with
        // sound sluices keeps running.
        if (ownSluiceOff == 0 || siloGoingOff)
            continue;
        ShowEquipState(plant, s, 1);
        SwitchOff(plant, s, SwitchOffMs);
        // The scan reads the silo's state anew; until it reads off, the silo
        // is not judged again.
        Seen(failures, route, s) = command == 0 ? qint16(0) : SwitchedOffByCheck;
        const QString name = PaddedName(t, ownSluiceOff);
        const QString text = QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ") + QString::number(n) + QStringLiteral("  ") + name;
        ShowFailureMsg(plant, text);
        AddJournalMsg(plant, text);
        WriteLogLine(plant, name + QStringLiteral("выключено(АВАРИЯ)"), 1);
        ArchEquipEvent(plant, ownSluiceOff, SluiceFailureEvent, 0, -32000, -32000, 0);
        // The silo is switched off with its sluice: a start stands here too.
        HoldRouteStart(plant, route);
        if (plant.settings.BellPresent)
            StartAlarmBell(plant, FailureBellMs, ownSluiceOff);
        RouteAlarm(plant, route, ownSluiceOff);
        r.AccidAspEquip = qint16(s);
    }
}

void StopRouteForAspiration(PlantContext& plant, int route, int silo)
{
    Tables& t = plant.tables;
    RouteRecord* rp = WatchedRoute(t, route);
    if (!rp)
        return;
    RouteRecord& r = *rp;
    for (int k = 0; k < r.Equipment.ItemCount(); ++k) {
        const int e = t.CodeIndex(r.Equipment.Items[size_t(k)]);
        if (!IsEquipIndex(t, e))
            continue;
        t.EquipState[size_t(e)].OwnerRoute = 0;
        StopItem(plant, e);
    }
    r.StopIndex = 0;
    // The walk moves StopIndex on past every silo it returns; the bound only
    // guards against a list that never ends.
    for (int guard = 0; guard <= RouteListCapacity; ++guard) {
        const qint16 next = ReleaseRouteSilos(plant, route, ReleaseMode::SourceSilos);
        if (next == -1 || next == 0)
            break;
        if (IsEquipIndex(t, next)) {
            t.EquipState[size_t(next)].OwnerRoute = 0;
            ReleaseSluices(plant, route, next);
            SwitchOff(plant, next, SwitchOffMs);
        }
        ++r.StopIndex;
    }
    const QString text = QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ") + QString::number(route + 1) + QStringLiteral("  ")
        + TrimmedName(t, silo) + QStringLiteral(" - ") + StopText(t, silo);
    ShowFailureMsg(plant, text);
    AddJournalMsg(plant, text);
    WriteLogLine(plant, text, 1);
    r.Status = 2;
    if (plant.settings.BellPresent)
        StartAlarmBell(plant, FailureBellMs, 0);
    r.Phase = RoutePhase::Idle;
    r.Timer = 0;
    RouteAlarm(plant, route, silo);
    RedLabel(plant, route);
    r.FlagPanel = 0;
}

bool IsRouteWatched(const PlantContext& plant, int route)
{
    const Tables& t = plant.tables;
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return false;
    const RouteRecord& r = t.Routes[size_t(route)];
    if (r.Status != 4 && r.Status != 5)
        return false;
    // The planned stop keeps the working status while it switches the route's
    // machines and silos off one by one: none of that is a failure. A
    // transport stop held by "ПРИОСТ." is watched for what it has not reached
    // (FindNextStopEquip passes over the rest).
    const bool transportStop = r.Phase == RoutePhase::Working && r.Timer != 0;
    const bool stopPurge = r.Phase == RoutePhase::PurgeWait && r.NextPhase == RoutePhase::ReleaseSilos;
    return !transportStop && !stopPurge && r.Phase != RoutePhase::ReleaseSilos && r.Phase != RoutePhase::Stopped
        && r.Phase != RoutePhase::SilosOff;
}

void RestartAspirationWatch(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = WatchedRoute(t, route);
    if (!r)
        return;
    RouteFailureState& failures = plant.routeCycle.Failures;
    for (int k = 0; k < r->SourceSilos.ItemCount(); ++k) {
        const int s = t.CodeIndex(r->SourceSilos.Items[size_t(k)]);
        if (!IsEquipIndex(t, s))
            continue;
        Seen(failures, route, s) = 0;
        for (int j = 0; j < SiloSluices; ++j) {
            const int v = t.Equip[size_t(s)].PrevLinks[size_t(j)];
            if (v > 0 && IsEquipIndex(t, v))
                Seen(failures, route, v) = 0;
        }
    }
}

void WatchAspirationFromStart(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = WatchedRoute(t, route);
    if (!r || size_t(route) >= plant.routeCycle.Failures.AspirationWatched.size())
        return;
    RestartAspirationWatch(plant, route);
    RouteFailureState& failures = plant.routeCycle.Failures;
    const auto seen = [&](int e) {
        const qint16 command = t.EquipState[size_t(e)].RunState;
        if (command == 1 || command == 3)
            Seen(failures, route, e) = command;
    };
    for (int k = 0; k < r->SourceSilos.ItemCount(); ++k) {
        const int s = t.CodeIndex(r->SourceSilos.Items[size_t(k)]);
        if (!IsEquipIndex(t, s))
            continue;
        seen(s);
        for (int j = 0; j < SiloSluices; ++j) {
            const int v = t.Equip[size_t(s)].PrevLinks[size_t(j)];
            if (v > 0 && IsEquipIndex(t, v))
                seen(v);
        }
    }
    // The supervision takes the check as begun: it does not clear this
    // memory again when the route comes to work.
    failures.AspirationWatched[size_t(route)] = true;
}

}  // namespace granary
