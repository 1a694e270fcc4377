/*
 * Fetches the word processor's current document over the session bus. SaveCurrentDocument deletes
 * any old file at the target, starts a CloseWatch on its folder, asks the macro service to save
 * there, and waits for the file to be complete. The file counts as complete once a
 * close-after-write or a rename into the folder is followed by a read lease that no writer blocks.
 * Where inotify or leases are not available, it instead polls until the file's size, modification
 * time and inode stay unchanged for settleMs. The target sits in a per-user folder of mode 0700,
 * under the runtime folder when that is usable, else under the temporary folder with the uid in
 * its name.
 */
#include "sheet/BusFetcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/bus/BusMacros.h"
#include "sheet/Text.h"

namespace sheet {

// An existing folder is only checked, never chmodded, so one with a wider mode or another owner is
// refused rather than tightened. An empty path is refused before anything is made.
bool IsPrivateFolder(const std::string& folder, unsigned uid) {
    if (folder.empty()) return false;
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // A set-group-id parent passes its bit on; the mode is ours alone.
        if (::chmod(folder.c_str(), 0700) != 0) return false;
    } else if (errno != EEXIST) {
        return false;
    }
    struct stat st {};
    // lstat, not stat: a symbolic link standing at the folder's name fails S_ISDIR and is refused.
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 0777) == 0700;
}

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FetchFolder() {
    std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    while (runtime.size() > 1 && runtime.back() == '/') runtime.pop_back();
    const unsigned uid = ::geteuid();
    // A runtime folder that is set but not there is as good as none.
    const std::string folder = !runtime.empty() && runtime.front() == '/' && IsDirectory(runtime)
                                   ? runtime + "/salvino"
                                   : inspector::PathBytes(QDir::tempPath()) + "/salvino-" + std::to_string(uid);
    // Empty when the folder cannot be made private; FetchTargetPath passes that on, and
    // SaveCurrentDocument refuses an empty path.
    return IsPrivateFolder(folder, uid) ? folder : std::string();
}

}  // namespace

std::string FetchTargetPath() {
    const std::string folder = FetchFolder();
    return folder.empty() ? std::string() : folder + "/glimmet.qwd";
}

bool WaitForSettledFile(const std::string& path, int settleMs, const QDeadlineTimer& deadline,
                        const std::function<bool()>& keepWaiting) {
    using Seen = std::tuple<off_t, long long, ino_t>;
    // A size of -1 never equals a real sighting, because only non-empty files are compared, so the
    // first sighting always starts the clock.
    Seen last{-1, 0, 0};
    QElapsedTimer unchanged;
    for (;;) {
        if (keepWaiting && !keepWaiting()) return false;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            // The modification time is folded into nanoseconds: 12 s and 5 ns give 12000000005.
            const Seen now{st.st_size, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                           st.st_ino};
            // Any change of size, time or inode (a new file renamed over the old one) restarts the
            // settle clock.
            if (now != last) {
                last = now;
                unchanged.start();
            } else if (unchanged.elapsed() >= settleMs) {
                return true;
            }
        } else {
            // A missing, empty or non-regular file resets the state, so the file must be seen
            // again and then stay unchanged for settleMs.
            last = Seen{-1, 0, 0};
        }
        if (deadline.hasExpired()) return false;
        // Polls every 10 ms, so settling is judged to about that step, and keepWaiting is asked on
        // each turn.
        QThread::msleep(10);
    }
}

CloseWatch::CloseWatch(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "name" gives ".", "/name" gives "/", and "a/b/name" gives "a/b".
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    // IN_CLOSE_WRITE catches a writer closing the file in place, and IN_MOVED_TO catches one that
    // writes elsewhere and renames the file in. IN_ONLYDIR refuses a folder that is not a
    // directory. On failure fd_ stays -1, so Active() is false.
    if (::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

CloseWatch::~CloseWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool CloseWatch::Closed(int ms) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A negative ms becomes 0, which is only a look without waiting.
    if (::poll(&p, 1, std::max(0, ms)) <= 0) return false;
    bool closed = false;
    alignas(inotify_event) char buffer[4096];
    // Drains every queued event until the non-blocking read comes back empty, so the next call
    // sees only events that came after this one.
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        // Events vary in length (header plus len name bytes), so the walk steps by both. Events
        // for other names in the folder are passed over.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && name_ == e->name) closed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return closed;
}

ReadLease TryReadLease(const std::string& path) {
    // Not blocking: a writer's lease on it would hold the open up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ReadLease::Refused;
    ReadLease result = ReadLease::Granted;
    // A read lease is granted only while nobody has the file open for writing. It is given back at
    // once, because only the answer is wanted. EAGAIN and EBUSY mean a writer; any other error
    // means no leases here.
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        result = errno == EAGAIN || errno == EBUSY ? ReadLease::Refused : ReadLease::Unavailable;
    } else {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    }
    ::close(fd);
    return result;
}

bool WaitForCompleteFile(const std::string& path, CloseWatch* watch, int settleMs, const QDeadlineTimer& deadline,
                         const std::function<bool()>& keepWaiting) {
    // Without a working watch, settling is the only sign left.
    if (!watch || !watch->Active()) return WaitForSettledFile(path, settleMs, deadline, keepWaiting);
    for (;;) {
        if (keepWaiting && !keepWaiting()) return false;
        // A short wait at a time: Cancel is looked at in between.
        const int wait = static_cast<int>(std::min<qint64>(50, std::max<qint64>(0, deadline.remainingTime())));
        if (watch->Closed(wait)) {
            switch (TryReadLease(path)) {
            case ReadLease::Granted: {
                struct stat st {};
                // Granted but the file is empty or gone: the loop waits for the next close.
                if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return true;
                break;
            }
            case ReadLease::Refused:
                break;  // written to still: its next close is awaited
            case ReadLease::Unavailable:
                // Settle polling takes over for whatever is left of the same deadline.
                return WaitForSettledFile(path, settleMs, deadline, keepWaiting);
            }
        }
        if (deadline.hasExpired()) return false;
    }
}

BusDocumentFetcher::BusDocumentFetcher(FetchTiming timing, QDBusConnection connection)
    : timing_(timing), connection_(std::move(connection)) {}

bool BusDocumentFetcher::SaveCurrentDocument(const std::string& path, const std::function<bool()>& keepWaiting) {
    if (path.empty()) return false;
    // One deadline covers both the bus request and the wait for the file.
    const QDeadlineTimer deadline(timing_.totalMs);
    // Whatever is found there afterwards can only be the new copy.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // Watching before the request: the word processor may be done at once.
    CloseWatch watch(path);
    bus::MacroConversation conversation(connection_);
    if (!conversation.ConnectToQuillwright()) return false;
    const int left = static_cast<int>(deadline.remainingTime());
    if (conversation.Execute(bus::FileSaveCommand(path), left, keepWaiting) != bus::ExecuteResult::Accepted)
        return false;
    // A writer that pauses does not close the file: only a closed file, that
    // nobody writes to any more, is taken.
    return WaitForCompleteFile(path, &watch, timing_.settleMs, deadline, keepWaiting);
}

}  // namespace sheet
