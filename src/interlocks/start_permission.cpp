/*
 * Decides from the current sensor inputs whether an item may start, and words the refusal.
 * HasTrippedSensor walks the item's slots through EvaluateStartSensor, which leaves the tripped
 * slot + 1 in SensorTrip and the state in TripCode. The text and report functions then read what
 * was left there, so they belong directly after a refusal, before another evaluation of the same
 * item overwrites it. CheckSensorAddr stands apart and judges only configured address values.
 */
#include "interlocks/start_permission.h"

#include "alarms/daily_log.h"
#include "interlocks/sensor_evaluation.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/machine_display.h"
#include "model/controller_record.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"
#include "util/text_trim.h"

namespace granary {

namespace {

constexpr qint16 StartTripCode = 1;     // a binary sensor tripped at a start
constexpr qint16 BunkerStartDelayFlag = 0x4000;

// The trip text of the sensor HasTrippedSensor found; records the alarm.
QString TakeStartTripText(PlantContext& plant, int equip)
{
    // With no tripped slot the text is empty, but SensorMsg is still overwritten and the alarm
    // still recorded.
    const int slot = TrippedSlot(plant.tables.EquipState[static_cast<size_t>(equip)]);
    const SensorRecord* sensor = slot >= 0 ? plant.tables.Sensors.At(equip, slot) : nullptr;
    SensorItemState& run = plant.sensorReactions.Item(equip);
    // Binary sensors never write their combination code: it stays 0.
    const int code = slot >= 0 ? run.SensorCodes[static_cast<size_t>(slot)] & 7 : 0;
    run.SensorAlarm = 1;
    plant.sensorReactions.SensorMsg = sensor ? TrimPlanText(sensor->Texts[static_cast<size_t>(code)]) : QString();
    return plant.sensorReactions.SensorMsg;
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
    // The card plays no part for these sources, and the channel value need only be non-zero: it is
    // a mask here, not a number with an upper limit.
    case 2:
    case 3:
        return controller >= 1 && controller <= 31 && channel != 0 ? 1 : -1;
    default:
        return 0;
    }
}

qint16 EvaluateStartSensor(PlantContext& plant, int equip, int slot)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, equip) || SensorsOff(plant))
        return 0;
    const SensorRecord* record = t.Sensors.At(equip, slot);
    if (record == nullptr)
        return 0;
    const SensorRecord cur = *record;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(equip)];
    SensorItemState& run = plant.sensorReactions.Item(equip);
    const size_t s = static_cast<size_t>(slot);
    if (IsBinarySensor(cur)) {
        // A start releases the running trip latch.
        run.Latch[s] = false;
        // Repair is 0x8000, the sign bit of a qint16, so a negative word means the sensor is under
        // repair and cannot block the start.
        if (cur.Flags[0] < 0) {
            st.SensorTrip = 0;
            return 0;
        }
        const std::optional<int> value = ReadSensorAddr(plant, equip, cur, 0);
        // An unreadable input does not block the start, and unlike a normal level it leaves
        // SensorTrip as it was.
        if (!value)
            return 0;
        if (*value != BinaryTripLevel(cur)) {
            st.SensorTrip = 0;
            return 0;
        }
        // A trip delay still counting from an earlier run is dropped; at a start the level counts
        // at once.
        run.Countdown[s] = 0;
        st.SensorTrip = static_cast<qint16>(slot + 1);
        run.PrevTripCode = run.TripCode;
        run.TripCode = StartTripCode;
        return 1;
    }
    if (cur.Kind == 2 || cur.Kind == 3) {
        const std::optional<int> code = CombinedSensorCode(plant, equip, cur);
        if (!code)
            return 0;
        if (!IsTripStateWord(cur.Flags[static_cast<size_t>(*code)])) {
            st.SensorTrip = 0;
            run.TripCode = 0;
            return 0;
        }
        st.SensorTrip = static_cast<qint16>(slot + 1);
        // The code is stored twice: TakeStartTripText picks the text by SensorCodes, while
        // HasTrippedSensor and TrippedSensorText pick the flag word by TripCode.
        run.SensorCodes[s] = static_cast<quint8>(*code);
        run.TripCode = static_cast<qint16>(*code);
        return 1;
    }
    return 0;
}

