// The frames of the plant-data server link and the command port's messages.
#include "device_answer.h"
#include "devices/device_frames.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks the bytes of the device link in both directions: requests built by BuildDeviceFrame are
// compared with hex dumps, and answers made by the Answer helper are fed to DeviceAnswerReader.
// The reader keeps state between Feed calls, so an answer begun in one block can be finished by
// the next. The last test covers the separate message format of the command port.
TEST(DeviceFrames, RequestHeaderAndPayload)
{
    EXPECT_EQ(BuildDeviceFrame(1, 0, 5, 10, 70, true, QByteArray(1, '\0')).toHex(' '),
        QByteArray("01 00 00 01 00 00 05 0a 00 01 46 00 00 00 00"));
    // The packet number keeps its low 16 bits; no payload gives length 0.
    EXPECT_EQ(BuildDeviceFrame(70000, 0, 5, 31, 70, false, QByteArray("ignored")).toHex(' '),
        QByteArray("70 11 00 00 00 00 05 1f 00 01 46 00 00 00"));
    // The header takes 14 bytes and its numbers are little-endian: the payload length 2 stands at
    // offset 3 as 02 00, the command 300 (0x012C) at offset 7 as 2c 01.
    const QByteArray frame = BuildDeviceFrame(1, 0, 2, 300, 70, true, QByteArray::fromHex("0a0b"));
    EXPECT_EQ(frame.size(), 16);
    EXPECT_EQ(frame.mid(3, 2).toHex(), QByteArray("0200"));
    EXPECT_EQ(frame.mid(7, 2).toHex(), QByteArray("2c01"));
    EXPECT_EQ(frame.mid(14).toHex(), QByteArray("0a0b"));
}

TEST(DeviceFrames, ACodeOrPayloadBeyondSixteenBitsMakesNoFrame)
{
    LogCapture log("granary.devices");
    EXPECT_TRUE(BuildDeviceFrame(1, 0, 5, 65536, 70, false).isEmpty());
    EXPECT_TRUE(BuildDeviceFrame(1, 0, 5, -1, 70, false).isEmpty());
    EXPECT_TRUE(BuildDeviceFrame(1, 0, 5, 31, 70, true, QByteArray(65536, '\0')).isEmpty());
    EXPECT_EQ(log.Lines().size(), 3);
    // 65535 is the largest value that still fits, for the command and the payload length alike.
    EXPECT_EQ(BuildDeviceFrame(1, 0, 5, 65535, 70, true, QByteArray(65535, '\0')).size(), 14 + 65535);
}

TEST(DeviceFrames, AnswersOfOneBlockComeInOrderAnEmptyPayloadToo)
{
    DeviceAnswerReader reader;
    const auto answers = reader.Feed(Answer(7, "abc") + Answer(8, {}) + Answer(9, "z", -5));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].Packet, 7);
    EXPECT_EQ(answers[0].Payload, QByteArray("abc"));
    EXPECT_EQ(answers[1].Packet, 8);
    EXPECT_TRUE(answers[1].Payload.isEmpty());
    EXPECT_EQ(answers[2].Status, -5);
    EXPECT_EQ(reader.Pending(), 0);
}

TEST(DeviceFrames, AFrameCutAnywhereWaitsForItsRest)
{
    const QByteArray both = Answer(1, "hello") + Answer(2, "!");
    // The cuts run from 1 to size - 1, so both blocks hold bytes, and they fall inside headers,
    // inside payloads and between the two answers.
    for (qsizetype cut = 1; cut < both.size(); ++cut) {
        DeviceAnswerReader reader;
        auto first = reader.Feed(both.left(cut));
        const auto second = reader.Feed(both.mid(cut));
        first.insert(first.end(), second.begin(), second.end());
        ASSERT_EQ(first.size(), 2u) << cut;
        EXPECT_EQ(first[0].Payload, QByteArray("hello")) << cut;
        EXPECT_EQ(first[1].Payload, QByteArray("!")) << cut;
    }
}

TEST(DeviceFrames, ABlockBeyond32767BytesIsReadToTheEnd)
{
    QByteArray block;
    // 40 payloads of 1000 bytes make 40000, past the range of a signed 16-bit length.
    for (int i = 0; i < 40; ++i)
        block += Answer(static_cast<quint16>(i), QByteArray(1000, 'x'));
    DeviceAnswerReader reader;
    const auto answers = reader.Feed(block);
    ASSERT_EQ(answers.size(), 40u);
    EXPECT_EQ(answers.back().Packet, 39);
}

TEST(DeviceFrames, CommandPortMessageIsByteOneAndUtf16)
{
    EXPECT_EQ(MakeCommandPortMessage(1, QStringLiteral("Start 169")).toHex(' '),
        QByteArray("01 53 00 74 00 61 00 72 00 74 00 20 00 31 00 36 00 39 00"));
    EXPECT_TRUE(MakeCommandPortMessage(2, QStringLiteral("Start 169")).isEmpty());
}

}  // namespace
}  // namespace granary::test
