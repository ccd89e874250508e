#include "util/ole_date.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace granary {
namespace {

QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(OleDate, Table)
{
    struct Case
    {
        double ole;
        QDateTime when;
    };
    const Case cases[] = {
        { 0.0, Local(1899, 12, 30) },
        { 1.0, Local(1899, 12, 31) },
        { 2.5, Local(1900, 1, 1, 12) },
        { -1.0, Local(1899, 12, 29) },
        { -1.25, Local(1899, 12, 29, 6) },  // the day counts down, the time still up
        { -2.75, Local(1899, 12, 28, 18) },
        { 36526.0, Local(2000, 1, 1) },
        { 45306.75, Local(2024, 1, 15, 18) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromOleDate(c.ole), c.when) << "ole " << c.ole;
        EXPECT_DOUBLE_EQ(ToOleDate(c.when), c.ole) << "ole " << c.ole;
    }
    // -0.25 and 0.25 are the same moment.
    EXPECT_EQ(FromOleDate(-0.25), Local(1899, 12, 30, 6));
}

// The station clock gives times in a zone: their own wall clock is stored,
// whatever zone the machine runs in.
TEST(OleDate, ATimeInAZoneIsStoredByItsWallClock)
{
    const QTimeZone tokyo("Asia/Tokyo");
    if (!tokyo.isValid())
        GTEST_SKIP() << "no zone data";
    EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(2024, 1, 15), QTime(18, 0), tokyo)), 45306.75);
}

TEST(OleDate, SecondsSurviveARoundTrip)
{
    const QDateTime t = Local(2023, 7, 4, 13, 45, 59);
    EXPECT_EQ(FromOleDate(ToOleDate(t)), t);
    // A value a few ulps short of midnight rounds to the next day.
    EXPECT_EQ(FromOleDate(std::nextafter(2.0, 0.0)), Local(1900, 1, 1));
}

TEST(OleDate, BadInput)
{
    EXPECT_FALSE(FromOleDate(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(FromOleDate(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(FromOleDate(1e12).isValid());
    EXPECT_FALSE(FromOleDate(-1e12).isValid());
    EXPECT_TRUE(FromOleDate(2958465.99).isValid());  // 9999-12-31
    EXPECT_EQ(ToOleDate(QDateTime()), 0.0);
}

TEST(OleDate, StationFormats)
{
    EXPECT_EQ(FormatDate(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    EXPECT_EQ(FormatTime(QTime(7, 4, 9)), QStringLiteral("07:04:09"));
    EXPECT_EQ(FormatTime(QTime(23, 59, 59, 999)), QStringLiteral("23:59:59"));
}

}  // namespace
}  // namespace granary
