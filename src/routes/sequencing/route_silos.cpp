#include "routes/sequencing/route_silos.h"

#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/gate_commands.h"
#include "commands/timer_asp.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/machine_holders.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_release.h"
#include "routes/sequencing/route_step.h"
#include "silos/silo_selection_state.h"

#include <algorithm>
#include <initializer_list>

namespace granary {

namespace {

constexpr qint32 SwitchOffMs = 1500;
constexpr int SiloSluices = 6;

void SwitchOff(PlantContext& plant, int e)
{
    if (plant.settings.WorkMode)
        SwitchEquip(plant, e, 0, SwitchOffMs);
    else
        WriteEquipCommand(plant, e, 0, SwitchOffMs);
}

// The items StopFreeEquip switches off once they are released: not the
// flaps, gates and pipe positions, which stay where they are, nor bunkers
// and sensors.
bool SwitchedOffWhenFree(const EquipRecord& eq)
{
    if (eq.InUse == 0 || eq.PictureType == PictureKind::Bunker || eq.PictureType == PictureKind::Sensor)
        return false;
    const qint16 m = eq.Mode;
    return m != ElementMode::Flap1 && m != ElementMode::Flap && m != ElementMode::Gate && m != ElementMode::Tube;
}

// A machine or fan: what the record of holders keeps.
bool HeldMachine(const EquipRecord& eq)
{
    return (eq.Mode == ElementMode::Machine || eq.Mode == ElementMode::Fan) && eq.PictureType != PictureKind::Gate;
}

// Switches off an item its route has let go and no route holds, marking it
// free. A machine or fan is marked stopped by its route, as the immediate
// stop marks its own: a route drawing may show it stopped before its off
// command has taken effect (the command's time-out keeps the scan from
// looking at it meanwhile), and without the mark the scan would take that
// for a stop already recorded and leave it out of the daily log and the
// state history.
void SwitchOffReleased(PlantContext& plant, int e)
{
    EquipStateRecord& st = plant.tables.EquipState[size_t(e)];
    st.RouteState = 0;
    const qint16 mode = plant.tables.Equip[size_t(e)].Mode;
    if (mode == ElementMode::Machine || mode == ElementMode::Fan)
        MachineRunState(st).RouteStopMark() = 1;
    SwitchOff(plant, e);
}

RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

}  // namespace

void StopDroppedEquip(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    const RouteListRecord dropped = r->Gates;
    for (int k = 0; k < dropped.ItemCount(); ++k) {
        const int e = t.CodeIndex(dropped.Items[size_t(k)]);
        if (!IsEquipIndex(t, e))
            continue;
        const EquipRecord& eq = t.Equip[size_t(e)];
        if (eq.PictureType == PictureKind::Gate) {
            if (plant.settings.WorkMode)
                GateClose(plant, e, std::clamp(int(eq.TimeParam) * 10, 0, 65535), GateMoveCode::Move);
            else
                StopEquipOutputs(plant, e);
        } else if (eq.Mode == ElementMode::Machine) {
            SwitchOff(plant, e);
        }
    }
}

void StopRouteShared(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    const RouteListRecord dropped = r->SharedEquip;
    for (int k = 0; k < dropped.ItemCount(); ++k) {
        const int s = t.CodeIndex(dropped.Items[size_t(k)]);
        if (!IsEquipIndex(t, s) || ReleaseSiloMarks(plant, route, s) != 1)
            continue;
        t.EquipState[size_t(s)].OwnerRoute = 0;
        ReleaseSluices(plant, route, s);
        SwitchOff(plant, s);
    }
}

int ReleaseSiloMarks(PlantContext& plant, int route, int silo)
{
    Tables& t = plant.tables;
    if (t.RouteCount < 1)
        return 1;
    // One mark per route: a route outside them holds nothing, and a silo it
    // names is not switched off on its word.
    if (route < 0 || route >= RouteMarkCount || !IsEquipIndex(t, silo))
        return 0;
    const int routes = std::min<int>(t.RouteCount, RouteMarkCount);
    // Only another route's hold keeps the silo running: a rebuilt route has
    // let its own marks go already, and a silo another route has taken since
    // is that route's.
    int others = 0;
    for (int i = 0; i < routes; ++i) {
        EquipStateRecord& st = t.EquipState[size_t(silo)];
        if (i != route) {
            if (st.RouteMarks[size_t(i)] > 0)
                ++others;
            continue;
        }
        st.RouteMarks[size_t(route)] = 0;
        for (int j = 0; j < SiloSluices; ++j) {
            const int v = t.Equip[size_t(silo)].PrevLinks[size_t(j)];
            if (v > 0 && IsEquipIndex(t, v))
                t.EquipState[size_t(v)].RouteMarks[size_t(route)] = 0;
        }
    }
    return others == 0 ? 1 : 0;
}

namespace {

constexpr qint16 Released = -1;
// A route in these states has begun its start and not ended (starting,
// working, failed): what it holds it runs.
constexpr qint16 FirstStartedStatus = 3;
constexpr qint16 LastStartedStatus = 5;
// An item's route state from a route's start on (starting, working, stopping).
constexpr qint16 StartedItemState = 4;
// An item's route state under a route prepared over it (its marks taken).
constexpr qint16 ReadyItemState = 2;

int MarkedRoutes(const Tables& t)
{
    return std::min<int>({ int(t.RouteCount), RouteMarkCount, int(t.Routes.size()) });
}

bool InReleasedList(const RouteCycleState& rc, int e)
{
    for (const std::vector<int>& list : rc.ReleasedEquip)
        if (std::find(list.begin(), list.end(), e) != list.end())
            return true;
    return false;
}

// Item `e` runs for route `route` (TrackRunForRoute's list).
bool RunsForRoute(const RouteCycleState& rc, int route, int e)
{
    if (route < 0 || size_t(route) >= rc.RunForRoute.size())
        return false;
    const std::vector<int>& list = rc.RunForRoute[size_t(route)];
    return std::find(list.begin(), list.end(), e) != list.end();
}

// Item `e` leaves every route's released list.
void ForgetReleased(RouteCycleState& rc, int e)
{
    for (std::vector<int>& list : rc.ReleasedEquip)
        list.erase(std::remove(list.begin(), list.end(), e), list.end());
}

// Route `route` lets machine or fan `e` go running: the record of holders
// has it released by the route, unless it is the operator's.
void MarkReleased(PlantContext& plant, int route, int e)
{
    if (HeldMachine(plant.tables.Equip[size_t(e)]) && !plant.holders.Is(e, Holder::Operator))
        plant.holders.ToReleased(e, route);
}

// Route `route` has let item `e` go running: it stays released for the
// route until it is switched off, or a started route takes it.
void KeepReleased(PlantContext& plant, int route, int e)
{
    Tables& t = plant.tables;
    if (route < 0 || route >= MarkedRoutes(t) || !IsEquipIndex(t, e) || !IsOn(t.EquipState[size_t(e)])
        || !SwitchedOffWhenFree(t.Equip[size_t(e)]))
        return;
    std::vector<std::vector<int>>& lists = plant.routeCycle.ReleasedEquip;
    if (lists.size() < size_t(route) + 1)
        lists.resize(size_t(route) + 1);
    std::vector<int>& list = lists[size_t(route)];
    if (std::find(list.begin(), list.end(), e) == list.end())
        list.push_back(e);
    MarkReleased(plant, route, e);
}

// An item of route `route`'s released list that runs and that no started
// route holds: the switch-off of the route's release reaches it.
template <typename F>
void ForEachReleasedRunning(const PlantContext& plant, int route, F f)
{
    const Tables& t = plant.tables;
    const std::vector<std::vector<int>>& lists = plant.routeCycle.ReleasedEquip;
    if (route < 0 || size_t(route) >= lists.size())
        return;
    const std::vector<int> list = lists[size_t(route)];
    for (const int e : list)
        if (IsEquipIndex(t, e) && IsOn(t.EquipState[size_t(e)]) && !HeldByRoute(plant, e, RouteOverItem::Started))
            f(e);
}

// Switches off a released item a route composed or prepared over it may
// still hold (its marks stay; only a free item is marked free) and forgets
// its release.
void SwitchOffKeptRelease(PlantContext& plant, int e)
{
    Tables& t = plant.tables;
    EquipStateRecord& st = t.EquipState[size_t(e)];
    const qint16 state = st.RouteState;
    SwitchOffReleased(plant, e);
    if (HoldCount(t, e) > 0)
        st.RouteState = state;
    ForgetReleased(plant.routeCycle, e);
}

// Item `e`'s release is over: it leaves the released lists, and, marked
// released, it is marked free, or held as a route prepared over it holds
// what stood when it was marked.
void EndRelease(PlantContext& plant, int e)
{
    Tables& t = plant.tables;
    if (!SwitchedOffWhenFree(t.Equip[size_t(e)]))
        return;
    ForgetReleased(plant.routeCycle, e);
    EquipStateRecord& st = t.EquipState[size_t(e)];
    if (st.RouteState == Released)
        st.RouteState = HoldCount(t, e) > 0 ? ReadyItemState : 0;
}

}  // namespace

bool HeldByRoute(const PlantContext& plant, int e, RouteOverItem what, int except)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, e))
        return false;
    const EquipStateRecord& st = t.EquipState[size_t(e)];
    const int routes = MarkedRoutes(t);
    for (int k = 0; k < routes; ++k) {
        if (k == except || st.RouteMarks[size_t(k)] <= 0)
            continue;
        const RouteRecord& r = t.Routes[size_t(k)];
        const bool started = r.Status >= FirstStartedStatus && r.Status <= LastStartedStatus;
        switch (what) {
        case RouteOverItem::Started:
            if (started)
                return true;
            break;
        case RouteOverItem::RunsIt:
            // A failed route keeps the marks of what its failure stopped;
            // what another route started since (one joined over it) runs
            // for that route, and is that route's to let go.
            if (started
                && (r.Status != LastStartedStatus || size_t(k) >= plant.routeCycle.RunForRoute.size()
                    || RunsForRoute(plant.routeCycle, k, e)))
                return true;
            break;
        case RouteOverItem::StartsOrWorks:
            if (r.Status == 4 || RouteStartRuns(r))
                return true;
            break;
        case RouteOverItem::CommandsOn: {
            const bool restarting = r.Status == LastStartedStatus
                && (r.Phase == RoutePhase::TransportStart || r.Phase == RoutePhase::AspirationStart);
            if (r.Status == 4 || ((r.Status == FirstStartedStatus || restarting) && RouteStartRuns(r)))
                return true;
            break;
        }
        }
    }
    return false;
}

