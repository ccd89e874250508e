#pragma once
// Read-back requests of the output states, one per 1000 ms of cycle time.
namespace granary {

struct PlantContext;

// After the equipment loop of every scan.
void PollOutputReadBack(PlantContext& form);

}  // namespace granary
