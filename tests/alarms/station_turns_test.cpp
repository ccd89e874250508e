// Only a station's turn holds a station's write. Whatever another program or
// another account does to the stations' turn file, or to the files where no
// turn file can be used (a lock of another kind, a turn file made first by
// another account, a link or a pipe at its name, a reader's shared flock),
// costs no line and no record beyond the short bound, is never told as
// another station's turn, and standard error says what stands in the way.
#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"
#include "support/log_capture.h"
#include "support/other_processes.h"
#include "util/atomic_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace granary::test {
namespace {

constexpr int Lines = 20;
constexpr int Records = 10;

// Far beyond what the writes take: only a hold for good reaches it.
constexpr std::chrono::seconds Bound(20);

bool ReadLockOn(const QByteArray& name, int flags = O_RDONLY, short type = F_RDLCK)
{
    const int fd = ::open(name.constData(), flags | O_CLOEXEC);
    struct flock whole = {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

bool SharedFlockOn(const QList<QByteArray>& names)
{
    for (const QByteArray& name : names) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0)
            return false;
    }
    return true;
}

TEST(StationTurns, NoOtherProgramOrAccountHoldsTheWritesByTheTurnFile)
{
    enum class Setup
    {
        OwnTurnFile,  // the turn file as a station makes it
        NobodyMadeIt,  // nobody made it first, open to all, in a sticky folder open to all
        LinkToAFileNobodyLocks,
        DanglingLink,
        Pipe,
    };
    const struct
    {
        const char* name;
        Setup setup;
        ProcessHolds::Account holder;
        mode_t folderMode;
    } cases[] = {
        { "a read lock of a program of the station's account on the turn file alone", Setup::OwnTurnFile,
            ProcessHolds::Same, 0755 },
        { "lockf(3) of a program of the station's account on the turn file alone", Setup::OwnTurnFile,
            ProcessHolds::Same, 0755 },
        { "a turn file nobody made first in a sticky folder, with nobody's read lock", Setup::NobodyMadeIt,
            ProcessHolds::OfNobody, 01777 },
        { "a link at the turn file's name to a file nobody read-locks", Setup::LinkToAFileNobodyLocks,
            ProcessHolds::OfNobody, 0755 },
        { "a dangling link at the turn file's name, nobody's shared flock on the files", Setup::DanglingLink,
            ProcessHolds::OfNobody, 0755 },
        { "a pipe at the turn file's name, nobody's shared flock on the files", Setup::Pipe, ProcessHolds::OfNobody,
            0755 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.holder == ProcessHolds::OfNobody && !MayBecomeNobody())
            GTEST_SKIP() << "no other account to run as";
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.folderMode), 0);
        const QString log = dir.filePath(QStringLiteral("log"));
        const QString day = dir.filePath(QStringLiteral("15&12&2026"));
        const QByteArray turns = QFile::encodeName(dir.filePath(QStringLiteral(".granary-turns")));
        const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other")));
        // The files the station writes stand there already, of its account.
        for (const QString& path : { log, day }) {
            QFile made(path);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        std::function<bool()> take;
        switch (c.setup) {
        case Setup::OwnTurnFile: {
            ASSERT_TRUE(AppendToFile(dir.filePath(QStringLiteral("first")), "made\n"));
            const bool lockf = std::string(c.name).find("lockf") != std::string::npos;
            take = [=] { return lockf ? ReadLockOn(turns, O_RDWR, F_WRLCK) : ReadLockOn(turns); };
            break;
        }
        case Setup::NobodyMadeIt:
            take = [=] {
                const int fd = ::open(turns.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                return fd >= 0 && ::fchmod(fd, 0666) == 0 && ReadLockOn(turns);
            };
            break;
        case Setup::LinkToAFileNobodyLocks: {
            QFile made(QFile::decodeName(other));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            made.close();
            ASSERT_EQ(::chmod(other.constData(), 0644), 0);
            ASSERT_EQ(::symlink(other.constData(), turns.constData()), 0);
            take = [=] { return ReadLockOn(other); };
            break;
        }
        case Setup::DanglingLink:
        case Setup::Pipe:
            if (c.setup == Setup::Pipe)
                ASSERT_EQ(::mkfifo(turns.constData(), 0666), 0);
            else
                ASSERT_EQ(::symlink("nowhere", turns.constData()), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0644), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(day).constData(), 0644), 0);
            take = [=] { return SharedFlockOn({ QFile::encodeName(log), QFile::encodeName(day) }); };
            break;
        }
        const ProcessHolds holder(c.holder, take);
        ASSERT_TRUE(holder.Holding());

        LogCapture told("granary.files");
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
        EXPECT_TRUE(FinishWaitingWrites(Bound)) << "writes were held for good";
        EXPECT_TRUE(all);

        QFile written(log);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        QByteArray expected;
        for (int i = 0; i < Lines; ++i)
            expected += QByteArray::number(i) + '\n';
        EXPECT_EQ(written.readAll(), expected);
        EXPECT_EQ(DayFileCount(day, EquipEventRecordSize), Records);
        const QString lines = told.Lines().join(QLatin1Char('\n'));
        EXPECT_FALSE(lines.contains(QStringLiteral("another station's turn"))) << qPrintable(lines);
        EXPECT_TRUE(lines.contains(QStringLiteral(".granary-turns"))) << "nothing said of the turn file";
        if (c.setup == Setup::LinkToAFileNobodyLocks) {
            // The file the link leads to is not written.
            EXPECT_EQ(QFile(QFile::decodeName(other)).size(), 0);
        }
    }
}

}  // namespace
}  // namespace granary::test
