#pragma once
// Fans of the aspiration.
namespace granary {

struct PlantContext;

// One scan of a fan element.
void ProcessFan(PlantContext& form, int index);

}  // namespace granary