void StopFreeEquip(PlantContext& plant)
{
    Tables& t = plant.tables;
    for (int e = 1; e <= t.EquipCount && IsEquipIndex(t, e); ++e) {
        EquipStateRecord& st = t.EquipState[size_t(e)];
        if (st.RouteState != -1 || !SwitchedOffWhenFree(t.Equip[size_t(e)]))
            continue;
        // A route that has begun its start over a released item runs it now,
        // though its start marks only its machines: a fan it was prepared
        // over keeps the released state until that route's own stop.
        if (HeldByRoute(plant, e, RouteOverItem::Started))
            continue;
        SwitchOffReleased(plant, e);
        ForgetReleased(plant.routeCycle, e);
    }
    // What a route let go stays released whatever another route's
    // composition has since written into the items' route state.
    for (size_t route = 0; route < plant.routeCycle.ReleasedEquip.size(); ++route)
        ForEachReleasedRunning(plant, int(route), [&](int e) { SwitchOffKeptRelease(plant, e); });
}

namespace {

// Item `e` of a failed route's lists, running, came on for the route's
// start given again: a machine or fan that start switched on itself, a silo
// the route holds.
bool StartedForRoute(const PlantContext& plant, int route, int e)
{
    const Tables& t = plant.tables;
    if (HeldMachine(t.Equip[size_t(e)]))
        return plant.holders.RouteStarted(e, route);
    return t.EquipState[size_t(e)].RouteMarks[size_t(route)] > 0;
}

}  // namespace

