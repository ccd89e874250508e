#include "util/single_instance.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace granary {

namespace {

const char LockFileName[] = "granary.lock";

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int OpenAt(int base, const char* name, int flags, int& error)
{
    int fd = -1;
    do
        fd = ::openat(base, name, flags, 0600);
    while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return fd;
}

// What stands at the name, without following a link; false (errno set) when
// nothing does or it cannot be looked at.
bool StatAt(int base, const char* name, struct stat& st)
{
    return ::fstatat(base, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A station's lock file: a plain file of one name that gives its group and
// others nothing. Only an account that may write the folder can make one
// there, and only its owner (or root) can open it for the write lock.
bool IsLockFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_mode & 077) == 0;
}

// The station's write lock on the whole file: 0 when held, else why not
// (EAGAIN or EACCES: another open file's lock stands on it).
int WriteLockNow(int fd)
{
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int locked = -1;
    do
        locked = ::fcntl(fd, F_OFD_SETLK, &whole);
    while (locked != 0 && errno == EINTR);
    return locked == 0 ? 0 : errno;
}

// The kind of lock another open file holds on the file open at `fd`:
// F_WRLCK (a station's), F_RDLCK (a reader's) or F_UNLCK (none now).
short LockStanding(int fd)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 ? probe.l_type : short(F_UNLCK);
}

// Whether `at`, a plain file at the name that is no longer as the station
// made it (a backup linked it elsewhere, an administrator opened it to the
// folder's group), still carries a station's write lock: only a descriptor
// open for writing takes one, so where no other account may write the file
// it is the lock of a station of the folder, which keeps its copies out
// however its file was changed. A file anyone may write proves nothing.
bool HeldByAStation(int base, const struct stat& at)
{
    if (!S_ISREG(at.st_mode) || (at.st_mode & S_IWOTH) != 0)
        return false;
    int error = 0;
    const int fd = OpenAt(base, LockFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, error);
    if (fd < 0)
        return false;
    struct stat opened = {};
    const bool held = ::fstat(fd, &opened) == 0 && SameFile(opened, at) && LockStanding(fd) == F_WRLCK;
    ::close(fd);
    return held;
}

// The name MakeAnew gives a new lock file before it takes the lock file's
// name: the lock file's name, a point and 16 hexadecimal digits.
constexpr qsizetype NewLockFileDigitsSize = 16;

QByteArray NewLockFileName()
{
    return QByteArray(LockFileName) + '.'
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(NewLockFileDigitsSize, '0');
}

enum class Taken {
    Held,  // `fd` holds the file the name leads to, write-locked
    Busy,  // a station holds it
    Again,  // the name changed meanwhile: judge it anew
    Failed,  // `reason` says why
};

// Puts a new lock file, write-locked before its name appears, in place of
// `old`, which stands at the name and is no station's. The two names are
// exchanged at once, so that a copy that put its own lock file there
// meanwhile gets it back, and only then is `old` let go.
Taken MakeAnew(int base, const struct stat& old, int& fd, QString& reason)
{
    const QByteArray temporary = NewLockFileName();
    int error = 0;
    fd = OpenAt(base, temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, error);
    if (fd < 0) {
        reason = QStringLiteral("it cannot be made anew: %1").arg(ErrnoText(error));
        return Taken::Failed;
    }
    struct stat made = {};
    const auto giveUp = [&](Taken taken) {
        struct stat at = {};
        if (StatAt(base, temporary.constData(), at) && SameFile(made, at))
            ::unlinkat(base, temporary.constData(), 0);
        ::close(fd);
        fd = -1;
        return taken;
    };
    error = ::fstat(fd, &made) != 0 ? errno : WriteLockNow(fd);
    if (error != 0) {
        reason = QStringLiteral("it cannot be made anew: %1").arg(ErrnoText(error));
        return giveUp(Taken::Failed);
    }
    if (::renameat2(base, temporary.constData(), base, LockFileName, RENAME_EXCHANGE) == 0) {
        struct stat out = {};
        if (StatAt(base, temporary.constData(), out) && SameFile(out, old)
            && (out.st_mode & S_IFMT) == (old.st_mode & S_IFMT)) {
            ::unlinkat(base, temporary.constData(), 0);
            return Taken::Held;
        }
        // Another copy's lock file, put there meanwhile: it goes back.
        ::renameat2(base, temporary.constData(), base, LockFileName, RENAME_EXCHANGE);
        return giveUp(Taken::Again);
    }
    error = errno;
    if (error == ENOENT)
        return giveUp(Taken::Again);
    if (error != EINVAL && error != ENOSYS) {
        reason = QStringLiteral("it cannot be made anew: %1").arg(ErrnoText(error));
        return giveUp(Taken::Failed);
    }
    // A file system that cannot exchange two names: the name is taken over
    // where it still leads to `old`.
    struct stat at = {};
    if (!StatAt(base, LockFileName, at) || !SameFile(at, old))
        return giveUp(Taken::Again);
    if (::renameat(base, temporary.constData(), base, LockFileName) != 0) {
        reason = QStringLiteral("it cannot be made anew: %1").arg(ErrnoText(errno));
        return giveUp(Taken::Failed);
    }
    return Taken::Held;
}

