#pragma once
// Text fields on the mimic.
namespace granary {

struct PlantContext;

// One scan of a text field.
void ProcessTextField(PlantContext& form, int index);

}  // namespace granary
