/*
 * Produces the feedback an item would report after a start or stop in the demonstration. A machine
 * command passes through WriteEquipCommand, which tries picture type, fault mode, data source and
 * direction in turn until one branch settles it. The routines for gates and flaps do the same for
 * the end positions in rows 2 and 3. The results go to simulated inputs, register bits, the output
 * image or, for virtual items, straight into the run state.
 */
#include "commands/demo_switching.h"

#include "commands/equip_access.h"
#include "interlocks/start_permission.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "commands/command_layer.h"
#include "plant/machine_view.h"

#include <limits>

namespace granary {

using namespace commands_detail;

namespace {

constexpr qint16 PositionFromOutputs = 8;  // Flags: a gate's position is read from its command outputs

// Fault modes of a machine in demonstration (CmdState): 1 starter feedback
// stays off, 2 stays on; 3 to 6 give one stop the pattern of the table.
struct StopPattern
{
    int channel0;
    int channel1;
};
constexpr StopPattern OneShotStops[] = { { 1, 1 }, { 1, 0 }, { 0, 1 }, { 0, 0 } };  // modes 3..6

// Replaces the normal feedback of rows 0 and 1. Modes 1 and 2 stay set and shape starts and stops
// alike. Modes 3 to 6 wait for a stop, apply once and are then cleared, so the stop after that
// behaves normally.
void WriteFaultFeedback(PlantContext& plant, const EquipRecord& eq, EquipStateRecord& st, quint8 on)
{
    const qint16 mode = MachineRunState(st).DemoFault();
    if (mode == 1 || mode == 2) {
        WriteRow(plant, eq, 0, on);
        WriteRow(plant, eq, 1, mode == 2 ? 1 : 0);
    } else if (mode >= 3 && mode <= 6 && on == 0) {
        // Mode 4 takes entry 4 - 3 = 1, so row 0 is written 1 and row 1 is written 0.
        const StopPattern& p = OneShotStops[mode - 3];
        WriteRow(plant, eq, 0, p.channel0);
        WriteRow(plant, eq, 1, p.channel1);
        MachineRunState(st).DemoFault() = 0;
    }
}

// Position inputs are active at 255 unless the row's flag word is positive,
// which makes the simulated input inverted.
int Active(const ChanRecord& chan)
{
    return chan.Flags > 0 ? 0 : 255;
}
// The opposite of Active for the same row: Flags 1 gives 255 here and 0 there.
int Released(const ChanRecord& chan)
{
    return chan.Flags > 0 ? 255 : 0;
}

// Bits 0 and 1 of the mask must both be set: a mask of 7 passes, a mask of 1 does not.
bool TwoChannelItem(const EquipRecord& eq)
{
    // Marker gates have no channel rows of their own to configure.
    return eq.PictureType == PictureKind::MarkerGate || (eq.ChanMask & 3) == 3;
}

}  // namespace

// The order of the tests matters. Repair stops the command first, regulators and humidifiers take
// it themselves whatever their channel mask, and a start is then checked against the trip sensors
// before any feedback is written. A stop skips the sensor check.
void WriteEquipCommand(PlantContext& plant, int index, quint8 on, qint32 timeoutMs)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    CommandLayer& layer = plant.commands;
    layer.SaveDebugChannels = true;
    if (st.InRepair != 0)
        return;
    if (eq.PictureType == PictureKind::GrainStreamRegulator) {
        StreamRequest(plant, index, on != 0);
        return;
    }
    if (eq.PictureType == PictureKind::Humidifier) {
        HumidifierRequest(plant, index, on != 0);
        return;
    }
    if ((eq.ChanMask & 1) == 0)
        return;
    // There is no return after the device command, so the picture's own feedback is still handled
    // below.
    if (eq.PictureType == PictureKind::GrainRegulatorView) {
        // The regulator this picture stands for is the commanded item's own,
        // whichever item the operator has picked on the mimic.
        if (on != 0)
            SendStartCommand(layer.DevicePort, MachineView(eq).RegulatorDevice());
        else
            SendStopCommand(layer.DevicePort, MachineView(eq).RegulatorDevice());
    }
    if (on != 0) {
        st.StopFlag = 0;
        // Checked before the trip marks are cleared further down, so a blocked start leaves
        // SensorTrip and SensorTrip2 for the operator to see.
        if (HasTrippedSensor(plant, index) > 0) {
            ReportStartBlocked(plant, index);
            return;
        }
        st.PosTimer = 0;
    }
    // Dropped before the test below, which would otherwise divert a register item to feedback in
    // its channel rows.
    if (eq.DataSource == 3)
        MachineRunState(st).DemoFault() = 0;
    if (MachineRunState(st).DemoFault() != 0) {
        WriteFaultFeedback(plant, eq, st, on);
        return;
    }

