// What the station's ticks pay for the log lines that waited through
// another station's long turn on the day log, once that turn is let go: the
// first tick (the time measured), and, as counters, the longest tick and
// the ticks it takes until every line is written.
#include "util/atomic_file.h"
#include "util/waiting_writes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary {
namespace {

const QByteArray Line = QByteArrayLiteral("15.12.2026 12:00:00 Конвейер 1 включено(ДИСТАНЦИОННО)\r\n");

// Another station in its turn on `path`, stopped there while the object
// lives.
class TurnHeld
{
public:
    explicit TurnHeld(const QString& path)
    {
        int ready[2] = { -1, -1 };
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(release_[1]);
            const FileWriteLock turn(path);
            const char told = turn.Busy() ? 'x' : 't';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &told, 1);
            char c = 0;
            n = ::read(release_[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char told = 0;
        held_ = child_ > 0 && ::read(ready[0], &told, 1) == 1 && told == 't';
        ::close(ready[0]);
    }
    ~TurnHeld()
    {
        ::close(release_[1]);
        if (child_ > 0)
            ::waitpid(child_, nullptr, 0);
    }
    TurnHeld(const TurnHeld&) = delete;
    TurnHeld& operator=(const TurnHeld&) = delete;

    bool Held() const { return held_; }

private:
    int release_[2] = { -1, -1 };
    pid_t child_ = -1;
    bool held_ = false;
};

void BM_TicksAfterALongTurn(benchmark::State& state)
{
    const int waiting = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    double longestMs = 0;
    double ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(QFile::encodeName(path).constData());
        {
            const TurnHeld turn(path);
            if (!turn.Held()) {
                state.SkipWithError("the turn could not be held");
                break;
            }
            for (int i = 0; i < waiting; ++i)
                AppendToFile(path, Line);
        }
        state.ResumeTiming();
        RetryWaitingWrites();
        state.PauseTiming();
        // The rest, tick by tick (the ticks' pauses left out).
        const qint64 whole = qint64(waiting) * Line.size();
        for (ticks = 1; QFileInfo(path).size() < whole; ++ticks) {
            const auto started = std::chrono::steady_clock::now();
            RetryWaitingWrites();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
            longestMs = std::max(longestMs, took.count());
        }
        state.ResumeTiming();
    }
    state.counters["longest later tick ms"] = longestMs;
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_TicksAfterALongTurn)->Arg(MostWaitingWrites)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace granary
