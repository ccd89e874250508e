#pragma once
// A route made visible on the mimic: each item of one of its lists in a state
// picture, the lines attached to it and the lines that continue them in a line
// mode.
#include "routes/sequencing/route_lists.h"

#include <QtGlobal>

namespace granary {

struct PlantContext;

// The list of the route's equipment in flow order.
inline constexpr int DrawRouteEquipment = RouteListSel::Equipment;

// Draws list `list` (a route list selector) of route `route` (0-based): items
// in picture state `pictureState`, their lines in `lineMode`; on list 1 the
// flaps show their position picture when `flapFlag` is above 0. The line mode
// is kept in the route's LineList.
void DrawRoute(PlantContext& plant, int route, int pictureState, int lineMode, int flapFlag, int list);

// Draws route `route`'s equipment and source silos free (state 1, grey
// lines) once the route has let them go, leaving alone every item and line
// that another route shows: one still selected, or holding an item. The
// number box of its start or end silo that no other route shows is emptied.
void DrawReleasedRoute(PlantContext& plant, int route);

// Draws route `route`'s equipment and source silos free as its composition
// is given up (state 1, lines in line mode 4), leaving alone every item and
// line that another route shows, as DrawReleasedRoute does; the silo boxes
// stay as they are.
void DrawUnselectedRoute(PlantContext& plant, int route);

// Draws route `route`'s equipment free (state 1, grey lines) as its stop
// ends, leaving alone every item and line that another route shows: a route
// joined over its machines works on as it is drawn.
void DrawStoppedRoute(PlantContext& plant, int route);

// Draws the lines that continue mimic line `line` (from 1), and theirs, in
// `lineMode`; `depth` counts the links drawn since the chain began and ends
// the chain past LineChainLimit, also when the lines link in a cycle.
void DrawLineChain(PlantContext& plant, int line, int lineMode, int route, int& depth);

}  // namespace granary