void HoldForRouteStart(PlantContext& plant, int route, int e)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, e) || route < 0 || !HeldMachine(t.Equip[size_t(e)]))
        return;
    const EquipStateRecord& st = t.EquipState[size_t(e)];
    const MachineHold h = plant.holders.Of(e);
    // The operator's start under way, or another route's, comes on for him
    // or that route; one that runs already stays whose it is, but what a
    // route let go, or nobody holds, the start takes as it reaches it.
    const bool anothers = h.holder == Holder::Operator || (h.holder == Holder::Route && h.route != route);
    if (anothers && (IsOn(st) || !h.seenOn))
        return;
    if (h.holder == Holder::Route && h.route == route && IsOn(st))
        return;
    plant.holders.ToRoute(e, route);
}

void TrackMachineHolders(PlantContext& plant)
{
    const Tables& t = plant.tables;
    MachineHolders& holders = plant.holders;
    for (int e = 1; e <= t.EquipCount && IsEquipIndex(t, e) && size_t(e) < holders.Size(); ++e) {
        const MachineHold h = holders.Of(e);
        if (h.holder == Holder::Nobody)
            continue;
        const EquipStateRecord& st = t.EquipState[size_t(e)];
        if (IsOn(st))
            holders.SeenOn(e);
        else if (h.seenOn || st.Countdown <= 0)
            holders.ToNobody(e);
    }
}

