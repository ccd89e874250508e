// One station per folder across accounts. A copy of an account that may not
// open the station's lock file (nobody, in a folder it may enter and write
// but not read) never runs beside the folder's station: it says why and does
// not start, whatever became of `granary.lock` while the station runs (made
// anew where a link or a second name stood, removed and made anew). A
// station of such an account keeps its folder without its lock file, too.
// And whatever another account that may not write the folder holds (the
// folder's name, the folder's flock, even while it runs a set-user-id root
// program, thousands of them left by processes that ended, their numbers
// since had by root processes; the locks of a `granary.lock` an earlier
// release left open to all) keeps no station from its folder, nor lets a
// copy run beside it.
#include "demo_station_process.h"
#include "support/access_list.h"
#include "support/many_locks.h"
#include "support/other_processes.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace granary {
namespace {

constexpr uid_t Nobody = 65534;

// Runs in the started program: it becomes nobody, who may enter and write
// the folder (mode 0733) but not read it.
void BecomeNobody()
{
    ::setgroups(0, nullptr);
    if (::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0)
        ::_exit(111);
}

// The folder's mode for the length of a scope.
class FolderMode
{
public:
    FolderMode(const QString& folder, mode_t mode)
        : name_(QFile::encodeName(folder))
    {
        struct stat st = {};
        set_ = ::stat(name_.constData(), &st) == 0 && ::chmod(name_.constData(), mode) == 0;
        before_ = st.st_mode & 07777;
    }
    ~FolderMode()
    {
        if (set_)
            ::chmod(name_.constData(), before_);
    }
    FolderMode(const FolderMode&) = delete;
    FolderMode& operator=(const FolderMode&) = delete;
    bool Set() const { return set_; }

private:
    QByteArray name_;
    mode_t before_ = 0;
    bool set_ = false;
};

// How the copy that cannot read the folder ended: `ended` false when it ran
// on until the bound and was killed.
struct CopyEnd
{
    bool ended = false;
    bool started = true;
    int exitCode = -1;
    QString printed;
    std::string report;  // how it ended and all it said, for a failure's message
};

// `ownNetwork`: the copy runs in a network namespace of its own.
CopyEnd RunUnreadingCopy(const test::TempStation& dir, bool ownNetwork = false)
{
    CopyEnd end;
    FolderMode unreadable(dir.Path(), 0733);
    if (!unreadable.Set()) {
        ADD_FAILURE() << "the folder's mode cannot be set";
        return end;
    }
    test::StationProcess copy;
    copy.name = QStringLiteral("copy that cannot read the folder");
    copy.Start(dir.Path(), true, [ownNetwork] {
        if (ownNetwork && ::unshare(CLONE_NEWNET) != 0)
            ::_exit(112);
        BecomeNobody();
    });
    end.ended = copy.WaitForEnd();
    end.started = copy.process.error() != QProcess::FailedToStart;
    end.exitCode = copy.process.exitStatus() == QProcess::NormalExit ? copy.process.exitCode() : -1;
    end.printed = QString::fromLocal8Bit(copy.ReadStandardError());
    end.report = copy.Report();
    return end;
}

// Runs only where the test may start the program as another account.
class AnotherAccountLock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the test runs copies and holders as another account";
        if (!QFileInfo(QStringLiteral(GRANARY_BINARY)).permission(QFile::ExeOther))
            GTEST_SKIP() << "nobody may not run the program of this build folder";
    }
};

