#pragma once
// Whether an account may write a file or a folder, judged as the kernel
// judges it: by the account's ids against the file's owner, group and mode,
// and by the file's access control list where it has one (an account the
// mode leaves out may be let in by a list entry, and one the mode lets in
// may be kept out).
#include <QtGlobal>

#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace granary {

// An account as it started a process: its real ids. A program that runs a
// set-user-id program (`chfn`, `passwd`) acts as root meanwhile without
// being root's, and an account that drops its rights for a while keeps the
// real ids it returns to.
struct ProcessAccount
{
    qint64 pid = 0;  // 0 where no process is known
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;  // its further groups
};

// The account that started the running process `pid`, read in one file of
// /proc; false where it cannot be read (the process has ended, no /proc).
bool ReadProcessAccount(qint64 pid, ProcessAccount& who);

// Whether `who` may write the file `st`, or, where `st` is a folder, make
// and remove names in it (write it and pass through it). The file's access
// control list is read through `fd` (any descriptor of it, one opened with
// O_PATH too) or, where `fd` is -1, at `path`; where it cannot be read the
// answer is yes. Given neither, the mode alone is weighed. Root may write
// anything.
bool MayWrite(const ProcessAccount& who, const struct stat& st, int fd, const char* path = nullptr);

}  // namespace granary
