#pragma once
// One running station per station folder: a second copy started on the same
// folder finds the station's lock and ends silently.
//
// The lock is an open-file-description write lock (fcntl) on the whole of
// `granary.lock`, a plain file of one name that its owner alone may open. A
// write lock needs a descriptor open for writing, so only the file's owner
// (or root), an account that may write the folder, can take it; no reader of
// the folder can keep a station out, and the kernel answers for it from any
// namespace, with no look at any process. It goes with the process however
// the process ends. Nothing else decides.
//
// Whatever else stands at the lock file's name (a file open to others, a
// file with another name too, a link, a pipe), or a lock file a reader's lock
// keeps from the write lock, is made anew: a new file, locked before its name
// appears, takes that name, and what stood there loses it (what a link names
// is never opened). A folder standing there is left alone, and the station
// does not start.
//
// Copies started together meet on one file: each locks what it opened, then
// checks that the name still leads to the file it locked, and goes round
// again where it does not. Nothing of it waits for a time.
//
// The lock file is a name anyone who may write the folder can remove or
// replace while its station runs: the station looks at it every second
// (Keep) and makes it anew, or says why it cannot.
#include <QString>

namespace granary {

class SingleInstance
{
public:
    enum class Outcome {
        Held,  // this program holds the folder's lock
        HeldElsewhere,  // another station holds it
        NotHeld,  // the lock cannot be taken: this program must not run; Problem() says why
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

    // While held: where the lock file's name no longer leads to the file
    // this station holds (removed or replaced), makes it anew. Returns what
    // to tell where that cannot be done (another copy took the name, the
    // folder cannot be written), once for each such state; empty otherwise.
    QString Keep();

    static QString LockPath(const QString& folder);

private:
    void WriteProcessNumber();
    void Release();

    int dirFd_ = -1;  // the station folder, as it was opened at the start
    int fileFd_ = -1;  // the station's own lock file, write-locked
    QString path_;
    QString problem_;
    QString told_;  // what Keep() last told
};

}  // namespace granary
