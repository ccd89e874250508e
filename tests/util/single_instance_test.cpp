#include "util/single_instance.h"

#include "support/temp_station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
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
            ASSERT_EQ(holder.Acquire(dir.Path()), SingleInstance::Outcome::Held);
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
        ASSERT_EQ(holder.Acquire(dir.Path()), SingleInstance::Outcome::Held);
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
        EXPECT_EQ(second.Acquire(dir.Path()), SingleInstance::Outcome::HeldElsewhere);
    }
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), "4242\n");
    ::close(other);
    // Nothing of the refused copy is left holding the folder.
    SingleInstance next;
    EXPECT_EQ(next.Acquire(dir.Path()), SingleInstance::Outcome::Held);
}

TEST(SingleInstanceFile, ALockFileHeldByAProcessThatCannotBeSeenIsMadeAnewOnlyWhereOthersCouldOpenIt)
{
    const struct
    {
        const char* name;
        mode_t mode;
        bool madeAnew;  // else the holder may be a station elsewhere: the copy does not start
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
                EXPECT_EQ(copy.Acquire(dir.Path()), SingleInstance::Outcome::Held);
                EXPECT_TRUE(copy.Problem().isEmpty()) << qPrintable(copy.Problem());
                struct stat now = {};
                ASSERT_EQ(::stat(name.constData(), &now), 0);
                EXPECT_NE(now.st_ino, before.st_ino);
                EXPECT_EQ(now.st_mode & 07777, 0600u);
                EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")),
                    QByteArray::number(QCoreApplication::applicationPid()) + '\n');
            } else {
                EXPECT_EQ(copy.Acquire(dir.Path()), SingleInstance::Outcome::NotHeld);
                EXPECT_EQ(copy.Problem(),
                    QStringLiteral("the lock file %1 is locked by a program that cannot be seen from here").arg(path));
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
            ASSERT_EQ(holder.Acquire(dir.Path()), SingleInstance::Outcome::Held);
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
        EXPECT_EQ(next.Acquire(dir.Path()), SingleInstance::Outcome::Held);
        EXPECT_TRUE(next.Problem().isEmpty()) << qPrintable(next.Problem());
        ::close(before);
    }
}

}  // namespace
}  // namespace granary
