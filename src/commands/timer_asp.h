#pragma once
// Delayed switch-offs of machines that a route leaves running for a while
// after it stops (aspiration fans and filters go on drawing off the dust): the
// table TimerAspTable that the route step fills and the main window's timer
// TimerAsp that counts it down every ten seconds and switches each machine off
// when its time has run out.
#include <QTimer>
#include <QtGlobal>
#include <array>

namespace granary {

struct PlantContext;

struct TimerAspEntry
{
    qint16 Index = 0;  // equipment index, 0 = free entry
    qint32 RemainingMs = 0;
};

struct TimerAspState
{
    static constexpr int Entries = 2001;
    static constexpr int IntervalMs = 10000;

    TimerAspState();
    TimerAspState(const TimerAspState&) = delete;
    TimerAspState& operator=(const TimerAspState&) = delete;

    std::array<TimerAspEntry, Entries> TimerAspTable {};
    // Created stopped; the station connects its tick to TimerAsp_Timer.
    QTimer TimerAsp;

    // Puts item `index` into the first free entry with `delayMs` left and
    // starts the timer. False, and nothing kept, when every entry is busy or
    // the index is 0 (0 marks a free entry).
    bool Add(int index, qint32 delayMs);
    // Frees every entry of item `index`: its switch-off does not come. True
    // when an entry was freed.
    bool Remove(int index);
    // Busy entries.
    int Count() const;
};

// The delayed switch-off a route's stop left for item `index` does not come:
// its entries are freed, and a machine or fan that had one loses the route's
// stop mark that came with it, so that its next stop is written with the
// cause that makes it (the operator's switch-off, another route's stop).
void CancelDelayedSwitchOff(PlantContext& plant, int index);

// One tick: every busy entry loses the timer's interval; an entry whose time
// has run out switches its item off at once (no archive line) and becomes
// free. The timer stops on the first tick that finds no busy entry.
void TimerAsp_Timer(PlantContext& plant);

}  // namespace granary
