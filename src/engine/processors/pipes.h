#pragma once
// Positions of rotary distribution pipes.
namespace granary {

struct PlantContext;

// One scan of a rotary pipe position.
void ProcessTubePosition(PlantContext& form, int index);
// One scan of a gate-system pipe position.
void ProcessGateTubePosition(PlantContext& form, int index);

}  // namespace granary