// One look at the name: opens and write-locks the lock file that stands
// there (made where none does), or makes anew what is no lock file.
Taken TakeOnce(int base, int& fd, QString& reason)
{
    // Never through a link, never waiting on a pipe or a device.
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    struct stat at = {};
    int error = 0;
    if (!StatAt(base, LockFileName, at)) {
        if (errno != ENOENT) {
            reason = ErrnoText(errno);
            return Taken::Failed;
        }
        fd = OpenAt(base, LockFileName, flags | O_CREAT, error);
    } else if (S_ISDIR(at.st_mode)) {
        reason = QStringLiteral("a folder stands there; it is left alone");
        return Taken::Failed;
    } else if (!IsLockFile(at)) {
        if (HeldByAStation(base, at))
            return Taken::Busy;
        return MakeAnew(base, at, fd, reason);
    } else {
        fd = OpenAt(base, LockFileName, flags, error);
    }
    if (fd < 0) {
        // Something else took the name since it was looked at (without
        // O_CREAT: nothing stands there any more).
        const bool changed = error == ELOOP || error == EISDIR || error == ENXIO || (error == ENOENT && at.st_ino != 0);
        if (changed)
            return Taken::Again;
        reason = ErrnoText(error);
        return Taken::Failed;
    }
    struct stat opened = {};
    const bool asJudged = ::fstat(fd, &opened) == 0 && IsLockFile(opened) && (at.st_ino == 0 || SameFile(at, opened));
    if (!asJudged) {
        ::close(fd);
        fd = -1;
        return Taken::Again;
    }
    error = WriteLockNow(fd);
    if (error == 0) {
        // A copy that ended removed the file it held, or one that made it
        // anew took the name meanwhile: this one is then no longer there.
        struct stat now = {};
        if (StatAt(base, LockFileName, now) && SameFile(now, opened))
            return Taken::Held;
        ::close(fd);
        fd = -1;
        return Taken::Again;
    }
    const short standing = error == EAGAIN || error == EACCES ? LockStanding(fd) : short(F_UNLCK);
    ::close(fd);
    fd = -1;
    if (error != EAGAIN && error != EACCES) {
        reason = ErrnoText(error);
        return Taken::Failed;
    }
    if (standing == F_WRLCK)
        return Taken::Busy;
    // A reader's lock keeps the write lock from the file: a new one takes
    // its name.
    if (standing == F_RDLCK)
        return MakeAnew(base, opened, fd, reason);
    return Taken::Again;
}

// The lock file's lock, looked at again as long as the name keeps changing
// under the look (other copies starting or ending); a name replaced without
// end fails.
Taken TakeLockFile(int base, int& fd, QString& reason)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const Taken taken = TakeOnce(base, fd, reason);
        if (taken != Taken::Again)
            return taken;
    }
    reason = QStringLiteral("it keeps being replaced");
    return Taken::Failed;
}

