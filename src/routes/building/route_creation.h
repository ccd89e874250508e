#pragma once
// A route composed on the mimic: the operator clicks a start and an end
// point of the route chosen on the route toolbar; once both are known the
// silos are checked, the variant is looked up and the route is selected.
namespace granary {

struct PlantContext;

// The click on mimic element `equip` while the route toolbar's select
// button is down. Refusals are told in the failure line.
void CreateRoute(PlantContext& plant, int equip);

}  // namespace granary
