#pragma once
// Two- and three-position flaps.
namespace granary {

struct PlantContext;

// One scan of a two-position flap.
void ProcessFlap(PlantContext& plant, int index);
// One scan of a three-position flap.
void ProcessFlap3(PlantContext& plant, int index);

}  // namespace granary