TEST_F(AnotherAccountLock, ACopyThatCannotReadTheFolderNeverRunsBesideItsStation)
{
    test::TempStation outside;
    ASSERT_TRUE(outside.WriteBytes(QStringLiteral("other.txt"), "another program's file\n"));
    const QByteArray otherFile = QFile::encodeName(outside.FilePath(QStringLiteral("other.txt")));

    const struct
    {
        const char* name;
        bool beforeStart;  // made before the station starts, else the lock file removed while it runs
        std::function<bool(const QByteArray& lockPath)> make;
        bool ownNetwork = false;
    } cases[] = {
        { "a symbolic link", true,
            [&](const QByteArray& lockPath) { return ::symlink(otherFile.constData(), lockPath.constData()) == 0; } },
        { "a second name of another file", true,
            [&](const QByteArray& lockPath) { return ::link(otherFile.constData(), lockPath.constData()) == 0; } },
        { "removed while the station runs", false, nullptr },
        { "removed while the station runs, the copy in a network namespace of its own", false, nullptr, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.146"), &error)) << qPrintable(error);
        const QString lockPath = dir.FilePath(QStringLiteral("granary.lock"));
        if (c.beforeStart) {
            ASSERT_TRUE(c.make(QFile::encodeName(lockPath)));
        }
        test::StationProcess station;
        station.Start(dir.Path(), true);
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << station.ReadStandardError().toStdString();
        if (!c.beforeStart) {
            ASSERT_TRUE(test::RemoveLockFileAndWaitForANewOne(dir, station));
        }

        // Beside the station, the copy cannot open the station's lock file:
        // it says so at once and does not start.
        const CopyEnd beside = RunUnreadingCopy(dir, c.ownNetwork);
        ASSERT_TRUE(beside.started) << beside.report;
        EXPECT_TRUE(beside.ended) << "the copy runs beside the station: " << beside.report;
        EXPECT_EQ(beside.exitCode, 1) << beside.report;
        EXPECT_EQ(beside.printed,
            QStringLiteral("granary: cannot lock the lock file %1 (Permission denied); the station does not start\n")
                .arg(lockPath))
            << beside.report;
        EXPECT_EQ(station.process.state(), QProcess::Running);
        EXPECT_EQ(
            dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(station.process.processId()) + "\n");
        station.process.terminate();
        ASSERT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_EQ(test::FirstScans(dir), 1);
        EXPECT_TRUE(station.ReadStandardError().isEmpty());
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
        EXPECT_EQ(outside.ReadBytes(QStringLiteral("other.txt")), "another program's file\n");
    }
}

TEST_F(AnotherAccountLock, AStationWhoseCopyCannotReadTheFolderKeepsItWithoutItsLockFile)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.147"), &error)) << qPrintable(error);
    // Nobody's station: its files are nobody's, the folder is not.
    for (QDirIterator it(
             dir.Path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), Nobody, Nobody), 0);
    {
        FolderMode unreadable(dir.Path(), 0733);
        ASSERT_TRUE(unreadable.Set());
        // Alone, it makes and locks its lock file and runs, as it always did.
        test::StationProcess first;
        first.Start(dir.Path(), true, BecomeNobody);
        ASSERT_TRUE(first.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << first.ReadStandardError().toStdString();
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(first.process.processId()) + "\n");
        // Made anew within a second, by nobody, who may write the folder.
        ASSERT_TRUE(test::RemoveLockFileAndWaitForANewOne(dir, first));

        // A station that reads the folder is the second copy all the same.
        test::StationProcess second;
        second.name = QStringLiteral("station that reads the folder");
        second.Start(dir.Path(), true);
        ASSERT_TRUE(second.WaitForEnd()) << "the station runs beside nobody's";
        EXPECT_EQ(second.process.exitCode(), 0);
        EXPECT_TRUE(second.ReadStandardError().isEmpty());
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(first.process.processId()) + "\n");
        EXPECT_EQ(first.process.state(), QProcess::Running);
        first.process.terminate();
        ASSERT_TRUE(first.WaitForEnd());
        EXPECT_EQ(first.process.exitCode(), 0);
    }
    EXPECT_EQ(test::FirstScans(dir), 1);
}

// A copy of the station's own account, started beside `station`, is the
// second copy: it ends at once, silently. The station then ends at a stop
// signal, having made `scans` first scans in all, and takes its lock file
// with it.
void SecondCopyStaysOut(const test::TempStation& dir, test::StationProcess& station, int scans)
{
    test::StationProcess second;
    second.name = QStringLiteral("copy of its own account");
    second.Start(dir.Path(), true);
    ASSERT_TRUE(second.WaitForEnd()) << "the copy runs beside the station";
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.ReadStandardError().isEmpty());
    EXPECT_EQ(station.process.state(), QProcess::Running);
    station.process.terminate();
    ASSERT_TRUE(station.WaitForEnd());
    EXPECT_EQ(station.process.exitCode(), 0);
    EXPECT_EQ(test::FirstScans(dir), scans);
    EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
}

// The abstract socket name a station takes for its folder, as anyone who
// may look at the folder can make it up.
struct sockaddr_un FolderName(const QString& folder, socklen_t& size)
{
    struct stat st = {};
    ::stat(QFile::encodeName(folder).constData(), &st);
    const QByteArray name = "granary station folder " + QByteArray::number(quint64(st.st_dev), 16) + ':'
        + QByteArray::number(quint64(st.st_ino), 16);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    size = socklen_t(offsetof(struct sockaddr_un, sun_path) + 1 + size_t(name.size()));
    return address;
}

