#pragma once
// Sensors of sensor elements, evaluated whether or not anything runs, each
// keeping its own trip mark instead of the item's tripped-sensor word; and the
// combination codes the status window shows for combined sensors.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// 1 when the sensor in `slot` (0..7) of item `index` has stood at its trip
// level for its trip delay, else 0; the slot's mark follows the result. An
// empty slot, an unreadable address or another slot gives 0.
qint16 CheckSensorsWarn(PlantContext& plant, int index, int slot);

// Combination code 0..7 of a three-input sensor, 0..3 of a two-input one; -1
// for a sensor of another kind or with an invalid address.
qint16 SensorStateCode(PlantContext& plant, int index, int slot);
qint16 SensorInputState(PlantContext& plant, int index, int slot);

}  // namespace granary
