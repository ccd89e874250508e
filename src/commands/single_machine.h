#pragma once
// The operator's on and off commands for one machine, as the pop-up menu, the
// group switch and the remote commands give them.
namespace granary {

struct PlantContext;

// Switches item `index` on unless one of its sensors blocks the start (that is
// reported instead); the item gets its run-up time as command time-out.
void ExecOnEquip(PlantContext& plant, int index);
// Switches item `index` off (not in repair) and records the command in the
// daily log and the equipment-event archive.
void EquipOff(PlantContext& plant, int index);

}  // namespace granary
