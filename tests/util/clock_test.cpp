// The station clock: the local time in the local zone, with the zone read
// once a day and not on every call.
#include "util/clock.h"

#include <QTimeZone>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace granary {
namespace {

// The station clock over a scripted instant and zone, counting the readings
// of the zone.
class ScriptedClock : public SystemClock
{
public:
    explicit ScriptedClock(QTimeZone zone) : zone_(std::move(zone)) {}
    qint64 ms = 0;
    mutable int zoneReads = 0;

protected:
    qint64 EpochMs() const override { return ms; }
    void ReadLocalZone() const override { ++zoneReads; }
    int LocalOffsetAt(qint64 epochMs) const override
    {
        return zone_.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC));
    }

private:
    QTimeZone zone_;
};

// Sets TZ for the test and gives the old value back at the end.
class ZoneVariable
{
public:
    explicit ZoneVariable(const char* value)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        Set(value);
    }
    ~ZoneVariable() { Set(old_ ? old_->c_str() : nullptr); }
    static void Set(const char* value)
    {
        if (value)
            setenv("TZ", value, 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

qint64 Utc(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
}

QString Wall(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

TEST(SystemClock, TheZoneIsReadOnceADayAndSummerTimeFollowsWithoutReading)
{
    const QTimeZone berlin("Europe/Berlin");
    if (!berlin.isValid())
        GTEST_SKIP() << "no zone data";
    ScriptedClock clock(berlin);

    // A day of 100 ms ticks asking the time five times a tick.
    clock.ms = Utc(2026, 3, 28, 9);  // 10:00 in winter time
    for (int tick = 0; tick < 2000; ++tick, clock.ms += 100)
        for (int ask = 0; ask < 5; ++ask)
            clock.Now();
    EXPECT_EQ(clock.zoneReads, 1);
    clock.ms = Utc(2026, 3, 28, 9);
    EXPECT_EQ(Wall(clock.Now()), QStringLiteral("28.03.2026 10:00:00"));

    // Local midnight starts a new day: the zone is read again, once.
    clock.ms = Utc(2026, 3, 28, 22, 59);
    EXPECT_EQ(Wall(clock.Now()), QStringLiteral("28.03.2026 23:59:00"));
    EXPECT_EQ(clock.zoneReads, 1);
    clock.ms = Utc(2026, 3, 28, 23);
    EXPECT_EQ(Wall(clock.Now()), QStringLiteral("29.03.2026 00:00:00"));
    EXPECT_EQ(clock.zoneReads, 2);

    // The clocks go forward at 02:00 that night without a new reading.
    clock.ms = Utc(2026, 3, 29, 0, 59);
    EXPECT_EQ(Wall(clock.Now()), QStringLiteral("29.03.2026 01:59:00"));
    clock.ms = Utc(2026, 3, 29, 1);
    EXPECT_EQ(Wall(clock.Now()), QStringLiteral("29.03.2026 03:00:00"));
    EXPECT_EQ(clock.Now().offsetFromUtc(), 7200);
    EXPECT_EQ(clock.zoneReads, 2);

    // And back at 03:00 in the autumn: 02:59 summer time, then 02:00 again.
    clock.ms = Utc(2026, 10, 25, 0, 59);
    EXPECT_EQ(Wall(clock.Now()), QStringLiteral("25.10.2026 02:59:00"));
    const int reads = clock.zoneReads;
    clock.ms = Utc(2026, 10, 25, 1);
    EXPECT_EQ(Wall(clock.Now()), QStringLiteral("25.10.2026 02:00:00"));
    EXPECT_EQ(clock.Now().offsetFromUtc(), 3600);
    EXPECT_EQ(clock.zoneReads, reads);

    // The system clock set back into an earlier day: read again.
    clock.ms = Utc(2026, 3, 28, 12);
    EXPECT_EQ(Wall(clock.Now()), QStringLiteral("28.03.2026 13:00:00"));
    EXPECT_EQ(clock.zoneReads, reads + 1);
}

TEST(SystemClock, AChangedZoneVariableIsReadAtOnce)
{
    ZoneVariable zone("UTC");
    ScriptedClock clock(QTimeZone::utc());
    clock.ms = Utc(2026, 6, 1, 12);
    clock.Now();
    clock.Now();
    EXPECT_EQ(clock.zoneReads, 1);
    ZoneVariable::Set("Asia/Tokyo");
    clock.Now();
    EXPECT_EQ(clock.zoneReads, 2);
    ZoneVariable::Set(nullptr);
    clock.Now();
    clock.Now();
    EXPECT_EQ(clock.zoneReads, 3);
}

// The real clock tells the time the C library tells, in the zone it uses,
// and follows a change of zone.
TEST(SystemClock, TellsTheLocalTimeOfTheSystem)
{
    const auto agree = [](const QDateTime& station) {
        const QDateTime system = QDateTime::currentDateTime();
        EXPECT_EQ(station.offsetFromUtc(), system.offsetFromUtc());
        EXPECT_LE(std::abs(station.date().daysTo(system.date())), 1);
        EXPECT_LE(std::abs(QDateTime(station.date(), station.time(), Qt::UTC)
                               .secsTo(QDateTime(system.date(), system.time(), Qt::UTC))),
            2);
    };
    SystemClock clock;
    agree(clock.Now());
    if (!QTimeZone("Asia/Tokyo").isValid() || !QTimeZone("America/New_York").isValid())
        GTEST_SKIP() << "no zone data";
    ZoneVariable tokyo("Asia/Tokyo");
    agree(clock.Now());
    EXPECT_EQ(clock.Now().offsetFromUtc(), 9 * 3600);
    ZoneVariable::Set("America/New_York");
    agree(clock.Now());
    // A rule the zone data does not name still gives the library's offset.
    ZoneVariable::Set("XYZ-5");
    agree(clock.Now());
    EXPECT_EQ(clock.Now().offsetFromUtc(), 5 * 3600);
    // Even one further from UTC than any named zone.
    ZoneVariable::Set("XYZ-15");
    agree(clock.Now());
    EXPECT_EQ(clock.Now().offsetFromUtc(), 15 * 3600);
}

}  // namespace
}  // namespace granary
