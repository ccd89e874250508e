#pragma once
// Switching single equipment items from the scan: the work-mode switch command,
// the demonstration command that acts on the item's own inputs, the first-scan
// output initialisation, the node status request and the start phase.
#include <QtGlobal>

namespace granary {

class CStartPhase;
struct PlantContext;

// Work-mode switch command of item `index`: `command` 0 off, any positive value
// on; `timeoutMs` arms the item's feedback countdown.
void SwitchEquip(PlantContext& form, int index, qint16 command, qint32 timeoutMs);

// Demonstration command: writes `command` (0 off, non-zero on) into the inputs
// of the item's channel rows 0 and 1, so that the next scan sees it react.
void WriteEquipCommand(PlantContext& form, int index, quint8 command, qint32 timeoutMs);

// First-scan output initialisation in demonstration mode, in this order.
void InitEquipRegOutputs(PlantContext& form);
void InitEquipOutputs(PlantContext& form);

// Status request to one node address: [224, 1, 0, 6, 2, address].
void SendGroupCommand(PlantContext& form, int address);

// Switches the start phase of `phase`'s controller on for item `index`: the
// output frame goes out twice. Nothing when the phase does not exist.
void OnPh(PlantContext& form, CStartPhase& phase, int index);

}  // namespace granary
