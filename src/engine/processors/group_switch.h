#pragma once
// Group on/off elements with their pre-start bell.
namespace granary {

struct PlantContext;

// One scan of a group switch.
void ProcessGroupSwitch(PlantContext& form, int index);

}  // namespace granary
