#pragma once
// Group on/off elements: one command starts a fixed group of machines after
// the pre-start bell, or stops it, one machine after the other.
namespace granary {

struct PlantContext;

// Length of the warning bell before a group starts.
inline constexpr int GroupStartBellMs = 5000;

// One scan of a group switch: advances the sequence the on and off buttons requested.
void ProcessGroupSwitch(PlantContext& plant, int index);

}  // namespace granary
