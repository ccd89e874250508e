// Demonstration start and stop: the feedback inputs of machines, gates and
// taps, the fault modes, and the run-state bookkeeping.
#include "command_plant.h"

#include <gtest/gtest.h>

#include <limits>

namespace granary::test {
namespace {

// Exercises the start and stop commands of the demonstration, where the command itself has to
// produce the inputs that real equipment would return. A test adds a machine or gate, issues the
// command and reads back the simulated inputs, the output image, the run states and the operation
// counters. Machines answer on channels 0 and 1 (control and feedback), gates on channels 2 and 3
// (closed and open). SetInputs and Inputs work through the item's own addresses, so machine tests
// need no fixed wiring.
class DemoSwitching : public ::testing::Test, public CommandPlant
{
protected:
    void SetInputs(int index, bool ch0, bool ch1)
    {
        const EquipRecord& eq = tables.Equip[static_cast<size_t>(index)];
        SetOutputBit(ctx, eq.Chan[0].Controller, eq.Chan[0].Card, eq.Chan[0].Channel, ch0, 0);
        SetOutputBit(ctx, eq.Chan[1].Controller, eq.Chan[1].Card, eq.Chan[1].Channel, ch1, 0);
    }
    std::pair<bool, bool> Inputs(int index) const
    {
        const EquipRecord& eq = tables.Equip[static_cast<size_t>(index)];
        return { Input(eq.Chan[0].Controller, eq.Chan[0].Card, eq.Chan[0].Channel),
            Input(eq.Chan[1].Controller, eq.Chan[1].Card, eq.Chan[1].Channel) };
    }
};

TEST_F(DemoSwitching, MachineFeedbackFollowsTheCommand)
{
    AddMachine(5, 3);
    // Leftovers of an earlier run: a start has to clear both, while the countdown takes the time
    // passed with the command.
    State(5).PosTimer = 800;
    State(5).SensorTrip = 2;
    WriteEquipCommand(ctx, 5, 255, 3000);
    EXPECT_EQ(Inputs(5), std::make_pair(true, true));
    EXPECT_EQ(State(5).Countdown, 3000);
    EXPECT_EQ(State(5).PosTimer, 0);
    EXPECT_EQ(State(5).SensorTrip, 0);
    WriteEquipCommand(ctx, 5, 0, 2000);
    EXPECT_EQ(Inputs(5), std::make_pair(false, false));
    EXPECT_EQ(State(5).Countdown, 2000);
    EXPECT_TRUE(Sent().isEmpty()) << "nothing goes to the controllers";
}

TEST_F(DemoSwitching, FaultModesShapeTheFeedback)
{
    AddMachine(5);
    // Mode 1 loses the feedback on a start, mode 2 keeps it on through a stop. Modes 3 to 6 each
    // force one of the four input pairs on a stop and then fall back to 0. In the first eight rows
    // both inputs start opposite to the expected result, so an input that is not written fails the
    // case.
    const struct
    {
        qint16 mode;
        quint8 command;
        std::pair<bool, bool> before;
        std::pair<bool, bool> after;
        qint16 modeAfter;
    } cases[] = {
        { 1, 255, { false, true }, { true, false }, 1 }, { 1, 0, { true, true }, { false, false }, 1 },
        { 2, 255, { false, false }, { true, true }, 2 }, { 2, 0, { true, false }, { false, true }, 2 },
        { 3, 0, { false, false }, { true, true }, 0 }, { 4, 0, { false, true }, { true, false }, 0 },
        { 5, 0, { true, false }, { false, true }, 0 }, { 6, 0, { true, true }, { false, false }, 0 },
        { 5, 255, { true, false }, { true, false }, 5 },  // one-shot modes act on a stop only
    };
    for (const auto& c : cases) {
        SetInputs(5, c.before.first, c.before.second);
        // Set anew for each case, because a one-shot mode has already cleared itself in the case
        // before.
        State(5).CmdState = c.mode;
        WriteEquipCommand(ctx, 5, c.command, 3000);
        EXPECT_EQ(Inputs(5), c.after) << "mode " << c.mode << " command " << int(c.command);
        EXPECT_EQ(State(5).CmdState, c.modeAfter) << "mode " << c.mode;
    }
}

TEST_F(DemoSwitching, ReversibleMachineFeedsTheCommandedDirection)
{
    EquipRecord& eq = AddMachine(5);
    eq.Reverse = 1;
    eq.Chan[2] = { 0, 1, 3, 1 };
    eq.Chan[3] = { 0, 1, 4, 1 };
    SetInputs(5, true, true);
    // Selects the direction that answers on channels 2 and 3. Channels 0 and 1 start switched on
    // to show that the opposite direction is released.
    Commands().CmdToChannel0 = 1;
    State(5).ShownState = 7;
    WriteEquipCommand(ctx, 5, 255, 2500);
    EXPECT_EQ(Inputs(5), std::make_pair(false, false));
    EXPECT_TRUE(Input(1, 3, 1));
    EXPECT_TRUE(Input(1, 4, 1));
    EXPECT_EQ(State(5).Countdown, 2500);
    EXPECT_EQ(State(5).ShownState, 0);
}

TEST_F(DemoSwitching, RefusedOrVirtualMachinesWriteNoInputs)
{
    AddMachine(5).Chan[0].Card = 0;  // no channel-0 address: a machine without inputs
    WriteEquipCommand(ctx, 5, 255, 3000);
    // The command is still accepted and the machine counts as running; just the inputs and the
    // countdown are left out.
    EXPECT_EQ(State(5).RunState, 255);
    EXPECT_EQ(State(5).Countdown, 0);

    AddMachine(6, 2);
    State(6).InRepair = 1;
    WriteEquipCommand(ctx, 6, 255, 3000);
    // Mask 2 leaves channel 0 unconfigured, so this machine too must write nothing, although its
    // addresses are filled in.
    AddMachine(7, 3).ChanMask = 2;
    WriteEquipCommand(ctx, 7, 255, 3000);
    for (int c = 0; c < ImageControllers; ++c)
        for (int d = 0; d < 64; ++d)
            ASSERT_EQ(tables.Images.InputWords(c, d), 0) << c << "," << d;
    EXPECT_TRUE(Commands().SaveDebugChannels) << "asked for, but nothing was written";
}

TEST_F(DemoSwitching, GateEndPositionsFollowStartAndStop)
{
    AddGate(4);
    StartEquipOutputs(ctx, 4);
    EXPECT_FALSE(Input(2, 1, 3));
    EXPECT_TRUE(Input(2, 1, 4));
    StopEquipOutputs(ctx, 4);
    EXPECT_TRUE(Input(2, 1, 3));
    EXPECT_FALSE(Input(2, 1, 4));
    // The output image moves together with the inputs: channel 3 (closed) is index 2 and channel 4
    // (open) index 3.
    EXPECT_EQ(tables.Images.OutputImage(1, 0, 2), 1);
    EXPECT_EQ(tables.Images.OutputImage(1, 0, 3), 0);

    // A positive flag word inverts the simulated input.
    tables.Equip[4].Chan[2].Flags = 0x4000;
    StartEquipOutputs(ctx, 4);
    EXPECT_TRUE(Input(2, 1, 3));
    StopEquipOutputs(ctx, 4);
    EXPECT_FALSE(Input(2, 1, 3));
    // Two starts and two stops make four operations; an inverted input does not change the count.
    EXPECT_EQ(tables.RunHours[4].CounterTotal, 4);
    EXPECT_EQ(tables.RunHours[4].CounterDay, 4) << "flaps and gates count operations in both counters";
}

TEST_F(DemoSwitching, GatePositionedFromItsOutputsHasOnlyOutputStates)
{
    EquipRecord& eq = AddGate(4);
    // The position is taken from the outputs, so no input is simulated and no operation is
    // counted.
    eq.Flags = 8;
    StartEquipOutputs(ctx, 4);
    EXPECT_EQ(tables.Images.OutputImage(1, 0, 2), 0);
    EXPECT_EQ(tables.Images.OutputImage(1, 0, 3), 1);
    EXPECT_EQ(tables.Images.InputWords(1, 0), 0);
    EXPECT_EQ(tables.RunHours[4].CounterTotal, 0);

    // An output address outside the image stops the command there.
    eq.Chan[2].Controller = 40;
    StopEquipOutputs(ctx, 4);
    EXPECT_EQ(tables.Images.OutputImage(1, 0, 3), 1);
}

TEST_F(DemoSwitching, OnlyMarkerGatesGoWithoutTwoConfiguredChannels)
{
    AddGate(4, 70).ChanMask = 0;
    AddGate(5).ChanMask = 1;
    // Moved to controller 3, away from gate 4, so that each gate has a word of its own to check.
    tables.Equip[5].Chan[2] = { 0, 3, 1, 3 };
    tables.Equip[5].Chan[3] = { 0, 3, 1, 4 };
    StartEquipOutputs(ctx, 4);
    StartEquipOutputs(ctx, 5);
    EXPECT_TRUE(Input(2, 1, 4));
    EXPECT_EQ(tables.Images.InputWords(2, 0), 0);
}

TEST_F(DemoSwitching, TrippedSensorBlocksOnlyAGateWithOwnInputs)
{
    AddGate(4);
    SensorRecord& sensor = *tables.Sensors.At(4, 0);
    sensor.Kind = 1;
    // The sensor has no flags, so its normal level is 1, and the untouched input reads 0. That
    // blocks the start before any input or counter changes; what changes is the shown state.
    sensor.Addr[0] = { 0, 2, 3, 1 };  // reads 0: tripped
    StartEquipOutputs(ctx, 4);
    EXPECT_EQ(tables.Images.InputWords(1, 0), 0);
    EXPECT_EQ(tables.RunHours[4].CounterTotal, 0);
    EXPECT_EQ(State(4).ShownState, 9);

    EquipRecord& eq = AddGate(5);
    *tables.Sensors.At(5, 0) = sensor;
    // The same tripped sensor is attached, but the item now takes its data from registers, and the
    // start goes through.
    eq.DataSource = 3;
    eq.Chan[3] = { 0, 7, 9, 0x40 };
    StartEquipOutputs(ctx, 5);
    EXPECT_EQ(tables.Images.ModbusRegC(6, 9), 0x40) << "register items are written all the same";
}

TEST_F(DemoSwitching, TapsBothFailuresAndTheSwitchCounter)
{
    EquipRecord& tap = AddMachine(5);
    // A tap has a third input that is opposite to the first two: on gives 1, 1, 0 and off gives 0,
    // 0, 1.
    tap.Chan[2] = { 0, 1, 3, 1 };
    SetTapOutputs(ctx, 5, 1);
    EXPECT_EQ(Inputs(5), std::make_pair(true, true));
    EXPECT_FALSE(Input(1, 3, 1));
    SetTapOutputs(ctx, 5, 0);
    EXPECT_EQ(Inputs(5), std::make_pair(false, false));
    EXPECT_TRUE(Input(1, 3, 1));

    WriteEquipCommand(ctx, 5, 255, 0);
    // Takes back the feedback but leaves control on: the picture of a machine that was commanded
    // and did not start.
    ResetStarterOutput(ctx, 5);
    EXPECT_EQ(Inputs(5), std::make_pair(true, false));

    AddGate(4);
    // Both end positions at once cannot happen on a working gate, which makes this the simulated
    // failure.
    SetBothOutputsOn(ctx, 4);
    EXPECT_TRUE(Input(2, 1, 3));
    EXPECT_TRUE(Input(2, 1, 4));

    CountSwitching(ctx, 5);
    EXPECT_EQ(tables.RunHours[5].CounterTotal, 0) << "a conveyor counts run minutes, not switchings";
    // At the largest value the total stays put, since one more would overflow a signed integer.
    // The daily counter is handled separately and still goes to 1.
    tables.RunHours[4].CounterTotal = std::numeric_limits<qint32>::max();
    CountSwitching(ctx, 4);
    EXPECT_EQ(tables.RunHours[4].CounterTotal, std::numeric_limits<qint32>::max());
    EXPECT_EQ(tables.RunHours[4].CounterDay, 1);
}

}  // namespace
}  // namespace granary::test
