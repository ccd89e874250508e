#pragma once
// A branch of the selected route: the stored variant from a new start point
// through the via points to the route's end is shown as the route's branch
// list and, on a Shift-click, its new items join the route's list 4.
namespace granary {

struct PlantContext;

// Works on the composed route. The branch search needs both via points;
// without them the addition ends with the chosen points cleared.
void AddRouteBranch(PlantContext& plant);

}  // namespace granary
