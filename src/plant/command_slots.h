#pragma once
// The command layer's entry points that libraries below it call: a trip
// reaction, an interlock rule or a site hook switching a machine off or a gate
// shut or open, a rule starting a machine, a bell writing its output or, in demonstration,
// its simulated input, the bell stopping the route start signal. The command
// layer sits above the interlocks and the alarms (a command asks the start
// permission and writes the archives), so they reach it only through these
// slots; the station installs the command layer's functions
// (CommandLayerSlots, commands/command_layer_slots.h). A slot that is not
// installed does nothing.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Command code byte of the gate move frame.
namespace GateMoveCode {
inline constexpr quint8 Move = 27;  // every normal move
inline constexpr quint8 Timed = 25;  // timed buttons of the flap-switch dialog
}  // namespace GateMoveCode

struct CommandSlots
{
    // SwitchEquip: automatic switching, `state` 0 off, above 0 on.
    void (*switchEquip)(PlantContext& plant, int index, int state, qint32 timeoutMs) = nullptr;
    // WriteEquipCommand: the demonstration's switching of a machine.
    void (*writeEquipCommand)(PlantContext& plant, int index, quint8 on, qint32 timeoutMs) = nullptr;
    // ExecOnEquip: the switch-on of a single machine with its checks.
    void (*execOnEquip)(PlantContext& plant, int index) = nullptr;
    // GateClose, GateOpen: work-mode gate moves.
    void (*gateClose)(PlantContext& plant, int index, int timeWord, quint8 code) = nullptr;
    void (*gateOpen)(PlantContext& plant, int index, int timeWord, quint8 code) = nullptr;
    // StartEquipOutputs, StopEquipOutputs: the demonstration's gate positions.
    void (*startEquipOutputs)(PlantContext& plant, int index) = nullptr;
    void (*stopEquipOutputs)(PlantContext& plant, int index) = nullptr;
    // FlapRight: a demonstration flap or gate to its second position.
    void (*flapRight)(PlantContext& plant, int index) = nullptr;
    // WriteOutput: a controller output (work mode).
    void (*writeOutput)(PlantContext& plant, int node, int module, int channel, int value, int index) = nullptr;
    // SetOutputBit: an input bit of the simulated plant (demonstration).
    void (*setOutputBit)(PlantContext& plant, int controller, int card, int channel, int value, int subnet) = nullptr;
    // StartSignalOff: the route start signal's outputs off.
    void (*startSignalOff)(PlantContext& plant) = nullptr;

    void SwitchEquip(PlantContext& plant, int index, int state, qint32 timeoutMs) const
    {
        if (switchEquip)
            switchEquip(plant, index, state, timeoutMs);
    }
    void WriteEquipCommand(PlantContext& plant, int index, quint8 on, qint32 timeoutMs) const
    {
        if (writeEquipCommand)
            writeEquipCommand(plant, index, on, timeoutMs);
    }
    void ExecOnEquip(PlantContext& plant, int index) const
    {
        if (execOnEquip)
            execOnEquip(plant, index);
    }
    void GateClose(PlantContext& plant, int index, int timeWord, quint8 code = GateMoveCode::Move) const
    {
        if (gateClose)
            gateClose(plant, index, timeWord, code);
    }
    void GateOpen(PlantContext& plant, int index, int timeWord, quint8 code = GateMoveCode::Move) const
    {
        if (gateOpen)
            gateOpen(plant, index, timeWord, code);
    }
    void StartEquipOutputs(PlantContext& plant, int index) const
    {
        if (startEquipOutputs)
            startEquipOutputs(plant, index);
    }
    void StopEquipOutputs(PlantContext& plant, int index) const
    {
        if (stopEquipOutputs)
            stopEquipOutputs(plant, index);
    }
    void FlapRight(PlantContext& plant, int index) const
    {
        if (flapRight)
            flapRight(plant, index);
    }
    void WriteOutput(PlantContext& plant, int node, int module, int channel, int value, int index) const
    {
        if (writeOutput)
            writeOutput(plant, node, module, channel, value, index);
    }
    void SetOutputBit(PlantContext& plant, int controller, int card, int channel, int value, int subnet) const
    {
        if (setOutputBit)
            setOutputBit(plant, controller, card, channel, value, subnet);
    }
    void StartSignalOff(PlantContext& plant) const
    {
        if (startSignalOff)
            startSignalOff(plant);
    }
};

}  // namespace granary
