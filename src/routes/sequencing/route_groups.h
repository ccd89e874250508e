#pragma once
// The equipment groups of a route, built when the operator confirms its start:
// its members, its start conveyors, the gates those conveyors feed that stop
// the route on a failure, the input channels watching those gates, and for
// each member the members that feed it, with the junctions where several do.
// Failure tracing and the gate checks read them while the route runs.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Route `routeNumber` (1-based). Every group is built afresh; a group that
// comes out empty has count 0 and no members, so nothing of an earlier start
// of the route is left in it.
void BuildRouteGroups(PlantContext& plant, int routeNumber);

}  // namespace granary
