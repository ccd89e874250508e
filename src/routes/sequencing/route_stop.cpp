#include "routes/sequencing/route_stop.h"

#include "alarms/route_archive.h"
#include "commands/command_layer.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/gate_commands.h"
#include "commands/timer_asp.h"
#include "mimic/element_display.h"
#include "model/commut_records.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/element_modes.h"
#include "plant/machine_holders.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "commands/gate_open_checks.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_notices.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_release.h"
#include "routes/sequencing/route_scale.h"
#include "routes/sequencing/route_silos.h"
#include "routes/sequencing/route_step.h"
#include "util/clock.h"
#include "util/ole_date.h"
#include "util/vb_color.h"

#include <cmath>
#include <span>

namespace granary {

namespace {

constexpr qint32 MachineStopMs = 1500;
constexpr qint32 StopPurgeMinMs = 111;
// Who commanded a machine's pending start: the operator from its menu.

enum StopWait : qint16 { NotTaken = 0, DelayRuns = 1, DelayOver = 2 };

RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

void SetLabel(RouteRecord& r, int route, const QString& text)
{
    r.Label = (QStringLiteral("M") + QString::number(route + 1) + text).leftJustified(32, QLatin1Char(' '), true);
}

void GreenStopLabel(PlantContext& plant, int route)
{
    RouteLabelState& label = plant.mainWindow.RouteLabel(route + 1);
    label.BackColor = VbRgb(0, 255, 0);
    label.ToolTipText = QStringLiteral("ПЛАНОВАЯ ОСТАНОВКА МАРШРУТА");
}

// The route's shared record, published to the other stations.
void PublishCommut(PlantContext& plant, int route, qint16 station, qint16 variant, qint16 operation)
{
    if (route < 0 || route >= CommutRouteCount)
        return;
    CommutRecord& c = plant.tables.Commut.CommutRoutes[size_t(route)];
    c = CommutRecord {};
    c.Station = station;
    c.Variant = variant;
    c.Operation = operation;
    if (plant.routeCycle.SaveCommutRecord)
        plant.routeCycle.SaveCommutRecord(route);
}

void PublishOwnCommand(PlantContext& plant, int route, const RouteRecord& r, qint16 operation)
{
    PublishCommut(plant, route, qint16(plant.settings.StationNumber), r.VariantNo, operation);
}

void StopCommand(PlantContext& plant, int e)
{
    if (plant.settings.WorkMode)
        SwitchEquip(plant, e, 0, MachineStopMs);
    else
        WriteEquipCommand(plant, e, 0, MachineStopMs);
}

bool IsGateKind(const EquipRecord& eq)
{
    return eq.PictureType == PictureKind::Gate || eq.PictureType == PictureKind::MarkerGate;
}

// A gate whose channel 7 entry names a linked item is closed by that link, not
// by the route.
void CloseGate(PlantContext& plant, int e)
{
    const EquipRecord& eq = plant.tables.Equip[size_t(e)];
    if (eq.Chan[7].Channel > 0)
        return;
    if (plant.settings.WorkMode)
        GateClose(plant, e, eq.TimeParam * 10, GateMoveCode::Move);
    else
        StopEquipOutputs(plant, e);
}

void WriteStopNotice(PlantContext& plant, int route, RouteRecord& r, const QString& what)
{
    const int count = r.Equipment.ItemCount();
    if (count < 1)
        return;
    CRouteList notices(plant);
    notices.FormNotice(route, QString::number(route + 1) + what, QStringLiteral("ВЕНТИЛИРОВАНИЕ"), r.CropName,
        count - 1, std::span<const qint16>(r.Equipment.Items.data(), size_t(count)), QString());
}

// The planned stop has taken the item at its cursor: its mark is gone, its
// stop delay runs, its switch-off is to come.
void TakeAtCursor(PlantContext& plant, int route, const RouteRecord& r)
{
    std::vector<qint16>& taken = plant.routeCycle.StopTaken;
    if (taken.size() < size_t(route) + 1)
        taken.resize(size_t(route) + 1);
    const bool atItem = r.StopIndex >= 0 && r.StopIndex < r.Equipment.ItemCount();
    taken[size_t(route)] = atItem ? r.Equipment.Items[size_t(r.StopIndex)] : qint16(0);
}

void ForgetTaken(PlantContext& plant, int route)
{
    std::vector<qint16>& taken = plant.routeCycle.StopTaken;
    if (size_t(route) < taken.size())
        taken[size_t(route)] = 0;
}

// A stop given again, planned or immediate, while the planned stop has a
// machine taken at its cursor: the machine, still running, no route holding
// it, is the route's again, so that the stop given now reaches it (walked
// from the start of the list, the cursor would pass over it unmarked, and
// it would run on for no route).
void RetakeAtCursor(PlantContext& plant, int route, RouteRecord& r)
{
    Tables& t = plant.tables;
    const std::vector<qint16>& taken = plant.routeCycle.StopTaken;
    const qint16 code = size_t(route) < taken.size() ? taken[size_t(route)] : qint16(0);
    ForgetTaken(plant, route);
    const bool atItem = r.StopIndex >= 0 && r.StopIndex < r.Equipment.ItemCount();
    if (code == 0 || !atItem || r.Equipment.Items[size_t(r.StopIndex)] != code)
        return;
    const int e = t.CodeIndex(code);
    if (!IsEquipIndex(t, e))
        return;
    EquipStateRecord& st = t.EquipState[size_t(e)];
    if (IsOn(st) && HoldCount(t, e) == 0)
        st.RouteMarks[size_t(route)] = code;
}

// A fan or machine that stands with the operator's start under way (he
// switched it off during the stop and on again from its menu): it is his,
// not the route's to switch off after the delay.
bool StartedByOperator(const PlantContext& plant, int e)
{
    const EquipRecord& eq = plant.tables.Equip[size_t(e)];
    const EquipStateRecord& st = plant.tables.EquipState[size_t(e)];
    if (eq.Mode != ElementMode::Machine && eq.Mode != ElementMode::Fan)
        return false;
    return !IsOn(st) && st.Countdown > 0 && plant.holders.Is(e, Holder::Operator);
}

// Queues the delayed switch-off of a released silo. With every entry of the
// table busy the silo is switched off at once rather than left running. A fan
// or machine of the list is marked stopped by the route now: its off command
// comes after the route is at rest and its marks are gone.
void QueueSiloSwitchOff(PlantContext& plant, int silo)
{
    const EquipRecord& eq = plant.tables.Equip[size_t(silo)];
    EquipStateRecord& st = plant.tables.EquipState[size_t(silo)];
    if (StartedByOperator(plant, silo))
        return;
    const qint16 mode = eq.Mode;
    if (mode == ElementMode::Machine || mode == ElementMode::Fan)
        MachineRunState(st).RouteStopMark() = 1;
    const qint32 ms = qint32(plant.tables.Equip[size_t(silo)].StopDelay) * 1000;
    if (!plant.timerAsp.Add(silo, ms))
        StopCommand(plant, silo);
}

struct StopStep
{
    PlantContext& plant;
    int route;
    RouteRecord& r;

