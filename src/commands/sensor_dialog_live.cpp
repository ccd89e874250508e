/*
 * Connects the working copy of the selected slot to the controllers. Key, button and timer
 * handlers turn that copy into frames or forced bits, and the answers come back through the shared
 * exchange as flags and box texts. The status tick consumes the flags, updates the view and moves
 * reloaded times into the copy. Sending a parameter request locks the two time boxes and records
 * item, slot and typed times in the exchange. Addresses are checked for byte range before a frame
 * is built from them.
 */
#include "commands/sensor_dialog.h"

#include "commands/command_layer.h"
#include "commands/demo_inputs.h"
#include "interlocks/sensor_input.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/start_permission.h"
#include "link/checksums.h"
#include "link/controller_link.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <span>
#include <vector>

// The dialog's work with the controllers and the inputs: the parameter read
// and write of a period-measuring sensor, the live tick and the test forcing.
namespace granary {

namespace {

// Frames of the sensor tables (type 2) and of the status requests (type 4).
constexpr int SensorFrameType = 2;
constexpr int ReadSensorParams = 10;
constexpr int WriteSensorParams = 8;
constexpr int StatusFrameType = 4;
constexpr int PeriodRequest = 65;

// The largest debounce the write frame carries (two bytes).
constexpr qint32 MaxDebounce = 0xFFFF;

// Equals Qt::Key_D, which Qt reports for the D key whatever the Shift state.
constexpr int QtKeyD = 0x44;

// Addresses are held wider than a byte but travel as single bytes; 256 would go out as 0 and name
// a different controller, card or channel, so callers give up instead.
bool IsByte(int v)
{
    return v >= 0 && v <= 255;
}

void Show(SensorControl& c, bool visible)
{
    c.Visible = visible;
}

}  // namespace

// Empty both when the text does not parse and when CLng yields no value, so callers need just one
// test. Halves go to even: 2.5 gives 2 and 3.5 gives 4.
std::optional<qint32> SensorTimeBoxValue(const QString& text)
{
    const std::optional<double> n = ParseNumber(text);
    return n ? CLng(*n) : std::nullopt;
}

// The pointer refers to a member of the link object, so it must not be used after the link is
// gone.
SensorDialogExchange* LinkSensorExchange(PlantContext& plant)
{
    return plant.link ? &plant.link->SensorDialog : nullptr;
}

// Asks the controller for the slot's parameters and arms the exchange for a Check answer. The
// working copy stays unchanged here; the typed times are parked in the exchange beside the item
// and slot they belong to.
void SensorDialogLogic::cmdSave_Click()
{
    const ChanRecord& a = copy_.Addr[0];
    if (!IsByte(a.Controller) || !IsByte(a.Card) || !IsByte(a.Channel))
        return;
    // Both times are checked before anything goes out, so a refused text
    // leaves no request armed that an answer could then complete.
    const std::optional<qint32> chatter = SensorTimeBoxValue(exchange_.txtChatter.Text);
    const std::optional<qint32> noOperation = SensorTimeBoxValue(exchange_.txtNooperation.Text);
    if (!chatter || !noOperation)
        return;
    // The second element, 2, matches the two bytes after the command: card and channel.
    // ParameterWrite has 16 there for its 16 data bytes.
    plant_.SendFrame({ a.Controller, 2, 0, SensorFrameType, ReadSensorParams, a.Card, a.Channel });
    for (TextBoxState* box : { &exchange_.txtChatter, &exchange_.txtNooperation }) {
        box->Enabled = false;
        box->BackColor = SensorAwaitingController;
    }
    exchange_.SensorEditEquip = static_cast<qint16>(equip_);
    exchange_.SensorEditSlot = static_cast<qint16>(slot_);
    exchange_.SensorEditChatter = *chatter;
    exchange_.SensorEditNoOp = *noOperation;
    exchange_.Expect(SensorRequest::Check, static_cast<quint8>(a.Controller));
}

// Dismisses the message that the status tick shows after a failed check and gives back the boxes
// locked by cmdSave_Click or ParameterWrite.
void SensorDialogLogic::labSend_Click()
{
    Show(view_.labSend, false);
    for (TextBoxState* box : { &exchange_.txtChatter, &exchange_.txtNooperation }) {
        box->Enabled = true;
        box->BackColor = VbWhite;
    }
}

// Works only in work mode and for kind 4. It unlocks the time boxes and the write button and
// replaces cmdSave as a whole, so its colour falls back to the control's own.
void SensorDialogLogic::Form_KeyDown(int key, bool ctrl)
{
    if (!plant_.settings.WorkMode || kind_ != 4 || !ctrl || key != QtKeyD)
        return;
    view_.cmdDebug_Put.Enabled = true;
    exchange_.txtChatter.Enabled = true;
    exchange_.txtNooperation.Enabled = true;
    view_.cmdSave = { true, true, SensorReadCaption };
}

// Reads through the working copy, so unsaved edits of address or source already count. The row
// indexes Addr unchecked and must be a valid one.
std::optional<int> SensorDialogLogic::InputValue(int row) const
{
    if (!IsEquipIndex(plant_.tables, equip_))
        return std::nullopt;
    return ReadSensorInput(plant_, plant_.tables.Equip[size_t(equip_)], copy_, copy_.Addr[size_t(row)]);
}

void SensorDialogLogic::ShowInput(int row, int value, bool colour)
{
    SensorControl& label = view_.labStat[size_t(row)];
    label.Text = QString::number(value);
    if (!colour)
        return;
    // With NormLow set, 0 is normal and 1 is a trip; without it, 1 is normal and 0 is a trip.
    const bool normZero = copy_.Flags[0] & SensorFlag::NormLow;
    const bool norm = normZero ? value <= 0 : value > 0;
    label.BackColor = norm ? SensorInputNorm : SensorInputTrip;
}

void SensorDialogLogic::timSensStat_Timer()
{
    SensorDialogExchange& x = exchange_;
    switch (kind_) {
    case 1:
        if (IsEquipIndex(plant_.tables, equip_))
            view_.labTimer.Text = QString::number(plant_.sensorReactions.Item(equip_).Countdown[size_t(slot_)]);
        if (const std::optional<int> v = InputValue(0))
            ShowInput(0, *v, true);
        return;
    case 2:
    case 3: {
        // Kinds 2 and 3 have as many inputs as their number, and their bits only mean something
        // together, so the rows get a neutral colour instead of norm or trip. The first unreadable
        // input ends the loop, and later rows keep their old text.
        view_.labStat[0].BackColor = SensorCombinedInput;
        for (int row = 0; row < kind_; ++row) {
            const std::optional<int> v = InputValue(row);
            if (!v)
                break;
            ShowInput(row, *v, false);
        }
        return;
    }
    case 4: {
        // The flag is cleared as it is consumed, so a message the operator has dismissed does not
        // return on the next tick.
        if (x.SensorCheckFailed) {
            x.SensorCheckFailed = false;
            view_.labSend.Text = QStringLiteral("НА КОНТР.№") + QString::number(copy_.Addr[0].Controller)
                + QStringLiteral(" НЕ ЗАГРУЖЕНА ТАБЛИЦА ДЛЯ ДАТЧИКА!");
            view_.labSend.Visible = true;
        }
        // Runs before the address check below, so the times are taken over even if the address is
        // unusable. Both are stored or neither; the flag drops in either case, so unreadable text
        // is not tried again.
        if (x.SensorEditReload) {
            const std::optional<qint32> noOperation = SensorTimeBoxValue(x.txtNooperation.Text);
            const std::optional<qint32> chatter = SensorTimeBoxValue(x.txtChatter.Text);
            if (noOperation && chatter) {
                copy_.NoOperationTime = *noOperation;
                copy_.ChatterTime = *chatter;
            }
            x.SensorEditReload = false;
        }
        const ChanRecord& a = copy_.Addr[0];
        if (!IsByte(a.Controller) || !IsByte(a.Card) || !IsByte(a.Channel)
            || CheckSensorAddr(plant_.tables.Controllers, a.Controller, a.Card, a.Channel, copy_.Source) < 0)
            return;
        // Sent on each tick that gets this far. The answer is shown by whichever tick finds
        // SensorStatReady set, so the tick does not wait for it.
        plant_.SendFrame({ a.Controller, 2, 0, StatusFrameType, PeriodRequest, a.Card, a.Channel });
        if (x.SensorStatReady) {
            view_.labBigPeriod.Visible = (x.SensorStatFlags & 0x03) != 0 && x.SensorStatPeriod != 0;
            // The period comes in 10 ms units; a full 32-bit count times ten needs 64 bits.
            view_.txtFlPeriod.Text
                = x.SensorStatPeriod == 0 ? SensorOverNormText : QString::number(qint64(x.SensorStatPeriod) * 10);
            x.SensorStatReady = false;
        }
        if (const std::optional<int> v = InputValue(0))
            ShowInput(0, *v, true);
        x.SensorEditReload = false;
        return;
    }
    default:
        x.SensorEditReload = false;
        return;
    }
}

// Ends the loading phase; from here on Loading() reports false.
void SensorDialogLogic::timStart_Timer()
{
    loadingGuard_ = false;
}

// Writes one bit at the address of the given row, passing the item's subnet along. An address
// outside the byte range or an unknown item leaves everything unchanged.
void SensorDialogLogic::Force(int row, int value)
{
    const ChanRecord& a = copy_.Addr[size_t(row)];
    if (!IsByte(a.Controller) || !IsByte(a.Card) || !IsByte(a.Channel) || !IsEquipIndex(plant_.tables, equip_))
        return;
    SetOutputBit(plant_, a.Controller, a.Card, a.Channel, value, plant_.tables.Equip[size_t(equip_)].Subnet);
}

// Puts the first input into its normal state, the opposite of the trip value used by
// cmdDebug_Put_Click. The data source picks the write routine; other sources write nothing.
void SensorDialogLogic::cmdDebug1_Click()
{
    const bool normZero = copy_.Flags[0] & SensorFlag::NormLow;
    const int norm = normZero ? 0 : 1;
    const ChanRecord& a = copy_.Addr[0];
    CommandLayer& layer = plant_.commands;
    switch (copy_.Source) {
    case 0:
        layer.SaveDebugChannels = true;
        Force(0, norm);
        break;
    case 3:
        layer.SaveDebugChannels = true;
        SetRegisterBits(plant_, a.Controller, a.Card, a.Channel, norm);
        break;
    case 2:
        layer.SaveDebugChannels = true;
        SetRegisterBitsWide(plant_, a.Controller, a.Card, a.Channel, norm);
        break;
    default:
        break;
    }
    // Cleared on every path, since the flag lives in the shared command layer and would otherwise
    // carry over to later commands.
    layer.SaveDebugChannels = false;
}

// Branches on the kind in the working copy. Kind 1 is forced to its trip value, while kinds 2 and
// 3 are set to the state number chosen in the view.
void SensorDialogLogic::cmdDebug_Put_Click()
{
    const bool normZero = copy_.Flags[0] & SensorFlag::NormLow;
    const int trip = normZero ? 1 : 0;
    const ChanRecord& a = copy_.Addr[0];
    CommandLayer& layer = plant_.commands;
    switch (copy_.Kind) {
    case 1:
        Show(view_.txtFlPeriod, false);
        Show(view_.labFlPer, false);
        switch (copy_.Source) {
        case 0:
            layer.SaveDebugChannels = true;
            Force(0, trip);
            break;
        case 3:
            layer.SaveDebugChannels = true;
            SetRegisterBits(plant_, a.Controller, a.Card, a.Channel, trip);
            break;
        case 2:
            layer.SaveDebugChannels = true;
            SetRegisterBitsWide(plant_, a.Controller, a.Card, a.Channel, trip);
            break;
        default:
            break;
        }
        break;
    case 2: {
        Show(view_.txtFlPeriod, false);
        Show(view_.labFlPer, false);
        const int s = view_.StateValue;
        layer.SaveDebugChannels = true;
        if (s >= 0 && s <= 3) {
            // The first row takes the high bit: state 2 gives 1, 0. A state outside 0 to 3 writes
            // no input.
            Force(0, (s >> 1) & 1);
            Force(1, s & 1);
        }
        break;
    }
    case 3: {
        const int s = view_.StateValue;
        if (s >= 0 && s <= 7) {
            // Same order with three bits: state 6 gives 1, 1, 0 and state 5 gives 1, 0, 1.
            Force(0, (s >> 2) & 1);
            Force(1, (s >> 1) & 1);
            Force(2, s & 1);
        }
        break;
    }
    case 4:
        // One button has two roles for kind 4: in work mode it writes the parameters to the
        // controller, otherwise it forces the input to trip.
        if (plant_.settings.WorkMode)
            ParameterWrite();
        else
            Force(0, trip);
        break;
    default:
        break;
    }
    // A forcing shares its inputs with the other stations once; whatever it
    // wrote, the next manual command starts without the request.
    layer.SaveDebugChannels = false;
}

// Sends both times to the controller and arms the exchange for the Write answer. All checks come
// first, so a refused value leaves the boxes and any pending request as they were.
void SensorDialogLogic::ParameterWrite()
{
    const std::optional<qint32> chatter = SensorTimeBoxValue(exchange_.txtChatter.Text);
    const std::optional<qint32> noOperation = SensorTimeBoxValue(exchange_.txtNooperation.Text);
    // The frame carries two bytes of debounce while the acknowledgement
    // stores the whole value: a larger one would leave the table and the
    // controller disagreeing.
    if (!chatter || !noOperation || *chatter < 0 || *chatter > MaxDebounce)
        return;
    const ChanRecord& a = copy_.Addr[0];
    if (!IsByte(a.Controller) || !IsByte(a.Card) || !IsByte(a.Channel))
        return;
    const quint32 d = quint32(*chatter);
    const quint32 p = quint32(*noOperation);
    QByteArray data;
    data.append(char(equip_ & 0xFF)).append(char((equip_ >> 8) & 0xFF));
    data.append(char(a.Controller)).append(char(a.Card)).append(char(a.Channel));
    data.append(char(4)).append(char(1)).append(char(0)).append(char(1));
    // Multi-byte values go low byte first: a debounce of 300 (0x012C) becomes 2C 01, and a period
    // of 70000 (0x00011170) becomes 70 11 01 00.
    data.append(char(d & 0xFF)).append(char((d >> 8) & 0xFF));
    for (int k = 0; k < 4; ++k)
        data.append(char((p >> (8 * k)) & 0xFF));
    // Must come last: 15 bytes are in place, so the first argument is 14, and the checksum becomes
    // the sixteenth byte.
    data.append(char(ComputeCrc8(int(data.size()) - 1, data)));
    std::vector<int> frame { a.Controller, 16, 0, SensorFrameType, WriteSensorParams };
    // The cast keeps bytes above 127 positive where char is signed; 200 would otherwise enter the
    // frame as -56.
    for (char c : data)
        frame.push_back(quint8(c));
    if (plant_.sendFrame)
        plant_.sendFrame(std::span<const int>(frame));
    exchange_.SensorEditEquip = static_cast<qint16>(equip_);
    exchange_.SensorEditSlot = static_cast<qint16>(slot_);
    exchange_.SensorEditChatter = *chatter;
    exchange_.SensorEditNoOp = *noOperation;
    exchange_.Expect(SensorRequest::Write, static_cast<quint8>(a.Controller));
    for (TextBoxState* box : { &exchange_.txtChatter, &exchange_.txtNooperation }) {
        box->Enabled = false;
        box->BackColor = SensorAwaitingController;
    }
}

}  // namespace granary
