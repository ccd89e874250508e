#include "util/single_instance.h"

#include "util/kernel_locks.h"
#include "util/proc_files.h"
#include "util/write_access.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <vector>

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
        fd = ::openat(base, name.constData(), flags, 0600);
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

using Account = ProcessAccount;

// The station folder as its holders are judged against it: its status, and
// where its access control list is read (a descriptor of it, or its path).
struct Folder
{
    struct stat st = {};
    int fd = -1;
    QByteArray path;
};

// Whether a program of this account could be a station of the folder: one
// that may write the folder, which may remove or replace every file of the
// station anyway (its owner, who may give itself the right, too).
bool CouldBeStation(const Account& who, const Folder& folder)
{
    if (who.uid == 0 || who.uid == ::geteuid() || who.uid == folder.st.st_uid)
        return true;
    return MayWrite(who, folder.st, folder.fd, folder.path.constData());
}

// Whether only an account that could be a station of the folder can open the
// lock file `st` at all, or (`writing`) for writing: a plain file of one
// name that gives its group and others no such permission (nor, through
// them, any entry of an access control list), of root, of this station's
// account or of the folder's owner. Whatever lock stands on such a file is
// then a station's, or one's that could be, without a look at who holds it.
bool OwnersAlone(const struct stat& st, const Folder& folder, bool writing)
{
    const mode_t others = writing ? mode_t(S_IWGRP | S_IWOTH) : mode_t(S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    return IsOwnFile(st) && (st.st_mode & others) == 0
        && (st.st_uid == 0 || st.st_uid == ::geteuid() || st.st_uid == folder.st.st_uid);
}

QString Naming(const Account& who)
{
    return QStringLiteral("process %1 of user %2, which may not write the folder").arg(who.pid).arg(who.uid);
}

// The whole of a small file of /proc; `error` says why it could not be opened.
QByteArray ReadWhole(const char* path, int& error)
{
    return ReadWholeFile(path, error);
}

enum class Holding {
    Yes,
    No,
    Unknown,  // its open files cannot be looked into
    Unsettled,  // the look ran out before its open files told
};

// What one look at a lock's holders may read of other processes. A process
// may hold thousands of descriptors, each of them a lock line of the same
// file, and another account's process may hold them to keep a station
// waiting: the look reads each holder's account (one file), and only the
// open files of a holder that could be a station, once for all its lines;
// of other processes it reads at most LookFiles files in all. Only a count
// bounds it, never a time: a look a busy machine slows down answers as one
// on an idle machine, and where the count runs out the holder is taken to
// hold what the kernel names it for.
constexpr int LookFiles = SingleInstance::LookFilesBound;

std::atomic<qint64> otherProcessFilesRead { 0 };

class HoldersLook
{
public:
    // Whether one more file of another process may be read.
    bool Spend()
    {
        if (left_ <= 0)
            return false;
        --left_;
        otherProcessFilesRead.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

private:
    int left_ = LookFiles;
};

// Whether process `pid` holds now the flock the kernel's list names it for,
// on the file `locked`. The list names the process that took the lock; one
// that handed its descriptor on (to a child of its own) and ended leaves the
// lock to another, and its number to whatever process the system gives it
// next. The lock lines of the process's open files tell which locks it
// holds. A process of another account keeps its open files from all but
// root: Unknown.
Holding HoldsNow(qint64 pid, const struct stat& locked, HoldersLook& look)
{
    const QByteArray number = QByteArray::number(pid);
    const QByteArray place = LockedPlace(locked);
    const QByteArray files = "/proc/" + number + "/fdinfo";
    if (!look.Spend())
        return Holding::Unsettled;
    DIR* listed = ::opendir(files.constData());
    if (listed == nullptr)
        return errno == ENOENT || errno == ESRCH ? Holding::No : Holding::Unknown;
    Holding holding = Holding::No;
    bool unread = false;
    while (holding != Holding::Yes) {
        const struct dirent* entry = ::readdir(listed);
        if (entry == nullptr)
            break;
        if (entry->d_name[0] == '.')
            continue;
        if (!look.Spend()) {
            holding = Holding::Unsettled;
            break;
        }
        int error = 0;
        const QByteArray info = ReadWhole(QByteArray(files + '/' + entry->d_name).constData(), error);
        // A descriptor closed meanwhile is gone; one that may not be read
        // leaves the answer open.
        if (error == EACCES || error == EPERM)
            unread = true;
        for (const QByteArray& line : info.split('\n')) {
            // "lock:\t1: FLOCK  ADVISORY  READ 1234 08:01:5678 0 EOF"
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 7 && fields[0] == "lock:" && fields[2] == "FLOCK" && fields[5] == number
                && fields[6] == place) {
                holding = Holding::Yes;
                break;
            }
        }
    }
    ::closedir(listed);
    return holding == Holding::No && unread ? Holding::Unknown : holding;
}

enum class Holder {
    Station,  // a program that could be a station of the folder
    Other,  // only programs of accounts that may not write the folder
    // A process whose account cannot be read (it ended, its lock left to
    // another), or one that could be a station whose open files show it
    // no longer holds the lock.
    Hidden,
    Unknown,  // none to be found here (another machine, another namespace, no /proc)
    // Not to be told: the list is longer than one look reads, or names more
    // processes than it reads the accounts of.
    Untold,
};

// Who holds the flock of file `file` of `list`, the file `locked`. Each
// process the list names is judged by its account; one that could be a
// station counts while its open files show the lock, or where they cannot
// tell (looked into by root alone, or past the look's bound). `who` names
// another program, or why the holder cannot be told.
Holder JudgeFlockHolders(const KernelLocks& list, std::size_t file, const struct stat& locked, const Folder& folder,
    HoldersLook& look, QString& who)
{
    std::vector<qint64> pids;
    bool unseen = false;
    for (const ListedLock& lock : list.locks) {
        if (lock.file != file || lock.kind != ListedLock::Kind::Flock || lock.waiting)
            continue;
        if (lock.pid <= 0)
            unseen = true;
        else if (std::find(pids.begin(), pids.end(), lock.pid) == pids.end())
            pids.push_back(lock.pid);
    }
    std::vector<Account> writers;
    std::vector<Account> others;
    bool unread = false;
    for (const qint64 pid : pids) {
        if (!look.Spend()) {
            unread = true;
            break;
        }
        Account account;
        if (!ReadProcessAccount(pid, account))
            unseen = true;
        else if (CouldBeStation(account, folder))
            writers.push_back(account);
        else
            others.push_back(account);
    }
    for (const Account& writer : writers) {
        // A process that took the lock and ended may have left it to
        // another, and its number to a process that has nothing to do with
        // it: then the lock's holder cannot be seen.
        if (HoldsNow(writer.pid, locked, look) != Holding::No)
            return Holder::Station;
        unseen = true;
    }
    if (!list.whole && list.listed) {
        who = QStringLiteral("the kernel's list of locks is longer than one look reads");
        return Holder::Untold;
    }
    if (unread) {
        who = QStringLiteral("the kernel's list of locks names more processes than one look reads");
        return Holder::Untold;
    }
    if (unseen)
        return Holder::Hidden;
    if (others.empty())
        return Holder::Unknown;
    who = Naming(others.front());
    return Holder::Other;
}

Folder JudgedFolder(const struct stat& st, int fd, const QByteArray& path)
{
    Folder folder;
    folder.st = st;
    folder.fd = fd;
    folder.path = path;
    return folder;
}

ListedFile Listed(const struct stat& st)
{
    return { st.st_dev, st.st_ino };
}

// Who holds the flock of the file `locked`, which this program found held:
// by the kernel's list of locks (the holder of a flock is told nowhere else),
// read once, and again where the lock is missing from it.
Holder FlockHolder(const struct stat& locked, const Folder& folder, QString& who)
{
    const KernelLocks list = ReadKernelLocks(
        { Listed(locked) }, [](const KernelLocks& read) { return !read.Holds(0, ListedLock::Kind::Flock); });
    HoldersLook look;
    return JudgeFlockHolders(list, 0, locked, folder, look, who);
}

// Who holds the folder, for a copy that cannot read it and so cannot lock it
// (nor, often, open the lock file): the kernel's list of locks tells, read
// once (twice where no lock on the folder is in it), a lock on the lock file
// that only an account that could be a station can take there (the station's
// write lock, any lock on a file only it can open), or the folder's lock.
Holder UnreadFolderHolder(int base, const QByteArray& name, const Folder& folder, QString& why)
{
    std::vector<ListedFile> files { Listed(folder.st) };
    struct stat lockFile = {};
    const bool lockFileSeen = StatAt(base, name, lockFile) && IsOwnFile(lockFile);
    if (lockFileSeen)
        files.push_back(Listed(lockFile));
    const KernelLocks list = ReadKernelLocks(
        files, [](const KernelLocks& read) { return read.readings < 2 && !read.Holds(0, ListedLock::Kind::Flock); });
    for (const ListedLock& lock : list.locks) {
        if (lock.file != 1 || lock.waiting)
            continue;
        const bool writeLock
            = lock.write && (lock.kind == ListedLock::Kind::Posix || lock.kind == ListedLock::Kind::OpenFile);
        if ((writeLock && OwnersAlone(lockFile, folder, true))
            || (lock.kind == ListedLock::Kind::Flock && OwnersAlone(lockFile, folder, false)))
            return Holder::Station;
    }
    HoldersLook look;
    return JudgeFlockHolders(list, 0, folder.st, folder, look, why);
}

// Whether a write lock of another open file stands on the file open at `fd`
// (a read lock asked for meets write locks alone).
bool WriteLockedElsewhere(int fd)
{
    struct flock probe = {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
}

// The station's write lock on its lock file, the whole of it: 0 when held,
// else why not (EAGAIN or EACCES: another's lock stands on it; EBADF: the
// file is open for reading alone).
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

// Whether the folder open at `fd` comes free for this program's lock within
// a second or so (some fifty tries): a copy that took it first and found
// this one's lock file held ends meanwhile. Where it does not, the holder
// stays in the way, whatever it is.
bool FolderLetGo(int fd)
{
    for (int tries = 0; tries < 50; ++tries) {
        if (LockNow(fd) == 0)
            return true;
        const struct timespec pause = { 0, 20 * 1000 * 1000 };
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// The name MakeAnew gives a new lock file before it takes the lock file's
// place: the lock file's name, a point and 16 hexadecimal digits.
constexpr qsizetype NewLockFileDigitsSize = 16;

QByteArray NewLockFileDigits(quint64 random)
{
    return QByteArray::number(random, 16).rightJustified(NewLockFileDigitsSize, '0');
}

// Puts a new file, this account's alone and locked before its name appears,
// in place of the lock file `held` that this process holds locked; -1 where
// it cannot (a folder this account may not write, a full disk), and the file
// stays as it was.
int MakeAnew(int base, const QByteArray& name, const struct stat& held)
{
    // A name nothing else uses, beside the lock file: what stands there
    // already is never opened.
    const QByteArray temporary = name + '.' + NewLockFileDigits(QRandomGenerator::global()->generate64());
    int error = 0;
    const int fd = OpenAt(base, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, error);
    if (fd < 0)
        return -1;
    struct stat made = {};
    struct stat atPath = {};
    // Both of the station's locks are on it before its name is the lock
    // file's (the write lock where the file system keeps one).
    const bool locked = ::fstat(fd, &made) == 0 && LockNow(fd) == 0;
    if (locked)
        WriteLockNow(fd);
    if (locked && StatAt(base, name, atPath) && SameFile(held, atPath)
        && ::renameat(base, temporary.constData(), base, name.constData()) == 0)
        return fd;
    if (StatAt(base, temporary, atPath) && SameFile(made, atPath))
        ::unlinkat(base, temporary.constData(), 0);
    ::close(fd);
    return -1;
}

bool IsNewLockFileName(const QByteArray& entry, const QByteArray& name)
{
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
    return IsOwnFile(st) && st.st_uid == ::geteuid() && (st.st_mode & 07777 & ~mode_t(S_IRUSR | S_IWUSR)) == 0
        && st.st_size == 0;
}

// A station killed between making a new lock file and renaming it leaves
// that file beside the lock file for good. Removes each such file that
// nobody holds locked (a station making its lock file anew holds it),
// looked at before it is opened and again before its name goes; a link is
// not followed, and whatever else stands at such a name (another account's
// file, one with content or open to others, one named otherwise) is left
// alone.
void RemoveLeftNewLockFiles(int base, const QByteArray& name)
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
        if (IsNewLockFileName(entryName, name))
            found.push_back(entryName);
    }
    ::closedir(listed);
    for (const QByteArray& left : found) {
        struct stat atPath = {};
        if (!StatAt(base, left, atPath) || !IsLeftNewLockFile(atPath))
            continue;
        int error = 0;
        const int fd = OpenAt(base, left, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, error);
        if (fd < 0)
            continue;
        struct stat opened = {};
        if (::fstat(fd, &opened) == 0 && SameFile(opened, atPath) && IsLeftNewLockFile(opened) && LockNow(fd) == 0
            && StatAt(base, left, atPath) && SameFile(opened, atPath) && IsLeftNewLockFile(atPath))
            ::unlinkat(base, left.constData(), 0);
        ::close(fd);
    }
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

qint64 SingleInstance::OtherProcessFilesRead()
{
    return otherProcessFilesRead.load(std::memory_order_relaxed);
}

QString SingleInstance::LockPath(const QString& folder)
{
    return folder + QStringLiteral("/granary.lock");
}

SingleInstance::SingleInstance() = default;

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
    nameCalls_.reset();
    if (nameFd_ >= 0) {
        ::close(nameFd_);
        nameFd_ = -1;
    }
    writeError_ = 0;
    madeLockFile_ = false;
}

SingleInstance::NameHolder SingleInstance::TakeFolderName(const struct stat& folder, int& error, QString& who)
{
    // Whatever path a station was given (a link, a bind mount, a moved
    // folder), the folder is the same device and inode for all of them.
    const QByteArray name = QByteArrayLiteral("granary station folder ")
        + QByteArray::number(quint64(folder.st_dev), 16) + ':' + QByteArray::number(quint64(folder.st_ino), 16);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // A leading zero byte: a name of the abstract namespace, no file.
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto addressSize = socklen_t(offsetof(struct sockaddr_un, sun_path) + 1 + size_t(name.size()));
    const auto* at = reinterpret_cast<const struct sockaddr*>(&address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = errno;
        return NameHolder::Failed;
    }
    // Listening, the holder tells whoever asks who it is.
    if (::bind(fd, at, addressSize) == 0 && ::listen(fd, 16) == 0) {
        nameFd_ = fd;
        if (QCoreApplication::instance()) {
            // Asked and let go at once: the questions never fill the queue.
            nameCalls_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(nameCalls_.get(), &QSocketNotifier::activated, [fd] {
                for (int call = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); call >= 0;
                     call = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC))
                    ::close(call);
            });
        }
        return NameHolder::Own;
    }
    error = errno;
    ::close(fd);
    if (error != EADDRINUSE)
        return NameHolder::Failed;

    // Anyone may bind any abstract name: the holder counts only as a station
    // of an account that could run one here.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) {
        error = errno;
        return NameHolder::Failed;
    }
    Account holder;
    struct ucred credentials = {};
    auto size = socklen_t(sizeof credentials);
    int connected = -1;
    do
        connected = ::connect(probe, at, addressSize);
    while (connected != 0 && errno == EINTR);
    const bool answered = connected == 0 && ::getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0;
    if (answered) {
        holder.pid = credentials.pid;
        holder.uid = credentials.uid;
        holder.gid = credentials.gid;
        gid_t groups[256];
        auto groupsSize = socklen_t(sizeof groups);
        if (::getsockopt(probe, SOL_SOCKET, SO_PEERGROUPS, groups, &groupsSize) == 0)
            holder.groups.assign(groups, groups + groupsSize / sizeof(gid_t));
    }
    ::close(probe);
    // The peer's credentials are the ids it acted with as it began to
    // listen; where its process can be seen, the account that started it
    // (which a set-user-id program it runs leaves as it was) must be one that
    // could run a station too.
    const Folder judgedBy = JudgedFolder(folder, dirFd_, folderPath_);
    Account started;
    const bool seen = answered && holder.pid > 0 && ReadProcessAccount(holder.pid, started);
    const Account& judged = seen && !CouldBeStation(started, judgedBy) ? started : holder;
    if (answered && CouldBeStation(judged, judgedBy))
        return NameHolder::Station;
    // A station of this build listens as soon as it binds; one of an older
    // build, which does not, is still found by its locks.
    who = answered ? Naming(judged) : QStringLiteral("a program that does not answer");
    return NameHolder::Other;
}