    Tables& t() const { return plant.tables; }
    RouteWindowDisplay& w() const { return plant.routeCycle.Window; }
    void CountDown() const { r.Timer -= plant.cycle.CycleTimeMs; }
    void ShowCountdown() const { w().Text7 = QString::number(r.Timer); }

    void TransportStop() const;
    bool SwitchOffPending() const;
    void SwitchOffAtCursor() const;
    void TransportStopComplete() const;
    void ReleaseSilo() const;
    void StoppedHold() const;
};

void StopStep::TransportStop() const
{
    if (r.PhaseStop == DelayRuns) {
        ClearRouteSiloTexts(plant, route);
        ShowCountdown();
        CountDown();
        ShowCountdown();
        if (r.Timer > 0)
            return;
        r.PhaseStop = DelayOver;
    }
    if (r.StopIndex > r.Equipment.ItemCount() - 1) {
        if (SwitchOffPending()) {
            r.Timer = 1;
            return;
        }
        TransportStopComplete();
        return;
    }
    const int e = t().CodeIndex(r.Equipment.Items[size_t(r.StopIndex)]);
    if (IsEquipIndex(t(), e)) {
        if (r.PhaseStop == NotTaken) {
            // Flaps, rotating-pipe positions and the elevator's second motor
            // are passed over without a command.
            const EquipRecord& eq = t().Equip[size_t(e)];
            if (eq.PictureType != PictureKind::Flap && eq.PictureType != PictureKind::PipePosition
                && eq.PictureType != PictureKind::BucketElevatorN) {
                w().Text8 = eq.Name;
                r.Timer = qint32(eq.StopDelay) * 1000;
                if (r.Timer == 0)
                    r.Timer = 1;
                r.TimerSaved = r.Timer;
                r.PhaseStop = DelayRuns;
                return;
            }
        } else {
            r.PhaseStop = NotTaken;
            r.Timer = 1;
            ForgetTaken(plant, route);
            SwitchOffAtCursor();
        }
    }
    ++r.StopIndex;
    if (ReleaseRouteSilos(plant, route, ReleaseMode::Equipment) != -1) {
        TakeAtCursor(plant, route, r);
        return;
    }
    if (SwitchOffPending()) {
        r.Timer = 1;
        return;
    }
    TransportStopComplete();
}

// A machine the stop has switched off whose off command still runs: the
// route is not released before it has gone off (or the scan has judged that
// it did not), or the last machines of the list would still run when the
// route is drawn free, and their stop would not count as the route's.
bool StopStep::SwitchOffPending() const
{
    const Tables& t = this->t();
    for (int k = 0; k < r.Equipment.ItemCount(); ++k) {
        const int e = t.CodeIndex(r.Equipment.Items[size_t(k)]);
        if (!IsEquipIndex(t, e) || t.Equip[size_t(e)].Mode != ElementMode::Machine)
            continue;
        const EquipStateRecord& st = t.EquipState[size_t(e)];
        // A machine in repair is not scanned, so its countdown never ends.
        if (st.InRepair != 0 || st.Countdown <= 0 || !IsOn(st))
            continue;
        if (HoldCount(t, e) == 0)
            return true;
    }
    return false;
}

void StopStep::SwitchOffAtCursor() const
{
    const qint16 code = r.Equipment.Items[size_t(r.StopIndex)];
    const int e = t().CodeIndex(code);
    const EquipRecord& eq = t().Equip[size_t(e)];
    EquipStateRecord& st = t().EquipState[size_t(e)];
    // A positioned flap keeps its position; a gate is listed by its index.
    const qint32 listed = eq.PictureType == PictureKind::Gate ? e : code;
    if (listed > t().EquipCodeDiv && eq.Reverse == 0)
        return;
    if (eq.Reverse != 0) {
        plant.commands.CmdToChannel0 = code > 2 * t().EquipCodeBase ? 1 : 0;
        st.FailReported = 0;
        StopCommand(plant, e);
        return;
    }
    st.OwnerRoute = 0;
    if (IsGateKind(eq)) {
        CloseGate(plant, e);
        return;
    }
    st.FailReported = 0;
    StopCommand(plant, e);
}

void StopStep::TransportStopComplete() const
{
    ForgetTaken(plant, route);
    if (plant.settings.Site.Id() == SiteId::Gurtelev)
        BindRouteScale(plant, route, 0);
    w().Text8.clear();
    w().Text7.clear();
    r.IndList = -1;
    SetLabel(r, route, QStringLiteral(":СТОП(АСП.)"));
    r.FlagPanel = 1;
    r.StopIndex = 0;
    r.NextPhase = RoutePhase::ReleaseSilos;
    r.Phase = RoutePhase::PurgeWait;
    r.Timer = qint32(plant.settings.blast.BlastSeconds) * 1000;
    if (r.Timer > 0)
        w().Text8 = QStringLiteral("продувка");
    else
        r.Timer = StopPurgeMinMs;
}

void StopStep::ReleaseSilo() const
{
    const qint16 silo = ReleaseRouteSilos(plant, route, ReleaseMode::SourceSilos);
    if (silo == -1 || !IsEquipIndex(t(), silo)) {
        WriteStopNotice(plant, route, r, QStringLiteral("//СТОП.ШТ"));
        FinishRouteStop(plant, route);
        return;
    }
    r.Timer = StopStepDelayMs(plant);
    t().EquipState[size_t(silo)].OwnerRoute = 0;
    ReleaseSluices(plant, route, silo);
    QueueSiloSwitchOff(plant, silo);
    ++r.StopIndex;
}

void StopStep::StoppedHold() const
{
    ShowCountdown();
    CountDown();
    ShowCountdown();
    if (r.Timer >= 1)
        return;
    EndStoppedHold(plant, route);
}

}  // namespace

bool InPlannedStop(const RouteRecord& r)
{
    // The transport stop shares the working step; its panel state tells it
    // apart when "ПРИОСТ." has taken its countdown away.
    const bool transportStop = r.Phase == RoutePhase::Working && (r.Timer != 0 || r.FlagPanel == 1);
    const bool stopPurge = r.Phase == RoutePhase::PurgeWait && r.NextPhase == RoutePhase::ReleaseSilos;
    return transportStop || stopPurge || r.Phase == RoutePhase::ReleaseSilos;
}

void HoldPlannedStop(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r || !InPlannedStop(*r))
        return;
    r->Timer = 0;
    r->StopHeld = true;
    SetLabel(*r, route, QStringLiteral(":СТОП ПРИОСТ."));
}

