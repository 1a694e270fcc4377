// Replacing a file: anonymous temporary, the target's owner and attributes,
// flush, link, rename, folder sync, under a lock on the target.

#include "platform/storage/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace storage {
namespace {

constexpr const char* kStepNames[] = {"lock", "record", "create", "owner",  "attributes",
                                      "mode", "sync",   "link",   "rename", "sync folder"};
static_assert(std::size(kStepNames) == static_cast<size_t>(ReplaceStep::Count));

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kTempPrefix[] = ".qw_";
constexpr char kTempSuffix[] = ".tmp";
constexpr size_t kTempRandom = 12;
constexpr int kAttempts = 16;

std::string RandomText(size_t n) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string out;
    for (size_t i = 0; i < n; ++i) out += kChars[rd() % (sizeof kChars - 1)];
    return out;
}

std::string FreshTempName() { return kTempPrefix + RandomText(kTempRandom) + kTempSuffix; }

// Only names of the form this file makes are ever removed by a record.
bool IsTempName(const std::string& n) {
    const size_t p = sizeof kTempPrefix - 1, s = sizeof kTempSuffix - 1;
    if (n.size() != p + kTempRandom + s || n.compare(0, p, kTempPrefix) != 0 ||
        n.compare(p + kTempRandom, s, kTempSuffix) != 0)
        return false;
    return std::all_of(n.begin() + p, n.begin() + p + kTempRandom,
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path leads to, through links, so that a link stays a link and
// the file is replaced in its own folder; a file not made yet: in its
// folder's real place.
std::string Resolved(const std::string& path) {
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string out(real);
        free(real);
        return out;
    }
    if (char* real = realpath(FolderOf(path).c_str(), nullptr)) {
        std::string out(real);
        free(real);
        return (out == "/" ? out : out + "/") + BaseOf(path);
    }
    return path;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Under the lock: the name still leads to the locked file, and that is the
// file expected, as it was read.
bool StillTheTarget(int lockFd, int dirFd, const std::string& base, const std::optional<FileStamp>& expect,
                    struct stat* locked) {
    struct stat now {};
    if (fstat(lockFd, locked) != 0 || fstatat(dirFd, base.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(*locked, now))
        return false;
    if (!expect) return true;
    const std::optional<FileStamp> held = FileStamp::Of(lockFd);
    return held && *held == *expect;
}

// Root gives any file any owner; anyone else keeps only their own files,
// in a group they belong to.
bool CanRestoreOwner(const struct stat& st) {
    const uid_t me = geteuid();
    if (me == 0) return true;
    if (st.st_uid != me) return false;
    if (st.st_gid == getegid()) return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, st.st_gid) != groups.begin() + got;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool MakeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteWhole(int fd, const std::string& text) {
    if (ftruncate(fd, 0) != 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t r = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// Which file a temporary is: an inode number alone is soon another
// file's, its birth time (where the file system keeps one) is not; without
// one, the size it was left with.
struct FileId {
    unsigned long long dev = 0, ino = 0;
    long long born = 0, bornNsec = 0, size = 0;

    static FileId Of(int fd) {
        FileId id;
        struct stat st {};
        if (fstat(fd, &st) != 0) return id;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        struct statx sx {};
        if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
            id.born = sx.stx_btime.tv_sec;
            id.bornNsec = sx.stx_btime.tv_nsec;
        }
        return id;
    }
    bool Known() const { return ino != 0; }
    bool Matches(const FileId& now) const {
        if (dev != now.dev || ino != now.ino) return false;
        return born != 0 || bornNsec != 0 ? born == now.born && bornNsec == now.bornNsec : size == now.size;
    }
};

// A record: the folder (device, inode), the temporary's name and, once
// known, which file it is; when it was written; the folder's path for
// whoever reads it.
struct RecordText {
    unsigned long long folderDev = 0, folderIno = 0;
    FileId file;
    long long time = 0;
    std::string name;
};

std::string Render(const RecordText& r, const std::string& folder) {
    char head[240];
    std::snprintf(head, sizeof head, "%llu %llu %llu %llu %lld %lld %lld %lld ", r.folderDev, r.folderIno,
                  r.file.dev, r.file.ino, r.file.born, r.file.bornNsec, r.file.size, r.time);
    return head + r.name + "\n" + folder + "\n";
}

std::optional<RecordText> Parse(const std::string& text) {
    RecordText r;
    char name[64] = {};
    if (std::sscanf(text.c_str(), "%llu %llu %llu %llu %lld %lld %lld %lld %63s", &r.folderDev, &r.folderIno,
                    &r.file.dev, &r.file.ino, &r.file.born, &r.file.bornNsec, &r.file.size, &r.time, name) != 9)
        return std::nullopt;
    r.name = name;
    if (!IsTempName(r.name)) return std::nullopt;
    return r;
}

std::string ReadSmall(int fd) {
    std::string out;
    char buf[512];
    off_t at = 0;
    while (out.size() < 8192) {
        const ssize_t r = pread(fd, buf, sizeof buf, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(buf, static_cast<size_t>(r));
        at += r;
    }
    return out;
}

// Removes the temporaries of runs in `folder` that ended without removing
// them (killed between naming and renaming): only what a record proves
// ours, and never one whose run still lives (it holds its record locked).
void RemoveRecordedLeftovers(int dirFd, const struct stat& folder) {
    const std::string records = ReplaceRecordFolder();
    if (records.empty()) return;
    DIR* d = opendir(records.c_str());
    if (!d) return;
    const int recordsFd = dirfd(d);
    while (dirent* e = readdir(d)) {
        const std::string rn = e->d_name;
        if (rn == "." || rn == "..") continue;
        const int rfd = openat(recordsFd, rn.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (rfd < 0) continue;
        struct stat rs {};
        if (fstat(rfd, &rs) != 0 || !S_ISREG(rs.st_mode) || flock(rfd, LOCK_EX | LOCK_NB) != 0) {
            close(rfd);
            continue;
        }
        const std::optional<RecordText> r = Parse(ReadSmall(rfd));
        if (!r) unlinkat(recordsFd, rn.c_str(), 0);  // a run killed while it wrote it: proves nothing
        if (!r || r->folderDev != folder.st_dev || r->folderIno != folder.st_ino) {
            close(rfd);
            continue;
        }
        bool keepRecord = false;
        struct stat fs {};
        if (fstatat(dirFd, r->name.c_str(), &fs, AT_SYMLINK_NOFOLLOW) == 0) {
            const int tfd = S_ISREG(fs.st_mode)
                                ? openat(dirFd, r->name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                : -1;
            struct stat ts {};
            // Recorded before it was known which file it is (killed right
            // after the creation): ours when it is our own lone regular
            // file, made after the record.
            const bool ours =
                tfd >= 0 && fstat(tfd, &ts) == 0 && SameFile(ts, fs) &&
                (r->file.Known() ? r->file.Matches(FileId::Of(tfd))
                                 : ts.st_uid == geteuid() && ts.st_nlink == 1 && ts.st_ctime + 1 >= r->time);
            if (ours) {
                const bool unheld = flock(tfd, LOCK_EX | LOCK_NB) == 0;
                if (unheld) unlinkat(dirFd, r->name.c_str(), 0);
                keepRecord = !unheld;
            }
            if (tfd >= 0) close(tfd);
        }
        if (!keepRecord) unlinkat(recordsFd, rn.c_str(), 0);
        close(rfd);
    }
    closedir(d);
}

}  // namespace

struct Replacement::Record {
    std::string path;
    int fd = -1;  // locked while the run lives
    RecordText text;
    std::string folder;

    ~Record() {
        if (fd >= 0) close(fd);
    }
    // Writes the record; true once it is on file.
    bool Write() {
        if (fd < 0) {
            const std::string at = ReplaceRecordFolder();
            if (at.empty() || !MakeFolders(at)) return false;
            for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
                path = at + "/" + RandomText(kTempRandom);
                fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd < 0 && errno != EEXIST) return false;
            }
            if (fd < 0) return false;
            flock(fd, LOCK_EX | LOCK_NB);
        }
        if (WriteWhole(fd, Render(text, folder))) return true;
        Drop();
        return false;
    }
    void Drop() {
        if (fd < 0) return;
        unlink(path.c_str());
        close(fd);
        fd = -1;
    }
};

const char* StepName(ReplaceStep step) {
    const auto i = static_cast<size_t>(step);
    return i < std::size(kStepNames) ? kStepNames[i] : "";
}

std::optional<FileStamp> FileStamp::Of(int fd) {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return std::nullopt;
    FileStamp s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

std::string ReplaceRecordFolder() {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(geteuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !*home) return std::string();
        base = std::string(home) + "/.local/state";
    }
    return base + "/salvino/replacing";
}

bool Replacement::Step(ReplaceStep step, int* error) {
    const int e = options_.faults ? options_.faults->Before(step) : 0;
    if (e != 0) *error = e;
    return e == 0;
}

ReplaceStatus Replacement::Fail(ReplaceFailure failure, int error) {
    Discard();
    done_ = true;
    ReplaceStatus s;
    s.failure = failure;
    s.error = failure == ReplaceFailure::Io ? (error ? error : EIO) : 0;
    return s;
}

void Replacement::Discard() {
    if (!tempName_.empty() && fd_ >= 0 && dirFd_ >= 0) {
        struct stat mine {}, there {};
        if (fstat(fd_, &mine) == 0 && fstatat(dirFd_, tempName_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(mine, there))
            unlinkat(dirFd_, tempName_.c_str(), 0);
    }
    tempName_.clear();
    if (record_) record_->Drop();
    record_.reset();
    for (int* fd : {&fd_, &lockFd_, &dirFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

Replacement::~Replacement() {
    if (!done_) Discard();
}

std::unique_ptr<Replacement> Replacement::Begin(const std::string& path, const ReplaceOptions& options,
                                                ReplaceStatus* status) {
    ReplaceStatus ignored;
    if (!status) status = &ignored;
    *status = {};
    std::unique_ptr<Replacement> r(new Replacement);
    r->options_ = options;
    auto fail = [&](ReplaceFailure failure, int error) {
        *status = r->Fail(failure, error);
        return nullptr;
    };
    r->target_ = Resolved(path);
    r->folder_ = FolderOf(r->target_);
    r->base_ = BaseOf(r->target_);
    if (r->base_.empty()) return fail(ReplaceFailure::Io, EISDIR);
    r->dirFd_ = open(r->folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folder {};
    if (r->dirFd_ < 0 || fstat(r->dirFd_, &folder) != 0) return fail(ReplaceFailure::Io, errno);

    int error = 0;
    struct stat st {};
    if (fstatat(r->dirFd_, r->base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (options.mustBeNew) return fail(ReplaceFailure::Io, EEXIST);
        if (!S_ISREG(st.st_mode)) return fail(ReplaceFailure::Io, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        if (options.mustBeWritable && faccessat(r->dirFd_, r->base_.c_str(), W_OK, AT_EACCESS) != 0)
            return fail(ReplaceFailure::Io, errno);
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        r->lockFd_ = openat(r->dirFd_, r->base_.c_str(), O_RDONLY | flags);
        if (r->lockFd_ < 0 && errno == EACCES) r->lockFd_ = openat(r->dirFd_, r->base_.c_str(), O_WRONLY | flags);
        if (r->lockFd_ < 0) return fail(ReplaceFailure::Io, errno);
        if (!r->Step(ReplaceStep::Lock, &error))
            return fail(error == EWOULDBLOCK ? ReplaceFailure::Busy : ReplaceFailure::Io, error);
        // A file system without locks still gets its replacement.
        if (flock(r->lockFd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return fail(ReplaceFailure::Busy, 0);
        // Locked: is it still the file at the path, and the one expected?
        struct stat locked {};
        if (!StillTheTarget(r->lockFd_, r->dirFd_, r->base_, options.expect, &locked))
            return fail(ReplaceFailure::Busy, 0);
        // A second name would keep the old content; an owner we cannot
        // give back would take the file from its user.
        if (locked.st_nlink != 1 || !CanRestoreOwner(locked)) return fail(ReplaceFailure::CannotKeep, 0);
        r->replaces_ = true;
    } else if (errno != ENOENT) {
        return fail(ReplaceFailure::Io, errno);
    } else if (options.expect) {
        return fail(ReplaceFailure::Busy, 0);  // gone since it was opened
    }
    RemoveRecordedLeftovers(r->dirFd_, folder);
    r->record_ = std::make_unique<Record>();
    r->record_->text.folderDev = folder.st_dev;
    r->record_->text.folderIno = folder.st_ino;
    r->record_->folder = r->folder_;
    if (!r->CreateTemporary(&error)) return fail(ReplaceFailure::Io, error);
    return r;
}

bool Replacement::CreateTemporary(int* error) {
    ReplaceFaults* faults = options_.faults;
    // Linking an anonymous file takes its name under /proc.
    anonymous_ = !(faults && faults->NoAnonymousTemporary()) && access("/proc/self/fd", X_OK) == 0;
    if (anonymous_) {
        if (!Step(ReplaceStep::Create, error)) return false;
        fd_ = openat(dirFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            flock(fd_, LOCK_EX | LOCK_NB);
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT) {
            *error = errno;
            return false;
        }
        anonymous_ = false;
    }
    // A named temporary: recorded before its name exists, so that only a
    // run that can prove it made it ever removes it.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = FreshTempName();
        record_->text.name = name;
        record_->text.file = FileId();
        record_->text.time = static_cast<long long>(time(nullptr));
        int recordError = 0;
        // Without a record the run still goes on: what a kill leaves then stays.
        if (Step(ReplaceStep::Record, &recordError)) record_->Write();
        if (!Step(ReplaceStep::Create, error)) return false;
        fd_ = openat(dirFd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            if (errno == EEXIST) continue;
            *error = errno;
            return false;
        }
        tempName_ = name;
        flock(fd_, LOCK_EX | LOCK_NB);
        if (record_->fd >= 0) {
            record_->text.file = FileId::Of(fd_);
            record_->Write();
        }
        return true;
    }
    *error = EEXIST;
    return false;
}

// The ACL and the extended attributes of the target onto the temporary:
// those the system reserves to the privileged where it permits. The ACL is
// exactly the target's: a temporary made in a folder with a default ACL has
// one of that folder's, which goes when the target has none.
bool Replacement::CopyAttributes(int* error) {
    bool aclCopied = false;
    auto dropInheritedAcl = [&] {
        if (aclCopied || fremovexattr(fd_, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP) return true;
        *error = errno;
        return false;
    };
    std::vector<char> names;
    for (;;) {
        const ssize_t n = flistxattr(lockFd_, nullptr, 0);
        if (n < 0) {
            if (errno == ENOTSUP) return dropInheritedAcl();  // the file system keeps none
            *error = errno;
            return false;
        }
        names.resize(static_cast<size_t>(n));
        const ssize_t got = flistxattr(lockFd_, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            *error = errno;
            return false;
        }
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const size_t len = strnlen(name, names.size() - at);
        at += len + 1;
        if (len == 0) continue;
        ssize_t got = -1;
        for (int tries = 0; tries < 4; ++tries) {
            const ssize_t n = fgetxattr(lockFd_, name, nullptr, 0);
            if (n < 0) break;
            value.resize(static_cast<size_t>(n));
            got = fgetxattr(lockFd_, name, value.data(), value.size());
            if (got >= 0 || errno != ERANGE) break;
        }
        if (got < 0) {
            if (errno == ENODATA) continue;  // removed meanwhile
            *error = errno;
            return false;
        }
        if (fsetxattr(fd_, name, value.data(), static_cast<size_t>(got), 0) == 0) {
            aclCopied = aclCopied || std::strcmp(name, kAccessAcl) == 0;
            continue;
        }
        const bool privileged = std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
        if (privileged && errno == EPERM) continue;
        *error = errno;
        return false;
    }
    return dropInheritedAcl();
}

std::string Replacement::TemporaryPath() const {
    if (fd_ < 0) return std::string();
    return anonymous_ ? "/proc/self/fd/" + std::to_string(fd_) : folder_ + "/" + tempName_;
}

ReplaceStatus Replacement::Commit() {
    if (done_ || fd_ < 0) return Fail(ReplaceFailure::Io, EINVAL);
    int error = 0;
    // A named temporary's record learns the size it is written with.
    if (!anonymous_ && record_ && record_->fd >= 0) {
        record_->text.file = FileId::Of(fd_);
        record_->Write();
    }
    if (replaces_) {
        // The target as it is now, under the lock.
        struct stat was {}, mine {};
        if (fstat(lockFd_, &was) != 0 || fstat(fd_, &mine) != 0) return Fail(ReplaceFailure::Io, errno);
        if (!Step(ReplaceStep::Owner, &error)) return Fail(ReplaceFailure::Io, error);
        if ((was.st_uid != mine.st_uid || was.st_gid != mine.st_gid) && fchown(fd_, was.st_uid, was.st_gid) != 0)
            return Fail(ReplaceFailure::Io, errno);
        // The ACL before the mode: setting one changes the mode's bits.
        if (!Step(ReplaceStep::Attributes, &error) || !CopyAttributes(&error)) return Fail(ReplaceFailure::Io, error);
        // After the owner: a chown clears the set-id bits.
        if (!Step(ReplaceStep::Mode, &error)) return Fail(ReplaceFailure::Io, error);
        if (fchmod(fd_, was.st_mode & 07777) != 0) return Fail(ReplaceFailure::Io, errno);
        // Only a file that replaces another must be on the disk before the
        // rename: a crash must leave the old one or the whole new one.
        if (!Step(ReplaceStep::Sync, &error)) return Fail(ReplaceFailure::Io, error);
        if (fsync(fd_) != 0) return Fail(ReplaceFailure::Io, errno);
    } else {
        if (!Step(ReplaceStep::Mode, &error)) return Fail(ReplaceFailure::Io, error);
        if (fchmod(fd_, NewFileMode()) != 0) return Fail(ReplaceFailure::Io, errno);
    }

    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (anonymous_ && !replaces_) {
        // A new file: its own name at once, and never over one that came meanwhile.
        if (!Step(ReplaceStep::Link, &error)) return Fail(ReplaceFailure::Io, error);
        if (linkat(AT_FDCWD, self.c_str(), dirFd_, base_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return Fail(ReplaceFailure::Io, errno);
    } else if (anonymous_) {
        // A fresh name, recorded before it exists: a kill before the rename
        // leaves it for the next run to remove.
        const FileId mine = FileId::Of(fd_);
        bool linked = false;
        for (int attempt = 0; attempt < kAttempts && !linked; ++attempt) {
            const std::string name = FreshTempName();
            record_->text.name = name;
            record_->text.file = mine;
            record_->text.time = static_cast<long long>(time(nullptr));
            int recordError = 0;
            if (Step(ReplaceStep::Record, &recordError)) record_->Write();
            if (!Step(ReplaceStep::Link, &error)) return Fail(ReplaceFailure::Io, error);
            if (linkat(AT_FDCWD, self.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempName_ = name;
                linked = true;
            } else if (errno != EEXIST) {
                return Fail(ReplaceFailure::Io, errno);
            }
        }
        if (!linked) return Fail(ReplaceFailure::Io, EEXIST);
    }
    if (replaces_) {
        if (!Step(ReplaceStep::Rename, &error)) return Fail(ReplaceFailure::Io, error);
        // Once more, as late as can be: a writer that took no lock may have
        // changed the file, or put another in its place, while the copy was
        // written and synced.
        struct stat locked {};
        if (!StillTheTarget(lockFd_, dirFd_, base_, options_.expect, &locked)) return Fail(ReplaceFailure::Busy, 0);
        if (renameat(dirFd_, tempName_.c_str(), dirFd_, base_.c_str()) != 0) return Fail(ReplaceFailure::Io, errno);
    } else if (!anonymous_) {
        if (!Step(ReplaceStep::Rename, &error)) return Fail(ReplaceFailure::Io, error);
        if (renameat2(dirFd_, tempName_.c_str(), dirFd_, base_.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS) return Fail(ReplaceFailure::Io, errno);
            // No atomic no-replace rename here: a hard link fails just as surely.
            if (linkat(dirFd_, tempName_.c_str(), dirFd_, base_.c_str(), 0) != 0)
                return Fail(ReplaceFailure::Io, errno);
            unlinkat(dirFd_, tempName_.c_str(), 0);
        }
    }
    tempName_.clear();
    // The rename is done: a folder that cannot be synced changes nothing now.
    if (replaces_ && Step(ReplaceStep::SyncFolder, &error)) (void)fsync(dirFd_);
    ReplaceStatus s;
    if (auto stamp = FileStamp::Of(fd_)) s.written = *stamp;
    if (record_) record_->Drop();
    Discard();
    done_ = true;
    return s;
}

ReplaceStatus ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write,
                          const ReplaceOptions& options) {
    ReplaceStatus status;
    std::unique_ptr<Replacement> r = Replacement::Begin(path, options, &status);
    if (!r) return status;
    errno = 0;
    if (!write(r->Fd())) {
        status.failure = ReplaceFailure::Io;
        status.error = errno ? errno : EIO;
        return status;  // the replacement goes, and what it made with it
    }
    return r->Commit();
}

namespace {
extern "C" void NoteFileSizeSignal(int) {}
}  // namespace

void CatchFileSizeSignal() {
    struct sigaction sa {};
    sa.sa_handler = NoteFileSizeSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace storage
