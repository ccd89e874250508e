// Framing of controller answers on a TCP stream.
#include "link/tcp_frame_receiver.h"
#include "link_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

const QByteArray A = Framed({ 0, 2, 3, 6, 2, 0x11, 0x22 });
const QByteArray B = Framed({ 0, 0, 4, 0, 0 });

QByteArray Tampered(QByteArray frame, qsizetype at)
{
    frame[at] = static_cast<char>(frame[at] ^ 0x01);
    return frame;
}

TEST(TcpFrameReceiver, FramesWhateverTheStreamCuts)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> chunks;
        QList<QByteArray> frames;  // header and data, as the interpreters get them
    };
    const QByteArray a = A.first(A.size() - 2);
    const QByteArray b = B.first(B.size() - 2);
    const Case cases[] = {
        { "one frame", { A }, { a } },
        { "split in the header", { A.first(2), A.mid(2) }, { a } },
        { "split before the sum byte", { A.first(A.size() - 1), A.right(1) }, { a } },
        { "byte by byte",
            [] {
                QList<QByteArray> one;
                for (char c : A)
                    one.append(QByteArray(1, c));
                return one;
            }(),
            { a } },
        { "two merged", { A + B }, { a, b } },
        { "merged and split", { A + B.first(3), B.mid(3) + A }, { a, b, a } },
        { "noise before a frame", { "\x07\x01\xFF" + A }, { a } },
        { "bad XOR skipped, next frame kept", { Tampered(A, A.size() - 2) + B }, { b } },
        { "bad sum skipped, next frame kept", { Tampered(A, A.size() - 1) + B }, { b } },
        { "tampered data byte", { Tampered(A, 5) }, {} },
        { "length 255 is never a frame", { QByteArray("\x00\xFF", 2) + B }, { b } },
    };
    for (const Case& c : cases) {
        TcpFrameReceiver rx;
        QList<QByteArray> got;
        for (const QByteArray& chunk : c.chunks)
            got += rx.Feed(chunk);
        // A bad length byte may hold good frames back until the stream pauses.
        got += rx.Flush();
        EXPECT_EQ(got, c.frames) << c.name;
        EXPECT_EQ(rx.Buffered(), 0) << c.name;
    }
}

TEST(TcpFrameReceiver, AQuietStreamReleasesFramesHeldBehindABadOne)
{
    // The bad frame's data byte 0x11 reads as a length of 17 and waits for bytes
    // that are not coming.
    TcpFrameReceiver rx;
    EXPECT_TRUE(rx.Feed(Tampered(A, A.size() - 2) + B).isEmpty());
    EXPECT_TRUE(rx.TimerExec(1900).isEmpty());
    EXPECT_TRUE(rx.Feed(QByteArray()).isEmpty()) << "bytes arriving restart the silence";
    EXPECT_TRUE(rx.TimerExec(1900).isEmpty());
    EXPECT_EQ(rx.TimerExec(200), QList<QByteArray> { B.first(B.size() - 2) });
    EXPECT_EQ(rx.Buffered(), 0);

    // A frame still arriving is complete after a short pause.
    EXPECT_TRUE(rx.Feed(A.first(4)).isEmpty());
    EXPECT_TRUE(rx.TimerExec(1000).isEmpty());
    EXPECT_EQ(rx.Feed(A.mid(4)).size(), 1);
}

TEST(TcpFrameReceiver, WaitsForALongFrameAndNeverHoldsMoreThanOne)
{
    QByteArray data(248, '\x5A');
    QByteArray frame = QByteArray::fromHex("00F8010610") + data;
    frame = WithChecksums(frame);
    TcpFrameReceiver rx;
    EXPECT_TRUE(rx.Feed(frame.first(200)).isEmpty());
    EXPECT_EQ(rx.Buffered(), 200);
    EXPECT_EQ(rx.Feed(frame.mid(200)).size(), 1);
    EXPECT_EQ(rx.Buffered(), 0);

    // Noise that never checks is skipped byte by byte, not kept.
    QByteArray noise(5000, '\x01');
    EXPECT_TRUE(rx.Feed(noise).isEmpty());
    EXPECT_LE(rx.Buffered(), 5 + 254 + 2);
}

}  // namespace
}  // namespace granary::test
