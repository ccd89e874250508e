#pragma once
// The writes that another station's turn or a file server's lease keeps off
// their files for now: kept, each file's in its order, and tried again on
// the station's tick, so that the station's thread never waits for a file
// beyond a short bound and nothing it writes is lost in silence.
#include "util/clock.h"

#include <QString>

#include <chrono>
#include <functional>

namespace granary {

// How one try of a write went: done; failed (told to the file-write report as
// ever); or kept off its file for now by another station's turn on it or a
// file server's lease, nothing written, to be tried again.
enum class WriteTry
{
    Done,
    Failed,
    Busy,
};

// The station's writes never hold its thread (the scan, the windows, the
// stop signals) beyond a short bound, five hundredths of a second: a write
// that another station's turn or a file server's lease keeps off its file
// waits, and the writes of that file after it wait behind it, so that the
// file's order stays. `key` names the file (or the files, a day archive and
// its continuations) whose order the write keeps. `write` runs now when
// nothing waits for `key`, or when what waits for it goes through first,
// tried for a slice of the thread's time (WaitingWritesSlice); else it waits
// behind what is left. False only when it failed now, or could not be kept:
// no more than MostWaitingWrites wait for one file, and a write past them is
// lost and told (WriteLost).
bool WriteInOrder(const QString& key, std::function<WriteTry()> write);
// Tries the waiting writes again, without waiting for anything, each file's
// in order, for a slice of the thread's time: the station calls it on its
// tick. What the slice leaves waits for the next one, which begins with the
// file after the one this slice ended in; so a file freed after a long hold
// never holds a tick for the whole of what waited for it, nor keeps the
// other files waiting. A file whose writes have waited long is told to the
// file-write report (WriteDelayed), again each time it is held anew after
// some went through, and told written once all went through. A waiting
// write that fails is told as any failed write, with its reason, whatever
// was told of the file before.
void RetryWaitingWrites();
// Tries them until none waits or `bound` has passed, in no slices: the
// program ends. What still waits is then given up and told (WriteLost).
// False when something was given up.
bool FinishWaitingWrites(std::chrono::milliseconds bound);
// How long the program's end waits for what still waits to be written, and
// how often the station tries the waiting writes again.
inline constexpr std::chrono::milliseconds EndWaitForWrites(2000);
inline constexpr std::chrono::milliseconds WaitingWritesTick(200);
// The most of the thread's time one try of the waiting writes takes, but for
// the write under way as it runs out (and one write at least).
inline constexpr std::chrono::milliseconds WaitingWritesSlice(4);

// The slices are measured by `clock`'s tick counter while the object lives;
// by the system's steady clock where none is installed.
class ScopedWaitingWritesClock
{
public:
    explicit ScopedWaitingWritesClock(const Clock& clock);
    ~ScopedWaitingWritesClock();
    ScopedWaitingWritesClock(const ScopedWaitingWritesClock&) = delete;
    ScopedWaitingWritesClock& operator=(const ScopedWaitingWritesClock&) = delete;

private:
    const Clock* before_;
};
// The most writes that wait for one file: a day's records of a day archive.
inline constexpr int MostWaitingWrites = 32000;

// For the file functions: whether this thread is trying the waiting writes
// again, when a try looks once and waits for nothing; and what kept the
// thread's last write off its file for now (a text that lives for good).
bool TryingWaitingWrites();
void TellHeldBy(const char* what);

}  // namespace granary
