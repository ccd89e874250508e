// Demonstration positions of flaps, pipes, tube gates and the tripper trolley.
#include "command_plant.h"

#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks where the demonstration puts a flap, pipe, tube gate or trolley when a position command
// is given. The same command ends in different places depending on the item: input bits for
// ordinary items, register bits for Modbus ones, output bits when the position is read from
// outputs, or just the run and shown states when the item is virtual. Tests set up an item through
// the CommandPlant helpers, give the command with ctx and compare whole words, so a bit left on by
// the previous position is noticed too.
class DemoPositions : public ::testing::Test, public CommandPlant
{
protected:
    // A position of rotating pipe `techNum` ("pipe.position") with its input on
    // channel 2 (controller 3, card 1, channel `channel`).
    EquipRecord& AddPipePosition(int index, const char* techNum, int channel)
    {
        EquipRecord& eq = AddItem(index, 6, 10);
        eq.TechNum = QString::fromLatin1(techNum).leftJustified(16);
        eq.ChanMask = 7;
        eq.Chan[2] = { 0, 3, 1, static_cast<qint16>(channel) };
        return eq;
    }
};

TEST_F(DemoPositions, VirtualFlapMovesAtOnceAndRedrawsOnlyOnAChange)
{
    EquipRecord& flap = AddItem(6, 2, 21);
    flap.LocalControl = 1;
    // 2 is the shown state of the left position and 3 that of the right one, so the first command
    // finds the picture up to date and the second does not.
    State(6).ShownState = 2;
    const std::array<qint32, 2> undrawn { -1, -1 };
    FlapLeft(ctx, 6);
    EXPECT_EQ(State(6).RunState, 1);
    EXPECT_EQ(mimic.Element(6)->ShapeColor, undrawn) << "already shown left: no redraw";
    FlapRight(ctx, 6);
    EXPECT_EQ(State(6).RunState, 2);
    EXPECT_EQ(State(6).ShownState, 3);
    EXPECT_EQ(mimic.Element(6)->ShapeColor, (std::array<qint32, 2> { VbRgb(255, 0, 0), VbRgb(0, 255, 0) }));
    // A flap without channels moves only on the screen, and its operations are not counted.
    EXPECT_EQ(tables.RunHours[6].CounterTotal, 0);

    // A virtual gate takes its position the same way.
    AddItem(7, 4, 22).LocalControl = 1;
    FlapRight(ctx, 7);
    EXPECT_EQ(State(7).RunState, 2);
    EXPECT_EQ(State(7).ShownState, 3);
}

TEST_F(DemoPositions, FlapInputsAndTheirInversion)
{
    AddGate(4, 21);
    FlapRight(ctx, 4);
    EXPECT_FALSE(Input(2, 1, 3));
    EXPECT_TRUE(Input(2, 1, 4));
    // Any non-zero flag word inverts here, a negative one as well.
    tables.Equip[4].Chan[3].Flags = -1;
    FlapLeft(ctx, 4);
    EXPECT_TRUE(Input(2, 1, 3));
    EXPECT_TRUE(Input(2, 1, 4));
    // One count for each of the two commands; the Modbus flap below also takes two and stays at 0.
    EXPECT_EQ(tables.RunHours[4].CounterTotal, 2);

    EquipRecord& modbusFlap = AddGate(5, 21);
    modbusFlap.DataSource = 3;
    modbusFlap.Chan[2] = { 0, 2, 5, 0x1 };
    modbusFlap.Chan[3] = { 0, 2, 5, 0x2 };
    FlapRight(ctx, 5);
    EXPECT_EQ(tables.Images.ModbusRegC(1, 5), 0x2);
    FlapLeft(ctx, 5);
    EXPECT_EQ(tables.Images.ModbusRegC(1, 5), 0x1);
    EXPECT_EQ(tables.RunHours[5].CounterTotal, 0);
}

TEST_F(DemoPositions, ThreePositionFlapChannels)
{
    EquipRecord& flap = AddItem(8, 8, 31);
    // Channels 4 to 7 of the item are wired to inputs 1 to 4, so bit n of the word is item channel
    // n + 4.
    for (int k = 4; k < 8; ++k)
        flap.Chan[static_cast<size_t>(k)] = { 0, 4, 1, static_cast<qint16>(k - 3) };
    const struct
    {
        void (*command)(PlantContext&, int);
        qint32 inputs;  // channels 1..4 of controller 4, card 1
    } cases[] = { { Flap3Left, 0b0110 }, { Flap3Right, 0b1001 }, { Flap3Down, 0b0101 } };
    // The word is not cleared between the cases, so each command must also release what the one
    // before it set. In every position inputs 1 and 2 differ, and so do 3 and 4.
    for (const auto& c : cases) {
        c.command(ctx, 8);
        EXPECT_EQ(tables.Images.InputWords(3, 0), c.inputs);
    }
}

