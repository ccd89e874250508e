#include "util/single_instance.h"

#include "support/access_list.h"
#include "support/many_locks.h"
#include "support/other_processes.h"
#include "support/temp_station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary {
namespace {

// The lock file's lock as a copy that locks only the file takes it, through
// an open file of its own.
bool FileLockIsFree(const test::TempStation& dir)
{
    const int fd
        = ::open(QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock"))).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(SingleInstanceFile, TheFolderHolderLocksItsLockFileAndRemovesOnlyThatFile)
{
    const QByteArray ownLine = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    for (const bool leftOver : { false, true }) {
        SCOPED_TRACE(leftOver ? "a killed station's file left there" : "no file there");
        test::TempStation dir;
        if (leftOver) {
            ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "31337\n"));
        }
        {
            SingleInstance holder;
            ASSERT_EQ(holder.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(holder.Problem());
            EXPECT_TRUE(holder.Problem().isEmpty()) << qPrintable(holder.Problem());
            EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), ownLine);
            EXPECT_FALSE(FileLockIsFree(dir));
        }
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
    }

    // A file put at the path while the station ran is not the station's.
    test::TempStation dir;
    {
        SingleInstance holder;
        ASSERT_EQ(holder.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(holder.Problem());
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("replacement"), "someone else's\n"));
        ASSERT_EQ(std::rename(QFile::encodeName(dir.FilePath(QStringLiteral("replacement"))).constData(),
                      QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock"))).constData()),
            0);
    }
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), "someone else's\n");
}

TEST(SingleInstanceFile, AHeldFileLockMakesTheSecondCopyAndGivesTheFolderBack)
{
    test::TempStation dir;
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "4242\n"));
    const int other
        = ::open(QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock"))).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    {
        SingleInstance second;
        EXPECT_EQ(second.Acquire(dir.Path()), SingleInstance::Outcome::HeldElsewhere) << qPrintable(second.Problem());
    }
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), "4242\n");
    ::close(other);
    // Nothing of the refused copy is left holding the folder.
    SingleInstance next;
    EXPECT_EQ(next.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(next.Problem());
}

TEST(SingleInstanceFile, ALockFileHeldByAProcessThatCannotBeSeenIsMadeAnewOnlyWhereOthersCouldOpenIt)
{
    const struct
    {
        const char* name;
        mode_t mode;
        // Else only its account or root could have opened it to lock it: a
        // station, or a program that could be one, and the copy is the
        // second copy.
        bool madeAnew;
    } cases[] = {
        { "open to others, as an earlier release left it", 0644, true },
        { "for its account alone, as a station makes it", 0600, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        const QString path = dir.FilePath(QStringLiteral("granary.lock"));
        const QByteArray name = QFile::encodeName(path);
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "4242\n"));
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        // Locked by a process that ended, the lock left with this one's
        // open file.
        const int other = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        const pid_t locker = ::fork();
        if (locker == 0)
            ::_exit(::flock(other, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        int status = 1;
        ASSERT_EQ(::waitpid(locker, &status, 0), locker);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        struct stat before = {};
        ASSERT_EQ(::fstat(other, &before), 0);
        {
            SingleInstance copy;
            if (c.madeAnew) {
                EXPECT_EQ(copy.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(copy.Problem());
                EXPECT_TRUE(copy.Problem().isEmpty()) << qPrintable(copy.Problem());
                struct stat now = {};
                ASSERT_EQ(::stat(name.constData(), &now), 0);
                EXPECT_NE(now.st_ino, before.st_ino);
                EXPECT_EQ(now.st_mode & 07777, 0600u);
                EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")),
                    QByteArray::number(QCoreApplication::applicationPid()) + '\n');
            } else {
                EXPECT_EQ(copy.Acquire(dir.Path()), SingleInstance::Outcome::HeldElsewhere)
                    << qPrintable(copy.Problem());
                EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), "4242\n");
            }
        }
        ::close(other);
    }
}

