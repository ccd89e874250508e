// The single-instance lock as the real program meets it: only the write
// lock on `granary.lock` (a station's) keeps a second copy out, from
// whatever path or namespace; whatever a station killed at some moment left
// in the lock file, a lock file that cannot be written, or another
// program's flock on the folder keeps no station from its folder; what is
// not a lock file at the lock file's name is made anew without being
// written through or waited on; a lock file removed while the station runs
// is made anew; and copies started together leave one station.
#include "demo_station_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace granary {
namespace {

// A copy on a folder whose station runs (here reached by `path`) ends at
// once, silently, with 0.
void ExpectASecondCopyEndsSilently(const QString& path)
{
    test::StationProcess second;
    second.name = QStringLiteral("second copy");
    second.Start(path, true);
    ASSERT_TRUE(second.WaitForEnd()) << "the second copy did not end";
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.ReadStandardError().isEmpty());
    EXPECT_TRUE(second.process.readAllStandardOutput().isEmpty());
}

void ExpectASecondCopyEndsSilently(const test::TempStation& dir)
{
    ExpectASecondCopyEndsSilently(dir.Path());
}

TEST(StationLock, ALockNoStationOfTheFolderHoldsIsTakenOver)
{
    // A station that runs on a folder of its own: its process number in a
    // lock left on another folder names a running station, but not one of
    // that folder.
    test::TempStation elsewhere;
    QString error;
    ASSERT_TRUE(test::CopyDemoStation(elsewhere, QStringLiteral("127.0.0.81"), &error)) << qPrintable(error);
    test::StationProcess other;
    other.Start(elsewhere.Path(), true);
    ASSERT_TRUE(other.WaitWhileRunning([&] { return test::FirstScans(elsewhere) == 1; }));
    const QByteArray otherPid = QByteArray::number(other.process.processId());

    const struct
    {
        const char* name;
        QByteArray lock;
    } cases[] = {
        { "empty (killed as the lock appeared)", QByteArray() },
        { "unreadable", QByteArray::fromHex("9f00c3ff1a2b7e0d0a41fe") },
        { "a running program that is no station", QByteArray::number(QCoreApplication::applicationPid()) + "\n" },
        { "the station of another folder", otherPid + "\n" },
        { "the station of another folder, as the lock of an older build names it",
            otherPid + "\ngranary\n" + QSysInfo::machineHostName().toUtf8() + "\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.82"), &error)) << qPrintable(error);
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), c.lock));

        test::StationProcess station;
        station.Start(dir.Path(), true);
        if (!station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; })) {
            ADD_FAILURE() << "the station did not start: " << station.ReadStandardError().toStdString();
            continue;
        }
        // Taken over, the lock keeps the folder to this station.
        ExpectASecondCopyEndsSilently(dir);
        EXPECT_EQ(station.process.state(), QProcess::Running);
        station.process.terminate();
        EXPECT_TRUE(station.WaitForEnd());
    }
    other.process.terminate();
    EXPECT_TRUE(other.WaitForEnd());
}

TEST(StationLock, ALockThatCannotBeWrittenKeepsNoStationFromItsFolder)
{
    test::TempStation dir;
    QString error;
    const QString address = QStringLiteral("127.0.0.83");
    ASSERT_TRUE(test::WriteDemoStation(dir, address, &error)) << qPrintable(error);
    // No file of the program may grow past one byte, as on a full disk (and
    // unlike a file's permissions, for root too); the program that goes past
    // it gets the error, not the signal that would end it.
    test::StationProcess station;
    station.Start(dir.Path(), false, [] {
        const struct rlimit oneByte = { 1, 1 };
        ::setrlimit(RLIMIT_FSIZE, &oneByte);
        ::signal(SIGXFSZ, SIG_IGN);
    });
    // Its logs cannot be written either: the main window's remote command
    // server listening shows the station past its lock.
    // A refused connection leaves the socket unconnected; it asks again until
    // the server takes it.
    QTcpSocket client;
    ASSERT_TRUE(station.WaitWhileRunning([&] {
        if (client.state() == QAbstractSocket::UnconnectedState)
            client.connectToHost(address, 2200);
        return client.state() == QAbstractSocket::ConnectedState;
    })) << "the station did not start: "
        << station.ReadStandardError().toStdString();
    client.disconnectFromHost();
    const QString line = QStringLiteral("granary: cannot write the lock file %1/granary.lock").arg(dir.Path());
    QString printed;
    EXPECT_TRUE(station.WaitWhileRunning([&] {
        printed += QString::fromLocal8Bit(station.ReadStandardError());
        return printed.contains(line);
    })) << qPrintable(printed);
    // The lock is held all the same.
    ExpectASecondCopyEndsSilently(dir);
    station.process.terminate();
    EXPECT_TRUE(station.WaitForEnd());
}

