#pragma once
// Flags and counters of the main cycle that the rest of the station reads:
// the cycle length every countdown subtracts, the start-up flags and the
// bell check of the scan.
#include <QtGlobal>
#include <limits>

namespace granary {

struct CycleState
{
    // Interval of the main timer as of the last tick, ms.
    qint32 TimerInterval = 0;
    // Milliseconds one route-cycle tick stands for: the interval in work mode,
    // the interval times the speed factor in demonstration mode.
    qint32 CycleTimeMs = 0;

    // Set by the start-up as its last step; the main tick runs no route cycle before.
    bool CycleEnabled = false;
    // Set once the project is loaded; a route-cycle tick does nothing before.
    bool PlanLoaded = false;
    // From the end of start-up to the end of the first scan: that scan
    // initialises outputs and shown states and logs every item's entry state.
    bool FirstCycle = false;
    // While the status history is read back at start-up.
    bool RestoringState = false;

    // Cleared during a scan by a bell-check element whose bell did not answer.
    bool AllBellsOk = true;
    // AllBellsOk as the last scan left it; the route sequencer's bell check reads it.
    bool BellCheckResult = true;
    // The operator's bell test: armed by the start-bell button, then waits
    // 4000 ms of cycle time for the bells' answer.
    bool BellCheckArmed = false;
    qint32 BellCheckMs = 0;
};

// Takes `by` milliseconds off a countdown. Countdowns that nobody resets keep
// running below zero; they stop at the type's floor instead of wrapping.
inline void CountDown(qint32& value, qint32 by)
{
    const qint64 next = qint64(value) - by;
    value = next < std::numeric_limits<qint32>::min() ? std::numeric_limits<qint32>::min() : qint32(next);
}

}  // namespace granary