void EndStoppedHold(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r || r->Phase != RoutePhase::Stopped)
        return;
    ClearSelectionGates(plant, route);
    PublishCommut(plant, route, -1, -1, 0);
    r->RemoteSet = 0;
    r->Phase = RoutePhase::Idle;
    r->Timer = 0;
    // Ended before its count ran out, the count it showed ends too.
    plant.routeCycle.Window.Text7 = QString::number(r->Timer);
}

int StopStepDelayMs(const PlantContext& plant)
{
    return plant.settings.StopStepDelay > 0 ? plant.settings.StopStepDelay : 1;
}

void StopRoutePlanned(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return;
    // A start given again after a failure may have a machine on its way up:
    // the route stops instead, and it does not come on.
    CancelStartUnderWay(plant, route);
    RetakeAtCursor(plant, route, *r);
    r->StopHeld = false;
    r->Joint = 0;
    r->PhaseStop = NotTaken;
    if (FindNextRouteEquip(plant, route, RouteListSel::Equipment, 0) != -1) {
        PublishOwnCommand(plant, route, *r, 6);
        CloseRouteGates(plant, route);
        r->Phase = RoutePhase::Working;
        r->Timer = 3 * StopStepDelayMs(plant);
        r->IndList = -1;
        SetLabel(*r, route, QStringLiteral(":СТОП(ТР)"));
        GreenStopLabel(plant, route);
        r->FlagPanel = 1;
        r->StopIndex = 0;
        if (ReleaseRouteSilos(plant, route, ReleaseMode::Equipment) != -1) {
            TakeAtCursor(plant, route, *r);
            return;
        }
    }
    if (FindNextRouteEquip(plant, route, RouteListSel::SourceSilos, 0) == -1) {
        FinishRouteStop(plant, route);
        return;
    }
    if (r->RemoteSet == 0)
        PublishOwnCommand(plant, route, *r, 6);
    r->Phase = RoutePhase::ReleaseSilos;
    r->Timer = StopStepDelayMs(plant);
    r->IndList = -1;
    SetLabel(*r, route, QStringLiteral(":СТОП(АСП)"));
    GreenStopLabel(plant, route);
    r->FlagPanel = 2;
    r->StopIndex = 0;
}

