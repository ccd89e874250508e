/*
 * Turns bytes of the input image into sensor states and machine codes. LetAddr takes an address
 * from the exchange buffers and keeps it only within the controller table's limits; evaluation
 * then reads the image through InputByte. CSens_Binary carries its state and delay from call to
 * call, so its DetStat has to run once per scan tick. CSens_BinaryComb::status and
 * CMachine::DetStat work their result out afresh and store nothing.
 */
#include "commands/binary_sensors.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/element_modes.h"
#include "model/controller_record.h"
#include "model/equip_kinds.h"
#include "model/images.h"
#include "model/tables.h"

#include <algorithm>
#include <limits>

namespace granary {

namespace {

constexpr int MaxController = 31;

// Numbers count from 1, so a zero in any of the three fields is refused; InputByte relies on this
// when it subtracts 1 from each.
bool ValidAddress(int controller, int card, int channel, const ControllerTable& controllers)
{
    return controller >= 1 && controller <= MaxController && card >= 1 && card <= controllers.MaxNumSlots
        && channel >= 1 && channel <= controllers.MaxNumChannInSlot;
}

quint8 InputByte(const Images& images, int controller, int card, int channel)
{
    return images.InputBits.At(controller - 1, card - 1, channel - 1);
}

}  // namespace

void CSens_Binary::LetAddr(const SensorAddrBuffers& buffers, const ControllerTable& controllers)
{
    addrValid_ = false;
    const ChanRecord& buffer = buffers.SensAddrBuffer;
    if (!ValidAddress(buffer.Controller, buffer.Card, buffer.Channel, controllers))
        return;
    addr_ = buffer;
    addrValid_ = true;
}

void CSens_Binary::DetStat(const Images& images, qint32 cycleTimeMs)
{
    bool expired = false;
    // While the delay runs the input is not read, so a short return to 1 goes unnoticed. If the
    // input is back at 1 when the delay ends, the state stays 1 and News() gives false.
    if (delayActive_) {
        CountDown(delayLeft_, cycleTimeMs);
        if (delayLeft_ > 0)
            return;
        delayActive_ = false;
        expired = true;
    }
    quint8 raw = InputByte(images, addr_.Controller, addr_.Card, addr_.Channel) == 1 ? 1 : 0;
    if (norm0_)
        raw ^= 1;
    // Just one case passes on to the delay: raw 0 against state 1, with a delay of at least 1
    // second and none just ended. Without the expired test the same fall would start the delay
    // again and the state would never drop.
    if (expired || raw == 1 || stateCode_ == 0 || reactionTime1_ < 1) {
        stateCode_ = raw;
        news_ = raw != prevState_;
        prevState_ = raw;
        return;
    }
    // The input fell while the state is 1: the state holds for the delay.
    delayActive_ = true;
    // 3 seconds give 3000; the product is 64-bit because 2147484 seconds already exceed 32 bits in
    // milliseconds and are capped at 2147483647.
    const qint64 ms = qint64(reactionTime1_) * 1000;
    delayLeft_ = static_cast<qint32>(std::min<qint64>(ms, std::numeric_limits<qint32>::max()));
}

QString CSens_BinaryComb::Message(int i) const
{
    return InCodes(i) ? messages_[static_cast<size_t>(i)] : QString();
}

void CSens_BinaryComb::SetMessage(int i, const QString& message)
{
    if (InCodes(i))
        messages_[static_cast<size_t>(i)] = message;
}

void CSens_BinaryComb::LetAddr(int i, const SensorAddrBuffers& buffers, const ControllerTable& controllers)
{
    if (!InInputs(i))
        return;
    addrValid_[static_cast<size_t>(i)] = false;
    const ByteAddrRecord& buffer = buffers.SensByteAddrBuffer;
    if (!ValidAddress(buffer.Controller, buffer.Card, buffer.Channel, controllers))
        return;
    addr_[static_cast<size_t>(i)] = buffer;
    addrValid_[static_cast<size_t>(i)] = true;
}

void CSens_BinaryComb::GetAddr(int i, SensorAddrBuffers& buffers) const
{
    if (InInputs(i))
        buffers.SensByteAddrBuffer = addr_[static_cast<size_t>(i)];
}

bool CSens_BinaryComb::AddrValid(int i) const
{
    return InInputs(i) && addrValid_[static_cast<size_t>(i)];
}

qint32 CSens_BinaryComb::ReactionTime1(int i) const
{
    return InCodes(i) ? reactionTime1_[static_cast<size_t>(i)] : 0;
}

void CSens_BinaryComb::SetReactionTime1(int i, qint32 value)
{
    if (InCodes(i))
        reactionTime1_[static_cast<size_t>(i)] = value;
}

qint32 CSens_BinaryComb::ReactionTime2(int i) const
{
    return InCodes(i) ? reactionTime2_[static_cast<size_t>(i)] : 0;
}

void CSens_BinaryComb::SetReactionTime2(int i, qint32 value)
{
    if (InCodes(i))
        reactionTime2_[static_cast<size_t>(i)] = value;
}

qint16 CSens_BinaryComb::Flags(int i) const
{
    return InCodes(i) ? flags_[static_cast<size_t>(i)] : 0;
}

void CSens_BinaryComb::SetFlags(int i, qint16 flags)
{
    if (InCodes(i))
        flags_[static_cast<size_t>(i)] = flags;
}

bool CSens_BinaryComb::Repair(int i) const
{
    return InCodes(i) && repair_[static_cast<size_t>(i)];
}

void CSens_BinaryComb::SetRepair(int i, bool repair)
{
    if (InCodes(i))
        repair_[static_cast<size_t>(i)] = repair;
}

// With inputs 0 and 2 on, the code is 5 when Dimension is 3 and 1 otherwise, as input 0 is then
// not read. The result stays within 0..7, the range InCodes accepts.
quint8 CSens_BinaryComb::status(const Images& images) const
{
    auto on = [&](int i) {
        const ByteAddrRecord& a = addr_[static_cast<size_t>(i)];
        return InputByte(images, a.Controller, a.Card, a.Channel) != 0;
    };
    quint8 code = 0;
    if (on(2))
        code |= 1;
    if (on(1))
        code |= 2;
    if (dimension_ == 3 && on(0))
        code |= 4;
    return code;
}

qint16 CMachine::DetStat(const Tables& tables, int indxMachine) const
{
    if (!IsEquipIndex(tables, indxMachine))
        return 0;
    const EquipRecord& eq = tables.Equip[static_cast<size_t>(indxMachine)];
    const ChanRecord& chan = eq.Chan[0];
    if (eq.Mode != ElementMode::Machine || chan.Controller == 0 || chan.Card == 0 || chan.Channel == 0)
        return 0;
    // PictureType itself is the code, but only for kinds whose traits set statusInput.
    return KindTraits(eq.PictureType).statusInput ? eq.PictureType : 0;
}

}  // namespace granary
