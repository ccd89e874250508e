/*
 * Turns a one-based sensor address into an optional reading. The address check comes first, then
 * the item's subnet or the sensor's source picks the image, and the index is tested against that
 * image before it is read, so callers can tell no reading from a reading of 0.
 */
#include "interlocks/sensor_input.h"

#include "fieldbus/field_bus_images.h"
#include "fieldbus/modbus_options.h"
#include "interlocks/start_permission.h"
#include "model/images.h"
#include "model/sensor_table.h"
#include "plant/plant_context.h"
#include "model/tables.h"

namespace granary {

namespace {

// The addresses come from the sensor files: an index outside the image is
// "no value", never the 0 that an unchecked read would give.
template <typename Table, typename... I> std::optional<int> Input(const Table& table, I... index)
{
    if (!Table::Contains(index...))
        return std::nullopt;
    return static_cast<int>(table(index...));
}

// Several mask bits may be set; one match is enough, and the result is 1 rather than the matched
// bits.
template <typename Table> std::optional<int> MaskedBit(const Table& table, int device, int reg, int mask)
{
    if (!Table::Contains(device, reg))
        return std::nullopt;
    return (table(device, reg) & mask) != 0 ? 1 : 0;
}

}  // namespace

std::optional<int> ReadSensorInput(
    const PlantContext& plant, const EquipRecord& equip, const SensorRecord& sensor, const ChanRecord& addr)
{
    if (CheckSensorAddr(plant.tables.Controllers, addr.Controller, addr.Card, addr.Channel, sensor.Source) < 0)
        return std::nullopt;
    const Images& img = plant.tables.Images;
    const int c = addr.Controller - 1;
    const int k = addr.Card - 1;
    const int n = addr.Channel - 1;
    if (equip.Subnet != 0)
        return Input(img.InputBits2, c, k, n);
    switch (sensor.Source) {
    case 0:
        return Input(img.InputBits, c, k, n);
    case 2:
        // Card 5, channel 17 reads register 5 with mask 17, which matches bit 0 or bit 4.
        return MaskedBit(img.ModbusRegB, c, k + 1, n + 1);
    case 3:
        return MaskedBit(img.ModbusRegA, c, k + 1 + plant.modbus.InpRegShift, n + 1);
    case 4:
        // The same card 5, channel 17 reads register 4 here with mask 16, so bit 4 alone counts.
        return MaskedBit(img.ModbusRegB, c, k, n);
    case 5:
        return MaskedBit(plant.busImages.ModbusRegD, c, k, n);
    case 6:
        return MaskedBit(img.ModbusRegC, c, k, n);
    case 7:
        return MaskedBit(img.ModbusRegA, c, k, n);
    default:
        return std::nullopt;
    }
}

}  // namespace granary