TEST(StationLock, AFolderAtTheLockFilesNameKeepsTheStationOutSayingWhy)
{
    // A folder standing at the lock file's name: no lock file can be made
    // there, by root either, and what stands there is not the station's to
    // remove.
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.91"), &error)) << qPrintable(error);
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("granary.lock")));

    test::StationProcess first;
    first.Start(dir.Path(), true);
    ASSERT_TRUE(first.WaitForEnd());
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(first.ReadStandardError()),
        QStringLiteral("granary: cannot lock the lock file %1/granary.lock (a folder stands there; it is left "
                       "alone); the station does not start\n")
            .arg(dir.Path()));
    EXPECT_EQ(test::FirstScans(dir), 0);
    EXPECT_TRUE(QFileInfo(dir.FilePath(QStringLiteral("granary.lock"))).isDir());
}

// The lock file's write lock as a station takes it, through an open file of
// its own: false when another holds it. Closed with the object, and never
// handed to a started program.
struct FileLockHolder
{
    explicit FileLockHolder(const QString& path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    bool Lock() const
    {
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
    }
    ~FileLockHolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

TEST(StationLock, AProgramHoldingTheLockFilesLockKeepsTheStationOut)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.141"), &error)) << qPrintable(error);
    const QByteArray holderLine = "4242\n";
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), holderLine));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock"))).constData(), 0600), 0);
    {
        const FileLockHolder other(dir.FilePath(QStringLiteral("granary.lock")));
        ASSERT_TRUE(other.Lock());
        ExpectASecondCopyEndsSilently(dir);
        // The holder's file is its own.
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), holderLine);
        EXPECT_EQ(test::FirstScans(dir), 0);
    }
    // Once it lets go, the station takes the folder and the file's lock.
    test::StationProcess station;
    station.Start(dir.Path(), true);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
        << "the station did not start: " << station.ReadStandardError().toStdString();
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(station.process.processId()) + "\n");
    EXPECT_FALSE(FileLockHolder(dir.FilePath(QStringLiteral("granary.lock"))).Lock())
        << "the station does not hold its lock file's lock";
    station.process.terminate();
    EXPECT_TRUE(station.WaitForEnd());
    EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
}

TEST(StationLock, ACopyThatCannotOpenTheLockFileDoesNotStartBesideTheStation)
{
    // An account that may neither write the folder nor open the station's
    // lock file cannot take the lock, nor tell whether a station holds it:
    // it says so and does not start, and the station runs on. Root may open
    // any file: there the copy runs as nobody.
    const bool root = ::geteuid() == 0;
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.142"), &error)) << qPrintable(error);
    test::StationProcess first;
    first.Start(dir.Path(), true);
    ASSERT_TRUE(first.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
        << "the station did not start: " << first.ReadStandardError().toStdString();

    const QByteArray folder = QFile::encodeName(dir.Path());
    struct stat before = {};
    ASSERT_EQ(::stat(folder.constData(), &before), 0);
    ASSERT_EQ(::chmod(folder.constData(), root ? 0711 : 0311), 0);
    test::StationProcess second;
    second.name = QStringLiteral("copy that may not open the lock file");
    second.Start(dir.Path(), true, [root] {
        if (root) {
            ::setgroups(0, nullptr);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(111);
        }
    });
    const bool ended = second.WaitForEnd();
    ::chmod(folder.constData(), before.st_mode & 07777);
    if (root && second.process.error() == QProcess::FailedToStart)
        GTEST_SKIP() << "nobody may not run the program of this build folder";
    ASSERT_TRUE(ended) << "the copy runs beside the station";
    ASSERT_NE(second.process.error(), QProcess::FailedToStart);
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    // A copy of the station's own account (one that may not read the
    // folder) opens the lock file and is the second copy.
    EXPECT_EQ(second.process.exitCode(), root ? 1 : 0);
    EXPECT_EQ(QString::fromLocal8Bit(second.ReadStandardError()),
        root ? QStringLiteral("granary: cannot lock the lock file %1/granary.lock (Permission denied); the station "
                              "does not start\n")
                   .arg(dir.Path())
             : QString());
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(first.process.processId()) + "\n");
    EXPECT_EQ(first.process.state(), QProcess::Running);
    first.process.terminate();
    EXPECT_TRUE(first.WaitForEnd());
}

