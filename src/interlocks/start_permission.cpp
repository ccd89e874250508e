#include "interlocks/start_permission.h"

#include "alarms/daily_log.h"
#include "interlocks/sensor_input.h"
#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/machine_display.h"
#include "model/controller_record.h"
#include "model/tables.h"
#include "routes/sequencing/failure_messages.h"
#include "util/text_trim.h"

#include <optional>

namespace granary {

namespace {

constexpr qint16 SensorTripState = 9;  // the sensor-trip picture of an item
constexpr qint16 NormLowIgnored = ~SensorFlag::NormLow;

// The state of a tripped sensor (0 for binary sensors, the input combination of
// combined ones), or nothing while the sensor is at rest or cannot be read.
std::optional<int> StartTripState(const PlantContext& plant, const EquipRecord& equip, const SensorRecord& sensor)
{
    switch (sensor.Kind) {
    case 1:
    case 4: {
        if (sensor.Flags[0] < 0)
            return std::nullopt;
        const auto value = ReadSensorInput(plant, equip, sensor, sensor.Addr[0]);
        if (!value)
            return std::nullopt;
        const int tripLevel = (sensor.Flags[0] & SensorFlag::NormLow) != 0 ? 1 : 0;
        return *value == tripLevel ? std::optional<int>(0) : std::nullopt;
    }
    case 2:
    case 3: {
        const int inputs = sensor.Kind;
        int code = 0;
        for (int a = 0; a < inputs; ++a) {
            const auto value = ReadSensorInput(plant, equip, sensor, sensor.Addr[static_cast<size_t>(a)]);
            if (!value)
                return std::nullopt;
            code = code * 2 + (*value != 0 ? 1 : 0);
        }
        const qint16 w = static_cast<qint16>(sensor.Flags[static_cast<size_t>(code)] & NormLowIgnored);
        return w > 0 ? std::optional<int>(code) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

qint16 CheckSensorAddr(const ControllerTable& controllers, int controller, int card, int channel, int source)
{
    switch (source) {
    case 0:
        return controller >= 1 && controller <= 31 && card >= 1 && card <= controllers.MaxNumSlots && channel >= 1
                && channel <= controllers.MaxNumChannInSlot
            ? 1
            : -1;
    case 2:
    case 3:
        return controller >= 1 && controller <= 31 && channel != 0 ? 1 : -1;
    default:
        return 0;
    }
}

qint16 HasTrippedSensor(PlantContext& plant, int equip)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, equip))
        return 0;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(equip)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(equip)];
    for (int slot = 0; slot < SensorSlots; ++slot) {
        SensorRecord* sensor = t.Sensors.At(equip, slot);
        if (sensor == nullptr || sensor->Kind == 0)
            continue;
        // A start check releases the running trip latch of a binary sensor.
        if (sensor->Kind == 1 || sensor->Kind == 4)
            sensor->Flags[1] = static_cast<qint16>(sensor->Flags[1] & ~1);
        const auto state = StartTripState(plant, eq, *sensor);
        if (!state) {
            st.SensorTrip = 0;
            continue;
        }
        if ((sensor->Flags[static_cast<size_t>(*state)] & SensorFlag::IgnoreAtStart) == 0) {
            st.SensorTrip = static_cast<qint16>(slot + 1);
            return 1;
        }
    }
    return 0;
}

void ReportStartBlocked(PlantContext& plant, int equip)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, equip))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(equip)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(equip)];
    if (st.ShownState != SensorTripState)
        ShowMotorState(plant, equip, SensorTripState);

    QString sensorText;
    if (const SensorRecord* sensor = t.Sensors.At(equip, st.SensorTrip - 1)) {
        const int state = sensor->Kind == 2 || sensor->Kind == 3 ? StartTripState(plant, eq, *sensor).value_or(0) : 0;
        sensorText = TrimPlanText(sensor->Texts[static_cast<size_t>(state)]);
    }
    plant.sensorReactions.SensorMsg = sensorText;
    const QString text = QStringLiteral("ВКЛЮЧЕНИЕ НЕВОЗМОЖНО:") + QStringLiteral("  ") + TrimPlanText(eq.Name)
        + QLatin1Char('(') + sensorText + QStringLiteral(")!");
    ShowFailureMsg(plant, text);
    WriteLogLine(plant, text, 1);
    ShowMotorState(plant, equip, SensorTripState);
}

}  // namespace granary
