/*
 * Test helpers for who may use a file: they find the unprivileged nobody user and nogroup group,
 * build and read POSIX ACL extended attributes, and set a file's mode and ACL together. InChild
 * runs a step in a forked child and returns what it writes through a pipe. AsNobody drops
 * privileges inside that child, so the parent keeps its own ids, and AsRootOrNot chooses between
 * running in place and AsNobody.
 */
#include "tests/support/Access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

uid_t Nobody() {
    const passwd* pw = getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}

gid_t NoGroup() {
    const group* gr = getgrnam("nogroup");
    return gr ? gr->gr_gid : 65534;
}

std::string AclValue(const std::vector<AclEntry>& entries) {
    // The value is a four-byte header, first byte 2 and the rest zero, then eight bytes per entry:
    // kind and permission as 16-bit values in host order, then the 32-bit id, which stays
    // 0xFFFFFFFF except for a named user. NobodyMayRead's five entries make 4 + 5 × 8 = 44 bytes.
    std::string v(4, '\0');
    v[0] = 2;  // version
    for (const AclEntry& e : entries) {
        const uint16_t head[2] = {e.kind, e.perm};
        v.append(reinterpret_cast<const char*>(head), sizeof head);
        v.append(reinterpret_cast<const char*>(&e.id), sizeof e.id);
    }
    return v;
}

std::string NobodyMayRead() {
    return AclValue({{AclEntry::Owner, 6},
                     {AclEntry::User, 4, Nobody()},
                     {AclEntry::OwningGroup, 4},
                     {AclEntry::Mask, 4},
                     {AclEntry::Other, 0}});
}

std::string AccessAclOf(const std::string& path) {
    char value[1024];
    const ssize_t n = getxattr(path.c_str(), kAccessAcl, value, sizeof value);
    return n > 0 ? std::string(value, static_cast<size_t>(n)) : std::string();
}

bool GiveStrangersTheFolder(const std::string& folder) {
    const std::string acl = AclValue({{AclEntry::Owner, 7},
                                      {AclEntry::User, 7, Nobody()},
                                      {AclEntry::OwningGroup, 5},
                                      {AclEntry::Mask, 7},
                                      {AclEntry::Other, 5}});
    return setxattr(folder.c_str(), kDefaultAcl, acl.data(), acl.size(), 0) == 0;
}

bool SetAccess(const std::string& path, mode_t mode, const std::string& acl) {
    // The old ACL goes first, and ENODATA only means there was none. chmod then sets plain owner,
    // group and other bits, and a non-empty `acl` is attached only after that.
    if (removexattr(path.c_str(), kAccessAcl) != 0 && errno != ENODATA) return false;
    if (chmod(path.c_str(), mode) != 0) return false;
    return acl.empty() || setxattr(path.c_str(), kAccessAcl, acl.data(), acl.size(), 0) == 0;
}

namespace {

std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

std::string InChild(const std::function<void(int fd)>& body, int* status) {
    int p[2];
    if (pipe(p) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        body(p[1]);
        _exit(0);
    }
    // The parent must close its write end, or ReadAll would never see end of file, because the
    // pipe would still have a writer after the child exits.
    close(p[1]);
    const std::string out = ReadAll(p[0]);
    close(p[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (status) *status = st;
    return out;
}

std::string AsNobody(const std::function<std::string()>& body) {
    return InChild([&](int fd) {
        // Groups and gid are dropped before the uid, because once setuid has left root they can no
        // longer be changed. The && chain stops at the first failure.
        const bool taken = setgroups(0, nullptr) == 0 && setgid(NoGroup()) == 0 && setuid(Nobody()) == 0;
        const std::string out = taken ? body() : "not nobody";
        (void)!write(fd, out.data(), out.size());
    });
}

std::optional<std::string> AsRootOrNot(bool root, const std::function<std::string()>& body) {
    const bool isRoot = geteuid() == 0;
    if (root && !isRoot) return std::nullopt;
    return root || !isRoot ? body() : AsNobody(body);
}

}  // namespace testsupport