void TrackRunForRoute(PlantContext& plant)
{
    const Tables& t = plant.tables;
    std::vector<std::vector<int>>& lists = plant.routeCycle.RunForRoute;
    const int routes = MarkedRoutes(t);
    if (lists.size() < size_t(routes))
        lists.resize(size_t(routes));
    for (int route = 0; route < routes; ++route) {
        const RouteRecord& r = t.Routes[size_t(route)];
        std::vector<int>& list = lists[size_t(route)];
        if (r.Status == FirstStartedStatus || r.Status == 4) {
            // What runs of its lists, but what the operator switched on
            // himself.
            list.clear();
            for (const RouteListRecord* l : { &r.Equipment, &r.SourceSilos })
                for (int k = 0; k < l->ItemCount(); ++k)
                    if (const int e = t.CodeIndex(l->Items[size_t(k)]); IsEquipIndex(t, e)
                        && IsOn(t.EquipState[size_t(e)]) && !plant.holders.Is(e, Holder::Operator))
                        list.push_back(e);
        } else if (r.Status == LastStartedStatus) {
            list.erase(std::remove_if(list.begin(), list.end(),
                           [&](int e) { return !IsOn(t.EquipState[size_t(e)]); }),
                list.end());
            // A failed route whose start is given again keeps its failed
            // status until it works: what that start switches on itself runs
            // for it; a machine the operator switched on again after the
            // failure (or after the route's own stop) stays his.
            for (const RouteListRecord* l : { &r.Equipment, &r.SourceSilos })
                for (int k = 0; k < l->ItemCount(); ++k)
                    if (const int e = t.CodeIndex(l->Items[size_t(k)]); IsEquipIndex(t, e)
                        && IsOn(t.EquipState[size_t(e)]) && StartedForRoute(plant, route, e)
                        && std::find(list.begin(), list.end(), e) == list.end())
                        list.push_back(e);
        } else {
            list.clear();
        }
    }
}

void CancelSwitchOffsOfStartedRoutes(PlantContext& plant)
{
    const Tables& t = plant.tables;
    if (plant.timerAsp.Count() == 0)
        return;
    const int routes = MarkedRoutes(t);
    for (int route = 0; route < routes; ++route) {
        const RouteRecord& r = t.Routes[size_t(route)];
        if (r.Status != FirstStartedStatus && r.Status != 4)
            continue;
        for (const RouteListRecord* l : { &r.Equipment, &r.SourceSilos })
            for (int k = 0; k < l->ItemCount(); ++k)
                if (const int e = t.CodeIndex(l->Items[size_t(k)]);
                    IsEquipIndex(t, e) && t.EquipState[size_t(e)].RouteMarks[size_t(route)] > 0)
                    CancelDelayedSwitchOff(plant, e);
    }
}

void ForgetStoppedReleases(PlantContext& plant)
{
    Tables& t = plant.tables;
    for (std::vector<int>& list : plant.routeCycle.ReleasedEquip)
        list.erase(std::remove_if(list.begin(), list.end(),
                       [&](int e) {
                           return !IsEquipIndex(t, e) || !IsOn(t.EquipState[size_t(e)])
                               || HeldByRoute(plant, e, RouteOverItem::RunsIt);
                       }),
            list.end());
    // A released machine that has gone off ran for its route only until
    // then: whoever switches it on again next (the operator from its menu)
    // runs it for himself, and ПРИОСТ. must not reach it.
    for (int e = 1; e <= t.EquipCount && IsEquipIndex(t, e); ++e)
        if (t.EquipState[size_t(e)].RouteState == Released && !IsOn(t.EquipState[size_t(e)]))
            EndRelease(plant, e);
}

