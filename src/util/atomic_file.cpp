#include "util/atomic_file.h"

#include "util/file_write_report.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

bool Done(const QString& path)
{
    ReportWritten(path);
    return true;
}

// Moves `size` bytes by `step`, which writes or reads what is left from
// `done` on and returns the count the system moved, until all are moved;
// false with errno set when the system moves none.
template <typename Step>
bool MoveAll(qint64 size, Step step)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// Writes all of `bytes` at `offset`, or at the file position when `offset` is
// negative; false with errno set when the system takes fewer.
bool WriteAll(int fd, const QByteArray& bytes, qint64 offset)
{
    return MoveAll(bytes.size(), [&](qint64 done) {
        const char* at = bytes.constData() + done;
        const size_t left = size_t(bytes.size() - done);
        return offset < 0 ? ::write(fd, at, left) : ::pwrite(fd, at, left, off_t(offset + done));
    });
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

// Cuts the file back to `size` after a failed write; nothing more can be done
// when even that fails.
void CutBack(int fd, qint64 size)
{
    while (::ftruncate(fd, off_t(size)) != 0 && errno == EINTR) { }
}

// A new temporary file in `folder` named after the target; -1 with errno set.
int MakeTemporary(const QString& folder, const QString& targetName, mode_t mode, QByteArray& tempName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
        tempName = QFile::encodeName(folder + QLatin1Char('/') + targetName + QLatin1Char('.') + suffix);
        const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool Replace(const QString& path, const QByteArray& bytes, const QString& tempFolder)
{
    if (path.isEmpty())
        return Failed(path, QStringLiteral("no file name"));
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath());
    if (target.isDir())
        return Failed(path, QStringLiteral("a folder has that name"));
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());

    // A file that exists keeps its permissions, and one that may not be
    // written is not replaced behind its owner's back.
    struct stat old = {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (exists && ::access(targetName.constData(), W_OK) != 0)
        return Failed(path, ErrorText(errno));
    const mode_t mode = exists ? (old.st_mode & 07777) : 0666;

    QByteArray tempName;
    const int fd = MakeTemporary(tempFolder.isEmpty() ? target.absolutePath() : tempFolder, target.fileName(),
        exists ? S_IRUSR | S_IWUSR : mode, tempName);
    if (fd < 0)
        return Failed(path, ErrorText(errno));
    bool ok = (!exists || ::fchmod(fd, mode) == 0) && WriteAll(fd, bytes, -1) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (!CloseChecked(fd) && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(tempName.constData(), targetName.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return Failed(path, ErrorText(error));
    }
    return Done(path);
}

// The bytes a part writes over, kept to be put back.
struct Overwritten
{
    qint64 offset = 0;
    QByteArray bytes;
};

// Writes the parts (or, with `append`, the one part at the file's end) and
// puts the file back as it was when one fails.
bool Patch(const QString& path, const std::vector<FilePart>& parts, bool append, QString* reason)
{
    if (path.isEmpty())
        return Failed(path, QStringLiteral("no file name"), reason);
    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
    }
    if (fd < 0)
        return Failed(path, ErrorText(errno), reason);
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Failed(path, ErrorText(error), reason);
    }
    const qint64 oldSize = st.st_size;
    std::vector<Overwritten> kept;
    bool ok = true;
    int error = 0;
    for (const FilePart& part : parts) {
        const qint64 offset = append ? oldSize : part.offset;
        if (offset < 0) {
            ok = false;
            error = EINVAL;
            break;
        }
        if (offset < oldSize && !part.bytes.isEmpty()) {
            Overwritten old { offset,
                QByteArray(qsizetype(std::min<qint64>(part.bytes.size(), oldSize - offset)), '\0') };
            if (!ReadAll(fd, old.bytes.data(), old.bytes.size(), offset)) {
                ok = false;
                error = errno;
                break;
            }
            kept.push_back(std::move(old));
        }
        if (!WriteAll(fd, part.bytes, offset)) {
            ok = false;
            error = errno;
            break;
        }
        if (append)
            break;
    }
    if (!ok) {
        // Rewriting bytes that were there takes no room the file lacks.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            WriteAll(fd, it->bytes, it->offset);
        CutBack(fd, oldSize);
        ::close(fd);
        if (created)
            ::unlink(name.constData());
        return Failed(path, ErrorText(error), reason);
    }
    // Appends are not flushed to the disk one by one (a log line or an archive
    // record may come many times a scan); a file system that reports a lack
    // of room only when the file is closed is heard here.
    if (!CloseChecked(fd)) {
        error = errno;
        if (created)
            ::unlink(name.constData());
        else
            while (::truncate(name.constData(), off_t(oldSize)) != 0 && errno == EINTR) { }
        return Failed(path, ErrorText(error), reason);
    }
    return Done(path);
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
    return Patch(path, { FilePart { 0, bytes } }, true, nullptr);
}

bool WriteFileParts(const QString& path, const std::vector<FilePart>& parts, QString* reason)
{
    return Patch(path, parts, false, reason);
}

}  // namespace granary
