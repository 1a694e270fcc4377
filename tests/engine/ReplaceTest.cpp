// In-place repairs of plain and compound documents, each through the one
// file replacement: the document keeps its owner, group, mode, ACL and
// extended attributes, or the repair refuses with its box; nothing is left
// in its folder and nothing of the user's is removed, whether the run
// succeeds, is refused, fails on a full disk or a file-size limit, meets
// another program that changed the document since it was read, or is
// killed at any system call of its commit, with anonymous temporaries and
// with the named ones of file systems that have none.
//
// Each case runs in a process of its own (so that it may take another
// user, a file-size limit, a mount namespace with a small tmpfs, or be
// killed), and that process reports what it saw.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Check.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/Format.h"
#include "engine/Messages.h"
#include "engine/Repair.h"
#include "platform/storage/ReplaceFile.h"
#include "tests/support/Access.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/Recording.h"
#include "tests/support/RepairDocs.h"

using storage::ReplaceStep;
using testsupport::Bytes;
using testsupport::DocBuilder;
using testsupport::InChild;
using testsupport::Nobody;
using testsupport::NoGroup;
using testsupport::ReadFileBytes;
using testsupport::ScopedTempDir;
using testsupport::WriteFileBytes;

namespace {

// The small damaged document with a body long enough to give the copy some length.
std::vector<uint8_t> Damaged() {
    DocBuilder b = testsupport::SmallDamagedDocument();
    for (int i = 0; i < 200; ++i) b.body.Text("World, and more words to give the copy some length. ");
    return b.Build();
}

std::vector<uint8_t> AsCompound(const std::vector<uint8_t>& main) {
    ScopedTempDir d;
    testsupport::WriteCompound(d.File("c.qwd"), main);
    return ReadFileBytes(d.File("c.qwd"));
}

// Kills the run at one step of its commit, or leaves it alone; lets
// another program change the document at a step, or (at none) once it was
// read, before the run; and takes the file system's part of one without
// anonymous temporaries.
struct Faults final : storage::ReplaceFaults {
    std::optional<ReplaceStep> killAt;
    bool named = false;
    std::function<void()> change;
    std::optional<ReplaceStep> changeAt;
    int Before(ReplaceStep step) override {
        if (killAt == step) raise(SIGKILL);
        if (change && changeAt == step) std::exchange(change, nullptr)();
        return 0;
    }
    bool NoAnonymousTemporary() override { return named; }
};

// The repair as the Repair page runs it when the user has agreed to replace
// the document; its boxes and log lines, one a line, to `out`.
void RepairInPlace(const std::string& path, Faults* faults, int out) {
    testsupport::ScopedContext ctx;
    std::string report;
    engine::FileHeader h;
    int ro = 0, verdict = 0;
    if (engine::DocFile* f = engine::OpenDocument(path, &h, &ro, &verdict)) {
        engine::CheckDocument(f, engine::SilentTarget());
        if (faults && faults->change && !faults->changeAt) std::exchange(faults->change, nullptr)();
        engine::RepairJob job;
        job.repairCorruption = job.removeUndo = job.removeUnusedStyles = true;
        job.prompts = false;
        job.outputName = job.repairedFileName = path;
        job.outputReplacesInput = true;
        job.log = &ctx.logList;
        job.replaceFaults = faults;
        engine::RepairDocument(job);
        engine::CloseDocument(f);
        for (const auto& b : ctx.messages.boxes) report += "box\t" + b.caption + "|" + b.text + "\n";
        for (const auto& l : ctx.logList.lines) report += "log\t" + l.text + "\n";
    } else {
        report += "box\tnot opened\n";
    }
    (void)!write(out, report.data(), report.size());
}

std::vector<std::string> Lines(const std::string& text, const std::string& key) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size() + 1, key + "\t") == 0) out.push_back(line.substr(key.size() + 1));
    return out;
}

// Every entry below `folder`, with its subfolder.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        out.push_back(std::filesystem::relative(it->path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