bool BindName(const struct sockaddr_un& address, socklen_t size, bool answer)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && ::bind(fd, reinterpret_cast<const struct sockaddr*>(&address), size) == 0
        && (!answer || ::listen(fd, 4) == 0);
}

bool LockNow(const QByteArray& path, int flags, int how = LOCK_EX)
{
    const int fd = ::open(path.constData(), flags | O_RDONLY);
    return fd >= 0 && ::flock(fd, how | LOCK_NB) == 0;
}

// A copy of cat(1) that runs as root whoever starts it, as chfn or passwd
// do, in a folder anyone may look into.
class RootProgram
{
public:
    RootProgram()
    {
        const QString path = dir_.filePath(QStringLiteral("cat"));
        made_ = dir_.isValid() && ::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0
            && QFile::copy(QStringLiteral("/bin/cat"), path)
            && ::chmod(QFile::encodeName(path).constData(), 04755) == 0;
        path_ = QFile::encodeName(path);
    }
    bool Made() const { return made_; }
    // False on a file system mounted without set-user-id programs.
    bool RunsAsRoot() const
    {
        struct statvfs fs = {};
        return made_ && ::statvfs(path_.constData(), &fs) == 0 && (fs.f_flag & ST_NOSUID) == 0;
    }
    QByteArray Path() const { return path_; }

private:
    QTemporaryDir dir_;
    QByteArray path_;
    bool made_ = false;
};

// The real and effective user of a process, as /proc tells them.
std::pair<long, long> Users(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return { -1, -1 };
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 5 && fields[0] == "Uid:")
            return { fields[1].toLong(), fields[2].toLong() };
    }
    return { -1, -1 };
}

enum class Holds {
    Name,
    NameUnanswered,
    Folder,
    FolderSharedWhileRoot,  // `flock -s`, kept while it runs a set-user-id root program
    LockFile,
    LockFileRead,  // an open file's read lock
    LockFileHandedOn,  // locked by a process that ended, the lock left to another
    FolderHandedOn,  // `flock -s` on the folder by a process that ended, the lock left to another
    FolderHandedOnNumberTaken,  // the same, the ended process's number taken by a root process
};