TEST(StationLock, WhatIsNoLockFileAtTheLockFilesNameIsMadeAnewWithoutBeingOpened)
{
    test::TempStation outside;
    ASSERT_TRUE(outside.WriteBytes(QStringLiteral("other.txt"), "another program's file\n"));
    const QString otherFile = outside.FilePath(QStringLiteral("other.txt"));
    const QString missing = outside.FilePath(QStringLiteral("missing.txt"));
    const QByteArray chiefLine = "ChiefPassword";

    const struct
    {
        const char* name;
        std::function<bool(const QString& lockPath)> make;
    } cases[] = {
        { "a link to the devices' settings file",
            [](const QString& lockPath) { return QFile::link(QStringLiteral("DATA/demo_Devices.ini"), lockPath); } },
        { "a link to another program's file",
            [&](const QString& lockPath) { return QFile::link(otherFile, lockPath); } },
        { "a link to no file", [&](const QString& lockPath) { return QFile::link(missing, lockPath); } },
        { "a second name of another program's file",
            [&](const QString& lockPath) {
                return ::link(QFile::encodeName(otherFile).constData(), QFile::encodeName(lockPath).constData()) == 0;
            } },
        { "a named pipe",
            [](const QString& lockPath) { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0644) == 0; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.143"), &error)) << qPrintable(error);
        const QString lockPath = dir.FilePath(QStringLiteral("granary.lock"));
        ASSERT_TRUE(c.make(lockPath));
        const QByteArray otherBefore = outside.ReadBytes(QStringLiteral("other.txt"));

        // The start does not wait on what stands there, nor write through
        // it: a lock file of its own takes the name, and holds the folder.
        test::StationProcess station;
        station.Start(dir.Path(), true);
        if (!station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; })) {
            ADD_FAILURE() << "the station did not start";
            continue;
        }
        EXPECT_TRUE(station.ReadStandardError().isEmpty());
        struct stat st = {};
        ASSERT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_mode & 077) == 0);
        EXPECT_EQ(
            dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(station.process.processId()) + "\n");
        ExpectASecondCopyEndsSilently(dir);
        station.process.terminate();
        EXPECT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
        EXPECT_EQ(outside.ReadBytes(QStringLiteral("other.txt")), otherBefore);
        EXPECT_FALSE(outside.Exists(QStringLiteral("missing.txt")));
        EXPECT_TRUE(dir.ReadBytes(QStringLiteral("DATA/demo_Devices.ini")).contains(chiefLine));
    }
}

TEST(StationLock, AFolderMovedWhileItsStationRunsKeepsItsOwnLockFile)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.144"), &error)) << qPrintable(error);
    test::StationProcess first;
    first.Start(dir.Path(), true);
    ASSERT_TRUE(first.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
        << "the station did not start: " << first.ReadStandardError().toStdString();

    // The folder moves; a station of its own starts at the old path.
    test::TempStation movedParent;
    const QString moved = movedParent.FilePath(QStringLiteral("station"));
    ASSERT_TRUE(QDir().rename(dir.Path(), moved));
    // (The first station, which still names its files by the old path, may
    // have made the folder anew already.)
    ASSERT_TRUE(QDir().mkpath(dir.Path()));
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.145"), &error)) << qPrintable(error);
    test::StationProcess second;
    second.name = QStringLiteral("second station");
    second.Start(dir.Path(), true);
    const QByteArray secondLine = QByteArray::number(second.process.processId()) + "\n";
    ASSERT_TRUE(second.WaitWhileRunning([&] {
        return test::FirstScans(dir) >= 1 && dir.ReadBytes(QStringLiteral("granary.lock")) == secondLine;
    })) << "the second station did not start: "
        << second.ReadStandardError().toStdString();

    first.process.terminate();
    ASSERT_TRUE(first.WaitForEnd());
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), secondLine);
    EXPECT_FALSE(QFileInfo::exists(moved + QStringLiteral("/granary.lock"))) << "the first left its own";
    ExpectASecondCopyEndsSilently(dir);
    second.process.terminate();
    EXPECT_TRUE(second.WaitForEnd());
}

