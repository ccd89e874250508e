#include "util/atomic_file.h"

#include "util/file_write_report.h"
#include "util/station_turns.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace granary {

namespace {

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool Failed(const QString& path, const QString& reason, QString* reasonOut = nullptr)
{
    if (reasonOut != nullptr)
        *reasonOut = reason;
    ReportWriteFailed(path, reason);
    return false;
}

// A failed write whose take-back failed too: the file holds part of the new
// bytes.
bool Damaged(const QString& path, const QString& reason, QString* reasonOut = nullptr)
{
    if (reasonOut != nullptr)
        *reasonOut = reason;
    ReportWriteDamaged(path, reason);
    return false;
}

// The file holds the new bytes, but they or its name may not be on the disk
// yet.
bool NotFlushed(const QString& path, const QString& reason)
{
    ReportWriteNotFlushed(path, reason);
    return false;
}

bool Done(const QString& path)
{
    ReportWritten(path);
    return true;
}

// Moves `size` bytes by `step`, which writes or reads what is left from
// `done` on and returns the count the system moved, until all are moved;
// false with errno set when the system moves none. `moved`, when given,
// receives the count moved either way.
template <typename Step>
bool MoveAll(qint64 size, Step step, qint64* moved = nullptr)
{
    qint64 done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            ok = false;
            break;
        }
        done += n;
    }
    if (moved != nullptr)
        *moved = done;
    return ok;
}

// Writes all of `bytes` at `offset`, or at the file position (the end, for a
// file opened to append) when `offset` is negative; false with errno set when
// the system takes fewer. `written` receives the count it took.
bool WriteAll(int fd, const QByteArray& bytes, qint64 offset, qint64* written = nullptr)
{
    return MoveAll(
        bytes.size(),
        [&](qint64 done) {
            const char* at = bytes.constData() + done;
            const size_t left = size_t(bytes.size() - done);
            return offset < 0 ? ::write(fd, at, left) : ::pwrite(fd, at, left, off_t(offset + done));
        },
        written);
}

bool ReadAll(int fd, char* data, qint64 size, qint64 offset)
{
    return MoveAll(size, [&](qint64 done) { return ::pread(fd, data + done, size_t(size - done), off_t(offset + done)); });
}

// close() may report what the writes before it could not: a failure there is
// a failed write. On Linux the descriptor is gone after EINTR as well.
bool CloseChecked(int fd)
{
    return ::close(fd) == 0 || errno == EINTR;
}

