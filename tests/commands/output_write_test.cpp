// The single output write on each transport, and the node poll request.
#include "command_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Follows one WriteOutput call to the places it can reach: the controller line, the Modbus TCP
// list, the OPC bit list and the queue of the second branch. The fixture gives one card both a
// coil base and an OPC byte, so the same address can be tried on each transport. The tests set the
// protocol, the OPC switch or the item's subnet, and also check that queues not meant for the
// write stay empty.
class OutputWrite : public ::testing::Test, public CommandPlant
{
protected:
    OutputWrite()
    {
        tables.Controllers.Entries[2].Slots[1].Base = 16;  // card 2 of controller 3: coils 16..
        tables.Controllers.SlotByteBase[2][1] = 4;  // the same card from byte 4 of the OPC output block
    }
};

TEST_F(OutputWrite, OwnProtocolQueuesTheOutputFrameTwice)
{
    WriteOutput(ctx, 3, 2, 5, 255, 0);
    // Controller 3, three data bytes, command 13, then card 2, channel 5 and value 255, followed
    // by the two check bytes.
    const QByteArray frame = QByteArray::fromHex("0303000"
                                                 "40d0205ff")
        + QByteArray::fromHex("f11d");
    EXPECT_EQ(Sent(), (QList<QByteArray> { frame, frame }));
    EXPECT_TRUE(Commands().ModbusTcp.Items.isEmpty());
    EXPECT_TRUE(tables.Controllers.OpcBitWrites.isEmpty());
}

TEST_F(OutputWrite, ModbusTcpControllerGetsOneCoilRequest)
{
    tables.Controllers.Entries[2].Protocol = ProtocolModbusTcp;
    WriteOutput(ctx, 3, 2, 5, 255, 0);
    WriteOutput(ctx, 3, 2, 5, 0, 0);
    // Function 5 writes a single coil: base 16 plus channel 5 minus 1 is coil 20. The value 255,0
    // switches it on and 0,0 off.
    EXPECT_EQ(Commands().ModbusTcp.Items,
        (QStringList { QStringLiteral("2,0,0,0,0,6,1,5,0,20,255,0"), QStringLiteral("2,0,0,0,0,6,1,5,0,20,0,0") }));
    EXPECT_TRUE(Sent().isEmpty());
    // A coil above 255 needs the high byte.
    tables.Controllers.Entries[2].Slots[1].Base = 300;
    WriteOutput(ctx, 3, 2, 1, 255, 0);
    // Coil 300 is sent as 1,44 because 1 * 256 + 44 = 300.
    EXPECT_EQ(Commands().ModbusTcp.Items.last(), QStringLiteral("2,0,0,0,0,6,1,5,1,44,255,0"));
}

TEST_F(OutputWrite, OpcClientGetsTheBitOfTheOutputBlockAsWell)
{
    tables.Controllers.OPC_Enable = true;
    WriteOutput(ctx, 3, 2, 10, 255, 0);
    WriteOutput(ctx, 3, 2, 10, 0, 0);
    // Channel 10 is the second bit of the card's second byte, so byte 4 becomes 5 and the bit is
    // 1.
    EXPECT_EQ(tables.Controllers.OpcBitWrites, (QStringList { QStringLiteral("5,1,1"), QStringLiteral("5,1,0") }));
    EXPECT_EQ(Sent().size(), 4) << "the controller frames go out besides";

    // Controllers beyond the OPC block's 32 have no byte there; nothing is indexed.
    WriteOutput(ctx, 40, 2, 10, 255, 0);
    WriteOutput(ctx, 3, 70, 10, 255, 0);
    EXPECT_EQ(tables.Controllers.OpcBitWrites.size(), 2);
}

TEST_F(OutputWrite, ZeroOrOversizedAddressSendsNothingAnywhere)
{
    tables.Controllers.OPC_Enable = true;
    for (auto [node, card, channel] : { std::array { 0, 2, 5 }, { 3, 0, 5 }, { 3, 2, 0 }, { 300, 2, 5 } })
        WriteOutput(ctx, node, card, channel, 255, 0);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(Commands().ModbusTcp.Items.isEmpty());
    EXPECT_TRUE(tables.Controllers.OpcBitWrites.isEmpty());
}

TEST_F(OutputWrite, SecondBranchItemWaitsForTheOldLineOnlyToSwitchOn)
{
    // Subnet 1 sends the item's writes to the Tcp3 queue instead of the main line.
    AddMachine(7).Subnet = 1;
    link.Tcp3SendQueue.SocketConnected = true;
    Commands().OldLineRunning = true;
    WriteOutput(ctx, 3, 2, 5, 255, 7);
    EXPECT_TRUE(link.Tcp3SendQueue.Items.isEmpty());

    WriteOutput(ctx, 3, 2, 5, 0, 7);
    // Switching off is not held back by the running old line, and it is queued twice like an
    // ordinary output.
    const QByteArray off = Wire({ 3, 3, 0, 4, 13, 2, 5, 0 });
    EXPECT_EQ(link.Tcp3SendQueue.Items, (QList<QByteArray> { off, off }));
    EXPECT_TRUE(Sent().isEmpty()) << "nothing on the main line";
}

TEST_F(OutputWrite, NodePollRequestGoesOutOnce)
{
    SendGroupCommand(ctx, 7);
    EXPECT_EQ(Sent(),
        QList<QByteArray> { QByteArray::fromHex("E001000602"
                                                "07E2F0") });
}

}  // namespace
}  // namespace granary::test
