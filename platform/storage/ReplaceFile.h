#pragma once
// Replacing a user's file with new content: the one way any part of the
// programs rewrites a document.
//
// The new content goes into an anonymous temporary in the target's folder
// (a named one, recorded, only where the file system refuses anonymous
// ones). Before it becomes visible it gets the target's owner, group, mode,
// ACL and extended attributes, and no ACL when the target has none, whatever
// the folder's default ACL gave it; it is flushed, linked under a fresh name,
// renamed over the target and the folder is synced. A lock on the target,
// checked to still be the file at the path (and, when one is expected, the
// file as it was read) when it is taken and again just before the rename,
// keeps a second writer out for the whole time. On any failure, or when the
// object goes unused, the target is as it was and nothing the replacement
// made is left; a process killed between link and rename leaves that one
// recorded name, which the next replacement in the folder removes. Nothing
// is removed that a record does not prove ours.

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace storage {

// The system calls of a replacement, in the order they run.
enum class ReplaceStep {
    Lock,        // flock of the target
    Record,      // the record of a name about to exist
    Create,      // the temporary
    Owner,       // fchown
    Attributes,  // ACL and extended attributes
    Mode,        // fchmod
    Sync,        // fsync of the data
    Link,        // the anonymous temporary gets its name
    Rename,      // over the target
    SyncFolder,
    Count
};
const char* StepName(ReplaceStep step);

// Test seam: faults at each step, and a file system without anonymous
// temporaries.
class ReplaceFaults {
public:
    virtual ~ReplaceFaults() = default;
    // Before each step: an errno value fails the step with it; 0 runs it.
    virtual int Before(ReplaceStep step) {
        (void)step;
        return 0;
    }
    virtual bool NoAnonymousTemporary() { return false; }
};

// A file as it was seen: which one, its size, and its modification and
// change times (a write that sets the modification time back still moves
// the change time).
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    static std::optional<FileStamp> Of(int fd);
    bool operator==(const FileStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

enum class ReplaceFailure {
    None,
    Busy,        // another writer holds the file, or it is not the file expected
    CannotKeep,  // its owner cannot be restored, or it has other names
    Io,          // a system call failed: `error`
};

struct ReplaceStatus {
    ReplaceFailure failure = ReplaceFailure::None;
    int error = 0;      // errno of an Io failure
    FileStamp written;  // the new file, after a commit
    bool Ok() const { return failure == ReplaceFailure::None; }
};

struct ReplaceOptions {
    // The target must not exist; it is created, never replaced.
    bool mustBeNew = false;
    // A target this process may not write is refused (EACCES), as opening
    // it for writing would be, though its folder would allow the rename.
    bool mustBeWritable = false;
    // The file must still be this one, as it was read: checked under the
    // lock and again just before the rename.
    std::optional<FileStamp> expect;
    ReplaceFaults* faults = nullptr;
};

class Replacement {
public:
    // Locks the target (through links: the file they lead to), checks that
    // it can be replaced keeping everything of it, and makes the temporary.
    // None on failure, with `status` saying why; nothing was made then.
    static std::unique_ptr<Replacement> Begin(const std::string& path, const ReplaceOptions& options,
                                              ReplaceStatus* status);
    // Uncommitted: removes what it made; the target stays as it was.
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The temporary, open for reading and writing, empty at first.
    int Fd() const { return fd_; }
    // A name that opens the temporary while it is written, for a writer
    // that takes a path and not a descriptor.
    std::string TemporaryPath() const;
    // The file replaced: the path with its links resolved.
    const std::string& Target() const { return target_; }
    // Whether there was a file to replace.
    bool Replaces() const { return replaces_; }

    // Puts the written content in the target's place. Once only.
    ReplaceStatus Commit();

private:
    Replacement() = default;
    struct Record;
    ReplaceStatus Fail(ReplaceFailure failure, int error);
    bool Step(ReplaceStep step, int* error);
    bool CreateTemporary(int* error);
    bool CopyAttributes(int* error);
    void Discard();

    ReplaceOptions options_;
    std::string target_, folder_, base_;
    int dirFd_ = -1;
    int lockFd_ = -1;  // the target, locked
    int fd_ = -1;      // the temporary
    bool replaces_ = false;
    bool anonymous_ = true;
    bool done_ = false;
    std::string tempName_;  // once the temporary has a name
    std::unique_ptr<Record> record_;
};

// The one-shot form: `write` fills the temporary (false, with errno set,
// when it cannot).
ReplaceStatus ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write,
                          const ReplaceOptions& options = {});

// Where the records of named temporaries live: $XDG_STATE_HOME (default
// ~/.local/state), then salvino/replacing.
std::string ReplaceRecordFolder();

// A write past a file-size limit fails with EFBIG instead of ending the
// process: an empty SIGXFSZ handler (not SIG_IGN, which started programs
// would inherit).
void CatchFileSizeSignal();

}  // namespace storage
