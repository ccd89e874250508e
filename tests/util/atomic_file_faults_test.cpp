// The checked file writes against failures no real disk gives on demand: the
// test program puts its own versions of the system's file calls in front of
// the C library's. They pass every call on unchanged until a test switches
// them on, and then fail or watch only the calls on files of the test's own
// folder.
#include "util/atomic_file.h"

#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/temp_station.h"
#include "util/file_write_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace granary::test {
namespace {

enum class Call { Write, Pwrite, Ftruncate, Close, Fsync, Rename, OpenUnnamed, Count };

const char* CallName(Call call)
{
    static const char* const names[] = { "write", "pwrite", "ftruncate", "close", "fsync", "rename", "open unnamed" };
    return names[int(call)];
}

// What the interposed calls do while a test has them switched on.
struct Faults
{
    std::atomic<bool> on { false };
    std::string folder;
    std::array<int, size_t(Call::Count)> failFrom {};  // 1-based; 0: never
    std::array<int, size_t(Call::Count)> failCount {};
    std::array<int, size_t(Call::Count)> error {};
    std::array<int, size_t(Call::Count)> seen {};
    // Hears every watched call before it runs: the call and its file.
    std::function<void(Call, const std::string&)> watch;
};

Faults& State()
{
    static Faults faults;
    return faults;
}

// Calls made from inside the watch go through untouched.
thread_local bool inside = false;

std::string PathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

bool Watched(const std::string& path)
{
    const std::string& folder = State().folder;
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// 0 when the call goes on to the system, else the errno it fails with.
int Intercept(Call call, const std::string& path)
{
    Faults& f = State();
    if (!f.on.load() || inside || !Watched(path))
        return 0;
    inside = true;
    if (f.watch)
        f.watch(call, path);
    inside = false;
    const int n = ++f.seen[size_t(call)];
    const int from = f.failFrom[size_t(call)];
    return from > 0 && n >= from && n - from < f.failCount[size_t(call)] ? f.error[size_t(call)] : 0;
}

int InterceptFd(Call call, int fd)
{
    return State().on.load() && !inside ? Intercept(call, PathOf(fd)) : 0;
}

template <typename F>
F Real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Switches the faults on for the test's folder while it lives.
class SystemCallFaults
{
public:
    explicit SystemCallFaults(const QString& folder)
    {
        Faults& f = State();
        f.folder = QFile::encodeName(QFileInfo(folder).canonicalFilePath()).toStdString();
        f.failFrom.fill(0);
        f.seen.fill(0);
        f.watch = nullptr;
        f.on = true;
    }
    ~SystemCallFaults()
    {
        State().on = false;
        State().watch = nullptr;
    }
    SystemCallFaults(const SystemCallFaults&) = delete;
    SystemCallFaults& operator=(const SystemCallFaults&) = delete;

    // The `from`-th call of the kind and `count` calls in all from it on fail
    // with `error`.
    void Fail(Call call, int from, int error, int count = 1 << 30)
    {
        State().failFrom[size_t(call)] = from;
        State().failCount[size_t(call)] = count;
        State().error[size_t(call)] = error;
    }
    void Watch(std::function<void(Call, const std::string&)> watch) { State().watch = std::move(watch); }
};

}  // namespace
}  // namespace granary::test

using granary::test::Call;
using granary::test::Intercept;
using granary::test::InterceptFd;
using granary::test::Real;

extern "C" {

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (const int error = InterceptFd(Call::Write, fd)) {
        errno = error;
        return -1;
    }
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (const int error = InterceptFd(Call::Pwrite, fd)) {
        errno = error;
        return -1;
    }
    return real(fd, data, size, offset);
}

int ftruncate(int fd, off_t size)
{
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    if (const int error = InterceptFd(Call::Ftruncate, fd)) {
        errno = error;
        return -1;
    }
    return real(fd, size);
}

// A close that fails has closed the descriptor all the same, as Linux does.
// A descriptor that only looked a file up (O_PATH) wrote nothing, and its
// close has nothing to tell: it is neither failed nor counted.
int close(int fd)
{
    static const auto real = Real<int (*)(int)>("close");
    const int flags = ::fcntl(fd, F_GETFL);
    const int error = flags >= 0 && (flags & O_PATH) != 0 ? 0 : InterceptFd(Call::Close, fd);
    const int result = real(fd);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return result;
}

int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    if (const int error = InterceptFd(Call::Fsync, fd)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    if (const int error = InterceptFd(Call::Fsync, fd)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

int rename(const char* from, const char* to)
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    if (const int error = Intercept(Call::Rename, to)) {
        errno = error;
        return -1;
    }
    return real(from, to);
}

int open(const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        if (const int error = Intercept(Call::OpenUnnamed, path)) {
            errno = error;
            return -1;
        }
    }
    return real(path, flags, mode);
}

}  // extern "C"

