// The station's real serial-port code on one end of a pseudo-terminal, the
// test playing the controllers on the other.
#include "link_fixture.h"
#include "support/event_wait.h"
#include "support/pty_pair.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

void EnsureApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "link_tests";
        static char* argv[] = { name, nullptr };
        new QCoreApplication(argc, argv);  // kept for the whole test program
    }
}

// Reads the far end until `size` bytes arrived or the wait's bound passed.
QByteArray ReadLine(PtyPair& pty, qsizetype size)
{
    QByteArray got;
    // A short read shows in the caller's comparison.
    (void)QTest::qWaitFor([&] { return (got += pty.ReadAvailable()).size() >= size; }, EventWaitMs);
    return got;
}

class ControllerLine : public ::testing::Test, public LinkFixture
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(pty.IsValid());
        QFile ini(folder.path() + "/comports.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[COM]\r\n1=" + pty.SlaveName().toLocal8Bit() + "\r\n");
        ini.close();
        ASSERT_TRUE(link.OpenPort(1, "115200,n,8,1"));
    }

    PtyPair pty;
};

TEST_F(ControllerLine, StatusAnswerLandsInTheInputImage)
{
    // Noise and a frame without its preamble first: neither may count.
    ASSERT_TRUE(pty.Write("\x01\x02st" + Framed({ 0, 8, 3, 4, 15, 9, 9, 9, 9, 9, 9, 9, 9 })));
    ASSERT_TRUE(pty.Write("str" + Framed({ 0, 8, 3, 4, 15, 1, 2, 3, 4, 5, 6, 7, 8 })));
    link.RxWatchdog = 4000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return images.InputWords.At(2, 7) == 8; }, EventWaitMs));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(images.InputWords.At(2, i), i + 1);
    EXPECT_EQ(link.RxWatchdog, 0);
    EXPECT_EQ(indicators.lblNetBackColor, VbGreen);
    EXPECT_EQ(link.RS232_Rx.Count(), 0);
}

TEST_F(ControllerLine, QueuedFramesLeaveOnePerTickWithThePreamble)
{
    link.SendFrame({ 224, 0, 0, 0, 0 });
    link.SendFrame({ 5, 0, 0, 4, 37 });
    link.SendFrame({ 224, 1, 0, 6, 16, 0 });

    link.TxTimerTick();
    EXPECT_EQ(ReadLine(pty, 10),
        QByteArray::fromHex("737472"
                            "E000000000E0E0"));
    // A frame leaves the queue only on a tick: the other two are still queued
    // after the first reached the far end, and nothing followed it.
    EXPECT_EQ(link.TxQueue.Count(), 2);
    EXPECT_TRUE(pty.ReadAvailable().isEmpty());  // nothing without a tick

    link.TxTimerTick();
    EXPECT_EQ(ReadLine(pty, 10),
        QByteArray::fromHex("737472"
                            "050000042524"
                            "2E"));

    // The link's own 60 ms timer drains the rest, in order.
    link.SendFrame({ 3, 0, 0, 6, 7 });
    link.StartTimers();
    const QByteArray rest = ReadLine(pty, 11 + 10);
    link.StopTimers();
    EXPECT_EQ(rest,
        QByteArray::fromHex("737472"
                            "E00100061000F7F7")
            + "str" + Framed({ 3, 0, 0, 6, 7 }));
    EXPECT_EQ(link.TxQueue.Count(), 0);
}

TEST(ControllerPort, ComNumbersMapToDevices)
{
    QTemporaryDir folder;
    EXPECT_EQ(ComPortDevice(folder.path(), 1), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevice(folder.path(), 4), "/dev/ttyS3");
    EXPECT_TRUE(ComPortDevice(folder.path(), 0).isEmpty());
    QFile ini(folder.path() + "/COMPORTS.INI");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[com]\r\n2=/dev/ttyUSB0\r\n");
    ini.close();
    EXPECT_EQ(ComPortDevice(folder.path(), 2), "/dev/ttyUSB0");
    EXPECT_EQ(ComPortDevice(folder.path(), 1), "/dev/ttyS0");

    const auto s = ParseSerialSettings("19200,E,7,2");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->BaudRate, 19200);
    EXPECT_EQ(s->Parity, QSerialPort::EvenParity);
    EXPECT_EQ(s->DataBits, QSerialPort::Data7);
    EXPECT_EQ(s->StopBits, QSerialPort::TwoStop);
    for (const char* bad : { "", "9600,n,8", "fast,n,8,1", "9600,x,8,1", "9600,n,9,1", "9600,n,8,3" })
        EXPECT_FALSE(ParseSerialSettings(bad)) << bad;
}

}  // namespace
}  // namespace granary::test
