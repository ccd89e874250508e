// A service stop, a system shutdown, Ctrl+C or a closed terminal ends the
// real program as its exit command does once the question is answered: the
// exit entry in the archive and the log, the run state saved, the lock given
// back, exit code 0; the next start on the folder works.
#include "demo_station_process.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <csignal>

namespace granary {
namespace {

TEST(StopSignal, EndsTheStationAsItsExitDoes)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.84"), &error)) << qPrintable(error);
    const QString lock = QStringLiteral("granary.lock");
    const QString statusHistory = QStringLiteral("DATA/HistStatus.dt");

    const struct
    {
        const char* name;
        int signal;
        bool headless;
        bool whileStarting;  // sent as soon as the lock is there, long before the main cycle
    } cases[] = {
        { "SIGTERM, windows", SIGTERM, false, false },
        { "SIGTERM, headless", SIGTERM, true, false },
        { "SIGINT, windows", SIGINT, false, false },
        { "SIGINT, headless", SIGINT, true, false },
        { "SIGHUP, windows", SIGHUP, false, false },
        { "SIGHUP, headless", SIGHUP, true, false },
        { "SIGTERM during the start-up, windows", SIGTERM, false, true },
        { "SIGTERM during the start-up, headless", SIGTERM, true, true },
    };
    // One folder for all: each start follows the end before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int starts = test::FirstScans(dir);
        const qint16 records = test::RouteArchive(dir).count;
        QFile::remove(dir.FilePath(statusHistory));

        test::StationProcess station;
        station.Start(dir.Path(), c.headless);
        if (c.whileStarting)
            ASSERT_TRUE(station.WaitWhileRunning([&] { return dir.Exists(lock); }));
        else
            ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == starts + 1; }))
                << "the station did not start: " << station.process.readAllStandardError().toStdString();
        ::kill(pid_t(station.process.processId()), c.signal);
        ASSERT_TRUE(station.WaitForEnd()) << "the station did not end";
        EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.process.exitCode(), 0);

        // The entry of this start, then what the exit writes.
        const test::RouteArchive archive(dir);
        EXPECT_EQ(archive.count, records + 2);
        EXPECT_TRUE(archive.last.startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/"))) << qPrintable(archive.last);
        const QStringList log = dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(QDate::currentDate()))
                                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_TRUE(!log.isEmpty() && log.last().contains(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:")))
            << qPrintable(log.mid(std::max<qsizetype>(0, log.size() - 4)).join(QLatin1Char('\n')));
        EXPECT_TRUE(dir.Exists(statusHistory));
        EXPECT_FALSE(dir.Exists(lock));
    }
}

TEST(StopSignal, EndsAStartUpThatWaitsForAnAnswer)
{
    // A start question nobody answers: the station would wait for ever.
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.85"), &error,
        QStringLiteral("ini zizazoz_e.ini STARTCONDITION StartSendsEnable \"True\"\n"
                       "ini zizazoz_e.ini STARTCONDITION NumStartSends \"1\"\n"
                       "ini zizazoz_e.ini STARTCONDITION Cap1 \"ПУСК\"\n"
                       "ini zizazoz_e.ini STARTCONDITION Send1 \"ЗАДВИЖКИ ЗАКРЫТЫ?\"\n")))
        << qPrintable(error);
    test::StationProcess station;
    station.Start(dir.Path(), false);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return dir.Exists(QStringLiteral("granary.lock")); }));
    ::kill(pid_t(station.process.processId()), SIGTERM);
    ASSERT_TRUE(station.WaitForEnd()) << "the station did not end";
    EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.process.exitCode(), 0);
    // Ended before the station was entered: no entry, nothing to leave.
    EXPECT_EQ(test::RouteArchive(dir).count, 0);
    EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
}

TEST(StopSignal, EndsAStartUpWaitingAfterItsEntryWithTheExitEntry)
{
    // Controller 32 in the controller list: its message waits for an answer
    // after the entry has been written, before the start-up's own closers
    // are in.
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.86"), &error)) << qPrintable(error);
    ASSERT_TRUE(dir.WriteText(QStringLiteral("DATA/demo_contr.txt"), QStringLiteral("1\r\n32\r\n")));
    test::StationProcess station;
    station.Start(dir.Path(), false);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return test::RouteArchive(dir).count == 1; }));
    ::kill(pid_t(station.process.processId()), SIGTERM);
    ASSERT_TRUE(station.WaitForEnd()) << "the station did not end";
    EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.process.exitCode(), 0);
    const test::RouteArchive archive(dir);
    EXPECT_EQ(archive.count, 2);
    EXPECT_TRUE(archive.last.startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/"))) << qPrintable(archive.last);
    EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
}

}  // namespace
}  // namespace granary
