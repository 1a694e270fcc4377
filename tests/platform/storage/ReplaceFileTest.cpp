// The file replacement's own promises, beside the repairs' table
// (tests/engine/ReplaceTest.cpp): what a writer or a commit that fails
// leaves, a target that changed under it at any moment of the run, and
// which named temporaries a later run removes: only those a record proves
// its own and no live run holds.

#include "platform/storage/ReplaceFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Access.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/OtherProgram.h"

using storage::ReplaceFailure;
using storage::ReplaceFile;
using storage::ReplaceOptions;
using storage::ReplaceStatus;
using storage::ReplaceStep;
using storage::Replacement;
using testsupport::Bytes;
using testsupport::ReadFileBytes;
using testsupport::ScopedTempDir;
using testsupport::WriteFileBytes;

namespace {

bool WriteText(int fd, const char* text) {
    const size_t n = std::strlen(text);
    return write(fd, text, n) == static_cast<ssize_t>(n);
}

struct Named final : storage::ReplaceFaults {
    std::optional<ReplaceStep> killAt;
    int Before(ReplaceStep step) override {
        if (killAt == step) raise(SIGKILL);
        return 0;
    }
    bool NoAnonymousTemporary() override { return true; }
};

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_STATE_HOME", state.path().c_str(), 1);
        ASSERT_TRUE(WriteFileBytes(file, Bytes("old")));
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    // A replacement with a named temporary killed before its rename: the
    // name it leaves.
    std::string KilledBeforeRename() {
        const pid_t pid = fork();
        if (pid == 0) {
            Named faults;
            faults.killAt = ReplaceStep::Rename;
            ReplaceOptions o;
            o.faults = &faults;
            ReplaceFile(file, [](int fd) { return WriteText(fd, "new"); }, o);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        for (const std::string& n : dir.Entries())
            if (n != "doc.qwd") return n;
        return "";
    }

    ScopedTempDir dir, state;
    std::string file = dir.File("doc.qwd");
};

TEST_F(ReplaceFileTest, AFailedWriterOrCommitLeavesTheTargetAndNothingElse) {
    errno = 0;
    ReplaceStatus s = ReplaceFile(file, [](int) {
        errno = ENOSPC;
        return false;
    });
    EXPECT_EQ(s.failure, ReplaceFailure::Io);
    EXPECT_EQ(s.error, ENOSPC);

    struct FailAt final : storage::ReplaceFaults {
        ReplaceStep step;
        explicit FailAt(ReplaceStep s) : step(s) {}
        int Before(ReplaceStep s) override { return s == step ? EIO : 0; }
    };
    for (ReplaceStep step : {ReplaceStep::Owner, ReplaceStep::Mode, ReplaceStep::Attributes, ReplaceStep::Sync,
                             ReplaceStep::Link, ReplaceStep::Rename}) {
        SCOPED_TRACE(storage::StepName(step));
        FailAt faults(step);
        ReplaceOptions o;
        o.faults = &faults;
        s = ReplaceFile(file, [](int fd) { return WriteText(fd, "new"); }, o);
        EXPECT_EQ(s.failure, ReplaceFailure::Io);
        EXPECT_EQ(s.error, EIO);
        EXPECT_EQ(ReadFileBytes(file), Bytes("old"));
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"doc.qwd"});
    }
    EXPECT_TRUE(ReplaceFile(file, [](int fd) { return WriteText(fd, "new"); }).Ok());
    EXPECT_EQ(ReadFileBytes(file), Bytes("new"));
}

// The lock keeps cooperating writers out; one that renames another file
// over the target meanwhile is found before the rename.
TEST_F(ReplaceFileTest, ATargetThatIsNoLongerTheFileItWasIsNotReplaced) {
    ReplaceStatus s;
    std::unique_ptr<Replacement> r = Replacement::Begin(file, {}, &s);
    ASSERT_TRUE(r);
    ReplaceStatus second;
    EXPECT_FALSE(Replacement::Begin(file, {}, &second));
    EXPECT_EQ(second.failure, ReplaceFailure::Busy);

    ASSERT_TRUE(WriteText(r->Fd(), "ours"));
    const std::string theirs = dir.File("theirs");
    ASSERT_TRUE(WriteFileBytes(theirs, Bytes("theirs")));
    ASSERT_EQ(rename(theirs.c_str(), file.c_str()), 0);
    EXPECT_EQ(r->Commit().failure, ReplaceFailure::Busy);
    EXPECT_EQ(ReadFileBytes(file), Bytes("theirs"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"doc.qwd"});

    // The file as it was opened: its size and modification time.
    int fd = open(file.c_str(), O_RDONLY);
    ReplaceOptions o;
    o.expect = storage::FileStamp::Of(fd);
    close(fd);
    ASSERT_TRUE(WriteFileBytes(file, Bytes("theirs, changed")));
    s = ReplaceFile(file, [](int w) { return WriteText(w, "ours"); }, o);
    EXPECT_EQ(s.failure, ReplaceFailure::Busy);
    EXPECT_EQ(ReadFileBytes(file), Bytes("theirs, changed"));
}

