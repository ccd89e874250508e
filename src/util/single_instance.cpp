#include "util/single_instance.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <cstddef>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace granary {

namespace {

const char LockFileName[] = "granary.lock";

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int OpenAt(int base, const QByteArray& name, int flags, int& error)
{
    int fd = -1;
    do
        fd = ::openat(base, name.constData(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return fd;
}

// What stands at the path, without following a link; false when nothing does
// (or it cannot be looked at).
bool StatAt(int base, const QByteArray& name, struct stat& st)
{
    return ::fstatat(base, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A plain file with no other name: writing it, or removing this name, reaches
// nothing beyond it. Whoever owns it: the lock file a station run earlier
// under another account left is this folder's all the same, and a copy that
// locks only the file would lock it.
bool IsOwnFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString StandingThere(const struct stat& st)
{
    QString what;
    if (S_ISLNK(st.st_mode))
        what = QStringLiteral("a symbolic link");
    else if (S_ISDIR(st.st_mode))
        what = QStringLiteral("a folder");
    else if (S_ISFIFO(st.st_mode))
        what = QStringLiteral("a named pipe");
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        what = QStringLiteral("a device");
    else if (S_ISSOCK(st.st_mode))
        what = QStringLiteral("a socket");
    else if (S_ISREG(st.st_mode))
        what = QStringLiteral("a file with another name too");
    else
        what = QStringLiteral("something that is no plain file");
    return what + QStringLiteral(" stands there; it is left alone");
}

// 0 when `fd` is locked now, else why not (EWOULDBLOCK: another holds it).
int LockNow(int fd)
{
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return locked == 0 ? 0 : errno;
}

QByteArray ProcessNumberLine()
{
    return QByteArray::number(qint64(::getpid())) + '\n';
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

SingleInstance::~SingleInstance()
{
    Release();
}

int SingleInstance::Base() const
{
    return dirFd_ >= 0 ? dirFd_ : AT_FDCWD;
}

QByteArray SingleInstance::Name() const
{
    return dirFd_ >= 0 ? QByteArray(LockFileName) : QFile::encodeName(path_);
}

void SingleInstance::Release()
{
    if (fileFd_ >= 0) {
        // Removed while still locked, and only while the name is still this
        // file: the next holder makes the file anew, and a copy locking the
        // file itself that opened the old one finds it no longer at the path
        // once it gets the lock, and tries again.
        struct stat opened = {};
        struct stat atPath = {};
        if (::fstat(fileFd_, &opened) == 0 && StatAt(Base(), Name(), atPath) && SameFile(opened, atPath))
            ::unlinkat(Base(), Name().constData(), 0);
        ::close(fileFd_);
        fileFd_ = -1;
    }
    if (dirFd_ >= 0) {
        ::close(dirFd_);
        dirFd_ = -1;
    }
    // Last: the folder stays claimed until all else is given back.
    if (nameFd_ >= 0) {
        ::close(nameFd_);
        nameFd_ = -1;
    }
    writeError_ = 0;
}

int SingleInstance::TakeFolderName(const QByteArray& folderName)
{
    // Whatever path a station was given (a link, a bind mount, a moved
    // folder), the folder is the same device and inode for all of them.
    struct stat folder = {};
    if ((dirFd_ >= 0 ? ::fstat(dirFd_, &folder) : ::stat(folderName.constData(), &folder)) != 0)
        return errno;
    const QByteArray name = QByteArrayLiteral("granary station folder ")
        + QByteArray::number(quint64(folder.st_dev), 16) + ':' + QByteArray::number(quint64(folder.st_ino), 16);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // A leading zero byte: a name of the abstract namespace, no file.
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    if (::bind(fd, reinterpret_cast<const struct sockaddr*>(&address),
            socklen_t(offsetof(struct sockaddr_un, sun_path) + 1 + size_t(name.size())))
        != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    nameFd_ = fd;
    return 0;
}

SingleInstance::Outcome SingleInstance::Acquire(const QString& folder)
{
    Release();
    problem_.clear();
    path_ = LockPath(folder);
    const QByteArray folderName = QFile::encodeName(folder);
    QString folderProblem;
    int error = 0;
    dirFd_ = OpenAt(AT_FDCWD, folderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC, error);
    if (dirFd_ >= 0) {
        error = LockNow(dirFd_);
        if (error == EWOULDBLOCK) {
            Release();
            return Outcome::HeldElsewhere;
        }
        if (error != 0)
            folderProblem = QStringLiteral("cannot lock the folder %1 (%2)").arg(folder, ErrnoText(error));
    } else {
        folderProblem = QStringLiteral("cannot open the folder %1 (%2)").arg(folder, ErrnoText(error));
        // A folder this user may enter but not read still leads to its lock
        // file, and keeps leading to it wherever the folder is moved.
        int pathError = 0;
        dirFd_ = OpenAt(AT_FDCWD, folderName, O_PATH | O_DIRECTORY | O_CLOEXEC, pathError);
    }
    const bool folderHeld = folderProblem.isEmpty();

    // A station whose lock file went (removed, replaced) while it runs is
    // found by its name. A folder holder that cannot take one runs on the
    // folder's lock; a copy that cannot lock the folder cannot tell.
    const int nameError = TakeFolderName(folderName);
    if (nameError == EADDRINUSE) {
        Release();
        return Outcome::HeldElsewhere;
    }
    if (!folderHeld && nameError != 0) {
        problem_ = folderProblem
            + QStringLiteral("; cannot take the folder's name on this machine (%1)").arg(ErrnoText(nameError));
        Release();
        return Outcome::NotHeld;
    }

    QString reason;
    switch (LockFile(reason)) {
    case FileLock::Locked:
        WriteProcessNumber();
        return Outcome::Held;
    case FileLock::Busy:
        Release();
        return Outcome::HeldElsewhere;
    case FileLock::NotOwn:
    case FileLock::Unopened:
        problem_ = QStringLiteral("cannot %1 the lock file %2 (%3)")
                       .arg(folderHeld ? QStringLiteral("write") : QStringLiteral("open"), path_, reason);
        break;
    case FileLock::Unlocked:
        problem_ = QStringLiteral("cannot lock the lock file %1 (%2)").arg(path_, reason);
        break;
    }
    if (folderHeld)
        return Outcome::Held;
    // Without the lock file's lock, a station holding the folder elsewhere
    // (another machine, an older build) would not be seen.
    problem_ = folderProblem + QStringLiteral("; ") + problem_;
    Release();
    return Outcome::NotHeld;
}

SingleInstance::FileLock SingleInstance::LockFile(QString& reason)
{
    const int base = Base();
    const QByteArray name = Name();
    // Never through a link, never waiting on a pipe or a device: what is not
    // a plain file of the station's own is looked at before anything opens
    // it, and what was opened is looked at again before it is locked.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // The holder that ends removes the file it locked; a copy that locked
    // that file meanwhile holds a file nobody else will find, so it goes
    // round again with the one now at the path.
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct stat atPath = {};
        if (StatAt(base, name, atPath) && !IsOwnFile(atPath)) {
            reason = StandingThere(atPath);
            return FileLock::NotOwn;
        }
        int error = 0;
        int fd = OpenAt(base, name, O_RDWR | O_CREAT | flags, error);
        // A lock file this user may not write still locks: flock needs no
        // write access, and only the process number is lost.
        const int writeError = error;
        if (fd < 0 && (error == EACCES || error == EROFS || error == EPERM)) {
            int readError = 0;
            fd = OpenAt(base, name, O_RDONLY | flags, readError);
        }
        if (fd < 0) {
            // Something else may have taken the path since it was looked at.
            if (StatAt(base, name, atPath) && !IsOwnFile(atPath)) {
                reason = StandingThere(atPath);
                return FileLock::NotOwn;
            }
            reason = ErrnoText(error);
            return FileLock::Unopened;
        }
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0 || !IsOwnFile(opened)) {
            reason = StandingThere(opened);
            ::close(fd);
            return FileLock::NotOwn;
        }
        const int lockError = LockNow(fd);
        if (lockError != 0) {
            ::close(fd);
            if (lockError == EWOULDBLOCK)
                return FileLock::Busy;
            reason = ErrnoText(lockError);
            return FileLock::Unlocked;
        }
        if (!StatAt(base, name, atPath) || !SameFile(opened, atPath)) {
            ::close(fd);
            continue;
        }
        fileFd_ = fd;
        writeError_ = writeError;
        return FileLock::Locked;
    }
    reason = QStringLiteral("it keeps being replaced");
    return FileLock::Unlocked;
}

void SingleInstance::WriteProcessNumber()
{
    // The locks keep every other station of the folder away from the file
    // while it is written.
    int error = writeError_;
    if (error != 0 || !WriteAll(fileFd_, ProcessNumberLine(), error))
        problem_ = QStringLiteral("cannot write the lock file %1 (%2)").arg(path_, ErrnoText(error));
}

}  // namespace granary
