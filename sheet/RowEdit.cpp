#include "sheet/RowEdit.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/DumpRow.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/Messages.h"
#include "platform/storage/ReplaceFile.h"

namespace inspector {

namespace {

constexpr const char* kReadOnly = "File is Read Only";
constexpr const char* kMismatch = "The row no longer matches the file.  Nothing was written.";
constexpr const char* kUnplaced = "Cannot tell where this row lies in the file; nothing was written.";

void Box(const std::string& text, const char* caption = "") {
    engine::ShowMessage(text, caption, engine::MsgIcon::Warning);
}

void Failure(const std::string& path, const char* what, const std::string& reason) {
    Box(engine::Format("The row could not be %s %s: %s.  The file is as it was.", what, path.c_str(),
                       reason.c_str()));
}

std::string Reason(int error, const char* otherwise) { return error != 0 ? std::strerror(error) : otherwise; }

void BeingChanged(const std::string& path) {
    engine::ShowMessage(engine::Format<engine::Msg::BeingChanged>(path.c_str()), "Error", engine::MsgIcon::Error);
}

// A plain document is written where the row lies, under a lock that keeps
// a replacement out; a compound one is replaced whole, and its replacement
// takes the lock itself.
class PlainLock {
public:
    explicit PlainLock(int fd) : fd_(fd) {}
    PlainLock(PlainLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    PlainLock& operator=(PlainLock&&) = delete;
    ~PlainLock() {
        if (fd_ >= 0) flock(fd_, LOCK_UN);
    }

private:
    int fd_;
};

// None when another writer holds the file, or when the path no longer
// leads to the file that is open.
std::optional<PlainLock> LockPlain(engine::DocFile* f) {
    if (f->IsCompound() || f->fd < 0) return PlainLock(-1);
    // A file system without locks still gets its row.
    if (flock(f->fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::nullopt;
        return PlainLock(-1);
    }
    PlainLock held(f->fd);
    struct stat opened {}, named {};
    if (fstat(f->fd, &opened) != 0 || stat(f->path.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino)
        return std::nullopt;
    return held;
}

// The `n` bytes at `at`; none when they cannot be read.
std::optional<std::vector<uint8_t>> ReadAt(engine::DocFile* f, int64_t at, size_t n) {
    if (at < 0 || at > INT32_MAX || engine::SeekDocFile(f, static_cast<int32_t>(at), 0) != at) return std::nullopt;
    std::vector<uint8_t> b(n);
    if (engine::ReadDocFile(f, b.data(), static_cast<uint32_t>(n)) != static_cast<int32_t>(n)) return std::nullopt;
    return b;
}

bool WriteAt(engine::DocFile* f, int64_t at, const std::vector<uint8_t>& bytes) {
    return engine::SeekDocFile(f, static_cast<int32_t>(at), 0) == at &&
           engine::WriteDocFile(f, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
               static_cast<int32_t>(bytes.size());
}

// The row as a dump row by its text, wherever it lies. Only a row of its
// dump's first MiB: one further on has a wider offset column, and such
// rows have never been edited.
std::optional<DumpRow> DumpRowText(const engine::ListTarget& details, size_t row) {
    if (row >= details.Size()) return std::nullopt;
    const std::string line = details.Text(row);
    const std::optional<size_t> column = engine::DumpColumnWidth(line);
    if (column != engine::kDumpColumnWidth) return std::nullopt;
    const std::optional<engine::DumpRowFields> fields = engine::ReadDumpRowText(std::string_view(line).substr(*column));
    if (!fields) return std::nullopt;
    return DumpRow{details.FileOffset(row), line.substr(0, *column), line.substr(*column), fields->Count()};
}

// The bytes a row's text says; none when it is no row of `n` bytes.
std::optional<std::vector<uint8_t>> RowBytes(std::string_view text, int n) {
    const std::optional<engine::DumpRowFields> fields = engine::ReadDumpRowText(text);
    if (!fields || fields->Count() != n) return std::nullopt;
    return fields->Bytes();
}

}  // namespace

void ReadOnlyBox() { Box(kReadOnly); }

std::optional<DumpRow> DumpRowAt(const engine::ListTarget& details, size_t row) {
    std::optional<DumpRow> r = DumpRowText(details, row);
    if (!r || r->fileOffset < 0) return std::nullopt;
    return r;
}

RowEditOutcome RowEditFile(engine::DocFile* f, bool readOnly, const engine::ListTarget& details, size_t row,
                           RowEditor& editor, std::string* editedLine) {
    const std::optional<DumpRow> r = DumpRowText(details, row);
    if (!f || !r) return RowEditOutcome::NotARow;
    // Read-only as it was opened, or as its mode says now.
    if (readOnly || engine::WriteProtected(f)) {
        ReadOnlyBox();
        return RowEditOutcome::ReadOnly;
    }
    // Only the row's own place: a row without one is never written by guess.
    if (r->fileOffset < 0) {
        Box(kUnplaced, "Error");
        return RowEditOutcome::Unplaced;
    }
    const std::vector<uint8_t> shown = *RowBytes(r->text, r->n);
    const auto n = static_cast<size_t>(r->n);
    const std::optional<std::vector<uint8_t>> before = ReadAt(f, r->fileOffset, n);
    if (!before) return RowEditOutcome::Unreadable;
    if (*before != shown) {
        Box(kMismatch);
        return RowEditOutcome::Mismatch;
    }
    const std::optional<std::string> edited = editor.Edit(r->text);
    if (!edited) return RowEditOutcome::Canceled;
    const std::optional<std::vector<uint8_t>> bytes = RowBytes(*edited, r->n);
    if (!bytes) return RowEditOutcome::Canceled;

    // The file may have changed while the editor was open. From here to
    // the end of the write no other writer may touch it.
    const std::string& path = f->path;
    const std::optional<PlainLock> lock = LockPlain(f);
    if (!lock) {
        BeingChanged(path);
        return RowEditOutcome::Failed;
    }
    // Judged again as the bytes go: its writes stay open to root, and to
    // whoever opened it before its mode changed.
    if (engine::WriteProtected(f)) {
        ReadOnlyBox();
        return RowEditOutcome::ReadOnly;
    }
    errno = 0;
    const std::optional<std::vector<uint8_t>> now = ReadAt(f, r->fileOffset, n);
    if (!now) {
        Failure(path, "read again from", Reason(errno, "the read failed"));
        return RowEditOutcome::Failed;
    }
    if (*now != shown) {
        Box(kMismatch);
        return RowEditOutcome::Mismatch;
    }
    errno = 0;
    if (!WriteAt(f, r->fileOffset, *bytes)) {
        const std::string reason = Reason(errno, "the write failed");
        WriteAt(f, r->fileOffset, shown);  // what a short write changed goes back
        Failure(path, "written to", reason);
        return RowEditOutcome::Failed;
    }
    errno = 0;
    if (engine::CommitDocFile(f) != 0) {
        int cause = errno;
        // A compound document is written back whole through a replacement,
        // which says why it did not happen.
        const storage::ReplaceFailure why =
            f->IsCompound() ? f->root->LastWriteStatus().failure : storage::ReplaceFailure::Io;
        if (f->IsCompound() && why == storage::ReplaceFailure::Io) cause = f->root->LastWriteStatus().error;
        // The file on disk is as before; so is the image again.
        WriteAt(f, r->fileOffset, shown);
        if (why == storage::ReplaceFailure::Busy) {
            BeingChanged(path);
        } else if (why == storage::ReplaceFailure::CannotKeep) {
            engine::ShowMessage(engine::Format<engine::Msg::CannotKeepChanged>(path.c_str()), "Error",
                                engine::MsgIcon::Warning);
        } else {
            Failure(path, "written to", Reason(cause, "the file could not be written back"));
        }
        return RowEditOutcome::Failed;
    }
    if (editedLine) *editedLine = r->column + *edited;
    return RowEditOutcome::Written;
}

}  // namespace inspector
