#pragma once
// Work-mode switching of one machine (motors, conveyors, fans, reversible
// machines, process devices, the regulator picture): the run-state
// bookkeeping the scan expects after a command, and the command itself on the
// item's transport. Callers use the demonstration twin WriteEquipCommand when
// the station does not work the controller network.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Automatic switching (routes, rules, the scan, sensor reactions, remote and
// intake commands): `state` 0 off, above 0 on (callers pass 255); `timeoutMs`
// is the time the feedback may take, at least TimeOut_SwOffMin for a stop.
void SwitchEquip(PlantContext& plant, int index, int state, qint32 timeoutMs);
// The operator's menu commands; a device in repair is refused both ways and a
// stop keeps the caller's time-out.
void SwitchEquipFromMenu(PlantContext& plant, int index, int state, qint32 timeoutMs);
void SwitchEquipOnFromMenu(PlantContext& plant, int index, qint32 timeoutMs);
// Reversible machines: the direction comes from the command layer's
// CmdToChannel0, the frame carries the item's four channel rows.
void SwitchReversible(PlantContext& plant, int index, int state, qint32 timeoutMs);

}  // namespace granary