size_t RecordCount() {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(storage::ReplaceRecordFolder(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// What the user sees of a file besides its bytes.
std::string Keeping(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "missing";
    std::string out = engine::Format("%u:%u %o", st.st_uid, st.st_gid, st.st_mode & 07777);
    char names[4096];
    const ssize_t n = listxattr(path.c_str(), names, sizeof names);
    std::vector<std::string> sorted;
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) sorted.push_back(names + at);
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& name : sorted) {
        char value[1024];
        const ssize_t v = getxattr(path.c_str(), name.c_str(), value, sizeof value);
        out += " " + name + "=";
        for (ssize_t i = 0; i < v; ++i) out += engine::Format("%02x", static_cast<uint8_t>(value[i]));
    }
    return out;
}

bool Set(const std::string& path, const char* name, const std::string& value) {
    return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

struct Row {
    const char* what = "";
    // Lays out the folder; gives the path the repair is run on.
    std::function<std::string(const std::string& folder, const std::vector<uint8_t>& doc)> setup{};
    bool repaired = true;  // else the document stays as it was
    // The box, with %s for the path run on; none when empty.
    std::string box{};
    std::string cause{};     // a log line that must be there
    bool asUser = false;     // run as nobody:nogroup
    rlim_t sizeLimit = 0;    // RLIMIT_FSIZE
    bool smallDisk = false;  // a full tmpfs as the folder
    bool locked = false;     // another writer holds the document
    std::optional<ReplaceStep> killAt{};
    // Another program, taking no lock, changes the document at a step, or
    // (at none) after it was read and before the run; what it left stays.
    std::optional<testsupport::OtherChange> other{};
    std::optional<ReplaceStep> otherAt{};
};

std::string Plain(const std::string& folder, const std::vector<uint8_t>& doc) {
    const std::string path = folder + "/doc.qwd";
    WriteFileBytes(path, doc);
    return path;
}

// The document as its user left it in a folder whose default ACL admits a
// stranger: `mode`, and the ACL `acl` or none.
std::string UnderStrangersDefault(const std::string& folder, const std::vector<uint8_t>& doc, mode_t mode,
                                  const std::string& acl) {
    if (!testsupport::GiveStrangersTheFolder(folder)) return "";
    const std::string path = Plain(folder, doc);
    return testsupport::SetAccess(path, mode, acl) ? path : "";
}

// The case's whole run, in its own process: setup, the repair in a child,
// and what became of the folder and the document, reported as lines.
std::string RunCase(const Row& row, bool named, const std::vector<uint8_t>& original,
                    const std::vector<uint8_t>& repaired, const std::string& folder) {
    // Records of named temporaries go to a folder of the case's own.
    ScopedTempDir state;
    return InChild([&](int report) {
        setenv("XDG_STATE_HOME", state.path().c_str(), 1);
        std::string facts;
        auto fact = [&](const std::string& key, const std::string& value) { facts += key + "\t" + value + "\n"; };
        auto done = [&] {
            (void)!write(report, facts.data(), facts.size());
            _exit(0);
        };
        if (row.smallDisk) {
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
                fact("skipped", std::string("cannot mount a small tmpfs here: ") + std::strerror(errno));
                done();
            }
        }
        const std::string path = row.setup(folder, original);
        if (row.smallDisk) {
            // Fill what is left, so that only the copy finds no room.
            const int fill = open((folder + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
            const std::vector<char> block(4096, 'f');
            while (write(fill, block.data(), block.size()) > 0) {
            }
            close(fill);
        }
        char real[PATH_MAX];
        const std::string file = realpath(path.c_str(), real) ? real : path;
        const std::vector<std::string> before = Listing(folder);
        const std::string keepingBefore = Keeping(file);
        int lock = -1;
        if (row.locked) {
            lock = open(file.c_str(), O_RDONLY);
            flock(lock, LOCK_EX);
        }
        Faults faults;
        faults.named = named;
        faults.killAt = row.killAt;
        if (row.other) {
            faults.changeAt = row.otherAt;
            faults.change = [&] { testsupport::ChangeAsAnotherProgram(file, *row.other); };
        }
        int status = 0;
        const std::string out = InChild(
            [&](int fd) {
                if (row.asUser && (setgid(NoGroup()) != 0 || setuid(Nobody()) != 0)) _exit(3);
                if (row.sizeLimit) {
                    storage::CatchFileSizeSignal();
                    const rlimit limit{row.sizeLimit, row.sizeLimit};
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                RepairInPlace(path, &faults, fd);
            },
            &status);
        if (lock >= 0) close(lock);
        fact("killed", WIFSIGNALED(status) ? "yes" : "no");
        for (const std::string& b : Lines(out, "box")) fact("box", b);
        for (const std::string& l : Lines(out, "log")) fact("log", l);
        const std::vector<uint8_t> now = ReadFileBytes(file);
        const char* doc = now == original                            ? "original"
                          : now == repaired                          ? "repaired"
                          : now == testsupport::TheirBytes(original) ? "theirs"
                                                                     : "other";
        fact("doc", doc);
        fact("keeping", Keeping(file) == keepingBefore ? "same" : keepingBefore + " -> " + Keeping(file));
        const std::vector<std::string> after = Listing(folder);
        for (const std::string& n : after)
            if (std::find(before.begin(), before.end(), n) == before.end()) fact("added", n);
        for (const std::string& n : before)
            if (std::find(after.begin(), after.end(), n) == after.end()) fact("removed", n);
        // The next run in the folder clears what a killed one left.
        if (lock < 0 && row.killAt) {
            Faults plain;
            plain.named = named;
            InChild([&](int fd) { RepairInPlace(path, &plain, fd); });
            fact("after next run", Listing(folder) == before ? "as before" : "changed");
            fact("records after next run", std::to_string(RecordCount()));
        }
        done();
    });
}

// The bytes of an uninterrupted in-place repair.
std::vector<uint8_t> RepairedCopy(const std::vector<uint8_t>& doc) {
    ScopedTempDir d;
    const std::string path = Plain(d.path(), doc);
    InChild([&](int fd) { RepairInPlace(path, nullptr, fd); });
    return ReadFileBytes(path);
}

TEST(ReplaceInPlace, EveryCaseKeepsTheDocumentAsTheUserHadItAndLeavesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "owners and other users need root";
    const uid_t nobody = Nobody();
    const gid_t nogroup = NoGroup();
    const std::string cannotKeep = engine::Text(engine::Msg::CannotKeepRepaired);
    const std::string busy = engine::Text(engine::Msg::BeingChanged);
    const std::string writeError = "Error|" + std::string(engine::Text(engine::Msg::ErrorWritingFile)) + "%s";
    const std::string readOnly = "Error|%s" + std::string(engine::Text(engine::Msg::ReadOnlyNotModified));

    std::vector<Row> rows = {
        {.what = "another owner, 0640, repaired by root",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 (void)!chown(p.c_str(), nobody, nogroup);
                 chmod(p.c_str(), 0640);
                 return p;
             }},
        {.what = "set-group-id and another owner",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 (void)!chown(p.c_str(), nobody, nogroup);
                 chmod(p.c_str(), 02750);
                 return p;
             }},
        {.what = "extended attributes",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 Set(p, "user.note", "kept");
                 Set(p, "trusted.mark", "root's");
                 return p;
             }},
        {.what = "an ACL",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 Set(p, testsupport::kAccessAcl, testsupport::NobodyMayRead());
                 return p;
             }},
        // A folder whose default ACL gives a stranger everything gives the
        // copy made in it the same, unless the copy takes the document's own.
        {.what = "no ACL, 0600, in a folder whose default ACL admits a stranger",
         .setup = [&](const std::string& f, const auto& d) { return UnderStrangersDefault(f, d, 0600, ""); }},
        {.what = "no ACL, 0660, in a folder whose default ACL admits a stranger",
         .setup = [&](const std::string& f, const auto& d) { return UnderStrangersDefault(f, d, 0660, ""); }},
        {.what = "an ACL of its own, in a folder whose default ACL admits a stranger",
         .setup = [&](const std::string& f,
                      const auto& d) { return UnderStrangersDefault(f, d, 0640, testsupport::NobodyMayRead()); }},
        {.what = "a second name",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 (void)!link(p.c_str(), (f + "/other.qwd").c_str());
                 return p;
             },
         .repaired = false,
         .box = "Error|" + cannotKeep},
        {.what = "a link to it in another folder",
         .setup =
             [&](const std::string& f, const auto& d) {
                 mkdir((f + "/real").c_str(), 0755);
                 Plain(f + "/real", d);
                 (void)!symlink("real/doc.qwd", (f + "/doc.qwd").c_str());
                 return f + "/doc.qwd";
             }},
        {.what = "files the user named like temporaries beside it",
         .setup =
             [&](const std::string& f, const auto& d) {
                 for (const char* n :
                      {"qw_abcdefghijkl.tmp", ".qw_abcdefghijkl.tmp", ".doc.qwd.AbC123", ".qw_zzzz.tmp"})
                     WriteFileBytes(f + "/" + n, Bytes("the user's"));
                 const std::string theirs = f + "/.qw_000000000000.tmp";
                 WriteFileBytes(theirs, Bytes("mode 000, another owner"));
                 (void)!chown(theirs.c_str(), nobody, nogroup);
                 chmod(theirs.c_str(), 0);
                 return Plain(f, d);
             }},
        {.what = "a read-only file",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 chmod(p.c_str(), 0444);
                 return p;
             },
         .repaired = false,
         .box = readOnly},
        {.what = "a read-only file in a folder anyone may write, as its owner",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 (void)!chown(p.c_str(), nobody, nogroup);
                 chmod(p.c_str(), 0444);
                 chmod(f.c_str(), 0777);
                 return p;
             },
         .repaired = false,
         .box = readOnly,
         .asUser = true},
        {.what = "a read-only folder, as its owner",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 (void)!chown(p.c_str(), nobody, nogroup);
                 (void)!chown(f.c_str(), nobody, nogroup);
                 chmod(f.c_str(), 0555);
                 return p;
             },
         .repaired = false,
         .box = readOnly,
         .asUser = true},
        {.what = "another owner's file, repaired by a user",
         .setup =
             [&](const std::string& f, const auto& d) {
                 const std::string p = Plain(f, d);
                 chmod(p.c_str(), 0666);
                 chmod(f.c_str(), 0777);
                 return p;
             },
         .repaired = false,
         .box = "Error|" + cannotKeep,
         .asUser = true},
        {.what = "a file-size limit",
         .setup = Plain,
         .repaired = false,
         .box = writeError,
         .cause = std::strerror(EFBIG),
         .sizeLimit = 64},
        {.what = "a full disk",
         .setup = Plain,
         .repaired = false,
         .box = writeError,
         .cause = std::strerror(ENOSPC),
         .smallDisk = true},
        {.what = "another writer", .setup = Plain, .repaired = false, .box = "Error|" + busy, .locked = true},
    };
    // Another program that takes no lock: before the run, once the copy is
    // on its way to the disk, and just before the rename.
    using testsupport::OtherChange;
    for (const auto& [change, at] : {std::pair{OtherChange::RenamesAnotherOver, std::optional<ReplaceStep>{}},
                                     std::pair{OtherChange::WritesInPlace, std::optional<ReplaceStep>{}},
                                     std::pair{OtherChange::WritesInPlace, std::optional{ReplaceStep::Sync}},
                                     std::pair{OtherChange::WritesKeepingItsDate, std::optional{ReplaceStep::Rename}},
                                     std::pair{OtherChange::RenamesAnotherOver, std::optional{ReplaceStep::Rename}}}) {
        Row other{.what = testsupport::Name(change), .setup = Plain, .repaired = false, .box = "Error|" + busy};
        other.other = change;
        other.otherAt = at;
        rows.push_back(other);
    }
    for (int s = 0; s < static_cast<int>(ReplaceStep::Count); ++s) {
        Row kill{.what = "killed", .setup = Plain};
        kill.killAt = static_cast<ReplaceStep>(s);
        rows.push_back(kill);
    }

    for (bool compound : {false, true}) {
        const std::vector<uint8_t> original = compound ? AsCompound(Damaged()) : Damaged();
        const std::vector<uint8_t> repaired = RepairedCopy(original);
        ASSERT_NE(repaired, original);
        for (bool named : {false, true}) {
            for (const Row& row : rows) {
                std::string when = row.killAt ? std::string(" at ") + StepName(*row.killAt) : "";
                if (row.other) when = row.otherAt ? std::string(" at ") + StepName(*row.otherAt) : " before the run";
                const std::string what = std::string(row.what) + when + (compound ? ", compound" : ", plain") +
                                         (named ? ", named temporary" : ", anonymous temporary");
                SCOPED_TRACE(what);
                ScopedTempDir dir;
                const std::string facts = RunCase(row, named, original, repaired, dir.path());
                if (!Lines(facts, "skipped").empty()) {
                    std::printf("%s: skipped, %s; the file-size limit row covers the write error\n", what.c_str(),
                                Lines(facts, "skipped")[0].c_str());
                    continue;
                }
                // A kill lands only where the run makes that call: the
                // named temporary is never linked.
                const bool reached = row.killAt && !(named && *row.killAt == ReplaceStep::Link);
                EXPECT_EQ(Lines(facts, "killed"), std::vector<std::string>{reached ? "yes" : "no"});
                const bool replaced = reached ? *row.killAt == ReplaceStep::SyncFolder : row.repaired;
                const char* doc = row.other ? "theirs" : replaced ? "repaired" : "original";
                EXPECT_EQ(Lines(facts, "doc"), std::vector<std::string>{doc});
                EXPECT_EQ(Lines(facts, "keeping"), std::vector<std::string>{"same"});
                EXPECT_EQ(Lines(facts, "removed"), std::vector<std::string>{});
                // Only a kill between naming the temporary and the rename
                // leaves that one name.
                const ReplaceStep at = row.killAt.value_or(ReplaceStep::Count);
                const bool namedFile = named && at >= ReplaceStep::Owner && at <= ReplaceStep::Rename;
                const bool leftover = reached && (namedFile || at == ReplaceStep::Rename);
                const std::vector<std::string> added = Lines(facts, "added");
                if (leftover) {
                    ASSERT_EQ(added.size(), 1u);
                    EXPECT_EQ(added[0].rfind(".qw_", 0), 0u) << added[0];
                } else {
                    EXPECT_EQ(added, std::vector<std::string>{});
                }
                if (row.killAt) {
                    EXPECT_EQ(Lines(facts, "after next run"), std::vector<std::string>{"as before"});
                    EXPECT_EQ(Lines(facts, "records after next run"), std::vector<std::string>{"0"});
                }
                const std::string path = dir.path() + "/doc.qwd";
                const std::vector<std::string> boxes = Lines(facts, "box");
                if (row.box.empty()) {
                    EXPECT_EQ(boxes, std::vector<std::string>{});
                } else {
                    ASSERT_EQ(boxes.size(), 1u);
                    const size_t at = row.box.find("%s");
                    EXPECT_EQ(boxes[0], row.box.substr(0, at) + path + row.box.substr(at + 2));
                }
                if (!row.cause.empty()) {
                    const auto log = Lines(facts, "log");
                    EXPECT_NE(std::find(log.begin(), log.end(), row.cause), log.end()) << row.cause;
                }
            }
        }
    }
}

}  // namespace