    if (on != 0) {
        st.CmdFlag = 0;
        st.SensorTrip = 0;
        st.SensorTrip2 = 0;
        st.PosTimer = 0;
    }
    // Both register branches return before Countdown is set, so timeoutMs has no effect on them.
    if (eq.DataSource == 2) {
        SetEquipMainRegBitWide(plant, index, on);
        return;
    }
    if (eq.DataSource == 3) {
        SetEquipMainRegBit(plant, index, on);
        return;
    }
    if (eq.Reverse != 0) {
        // Rows 0 and 1 report the first direction, rows 2 and 3 the second.
        if (on != 0)
            st.ShownState = 0;
        // With CmdToChannel0 at 1, first is 2 and other is 0: rows 0 and 1 are zeroed, then rows 2
        // and 3 take the command. Zeroing comes first so that the two directions do not report
        // together.
        const int first = layer.CmdToChannel0 == 0 ? 0 : 2;
        const int other = 2 - first;
        WriteRow(plant, eq, other, 0);
        WriteRow(plant, eq, other + 1, 0);
        WriteRow(plant, eq, first, on);
        layer.SaveDebugChannels = true;
        WriteRow(plant, eq, first + 1, on);
        st.Countdown = timeoutMs;
        return;
    }
    // A virtual item has no input to read back, so its run state is set directly and no countdown
    // starts.
    if (!IsComplete(eq.Chan[0])) {
        st.RunState = on;
        return;
    }
    st.Countdown = timeoutMs;
    layer.SaveDebugChannels = true;
    WriteRow(plant, eq, 0, on);
    WriteRow(plant, eq, 1, on);
}

// Reports the open position through command outputs, register bits or simulated inputs, in that
// order of choice. Only the last way asks the trip sensors and counts a switch operation.
void StartEquipOutputs(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if (!TwoChannelItem(eq))
        return;
    if ((eq.Flags & PositionFromOutputs) != 0) {
        // The open output is set only when row 2 has an output to clear.
        if (WriteRowOutputState(plant, eq, 2, 0))
            WriteRowOutputState(plant, eq, 3, 1);
        return;
    }
    if (eq.DataSource == 3 || eq.DataSource == 2) {
        // With Flags 0 on both rows, bit 2 gets 0 and bit 3 gets 1; a non-zero Flags turns that
        // row's bit round.
        auto set = eq.DataSource == 3 ? SetEquipRegBit : SetEquipRegBitWide;
        set(plant, index, 2, eq.Chan[2].Flags != 0);
        set(plant, index, 3, eq.Chan[3].Flags == 0);
        return;
    }
    if (HasTrippedSensor(plant, index) > 0) {
        ReportStartBlocked(plant, index);
        return;
    }
    // Placed after the sensor check so that a blocked start is not counted.
    CountSwitching(plant, index);
    // The closed position is released before the open one is reported, because both at once is how
    // a gate failure looks.
    WriteRow(plant, eq, 2, Released(eq.Chan[2]));
    WriteRow(plant, eq, 3, Active(eq.Chan[3]));
}

// Closing asks no trip sensors, so it works while a sensor would block opening. Row 3 is released
// before row 2 becomes active, the reverse of the start.
void StopEquipOutputs(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if (!TwoChannelItem(eq))
        return;
    if ((eq.Flags & PositionFromOutputs) == 0) {
        if (eq.DataSource == 3 || eq.DataSource == 2) {
            auto set = eq.DataSource == 3 ? SetEquipRegBit : SetEquipRegBitWide;
            set(plant, index, 3, eq.Chan[3].Flags != 0);
            set(plant, index, 2, eq.Chan[2].Flags == 0);
            return;
        }
        CountSwitching(plant, index);
        WriteRow(plant, eq, 3, Released(eq.Chan[3]));
        WriteRow(plant, eq, 2, Active(eq.Chan[2]));
    }
    if (WriteRowOutputState(plant, eq, 2, 1))
        WriteRowOutputState(plant, eq, 3, 0);
}

// Goes by the mask alone, so a marker gate without both bits is skipped here although
// TwoChannelItem accepts it.
void SetBothOutputsOn(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if ((eq.ChanMask & 3) != 3)
        return;
    WriteRow(plant, eq, 3, 255);
    WriteRow(plant, eq, 2, 255);
}

// Row 0 keeps its value, so only the starter feedback is lost.
void ResetStarterOutput(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    if ((eq.ChanMask & 1) == 0)
        return;
    if (eq.DataSource == 0)
        WriteRow(plant, eq, 1, 0);
    else if (eq.DataSource == 3)
        SetEquipRegBit(plant, index, 1, 0);
}

// Open 1 writes 255, 255, 0 to rows 0 to 2, and open 0 writes 0, 0, 255.
void SetTapOutputs(PlantContext& plant, int index, int open)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    auto write = [&](int row, int value) {
        const ChanRecord& chan = eq.Chan[static_cast<size_t>(row)];
        SetOutputBit(plant, chan.Controller, chan.Card, chan.Channel, value, 0);
    };
    write(0, open != 0 ? 255 : 0);
    write(1, open != 0 ? 255 : 0);
    write(2, open != 0 ? 0 : 255);
}

void CountSwitching(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    // RunHours has a size of its own, so an index valid for Equip is checked against it too.
    if (!IsEquipIndex(t, index) || static_cast<size_t>(index) >= t.RunHours.size())
        return;
    const quint8 kind = t.Equip[static_cast<size_t>(index)].PictureType;
    if (kind != PictureKind::Flap && kind != PictureKind::Gate)
        return;
    // For flaps and gates both run-hours counters count switch operations.
    RunHoursRecord& hours = t.RunHours[static_cast<size_t>(index)];
    // The counters stop at 2147483647, since one more step would overflow the signed 32-bit value.
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    if (hours.CounterTotal < most)
        ++hours.CounterTotal;
    if (hours.CounterDay < most)
        ++hours.CounterDay;
}

}  // namespace granary
