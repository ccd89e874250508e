#pragma once
// "KASTELMOR_1": a bin whose sensor trips in a route starts the outputs of the
// items linked to it.
namespace granary {

struct PlantContext;

// Returns at once for every other project.
void SiteStartOutputs(PlantContext& plant, int index);

}  // namespace granary
