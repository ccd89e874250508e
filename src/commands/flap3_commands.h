#pragma once
// Work-mode commands of three-position flaps: one frame to the flap's
// controller names the target position and carries the eight channel
// addresses of the flap and its travel time-out; the controller moves the two
// actuators itself. Callers pass the flap's TimeParam (seconds) as `time`.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Position codes of the frame.
namespace Flap3Position {
inline constexpr quint8 Left = 6;
inline constexpr quint8 Right = 9;
inline constexpr quint8 Down = 10;
inline constexpr quint8 Stop = 127;
}  // namespace Flap3Position

inline constexpr quint8 Flap3Move = 29;  // IoCommand of the frame

void Flap3CmdLeft(PlantContext& plant, int index, int time);
void Flap3CmdRight(PlantContext& plant, int index, int time);
void Flap3CmdDown(PlantContext& plant, int index, int time);
void Flap3CmdStop(PlantContext& plant, int index, int time);
// `time` is the time-out in seconds and must fit its byte.
void Flap3Command(PlantContext& plant, int index, int time, quint8 code);

}  // namespace granary
