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
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <map>
#include <memory>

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

// The program on a station folder, with windows (offscreen) or without.
struct StationProcess
{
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
        process.setProcessEnvironment(env);
        if (inChild)
            process.setChildProcessModifier(inChild);
        // Ten minutes: only a program the test could not end itself reaches it.
        QStringList args { QStringLiteral("--station"), folder, QStringLiteral("--exit-after"),
            QStringLiteral("600000") };
        if (headless)
            args << QStringLiteral("--headless");
        process.start(QStringLiteral(GRANARY_BINARY), args);
    }

    // Waits for `done` as long as the program runs, handling events all the
    // while (the program's end, a test's socket); false when it ended first.
    bool WaitWhileRunning(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] { return done() || process.state() == QProcess::NotRunning; }, StationBoundMs)
            && done();
    }

    // Waits for the program's end; a program still running at the bound is
    // killed, and false.
    bool WaitForEnd()
    {
        if (process.state() == QProcess::NotRunning || process.waitForFinished(StationBoundMs))
            return true;
        process.kill();
        process.waitForFinished();
        return false;
    }

    ~StationProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // The program's diagnostics, silent unless a test asks for some.
    QString loggingRules = QStringLiteral("*=false");
    QTemporaryDir runtimeDir;  // the window system's own folder
    QProcess process;
};

// How many starts of today reached the first scan (its banner in the log).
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
