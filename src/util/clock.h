#pragma once
// "Now" and the tick counter. Tests set them through a double in tests/support.
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

#include <string>

namespace granary {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    // Milliseconds since an arbitrary start, never going back.
    virtual qint64 TickMs() const = 0;
};

// The station's clock. Now() is the local time in the local zone, which is
// read once and then again only when the local day ends, the clock is set
// back before the day's start, or the TZ variable changes. Reading the zone
// makes the C library look at /etc/localtime, and the scan asks for the time
// several times a tick. Summer time needs no new reading: the zone carries
// its own transitions.
class SystemClock : public Clock
{
public:
    SystemClock();
    QDateTime Now() const override;
    qint64 TickMs() const override;

protected:
    // What the clock is built on; a test double gives its own. The instant
    // in ms since 1970-01-01 00:00 UTC.
    virtual qint64 EpochMs() const;
    // The local zone as the system gives it now.
    virtual QTimeZone ReadLocalZone() const;

private:
    QElapsedTimer started_;
    // The zone read last, the TZ variable it was read under, and the span of
    // the local day it was read in (ms since 1970, UTC).
    mutable QTimeZone zone_;
    mutable bool zoneRead_ = false;
    mutable bool zoneVariableSet_ = false;
    mutable std::string zoneVariable_;
    mutable qint64 dayStartMs_ = 0;
    mutable qint64 dayEndMs_ = 0;
};

}  // namespace granary