bool IsNewLockFileName(const QByteArray& entry)
{
    const QByteArray name(LockFileName);
    if (entry.size() != name.size() + 1 + NewLockFileDigitsSize || !entry.startsWith(name) || entry[name.size()] != '.')
        return false;
    return std::all_of(entry.end() - NewLockFileDigitsSize, entry.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What a station killed before it renamed a new lock file leaves: that file
// as MakeAnew made it, the account's own, for it alone, and empty (the
// process number is written only once it is the lock file).
bool IsLeftNewLockFile(const struct stat& st)
{
    return IsLockFile(st) && st.st_uid == ::geteuid() && (st.st_mode & 07777 & ~mode_t(S_IRUSR | S_IWUSR)) == 0
        && st.st_size == 0;
}

// A station killed between making a new lock file and renaming it leaves
// that file beside the lock file for good. Removes each such file that
// nobody holds locked (a station making its lock file anew holds it),
// looked at before it is opened and again before its name goes; whatever
// else stands at such a name is left alone.
void RemoveLeftNewLockFiles(int base)
{
    const int listFd = ::openat(base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* listed = ::fdopendir(listFd);
    if (listed == nullptr) {
        ::close(listFd);
        return;
    }
    std::vector<QByteArray> found;
    while (const struct dirent* entry = ::readdir(listed)) {
        const QByteArray entryName(entry->d_name);
        if (IsNewLockFileName(entryName))
            found.push_back(entryName);
    }
    ::closedir(listed);
    for (const QByteArray& left : found) {
        struct stat atPath = {};
        if (!StatAt(base, left.constData(), atPath) || !IsLeftNewLockFile(atPath))
            continue;
        int error = 0;
        const int fd = OpenAt(base, left.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, error);
        if (fd < 0)
            continue;
        struct stat opened = {};
        if (::fstat(fd, &opened) == 0 && SameFile(opened, atPath) && IsLeftNewLockFile(opened) && WriteLockNow(fd) == 0
            && StatAt(base, left.constData(), atPath) && SameFile(opened, atPath) && IsLeftNewLockFile(atPath))
            ::unlinkat(base, left.constData(), 0);
        ::close(fd);
    }
}

bool WriteAll(int fd, const QByteArray& bytes, int& error)
{
    if (::ftruncate(fd, 0) != 0) {
        error = errno;
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

QString SingleInstance::LockPath(const QString& folder)
{
    return folder + QStringLiteral("/granary.lock");
}

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    Release();
}

void SingleInstance::Release()
{
    if (fileFd_ >= 0) {
        // Removed while still locked, and only while the name is still this
        // file: a copy that opened it finds it no longer at the name once it
        // gets the lock, and goes round again.
        struct stat opened = {};
        struct stat atPath = {};
        if (::fstat(fileFd_, &opened) == 0 && StatAt(dirFd_, LockFileName, atPath) && SameFile(opened, atPath))
            ::unlinkat(dirFd_, LockFileName, 0);
        ::close(fileFd_);
        fileFd_ = -1;
    }
    if (dirFd_ >= 0) {
        ::close(dirFd_);
        dirFd_ = -1;
    }
    told_.clear();
}

SingleInstance::Outcome SingleInstance::Acquire(const QString& folder)
{
    Release();
    problem_.clear();
    path_ = LockPath(folder);
    // The folder as it is now, wherever it is moved later: a folder this
    // account may enter but not read still leads to its lock file.
    int error = 0;
    dirFd_ = OpenAt(AT_FDCWD, QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC, error);
    if (dirFd_ < 0) {
        problem_ = QStringLiteral("cannot open the folder %1 (%2)").arg(folder, ErrnoText(error));
        return Outcome::NotHeld;
    }
    QString reason;
    switch (TakeLockFile(dirFd_, fileFd_, reason)) {
    case Taken::Held:
        WriteProcessNumber();
        RemoveLeftNewLockFiles(dirFd_);
        return Outcome::Held;
    case Taken::Busy:
        Release();
        return Outcome::HeldElsewhere;
    case Taken::Again:
    case Taken::Failed:
        break;
    }
    problem_ = QStringLiteral("cannot lock the lock file %1 (%2)").arg(path_, reason);
    Release();
    return Outcome::NotHeld;
}

QString SingleInstance::Keep()
{
    if (fileFd_ < 0)
        return QString();
    struct stat held = {};
    struct stat atPath = {};
    if (::fstat(fileFd_, &held) == 0 && StatAt(dirFd_, LockFileName, atPath) && SameFile(held, atPath)) {
        told_.clear();
        return QString();
    }
    int fd = -1;
    QString reason;
    QString tell;
    switch (TakeLockFile(dirFd_, fd, reason)) {
    case Taken::Held:
        // The file this station held until now has no name any more.
        ::close(fileFd_);
        fileFd_ = fd;
        problem_.clear();
        WriteProcessNumber();
        told_.clear();
        return problem_;
    case Taken::Busy:
        tell = QStringLiteral("the lock file %1 was removed or replaced, and another copy of the station holds the "
                              "new one; this station runs on")
                   .arg(path_);
        break;
    case Taken::Again:
    case Taken::Failed:
        tell = QStringLiteral("the lock file %1 was removed or replaced, and the station cannot lock a new one (%2); "
                              "this station runs on")
                   .arg(path_, reason);
        break;
    }
    // Kept locked all the same: a copy that opened it before it lost its
    // name finds it held.
    if (tell == told_)
        return QString();
    told_ = tell;
    return tell;
}

void SingleInstance::WriteProcessNumber()
{
    // The lock keeps every other station of the folder away from the file
    // while it is written.
    int error = 0;
    if (!WriteAll(fileFd_, QByteArray::number(qint64(::getpid())) + '\n', error)) {
        if (!problem_.isEmpty())
            problem_ += QStringLiteral("; ");
        problem_ += QStringLiteral("cannot write the lock file %1 (%2)").arg(path_, ErrnoText(error));
    }
}

}  // namespace granary
