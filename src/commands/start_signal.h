#pragma once
// The route start signal: the siren or lamp outputs that sound while a route
// starts, switched through the controllers' own frames or a Modbus RTU coil.
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

struct StartSignalState
{
    // 1 while the route step has the start signal on; the machine processors
    // leave the signal alone then when a start phase ends.
    qint16 StartSignalActive = 0;

    // The signal is a coil of a Modbus RTU device (zizazoz_e.ini [ModbusRTU]
    // "StartPhase_Contr", "StartPhase_Register", "StartPhase_Mask"); the three
    // values go unchanged into the coil write.
    bool StartSignalModbus = false;
    qint16 Device = 0;
    qint16 Register = 0;
    qint16 Mask = 0;
};

// Switch the start signal on or off. A Modbus coil takes precedence over the
// controller outputs; in demonstration the listed outputs are written into
// the input image instead. Nothing when no signal is configured.
void StartSignalOn(PlantContext& plant);
void StartSignalOff(PlantContext& plant);

// Writes `value` into every listed start-signal output (demonstration).
void SetStartSignalOutputs(PlantContext& plant, int value);

// Takes the Modbus coil of the start signal from the three key texts (device
// decimal and above 0, register and mask hexadecimal); leaves the signal off
// the bus when any of them is not valid.
void ConfigureStartSignalModbus(StartSignalState& state, const QString& device, const QString& reg, const QString& mask);

}  // namespace granary