TEST(StationLock, ACopyOnAnotherPathToTheFolderIsTheSecondCopy)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.149"), &error)) << qPrintable(error);
    test::StationProcess station;
    station.Start(dir.Path(), true);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
        << "the station did not start: " << station.ReadStandardError().toStdString();

    test::TempStation elsewhere;
    {
        SCOPED_TRACE("a symbolic link to the folder");
        const QString link = elsewhere.FilePath(QStringLiteral("link"));
        ASSERT_TRUE(QFile::link(dir.Path(), link));
        ExpectASecondCopyEndsSilently(link);
    }
    {
        SCOPED_TRACE("a bind mount of the folder");
        ASSERT_TRUE(elsewhere.MakeDir(QStringLiteral("mounted")));
        const QByteArray mounted = QFile::encodeName(elsewhere.FilePath(QStringLiteral("mounted")));
        // Only an account that may mount (root, with the right to) makes one.
        if (::mount(QFile::encodeName(dir.Path()).constData(), mounted.constData(), nullptr, MS_BIND, nullptr) == 0) {
            ExpectASecondCopyEndsSilently(QFile::decodeName(mounted));
            EXPECT_EQ(::umount2(mounted.constData(), MNT_DETACH), 0);
        } else {
            std::printf("no bind mount here (%s): that case is left out\n", std::strerror(errno));
        }
    }
    EXPECT_EQ(station.process.state(), QProcess::Running);
    station.process.terminate();
    ASSERT_TRUE(station.WaitForEnd());
    EXPECT_EQ(station.process.exitCode(), 0);
    EXPECT_EQ(test::FirstScans(dir), 1);
}

// A copy in a network namespace of its own meets the station's write lock
// on its lock file, and is the second copy.
TEST(StationLock, ACopyInANetworkNamespaceOfItsOwnIsTheSecondCopy)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.227"), &error)) << qPrintable(error);
    test::StationProcess station;
    station.Start(dir.Path(), true);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
        << "the station did not start: " << station.ReadStandardError().toStdString();

    test::StationProcess second;
    test::StartInNetworkOfItsOwn(second, dir.Path());
    ASSERT_TRUE(second.WaitForEnd()) << "the copy runs beside the station";
    if (second.process.exitCode() == test::NoNetworkNamespace) {
        std::printf("no network namespace of its own here: the test is left out\n");
    } else {
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0);
        EXPECT_TRUE(second.ReadStandardError().isEmpty());
    }
    EXPECT_EQ(station.process.state(), QProcess::Running);
    station.process.terminate();
    ASSERT_TRUE(station.WaitForEnd());
    EXPECT_EQ(station.process.exitCode(), 0);
    EXPECT_EQ(test::FirstScans(dir), 1);
}

// Runs the program in namespaces of its own (network, processes, mounts,
// with its own /proc), so that it sees neither the station's name nor any
// process of the station; `unshare` passes its end on.
void RunHiddenFromTheStation(test::StationProcess& copy)
{
    copy.wrapper = QStringList { QStringLiteral("unshare"), QStringLiteral("--fork"), QStringLiteral("--pid"),
        QStringLiteral("--net"), QStringLiteral("--mount-proc"), QStringLiteral("--kill-child=SIGTERM") };
}

// Whether `unshare` could not make the namespaces (it said so itself).
bool NoNamespaces(test::StationProcess& copy)
{
    copy.ReadStandardError();
    return copy.said.startsWith("unshare:");
}

// Stops a program run so, and waits for its end: `unshare` passes no stop
// signal on, so the program itself (its child) is asked to stop.
bool StopHidden(test::StationProcess& copy)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(copy.pid));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray& child : children.readAll().simplified().split(' '))
            if (child.toInt() > 0)
                ::kill(child.toInt(), SIGTERM);
    return copy.WaitForEnd();
}

