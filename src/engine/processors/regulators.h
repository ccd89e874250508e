#pragma once
// Frequency regulators (element mode 12, kinds "*" and "+"): while switched
// on (ManualSet) they drive a controller channel so that a measured value
// follows the setpoint the operator sets with the element's spinner (DValue).
// "*" sends the controller's regulator the setpoint and a corrected output
// word every 4000 ms and raises an alarm when the measured value leaves
// +-10.1 around the setpoint; "+" moves an inverter's frequency word one step
// per period towards the setpoint. The inverter elements named
// "Частотник <n>" are listed for the main window's read-back.
namespace granary {

struct PlantContext;

inline constexpr int CorrectorPeriodMs = 4000;
inline constexpr int DeviationAlarmBellMs = 15000;

// One scan of a regulator element ("*" or "+").
void ProcessRegulator(PlantContext& plant, int index);
// Lists inverter element `index` under inverter number `number`.
void RegisterInverter(PlantContext& plant, int index, int number);

}  // namespace granary
