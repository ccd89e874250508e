#include "util/kernel_locks.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace granary {

namespace {

std::atomic<qint64> readings { 0 };
// The size of the list as last read: the next reading's buffer is made for
// it at once.
std::atomic<qsizetype> lastSize { 0 };

// A line held all along falls out of a reading only where other lines come
// and go just then; where many do (a busy machine holds the reader off
// between its pages), it may fall out of a few in a row. So a missing line
// is looked for again up to this many readings in all, past the second only
// while they have read less than one bound together.
constexpr int MostReadings = 16;

// One reading of the whole list into `text`; false where it cannot be
// opened. `whole` tells whether it was read to its end within the bound.
bool ReadList(QByteArray& text, bool& whole)
{
    whole = false;
    int fd = -1;
    do
        fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    readings.fetch_add(1, std::memory_order_relaxed);
    const qsizetype last = lastSize.load(std::memory_order_relaxed);
    text.resize(std::clamp<qsizetype>(last + last / 4 + 65536, 262144, KernelLocksBound));
    qsizetype size = 0;
    for (;;) {
        if (size == text.size()) {
            if (size >= KernelLocksBound) {
                // Exactly at the bound: whole only where nothing follows.
                char more = 0;
                ssize_t n = -1;
                do
                    n = ::read(fd, &more, 1);
                while (n < 0 && errno == EINTR);
                whole = n == 0;
                break;
            }
            text.resize(std::min(size * 2, KernelLocksBound));
        }
        const ssize_t n = ::read(fd, text.data() + size, size_t(text.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        size += n;
    }
    ::close(fd);
    text.truncate(size);
    lastSize.store(size, std::memory_order_relaxed);
    return true;
}

// The next word of [at, end) after spaces, or false at the line's end.
bool NextWord(const char*& at, const char* end, const char*& word, std::size_t& size)
{
    while (at < end && *at == ' ')
        ++at;
    if (at == end)
        return false;
    word = at;
    while (at < end && *at != ' ')
        ++at;
    size = std::size_t(at - word);
    return true;
}

bool Is(const char* word, std::size_t size, const char* text)
{
    return size == std::strlen(text) && std::memcmp(word, text, size) == 0;
}

// A number of [word, word + size) in `base`; false where it is none.
bool Number(const char* word, std::size_t size, int base, unsigned long long& value)
{
    if (size == 0 || size > 20)
        return false;
    char text[24];
    std::memcpy(text, word, size);
    text[size] = '\0';
    char* stop = nullptr;
    errno = 0;
    value = std::strtoull(text, &stop, base);
    return errno == 0 && stop == text + size;
}

// The file of one line ("08:01:5678": the device's major and minor numbers
// in hexadecimal, the inode in decimal), among `files`; false where it is
// none of them.
bool FileOf(const char* word, std::size_t size, const std::vector<ListedFile>& files, std::size_t& which)
{
    const char* first = static_cast<const char*>(std::memchr(word, ':', size));
    const char* second
        = first ? static_cast<const char*>(std::memchr(first + 1, ':', size_t(word + size - first - 1))) : nullptr;
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long inode = 0;
    if (second == nullptr || !Number(word, size_t(first - word), 16, major)
        || !Number(first + 1, size_t(second - first - 1), 16, minor)
        || !Number(second + 1, size_t(word + size - second - 1), 10, inode))
        return false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (quint64(files[i].ino) == inode && major == ::major(files[i].dev) && minor == ::minor(files[i].dev)) {
            which = i;
            return true;
        }
    }
    return false;
}

// "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has
// "->" before the kind; an open file description's lock names -1 for its
// process.
bool ParseLine(const char* at, const char* end, const std::vector<ListedFile>& files, ListedLock& lock)
{
    const char* word = nullptr;
    std::size_t size = 0;
    if (!NextWord(at, end, word, size) || !NextWord(at, end, word, size))
        return false;
    lock = ListedLock();
    if (Is(word, size, "->")) {
        lock.waiting = true;
        if (!NextWord(at, end, word, size))
            return false;
    }
    if (Is(word, size, "FLOCK"))
        lock.kind = ListedLock::Kind::Flock;
    else if (Is(word, size, "POSIX"))
        lock.kind = ListedLock::Kind::Posix;
    else if (Is(word, size, "OFDLCK"))
        lock.kind = ListedLock::Kind::OpenFile;
    else if (Is(word, size, "LEASE") || Is(word, size, "DELEG"))
        lock.kind = ListedLock::Kind::Lease;
    // Its state ("ADVISORY", "ACTIVE", ...), then its type.
    if (!NextWord(at, end, word, size) || !NextWord(at, end, word, size))
        return false;
    lock.write = Is(word, size, "WRITE");
    if (!NextWord(at, end, word, size))
        return false;
    char pid[24] = {};
    if (size >= sizeof pid)
        return false;
    std::memcpy(pid, word, size);
    char* stop = nullptr;
    lock.pid = std::strtoll(pid, &stop, 10);
    if (stop != pid + size)
        return false;
    return NextWord(at, end, word, size) && FileOf(word, size, files, lock.file);
}

bool SameLine(const ListedLock& a, const ListedLock& b)
{
    return a.kind == b.kind && a.write == b.write && a.waiting == b.waiting && a.pid == b.pid && a.file == b.file;
}

}  // namespace

bool KernelLocks::Holds(std::size_t file, ListedLock::Kind kind) const
{
    return std::any_of(locks.begin(), locks.end(),
        [&](const ListedLock& lock) { return lock.file == file && lock.kind == kind && !lock.waiting; });
}

KernelLocks ReadKernelLocks(
    const std::vector<ListedFile>& files, const std::function<bool(const KernelLocks&)>& missing)
{
    KernelLocks found;
    found.whole = true;
    QByteArray text;
    qsizetype readSoFar = 0;
    while (found.readings < MostReadings && (found.readings < 2 || readSoFar < KernelLocksBound)) {
        bool whole = false;
        if (!ReadList(text, whole)) {
            found.whole = false;
            break;
        }
        found.listed = true;
        ++found.readings;
        readSoFar += text.size();
        const char* at = text.constData();
        const char* const end = at + text.size();
        while (at < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
            // A line the bound cut is not read.
            if (lineEnd == nullptr)
                break;
            ListedLock lock;
            if (ParseLine(at, lineEnd, files, lock)
                && std::none_of(found.locks.begin(), found.locks.end(),
                    [&lock](const ListedLock& had) { return SameLine(had, lock); }))
                found.locks.push_back(lock);
            at = lineEnd + 1;
        }
        if (!whole) {
            found.whole = false;
            break;
        }
        if (!missing || !missing(found))
            break;
    }
    return found;
}

qint64 KernelLockReadings()
{
    return readings.load(std::memory_order_relaxed);
}

}  // namespace granary
