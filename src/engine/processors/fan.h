#pragma once
// Fans of the aspiration: the reduced machine evaluation, where control
// without feedback is a failure at once ("Авария АС! ").
namespace granary {

struct PlantContext;

// One scan of a fan element.
void ProcessFan(PlantContext& plant, int index);

}  // namespace granary
