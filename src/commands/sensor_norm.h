#pragma once
// Demonstration: every sensor of the plant into its normal state, by writing
// the simulated inputs it would show then. On a working plant this would
// hide tripped sensors behind written inputs, so it acts in demonstration only.
namespace granary {

struct PlantContext;

// Every sensor of every item in use; in work mode refused with a log line.
// False when refused.
bool AllSensorsInNorm(PlantContext& plant);
// One sensor by its kind: one input (its normal level from Flags(0) bit 3,
// shared with the other stations), two or three inputs (the first normal
// combination). A sensor whose address is unusable is skipped.
void SetNormBin1(PlantContext& plant, int element, int slot);
void SetNormBin2(PlantContext& plant, int element, int slot);
void SetNormBin3(PlantContext& plant, int element, int slot);

}  // namespace granary
