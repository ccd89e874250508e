#pragma once
// Which stored variants of a route join two points, and the way back from a
// selected or prepared route to the free state.
#include <QString>

namespace granary {

struct PlantContext;

// The numbers of the enabled variants of route `route` (0-based) that start
// at `start` and end at `end`, ascending, each followed by ","; empty when
// none does. In branch mode the branch search answers instead.
QString FindRouteVariants(PlantContext& plant, int route, int start, int end);

// The enabled variants from `start` to `end` that pass the via points
// ViaPoint1 and ViaPoint2 (and ViaPoint3 when set) at inner positions. Empty
// while ViaPoint1 or ViaPoint2 is not set.
QString FindBranchVariants(PlantContext& plant, int route, int start, int end);

// No variant joins the chosen points: the points, the route's silos and the
// chosen variants are forgotten.
void ForgetRoutePoints(PlantContext& plant, int route);

// Clears the chosen points and the composed route; a selected or prepared
// route (or one driven by another station) goes back to free and its marks
// leave the mimic, where no other route shows the item or line; its status
// label turns grey. What of its items ran for it and runs on with no route
// holding it is left released (ReleaseRunningEquip), not switched off.
void ClearRouteSelection(PlantContext& plant, int route);

}  // namespace granary
