// Only a station's turn holds a station's write. Whatever another program or
// another account puts at the stations' turn file's name `.granary-turns` or
// holds there, and whatever lock of another kind stands on the files (a
// reader's flock, shared or exclusive, a backup's read lock, a process's own
// record lock), costs no line and no record beyond the short bound, is never
// told as another station's turn, and what stood there is left as it was, as
// is any file a link there leads to.
#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"
#include "support/access_list.h"
#include "support/log_capture.h"
#include "support/other_processes.h"
#include "util/atomic_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary::test {
namespace {

constexpr int Lines = 20;
constexpr int Records = 10;

// Far beyond what the writes take: only a hold for good reaches it.
constexpr std::chrono::seconds Bound(5);

// A whole-file lock of `type` on `name`, taken through its open file.
bool WholeLockOn(const QByteArray& name, int flags = O_RDONLY, short type = F_RDLCK)
{
    const int fd = ::open(name.constData(), flags | O_CLOEXEC);
    struct flock whole = {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

// `how` flock locks on each of `names`, each opened to read only: a reader's.
bool FlockOn(const QList<QByteArray>& names, int how)
{
    for (const QByteArray& name : names) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, how | LOCK_NB) != 0)
            return false;
    }
    return true;
}

bool ByteLock(int fd, int command, off_t at)
{
    struct flock one = {};
    one.l_type = F_WRLCK;
    one.l_whence = SEEK_SET;
    one.l_start = at;
    one.l_len = 1;
    return ::fcntl(fd, command, &one) == 0;
}

