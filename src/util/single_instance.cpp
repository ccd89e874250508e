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

int OpenLockFile(const QByteArray& path, int& error)
{
    int fd = -1;
    do
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return fd;
    error = errno;
    // A lock file this user may not write still locks: flock needs no write
    // access, and only the process number is lost.
    if (error == EACCES || error == EROFS || error == EPERM) {
        do
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
    }
    return fd;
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
    // Removed while still locked: a starting copy that opened the old file
    // finds it no longer at the path once it gets the lock, and tries again.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
}

SingleInstance::Outcome SingleInstance::Acquire(const QString& folder)
{
    Release();
    problem_.clear();
    path_ = LockPath(folder);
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
        int locked = -1;
        do
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int lockError = errno;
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
        if (!WriteAll(fd_, QByteArray::number(qint64(::getpid())) + '\n', writeError))
            problem_ = QStringLiteral("cannot write the lock file %1 (%2)").arg(path_, ErrnoText(writeError));
        return Outcome::Held;
    }
    problem_ = QStringLiteral("the lock file %1 keeps being replaced").arg(path_);
    return Outcome::NotHeld;
}

}  // namespace granary
