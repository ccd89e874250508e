// Another program holding locks on the station's logs and archives (a
// backup, an office program reading the day log, a file share serving its
// clients) for as long as the station runs: the real program starts, writes
// its entries and ends at a stop signal with its exit entry, all while the
// locks are held. A file server's lease on the day log, even one never given
// up, holds neither the station nor its stop signal: the lines wait and are
// written once the log is free, in order, or told lost at the end.
#include "demo_station_process.h"
#include "support/other_processes.h"

#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"

#include <gtest/gtest.h>

#include <QDir>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace granary {
namespace {

// A read lock of the whole file `name`, taken with `command`.
std::function<bool(const QByteArray&)> ReadLock(int command)
{
    return [command](const QByteArray& name) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        struct flock whole = {};
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        return fd >= 0 && ::fcntl(fd, command, &whole) == 0;
    };
}

// What flock(1) takes: the file's own exclusive lock.
bool Flock(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A file server's read lease for a client that no longer answers: the
// signal that asks for it is ignored, and the lease is never given up.
bool LeaseNeverGivenUp(const QByteArray& name)
{
    ::signal(SIGIO, SIG_IGN);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
}

// What a process of its own takes to hold locks on whole files, each taken
// by `take`: whether every lock was taken.
std::function<bool()> EachOf(const QStringList& paths, const std::function<bool(const QByteArray&)>& take)
{
    std::vector<QByteArray> names;
    for (const QString& path : paths)
        names.push_back(QFile::encodeName(path));
    return [names, take] {
        bool all = true;
        for (const QByteArray& name : names) {
            if (!take(name))
                all = false;
        }
        return all;
    };
}

// The stations' turn file in the archive folder.
QString TurnFile(const test::TempStation& dir)
{
    return dir.FilePath(QStringLiteral("ARJ/.granary-turns"));
}

QStringList LogAndArchiveFiles(const test::TempStation& dir)
{
    QStringList paths;
    const QDir arj(dir.FilePath(QStringLiteral("ARJ")));
    for (const QString& name : arj.entryList(QDir::Files))
        paths << arj.filePath(name);
    return paths;
}

// The events of today's equipment-event archive.
int EquipEvents(const test::TempStation& dir)
{
    return DayFileCount(
        dir.FilePath(QStringLiteral("ARJ/") + EquipEventArchiveName(QDate::currentDate())), EquipEventRecordSize);
}

QStringList DayLog(const test::TempStation& dir)
{
    return dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(QDate::currentDate()))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// A first run of the station, which leaves the day's log and archives.
void RunOnce(const test::TempStation& dir)
{
    test::StationProcess first;
    first.Start(dir.Path(), true);
    ASSERT_TRUE(first.WaitWhileRunning([&] { return test::FirstScans(dir) == 1 && EquipEvents(dir) > 0; }))
        << "the station did not start: " << first.ReadStandardError().toStdString();
    first.process.terminate();
    ASSERT_TRUE(first.WaitForEnd());
}

TEST(AnotherProgramsLock, TheStationRunsOnAndEndsAtItsStopSignal)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.121"), &error)) << qPrintable(error);
    RunOnce(dir);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QStringList files = LogAndArchiveFiles(dir);
    // The day log, the route-event archive and the equipment-event archive.
    ASSERT_GE(files.size(), 3) << qPrintable(files.join(QLatin1Char('\n')));

    ASSERT_TRUE(QFile::exists(TurnFile(dir)));
    // A program of the station's own account (a backup, an indexer, a file
    // server serving the folder) that locks every file of the folder locks
    // the stations' turn file with them: that is no station's turn.
    enum class Locked
    {
        LogsAndArchives,
        WithTheTurnFile,
        TheTurnFileAlone,
    };
    const struct
    {
        const char* name;
        int command;
        bool headless;
        Locked locked;
    } cases[] = {
        { "read locks of a process, headless", F_SETLK, true, Locked::LogsAndArchives },
        { "read locks of open files, windows", F_OFD_SETLK, false, Locked::LogsAndArchives },
        { "read locks of a process on every file, the turn file too", F_SETLK, true, Locked::WithTheTurnFile },
        { "a read lock of an open file on the turn file alone", F_OFD_SETLK, true, Locked::TheTurnFileAlone },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int starts = test::FirstScans(dir);
        const qint16 records = test::RouteArchive(dir).count;
        const int events = EquipEvents(dir);
        QStringList locked = files;
        if (c.locked == Locked::WithTheTurnFile)
            locked << TurnFile(dir);
        if (c.locked == Locked::TheTurnFileAlone)
            locked = QStringList { TurnFile(dir) };
        test::ProcessHolds holder(test::ProcessHolds::Same, EachOf(locked, ReadLock(c.command)));
        ASSERT_TRUE(holder.Holding());

        test::StationProcess station;
        station.loggingRules = QStringLiteral("*=false;granary.files=true");
        station.Start(dir.Path(), c.headless);
        // Its entry, its first scan and the machines' states go into the
        // locked files.
        ASSERT_TRUE(station.WaitWhileRunning([&] {
            return test::FirstScans(dir) == starts + 1 && test::RouteArchive(dir).count == records + 1
                && EquipEvents(dir) > events;
        })) << "the station did not start: "
            << station.ReadStandardError().toStdString();
        ::kill(pid_t(station.process.processId()), SIGTERM);
        ASSERT_TRUE(station.WaitForEnd()) << "the station did not end";
        EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_TRUE(holder.Release()) << "the locks were not held all the while";
        const QString told = QString::fromLocal8Bit(station.ReadStandardError());
        EXPECT_FALSE(told.contains(QStringLiteral("not written"))) << qPrintable(told);
        EXPECT_FALSE(told.contains(QStringLiteral("another station's turn"))) << qPrintable(told);

        const test::RouteArchive archive(dir);
        EXPECT_EQ(archive.count, records + 2);
        EXPECT_TRUE(archive.last.startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/"))) << qPrintable(archive.last);
        const QStringList log = DayLog(dir);
        EXPECT_TRUE(!log.isEmpty() && log.last().contains(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:")));
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
    }
}

// Where each of `lines` stands in the day log (-1: missing); a line that
// stands there more than once counts as missing.
std::vector<qsizetype> Places(const QStringList& log, const QStringList& lines)
{
    std::vector<qsizetype> at;
    for (const QString& line : lines) {
        qsizetype found = -1;
        int times = 0;
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log[i].contains(line)) {
                found = i;
                ++times;
            }
        }
        at.push_back(times == 1 ? found : -1);
    }
    return at;
}

// The station ends at its stop signal within a few seconds, however long
// another program holds its files: what it shows of its run (its answer to
// SIGTERM) is what a station that waited for the holder would not show.
constexpr int EndsWithinMs = 8000;

TEST(AnotherProgramsLock, NeitherAFlockNorALeaseHoldsTheStationOrItsStopSignal)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.122"), &error)) << qPrintable(error);
    RunOnce(dir);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString logPath = dir.FilePath(QStringLiteral("ARJ/") + DailyLogName(QDate::currentDate()));
    const QString entry = QStringLiteral("ВХОД В ПРОГРАММУ:");
    const QString exit = QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:");
    const QString banner = QString::fromUtf8(FirstScanBanner);
    enum class Holder
    {
        Flock,  // flock(1) on the log and archives, taken once the station runs
        Lease,  // a lease on the log, never given up, taken before the start
        LeaseLetGo,  // the same, its holder gone once the station runs
    };
    const struct
    {
        const char* name;
        Holder holder;
    } cases[] = {
        { "another program's flock on the log and archives", Holder::Flock },
        { "a file server's lease on the log, never given up", Holder::Lease },
        { "a file server's lease on the log, gone while the station runs", Holder::LeaseLetGo },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype runs = DayLog(dir).filter(entry).size();
        const int starts = test::FirstScans(dir);
        const qint16 records = test::RouteArchive(dir).count;
        std::optional<test::ProcessHolds> holder;
        if (c.holder != Holder::Flock) {
            holder.emplace(test::ProcessHolds::Same, EachOf(QStringList { logPath }, LeaseNeverGivenUp));
            if (!holder->Holding())
                GTEST_SKIP() << "the system gives this process no lease here";
        }
        test::StationProcess station;
        station.loggingRules = QStringLiteral("*=false;granary.files=true");
        station.Start(dir.Path(), true);
        // Its entry in the route archive: the start-up is through.
        ASSERT_TRUE(station.WaitWhileRunning([&] {
            return test::RouteArchive(dir).count == records + 1
                && (c.holder != Holder::Flock || test::FirstScans(dir) == starts + 1);
        })) << "the station did not start: "
            << station.ReadStandardError().toStdString();
        if (c.holder == Holder::Flock) {
            holder.emplace(test::ProcessHolds::Same, EachOf(LogAndArchiveFiles(dir), Flock));
            ASSERT_TRUE(holder->Holding());
        }
        if (c.holder == Holder::LeaseLetGo) {
            holder.reset();
            // The lines that waited go out on a later tick.
            ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == starts + 1; }))
                << "the waiting lines were not written once the log was free";
        }
        ::kill(pid_t(station.process.processId()), SIGTERM);
        const bool ended = station.process.state() == QProcess::NotRunning
            || station.process.waitForFinished(EndsWithinMs);
        EXPECT_TRUE(ended) << "the stop signal waited for the file's holder";
        ASSERT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.process.exitCode(), 0);
        const QString told = QString::fromLocal8Bit(station.ReadStandardError());
        holder.reset();

        // The route archive was free: its exit record is there.
        const test::RouteArchive archive(dir);
        EXPECT_EQ(archive.count, records + 2);
        EXPECT_TRUE(archive.last.startsWith(exit + QLatin1Char('/'))) << qPrintable(archive.last);
        const QStringList log = DayLog(dir);
        if (c.holder == Holder::Lease) {
            // Nothing of the run reached the log; standard error says so.
            EXPECT_EQ(log.filter(entry).size(), runs);
            EXPECT_TRUE(told.contains(logPath + QStringLiteral(": not written (held by a file server's lease")))
                << qPrintable(told);
            continue;
        }
        // This run's lines, each once and in their order.
        qsizetype from = 0;
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log[i].contains(entry))
                from = i;
        const QStringList run = log.mid(from);
        const std::vector<qsizetype> at = Places(run, { entry, banner, exit });
        EXPECT_TRUE(at[0] == 0 && at[0] < at[1] && at[1] < at[2])
            << "the run's lines are missing, doubled or out of order: " << qPrintable(run.join(QLatin1Char('\n')));
        EXPECT_FALSE(told.contains(QStringLiteral("not written"))) << qPrintable(told);
    }
}

}  // namespace
}  // namespace granary
