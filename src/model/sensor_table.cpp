/*
 * Holds sensor records and their trip delays in two parallel tables sharing one row count, with
 * bounds-checked access. Resize has to run before any lookup can succeed.
 */
#include "model/sensor_table.h"

namespace granary {

void SensorTable::Resize(int equipCount)
{
    // Row 0 counts too, so 5 items need 6 rows; counts below 0 give an empty table.
    rows_.resize(static_cast<std::size_t>(qMax(equipCount + 1, 0)));
    times_.resize(rows_.size());
}

SensorRecord* SensorTable::At(int equip, int slot)
{
    if (equip < 0 || equip >= Rows() || slot < 0 || slot >= SensorSlots)
        return nullptr;
    return &rows_[static_cast<std::size_t>(equip)][static_cast<std::size_t>(slot)];
}

const SensorRecord* SensorTable::At(int equip, int slot) const
{
    // Casting const away is harmless here, since the other overload only computes an address.
    return const_cast<SensorTable*>(this)->At(equip, slot);
}

SensorTimeRecord* SensorTable::TimeAt(int equip, int slot)
{
    if (equip < 0 || equip >= Rows() || slot < 0 || slot >= SensorSlots)
        return nullptr;
    return &times_[static_cast<std::size_t>(equip)][static_cast<std::size_t>(slot)];
}

const SensorTimeRecord* SensorTable::TimeAt(int equip, int slot) const
{
    return const_cast<SensorTable*>(this)->TimeAt(equip, slot);
}

void SaveEquipSensors(SensorTable& sensors, int equip)
{
    if (equip < 0 || equip >= sensors.Rows() || !sensors.Saver)
        return;
    sensors.Saver(sensors, equip);
}

}  // namespace granary
