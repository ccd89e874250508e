/*
 * Moves distribution pipes to a position and stops them. TubeSetPosition and TubeStop pick the way
 * the command travels from the picture type, the flags and the controller settings: a Modbus RTU
 * call, a request left for the Modbus ASCII master, a hex ASCII frame inside a controller frame, a
 * plain output, or a frame of the controllers' own protocol. The pipe number from TechNum goes
 * into the own-protocol frames and also selects the group record whose items fill the longer ones.
 * CommandFrame collects the fields, and its Ok() is asked where values are used outside the frame
 * itself.
 */
#include "commands/tube_commands.h"
#include "model/equip_index.h"

#include "commands/command_frames.h"
#include "commands/equip_access.h"
#include "commands/gate_commands.h"
#include "commands/output_write.h"
#include "plant/plant_context.h"
#include "fieldbus/modbus_gate_pipe_requests.h"
#include "link/controller_frame.h"
#include "link/hex_ascii_frame.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "fieldbus/field_bus_state.h"
#include "commands/command_layer.h"

#include <optional>
#include <vector>

namespace granary {

using namespace commands_detail;

namespace {

// Flags of a pipe position's record.
constexpr qint16 ReversiblePipe = 0x01;
constexpr qint16 PipeOfGates = 0x02;
constexpr qint16 GatewayModule = 0x08;  // positioned by a module behind the controller's ASCII gateway
constexpr qint16 SelfPositioning = 0x40;  // own positioning controller on the Modbus ASCII link

// A pipe position that has no run feedback: its drive is one plain output.
constexpr quint8 PositionWithoutRunFeedback = 69;

// ChanMask has one bit per channel row, bit k for Chan[k], so 0x07 asks for rows 0, 1 and 2.
constexpr qint32 PositionChannels = 0x07;  // drive, run feedback, position feedback
constexpr qint32 AllChannels = 0x1F;  // channels 0..4
// Row 2, the position feedback, is left out: a reversible pipe can be stopped without it, although
// a move asks for all five rows.
constexpr qint32 RevStopChannels = 0x1B;  // channels 0, 1, 3, 4: drives and run feedbacks

constexpr int Repeats = 2;
constexpr int MaxPipe = 24;
// Also the limit for the group size on this path, lower than the 24 of the other group moves.
constexpr int MaxGatewayPositions = 8;  // the module's frame has eight position slots
constexpr qint16 PipeAtPosition = 3;  // the scan saw a Modbus pipe standing at this position
constexpr int GatewayMoveFunction = 4;
constexpr int GatewayHaltFunction = 5;

// Modbus ASCII functions of the self-positioning pipe.
constexpr quint8 AsciiWritePosition = 6;
constexpr quint8 AsciiHalt = 5;
constexpr qint16 AsciiSendTimeThenPosition = 1;
constexpr qint16 AsciiSendFunctionOnly = 2;

// Modbus RTU pipe controllers, by the record's DataSource.
constexpr quint8 ModbusPlainController = 0;
constexpr quint8 ModbusStrongCoController = 1;
constexpr quint8 ModbusKvdvsController = 2;

// The pipe and position numbers of TechNum "pipe.position".
struct PipeNumbers
{
    std::optional<int> pipe;  // none when the text before the first "." is not a number
    std::optional<int> position;  // none without a "." or when the rest is not a number
};

// Gives no number when the text is not numeric, does not parse, or does not convert to a qint32.
// Callers must test the result before they use it.
std::optional<int> NumberOf(const QString& text)
{
    const QString part = TrimPlanText(text);
    if (!IsNumeric(part))
        return std::nullopt;
    const std::optional<double> value = ParseNumber(part);
    const std::optional<qint32> whole = value ? CLng(*value) : std::nullopt;
    if (!whole)
        return std::nullopt;
    return *whole;
}

// Splits at the first dot and converts each side on its own: "3.12" gives pipe 3 and position 12,
// "3" gives pipe 3 without a position, and "A.4" gives position 4 without a pipe.
PipeNumbers Numbers(const EquipRecord& eq)
{
    const QString tech = TrimPlanText(eq.TechNum);
    const qsizetype dot = tech.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return { NumberOf(tech), std::nullopt };
    return { NumberOf(tech.left(dot)), NumberOf(tech.mid(dot + 1)) };
}

bool InRange(const std::optional<int>& value, int low, int high)
{
    // A missing number counts as out of range, so callers may dereference the value once this
    // returns true.
    return value && *value >= low && *value <= high;
}

// Travel time in tenths of a second, as the frames carry it.
int Tenths(const EquipRecord& eq)
{
    // A TimeParam of 12 is sent as 120. The self-positioning pipe does not go through here,
    // because its time is sent as stored.
    return int(eq.TimeParam) * 10;
}

const EquipRecord& Item(const Tables& t, int index)
{
    // Does no check of its own; the index must have passed IsEquipIndex.
    return t.Equip[static_cast<size_t>(index)];
}

// The position items of the first `count` slots of pipe `pipe`. A slot
// without an item (positions not numbered 1..count without gaps) refuses the
// command: its frame would carry the record of slot 0.
bool GroupItems(
    const Tables& t, const char* command, int index, int pipe, int count, std::vector<const EquipRecord*>& items)
{
    // Pipes count from 1 and the table from 0. The caller must have limited the pipe to 1..MaxPipe
    // before this line.
    const TubeGroupRecord& group = t.TubeGroups[static_cast<size_t>(pipe - 1)];
    items.clear();
    for (int k = 0; k < count; ++k) {
        const int item = group.Positions[static_cast<size_t>(k)];
        if (!IsEquipIndex(t, item)) {
            LogRefused(command, index,
                QStringLiteral("position %1 of pipe %2 has no item (group of %3)").arg(k + 1).arg(pipe).arg(count));
            return false;
        }
        // Points into the equipment table and copies nothing, so the list is good only while that
        // table stays in place. Its order is the position order: items[0] is position 1.
        items.push_back(&Item(t, item));
    }
    return true;
}

int GroupCount(const Tables& t, int pipe)
{
    // Needs a pipe in 1..MaxPipe, as GroupItems does.
    return t.TubeGroups[static_cast<size_t>(pipe - 1)].Count;
}

// A frame of the controllers' own protocol, header up to the command byte.
CommandFrame IoFrame(const char* command, int index, int controller, int length, int io)
{
    // The length byte counts the bytes that follow the command byte, not the five header bytes
    // written here. Each caller works it out by hand from its own fields, so adding or removing a
    // field means changing that number too.
    CommandFrame frame(command, index);
    frame.Byte(controller, "Chan.Controller", 0)
        .Byte(length, "length")
        .Byte(0, "node")
        .Byte(static_cast<int>(FrameType::Io), "type")
        .Byte(io, "command");
    return frame;
}

// The hex ASCII request of a gateway module in the controller frame that carries it.
void SendGateway(
    PlantContext& plant, const char* command, int index, const EquipRecord& eq, int function, CommandFrame& data)
{
    // This frame is never sent. It serves to check that the card, which is the module's address on
    // this path, fits a byte before it is cast below.
    CommandFrame address(command, index);
    address.Byte(eq.Chan[0].Card, "Chan.Card", 0);
    if (!data.Ok() || !address.Ok())
        return;
    // Taken only after Ok(), so a field that did not fit cannot reach the module.
    const QByteArray bytes = data.Bytes();
    const QByteArray chars = BuildAsciiFrame(
        static_cast<quint8>(address.Values()[0]), static_cast<quint8>(function), static_cast<int>(bytes.size()), bytes);
    // Built before the carrier, because the carrier's length byte is the number of characters that
    // come out here, not the number of data bytes that go in.
    CommandFrame carrier(command, index);
    carrier.Byte(eq.Chan[0].Controller, "Chan.Controller", 0)
        .Byte(static_cast<int>(chars.size()), "length")
        .Byte(0, "node")
        .Byte(static_cast<int>(FrameType::Ext), "type")
        .Byte(ExtCommand::AsciiGateway, "command")
        .Raw(chars);
    carrier.Send(plant, Repeats);
}

void GatewaySetPosition(PlantContext& plant, int index, const EquipRecord& eq)
{
    constexpr const char* command = "TubeSetPosition";
    const Tables& t = plant.tables;
    // The card is the module's address here, and 0 is treated as none: the command ends without a
    // log line.
    if (eq.Chan[0].Card == 0)
        return;
    const PipeNumbers numbers = Numbers(eq);
    if (!InRange(numbers.pipe, 1, MaxPipe) || !InRange(numbers.position, 1, MaxGatewayPositions))
        return;
    const int count = GroupCount(t, *numbers.pipe);
    // A group of nine positions would not fit the eight slots, so nothing is sent for it.
    if (count < 1 || count > MaxGatewayPositions)
        return;
    std::vector<const EquipRecord*> items;
    if (!GroupItems(t, command, index, *numbers.pipe, count, items))
        return;
    // The position itself is not sent: the module knows the item by its own
    // position channel.
    CommandFrame data(command, index);
    data.Byte(1, "function")
        .Byte(eq.Chan[0].Channel, "Chan.Channel", 0)
        .Byte(eq.Chan[1].Channel, "Chan.Channel", 1)
        .Byte(eq.Chan[2].Channel, "Chan.Channel", 2)
        .Word(Tenths(eq), "TimeParam x 10")
        .Byte(0, "spare")
        .Byte(count, "positions");
    // Slots past the group are filled with 0 to keep the frame at its full size: a group of five
    // sends five channels and then three zeros.
    for (int k = 0; k < MaxGatewayPositions; ++k)
        data.Byte(k < count ? items[static_cast<size_t>(k)]->Chan[2].Channel : 0, "position Chan.Channel", 2);
    SendGateway(plant, command, index, eq, GatewayMoveFunction, data);
}

void OwnTubeMove(PlantContext& plant, int index, const EquipRecord& eq)
{
    const int c = eq.Chan[0].Controller;
    const PipeNumbers numbers = Numbers(eq);
    // The position number is not needed. Channel row 2 of the item tells the controller which
    // feedback to look for, so a TechNum without a dot is accepted as well.
    if (c < 1 || !numbers.pipe)
        return;
    // A pipe without run feedback repeats its drive address in the run feedback field. The field
    // cannot simply be dropped, since the frame has a fixed layout.
    const bool noRunFeedback = eq.PictureType == PositionWithoutRunFeedback;
    CommandFrame frame = IoFrame("TubeSetPosition", index, c, 13, TubeCommand::TubeMove);
    // The length of 13 is made up of the pipe number (1), three addresses of 3 bytes (9), the time
    // (2) and the flags (1).
    frame.Byte(*numbers.pipe, "pipe number")
        .Address(eq.Chan[0], 0)
        .Address(noRunFeedback ? eq.Chan[0] : eq.Chan[1], noRunFeedback ? 0 : 1)
        .Address(eq.Chan[2], 2)
        .Word(Tenths(eq), "TimeParam x 10")
        .Byte(eq.Chan[2].Flags, "Chan.Flags", 2);
    frame.Send(plant, Repeats);
}

void WriteDrive(PlantContext& plant, const EquipRecord& eq, int value)
{
    // Callers pass 255 to start the drive and 0 to stop it.
    const ChanRecord& drive = eq.Chan[0];
    WriteOutput(plant, drive.Controller, drive.Card, drive.Channel, value, 0);
}

// The pipe controller's position number stands in channel 0's flag word.
bool ModbusPosition(const EquipRecord& eq, const char* command, int index, quint8& position)
{
    const int p = eq.Chan[0].Flags;
    // Without this check the cast below would cut 300 down to 44 and send the pipe to a different
    // position. The output argument is written only on success.
    if (p < 0 || p > 0xFF) {
        LogRefused(command, index, QStringLiteral("row 0 Flags = %1 does not fit 0..255").arg(p));
        return false;
    }
    position = static_cast<quint8>(p);
    return true;
}

}  // namespace

// Tries the kinds of pipe one after another, and the first match takes the command. The order
// matters for records that match more than one test, so a new kind has to be placed with care. The
// group and coded variants repeat the index check themselves and can also be called directly.
void TubeSetPosition(PlantContext& plant, int index)
{
    constexpr const char* command = "TubeSetPosition";
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = Item(t, index);
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    // A DataSource above 2 does not enter this block, and the record goes on to the tests below.
    if (eq.PictureType == PictureKind::ModbusRotaryPipe && eq.DataSource <= ModbusKvdvsController) {
        quint8 p = 0;
        if (!ModbusPosition(eq, command, index, p))
            return;
        // Only the third kind looks at the run state first and sends nothing when the pipe already
        // stands at this position. The other two get the command each time.
        if (eq.DataSource == ModbusPlainController)
            MBTube_Pos(plant.commands.ModbusRtu, eq, p);
        else if (eq.DataSource == ModbusStrongCoController)
            MBTube_Pos_StrongCo(plant.commands.ModbusRtu, eq, p);
        else if (st.RunState != PipeAtPosition)
            MBTube_Pos_KVDVS(plant.commands.ModbusRtu, eq, p);
        return;
    }
    // Cancels the item's timed stop before the remaining checks, so it is cancelled even if one of
    // them then refuses the move. The Modbus rotary pipes have already returned and keep their
    // value.
    st.PulseActive = 0;
    if (eq.PictureType == PictureKind::CodedPipePosition)
        return TubeCodedSetPosition(plant, index);
    // The flags are tested in the order 0x01, 0x02, 0x40, 0x08. Flags of 0x42, for example, are
    // handled as a pipe of gates and never reach the self-positioning branch.
    if ((eq.Flags & ReversiblePipe) != 0)
        return TubeRevSetPosition(plant, index);
    if ((eq.Flags & PipeOfGates) != 0)
        return TubeGatesSetPosition(plant, index, TubeCommand::TubeGateMove);
    if ((eq.Flags & SelfPositioning) != 0) {
        // The master sends the travel time (ms for this kind of pipe, as
        // stored) with function 10 and then the position with function 6.
        CommandFrame fields(command, index);
        // Used only to check that both numbers fit a byte before the casts below; this frame is
        // not sent.
        fields.Byte(eq.Chan[0].Controller, "Chan.Controller", 0).Byte(eq.Chan[0].Card, "Chan.Card", 0);
        if (!fields.Ok())
            return;
        const auto time = static_cast<quint16>(eq.TimeParam);
        // There is one request record for moves and stops, so a new command overwrites what the
        // previous one left in it.
        ModbusAscGateRequest& request = plant.fieldBus.MbAscGate;
        request.Addr = static_cast<quint8>(eq.Chan[0].Controller);
        request.Func = AsciiWritePosition;
        request.Data = 1;
        // For this kind of pipe the card field holds the position to go to.
        request.Req1[0] = static_cast<quint8>(eq.Chan[0].Card);
        // Low byte first: a time of 5000 is 0x1388 and is stored as 0x88, 0x13.
        request.Req2[0] = static_cast<quint8>(time & 0xFF);
        request.Req2[1] = static_cast<quint8>(time >> 8);
        // Set last, when the address and data are in place, because it selects what the master
        // sends.
        request.State = AsciiSendTimeThenPosition;
        return;
    }
    const bool noRunFeedback = eq.PictureType == PositionWithoutRunFeedback;
    // A mask of 0x05 lacks the run feedback row and ends the command here. Pipes without run
    // feedback skip the test, since they are driven through row 0 alone.
    if (!noRunFeedback && (eq.ChanMask & PositionChannels) != PositionChannels)
        return;
    if ((eq.Flags & GatewayModule) != 0)
        return GatewaySetPosition(plant, index, eq);
    // With OPC enabled the move frame of the own protocol is not sent; the branch returns in
    // either case and writes an output only for a pipe without run feedback.
    if (t.Controllers.OPC_Enable) {
        if (noRunFeedback)
            WriteDrive(plant, eq, 255);
        return;
    }
    // A pipe with run feedback passes this line and gets the full move frame instead of a plain
    // output write.
    if (t.Controllers.NumControllers > 0 && noRunFeedback)
        return WriteDrive(plant, eq, 255);
    OwnTubeMove(plant, index, eq);
}

void TubeCodedSetPosition(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = Item(t, index);
    // Repeated from TubeSetPosition so that a direct call cancels the timed stop as well.
    t.EquipState[static_cast<size_t>(index)].PulseActive = 0;
    const int c = eq.Chan[0].Controller;
    const PipeNumbers numbers = Numbers(eq);
    if (c < 1 || !numbers.pipe)
        return;
    // The length of 16 is the pipe number (1), four addresses (12), the time (2) and the position
    // code (1). The target is given by that code, so the position part of TechNum is not needed.
    CommandFrame frame = IoFrame("TubeCodedSetPosition", index, c, 16, TubeCommand::TubeMove);
    frame.Byte(*numbers.pipe, "pipe number")
        .Address(eq.Chan[0], 0)
        .Address(eq.Chan[2], 2)
        .Address(eq.Chan[3], 3)
        .Address(eq.Chan[4], 4)
        .Word(Tenths(eq), "TimeParam x 10")
        .Byte(eq.PosInputCode, "position code");
    frame.Send(plant, Repeats);
}

// The common checks of a pipe position command that moves a whole pipe: the
// item exists (its timed stop is cancelled), all five channel rows are set, its
// TechNum names pipe and position 1..24, and the pipe's group has its first
// `count` positions without gaps. Nothing is sent when a check fails.
namespace {

struct GroupMove
{
    // Points into the equipment table, like the entries of items; the structure owns neither.
    const EquipRecord* eq = nullptr;
    int pipe = 0;
    int position = 0;
    int count = 0;
    std::vector<const EquipRecord*> items;
};

std::optional<GroupMove> PrepareGroupMove(Tables& t, const char* command, int index)
{
    if (!IsEquipIndex(t, index))
        return std::nullopt;
    GroupMove move;
    move.eq = &Item(t, index);
    // Done before the remaining checks, so a move that is refused further down has still cancelled
    // the timed stop.
    t.EquipState[static_cast<size_t>(index)].PulseActive = 0;
    if ((move.eq->ChanMask & AllChannels) != AllChannels)
        return std::nullopt;
    const PipeNumbers numbers = Numbers(*move.eq);
    if (!InRange(numbers.pipe, 1, MaxPipe) || !InRange(numbers.position, 1, MaxPipe))
        return std::nullopt;
    move.pipe = *numbers.pipe;
    move.position = *numbers.position;
    move.count = GroupCount(t, move.pipe);
    // The limit also keeps the computed frame lengths within a byte: 24 positions give 61 for the
    // reversible pipe and 89 for the pipe of gates.
    if (move.count < 1 || move.count > MaxPipe)
        return std::nullopt;
    if (!GroupItems(t, command, index, move.pipe, move.count, move.items))
        return std::nullopt;
    return move;
}

}  // namespace

void TubeRevSetPosition(PlantContext& plant, int index)
{
    constexpr const char* command = "TubeRevSetPosition";
    Tables& t = plant.tables;
    // A record without a controller is sorted out first, so no refusal is logged for its group.
    // The timed stop is still cancelled, as PrepareGroupMove would have done.
    if (IsEquipIndex(t, index) && Item(t, index).Chan[0].Controller < 1) {
        t.EquipState[static_cast<size_t>(index)].PulseActive = 0;
        return;
    }
    const std::optional<GroupMove> move = PrepareGroupMove(t, command, index);
    if (!move)
        return;
    const EquipRecord& eq = *move->eq;
    const int count = move->count;
    const std::vector<const EquipRecord*>& items = move->items;
    // The controller of a reversible pipe drives its own channels: no
    // controller numbers in this frame.
    CommandFrame frame = IoFrame(command, index, eq.Chan[0].Controller, 13 + 2 * count, TubeCommand::TubeRevMove);
    // The fixed part is three single bytes, four card and channel pairs (8) and the time (2), 13
    // in all. Each position adds one pair, so a group of six has length 25.
    frame.Byte(move->pipe, "pipe number")
        .Byte(count, "positions")
        .Byte(move->position, "position")
        .CardChannel(eq.Chan[0], 0)
        .CardChannel(eq.Chan[1], 1)
        .CardChannel(eq.Chan[3], 3)
        .CardChannel(eq.Chan[4], 4)
        .Word(Tenths(eq), "TimeParam x 10");
    // Written in position order, because the pairs carry no number of their own: the third pair is
    // position 3.
    for (const EquipRecord* item : items)
        frame.CardChannel(item->Chan[2], 2);
    frame.Send(plant, Repeats);
}

// The command byte comes from the caller, while the layout of the frame stays the same;
// TubeSetPosition passes TubeGateMove.
void TubeGatesSetPosition(PlantContext& plant, int index, quint8 command)
{
    constexpr const char* name = "TubeGatesSetPosition";
    Tables& t = plant.tables;
    const std::optional<GroupMove> move = PrepareGroupMove(t, name, index);
    if (!move)
        return;
    const EquipRecord& eq = *move->eq;
    const int pipe = move->pipe;
    const int position = move->position;
    const int count = move->count;
    const std::vector<const EquipRecord*>& items = move->items;
    const int c = eq.Chan[0].Controller;
    // 17 covers three single bytes, the time (2) and four full addresses (12). Each position adds
    // a full address, so a group of four has length 29.
    CommandFrame frame = IoFrame(name, index, c, 17 + 3 * count, command);
    frame.Byte(pipe, "pipe number")
        .Byte(count, "positions")
        .Byte(position, "position")
        .Word(Tenths(eq), "TimeParam x 10")
        .Address(eq.Chan[0], 0)
        .Address(eq.Chan[1], 1)
        .Address(eq.Chan[3], 3)
        .Address(eq.Chan[4], 4);
    for (const EquipRecord* item : items)
        frame.Address(item->Chan[2], 2);
    // Checked before the extra gates below are touched, so they do not move when the pipe's own
    // frame cannot go out. Without a controller no frame is due, and its state does not hold the
    // gates back.
    if (c >= 1 && !frame.Ok())
        return;

    if (plant.settings.Site.HasTripperCars()) {
        // That plant's gate systems 2 and 3 feed a gate of their own for every
        // outlet but the ones that bypass it.
        auto moveGate = [&](int gate, bool close) {
            if (!IsEquipIndex(t, gate))
                return;
            // The travel time is that of the gate's own record, not that of the pipe.
            const int time = Tenths(Item(t, gate));
            close ? GateClose(plant, gate, time, GateMoveCode::Move) : GateOpen(plant, gate, time, GateMoveCode::Move);
        };
        // Each call settles the gate one way or the other: on pipe 3, position 6 closes item 252
        // and position 5 opens it.
        if (pipe == 2)
            moveGate(260, position == 9);
        else if (pipe == 3)
            moveGate(252, position == 6 || position == 7);
    }
    // Tested this late on purpose of order: a pipe without a controller of its own still has its
    // extra gate moved above.
    if (c < 1)
        return;
    frame.Send(plant, Repeats);
}

// Follows the same kinds as TubeSetPosition but has no branch for a pipe of gates. Such an item
// takes the general halt frame at the end, unless another test claims it first.
void TubeStop(PlantContext& plant, int index)
{
    constexpr const char* command = "TubeStop";
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = Item(t, index);
    if (eq.PictureType == PictureKind::ModbusRotaryPipe) {
        // Position 0 stops every kind of pipe controller on the bus.
        MBTube_Pos(plant.commands.ModbusRtu, eq, 0);
        return;
    }
    const int c = eq.Chan[0].Controller;
    // Comes after the Modbus rotary pipe, which is therefore stopped whatever its controller field
    // holds.
    if (c == 0)
        return;
    if (eq.PictureType == PictureKind::CodedPipePosition)
        return TubeCodedStop(plant, index);
    if ((eq.Flags & ReversiblePipe) != 0)
        return TubeRevStop(plant, index);
    const bool noRunFeedback = eq.PictureType == PositionWithoutRunFeedback;
    if (!noRunFeedback && (eq.ChanMask & PositionChannels) != PositionChannels)
        return;
    // Writes 0 to the same drive output that TubeSetPosition set to 255, for both the OPC case and
    // the case with controllers configured.
    if (noRunFeedback && (t.Controllers.OPC_Enable || t.Controllers.NumControllers > 0))
        return WriteDrive(plant, eq, 0);
    if ((eq.Flags & GatewayModule) != 0) {
        // A halt names just the drive and run feedback channels; the time and the position slots
        // of the move are not part of it.
        CommandFrame data(command, index);
        data.Byte(1, "function")
            .Byte(eq.Chan[0].Channel, "Chan.Channel", 0)
            .Byte(eq.Chan[1].Channel, "Chan.Channel", 1);
        SendGateway(plant, command, index, eq, GatewayHaltFunction, data);
        return;
    }
    if ((eq.Flags & SelfPositioning) != 0) {
        CommandFrame fields(command, index);
        // Rejects a controller number that does not fit a byte, so the cast below cannot change
        // it.
        if (!fields.Byte(c, "Chan.Controller", 0).Ok())
            return;
        ModbusAscGateRequest& request = plant.fieldBus.MbAscGate;
        request.Addr = static_cast<quint8>(c);
        request.Func = AsciiHalt;
        request.Data = 0;
        // Only the function is sent in this state, so the data bytes of an earlier move may stay
        // in the request.
        request.State = AsciiSendFunctionOnly;
        return;
    }
    const PipeNumbers numbers = Numbers(eq);
    if (!numbers.pipe)
        return;
    // The length of 12 is the pipe number (1), three addresses (9) and the time (2).
    CommandFrame frame = IoFrame(command, index, c, 12, TubeCommand::TubeHalt);
    frame.Byte(*numbers.pipe, "pipe number")
        .Address(eq.Chan[0], 0)
        .Address(eq.Chan[1], 1)
        .Address(eq.Chan[2], 2)
        .Word(Tenths(eq), "TimeParam x 10");
    frame.Send(plant, Repeats);
}

void TubeCodedStop(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = Item(t, index);
    const int c = eq.Chan[0].Controller;
    const PipeNumbers numbers = Numbers(eq);
    if (c < 1 || !numbers.pipe)
        return;
    // Has the same command byte and fields as the halt frame in TubeStop, plus a closing byte of 1
    // that marks the coded pipe. That byte makes the length 13 instead of 12.
    CommandFrame frame = IoFrame("TubeCodedStop", index, c, 13, TubeCommand::TubeHalt);
    frame.Byte(*numbers.pipe, "pipe number")
        .Address(eq.Chan[0], 0)
        .Address(eq.Chan[1], 1)
        .Address(eq.Chan[2], 2)
        .Word(Tenths(eq), "TimeParam x 10")
        .Byte(1, "coded");
    frame.Send(plant, Repeats);
}

void TubeRevStop(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = Item(t, index);
    // A mask of 0x1B or 0x1F passes, while 0x0F fails because row 4 is missing.
    if ((eq.ChanMask & RevStopChannels) != RevStopChannels)
        return;
    const PipeNumbers numbers = Numbers(eq);
    const int c = eq.Chan[0].Controller;
    // The pipe must be in range because GroupCount uses it as a table index. The position is only
    // sent along, so it is enough that there is one.
    if (!InRange(numbers.pipe, 1, MaxPipe) || !numbers.position || c < 1)
        return;
    // The same 13 bytes that open the move frame, without the list of positions. The group's items
    // are not looked up, so a gap in the numbering does not keep the pipe from being stopped.
    CommandFrame frame = IoFrame("TubeRevStop", index, c, 13, TubeCommand::TubeRevHalt);
    frame.Byte(*numbers.pipe, "pipe number")
        .Byte(GroupCount(t, *numbers.pipe), "positions")
        .Byte(*numbers.position, "position")
        .CardChannel(eq.Chan[0], 0)
        .CardChannel(eq.Chan[1], 1)
        .CardChannel(eq.Chan[3], 3)
        .CardChannel(eq.Chan[4], 4)
        .Word(Tenths(eq), "TimeParam x 10");
    frame.Send(plant, Repeats);
}

}  // namespace granary
