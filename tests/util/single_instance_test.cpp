#include "util/single_instance.h"

#include "support/other_processes.h"
#include "support/temp_station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace granary {
namespace {

bool LockWhole(int fd, int command, short type)
{
    struct flock whole = {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, command, &whole) == 0;
}

// Whether no write lock of another open file stands on the lock file.
bool WriteLockIsFree(const test::TempStation& dir)
{
    const int fd
        = ::open(QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock"))).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool free = LockWhole(fd, F_OFD_SETLK, F_WRLCK);
    ::close(fd);
    return free;
}

TEST(SingleInstanceFile, TheHolderLocksItsLockFileAndRemovesOnlyThatFile)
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
            EXPECT_FALSE(WriteLockIsFree(dir));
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

// The lock of another open file on the lock file: only a write lock (which
// needs the file open for writing: its owner's or root's) is a station's.
// A reader's lock keeps the write lock from the file, and a new one takes
// its name; a flock is no lock of the station's at all.
TEST(SingleInstanceFile, OnlyAWriteLockOnTheLockFileMakesTheSecondCopy)
{
    const QByteArray ownLine = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    enum class Then {
        Second,  // the copy is the second copy
        Held,  // the copy holds the file that stood there
        MadeAnew,  // the copy holds a new file at the name
    };
    const struct
    {
        const char* name;
        std::function<bool(int fd)> lock;
        Then then;
    } cases[] = {
        { "an open file's write lock", [](int fd) { return LockWhole(fd, F_OFD_SETLK, F_WRLCK); }, Then::Second },
        { "an open file's write lock on part of it",
            [](int fd) {
                struct flock part = {};
                part.l_type = F_WRLCK;
                part.l_whence = SEEK_SET;
                part.l_start = 2;
                part.l_len = 1;
                return ::fcntl(fd, F_OFD_SETLK, &part) == 0;
            },
            Then::Second },
        { "an open file's read lock", [](int fd) { return LockWhole(fd, F_OFD_SETLK, F_RDLCK); }, Then::MadeAnew },
        { "an exclusive flock", [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }, Then::Held },
        { "a shared flock", [](int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }, Then::Held },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        const QByteArray name = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), "4242\n"));
        ASSERT_EQ(::chmod(name.constData(), 0600), 0);
        const int other = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_TRUE(c.lock(other));
        struct stat before = {};
        ASSERT_EQ(::fstat(other, &before), 0);
        {
            SingleInstance copy;
            const SingleInstance::Outcome outcome = copy.Acquire(dir.Path());
            struct stat now = {};
            ASSERT_EQ(::stat(name.constData(), &now), 0);
            if (c.then == Then::Second) {
                EXPECT_EQ(outcome, SingleInstance::Outcome::HeldElsewhere) << qPrintable(copy.Problem());
                EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), "4242\n");
            } else {
                EXPECT_EQ(outcome, SingleInstance::Outcome::Held) << qPrintable(copy.Problem());
                EXPECT_TRUE(copy.Problem().isEmpty()) << qPrintable(copy.Problem());
                EXPECT_EQ(now.st_ino != before.st_ino, c.then == Then::MadeAnew);
                EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), ownLine);
                EXPECT_FALSE(WriteLockIsFree(dir));
                EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                    QStringList { QStringLiteral("granary.lock") });
            }
        }
        ::close(other);
        // Nothing of the copy is left holding the folder.
        SingleInstance next;
        EXPECT_EQ(next.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(next.Problem());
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
            EXPECT_FALSE(WriteLockIsFree(dir));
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

// A lock file removed or replaced while its station runs is made anew at
// the next look; one another copy holds by then is told, once.
TEST(SingleInstanceFile, ALockFileRemovedOrReplacedIsMadeAnew)
{
    const QByteArray ownLine = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    test::TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("granary.lock"));
    const QByteArray name = QFile::encodeName(path);
    SingleInstance station;
    ASSERT_EQ(station.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(station.Problem());
    EXPECT_TRUE(station.Keep().isEmpty());
    const auto inode = [&name] {
        struct stat st = {};
        return ::stat(name.constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode();

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(station.Keep().isEmpty());
    EXPECT_NE(inode(), ino_t(0));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), ownLine);
    EXPECT_FALSE(WriteLockIsFree(dir));

    // Replaced by a file open to others: made anew.
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("replacement"), "someone else's\n"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(dir.FilePath(QStringLiteral("replacement")), path));
    EXPECT_TRUE(station.Keep().isEmpty());
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), ownLine);
    EXPECT_FALSE(WriteLockIsFree(dir));

    // Taken by another copy meanwhile: told once, the station runs on.
    ASSERT_TRUE(QFile::remove(path));
    {
        SingleInstance other;
        ASSERT_EQ(other.Acquire(dir.Path()), SingleInstance::Outcome::Held) << qPrintable(other.Problem());
        EXPECT_EQ(station.Keep(),
            QStringLiteral("the lock file %1 was removed or replaced, and another copy of the station holds the new "
                           "one; this station runs on")
                .arg(path));
        EXPECT_TRUE(station.Keep().isEmpty());
    }
    // Once that copy is gone, the name is the station's again.
    EXPECT_TRUE(station.Keep().isEmpty());
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), ownLine);
    EXPECT_FALSE(WriteLockIsFree(dir));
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
    const int held = ::open(name("granary.lock.00000000a1b2c3d4").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(LockWhole(held, F_OFD_SETLK, F_WRLCK));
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
