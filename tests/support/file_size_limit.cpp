/*
 * Lowers the soft file size limit of the whole process for one scope. The constructor changes the
 * signal first and the limit second, and takes the first step back if the second fails. Only when
 * both held is active_ set, and without it the destructor restores nothing.
 */
#include "support/file_size_limit.h"

#include <algorithm>

namespace granary::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // SIGXFSZ ends the process by default, so it has to be ignored before a write can meet the
    // limit.
    if (sigaction(SIGXFSZ, &ignore, &previousAction_) != 0)
        return;
    if (getrlimit(RLIMIT_FSIZE, &previous_) != 0) {
        sigaction(SIGXFSZ, &previousAction_, nullptr);
        return;
    }
    rlimit limited = previous_;
    // Only the soft limit moves, so it can be raised back without privileges.
    limited.rlim_cur = previous_.rlim_max == RLIM_INFINITY ? bytes : std::min<rlim_t>(bytes, previous_.rlim_max);
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        sigaction(SIGXFSZ, &previousAction_, nullptr);
        return;
    }
    active_ = true;
}

FileSizeLimit::~FileSizeLimit()
{
    if (!active_)
        return;
    setrlimit(RLIMIT_FSIZE, &previous_);
    sigaction(SIGXFSZ, &previousAction_, nullptr);
}

}  // namespace granary::test
