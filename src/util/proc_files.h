#pragma once
// Reading the small files the kernel shows of its processes and locks
// (/proc/locks, /proc/<pid>/status, fdinfo), whole.
#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace granary {

// The whole of a small file; empty where it cannot be read, `error` the
// reason it could not be opened (0 where it could).
inline QByteArray ReadWholeFile(const char* path, int& error)
{
    QByteArray bytes;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    if (fd < 0)
        return bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, n);
    }
    ::close(fd);
    return bytes;
}

// A file as the kernel's lists of locks give it: "08:01:5678".
inline QByteArray LockedPlace(const struct stat& st)
{
    return QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(quint64(st.st_ino));
}

}  // namespace granary
