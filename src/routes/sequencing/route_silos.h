#pragma once
// The silos of a route being composed (the silo element's spinner adds the
// sluice of the section it shows, or takes the element's sluices out), and the
// equipment a route gives up: what a rebuilt route no longer uses, and what
// every route has released and none holds any more.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Shows in silo element `silo`'s box the cell its spinner points at (section
// prefix, cell number of at least two digits, "*" for a marked cell) and
// takes the cell's position code and repair mark. Returns the section 1..3
// shown, 0 when the cell shows nothing (also for a spinner or silo group
// outside the tables).
int ShowSiloData(PlantContext& plant, int silo);
// Adds to route `route` (0-based) the sluice of the section shown.
void IncludeSilo(PlantContext& plant, int route, int silo);
// Takes the element's six sluices out of the route.
void ExcludeSilo(PlantContext& plant, int route, int silo);

// A rebuilt route prepared again: the gates and machines it dropped close and
// stop.
void StopDroppedEquip(PlantContext& plant, int route);
// The silos it dropped that no other route holds stop, with their sluices.
void StopRouteShared(PlantContext& plant, int route);
// Withdraws route `route`'s hold on silo `silo` and its sluices; 1 when at
// most one route held the silo (this one included), else 0.
int ReleaseSiloMarks(PlantContext& plant, int route, int silo);

// Switches off every released item no route holds (flaps, gates, pipes,
// bunkers and sensors stay as they are).
void StopFreeEquip(PlantContext& plant);

}  // namespace granary
