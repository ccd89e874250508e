#pragma once
// The operator's direct control of one machine: switch on and off (also the
// entry points of the scan, the switch-on rules and the remote commands), put
// into repair and take out of it. Work mode commands the plant through the
// command layer, demonstration plays the element's simulated inputs.
namespace granary {

struct PlantContext;

// Switches item `index` on unless one of its sensors blocks the start (that is
// reported instead); the item gets its run-up time as command time-out. Writes
// no archive line: callers that want one write it first.
void ExecOnEquip(PlantContext& plant, int index);
// Switches item `index` off (not in repair; a start waiting for its bell is
// cancelled either way) and records the command in the daily log and the
// equipment-event archive, except for a drive on the Modbus RTU gate link.
void EquipOff(PlantContext& plant, int index);

// Into repair: the machine is switched off, its interlocks released, the repair
// picture shown, the mark stored in the plan and the other stations told.
// Nothing for index 0 or a grain-stream regulator picture.
void ToRepairSet(PlantContext& plant, int index);
// Out of repair (element = the operator's current element, 0 = none): the
// interlocks come back unless the project keeps them released, the routes
// holding the element are marked changed, the other stations told.
void TakeOutOfRepair(PlantContext& plant, int element);
// Out of repair and switched on at once as an operator's start; nothing for
// an element that is not in repair.
void TakeOutOfRepairAndStart(PlantContext& plant, int element);

}  // namespace granary
