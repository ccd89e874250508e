/*
 * Holds a date and time and a tick count that Advance() moves together by the same number of
 * milliseconds.
 */
#include "support/settable_clock.h"

namespace granary::test {

SettableClock::SettableClock()
    : now_(QDate(2024, 1, 15), QTime(10, 0, 0))
{
}

SettableClock::SettableClock(const QDateTime& now, qint64 tickMs)
    : now_(now)
    , tick_(tickMs)
{
}

void SettableClock::Advance(qint64 ms)
{
    now_ = now_.addMSecs(ms);
    tick_ += ms;
}

}  // namespace granary::test
