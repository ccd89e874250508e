#include "util/waiting_writes.h"

#include "util/file_write_report.h"

#include <QStringList>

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

// Tries the first write that waits for `key` once, and the next ones while
// they go through; tells a file that has waited long.
void TryWaitingFile(const QString& key)
{
    for (;;) {
        std::function<WriteTry()> write;
        {
            std::lock_guard<std::mutex> hold(waitingMutex);
            WaitingFile* file = WaitingFor(key);
            if (file == nullptr || file->writes.empty())
                break;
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
            break;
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
            break;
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
            break;
        }
        // The file was free for this one: held again, its wait is told anew.
        if (tried == WriteTry::Done) {
            file->since = now;
            file->told = false;
        }
        hold.unlock();
        if (tried == WriteTry::Failed && !watch.FailureTold())
            ReportWriteFailed(key, QStringLiteral("it could not be written once %1 let it go").arg(why));
    }
}

// Tries each file's waiting writes (or `only` that file's) once.
void TryWaitingOnce(const QString* only)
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
    }
    for (const QString& key : keys)
        TryWaitingFile(key);
    if (outer)
        retryingWrites = false;
}

// A write run again from inside a waiting write (a day archive's log line)
// goes behind, and is tried on the next round.
thread_local bool running = false;

}  // namespace

bool TryingWaitingWrites()
{
    return retryingWrites;
}

void TellHeldBy(const char* what)
{
    heldBy = what;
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
        TryWaitingOnce(&key);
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
    {
        std::lock_guard<std::mutex> hold(waitingMutex);
        if (Waiting().empty())
            return;
    }
    if (running)
        return;
    running = true;
    TryWaitingOnce(nullptr);
    running = false;
}

bool FinishWaitingWrites(std::chrono::milliseconds bound)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + bound;
    for (;;) {
        RetryWaitingWrites();
        {
            std::lock_guard<std::mutex> hold(waitingMutex);
            if (Waiting().empty())
                return true;
        }
        if (Clock::now() >= until)
            break;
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
