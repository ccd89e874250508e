// A service stop, a system shutdown, Ctrl+C or a closed terminal ends the
// real program as its exit command does once the question is answered: the
// exit entry in the archive and the log, the run state saved, the lock given
// back, exit code 0; the next start on the folder works. A signal the
// station was started with ignored stays ignored, and a file-size limit fails
// the write rather than ending the station.
#include "demo_station_process.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <csignal>
#include <sys/resource.h>

namespace granary {
namespace {

// The station ends as its exit does: status 0, the exit entry after the
// `records` of the archive and this start's entry, the lock file gone.
void ExpectEndedAsItsExitDoes(test::StationProcess& station, const test::TempStation& dir, qint16 records)
{
    ASSERT_TRUE(station.WaitForEnd()) << "the station did not end";
    EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.process.exitCode(), 0);
    const test::RouteArchive archive(dir);
    EXPECT_EQ(archive.count, records + 2);
    EXPECT_TRUE(archive.last.startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/"))) << qPrintable(archive.last);
    EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
}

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
        ASSERT_NO_FATAL_FAILURE(ExpectEndedAsItsExitDoes(station, dir, records));
        const QStringList log = dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(QDate::currentDate()))
                                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_TRUE(!log.isEmpty() && log.last().contains(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:")))
            << qPrintable(log.mid(std::max<qsizetype>(0, log.size() - 4)).join(QLatin1Char('\n')));
        EXPECT_TRUE(dir.Exists(statusHistory));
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

// Whether the kernel keeps `signal` ignored, and whether caught, for the
// running process `pid`: the SigIgn and SigCgt masks of its status.
struct Disposition
{
    bool ignored = false;
    bool caught = false;
};

Disposition SignalDisposition(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    Disposition d;
    if (!status.open(QIODevice::ReadOnly))
        return d;
    const quint64 bit = quint64(1) << (signal - 1);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            d.ignored = (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0;
        else if (line.startsWith("SigCgt:"))
            d.caught = (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0;
    }
    return d;
}

TEST(StopSignal, ASignalIgnoredAtTheStartStaysIgnored)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.92"), &error)) << qPrintable(error);
    const struct
    {
        const char* name;
        int signal;  // ignored by whoever started the station
        bool headless;
    } cases[] = {
        { "SIGHUP (nohup), headless", SIGHUP, true },
        { "SIGHUP (nohup), windows", SIGHUP, false },
        { "SIGINT (the background of a script)", SIGINT, true },
        // A service manager's stop ends the station whatever its starter did.
        { "SIGTERM", SIGTERM, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int starts = test::FirstScans(dir);
        const qint16 records = test::RouteArchive(dir).count;
        test::StationProcess station;
        const int ignored = c.signal;
        station.Start(dir.Path(), c.headless, [ignored] { ::signal(ignored, SIG_IGN); });
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == starts + 1; }))
            << "the station did not start: " << station.process.readAllStandardError().toStdString();
        const qint64 pid = station.process.processId();
        const Disposition d = SignalDisposition(pid, c.signal);
        EXPECT_EQ(d.ignored, c.signal != SIGTERM);
        EXPECT_EQ(d.caught, c.signal == SIGTERM);
        // An ignored signal is dropped as it is sent; SIGTERM still ends the
        // station as its exit does, with one exit entry.
        ::kill(pid_t(pid), c.signal);
        if (c.signal != SIGTERM)
            ::kill(pid_t(pid), SIGTERM);
        ASSERT_NO_FATAL_FAILURE(ExpectEndedAsItsExitDoes(station, dir, records));
    }
}

TEST(StopSignal, AFileSizeLimitFailsTheWriteRatherThanEndingTheStation)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.93"), &error)) << qPrintable(error);
    test::StationProcess station;
    station.loggingRules = QStringLiteral("*=false;granary.files=true");
    // Started by a shell under `ulimit -f`: no file may grow past one byte,
    // and SIGXFSZ has its default action, which ends a process silently.
    station.Start(dir.Path(), true, [] {
        const struct rlimit oneByte = { 1, 1 };
        ::setrlimit(RLIMIT_FSIZE, &oneByte);
        ::signal(SIGXFSZ, SIG_DFL);
    });
    // The station runs on and says which files it could not write, once each.
    const QRegularExpression notWritten(
        QStringLiteral("^\\[granary\\.files\\] (%1/.+): not written \\(.+\\); it keeps what it held$")
            .arg(QRegularExpression::escape(dir.Path())),
        QRegularExpression::MultilineOption);
    QString printed;
    ASSERT_TRUE(station.WaitWhileRunning([&] {
        printed += QString::fromLocal8Bit(station.process.readAllStandardError());
        return notWritten.match(printed).hasMatch();
    })) << "the station ended: "
        << qPrintable(printed);
    station.process.terminate();
    ASSERT_TRUE(station.WaitForEnd()) << "the station did not end";
    EXPECT_EQ(station.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.process.exitCode(), 0);
    printed += QString::fromLocal8Bit(station.process.readAllStandardError());
    QStringList files;
    for (auto it = notWritten.globalMatch(printed); it.hasNext();)
        files << it.next().captured(1);
    EXPECT_EQ(files.size(), QSet<QString>(files.begin(), files.end()).size()) << qPrintable(files.join(QLatin1Char('\n')));
}

}  // namespace
}  // namespace granary
