#pragma once
// Saving the equipment status history "HistStatus.dt" in the data folder: the
// run-state record of every slot 0 .. EquipCount - 1, packed one after the other.
namespace granary {

struct PlantContext;

// Writes the status history; a file that cannot be written keeps its last
// complete state.
void SaveStatusHistory(PlantContext& plant);

}  // namespace granary
