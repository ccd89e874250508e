#pragma once
// Other processes on the same files: writers forked from the test, and a
// lock as another program takes it on a whole file.
#include <QString>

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

}  // namespace granary::test