TEST(SingleInstanceFile, ALockFileOpenToOthersIsMadeAnewSoNoDescriptorOpenedBeforeReachesIt)
{
    const QByteArray ownLine = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    const struct
    {
        const char* name;
        mode_t mode;
        bool madeAnew;
    } cases[] = {
        { "readable by all, as an earlier release left it", 0644, true },
        { "open to its group", 0660, true },
        { "for its account alone, as a station makes it", 0600, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        const QByteArray name = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "4242\n"));
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        // Opened by another program before the station takes the file.
        const int before = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(before, 0);
        struct stat opened = {};
        ASSERT_EQ(::fstat(before, &opened), 0);
        {
            SingleInstance holder;
            ASSERT_EQ(holder.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(holder.Problem());
            EXPECT_TRUE(holder.Problem().isEmpty()) << qPrintable(holder.Problem());
            struct stat now = {};
            ASSERT_EQ(::stat(name.constData(), &now), 0);
            EXPECT_EQ(now.st_mode & 07777, 0600u);
            EXPECT_EQ(now.st_ino != opened.st_ino, c.madeAnew);
            EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), ownLine);
            // The descriptor opened before locks only a file nobody finds.
            EXPECT_EQ(::flock(before, LOCK_EX | LOCK_NB) == 0, c.madeAnew);
            EXPECT_FALSE(FileLockIsFree(dir));
            EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList { QStringLiteral("granary.lock") });
        }
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
        SingleInstance next;
        EXPECT_EQ(next.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(next.Problem());
        EXPECT_TRUE(next.Problem().isEmpty()) << qPrintable(next.Problem());
        ::close(before);
    }
}

