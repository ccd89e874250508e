#pragma once
// A route put into the selected state: its marks, its drawing, its link
// lists and its record for the other stations; the variant spinner that steps
// through the variants found for the chosen points; and the message that names
// the state another route holds a variant's equipment in.
#include "model/routes.h"

#include <QtGlobal>

namespace granary {

struct PlantContext;

// Selects route `route` (0-based) with the chosen points, draws it, fills its
// link lists and, unless another station drives it, publishes it with the
// variant chosen last.
void SelectRoute(PlantContext& plant, int route);

// Applies the variants found (n of them) from the first until one whose
// equipment no other route holds; shows the spinner for two or more. n = 0
// hides it.
void UpdateVariantSelector(PlantContext& plant, int n);

// Switches the composed route `route` to the variant at position `position`
// of the variants found and writes RouteOn.txt. Returns the highest route
// status among the variant's equipment (gates not counted) before the route
// marked it: 0 when no other route holds any of it. A position or variant
// outside the tables changes nothing and returns 0.
int ApplyRouteVariant(PlantContext& plant, int route, int position);

// Names in the failure line the state held equipment is in (an equipment
// route status); 0 or below shows nothing.
void ShowEquipBusyMsg(PlantContext& plant, int status);

// Kept for the call in SelectRoute; it has nothing to do.
void EmptyPointLoop();

// The common part of a variant change: `list` becomes list 4 of route
// `route` as variant `variant`, the route is selected again, RouteOn.txt
// written and the change published. `askJoin` raises the join question when
// the list's equipment is held. Returns the held status as ApplyRouteVariant.
int ApplyVariantList(PlantContext& plant, int route, int variant, const RouteListRecord& list, bool askJoin);

// Writes this station's selection of route `route` with `variant` into the
// shared route records.
void PublishRouteSelection(PlantContext& plant, int route, int variant);

}  // namespace granary
