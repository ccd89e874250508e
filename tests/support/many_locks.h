#pragma once
// What a process of any account can put into the kernel's list of locks, and
// into its own list of open files, to make a look at a lock's holders long.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace granary::test {

// Takes `count` record locks, a thousand on each of files of its own (made
// in /tmp, where any account may, and removed at once). False where it
// cannot.
inline bool TakeManyRecordLocks(int count)
{
    constexpr int perFile = 1000;
    for (int taken = 0; taken < count;) {
        char name[] = "/tmp/granary-locks-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            return false;
        ::unlink(name);
        // Apart from each other: one lock each.
        for (int i = 0; i < perFile && taken < count; ++i, ++taken) {
            struct flock one = {};
            one.l_type = F_WRLCK;
            one.l_whence = SEEK_SET;
            one.l_start = 2 * off_t(i);
            one.l_len = 1;
            if (::fcntl(fd, F_SETLK, &one) != 0)
                return false;
        }
    }
    return true;
}

// Opens `count` descriptors (of /dev/null), left open across an exec, as
// far as the system lets this process raise its limit. False where it
// cannot.
inline bool OpenManyDescriptors(int count)
{
    struct rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_max < rlim_t(count + 64))
        return false;
    files.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (::open("/dev/null", O_RDONLY) < 0)
            return false;
    return true;
}

}  // namespace granary::test