// Write locks of one byte each (`command`: the process's, or the open
// file's) in `turns` where the stations take their turn on
// each of `files` (the byte of its inode number): where nothing stands at
// `turns`, nothing is taken. With `turnBytes` also on the byte of each file
// itself where the stations also take their turns.
bool TurnBytesLocked(const QByteArray& turns, const QList<QByteArray>& files, int command, bool turnBytes = false)
{
    const int fd = ::open(turns.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        return false;
    for (const QByteArray& file : files) {
        struct stat st = {};
        if (::stat(file.constData(), &st) != 0)
            return false;
        if (fd >= 0 && !ByteLock(fd, command, off_t(st.st_ino & 0x3fffffffffffffffULL)))
            return false;
        if (turnBytes) {
            const int own = ::open(file.constData(), O_RDWR | O_CLOEXEC);
            if (own < 0 || !ByteLock(own, command, std::numeric_limits<off_t>::max() - 1))
                return false;
        }
    }
    return true;
}

// What stands at a name, as far as a write there would change it.
struct Standing
{
    bool exists = false;
    struct stat st = {};
    QByteArray bytes;

    explicit Standing(const QByteArray& name)
    {
        exists = ::lstat(name.constData(), &st) == 0;
        if (exists && S_ISREG(st.st_mode)) {
            QFile file(QFile::decodeName(name));
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
    }
    bool operator==(const Standing& o) const
    {
        return exists == o.exists
            && (!exists
                || (st.st_ino == o.st.st_ino && st.st_mode == o.st.st_mode && st.st_uid == o.st.st_uid
                    && st.st_gid == o.st.st_gid && st.st_nlink == o.st.st_nlink && bytes == o.bytes));
    }
};

// Writes the lines and records of the cases; true when each went through
// and none was given up.
bool WriteLinesAndRecords(const QString& log, const QString& day)
{
    bool all = true;
    for (int i = 0; i < Lines; ++i) {
        all = AppendToFile(log, QByteArray::number(i) + '\n') && all;
        if (i < Records) {
            EquipEventRecord r;
            r.Equip = 1;
            r.Value1 = qint16(i);
            all = AppendCountedRecord(day, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(r)) && all;
        }
    }
    return FinishWaitingWrites(Bound) && all;
}

TEST(StationTurns, NothingAtTheTurnFilesNameOrAnotherProgramsLockHoldsTheWrites)
{
    enum class Put
    {
        Nothing,
        EarlierTurnFile,  // the station's account's, as an earlier release made it (0600)
        ByTheFirstWrite,  // whatever a write of the station leaves there
        LinkToOther,  // a link to `other` in the folder
        DanglingLink,
        Pipe,
        HardLinkOutside,  // a second name of `outside`, a root file in another folder
        ByTheHolder,  // the holder puts it there itself, see Made
        NobodysInTheFolderGroup,  // a turn file given to nobody, in the folder's group, for the group to write
    };
    enum class Made
    {
        None,
        OpenFile,  // a file open to all
        EarlierTurnFile,  // 0600, as an earlier release made it
        Folder,
        Socket,
    };
    enum class Hold
    {
        Nothing,
        ReadLockAtTheName,
        WriteLockAtTheName,
        ReadLockOnOther,
        SharedFlockOnTheFiles,
        ExclusiveFlockOnTheFiles,
        TurnBytesAtTheName,
        ClassicTurnBytes,
    };
    const struct
    {
        const char* name;
        mode_t folderMode;
        bool groupFolder;  // the folder root's and nogroup's, handing its group down
        Put put;
        mode_t outsideMode;
        ProcessHolds::Account holder;
        Made made;
        Hold hold;
        mode_t closedTo;  // the folder's mode once the holder holds (0: left)
    } cases[] = {
        { "an earlier release's turn file, read-locked by a program of the station's account", 0755, false,
            Put::EarlierTurnFile, 0, ProcessHolds::Same, Made::None, Hold::ReadLockAtTheName, 0 },
        { "an earlier release's turn file, under lockf(3) of a program of the station's account", 0755, false,
            Put::EarlierTurnFile, 0, ProcessHolds::Same, Made::None, Hold::WriteLockAtTheName, 0 },
        { "a file nobody made there first in a sticky folder, with nobody's read lock", 01777, false,
            Put::ByTheHolder, 0, ProcessHolds::OfNobody, Made::OpenFile, Hold::ReadLockAtTheName, 0 },
        { "a link there to a file nobody read-locks", 0755, false, Put::LinkToOther, 0, ProcessHolds::OfNobody,
            Made::None, Hold::ReadLockOnOther, 0 },
        { "a dangling link there, nobody's shared flock on the files", 0755, false, Put::DanglingLink, 0,
            ProcessHolds::OfNobody, Made::None, Hold::SharedFlockOnTheFiles, 0 },
        { "a pipe there, nobody's shared flock on the files", 0755, false, Put::Pipe, 0, ProcessHolds::OfNobody,
            Made::None, Hold::SharedFlockOnTheFiles, 0 },
        // A reader may take an exclusive flock on a file it may only read.
        { "a folder of nobody's there, nobody's exclusive flock on the files it may only read", 01777, false,
            Put::ByTheHolder, 0, ProcessHolds::OfNobody, Made::Folder, Hold::ExclusiveFlockOnTheFiles, 0 },
        { "a file of nobody's there, nobody's exclusive flock on the files", 01777, false, Put::ByTheHolder, 0,
            ProcessHolds::OfNobody, Made::OpenFile, Hold::ExclusiveFlockOnTheFiles, 0 },
        { "a socket of nobody's there, nobody's exclusive flock on the files", 01777, false, Put::ByTheHolder, 0,
            ProcessHolds::OfNobody, Made::Socket, Hold::ExclusiveFlockOnTheFiles, 0 },
        { "an earlier release's turn file of nobody's in a group folder, nobody's exclusive flock on the files",
            02775, true, Put::ByTheHolder, 0, ProcessHolds::OfNobody, Made::EarlierTurnFile,
            Hold::ExclusiveFlockOnTheFiles, 0 },
        { "no turn file, an exclusive flock of a program of the station's account", 0755, false, Put::Nothing, 0,
            ProcessHolds::Same, Made::None, Hold::ExclusiveFlockOnTheFiles, 0 },
        { "a hard link there to a file open to all outside, nobody's write locks on it", 01777, false,
            Put::HardLinkOutside, 0666, ProcessHolds::OfNobody, Made::None, Hold::TurnBytesAtTheName, 0 },
        { "a hard link there to a root-only file outside, in a group folder", 02775, true, Put::HardLinkOutside,
            0600, ProcessHolds::Same, Made::None, Hold::Nothing, 0 },
        { "what a write left there in a folder open to all, nobody's write locks on it, then the folder closed",
            0777, false, Put::ByTheFirstWrite, 0, ProcessHolds::OfNobody, Made::None, Hold::TurnBytesAtTheName,
            0755 },
        { "an earlier release's turn file, a root program's own record locks on the turn bytes", 0755, false,
            Put::EarlierTurnFile, 0, ProcessHolds::Same, Made::None, Hold::ClassicTurnBytes, 0 },
        // The turn file of an account that may write the folder serves the
        // stations of every such account; nobody is none of root's group.
        { "a turn file of nobody's in a folder root's group may write, nobody's write locks on it", 02775, false,
            Put::NobodysInTheFolderGroup, 0, ProcessHolds::OfNobody, Made::None, Hold::TurnBytesAtTheName, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.holder == ProcessHolds::OfNobody && !MayBecomeNobody())
            GTEST_SKIP() << "no other account to run as";
        if (::geteuid() != 0
            && (c.groupFolder || c.put == Put::HardLinkOutside || c.put == Put::NobodysInTheFolderGroup))
            GTEST_SKIP() << "not run as root";
        QTemporaryDir dir;
        QTemporaryDir outsideDir;
        ASSERT_TRUE(dir.isValid() && outsideDir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        if (c.groupFolder) {
            ASSERT_EQ(::chown(folder.constData(), 0, Nobody), 0);
        }
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
        const QString log = dir.filePath(QStringLiteral("log"));
        const QString day = dir.filePath(QStringLiteral("15&12&2026"));
        const QByteArray turns = QFile::encodeName(dir.filePath(QStringLiteral(".granary-turns")));
        const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other")));
        const QByteArray outside = QFile::encodeName(outsideDir.filePath(QStringLiteral("outside")));
        const QList<QByteArray> files = { QFile::encodeName(log), QFile::encodeName(day) };
        // The files the station writes stand there already, of its account,
        // for all to read.
        for (const QByteArray& name : files) {
            QFile made(QFile::decodeName(name));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            ASSERT_EQ(::chmod(name.constData(), 0644), 0);
        }
        const auto plainFile = [](const QByteArray& name, mode_t mode, const QByteArray& bytes) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            const bool ok = fd >= 0 && ::fchmod(fd, mode) == 0
                && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
            return ::close(fd) == 0 && ok;
        };
        switch (c.put) {
        case Put::Nothing:
        case Put::ByTheHolder:
            break;
        case Put::EarlierTurnFile:
            ASSERT_TRUE(plainFile(turns, 0600, QByteArray()));
            break;
        case Put::NobodysInTheFolderGroup:
            ASSERT_EQ(::chown(folder.constData(), 0, 0), 0);
            ASSERT_TRUE(plainFile(turns, 0660, QByteArray()));
            ASSERT_EQ(::chown(turns.constData(), Nobody, 0), 0);
            ASSERT_EQ(::chmod(turns.constData(), 0660), 0);
            break;
        case Put::ByTheFirstWrite:
            ASSERT_TRUE(AppendToFile(dir.filePath(QStringLiteral("first")), "made\n"));
            break;
        case Put::LinkToOther:
            ASSERT_TRUE(plainFile(other, 0644, QByteArray()));
            ASSERT_EQ(::symlink(other.constData(), turns.constData()), 0);
            break;
        case Put::DanglingLink:
            ASSERT_EQ(::symlink("nowhere", turns.constData()), 0);
            break;
        case Put::Pipe:
            ASSERT_EQ(::mkfifo(turns.constData(), 0666), 0);
            break;
        case Put::HardLinkOutside:
            ASSERT_EQ(::chmod(QFile::encodeName(outsideDir.path()).constData(), 0755), 0);
            ASSERT_TRUE(plainFile(outside, c.outsideMode, "its own bytes\n"));
            ASSERT_EQ(::link(outside.constData(), turns.constData()), 0);
            break;
        }
        std::function<bool()> put = [] { return true; };
        switch (c.made) {
        case Made::None:
            break;
        case Made::OpenFile:
        case Made::EarlierTurnFile: {
            const mode_t mode = c.made == Made::OpenFile ? 0666 : 0600;
            put = [=] { return plainFile(turns, mode, QByteArray()); };
            break;
        }
        case Made::Folder:
            put = [=] { return ::mkdir(turns.constData(), 0755) == 0; };
            break;
        case Made::Socket:
            put = [=] {
                struct sockaddr_un at = {};
                at.sun_family = AF_UNIX;
                if (size_t(turns.size()) >= sizeof at.sun_path)
                    return false;
                std::memcpy(at.sun_path, turns.constData(), size_t(turns.size()));
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                return fd >= 0 && ::bind(fd, reinterpret_cast<const struct sockaddr*>(&at), sizeof at) == 0
                    && ::listen(fd, 1) == 0;
            };
            break;
        }
        std::function<bool()> hold;
        switch (c.hold) {
        case Hold::Nothing:
            hold = [] { return true; };
            break;
        case Hold::ReadLockAtTheName:
            hold = [=] { return WholeLockOn(turns); };
            break;
        case Hold::WriteLockAtTheName:
            hold = [=] { return WholeLockOn(turns, O_RDWR, F_WRLCK); };
            break;
        case Hold::ReadLockOnOther:
            hold = [=] { return WholeLockOn(other); };
            break;
        case Hold::SharedFlockOnTheFiles:
            hold = [=] { return FlockOn(files, LOCK_SH); };
            break;
        case Hold::ExclusiveFlockOnTheFiles:
            hold = [=] { return FlockOn(files, LOCK_EX); };
            break;
        case Hold::TurnBytesAtTheName:
            hold = [=] { return TurnBytesLocked(turns, files, F_OFD_SETLK); };
            break;
        case Hold::ClassicTurnBytes:
            hold = [=] { return TurnBytesLocked(turns, files, F_SETLK, true); };
            break;
        }
        const ProcessHolds holder(c.holder, [=] { return put() && hold(); });
        ASSERT_TRUE(holder.Holding());
        if (c.closedTo != 0) {
            ASSERT_EQ(::chmod(folder.constData(), c.closedTo), 0);
        }
        const Standing before(turns);
        const Standing outsideBefore(outside);

        LogCapture told("granary.files");
        EXPECT_TRUE(WriteLinesAndRecords(log, day)) << "writes were held for good";

        QFile written(log);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        QByteArray expected;
        for (int i = 0; i < Lines; ++i)
            expected += QByteArray::number(i) + '\n';
        EXPECT_EQ(written.readAll(), expected);
        EXPECT_EQ(DayFileCount(day, EquipEventRecordSize), Records);
        const QString lines = told.Lines().join(QLatin1Char('\n'));
        EXPECT_FALSE(lines.contains(QStringLiteral("another station's turn"))) << qPrintable(lines);
        // What stood at the name, and the file a link there leads to, are
        // as they were: their mode, owner, group, names and bytes.
        if (before.exists) {
            EXPECT_TRUE(Standing(turns) == before);
        }
        EXPECT_TRUE(Standing(outside) == outsideBefore);
        if (c.put == Put::LinkToOther) {
            EXPECT_EQ(QFile(QFile::decodeName(other)).size(), 0);
        }
    }
}

// An account of its own, in no group of the stations: one that may only
// read their files.
constexpr uid_t Reader = 65532;

// What open(2) of `name` with `flags` gives a process of the account
// `become` makes: 0 where it opens, else its errno; -1 where no such
// process could be had.
int OpenAs(const std::function<bool()>& become, const QByteArray& name, int flags)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (!become())
            ::_exit(120);
        const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
        ::_exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 120)
        return -1;
    return WEXITSTATUS(status);
}

