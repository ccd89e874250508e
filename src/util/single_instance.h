#pragma once
// One running station per station folder: a second copy started on the same
// folder finds the lock and ends silently.
//
// The lock is the kernel's advisory lock (flock) on the station folder
// itself, which goes with the process however it ends and needs no file of
// its own: a killed station never leaves a lock behind, and a folder where no
// file can be made (read-only, no free inode, a full disk, a folder standing
// at the lock file's path) is held all the same. `granary.lock` names the
// holder's process number for whoever looks, where it can be written; what it
// holds never decides anything.
//
// A file system that will not lock a folder (a network one may want the
// locked file open for writing), or a folder this user may enter but not
// read, gets the same lock on `granary.lock`, as far as that file can be
// opened. So that such a copy, or one of an older build that locked only the
// file, never runs beside the folder's holder, the holder locks the file too,
// and a copy that finds the file locked is the second one.
//
// The lock file is made for the station's account alone, and the station
// holds an open-file write lock (fcntl) on the whole of it beside its flock:
// a write lock needs a descriptor open for writing, which on a file only its
// owner may open (root, the station's account or the folder's owner: accounts
// that may write the folder) no other account can have. So a write lock on
// such a file, or any lock on one nobody else may open at all, is a
// station's or one's that could be, told by the kernel without a look at any
// process, from any namespace and across a network file system; a reader's
// lock can take neither. A lock file open to others (an earlier release's)
// is made anew once held, so that no descriptor opened before reaches it,
// and so is one whose write lock another's read lock keeps from the station.
// A new lock file a station killed before it took the old one's place left
// beside it is removed by the next holder, once nobody holds it.
//
// The lock file is a name anyone who may write the folder can remove or
// replace while its station runs; a copy that cannot lock the folder would
// then lock a file nobody else holds. So every station of the folder also
// takes a name of its own in its network namespace, made of the folder's
// device and inode (an abstract Unix socket name: no file, gone with the
// process however it ends), and a copy that finds that name taken by a
// station is the second one. A copy that cannot lock the folder runs only
// holding the lock file's lock, and the name where no other program holds
// it: where the file cannot be opened, made or locked as the station's own,
// it cannot tell whether a station elsewhere (another machine on a network
// file system, an older build) holds the folder, and it does not start.
//
// The folder, an old lock file and the name can be taken by anyone who may
// read the folder or who only runs on the machine; none of them keeps a
// station out unless its holder could be a station of the folder: an account
// that may write the folder (its owner, root, the station's own account, or
// one the folder's mode or access control list lets write it). The name's
// holder answers for itself (the socket's peer credentials); the holder of a
// flock on the folder (or on a lock file open to others) is found in the
// kernel's list of locks, which names the process that took the lock, and
// is judged by the account that started it (its real ids, read in one file),
// not by a set-user-id program it runs. Such a look only ever keeps a copy
// out: a process that could be a station counts as holding the lock unless
// its open files, read to the end, show it no longer does (it left the lock
// to another, its number since given to another process); one of any other
// account is left to it and the station runs without its lock, saying so,
// and a lock file such a program holds is made anew. A folder lock whose
// holder cannot be found (another namespace of processes, no /proc) is left
// aside the same way where a lock file stands free (a station holds its own);
// where none stood, that holder may be a station whose lock file was
// removed, as may a lock file's such holder be a station elsewhere, and the
// station does not start, saying why. Where the look cannot tell
// (the list, or the processes it names, more than one look reads) the
// station does not start either. Nothing of it depends on the time a look
// takes.
#include <QString>

#include <memory>
#include <sys/stat.h>

class QSocketNotifier;

namespace granary {

class SingleInstance
{
public:
    enum class Outcome {
        Held,  // this program holds the folder's lock
        HeldElsewhere,  // a running program holds it: another station on this folder
        // No lock every other station of the folder would find (the folder
        // cannot be locked, nor the lock file as the station's own): this
        // program must not run; Problem() says why.
        NotHeld,
    };

    SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // Removes the station's own lock file and gives the lock back.
    ~SingleInstance();

    Outcome Acquire(const QString& folder);

    // Why the lock could not be taken, or (while held) why the process
    // number could not be written into the lock file; empty when nothing
    // went wrong.
    QString Problem() const { return problem_; }

    static QString LockPath(const QString& folder);

    // The files of other processes (their accounts, their open files) one
    // look at a lock's holders reads at most; a holder that could be a
    // station whose open files are not read to the end within them holds
    // the lock.
    static constexpr int LookFilesBound = 4096;
    // How many such files this process has read so far.
    static qint64 OtherProcessFilesRead();

private:
    enum class FileLock {
        Locked,  // fileFd_ holds the station's lock file, locked
        Busy,  // another program holds its lock
        NotOwn,  // something that is not the station's stands at the path
        Unopened,  // the file cannot be opened or made
        Unlocked,  // the file system refuses the lock
        Unidentified,  // locked by a program that cannot be told from a station
    };
    // Who holds the folder's name in this network namespace.
    enum class NameHolder {
        Own,  // this program: nameFd_ listens on it
        Station,  // a program that could be a station of the folder
        Other,  // a program of an account that may not write the folder, or one that does not answer
        Failed,  // the name could not be taken
    };

    // Opens (or makes) the lock file and locks it; `reason` says why not.
    FileLock LockFile(QString& reason);
    // The holder names itself in the lock file, as far as it can.
    void WriteProcessNumber();
    void Release();
    // Where the lock file is reached from: the folder opened at the start,
    // or (where not even that could be opened) the path.
    int Base() const;
    QByteArray Name() const;
    // Takes the folder's name, or finds who holds it (`who` names another
    // program, `error` says why it failed).
    NameHolder TakeFolderName(const struct stat& folder, int& error, QString& who);

    int dirFd_ = -1;  // the station folder, locked unless the file lock stands in
    int fileFd_ = -1;  // the station's own lock file, locked
    int nameFd_ = -1;  // the socket listening on the folder's name
    std::unique_ptr<QSocketNotifier> nameCalls_;  // answers those who ask who holds the name
    int writeError_ = 0;  // why the lock file is open for reading only
    bool madeLockFile_ = false;  // no lock file stood there: this program made the one it holds
    struct stat folder_ = {};  // the folder, as the locks' holders are judged against it
    QByteArray folderPath_;  // where its access control list is read without a descriptor
    QString path_;
    QString problem_;
};

}  // namespace granary
