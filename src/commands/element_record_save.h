#pragma once
// Storing one element's record in the plan file after an operator's dialog
// changed it.
namespace granary {

struct PlantContext;

// SaveEquipRecord of `index` into <ProjectBase>.pln11. Without a project (a
// test plant) nothing is written; a write that fails is logged and the record
// stays changed in memory. False when nothing was written.
bool SaveElementRecord(PlantContext& plant, int index);

}  // namespace granary
