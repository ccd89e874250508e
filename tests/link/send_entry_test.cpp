// The send entry points: check bytes, transport choice, refusals.
#include "link_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// The XOR byte comes first, then the sum, both taken over the bytes before them: for 5, 0, 0, 4,
// 37 the XOR is 0x24 and the sum 46, or 0x2E.
TEST(AppendChecksums, XorAndSumModulo256)
{
    const struct
    {
        QByteArray frame;
        QByteArray wire;
    } cases[] = {
        { Bytes({ 224, 0, 0, 0, 0 }), QByteArray::fromHex("E000000000E0E0") },
        { Bytes({ 5, 0, 0, 4, 37 }),
            QByteArray::fromHex("05000004252"
                                "42E") },
        { Bytes({ 224, 1, 0, 6, 16, 0 }), QByteArray::fromHex("E00100061000F7F7") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithChecksums(c.frame), c.wire) << c.frame.toHex().constData();
    QByteArray tooShort = Bytes({ 1, 2, 3 });
    EXPECT_FALSE(AppendChecksums(1, tooShort));
    // A refused frame keeps its bytes, with no check byte appended.
    EXPECT_EQ(tooShort, Bytes({ 1, 2, 3 }));
}

TEST(SendFrame, QueuesOnTheSerialLineWithCheckBytes)
{
    LinkFixture f;
    EXPECT_TRUE(f.link.SendFrame({ 224, 0, 0, 0, 0 }));
    ASSERT_EQ(f.link.TxQueue.Count(), 1);
    // Queue positions count from 1. The frame waits here without the "str" preamble, which is
    // added when it is written.
    EXPECT_EQ(f.link.TxQueue.Item(1), QByteArray::fromHex("E000000000E0E0"));

    // One element is not a frame; SendBytes with last index 0 sends that byte as a frame.
    EXPECT_FALSE(f.link.SendFrame({ 224 }));
    EXPECT_TRUE(f.link.SendBytes(0, Bytes({ 7 })));
    // With one byte, XOR and sum both equal that byte.
    EXPECT_EQ(f.link.TxQueue.Item(2), Bytes({ 7, 7, 7 }));

    // Elements that are not bytes, or a last index past the data, queue nothing.
    EXPECT_FALSE(f.link.SendFrame({ 5, 0, 0, 4, 256 }));
    EXPECT_FALSE(f.link.SendFrame({ 5, 0, 0, -1, 37 }));
    EXPECT_FALSE(f.link.SendBytes(5, Bytes({ 1, 2, 3 })));
    EXPECT_FALSE(f.link.SendBytes(-1, Bytes({ 1 })));
    // The two accepted frames are still there; a refused call leaves no partial entry.
    EXPECT_EQ(f.link.TxQueue.Count(), 2);
    EXPECT_TRUE(f.link.Tcp1SendQueue.Items.isEmpty());
}

TEST(SendFrame, TcpModeUsesChannelOneOnlyWhileConnected)
{
    LinkFixture f;
    f.settings.TcpControlEnabled = true;
    // TCP mode without a connection refuses the frame and does not divert it to the serial queue.
    EXPECT_FALSE(f.link.SendFrame({ 224, 0, 0, 0, 0 }));
    EXPECT_EQ(f.link.TxQueue.Count(), 0);
    EXPECT_TRUE(f.link.Tcp1SendQueue.Items.isEmpty());

    f.link.Tcp1SendQueue.SocketConnected = true;
    EXPECT_TRUE(f.link.SendFrame({ 224, 0, 0, 0, 0 }));
    EXPECT_EQ(f.link.Tcp1SendQueue.Items, QList<QByteArray> { QByteArray::fromHex("E000000000E0E0") });
    EXPECT_EQ(f.link.TxQueue.Count(), 0);
}

TEST(SendFrame, ChannelsTwoAndThreeNeverFallBackToTheSerialLine)
{
    LinkFixture f;
    f.link.Tcp2SendQueue.SocketConnected = true;
    // A connected socket is not enough for channel 2: with type 0 the frame is refused.
    f.settings.MnemoCommunType = 0;
    EXPECT_FALSE(f.link.SendFrame2({ 1, 0, 0, 7, 1 }));
    f.settings.MnemoCommunType = 1;
    EXPECT_TRUE(f.link.SendFrame2({ 1, 0, 0, 7, 1 }));
    EXPECT_TRUE(f.link.SendBytes2(4, Bytes({ 1, 0, 0, 7, 1 })));
    EXPECT_EQ(f.link.Tcp2SendQueue.Items.size(), 2);

    // Channel 3 looks at its own connection; channel 2 being up does not help it.
    EXPECT_FALSE(f.link.SendFrame3({ 1, 0, 0, 7, 1 }));
    f.link.Tcp3SendQueue.SocketConnected = true;
    EXPECT_TRUE(f.link.SendFrame3({ 1, 0, 0, 7, 1 }));
    // 1 xor 7 xor 1 is 7, and 1 + 7 + 1 is 9.
    EXPECT_EQ(f.link.Tcp3SendQueue.Items, QList<QByteArray> { Bytes({ 1, 0, 0, 7, 1, 7, 9 }) });
    EXPECT_EQ(f.link.TxQueue.Count(), 0);
}

}  // namespace
}  // namespace granary::test
