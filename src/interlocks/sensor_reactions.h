#pragma once
// Sensors of running items and the reactions to their trips: the scan asks
// whether a sensor of a running machine or gate tripped, and hands a trip to
// the reaction that reports it, sounds the bell and stops or closes the item.
#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

namespace granary {

struct PlantContext;

// Sensor action bits of a trip state (Flags of a sensor record).
namespace SensorAction {
inline constexpr qint16 SwitchOff = 0x0001;
inline constexpr qint16 PulseMonitor = 0x0080;
inline constexpr qint16 Bell = 0x0002;
inline constexpr qint16 Message = 0x0004;
inline constexpr qint16 CloseBeginGate = 0x0020;
}  // namespace SensorAction

// What the sensor evaluation keeps per item between scans. It lives for the
// run only: none of it goes to the status history or the sensor files.
struct SensorItemState
{
    // Trip countdown per slot, ms; 0 = not armed.
    std::array<qint32, 12> Countdown {};
    // Running trip latch of a binary sensor with a trip delay: set when the
    // delayed trip was reported, cleared when the input is back at its normal
    // level and by every start check.
    std::array<bool, 12> Latch {};
    // Input level at the previous evaluation of a pulse-monitored sensor.
    std::array<quint8, 12> PrevLevel {};
    // State code of the trip: 128 binary or pulse trip, 1 binary start trip,
    // the combination code of a combined sensor, 0 none.
    qint16 TripCode = 0;
    qint16 PrevTripCode = 0;
    // Combination code of each combined sensor at this and at the previous evaluation.
    std::array<quint8, 12> SensorCodes {};
    std::array<quint8, 12> PrevSensorCodes {};
    QString TripText;   // text of the last reported trip
    qint16 TripEvent = 0;  // event word of the last reported trip, 0 none
    qint16 SensorAlarm = 0;  // 1 once a sensor failure was reported
};

struct SensorReactionState
{
    // Short text (8 characters, trimmed) of the sensor reported last.
    QString SensorMsg;
    // Demonstration only: sensor checks off, binary inputs held at their
    // normal level; the main window's sensor label switches it.
    bool SensorsSuppressed = false;
    // The normal level of the sensor a sensor-element check evaluated last is 1.
    bool SensorNormHigh = false;
    // Sensors on source 1 have no input image here; said once in the log.
    bool SourceOneReported = false;

    // Run-time state of item `equip`, grown on first use; callers pass a
    // checked equipment index.
    SensorItemState& Item(int equip)
    {
        if (static_cast<size_t>(equip) >= items_.size())
            items_.resize(static_cast<size_t>(equip) + 1);
        return items_[static_cast<size_t>(equip)];
    }

private:
    std::vector<SensorItemState> items_;
};

// 1 when a sensor supervising the running item `index` tripped on this
// evaluation (its slot + 1 goes to SensorTrip, its state to the item's
// TripCode), else 0. Every slot is evaluated on every call so that all trip
// delays advance; a binary switch-off sensor is reported at once, otherwise
// the first tripped slot.
qint16 CheckRunSensors(PlantContext& plant, int index);
// One running evaluation of the sensor in `slot`, with its trip delay, latch
// and pulse monitor. Used by CheckRunSensors.
qint16 EvaluateSensor(PlantContext& plant, int index, int slot);
// Bunker check of the sensor in `slot`: 1 once the sensor has stood at its
// trip level for its trip delay (its slot + 1 goes to SensorTrip), else 0.
qint16 CheckSensorsNorm(PlantContext& plant, int index, int slot);
// Clears the trip countdowns of slots 0..7 of item `index` (the operator's
// switch-off command).
void ClearSensorCountdowns(PlantContext& plant, int index);
// Reaction to the trip CheckRunSensors or CheckSensorsNorm found: message,
// journal, log, archive, bell, and the stop of the item.
void SensorTripAction(PlantContext& plant, int index);
// A start was pending and a sensor blocks it: "АВАРИЯ УСТРОЙСТВА:" report.
void ReportDeviceFailure(PlantContext& plant, int index);
// A sensor of an open gate tripped (CheckRunSensors): closes the gate once per
// reported sensor when the trip state says so. No message, bell or archive.
void CloseOnSensor(PlantContext& plant, int index);

}  // namespace granary