// A copy that can see neither the station's name nor its processes (a
// container of its own on the same folder) is the second copy, whether the
// station's lock file stands as it made it or was removed while it runs:
// the station makes it anew within a second, and a copy started after
// that finds it held.
TEST(StationLock, ACopyThatCannotSeeTheStationsProcessesStaysOut)
{
    const struct
    {
        const char* name;
        bool removed;
    } cases[] = {
        { "its lock file as it made it", false },
        { "its lock file removed while it runs", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.242"), &error)) << qPrintable(error);
        test::StationProcess station;
        station.Start(dir.Path(), true);
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << station.ReadStandardError().toStdString();
        if (c.removed) {
            ASSERT_TRUE(test::RemoveLockFileAndWaitForANewOne(dir, station));
        }

        test::StationProcess second;
        second.name = QStringLiteral("copy that cannot see the station's processes");
        RunHiddenFromTheStation(second);
        second.Start(dir.Path(), true);
        ASSERT_TRUE(second.WaitForEnd()) << "the copy runs beside the station";
        if (NoNamespaces(second)) {
            station.process.terminate();
            station.WaitForEnd();
            GTEST_SKIP() << "no namespaces of its own here";
        }
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0);
        EXPECT_TRUE(second.said.isEmpty()) << second.said.toStdString();
        EXPECT_EQ(station.process.state(), QProcess::Running);
        station.process.terminate();
        ASSERT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_TRUE(station.ReadStandardError().isEmpty()) << "the station told of its lock file";
        EXPECT_EQ(test::FirstScans(dir), 1);
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
    }
}

// A station started in namespaces of its own (processes, network, mounts:
// a container) on a folder where a station ran and stopped cleanly runs,
// whatever flock another program (a backup serialising itself) holds on the
// folder; and a copy from either side is then the second copy.
TEST(StationLock, AStationInNamespacesOfItsOwnRunsBesideAFlockOnItsFolder)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.244"), &error)) << qPrintable(error);
    {
        test::StationProcess earlier;
        earlier.Start(dir.Path(), true);
        ASSERT_TRUE(earlier.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << earlier.ReadStandardError().toStdString();
        earlier.process.terminate();
        ASSERT_TRUE(earlier.WaitForEnd());
        ASSERT_EQ(earlier.process.exitCode(), 0);
    }
    for (const int how : { LOCK_SH, LOCK_EX }) {
        SCOPED_TRACE(how == LOCK_SH ? "a shared flock" : "an exclusive flock");
        const int folder = ::open(QFile::encodeName(dir.Path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::flock(folder, how | LOCK_NB), 0);
        const int starts = test::FirstScans(dir);

        test::StationProcess station;
        station.name = QStringLiteral("station in namespaces of its own");
        RunHiddenFromTheStation(station);
        station.Start(dir.Path(), true);
        const bool started = station.WaitWhileRunning([&] { return test::FirstScans(dir) == starts + 1; });
        if (!started && NoNamespaces(station)) {
            ::close(folder);
            GTEST_SKIP() << "no namespaces of its own here";
        }
        ASSERT_TRUE(started) << "the station did not start";
        EXPECT_TRUE(station.ReadStandardError().isEmpty()) << station.said.toStdString();
        ExpectASecondCopyEndsSilently(dir);
        test::StationProcess hidden;
        hidden.name = QStringLiteral("copy in namespaces of its own");
        RunHiddenFromTheStation(hidden);
        hidden.Start(dir.Path(), true);
        ASSERT_TRUE(hidden.WaitForEnd()) << "the copy runs beside the station";
        EXPECT_EQ(hidden.process.exitCode(), 0);
        EXPECT_TRUE(hidden.ReadStandardError().isEmpty());
        ASSERT_TRUE(StopHidden(station));
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_EQ(test::FirstScans(dir), starts + 1);
        ::close(folder);
    }
}

// A copy held up by the machine right after it takes its lock, with a
// second copy started meanwhile out of its sight: the second copy finds the
// lock and ends at once, silently, and the held-up copy runs once it goes
// on, however long it was held. Nothing waits for a time.
TEST(StationLock, ACopyHeldUpRightAfterItTakesItsLockLeavesOneStation)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.245"), &error)) << qPrintable(error);
    test::TempStation marks;
    const QString stopped = marks.FilePath(QStringLiteral("stopped"));
    const QByteArray go = QFile::encodeName(marks.FilePath(QStringLiteral("go")));
    ASSERT_EQ(::mkfifo(go.constData(), 0600), 0);
    test::StationProcess slowed;
    slowed.name = QStringLiteral("copy held up after its lock");
    RunHiddenFromTheStation(slowed);
    slowed.environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GRANARY_STOP_AFTER_LOCK));
    slowed.environment.insert(QStringLiteral("GRANARY_TEST_STOP_AFTER_LOCK"), dir.Path());
    slowed.environment.insert(QStringLiteral("GRANARY_TEST_STOPPED"), stopped);
    slowed.environment.insert(QStringLiteral("GRANARY_TEST_GO"), QFile::decodeName(go));
    // A program built with the address sanitizer wants its run-time loaded
    // first; the preloaded library comes before it.
    const QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
    slowed.environment.insert(QStringLiteral("ASAN_OPTIONS"),
        sanitizer + (sanitizer.isEmpty() ? QString() : QStringLiteral(":"))
            + QStringLiteral("verify_asan_link_order=0"));
    slowed.Start(dir.Path(), true);
    const bool held = slowed.WaitWhileRunning([&] { return QFileInfo::exists(stopped); });
    if (!held && NoNamespaces(slowed))
        GTEST_SKIP() << "no namespaces of its own here";
    ASSERT_TRUE(held) << "the copy did not take its lock";

    test::StationProcess second;
    second.name = QStringLiteral("copy started while the other is held up");
    RunHiddenFromTheStation(second);
    second.Start(dir.Path(), true);
    const bool ended = second.WaitForEnd();
    // The held-up copy goes on.
    const int letGo = ::open(go.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(letGo, 0) << "the held-up copy is gone";
    EXPECT_EQ(::write(letGo, "g", 1), 1);
    ::close(letGo);
    ASSERT_TRUE(ended) << "two copies run on one folder";
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.ReadStandardError().isEmpty()) << second.said.toStdString();
    ASSERT_TRUE(slowed.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
        << "the held-up copy did not start";
    ExpectASecondCopyEndsSilently(dir);
    ASSERT_TRUE(StopHidden(slowed));
    EXPECT_EQ(slowed.process.exitCode(), 0);
    EXPECT_EQ(test::FirstScans(dir), 1);
}