void StopRouteNow(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    RetakeAtCursor(plant, route, *r);
    r->StopHeld = false;
    // A preparation under way ends here: nothing of the route moves after
    // the stop.
    EndRoutePreparation(plant, route);
    // What the route runs that no route holds stops first (what a rebuild of
    // the route let go, and what a composed route took over that its marks do
    // not hold yet): the route is not reported stopped while they run on.
    StopReleasedEquip(plant, route);
    WriteStopNotice(plant, route, *r, QStringLiteral("//СТОП.УС"));
    ClearRouteSiloTexts(plant, route);

    r->StopIndex = 0;
    for (;;) {
        const qint16 code = ReleaseRouteSilos(plant, route, ReleaseMode::Equipment);
        if (code == -1)
            break;
        const int e = t.CodeIndex(code);
        if (IsEquipIndex(t, e)) {
            const EquipRecord& eq = t.Equip[size_t(e)];
            EquipStateRecord& st = t.EquipState[size_t(e)];
            st.OwnerRoute = 0;
            if (IsGateKind(eq)) {
                CloseGate(plant, e);
            } else {
                // Not to be started again by the next start of a route.
                MachineRunState(st).RouteStopMark() = 1;
                StopCommand(plant, e);
                EndReleaseByStop(plant, e);
            }
        }
        ++r->StopIndex;
    }
    r->StopIndex = 0;
    for (;;) {
        const qint16 silo = ReleaseRouteSilos(plant, route, ReleaseMode::SourceSilos);
        if (silo == -1)
            break;
        if (IsEquipIndex(t, silo)) {
            EquipStateRecord& st = t.EquipState[size_t(silo)];
            st.OwnerRoute = 0;
            ReleaseSluices(plant, route, silo);
            // A fan of the list is marked stopped by the route as its
            // machines are: a drawing that shows it free before its off
            // command has taken effect leaves its stop recorded.
            const qint16 mode = t.Equip[size_t(silo)].Mode;
            if (mode == ElementMode::Machine || mode == ElementMode::Fan)
                MachineRunState(st).RouteStopMark() = 1;
            StopCommand(plant, silo);
            EndReleaseByStop(plant, silo);
        }
        ++r->StopIndex;
    }

    r->Status = 0;
    r->RemoteSet = 0;
    r->FailMark = 0;
    RouteWindowDisplay& w = plant.routeCycle.Window;
    w.tbr1Stop.Value = 0;
    w.tbr1Start.Value = 0;
    SetLabel(*r, route, QStringLiteral(":СТОП"));
    RouteLabelState& label = plant.mainWindow.RouteLabel(route + 1);
    label.BackColor = VbRgb(128, 128, 128);
    label.ToolTipText = QStringLiteral("ВЫКЛ.");
    label.Enabled = true;
    r->FlagPanel = 0;

    const QDateTime now = plant.clock.Now();
    const auto text = [&](const std::vector<QString>& texts) {
        return size_t(route) < texts.size() ? texts[size_t(route)] : QString();
    };
    if (size_t(route) < t.RouteArchTexts3.size())
        t.RouteArchTexts3[size_t(route)] = FormatTime(now.time()) + QLatin1Char('/');
    const QString record = QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):/") + text(t.RouteArchTexts3) + QLatin1Char('/')
        + text(t.RouteArchTexts) + QLatin1Char('/') + text(t.RouteCropName) + QLatin1Char('/')
        + plant.tables.Operator.Name;
    WriteRouteArchiveRecord(plant.settings, now, record.leftJustified(128, QLatin1Char(' '), true));

    EnableSelectionAfterStop(plant, route);
    MarkRouteEquip(t, route, 0, RouteListSel::Equipment);
    DrawStoppedRoute(plant, route);
    r->Phase = RoutePhase::Stopped;
    r->Timer = qint32(std::nearbyint(StopStepDelayMs(plant) * 1.5));
    plant.routeCycle.RouteRedrawPending = true;
    r->Joint = 0;
    PublishOwnCommand(plant, route, *r, 0);
    if (plant.routeCycle.RemoveRemoteMark)
        plant.routeCycle.RemoveRemoteMark(plant, route);
}

bool RouteStopStep(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return false;
    const StopStep step { plant, route, *r };
    switch (r->Phase) {
    case RoutePhase::Working:
        step.TransportStop();
        return true;
    case RoutePhase::ReleaseSilos:
        step.ReleaseSilo();
        return true;
    case RoutePhase::Stopped:
        step.StoppedHold();
        return true;
    case RoutePhase::SilosOff:
        SwitchOffRouteSilos(plant, route);
        r->Phase = RoutePhase::Idle;
        r->Timer = 0;
        return true;
    case RoutePhase::ShowFailed:
        ShowEquipState(plant, r->AccidEquip, 3);
        r->Timer = 0;
        return true;
    default:
        return false;
    }
}

}  // namespace granary
