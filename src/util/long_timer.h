#pragma once
// Elapsed time on the 32-bit millisecond tick counter, in-place arithmetic
// that refuses overflow, and a long timer: a window timer that fires once per
// period of any length by running the period in steps of at most 60000 ms.
#include <QtGlobal>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

class QTimer;

namespace granary {

class Clock;

// `variable` becomes variable + amount, kept in the variable's own type; the
// new value is returned. A result that does not fit the type is an overflow:
// nullopt, and the variable keeps its old value.
template <typename T, typename U> std::optional<T> AddTo(T& variable, U amount)
{
    static_assert(std::is_arithmetic_v<T> && std::is_arithmetic_v<U>);
    static_assert(std::is_floating_point_v<T> || std::is_integral_v<U>,
        "a fraction added to a whole-number variable needs a rounding rule");
    T result;
    if constexpr (std::is_integral_v<T>) {
        if (__builtin_add_overflow(variable, amount, &result))
            return std::nullopt;
    } else {
        const auto wide = variable + amount;
        if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<T>::max())
            return std::nullopt;
        result = static_cast<T>(wide);
    }
    variable = result;
    return result;
}

template <typename T, typename U> std::optional<T> SubtractFrom(T& variable, U amount)
{
    static_assert(std::is_arithmetic_v<T> && std::is_arithmetic_v<U>);
    static_assert(std::is_floating_point_v<T> || std::is_integral_v<U>,
        "a fraction taken from a whole-number variable needs a rounding rule");
    T result;
    if constexpr (std::is_integral_v<T>) {
        if (__builtin_sub_overflow(variable, amount, &result))
            return std::nullopt;
    } else {
        const auto wide = variable - amount;
        if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<T>::max())
            return std::nullopt;
        result = static_cast<T>(wide);
    }
    variable = result;
    return result;
}

// A tick value kept in a signed 32-bit variable, read as unsigned:
// a negative value stands for itself plus 2^32.
double ULongToDouble(qint32 value);

// The system tick counter as the device code stores it: milliseconds,
// wrapping to 0 after 4294967295, held in a signed 32-bit value.
qint32 TickCount32(const Clock& clock);

// Milliseconds from `start` to `now`, both 32-bit tick values; right across
// one wrap of the counter (0 to 4294967295).
double TicksBetween(qint32 start, qint32 now);
// Milliseconds from `start` (a TickCount32 value) to the clock's tick now.
double TicksSince(const Clock& clock, qint32 start);
// The same for the devices' time base: `nowMs` is the devices' current
// time (the tick counter, or their simulated clock in a simulation), and
// `start` a value read from that same base earlier.
double TimeSinceMs(qint32 start, qint32 nowMs);

// A long timer. The owner's timer calls RearmLongTimer at each firing and
// acts when it returns true.
struct LongTimerRecord
{
    // Steps longer than this are cut: a window timer could not run longer.
    static constexpr qint32 MaxStepMs = 60000;

    QTimer* Timer = nullptr;
    qint32 Interval = 0;  // the whole period, ms
    // ms of the current period left after the step under way; 0 when the
    // step under way is the period's last.
    qint32 Remaining = 0;
};

// Starts period after period of `totalMs` on `timer` (made repeating). A
// timer already running keeps its phase: its next firing ends a period at
// once, and full periods follow. A total below 1 ms can never end a period
// (it would re-arm itself for ever): it is refused, the timer is stopped
// and false returned.
bool StartLongTimer(LongTimerRecord& lt, QTimer* timer, qint32 totalMs);
// Arms the next step; true when the step that just ended closed a period.
bool RearmLongTimer(LongTimerRecord& lt);
// Stops the timer and clears its interval, so that the next start arms a
// fresh first step.
void StopLongTimer(LongTimerRecord& lt);

}  // namespace granary