// The lock file removed while the station runs, and a new one taken by
// another copy before the station could make it anew: the station says so on
// standard error and in the daily log, once, and runs the plant on; once
// that copy lets it go, the station makes the lock file its own again.
TEST(StationLock, ALockFileAnotherCopyTookWhileTheStationRunsIsTold)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.246"), &error)) << qPrintable(error);
    test::StationProcess station;
    station.Start(dir.Path(), true);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
        << "the station did not start: " << station.ReadStandardError().toStdString();
    const QString path = dir.FilePath(QStringLiteral("granary.lock"));
    const QByteArray ownLine = QByteArray::number(station.process.processId()) + "\n";
    {
        // Removed and taken at once: where the station made it anew in
        // between, it is removed again.
        std::unique_ptr<FileLockHolder> other;
        for (int tries = 0; tries < 100 && !(other && other->Lock()); ++tries) {
            other.reset();
            ASSERT_TRUE(QFile::remove(path));
            other = std::make_unique<FileLockHolder>(path);
        }
        ASSERT_TRUE(other && other->Lock()) << "the name could not be taken";
        const QString told = QStringLiteral("the lock file %1 was removed or replaced, and another copy of the station "
                                            "holds the new one; this station runs on")
                                 .arg(path);
        QString printed;
        ASSERT_TRUE(station.WaitWhileRunning([&] {
            printed += QString::fromLocal8Bit(station.ReadStandardError());
            return printed.contains(told)
                && dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(QDate::currentDate())).contains(told);
        })) << "the station did not tell: "
            << qPrintable(printed);
        EXPECT_EQ(printed, QStringLiteral("granary: ") + told + QLatin1Char('\n'));
        EXPECT_EQ(station.process.state(), QProcess::Running);
    }
    // Let go: the name is the station's again, and nothing more is told.
    ASSERT_TRUE(station.WaitWhileRunning([&] {
        struct stat st = {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0
            && dir.ReadBytes(QStringLiteral("granary.lock")) == ownLine;
    })) << "the station did not make its lock file anew";
    ExpectASecondCopyEndsSilently(dir);
    station.process.terminate();
    ASSERT_TRUE(station.WaitForEnd());
    EXPECT_EQ(station.process.exitCode(), 0);
    station.ReadStandardError();
    EXPECT_EQ(station.said.count("granary: "), 1) << station.said.toStdString();
    EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
}

