#pragma once
// The lamp mask of the hardware mimic panel, sent once at the first scan: one
// bit per lamp in use, so that the board knows which lamps the project drives.
#include <QByteArray>
#include <QtGlobal>

namespace granary {

struct PlantContext;
struct Tables;

// Card groups of the mask: group g = card AND 15 owns mask bytes 7g .. 7g + 6,
// channel c bit c AND 7 of byte 7g + c div 8.
inline constexpr int LampMaskBytes = 112;
inline constexpr int LampGroupBytes = 7;
inline constexpr int LampGroupChannels = LampGroupBytes * 8;

// The two mask frames (without check bytes) for the lamps of the lamp map;
// empty when no lamp is in use. `part` is byte 5 of the frame (0, then 1).
QByteArray BuildLampMaskFrame(const Tables& tables, int part);

// Sends the mask of all lamps in use to the panel's board, twice.
void SendMnemoLampMask(PlantContext& plant);

}  // namespace granary
