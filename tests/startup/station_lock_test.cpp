// The single-instance lock as the real program meets it: only a station
// running on the same folder, or a program holding the lock file's lock,
// keeps a second copy out; whatever a station killed at some moment left in
// the lock file, or a lock file that cannot be written, keeps no station from
// its folder; a folder where no lock file can be made is held by one station
// all the same; and what is not the station's own plain file at the lock
// file's path is neither written through, waited on nor removed.
#include "demo_station_process.h"
#include "support/many_locks.h"
#include "util/single_instance.h"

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

TEST(StationLock, AFolderWhereNoLockFileCanBeMadeKeepsOneStation)
{
    // A folder standing at the lock file's path: the file cannot be made
    // there, by root either, as in a read-only folder or on a disk without a
    // free inode.
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.91"), &error)) << qPrintable(error);
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("granary.lock")));

    test::StationProcess first;
    first.Start(dir.Path(), true);
    QString printed;
    const QString line = QStringLiteral("granary: cannot write the lock file %1/granary.lock").arg(dir.Path());
    ASSERT_TRUE(first.WaitWhileRunning([&] {
        printed += QString::fromLocal8Bit(first.ReadStandardError());
        return test::FirstScans(dir) == 1 && printed.contains(line);
    })) << "the station did not start or say why its lock file is missing: "
        << qPrintable(printed);
    ExpectASecondCopyEndsSilently(dir);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    first.process.terminate();
    ASSERT_TRUE(first.WaitForEnd());
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0);
    // What stands at the path is not the station's to remove.
    EXPECT_TRUE(QFileInfo(dir.FilePath(QStringLiteral("granary.lock"))).isDir());
}

// The lock file's lock as another program (a copy that locks only the file,
// or a station of an older build) takes it: false when someone holds it.
// Closed with the object, and never handed to a started program.
struct FileLockHolder
{
    explicit FileLockHolder(const QString& path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
    }
    bool Lock() const { return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0; }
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

TEST(StationLock, ACopyThatMayEnterButNotReadTheFolderFindsItHeld)
{
    // Such a copy cannot lock the folder and falls back to the lock file's
    // lock. Root may read any folder: there the copy runs as nobody.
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
    second.name = QStringLiteral("copy that may not read the folder");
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
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.ReadStandardError().isEmpty());
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(first.process.processId()) + "\n");
    EXPECT_EQ(first.process.state(), QProcess::Running);
    first.process.terminate();
    EXPECT_TRUE(first.WaitForEnd());
}

TEST(StationLock, WhatIsNotItsOwnPlainFileAtTheLockPathIsLeftAlone)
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
        const char* standing;  // as the station names it
        bool (*stillThere)(const struct stat&);
    } cases[] = {
        { "a link to the devices' settings file",
            [](const QString& lockPath) { return QFile::link(QStringLiteral("DATA/demo_Devices.ini"), lockPath); },
            "a symbolic link", [](const struct stat& st) { return S_ISLNK(st.st_mode); } },
        { "a link to another program's file", [&](const QString& lockPath) { return QFile::link(otherFile, lockPath); },
            "a symbolic link", [](const struct stat& st) { return S_ISLNK(st.st_mode); } },
        { "a link to no file", [&](const QString& lockPath) { return QFile::link(missing, lockPath); },
            "a symbolic link", [](const struct stat& st) { return S_ISLNK(st.st_mode); } },
        { "a second name of another program's file",
            [&](const QString& lockPath) {
                return ::link(QFile::encodeName(otherFile).constData(), QFile::encodeName(lockPath).constData()) == 0;
            },
            "a file with another name too", [](const struct stat& st) { return S_ISREG(st.st_mode); } },
        { "a named pipe",
            [](const QString& lockPath) { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0644) == 0; },
            "a named pipe", [](const struct stat& st) { return S_ISFIFO(st.st_mode); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.143"), &error)) << qPrintable(error);
        const QString lockPath = dir.FilePath(QStringLiteral("granary.lock"));
        ASSERT_TRUE(c.make(lockPath));
        const QByteArray otherBefore = outside.ReadBytes(QStringLiteral("other.txt"));

        // The start does not wait on what stands there, says so, and holds
        // the folder.
        test::StationProcess station;
        station.Start(dir.Path(), true);
        const QString line = QStringLiteral("granary: cannot write the lock file %1 (%2 stands there; it is left "
                                            "alone); the station starts all the same")
                                 .arg(lockPath, QString::fromLatin1(c.standing));
        QString printed;
        if (!station.WaitWhileRunning([&] {
                printed += QString::fromLocal8Bit(station.ReadStandardError());
                return test::FirstScans(dir) == 1 && printed.contains(line);
            })) {
            ADD_FAILURE() << "the station did not start or say what stands at its lock file's path: "
                          << qPrintable(printed);
            continue;
        }
        ExpectASecondCopyEndsSilently(dir);
        station.process.terminate();
        EXPECT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);

        struct stat st = {};
        ASSERT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &st), 0) << "removed";
        EXPECT_TRUE(c.stillThere(st));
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

