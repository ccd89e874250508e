#pragma once
// A route composed through points the operator marks one by one with Insert
// on the machines of the mimic, then built with the "++" button: the first
// variant between the composed route's start and end point that passes every
// marked point becomes the route's list, and RouteOn.txt names its machines.
#include <QtGlobal>

namespace granary {

struct MimicSelection;
struct PlantContext;

// Marks machine `element` as the next route point (keyboard mark k for the
// k-th point) unless it is marked already. True when it was added: the "++"
// button is then offered.
bool AddRouteMark(PlantContext& plant, MimicSelection& selection, int element);
// The points marked so far, in the order marked (none: empty).
int MarkedRoutePointCount(const PlantContext& plant);

// "++": route `selRouteNum` (from 1) through the marked points. Nothing
// without a composed route, both points and a marked point, or when no
// variant passes the points (RouteOn.txt then stays as it was). True when
// the route was built.
bool cmdPlus_Click(PlantContext& plant, int selRouteNum, int startPoint, int endPoint);

}  // namespace granary
