#pragma once
// Redrawing a route that failed before the operator starts it again.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Machines of route `route` (0-based) without a tripped sensor are drawn in
// state 6 (the route's start and end bunkers keep their colour); the route's
// regulators and humidifiers recolour themselves.
void RecolorRoute(PlantContext& plant, int route);

}  // namespace granary