bool CutBack(int fd, qint64 size)
{
    while (::ftruncate(fd, off_t(size)) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool Flush(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// ---- Opening a plain file ----

// 0 for a plain file, else what an open of it answers here: EISDIR for a
// folder, ENXIO for anything else (a named pipe, a device, a socket), as the
// system answers for a pipe that nobody reads.
int NotPlain(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
}

// Opens the plain file `name` with `flags` (never O_CREAT), following
// symbolic links; -1 with errno set. The name is first only looked up (O_PATH
// opens nothing, waits for nothing and breaks no lease), and what it leads to
// is opened only when that is a plain file, through the descriptor of the
// look-up, so that nothing put at the name meanwhile is opened instead. That
// open does not wait for another program's lease (a file server's oplock or
// delegation): it fails with EWOULDBLOCK and asks the holder to give the
// lease up, so that a later open finds the file free. A named pipe, a device
// or a socket is never opened: it fails at once, and no pipe or device can
// hold the station.
int OpenPlain(const QByteArray& name, int flags)
{
    int looked = -1;
    do
        looked = ::open(name.constData(), O_PATH | O_CLOEXEC);
    while (looked < 0 && errno == EINTR);
    if (looked < 0)
        return -1;
    struct stat st = {};
    int error = ::fstat(looked, &st) == 0 ? NotPlain(st) : errno;
    int fd = -1;
    if (error == 0) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(looked);
        do
            fd = ::open(self.constData(), flags | O_NONBLOCK | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        error = fd < 0 ? errno : 0;
    }
    if (fd < 0 && error == ENOENT) {
        // No /proc: the name is opened again, and kept only when it still
        // leads to a plain file.
        do
            fd = ::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        error = fd < 0 ? errno : ::fstat(fd, &st) == 0 ? NotPlain(st) : errno;
    }
    if (fd >= 0 && error == 0 && ::fcntl(fd, F_SETFL, flags & ~O_ACCMODE) != 0)
        error = errno;
    if (fd >= 0 && error != 0) {
        ::close(fd);
        fd = -1;
    }
    ::close(looked);
    errno = error;
    return fd;
}

// The same, looking again while a lease holds the file, up to the short
// bound (once while the waiting writes are tried again); then -1 with errno
// EWOULDBLOCK.
int OpenPlainWaiting(const QByteArray& name, int flags)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (;;) {
        const int fd = OpenPlain(name, flags);
        if (fd >= 0 || errno != EWOULDBLOCK)
            return fd;
        const Clock::duration waited = Clock::now() - start;
        if (TryingWaitingWrites() || waited >= FileWaitBound) {
            TellHeldBy("a file server's lease on it");
            errno = EWOULDBLOCK;
            return -1;
        }
        PauseBetweenLooks(waited);
    }
}

// ---- Whole replacement ----

// The file `path` leads to through any chain of symbolic links, each taken
// relative to its own folder; empty when the chain does not end.
QString RealFile(const QString& path)
{
    QFileInfo at(path);
    // The system's own bound on a chain of links.
    for (int hop = 0; hop < 40; ++hop) {
        if (!at.isSymLink())
            return at.absoluteFilePath();
        at = QFileInfo(at.symLinkTarget());
    }
    return QString();
}

// True when `fd` holds exactly `bytes` from its start. Compared a piece at a
// time: a buffer as large as the file would cost more in fresh pages than the
// reading itself.
bool Holds(int fd, const QByteArray& bytes)
{
    char held[16384];
    bool same = true;
    for (qint64 at = 0; same && at < bytes.size();) {
        const qint64 piece = std::min<qint64>(qint64(sizeof held), bytes.size() - at);
        same = ReadAll(fd, held, piece, at) && std::memcmp(held, bytes.constData() + at, size_t(piece)) == 0;
        at += piece;
    }
    return same;
}

// Flushes the folder, so that the name a rename gave in it outlives a power
// cut. A file system that cannot flush a folder (EINVAL) keeps its names by
// its own means.
bool FlushFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = Flush(fd) || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// A file that already holds exactly `bytes` is not written again: reading it
// costs less than writing it, and a full disk does not stop it. It is still
// flushed, and its folder too, before the write counts as done: an earlier
// write of those bytes (a replacement whose folder flush failed, a change in
// place) may not be on the disk yet. Nothing when the file holds other bytes.
std::optional<bool> KeepHeld(const QString& path, const QByteArray& name, const QByteArray& folder,
    const struct stat& st, const QByteArray& bytes)
{
    if (st.st_size != bytes.size())
        return std::nullopt;
    const int fd = OpenPlainWaiting(name, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    if (!Holds(fd, bytes)) {
        ::close(fd);
        return std::nullopt;
    }
    const bool flushed = Flush(fd);
    const int error = errno;
    ::close(fd);
    if (!flushed)
        return NotFlushed(path, QStringLiteral("the file was not flushed: ") + ErrorText(error));
    if (!FlushFolder(folder))
        return NotFlushed(path, QStringLiteral("the folder was not flushed: ") + ErrorText(errno));
    return Done(path);
}

// What the new file takes over from the file it replaces.
struct Kept
{
    bool exists = false;
    struct stat st = {};
};

// Writes the bytes into `fd`, gives it the old file's owner, group and
// permissions, and flushes it.
bool FillNew(int fd, const QByteArray& bytes, const Kept& old)
{
    if (old.exists) {
        // A process that may not give the file away keeps it as its own: the
        // bytes matter more than the owner. The owner goes first, as a change
        // of it clears the set-id bits.
        while (::fchown(fd, old.st.st_uid, old.st.st_gid) != 0 && errno == EINTR) { }
        if (::fchmod(fd, old.st.st_mode & 07777) != 0)
            return false;
    }
    return WriteAll(fd, bytes, -1) && Flush(fd);
}

QByteArray TemporaryName(const QString& folder, const QString& targetName)
{
    const QString suffix = QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
    return QFile::encodeName(folder + QLatin1Char('/') + targetName + QLatin1Char('.') + suffix);
}

// A new named temporary file in `folder` named after the target; -1 with
// errno set.
int MakeTemporary(const QString& folder, const QString& targetName, mode_t mode, QByteArray& tempName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = TemporaryName(folder, targetName);
        const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file `fd` a name in `folder`; 0, or the errno of the
// failure. Through /proc the link needs no privilege.
int Name(int fd, const QString& folder, const QString& targetName, QByteArray& tempName)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = TemporaryName(folder, targetName);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, tempName.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno == EEXIST)
            continue;
        const int error = errno;
        // Without /proc the link asks for a privilege the station may have.
        if (::linkat(fd, "", AT_FDCWD, tempName.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        tempName.clear();
        return error;
    }
    tempName.clear();
    return EEXIST;
}

bool Replace(const QString& path, const QByteArray& bytes, const QString& tempFolder)
{
    if (path.isEmpty())
        return Failed(path, QStringLiteral("no file name"));
    const QString real = RealFile(path);
    if (real.isEmpty())
        return Failed(path, ErrorText(ELOOP));
    const QFileInfo target(real);
    if (target.isDir())
        return Failed(path, QStringLiteral("a folder has that name"));
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());

    // A file that exists keeps its permissions, and one that may not be
    // written is not replaced behind its owner's back. What is not a plain
    // file (a named pipe, a device) is another program's, and stays.
    Kept old;
    old.exists = ::stat(targetName.constData(), &old.st) == 0;
    if (old.exists && NotPlain(old.st) != 0)
        return Failed(path, ErrorText(NotPlain(old.st)));
    if (old.exists && ::access(targetName.constData(), W_OK) != 0)
        return Failed(path, ErrorText(errno));
    const QByteArray targetFolder = QFile::encodeName(target.absolutePath());
    if (old.exists) {
        if (const std::optional<bool> kept = KeepHeld(path, targetName, targetFolder, old.st, bytes))
            return *kept;
    }
    // Made for the owner alone until it has the old file's permissions.
    const mode_t mode = old.exists ? S_IRUSR | S_IWUSR : 0666;
    const QString folder = tempFolder.isEmpty() ? target.absolutePath() : tempFolder;

    // A file without a name until it is complete: a process killed while it
    // writes leaves nothing behind.
    QByteArray tempName;
    int error = 0;
    bool written = false;
    const int unnamed = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (unnamed >= 0) {
        if (!FillNew(unnamed, bytes, old))
            error = errno;
        else
            written = Name(unnamed, folder, target.fileName(), tempName) == 0;
        if (!CloseChecked(unnamed) && error == 0) {
            error = errno;
            written = false;
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // Those three are how a file system, or an older system, refuses a
        // file without a name; anything else would stop a named one too.
        error = errno;
    }
    if (!written && error == 0) {
        // Written under a name where the file system cannot make a file
        // without one, or the system would not name it.
        const int fd = MakeTemporary(folder, target.fileName(), mode, tempName);
        if (fd < 0)
            return Failed(path, ErrorText(errno));
        if (!FillNew(fd, bytes, old))
            error = errno;
        if (!CloseChecked(fd) && error == 0)
            error = errno;
    }
    if (error == 0 && ::rename(tempName.constData(), targetName.constData()) != 0)
        error = errno;
    if (error != 0) {
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        return Failed(path, ErrorText(error));
    }
    if (!FlushFolder(targetFolder))
        return NotFlushed(path, QStringLiteral("the folder was not flushed: ") + ErrorText(errno));
    return Done(path);
}

// ---- Appends and changes in place ----

// Opens the plain file `name`, creating it when missing; two processes that
// make the file at once both get it, and `created` tells the one that made
// it.
int OpenOrCreate(const QByteArray& name, int flags, bool& created)
{
    created = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = OpenPlainWaiting(name, flags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            created = true;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Opens `name` with `flags`, creating it when missing, and takes the
// station's turn on it, which `locked` tells. A file that a failed write of
// another process removed while this one waited for the turn is opened anew.
// -1 with errno EWOULDBLOCK while the file is held for now (another
// station's turn, a file server's lease), the waiting writes told by what.
int OpenLocked(const QByteArray& name, int flags, bool& created, bool& locked, FileTurn& turn)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = OpenOrCreate(name, flags, created);
        if (fd < 0)
            return fd;
        const Locked how = TakeTurn(fd, name, turn);
        if (how == Locked::Busy) {
            ::close(fd);
            errno = EWOULDBLOCK;
            return -1;
        }
        locked = how == Locked::Yes && turn.Held();
        struct stat st = {};
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        if (st.st_nlink > 0)
            return fd;
        ::close(fd);
        turn.Release();
    }
    errno = ENOENT;
    return -1;
}

// Takes back the `written` bytes an append put in before `end`: cuts the file
// back to where they begin, or removes it when it was made for them and holds
// nothing else. False when that fails, or when bytes of another writer follow
// them, which must not go with them. Without the station's turn the file is
// left as it is: another station may append between the look at its length
// and the cut.
bool TakeBackAppend(int fd, const QByteArray& name, qint64 end, qint64 written, bool created, bool locked)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return false;
    if (written == 0)
        return !created || st.st_size != 0 || (locked && ::unlink(name.constData()) == 0);
    if (!locked || st.st_size != end)
        return false;
    const qint64 start = end - written;
    if (created && start == 0)
        return ::unlink(name.constData()) == 0;
    return CutBack(fd, start);
}

WriteTry Tried(bool ok)
{
    return ok ? WriteTry::Done : WriteTry::Failed;
}

WriteTry Append(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return Tried(Failed(path, QStringLiteral("no file name")));
    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    // The turn holds the appends of other processes of the station to the
    // file off while this one writes and, when it fails, takes its bytes
    // back: so the take-back never cuts off a line another station wrote
    // meanwhile. An append at the end lands whole without it.
    bool locked = false;
    FileTurn turn;
    const int fd = OpenLocked(name, O_WRONLY | O_APPEND, created, locked, turn);
    if (fd < 0 && errno == EWOULDBLOCK)
        return WriteTry::Busy;
    if (fd < 0)
        return Tried(Failed(path, ErrorText(errno)));
    qint64 written = 0;
    const bool ok = WriteAll(fd, bytes, -1, &written);
    const int error = errno;
    // Where the bytes ended: an append moves the position past them.
    const qint64 end = ::lseek(fd, 0, SEEK_CUR);
    if (!ok) {
        const bool putBack = end >= 0 && TakeBackAppend(fd, name, end, written, created, locked);
        if (!CloseChecked(fd) || !putBack)
            return Tried(Damaged(path, ErrorText(error)));
        return Tried(Failed(path, ErrorText(error)));
    }
    // Appends are not flushed to the disk one by one (a log line or an archive
    // record may come many times a scan); a file system that reports a lack
    // of room only when the file is closed is heard here, and the bytes are
    // taken back through a new descriptor.
    if (CloseChecked(fd))
        return Tried(Done(path));
    const int closeError = errno;
    const int again = OpenPlain(name, O_WRONLY);
    bool putBack = false;
    if (again >= 0) {
        // The turn is still held, and the take-back cuts only a file that
        // still ends where this append left it.
        putBack = TakeBackAppend(again, name, end, written, created, locked);
        putBack = CloseChecked(again) && putBack;
    }
    return Tried(putBack ? Failed(path, ErrorText(closeError)) : Damaged(path, ErrorText(closeError)));
}

// The bytes a part writes over, kept to be put back.
struct Overwritten
{
    qint64 offset = 0;
    QByteArray bytes;
};

// Restores the bytes written over, newest first, and cuts the file back to
// its old length; false when any of it fails. Rewriting bytes that were there
// takes no room the file lacks.
bool PutBack(int fd, const std::vector<Overwritten>& kept, qint64 oldSize)
{
    bool ok = true;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        ok = WriteAll(fd, it->bytes, it->offset) && ok;
    return CutBack(fd, oldSize) && ok;
}

WriteTry WriteParts(const QString& path, const std::vector<FilePart>& parts, QString* reason)
{
    if (path.isEmpty())
        return Tried(Failed(path, QStringLiteral("no file name"), reason));
    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    const int fd = OpenOrCreate(name, O_RDWR, created);
    if (fd < 0 && errno == EWOULDBLOCK)
        return WriteTry::Busy;
    if (fd < 0)
        return Tried(Failed(path, ErrorText(errno), reason));
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Tried(Failed(path, ErrorText(error), reason));
    }
    const qint64 oldSize = st.st_size;
    std::vector<Overwritten> kept;
    bool ok = true;
    int error = 0;
    for (const FilePart& part : parts) {
        if (part.offset < 0) {
            ok = false;
            error = EINVAL;
            break;
        }
        if (part.offset < oldSize && !part.bytes.isEmpty()) {
            Overwritten old { part.offset,
                QByteArray(qsizetype(std::min<qint64>(part.bytes.size(), oldSize - part.offset)), '\0') };
            if (!ReadAll(fd, old.bytes.data(), old.bytes.size(), part.offset)) {
                ok = false;
                error = errno;
                break;
            }
            // Bytes the file already holds are not written again, so a record
            // saved as it is leaves the file alone, as a replacement does.
            if (old.bytes == part.bytes)
                continue;
            kept.push_back(std::move(old));
        }
        if (!WriteAll(fd, part.bytes, part.offset)) {
            ok = false;
            error = errno;
            break;
        }
    }
    if (!ok) {
        bool putBack = created || PutBack(fd, kept, oldSize);
        putBack = CloseChecked(fd) && putBack;
        if (created)
            putBack = ::unlink(name.constData()) == 0;
        return Tried(putBack ? Failed(path, ErrorText(error), reason) : Damaged(path, ErrorText(error), reason));
    }
    // A file system that reports a lack of room only when the file is closed
    // is heard here; the file is then put back through a new descriptor.
    if (CloseChecked(fd))
        return Tried(Done(path));
    error = errno;
    bool putBack = false;
    if (created) {
        putBack = ::unlink(name.constData()) == 0;
    } else if (const int again = OpenPlain(name, O_RDWR); again >= 0) {
        putBack = PutBack(again, kept, oldSize);
        putBack = CloseChecked(again) && putBack;
    }
    return Tried(putBack ? Failed(path, ErrorText(error), reason) : Damaged(path, ErrorText(error), reason));
}

// The files whose turn a FileWriteLock of this thread holds: a write under
// a lock of the same file taken further up (the day archive holds it across
// the check of a file's count and the record's write) takes no second one,
// which would wait for the first in vain.
struct HeldTurn
{
    dev_t dev;
    ino_t ino;
    bool turn;  // a station's turn is held, not only the file open
};

std::vector<HeldTurn>& TurnsHeldHere()
{
    thread_local std::vector<HeldTurn> held;
    return held;
}

const HeldTurn* HeldHere(const struct stat& st)
{
    const std::vector<HeldTurn>& held = TurnsHeldHere();
    const auto found = std::find_if(
        held.begin(), held.end(), [&](const HeldTurn& h) { return h.dev == st.st_dev && h.ino == st.st_ino; });
    return found == held.end() ? nullptr : &*found;
}

}  // namespace

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes)
{
    return Replace(path, bytes, QString());
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, const QString& tempFolder)
{
    return Replace(path, bytes, tempFolder);
}

