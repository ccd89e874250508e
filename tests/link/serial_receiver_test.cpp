/*
 * Feeds bytes to Crs232Rx and checks which frames come out of its queue and when a half-received
 * one is given up. Feed takes bytes directly, while Recieve reads them from a port; TimerExec adds
 * silent milliseconds, and bytes read from a port reset them. The handler in RxD takes a frame
 * from position 1 and removes it, so without a handler a finished frame stays queued. State
 * carries over between reads, so independent cases each need a new receiver.
 */
#include "link_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Frames accepted from one stream, in order, with one RxD per frame.
QList<QByteArray> Receive(const QList<QByteArray>& reads, Crs232Rx& rx)
{
    QList<QByteArray> got;
    int events = 0;
    // The handler refers to local variables, so it serves this call alone; later bytes must go
    // through Receive again, which installs a new one.
    rx.RxD = [&] {
        ++events;
        got.append(rx.Item(1));
        rx.Remove(1);
    };
    for (const QByteArray& r : reads)
        rx.Feed(r);
    EXPECT_EQ(events, got.size());
    return got;
}

TEST(Crs232Rx, FramesTheStream)
{
    const QByteArray status = Bytes({ 0, 0, 3, 5, 1 });
    const QByteArray poll = Bytes({ 240, 2, 7, 6, 2, 0x55, 0xAA });
    const QByteArray s = "str";
    // Each damaged copy keeps its other check byte right, so a receiver testing just one of the
    // two would accept one copy.
    QByteArray badSum = Framed({ 0, 0, 3, 5, 1 });
    badSum[badSum.size() - 1] = static_cast<char>(badSum.back() + 1);
    QByteArray badXor = Framed({ 0, 0, 3, 5, 1 });
    badXor[badXor.size() - 2] = static_cast<char>(badXor[badXor.size() - 2] ^ 1);

    const struct
    {
        const char* name;
        QList<QByteArray> reads;
        QList<QByteArray> frames;
    } cases[] = {
        { "empty frame", { s + WithChecksums(status) }, { status } },
        { "two frames in one read", { s + WithChecksums(status) + s + WithChecksums(poll) }, { status, poll } },
        { "second frame without preamble", { s + WithChecksums(status) + WithChecksums(poll) }, { status } },
        { "frame split across reads", { s + WithChecksums(poll).left(4), WithChecksums(poll).mid(4) }, { poll } },
        { "noise before the preamble", { "xyz" + s + WithChecksums(status) }, { status } },
        { "a broken preamble is not re-examined", { "sstr" + WithChecksums(status) }, {} },
        { "request address after the preamble", { s + Framed({ 5, 0, 3, 5, 1 }) }, {} },
        { "length 255", { s + Bytes({ 0, 255, 3, 5, 1 }) }, {} },
        { "node 0", { s + Framed({ 0, 0, 0, 5, 1 }) }, {} },
        { "node 32", { s + Framed({ 0, 0, 32, 5, 1 }) }, {} },
        { "node 224", { s + Framed({ 0, 0, 224, 5, 1 }) }, { Bytes({ 0, 0, 224, 5, 1 }) } },
        { "bad sum, then a good frame", { s + badSum + s + WithChecksums(poll) }, { poll } },
        { "bad xor, then a good frame", { s + badXor + s + WithChecksums(poll) }, { poll } },
    };
    for (const auto& c : cases) {
        Crs232Rx rx;
        rx.SetTimeOut(2000);
        EXPECT_EQ(Receive(c.reads, rx), c.frames) << c.name;
    }
}

TEST(Crs232Rx, SilenceAbandonsAHalfFrame)
{
    const QByteArray frame = "str" + Framed({ 0, 2, 4, 6, 2, 1, 2 });
    for (const int ticks : { 20, 21 }) {
        Crs232Rx rx;
        rx.SetTimeOut(2000);
        // Six bytes are the preamble plus address, length and node, so the silence falls inside
        // the header.
        rx.Feed(frame.left(6));
        for (int i = 0; i < ticks; ++i)
            rx.TimerExec(100);
        // 2000 ms is not yet longer than the time-out: the rest still completes the frame.
        // At 2100 ms the receiver waits for a new preamble, so the rest is noise.
        const QList<QByteArray> got = Receive({ frame.mid(6), frame }, rx);
        EXPECT_EQ(got.size(), ticks == 20 ? 2 : 1) << ticks << " ticks";
        // Preambles are counted, not finished frames: the half frame's and the full one's make 2
        // in both runs.
        EXPECT_EQ(rx.NumBegCadr(), 2);
    }
}

TEST(Crs232Rx, ReceiveEventResetsTheSilence)
{
    Crs232Rx rx;
    rx.SetTimeOut(2000);
    RecordingPort port;
    const QByteArray frame = "str" + Framed({ 0, 0, 4, 6, 2 });
    port.incoming = frame.left(5);
    rx.Recieve(port);
    for (int i = 0; i < 15; ++i)
        rx.TimerExec(100);
    // The two gaps add up to 3000 ms, above the limit of 2000, but each is 1500; this single byte
    // between them restarts the count.
    port.incoming = frame.mid(5, 1);
    rx.Recieve(port);
    for (int i = 0; i < 15; ++i)
        rx.TimerExec(100);
    port.incoming = frame.mid(6);
    rx.Recieve(port);
    EXPECT_EQ(rx.Count(), 1);
}

}  // namespace
}  // namespace granary::test
