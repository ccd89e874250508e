#include "util/single_instance.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace granary {

namespace {

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int Open(const QByteArray& path, int flags, int& error)
{
    int fd = -1;
    do
        fd = ::open(path.constData(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return fd;
}

int OpenLockFile(const QByteArray& path, int& error)
{
    int fd = Open(path, O_RDWR | O_CREAT | O_CLOEXEC, error);
    if (fd >= 0)
        return fd;
    // A lock file this user may not write still locks: flock needs no write
    // access, and only the process number is lost.
    if (error == EACCES || error == EROFS || error == EPERM) {
        int readError = 0;
        fd = Open(path, O_RDONLY | O_CLOEXEC, readError);
    }
    return fd;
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

void SingleInstance::Release()
{
    if (fd_ < 0)
        return;
    // Removed while still locked: the next holder makes the file anew, and a
    // copy locking the file itself that opened the old one finds it no longer
    // at the path once it gets the lock, and tries again.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
}

SingleInstance::Outcome SingleInstance::Acquire(const QString& folder)
{
    Release();
    problem_.clear();
    path_ = LockPath(folder);
    QString folderProblem;
    int error = 0;
    const int dirFd = Open(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC, error);
    if (dirFd >= 0) {
        error = LockNow(dirFd);
        if (error == 0) {
            fd_ = dirFd;
            WriteProcessNumber();
            return Outcome::Held;
        }
        ::close(dirFd);
        if (error == EWOULDBLOCK)
            return Outcome::HeldElsewhere;
        folderProblem = QStringLiteral("cannot lock the folder %1 (%2)").arg(folder, ErrnoText(error));
    } else {
        folderProblem = QStringLiteral("cannot open the folder %1 (%2)").arg(folder, ErrnoText(error));
    }
    const Outcome outcome = AcquireFile();
    if (outcome == Outcome::NotHeld)
        problem_ = folderProblem + QStringLiteral("; ") + problem_;
    return outcome;
}

void SingleInstance::WriteProcessNumber()
{
    // The folder's lock keeps every other station of the folder away from
    // the file while it is written.
    int error = 0;
    const int fd = Open(QFile::encodeName(path_), O_WRONLY | O_CREAT | O_CLOEXEC, error);
    if (fd < 0 || !WriteAll(fd, ProcessNumberLine(), error))
        problem_ = QStringLiteral("cannot write the lock file %1 (%2)").arg(path_, ErrnoText(error));
    if (fd >= 0)
        ::close(fd);
}

SingleInstance::Outcome SingleInstance::AcquireFile()
{
    const QByteArray path = QFile::encodeName(path_);
    // The holder that ends removes the file it locked; a copy that locked
    // that file meanwhile holds a file nobody else will find, so it goes
    // round again with the one now at the path.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int error = 0;
        const int fd = OpenLockFile(path, error);
        if (fd < 0) {
            problem_ = QStringLiteral("cannot open the lock file %1 (%2)").arg(path_, ErrnoText(error));
            return Outcome::NotHeld;
        }
        const int lockError = LockNow(fd);
        if (lockError != 0) {
            ::close(fd);
            if (lockError == EWOULDBLOCK)
                return Outcome::HeldElsewhere;
            problem_ = QStringLiteral("cannot lock the lock file %1 (%2)").arg(path_, ErrnoText(lockError));
            return Outcome::NotHeld;
        }
        struct stat opened = {};
        struct stat atPath = {};
        if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &atPath) != 0 || opened.st_dev != atPath.st_dev
            || opened.st_ino != atPath.st_ino) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        int writeError = 0;
        if (!WriteAll(fd_, ProcessNumberLine(), writeError))
            problem_ = QStringLiteral("cannot write the lock file %1 (%2)").arg(path_, ErrnoText(writeError));
        return Outcome::Held;
    }
    problem_ = QStringLiteral("the lock file %1 keeps being replaced").arg(path_);
    return Outcome::NotHeld;
}

}  // namespace granary
