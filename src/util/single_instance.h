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
// locked file open for writing) gets the same lock on `granary.lock`, as far
// as that file can be opened.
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
    // Removes the lock file and gives the lock back.
    ~SingleInstance();

    Outcome Acquire(const QString& folder);

    // Why the lock could not be taken, or (while held) why the process
    // number could not be written into the lock file; empty when nothing
    // went wrong.
    QString Problem() const { return problem_; }

    static QString LockPath(const QString& folder);

private:
    // The folder's holder names itself in the lock file, as far as it can.
    void WriteProcessNumber();
    // The lock on the lock file, for a folder that cannot be locked.
    Outcome AcquireFile();
    void Release();

    int fd_ = -1;  // the locked folder or lock file
    QString path_;
    QString problem_;
};

}  // namespace granary
