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

// The handler may touch nothing but these: they are set before it is
// installed and kept until it is gone.
int pipeRead = -1;
int pipeWrite = -1;
struct sigaction earlier[sizeof(Caught) / sizeof(Caught[0])];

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
    for (size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &action, &earlier[i]);
    valid_ = true;
}

StopSignals::~StopSignals()
{
    if (!valid_)
        return;
    delete notifier_;
    for (size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &earlier[i], nullptr);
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
