#pragma once
// One running station per station folder: a second copy started on the same
// folder finds the lock beside the station's data and ends silently.
//
// The lock is the kernel's advisory lock (flock) on `granary.lock`, which
// goes with the process however it ends: a killed station never leaves a lock
// behind, and what the file holds (the holder's process number, written for
// whoever looks) never decides anything.
#include <QString>

namespace granary {

class SingleInstance
{
public:
    enum class Outcome {
        Held,  // this program holds the folder's lock
        HeldElsewhere,  // a running program holds it: another station on this folder
        NotHeld,  // the lock could not be taken (the file cannot be made or opened); see Problem()
    };

    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // Gives the lock back and removes the file.
    ~SingleInstance();

    Outcome Acquire(const QString& folder);

    // Why the lock could not be taken, or (while held) why the process
    // number could not be written into it; empty when nothing went wrong.
    QString Problem() const { return problem_; }

    static QString LockPath(const QString& folder);

private:
    void Release();

    int fd_ = -1;
    QString path_;
    QString problem_;
};

}  // namespace granary
