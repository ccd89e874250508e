#pragma once
// "Now" and the tick counter. Tests set them through a double in tests/support.
#include <QDateTime>
#include <QElapsedTimer>

namespace granary {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    // Milliseconds since an arbitrary start, never going back.
    virtual qint64 TickMs() const = 0;
};

class SystemClock : public Clock
{
public:
    SystemClock();
    QDateTime Now() const override;
    qint64 TickMs() const override;

private:
    QElapsedTimer started_;
};

}  // namespace granary
