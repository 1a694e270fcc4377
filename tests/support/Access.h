#pragma once
// Who may use a file: the unprivileged user a test runs a step as, POSIX
// ACLs as the kernel stores them, and a step run in a process of its own.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

uid_t Nobody();
gid_t NoGroup();

// One entry of an ACL: its kind, its permission bits (4 read, 2 write,
// 1 execute) and, for a named user, the user's id.
struct AclEntry {
    enum Kind : uint16_t { Owner = 0x01, User = 0x02, OwningGroup = 0x04, Mask = 0x10, Other = 0x20 };
    uint16_t kind;
    uint16_t perm;
    uint32_t id = 0xFFFFFFFF;
};
constexpr const char kAccessAcl[] = "system.posix_acl_access";
constexpr const char kDefaultAcl[] = "system.posix_acl_default";
// The value of an ACL's extended attribute; the entries in the kernel's order.
std::string AclValue(const std::vector<AclEntry>& entries);
// An ACL of a file's own that gives nobody reading.
std::string NobodyMayRead();
// A file's access ACL as stored; empty when it has none.
std::string AccessAclOf(const std::string& path);
// Gives `folder` a default ACL that grants nobody everything, so that every
// file made in it gets an ACL doing the same; false where the file system
// keeps no ACLs.
bool GiveStrangersTheFolder(const std::string& folder);
// The file as its user left it, whatever its folder gave it: `mode`, and
// the access ACL `acl` or none when that is empty.
bool SetAccess(const std::string& path, mode_t mode, const std::string& acl = {});

// Runs `body` in a child process: what it writes to the descriptor it is
// given, and the child's wait status.
std::string InChild(const std::function<void(int fd)>& body, int* status = nullptr);
// Runs `body` as nobody:nogroup in a child process (the caller is root):
// what it returns, or "not nobody" when the user could not be taken.
std::string AsNobody(const std::function<std::string()>& body);
// Runs `body` as root, or as a user without privileges: nobody in a child
// process when the tests run as root, else their own user. What it
// returns; none when root is asked for and the tests do not run as root.
std::optional<std::string> AsRootOrNot(bool root, const std::function<std::string()>& body);

}  // namespace testsupport
