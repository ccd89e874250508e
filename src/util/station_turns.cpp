#include "util/station_turns.h"

#include "util/file_write_report.h"
#include "util/proc_files.h"
#include "util/waiting_writes.h"
#include "util/write_access.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

namespace granary {

void PauseBetweenLooks(std::chrono::steady_clock::duration waited)
{
    // A signal ends a pause early; the loop's own time bound holds. A long
    // wait looks less often once the holder is plainly held off the
    // processor.
    const int most = waited < std::chrono::milliseconds(50) ? 200000 : 2000000;
    const struct timespec pause = { 0, long(50000 + QRandomGenerator::global()->bounded(most)) };
    ::nanosleep(&pause, nullptr);
}

namespace {

// The station's processes take turns on a file by a lock of their own: a
// write lock on one byte (the file's inode number) of the lock file
// `.granary-turns` in the file's folder. Only such a lock is a station's
// turn: a station takes no other kind there, so a lock of another kind (a
// backup's or an indexer's read lock on every file of the folder, a whole-
// file lock) is another program's, waited for only briefly. The file is
// used only where it is a plain file reached without a link, of an account
// that may write the folder's files, and writable by no account that may
// not write the folder: what another account puts at its name never holds
// the station's writes. Where no such file can be had, the file's own
// exclusive flock lock is the turn, as stations of earlier releases take it;
// a shared one is a reader's, waited for only briefly. Beside the turn a
// write takes the file's own flock lock and its open-file-description record
// lock (the lock other programs take): they see the write under way, and
// their locks are waited for only briefly, then the write goes on without
// them.

// How long a write waits for a lock, and its least count of tries. The
// pauses between the tries are random, so that a station that writes
// without a pause does not meet the lock held each time another tries; a
// wait ends at its time only after its least count of tries, so that a
// machine too busy to run the station for a while does not cost it the
// lock.
struct LockWait
{
    std::chrono::steady_clock::duration time;
    int tries;
};
// Another program's lock (a reader, a backup, a host lost on a network file
// system) is not waited out.
constexpr LockWait RecordWait { FileWaitBound, 100 };
// Another station's turn: it holds it only for the few system calls of one
// record; a turn held longer keeps the write waiting for a later tick.
constexpr LockWait TurnWait { FileWaitBound, 20 };
// After a wait that ran out, the waits for another program's locks of that
// file are cut short for a while, so that a lock held for good costs the scan
// little however many writes a tick makes; a lock had again gives the file
// its full wait back. Only that file's.
constexpr LockWait ShortWait { std::chrono::milliseconds(2), 8 };
constexpr std::chrono::seconds ShortWaitsFor(10);

// The files whose locks a wait lately ran out on, with the time until which
// their waits are cut short. A few at a time: the files held at once are
// few, and the oldest entry makes room.
class ContendedFiles
{
public:
    bool IsShort(const struct stat& st, std::chrono::steady_clock::time_point now)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (const Entry& e : entries_)
            if (e.dev == st.st_dev && e.ino == st.st_ino)
                return now < e.until;
        return false;
    }
    void Cut(const struct stat& st, std::chrono::steady_clock::time_point until)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        Entry* slot = &entries_[0];
        for (Entry& e : entries_) {
            if (e.dev == st.st_dev && e.ino == st.st_ino) {
                slot = &e;
                break;
            }
            if (e.until < slot->until)
                slot = &e;
        }
        *slot = { st.st_dev, st.st_ino, until };
    }
    void Restore(const struct stat& st)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (Entry& e : entries_)
            if (e.dev == st.st_dev && e.ino == st.st_ino)
                e = {};
    }

private:
    struct Entry
    {
        dev_t dev = 0;
        ino_t ino = 0;
        std::chrono::steady_clock::time_point until {};
    };
    std::mutex mutex_;
    std::array<Entry, 16> entries_ {};
};

ContendedFiles& OtherProgramsLocks()
{
    static ContendedFiles files;
    return files;
}

enum class Lock
{
    Taken,
    Missed,  // held by another all the wait long
    None,  // the file system has no such lock
};

// Tries `take`, which tries the lock once and fails with errno EAGAIN (or
// EACCES) while another holds it, until it holds the lock or `wait` runs out
// (at once while the waiting writes are tried again). For another program's
// locks (`contended` given) the wait of the file `st` is cut short after one
// ran out.
template <typename Take>
Lock WaitFor(LockWait wait, ContendedFiles* contended, const struct stat* st, Take take)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const bool cut = contended != nullptr && st != nullptr && contended->IsShort(*st, start);
    if (cut)
        wait = ShortWait;
    for (int tries = 1;; ++tries) {
        if (take()) {
            if (cut)
                contended->Restore(*st);
            return Lock::Taken;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return Lock::None;
        const Clock::time_point now = Clock::now();
        if (TryingWaitingWrites() || (tries >= wait.tries && now - start >= wait.time)) {
            if (contended != nullptr && st != nullptr)
                contended->Cut(*st, now + ShortWaitsFor);
            return Lock::Missed;
        }
        PauseBetweenLooks(now - start);
    }
}

