/*
 * Checks arithmetic on a 32-bit tick counter and a timer that splits long periods into steps of at
 * most 60000 ms. StartLongTimer arms the QTimer for the first step and keeps the rest in a
 * LongTimerRecord; RearmLongTimer must then be called at each firing, arms the next step and
 * returns true when a whole period has ended. Most of the timer tests advance a virtual clock by
 * the armed interval instead of waiting; the last one uses the real event loop.
 */
#include "util/long_timer.h"

#include "support/event_wait.h"
#include "support/settable_clock.h"
#include "support/test_app.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace granary {
namespace {

TEST(TickArithmetic, DifferencesAreRightAcrossOneWrap)
{
    struct Case
    {
        qint32 start;
        qint32 now;
        double expected;
    };
    // Ticks are signed 32-bit values read as unsigned, and differences are taken modulo
    // 4294967296. The second case starts at 4294967286, 10 before the wrap, and ends at 5, giving
    // 10 + 5 = 15.
    const Case cases[] = {
        { 1000, 1500, 500 }, { static_cast<qint32>(4294967286u), 5, 15 },  // 10 ms before the wrap, counter now 5
        { 2147483647, static_cast<qint32>(0x80000000u), 1 },  // through the sign change
        { 5, 5, 0 }, { 6, 5, 4294967295.0 },  // "now" just before "start": almost a whole lap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TicksBetween(c.start, c.now), c.expected) << c.start << " -> " << c.now;
        EXPECT_EQ(TimeSinceMs(c.start, c.now), c.expected);
    }
    EXPECT_EQ(ULongToDouble(-1), 4294967295.0);
    EXPECT_EQ(ULongToDouble(0), 0.0);
    EXPECT_EQ(ULongToDouble(std::numeric_limits<qint32>::min()), 2147483648.0);
}

TEST(TickArithmetic, TicksSinceReadsTheClockAsA32BitCounter)
{
    test::SettableClock clock;
    // The low 32 bits of this tick, read as signed, are -10; that negative start still gives 15 ms
    // below.
    clock.SetTick(4294967296LL - 10);  // 10 ms before the 32-bit counter wraps
    const qint32 start = TickCount32(clock);
    EXPECT_EQ(start, -10);
    clock.SetTick(4294967296LL + 5);
    EXPECT_EQ(TickCount32(clock), 5);
    EXPECT_EQ(TicksSince(clock, start), 15.0);
}

TEST(TickArithmetic, AddToAndSubtractFromRefuseOverflow)
{
    // The variable is changed in place and the new value is returned as well. On overflow the
    // result is nullopt and the variable keeps its last value, here 32767.
    qint16 i = 32760;
    EXPECT_EQ(AddTo(i, 7), std::optional<qint16>(32767));
    EXPECT_EQ(AddTo(i, 1), std::nullopt);
    EXPECT_EQ(i, 32767);
    qint16 low = -32767;
    EXPECT_EQ(SubtractFrom(low, 1), std::optional<qint16>(-32768));
    EXPECT_EQ(SubtractFrom(low, 1), std::nullopt);
    EXPECT_EQ(low, -32768);
    qint32 l = 5;
    EXPECT_EQ(SubtractFrom(l, 7), std::optional<qint32>(-2));
    float f = 1.5f;
    EXPECT_EQ(AddTo(f, 0.25), std::optional<float>(1.75f));
    float big = std::numeric_limits<float>::max();
    // The sum, about 4.4e38, is beyond the largest float, so it is refused instead of becoming
    // infinity.
    EXPECT_EQ(AddTo(big, 1e38), std::nullopt);
    EXPECT_EQ(big, std::numeric_limits<float>::max());
}

// Runs a long timer for `firings` firings without waiting: each firing
// advances virtual time by the interval the timer was armed with.
struct Firing
{
    qint64 atMs;
    // What RearmLongTimer returned at this firing.
    bool periodEnded;
};

std::vector<Firing> FireTimes(LongTimerRecord& lt, QTimer& timer, int firings)
{
    std::vector<Firing> out;
    qint64 now = 0;
    for (int i = 0; i < firings; ++i) {
        // The interval has to be read before RearmLongTimer, which sets the one for the next step.
        // No event loop runs here, so the QTimer never fires by itself.
        now += timer.interval();
        out.push_back({ now, RearmLongTimer(lt) });
    }
    return out;
}

TEST(LongTimer, PeriodsLongerThanAStepRunInSteps)
{
    test::TestApp();
    struct Case
    {
        qint32 total;
        std::vector<Firing> expected;
    };
    // 90000 runs as 60000 + 30000 and then starts over. A total that divides evenly, such as
    // 120000, ends with its second full step, with no extra step of zero length.
    const Case cases[] = {
        { 90000, { { 60000, false }, { 90000, true }, { 150000, false }, { 180000, true } } },
        { 120000, { { 60000, false }, { 120000, true }, { 180000, false }, { 240000, true } } },
        { 60000, { { 60000, true }, { 120000, true }, { 180000, true } } },
        { 1500, { { 1500, true }, { 3000, true } } },
        { 150000, { { 60000, false }, { 120000, false }, { 150000, true }, { 210000, false } } },
    };
    for (const Case& c : cases) {
        QTimer timer;
        LongTimerRecord lt;
        ASSERT_TRUE(StartLongTimer(lt, &timer, c.total));
        EXPECT_TRUE(timer.isActive());
        const std::vector<Firing> got = FireTimes(lt, timer, static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].atMs, c.expected[i].atMs) << "total " << c.total << ", firing " << i;
            EXPECT_EQ(got[i].periodEnded, c.expected[i].periodEnded) << "total " << c.total << ", firing " << i;
        }
    }
}