// The first slot whose trip is not tolerated ends the walk, so SensorTrip still names that slot
// when the caller asks for its text.
qint16 HasTrippedSensor(PlantContext& plant, int equip)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, equip) || SensorsOff(plant))
        return 0;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(equip)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(equip)];
    SensorItemState& run = plant.sensorReactions.Item(equip);
    for (int slot = 0; slot < SensorSlots; ++slot) {
        const SensorRecord* sensor = t.Sensors.At(equip, slot);
        if (sensor == nullptr || sensor->Kind == 0 || EvaluateStartSensor(plant, equip, slot) <= 0)
            continue;
        // A binary trip sets TripCode to 1, but its flags are in word 0, so the code must not
        // serve as index there. A combined sensor with code 5 is judged by Flags[5].
        const int state = IsBinarySensor(*sensor) ? 0 : run.TripCode & 7;
        if ((sensor->Flags[static_cast<size_t>(state)] & SensorFlag::IgnoreAtStart) == 0)
            return 1;
        // Tolerated: the item gets its run-up time before the trip counts.
        if (eq.PictureType == PictureKind::Bunker) {
            // The item's own start delay goes to the countdown of slot 0, whichever slot tripped:
            // a StartDelay of 5 gives 5000 ms.
            if ((eq.Flags & BunkerStartDelayFlag) != 0) {
                st.SensorTrip = 0;
                run.Countdown[0] = eq.StartDelay * 1000;
            }
        } else if (sensor->Kind == 1 && eq.PictureType == PictureKind::SluiceGate) {
            // Here the delay belongs to the sensor and its own slot. It has to be armed after
            // EvaluateStartSensor, which has just set this countdown to 0.
            st.SensorTrip = 0;
            run.Countdown[static_cast<size_t>(slot)] = sensor->StartDelay * 1000;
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
    if (t.EquipState[static_cast<size_t>(equip)].ShownState != SensorTripState)
        ShowSensorTripState(plant, equip);
    const QString sensorText = TakeStartTripText(plant, equip);
    const QString text = QStringLiteral("ВКЛЮЧЕНИЕ НЕВОЗМОЖНО:") + QStringLiteral("  ") + TrimPlanText(eq.Name)
        + QLatin1Char('(') + sensorText + QStringLiteral(")!");
    ShowFailureMsg(plant, text);
    WriteLogLine(plant, text, 1);
    ShowSensorTripState(plant, equip);
}

// Same marking as ReportStartBlocked, but without the failure line and the log entry; the caller
// gets the text to report itself.
QString MarkSensorFailure(PlantContext& plant, int equip)
{
    if (!IsEquipIndex(plant.tables, equip))
        return QString();
    if (plant.tables.EquipState[static_cast<size_t>(equip)].ShownState != SensorTripState)
        ShowSensorTripState(plant, equip);
    const QString text = TakeStartTripText(plant, equip);
    ShowSensorTripState(plant, equip);
    return text;
}

// Only reads: SensorMsg, the alarm and the shown state stay as they are, unlike in
// MarkSensorFailure.
QString TrippedSensorText(PlantContext& plant, int equip)
{
    if (!IsEquipIndex(plant.tables, equip))
        return QString();
    const int slot = TrippedSlot(plant.tables.EquipState[static_cast<size_t>(equip)]);
    const SensorRecord* sensor = slot >= 0 ? plant.tables.Sensors.At(equip, slot) : nullptr;
    if (sensor == nullptr)
        return QString();
    const int state = IsBinarySensor(*sensor) ? 0 : plant.sensorReactions.Item(equip).TripCode & 7;
    if ((sensor->Flags[static_cast<size_t>(state)] & SensorAction::Message) == 0)
        return QString();
    return TrimPlanText(sensor->Texts[static_cast<size_t>(state)]);
}

}  // namespace granary