// A copy that does not find the station's name (in a network namespace of
// its own) meets the folder's lock, which names the station's process: it
// holds that lock, and the copy is the second one.
TEST(StationLock, ACopyThatCannotFindTheStationsNameFindsItsLockOnTheFolder)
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

// Runs in the started program before it is executed: it opens `count`
// descriptors, left open across the exec, ahead of any the program opens
// itself. The starter's own descriptors, which close as the program begins,
// are moved past them first and their places taken, so that the program's
// first descriptors come after them all.
void OpenDescriptorsAhead(int count)
{
    struct rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return;
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    const int above = int(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - 1024;
    const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int nothing = ::fcntl(opened, F_DUPFD_CLOEXEC, above);
    ::close(opened);
    for (int fd = 3; fd < 1024; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (fd != nothing && flags >= 0 && (flags & FD_CLOEXEC) != 0 && ::fcntl(fd, F_DUPFD_CLOEXEC, above) >= 0)
            ::dup2(nothing, fd);
    }
    test::OpenManyDescriptors(count);
}

// A station with more open descriptors than a look at a lock's holder reads,
// ahead of its locks' (inherited from what started it). A copy that does not
// find its name (in a network namespace of its own) is the second copy all
// the same: beside the untouched station by the write lock on its lock file,
// which the kernel answers for, and beside one whose lock file was removed
// by its lock on the folder, whose holder could be a station however many of
// its files a look leaves unread.
TEST(StationLock, ACopyWhoseLookAtTheStationRunsLongIsTheSecondCopy)
{
    constexpr int descriptors = SingleInstance::LookFilesBound + 200;
    struct rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_max < rlim_t(descriptors + 64))
        GTEST_SKIP() << "a process may not open that many descriptors here";
    const struct
    {
        const char* name;
        bool lockFileRemoved;
    } cases[] = {
        { "its lock file as it made it", false },
        { "its lock file removed while it runs", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.241"), &error)) << qPrintable(error);
        test::StationProcess station;
        station.Start(dir.Path(), true, [] { OpenDescriptorsAhead(descriptors); });
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << station.ReadStandardError().toStdString();
        // Its own descriptors, the folder's among them, come after them.
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(station.pid));
        int folderFd = -1;
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFile::symLinkTarget(fds.filePath(fd)) == dir.Path())
                folderFd = fd.toInt();
        ASSERT_GT(folderFd, descriptors);
        if (c.lockFileRemoved) {
            ASSERT_TRUE(QFile::remove(dir.FilePath(QStringLiteral("granary.lock"))));
        }

        test::StationProcess second;
        test::StartInNetworkOfItsOwn(second, dir.Path());
        ASSERT_TRUE(second.WaitForEnd()) << "the copy runs beside the station";
        if (second.process.exitCode() == test::NoNetworkNamespace) {
            std::printf("no network namespace of its own here: the test is left out\n");
            return;
        }
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0);
        EXPECT_TRUE(second.ReadStandardError().isEmpty());
        EXPECT_EQ(station.process.state(), QProcess::Running);
        station.process.terminate();
        ASSERT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_EQ(test::FirstScans(dir), 1);
    }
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
// container of its own on the same folder): beside the untouched station the
// kernel's answer on its lock file keeps it out; where that lock file was
// removed, the folder's lock, whose holder the copy cannot see, may be the
// station's, and the copy does not start, saying why.
TEST(StationLock, ACopyThatCannotSeeTheStationsProcessesStaysOut)
{
    const struct
    {
        const char* name;
        bool removed;
        int status;
        const char* said;
    } cases[] = {
        { "its lock file as it made it", false, 0, "" },
        { "its lock file removed while it runs", true, 1,
            "granary: the folder's lock is held by a program that cannot be seen from here, and the folder had no "
            "lock file: it may be a station whose lock file was removed; the station does not start\n" },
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
            ASSERT_TRUE(QFile::remove(dir.FilePath(QStringLiteral("granary.lock"))));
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
        EXPECT_EQ(second.process.exitCode(), c.status);
        EXPECT_EQ(second.said.toStdString(), std::string(c.said));
        if (c.removed) {
            EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock"))) << "the copy left a lock file";
        }
        EXPECT_EQ(station.process.state(), QProcess::Running);
        station.process.terminate();
        ASSERT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_EQ(test::FirstScans(dir), 1);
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
