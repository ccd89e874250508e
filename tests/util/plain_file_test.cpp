// The station opens the files of its folders only as plain files: a file
// server's lease on one is asked to be given up, a read waits for that as
// any open does, and a line waits for a later try, in order, rather than
// holding the station; a named pipe standing at a file's name is never
// opened, so it can neither hold the station nor take its lines, with /proc
// or without.
#include "util/atomic_file.h"

#include "support/other_processes.h"
#include "support/temp_station.h"
#include "util/file_write_report.h"
#include "util/text_lines.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary {
namespace {

using test::InProcesses;
using test::TempStation;

// However busy the machine, an open that nothing holds ends well within
// this; one held by a pipe never does.
constexpr std::chrono::seconds Bound(60);

// A lease of `type` on `path`, as a file server takes it for its client
// (Samba's oplocks, an NFS server's delegation): a process of its own takes
// it and gives it up `givesUpAfter` after the system tells it, by the
// lease's signal, that another program opens the file; never, as a server
// whose client no longer answers, when none is given (the system then ends
// the lease at its own bound, far beyond a test's wait).
class LeaseHolder
{
public:
    LeaseHolder(const QString& path, int type,
        std::optional<std::chrono::milliseconds> givesUpAfter = std::chrono::milliseconds(100))
    {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            // Taken from the queue below, never by the default action.
            sigset_t io;
            sigemptyset(&io);
            sigaddset(&io, SIGIO);
            ::sigprocmask(SIG_BLOCK, &io, nullptr);
            const int fd = ::open(name.constData(), (type == F_RDLCK ? O_RDONLY : O_RDWR) | O_CLOEXEC);
            const char told = fd >= 0 && ::fcntl(fd, F_SETLEASE, type) == 0 ? 'r' : 'x';
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &told, 1);
            if (told != 'r')
                ::_exit(2);
            const struct timespec bound = { 3 * Bound.count(), 0 };
            const int heard = ::sigtimedwait(&io, nullptr, &bound);
            if (!givesUpAfter)
                ::pause();
            // The moment a server takes to hear its client give the file up.
            const struct timespec moment = { 0, long(givesUpAfter->count()) * 1000 * 1000 };
            ::nanosleep(&moment, nullptr);
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            ::_exit(heard == SIGIO ? 0 : 1);
        }
        ::close(ready[1]);
        struct pollfd r = { ready[0], POLLIN, 0 };
        char told = 0;
        held_ = child_ > 0 && ::poll(&r, 1, int(Bound.count() * 1000)) > 0 && ::read(ready[0], &told, 1) == 1
            && told == 'r';
        ::close(ready[0]);
    }

    ~LeaseHolder()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;

    bool Held() const { return held_; }

    // Waits for the holder's end: true when it heard its lease broken.
    bool HeardTheBreak()
    {
        int status = 0;
        const bool ended = child_ > 0 && ::waitpid(child_, &status, 0) == child_;
        child_ = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t child_ = -1;
    bool held_ = false;
};

TEST(PlainFile, AReadWaitsForAFileServersLease)
{
    const QByteArray old = "01.02.2024 10:00:00 before\r\n";
    TempStation dir;
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("day.log"), old));
    const QString path = dir.FilePath(QStringLiteral("day.log"));
    LeaseHolder lease(path, F_WRLCK);
    if (!lease.Held())
        GTEST_SKIP() << "the system gives this process no lease here";
    const std::optional<bool> read = InProcesses(
        1,
        [&](int) {
            std::optional<TextLines> lines = TextLines::Open(path);
            return lines && lines->Read() == QStringLiteral("01.02.2024 10:00:00 before") && lines->AtEnd();
        },
        Bound);
    ASSERT_TRUE(read.has_value()) << "the read was held past the lease";
    EXPECT_TRUE(*read);
    EXPECT_TRUE(lease.HeardTheBreak()) << "the lease was not broken: nothing waited for it";
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("day.log")), old);
}