// The running station's own lock file given a second name or opened to the
// folder's group while it runs, as a hard-link backup of the folder (`cp -al`,
// `rsync --link-dest`) or an administrator sharing the folder (`chmod -R
// g+rw`) does: its write lock still stands, so a copy started then is a
// second copy and ends at once, silently, with 0; the station runs on alone.
TEST(StationLock, ALockFileLinkedOrOpenedToTheGroupWhileItsStationRunsStillKeepsACopyOut)
{
    const struct
    {
        const char* name;
        const char* address;
        bool link;
    } cases[] = {
        { "a second name in a hard-link backup", "127.0.0.247", true },
        { "opened to the folder's group", "127.0.0.248", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::CopyDemoStation(dir, QString::fromLatin1(c.address), &error)) << qPrintable(error);
        test::StationProcess station;
        station.Start(dir.Path(), true);
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << station.ReadStandardError().toStdString();
        const QByteArray path = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
        if (c.link) {
            ASSERT_TRUE(QDir(dir.Path()).mkpath(QStringLiteral("snapshot")));
            const QByteArray copy = QFile::encodeName(dir.FilePath(QStringLiteral("snapshot/granary.lock")));
            ASSERT_EQ(::link(path.constData(), copy.constData()), 0) << std::strerror(errno);
        } else {
            ASSERT_EQ(::chmod(path.constData(), 0660), 0) << std::strerror(errno);
        }
        {
            test::StationProcess second;
            second.name = QStringLiteral("second copy");
            second.Start(dir.Path(), true);
            // A copy that runs comes to its first scan; one that ends does so
            // before any window.
            const bool runs = second.WaitWhileRunning([&] { return test::FirstScans(dir) >= 2; });
            EXPECT_FALSE(runs) << "a second copy runs beside the station: "
                               << second.ReadStandardError().toStdString()
                               << " / the station said: " << station.ReadStandardError().toStdString();
            if (runs)
                second.process.kill();
            ASSERT_TRUE(second.WaitForEnd() || runs) << "the second copy did not end";
            if (!runs) {
                EXPECT_EQ(second.process.exitCode(), 0);
                EXPECT_TRUE(second.ReadStandardError().isEmpty());
            }
        }
        EXPECT_EQ(station.process.state(), QProcess::Running);
        station.process.terminate();
        EXPECT_TRUE(station.WaitForEnd());
    }
}

// Two copies started together on a folder where no station runs, each out
// of the other's sight (namespaces of their own): one of them runs, and the
// other ends at once, silently, whichever took which lock first.
TEST(StationLock, TwoCopiesOutOfEachOthersSightLeaveOneStation)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.243"), &error)) << qPrintable(error);
        test::StationProcess copies[2];
        for (test::StationProcess& copy : copies) {
            RunHiddenFromTheStation(copy);
            copy.Start(dir.Path(), true);
        }
        const auto ended = [&](int i) { return copies[i].process.state() == QProcess::NotRunning; };
        const bool oneEnded = QTest::qWaitFor([&] { return ended(0) || ended(1); }, test::StationBoundMs);
        if (!oneEnded) {
            for (test::StationProcess& copy : copies)
                StopHidden(copy);
            FAIL() << "two copies run on one folder";
        }
        if (ended(0) && ended(1)) {
            if (NoNamespaces(copies[0]) || NoNamespaces(copies[1]))
                GTEST_SKIP() << "no namespaces of their own here";
            FAIL() << "no copy runs: " << copies[0].ReadStandardError().toStdString() << " / "
                   << copies[1].ReadStandardError().toStdString();
        }
        const int gone = ended(0) ? 0 : 1;
        test::StationProcess& second = copies[gone];
        test::StationProcess& station = copies[1 - gone];
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0);
        second.ReadStandardError();
        EXPECT_TRUE(second.said.isEmpty()) << second.said.toStdString();
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << station.ReadStandardError().toStdString();
        ASSERT_TRUE(StopHidden(station));
        EXPECT_EQ(station.process.exitCode(), 0);
    }
}

}  // namespace
}  // namespace granary
