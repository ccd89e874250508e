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
// bunkers and sensors stay as they are). Its machines and fans are marked
// stopped by their route, so the scan logs and archives each stop as a
// route stop when it sees it.
void StopFreeEquip(PlantContext& plant);
// An item of route `route`'s equipment or source silos that the route has
// released (a rebuild lets them go) runs with no route holding it: what
// StopFreeEquip would switch off.
bool RunsReleasedEquip(const Tables& tables, int route);
// Switches off at once what of route `route`'s equipment and source silos
// runs with no route holding it: of a route at rest, what it released
// (RunsReleasedEquip's); of a composed route (selected, in preparation or
// prepared), every such item, since the route has taken it. Each is marked
// free and, as StopFreeEquip does, stopped by its route.
void StopReleasedEquip(PlantContext& plant, int route);
// A composition of a pending rebuild given up: what runs of the lists the
// rebuild released (the route's JoinList1 and JoinList2), held by no route
// and marked free by the composition, is released again.
void ReleaseRebuiltEquip(PlantContext& plant, int route);
// What of route `route`'s equipment and source silos runs for the route,
// read as its composition is given up and before its marks are cleared: the
// items it holds (a prepared route keeps running what it holds when the
// route that started them stops), those released already, and, while a
// rebuild of the route is pending, what the rebuild let go (JoinList1 and
// JoinList2). A machine the route is only composed over, one switched on
// by hand among them, is not the route's.
std::vector<int> ItemsRunForRoute(const Tables& tables, int route);
// A composed route given up, its marks cleared: what of `items`
// (ItemsRunForRoute's) runs with no route holding it is released as a
// rebuild releases what it lets go, for ПРИОСТ. and the immediate stop to
// switch off.
void ReleaseRunningEquip(PlantContext& plant, int route, const std::vector<int>& items);

}  // namespace granary