// A file server (NFS, SMB) knows one kind of lock: the system carries a
// flock lock to it as a record lock on the whole file, which a reader's lock
// stops, and some mounts keep flock locks on the client alone. There the
// stations take turns by the record lock, as the only one every host sees.
bool RecordLockOnly(int fd)
{
    struct statfs fs = {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

const char TurnsFileName[] = ".granary-turns";

// The folder of the file open at `fd`, the one a link at `name` leads to:
// stations that reach one file by different names take turns in one place.
QByteArray RealFolder(int fd, const QByteArray& name)
{
    char real[4096];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(self.constData(), real, sizeof real);
    QByteArray path = n > 0 && size_t(n) < sizeof real && real[0] == '/' ? QByteArray(real, n) : name;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The permissions the turn file takes in a folder: writable by the accounts
// that may write the folder (its owner, its group where the group may, any
// account where anyone may and the folder keeps no account's files from
// another), so that the stations of every account that writes the files
// there take turns on one lock, and by no other.
mode_t TurnsMode(const struct stat& folder)
{
    mode_t mode = S_IRUSR | S_IWUSR;
    if ((folder.st_mode & S_IWGRP) != 0)
        mode |= S_IRGRP | S_IWGRP;
    if ((folder.st_mode & S_IWOTH) != 0 && (folder.st_mode & S_ISVTX) == 0)
        mode |= S_IROTH | S_IWOTH;
    return mode;
}

// Whether the account `uid` is one of the group `gid`, as the account list
// tells; true where the list does not know the account (one run under bare
// ids): its file of the folder's group was made in the folder by an account
// that could write it there.
bool InGroup(uid_t uid, gid_t gid)
{
    struct passwd entry = {};
    struct passwd* found = nullptr;
    std::vector<char> text(16384);
    if (::getpwuid_r(uid, &entry, text.data(), text.size(), &found) != 0 || found == nullptr)
        return true;
    if (entry.pw_gid == gid)
        return true;
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(std::max(count, 0)));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(size_t(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Whether the owner of the file `st` in `folder` may write the folder: root,
// this account, the folder's owner, any account where anyone may, or one of
// the folder's group, where its group may, of a file in that group. The
// stations of every account that may write the folder share one turn file,
// whichever of them made it.
bool OwnerMayWriteFolder(const struct stat& st, const struct stat& folder)
{
    if (st.st_uid == 0 || st.st_uid == ::geteuid() || st.st_uid == folder.st_uid)
        return true;
    const auto folderLets = [&folder](mode_t write, mode_t enter) {
        return (folder.st_mode & write) != 0 && (folder.st_mode & enter) != 0;
    };
    if (folderLets(S_IWOTH, S_IXOTH))
        return true;
    return folderLets(S_IWGRP, S_IXGRP) && st.st_gid == folder.st_gid && InGroup(st.st_uid, folder.st_gid);
}

// Why the turn file `st` in `folder` is not the stations' to use; null when
// it is.
const char* NotTurns(const struct stat& st, const struct stat& folder)
{
    if (!S_ISREG(st.st_mode))
        return "it is no plain file";
    if (st.st_nlink != 1)
        return "it has another name";
    if (!OwnerMayWriteFolder(st, folder))
        return "it belongs to an account that may not write the folder";
    const bool groupMay = (folder.st_mode & S_IWGRP) != 0 && st.st_gid == folder.st_gid;
    const bool anyoneMay = (folder.st_mode & S_IWOTH) != 0 && (folder.st_mode & S_ISVTX) == 0;
    if (((st.st_mode & S_IWGRP) != 0 && !groupMay && !anyoneMay) || ((st.st_mode & S_IWOTH) != 0 && !anyoneMay))
        return "accounts that may not write the folder may write it";
    return nullptr;
}

// Opens the turn file of `folder`, making it when missing; -1 when there is
// none the station may use, `why` telling what stands in the way. `alone`
// tells a turn file that the stations of the other accounts which may write
// the folder cannot share.
int OpenTurns(const QByteArray& folder, QString& why, bool& alone)
{
    why.clear();
    alone = false;
    struct stat dir = {};
    if (::stat(folder.constData(), &dir) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const QByteArray name = folder + '/' + TurnsFileName;
    // Never through a link, and nothing but a plain file of one name is
    // opened: the name is looked at through a descriptor that opens nothing
    // (a pipe's reader is not woken, a device not touched), and only the
    // file seen so is opened, through that descriptor (without /proc, by
    // the name again, and kept only where it is the file seen).
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    bool made = false;
    struct stat st = {};
    int error = 0;
    for (int attempt = 0; attempt < 100 && fd < 0 && error == 0; ++attempt) {
        const int path = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (path < 0 && errno == ENOENT) {
            fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
            made = fd >= 0;
            if (fd < 0 && errno != EEXIST)
                error = errno;
            if (made && ::fstat(fd, &st) != 0) {
                error = errno;
                ::close(fd);
                fd = -1;
            }
            continue;
        }
        if (path < 0) {
            error = errno;
            break;
        }
        if (::fstat(path, &st) != 0) {
            error = errno;
        } else if (S_ISLNK(st.st_mode)) {
            error = ELOOP;
        } else if (const char* not_ = NotTurns(st, dir)) {
            ::close(path);
            why = QString::fromUtf8(not_);
            return -1;
        } else {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(path);
            fd = ::open(self.constData(), flags & ~O_NOFOLLOW);
            // No /proc (a chroot, a bare container): the name is opened
            // again, never through a link and without waiting on whatever
            // stands there, and kept only where it is still the file looked
            // at.
            if (fd < 0 && errno == ENOENT)
                fd = ::open(name.constData(), flags);
            struct stat opened = {};
            if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)) {
                ::close(fd);
                fd = -1;
                errno = ESTALE;
            }
            if (fd < 0)
                error = errno;
        }
        ::close(path);
    }
    if (fd < 0) {
        if (error == 0)
            error = EEXIST;
        if (error == ELOOP)
            why = QStringLiteral("it is a symbolic link");
        else
            why = QStringLiteral("it cannot be opened: ") + QString::fromLocal8Bit(std::strerror(error));
        alone = error == EACCES || error == EPERM;
        return -1;
    }
    // Only a turn file made now is given the permissions of the folder's
    // writers (the group first: a folder that hands its group down has
    // given it already); one found is used as it is, or not at all.
    const mode_t wanted = TurnsMode(dir);
    if (made) {
        if ((wanted & S_IWGRP) != 0 && st.st_gid != dir.st_gid && ::fchown(fd, uid_t(-1), dir.st_gid) == 0)
            st.st_gid = dir.st_gid;
        mode_t mode = wanted;
        if (st.st_gid != dir.st_gid)
            mode &= ~mode_t(S_IRWXG);
        if (::fchmod(fd, mode) == 0)
            st.st_mode = (st.st_mode & ~mode_t(07777)) | mode;
    }
    if (const char* not_ = NotTurns(st, dir)) {
        why = QString::fromUtf8(not_);
        ::close(fd);
        return -1;
    }
    // Another account that may write the folder cannot open a turn file it
    // has no write permission on.
    const bool groupShares = (st.st_mode & S_IWGRP) != 0 || (st.st_mode & S_IWOTH) != 0;
    const bool othersShare = (st.st_mode & S_IWOTH) != 0;
    if (((dir.st_mode & S_IWGRP) != 0 && !groupShares)
        || ((dir.st_mode & S_IWOTH) != 0 && (dir.st_mode & S_ISVTX) == 0 && !othersShare)
        || (dir.st_uid != st.st_uid && dir.st_uid != 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)) {
        alone = true;
        why = QStringLiteral("only its owner's stations may open it");
    }
    return fd;
}

// The turn file of one folder, kept open for the writes of this thread: the
// look-up and the open cost more than the write of a log line. Looked up
// again now and then, so that a folder's name that comes to lead elsewhere
// takes turns where the files now are.
struct TurnsFolder
{
    QByteArray named;  // the folder as the written files' names give it
    dev_t dev = 0;
    int fd = -1;  // -1: no turn file the station may use there
    bool inUse = false;
    bool recordOnly = false;
    unsigned generation = 0;
    std::chrono::steady_clock::time_point lookedUp {};
    std::chrono::steady_clock::time_point seen {};  // when it was last seen to have a name
    QString told;  // what standard error last heard of it
    bool toldOther = false;
};

constexpr std::chrono::seconds LookAgainAfter(2);
constexpr std::chrono::milliseconds SeeAgainAfter(100);

// Counted up in a child of fork(): the turn files open before it are the
// parent's descriptions, whose locks are the parent's too, so the child
// opens its own.
std::atomic<unsigned> forks { 0 };

void ForkedChild()
{
    forks.fetch_add(1, std::memory_order_relaxed);
}

class TurnsFolders
{
public:
    std::vector<TurnsFolder>& All() { return folders_; }

    ~TurnsFolders()
    {
        for (TurnsFolder& f : folders_)
            if (f.fd >= 0)
                ::close(f.fd);
    }

    TurnsFolder& For(const QByteArray& named, int fd, const QByteArray& name, const struct stat& st)
    {
        static std::once_flag once;
        std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, ForkedChild); });
        const unsigned generation = forks.load(std::memory_order_relaxed);
        const auto now = std::chrono::steady_clock::now();
        TurnsFolder* found = nullptr;
        for (TurnsFolder& f : folders_) {
            if (f.generation != generation) {
                if (f.fd >= 0 && !f.inUse)
                    ::close(f.fd);
                f = TurnsFolder();
                continue;
            }
            if (f.named == named)
                found = &f;
        }
        if (found == nullptr) {
            folders_.erase(std::remove_if(folders_.begin(), folders_.end(),
                               [](const TurnsFolder& f) { return f.named.isEmpty(); }),
                folders_.end());
            if (folders_.size() >= 16) {
                auto oldest = folders_.end();
                for (auto it = folders_.begin(); it != folders_.end(); ++it)
                    if (!it->inUse && (oldest == folders_.end() || it->lookedUp < oldest->lookedUp))
                        oldest = it;
                if (oldest != folders_.end()) {
                    if (oldest->fd >= 0)
                        ::close(oldest->fd);
                    folders_.erase(oldest);
                }
            }
            folders_.push_back(TurnsFolder());
            found = &folders_.back();
            found->named = named;
            found->generation = generation;
        }
        TurnsFolder& f = *found;
        bool stale = f.lookedUp == std::chrono::steady_clock::time_point {} || f.dev != st.st_dev
            || now - f.lookedUp >= LookAgainAfter;
        // A turn file removed or renamed over is no longer the one the
        // others open. Looked at now and then only: a look each write would
        // cost a tenth of a log line.
        struct stat held = {};
        if (!stale && f.fd >= 0 && !f.inUse && now - f.seen >= SeeAgainAfter) {
            f.seen = now;
            stale = ::fstat(f.fd, &held) != 0 || held.st_nlink == 0;
        }
        if (stale && !f.inUse)
            LookUp(f, fd, name, st, now);
        return f;
    }

private:
    std::vector<TurnsFolder> folders_;

    static void LookUp(TurnsFolder& f, int fd, const QByteArray& name, const struct stat& st,
        std::chrono::steady_clock::time_point now)
    {
        f.lookedUp = now;
        f.seen = now;
        f.dev = st.st_dev;
        f.recordOnly = RecordLockOnly(fd);
        if (f.recordOnly) {
            if (f.fd >= 0)
                ::close(f.fd);
            f.fd = -1;
            return;
        }
        const QByteArray folder = RealFolder(fd, name);
        QString why;
        bool alone = false;
        const int turns = OpenTurns(folder, why, alone);
        if (f.fd >= 0)
            ::close(f.fd);
        f.fd = turns;
        if (why != f.told && !why.isEmpty()) {
            const QString path = QFile::decodeName(folder + '/' + TurnsFileName);
            if (turns < 0)
                qCWarning(lcFiles).noquote()
                    << QStringLiteral("%1: not used for the stations' turns (%2); the turns there are taken on "
                                      "each written file alone")
                           .arg(path, why);
            else
                qCWarning(lcFiles).noquote()
                    << QStringLiteral("%1: %2; the stations of another account meet this station's turns on "
                                      "each written file alone")
                           .arg(path, why);
        }
        f.told = why;
    }
};

TurnsFolders& Folders()
{
    thread_local TurnsFolders folders;
    return folders;
}

QByteArray NamedFolder(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : name.left(slash + 1);
}

// Whether a lock that keeps `one` from a turn on `fd` is a station's turn:
// an open-file-description write lock on just the bytes a turn takes (the
// kernel names no process for it; a process's own record lock names its
// process). The kernel tells one of the locks in the way; a reader's lock
// over the whole file may hide a station's turn behind it, so the write
// locks alone are looked at too.
bool StationsTurn(int fd, const struct flock& one)
{
    bool letGo = true;
    for (const int type : { F_WRLCK, F_RDLCK }) {
        struct flock probe = one;
        probe.l_type = short(type);
        probe.l_pid = 0;
        if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
            return true;
        if (probe.l_type == F_UNLCK)
            continue;
        letGo = false;
        if (probe.l_type == F_WRLCK && probe.l_start == one.l_start && probe.l_len == one.l_len && probe.l_pid == -1)
            return true;
    }
    return letGo;  // let go meanwhile: looked at again
}

// The stations' turn on each written file itself, beside the turn file's:
// an open-file-description write lock from its start to a byte far past any
// end a file reaches, the last but one a lock can name (a lock that reaches
// the last is told as one to the file's end, as a whole-file one is). It is
// also the record lock other programs see. A write lock needs a descriptor
// open for writing, so only an account that may write the file (or kept
// such a descriptor from when it could) can hold it, and the stations of
// every such account meet there, whichever turn file they use or have none.
// Without it a write takes the record lock alone, short of that byte, which
// no station's turn is taken for.
constexpr off_t FileTurnEnd = std::numeric_limits<off_t>::max() - 1;
constexpr off_t RecordBytes = FileTurnEnd - 1;

// The same as OtherProgramsLocks for the files' exclusive flock locks that
// an account which may not write the file holds beside another program's
// lock: a wait for them is cut short once one ran out.
ContendedFiles& ReadersFlocks()
{
    static ContendedFiles files;
    return files;
}

// The whole of a small file of /proc; empty where it cannot be read.
QByteArray ReadProc(const QByteArray& path)
{
    int error = 0;
    return ReadWholeFile(path.constData(), error);
}

// Whether the account that started process `pid` (its real ids, as /proc
// tells them) may write the file `st`, as the kernel judges it (its access
// control list weighed where `fd`, a descriptor of it, is given); true
// where it cannot be seen.
bool ProcessMayWrite(const QByteArray& pid, const struct stat& st, int fd = -1)
{
    ProcessAccount who;
    return !ReadProcessAccount(pid.toLongLong(), who) || MayWrite(who, st, fd);
}

// What the kernel's list of locks tells of the exclusive flock lock held on
// one file: whether it may be a station's turn, and, where it is a mere
// reader's, where that reader holds it (its process, the descriptor it holds
// it by, and when that process started), so that its holding can be told
// again by one small file.
struct FlockSeen
{
    bool mayBeTurn = true;
    qint64 pid = -1;
    int fd = -1;  // not found: the answer is no answer for a later write
    QByteArray started;
};

// When process `pid` started, as its /proc stat file tells (its 22nd field,
// past the name in brackets); empty where it cannot be read.
QByteArray ProcessStarted(qint64 pid)
{
    const QByteArray stat = ReadProc("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype named = stat.lastIndexOf(')');
    if (named < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(named + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

enum class FlockBy {
    Yes,
    No,
    Unread,  // the descriptor's fdinfo may not be read
};

// Whether the descriptor `fd` of process `pid` holds an exclusive flock lock
// it took on the file at `place`, as its fdinfo file tells (read without
// touching the file itself, which may stand on a file system that hangs).
FlockBy HoldsFlockBy(const QByteArray& pid, const QByteArray& fd, const QByteArray& place)
{
    int error = 0;
    const QByteArray info = ReadWholeFile(QByteArray("/proc/" + pid + "/fdinfo/" + fd).constData(), error);
    if (error == EACCES || error == EPERM)
        return FlockBy::Unread;
    for (const QByteArray& line : info.split('\n')) {
        // "lock:\t1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 7 && fields[0] == "lock:" && fields[2] == "FLOCK" && fields[4] == "WRITE"
            && fields[5] == pid && fields[6] == place)
            return FlockBy::Yes;
    }
    return FlockBy::No;
}

// The descriptor by which process `pid` holds its exclusive flock lock on
// the file `st`: looked for among at most as many of its descriptors as a
// look at a lock's holders reads; -1 where it is not found (or the process's
// descriptors may not be looked into: another account's, for a station not
// run by root or without the right to trace it), `gone` set where the
// process ended or every one of its descriptors was read and none holds it
// (it let the lock go since the list named it).
int FlockDescriptor(qint64 pid, const struct stat& st, bool& gone)
{
    gone = false;
    constexpr int Looked = 4096;
    const QByteArray number = QByteArray::number(pid);
    const QByteArray infos = "/proc/" + number + "/fdinfo";
    DIR* listed = ::opendir(infos.constData());
    if (listed == nullptr) {
        gone = errno == ENOENT || errno == ESRCH;
        return -1;
    }
    const QByteArray place = LockedPlace(st);
    int found = -1;
    bool unread = false;
    for (int n = 0; found < 0 && n < Looked; ++n) {
        errno = 0;
        const struct dirent* entry = ::readdir(listed);
        if (entry == nullptr) {
            gone = errno == 0 && !unread;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        switch (HoldsFlockBy(number, QByteArray(entry->d_name), place)) {
        case FlockBy::Yes:
            found = QByteArray(entry->d_name).toInt();
            break;
        case FlockBy::Unread:
            unread = true;
            break;
        case FlockBy::No:
            break;
        }
    }
    ::closedir(listed);
    return found;
}

// What the kernel's list of locks tells of the exclusive flock lock held on
// each of the files `files`, by one reading of it (the holder of a flock lock
// is told nowhere else): it may be a station's turn unless every holder the
// list names is a process of an account that may not write the file. A
// holder that cannot be seen (no /proc, another namespace, a process gone or
// unreadable) may be a station.
std::vector<FlockSeen> FlocksSeen(const std::vector<struct stat>& files)
{
    std::vector<FlockSeen> seen(files.size());
    std::vector<bool> may(files.size(), false);
    std::vector<bool> named(files.size(), false);
    for (const QByteArray& line : ReadProc("/proc/locks").split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line
        // has "->" in the second place.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[3] != "WRITE")
            continue;
        const QList<QByteArray> place = fields[5].split(':');
        bool ok = place.size() == 3;
        const unsigned major_ = ok ? place[0].toUInt(&ok, 16) : 0;
        const unsigned minor_ = ok ? place[1].toUInt(&ok, 16) : 0;
        const quint64 ino = ok ? place[2].toULongLong(&ok) : 0;
        if (!ok)
            continue;
        for (size_t i = 0; i < files.size(); ++i) {
            const struct stat& st = files[i];
            if (major_ != major(st.st_dev) || minor_ != minor(st.st_dev) || ino != quint64(st.st_ino) || may[i])
                continue;
            const qint64 pid = fields[4].toLongLong(&ok);
            may[i] = !ok || pid <= 0 || ProcessMayWrite(fields[4], st);
            // An exclusive flock has one holder; more lines name no one
            // holder to look at again.
            seen[i].pid = named[i] ? -1 : pid;
            named[i] = true;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        seen[i].mayBeTurn = may[i] || !named[i];
        if (seen[i].mayBeTurn || seen[i].pid <= 0)
            continue;
        seen[i].started = ProcessStarted(seen[i].pid);
        bool gone = seen[i].started.isEmpty();
        if (!gone)
            seen[i].fd = FlockDescriptor(seen[i].pid, files[i], gone);
        // Ended, or started again meanwhile (another process at that number).
        if (!gone && ProcessStarted(seen[i].pid) != seen[i].started)
            gone = true;
        // The reader let it go since: whoever holds it now is not told.
        if (gone) {
            seen[i].mayBeTurn = true;
            seen[i].fd = -1;
        }
    }
    return seen;
}

// What the kernel's list of locks tells of the exclusive flock lock held on a
// file beside another program's lock: whether it may be a station's turn.
// The list holds every lock of the machine, a reader's thousands among them,
// and its reading costs seconds where they are many (the kernel walks it
// from its start for each page read): it is read on a thread of its own,
// once for every file whose flock keeps a write from it meanwhile, the
// station's thread waiting for it no longer than for a file (the write is
// kept until it tells). An answer that it may be a station's turn is kept
// for the file until a write finds the flock let go, or for as long as the
// waits for another program's locks are cut short after one ran out. An
// answer that it is a mere reader's holds only while that same reader holds
// it: each later write asks the reader's descriptor's fdinfo file whether it
// still holds it (a station may take the flock the moment the reader lets it
// go, between two writes), and where that cannot be asked (its descriptor
// not found, or another account's that may not be looked into) the answer
// serves the one write that asked for it. A write does not read the list.
class FlockAnswers
{
public:
    // The answer for the file `st`: nullopt while the list is read and no
    // earlier answer stands. Waits for the list (`wait`) as long as for a
    // file at most.
    std::optional<bool> For(const struct stat& st, bool wait)
    {
        std::shared_ptr<Reading> reading;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
            Take(now);
            Entry& e = Find(st);
            if (e.answer == 1 && now < e.until)
                return true;
            if (e.answer == 0 && now < e.until && (e.holder.fd >= 0 ? StillHeld(e, st) : e.fresh)) {
                e.fresh = false;
                return false;
            }
            e.answer = -1;
            if (!e.asked) {
                e.asked = true;
                asked_.push_back(st);
            }
            StartReading();
            reading = reading_;
        }
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        while (wait && !reading->done.load() && std::chrono::steady_clock::now() - start < FileWaitBound)
            PauseBetweenLooks(std::chrono::steady_clock::now() - start);
        std::lock_guard<std::mutex> hold(mutex_);
        Take(std::chrono::steady_clock::now());
        StartReading();
        Entry& e = Find(st);
        // A mere reader's answer serves while that reader holds the flock
        // still, or, where that cannot be asked, once.
        if (e.answer == 0 && (e.holder.fd >= 0 ? !StillHeld(e, st) : !e.fresh))
            e.answer = -1;
        if (e.answer < 0)
            return std::nullopt;
        e.fresh = false;
        return e.answer == 1;
    }

    // The flock of the file `st` was found let go (or no longer exclusive):
    // what the list told of its holder, or is yet to tell, is no answer for
    // the next.
    void Forget(const struct stat& st)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        Fresh();
        const auto same = [&st](dev_t dev, ino_t ino) { return dev == st.st_dev && ino == st.st_ino; };
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return same(e.dev, e.ino); }),
            entries_.end());
        asked_.erase(std::remove_if(
                         asked_.begin(), asked_.end(), [&](const struct stat& a) { return same(a.st_dev, a.st_ino); }),
            asked_.end());
        if (reading_)
            reading_->forgotten.push_back({ st.st_dev, st.st_ino });
    }

private:
    // One reading of the list, for the files asked before it began. The
    // thread that reads it shares nothing with the station's but its
    // answers, given once `done` is set, so that a fork meanwhile leaves the
    // child no lock held.
    struct Reading
    {
        std::vector<struct stat> files;
        std::vector<FlockSeen> seen;
        std::atomic<bool> done { false };
        // Files whose flock was found let go while it was read: its answer
        // for them is an earlier holder's.
        std::vector<std::pair<dev_t, ino_t>> forgotten;
    };
    struct Entry
    {
        dev_t dev = 0;
        ino_t ino = 0;
        int answer = -1;  // what the list last told: 1 may be a turn, 0 a mere reader's, -1 nothing yet
        std::chrono::steady_clock::time_point until {};
        bool asked = false;  // to be told by a reading
        bool fresh = false;  // told, and not yet given to a write
        FlockSeen holder;  // the mere reader that holds it
    };

    // Whether the mere reader the list named holds the flock of `st` still.
    static bool StillHeld(const Entry& e, const struct stat& st)
    {
        return e.holder.fd >= 0
            && HoldsFlockBy(QByteArray::number(e.holder.pid), QByteArray::number(e.holder.fd), LockedPlace(st))
            == FlockBy::Yes
            && ProcessStarted(e.holder.pid) == e.holder.started;
    }

    std::mutex mutex_;
    unsigned generation_ = 0;
    std::vector<Entry> entries_;
    std::vector<struct stat> asked_;  // for the next reading
    std::shared_ptr<Reading> reading_;  // under way, or done and not yet taken

    // A child of fork() has no thread reading for it: its parent's readings
    // are none of its own.
    void Fresh()
    {
        const unsigned generation = forks.load(std::memory_order_relaxed);
        if (generation == generation_)
            return;
        generation_ = generation;
        entries_.clear();
        asked_.clear();
        reading_.reset();
    }

    Entry& Find(const struct stat& st)
    {
        Fresh();
        for (Entry& e : entries_)
            if (e.dev == st.st_dev && e.ino == st.st_ino)
                return e;
        if (entries_.size() >= 16)
            entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                [](const Entry& a, const Entry& b) { return !a.asked && (b.asked || a.until < b.until); }));
        Entry e;
        e.dev = st.st_dev;
        e.ino = st.st_ino;
        entries_.push_back(e);
        return entries_.back();
    }

    // The answers of a reading that is done.
    void Take(std::chrono::steady_clock::time_point now)
    {
        Fresh();
        if (!reading_ || !reading_->done.load())
            return;
        const std::shared_ptr<Reading> done = std::move(reading_);
        for (size_t i = 0; i < done->files.size(); ++i) {
            const struct stat& st = done->files[i];
            const auto forgotten = std::find(
                done->forgotten.begin(), done->forgotten.end(), std::pair<dev_t, ino_t> { st.st_dev, st.st_ino });
            if (forgotten != done->forgotten.end())
                continue;
            for (Entry& e : entries_)
                if (e.dev == st.st_dev && e.ino == st.st_ino && e.asked) {
                    e.answer = done->seen[i].mayBeTurn ? 1 : 0;
                    e.until = now + ShortWaitsFor;
                    e.asked = false;
                    e.fresh = true;
                    e.holder = done->seen[i];
                }
        }
    }

    // Begins a reading for the files asked, unless one is under way.
    void StartReading()
    {
        if (reading_ || asked_.empty())
            return;
        reading_ = std::make_shared<Reading>();
        reading_->files.swap(asked_);
        const std::shared_ptr<Reading> reading = reading_;
        const auto read = [reading] {
            reading->seen = FlocksSeen(reading->files);
            reading->done.store(true);
        };
        try {
            std::thread(read).detach();
        } catch (const std::system_error&) {
            // No thread to be had: read here.
            read();
        }
    }
};

