// Preloaded into a started station by the lock tests: the program is held
// up right after the first lock it takes on the station folder or on its
// lock file, as a copy a busy machine holds up at that very moment, and goes
// on once the test lets it. GRANARY_TEST_STOP_AFTER_LOCK names the folder;
// once held, the program makes the file GRANARY_TEST_STOPPED names, so that
// the test waits for that, and waits for a byte on the named pipe
// GRANARY_TEST_GO. (A stop signal would not do: the first process of a
// namespace of processes of its own cannot stop itself.)
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool stopped = false;

void StopIfTheFolders(int fd)
{
    const char* folder = std::getenv("GRANARY_TEST_STOP_AFTER_LOCK");
    if (stopped || folder == nullptr)
        return;
    const int saved = errno;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t size = ::readlink(link, target, sizeof target - 1);
    if (size > 0) {
        const std::string locked(target, size_t(size));
        const std::string station(folder);
        if (locked == station || locked == station + "/granary.lock") {
            stopped = true;
            const char* go = std::getenv("GRANARY_TEST_GO");
            // Open for writing too: the read waits for the byte, not for a
            // writer.
            const int wait = go != nullptr ? ::open(go, O_RDWR | O_CLOEXEC) : -1;
            if (const char* told = std::getenv("GRANARY_TEST_STOPPED")) {
                const int made = ::open(told, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (made >= 0)
                    ::close(made);
            }
            char byte = 0;
            while (wait >= 0 && ::read(wait, &byte, 1) < 0 && errno == EINTR) { }
            if (wait >= 0)
                ::close(wait);
        }
    }
    errno = saved;
}

int Fcntl(int fd, int cmd, va_list args)
{
    void* arg = va_arg(args, void*);
    const long result = ::syscall(SYS_fcntl, fd, cmd, arg);
    if (result == 0 && (cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW)
        && static_cast<const struct flock*>(arg)->l_type != F_UNLCK)
        StopIfTheFolders(fd);
    return int(result);
}

}  // namespace

extern "C" {

int flock(int fd, int operation) noexcept
{
    const int result = int(::syscall(SYS_flock, fd, operation));
    if (result == 0 && (operation & LOCK_UN) == 0)
        StopIfTheFolders(fd);
    return result;
}

int fcntl(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    const int result = Fcntl(fd, cmd, args);
    va_end(args);
    return result;
}

int fcntl64(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    const int result = Fcntl(fd, cmd, args);
    va_end(args);
    return result;
}

}  // extern "C"
