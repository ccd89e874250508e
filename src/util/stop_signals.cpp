#include "util/stop_signals.h"

#include <QCoreApplication>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace granary {

namespace {

constexpr int Caught[] = { SIGTERM, SIGINT, SIGHUP };
constexpr size_t CaughtCount = std::size(Caught);

// The handler may touch nothing but these: they are set before it is
// installed and kept until it is gone.
int pipeRead = -1;
int pipeWrite = -1;

// What the object found, to be put back.
struct sigaction earlier[CaughtCount];
bool installed[CaughtCount] = {};
struct sigaction earlierFileSize;

// Whoever started the program with SIGINT or SIGHUP ignored (nohup, the
// background of a script) wants it to outlive a closed terminal or a Ctrl+C
// meant for its starter. SIGTERM is how a service manager and a shutdown
// stop the program: it always ends it as its exit does.
bool KeepsIgnored(int signal, const struct sigaction& current)
{
    return signal != SIGTERM && current.sa_handler == SIG_IGN;
}

extern "C" void OnStopSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up: the byte is not needed.
    [[maybe_unused]] const ssize_t n = ::write(pipeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals()
{
    // A write past the process's file-size limit would end the program on
    // the spot, silently. Ignored, the write fails (EFBIG) and is reported as
    // one to a full disk is.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &earlierFileSize);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    pipeRead = fds[0];
    pipeWrite = fds[1];
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of the program go on as if nothing came.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < CaughtCount; ++i) {
        installed[i] = ::sigaction(Caught[i], nullptr, &earlier[i]) == 0 && !KeepsIgnored(Caught[i], earlier[i])
            && ::sigaction(Caught[i], &action, nullptr) == 0;
    }
    valid_ = true;
}

StopSignals::~StopSignals()
{
    ::sigaction(SIGXFSZ, &earlierFileSize, nullptr);
    if (!valid_)
        return;
    delete notifier_;
    for (size_t i = 0; i < CaughtCount; ++i) {
        if (installed[i])
            ::sigaction(Caught[i], &earlier[i], nullptr);
        installed[i] = false;
    }
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
}

void StopSignals::Listen(std::function<void()> onStop)
{
    if (!valid_)
        return;
    onStop_ = std::move(onStop);
    delete notifier_;
    notifier_ = new QSocketNotifier(pipeRead, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { ReadPending(); });
}

void StopSignals::ReadPending()
{
    // Qt takes events on its own outside any event loop too (showing a
    // window does): an action that ends the loop would find none to end
    // there. The bytes stay, and the next loop comes back to them.
    if (QThread::currentThread()->loopLevel() == 0)
        return;
    char bytes[64];
    while (::read(pipeRead, bytes, sizeof bytes) > 0)
        continue;
    if (onStop_)
        onStop_();
}

}  // namespace granary