// A process of this account at the number `number`, once free (root alone
// may ask the kernel for a number): it waits until the object goes.
// Started() is false where the number could not be had.
class ProcessAtNumber
{
public:
    explicit ProcessAtNumber(pid_t number)
    {
        if (::pipe2(release_, O_CLOEXEC) != 0)
            return;
        // clone3's arguments, as far as the numbers asked for.
        struct
        {
            std::uint64_t flags, pidfd, childTid, parentTid, exitSignal, stack, stackSize, tls, setTid, setTidSize;
        } args = {};
        pid_t asked = number;
        args.exitSignal = SIGCHLD;
        args.setTid = std::uint64_t(reinterpret_cast<std::uintptr_t>(&asked));
        args.setTidSize = 1;
        const long made = ::syscall(SYS_clone3, &args, sizeof args);
        if (made == 0) {
            ::close(release_[1]);
            char c = 0;
            while (::read(release_[0], &c, 1) < 0 && errno == EINTR) { }
            ::_exit(0);
        }
        ::close(release_[0]);
        pid_ = made > 0 ? pid_t(made) : -1;
        started_ = pid_ == number;
    }
    ~ProcessAtNumber()
    {
        ::close(release_[1]);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    ProcessAtNumber(const ProcessAtNumber&) = delete;
    ProcessAtNumber& operator=(const ProcessAtNumber&) = delete;

    bool Started() const { return started_; }

private:
    int release_[2] = { -1, -1 };
    pid_t pid_ = -1;
    bool started_ = false;
};

// Nothing of it is a station's lock: the station starts, says nothing, and
// holds its folder.
TEST_F(AnotherAccountLock, WhatAnAccountThatMayNotWriteTheFolderHoldsKeepsNoStationOut)
{
    const struct
    {
        const char* name;
        mode_t folderMode;
        bool leftLockFile;  // a `granary.lock` open to all, as earlier releases made it
        Holds holds;
        bool listLetsWrite = false;  // an access control list lets the holder write the folder
    } cases[] = {
        { "the folder's name, of a folder it cannot look into", 0700, false, Holds::Name },
        { "the folder's name, bound without answering", 0700, false, Holds::NameUnanswered },
        { "the folder's lock", 0755, false, Holds::Folder },
        { "the folder's shared lock, kept while it runs a set-user-id root program", 0755, false,
            Holds::FolderSharedWhileRoot },
        { "the folder's shared lock, left to another by a process that ended", 0755, false, Holds::FolderHandedOn },
        { "the folder's shared lock, left to another by a process that ended, whose number a root process has now",
            0755, false, Holds::FolderHandedOnNumberTaken },
        { "the flock of a granary.lock open to all", 0755, true, Holds::LockFile },
        { "an open file's read lock on a granary.lock open to all", 0755, true, Holds::LockFileRead },
        { "the flock of a granary.lock open to all, handed on by a process that ended", 0755, true,
            Holds::LockFileHandedOn },
        { "the flock of a granary.lock open to all, by an account that may write the folder", 0757, true,
            Holds::LockFile },
        { "the folder's lock, by an account an access control list lets write the folder", 0755, false, Holds::Folder,
            true },
        { "the folder's name, by an account an access control list lets write the folder", 0755, false, Holds::Name,
            true },
    };
    const RootProgram rootProgram;
    ASSERT_TRUE(rootProgram.Made());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.148"), &error)) << qPrintable(error);
        const QByteArray lockName = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
        if (c.leftLockFile) {
            ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "4321\n"));
            ASSERT_EQ(::chmod(lockName.constData(), 0644), 0);
        }
        FolderMode mode(dir.Path(), c.folderMode);
        ASSERT_TRUE(mode.Set());
        if (c.listLetsWrite
            && !test::SetAccessList(
                QFile::encodeName(dir.Path()), { { false, Nobody, ACL_READ | ACL_WRITE | ACL_EXECUTE } })) {
            std::printf("the file system keeps no access control lists here: that case is left out\n");
            continue;
        }
        socklen_t size = 0;
        const struct sockaddr_un address = FolderName(dir.Path(), size);
        const QByteArray folderName = QFile::encodeName(dir.Path());
        // The number of the process that took a lock and ended.
        int lockerNumber[2] = { -1, -1 };
        ASSERT_EQ(::pipe2(lockerNumber, O_CLOEXEC), 0);
        const auto take = [&] {
            switch (c.holds) {
            case Holds::Name:
                return BindName(address, size, true);
            case Holds::NameUnanswered:
                return BindName(address, size, false);
            case Holds::Folder:
                return LockNow(folderName, O_DIRECTORY);
            case Holds::FolderSharedWhileRoot:
                return LockNow(folderName, O_DIRECTORY, LOCK_SH);
            case Holds::LockFile:
                return LockNow(lockName, 0);
            case Holds::LockFileRead: {
                const int fd = ::open(lockName.constData(), O_RDONLY);
                struct flock whole = {};
                whole.l_type = F_RDLCK;
                whole.l_whence = SEEK_SET;
                return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
            }
            case Holds::LockFileHandedOn: {
                const int fd = ::open(lockName.constData(), O_RDONLY);
                const pid_t locker = fd >= 0 ? ::fork() : -1;
                if (locker == 0)
                    ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
                int status = 1;
                return locker > 0 && ::waitpid(locker, &status, 0) == locker && WIFEXITED(status)
                    && WEXITSTATUS(status) == 0;
            }
            case Holds::FolderHandedOn:
            case Holds::FolderHandedOnNumberTaken: {
                const int fd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY);
                const pid_t locker = fd >= 0 ? ::fork() : -1;
                if (locker == 0)
                    ::_exit(::flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : 1);
                int status = 1;
                return locker > 0 && ::waitpid(locker, &status, 0) == locker && WIFEXITED(status)
                    && WEXITSTATUS(status) == 0
                    && ::write(lockerNumber[1], &locker, sizeof locker) == ssize_t(sizeof locker);
            }
            }
            return false;
        };
        if (c.holds == Holds::FolderSharedWhileRoot && !rootProgram.RunsAsRoot()) {
            std::printf(
                "set-user-id programs do not run here (%s): that case is left out\n", rootProgram.Path().constData());
            continue;
        }
        const test::ProcessHolds holder(test::ProcessHolds::OfNobody, take, gid_t(-1),
            c.holds == Holds::FolderSharedWhileRoot ? rootProgram.Path() : QByteArray());
        ASSERT_TRUE(holder.Holding());
        if (c.holds == Holds::FolderSharedWhileRoot) {
            // Nobody's, acting as root.
            const std::pair<long, long> asRoot { long(Nobody), 0L };
            ASSERT_TRUE(QTest::qWaitFor([&] { return Users(holder.Pid()) == asRoot; }, test::StationBoundMs));
        }
        std::optional<ProcessAtNumber> numberTaken;
        if (c.holds == Holds::FolderHandedOnNumberTaken) {
            pid_t locker = -1;
            ASSERT_EQ(::read(lockerNumber[0], &locker, sizeof locker), ssize_t(sizeof locker));
            numberTaken.emplace(locker);
            if (!numberTaken->Started()) {
                std::printf("a process cannot be given the number %d here: that case is left out\n", int(locker));
                ::close(lockerNumber[0]);
                ::close(lockerNumber[1]);
                continue;
            }
            ASSERT_EQ(Users(locker), std::make_pair(0L, 0L));
        }
        ::close(lockerNumber[0]);
        ::close(lockerNumber[1]);

        test::StationProcess station;
        station.Start(dir.Path(), true);
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start";
        EXPECT_TRUE(station.ReadStandardError().isEmpty()) << station.said.toStdString();
        EXPECT_EQ(
            dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(station.process.processId()) + "\n");

        // The station holds its folder all the same: a copy of its own
        // account is the second copy.
        ASSERT_NO_FATAL_FAILURE(SecondCopyStaysOut(dir, station, 1));
    }
}