// The turn file a station makes opens for the accounts that may write its
// folder and for no other, not even to read, so no other account can hold a
// lock there: also where the folder's default access control list names
// such an account for what is made in it.
TEST(StationTurns, NoAccountThatMayNotWriteTheFolderCanOpenTheTurnFile)
{
    if (!MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    const struct
    {
        const char* name;
        mode_t folderMode;
        bool groupFolder;  // root's and nogroup's, for nobody to write too
        bool defaultListNamesReader;
    } cases[] = {
        { "the station's own folder", 0755, false, false },
        { "a folder its group may write", 02775, true, false },
        { "a folder its group may write, its default list naming the reader", 02775, true, true },
        { "the station's own folder, its default list naming the reader", 0755, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        if (c.groupFolder) {
            ASSERT_EQ(::chown(folder.constData(), 0, Nobody), 0);
        }
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
        if (c.defaultListNamesReader
            && !SetAccessList(folder, { { false, Reader, 6 } }, "system.posix_acl_default"))
            GTEST_SKIP() << "no access control lists here";
        const QString log = dir.filePath(QStringLiteral("log"));
        const QString day = dir.filePath(QStringLiteral("15&12&2026"));
        EXPECT_TRUE(WriteLinesAndRecords(log, day));
        const QByteArray turns = QFile::encodeName(dir.filePath(QStringLiteral(".granary-turns")));
        struct stat st = {};
        ASSERT_EQ(::lstat(turns.constData(), &st), 0);
        const auto reader = [] { return BecomeAccount(Reader, Reader); };
        EXPECT_EQ(OpenAs(reader, turns, O_RDONLY), EACCES);
        EXPECT_EQ(OpenAs(reader, turns, O_RDWR), EACCES);
        // The folder's other writers share it: a station of nobody's in its
        // turn on the log holds this one's line, which waits, in order, and
        // is written once that turn is let go.
        if (c.groupFolder) {
            EXPECT_EQ(OpenAs([] { return BecomeNobody(); }, turns, O_RDWR), 0);
            struct stat logSt = {};
            ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &logSt), 0);
            ProcessHolds other(ProcessHolds::OfNobody, [turns, logSt] {
                const int fd = ::open(turns.constData(), O_RDWR | O_CLOEXEC);
                return fd >= 0 && ByteLock(fd, F_OFD_SETLK, off_t(logSt.st_ino & 0x3fffffffffffffffULL));
            });
            ASSERT_TRUE(other.Holding());
            EXPECT_EQ(TryAppendToFile(log, "held\n"), WriteTry::Busy);
            EXPECT_TRUE(AppendToFile(log, "kept\n"));
            ASSERT_TRUE(other.Release());
            EXPECT_TRUE(FinishWaitingWrites(Bound));
            QFile written(log);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_TRUE(written.readAll().endsWith(QByteArray::number(Lines - 1) + "\nkept\n"));
        }
    }
}

