#include "util/waiting_writes.h"

#include "util/file_write_report.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <time.h>

namespace granary {

namespace {

// Set while the waiting writes are tried again: a try then looks once and
// waits for nothing.
thread_local bool retryingWrites = false;

// Why the last write of this thread that was kept off its file for now could
// not go on.
thread_local const char* heldBy = "";

// A waiting write is told after this long; before, a lease's break or
// another station's turn is a matter of moments.
constexpr std::chrono::seconds WaitTold(10);

// The writes kept off their files for now, file by file, each file's in the
// order they came. Tried on the station's thread; a write may add writes of
// other files while it runs.
struct WaitingFile
{
    QString key;
    std::deque<std::function<WriteTry()>> writes;
    // Since when the file has been held: its first write kept, or the last
    // that went through since.
    std::chrono::steady_clock::time_point since;
    // What held the file at the last try.
    QString why;
    // Its hold was told (and stands on the failure line).
    bool told = false;
    // Writes not kept, past the bound, since the file was first held.
    int dropped = 0;
};

std::mutex waitingMutex;

// What measures the slices, where a clock is installed.
std::atomic<const Clock*> sliceClock { nullptr };

// The slices' clock, in milliseconds.
qint64 SliceTickMs()
{
    if (const Clock* clock = sliceClock.load())
        return clock->TickMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The file the last slice of the tick ended in, for want of time: the next
// begins with the file after it.
QString sliceEndedIn;

std::list<WaitingFile>& Waiting()
{
    static std::list<WaitingFile> files;
    return files;
}

WaitingFile* WaitingFor(const QString& key)
{
    for (WaitingFile& f : Waiting())
        if (f.key == key)
            return &f;
    return nullptr;
}

// Hears what one waiting write of `key` tells the installed report, and
// passes it on, but for the file written: what waits behind that write keeps
// the file's report standing until it has gone through too, and only then
// is the file told written.
class WaitingWriteReport : public FileWriteReport
{
public:
    WaitingWriteReport(const QString& key, FileWriteReport* next)
        : key_(key)
        , next_(next)
    {
    }

    void WriteFailed(const QString& path, const QString& reason) override
    {
        Heard(path);
        if (next_ != nullptr)
            next_->WriteFailed(path, reason);
    }
    void WriteDamaged(const QString& path, const QString& reason) override
    {
        Heard(path);
        if (next_ != nullptr)
            next_->WriteDamaged(path, reason);
    }
    void WriteNotFlushed(const QString& path, const QString& reason) override
    {
        Heard(path);
        if (next_ != nullptr)
            next_->WriteNotFlushed(path, reason);
    }
    void WriteDelayed(const QString& path, const QString& reason) override
    {
        if (next_ != nullptr)
            next_->WriteDelayed(path, reason);
    }
    void WriteLost(const QString& path, const QString& reason) override
    {
        Heard(path);
        if (next_ != nullptr)
            next_->WriteLost(path, reason);
    }
    void Written(const QString& path) override
    {
        if (path != key_ && next_ != nullptr)
            next_->Written(path);
    }

    // Whether a failure of the file was told.
    bool FailureTold() const { return failureTold_; }

private:
    QString key_;
    FileWriteReport* next_;
    bool failureTold_ = false;

    void Heard(const QString& path)
    {
        if (path == key_)
            failureTold_ = true;
    }
};

// Keeps `write` behind what waits for `key`, a file of its own when none
// does; false when the file has as many waiting as may wait.
bool Keep(const QString& key, std::function<WriteTry()> write)
{
    std::unique_lock<std::mutex> hold(waitingMutex);
    WaitingFile* file = WaitingFor(key);
    if (file == nullptr) {
        Waiting().push_back({ key, {}, std::chrono::steady_clock::now(), QString::fromUtf8(heldBy), false, 0 });
        file = &Waiting().back();
    }
    if (int(file->writes.size()) < MostWaitingWrites) {
        file->writes.push_back(std::move(write));
        return true;
    }
    // Told at the first write the bound turns away; the count of them when
    // the file is written, or given up at the end.
    const bool first = file->dropped++ == 0;
    const QString why = file->why;
    hold.unlock();
    if (first)
        ReportWriteLost(key,
            QStringLiteral("held by %1; %2 wait to be written already, and what comes for it is lost until they are")
                .arg(why)
                .arg(MostWaitingWrites));
    return false;
}

// How a file's try went.
enum class FileTried {
    Through,  // nothing waits for it any more
    Held,  // its first write was kept off it again
    OutOfTime,  // the slice ended with writes still waiting
};

// Tries the first write that waits for `key` once, and the next ones while
// they go through and the slice, which ends at `until` (SliceTickMs), lasts;
// tells a file that has waited long.
FileTried TryWaitingFile(const QString& key, qint64 until)
{
    for (;;) {
        std::function<WriteTry()> write;
        {
            std::lock_guard<std::mutex> hold(waitingMutex);
            WaitingFile* file = WaitingFor(key);
            if (file == nullptr || file->writes.empty())
                return FileTried::Through;
            write = file->writes.front();
        }
        WaitingWriteReport watch(key, CurrentFileWriteReport());
        WriteTry tried = WriteTry::Failed;
        {
            const ScopedFileWriteReport installed(watch);
            tried = write();
        }
        std::unique_lock<std::mutex> hold(waitingMutex);
        WaitingFile* file = WaitingFor(key);
        if (file == nullptr)
            return FileTried::Through;
        const auto now = std::chrono::steady_clock::now();
        if (tried == WriteTry::Busy) {
            file->why = QString::fromUtf8(heldBy);
            if (!file->told && now - file->since >= WaitTold) {
                file->told = true;
                const QString why = QStringLiteral("held by %1; %2 kept to be written, in order, once it is free")
                                        .arg(file->why)
                                        .arg(file->writes.size());
                hold.unlock();
                ReportWriteDelayed(key, why);
            }
            return FileTried::Held;
        }
        file->writes.pop_front();
        const QString why = file->why;
        if (file->writes.empty()) {
            const int dropped = file->dropped;
            Waiting().remove_if([&](const WaitingFile& f) { return f.key == key; });
            hold.unlock();
            if (tried == WriteTry::Failed && !watch.FailureTold())
                ReportWriteFailed(key, QStringLiteral("it could not be written once %1 let it go").arg(why));
            if (dropped > 0)
                ReportWriteLost(key,
                    QStringLiteral("held by %1; %2 more than could wait were lost").arg(why).arg(dropped));
            else if (tried == WriteTry::Done)
                ReportWritten(key);
            return FileTried::Through;
        }
        // The file was free for this one: held again, its wait is told anew.
        if (tried == WriteTry::Done) {
            file->since = now;
            file->told = false;
        }
        hold.unlock();
        if (tried == WriteTry::Failed && !watch.FailureTold())
            ReportWriteFailed(key, QStringLiteral("it could not be written once %1 let it go").arg(why));
        if (SliceTickMs() >= until)
            return FileTried::OutOfTime;
    }
}

// Tries `only` that file's waiting writes, or each file's, until `until`
// (SliceTickMs) and at least one write; a round over every file begins with
// the file after the one the last such round ended in for want of time.
// True when the time ran out with writes that could go on still waiting.
bool TryWaitingUntil(const QString* only, qint64 until)
{
    const bool outer = !retryingWrites;
    retryingWrites = true;
    QStringList keys;
    if (only != nullptr) {
        keys << *only;
    } else {
        std::lock_guard<std::mutex> hold(waitingMutex);
        for (const WaitingFile& f : Waiting())
            keys << f.key;
        const qsizetype ended = keys.indexOf(sliceEndedIn);
        if (ended >= 0)
            keys = keys.mid(ended + 1) + keys.mid(0, ended + 1);
        sliceEndedIn.clear();
    }
    bool outOfTime = false;
    for (qsizetype i = 0; i < keys.size() && !outOfTime; ++i) {
        if (i > 0 && SliceTickMs() >= until) {
            outOfTime = true;
            if (only == nullptr) {
                const std::lock_guard<std::mutex> hold(waitingMutex);
                sliceEndedIn = keys[i - 1];
            }
            break;
        }
        if (TryWaitingFile(keys[i], until) == FileTried::OutOfTime) {
            outOfTime = true;
            if (only == nullptr) {
                const std::lock_guard<std::mutex> hold(waitingMutex);
                sliceEndedIn = keys[i];
            }
        }
    }
    if (outer)
        retryingWrites = false;
    return outOfTime;
}

// A write run again from inside a waiting write (a day archive's log line)
// goes behind, and is tried on the next round.
thread_local bool running = false;

// Tries the waiting writes until `until` (SliceTickMs); true when the time
// ran out with writes that could go on still waiting.
bool RetryUntil(qint64 until)
{
    {
        std::lock_guard<std::mutex> hold(waitingMutex);
        if (Waiting().empty())
            return false;
    }
    if (running)
        return false;
    running = true;
    const bool outOfTime = TryWaitingUntil(nullptr, until);
    running = false;
    return outOfTime;
}

}  // namespace

bool TryingWaitingWrites()
{
    return retryingWrites;
}

void TellHeldBy(const char* what)
{
    heldBy = what;
}

ScopedWaitingWritesClock::ScopedWaitingWritesClock(const Clock& clock)
    : before_(sliceClock.exchange(&clock))
{
}

ScopedWaitingWritesClock::~ScopedWaitingWritesClock()
{
    sliceClock.store(before_);
}

bool WriteInOrder(const QString& key, std::function<WriteTry()> write)
{
    bool waits = false;
    {
        std::lock_guard<std::mutex> hold(waitingMutex);
        waits = WaitingFor(key) != nullptr;
    }
    // What waits for the file goes first, now if it can: a write kept counts
    // as written for its caller, and a kill would lose it.
    if (waits && !running) {
        running = true;
        TryWaitingUntil(&key, SliceTickMs() + WaitingWritesSlice.count());
        running = false;
        std::lock_guard<std::mutex> hold(waitingMutex);
        waits = WaitingFor(key) != nullptr;
    }
    if (waits)
        return Keep(key, std::move(write));
    const WriteTry tried = write();
    if (tried == WriteTry::Busy)
        return Keep(key, std::move(write));
    return tried != WriteTry::Failed;
}

void RetryWaitingWrites()
{
    RetryUntil(SliceTickMs() + WaitingWritesSlice.count());
}

bool FinishWaitingWrites(std::chrono::milliseconds bound)
{
    using Steady = std::chrono::steady_clock;
    const Steady::time_point until = Steady::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now());
        const bool outOfTime = RetryUntil(SliceTickMs() + std::max<qint64>(left.count(), 0));
        {
            std::lock_guard<std::mutex> hold(waitingMutex);
            if (Waiting().empty())
                return true;
        }
        if (Steady::now() >= until)
            break;
        // Only a file held again is waited for.
        if (outOfTime)
            continue;
        const struct timespec pause = { 0, 5 * 1000 * 1000 };
        ::nanosleep(&pause, nullptr);
    }
    std::list<WaitingFile> left;
    {
        std::lock_guard<std::mutex> hold(waitingMutex);
        left.swap(Waiting());
    }
    for (const WaitingFile& file : left) {
        QString why = QStringLiteral("held by %1; %2 that waited to be written lost as the program ends")
                          .arg(file.why)
                          .arg(file.writes.size());
        if (file.dropped > 0)
            why += QStringLiteral(", and %1 more than could wait").arg(file.dropped);
        ReportWriteLost(file.key, why);
    }
    return false;
}

}  // namespace granary
