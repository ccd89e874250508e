/*
 * Writes simulated input levels so that sensors read as normal, either for one sensor or in a pass
 * over the whole equipment table. The pass picks a writer by the sensor's Kind; the writer looks
 * the record up again, checks its addresses and only then writes through SetOutputBit. Among these
 * functions only the pass tests the work mode, before its first write.
 */
#include "commands/sensor_norm.h"

#include "commands/command_frames.h"
#include "commands/command_layer.h"
#include "commands/demo_inputs.h"
#include "plant/io_address.h"
#include "model/equip_index.h"
#include "model/sensor_table.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

constexpr qint16 NormalLevelZero = 0x08;  // Flags(0) of a one-input sensor
// Bit 15 is left out of the mask, so a word holding nothing but that bit still counts as normal.
constexpr qint16 ActionBits = 0x7FFF;  // a combination without action bits is normal

const SensorRecord* Sensor(PlantContext& plant, int element, int slot)
{
    if (!IsEquipIndex(plant.tables, element))
        return nullptr;
    return plant.tables.Sensors.At(element, slot);
}

bool Usable(PlantContext& plant, const ChanRecord& addr)
{
    return CheckIoAddress(plant, addr.Controller, addr.Card, addr.Channel, 0) >= 0;
}

// Indexes Equip unchecked, so a caller must first have got a record from Sensor() for this
// element.
void Write(PlantContext& plant, int element, const ChanRecord& addr, int level)
{
    const quint8 subnet = plant.tables.Equip[static_cast<size_t>(element)].Subnet;
    SetOutputBit(plant, addr.Controller, addr.Card, addr.Channel, level, subnet);
}

// The combined sensors: the first combination (first input most significant)
// that carries no action.
void SetCombination(PlantContext& plant, int element, int slot, int inputs)
{
    const SensorRecord* sensor = Sensor(plant, element, slot);
    if (!sensor)
        return;
    // All addresses are checked before the first write, so a sensor with one bad address is left
    // untouched instead of half set.
    for (int k = 0; k < inputs; ++k)
        if (!Usable(plant, sensor->Addr[static_cast<size_t>(k)]))
            return;
    for (int i = 0; i < (1 << inputs); ++i) {
        if ((sensor->Flags[static_cast<size_t>(i)] & ActionBits) != 0)
            continue;
        // With three inputs and i = 5 (binary 101) the inputs get 1, 0, 1. If no combination is
        // free of action bits, this is not reached and nothing is written.
        for (int k = 0; k < inputs; ++k)
            Write(plant, element, sensor->Addr[static_cast<size_t>(k)], (i >> (inputs - 1 - k)) & 1);
        return;
    }
}

}  // namespace

bool AllSensorsInNorm(PlantContext& plant)
{
    if (plant.settings.WorkMode) {
        commands_detail::LogRefused("AllSensorsInNorm", 0,
            QStringLiteral("the simulated inputs would hide the plant's tripped sensors in work mode"));
        return false;
    }
    // Items count from 1; the second bound keeps the index inside the table when EquipCount
    // exceeds its size.
    for (int e = 1; e <= plant.tables.EquipCount && static_cast<size_t>(e) < plant.tables.Equip.size(); ++e) {
        if (plant.tables.Equip[static_cast<size_t>(e)].InUse == 0)
            continue;
        for (int slot = 0; slot < SensorSlots; ++slot) {
            const SensorRecord* sensor = plant.tables.Sensors.At(e, slot);
            if (!sensor)
                continue;
            switch (sensor->Kind) {
            case 1: SetNormBin1(plant, e, slot); break;
            case 2: SetNormBin2(plant, e, slot); break;
            case 3: SetNormBin3(plant, e, slot); break;
            default: break;
            }
        }
    }
    return true;
}

void SetNormBin1(PlantContext& plant, int element, int slot)
{
    const SensorRecord* sensor = Sensor(plant, element, slot);
    if (!sensor || !Usable(plant, sensor->Addr[0]))
        return;
    const int level = (sensor->Flags[0] & NormalLevelZero) != 0 ? 0 : 1;
    // Raised after the early return, so the flag cannot stay set when the sensor is skipped.
    plant.commands.SaveDebugChannels = true;
    Write(plant, element, sensor->Addr[0], level);
    plant.commands.SaveDebugChannels = false;
}

void SetNormBin2(PlantContext& plant, int element, int slot)
{
    SetCombination(plant, element, slot, 2);
}

void SetNormBin3(PlantContext& plant, int element, int slot)
{
    SetCombination(plant, element, slot, 3);
}

}  // namespace granary