// Without /proc (a chroot, a bare container) the turn file is used all the
// same: another station's turn there holds the write, which waits for it.
TEST(StationTurns, TheTurnFileServesWithoutProc)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not run as root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("log"));
    // The first write makes the turn file.
    ASSERT_TRUE(AppendToFile(log, "first\n"));
    const int turns
        = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".granary-turns"))).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(turns, 0);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    // Another station's turn on the log.
    ASSERT_TRUE(ByteLock(turns, F_OFD_SETLK, off_t(st.st_ino & 0x3fffffffffffffffULL)));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // /proc hidden in a mount namespace of its own.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 || ::access("/proc/self/fd", F_OK) == 0)
            ::_exit(3);
        ::_exit(TryAppendToFile(log, "second\n") == WriteTry::Busy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(turns);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "/proc cannot be hidden here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not wait for the turn";
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "first\n");
}

// A pipe at the name with a reader blocked in its open: no station opens it,
// so the reader stays blocked until a writer of its own comes.
TEST(StationTurns, APipeAtTheTurnFilesNameIsNeverOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray turns = QFile::encodeName(dir.filePath(QStringLiteral(".granary-turns")));
    ASSERT_EQ(::mkfifo(turns.constData(), 0600), 0);
    // The reader tells what each writer that opened the pipe gave it, a line
    // for each, until it is killed.
    int heard[2];
    ASSERT_EQ(::pipe2(heard, O_CLOEXEC), 0);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        ::close(heard[0]);
        for (;;) {
            const int fd = ::open(turns.constData(), O_RDONLY);
            if (fd < 0)
                ::_exit(1);
            QByteArray got;
            char buffer[256];
            ssize_t n = 0;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                got.append(buffer, qsizetype(n));
            ::close(fd);
            got += '\n';
            if (::write(heard[1], got.constData(), size_t(got.size())) != got.size())
                ::_exit(1);
        }
    }
    ::close(heard[1]);

    EXPECT_TRUE(WriteLinesAndRecords(dir.filePath(QStringLiteral("log")), dir.filePath(QStringLiteral("15&12&2026"))));
    // Now a writer of the pipe's own: the first thing the reader hears is its.
    const int writer = ::open(turns.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "its own writer", 14), 14);
    ::close(writer);
    QByteArray first;
    char c = 0;
    struct pollfd ready = { heard[0], POLLIN, 0 };
    while (::poll(&ready, 1, int(std::chrono::milliseconds(Bound).count())) > 0 && ::read(heard[0], &c, 1) == 1
        && c != '\n')
        first += c;
    EXPECT_EQ(first, QByteArray("its own writer")) << "the station opened the pipe";
    ::close(heard[0]);
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
}

}  // namespace
}  // namespace granary::test
