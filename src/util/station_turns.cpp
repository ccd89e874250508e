#include "util/station_turns.h"

#include "util/file_write_report.h"
#include "util/waiting_writes.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/xattr.h>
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

// The station's processes take turns on a file by a lock of their own and of
// nothing else: an open-file-description write lock on one byte (the file's
// inode number) of the lock file `.granary-turns` in the file's folder. That
// file opens only for the accounts that may write the folder (its
// permissions give no other account even a read), so no reader, backup or
// indexer of another account can hold a lock there, and the stations of
// every account that writes the folder meet on it. The locks other programs
// take on the written files themselves are none of the station's business:
// it takes none there, and waits for and looks up none. Where no turn file
// serves (the folder's files are written by an account that cannot make or
// open it, a file of another kind stands at its name), a write goes on
// without a turn, and what was read of the file is read again right before
// the write.

// How long a write waits for another station's turn, and its least count of
// tries: that station holds it only for the few system calls of one record,
// so a turn held longer keeps the write waiting for a later tick. The pauses
// between the tries are random, so that a station that writes without a
// pause does not meet the turn held each time another tries; a wait ends at
// its time only after its least count of tries, so that a machine too busy
// to run the station for a while does not cost it the turn.
constexpr std::chrono::steady_clock::duration TurnWaitTime = FileWaitBound;
constexpr int TurnWaitTries = 20;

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
    return nullptr;
}

// The permission bits of the turn file `st` in `folder` that only accounts
// which may write the folder hold: its owner's, its group's where that group
// may write the folder, anyone's where anyone may. A bit past them would let
// another account open the file, and take a lock there that the stations
// wait for.
mode_t WritersBits(const struct stat& st, const struct stat& folder)
{
    const bool anyoneMay = (folder.st_mode & S_IWOTH) != 0 && (folder.st_mode & S_ISVTX) == 0;
    const bool groupMay = anyoneMay || ((folder.st_mode & S_IWGRP) != 0 && st.st_gid == folder.st_gid);
    return S_IRWXU | (groupMay ? S_IRWXG : 0) | (anyoneMay ? S_IRWXO : 0);
}

// Whether the file open at `fd` has an access control list beyond its
// permission bits, which may name other accounts.
bool HasAccessList(int fd)
{
    return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0;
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
    // writers (the group first: a folder that hands its group down has given
    // it already), and no access control list (a folder's default one would
    // name other accounts in it; masked by the mode it was made with, it let
    // nobody in meanwhile). One found is used as it is, or not at all: a
    // descriptor another account opened while it was open to it outlives
    // any change of its permissions.
    const mode_t wanted = TurnsMode(dir);
    bool listed = HasAccessList(fd);
    if (made) {
        if (listed && ::fremovexattr(fd, "system.posix_acl_access") == 0)
            listed = false;
        if ((wanted & S_IWGRP) != 0 && st.st_gid != dir.st_gid && ::fchown(fd, uid_t(-1), dir.st_gid) == 0)
            st.st_gid = dir.st_gid;
        mode_t mode = wanted;
        if (st.st_gid != dir.st_gid)
            mode &= ~mode_t(S_IRWXG);
        if (::fchmod(fd, mode) == 0)
            st.st_mode = (st.st_mode & ~mode_t(07777)) | mode;
    }
    const char* not_ = NotTurns(st, dir);
    if (not_ == nullptr && (st.st_mode & 0777 & ~WritersBits(st, dir)) != 0)
        not_ = "accounts that may not write the folder may open it (remove it: a station makes it anew)";
    // Where the group's bits are the list's mask, an account it names may
    // open the file.
    if (not_ == nullptr && listed && (st.st_mode & S_IRWXG) != 0 && (WritersBits(st, dir) & S_IRWXO) == 0)
        not_ = "its access control list may let accounts that may not write the folder open it";
    if (not_ != nullptr) {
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
    // The stations of another account that may write the folder cannot open
    // it: they write there without a turn.
    bool alone = false;
    bool inUse = false;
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
        const QByteArray folder = RealFolder(fd, name);
        QString why;
        bool alone = false;
        const int turns = OpenTurns(folder, why, alone);
        if (f.fd >= 0)
            ::close(f.fd);
        f.fd = turns;
        f.alone = alone;
        if (why != f.told && !why.isEmpty()) {
            const QString path = QFile::decodeName(folder + '/' + TurnsFileName);
            if (turns < 0)
                qCWarning(lcFiles).noquote()
                    << QStringLiteral("%1: not used for the stations' turns (%2); the writes there go on "
                                      "without a turn")
                           .arg(path, why);
            else
                qCWarning(lcFiles).noquote()
                    << QStringLiteral("%1: %2; the stations of another account write there without a turn")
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

}  // namespace

// Takes a FileTurn.
struct TurnTaking
{
    static Locked Take(FileTurn& turn, TurnsFolder& folder, int fd, const struct stat& st, const QByteArray& name);
};

Locked TurnTaking::Take(FileTurn& turn, TurnsFolder& folder, int fd, const struct stat& st, const QByteArray& name)
{
    turn.Release();
    if (folder.fd < 0)
        return Locked::No;
    bool alone = folder.alone;
    if (!folder.inUse) {
        turn.turns_ = folder.fd;
        folder.inUse = true;
    } else {
        // A second turn of this thread in the folder takes a description of
        // its own: one description's locks do not keep each other out.
        QString why;
        turn.turns_ = OpenTurns(RealFolder(fd, name), why, alone);
        turn.own_ = turn.turns_ >= 0;
        if (turn.turns_ < 0)
            return Locked::No;
    }
    struct flock one = {};
    one.l_type = F_WRLCK;
    one.l_whence = SEEK_SET;
    one.l_start = off_t(st.st_ino & 0x3fffffffffffffffULL);
    one.l_len = 1;
    turn.byte_ = one.l_start;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (int tries = 1;; ++tries) {
        if (::fcntl(turn.turns_, F_OFD_SETLK, &one) == 0) {
            folder.toldOther = false;
            // A turn that the stations of another account which may write
            // the folder do not take holds none of them off.
            turn.held_ = !alone;
            return Locked::Yes;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            // A file system that keeps no locks on the turn file.
            turn.Release();
            return Locked::No;
        }
        if (errno != EINTR && !StationsTurn(turn.turns_, one)) {
            // A lock of another kind, which a program of an account that may
            // write the folder took: no station's turn, and not waited for.
            if (!folder.toldOther) {
                folder.toldOther = true;
                qCWarning(lcFiles).noquote()
                    << QStringLiteral("%1%2: locked by a program that is no station; the writes there go on "
                                      "without a turn")
                           .arg(QFile::decodeName(NamedFolder(name)), QString::fromLatin1(TurnsFileName));
            }
            turn.Release();
            return Locked::No;
        }
        const Clock::time_point now = Clock::now();
        if (TryingWaitingWrites() || (tries >= TurnWaitTries && now - start >= TurnWaitTime)) {
            TellHeldBy("another station's turn on it");
            turn.Release();
            return Locked::Busy;
        }
        PauseBetweenLooks(now - start);
    }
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

Locked TakeTurn(int fd, const QByteArray& name, FileTurn& turn)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return Locked::No;
    return TurnTaking::Take(turn, Folders().For(NamedFolder(name), fd, name, st), fd, st, name);
}

}  // namespace granary
