/*
 * Turns a command for one machine into run-state bookkeeping and a message on the item's
 * transport. SwitchEquip is the automatic entry and SwitchEquipFromMenu the operator's, which
 * passes machine starts on to SwitchEquipOnFromMenu; all three divert reversible machines to
 * SwitchReversible and use SendCommand for ordinary ones. A start is tested for repair, channel
 * and tripped sensors before StartCommanded and Countdown change, so a refused start leaves both
 * as they were. SwitchReversible makes no repair or sensor test of its own and relies on its
 * callers for them.
 */
#include "commands/equip_switching.h"

#include "commands/equip_access.h"
#include "commands/output_write.h"
#include "model/equip_index.h"
#include "plant/element_modes.h"
#include "interlocks/start_permission.h"
#include "model/controller_record.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "commands/command_layer.h"
#include "plant/machine_view.h"

#include <algorithm>

namespace granary {

using namespace commands_detail;

namespace {

// Direction codes of the reversible-machine frame.
constexpr int DirectionStop = 1;
constexpr int DirectionFirst = 2;
constexpr int DirectionSecond = 3;
constexpr int ReversibleCommand = 20;

// Commands go out as one byte; callers pass 0 and 255.
quint8 CommandByte(int state)
{
    // A plain cast would wrap: 300 would become 44, and -1 would become 255 and turn a stop into a
    // start. Clamped, they give 255 and 0.
    return static_cast<quint8>(std::clamp(state, 0, 255));
}

// A virtual machine (no channel row 0) driven by the controllers takes the
// commanded state at once, so the scan sees it follow.
void FollowVirtual(const EquipRecord& eq, EquipStateRecord& st, int state)
{
    // Items with DataSource 2 or 3 are excluded, so an empty row 0 does not make them virtual.
    if (eq.DataSource != 2 && eq.DataSource != 3 && !IsComplete(eq.Chan[0]))
        st.RunState = static_cast<qint16>(state);
}

// The command on the item's transport: a drive controller on the Modbus RTU
// bus, a Modbus coil (in demonstration its image instead), or one output.
void SendCommand(PlantContext& plant, int index, const EquipRecord& eq, quint8 v)
{
    CommandLayer& layer = plant.commands;
    if (eq.DataSource == 2) {
        MBNor_OnOff(layer.ModbusRtu, eq, v);
    } else if (eq.DataSource == 3) {
        if (plant.settings.WorkMode)
            MotorCOIL_ON_OFF(layer.ModbusRtu, eq, v);
        else
            SetEquipMainRegBit(plant, index, v);
    } else {
        const ChanRecord& row = eq.Chan[0];
        WriteOutput(plant, row.Controller, row.Card, row.Channel, v, index);
    }
}

void DeviceCommand(PlantContext& plant, int index, const EquipRecord& eq, bool on)
{
    if (eq.PictureType == PictureKind::GrainStreamRegulator)
        StreamRequest(plant, index, on);
    else
        HumidifierRequest(plant, index, on);
}

bool IsDevice(const EquipRecord& eq)
{
    return eq.PictureType == PictureKind::GrainStreamRegulator || eq.PictureType == PictureKind::Humidifier;
}

void SwitchedOn(PlantContext& plant, int index, const EquipRecord& eq, EquipStateRecord& st)
{
    // The ordinary start paths come here only after their sensor test has passed, so a refused
    // start keeps its earlier trip marks.
    st.SensorTrip = 0;
    st.SensorTrip2 = 0;
    MachineRunState(st).StartCommanded() = 1;
    if (eq.Mode == ElementMode::Machine)
        SetToolTip(plant, index, eq);
}

}  // namespace

void SwitchEquip(PlantContext& plant, int index, int state, qint32 timeoutMs)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (state <= 0)
        st.BellTimerOn = 0;
    if (state > 0) {
        // These marks are cleared ahead of the repair test, so even a start refused for repair
        // cancels a pending stop or pulse.
        st.StopFlag = 0;
        st.PulseActive = 0;
        st.CmdFlag = 0;
        // Repair refuses starts only; a stop goes on to the machine.
        if (st.InRepair != 0)
            return;
    }
    const quint8 v = CommandByte(state);
    // Process devices leave here, before the channel and sensor tests, and get neither
    // StartCommanded nor Countdown.
    if (IsDevice(eq)) {
        DeviceCommand(plant, index, eq, v != 0);
        return;
    }
    // Bit 0 of ChanMask is required for any switching. Virtual machines need it too, since
    // FollowVirtual comes later.
    if ((eq.ChanMask & 1) == 0)
        return;
    // Only a start is held back by a tripped sensor; a stop must get through in that state.
    if (v != 0 && HasTrippedSensor(plant, index) > 0) {
        ReportStartBlocked(plant, index);
        return;
    }
    if (eq.Reverse != 0) {
        SwitchReversible(plant, index, state, timeoutMs);
        return;
    }
    FollowVirtual(eq, st, state);
    if (state > 0) {
        SwitchedOn(plant, index, eq, st);
        if (eq.Mode == ElementMode::Machine)
            st.PosTimer = 0;
    }
    // The test is for exactly 0, so callers must pass a stop as 0 to have StartCommanded cleared.
    if (state == 0) {
        MachineRunState(st).StartCommanded() = 0;
        // With a minimum of 5000, a request of 2000 waits 5000 and a request of 8000 stays 8000.
        timeoutMs = std::max(timeoutMs, plant.tables.Controllers.TimeOut_SwOffMin);
    }
    st.Countdown = timeoutMs;
    // The regulator picture is commanded through DevicePort and returns before SendCommand, so no
    // output is written for it; the bookkeeping above has already been done.
    if (eq.PictureType == PictureKind::GrainRegulatorView) {
        // An automatic command means the regulator of the commanded picture,
        // not of the item the operator happens to have picked.
        if (v != 0)
            SendStartCommand(plant.commands.DevicePort, MachineView(eq).RegulatorDevice());
        else
            SendStopCommand(plant.commands.DevicePort, MachineView(eq).RegulatorDevice());
        return;
    }
    SendCommand(plant, index, eq, v);
}

