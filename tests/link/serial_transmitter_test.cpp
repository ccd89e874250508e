/*
 * Exercises the serial send path from the queue in Crs232Tx to the port, with a RecordingPort
 * holding what was written. Add puts a frame at the end, and TimerExec takes the first one out and
 * writes it behind the preamble once the port's output buffer is empty. TimerExec1 instead counts
 * down a time-out. The last two tests go through ControllerLink, whose TxTimerTick adds logging
 * and the choice whether to send at all.
 */
#include "link_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

TEST(Crs232Tx, OneFramePerTickIntoAnEmptyOutputBuffer)
{
    Crs232Tx tx;
    RecordingPort port;
    const QByteArray a = QByteArray::fromHex("E000000000E0E0");
    const QByteArray b = QByteArray::fromHex("050000042524"
                                             "2E");
    const QByteArray c = QByteArray::fromHex("E00100061000F7F7");
    tx.Add(a);
    tx.Add(b);
    tx.Add(c);

    port.pending = 3;  // the previous frame is still leaving the port
    tx.TimerExec(port);
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_EQ(tx.Count(), 3);

    port.pending = 0;
    for (int tick = 0; tick < 4; ++tick)
        tx.TimerExec(port);
    // Four ticks for three frames: the last one finds the queue empty and writes nothing.
    EXPECT_EQ(port.written, (QList<QByteArray> { "str" + a, "str" + b, "str" + c }));
    EXPECT_EQ(tx.Count(), 0);

    // A failed write is not repeated: the frame left the queue before the write.
    port.open = false;
    tx.Add(a);
    tx.TimerExec(port);
    EXPECT_EQ(tx.Count(), 0);
}

TEST(Crs232Tx, QueueOperationsOutsideTheQueueChangeNothing)
{
    Crs232Tx tx;
    EXPECT_FALSE(tx.Clear());
    tx.Add("x");
    // Valid positions run from 1 to Count, so with one item both 0 and 2 are outside.
    EXPECT_TRUE(tx.Item(0).isEmpty());
    EXPECT_TRUE(tx.Item(2).isEmpty());
    EXPECT_FALSE(tx.Remove(0));
    EXPECT_FALSE(tx.Remove(2));
    EXPECT_EQ(tx.Count(), 1);
    EXPECT_TRUE(tx.Remove(1));
    EXPECT_EQ(tx.Count(), 0);
}

TEST(Crs232Tx, AnUndrainedQueueKeepsTheNewestFrames)
{
    Crs232Tx tx;
    for (int i = 0; i < Crs232Tx::MaxItems + 5; ++i)
        tx.Add(QByteArray::number(i));
    EXPECT_EQ(tx.Count(), Crs232Tx::MaxItems);
    // Numbers 0 to MaxItems + 4 were added, and the five oldest, 0 to 4, dropped out at the front.
    EXPECT_EQ(tx.Item(1), QByteArray::number(5));
    EXPECT_EQ(tx.Item(tx.Count()), QByteArray::number(Crs232Tx::MaxItems + 4));
}

TEST(Crs232Tx, TimerExec1PacesByTimeOut)
{
    Crs232Tx tx;
    RecordingPort port;
    // At 60 ms a call, 150 ms takes three more calls after the arming one: 90, 30, then below
    // zero.
    tx.SetTimeOut(150);
    tx.Add("a");
    tx.Add("b");
    tx.TimerExec1(60, port);  // arms the countdown
    tx.TimerExec1(60, port);  // 90 left
    tx.TimerExec1(60, port);  // 30 left
    EXPECT_TRUE(port.written.isEmpty());
    tx.TimerExec1(60, port);  // run out: send
    EXPECT_EQ(port.written, QList<QByteArray> { "stra" });
    // TimerExec treats a busy buffer the opposite way and holds the frame back.
    port.pending = 1;  // a busy buffer sends at once
    tx.TimerExec1(60, port);
    EXPECT_EQ(port.written.size(), 2);
}

TEST(Crs232Tx, LogsOutputWritesOnlyWithoutThePreamble)
{
    LinkFixture f;
    f.settings.LogFile_Out = true;
    f.clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    RecordingPort port;
    f.link.UsePort(&port);
    f.link.SendFrame({ 5, 3, 0, 4, 13, 2, 7, 1 });  // output write
    f.link.SendFrame({ 224, 0, 0, 0, 0 });  // poll
    f.link.TxTimerTick();
    f.link.TxTimerTick();
    ASSERT_EQ(port.written.size(), 2);
    QFile log(f.folder.path() + "/LogOut.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // 0B and 23 are the check bytes: the XOR of the eight bytes is 11 and their sum 35.
    EXPECT_EQ(log.readAll(), "05 03 00 04 0D 02 07 01 0B 23        05.03.2024 14:07:09\r\n");

    // Without the option nothing more is logged.
    f.settings.LogFile_Out = false;
    f.link.SendFrame({ 5, 3, 0, 4, 13, 2, 7, 0 });
    f.link.TxTimerTick();
    EXPECT_EQ(QFile(log.fileName()).size(), log.size());
}

TEST(ControllerLink, TransmitTickFollowsPortAndMode)
{
    const struct
    {
        const char* name;
        qint16 comPort;
        qint16 workModeValue;
        bool sends;
    } cases[] = {
        { "work mode", 1, 1, true },
        { "demonstration, line open", 1, -1, true },
        { "demonstration", 1, 0, false },
        { "no COM port", 0, 1, false },
    };
    for (const auto& c : cases) {
        LinkFixture f;
        f.settings.ControllerComPort = c.comPort;
        f.settings.WorkModeValue = c.workModeValue;
        // At -1 WorkMode is false and the frame still goes out, so the tick cannot depend on that
        // flag alone.
        f.settings.WorkMode = c.workModeValue > 0;
        RecordingPort port;
        f.link.UsePort(&port);
        f.link.SendFrame({ 224, 0, 0, 0, 0 });
        f.link.SendFrame({ 224, 0, 0, 0, 0 });
        f.link.TxTimerTick();
        EXPECT_EQ(port.written.size(), c.sends ? 1 : 0) << c.name;
    }
}

}  // namespace
}  // namespace granary::test
