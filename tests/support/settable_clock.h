#pragma once
// A clock the test sets: Now() and TickMs() change only when told.
#include "util/clock.h"

namespace granary::test {

class SettableClock : public Clock
{
public:
    // Starts at 2024-01-15 10:00:00 local time, tick 0.
    SettableClock();
    explicit SettableClock(const QDateTime& now, qint64 tickMs = 0);

    QDateTime Now() const override { return now_; }
    qint64 TickMs() const override { return tick_; }

    void SetNow(const QDateTime& now) { now_ = now; }
    void SetTick(qint64 tickMs) { tick_ = tickMs; }
    // Moves both "now" and the tick counter forward.
    void Advance(qint64 ms);

private:
    QDateTime now_;
    qint64 tick_ = 0;
};

}  // namespace granary::test
