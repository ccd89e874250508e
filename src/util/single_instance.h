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
// The lock file is a name anyone who may write the folder can remove or
// replace while its station runs; a copy that cannot lock the folder would
// then lock a file nobody else holds. So every station of the folder also
// takes a name of its own on this machine, made of the folder's device and
// inode (an abstract Unix socket name: no file, reached by anyone who may
// look at the folder, gone with the process however it ends), and a copy
// that finds that name taken is the second one. A copy that cannot lock the
// folder runs only holding both the name and the lock file's lock: where
// the file cannot be opened, made or locked as the station's own, it cannot
// tell whether a station elsewhere (another machine on a network file system,
// an older build) holds the folder, and it does not start.
#include <QString>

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

    SingleInstance() = default;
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

private:
    enum class FileLock {
        Locked,  // fileFd_ holds the station's lock file, locked
        Busy,  // another program holds its lock
        NotOwn,  // something that is not the station's stands at the path
        Unopened,  // the file cannot be opened or made
        Unlocked,  // the file system refuses the lock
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
    // Takes the folder's name among this machine's stations: 0, else why
    // not (EADDRINUSE: another station holds it).
    int TakeFolderName(const QByteArray& folderName);

    int dirFd_ = -1;  // the station folder, locked unless the file lock stands in
    int fileFd_ = -1;  // the station's own lock file, locked
    int nameFd_ = -1;  // the socket bound to the folder's name on this machine
    int writeError_ = 0;  // why the lock file is open for reading only
    QString path_;
    QString problem_;
};

}  // namespace granary
