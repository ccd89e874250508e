#pragma once
// Blocking and deblocking a route's equipment, the counts the route property
// window shows ("блокировано n\деблокировано m"), and the start order of a
// route (its equipment against the flow).
#include <QtGlobal>

namespace granary {

struct Tables;

// Writes `value` (0 blocked, 1 deblocked) into the run state of every item of
// the route's equipment list. The flag belongs to the item, so a route that
// shares it sees the change too.
void SetRouteBlock(Tables& tables, int route, quint8 value);

// Items of the route's equipment list that are blocked (deblocked); the route's
// start and end points and kind-14 elevators are not counted.
int CountRouteBlocked(const Tables& tables, int route);
int CountRouteDeblocked(const Tables& tables, int route);

// StartOrder := Equipment reversed; items of StartOrder past the new count and
// its Head are left as they were.
void ReverseRouteList(Tables& tables, int route);

}  // namespace granary