// A process of this account that takes the shared lock of the folder
// through `fd`, which this process keeps open too, and then keeps it, lets
// its descriptor go while it lives on, or ends. The kernel's list of locks
// names it all the same.
class FolderLocker
{
public:
    enum Then {
        Holds,
        LetsItsDescriptorGo,
        Ends,
    };
    FolderLocker(int fd, Then then)
    {
        int ready[2] = { -1, -1 };
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
            if (then != Holds)
                ::close(fd);
            const char told = locked ? 'l' : 'x';
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &told, 1);
            if (then == Ends)
                ::_exit(0);
            struct pollfd letGo = { release_[0], POLLIN, 0 };
            ::_exit(::poll(&letGo, 1, 180000) > 0 ? 0 : 1);
        }
        ::close(ready[1]);
        char told = 0;
        locked_ = pid_ > 0 && ::read(ready[0], &told, 1) == 1 && told == 'l';
        ::close(ready[0]);
        ::close(release_[0]);
        if (then == Ends && pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~FolderLocker()
    {
        ::close(release_[1]);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    FolderLocker(const FolderLocker&) = delete;
    FolderLocker& operator=(const FolderLocker&) = delete;

    bool Locked() const { return locked_; }

private:
    int release_[2] = { -1, -1 };
    pid_t pid_ = -1;
    bool locked_ = false;
};

// The kernel names a flock's holder by the process that took it. That
// process counts only while it holds the lock: one that left it to another
// (its number free for any process to take) is a holder that cannot be
// seen, and keeps no station out, as one that ended.
TEST(SingleInstanceFolder, ALockCountsAsItsTakersOnlyWhileItHoldsIt)
{
    const struct
    {
        const char* name;
        FolderLocker::Then then;
        bool keepsOut;
    } cases[] = {
        { "held by the process that took it", FolderLocker::Holds, true },
        { "left to another by the process that took it, which lives on", FolderLocker::LetsItsDescriptorGo, false },
        { "left to another by the process that took it, which ended", FolderLocker::Ends, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        const int fd = ::open(QFile::encodeName(dir.Path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        {
            const FolderLocker locker(fd, c.then);
            ASSERT_TRUE(locker.Locked());
            // The lock stays with this process's descriptor alone, but where
            // its taker holds it.
            if (c.then == FolderLocker::Holds)
                ::close(fd);
            SingleInstance copy;
            if (c.keepsOut) {
                EXPECT_EQ(copy.Acquire(dir.Path()), SingleInstance::Outcome::HeldElsewhere)
                    << qPrintable(copy.Problem());
                EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
            } else {
                EXPECT_EQ(copy.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(copy.Problem());
                EXPECT_EQ(copy.Problem(), QStringLiteral("the folder's lock is held by a program that cannot be seen"));
                EXPECT_FALSE(FileLockIsFree(dir));
            }
        }
        if (c.then != FolderLocker::Holds)
            ::close(fd);
    }
}

// A process of another account holds the folder's shared lock through many
// open descriptions, after many other descriptors: each of its lock lines
// names it, and its account, read in one file, tells that it may not write
// the folder. None of its open files is read: the station starts at once,
// naming it.
TEST(SingleInstanceFolder, AnotherAccountsLocksAreToldByItsAccountAloneHoweverMany)
{
    if (!test::MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    const struct
    {
        const char* name;
        int others;  // descriptors opened before the folder's
        int locks;  // the folder's open descriptions, each locked
    } cases[] = {
        { "five hundred locks after five hundred other descriptors", 500, 500 },
        { "more other descriptors than a look reads", SingleInstance::LookFilesBound + 200, 20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        const QByteArray folder = QFile::encodeName(dir.Path());
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
        const test::ProcessHolds holder(test::ProcessHolds::OfNobody, [&] {
            if (!test::OpenManyDescriptors(c.others + c.locks))
                return false;
            for (int i = 0; i < c.locks; ++i) {
                const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
                if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0)
                    return false;
            }
            return true;
        });
        ASSERT_TRUE(holder.Holding());
        const qint64 before = SingleInstance::OtherProcessFilesRead();
        SingleInstance station;
        EXPECT_EQ(station.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(station.Problem());
        const qint64 read = SingleInstance::OtherProcessFilesRead() - before;
        EXPECT_EQ(station.Problem(),
            QStringLiteral("the folder's lock is held by process %1 of user %2, which may not write the folder")
                .arg(holder.Pid())
                .arg(test::Nobody));
        // Its account alone.
        EXPECT_EQ(read, 1);
    }
}

// The open descriptors of a process of this account (a station, or one that
// could be) whose lock keeps a copy out, however many: each of them is read
// where its lock is looked for among them.
class ManyDescriptors
{
public:
    explicit ManyDescriptors(const std::function<bool()>& take)
        : holder_(test::ProcessHolds::Same,
            [take] { return test::OpenManyDescriptors(SingleInstance::LookFilesBound + 200) && take(); })
    {
    }
    bool Holding() const { return holder_.Holding(); }

private:
    test::ProcessHolds holder_;
};

// A lock a station of the folder could hold keeps the copy out, whether the
// kernel answers for it (a write lock on, or any lock of, a lock file only
// its account can open), or a look at its holder's open files must, which
// runs past its bound: a process of an account that may write the folder,
// with more descriptors than a look reads, holds what the kernel names it
// for. Nothing of the copy is left behind.
TEST(SingleInstanceHolder, OneThatCouldBeAStationKeepsTheCopyOutHoweverManyDescriptorsItHolds)
{
    enum class Holds {
        Folder,  // its lock file removed while it runs
        LockFile,
        LockFileWriteLockAlone,  // no flock: the station's write lock alone
    };
    const struct
    {
        const char* name;
        Holds holds;
        mode_t lockFileMode;  // 0: no lock file
    } cases[] = {
        { "the folder's shared lock, no lock file", Holds::Folder, 0 },
        { "a lock file open to others, as an earlier release left it", Holds::LockFile, 0644 },
        { "a lock file for its account alone", Holds::LockFile, 0600 },
        { "the write lock of a lock file for its account alone", Holds::LockFileWriteLockAlone, 0600 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        const QByteArray folder = QFile::encodeName(dir.Path());
        const QByteArray lockFile = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
        if (c.lockFileMode != 0) {
            ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "4242\n"));
            ASSERT_EQ(::chmod(lockFile.constData(), c.lockFileMode), 0);
        }
        const ManyDescriptors holder([&] {
            switch (c.holds) {
            case Holds::Folder: {
                const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
                return fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
            }
            case Holds::LockFile: {
                const int fd = ::open(lockFile.constData(), O_RDONLY);
                return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            }
            case Holds::LockFileWriteLockAlone: {
                const int fd = ::open(lockFile.constData(), O_RDWR);
                struct flock whole = {};
                whole.l_type = F_WRLCK;
                whole.l_whence = SEEK_SET;
                return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
            }
            }
            return false;
        });
        if (!holder.Holding())
            GTEST_SKIP() << "this process may not open that many descriptors";
        SingleInstance copy;
        EXPECT_EQ(copy.Acquire(dir.Path()), SingleInstance::Outcome::HeldElsewhere) << qPrintable(copy.Problem());
        EXPECT_EQ(dir.Exists(QStringLiteral("granary.lock")), c.lockFileMode != 0);
        if (c.lockFileMode != 0) {
            EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), "4242\n");
        }
    }
}

// Whether an account may write the folder is judged as the kernel judges
// it: an access control list may let in an account the folder's mode keeps
// out (a user's entry, a group's), and keep out one the mode lets in.
TEST(SingleInstanceHolder, AnAccessControlListTellsWhoMayWriteTheFolder)
{
    if (!test::MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    const struct
    {
        const char* name;
        mode_t mode;
        test::NamedEntry entry;
        bool keepsOut;
    } cases[] = {
        { "a user's entry that lets nobody write", 0755, { false, test::Nobody, ACL_READ | ACL_WRITE | ACL_EXECUTE },
            true },
        { "a user's entry that lets nobody read alone", 0755, { false, test::Nobody, ACL_READ | ACL_EXECUTE }, false },
        { "a group's entry that lets nobody's group write", 0755,
            { true, test::Nobody, ACL_READ | ACL_WRITE | ACL_EXECUTE }, true },
        { "a user's entry that lets nobody read alone a folder all may write", 0777,
            { false, test::Nobody, ACL_READ | ACL_EXECUTE }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        const QByteArray folder = QFile::encodeName(dir.Path());
        ASSERT_EQ(::chmod(folder.constData(), c.mode), 0);
        if (!test::SetAccessList(folder, { c.entry }))
            GTEST_SKIP() << "the file system keeps no access control lists here";
        const test::ProcessHolds holder(test::ProcessHolds::OfNobody, [&folder] {
            const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
            return fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        });
        ASSERT_TRUE(holder.Holding());
        SingleInstance station;
        if (c.keepsOut) {
            EXPECT_EQ(station.Acquire(dir.Path()), SingleInstance::Outcome::HeldElsewhere)
                << qPrintable(station.Problem());
            EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
        } else {
            EXPECT_EQ(station.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(station.Problem());
            EXPECT_EQ(station.Problem(),
                QStringLiteral("the folder's lock is held by process %1 of user %2, which may not write the folder")
                    .arg(holder.Pid())
                    .arg(test::Nobody));
        }
    }
}

// A process that takes and lets go of record locks without a pause, on a
// file of its own, until the object goes; kept to `cpu` where given.
class LockChurner
{
public:
    LockChurner(int locks, int cpu)
    {
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        KeepTo(cpu);
        char name[] = "/tmp/granary-churn-XXXXXX";
        const int fd = ::mkstemp(name);
        ::unlink(name);
        for (;;) {
            for (int i = 0; i < locks; ++i) {
                struct flock one = {};
                one.l_type = F_WRLCK;
                one.l_whence = SEEK_SET;
                one.l_start = 2 * off_t(i);
                one.l_len = 1;
                ::fcntl(fd, F_SETLK, &one);
            }
            struct flock all = {};
            all.l_type = F_UNLCK;
            all.l_whence = SEEK_SET;
            ::fcntl(fd, F_SETLK, &all);
        }
    }
    ~LockChurner()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    LockChurner(const LockChurner&) = delete;
    LockChurner& operator=(const LockChurner&) = delete;

    // Keeps this process to processor `cpu` (-1: any).
    static void KeepTo(int cpu)
    {
        if (cpu < 0)
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        ::sched_setaffinity(0, sizeof set, &set);
    }

private:
    pid_t pid_ = -1;
};

// The kernel hands its list of locks out a page at a time, and other locks
// come and go between the pages: a lock line held all along can fall out of
// a reading where lines before it go meanwhile. A copy beside the folder's
// holder finds it every time all the same. (The kernel keeps a list of
// locks per processor: the holder's stands last, after the lines that come
// and go.)
TEST(SingleInstanceHolder, OneFoundInTheListOfLocksIsFoundWhileOtherLocksComeAndGo)
{
    // Read hundreds of times: a list many thousand locks long (other
    // programs') would take a machine minutes.
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no kernel's list of locks here";
    const qsizetype lines = list.readAll().count('\n');
    if (lines > 20000)
        GTEST_SKIP() << "the kernel's list of locks holds " << lines << " locks of other programs already";

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int first = -1;
    int last = -1;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                first = first < 0 ? cpu : first;
                last = cpu;
            }
        }
    }
    if (first == last)
        first = last = -1;
    test::TempStation dir;
    const QByteArray folder = QFile::encodeName(dir.Path());
    const test::ProcessHolds holder(test::ProcessHolds::Same, [&folder, last] {
        LockChurner::KeepTo(last);
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        return fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    });
    ASSERT_TRUE(holder.Holding());
    // Some pages of lines before it.
    const test::ProcessHolds steady(test::ProcessHolds::Same, [first] {
        LockChurner::KeepTo(first);
        return test::TakeManyRecordLocks(1000);
    });
    ASSERT_TRUE(steady.Holding());
    const LockChurner one(100, first);
    const LockChurner two(100, first);
    int missed = 0;
    for (int round = 0; round < 600; ++round) {
        SingleInstance copy;
        if (copy.Acquire(dir.Path()) != SingleInstance::Outcome::HeldElsewhere) {
            ++missed;
            ADD_FAILURE() << "round " << round << ": " << qPrintable(copy.Problem());
        }
        if (missed >= 5)
            break;
    }
    EXPECT_EQ(missed, 0);
}

// A station killed between making a new lock file and putting it in the
// old one's place leaves it beside it; the next holder of the folder
// removes it, once nobody holds it, and nothing else.
TEST(SingleInstanceFile, ANewLockFileAKilledStationLeftIsRemovedOnceNobodyHoldsIt)
{
    test::TempStation dir;
    test::TempStation outside;
    ASSERT_TRUE(outside.WriteBytes(QStringLiteral("other"), "another program's file\n"));
    const QByteArray otherFile = QFile::encodeName(outside.FilePath(QStringLiteral("other")));
    const auto name = [&dir](const char* entry) { return QFile::encodeName(dir.FilePath(QLatin1String(entry))); };
    const auto makeFile = [&](const char* entry) {
        const int fd = ::open(name(entry).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd >= 0 && ::close(fd) == 0;
    };
    // As a station killed before the rename leaves them: empty, for its
    // account alone.
    for (const char* left : { "granary.lock.9f3a2b7c1d0e5f64", "granary.lock.000000000000007a" })
        ASSERT_TRUE(makeFile(left));
    QStringList stay;
    // Held by the station making its lock file anew.
    ASSERT_TRUE(makeFile("granary.lock.00000000a1b2c3d4"));
    const int held = ::open(name("granary.lock.00000000a1b2c3d4").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    stay << QStringLiteral("granary.lock.00000000a1b2c3d4");
    // An administrator's files: a copy of a day's lock file, and others a
    // station never makes so.
    const struct
    {
        const char* name;
        QByteArray bytes;
        mode_t mode;
    } kept[] = {
        { "granary.lock.20261217", "4242\n", 0644 },
        { "granary.lock.1", QByteArray(), 0600 },
        { "granary.lock.7", QByteArray(), 0600 },
        { "granary.lock.0123456789abcdef", "4242\n", 0600 },
        { "granary.lock.fedcba9876543210", QByteArray(), 0644 },
    };
    for (const auto& k : kept) {
        ASSERT_TRUE(dir.WriteBytes(QLatin1String(k.name), k.bytes));
        ASSERT_EQ(::chmod(name(k.name).constData(), k.mode), 0);
        stay << QLatin1String(k.name);
    }
    // Whatever is no plain file of one name.
    ASSERT_EQ(::symlink(otherFile.constData(), name("granary.lock.0000000000c0ffee").constData()), 0);
    ASSERT_EQ(::link(otherFile.constData(), name("granary.lock.000000000000beef").constData()), 0);
    ASSERT_EQ(::mkdir(name("granary.lock.000000000000dead").constData(), 0700), 0);
    ASSERT_EQ(::mkfifo(name("granary.lock.000000000000d00d").constData(), 0600), 0);
    stay << QStringLiteral("granary.lock.0000000000c0ffee") << QStringLiteral("granary.lock.000000000000beef")
         << QStringLiteral("granary.lock.000000000000dead") << QStringLiteral("granary.lock.000000000000d00d");
    // Other names.
    for (const char* other : { "granary.lock.1234567890abcdef0", "granary.lock.ABCD", "granary.lock.bak",
             "granary.lock.", "granary.lock7" }) {
        ASSERT_TRUE(makeFile(other));
        stay << QString::fromLatin1(other);
    }
    // Another account's.
    if (::geteuid() == 0) {
        ASSERT_TRUE(makeFile("granary.lock.0000000000005a5a"));
        ASSERT_EQ(::chown(name("granary.lock.0000000000005a5a").constData(), test::Nobody, test::Nobody), 0);
        stay << QStringLiteral("granary.lock.0000000000005a5a");
    }
    stay.sort();
    const auto standing = [&dir] {
        QStringList names = QDir(dir.Path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    {
        SingleInstance holder;
        ASSERT_EQ(holder.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(holder.Problem());
        EXPECT_TRUE(holder.Problem().isEmpty()) << qPrintable(holder.Problem());
        QStringList now = stay;
        now << QStringLiteral("granary.lock");
        now.sort();
        EXPECT_EQ(standing(), now);
    }
    EXPECT_EQ(standing(), stay);
    EXPECT_EQ(outside.ReadBytes(QStringLiteral("other")), "another program's file\n");
    ::close(held);
}

}  // namespace
}  // namespace granary