// Both ends closed with the object, and never handed to a started program.
struct Pipe
{
    bool Made() { return ::pipe2(end, O_CLOEXEC) == 0; }
    void Close(int which)
    {
        if (end[which] >= 0)
            ::close(end[which]);
        end[which] = -1;
    }
    ~Pipe()
    {
        Close(0);
        Close(1);
    }
    int end[2] = { -1, -1 };
};

TEST_F(AnotherAccountLock, ALockFileOpenedBeforeTheStationTookItKeepsNoStationOutOnceItIsKilled)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.150"), &error)) << qPrintable(error);
    const QByteArray lockName = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
    // As an earlier release left it: open to all.
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "4321\n"));
    ASSERT_EQ(::chmod(lockName.constData(), 0644), 0);
    FolderMode mode(dir.Path(), 0755);
    ASSERT_TRUE(mode.Set());

    // Nobody opens it now and locks it later, leaving the lock to a child of
    // its own that holds it until the test lets it go.
    Pipe asked;
    Pipe told;
    Pipe release;
    ASSERT_TRUE(asked.Made() && told.Made() && release.Made());
    const pid_t opener = ::fork();
    if (opener == 0) {
        ::setgroups(0, nullptr);
        const int fd = ::setresgid(Nobody, Nobody, Nobody) == 0 && ::setresuid(Nobody, Nobody, Nobody) == 0
            ? ::open(lockName.constData(), O_RDONLY | O_CLOEXEC)
            : -1;
        char answer = fd >= 0 ? 'o' : 'x';
        [[maybe_unused]] ssize_t n = ::write(told.end[1], &answer, 1);
        char go = 0;
        if (fd < 0 || ::read(asked.end[0], &go, 1) != 1)
            ::_exit(1);
        answer = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'l' : 'x';
        if (answer == 'l' && ::fork() == 0) {
            ::close(release.end[1]);
            n = ::read(release.end[0], &go, 1);
            ::_exit(0);
        }
        n = ::write(told.end[1], &answer, 1);
        ::_exit(0);
    }
    asked.Close(0);
    told.Close(1);
    release.Close(0);
    ASSERT_GT(opener, 0);
    char answer = 0;
    ASSERT_EQ(::read(told.end[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'o') << "nobody could not open the lock file";

    // A station takes the folder and is killed.
    {
        test::StationProcess killed;
        killed.Start(dir.Path(), true);
        ASSERT_TRUE(killed.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << killed.ReadStandardError().toStdString();
        struct stat st = {};
        ASSERT_EQ(::stat(lockName.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        killed.process.kill();
        ASSERT_TRUE(killed.WaitForEnd());
    }
    ASSERT_EQ(::write(asked.end[1], "l", 1), 1);
    ASSERT_EQ(::read(told.end[0], &answer, 1), 1);
    ::waitpid(opener, nullptr, 0);
    ASSERT_EQ(answer, 'l') << "nobody could not lock what it opened";

    // The next station starts, saying nothing, and holds the folder.
    test::StationProcess station;
    station.Start(dir.Path(), true);
    const bool started = station.WaitWhileRunning([&] { return test::FirstScans(dir) == 2; });
    const QString printed = QString::fromLocal8Bit(station.ReadStandardError());
    release.Close(1);
    ASSERT_TRUE(started) << "the station did not start: " << qPrintable(printed);
    EXPECT_TRUE(printed.isEmpty()) << qPrintable(printed);
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(station.process.processId()) + "\n");
    ASSERT_NO_FATAL_FAILURE(SecondCopyStaysOut(dir, station, 2));
}

// A process of another account holding a hundred thousand record locks
// makes the kernel's list of locks long. It holds no station's start, beside
// a shared lock of that account on the folder, nor hides a station: a copy
// in a network namespace of its own, started once the station made its
// removed lock file anew, is the second copy.
TEST_F(AnotherAccountLock, AnotherAccountsHundredThousandLocksHoldNoStartAndHideNoStation)
{
    // A long list takes a busy machine long to read, every line of it.
    constexpr int longListBoundMs = 200000;
    const test::ProcessHolds many(test::ProcessHolds::OfNobody, [] { return test::TakeManyRecordLocks(100000); });
    ASSERT_TRUE(many.Holding());
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.242"), &error)) << qPrintable(error);
    FolderMode mode(dir.Path(), 0755);
    ASSERT_TRUE(mode.Set());
    const QByteArray folderName = QFile::encodeName(dir.Path());
    {
        SCOPED_TRACE("beside that account's shared lock on the folder");
        const test::ProcessHolds holder(
            test::ProcessHolds::OfNobody, [&] { return LockNow(folderName, O_DIRECTORY, LOCK_SH); });
        ASSERT_TRUE(holder.Holding());
        test::StationProcess station;
        station.Start(dir.Path(), true);
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }, longListBoundMs))
            << "the station did not start";
        EXPECT_TRUE(station.ReadStandardError().isEmpty()) << station.said.toStdString();
        ASSERT_NO_FATAL_FAILURE(SecondCopyStaysOut(dir, station, 1));
    }
    SCOPED_TRACE("the station's lock file removed");
    test::StationProcess station;
    station.Start(dir.Path(), true);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 2; })) << "the station did not start";
    ASSERT_TRUE(test::RemoveLockFileAndWaitForANewOne(dir, station));
    test::StationProcess second;
    test::StartInNetworkOfItsOwn(second, dir.Path());
    ASSERT_TRUE(second.WaitForEnd(longListBoundMs)) << "the copy runs beside the station";
    if (second.process.exitCode() == test::NoNetworkNamespace) {
        std::printf("no network namespace of its own here: that case is left out\n");
        return;
    }
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.ReadStandardError().isEmpty());
    EXPECT_EQ(station.process.state(), QProcess::Running);
    station.process.terminate();
    ASSERT_TRUE(station.WaitForEnd());
    EXPECT_EQ(station.process.exitCode(), 0);
    EXPECT_EQ(test::FirstScans(dir), 2);
    EXPECT_TRUE(station.ReadStandardError().isEmpty());
}

