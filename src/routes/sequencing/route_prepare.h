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
// The warning before route `route`'s (0-based) preparation moves anything:
// the bells, the label and the countdown to the first step. A preparation
// that waits for the answer to the join question sounds it only once the
// join is agreed to, its full time.
void WarnBeforePreparation(PlantContext& plant, int route);
// What route `route`'s (0-based) preparation holds, given up however it ends
// (a refusal, the workplace let go, the immediate stop, the selection
// cancelled, its own failure): its countdown and step, the join answer it
// waits for, the bells it rang, and the join it would have made (the route is
// drawn as a route of its own, and a flap no other joining route waits for
// waits no longer). The route's status and selection are the caller's.
void LeaveRoutePreparation(PlantContext& plant, int route);
// Ends route `route`'s (0-based) preparation where it stands, at whatever
// step: no further command goes to its items, it is not reported prepared,
// and the route is free again (status 0). An item already commanded finishes
// its travel.
void EndRoutePreparation(PlantContext& plant, int route);

}  // namespace granary
