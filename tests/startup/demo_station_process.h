#pragma once
// The real program run on the demonstration station (demo/elevator.txt
// written into a fresh folder, as tools/demo does), watched from outside by
// what it leaves in its folder: its lock, its daily log, its archive.
#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "engine/scan_cycle.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "support/demo_description.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "util/cp1251.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace granary::test {

// However busy the machine, a start or an end comes well within this.
inline constexpr int StationBoundMs = 60000;

// The demonstration station, its remote command server listening on
// `bindAddress`: an address of the loopback range that no other test's
// station or client uses.
inline bool WriteDemoStation(
    const QString& folder, const QString& bindAddress, QString* error, const QString& moreDescription = QString())
{
    QString description = DemoDescription();
    if (description.isEmpty()) {
        *error = QStringLiteral("demo/elevator.txt not found");
        return false;
    }
    description += QStringLiteral("\nini controllers.ini RemoteServer BindAddress \"%1\"\n").arg(bindAddress);
    description += moreDescription;
    StationProject project;
    return ReadProjectDescription(description, project, error) && WriteStationFolder(folder, project, error);
}

inline bool WriteDemoStation(
    const TempStation& dir, const QString& bindAddress, QString* error, const QString& moreDescription = QString())
{
    return WriteDemoStation(dir.Path(), bindAddress, error, moreDescription);
}

// The same folder copied from one written so once per program and address,
// in memory where the machine has a file system there: a test that starts
// stations on many fresh folders has no project file flushed to a disk for
// each, which on a machine busy writing to its disks may take long a file.
inline bool CopyDemoStation(const TempStation& dir, const QString& bindAddress, QString* error)
{
    static std::map<QString, std::unique_ptr<QTemporaryDir>> written;
    std::unique_ptr<QTemporaryDir>& from = written[bindAddress];
    if (!from) {
        auto made = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/granary-demo-XXXXXX"));
        if (!made->isValid())
            made = std::make_unique<QTemporaryDir>();
        if (!made->isValid() || !WriteDemoStation(made->path(), bindAddress, error))
            return false;
        from = std::move(made);
    }
    const QDir source(from->path());
    QDirIterator entries(from->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString target = dir.FilePath(source.relativeFilePath(path));
        const bool copied = entries.fileInfo().isDir()
            ? QDir().mkpath(target)
            : QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(path, target);
        if (!copied) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(path, target);
            return false;
        }
    }
    return true;
}

// How many failures the running test has had so far.
inline int FailuresSoFar()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return 0;
    int failures = 0;
    for (int i = 0; i < test->result()->total_part_count(); ++i)
        if (test->result()->GetTestPartResult(i).failed())
            ++failures;
    return failures;
}

// The program on a station folder, with windows (offscreen) or without.
// Where the test fails while the object lives, it prints how the program
// ended (or that it still runs) and all it said on standard error, so that a
// failure on a busy machine tells which case and why.
struct StationProcess
{
    // A program the station is run by (its arguments before the station's
    // own): `unshare` and its options, say. `pid` is then that program's.
    QStringList wrapper;
    // Set in the program's environment beside the test's own.
    QMap<QString, QString> environment;

    // `inChild` runs in the started program before it is executed.
    void Start(const QString& folder, bool headless, std::function<void()> inChild = nullptr)
    {
        // The waits below hear the program through the event loop: its
        // output and its end reach the process object only where the
        // application exists before the program starts.
        TestApp();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        if (inChild)
            process.setChildProcessModifier(inChild);
        // Ten minutes: only a program the test could not end itself reaches it.
        QStringList args { QStringLiteral("--station"), folder, QStringLiteral("--exit-after"),
            QStringLiteral("600000") };
        if (headless)
            args << QStringLiteral("--headless");
        if (wrapper.isEmpty()) {
            process.start(QStringLiteral(GRANARY_BINARY), args);
        } else {
            args.prepend(QStringLiteral(GRANARY_BINARY));
            process.start(wrapper.front(), wrapper.mid(1) + args);
        }
        pid = process.processId();
    }

