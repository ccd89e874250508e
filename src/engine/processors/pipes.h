#pragma once
// Positions of rotary distribution pipes.
namespace granary {

struct PlantContext;

// One scan of a rotary pipe position.
void ProcessTubePosition(PlantContext& plant, int index);
// One scan of a gate-system pipe position.
void ProcessGateTubePosition(PlantContext& plant, int index);

}  // namespace granary
