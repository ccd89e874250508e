#include "support/other_processes.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace granary::test {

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
            ::_exit(work(p) ? 0 : 1);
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
        bool ended = true;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                ended = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended)
            result = std::nullopt;
        else if (result && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            result = false;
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

}  // namespace granary::test
