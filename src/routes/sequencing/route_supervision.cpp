#include "routes/sequencing/route_supervision.h"

#include "devices/device_collection.h"
#include "interlocks/start_permission.h"
#include "mimic/machine_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_failure_monitor.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_silos.h"
#include "routes/sequencing/route_step.h"

#include <algorithm>
#include <set>
#include <vector>

namespace granary {

namespace {

// State colour of a route's machines redrawn after a failure.
constexpr int RecolorState = 6;
// A machine shown failed, and the run state of one energised that does not run.
constexpr qint16 ShownFailed = 3;
constexpr qint16 EnergisedNotRunning = 2;

// Machine e's starter failure stands: the scan reported it (and shows it)
// and the machine is still energised without running. The scan tells such a
// failure once, and takes a machine drawn otherwise for one it has not told:
// redrawn, the same failure would be written again, a stop line for a
// machine that was off.
bool StarterFailureStands(const Tables& t, int e)
{
    const EquipStateRecord& st = t.EquipState[size_t(e)];
    return st.ShownState == ShownFailed && st.RunState == EnergisedNotRunning;
}

}  // namespace

void SuperviseRoutes(PlantContext& plant)
{
    TrackMachineHolders(plant);
    TrackRunForRoute(plant);
    CancelSwitchOffsOfStartedRoutes(plant);
    ForgetStoppedReleases(plant);
    ReleaseEndedStartBells(plant);
    Tables& t = plant.tables;
    const int routes = std::min<int>(t.RouteCount, int(t.Routes.size()));
    // At most one preparation ends per tick: the first route, in index order,
    // whose listed items all stand in place. That tick watches no route.
    for (int route = 0; route < routes; ++route) {
        const RouteRecord& r = t.Routes[size_t(route)];
        if (r.PrepareDelay > 0 && r.PhasePrepare == 0
            && FindNextRouteEquip(plant, route, RouteListSel::Flaps, 1) == -1) {
            RoutePrepared(plant, route + 1);
            return;
        }
    }
    // Before the failure watch: a start turned against is told as the
    // start's failure, not taken for one the watch has handled. The watch
    // takes such a route up from the next scan, as after any failure of a
    // start: a gate the failure closes still reads open in this one.
    std::vector<bool> failedNow(size_t(std::max(routes, 0)), false);
    for (int route = 0; route < routes; ++route)
        failedNow[size_t(route)] = FailStartAtTurnedMachine(plant, route);
    RouteFailureState& failures = plant.routeCycle.Failures;
    for (int route = 0; route < routes && route < int(failures.AspirationWatched.size()); ++route) {
        if (failedNow[size_t(route)])
            continue;
        bool& watched = failures.AspirationWatched[size_t(route)];
        const bool working = IsRouteWatched(plant, route);
        // A start that has run its aspiration has its fan and silos watched
        // as a working route has, on into its work: a fan that stops while
        // the transport starts is reported, and the start stands. Its
        // machines are not watched yet: they come on one by one. A start
        // held past its aspiration ("ПРИОСТ." among others) stays watched:
        // its fan stopping is told whether or not the hold came first.
        const RouteRecord& r = t.Routes[size_t(route)];
        const bool startWatched = RouteStartPastAspiration(r) || (watched && RouteStartHeldPastAspiration(r));
        if (!working && !startWatched) {
            watched = false;
            continue;
        }
        if (!watched)
            RestartAspirationWatch(plant, route);
        watched = true;
        if (working) {
            // A failed route's transport start given again walks its start
            // order with the cursor the watch sets to the failure it finds:
            // the start keeps its own, or an item that never comes in place
            // (a flap turned by hand) would be started again and again, the
            // start never ending and never failing. What the watch makes of
            // the route (a new failure, the transport started anew, the
            // route working) stands as it leaves it.
            const bool restarting = r.Status == 5 && RouteStartPastAspiration(r);
            const qint16 cursor = r.IndList;
            MonitorRouteFailures(plant, route);
            if (restarting && r.Status == 5 && RouteStartPastAspiration(r))
                t.Routes[size_t(route)].IndList = cursor;
        }
        MonitorAspiration(plant, route);
    }
}

void RecolorRoute(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    if (route < 0 || size_t(route) >= t.Routes.size())
        return;
    const RouteListRecord& list = t.Routes[size_t(route)].Equipment;
    // A machine whose starter failure stands keeps its failure picture, and
    // so does the element that shows what it shows.
    std::set<int> failed;
    for (int k = 0; k < list.ItemCount(); ++k) {
        const int e = t.CodeIndex(list.Items[size_t(k)]);
        if (!IsEquipIndex(t, e) || t.Equip[size_t(e)].Mode != ElementMode::Machine || !StarterFailureStands(t, e))
            continue;
        failed.insert(e);
        if (const int mirror = MachineView(t.Equip[size_t(e)]).MirrorElement(); IsEquipIndex(t, mirror))
            failed.insert(mirror);
    }
    for (int k = 0; k < list.ItemCount(); ++k) {
        const int e = t.CodeIndex(list.Items[size_t(k)]);
        if (!IsEquipIndex(t, e))
            continue;
        const EquipRecord& eq = t.Equip[size_t(e)];
        if (eq.Mode == ElementMode::Machine) {
            if (HasTrippedSensor(plant, e) != 0 || failed.count(e))
                continue;
            // The route's start and end bunkers keep the colour of their fill.
            if (eq.PictureType == PictureKind::Bunker && (eq.PointRole == 1 || eq.PointRole == 2))
                continue;
            t.EquipState[size_t(e)].ShownState = RecolorState;
            ShowMotorState(plant, e, RecolorState);
        } else if (eq.Mode == ElementMode::GrainRegulator || eq.Mode == ElementMode::Humidifier) {
            if (ProcessDevice* device = plant.devices.Find(e))
                device->Recolor(RecolorState);
        }
    }
}

}  // namespace granary
