#pragma once
// A full disk for the length of one scope: no file of this process may grow
// past `bytes`. A write beyond the limit fails (EFBIG) as a write to a full
// disk fails, without root and without a file system of its own; the signal
// the kernel sends for it is ignored meanwhile. The limit and the signal's
// handling are put back when the guard goes, so no other test inherits them.
#include <sys/resource.h>

#include <csignal>

namespace granary::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set; the test then proves nothing.
    bool Active() const { return active_; }

private:
    rlimit previous_ {};
    struct sigaction previousAction_ = {};
    bool active_ = false;
};

}  // namespace granary::test
