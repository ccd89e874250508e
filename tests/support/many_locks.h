#pragma once
// What a process of any account can put into the kernel's list of locks to
// make it long.
#include <fcntl.h>
#include <stdlib.h>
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

}  // namespace granary::test
