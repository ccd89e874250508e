#pragma once
// The kernel's list of locks (/proc/locks): the only place that names the
// holder of a flock lock, and the process that took a record lock.
//
// The kernel hands the list out a page at a time, however large the buffer
// read into, and walks it from its start again for every page, under a lock
// that stops every lock and unlock on the machine meanwhile: the cost of a
// reading grows as the square of the list's length, seconds at a hundred
// thousand lines. So it is read into one buffer sized to it, as few times
// as a question needs, and never past KernelLocksBound bytes; a
// reading cut off there says so (whole), and what it leaves unread is
// unknown, never "no lock". Between the pieces other locks come and go, and
// a line held all along can fall out of a reading: the caller says which
// line must be there, and the list is read again where it is missing.
#include <QtGlobal>

#include <functional>
#include <sys/types.h>
#include <vector>

namespace granary {

// A file as the list names it: its device and inode.
struct ListedFile
{
    dev_t dev = 0;
    ino_t ino = 0;
};

// One line of the list, on one of the files asked about.
struct ListedLock
{
    enum class Kind {
        Flock,
        Posix,  // a process's record lock
        OpenFile,  // an open file description's record lock (it names no process)
        Lease,
        Other,
    };
    Kind kind = Kind::Other;
    bool write = false;  // an exclusive flock lock, a write lock or lease
    bool waiting = false;  // a waiter's line: it holds nothing
    // The process that took the lock; -1 for an open file description's
    // lock. A lock whose taker this PID namespace cannot see is not listed.
    qint64 pid = -1;
    std::size_t file = 0;  // which of the files asked about
};

struct KernelLocks
{
    std::vector<ListedLock> locks;  // each line once, however many readings
    bool listed = false;  // the list could be opened (no /proc: false)
    bool whole = false;  // every reading reached the list's end within the bound
    int readings = 0;

    // Whether some holder (not a waiter) of `kind` is listed on file `file`.
    bool Holds(std::size_t file, ListedLock::Kind kind) const;
};

// What one reading of the list may read at most: some 270,000 lines, two
// accounts' hundred thousand locks each and more.
inline constexpr qsizetype KernelLocksBound = qsizetype(16) << 20;

// The lines of the kernel's list on `files`, read whole within the bound.
// Where `missing` is given and says of a whole reading that a lock the
// caller knows to be held has no line, the list is read again (once, and
// more often while the readings together stay within one bound, sixteen in
// all), and the lines of every reading are kept.
KernelLocks ReadKernelLocks(
    const std::vector<ListedFile>& files, const std::function<bool(const KernelLocks&)>& missing = nullptr);

// How many readings of the list this process has made so far.
qint64 KernelLockReadings();

}  // namespace granary