// Another program that takes no lock, at each moment of a replacement that
// expects the file as it was read: before the lock is taken, after the copy
// is synced, after it is linked, just before the rename. What it wrote or
// put there stays; nothing of the replacement is left.
TEST_F(ReplaceFileTest, AFileAnotherProgramChangedSinceItWasReadIsNotReplaced) {
    using testsupport::OtherChange;
    for (bool named : {false, true}) {
        for (ReplaceStep at : {ReplaceStep::Lock, ReplaceStep::Sync, ReplaceStep::Link, ReplaceStep::Rename}) {
            // A named temporary is renamed, never linked.
            if (named && at == ReplaceStep::Link) continue;
            for (OtherChange change :
                 {OtherChange::WritesInPlace, OtherChange::WritesKeepingItsDate, OtherChange::RenamesAnotherOver}) {
                SCOPED_TRACE(std::string(testsupport::Name(change)) + " at " + storage::StepName(at) +
                             (named ? ", named temporary" : ", anonymous temporary"));
                ASSERT_TRUE(WriteFileBytes(file, Bytes("the document as it was read")));
                const int fd = open(file.c_str(), O_RDONLY);
                ReplaceOptions o;
                o.expect = storage::FileStamp::Of(fd);
                close(fd);
                std::vector<uint8_t> theirs;
                testsupport::ChangeAtStep faults;
                faults.at = at;
                faults.named = named;
                faults.change = [&] { theirs = testsupport::ChangeAsAnotherProgram(file, change); };
                o.faults = &faults;
                const ReplaceStatus s = ReplaceFile(file, [](int w) { return WriteText(w, "ours"); }, o);
                ASSERT_FALSE(theirs.empty());
                EXPECT_EQ(s.failure, ReplaceFailure::Busy);
                EXPECT_EQ(ReadFileBytes(file), theirs);
                EXPECT_EQ(dir.Entries(), std::vector<std::string>{"doc.qwd"});
            }
        }
    }
    // Unchanged since it was read: replaced.
    const int fd = open(file.c_str(), O_RDONLY);
    ReplaceOptions o;
    o.expect = storage::FileStamp::Of(fd);
    close(fd);
    EXPECT_TRUE(ReplaceFile(file, [](int w) { return WriteText(w, "ours"); }, o).Ok());
    EXPECT_EQ(ReadFileBytes(file), Bytes("ours"));
}

TEST_F(ReplaceFileTest, ANewFileGetsTheModeOfANewFileAndNeverTakesAnotherName) {
    const mode_t mask = umask(022);
    const std::string fresh = dir.File("new.qwd");
    EXPECT_TRUE(ReplaceFile(fresh, [](int fd) { return WriteText(fd, "new"); }).Ok());
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    umask(mask);

    const std::string racy = dir.File("racy.qwd");
    ReplaceOptions o;
    o.mustBeNew = true;
    ReplaceStatus s;
    std::unique_ptr<Replacement> r = Replacement::Begin(racy, o, &s);
    ASSERT_TRUE(r);
    ASSERT_TRUE(WriteFileBytes(racy, Bytes("theirs")));
    s = r->Commit();
    EXPECT_EQ(s.failure, ReplaceFailure::Io);
    EXPECT_EQ(s.error, EEXIST);
    EXPECT_EQ(ReadFileBytes(racy), Bytes("theirs"));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"doc.qwd", "new.qwd", "racy.qwd"}));
}

