#pragma once
// Two- and three-position flaps.
namespace granary {

struct PlantContext;

// One scan of a two-position flap.
void ProcessFlap(PlantContext& form, int index);
// One scan of a three-position flap.
void ProcessFlap3(PlantContext& form, int index);

}  // namespace granary