void EndReleaseByHand(PlantContext& plant, int e)
{
    const Tables& t = plant.tables;
    // A machine with no command output does not go off on his word.
    if (IsEquipIndex(t, e) && t.Equip[size_t(e)].Chan[0].Controller != 0) {
        EndRelease(plant, e);
        if (plant.holders.Of(e).holder == Holder::Released)
            plant.holders.ToOperator(e);
    }
}

void EndReleaseByStop(PlantContext& plant, int e)
{
    if (IsEquipIndex(plant.tables, e))
        EndRelease(plant, e);
}

void KeepRebuildRelease(PlantContext& plant, int route, bool ranLists)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r || route >= RouteMarkCount)
        return;
    // An item of the lists the route does not hold is not the route's to let
    // go: a machine the operator switched on while the route stood stopped
    // runs on as he left it.
    struct NotHeld
    {
        int item;
        qint16 routeState;
        bool freed;  // free once the route's marks are gone, unless another route holds it
    };
    std::vector<NotHeld> notHeld;
    for (const RouteListRecord* list : { &r->Equipment, &r->SourceSilos }) {
        for (int k = 0; k < list->ItemCount(); ++k) {
            const int e = t.CodeIndex(list->Items[size_t(k)]);
            if (!IsEquipIndex(t, e))
                continue;
            const EquipStateRecord& st = t.EquipState[size_t(e)];
            if (st.RouteState == Released || InReleasedList(plant.routeCycle, e))
                continue;
            if (ranLists) {
                // A route that worked or failed lets go what of its lists runs
                // for it. A machine that stands (its failure stopped it, or
                // the operator has just commanded it on) or that he switched
                // on again after the failure is no longer the route's: a
                // later ПРИОСТ. leaves it to him.
                if (SwitchedOffWhenFree(t.Equip[size_t(e)])
                    && (!IsOn(st) || !RunsForRoute(plant.routeCycle, route, e)))
                    notHeld.push_back({ e, st.RouteState, true });
                continue;
            }
            // One stopped at once switched its lists off then, and "ПУСК"
            // starts nothing of it since: of what runs there now only what it
            // had let go is its own; the marks of a later "ПОДГ." started
            // nothing. Also one just commanded on, not yet seen running.
            notHeld.push_back({ e, st.RouteState, false });
        }
    }
    MarkRouteEquip(t, route, -1, RouteListSel::Equipment);
    MarkRouteEquip(t, route, -1, RouteListSel::SourceSilos);
    const auto held = [&](int e) {
        return std::none_of(notHeld.begin(), notHeld.end(), [e](const NotHeld& n) { return n.item == e; });
    };
    for (const RouteListRecord* list : { &r->Equipment, &r->SourceSilos })
        for (int k = 0; k < list->ItemCount(); ++k)
            if (const int e = t.CodeIndex(list->Items[size_t(k)]); held(e))
                KeepReleased(plant, route, e);
    for (const NotHeld& n : notHeld)
        t.EquipState[size_t(n.item)].RouteState = n.freed && HoldCount(t, n.item) == 0 ? 0 : n.routeState;
}

namespace {

// Calls `f` with each item of `lists` that runs with no route holding it and
// whose run-state record `taken` accepts.
template <typename Taken, typename F>
void ForEachUnheldRunning(const Tables& t, std::initializer_list<const RouteListRecord*> lists, Taken taken, F f)
{
    for (const RouteListRecord* list : lists) {
        for (int k = 0; k < list->ItemCount(); ++k) {
            const int e = t.CodeIndex(list->Items[size_t(k)]);
            if (!IsEquipIndex(t, e))
                continue;
            const EquipStateRecord& st = t.EquipState[size_t(e)];
            if (taken(st) && IsOn(st) && HoldCount(t, e) == 0)
                f(e);
        }
    }
}

bool IsReleased(const EquipStateRecord& st)
{
    return st.RouteState == Released;
}

// Whether a rebuild let item `e` of its old lists go: a machine or fan only
// when it went into a released list; one the rebuilt route did not hold
// then (switched on by hand while the route stood stopped, one on its way
// up among them) is the operator's.
bool LetGoByRebuild(const PlantContext& plant, int e)
{
    return !SwitchedOffWhenFree(plant.tables.Equip[size_t(e)]) || InReleasedList(plant.routeCycle, e);
}

}  // namespace