// A file server holds a read lease on a log for its client: the station's
// lines are not written while it holds it, and the station does not wait for
// it either. They wait, in order, behind each other; once the lease is given
// up they land in that order. A lease never given up (a client that no
// longer answers) keeps them out until the program ends, which tells them
// lost and leaves the file as it was.
TEST(PlainFile, LinesWaitInOrderForAFileServersLeaseWithoutHoldingTheStation)
{
    const QByteArray old = "01.02.2024 10:00:00 before\r\n";
    const struct
    {
        const char* name;
        std::optional<std::chrono::milliseconds> givesUpAfter;
    } cases[] = {
        { "a lease given up 0.3 s after the break is asked", std::chrono::milliseconds(300) },
        { "a lease never given up", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation dir;
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("day.log"), old));
        const QString path = dir.FilePath(QStringLiteral("day.log"));
        LeaseHolder lease(path, F_RDLCK, c.givesUpAfter);
        if (!lease.Held())
            GTEST_SKIP() << "the system gives this process no lease here";
        const std::optional<bool> done = InProcesses(
            1,
            [&](int) {
                struct Told : FileWriteReport
                {
                    void WriteFailed(const QString&, const QString&) override { failed += 1; }
                    void WriteDamaged(const QString&, const QString&) override { failed += 1; }
                    void WriteLost(const QString& file, const QString&) override { lost << file; }
                    void Written(const QString&) override { }
                    int failed = 0;
                    QStringList lost;
                } report;
                ScopedFileWriteReport installed(report);
                bool kept = true;
                for (int i = 1; i <= 3; ++i)
                    kept = AppendToFile(path, "line " + QByteArray::number(i) + "\r\n") && kept;
                // The station's end: a short wait, then what still waits is told.
                const bool finished = FinishWaitingWrites(c.givesUpAfter ? Bound : std::chrono::milliseconds(300));
                const bool told = c.givesUpAfter ? report.lost.isEmpty() : report.lost == QStringList { path };
                return kept && finished == bool(c.givesUpAfter) && told && report.failed == 0;
            },
            Bound);
        ASSERT_TRUE(done.has_value()) << "the station was held by the lease";
        EXPECT_TRUE(*done) << "the lines were not kept, or not told as lost";
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("day.log")),
            c.givesUpAfter ? old + "line 1\r\nline 2\r\nline 3\r\n" : old);
    }
}

// Leaves the process without /proc, as a system without it mounts none: a
// mount namespace of its own, /proc taken out of it. False when the process
// may not.
bool WithoutProc()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::umount2("/proc", MNT_DETACH) == 0 && ::access("/proc/self/fd", F_OK) != 0;
}

// Each way the station opens a file, tried on what stands at `path`: true
// for each that went through.
struct Opens
{
    bool read = false;
    bool append = false;
    bool parts = false;
    bool replace = false;
};

Opens OpenEachWay(const QString& path)
{
    Opens done;
    done.read = TextLines::Open(path).has_value();
    done.append = AppendToFile(path, "line\r\n");
    done.parts = WriteFileParts(path, { { 0, "part" } });
    done.replace = ReplaceFileAtomically(path, "whole\r\n");
    return done;
}

TEST(PlainFile, APipeAtAFilesNameIsNeverOpenedAndStaysAsItIs)
{
    for (const bool proc : { true, false }) {
        SCOPED_TRACE(proc ? "with /proc" : "without /proc");
        if (!proc) {
            const std::optional<bool> may = InProcesses(1, [](int) { return WithoutProc(); }, Bound);
            if (!may.value_or(false))
                GTEST_SKIP() << "this process may not leave /proc out of its mount namespace";
        }
        // Nobody at its other end, or another program holding both ends
        // open (a reader ready, a writer that never writes).
        for (const bool used : { false, true }) {
            SCOPED_TRACE(used ? "a pipe another program holds open" : "a pipe nobody uses");
            TempStation dir;
            const QString path = dir.FilePath(QStringLiteral("day.log"));
            const QByteArray name = QFile::encodeName(path);
            ASSERT_EQ(::mkfifo(name.constData(), 0666), 0);
            const int other = used ? ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
            ASSERT_EQ(other >= 0, used);
            const std::optional<bool> refused = InProcesses(
                1,
                [&](int) {
                    if (!proc && !WithoutProc())
                        return false;
                    const Opens done = OpenEachWay(path);
                    return !done.append && !done.parts && !done.replace && !done.read;
                },
                Bound);
            ASSERT_TRUE(refused.has_value()) << "an open was held by the pipe";
            EXPECT_TRUE(*refused) << "an open of the pipe was taken as done";
            struct stat st = {};
            EXPECT_TRUE(::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe was replaced";
            if (used) {
                char got = 0;
                EXPECT_LT(::read(other, &got, 1), 0) << "bytes went into the pipe";
                ::close(other);
            }
        }
        // What must stay: a plain file, reached through a link as ever, is
        // opened each way.
        TempStation dir;
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("data/day.log"), "before\r\n"));
        ASSERT_TRUE(QFile::link(dir.FilePath(QStringLiteral("data/day.log")), dir.FilePath(QStringLiteral("day.log"))));
        const std::optional<bool> opened = InProcesses(
            1,
            [&](int) {
                if (!proc && !WithoutProc())
                    return false;
                const Opens done = OpenEachWay(dir.FilePath(QStringLiteral("day.log")));
                return done.append && done.parts && done.replace && done.read;
            },
            Bound);
        ASSERT_TRUE(opened.has_value());
        EXPECT_TRUE(*opened);
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("data/day.log")), "whole\r\n");
    }
}

}  // namespace
}  // namespace granary
