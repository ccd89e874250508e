#include "util/write_access.h"

#include "util/proc_files.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/xattr.h>

namespace granary {

namespace {

enum class Acl {
    None,  // the file has none, or its file system keeps none
    Read,
    Unreadable,
};

ssize_t GetAcl(int fd, const char* path, void* bytes, size_t size)
{
    const char name[] = "system.posix_acl_access";
    if (fd < 0)
        return ::getxattr(path, name, bytes, size);
    const ssize_t n = ::fgetxattr(fd, name, bytes, size);
    if (n >= 0 || errno != EBADF)
        return n;
    // A descriptor opened with O_PATH reads no attribute itself; its link
    // in /proc leads to the file all the same.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::getxattr(self.constData(), name, bytes, size);
}

Acl ReadAcl(int fd, const char* path, QByteArray& bytes)
{
    if (fd < 0 && path == nullptr)
        return Acl::None;
    // The list may grow between asking its size and reading it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = GetAcl(fd, path, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP ? Acl::None : Acl::Unreadable;
        bytes.resize(size);
        const ssize_t n = GetAcl(fd, path, bytes.data(), size_t(size));
        if (n >= 0) {
            bytes.truncate(n);
            return Acl::Read;
        }
        if (errno == ENODATA)
            return Acl::None;
        if (errno != ERANGE)
            return Acl::Unreadable;
    }
    return Acl::Unreadable;
}

struct AclEntry
{
    unsigned tag = 0;
    unsigned perm = 0;
    quint32 id = 0;
};

bool ParseAcl(const QByteArray& bytes, std::vector<AclEntry>& entries)
{
    const auto little = [&bytes](qsizetype at, int size) {
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes[at + i]);
        return value;
    };
    const auto entrySize = qsizetype(sizeof(struct posix_acl_xattr_entry));
    const auto headerSize = qsizetype(sizeof(struct posix_acl_xattr_header));
    if (bytes.size() < headerSize || (bytes.size() - headerSize) % entrySize != 0
        || little(0, 4) != POSIX_ACL_XATTR_VERSION)
        return false;
    for (qsizetype at = headerSize; at < bytes.size(); at += entrySize)
        entries.push_back({ little(at, 2), little(at + 2, 2), little(at + 4, 4) });
    return !entries.empty();
}

bool InGroup(const ProcessAccount& who, gid_t gid)
{
    return who.gid == gid || std::find(who.groups.begin(), who.groups.end(), gid) != who.groups.end();
}

// The kernel's weighing of an access control list: the owner's entry, a
// named user's (under the mask), the groups' (any one of the account's that
// grants it, under the mask; one that matches but grants nothing keeps the
// account out), else the others'.
bool AclGrants(const std::vector<AclEntry>& entries, const ProcessAccount& who, const struct stat& st, unsigned want)
{
    unsigned mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
    for (const AclEntry& e : entries)
        if (e.tag == ACL_MASK)
            mask = e.perm;
    bool groupMatched = false;
    for (const AclEntry& e : entries) {
        switch (e.tag) {
        case ACL_USER_OBJ:
            if (who.uid == st.st_uid)
                return (e.perm & want) == want;
            break;
        case ACL_USER:
            if (who.uid == uid_t(e.id))
                return (e.perm & mask & want) == want;
            break;
        case ACL_GROUP_OBJ:
        case ACL_GROUP:
            if (InGroup(who, e.tag == ACL_GROUP_OBJ ? st.st_gid : gid_t(e.id))) {
                groupMatched = true;
                if ((e.perm & mask & want) == want)
                    return true;
            }
            break;
        case ACL_OTHER:
            return !groupMatched && (e.perm & want) == want;
        default:
            break;
        }
    }
    // A list without the others' entry is none the kernel keeps.
    return true;
}

}  // namespace

bool ReadProcessAccount(qint64 pid, ProcessAccount& who)
{
    int error = 0;
    const QByteArray status
        = ReadWholeFile(QByteArray("/proc/" + QByteArray::number(pid) + "/status").constData(), error);
    bool uid = false;
    bool gid = false;
    who = ProcessAccount();
    who.pid = pid;
    for (const QByteArray& line : status.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Real, effective, saved and file-system ids.
        if (fields.size() == 5 && fields[0] == "Uid:")
            who.uid = uid_t(fields[1].toUInt(&uid));
        else if (fields.size() == 5 && fields[0] == "Gid:")
            who.gid = gid_t(fields[1].toUInt(&gid));
        else if (fields.size() > 1 && fields[0] == "Groups:") {
            for (qsizetype i = 1; i < fields.size(); ++i)
                who.groups.push_back(gid_t(fields[i].toUInt()));
        }
    }
    return uid && gid;
}

bool MayWrite(const ProcessAccount& who, const struct stat& st, int fd, const char* path)
{
    if (who.uid == 0)
        return true;
    const unsigned want = S_ISDIR(st.st_mode) ? ACL_WRITE | ACL_EXECUTE : ACL_WRITE;
    const auto modeGrants = [&st, want](int shift) { return ((unsigned(st.st_mode) >> shift) & want) == want; };
    if (who.uid == st.st_uid)
        return modeGrants(6);
    // The kernel weighs a list only where the mode's group bits (its mask)
    // let anything through.
    if ((st.st_mode & S_IRWXG) != 0) {
        QByteArray bytes;
        switch (ReadAcl(fd, path, bytes)) {
        case Acl::Unreadable:
            return true;
        case Acl::Read: {
            std::vector<AclEntry> entries;
            return !ParseAcl(bytes, entries) || AclGrants(entries, who, st, want);
        }
        case Acl::None:
            break;
        }
    }
    return InGroup(who, st.st_gid) ? modeGrants(3) : modeGrants(0);
}

}  // namespace granary
