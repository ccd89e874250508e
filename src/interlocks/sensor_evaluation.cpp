/*
 * Holds shared steps for judging sensors: reading an input, joining several inputs into a code,
 * choosing the trip level and timing a trip. RunPulseMonitor keeps its state between scans in two
 * places, the item's EquipStateRecord and the per-item sensor reaction state, and has to be called
 * once per scan for its countdown to match real time. SensorTrip holds the slot number plus 1,
 * which TrippedSlot turns back into a slot.
 */
#include "interlocks/sensor_evaluation.h"

#include "interlocks/sensor_input.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/start_permission.h"
#include "mimic/machine_display.h"
#include "model/sensor_table.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"

#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcSensors, "granary.sensors")

constexpr qint16 TripCodeBinary = 128;

}  // namespace

bool SensorsOff(const PlantContext& plant)
{
    return !plant.settings.WorkMode && plant.sensorReactions.SensorsSuppressed;
}

bool IsBinarySensor(const SensorRecord& sensor)
{
    return sensor.Kind == 1 || sensor.Kind == 4;
}

int BinaryTripLevel(const SensorRecord& sensor)
{
    return sensor.Kind == 1 && (sensor.Flags[0] & SensorFlag::NormLow) != 0 ? 1 : 0;
}

std::optional<int> ReadSensorAddr(PlantContext& plant, int equip, const SensorRecord& sensor, int a)
{
    if (sensor.Source == 1 && !plant.sensorReactions.SourceOneReported) {
        // No link of this station fills the inputs of source 1; a sensor there
        // is never evaluated, and the project should move it.
        plant.sensorReactions.SourceOneReported = true;
        qCWarning(lcSensors) << "sensor on source 1 has no input image and is not evaluated; first at item" << equip;
    }
    return ReadSensorInput(plant, plant.tables.Equip[static_cast<size_t>(equip)], sensor,
        sensor.Addr[static_cast<size_t>(a)]);
}

std::optional<int> CombinedSensorCode(PlantContext& plant, int equip, const SensorRecord& sensor)
{
    if (sensor.Kind != 2 && sensor.Kind != 3)
        return std::nullopt;
    int code = 0;
    // Kind is also the number of inputs, 2 or 3. Each pass shifts the code left by one, so inputs
    // 1, 0, 1 give 5.
    for (int a = 0; a < sensor.Kind; ++a) {
        const std::optional<int> value = ReadSensorAddr(plant, equip, sensor, a);
        if (!value)
            return std::nullopt;
        code = code * 2 + (*value != 0 ? 1 : 0);
    }
    return code;
}

bool IsTripStateWord(qint16 word)
{
    // The masked word is cast back to 16 bits to keep the sign, which marks a word in repair.
    return static_cast<qint16>(word & ~SensorFlag::NormLow) > 0;
}

qint16 SensorTripDelay(const PlantContext& plant, int equip, int slot)
{
    const SensorTimeRecord* times = plant.tables.Sensors.TimeAt(equip, slot);
    return times ? times->Delays[0] : 0;
}

qint16 RunPulseMonitor(PlantContext& plant, int equip, int slot, int level)
{
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(equip)];
    SensorItemState& run = plant.sensorReactions.Item(equip);
    const size_t s = static_cast<size_t>(slot);
    // A changed level withdraws the trip and restarts the countdown, for a delay of 3 s at 3000
    // ms.
    const bool changed = run.PrevLevel[s] != level;
    run.PrevLevel[s] = static_cast<quint8>(level);
    if (changed) {
        st.SensorTrip = 0;
        run.PrevTripCode = run.TripCode;
        run.TripCode = 0;
        run.Latch[s] = false;
        run.Countdown[s] = SensorTripDelay(plant, equip, slot) * 1000;
        return 0;
    }
    if (run.Countdown[s] > 0) {
        // With 3000 ms and a cycle of 1000 ms, three unchanged calls count down to 0 and the
        // fourth trips.
        run.Countdown[s] -= plant.cycle.CycleTimeMs;
        return 0;
    }
    run.Countdown[s] = 0;
    st.SensorTrip = static_cast<qint16>(slot + 1);
    run.PrevTripCode = run.TripCode;
    run.TripCode = TripCodeBinary;
    return 1;
}

void ShowSensorTripState(PlantContext& plant, int equip)
{
    plant.tables.EquipState[static_cast<size_t>(equip)].ShownState = SensorTripState;
    ShowMotorState(plant, equip, SensorTripState);
}

int TrippedSlot(const EquipStateRecord& st)
{
    // No trip is 0 and becomes -1 here, which the range check passes on as no slot.
    const int slot = (st.SensorTrip & 0x7F) - 1;
    return slot >= 0 && slot < SensorSlots ? slot : -1;
}

}  // namespace granary
