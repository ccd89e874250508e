// Appends against what another program leaves at a file: a lock it holds on
// the file (a reader, a file share's client, a backup) does not keep an
// append waiting, and the line lands all the same; a pipe with nobody at its other
// end fails the append rather than holding the station.
#include "util/atomic_file.h"

#include "support/file_size_limit.h"
#include "support/other_processes.h"
#include "support/temp_station.h"
#include "util/file_write_report.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace granary {
namespace {

using test::ForeignLock;
using test::InProcesses;
using test::TempStation;

// However busy the machine, a write that does not wait for the lock's holder
// ends well within this; one that waits for it never does.
constexpr std::chrono::seconds Bound(60);

const struct LockKind
{
    const char* name;
    int command;
    short type;
} LockKinds[] = {
    { "a read lock of the process (a backup, an office program)", F_SETLK, F_RDLCK },
    { "a read lock of an open file (a file share's client)", F_OFD_SETLK, F_RDLCK },
    { "a write lock of an open file", F_OFD_SETLK, F_WRLCK },
};

// The lock is held all the while the other process appends: a station that
// waited for it to go would not end before the bound.
TEST(AppendLock, AnotherProgramsLockDelaysAnAppendOnlyBriefly)
{
    for (const LockKind& kind : LockKinds) {
        SCOPED_TRACE(kind.name);
        TempStation dir;
        const QString path = dir.FilePath(QStringLiteral("day.log"));
        const QByteArray old = "01.02.2024 10:00:00 before\r\n";
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("day.log"), old));
        const ForeignLock lock(path, kind.command, kind.type);
        ASSERT_TRUE(lock.Held());
        // Many appends, as a busy tick makes: none waits for the lock for good.
        const std::optional<bool> appended = InProcesses(
            1,
            [&](int) {
                bool ok = true;
                for (int i = 0; i < 20; ++i)
                    ok = AppendToFile(path, "line " + QByteArray::number(i) + "\r\n") && ok;
                return ok;
            },
            Bound);
        ASSERT_TRUE(appended.has_value()) << "the appends waited for the other program's lock";
        EXPECT_TRUE(*appended);
        QByteArray expected = old;
        for (int i = 0; i < 20; ++i)
            expected += "line " + QByteArray::number(i) + "\r\n";
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("day.log")), expected);
    }
}

// An append that fails half way (a full disk) takes its bytes back during
// its turn on the file, which another program's lock does not keep it from,
// be it a read lock or the file's own flock lock (flock(1), a station of an
// earlier release): no other station appends then, and the file takes the
// next line. Where nothing went in, the file is as it was.
TEST(AppendLock, AnAppendFailedHalfWayIsTakenBackOnlyInItsTurn)
{
    const struct
    {
        const char* name;
        bool flocked;  // another program holds the file's flock lock too
    } cases[] = {
        { "another program's read lock", false },
        { "another program's read lock and flock lock", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation dir;
        const QString path = dir.FilePath(QStringLiteral("day.log"));
        const QByteArray old(50, 'a');
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("day.log"), old));
        const ForeignLock reader(path, F_OFD_SETLK, F_RDLCK);
        ASSERT_TRUE(reader.Held());
        const int station = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(station, 0);
        if (c.flocked) {
            ASSERT_EQ(::flock(station, LOCK_EX | LOCK_NB), 0);
        }
        struct Told : FileWriteReport
        {
            void WriteFailed(const QString&, const QString&) override { kept += 1; }
            void WriteDamaged(const QString&, const QString&) override { damaged += 1; }
            void Written(const QString&) override { }
            int kept = 0;
            int damaged = 0;
        };
        const std::optional<bool> told = InProcesses(
            1,
            [&](int) {
                Told report;
                ScopedFileWriteReport installed(report);
                test::FileSizeLimit full(64);
                if (!full.Active())
                    return false;
                // 14 of the 30 bytes fit below the limit.
                const bool half = AppendToFile(path, QByteArray(30, 'b'));
                const bool next = AppendToFile(path, QByteArray(5, 'c'));
                // The half append told as kept, and the next one written.
                return !half && next && report.damaged == 0 && report.kept == 1;
            },
            Bound);
        ::close(station);
        ASSERT_TRUE(told.has_value()) << "the append waited for the lock's holder to let go";
        EXPECT_TRUE(*told) << "the half append was not taken back";
        // The next line of 5 bytes fits where the half one was taken back.
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("day.log")), old + "ccccc");
    }
}

// A pipe where a log should be, with nobody reading it.
TEST(AppendLock, APipeWithNobodyAtItsOtherEndFailsTheAppend)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("day.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    const std::optional<bool> appended = InProcesses(
        1, [&](int) { return AppendToFile(path, "line\r\n"); }, Bound);
    ASSERT_TRUE(appended.has_value()) << "the append waited for a reader of the pipe";
    EXPECT_FALSE(*appended);
}

}  // namespace
}  // namespace granary
