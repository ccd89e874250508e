/*
 * Measures elapsed time with 32-bit millisecond ticks, and runs a QTimer over intervals longer
 * than one timer step by cutting them into steps. StartLongTimer arms a stopped timer;
 * RearmLongTimer then has to be called at each timeout to set the next step, as nothing here
 * connects to the timer's signal.
 */
#include "util/long_timer.h"

#include "util/clock.h"

#include <QTimer>

namespace granary {

namespace {

constexpr double TwoTo32 = 4294967296.0;

}  // namespace

double ULongToDouble(qint32 value)
{
    return value >= 0 ? static_cast<double>(value) : static_cast<double>(value) + TwoTo32;
}

qint32 TickCount32(const Clock& clock)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(clock.TickMs()) & 0xFFFFFFFFu));
}

// A start of -1 (0xFFFFFFFF) and a now of 4 give 5.
double TicksBetween(qint32 start, qint32 now)
{
    // Unsigned subtraction is modulo 2^32: one wrap between the two reads is harmless.
    return static_cast<double>(static_cast<quint32>(now) - static_cast<quint32>(start));
}

double TicksSince(const Clock& clock, qint32 start)
{
    return TicksBetween(start, TickCount32(clock));
}

double TimeSinceMs(qint32 start, qint32 nowMs)
{
    return TicksBetween(start, nowMs);
}

bool StartLongTimer(LongTimerRecord& lt, QTimer* timer, qint32 totalMs)
{
    lt.Timer = timer;
    lt.Interval = totalMs;
    lt.Remaining = 0;
    if (!timer)
        return false;
    if (totalMs < 1) {
        StopLongTimer(lt);
        return false;
    }
    timer->setSingleShot(false);
    // An interval of 0 marks a stopped timer, which is why StopLongTimer resets it. A timer with
    // another interval keeps its current step and takes up the new total at the next rearm.
    if (timer->interval() == 0)
        RearmLongTimer(lt);
    if (!timer->isActive())
        timer->start();
    return true;
}

bool RearmLongTimer(LongTimerRecord& lt)
{
    if (!lt.Timer)
        return false;
    if (lt.Interval < 1) {
        StopLongTimer(lt);
        return false;
    }
    bool periodEnded = false;
    // For an interval of 2.5 steps, successive calls set 1, 1 and 0.5 steps; the fourth starts
    // over and returns true, as the first did.
    if (lt.Remaining <= 0) {
        lt.Remaining = lt.Interval;
        periodEnded = true;
    }
    if (lt.Remaining > LongTimerRecord::MaxStepMs) {
        lt.Remaining -= LongTimerRecord::MaxStepMs;
        if (lt.Timer->interval() != LongTimerRecord::MaxStepMs)
            lt.Timer->setInterval(LongTimerRecord::MaxStepMs);
    } else {
        lt.Timer->setInterval(lt.Remaining);
        lt.Remaining = 0;
    }
    return periodEnded;
}

void StopLongTimer(LongTimerRecord& lt)
{
    if (!lt.Timer)
        return;
    lt.Timer->stop();
    lt.Timer->setInterval(0);
}

}  // namespace granary
