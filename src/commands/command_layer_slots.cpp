/*
 * Fills the table of command functions that other parts call through PlantContext, so that they
 * need not include the command headers.
 */
#include "commands/command_layer_slots.h"

#include "commands/demo_inputs.h"
#include "commands/demo_positions.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/gate_commands.h"
#include "commands/output_write.h"
#include "commands/single_machine.h"
#include "commands/start_signal.h"

namespace granary {

// The initializers must stay in the order in which CommandSlots declares its members; a member
// left out takes its default value without a compile error.
CommandSlots CommandLayerSlots()
{
    return CommandSlots {
        .switchEquip = &SwitchEquip,
        .writeEquipCommand = &WriteEquipCommand,
        .execOnEquip = &ExecOnEquip,
        .gateClose = &GateClose,
        .gateOpen = &GateOpen,
        .startEquipOutputs = &StartEquipOutputs,
        .stopEquipOutputs = &StopEquipOutputs,
        .flapRight = &FlapRight,
        .writeOutput = &WriteOutput,
        .setOutputBit = &SetOutputBit,
        .startSignalOff = &StartSignalOff,
    };
}

}  // namespace granary
