// A named pipe standing at the name of a file the station keeps (put there
// by another program, or by a probe of its faults), before it starts or while
// it runs: the real program starts, runs and ends when told, with its exit
// entry, and leaves the pipe where it stands.
#include "demo_station_process.h"

#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace granary {
namespace {

bool IsPipe(const test::TempStation& dir, const QString& relPath)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(dir.FilePath(relPath)).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Puts a pipe in the place of the file `relPath`.
bool PutPipe(const test::TempStation& dir, const QString& relPath)
{
    const QByteArray name = QFile::encodeName(dir.FilePath(relPath));
    return (::unlink(name.constData()) == 0 || errno == ENOENT) && ::mkfifo(name.constData(), 0666) == 0;
}

// How many exit entries the day's log holds.
int Exits(const test::TempStation& dir)
{
    return dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(QDate::currentDate()))
        .count(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:"));
}

TEST(PipeInFolder, TheStationStartsRunsAndEndsWhenTold)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.157"), &error)) << qPrintable(error);
    const QDate today = QDate::currentDate();
    {
        // A first run leaves the day's archives and the status history.
        test::StationProcess first;
        first.Start(dir.Path(), true);
        ASSERT_TRUE(first.WaitWhileRunning([&] {
            return test::FirstScans(dir) == 1
                && !dir.ReadBytes(QStringLiteral("ARJ/") + EquipEventArchiveName(today)).isEmpty();
        })) << "the station did not start: "
            << first.process.readAllStandardError().toStdString();
        first.process.terminate();
        ASSERT_TRUE(first.WaitForEnd());
    }
    const struct
    {
        const char* name;
        QString file;
        bool counted;  // a counted day archive
        bool beforeStart;  // else put there once the station runs
    } cases[] = {
        { "the route archive's, at the start", QStringLiteral("ARJ/") + RouteArchiveName(today), true, true },
        { "the equipment-event file's, at the start", QStringLiteral("ARJ/") + EquipEventArchiveName(today), true,
            true },
        { "the status history's, at the start", QStringLiteral("DATA/HistStatus.dt"), false, true },
        // The exit entry goes there.
        { "the route archive's, while it runs", QStringLiteral("ARJ/") + RouteArchiveName(today), true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray kept = dir.ReadBytes(c.file);
        ASSERT_FALSE(kept.isEmpty());
        // A counted archive it cannot read is taken as a damaged one: the
        // records go on in its next continuation.
        const auto carried = [&] { return c.counted ? dir.ReadBytes(DayContinuationName(c.file, 2)).size() : 0; };
        const qsizetype carriedBefore = carried();
        if (c.beforeStart) {
            ASSERT_TRUE(PutPipe(dir, c.file));
        }
        const int starts = test::FirstScans(dir);
        const int exits = Exits(dir);
        test::StationProcess station;
        station.Start(dir.Path(), true);
        // Started, and past the pipe with a record.
        ASSERT_TRUE(station.WaitWhileRunning([&] {
            return test::FirstScans(dir) == starts + 1 && (!c.beforeStart || !c.counted || carried() > carriedBefore);
        })) << "the station did not start, or was held at the pipe: "
            << station.process.readAllStandardError().toStdString();
        if (!c.beforeStart) {
            ASSERT_TRUE(PutPipe(dir, c.file));
        }
        ::kill(pid_t(station.process.processId()), SIGTERM);
        ASSERT_TRUE(station.WaitForEnd()) << "the station did not end";
        EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.process.exitCode(), 0);
        // Its own start and end as ever.
        EXPECT_EQ(Exits(dir), exits + 1);
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
        EXPECT_TRUE(IsPipe(dir, c.file)) << "the pipe was not left as it stood";
        if (c.counted) {
            EXPECT_GT(carried(), carriedBefore) << "the records were not kept";
        }
        ASSERT_TRUE(::unlink(QFile::encodeName(dir.FilePath(c.file)).constData()) == 0 && dir.WriteBytes(c.file, kept));
    }
}

}  // namespace
}  // namespace granary
