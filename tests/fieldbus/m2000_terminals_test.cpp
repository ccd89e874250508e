// M2000 terminals: which terminals the settings open, how a port's bytes
// become a weight in the scale table, the silence watch that drops a stalled
// frame, and two terminals sending unasked on two pseudo-terminals.
#include "fieldbus/m2000_terminals.h"

#include "link/byte_link.h"
#include "model/images.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/pty_pair.h"
#include "support/temp_station.h"

#include <QTest>
#include <gtest/gtest.h>

#include <utility>

namespace granary {
namespace {

// A port whose waiting bytes the test puts there.
class WaitingBytes : public ByteLink
{
public:
    bool IsOpen() const override { return true; }
    qint64 BytesToWrite() const override { return 0; }
    bool Write(const QByteArray&) override { return false; }
    QByteArray ReadAll() override { return std::exchange(waiting, {}); }
    QByteArray waiting;
};

QByteArray Frame(const QByteArray& text)
{
    return '\x02' + text + "\r\n";
}

double Weight(const Images& images, int terminal)
{
    const QVariant v = images.ScaleData.At(terminal - 1, 0, 5);
    return v.isValid() ? v.toDouble() : -999;
}

struct M2000Fixture : ::testing::Test
{
    M2000Fixture() { test::EnsureCoreApp(); }

    test::TempStation dir;
    Images images;
    WaitingBytes port3;
    WaitingBytes port4;
    frmM2000 window;

    void WriteSettings(const QStringList& keys)
    {
        ASSERT_TRUE(dir.WriteLines("DATA/zizazoz_e.ini", QStringList { "[M2000]" } + keys));
    }

    // Terminals on ports 3 and 4, read without starting the silence watch:
    // the test runs the watch's steps itself.
    void ReadTwoTerminals()
    {
        WriteSettings({ "NumScales=2", "COM_Param(1)=3;9600,n,8,1", "COM_Param(2)=4;9600,n,8,1" });
        window.Bind(M2000Wiring { dir.Path(), &images });
        window.UseLinks({ &port3, &port4 });
        ASSERT_EQ(window.ReadM2000Ini(), QString());
    }

    void Arrive(WaitingBytes& port, int index, const QByteArray& bytes)
    {
        port.waiting = bytes;
        window.MSComm_M2000_OnComm(index);
    }
};

TEST_F(M2000Fixture, SettingsDecideWhichTerminalsListen)
{
    struct Case
    {
        const char* name;
        QStringList keys;
        QString error;
        QList<bool> open;
    };
    const Case cases[] = {
        { "NumScales missing", {}, "No Presence!", {} },
        { "NumScales 0", { "NumScales=0" }, "No Presence!", {} },
        { "NumScales not a number", { "NumScales=two" }, "No Presence!", {} },
        { "line without settings", { "NumScales=1", "COM_Param(1)=3" }, "Ошибка при открытии COM-портов", {} },
        { "port not a number", { "NumScales=1", "COM_Param(1)=x;9600,n,8,1" }, "Ошибка при открытии COM-портов",
            {} },
        { "second line missing", { "NumScales=2", "COM_Param(1)=3;9600,n,8,1" }, "Ошибка при открытии COM-портов",
            {} },
        // A number outside the scale table is refused; the other terminal runs.
        { "port 33 beside port 3", { "NumScales=2", "COM_Param(1)=33;9600,n,8,1", "COM_Param(2)=3;9600,n,8,1" },
            "", { false, true } },
        { "port 0", { "NumScales=1", "COM_Param(1)=0;9600,n,8,1" }, "", { false } },
    };
    for (const Case& c : cases) {
        WriteSettings(c.keys);
        frmM2000 w;
        WaitingBytes a;
        WaitingBytes b;
        w.Bind(M2000Wiring { dir.Path(), &images });
        w.UseLinks({ &a, &b });
        w.Load();
        EXPECT_EQ(w.LastError(), c.error) << c.name;
        EXPECT_EQ(w.Loaded(), c.error.isEmpty()) << c.name;
        EXPECT_EQ(w.SilenceWatchActive(), c.error.isEmpty()) << c.name;
        ASSERT_EQ(w.TerminalCount(), c.open.size()) << c.name;
        for (int i = 1; i <= w.TerminalCount(); ++i)
            EXPECT_EQ(w.PortOpen(i), c.open[i - 1]) << c.name << " terminal " << i;
    }
    frmM2000 noFile;
    noFile.Bind(M2000Wiring { dir.Path() + "/nowhere", &images });
    noFile.Load();
    EXPECT_TRUE(noFile.LastError().startsWith("Отсутствует  файл ")) << qPrintable(noFile.LastError());
}

TEST_F(M2000Fixture, FramesBecomeTheTerminalsWeight)
{
    ReadTwoTerminals();
    EXPECT_EQ(window.ScalePort(1), 3);
    EXPECT_EQ(window.ScalePort(2), 4);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        double weight;  // of terminal 3; 7 before
    };
    const Case cases[] = {
        { "two blanks, 1250 kg", Frame("  1250 kg"), 1250 },
        { "12.5 kg", Frame("12.5 kg"), 12.5 },
        { "negative, no unit", Frame("-3.25"), -3.25 },
        { "noise before STX", "xyz" + Frame("40 kg"), 40 },
        { "512 text bytes", Frame("99" + QByteArray(510, ' ')), 99 },
        { "513 text bytes", Frame("99" + QByteArray(511, ' ')), 7 },
        { "CR not followed by LF", QByteArray("\x02") + "55 kg\rX\n", 7 },
        { "first word not a number", Frame("kg 55"), 7 },
    };
    for (const Case& c : cases) {
        images.ScaleData.Set(QVariant(7.0), 2, 0, 5);
        Arrive(port3, 1, c.bytes);
        EXPECT_EQ(Weight(images, 3), c.weight) << c.name;
        EXPECT_FALSE(images.ScaleData.At(3, 0, 5).isValid()) << c.name;
        // Whatever came, the next good frame is read.
        Arrive(port3, 1, Frame("8"));
        EXPECT_EQ(Weight(images, 3), 8) << c.name;
    }

