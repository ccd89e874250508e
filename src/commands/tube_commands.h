#pragma once
// Work-mode commands of rotary distribution pipes: go to the position of a
// position item, or stop. The position item's record picks the transport: a
// Modbus RTU pipe controller, a coded, reversible or gate-built pipe on the
// controllers' own frames, a self-positioning pipe on the Modbus ASCII link, a
// module behind the controller's ASCII gateway, or one plain output. Callers
// test WorkMode and the repair mark themselves.
#include <QtGlobal>

namespace granary {

struct PlantContext;

namespace TubeCommand {
inline constexpr quint8 TubeMove = 16;
inline constexpr quint8 TubeHalt = 17;
inline constexpr quint8 TubeRevMove = 18;
inline constexpr quint8 TubeRevHalt = 19;
inline constexpr quint8 TubeGateMove = 22;  // open the gate of the position, close the others
inline constexpr quint8 TubeGatesClose = 23;  // close every gate of the pipe
}  // namespace TubeCommand

void TubeSetPosition(PlantContext& plant, int index);
void TubeStop(PlantContext& plant, int index);
// A pipe built of gates: `command` is TubeGateMove or TubeGatesClose.
void TubeGatesSetPosition(PlantContext& plant, int index, quint8 command);
void TubeCodedSetPosition(PlantContext& plant, int index);
void TubeRevSetPosition(PlantContext& plant, int index);
void TubeCodedStop(PlantContext& plant, int index);
void TubeRevStop(PlantContext& plant, int index);

}  // namespace granary
