#pragma once
// Work-mode commands of gates and two-way flaps: close, open and stop on the
// first transport the item's record names (OPC marker, the Modbus ASCII gate
// of two plants, a virtual gate, plain outputs under OPC, a gateway module
// behind the controller, direct drive outputs, Modbus RTU coils or register,
// or the controllers' own gate frame). Callers test WorkMode themselves and
// use FlapLeft / FlapRight in demonstration mode.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Command code byte of the gate move frame.
namespace GateMoveCode {
inline constexpr quint8 Move = 27;  // every normal move
inline constexpr quint8 Timed = 25;  // timed buttons of the flap-switch dialog
}  // namespace GateMoveCode

// `timeWord` is the travel time in 100 ms (callers pass TimeParam x 10, the
// stop menu items 1); it must fit the frames' 16-bit field, 0..65535.
void GateClose(PlantContext& plant, int index, int timeWord, quint8 code = GateMoveCode::Move);
void GateOpen(PlantContext& plant, int index, int timeWord, quint8 code = GateMoveCode::Move);
void GateStop(PlantContext& plant, int index, int timeWord);

}  // namespace granary
