#pragma once
// Work-mode commands of gates and two-way flaps: close, open and stop on the
// first transport the item's record names (OPC marker, the Modbus ASCII gate
// of two plants, a virtual gate, plain outputs under OPC, a gateway module
// behind the controller, direct drive outputs, Modbus RTU coils or register,
// or the controllers' own gate frame). Callers test WorkMode themselves and
// use FlapLeft / FlapRight in demonstration mode.
#include "plant/command_slots.h"  // GateMoveCode

#include <QtGlobal>

namespace granary {

struct PlantContext;

// `timeWord` is the travel time in 100 ms (callers pass TimeParam x 10, the
// stop menu items 1); it must fit the frames' 16-bit field, 0..65535.
void GateClose(PlantContext& plant, int index, int timeWord, quint8 code = GateMoveCode::Move);
void GateOpen(PlantContext& plant, int index, int timeWord, quint8 code = GateMoveCode::Move);
void GateStop(PlantContext& plant, int index, int timeWord);

// An end switch as the scan read it: 1 made, 0 not, 255 (channel not
// configured) never made; `invert` swaps 0 and 1. The gate commands and the
// scan's gate and flap processors read end switches alike.
bool EndSwitchMade(quint8 bit, bool invert);

}  // namespace granary