namespace granary {
namespace {

using test::FileSizeLimit;
using test::LogCapture;
using test::SystemCallFaults;
using test::TempStation;

const QByteArray Old(50, 'a');

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct TakeBackCase
{
    const char* name;
    bool append;
    std::vector<FilePart> parts;  // the bytes of an append in the first
    bool sizeLimit;               // a full disk stops the write past 64 bytes
    std::vector<std::tuple<Call, int, int, int>> faults;  // call, from, error, count
    bool putBack;
};

// When a write fails, its take-back may fail too. The file is then reported
// damaged, not kept; a take-back whose steps go through leaves the file byte
// for byte, also when only the close found the failure.
TEST(AtomicFileFaults, ATakeBackThatFailsIsReportedAsDamage)
{
    const QByteArray cc("cc");
    const std::vector<TakeBackCase> cases = {
        { "in place, the bytes written over cannot be restored", false, { { 0, cc }, { 48, QByteArray(30, 'd') } },
            true, { { Call::Pwrite, 3, EIO, 9 } }, false },
        { "in place, the file cannot be cut back", false, { { 0, cc }, { 48, QByteArray(30, 'd') } }, true,
            { { Call::Ftruncate, 1, EIO, 9 } }, false },
        { "append, the file cannot be cut back", true, { { 0, QByteArray(30, 'b') } }, true,
            { { Call::Ftruncate, 1, EIO, 9 } }, false },
        { "in place, the close fails", false, { { 0, cc }, { 60, "z" } }, false, { { Call::Close, 1, EIO, 1 } }, true },
        { "in place, the close fails and the restore too", false, { { 0, cc }, { 60, "z" } }, false,
            { { Call::Close, 1, EIO, 1 }, { Call::Pwrite, 3, EIO, 9 } }, false },
        { "append, the close fails", true, { { 0, "xyz\r\n" } }, false, { { Call::Close, 1, EIO, 1 } }, true },
        { "append, the close fails and the cut-back too", true, { { 0, "xyz\r\n" } }, false,
            { { Call::Close, 1, EIO, 1 }, { Call::Ftruncate, 1, EIO, 9 } }, false },
    };
    for (const TakeBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation dir;
        const QString path = dir.FilePath(QStringLiteral("f"));
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("f"), Old));
        FileWriteNotices notices;
        QStringList failureLine;
        notices.showFailure = [&](const QString& text) { failureLine << text; };
        ScopedFileWriteReport installed(notices);
        LogCapture log("granary.files");
        {
            std::unique_ptr<FileSizeLimit> full;
            if (c.sizeLimit) {
                full = std::make_unique<FileSizeLimit>(64);
                ASSERT_TRUE(full->Active());
            }
            SystemCallFaults faults(dir.Path());
            for (const auto& [call, from, error, count] : c.faults)
                faults.Fail(call, from, error, count);
            EXPECT_FALSE(c.append ? AppendToFile(path, c.parts.front().bytes) : WriteFileParts(path, c.parts));
        }
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("f")) == Old, c.putBack);
        ASSERT_EQ(log.Lines().size(), 1);
        const QString ending = c.putBack ? QStringLiteral("; it keeps what it held")
                                         : QStringLiteral("; it could not be put back and is damaged");
        EXPECT_TRUE(log.Lines().front().startsWith(path + QStringLiteral(": not written (")));
        EXPECT_TRUE(log.Lines().front().endsWith(ending)) << log.Lines().front().toStdString();
        EXPECT_EQ(failureLine, QStringList { FileWriteFailedText(path) });
    }
}

// A file told as kept and then left damaged is told again, in the words of the
// damage; further failures of it say nothing more.
TEST(AtomicFileFaults, DamageAfterAKeptFailureIsToldOnce)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("f"));
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("f"), Old));
    FileWriteNotices notices;
    ScopedFileWriteReport installed(notices);
    LogCapture log("granary.files");
    FileSizeLimit full(64);
    ASSERT_TRUE(full.Active());
    EXPECT_FALSE(AppendToFile(path, QByteArray(30, 'b')));
    {
        SystemCallFaults faults(dir.Path());
        faults.Fail(Call::Ftruncate, 1, EIO);
        EXPECT_FALSE(AppendToFile(path, QByteArray(30, 'b')));
        EXPECT_FALSE(AppendToFile(path, QByteArray(30, 'b')));
    }
    ASSERT_EQ(log.Lines().size(), 2);
    EXPECT_TRUE(log.Lines().at(0).endsWith(QStringLiteral("it keeps what it held")));
    EXPECT_TRUE(log.Lines().at(1).endsWith(QStringLiteral("it could not be put back and is damaged")));
}

