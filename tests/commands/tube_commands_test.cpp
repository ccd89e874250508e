// Rotary pipe positioning and stop on each pipe kind and transport, the group
// frames and their refusals.
#include "command_plant.h"
#include "commands/tube_commands.h"
#include "link/hex_ascii_frame.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace granary::test {
namespace {

// Checks which bytes leave the plant when a rotary pipe is sent to a position or stopped.
// TubeSetPosition and TubeStop choose the command from the item's PictureType, Flags and
// DataSource and from the controller settings, and the result ends in one of three places: the
// frames listed by Sent(), the Modbus RTU queue or the Modbus ASCII request. The tests set these
// fields on the item Pos or build a whole pipe with Group, then compare byte sequences. Pipe
// frames are expected twice, and a value that does not fit its field leads to no frame.
constexpr int Pos = 10;  // the commanded position item
constexpr quint8 NoRunFeedback = 69;

QByteArray WireOf(const std::vector<int>& values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return WithChecksums(bytes);
}

class TubeCommands : public ::testing::Test, public CommandPlant
{
protected:
    TubeCommands()
    {
        // Ordinary position 3.2: drive, run feedback, position feedback.
        EquipRecord& eq = AddItem(Pos, 6, 10);
        eq.TechNum = QStringLiteral("3.2").leftJustified(16);
        // Channels 0, 1 and 2 are in use, 1 + 2 + 4 = 7. In the channel records below, the fields
        // are flag word, controller, card and channel.
        eq.ChanMask = 7;
        eq.TimeParam = 40;
        eq.Chan[0] = { 0, 5, 1, 1 };
        eq.Chan[1] = { 0, 5, 2, 1 };
        eq.Chan[2] = { 1, 5, 3, 2 };
        tables.Controllers.NumControllers = 0;
    }
    EquipRecord& Item(int index = Pos) { return tables.Equip[static_cast<size_t>(index)]; }

