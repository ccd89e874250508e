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

// The station's clock. Now() is the local time, given in the local zone's
// offset of the moment. The local zone is read once, and again only when the
// local day ends, the clock is set back before the day's start, or the TZ
// variable changes: reading it makes the C library look at /etc/localtime,
// and the scan asks for the time several times a tick. The offset is taken
// from the zone read once a minute, so summer time starts and ends on time.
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
    // Reads the local zone (the C library's tzset).
    virtual void ReadLocalZone() const;
    // The offset from UTC in seconds of the zone last read, at `epochMs`.
    virtual int LocalOffsetAt(qint64 epochMs) const;

private:
    QElapsedTimer started_;
    // When the zone was read: under which TZ variable, and the span of the
    // local day it was read in (ms since 1970, UTC).
    mutable bool zoneRead_ = false;
    mutable bool zoneVariableSet_ = false;
    mutable std::string zoneVariable_;
    mutable qint64 dayStartMs_ = 0;
    mutable qint64 dayEndMs_ = 0;
    // The offset over the current minute, as a zone of that fixed offset.
    mutable QTimeZone offsetZone_;
    mutable int offset_ = 0;
    mutable bool zoneOffsetSet_ = false;
    mutable qint64 minuteStartMs_ = 0;
    mutable qint64 minuteEndMs_ = 0;
};

}  // namespace granary
