#include "util/ole_date.h"

#include <cmath>

namespace granary {

namespace {

constexpr qint64 kMsPerDay = 86400000;
// The range of dates a Date variable holds: 0100-01-01 .. 9999-12-31.
constexpr double kOleMin = -657434.0;
constexpr double kOleMax = 2958466.0;

QDate OleEpoch()
{
    return QDate(1899, 12, 30);
}

}  // namespace

double ToOleDate(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    // A time in a zone (the station clock's, in the local zone) is taken by
    // its own wall clock; converting it would read the local zone again.
    const QDateTime local = dateTime.timeSpec() == Qt::TimeZone ? dateTime : dateTime.toLocalTime();
    const qint64 days = OleEpoch().daysTo(local.date());
    const double fraction = static_cast<double>(local.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Before the epoch the day counts down while the time of day still counts
    // up: 1899-12-29 06:00 is -1.25, not -0.75.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

QDateTime FromOleDate(double oleDate)
{
    if (!std::isfinite(oleDate) || oleDate < kOleMin || oleDate >= kOleMax)
        return {};
    const double dayPart = std::trunc(oleDate);
    qint64 days = static_cast<qint64>(dayPart);
    qint64 ms = std::llround(std::fabs(oleDate - dayPart) * kMsPerDay);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++days;
    }
    return QDateTime(OleEpoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QString FormatDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString FormatTime(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace granary