bool AppendToFile(const QString& path, const QByteArray& bytes)
{
    return WriteInOrder(path, [path, bytes] { return Append(path, bytes); });
}

WriteTry TryAppendToFile(const QString& path, const QByteArray& bytes)
{
    return Append(path, bytes);
}

bool WriteFileParts(const QString& path, const std::vector<FilePart>& parts, QString* reason)
{
    // The reason goes to the caller only while it waits for the answer.
    const auto now = std::make_shared<bool>(true);
    const bool ok = WriteInOrder(
        path, [path, parts, reason, now] { return WriteParts(path, parts, *now ? reason : nullptr); });
    *now = false;
    return ok;
}

WriteTry TryWriteFileParts(const QString& path, const std::vector<FilePart>& parts)
{
    return WriteParts(path, parts, nullptr);
}

namespace {

bool OpenRead(QFile& file, bool wait, bool* held)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    int fd = OpenPlainWaiting(name, O_RDONLY);
    if (held != nullptr)
        *held = fd < 0 && errno == EWOULDBLOCK;
    // A read waits for the lease's holder to give it up, as any program's
    // open does, within the system's bound (which ends every lease).
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    while (fd < 0 && errno == EWOULDBLOCK && wait && Clock::now() - start < std::chrono::minutes(5)) {
        PauseBetweenLooks(Clock::now() - start);
        fd = OpenPlain(name, O_RDONLY);
    }
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

}  // namespace

