#include "interlocks/sensor_warn.h"

#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "interlocks/sensor_reactions.h"
#include "model/tables.h"

namespace granary {

namespace {

// Only the first eight slots of a sensor element carry a mark.
constexpr int MarkedSlots = 8;

}  // namespace

qint16 CheckSensorsWarn(PlantContext& plant, int index, int slot)
{
    Tables& t = plant.tables;
    if (slot < 0 || slot >= MarkedSlots || !IsEquipIndex(t, index))
        return 0;
    const qint16 tripped = CheckSensorsNorm(plant, index, slot) > 0 ? 1 : 0;
    t.EquipState[static_cast<size_t>(index)].Sensors.TripMarks[static_cast<size_t>(slot)]
        = static_cast<quint8>(tripped);
    return tripped;
}

}  // namespace granary
