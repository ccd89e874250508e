/*
 * Answers two questions about single sensors: whether one has stood at its trip level long enough,
 * and which input combination a combined one shows. CheckSensorsWarn hands the timing to
 * CheckSensorLevel and asks it to keep the result as a mark, while the two code readers share
 * CombinationOf and only look.
 */
#include "interlocks/sensor_warn.h"

#include "interlocks/sensor_evaluation.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

// Only the first eight slots of a sensor element carry a mark.
constexpr int MarkedSlots = 8;

// The kind must match, so a two-input sensor asked for through SensorStateCode gives -1, not a
// code.
qint16 CombinationOf(PlantContext& plant, int index, int slot, int kind)
{
    if (!IsEquipIndex(plant.tables, index))
        return -1;
    const SensorRecord* sensor = plant.tables.Sensors.At(index, slot);
    if (sensor == nullptr || sensor->Kind != kind)
        return -1;
    const std::optional<int> code = CombinedSensorCode(plant, index, *sensor);
    return code ? static_cast<qint16>(*code) : qint16(-1);
}

}  // namespace

qint16 CheckSensorsWarn(PlantContext& plant, int index, int slot)
{
    if (slot < 0 || slot >= MarkedSlots)
        return 0;
    return CheckSensorLevel(plant, index, slot, TripKeeper::Mark);
}

qint16 SensorStateCode(PlantContext& plant, int index, int slot)
{
    return CombinationOf(plant, index, slot, 3);
}

qint16 SensorInputState(PlantContext& plant, int index, int slot)
{
    return CombinationOf(plant, index, slot, 2);
}

}  // namespace granary
