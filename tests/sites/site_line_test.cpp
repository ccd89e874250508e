// Site hooks on the controller line: a station in work mode whose controller
// port is a pseudo-terminal, the test playing the controllers.
#include "link/controller_frame.h"
#include "mimic/element_display.h"
#include "sites/site_hooks.h"
#include "sites/site_station.h"
#include "support/event_wait.h"
#include "support/pty_pair.h"

#include <gtest/gtest.h>

#include <QTest>

namespace granary {
namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(char(v));
    return b;
}

// A controller frame as it leaves the station: preamble, frame, check bytes.
QByteArray OnLine(std::initializer_list<int> frame)
{
    return QByteArrayLiteral("str") + WithChecksums(Bytes(frame));
}

struct LineStation : test::SiteStation
{
    test::PtyPair pty;
    QByteArray seen;

    bool Start(const QString& description)
    {
        if (!pty.IsValid())
            return false;
        const bool started = SiteStation::Start(description, {}, [this](StationProject& project) {
            QStringList& control = project.TextFiles[QStringLiteral("control.ini")];
            SetSectionValue(control, QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), QStringLiteral("1;0"));
            SetSectionValue(control, QStringLiteral("[КОМПОРТ]"), QStringLiteral("1"));
            project.TextFiles[QStringLiteral("comports.ini")]
                = { QStringLiteral("[COM]"), QStringLiteral("1=") + pty.SlaveName() };
        });
        if (!started || !s->settings.WorkMode || !s->link.PortOpen())
            return false;
        // The test runs the main tick and the line itself.
        s->runtime.engine.StopTimers();
        plant->cycle.CycleEnabled = true;
        Pump();
        seen.clear();
        return true;
    }
    // Bytes of the frames still queued, as each goes on the line.
    qsizetype QueuedBytes() const
    {
        const Crs232Tx& queue = s->link.TxQueue;
        qsizetype bytes = 0;
        for (int i = 1; i <= queue.Count(); ++i)
            bytes += FramePreambleSize + queue.Item(i).size();
        return bytes;
    }
    // Lets the queued frames out, each read by the far end before the next
    // tick looks at the line. The station's own line timers run as well, so
    // what went out is told by what is no longer queued.
    void Pump()
    {
        const qsizetype all = seen.size() + QueuedBytes();
        for (int k = 0; k < 60; ++k) {
            // The line lets one frame out per 60 ms of the tick counter.
            clock.SetTick(clock.TickMs() + 60);
            s->link.TxTimerTick();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return (seen += pty.ReadAvailable()).size() + QueuedBytes() >= all; }, test::EventWaitMs));
            s->link.RxTimerTick(20);
        }
    }
    // Writes a controller's frame and waits until the station has taken it.
    bool Answer(const QByteArray& frame)
    {
        s->link.RxWatchdog = 1;  // every frame taken sets it to 0
        return pty.Write(frame) && QTest::qWaitFor([&] { return s->link.RxWatchdog == 0; }, test::EventWaitMs);
    }
    int Count(const QByteArray& frame) const { return int(seen.count(frame)); }
};

TEST(SiteLine, ThePulsesOfBalnirovLeaveAsOutputFramesTwiceEach)
{
    LineStation b;
    ASSERT_TRUE(b.Start(QStringLiteral("balnirov")));
    const QByteArray on = OnLine({ 4, 3, 0, 4, 13, 8, 5, 255 });
    const QByteArray off = OnLine({ 4, 3, 0, 4, 13, 8, 5, 0 });
    struct Step
    {
        QTime at;
        int on, off;
    } steps[] = {
        { QTime(7, 59, 0), 2, 0 },
        { QTime(7, 59, 4), 0, 0 },
        { QTime(7, 59, 7), 0, 2 },
        { QTime(8, 0, 0), 2, 0 },
        { QTime(8, 0, 7), 0, 2 },
        { QTime(8, 0, 8), 0, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at.toString().toStdString());
        b.seen.clear();
        b.clock.SetNow(QDateTime(QDate(2026, 12, 13), step.at));
        b.Tick();
        b.Pump();
        EXPECT_EQ(b.Count(on), step.on);
        EXPECT_EQ(b.Count(off), step.off);
    }
}

TEST(SiteLine, VezazaravarPollsItsTemperatureCardAndShowsTheAnswer)
{
    LineStation v;
    ASSERT_TRUE(v.Start(QStringLiteral("vezazaravar")));
    // Item 70: controller 1, card 5, channel 2.
    const QByteArray request = OnLine({ 1, 1, 0, 11, 32, 4 });
    for (int k = 0; k < 60; ++k)  // 12 s of scans
        v.Tick();
    v.Pump();
    EXPECT_GE(v.Count(request), 2);
    EXPECT_LE(v.Count(request), 3);

    // The controller answers: eight words of card 5, channel 2 in the second.
    auto answer = [&](int value) {
        const int lo = value & 0xFF;
        const int hi = (value >> 8) & 0xFF;
        QByteArray frame = Bytes({ 0, 18, 1, 11, 32, 0, 0, lo, hi, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0 });
        ASSERT_TRUE(v.Answer(QByteArrayLiteral("str") + WithChecksums(frame)));
        v.Pump();
        v.Tick();
    };
    const ElementDisplayRecord* label = nullptr;
    answer(-771);
    label = v.plant->mimic.Find(70);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption, QStringLiteral("?????"));
    EXPECT_EQ(v.St(70).DValue, -771.0);
    answer(-770);
    EXPECT_EQ(v.plant->mimic.Find(70)->Caption, QStringLiteral("-77"));
    answer(215);
    EXPECT_EQ(v.plant->mimic.Find(70)->Caption, QStringLiteral("21,5"));
}

}  // namespace
}  // namespace granary
