#pragma once
// Start permission of an equipment item: before a machine starts or a gate
// opens, its sensors are read from the input images and a sensor standing at
// its trip level forbids the start unless it is marked to be ignored at a start.
#include <QString>
#include <QtGlobal>

namespace granary {

struct ControllerTable;
struct PlantContext;

namespace SensorFlag {
inline constexpr qint16 NormLow = 0x0008;  // binary sensor: normal level 0, trip level 1
inline constexpr qint16 IgnoreAtStart = 0x0010;
inline constexpr qint16 Repair = qint16(0x8000);
}  // namespace SensorFlag

// Address check on the configured (1-based) values: source 0 needs all three
// non-zero, controller <= 31, card <= MaxNumSlots and channel <= MaxNumChannInSlot;
// sources 2 and 3 need controller and mask non-zero and controller <= 31.
// 1 valid, -1 invalid, 0 for sources without a check.
qint16 CheckSensorAddr(const ControllerTable& controllers, int controller, int card, int channel, int source);

// Start-time evaluation of the sensor in `slot` of item `equip`: 1 when it
// stands in a trip state now (slot + 1 to SensorTrip, the state to TripCode:
// 1 for a binary sensor, the combination code of a combined one), else 0.
qint16 EvaluateStartSensor(PlantContext& plant, int equip, int slot);
// 1 when a sensor of item `equip` forbids starting it now (its slot + 1 is
// kept in the item's SensorTrip), else 0. A trip marked IgnoreAtStart is
// tolerated; on a bunker with flag 0x4000 or a sluice gate it arms the start
// delay, during which the running supervision holds off that trip.
qint16 HasTrippedSensor(PlantContext& plant, int equip);

// Reports the start that HasTrippedSensor refused: the item shows the sensor
// state 9, the failure line and the daily log get
// "ВКЛЮЧЕНИЕ НЕВОЗМОЖНО:  <name>(<sensor text>)!".
void ReportStartBlocked(PlantContext& plant, int equip);

// The text of the sensor HasTrippedSensor found, for the route start checks:
// MarkSensorFailure also shows the item in state 9 and records the alarm;
// TrippedSensorText (bunkers) gives the text only when its state has Message.
QString MarkSensorFailure(PlantContext& plant, int equip);
QString TrippedSensorText(PlantContext& plant, int equip);

}  // namespace granary
