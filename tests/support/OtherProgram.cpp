/*
 * Imitates a program that changes a file without locking. It first waits until the coarse realtime
 * clock is past the file's last status change, then flips up to four middle bytes, either in place
 * (optionally putting the modification time back) or in a sibling file renamed over it.
 * ChangeAtStep runs its stored change once, before the chosen replacement step.
 */
#include "tests/support/OtherProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/CompoundBuilder.h"

namespace testsupport {

namespace {

bool Earlier(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Until the clock that stamps file changes is past the file's last change.
void AfterLastChange(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return;
    // Polls each millisecond until the clock is strictly later than st_ctim, so the change gets a
    // later stamp; a failing clock ends the wait.
    for (timespec now{}; clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && !Earlier(st.st_ctim, now);) {
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

// Up to four of the middle bytes turned over.
std::vector<uint8_t> TheirBytes(std::vector<uint8_t> was) {
    // For 10 bytes this flips bytes 5 to 8; for 2 bytes only byte 1.
    for (size_t i = was.size() / 2; i < was.size() && i < was.size() / 2 + 4; ++i) was[i] ^= 0xFF;
    return was;
}

const char* Name(OtherChange change) {
    switch (change) {
        case OtherChange::WritesInPlace: return "writes in place";
        case OtherChange::WritesKeepingItsDate: return "writes in place keeping its date";
        case OtherChange::RenamesAnotherOver: return "renames another file over";
    }
    return "";
}

std::vector<uint8_t> ChangeAsAnotherProgram(const std::string& path, OtherChange change) {
    AfterLastChange(path);
    const std::vector<uint8_t> was = ReadFileBytes(path);
    const std::vector<uint8_t> theirs = TheirBytes(was);
    struct stat st {};
    stat(path.c_str(), &st);
    if (change == OtherChange::RenamesAnotherOver) {
        const std::string other = path + ".theirs";
        WriteFileBytes(other, theirs);
        chmod(other.c_str(), st.st_mode & 07777);
        rename(other.c_str(), path.c_str());
        return ReadFileBytes(path);
    }
    const size_t at = was.size() / 2;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return was;
    (void)!pwrite(fd, theirs.data() + at, std::min<size_t>(4, theirs.size() - at), static_cast<off_t>(at));
    if (change == OtherChange::WritesKeepingItsDate) {
        // UTIME_OMIT leaves the access time alone while the saved mtime returns, so only the
        // content and ctime show the write.
        const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        futimens(fd, times);
    }
    close(fd);
    return ReadFileBytes(path);
}

int ChangeAtStep::Before(storage::ReplaceStep step) {
    if (step == at && change) {
        // The change is moved out and cleared before it runs, so it fires once even if it reenters
        // Before.
        std::function<void()> once = std::move(change);
        change = nullptr;
        once();
    }
    return 0;
}

}  // namespace testsupport