TEST_F(DemoPositions, PipePositionReleasesTheOthersOfItsPipe)
{
    AddPipePosition(11, "4.1", 1);
    AddPipePosition(12, "4.2", 2);
    AddPipePosition(13, "4.3", 3);
    AddPipePosition(14, "5.1", 4);
    // Positions 4.1, 4.3 and 5.1 start switched on and 4.2 off, so the result shows releasing,
    // setting and leaving alone in a single word.
    tables.Images.InputWords(2, 0) = 0b1101;
    SelectTubePosition(ctx, 12, 255);
    EXPECT_EQ(tables.Images.InputWords(2, 0), 0b1010) << "4.1 and 4.3 released, 5.1 untouched";
    SelectTubePosition(ctx, 12, 0);
    EXPECT_EQ(tables.Images.InputWords(2, 0), 0b1000);

    // The part before the dot must be a pipe number above zero. With a letter or 0 there, the
    // command does nothing, not even for the item's own input on channel 5.
    for (const char* techNum : { "A.1", "0.3" }) {
        AddPipePosition(15, techNum, 5);
        SelectTubePosition(ctx, 15, 255);
        EXPECT_EQ(tables.Images.InputWords(2, 0), 0b1000) << techNum;
    }
}

TEST_F(DemoPositions, TubeGateAndCodedPositions)
{
    for (int k = 0; k < 2; ++k) {
        EquipRecord& eq = AddItem(20 + k, 10, 10);
        eq.TechNum = QStringLiteral("2.%1").arg(k + 1);
        eq.ChanMask = 7;
        // Item 20 has open on channel 1 and closed on 2, item 21 has them on 3 and 4. Opening 21
        // therefore closes 20: bits 1 and 2, or 0b0110.
        eq.Chan[3] = { 0, 5, 1, static_cast<qint16>(2 * k + 1) };  // open
        eq.Chan[4] = { 0, 5, 1, static_cast<qint16>(2 * k + 2) };  // closed
    }
    SelectTubePosition(ctx, 21, 255);
    EXPECT_EQ(tables.Images.InputWords(4, 0), 0b0110) << "2.1 closed, 2.2 open";

    EquipRecord& coded = AddItem(22, 6, 7);
    // The code is written in binary across item channels 2 to 4, wired here to inputs 2 to 4: 5 is
    // 0b101, moved up by one bit to 0b1010. Releasing the position writes zeros to all three.
    coded.PosInputCode = 5;
    for (int k = 2; k <= 4; ++k)
        coded.Chan[static_cast<size_t>(k)] = { 0, 6, 1, static_cast<qint16>(k) };
    SelectTubePosition(ctx, 22, 255);
    EXPECT_EQ(tables.Images.InputWords(5, 0), 0b1010);
    SelectTubePosition(ctx, 22, 0);
    EXPECT_EQ(tables.Images.InputWords(5, 0), 0);
}

TEST_F(DemoPositions, PositionsReadFromOutputsOrTheModbusPipe)
{
    EquipRecord& first = AddPipePosition(11, "4.1", 1);
    EquipRecord& second = AddPipePosition(12, "4.2", 2);
    // With this flag the position is kept in the output image, where controller 3, card 1, channel
    // 2 is (2, 0, 1).
    first.Flags = second.Flags = 8;
    SelectTubePosition(ctx, 12, 255);
    EXPECT_EQ(tables.Images.OutputImage(2, 0, 0), 0);
    EXPECT_EQ(tables.Images.OutputImage(2, 0, 1), 1);
    SelectTubePosition(ctx, 12, 0);
    EXPECT_EQ(tables.Images.OutputImage(2, 0, 1), 0) << "a released position leaves its output off";

    // The flag is taken away again so that the picture type alone decides: these items keep their
    // position in the states, and selecting one also redraws the other as released.
    first.Flags = second.Flags = 0;
    first.PictureType = second.PictureType = 64;
    SelectTubePosition(ctx, 12, 255);
    EXPECT_EQ(State(12).RunState, 3);
    EXPECT_EQ(State(12).ShownState, 5);
    EXPECT_EQ(State(11).ShownState, 1);
    EXPECT_EQ(mimic.Element(12)->ShapeColor[0], VbRgb(0, 255, 0));
    EXPECT_EQ(mimic.Element(11)->ShapeColor[0], VbRgb(192, 192, 192));
}

TEST_F(DemoPositions, TrolleyPositionBecomesTheCarriersInputWord)
{
    EquipRecord& tripper = AddItem(9, 1, 23);
    // For a tripper this field holds the index of the carrier item, not a channel number; the word
    // written is the one that the carrier's channel 0 points to.
    tripper.Chan[2].Channel = 10;
    AddItem(10, 9, 32).Chan[0] = { 0, 7, 2, 1 };
    tables.Images.InputWords(6, 1) = 0x7F00;
    State(9).Position = 3;
    SetTrolleyPosition(ctx, 9);
    // The whole word is replaced, so nothing of 0x7F00 is left. Position 3 appears with the bits
    // of its byte mirrored: 00000011 becomes 11000000.
    EXPECT_EQ(tables.Images.InputWords(6, 1), 0xC0);

    tripper.Chan[2].Channel = 500;  // no such item
    // The position is changed as well, so a write that still went to the old carrier would alter
    // the word.
    State(9).Position = 1;
    SetTrolleyPosition(ctx, 9);
    EXPECT_EQ(tables.Images.InputWords(6, 1), 0xC0);
}

}  // namespace
}  // namespace granary::test
