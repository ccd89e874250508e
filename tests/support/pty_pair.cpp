/*
 * Opens a pseudo-terminal pair and carries bytes over its master end, while the slave end is kept
 * open beside it. The constructor stops at the first step of the master's set-up that fails, which
 * leaves IsValid() false. Reads and writes do not block, so a test waits with WaitReadable() or
 * WaitDelivered() first.
 */
#include "support/pty_pair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace granary::test {

PtyPair::PtyPair()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return;
    // The slave cannot be opened until it is both granted and unlocked.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        // Back to -1, so that IsValid() is false and the destructor does not close the descriptor
        // a second time.
        master_ = -1;
        return;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slaveName_ = QString::fromLocal8Bit(name);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ >= 0) {
        // Without raw mode the terminal layer would echo input and translate line ends, and binary
        // frames would arrive changed.
        termios raw {};
        if (::tcgetattr(slave_, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(slave_, TCSANOW, &raw);
        }
    }
}

PtyPair::~PtyPair()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyPair::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A full line also ends here, as the master does not block; part of the bytes may already
        // have gone out.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray PtyPair::ReadAvailable()
{
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

namespace {

bool WaitForInput(int fd, int ms)
{
    pollfd line { fd, POLLIN, 0 };
    for (;;) {
        const int ready = ::poll(&line, 1, ms);
        if (ready < 0 && errno == EINTR)
            continue;
        // poll() also returns 1 for a hang-up or an error alone, hence the look at POLLIN.
        return ready == 1 && (line.revents & POLLIN) != 0;
    }
}

}  // namespace

bool PtyPair::WaitReadable(int ms)
{
    return WaitForInput(master_, ms);
}

bool PtyPair::WaitDelivered(int ms)
{
    return WaitForInput(slave_, ms);
}

}  // namespace granary::test
