#pragma once
// The fetch over the session bus: the word processor's macro-command
// service is asked to save its current document, and the file is taken only
// once it is complete.

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <functional>
#include <string>

#include "sheet/Fetch.h"

namespace sheet {

class BusDocumentFetcher : public DocumentFetcher {
public:
    explicit BusDocumentFetcher(FetchTiming timing = {},
                                QDBusConnection connection = QDBusConnection::sessionBus());
    // Version 7's service is asked first, version 6's only when 7 has none.
    bool SaveCurrentDocument(const std::string& path, const std::function<bool()>& keepWaiting) override;

private:
    FetchTiming timing_;
    QDBusConnection connection_;
};

// True once a plain, non-empty file at `path` has kept its size, time and
// inode for `settleMs`; false when `deadline` passes first or `keepWaiting`
// says no. A writer that pauses longer than `settleMs` is not told apart
// from one that has finished: this is only the way where the two below
// cannot be had.
bool WaitForSettledFile(const std::string& path, int settleMs, const QDeadlineTimer& deadline,
                        const std::function<bool()>& keepWaiting);

// Watches the folder of `path` for that file being closed by a writer, or
// renamed into the folder (inotify). Made before the writer starts, it
// misses no close.
class CloseWatch {
public:
    explicit CloseWatch(const std::string& path);
    ~CloseWatch();
    CloseWatch(const CloseWatch&) = delete;
    CloseWatch& operator=(const CloseWatch&) = delete;

    // False where the system gives no such watch.
    bool Active() const { return fd_ >= 0; }
    // True when the file was closed after writing, or moved in, since the
    // last call; waits up to `ms` for it.
    bool Closed(int ms);

private:
    int fd_ = -1;
    std::string name_;
};

enum class ReadLease {
    Granted,      // nobody has the file open for writing
    Refused,      // a writer has it open, or it is not there (yet)
    Unavailable,  // the file system gives no leases
};
// A read lease on `path`, taken and given back at once.
ReadLease TryReadLease(const std::string& path);

// True once a plain, non-empty file at `path` is complete: a writer closed
// it and a read lease is granted, so no writer holds it open any more.
// Without a watch, or where leases are not to be had, as WaitForSettledFile.
// False when `deadline` passes first or `keepWaiting` says no.
bool WaitForCompleteFile(const std::string& path, CloseWatch* watch, int settleMs, const QDeadlineTimer& deadline,
                         const std::function<bool()>& keepWaiting);

}  // namespace sheet
