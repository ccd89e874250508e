#include "util/clock.h"

#include <cstdlib>

namespace granary {

namespace {

constexpr qint64 MsPerDay = 86400000;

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
    if (!zoneRead_ || !sameVariable || ms < dayStartMs_ || ms >= dayEndMs_) {
        zone_ = ReadLocalZone();
        zoneRead_ = true;
        zoneVariableSet_ = variable != nullptr;
        zoneVariable_ = variable ? variable : "";
        // The next local midnight by the wall clock: a summer-time change
        // earlier in the day does not move it.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, zone_);
        dayStartMs_ = ms - local.time().msecsSinceStartOfDay();
        dayEndMs_ = dayStartMs_ + MsPerDay;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, zone_);
}

qint64 SystemClock::TickMs() const
{
    return started_.elapsed();
}

qint64 SystemClock::EpochMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

QTimeZone SystemClock::ReadLocalZone() const
{
    // The C library's local time decides: a zone Qt reads otherwise (a TZ
    // rule it cannot parse, a missing zone file) becomes the library's
    // offset of today.
    const QDateTime local = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (zone.isValid() && zone.offsetFromUtc(local) == local.offsetFromUtc())
        return zone;
    return QTimeZone(local.offsetFromUtc());
}

}  // namespace granary