void SwitchEquipFromMenu(PlantContext& plant, int index, int state, qint32 timeoutMs)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (IsDevice(eq)) {
        if (st.InRepair == 0)
            DeviceCommand(plant, index, eq, state > 0);
        return;
    }
    // The level is not passed on: a menu start goes out as 255 whatever positive state was given.
    if (state >= 1) {
        st.PulseActive = 0;
        SwitchEquipOnFromMenu(plant, index, timeoutMs);
        return;
    }
    st.BellTimerOn = 0;
    const quint8 v = CommandByte(state);
    if ((eq.ChanMask & 1) == 0)
        return;
    // Repair is not tested on this path, so a machine under repair can still be stopped from the
    // menu.
    if (eq.Reverse != 0) {
        SwitchReversible(plant, index, state, timeoutMs);
        return;
    }
    FollowVirtual(eq, st, state);
    if (state == 0)
        MachineRunState(st).StartCommanded() = 0;
    st.Countdown = timeoutMs;
    SendCommand(plant, index, eq, v);
}

void SwitchEquipOnFromMenu(PlantContext& plant, int index, qint32 timeoutMs)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    st.PulseActive = 0;
    st.CmdFlag = 0;
    if (st.InRepair != 0 || (eq.ChanMask & 1) == 0)
        return;
    // The refusal is reported before RunState, StartCommanded or Countdown is touched, and nothing
    // is sent.
    if (HasTrippedSensor(plant, index) >= 1) {
        ReportStartBlocked(plant, index);
        return;
    }
    if (eq.Reverse != 0) {
        SwitchReversible(plant, index, 255, timeoutMs);
        return;
    }
    FollowVirtual(eq, st, 255);
    SwitchedOn(plant, index, eq, st);
    st.Countdown = timeoutMs;
    st.PosTimer = 0;
    // SendCommand keeps a demonstration Modbus coil in its image: in
    // demonstration nothing reaches a bus.
    SendCommand(plant, index, eq, 255);
}

void SwitchReversible(PlantContext& plant, int index, int state, qint32 timeoutMs)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    // The direction is read from the command layer, not passed in, so it must be set before the
    // call. Zero selects DirectionFirst and any other value DirectionSecond; a stop keeps
    // DirectionStop whichever direction is set.
    const qint16 direction = plant.commands.CmdToChannel0;
    int code = DirectionStop;
    if (state > 0) {
        st.PulseActive = 0;
        code = direction != 0 ? DirectionSecond : DirectionFirst;
        st.ShownState = 1;
        SwitchedOn(plant, index, eq, st);
    } else if (state == 0) {
        MachineRunState(st).StartCommanded() = 0;
    }
    st.Countdown = timeoutMs;
    // A machine without a controller in row 0 still gets its bookkeeping; only the sending is
    // skipped.
    if (eq.Chan[0].Controller < 1)
        return;
    if (eq.DataSource == 2) {
        // The Modbus call takes the low byte of the direction itself, not the code worked out
        // above for the frame.
        MBEquip_OnOffRev(plant.commands.ModbusRtu, eq, CommandByte(state), static_cast<quint8>(direction & 0xFF));
        return;
    }
    // [node, 13, 0, 4, 20, direction, then controller, card, channel of rows 0..3];
    // a row value that is not a byte makes the link refuse the frame.
    std::array<int, 18> frame { eq.Chan[0].Controller, 13, 0, 4, ReversibleCommand, code };
    // Six header values come first, then three per row: row 0 fills positions 6 to 8 and row 3
    // fills 15 to 17, the end of the 18. The length byte 13 counts the direction and these twelve
    // values.
    for (int row = 0; row < 4; ++row) {
        const ChanRecord& chan = eq.Chan[static_cast<size_t>(row)];
        frame[static_cast<size_t>(6 + 3 * row)] = chan.Controller;
        frame[static_cast<size_t>(7 + 3 * row)] = chan.Card;
        frame[static_cast<size_t>(8 + 3 * row)] = chan.Channel;
    }
    // Both copies name the target state rather than a change of it, so they ask for the same
    // thing. Without a sendFrame handler nothing goes out, but the bookkeeping above stands.
    for (int k = 0; k < 2; ++k) {
        if (plant.sendFrame)
            plant.sendFrame(std::span<const int>(frame));
    }
}

}  // namespace granary