SingleInstance::Outcome SingleInstance::Acquire(const QString& folder)
{
    Release();
    problem_.clear();
    path_ = LockPath(folder);
    const QByteArray folderName = QFile::encodeName(folder);
    folderPath_ = folderName;
    // Said on standard error: the name or lock another program holds, which
    // the station goes without.
    QStringList leftAside;
    QString folderProblem;
    int error = 0;
    dirFd_ = OpenAt(AT_FDCWD, folderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC, error);
    const bool readable = dirFd_ >= 0;
    if (!readable) {
        folderProblem = QStringLiteral("cannot open the folder %1 (%2)").arg(folder, ErrnoText(error));
        // A folder this user may enter but not read still leads to its lock
        // file, and keeps leading to it wherever the folder is moved.
        int pathError = 0;
        dirFd_ = OpenAt(AT_FDCWD, folderName, O_PATH | O_DIRECTORY | O_CLOEXEC, pathError);
    }
    folder_ = {};
    int nameError = 0;
    NameHolder name = NameHolder::Failed;
    const bool seen = (dirFd_ >= 0 ? ::fstat(dirFd_, &folder_) : ::stat(folderName.constData(), &folder_)) == 0;
    if (!seen)
        nameError = errno;
    else {
        // A station whose lock file went (removed, replaced) while it runs
        // is found by its name.
        QString who;
        name = TakeFolderName(folder_, nameError, who);
        if (name == NameHolder::Station) {
            Release();
            return Outcome::HeldElsewhere;
        }
        if (name == NameHolder::Other)
            leftAside << QStringLiteral("the folder's name is held by %1").arg(who);
    }

    const Folder judgedBy = JudgedFolder(folder_, dirFd_, folderPath_);
    // A copy that cannot open the folder cannot lock it: it finds a station
    // holding the folder, in whatever network namespace, by the kernel's
    // list of locks.
    if (!readable && seen) {
        QString why;
        switch (UnreadFolderHolder(Base(), Name(), judgedBy, why)) {
        case Holder::Station:
            Release();
            return Outcome::HeldElsewhere;
        case Holder::Untold:
            problem_ = folderProblem
                + QStringLiteral("; cannot tell from here whether a station holds the folder (%1)").arg(why);
            Release();
            return Outcome::NotHeld;
        default:
            break;
        }
    }

    bool folderHeld = false;
    bool folderBusy = false;
    if (readable) {
        error = LockNow(dirFd_);
        if (error == 0)
            folderHeld = true;
        else if (error == EWOULDBLOCK)
            folderBusy = true;
        else
            folderProblem = QStringLiteral("cannot lock the folder %1 (%2)").arg(folder, ErrnoText(error));
    }

    // The lock file first: a station's lock there is told without a look at
    // any process, and a station whose lock file went is found by its lock
    // on the folder below.
    QString reason;
    const FileLock fileLock = LockFile(reason);
    if (fileLock == FileLock::Busy) {
        Release();
        return Outcome::HeldElsewhere;
    }
    if (folderBusy) {
        QString who;
        const Holder holder = FlockHolder(folder_, judgedBy, who);
        switch (holder) {
        case Holder::Station:
            Release();
            return Outcome::HeldElsewhere;
        case Holder::Untold:
            // Its holder may be a station whose lock file went.
            problem_
                = QStringLiteral("the folder's lock is held by a program that cannot be told from here (%1)").arg(who);
            Release();
            return Outcome::NotHeld;
        case Holder::Other:
            folderProblem = QStringLiteral("the folder's lock is held by %1").arg(who);
            break;
        case Holder::Hidden:
        case Holder::Unknown:
            // Held from where no process can be seen (another namespace of
            // processes, no /proc): a station there holds the lock file
            // too, and that decides where one stood free. Where none stood,
            // it may be a station whose lock file was removed while it runs.
            // A copy started beside this one in namespaces of its own holds
            // the folder as this one made the lock file: it finds the file
            // held, ends, and lets the folder go.
            if (holder == Holder::Unknown && fileLock == FileLock::Locked && madeLockFile_) {
                folderHeld = FolderLetGo(dirFd_);
                if (folderHeld)
                    break;
                problem_ = QStringLiteral("the folder's lock is held by a program that cannot be seen from here, "
                                          "and the folder had no lock file: it may be a station whose lock file "
                                          "was removed");
                Release();
                return Outcome::NotHeld;
            }
            folderProblem = QStringLiteral("the folder's lock is held by a program that cannot be seen");
            break;
        }
        if (!folderHeld)
            leftAside << folderProblem;
    }

    // A folder holder that cannot take the name runs on the folder's lock; a
    // copy that cannot lock the folder cannot tell whether a station whose
    // lock file went runs beside it.
    if (!folderHeld && name == NameHolder::Failed) {
        problem_ = folderProblem + QStringLiteral("; cannot take the folder's name (%1)").arg(ErrnoText(nameError));
        Release();
        return Outcome::NotHeld;
    }

    // Of copies started together, one may find the name bound by another
    // that does not listen yet; holding the locks now, it asks again: the
    // other has let the name go, or finds the locks and lets it go.
    const auto askForNameAgain = [&] {
        if (name != NameHolder::Other)
            return;
        int again = 0;
        QString who;
        const NameHolder now = TakeFolderName(folder_, again, who);
        if (now == NameHolder::Own || now == NameHolder::Station)
            leftAside.removeFirst();
    };
    QString fileProblem;
    switch (fileLock) {
    case FileLock::Locked:
        askForNameAgain();
        problem_ = leftAside.join(QStringLiteral("; "));
        WriteProcessNumber();
        if (readable)
            RemoveLeftNewLockFiles(Base(), Name());
        return Outcome::Held;
    case FileLock::Busy:
        break;
    case FileLock::NotOwn:
    case FileLock::Unopened:
        fileProblem = QStringLiteral("cannot %1 the lock file %2 (%3)")
                          .arg(readable ? QStringLiteral("write") : QStringLiteral("open"), path_, reason);
        break;
    case FileLock::Unlocked:
        fileProblem = QStringLiteral("cannot lock the lock file %1 (%2)").arg(path_, reason);
        break;
    case FileLock::Unidentified:
        // A station elsewhere (another machine, another namespace) cannot be
        // told from another program here.
        problem_ = QStringLiteral("the lock file %1 is locked by %2").arg(path_, reason);
        Release();
        return Outcome::NotHeld;
    }
    if (folderHeld) {
        askForNameAgain();
        leftAside << fileProblem;
        problem_ = leftAside.join(QStringLiteral("; "));
        RemoveLeftNewLockFiles(Base(), Name());
        return Outcome::Held;
    }
    // Without the lock file's lock, a station holding the folder elsewhere
    // (another machine, an older build) would not be seen.
    problem_ = folderProblem + QStringLiteral("; ") + fileProblem;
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
    bool stood = false;  // a lock file stood there, at some try
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct stat atPath = {};
        const bool existed = StatAt(base, name, atPath);
        stood = stood || existed;
        if (existed && !IsOwnFile(atPath)) {
            reason = StandingThere(atPath);
            return FileLock::NotOwn;
        }
        int error = 0;
        int fd = OpenAt(base, name, O_RDWR | O_CREAT | flags, error);
        // A lock file this user may not write still locks: flock needs no
        // write access, and only the process number is lost.
        int writeError = error;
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
        const Folder judgedBy = JudgedFolder(folder_, dirFd_, folderPath_);
        // The kernel answers for a file only the folder's writers can open
        // for writing: a write lock on it (a station's) needs a descriptor
        // open for writing, so its holder could be a station, whoever it is
        // and wherever it runs.
        if (OwnersAlone(opened, judgedBy, true) && WriteLockedElsewhere(fd)) {
            ::close(fd);
            return FileLock::Busy;
        }
        const int lockError = LockNow(fd);
        if (lockError == EWOULDBLOCK) {
            ::close(fd);
            // So for any lock on a file only they can open.
            if (OwnersAlone(opened, judgedBy, false))
                return FileLock::Busy;
            QString who;
            Holder holder = FlockHolder(opened, judgedBy, who);
            // This build makes the file for the station's account alone and
            // makes anew one it takes over: a file still open to others is an
            // earlier release's, and a process here that hides is no station.
            if (holder == Holder::Hidden && (opened.st_mode & 077) != 0) {
                holder = Holder::Other;
                who = QStringLiteral("a program that cannot be seen from here");
            }
            switch (holder) {
            case Holder::Station:
                return FileLock::Busy;
            case Holder::Untold:
                reason = QStringLiteral("a program that cannot be told from here (%1)").arg(who);
                return FileLock::Unidentified;
            case Holder::Hidden:
            case Holder::Unknown:
                reason = QStringLiteral("a program that cannot be seen from here");
                return FileLock::Unidentified;
            case Holder::Other:
                // Opened by another program while it was open to others: the
                // station makes a file of its own.
                if (StatAt(base, name, atPath) && SameFile(opened, atPath)
                    && ::unlinkat(base, name.constData(), 0) != 0) {
                    reason = QStringLiteral("it is locked by %1 and cannot be removed (%2)").arg(who, ErrnoText(errno));
                    return FileLock::Unlocked;
                }
                continue;
            }
        }
        if (lockError != 0) {
            ::close(fd);
            reason = ErrnoText(lockError);
            return FileLock::Unlocked;
        }
        if (!StatAt(base, name, atPath) || !SameFile(opened, atPath)) {
            ::close(fd);
            continue;
        }
        // A file left open to others (by an earlier release, or a station
        // killed before it could close it up) may be open to another account
        // already, which could lock it once this station is gone: a new file
        // takes its place, and no descriptor opened before reaches it. So
        // does one whose write lock the station cannot take (a reader's lock
        // stands on it, or the station may not write it). Where none can be
        // made, the old one is at least closed to new openers.
        const int writeLockError = (opened.st_mode & 077) != 0 ? 0 : WriteLockNow(fd);
        if ((opened.st_mode & 077) != 0 || writeLockError == EAGAIN || writeLockError == EACCES
            || writeLockError == EBADF) {
            const int fresh = MakeAnew(base, name, opened);
            if (fresh >= 0) {
                ::close(fd);
                fd = fresh;
                writeError = 0;
            } else if (opened.st_uid == ::geteuid() && (opened.st_mode & 077) != 0) {
                ::fchmod(fd, opened.st_mode & 0700);
                WriteLockNow(fd);
            }
        }
        fileFd_ = fd;
        writeError_ = writeError;
        madeLockFile_ = !stood;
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
    if (error != 0 || !WriteAll(fileFd_, ProcessNumberLine(), error)) {
        if (!problem_.isEmpty())
            problem_ += QStringLiteral("; ");
        problem_ += QStringLiteral("cannot write the lock file %1 (%2)").arg(path_, ErrnoText(error));
    }
}

}  // namespace granary
