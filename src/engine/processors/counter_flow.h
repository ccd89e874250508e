#pragma once
// Counter-flow supervision of a scale.
namespace granary {

struct PlantContext;

// Runs after the machine step of a scale element.
void SuperviseCounterFlow(PlantContext& form, int index);

}  // namespace granary