bool RunsReleasedEquip(const PlantContext& plant, int route)
{
    const Tables& tables = plant.tables;
    if (route < 0 || route >= tables.RouteCount || size_t(route) >= tables.Routes.size())
        return false;
    const RouteRecord& r = tables.Routes[size_t(route)];
    bool runs = false;
    ForEachUnheldRunning(tables, { &r.Equipment, &r.SourceSilos }, IsReleased, [&](int e) {
        runs = runs || SwitchedOffWhenFree(tables.Equip[size_t(e)]);
    });
    ForEachReleasedRunning(plant, route, [&](int) { runs = true; });
    return runs;
}

void StopReleasedEquip(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    // A route not yet prepared holds nothing of its lists: of what runs there
    // with no route holding it, only what a route let go is the stop's. A
    // machine the operator switched on from its menu runs on; once prepared,
    // the route holds its whole path, and the stop below switches off what
    // it alone holds.
    ForEachUnheldRunning(
        t, { &r->Equipment, &r->SourceSilos }, IsReleased,
        [&](int e) {
            if (SwitchedOffWhenFree(t.Equip[size_t(e)])) {
                SwitchOffReleased(plant, e);
                ForgetReleased(plant.routeCycle, e);
            }
        });
    // What the route let go and another route composed over since: the
    // route's own hold it leaves to the stop that follows.
    ForEachReleasedRunning(plant, route, [&](int e) {
        const EquipStateRecord& st = t.EquipState[size_t(e)];
        if (route < RouteMarkCount && st.RouteMarks[size_t(route)] > 0 && HoldCount(t, e) == 1)
            return;
        SwitchOffKeptRelease(plant, e);
    });
}

void ReleaseRebuiltEquip(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return;
    Tables& t = plant.tables;
    ForEachUnheldRunning(
        t, { &r->JoinList1, &r->JoinList2 }, [](const EquipStateRecord& st) { return st.RouteState == 0; },
        [&](int e) {
            if (LetGoByRebuild(plant, e)) {
                t.EquipState[size_t(e)].RouteState = Released;
                MarkReleased(plant, route, e);
            }
        });
}

std::vector<int> ItemsRunForRoute(const PlantContext& plant, int route)
{
    const Tables& tables = plant.tables;
    std::vector<int> items;
    if (route < 0 || route >= tables.RouteCount || route >= RouteMarkCount || size_t(route) >= tables.Routes.size())
        return items;
    const RouteRecord& r = tables.Routes[size_t(route)];
    for (const RouteListRecord* list : { &r.Equipment, &r.SourceSilos }) {
        for (int k = 0; k < list->ItemCount(); ++k) {
            const int e = tables.CodeIndex(list->Items[size_t(k)]);
            if (!IsEquipIndex(tables, e))
                continue;
            const EquipStateRecord& st = tables.EquipState[size_t(e)];
            // Held, it ran for a route only once a route started it: a
            // machine switched on by hand under a prepared route has the
            // preparation's state, and one the operator switched on himself
            // stays his (the record of holders) under a started route too.
            const bool ranHeld = st.RouteMarks[size_t(route)] > 0 && st.RouteState >= StartedItemState
                && !plant.holders.Is(e, Holder::Operator);
            if (ranHeld || IsReleased(st) || InReleasedList(plant.routeCycle, e))
                items.push_back(e);
        }
    }
    if (r.Rebuild > 0) {
        for (const RouteListRecord* list : { &r.JoinList1, &r.JoinList2 })
            for (int k = 0; k < list->ItemCount(); ++k)
                if (const int e = tables.CodeIndex(list->Items[size_t(k)]);
                    IsEquipIndex(tables, e) && LetGoByRebuild(plant, e))
                    items.push_back(e);
    }
    return items;
}

void ReleaseRunningEquip(PlantContext& plant, int route, const std::vector<int>& items)
{
    Tables& t = plant.tables;
    if (!RouteAt(t, route))
        return;
    for (const int e : items) {
        EquipStateRecord& st = t.EquipState[size_t(e)];
        if (st.RouteState == 0 && IsOn(st) && HoldCount(t, e) == 0) {
            st.RouteState = Released;
            MarkReleased(plant, route, e);
            if (!InReleasedList(plant.routeCycle, e))
                KeepReleased(plant, route, e);
        }
    }
}

}  // namespace granary