    // Bytes of the two ports interleaved: each port keeps its own frame.
    const QByteArray a = Frame("111 kg");
    const QByteArray b = Frame(" 222 kg");
    for (int k = 0; k < std::max(a.size(), b.size()); ++k) {
        if (k < a.size())
            Arrive(port3, 1, a.mid(k, 1));
        if (k < b.size())
            Arrive(port4, 2, b.mid(k, 1));
    }
    EXPECT_EQ(Weight(images, 3), 111);
    EXPECT_EQ(Weight(images, 4), 222);
}

TEST_F(M2000Fixture, StalledFrameIsDroppedBySilenceWatch)
{
    ReadTwoTerminals();
    // Watch steps of 400 ms between the halves: two (800 ms) keep the frame,
    // three (1200 ms) drop it and the second half waits for the next STX.
    for (const int steps : { 1, 2, 3, 4 }) {
        images.ScaleData.Set(QVariant(), 2, 0, 5);
        Arrive(port3, 1, "\x02 31");
        for (int k = 0; k < steps; ++k)
            window.tmr_RSTimeout_Timer();
        Arrive(port3, 1, "5 kg\r\n");
        const bool kept = steps * frmM2000::SilenceWatchMs < 1200;
        EXPECT_EQ(Weight(images, 3), kept ? 315 : -999) << steps;
        EXPECT_EQ(window.Receiver(1)->VectReceive, c2000Weight::WaitStx) << steps;
    }
    // The watch never touches the value: a silent terminal keeps its weight.
    Arrive(port3, 1, Frame("600"));
    for (int k = 0; k < 10; ++k)
        window.tmr_RSTimeout_Timer();
    EXPECT_EQ(Weight(images, 3), 600);
    EXPECT_EQ(window.Receiver(1)->NumReceive(), 3);
}

TEST_F(M2000Fixture, TwoTerminalsOnTheirOwnSerialPorts)
{
    test::PtyPair line3;
    test::PtyPair line4;
    ASSERT_TRUE(line3.IsValid() && line4.IsValid());
    ASSERT_TRUE(dir.WriteLines("comports.ini", { "[COM]", "3=" + line3.SlaveName(), "4=" + line4.SlaveName() }));
    WriteSettings({ "NumScales=2", "COM_Param(1)=3;9600,n,8,1", "COM_Param(2)=4;9600,n,8,1" });
    window.Bind(M2000Wiring { dir.Path(), &images });
    window.Load();
    ASSERT_TRUE(window.Loaded()) << qPrintable(window.LastError());
    ASSERT_TRUE(window.PortOpen(1) && window.PortOpen(2));
    line3.Write("\x02  1250 k");
    line4.Write(Frame("12.5 kg"));
    line3.Write("g\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Weight(images, 3) == 1250 && Weight(images, 4) == 12.5; }, test::EventWaitMs))
        << Weight(images, 3) << " " << Weight(images, 4);
    EXPECT_TRUE(line3.ReadAvailable().isEmpty());  // nothing is ever sent to a terminal
    window.Unload();
    EXPECT_EQ(window.TerminalCount(), 0);
}

}  // namespace
}  // namespace granary
