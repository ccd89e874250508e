// What the checked appends cost: a log line and a counted day record on a
// file nobody else holds (the station's turn on it included), and a log line
// while another program keeps a read lock on the file (a backup or a file
// share's client) or its flock lock (flock(1)), which the station does not
// wait for.
#include "alarms/day_archive.h"
#include "util/atomic_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary {
namespace {

const QByteArray Line = QByteArrayLiteral("15.12.2026 12:00:00 Конвейер 1 включено(ДИСТАНЦИОННО)\r\n");

void BM_AppendLogLine(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    for (auto _ : state)
        benchmark::DoNotOptimize(AppendToFile(path, Line));
}
BENCHMARK(BM_AppendLogLine)->Unit(benchmark::kMicrosecond);

void BM_AddCountedDayRecord(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("15&12&2026"));
    const QByteArray record(64, 'r');
    int added = 0;
    for (auto _ : state) {
        // A fresh file now and then, so the count never reaches its limit.
        if (++added == 30000) {
            state.PauseTiming();
            ::unlink(QFile::encodeName(path).constData());
            added = 1;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(AppendCountedRecord(path, 64, 32000, record));
    }
}
BENCHMARK(BM_AddCountedDayRecord)->Unit(benchmark::kMicrosecond);

// Another process holds a lock on the whole file for the benchmark's
// length: a read record lock (state.range(0) 0) or its flock lock (1). The
// mean is what a tick pays per line while the lock stays.
void BM_AppendLogLineUnderAnotherProgramsLock(benchmark::State& state)
{
    const bool flocked = state.range(0) == 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    const QByteArray name = QFile::encodeName(path);
    AppendToFile(path, Line);
    int ready[2];
    if (::pipe(ready) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(name.constData(), O_RDONLY);
        struct flock whole = {};
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        const bool held = fd >= 0 && (flocked ? ::flock(fd, LOCK_EX) == 0 : ::fcntl(fd, F_SETLK, &whole) == 0);
        const char ok = held ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    if (ok != 1)
        state.SkipWithError("the other process holds no lock");
    else
        for (auto _ : state)
            benchmark::DoNotOptimize(AppendToFile(path, Line));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
}
BENCHMARK(BM_AppendLogLineUnderAnotherProgramsLock)
    ->ArgName("flock")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace
}  // namespace granary
