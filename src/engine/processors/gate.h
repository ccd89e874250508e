#pragma once
// Gates.
namespace granary {

struct PlantContext;

// One scan of a gate element.
void ProcessGate(PlantContext& plant, int index);

}  // namespace granary
