#pragma once
// Sensors of sensor elements: evaluated whether or not anything runs, each
// keeping its own trip mark instead of the item's tripped-sensor word.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// 1 when the sensor in `slot` (0..7) of item `index` stands at its trip level,
// else 0; the slot's mark in the item's sensor working data follows the
// result. An empty slot, an unreadable address or another slot gives 0.
qint16 CheckSensorsWarn(PlantContext& plant, int index, int slot);

}  // namespace granary
