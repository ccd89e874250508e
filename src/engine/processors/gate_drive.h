#pragma once
// The drive of gates and flaps that have no travel controller: two plain
// outputs, one per direction, each held on until the end switch of its
// direction is made or the travel time runs out. The gate commands arm the
// sequence in the run state (Position 1 closing, 3 opening, Countdown the
// changeover pause); one step runs per scan.
#include "commands/gate_commands.h"  // EndSwitchMade

#include <QtGlobal>

namespace granary {

struct PlantContext;

// How the two drive outputs (Chan(0) closing, Chan(1) opening) are switched.
enum class GateOutputPath {
    None,  // the steps advance, nothing is switched
    ControllerOutputs,  // WriteOutput on the controllers' own outputs
    ModbusCoils,  // coil writes of channel rows 0 and 1 on the Modbus RTU bus
};

// One step of the sequence of item `index`, with its end switches already
// read (after inversion). Takes the cycle time off Countdown once.
void StepGateOutputs(PlantContext& plant, int index, GateOutputPath path, bool closed, bool open);

// Reads the end switches (InBits(2) closed, InBits(3) open, each inverted when
// the flags of Chan(2), Chan(3) are non-zero) and runs one step; DataSource 0
// switches controller outputs, 3 Modbus coils, any other nothing.
void DriveGateOutputs(PlantContext& plant, int index);

}  // namespace granary