TEST(LongTimer, ATimerAlreadyRunningEndsAPeriodAtItsNextFiring)
{
    test::TestApp();
    QTimer timer;
    // A timer that is already active keeps its interval: its next firing, at 1000, ends a period,
    // and only then do the steps of 90000 begin, at 61000 and 91000.
    timer.start(1000);
    LongTimerRecord lt;
    ASSERT_TRUE(StartLongTimer(lt, &timer, 90000));
    EXPECT_EQ(timer.interval(), 1000);
    const std::vector<Firing> got = FireTimes(lt, timer, 3);
    EXPECT_EQ(got[0].atMs, 1000);
    EXPECT_TRUE(got[0].periodEnded);
    EXPECT_EQ(got[1].atMs, 61000);
    EXPECT_FALSE(got[1].periodEnded);
    EXPECT_EQ(got[2].atMs, 91000);
    EXPECT_TRUE(got[2].periodEnded);
}

TEST(LongTimer, AZeroOrNegativePeriodIsRefusedAndStopsTheTimer)
{
    test::TestApp();
    for (const qint32 total : { 0, -1 }) {
        QTimer timer;
        timer.start(1000);
        LongTimerRecord lt;
        EXPECT_FALSE(StartLongTimer(lt, &timer, total));
        EXPECT_FALSE(timer.isActive());
        EXPECT_EQ(timer.interval(), 0);
        // Rearming after a refused start must not bring the timer back to life.
        EXPECT_FALSE(RearmLongTimer(lt));
        EXPECT_FALSE(timer.isActive());
    }
}

TEST(LongTimer, StopThenStartArmsAFreshFirstStep)
{
    test::TestApp();
    QTimer timer;
    LongTimerRecord lt;
    ASSERT_TRUE(StartLongTimer(lt, &timer, 90000));
    // One firing leaves the record in the middle of a period, so the restart below shows that old
    // progress is dropped: the step is 60000 again, with 90000 - 60000 = 30000 remaining.
    FireTimes(lt, timer, 1);
    StopLongTimer(lt);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 0);
    ASSERT_TRUE(StartLongTimer(lt, &timer, 90000));
    EXPECT_EQ(timer.interval(), 60000);
    EXPECT_EQ(lt.Remaining, 30000);
}

TEST(LongTimer, FiresOnTheEventLoop)
{
    test::TestApp();
    QTimer timer;
    LongTimerRecord lt;
    int periods = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (RearmLongTimer(lt))
            ++periods;
    });
    ASSERT_TRUE(StartLongTimer(lt, &timer, 20));
    // Connected after the counting slot. Qt calls slots in the order they were connected, so each
    // firing the spy reports has already been counted.
    QSignalSpy spy(&timer, &QTimer::timeout);
    ASSERT_TRUE(spy.wait(test::EventWaitMs));
    ASSERT_TRUE(spy.wait(test::EventWaitMs));
    EXPECT_GE(periods, 2);
    StopLongTimer(lt);
}

}  // namespace
}  // namespace granary
