// One station per folder across accounts. A copy that may enter its folder
// but not read it, and so cannot lock the folder: whatever became of
// `granary.lock` (a symbolic link or a second name of another file stands
// there, or it was removed while the station runs, the copy in a network
// namespace of its own), such a copy never runs beside the folder's station,
// nor a station beside such a copy; where it can find no lock of its own it
// says so and does not start. And what another account that may not write
// the folder holds (the folder's name, the folder's lock, the lock of a
// `granary.lock` a killed station left) keeps no station from its folder.
#include "demo_station_process.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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
    copy.Start(dir.Path(), true, [ownNetwork] {
        if (ownNetwork && ::unshare(CLONE_NEWNET) != 0)
            ::_exit(112);
        BecomeNobody();
    });
    end.ended = copy.WaitForEnd();
    end.started = copy.process.error() != QProcess::FailedToStart;
    end.exitCode = copy.process.exitStatus() == QProcess::NormalExit ? copy.process.exitCode() : -1;
    end.printed = QString::fromLocal8Bit(copy.process.readAllStandardError());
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
        bool beforeStart;  // made before the station starts, else while it runs
        std::function<bool(const QByteArray& lockPath)> make;
        const char* standing;  // as the copy alone names it; none where nothing stands
        bool ownNetwork = false;
    } cases[] = {
        { "a symbolic link", true,
            [&](const QByteArray& lockPath) { return ::symlink(otherFile.constData(), lockPath.constData()) == 0; },
            "a symbolic link" },
        { "a second name of another file", true,
            [&](const QByteArray& lockPath) { return ::link(otherFile.constData(), lockPath.constData()) == 0; },
            "a file with another name too" },
        { "removed while the station runs", false,
            [](const QByteArray& lockPath) { return ::unlink(lockPath.constData()) == 0; }, nullptr },
        { "removed while the station runs, the copy in a network namespace of its own", false,
            [](const QByteArray& lockPath) { return ::unlink(lockPath.constData()) == 0; }, nullptr, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.146"), &error)) << qPrintable(error);
        const QString lockPath = dir.FilePath(QStringLiteral("granary.lock"));
        const QByteArray lockName = QFile::encodeName(lockPath);
        if (c.beforeStart) {
            ASSERT_TRUE(c.make(lockName));
        }
        test::StationProcess station;
        station.Start(dir.Path(), true);
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << station.process.readAllStandardError().toStdString();
        if (!c.beforeStart) {
            ASSERT_TRUE(c.make(lockName));
        }

        // Beside the station, the copy is a second copy: it ends at once,
        // silently, and leaves the lock file's path as it found it.
        const CopyEnd beside = RunUnreadingCopy(dir, c.ownNetwork);
        ASSERT_TRUE(beside.started);
        EXPECT_TRUE(beside.ended) << "the copy runs beside the station";
        EXPECT_EQ(beside.exitCode, 0);
        EXPECT_TRUE(beside.printed.isEmpty()) << qPrintable(beside.printed);
        EXPECT_EQ(station.process.state(), QProcess::Running);
        struct stat st = {};
        EXPECT_EQ(::lstat(lockName.constData(), &st) == 0, c.standing != nullptr);
        station.process.terminate();
        ASSERT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_EQ(test::FirstScans(dir), 1);
        if (!c.standing)
            continue;

        // Alone, it finds no lock another station would find: it says so
        // and does not start.
        const CopyEnd alone = RunUnreadingCopy(dir);
        EXPECT_TRUE(alone.ended) << "the copy runs without a lock";
        EXPECT_EQ(alone.exitCode, 1);
        EXPECT_TRUE(alone.printed.contains(QStringLiteral("granary: cannot open the folder %1 (Permission denied); "
                                                          "cannot open the lock file %2 (%3 stands there; it is "
                                                          "left alone); the station does not start")
                                               .arg(dir.Path(), lockPath, QString::fromLatin1(c.standing))))
            << qPrintable(alone.printed);
        EXPECT_EQ(test::FirstScans(dir), 1);
        ASSERT_EQ(::lstat(lockName.constData(), &st), 0) << "removed";
        EXPECT_EQ(S_ISLNK(st.st_mode), QLatin1String(c.standing) == QLatin1String("a symbolic link"));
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
    const QByteArray lockName = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
    {
        FolderMode unreadable(dir.Path(), 0733);
        ASSERT_TRUE(unreadable.Set());
        // Alone, it makes and locks its lock file and runs, as it always did.
        test::StationProcess first;
        first.Start(dir.Path(), true, BecomeNobody);
        ASSERT_TRUE(first.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << first.process.readAllStandardError().toStdString();
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(first.process.processId()) + "\n");
        ASSERT_EQ(::unlink(lockName.constData()), 0);

        // A station that reads the folder is the second copy all the same.
        test::StationProcess second;
        second.Start(dir.Path(), true);
        ASSERT_TRUE(second.WaitForEnd()) << "the station runs beside nobody's";
        EXPECT_EQ(second.process.exitCode(), 0);
        EXPECT_TRUE(second.process.readAllStandardError().isEmpty());
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
        EXPECT_EQ(first.process.state(), QProcess::Running);
        first.process.terminate();
        ASSERT_TRUE(first.WaitForEnd());
        EXPECT_EQ(first.process.exitCode(), 0);
    }
    EXPECT_EQ(test::FirstScans(dir), 1);
}

// A process of nobody holding what `take` takes in it once it is nobody,
// until the object goes (or the test with it).
class NobodyHolds
{
public:
    explicit NobodyHolds(const std::function<bool()>& take)
    {
        int ready[2] = { -1, -1 };
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            ::setgroups(0, nullptr);
            const bool took
                = ::setresgid(Nobody, Nobody, Nobody) == 0 && ::setresuid(Nobody, Nobody, Nobody) == 0 && take();
            const char told = took ? 'r' : 'x';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &told, 1);
            char letGo = 0;
            n = ::read(release_[0], &letGo, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char told = 0;
        holding_ = child_ > 0 && ::read(ready[0], &told, 1) == 1 && told == 'r';
        ::close(ready[0]);
    }
    ~NobodyHolds()
    {
        if (child_ <= 0)
            return;
        ::close(release_[1]);
        ::waitpid(child_, nullptr, 0);
    }
    NobodyHolds(const NobodyHolds&) = delete;
    NobodyHolds& operator=(const NobodyHolds&) = delete;
    bool Holding() const { return holding_; }
    pid_t Pid() const { return child_; }

private:
    int release_[2] = { -1, -1 };
    pid_t child_ = -1;
    bool holding_ = false;
};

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

bool LockNow(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_RDONLY);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

enum class Holds {
    Name,
    NameUnanswered,
    Folder,
    LockFile,
    LockFileHandedOn,  // locked by a process that ended, the lock left to another
};

TEST_F(AnotherAccountLock, WhatAnAccountThatMayNotWriteTheFolderHoldsKeepsNoStationOut)
{
    const struct
    {
        const char* name;
        mode_t folderMode;
        bool leftLockFile;  // a killed station's `granary.lock`, open to all as older builds made it
        Holds holds;
        const char* said;  // what the station says of it; none where nothing
        bool keepsOut = false;  // the holder may write the folder: it could be a station
    } cases[] = {
        { "the folder's name, of a folder it cannot look into", 0700, false, Holds::Name,
            "the folder's name is held by process %1 of user 65534, which may not write the folder; the station "
            "starts all the same" },
        { "the folder's name, bound without answering", 0700, false, Holds::NameUnanswered,
            "the folder's name is held by a program that does not answer; the station starts all the same" },
        { "the folder's lock", 0755, false, Holds::Folder,
            "the folder's lock is held by process %1 of user 65534, which may not write the folder; the station "
            "starts all the same" },
        { "the lock of the granary.lock a killed station left", 0755, true, Holds::LockFile, nullptr },
        { "the lock of the granary.lock a killed station left, handed on by a process that ended", 0755, true,
            Holds::LockFileHandedOn, nullptr },
        { "the lock of the granary.lock a killed station left, by an account that may write the folder", 0757, true,
            Holds::LockFile, nullptr, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.148"), &error)) << qPrintable(error);
        const QByteArray lockName = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
        if (c.leftLockFile) {
            ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "4321\n"));
            ASSERT_EQ(::chmod(lockName.constData(), 0644), 0);
        }
        FolderMode mode(dir.Path(), c.folderMode);
        ASSERT_TRUE(mode.Set());
        socklen_t size = 0;
        const struct sockaddr_un address = FolderName(dir.Path(), size);
        const QByteArray folderName = QFile::encodeName(dir.Path());
        const NobodyHolds holder([&] {
            switch (c.holds) {
            case Holds::Name:
                return BindName(address, size, true);
            case Holds::NameUnanswered:
                return BindName(address, size, false);
            case Holds::Folder:
                return LockNow(folderName, O_DIRECTORY);
            case Holds::LockFile:
                return LockNow(lockName, 0);
            case Holds::LockFileHandedOn: {
                const int fd = ::open(lockName.constData(), O_RDONLY);
                const pid_t locker = fd >= 0 ? ::fork() : -1;
                if (locker == 0)
                    ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
                int status = 1;
                return locker > 0 && ::waitpid(locker, &status, 0) == locker && WIFEXITED(status)
                    && WEXITSTATUS(status) == 0;
            }
            }
            return false;
        });
        ASSERT_TRUE(holder.Holding());

        test::StationProcess station;
        station.Start(dir.Path(), true);
        if (c.keepsOut) {
            // As beside a station of that account.
            ASSERT_TRUE(station.WaitForEnd());
            EXPECT_EQ(station.process.exitCode(), 0);
            EXPECT_TRUE(station.process.readAllStandardError().isEmpty());
            EXPECT_EQ(test::FirstScans(dir), 0);
            EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), "4321\n");
            continue;
        }
        QString printed;
        QString said = c.said ? QString::fromLatin1(c.said) : QString();
        if (said.contains(QLatin1String("%1")))
            said = said.arg(holder.Pid());
        if (!station.WaitWhileRunning([&] {
                printed += QString::fromLocal8Bit(station.process.readAllStandardError());
                return test::FirstScans(dir) == 1 && printed.contains(said);
            })) {
            ADD_FAILURE() << "the station did not start or say why: " << qPrintable(printed);
            continue;
        }
        if (said.isEmpty())
            EXPECT_TRUE(printed.isEmpty()) << qPrintable(printed);
        else
            EXPECT_TRUE(printed.contains(QStringLiteral("granary: ") + said)) << qPrintable(printed);
        if (c.leftLockFile) {
            EXPECT_EQ(
                dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(station.process.processId()) + "\n");
        }

        // The station holds its folder all the same: a copy of its own
        // account is the second copy.
        test::StationProcess second;
        second.Start(dir.Path(), true);
        ASSERT_TRUE(second.WaitForEnd()) << "the copy runs beside the station";
        EXPECT_EQ(second.process.exitCode(), 0);
        EXPECT_TRUE(second.process.readAllStandardError().isEmpty());
        EXPECT_EQ(station.process.state(), QProcess::Running);
        station.process.terminate();
        ASSERT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_EQ(test::FirstScans(dir), 1);
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
    }
}

}  // namespace
}  // namespace granary
