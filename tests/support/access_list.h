#pragma once
// An access control list put on a file as setfacl(1) puts it, through the
// kernel's own attribute: the owner's, group's and others' entries from the
// file's mode, named users' and groups' entries beside them, and a mask that
// lets every named entry through.
#include <QByteArray>

#include <initializer_list>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

namespace granary::test {

struct NamedEntry
{
    bool group = false;  // a group's entry, else a user's
    unsigned id = 0;
    unsigned perm = 0;  // ACL_READ, ACL_WRITE, ACL_EXECUTE
};

// False where the list cannot be put (a file system that keeps none).
// `attribute` "system.posix_acl_default" puts a folder's default list, the
// one what is made in it takes.
inline bool SetAccessList(const QByteArray& path, std::initializer_list<NamedEntry> named,
    const char* attribute = "system.posix_acl_access")
{
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    QByteArray bytes;
    const auto put = [&bytes](unsigned value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xff));
    };
    const auto entry = [&put](unsigned tag, unsigned perm, unsigned id) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    };
    const unsigned undefined = unsigned(ACL_UNDEFINED_ID);
    const unsigned groupPerm = (st.st_mode >> 3) & 7;
    unsigned mask = groupPerm;
    put(POSIX_ACL_XATTR_VERSION, 4);
    entry(ACL_USER_OBJ, (st.st_mode >> 6) & 7, undefined);
    for (const NamedEntry& e : named) {
        if (!e.group)
            entry(ACL_USER, e.perm, e.id);
        mask |= e.perm;
    }
    entry(ACL_GROUP_OBJ, groupPerm, undefined);
    for (const NamedEntry& e : named) {
        if (e.group)
            entry(ACL_GROUP, e.perm, e.id);
    }
    entry(ACL_MASK, mask, undefined);
    entry(ACL_OTHER, st.st_mode & 7, undefined);
    return ::setxattr(path.constData(), attribute, bytes.constData(), size_t(bytes.size()), 0) == 0;
}

}  // namespace granary::test