bool OpenPlainFile(QFile& file)
{
    return OpenRead(file, true, nullptr);
}

bool OpenPlainFileNow(QFile& file, bool& held)
{
    return OpenRead(file, false, &held);
}

FileWriteLock::FileWriteLock(const QString& path)
    : name_(QFile::encodeName(path))
    , turn_(std::make_unique<FileTurn>())
{
    if (path.isEmpty())
        return;
    // The turn on a file this thread holds already is the one held.
    struct stat st = {};
    if (::stat(name_.constData(), &st) == 0) {
        if (const HeldTurn* above = HeldHere(st)) {
            turnHeld_ = above->turn;
            return;
        }
    }
    fd_ = OpenLocked(name_, O_WRONLY, created_, held_, *turn_);
    busy_ = fd_ < 0 && errno == EWOULDBLOCK;
    held_ = fd_ >= 0 && held_;
    turnHeld_ = held_ && turn_->Held();
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        TurnsHeldHere().push_back({ dev_, ino_, turnHeld_ });
    }
}

FileWriteLock::~FileWriteLock()
{
    if (fd_ < 0)
        return;
    std::vector<HeldTurn>& held = TurnsHeldHere();
    const auto mine = std::find_if(
        held.rbegin(), held.rend(), [&](const HeldTurn& h) { return h.dev == dev_ && h.ino == ino_; });
    if (mine != held.rend())
        held.erase(std::next(mine).base());
    // Made for a write that did not go through: the folder is as it was.
    // Removed only under the lock, which another writer of the file takes
    // before it writes.
    struct stat st = {};
    if (created_ && held_ && ::fstat(fd_, &st) == 0 && st.st_size == 0)
        ::unlink(name_.constData());
    ::close(fd_);
}

}  // namespace granary