    // Waits for `done` as long as the program runs, handling events all the
    // while (the program's end, a test's socket); false when it ended first.
    bool WaitWhileRunning(const std::function<bool()>& done, int boundMs = StationBoundMs)
    {
        return QTest::qWaitFor([&] { return done() || process.state() == QProcess::NotRunning; }, boundMs) && done();
    }

    // Waits for the program's end; a program still running at the bound is
    // killed, and false.
    bool WaitForEnd(int boundMs = StationBoundMs)
    {
        if (process.state() == QProcess::NotRunning || process.waitForFinished(boundMs))
            return true;
        process.kill();
        process.waitForFinished();
        return false;
    }

    // What the program said on standard error since it was last asked; all
    // of it is kept for the failure's report.
    QByteArray ReadStandardError()
    {
        const QByteArray more = process.readAllStandardError();
        said += more;
        return more;
    }

    // How it ended, or that it runs still, and all it said on standard error.
    std::string Report()
    {
        ReadStandardError();
        QString how;
        if (process.state() != QProcess::NotRunning)
            how = QStringLiteral("still running");
        else if (process.error() == QProcess::FailedToStart)
            how = QStringLiteral("not started");
        else if (process.exitStatus() == QProcess::CrashExit)
            how = QStringLiteral("ended by a signal");
        else
            how = QStringLiteral("exit status %1").arg(process.exitCode());
        return QStringLiteral("%1 (%2 on %3): %4; standard error: %5")
            .arg(name, QString::number(pid), process.arguments().value(1), how,
                said.isEmpty() ? QStringLiteral("(nothing)") : QString::fromLocal8Bit(said))
            .toStdString();
    }

    ~StationProcess()
    {
        if (FailuresSoFar() > failuresBefore)
            std::printf("%s\n", Report().c_str());
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString name = QStringLiteral("station");  // as the failure's report calls it
    // The program's diagnostics, silent unless a test asks for some.
    QString loggingRules = QStringLiteral("*=false");
    qint64 pid = 0;
    QByteArray said;  // what it said on standard error
    int failuresBefore = FailuresSoFar();
    QTemporaryDir runtimeDir;  // the window system's own folder
    QProcess process;
};

// How many starts of today reached the first scan (its banner in the log).
// What a copy started in a network namespace of its own ends with where it
// cannot have one.
inline constexpr int NoNetworkNamespace = 112;

// Starts `copy` on `folder`, without windows, in a network namespace of its
// own, where it cannot find the station's name.
inline void StartInNetworkOfItsOwn(StationProcess& copy, const QString& folder)
{
    copy.name = QStringLiteral("copy in a network namespace of its own");
    copy.Start(folder, true, [] {
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(NoNetworkNamespace);
    });
}

// Removes the lock file of the station running on `dir` (as an account
// that may write the folder can) and waits for the station to make it anew:
// a new file at the name, its process number written. False where it did
// not within the bound.
inline bool RemoveLockFileAndWaitForANewOne(const TempStation& dir, StationProcess& station)
{
    const QByteArray name = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
    struct stat before = {};
    if (::stat(name.constData(), &before) != 0 || ::unlink(name.constData()) != 0)
        return false;
    // The station keeps the removed file open: its inode is not given to
    // the new one.
    return station.WaitWhileRunning([&] {
        struct stat now = {};
        return ::stat(name.constData(), &now) == 0 && now.st_ino != before.st_ino && now.st_size > 0;
    });
}

inline int FirstScans(const TempStation& dir)
{
    return dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(QDate::currentDate()))
        .count(QString::fromUtf8(FirstScanBanner));
}

// Today's route-event archive: its count and its last text record.
struct RouteArchive
{
    explicit RouteArchive(const TempStation& dir)
    {
        const QByteArray bytes = dir.ReadBytes(QStringLiteral("ARJ/") + RouteArchiveName(QDate::currentDate()));
        count = bytes.size() >= 2 ? qFromLittleEndian<qint16>(bytes.constData()) : qint16(0);
        last = FromCp1251(bytes.mid(qsizetype(count) * ArchiveRecordSize, ArchiveRecordSize));
    }
    qint16 count = 0;
    QString last;
};

}  // namespace granary::test
