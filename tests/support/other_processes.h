#pragma once
// Other processes on the same files: writers forked from the test, and a
// lock as another program takes it on a whole file.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

namespace granary::test {

// Runs `work` in `processes` processes of their own, each with its number,
// all let go at once; each then ends as the station does, with the writes
// that still wait for their files (FinishWaitingWrites). Whether each
// returned true and gave up no write; nullopt when one had not ended by
// `bound` (it is then killed) or could not be started.
std::optional<bool> InProcesses(int processes, const std::function<bool(int)>& work, std::chrono::seconds bound);

// A lock taken with `command` (F_SETLK: the process's; F_OFD_SETLK: the open
// file's) and `type` on the whole of `path`, held while the object lives.
class ForeignLock
{
public:
    ForeignLock(const QString& path, int command, short type);
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// The account other accounts' processes run as in the tests: only a test
// run as root may become it.
inline constexpr uid_t Nobody = 65534;
bool MayBecomeNobody();

// A process of its own holding what `take` takes in it, until the object
// goes or is let go, or at the latest until a bound far beyond any wait of a
// test: of the test's account, or of the account nobody (with `group` as a
// further group of its, when given). `take` runs with the umask 002. Given
// `thenRuns`, the process runs that program once it holds it (a set-user-id
// one, say), its input the object's end, which ends when it is let go; it
// holds from when the program began.
class ProcessHolds
{
public:
    enum Account
    {
        Same,
        OfNobody,
    };
    ProcessHolds(Account account, const std::function<bool()>& take, gid_t group = gid_t(-1),
        const QByteArray& thenRuns = QByteArray());
    ~ProcessHolds();
    ProcessHolds(const ProcessHolds&) = delete;
    ProcessHolds& operator=(const ProcessHolds&) = delete;

    bool Holding() const { return holding_; }
    pid_t Pid() const { return child_; }

    // Lets it go; true when it held until now (not let go by its bound).
    bool Release();

private:
    int release_[2] = { -1, -1 };
    pid_t child_ = -1;
    bool holding_ = false;
};

// Makes this process nobody, with `group` as a further group when given;
// false when it cannot.
bool BecomeNobody(gid_t group = gid_t(-1));

// A second account beside nobody, in nobody's group (nogroup) too: two
// accounts of one group, neither of them root. It has no entry of its own
// in the account list; only a process of root may become it.
inline constexpr uid_t NobodysFellow = 65533;
// Makes this process the account `uid` with the group `gid` and no further
// group; false when it cannot.
bool BecomeAccount(uid_t uid, gid_t gid);

}  // namespace granary::test
