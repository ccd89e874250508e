#include "util/clock.h"

namespace granary {

SystemClock::SystemClock()
{
    started_.start();
}

QDateTime SystemClock::Now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::TickMs() const
{
    return started_.elapsed();
}

}  // namespace granary
