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
// `granary.lock` is the station's only where it is a plain file with no
// other name: whatever else stands at the path (a symbolic link, a named
// pipe, a device, a folder, a second name of another file) is never opened
// for writing, waited on, locked or removed, and the folder is held without
// it. The file is reached through the folder opened at the start, so a folder
// moved while the station runs keeps its own lock file, and the one of a
// station started meanwhile at the old path is left alone.
#include <QString>

namespace granary {

class SingleInstance
{
public:
    enum class Outcome {
        Held,  // this program holds the folder's lock
        HeldElsewhere,  // a running program holds it: another station on this folder
        NotHeld,  // the file system offers no lock here; see Problem()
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

    int dirFd_ = -1;  // the station folder, locked unless the file lock stands in
    int fileFd_ = -1;  // the station's own lock file, locked
    int writeError_ = 0;  // why the lock file is open for reading only
    QString path_;
    QString problem_;
};

}  // namespace granary