FlockAnswers& KeptFlockAnswers()
{
    // Never destroyed: a thread may still be reading the list as the
    // program ends.
    static FlockAnswers* answers = new FlockAnswers;
    return *answers;
}

// Tells once per file that another program's lock stands on its turn byte.
void TellOtherProgramsLock(const struct stat& st, const QByteArray& name)
{
    static std::mutex mutex;
    static std::vector<std::pair<dev_t, ino_t>> told;
    {
        std::lock_guard<std::mutex> hold(mutex);
        const std::pair<dev_t, ino_t> file { st.st_dev, st.st_ino };
        if (std::find(told.begin(), told.end(), file) != told.end())
            return;
        if (told.size() >= 64)
            told.clear();
        told.push_back(file);
    }
    qCWarning(lcFiles).noquote()
        << QStringLiteral("%1: locked by another program (no station's turn); the writes there go on after a short "
                          "wait")
               .arg(QFile::decodeName(name));
}

}  // namespace

// Takes a FileTurn.
struct TurnTaking
{
    enum class Had
    {
        Taken,
        Missed,  // another station holds it (the waiting writes hear why)
        None,  // the file system keeps no locks
        Other,  // another program's lock, no station's turn, stands in the way
    };
    static Had Take(
        FileTurn& turn, TurnsFolder& folder, int fd, const struct stat& st, const QByteArray& name, bool& onFile);
};

