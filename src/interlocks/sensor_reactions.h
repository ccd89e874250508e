#pragma once
// Sensors of running items and the reactions to their trips: the scan asks
// whether a sensor of a running machine or gate tripped, and hands a trip to
// the reaction that reports it, sounds the bell and stops or closes the item.
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Sensor action bits of a trip state (Flags of a sensor record).
namespace SensorAction {
inline constexpr qint16 SwitchOff = 0x0001;
inline constexpr qint16 Bell = 0x0002;
inline constexpr qint16 Message = 0x0004;
inline constexpr qint16 CloseBeginGate = 0x0020;
}  // namespace SensorAction

struct SensorReactionState
{
    // Short text (8 characters, trimmed) of the sensor reported last.
    QString SensorMsg;
};

// 1 when a sensor supervising the running item `index` is tripped (its slot
// + 1 goes to SensorTrip), else 0.
qint16 CheckRunSensors(PlantContext& plant, int index);
// 1 when the sensor in `slot` of item `index` stands at its trip level (its
// slot + 1 goes to SensorTrip), else 0 (SensorTrip cleared).
qint16 CheckSensorsNorm(PlantContext& plant, int index, int slot);
// Reaction to the trip CheckRunSensors or CheckSensorsNorm found: message,
// journal, log, archive, bell, and the stop of the item.
void SensorTripAction(PlantContext& plant, int index);
// A start was pending and a sensor blocks it: "АВАРИЯ УСТРОЙСТВА:" report.
void ReportDeviceFailure(PlantContext& plant, int index);
// A sensor of an open gate tripped (CheckRunSensors): closes the gate once per
// reported sensor when the trip state says so. No message, bell or archive.
void CloseOnSensor(PlantContext& plant, int index);

}  // namespace granary
