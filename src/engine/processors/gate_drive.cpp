/*
 * Moves a gate or flap through one output per direction, one step per scan. DriveGateOutputs reads
 * the end switches, picks the output path from DataSource and hands over to StepGateOutputs, which
 * a caller with its own readings can also call directly. The sequence lives in the item's
 * DriveStep and Countdown: steps 1 and 2 close, 3 and 4 open, 0 is at rest. Countdown holds first
 * the changeover pause, then the travel time, so nothing else may count it down while a step runs.
 */
#include "engine/processors/gate_drive.h"

#include "commands/output_write.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "fieldbus/modbus_coil_channel.h"
#include "model/tables.h"
#include "commands/command_layer.h"

namespace granary {

namespace {

constexpr int CloseRow = 0;
constexpr int OpenRow = 1;

void SwitchOutput(PlantContext& plant, int index, GateOutputPath path, int row, bool on)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    switch (path) {
    case GateOutputPath::ControllerOutputs: {
        // Addresses are bytes in the frame, as the plan holds them.
        const ChanRecord& chan = eq.Chan[static_cast<size_t>(row)];
        WriteOutput(plant, chan.Controller & 0xFF, chan.Card & 0xFF, chan.Channel & 0xFF, on ? 255 : 0, 0);
        break;
    }
    case GateOutputPath::ModbusCoils: {
        quint8 command = on ? 1 : 0;
        MotorCOIL_ON_OFF_Chann(plant.commands.ModbusRtu, eq, row, command);
        break;
    }
    case GateOutputPath::None:
        break;
    }
}

}  // namespace

// The output is switched off through the path given on that scan, so a caller must pass the same
// path from the first step to the last.
void StepGateOutputs(PlantContext& plant, int index, GateOutputPath path, bool closed, bool open)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const qint32 cycleMs = plant.cycle.CycleTimeMs;
    const bool closing = GateState(st).DriveStep() == 1 || GateState(st).DriveStep() == 2;
    const int row = closing ? CloseRow : OpenRow;
    switch (GateState(st).DriveStep()) {
    case 1:
    case 3:
        // Changeover pause between the two directions, then the output goes on
        // for at most the travel time.
        if (st.Countdown > 0) {
            // Testing before counting delays the switch-on: a pause of 1000 ms at a 500 ms cycle
            // is used up in two scans, and the output goes on in the third.
            CountDown(st.Countdown, cycleMs);
        } else {
            SwitchOutput(plant, index, path, row, true);
            st.Countdown = qint32(t.Equip[static_cast<size_t>(index)].TimeParam) * 1000;
            GateState(st).DriveStep() = static_cast<qint16>(GateState(st).DriveStep() + 1);
        }
        break;
    case 2:
    case 4: {
        CountDown(st.Countdown, cycleMs);
        // End switches matter only in this step; with a TimeParam of 0 the output goes off on the
        // next scan even if neither is made.
        const bool reached = closing ? closed : open;
        if (st.Countdown > 0 && !reached)
            break;
        SwitchOutput(plant, index, path, row, false);
        st.Countdown = 0;
        GateState(st).DriveStep() = 0;
        break;
    }
    default:
        break;
    }
}

void DriveGateOutputs(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    const EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const bool closed = EndSwitchMade(st.InBits[2], eq.Chan[2].Flags != 0);
    const bool open = EndSwitchMade(st.InBits[3], eq.Chan[3].Flags != 0);
    GateOutputPath path = GateOutputPath::None;
    if (eq.DataSource == 0)
        path = GateOutputPath::ControllerOutputs;
    else if (eq.DataSource == 3)
        path = GateOutputPath::ModbusCoils;
    StepGateOutputs(plant, index, path, closed, open);
}

}  // namespace granary
