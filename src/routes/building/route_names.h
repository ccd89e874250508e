#pragma once
// The names of a route's equipment as one text, the routes that join two
// chosen items, and the point recorder of route creation in branch mode.
#include <QString>

namespace granary {

struct PlantContext;
struct Tables;

// ";" followed by each trimmed name of the route's list 4, in list order;
// empty for an empty list. Split at ";" it gives an empty first part and one
// part per item.
QString RouteEquipNames(const Tables& tables, int route);

// Flags in RouteMatchFlags each route (up to 24) that has an enabled variant
// from `from` to `to`; true when any route does.
bool FindRoutesByEquip(PlantContext& plant, int from, int to);

// Hands a clicked item to the point recorder.
void PickRoutePoint(PlantContext& plant, int equip);

}  // namespace granary
