/*
 * Checks how locks held by other processes are read from the kernel's list and matched to the
 * files asked about. A helper process takes the locks and a forked child may wait for one; the
 * test then calls ReadKernelLocks with device and inode pairs and checks the entries, whose file
 * field is the position in that request. An optional predicate asks for further readings while an
 * expected lock is absent. The helper must report that it holds its locks before the first
 * reading.
 */
#include "util/kernel_locks.h"

#include "support/event_wait.h"
#include "support/other_processes.h"
#include "support/temp_station.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary {
namespace {

// Identifies a file by device and inode, the form in which ReadKernelLocks takes it; the path
// itself is not passed on.
ListedFile Listed(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return { st.st_dev, st.st_ino };
}

// Locks a whole file. The descriptor is left open on purpose: closing it would drop the lock at
// once. The open mode must suit the type, since a read lock needs a readable descriptor and a
// write lock a writable one.
bool RecordLock(const QString& path, int command, short type, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    // Zeroed so that start and length are 0, which means the whole file however long it grows; an
    // open-file lock also requires l_pid to be 0.
    struct flock whole = {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, command, &whole) == 0;
}

// Each kind of lock the list names, on the files asked about and on no
// other: its holder, and a waiter apart from the holders.
TEST(KernelLocks, EachLineOnTheFilesAskedAboutIsRead)
{
    test::TempStation dir;
    for (const char* name : { "flocked", "recorded", "described", "other" })
        ASSERT_TRUE(dir.WriteBytes(QLatin1String(name), "x"));
    const QString flocked = dir.FilePath(QStringLiteral("flocked"));
    const QString recorded = dir.FilePath(QStringLiteral("recorded"));
    const QString described = dir.FilePath(QStringLiteral("described"));
    const QString other = dir.FilePath(QStringLiteral("other"));
    // Takes one lock of each kind. The lock on "other" is there to be left out: the test does not
    // ask about that file, so it must not appear in the result.
    const test::ProcessHolds holder(test::ProcessHolds::Same, [&] {
        const int fd = ::open(QFile::encodeName(flocked).constData(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && RecordLock(recorded, F_SETLK, F_RDLCK, O_RDONLY)
            && RecordLock(described, F_OFD_SETLK, F_WRLCK, O_RDWR) && RecordLock(other, F_SETLK, F_WRLCK, O_RDWR);
    });
    ASSERT_TRUE(holder.Holding());
    // A process that waits for the flock.
    const pid_t waiter = ::fork();
    // The child blocks in flock because the holder has the exclusive lock, and it stays there
    // until it is killed. _exit keeps it from running the test program's own exit handlers should
    // it ever get through.
    if (waiter == 0) {
        const int fd = ::open(QFile::encodeName(flocked).constData(), O_RDONLY | O_CLOEXEC);
        ::flock(fd, LOCK_SH);
        ::_exit(0);
    }
    // Must be fatal: if fork failed, waiter would be -1, and kill with -1 signals every process
    // the user may signal.
    ASSERT_GT(waiter, 0);
    KernelLocks found;
    const auto has = [&found](std::size_t file, ListedLock::Kind kind, bool write, bool waiting, qint64 pid) {
        return std::any_of(found.locks.begin(), found.locks.end(), [&](const ListedLock& l) {
            return l.file == file && l.kind == kind && l.write == write && l.waiting == waiting && l.pid == pid;
        });
    };
    // The waiter's line stands once it waits.
    [[maybe_unused]] const bool waits = QTest::qWaitFor(
        [&] {
            // Each poll replaces found, so the checks below look at the last reading. The order of
            // this list fixes the indexes: 0 is flocked, 1 recorded, 2 described.
            found = ReadKernelLocks({ Listed(flocked), Listed(recorded), Listed(described) });
            return has(0, ListedLock::Kind::Flock, false, true, waiter);
        },
        2 * test::EventWaitMs);
    ::kill(waiter, SIGKILL);
    ::waitpid(waiter, nullptr, 0);
    // The child is already killed and reaped here, so a failing check leaves no process behind;
    // found still holds the reading taken while it waited.
    EXPECT_TRUE(found.listed && found.whole);
    // No predicate was passed, so one reading is enough.
    EXPECT_EQ(found.readings, 1);
    EXPECT_TRUE(has(0, ListedLock::Kind::Flock, true, false, holder.Pid()));
    EXPECT_TRUE(has(0, ListedLock::Kind::Flock, false, true, waiter));
    EXPECT_TRUE(has(1, ListedLock::Kind::Posix, false, false, holder.Pid()));
    // An open-file lock belongs to the open file description and not to a process, so its pid is
    // -1.
    EXPECT_TRUE(has(2, ListedLock::Kind::OpenFile, true, false, -1));
    // Two on flocked (holder and waiter) and one each on recorded and described; a fifth would
    // mean that "other" slipped in.
    EXPECT_EQ(found.locks.size(), 4u);
    EXPECT_TRUE(found.Holds(0, ListedLock::Kind::Flock));
    EXPECT_FALSE(found.Holds(1, ListedLock::Kind::Flock));
}

// A lock the caller takes for held and the list does not show (as one taken
// in a namespace of processes this one cannot see) is looked for again,
// within the readings' bound; one found needs no second reading.
TEST(KernelLocks, AMissingLockIsLookedForAgain)
{
    test::TempStation dir;
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("file"), "x"));
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("unlocked"), "x"));
    const QString file = dir.FilePath(QStringLiteral("file"));
    const test::ProcessHolds holder(test::ProcessHolds::Same, [&] {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    });
    ASSERT_TRUE(holder.Holding());
    // Returning true asks for another reading.
    const auto missing = [](const KernelLocks& read) { return !read.Holds(0, ListedLock::Kind::Flock); };
    const KernelLocks held = ReadKernelLocks({ Listed(file) }, missing);
    EXPECT_EQ(held.readings, 1);
    EXPECT_TRUE(held.Holds(0, ListedLock::Kind::Flock));
    // Nobody locks this file, so the predicate stays true and reading stops only at its bound. The
    // outcome is a complete but empty list, not a failure.
    const KernelLocks none = ReadKernelLocks({ Listed(dir.FilePath(QStringLiteral("unlocked"))) }, missing);
    EXPECT_GE(none.readings, 2);
    EXPECT_LE(none.readings, 16);
    EXPECT_TRUE(none.whole);
    EXPECT_TRUE(none.locks.empty());
}

}  // namespace
}  // namespace granary
