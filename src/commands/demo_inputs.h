#pragma once
// The simulated plant of the demonstration mode: the bit setters through
// which every demonstration command writes the inputs the real equipment would
// report, and the first-scan states of all inputs. The setters never look at
// the mode; the callers choose between them and the real commands.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Sets (value non-zero) or clears the input of (controller, card, channel),
// all 1-based: in InputWords with subnet 0, else in the byte of a second-branch
// board in InputBytes2 (cards 1..16, channels 1..8). Addresses beyond the
// configured cards and channels or controller 31 change nothing. A successful
// write shares the word when a manual command asked for it.
void SetOutputBit(PlantContext& plant, int controller, int card, int channel, int value, int subnet);

// Register images of the Modbus RTU master. The masks come from the item's
// channel rows (controller = device, card = register, channel = bit mask) or
// from the arguments; coil and discrete-input registers take their offsets.
// "on" non-zero sets the mask, 0 clears it; for the direct setters on < 1 clears.
void SetEquipMainRegBit(PlantContext& plant, int index, int on);  // row 0 coil, row 1 discrete input
void SetEquipRegBit(PlantContext& plant, int index, int channel, int on);  // discrete input of row 0..11
void SetRegisterBits(PlantContext& plant, int device, int reg, int mask, int on);  // discrete inputs
void SetEquipMainRegBitWide(PlantContext& plant, int index, int on);  // rows 0 and 1, holding registers
void SetEquipRegBitWide(PlantContext& plant, int index, int channel, int on);  // holding register of row 0..11
void SetRegisterBitsWide(PlantContext& plant, int device, int reg, int mask, int on);  // holding registers

// Sets OutputImage of (controller, card, channel), 1-based, to `value`. False,
// and nothing written, for a zero address or one outside the image.
bool SetOutputState(PlantContext& plant, int controller, int card, int channel, quint8 value);

// First demonstration scan, in this order: every sensor input in its normal
// state, then every gate closed and every monitored control channel on.
void InitEquipRegOutputs(PlantContext& plant);
void InitEquipOutputs(PlantContext& plant);
// The normal state of the inputs of sensor `slot` (0..11) of item `equip`.
void InitSensorInputs(PlantContext& plant, int equip, int slot);

}  // namespace granary