// Takes the folder's shared flock `count` times, each through a descriptor
// of its own, in a child that ends at once: the locks stay with the
// descriptors this process keeps, each of them named in the kernel's list by
// the number of a process that no longer exists. The last such number goes
// to `told`.
bool LeaveDeadNumberedLocks(const QByteArray& folder, int count, int told)
{
    struct rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_max < rlim_t(count + 64))
        return false;
    files.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    pid_t locker = -1;
    for (int i = 0; i < count; ++i) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A child that shares this process's memory until it ends: one
        // that copied the test's whole memory each time would take minutes.
        locker = fd >= 0 ? ::vfork() : -1;
        if (locker == 0)
            ::_exit(::syscall(SYS_flock, fd, LOCK_SH | LOCK_NB) == 0 ? 0 : 1);
        int status = 1;
        if (locker < 0 || ::waitpid(locker, &status, 0) != locker || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
    }
    return ::write(told, &locker, sizeof locker) == ssize_t(sizeof locker);
}

// Another account (nobody, which may not write the folder) leaves shared
// flocks on the folder whose takers ended, thousands of them, and the
// machine gives one of their numbers to a root process: a station of root,
// and one of another account, start all the same, silently, and hold their
// folder.
TEST_F(AnotherAccountLock, FlocksWhoseTakersEndedKeepNoStationOut)
{
    const struct
    {
        const char* name;
        int locks;
        bool rootStation;
    } cases[] = {
        { "a station of root, 4,100 such locks", 4100, true },
        { "a station of another account, one such lock", 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.151"), &error)) << qPrintable(error);
        if (!c.rootStation) {
            // That account's station: the folder and its files are its own.
            ASSERT_EQ(::lchown(QFile::encodeName(dir.Path()).constData(), test::NobodysFellow, Nobody), 0);
            for (QDirIterator it(
                     dir.Path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
                 it.hasNext();)
                ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), test::NobodysFellow, Nobody), 0);
        }
        FolderMode mode(dir.Path(), 0755);
        ASSERT_TRUE(mode.Set());
        const QByteArray folderName = QFile::encodeName(dir.Path());
        Pipe number;
        ASSERT_TRUE(number.Made());
        const test::ProcessHolds holder(
            test::ProcessHolds::OfNobody, [&] { return LeaveDeadNumberedLocks(folderName, c.locks, number.end[1]); });
        if (!holder.Holding())
            GTEST_SKIP() << "nobody cannot hold " << c.locks << " descriptors here";
        pid_t locker = -1;
        ASSERT_EQ(::read(number.end[0], &locker, sizeof locker), ssize_t(sizeof locker));
        // First as they are, then with a root process at one of their
        // numbers (root's station only where it has many).
        for (const bool rootAtNumber : { false, true }) {
            if (!rootAtNumber && !c.rootStation)
                continue;
            SCOPED_TRACE(rootAtNumber ? "a root process at one of their numbers" : "no process at their numbers");
            std::optional<ProcessAtNumber> rootProcess;
            if (rootAtNumber) {
                rootProcess.emplace(locker);
                if (!rootProcess->Started()) {
                    std::printf("a process cannot be given the number %d here: that case is left out\n", int(locker));
                    continue;
                }
            }
            const int scans = test::FirstScans(dir);

            test::StationProcess station;
            if (!c.rootStation)
                station.Start(dir.Path(), true, [] {
                    if (!test::BecomeAccount(test::NobodysFellow, Nobody))
                        ::_exit(111);
                });
            else
                station.Start(dir.Path(), true);
            ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == scans + 1; }))
                << "the station did not start";
            EXPECT_TRUE(station.ReadStandardError().isEmpty()) << station.said.toStdString();
            ASSERT_NO_FATAL_FAILURE(SecondCopyStaysOut(dir, station, scans + 1));
        }
    }
}

