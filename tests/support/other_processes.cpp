#include "support/other_processes.h"

#include "util/atomic_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace granary::test {

namespace {

// Waits for `child` to end, at most until `deadline`: the process's own
// descriptor becomes readable when it ends. False when it still runs.
// (Called through syscall: the C library of Debian 12 declares pidfd_open
// without C linkage.)
bool EndedBy(pid_t child, int& status, std::chrono::steady_clock::time_point deadline)
{
    const int fd = int(::syscall(SYS_pidfd_open, child, 0));
    if (fd < 0)
        return ::waitpid(child, &status, 0) == child;
    struct pollfd ended = { fd, POLLIN, 0 };
    int ready = 0;
    do {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = ::poll(&ended, 1, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    ::close(fd);
    return ready > 0 && ::waitpid(child, &status, 0) == child;
}

}  // namespace

std::optional<bool> InProcesses(int processes, const std::function<bool(int)>& work, std::chrono::seconds bound)
{
    int start[2];
    if (::pipe(start) != 0)
        return std::nullopt;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = ::fork();
        if (child < 0)
            break;
        if (child == 0) {
            ::close(start[1]);
            char c;
            while (::read(start[0], &c, 1) < 0 && errno == EINTR) { }
            // It ends as the station does: what waits to be written goes
            // out first, or counts as lost.
            const bool ok = work(p);
            ::_exit(FinishWaitingWrites(bound) && ok ? 0 : 1);
        }
        children.push_back(child);
    }
    // Closing the pipe lets every child go at the same moment.
    ::close(start[0]);
    ::close(start[1]);
    std::optional<bool> result = int(children.size()) == processes ? std::optional<bool>(true) : std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (pid_t child : children) {
        int status = 0;
        if (!EndedBy(child, status, deadline)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result = std::nullopt;
        } else if (result && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            result = false;
        }
    }
    return result;
}

ForeignLock::ForeignLock(const QString& path, int command, short type)
    : fd_(::open(QFile::encodeName(path).constData(), (type == F_RDLCK ? O_RDONLY : O_RDWR) | O_CLOEXEC))
{
    struct flock whole = {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && ::fcntl(fd_, command, &whole) == 0;
}

ForeignLock::~ForeignLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool MayBecomeNobody()
{
    return ::geteuid() == 0 && ::getpwuid(Nobody) != nullptr;
}

bool BecomeNobody(gid_t group)
{
    const gid_t groups[] = { group };
    return ::setgroups(group == gid_t(-1) ? 0 : 1, groups) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0
        && ::setresuid(Nobody, Nobody, Nobody) == 0;
}

bool BecomeAccount(uid_t uid, gid_t gid)
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

ProcessHolds::ProcessHolds(Account account, const std::function<bool()>& take, gid_t group, const QByteArray& thenRuns)
{
    // Far beyond any wait of a test, so that a test that fails never leaves
    // a process behind it.
    constexpr int holdsBoundMs = 180000;
    int ready[2] = { -1, -1 };
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0)
        return;
    child_ = ::fork();
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(release_[1]);
        ::umask(002);
        const bool took = (account == Same || BecomeNobody(group)) && take();
        if (took && !thenRuns.isEmpty()) {
            // Its end of the ready pipe closes as the program begins.
            const int nowhere = ::open("/dev/null", O_WRONLY);
            if (::dup2(release_[0], STDIN_FILENO) >= 0 && ::dup2(nowhere, STDOUT_FILENO) >= 0)
                ::execl(thenRuns.constData(), thenRuns.constData(), static_cast<char*>(nullptr));
        }
        const char told = took && thenRuns.isEmpty() ? 'r' : 'x';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &told, 1);
        struct pollfd letGo = { release_[0], POLLIN, 0 };
        ::_exit(::poll(&letGo, 1, holdsBoundMs) > 0 ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    struct pollfd r = { ready[0], POLLIN, 0 };
    char told = 0;
    const ssize_t n = child_ > 0 && ::poll(&r, 1, holdsBoundMs) > 0 ? ::read(ready[0], &told, 1) : -1;
    holding_ = thenRuns.isEmpty() ? n == 1 && told == 'r' : n == 0;
    ::close(ready[0]);
}

ProcessHolds::~ProcessHolds()
{
    Release();
}

bool ProcessHolds::Release()
{
    if (child_ <= 0)
        return false;
    ::close(release_[1]);
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
    return holding_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace granary::test