TurnTaking::Had TurnTaking::Take(
    FileTurn& turn, TurnsFolder& folder, int fd, const struct stat& st, const QByteArray& name, bool& onFile)
{
    onFile = false;
    turn.Release();
    int& turns_ = turn.turns_;
    bool& own_ = turn.own_;
    off_t& byte_ = turn.byte_;
    if (folder.fd >= 0) {
        if (!folder.inUse) {
            turns_ = folder.fd;
            folder.inUse = true;
        } else {
            // A second turn of this thread in the folder takes a description
            // of its own: one description's locks do not keep each other out.
            QString why;
            bool alone = false;
            turns_ = OpenTurns(RealFolder(fd, name), why, alone);
            own_ = turns_ >= 0;
        }
    }
    if (turns_ >= 0) {
        struct flock one = {};
        one.l_type = F_WRLCK;
        one.l_whence = SEEK_SET;
        one.l_start = off_t(st.st_ino & 0x3fffffffffffffffULL);
        one.l_len = 1;
        byte_ = one.l_start;
        bool other = false;
        const Lock got = WaitFor(TurnWait, nullptr, nullptr, [&] {
            if (::fcntl(turns_, F_OFD_SETLK, &one) == 0)
                return true;
            if (errno == EAGAIN || errno == EACCES) {
                other = !StationsTurn(turns_, one);
                // Not waited for here: see below.
                errno = other ? EDEADLK : EAGAIN;
            }
            return false;
        });
        if (got == Lock::Taken)
            folder.toldOther = false;
        if (got == Lock::Missed) {
            TellHeldBy("another station's turn on it");
            turn.Release();
            return Had::Missed;
        }
        if (got != Lock::Taken && other) {
            // Another program's lock on the turn file: waited for as briefly
            // as one on the file, and never taken for a station's turn.
            struct stat turnsSt = {};
            const bool seen = ::fstat(turns_, &turnsSt) == 0;
            const Lock again = WaitFor(RecordWait, &OtherProgramsLocks(), seen ? &turnsSt : nullptr,
                [&] { return ::fcntl(turns_, F_OFD_SETLK, &one) == 0; });
            if (again != Lock::Taken && !folder.toldOther) {
                folder.toldOther = true;
                qCWarning(lcFiles).noquote()
                    << QStringLiteral("%1%2: locked by another program (no station's turn); the writes there go "
                                      "on after a short wait")
                           .arg(QFile::decodeName(NamedFolder(name)), QString::fromLatin1(TurnsFileName));
            }
            if (again != Lock::Taken)
                turn.Release();
        } else if (got != Lock::Taken) {
            // A file system that keeps no locks on the turn file.
            turn.Release();
        }
    }
    const bool turnFile = turns_ >= 0;
    // The turn on the file itself, held beside the turn file's. It goes with
    // the file's open description, as the file's other locks do.
    struct flock one = {};
    one.l_type = F_WRLCK;
    one.l_whence = SEEK_SET;
    one.l_start = 0;
    one.l_len = FileTurnEnd + 1;
    bool other = false;
    const Lock got = WaitFor(TurnWait, nullptr, nullptr, [&] {
        if (::fcntl(fd, F_OFD_SETLK, &one) == 0)
            return true;
        if (errno == EAGAIN || errno == EACCES) {
            other = !StationsTurn(fd, one);
            errno = other ? EDEADLK : EAGAIN;
        }
        return false;
    });
    if (got == Lock::Missed) {
        TellHeldBy("another station's turn on it");
        turn.Release();
        return Had::Missed;
    }
    if (got == Lock::Taken) {
        onFile = true;
        turn.held_ = true;
        return Had::Taken;
    }
    // Beside another program's lock on the file's own turn the turn file's
    // is not one every station is sure to wait for (a station of another
    // account may not open that turn file), so what was read of the file is
    // read again right before the write.
    if (turnFile) {
        turn.held_ = !other;
        return Had::Taken;
    }
    // Another program's lock on the file's turn byte (a reader's over the
    // whole file) where there is no turn file, or a file system that keeps
    // no record locks: the file's own exclusive flock lock is the turn, as
    // stations of earlier releases take it. An exclusive one held is waited
    // for as another station's turn, unless every holder the kernel's list
    // of locks names is a process of an account that may not write the file
    // (a mere reader's): then it is waited for only briefly, as another
    // program's lock, and the write goes on. A shared one is a reader's (a
    // station takes none), never a turn, and is not waited for. Beside
    // another program's lock the flock turn is not one every station is
    // sure to wait for (a reader's shared flock lock keeps them from it, a
    // station with a turn file takes it only briefly), so what was read is
    // read again before the write.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const bool cut = other && ReadersFlocks().IsShort(st, start);
    const Lock flocked = WaitFor(cut ? ShortWait : TurnWait, nullptr, nullptr, [&] {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EWOULDBLOCK && ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
            errno = EDEADLK;
        }
        return false;
    });
    if (flocked == Lock::Taken && cut)
        ReadersFlocks().Restore(st);
    if (flocked != Lock::Missed && other)
        KeptFlockAnswers().Forget(st);
    std::optional<bool> mayBeTurn;
    if (flocked == Lock::Missed)
        mayBeTurn = other ? KeptFlockAnswers().For(st, !TryingWaitingWrites()) : std::optional<bool>(true);
    if (flocked == Lock::Missed && !mayBeTurn) {
        TellHeldBy("an exclusive flock lock on it beside another program's lock, whose holders the kernel's list "
                   "of locks is being read for");
        turn.Release();
        return Had::Missed;
    }
    if (flocked == Lock::Missed && *mayBeTurn) {
        TellHeldBy(other ? "an exclusive flock lock on it beside another program's lock, which may be another "
                           "station's turn"
                         : "another station's turn on it");
        turn.Release();
        return Had::Missed;
    }
    if (flocked == Lock::Missed)
        ReadersFlocks().Cut(st, std::chrono::steady_clock::now() + ShortWaitsFor);
    if (other)
        TellOtherProgramsLock(st, name);
    turn.held_ = !other && flocked == Lock::Taken;
    if (flocked == Lock::Taken)
        return Had::Taken;
    return other ? Had::Other : Had::None;
}

