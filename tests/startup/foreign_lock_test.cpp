// Another program holding locks on the station's logs and archives (a
// backup, an office program reading the day log, a file share serving its
// clients) for as long as the station runs: the real program starts, writes
// its entries and ends at a stop signal with its exit entry, all while the
// locks are held.
#include "demo_station_process.h"

#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"

#include <gtest/gtest.h>

#include <QDir>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary {
namespace {

// A process of its own holding read locks on whole files until it is let go,
// or until a bound far beyond any wait of the test.
class LockHolder
{
public:
    LockHolder(const QStringList& paths, int command)
    {
        std::vector<QByteArray> names;
        for (const QString& path : paths)
            names.push_back(QFile::encodeName(path));
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            char told = 'r';
            for (const QByteArray& name : names) {
                const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
                struct flock whole = {};
                whole.l_type = F_RDLCK;
                whole.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, command, &whole) != 0)
                    told = 'x';
            }
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &told, 1);
            struct pollfd let = { release_[0], POLLIN, 0 };
            const int heard = ::poll(&let, 1, 3 * test::StationBoundMs);
            ::_exit(heard > 0 ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        struct pollfd r = { ready[0], POLLIN, 0 };
        char told = 0;
        holding_ = child_ > 0 && ::poll(&r, 1, test::StationBoundMs) > 0 && ::read(ready[0], &told, 1) == 1
            && told == 'r';
        ::close(ready[0]);
    }

    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether every lock was taken.
    bool Holding() const { return holding_; }

    // Lets the locks go; true when they were held until now.
    bool Release()
    {
        if (child_ <= 0)
            return false;
        ::close(release_[1]);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return holding_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int release_[2] = { -1, -1 };
    pid_t child_ = -1;
    bool holding_ = false;
};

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

TEST(AnotherProgramsLock, TheStationRunsOnAndEndsAtItsStopSignal)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.121"), &error)) << qPrintable(error);
    {
        // A first run leaves the day's log and archives.
        test::StationProcess first;
        first.Start(dir.Path(), true);
        ASSERT_TRUE(first.WaitWhileRunning([&] { return test::FirstScans(dir) == 1 && EquipEvents(dir) > 0; }))
            << "the station did not start: " << first.process.readAllStandardError().toStdString();
        first.process.terminate();
        ASSERT_TRUE(first.WaitForEnd());
    }
    const QStringList files = LogAndArchiveFiles(dir);
    // The day log, the route-event archive and the equipment-event archive.
    ASSERT_GE(files.size(), 3) << qPrintable(files.join(QLatin1Char('\n')));

    const struct
    {
        const char* name;
        int command;
        bool headless;
    } cases[] = {
        { "read locks of a process, headless", F_SETLK, true },
        { "read locks of open files, windows", F_OFD_SETLK, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int starts = test::FirstScans(dir);
        const qint16 records = test::RouteArchive(dir).count;
        const int events = EquipEvents(dir);
        LockHolder holder(files, c.command);
        ASSERT_TRUE(holder.Holding());

        test::StationProcess station;
        station.Start(dir.Path(), c.headless);
        // Its entry, its first scan and the machines' states go into the
        // locked files.
        ASSERT_TRUE(station.WaitWhileRunning([&] {
            return test::FirstScans(dir) == starts + 1 && test::RouteArchive(dir).count == records + 1
                && EquipEvents(dir) > events;
        }))
            << "the station did not start: " << station.process.readAllStandardError().toStdString();
        ::kill(pid_t(station.process.processId()), SIGTERM);
        ASSERT_TRUE(station.WaitForEnd()) << "the station did not end";
        EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_TRUE(holder.Release()) << "the locks were not held all the while";

        const test::RouteArchive archive(dir);
        EXPECT_EQ(archive.count, records + 2);
        EXPECT_TRUE(archive.last.startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/"))) << qPrintable(archive.last);
        const QStringList log = DayLog(dir);
        EXPECT_TRUE(!log.isEmpty() && log.last().contains(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:")));
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
    }
}

}  // namespace
}  // namespace granary