// What a replacement asks of the system, in order: the folder that holds the
// new name (the real file's, reached through a link from another folder) is
// flushed after the rename, so the replacement outlives a power cut.
TEST(AtomicFileFaults, AReplacementFlushesTheFolderOfTheFileAfterTheRename)
{
    TempStation dir;
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("shared/status.xml"), "old"));
    const QString link = dir.FilePath(QStringLiteral("status.xml"));
    ASSERT_TRUE(QFile::link(dir.FilePath(QStringLiteral("shared/status.xml")), link));
    const std::string shared = QFile::encodeName(QFileInfo(dir.FilePath(QStringLiteral("shared"))).canonicalFilePath()).toStdString();
    const std::string real = shared + "/status.xml";
    std::vector<std::string> calls;
    {
        SystemCallFaults faults(dir.Path());
        faults.Watch([&](Call call, const std::string& path) {
            if (call == Call::Rename || call == Call::Fsync)
                calls.push_back(std::string(test::CallName(call)) + " " + path);
        });
        ASSERT_TRUE(ReplaceFileAtomically(link, "new"));
    }
    const auto renamed = std::find(calls.begin(), calls.end(), "rename " + real);
    ASSERT_NE(renamed, calls.end()) << testing::PrintToString(calls);
    EXPECT_NE(std::find(renamed, calls.end(), "fsync " + shared), calls.end()) << testing::PrintToString(calls);
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("shared/status.xml")), QByteArray("new"));

    // A folder that cannot be flushed fails the replacement, as any step does,
    // and is told for what it leaves: the new contents, not yet safe.
    FileWriteNotices notices;
    ScopedFileWriteReport installed(notices);
    LogCapture log("granary.files");
    {
        SystemCallFaults faults(dir.Path());
        faults.Watch([&](Call call, const std::string& path) {
            if (call == Call::Fsync && path == shared)
                faults.Fail(Call::Fsync, test::State().seen[size_t(Call::Fsync)] + 1, EIO, 1);
        });
        EXPECT_FALSE(ReplaceFileAtomically(link, "newer"));
    }
    EXPECT_TRUE(notices.Failing(link));
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("shared/status.xml")), QByteArray("newer"));
    EXPECT_EQ(log.Lines(),
        QStringList { link
            + QStringLiteral(": not written (the folder was not flushed: %1); it holds the new contents, but a power "
                             "cut may still bring the old ones back")
                  .arg(QString::fromLocal8Bit(std::strerror(EIO))) });
}

// Runs `write` with the test folder's calls watched: the writes, flushes and
// renames it asks for, each as "<call> <file>", in order. A flush of
// `failing`, when given, fails with EIO.
std::vector<std::string> CallsOf(
    const QString& folder, const std::function<void()>& write, const std::string& failing = {})
{
    std::vector<std::string> calls;
    SystemCallFaults faults(folder);
    faults.Watch([&](Call call, const std::string& path) {
        if (call == Call::Fsync || call == Call::Write || call == Call::Pwrite || call == Call::Rename)
            calls.push_back(std::string(test::CallName(call)) + " " + path);
        if (call == Call::Fsync && path == failing)
            faults.Fail(Call::Fsync, test::State().seen[size_t(Call::Fsync)] + 1, EIO, 1);
    });
    write();
    return calls;
}

