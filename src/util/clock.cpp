#include "util/clock.h"

#include <cstdlib>
#include <ctime>

namespace granary {

namespace {

constexpr qint64 MsPerMinute = 60000;
constexpr qint64 MsPerDay = 86400000;

qint64 FloorMod(qint64 value, qint64 divisor)
{
    const qint64 r = value % divisor;
    return r < 0 ? r + divisor : r;
}

}  // namespace

SystemClock::SystemClock()
{
    started_.start();
}

QDateTime SystemClock::Now() const
{
    const qint64 ms = EpochMs();
    const char* variable = std::getenv("TZ");
    const bool sameVariable = variable ? zoneVariableSet_ && zoneVariable_ == variable : !zoneVariableSet_;
    const bool newDay = !zoneRead_ || !sameVariable || ms < dayStartMs_ || ms >= dayEndMs_;
    if (newDay) {
        ReadLocalZone();
        zoneRead_ = true;
        zoneVariableSet_ = variable != nullptr;
        zoneVariable_ = variable ? variable : "";
    }
    // Zones change their offset only at whole minutes.
    if (newDay || ms < minuteStartMs_ || ms >= minuteEndMs_) {
        const int offset = LocalOffsetAt(ms);
        if (!zoneOffsetSet_ || offset != offset_) {
            offsetZone_ = QTimeZone(offset);
            offset_ = offset;
            zoneOffsetSet_ = true;
        }
        minuteStartMs_ = ms - FloorMod(ms, MsPerMinute);
        minuteEndMs_ = minuteStartMs_ + MsPerMinute;
        if (newDay) {
            // The next local midnight by the wall clock: a summer-time
            // change earlier in the day does not move it.
            dayStartMs_ = ms - FloorMod(ms + qint64(offset) * 1000, MsPerDay);
            dayEndMs_ = dayStartMs_ + MsPerDay;
        }
    }
    // A zone of the C library's may lie further from UTC than Qt's zones go.
    if (!offsetZone_.isValid())
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset_);
    return QDateTime::fromMSecsSinceEpoch(ms, offsetZone_);
}

qint64 SystemClock::TickMs() const
{
    return started_.elapsed();
}

qint64 SystemClock::EpochMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

void SystemClock::ReadLocalZone() const
{
    tzset();
}

int SystemClock::LocalOffsetAt(qint64 epochMs) const
{
    // localtime_r keeps to the zone read last; it does not read it again.
    const std::time_t seconds = static_cast<std::time_t>((epochMs - FloorMod(epochMs, 1000)) / 1000);
    std::tm local {};
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    return static_cast<int>(local.tm_gmtoff);
}

}  // namespace granary