void FileTurn::Release()
{
    held_ = false;
    if (turns_ < 0)
        return;
    if (own_) {
        ::close(turns_);
    } else {
        struct flock one = {};
        one.l_type = F_UNLCK;
        one.l_whence = SEEK_SET;
        one.l_start = byte_;
        one.l_len = 1;
        // A lock that cannot be let go is let go with the description.
        bool closed = false;
        if (::fcntl(turns_, F_OFD_SETLK, &one) != 0) {
            ::close(turns_);
            closed = true;
        }
        for (TurnsFolder& f : Folders().All())
            if (f.fd == turns_ && f.inUse) {
                f.inUse = false;
                if (closed) {
                    TurnsFolder anew;
                    anew.named = f.named;
                    f = std::move(anew);
                }
            }
    }
    turns_ = -1;
    own_ = false;
}

Locked LockAgainstOthers(int fd, const QByteArray& name, FileTurn& turn)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return Locked::No;
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    TurnsFolder& folder = Folders().For(NamedFolder(name), fd, name, st);
    if (folder.recordOnly) {
        const Lock record = WaitFor(RecordWait, &OtherProgramsLocks(), &st,
            [&] { return ::fcntl(fd, F_OFD_SETLK, &whole) == 0; });
        return record == Lock::Taken ? Locked::Yes : Locked::No;
    }
    // The turn first: a station waiting for it holds no lock of the file
    // that the one taking its turn would wait for.
    bool onFile = false;
    const TurnTaking::Had had = TurnTaking::Take(turn, folder, fd, st, name, onFile);
    if (had == TurnTaking::Had::Missed)
        return Locked::Busy;
    whole.l_len = RecordBytes;
    bool flocked = false;
    // The file's own turn is its record lock too.
    bool recorded = onFile;
    bool recordHeld = onFile;
    WaitFor(RecordWait, &OtherProgramsLocks(), &st, [&] {
        flocked = flocked || ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!recorded) {
            recordHeld = ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
            recorded = recordHeld || (errno != EAGAIN && errno != EACCES && errno != EINTR);
        }
        errno = EAGAIN;
        return flocked && recorded;
    });
    // Without turns on this file system the record lock stands for one.
    return had == TurnTaking::Had::Taken || recordHeld ? Locked::Yes : Locked::No;
}

}  // namespace granary