// An account that may not write the folder holds the folder's name and its
// flock while a station starts; an administrator then removes the
// station's lock file. The station makes it anew within a second, and a
// copy started after that, in the same namespaces, is the second copy.
TEST_F(AnotherAccountLock, ASquattedFolderWhoseLockFileIsRemovedKeepsOneStation)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::CopyDemoStation(dir, QStringLiteral("127.0.0.152"), &error)) << qPrintable(error);
    FolderMode mode(dir.Path(), 0755);
    ASSERT_TRUE(mode.Set());
    socklen_t size = 0;
    const struct sockaddr_un address = FolderName(dir.Path(), size);
    const QByteArray folderName = QFile::encodeName(dir.Path());
    const test::ProcessHolds holder(test::ProcessHolds::OfNobody,
        [&] { return BindName(address, size, true) && LockNow(folderName, O_DIRECTORY); });
    ASSERT_TRUE(holder.Holding());

    test::StationProcess station;
    station.Start(dir.Path(), true);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; })) << "the station did not start";
    EXPECT_TRUE(station.ReadStandardError().isEmpty()) << station.said.toStdString();
    ASSERT_TRUE(test::RemoveLockFileAndWaitForANewOne(dir, station)) << "the lock file was not made anew";
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(station.process.processId()) + "\n");
    EXPECT_TRUE(station.ReadStandardError().isEmpty()) << station.said.toStdString();
    ASSERT_NO_FATAL_FAILURE(SecondCopyStaysOut(dir, station, 1));
}

}  // namespace
}  // namespace granary