    // Pipe `pipe` with positions 1..count on items first .. first + count - 1,
    // each with its position input on card 6, channel k.
    void Group(int pipe, int count, int first, qint16 flags, qint32 mask)
    {
        TubeGroupRecord& group = tables.TubeGroups[static_cast<size_t>(pipe - 1)];
        group.Count = static_cast<qint16>(count);
        for (int k = 1; k <= count; ++k) {
            const int index = first + k - 1;
            EquipRecord& eq = AddItem(index, 6, 10);
            eq.TechNum = QStringLiteral("%1.%2").arg(pipe).arg(k).leftJustified(16);
            eq.Flags = flags;
            eq.ChanMask = mask;
            eq.TimeParam = 40;
            eq.Chan[0] = { 0, 5, 1, 1 };
            eq.Chan[1] = { 0, 5, 1, 2 };
            // Card and channel both equal k, so position k adds the pair k, k to a reversible
            // pipe's frame and the triple 6, k, k to a gates frame.
            eq.Chan[2] = { 0, 6, static_cast<qint16>(k), static_cast<qint16>(k) };
            eq.Chan[3] = { 0, 5, 1, 3 };
            eq.Chan[4] = { 0, 5, 1, 4 };
            group.Positions[static_cast<size_t>(k - 1)] = static_cast<qint16>(index);
        }
    }
};

TEST_F(TubeCommands, OrdinaryPositionMovesWithItsOwnFrameTwice)
{
    State(Pos).PulseActive = -1;
    TubeSetPosition(ctx, Pos);
    // 40 s = 400 tenths = 0x0190; the last byte is channel 2's flag word.
    const QByteArray move = Wire({ 5, 13, 0, 4, 16, 3, 5, 1, 1, 5, 2, 1, 5, 3, 2, 144, 1, 1 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { move, move }));
    EXPECT_EQ(State(Pos).PulseActive, 0);

    ClearSent();
    TubeStop(ctx, Pos);
    const QByteArray halt = Wire({ 5, 12, 0, 4, 17, 3, 5, 1, 1, 5, 2, 1, 5, 3, 2, 144, 1 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { halt, halt }));

    // Under OPC the position is not commanded, but the stop still goes out.
    ClearSent();
    tables.Controllers.OPC_Enable = true;
    TubeSetPosition(ctx, Pos);
    EXPECT_TRUE(Sent().isEmpty());
    TubeStop(ctx, Pos);
    EXPECT_EQ(Sent(), (QList<QByteArray> { halt, halt }));
}

TEST_F(TubeCommands, PositionWithoutRunFeedbackRepeatsChannelZeroOrWritesItsOutput)
{
    Item().PictureType = NoRunFeedback;
    Item().ChanMask = 0;
    TubeSetPosition(ctx, Pos);
    // With no run feedback, channel 0's address 5, 1, 1 fills the place where the ordinary move
    // carries channel 1's 5, 2, 1, which keeps the data length at 13.
    const QByteArray move = Wire({ 5, 13, 0, 4, 16, 3, 5, 1, 1, 5, 1, 1, 5, 3, 2, 144, 1, 1 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { move, move }));

    const QByteArray on = Wire({ 5, 3, 0, 4, 13, 1, 1, 255 });
    const QByteArray off = Wire({ 5, 3, 0, 4, 13, 1, 1, 0 });
    for (bool opc : { false, true }) {
        ClearSent();
        tables.Controllers.OPC_Enable = opc;
        // Either condition alone, OPC on or 31 controllers, replaces the pipe frame by writing 255
        // or 0 to channel 0's output.
        tables.Controllers.NumControllers = opc ? 0 : 31;
        TubeSetPosition(ctx, Pos);
        TubeStop(ctx, Pos);
        EXPECT_EQ(Sent(), (QList<QByteArray> { on, on, off, off })) << "OPC " << opc;
    }
}

TEST_F(TubeCommands, GroupFramesCarryEveryPositionOfThePipe)
{
    // Reversible pipe of 24 positions: 66 bytes, data length 61, no controller numbers.
    Group(4, 24, 1, 0x01, 31);
    TubeSetPosition(ctx, 5);
    // The 18 leading bytes hold pipe 4, count 24, target 5, four card and channel pairs and the
    // time 400 as 144, 1. With 24 pairs that makes 18 + 48 = 66 bytes, and 66 - 5 header bytes =
    // 61.
    std::vector<int> rev { 5, 61, 0, 4, 18, 4, 24, 5, 1, 1, 1, 2, 1, 3, 1, 4, 144, 1 };
    for (int k = 1; k <= 24; ++k)
        rev.insert(rev.end(), { k, k });
    ASSERT_EQ(rev.size(), 66u);
    EXPECT_EQ(Sent(), (QList<QByteArray> { WireOf(rev), WireOf(rev) }));

    ClearSent();
    TubeStop(ctx, 5);
    const QByteArray halt = Wire({ 5, 13, 0, 4, 19, 4, 24, 5, 1, 1, 1, 2, 1, 3, 1, 4, 144, 1 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { halt, halt }));

    // Pipe built of 24 gates: 94 bytes, data length 89.
    ClearSent();
    Group(4, 24, 1, 0x02, 31);
    TubeSetPosition(ctx, 5);
    // Here the time comes before the channels, and addresses include the controller, so a position
    // takes three bytes: 22 + 24 * 3 = 94, and 94 - 5 = 89.
    std::vector<int> gates { 5, 89, 0, 4, 22, 4, 24, 5, 144, 1, 5, 1, 1, 5, 1, 2, 5, 1, 3, 5, 1, 4 };
    for (int k = 1; k <= 24; ++k)
        gates.insert(gates.end(), { 6, k, k });
    ASSERT_EQ(gates.size(), 94u);
    EXPECT_EQ(Sent(), (QList<QByteArray> { WireOf(gates), WireOf(gates) }));
    ClearSent();
    TubeGatesSetPosition(ctx, 5, TubeCommand::TubeGatesClose);
    gates[4] = TubeCommand::TubeGatesClose;
    EXPECT_EQ(Sent(), (QList<QByteArray> { WireOf(gates), WireOf(gates) }));
}

TEST_F(TubeCommands, GatewayModulePipe)
{
    Group(2, 3, 1, 0x08, 7);
    for (int k = 1; k <= 3; ++k)
        Item(k).Chan[0].Card = 7;  // module address
    TubeSetPosition(ctx, 2);
    // Eight position slots, the last five empty.
    const QByteArray chars = BuildAsciiFrame(7, 4, 16,
        QByteArray::fromHex("010102029001"
                            "0003"
                            "0102030000000000"));
    ASSERT_EQ(chars.size(), 41);
    // The five-byte head wraps the text frame, and its second byte is the text length: 0x29 = 41
    // for the move, 0x0f = 15 for the stop.
    const QByteArray move = WithChecksums(QByteArray::fromHex("0529000b01") + chars);
    EXPECT_EQ(Sent(), (QList<QByteArray> { move, move }));

    ClearSent();
    TubeStop(ctx, 2);
    const QByteArray halt
        = WithChecksums(QByteArray::fromHex("050f000b01") + BuildAsciiFrame(7, 5, 3, QByteArray::fromHex("010102")));
    EXPECT_EQ(Sent(), (QList<QByteArray> { halt, halt }));

    // Nine positions or pipe 25 are beyond the module.
    ClearSent();
    tables.TubeGroups[1].Count = 9;
    TubeSetPosition(ctx, 2);
    tables.TubeGroups[1].Count = 3;
    Item(2).TechNum = QStringLiteral("25.1");
    TubeSetPosition(ctx, 2);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(TubeCommands, ModbusPipeControllers)
{
    Item().PictureType = 64;
    Item().Chan[0] = { 4, 9, 40, 0 };  // position 4, device 9, command register 40
    const QByteArray plain = QByteArray::fromHex("0906002800040949");
    // The same register 40 is written with function 0x10 instead of 06, and the value is 0x4004,
    // position 4 with bit 0x4000 added. The stop writes 0 with function 06 for the three sources.
    const QByteArray strongCo = QByteArray::fromHex("091000280001024004f7bb");
    const QByteArray stop = QByteArray::fromHex("090600280000088a");
    for (quint8 source : { 0, 1, 2 }) {
        Item().DataSource = source;
        TubeSetPosition(ctx, Pos);
        TubeStop(ctx, Pos);
    }
    // The third kind is not commanded again while the scan sees it in place.
    State(Pos).RunState = 3;
    TubeSetPosition(ctx, Pos);
    EXPECT_EQ(Commands().ModbusRtu.Items, (QList<QByteArray> { plain, stop, strongCo, stop, plain, stop }));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(TubeCommands, CodedAndSelfPositioningPipes)
{
    Item().PictureType = 7;
    Item().PosInputCode = 5;
    Item().Chan[3] = { 0, 5, 3, 3 };
    Item().Chan[4] = { 0, 5, 3, 4 };
    TubeSetPosition(ctx, Pos);
    TubeStop(ctx, Pos);
    // The coded pipe sends three position inputs where the ordinary move has run feedback and one
    // input, and it ends with PosInputCode 5; under the same command number 16 the data length
    // grows from 13 to 16.
    const QByteArray move = Wire({ 5, 16, 0, 4, 16, 3, 5, 1, 1, 5, 3, 2, 5, 3, 3, 5, 3, 4, 144, 1, 5 });
    const QByteArray halt = Wire({ 5, 13, 0, 4, 17, 3, 5, 1, 1, 5, 2, 1, 5, 3, 2, 144, 1, 1 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { move, move, halt, halt }));

    // Own positioning controller on the Modbus ASCII link: time in ms as stored.
    ClearSent();
    Item().PictureType = 10;
    Item().Flags = 0x40;
    Item().Chan[0] = { 0, 11, 3, 0 };
    Item().TimeParam = 1500;
    TubeSetPosition(ctx, Pos);
    // The stop fills this same request again, so the reference shows first the move and then the
    // stop. The time 1500 = 0x05DC is held low byte first.
    const ModbusAscGateRequest& ascii = fieldBus.MbAscGate;
    EXPECT_EQ(ascii.State, 1);
    EXPECT_EQ(ascii.Addr, 11);
    EXPECT_EQ(ascii.Func, 6);
    EXPECT_EQ(ascii.Data, 1);
    EXPECT_EQ(ascii.Req1[0], 3);
    EXPECT_EQ(ascii.Req2[0], 0xDC);
    EXPECT_EQ(ascii.Req2[1], 0x05);
    TubeStop(ctx, Pos);
    EXPECT_EQ(ascii.State, 2);
    EXPECT_EQ(ascii.Func, 5);
    EXPECT_EQ(ascii.Data, 0);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(TubeCommands, PlantHookMovesItsGateBeforeTheGatesFrame)
{
    tables.EquipCount = 300;
    // Items are addressed by their own number, so index 300 needs 301 entries; gates 252 and 260
    // are added after the resize.
    tables.Equip.resize(301);
    tables.EquipState.resize(301);
    settings.ProjectName = QStringLiteral("doridazuru");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    for (int gate : { 252, 260 }) {
        EquipRecord& eq = AddItem(gate, 4, 22);
        eq.ChanMask = 15;
        eq.TimeParam = 20;
        eq.PosCode = 1;
        for (int row = 0; row < 4; ++row)
            eq.Chan[static_cast<size_t>(row)] = { 0, 6, 1, static_cast<qint16>(row + 1) };
    }
    const QByteArray close260 = Wire({ 6, 16, 0, 4, 27, 1, 6, 1, 1, 6, 1, 2, 6, 1, 3, 6, 1, 4, 200, 0, 0 });
    // Opening swaps the channels within each pair: 1, 2, 3, 4 becomes 2, 1, 4, 3. The time 20 s is
    // 200 tenths, sent as 200, 0.
    const QByteArray open252 = Wire({ 6, 16, 0, 4, 27, 1, 6, 1, 2, 6, 1, 1, 6, 1, 4, 6, 1, 3, 200, 0, 0 });
    struct Case
    {
        const char* tech;
        int pipe;
        QByteArray gate;
    };
    for (const Case& c : { Case { "2.9", 2, close260 }, Case { "3.5", 3, open252 } }) {
        ClearSent();
        Group(c.pipe, 1, Pos, 0x02, 31);
        // Group has just named the item 2.1 or 3.1, so the position that triggers the hook is set
        // after it.
        Item().TechNum = QLatin1String(c.tech);
        TubeSetPosition(ctx, Pos);
        const QList<QByteArray> sent = Sent();
        ASSERT_EQ(sent.size(), 5) << c.tech;
        EXPECT_EQ(sent.mid(0, 3), (QList<QByteArray> { c.gate, c.gate, c.gate })) << c.tech;
        EXPECT_EQ(sent[3][4], char(TubeCommand::TubeGateMove)) << c.tech;
    }
}

TEST_F(TubeCommands, GapsAndOversizedFieldsAreRefusedWithALogLine)
{
    Group(4, 3, 1, 0x01, 31);
    tables.TubeGroups[3].Positions[1] = 0;
    {
        LogCapture log("granary.commands");
        TubeSetPosition(ctx, 1);
        // Item 1 itself is intact; the gap at position 2 refuses both the reversible and the gates
        // frame because they list the whole pipe.
        Item(1).Flags = 0x02;
        TubeSetPosition(ctx, 1);
        EXPECT_TRUE(Sent().isEmpty());
        ASSERT_EQ(log.Lines().size(), 2);
        EXPECT_EQ(log.Lines()[0],
            QStringLiteral("TubeRevSetPosition item 1: position 2 of pipe 4 has no item (group of "
                           "3); nothing sent"));
    }

    LogCapture log("granary.commands");
    Item().TimeParam = 7000;  // 70000 tenths do not fit the 16-bit field
    TubeSetPosition(ctx, Pos);
    Item().TimeParam = 40;
    // 0x4000 = 16384 cannot go into the single byte that ends the move frame; the time is reset
    // first so that one field is wrong per call.
    Item().Chan[2].Flags = 0x4000;
    TubeSetPosition(ctx, Pos);
    Item().Chan[2].Flags = 0;
    Item().TechNum = QStringLiteral("300.1");
    TubeStop(ctx, Pos);
    EXPECT_TRUE(Sent().isEmpty());
    ASSERT_EQ(log.Lines().size(), 3);
    EXPECT_TRUE(log.Lines()[0].contains(QLatin1String("TimeParam x 10 = 70000"))) << qPrintable(log.Lines()[0]);
    EXPECT_TRUE(log.Lines()[1].contains(QLatin1String("Chan(2).Flags = 16384"))) << qPrintable(log.Lines()[1]);
    EXPECT_TRUE(log.Lines()[2].contains(QLatin1String("pipe number = 300"))) << qPrintable(log.Lines()[2]);
}

}  // namespace
}  // namespace granary::test
