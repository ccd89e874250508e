/*
 * Checks both directions of the colon-framed hexadecimal protocol: BuildAsciiFrame turns address,
 * function and data into text, and HexCrc8FrameReceiver turns a character stream back into bytes.
 * Fixed examples pin the exact text and CRC, then a built frame is fed to the receiver to show
 * that the two agree. A receiver keeps its state between Feed calls, so each table case gets a new
 * one, while the last test reuses one to show that it recovers.
 */
#include "link/hex_ascii_frame.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(BuildAsciiFrame, Examples)
{
    const struct
    {
        quint8 address;
        quint8 function;
        QByteArray data;
        QByteArray frame;
    } cases[] = {
        { 0x01, 0x05, QByteArray::fromHex("010203"),
            ":0105010203"
            "8A\r\n" },
        { 0x11, 0x03, QByteArray::fromHex("006B0003"),
            ":1103006B0003"
            "24\r\n" },
        { 0x01, 0x01, {},
            ":0101"
            "F0\r\n" },
        // This CRC runs through the altered table entry (D5 with the published table).
        { 0x09, 0x01, {},
            ":0901"
            "57\r\n" },
    };
    for (const auto& c : cases) {
        const QByteArray frame = BuildAsciiFrame(c.address, c.function, static_cast<int>(c.data.size()), c.data);
        EXPECT_EQ(frame, c.frame);
        // Colon, two digits each for address, function and CRC, and CR LF make 9 characters; a
        // data byte adds 2, so three bytes give 15.
        EXPECT_EQ(frame.size(), 2 * c.data.size() + 9);
    }
    // Data digits start at index 5, behind the colon and four header digits, high half first.
    EXPECT_EQ(BuildAsciiFrame(1, 2, 2, QByteArray::fromHex("AB05")).mid(5, 4), "AB05");
    // Fewer data bytes than the count: nothing is built.
    EXPECT_TRUE(BuildAsciiFrame(1, 2, 3, QByteArray::fromHex("AB")).isEmpty());
    EXPECT_EQ(HexDigit(0), '0');
    EXPECT_EQ(HexDigit(15), 'F');
    EXPECT_EQ(HexDigit(16), '0');
}

TEST(HexCrc8FrameReceiver, AcceptsOnlyWellFormedFrames)
{
    const struct
    {
        const char* name;
        QByteArray stream;
        QList<QByteArray> frames;
    } cases[] = {
        { "good frame", ":090157\r\n", { QByteArray::fromHex("090157") } },
        { "noise before the colon", "xx\r\n:090157\r\n", { QByteArray::fromHex("090157") } },
        { "published-table CRC", ":0901D5\r\n", {} },
        { "no LF after CR", ":090157\r\r:090157\r\n", { QByteArray::fromHex("090157") } },
        { "lower-case digit", ":0a0157\r\n", {} },
        // The second colon abandons the frame and does not start one; the third does.
        { "second colon", ":09:0157\r\n:090157\r\n", { QByteArray::fromHex("090157") } },
        { "odd digit count", ":0901570\r\n", {} },
        { "too short for a CRC", ":5\r\n", {} },
        { "two frames", ":090157\r\n:0101F0\r\n", { QByteArray::fromHex("090157"), QByteArray::fromHex("0101F0") } },
    };
    for (const auto& c : cases) {
        HexCrc8FrameReceiver rx;
        EXPECT_EQ(rx.Feed(c.stream), c.frames) << c.name;
    }
}

TEST(HexCrc8FrameReceiver, RoundTripsBuiltFramesAndCapsTheDigitRun)
{
    // The bytes 0x00, 0x11 up to 0xFF put each hexadecimal digit through both halves of a byte.
    QByteArray data;
    for (int i = 0; i < 16; ++i)
        data.append(static_cast<char>(i * 17));
    HexCrc8FrameReceiver rx;
    const QList<QByteArray> got = rx.Feed(BuildAsciiFrame(0x2A, 0x04, 16, data));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].mid(2, 16), data);
    EXPECT_EQ(got[0].left(2), QByteArray::fromHex("2A04"));

    // A run of 513 digits is abandoned before its CR; the receiver then waits for ":".
    EXPECT_TRUE(rx.Feed(":" + QByteArray(513, '0') + "\r\n").isEmpty());
    EXPECT_EQ(rx.Feed(":090157\r\n").size(), 1);
}

}  // namespace
}  // namespace granary
