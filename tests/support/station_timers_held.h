#pragma once
// Holds a station's own timers off the event loop, so that only the test's
// ticks of station time move it: a wait for a window runs the event loop for
// wall-clock time, which on a busy machine would move the routes on by as
// many ticks as it lasts, and a random walk would not replay.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstddef>

namespace granary::test {

// Swallows the timer events of every object inside [station, station + size)
// (the station object and the timers it holds by value) while it lives.
class StationTimersHeld : public QObject
{
public:
    StationTimersHeld(const void* station, std::size_t size)
        : from_(static_cast<const char*>(station))
        , to_(from_ + size)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~StationTimersHeld() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer)
            return false;
        const char* at = reinterpret_cast<const char*>(watched);
        return at >= from_ && at < to_;
    }

private:
    const char* from_;
    const char* to_;
};

}  // namespace granary::test