// A replacement whose bytes the file already holds writes nothing, but those
// bytes may not be on the disk yet: the replacement before it could not flush
// the folder, or a change in place put them there unflushed. The file and its
// folder are flushed before the replacement counts as done, and a flush that
// fails there fails it, in the words of a file that holds unflushed bytes.
TEST(AtomicFileFaults, AReplacementWithBytesTheFileHoldsFlushesTheFileAndTheFolder)
{
    for (const bool inPlace : { false, true }) {
        SCOPED_TRACE(inPlace ? "after a change in place" : "after a replacement whose folder flush failed");
        TempStation dir;
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("TimeWorkDevice.xml"), "old"));
        const QString path = dir.FilePath(QStringLiteral("TimeWorkDevice.xml"));
        const std::string folder = QFile::encodeName(QFileInfo(dir.Path()).canonicalFilePath()).toStdString();
        const std::string file = folder + "/TimeWorkDevice.xml";
        FileWriteNotices notices;
        ScopedFileWriteReport installed(notices);
        if (inPlace)
            EXPECT_TRUE(WriteFileParts(path, { { 0, "new" } }));
        else
            CallsOf(dir.Path(), [&] { EXPECT_FALSE(ReplaceFileAtomically(path, "new")); }, folder);
        ASSERT_EQ(dir.ReadBytes(QStringLiteral("TimeWorkDevice.xml")), QByteArray("new"));
        EXPECT_EQ(notices.Failing(path), !inPlace);

        bool done = false;
        EXPECT_EQ(CallsOf(dir.Path(), [&] { done = ReplaceFileAtomically(path, "new"); }),
            (std::vector<std::string> { "fsync " + file, "fsync " + folder }));
        EXPECT_TRUE(done);
        EXPECT_FALSE(notices.Failing(path));

        // Either flush failing fails the call; the file keeps the bytes.
        for (const std::string& failing : { file, folder }) {
            SCOPED_TRACE(failing);
            FileWriteNotices told;
            ScopedFileWriteReport heard(told);
            LogCapture log("granary.files");
            CallsOf(dir.Path(), [&] { EXPECT_FALSE(ReplaceFileAtomically(path, "new")); }, failing);
            EXPECT_TRUE(told.Failing(path));
            ASSERT_EQ(log.Lines().size(), 1);
            EXPECT_TRUE(log.Lines().front().endsWith(
                QStringLiteral("; it holds the new contents, but a power cut may still bring the old ones back")))
                << log.Lines().front().toStdString();
            EXPECT_EQ(dir.ReadBytes(QStringLiteral("TimeWorkDevice.xml")), QByteArray("new"));
        }
    }
}

// A change in place whose parts the file already holds writes nothing and
// counts as written; of parts it holds and parts it does not, only the new
// ones are written.
TEST(AtomicFileFaults, AChangeInPlaceWritesOnlyThePartsTheFileDoesNotHold)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("demo.pln11"));
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("demo.pln11"), "2;record 1;record 2;"));
    const std::string file = QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString();
    FileWriteNotices notices;
    ScopedFileWriteReport installed(notices);
    {
        SystemCallFaults faults(dir.Path());
        faults.Fail(Call::Pwrite, 1, EIO, 1);
        EXPECT_FALSE(WriteFileParts(path, { { 0, "9" } }));
    }
    ASSERT_TRUE(notices.Failing(path));

    EXPECT_EQ(CallsOf(dir.Path(), [&] { EXPECT_TRUE(WriteFileParts(path, { { 11, "record 2;" }, { 0, "2" } })); }),
        std::vector<std::string> {});
    EXPECT_FALSE(notices.Failing(path));
    EXPECT_EQ(CallsOf(dir.Path(), [&] { EXPECT_TRUE(WriteFileParts(path, { { 0, "3" }, { 11, "record 2;" } })); }),
        std::vector<std::string> { "pwrite " + file });
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("demo.pln11")), QByteArray("3;record 1;record 2;"));
}

// The new file has no name while it is written and flushed, the longest part
// of a replacement: a process killed then leaves nothing beside the target.
// Where the file system refuses such a file, a named one does the work and
// does not stay either.
TEST(AtomicFileFaults, AReplacementsNewFileHasNoNameUntilItIsComplete)
{
    for (const bool refused : { false, true }) {
        SCOPED_TRACE(refused ? "no unnamed files" : "unnamed file");
        TempStation dir;
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("HistStatus.dt"), QByteArray(1000, 'o')));
        const QString path = dir.FilePath(QStringLiteral("HistStatus.dt"));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const QFile::Permissions before = QFile::permissions(path);
        QStringList seenWhileFlushed;
        {
            SystemCallFaults faults(dir.Path());
            if (refused)
                faults.Fail(Call::OpenUnnamed, 1, EOPNOTSUPP);
            faults.Watch([&](Call call, const std::string& file) {
                if (call == Call::Fsync && file != test::State().folder)
                    seenWhileFlushed = Entries(dir.Path());
            });
            ASSERT_TRUE(ReplaceFileAtomically(path, QByteArray(1000, 'n')));
        }
        if (!refused)
            EXPECT_EQ(seenWhileFlushed, QStringList { QStringLiteral("HistStatus.dt") });
        else
            EXPECT_EQ(seenWhileFlushed.size(), 2);
        EXPECT_EQ(Entries(dir.Path()), QStringList { QStringLiteral("HistStatus.dt") });
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("HistStatus.dt")), QByteArray(1000, 'n'));
        EXPECT_EQ(QFile::permissions(path), before);
    }
}

}  // namespace
}  // namespace granary
