/*
 * Plays the plant's part for equipment commands: feedback is written into the input images, as the
 * controller would report it, instead of an output being driven. SwitchEquip keeps the bookkeeping
 * of a command and WriteEquipCommand sets the feedback inputs; neither calls the other, and both
 * set Countdown and put the command straight into RunState when channel row 0 has no complete
 * address. SendGroupCommand and OnPh differ from them in that they send frames.
 */
#include "commands/equip_commands.h"

#include "commands/start_phase.h"
#include "engine/plant_context.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/vb.h"

#include <algorithm>

namespace granary {

namespace {

bool Configured(const ChanRecord& chan)
{
    return chan.Controller != 0 && chan.Card != 0 && chan.Channel != 0;
}

// Sets or clears one input of the item's own controller image, as the
// controller would report it. Addresses outside the images change nothing.
void WriteOwnInput(PlantContext& form, const EquipRecord& eq, const ChanRecord& chan, bool on)
{
    if (!Configured(chan))
        return;
    // Records count from 1 and the images from 0: controller 3, card 2, channel 5 gives c = 2, d =
    // 1, e = 4.
    const int c = chan.Controller - 1;
    const int d = chan.Card - 1;
    const int e = chan.Channel - 1;
    if (eq.Subnet == 0) {
        if (!form.images.InputWords.Contains(c, d) || e < 0 || e >= static_cast<int>(form.settings.BitMasks.size()))
            return;
        const qint32 mask = form.settings.BitMasks[static_cast<size_t>(e)];
        qint32& word = form.images.InputWords(c, d);
        word = on ? (word | mask) : (word & ~mask);
    } else {
        // Boards of the second branch number their channels from the high bit down.
        if (!form.images.InputBytes2.Contains(c, d) || e < 0 || e > 7)
            return;
        // Channel 1 gives 0x80, channel 3 gives 0x20 and channel 8 gives 0x01.
        const quint8 mask = static_cast<quint8>(0x80 >> e);
        quint8& byte = form.images.InputBytes2(c, d);
        byte = on ? static_cast<quint8>(byte | mask) : static_cast<quint8>(byte & ~mask);
    }
}

}  // namespace

void SwitchEquip(PlantContext& form, int index, qint16 command, qint32 timeoutMs)
{
    Tables& t = form.tables;
    if (!t.IsEquipIndex(index) || static_cast<size_t>(index) >= t.EquipState.size())
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (command > 0) {
        // The pending marks are dropped before the repair test, so a start refused for repair
        // still cancels them but sets neither StartCommanded nor Countdown.
        st.StopFlag = 0;
        st.PosTarget = 0;
        st.PulseActive = 0;
        st.CmdFlag = 0;
        if (st.InRepair != 0)
            return;
        st.StartCommanded = 1;
        st.FailReported = 0;
        st.SensorTrip = 0;
        st.SensorTrip2 = 0;
        st.PosTimer = 0;
    } else {
        st.BellTimerOn = VbFalse;
        st.StartCommanded = 0;
        timeoutMs = std::max(timeoutMs, form.controllers.TimeOut_SwOffMin);
    }
    st.Countdown = timeoutMs;
    // Without row 0 there is no input that could report the machine back, so RunState is set here.
    if (!Configured(eq.Chan[0]))
        st.RunState = command;
}

void WriteEquipCommand(PlantContext& form, int index, quint8 command, qint32 timeoutMs)
{
    Tables& t = form.tables;
    if (!t.IsEquipIndex(index) || static_cast<size_t>(index) >= t.EquipState.size())
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (!Configured(eq.Chan[0])) {
        st.RunState = command;
        return;
    }
    // Both rows take the same level; WriteOwnInput skips a row without a complete address.
    WriteOwnInput(form, eq, eq.Chan[0], command != 0);
    WriteOwnInput(form, eq, eq.Chan[1], command != 0);
    st.Countdown = timeoutMs;
}

// Without outputs of its own the simulated plant starts with every output off.
void InitEquipRegOutputs(PlantContext&) {}
void InitEquipOutputs(PlantContext&) {}

void SendGroupCommand(PlantContext& form, int address)
{
    // The second byte counts the bytes after the command code: here 1, the address.
    form.SendFrame({224, 1, 0, 6, 2, address});
}

void OnPh(PlantContext& form, CStartPhase& phase, int /*index*/)
{
    if (!phase.Exist())
        return;
    for (int k = 0; k < 2; ++k)
        form.SendFrame({phase.Contr(), 3, 0, 4, 13, phase.Card(), phase.Chann(), 255});
}

}  // namespace granary
