#pragma once
// The equipment a route gives up: what a rebuilt route no longer uses, and
// what every route has released and none holds any more. (The silo spinner
// that adds and removes a composed route's sluices lives with route building.)
#include <QtGlobal>

#include <vector>

namespace granary {

struct PlantContext;
struct Tables;

// A rebuilt route prepared again: the gates and machines it dropped close and
// stop.
void StopDroppedEquip(PlantContext& plant, int route);
// The silos it dropped that no other route holds stop, with their sluices.
void StopRouteShared(PlantContext& plant, int route);
// Withdraws route `route`'s hold on silo `silo` and its sluices; 1 when no
// other route holds the silo, else 0.
int ReleaseSiloMarks(PlantContext& plant, int route, int silo);

// Switches off every released item no route holds (flaps, gates, pipes,
// bunkers and sensors stay as they are), and every running item of a
// route's released list that no started route holds, a route only composed
// or prepared over it since among them. Its machines and fans are marked
// stopped by their route, so the scan logs and archives each stop as a
// route stop when it sees it.
void StopFreeEquip(PlantContext& plant);
// A route's rebuild lets its lists go: its equipment and source silos are
// marked released, and what of them runs (machines and fans; flaps and
// gates stay as they are) goes into the route's released list
// (RouteCycleState::ReleasedEquip). A running machine the route does not
// hold keeps its state and stays out of the list, unless `ranLists`: a route
// that worked or failed ran what of its lists runs for it (RunForRoute, drawn
// from the record of holders), a fan its failure left unmarked too, but not
// what the record gives the operator (switched on again after its failure,
// or running by his hand when its start reached it). What it lets go the
// record has released by the route. An item stays in the list until it is seen off or a started
// route holds it and runs it (ForgetStoppedReleases): another route's composition,
// preparation or its end does not take it out.
void KeepRebuildRelease(PlantContext& plant, int route, bool ranLists);
// Which started routes hold an item's place in their path: the one question
// the release, the taking back of a start under way and the closing of a
// held start's gates ask of the route marks and the routes' states. Several
// routes may hold one item at once; the record of holders
// (PlantContext::holders) says whose start it runs for.
enum class RouteOverItem : qint8
{
    // Has begun its start and not ended: starting, working or failed.
    Started,
    // Starting or working, or failed with the item still running for it
    // (RouteCycleState::RunForRoute, drawn from the record of holders).
    RunsIt,
    // Works, or its start runs (a failed route's given again, its warning
    // among it).
    StartsOrWorks,
    // Works, or its start runs where it commands items on: a first start
    // from its warning on, a failed route's given again at its aspiration
    // or transport start.
    CommandsOn,
};
// Whether a route other than `except` marks item `e` and is as `what` asks.
bool HeldByRoute(const PlantContext& plant, int e, RouteOverItem what, int except = -1);
// Route `route`'s start (a first one or one given again) commands item `e`
// on: the item is the route's (PlantContext::holders) unless it runs, or
// comes on, for the operator or another route.
void HoldForRouteStart(PlantContext& plant, int route, int e);
// Once per route tick: an item seen off since its holder took it is
// nobody's (a stop, a failure, "ПРИОСТ.", the operator's "ВЫКЛЮЧИТЬ"), and
// so is one whose start never came.
void TrackMachineHolders(PlantContext& plant);
// Once per route tick: what of each route's lists runs for it
// (RouteCycleState::RunForRoute) is brought up to date from the record of
// holders: while it starts or works, what runs there but the operator's;
// once it failed, what of that has not gone off since, and what its start
// given again switches on itself.
void TrackRunForRoute(PlantContext& plant);
// Once per route tick: what a route that starts or works holds loses the
// delayed switch-off another route's stop left for it (a fan released by
// that stop and taken by this route within its delay).
void CancelSwitchOffsOfStartedRoutes(PlantContext& plant);
// Once per route tick: the released lists forget what no longer runs, and
// what a route that has begun its start now holds (that route's stop or
// release decides on it then), a failed route only what still runs for it:
// a machine its failure stopped and a route joined over it started again
// stays released by that route's rebuild, for the failed route's own
// rebuild to let go with the rest; a released machine or fan seen off is
// released no more (free, or held as a prepared route holds it): switched
// on again by hand, it is the operator's.
void ForgetStoppedReleases(PlantContext& plant);
// The operator switches item `e` off from its menu: what a route let go is
// his from then on, released no more (as ForgetStoppedReleases ends a
// release), whether he switches it on again before it is seen off or after:
// the record of holders has it his until it is seen off.
void EndReleaseByHand(PlantContext& plant, int e);
// The immediate stop of a route has commanded item `e` off: what the route
// let go of it ends with the stop, not when the item is seen off, so the
// route has no run left while it runs down.
void EndReleaseByStop(PlantContext& plant, int e);
// An item of route `route`'s equipment or source silos that the route has
// released (a rebuild lets them go) runs with no route holding it, or an
// item of the route's released list runs held by no started route: what
// StopFreeEquip would switch off.
bool RunsReleasedEquip(const PlantContext& plant, int route);
// Switches off at once what of route `route`'s equipment and source silos
// runs with no route holding it and that a route released (marked released,
// RunsReleasedEquip's), and what of its released list runs held by no
// started route, but what the route alone holds, which its own stop
// reaches. What the operator switched on there runs on. Each is marked
// stopped by its route as StopFreeEquip does.
void StopReleasedEquip(PlantContext& plant, int route);
// A composition of a pending rebuild given up: what runs of the lists the
// rebuild released (the route's JoinList1 and JoinList2), held by no route
// and marked free by the composition, is released again; a machine or fan
// only when the rebuild let it go running (it is in a released list).
void ReleaseRebuiltEquip(PlantContext& plant, int route);
// What of route `route`'s equipment and source silos runs for the route,
// read as its composition is given up and before its marks are cleared: the
// items it holds that a route started (a prepared route keeps running what
// it holds when the route that started them stops), those released already
// (marked, or in a route's released list), and, while a rebuild of the
// route is pending, what the rebuild let go of JoinList1 and JoinList2. A
// machine the route is only composed or prepared over, one switched on by
// hand among them, is not the route's, nor one the record of holders gives
// the operator.
std::vector<int> ItemsRunForRoute(const PlantContext& plant, int route);
// A composed route given up, its marks cleared: what of `items`
// (ItemsRunForRoute's) runs with no route holding it is released as a
// rebuild releases what it lets go, for ПРИОСТ. and the immediate stop to
// switch off; what no route's released list holds yet goes into this
// route's.
void ReleaseRunningEquip(PlantContext& plant, int route, const std::vector<int>& items);

}  // namespace granary