// A folder's default ACL gives every file made in it an ACL; the copy made
// there has the target's all the same: none when the target has none, its
// own when it has one, and the target's mode, with the anonymous temporary
// and with the named one.
TEST_F(ReplaceFileTest, TheCopyHasTheTargetsAclWhateverTheFolderGivesNewFiles) {
    struct Case {
        const char* what;
        bool strangersDefault;  // the folder's default ACL admits nobody
        mode_t mode;
        std::string acl;  // the target's own; none when empty
    };
    const Case cases[] = {
        {"no ACL, 0600, under a default ACL", true, 0600, ""},
        {"no ACL, 0660, under a default ACL", true, 0660, ""},
        {"its own ACL, under a default ACL", true, 0640, testsupport::NobodyMayRead()},
        {"no ACL and no default ACL", false, 0640, ""},
        {"its own ACL and no default ACL", false, 0640, testsupport::NobodyMayRead()},
    };
    for (bool named : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named temporary" : ", anonymous temporary"));
            ScopedTempDir folder;
            if (c.strangersDefault && !testsupport::GiveStrangersTheFolder(folder.path()))
                GTEST_SKIP() << "this file system keeps no ACLs: " << std::strerror(errno);
            const std::string target = folder.File("doc.qwd");
            ASSERT_TRUE(WriteFileBytes(target, Bytes("old")));
            ASSERT_TRUE(testsupport::SetAccess(target, c.mode, c.acl)) << std::strerror(errno);
            struct stat before {}, after {};
            ASSERT_EQ(stat(target.c_str(), &before), 0);
            ASSERT_EQ(testsupport::AccessAclOf(target), c.acl);

            Named faults;
            ReplaceOptions o;
            if (named) o.faults = &faults;
            ASSERT_TRUE(ReplaceFile(target, [](int fd) { return WriteText(fd, "new"); }, o).Ok());
            EXPECT_EQ(ReadFileBytes(target), Bytes("new"));
            EXPECT_EQ(testsupport::AccessAclOf(target), c.acl);
            ASSERT_EQ(stat(target.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"doc.qwd"});
        }
    }
}

// What a killed run named stays until a later run proves it its own: gone
// then; a file that took its name since is someone else's and stays.
TEST_F(ReplaceFileTest, OnlyARecordedLeftoverOfItsOwnIsRemoved) {
    const std::string left = KilledBeforeRename();
    ASSERT_EQ(left.rfind(".qw_", 0), 0u) << left;
    EXPECT_EQ(ReadFileBytes(file), Bytes("old"));
    EXPECT_TRUE(ReplaceFile(file, [](int fd) { return WriteText(fd, "new"); }).Ok());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"doc.qwd"});
    EXPECT_EQ(ReadFileBytes(file), Bytes("new"));

    const std::string again = KilledBeforeRename();
    ASSERT_FALSE(again.empty());
    ASSERT_EQ(unlink(dir.File(again).c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(dir.File(again), Bytes("the user's")));
    EXPECT_TRUE(ReplaceFile(file, [](int fd) { return WriteText(fd, "newer"); }).Ok());
    EXPECT_EQ(ReadFileBytes(dir.File(again)), Bytes("the user's"));
    // Its record went with the run that found it no longer ours.
    EXPECT_TRUE(ReplaceFile(file, [](int fd) { return WriteText(fd, "newest"); }).Ok());
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{again, "doc.qwd"}));
}

// A live run's named temporary is never another run's to remove, though
// the other run works in the same folder.
TEST_F(ReplaceFileTest, ALiveRunsTemporaryStaysWhileItWrites) {
    const std::string other = dir.File("other.qwd");
    ASSERT_TRUE(WriteFileBytes(other, Bytes("other")));
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        Named faults;
        ReplaceOptions o;
        o.faults = &faults;
        ReplaceStatus s;
        std::unique_ptr<Replacement> r = Replacement::Begin(file, o, &s);
        char c = 0;
        (void)!write(ready[1], "x", 1);
        (void)!read(go[0], &c, 1);
        _exit(r && WriteText(r->Fd(), "new") && r->Commit().Ok() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(dir.Entries().size(), 3u);  // its named temporary
    EXPECT_TRUE(ReplaceFile(other, [](int fd) { return WriteText(fd, "replaced"); }).Ok());
    EXPECT_EQ(dir.Entries().size(), 3u);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(file), Bytes("new"));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"doc.qwd", "other.qwd"}));
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

}  // namespace
