#pragma once
// Route preparation: the flaps, gates of a gate system, manual gates and tube
// outlets a route needs are listed, commanded to their positions and waited
// for; the route ends ready for its start (":ГОТОВ") or, with no route open on
// the route toolbar, switched off (":ВЫКЛ"). The list of the last preparation
// is written to DATA/PrepareList.txt.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// 1 when a machine of route `route` (0-based) is in repair (the operator is
// told the first one), -1 otherwise.
qint16 CheckRepairEquip(PlantContext& plant, int route);
// Builds the preparation list and arms the first preparation countdown.
void BeginPrepareRoute(PlantContext& plant, int route);
// Commands the two-way items of the preparation list to their positions.
void SetRouteFlaps(PlantContext& plant, int route);

// One preparation step of route `routeNumber` (1-based): the commands, then
// the failure when an item is still out of place after the longest travel.
void PrepareRouteStep(PlantContext& plant, int routeNumber);
// Ends a preparation whose items all stand in place.
void RoutePrepared(PlantContext& plant, int routeNumber);
// Ends route `route`'s (0-based) preparation where it stands, at whatever
// step: no further command goes to its items, it is not reported prepared,
// and the route is free again (status 0). An item already commanded finishes
// its travel.
void EndRoutePreparation(PlantContext& plant, int route);

}  // namespace granary
