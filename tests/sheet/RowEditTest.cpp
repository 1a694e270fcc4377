// Row edits: over every kind of dump row the pages show, the bytes land
// where the row says and nowhere else; refusals and failures leave the file
// byte-identical.
#include "sheet/RowEdit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QSignalSpy>
#include <functional>
#include <optional>

#include "engine/Check.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/DumpRow.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/Messages.h"
#include "engine/Repair.h"
#include "engine/TextOps.h"
#include "sheet/HexRowEdit.h"
#include "tests/sheet/PageRig.h"
#include "tests/support/Access.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/OtherProgram.h"

namespace inspector::testing {

namespace {

using testsupport::RecordingList;
using testsupport::ScopedContext;
using testsupport::ScopedTempDir;

// Types E0, E1, ... over the row's pairs, as a user would in the hex field.
class ScriptedEditor : public RowEditor {
public:
    std::optional<std::string> Edit(const std::string& row) override {
        ++runs;
        if (cancel) return std::nullopt;
        if (during) during();
        auto s = HexRowEditState::FromRow(row);
        if (!s) return std::nullopt;
        for (int k = 0; k < s->ByteCount(); ++k) {
            s->HexChar(3 * k, 'e');
            s->HexChar(3 * k + 1, static_cast<char>("0123456789ABCDEF"[k]));
        }
        return s->RowText();
    }
    bool cancel = false;
    std::function<void()> during;
    int runs = 0;
};

// The document's bytes as the engine sees them: the file, or the main
// stream of a compound file as it is on disk.
std::vector<uint8_t> OnDisk(const std::string& path, bool compound) {
    if (!compound) return testsupport::ReadFileBytes(path);
    auto root = storage::CompoundFile::Open(path, false);
    if (!root) return {};
    auto main = root->Child(storage::kRoot, u"Quillsuite_MAIN");
    if (!main) return {};
    return root->ReadStream(main->id, UINT64_MAX).value_or(std::vector<uint8_t>{});
}

struct OpenedDoc {
    ScopedTempDir dir;
    std::string path;
    bool compound;
    engine::DocFile* file = nullptr;
    engine::FileHeader header;

    // `prepare` goes over the file before it is opened.
    OpenedDoc(const testsupport::DocBuilder& b, bool compound,
              const std::function<void(const std::string& path)>& prepare = {})
        : compound(compound) {
        path = WriteDoc(dir, "rows.qwd", b, compound);
        if (prepare) prepare(path);
        Open();
    }
    // Opened as the file is now: what was done to it since, done before.
    void Open() {
        if (file) engine::CloseDocument(file);
        int readOnly = 0, verdict = 0;
        file = engine::OpenDocument(path, &header, &readOnly, &verdict);
        EXPECT_NE(file, nullptr) << verdict;
        testsupport::DropDefaultList();
    }
    ~OpenedDoc() {
        if (file) engine::CloseDocument(file);
    }
};

// Every code's detail in hex, one list after the other.
void CodeDetails(engine::DocFile* f, RecordingList& into) {
    RecordingList codes("list");
    engine::ListDocumentCodes(f, &codes, engine::kModeDecoded, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF);
    {
        const engine::DescribeIntoScope describing(&into);
        for (const auto& line : codes.lines) engine::DescribeCodeAt(f, &into, line.tag, engine::kModeHex, 0x7FFFFFFF);
    }
}

size_t RowWhere(const RecordingList& l, const std::function<bool(const RecordingList::Line&)>& pick) {
    for (size_t i = 0; i < l.lines.size(); ++i)
        if (l.lines[i].fileOffset >= 0 && pick(l.lines[i])) return i;
    return l.lines.size();
}

// Every code's detail in hex, and the first row of the dump of the
// document's function D4 1A.
size_t FunctionRow(engine::DocFile* f, RecordingList& details) {
    CodeDetails(f, details);
    return RowWhere(details, [](const auto& line) { return line.text.find(" D4 1A 1F 00") != std::string::npos; });
}

// That row edited as the editor gives it back.
RowEditOutcome EditFunctionRow(engine::DocFile* f) {
    RecordingList details("detail");
    const size_t row = FunctionRow(f, details);
    if (row >= details.lines.size()) return RowEditOutcome::NotARow;
    ScriptedEditor editor;
    return RowEditFile(f, false, details, row, editor);
}

}  // namespace

TEST(RowEdit, EachKindOfRowLandsWhereItLies) {
    struct Kind {
        const char* what;
        uint16_t indexOffset;
        // Fills the details and picks the row to edit.
        std::function<size_t(engine::DocFile*, RecordingList&)> row;
    };
    const Kind kinds[] = {
        {"a code's dump", 16, FunctionRow},
        {"a short last row", 16,
         [](engine::DocFile* f, RecordingList& l) {
             CodeDetails(f, l);
             return RowWhere(l, [](const auto& line) { return line.text.rfind("00010- 44", 0) == 0; });
         }},
        {"a later piece of a split text run", 16,
         [](engine::DocFile* f, RecordingList& l) {
             CodeDetails(f, l);
             size_t pieces = 0;
             return RowWhere(l, [&](const auto& line) { return line.text.rfind("00000- 78", 0) == 0 && ++pieces == 2; });
         }},
        {"the index entry, stored offset 0", 0,
         [](engine::DocFile* f, RecordingList& l) {
             engine::ShowPacketDetail(f, &l, 2, engine::kModeHex, nullptr);
             return RowWhere(l, [](const auto& line) { return line.fileOffset == 16 + 2 * 14; });
         }},
        {"the index entry, stored offset 16", 16,
         [](engine::DocFile* f, RecordingList& l) {
             engine::ShowPacketDetail(f, &l, 1, engine::kModeHex, nullptr);
             return RowWhere(l, [](const auto& line) { return line.fileOffset == 16 + 14; });
         }},
        {"packet data after child-list findings", 16,
         [](engine::DocFile* f, RecordingList& l) {
             engine::ShowPacketDetail(f, &l, 2, engine::kModeHex, nullptr);
             const int64_t data = engine::Ctx().doc.packets.at(2).entry.DataOffset();
             return RowWhere(l, [&](const auto& line) { return line.fileOffset == data + 16; });
         }},
        {"a text block", 16,
         [](engine::DocFile* f, RecordingList& l) {
             engine::ShowPacketDetail(f, &l, 3, engine::kModeDecoded, nullptr);
             return RowWhere(l, [](const auto& line) { return line.text.rfind("00010-", 0) == 0; });
         }},
    };
    for (bool compound : {false, true}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(k.what) + (compound ? ", compound" : ", plain"));
            ScopedContext ctx;
            OpenedDoc doc(DumpRowsDoc(k.indexOffset), compound);
            ASSERT_NE(doc.file, nullptr);
            RecordingList details("detail");
            const size_t row = k.row(doc.file, details);
            ASSERT_LT(row, details.lines.size());
            const auto r = DumpRowAt(details, row);
            ASSERT_TRUE(r.has_value());
            const std::vector<uint8_t> before = OnDisk(doc.path, compound);

            ScriptedEditor editor;
            std::string edited;
            EXPECT_EQ(RowEditFile(doc.file, false, details, row, editor, &edited), RowEditOutcome::Written);
            // On disk before the document closes.
            std::vector<uint8_t> expected = before;
            for (int i = 0; i < r->n; ++i) expected.at(static_cast<size_t>(r->fileOffset) + i) = 0xE0 + i;
            EXPECT_EQ(OnDisk(doc.path, compound), expected);
            EXPECT_EQ(edited.substr(0, 7), r->column);
            EXPECT_EQ(edited.size(), details.lines[row].text.size());
            EXPECT_TRUE(ctx.messages.boxes.empty());
        }
    }
}

// A row is whatever a dump writes, and nothing else: a line that only
// looks like one past its first characters is no row to write.
TEST(RowEdit, EveryDumpsRowsAreRowsAndOtherLinesAreNot) {
    const std::vector<uint8_t> bytes = {0x41, 0x00, 0x9C, 0x7F, 0x0D};
    // A graphics row past a MiB has its characters a column early: a blank
    // first would pass for the padding of a row a byte shorter.
    const std::vector<uint8_t> spaced = {0x20, 0x41, 0x42, 0x43, 0x44};
    struct Case {
        const char* what;
        std::string line;
        const char* column;  // nullptr: no row
    };
    const Case cases[] = {
        {"a document's dump", engine::DumpRow(0x20, bytes), "00020- "},
        {"a graphics dump", engine::DumpRow(0xAB0, bytes, engine::kGraphicsDump), "00AB0- "},
        // Its wider offset column: such rows were never edited.
        {"a dump past its first MiB", engine::DumpRow(0x100010, bytes), nullptr},
        {"a graphics dump past its first MiB", engine::DumpRow(0x100010, spaced, engine::kGraphicsDump), nullptr},
        {"an edited row", "00030- " + HexRowEditState::FromRow(engine::DumpRowText(bytes))->RowText(), "00030- "},
        {"a caption before a row's text", "Offset " + engine::DumpRowText(bytes), nullptr},
        {"a row cut short", engine::DumpRow(0x20, bytes).substr(0, 60), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingList details("detail");
        details.AppendAt(c.line, 0, 0x1000);
        const std::optional<DumpRow> r = DumpRowAt(details, 0);
        ASSERT_EQ(r.has_value(), c.column != nullptr);
        if (!r) continue;
        EXPECT_EQ(r->column, c.column);
        EXPECT_EQ(r->column + r->text, c.line);
        EXPECT_EQ(r->n, static_cast<int>(bytes.size()));
        EXPECT_EQ(r->fileOffset, 0x1000);
    }
}

TEST(RowEdit, RefusalsAndFailuresLeaveTheFileAsItWas) {
    struct FailingFile : engine::DocFileFaults {
        bool FailWrite(uint32_t, uint32_t) override { return write; }
        bool FailCommit() override { return commit; }
        bool write = false, commit = false;
    };
    enum class Way { ReadOnly, Mismatch, ChangedWhileOpen, Cancel, WriteFails, CommitFails, NotARow, Unplaced };
    struct Case {
        const char* what;
        Way way;
        bool compound;
        RowEditOutcome outcome;
        const char* box;  // start of the box's text; nullptr: none
        const char* caption = "Salvino";  // none of its own: the program's name
    };
    const Case cases[] = {
        {"read only", Way::ReadOnly, false, RowEditOutcome::ReadOnly, "File is Read Only"},
        {"the file changed since the listing", Way::Mismatch, false, RowEditOutcome::Mismatch,
         "The row no longer matches the file.  Nothing was written."},
        {"the file changed while the editor was open", Way::ChangedWhileOpen, false, RowEditOutcome::Mismatch,
         "The row no longer matches the file.  Nothing was written."},
        {"cancel", Way::Cancel, true, RowEditOutcome::Canceled, nullptr},
        {"the write fails", Way::WriteFails, false, RowEditOutcome::Failed, "The row could not be written to "},
        {"the write fails, compound", Way::WriteFails, true, RowEditOutcome::Failed,
         "The row could not be written to "},
        {"the commit fails", Way::CommitFails, true, RowEditOutcome::Failed, "The row could not be written to "},
        {"a caption line", Way::NotARow, false, RowEditOutcome::NotARow, nullptr},
        {"a dump row that does not say where it lies", Way::Unplaced, false, RowEditOutcome::Unplaced,
         "Cannot tell where this row lies in the file; nothing was written.", "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedContext ctx;
        OpenedDoc doc(DumpRowsDoc(), c.compound);
        ASSERT_NE(doc.file, nullptr);
        RecordingList details("detail");
        size_t row = FunctionRow(doc.file, details);
        ASSERT_LT(row, details.lines.size());
        if (c.way == Way::NotARow) row = 0;
        const int64_t at = details.lines[row].fileOffset;
        // The same row, with nothing to say where it lies.
        RecordingList unplaced("detail");
        unplaced.Append(details.lines[row].text, details.lines[row].tag);
        const RecordingList& rows = c.way == Way::Unplaced ? unplaced : details;
        const size_t edited = c.way == Way::Unplaced ? 0 : row;
        const std::vector<uint8_t> before = OnDisk(doc.path, c.compound);
        std::vector<uint8_t> changed = before;
        if (at >= 0) changed.at(static_cast<size_t>(at) + 3) ^= 0xFF;

        FailingFile faults;
        faults.write = c.way == Way::WriteFails;
        faults.commit = c.way == Way::CommitFails;
        doc.file->faults = &faults;
        ScriptedEditor editor;
        editor.cancel = c.way == Way::Cancel;
        if (c.way == Way::Mismatch || c.way == Way::ChangedWhileOpen) {
            // The same file, changed by someone else: written through its own descriptor.
            auto change = [&] {
                FILE* other = fopen(doc.path.c_str(), "r+b");
                ASSERT_NE(other, nullptr);
                fseek(other, static_cast<long>(at + 3), SEEK_SET);
                fputc(changed[static_cast<size_t>(at) + 3], other);
                fclose(other);
            };
            if (c.way == Way::Mismatch)
                change();
            else
                editor.during = change;
        }
        EXPECT_EQ(RowEditFile(doc.file, c.way == Way::ReadOnly, rows, edited, editor), c.outcome);
        const bool externallyChanged = c.way == Way::Mismatch || c.way == Way::ChangedWhileOpen;
        EXPECT_EQ(OnDisk(doc.path, c.compound), externallyChanged ? changed : before);
        if (c.box) {
            ASSERT_EQ(ctx.messages.boxes.size(), 1u);
            EXPECT_EQ(ctx.messages.boxes[0].text.rfind(c.box, 0), 0u) << ctx.messages.boxes[0].text;
            EXPECT_EQ(ctx.messages.boxes[0].caption, c.caption);
            if (c.outcome == RowEditOutcome::Failed) {
                EXPECT_NE(ctx.messages.boxes[0].text.find(doc.path), std::string::npos);
            }
        } else {
            EXPECT_TRUE(ctx.messages.boxes.empty());
        }
        EXPECT_EQ(editor.runs, c.way == Way::ReadOnly || c.way == Way::Mismatch || c.way == Way::NotARow ||
                                       c.way == Way::Unplaced
                                   ? 0
                                   : 1);
        // The image is as before too: what the engine reads there now.
        doc.file->faults = nullptr;
        if (at >= 0 && !externallyChanged) {
            std::vector<uint8_t> now(16);
            engine::SeekDocFile(doc.file, static_cast<int32_t>(at), 0);
            engine::ReadDocFile(doc.file, now.data(), 16);
            EXPECT_TRUE(std::equal(now.begin(), now.end(), before.begin() + at));
        }
    }
}

// Another writer, a file that changed or was replaced since it was opened,
// a compound document that another program changes while its whole copy is
// written, and one whose copy could not keep its other name: each is
// refused, with its box, and what the others wrote stays.
TEST(RowEdit, AnotherWriterOrAFileThatCannotBeKeptIsNeverWritten) {
    using testsupport::OtherChange;
    enum class Way { Locked, Touched, ReplacedSinceOpened, SecondName, OtherProgram };
    struct Case {
        const char* what;
        Way way;
        bool compound;
        engine::Msg box;
        engine::MsgIcon icon;
        // Another program's change, at a step of the copy's replacement or
        // (at none) before the edit.
        OtherChange other = OtherChange::WritesInPlace;
        std::optional<storage::ReplaceStep> at{};
    };
    const Case cases[] = {
        {"another writer holds it", Way::Locked, false, engine::Msg::BeingChanged, engine::MsgIcon::Error},
        {"another writer holds it, compound", Way::Locked, true, engine::Msg::BeingChanged, engine::MsgIcon::Error},
        {"changed since it was opened, compound", Way::Touched, true, engine::Msg::BeingChanged,
         engine::MsgIcon::Error},
        {"another file at its name", Way::ReplacedSinceOpened, false, engine::Msg::BeingChanged,
         engine::MsgIcon::Error},
        {"another file at its name, compound", Way::ReplacedSinceOpened, true, engine::Msg::BeingChanged,
         engine::MsgIcon::Error},
        {"a second name, compound", Way::SecondName, true, engine::Msg::CannotKeepChanged, engine::MsgIcon::Warning},
        {"written keeping its date since it was opened, compound", Way::OtherProgram, true, engine::Msg::BeingChanged,
         engine::MsgIcon::Error, OtherChange::WritesKeepingItsDate},
        {"written while the copy is synced, compound", Way::OtherProgram, true, engine::Msg::BeingChanged,
         engine::MsgIcon::Error, OtherChange::WritesInPlace, storage::ReplaceStep::Sync},
        {"written keeping its date just before the rename, compound", Way::OtherProgram, true,
         engine::Msg::BeingChanged, engine::MsgIcon::Error, OtherChange::WritesKeepingItsDate,
         storage::ReplaceStep::Rename},
        {"another file renamed over it just before the rename, compound", Way::OtherProgram, true,
         engine::Msg::BeingChanged, engine::MsgIcon::Error, OtherChange::RenamesAnotherOver,
         storage::ReplaceStep::Rename},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Outlive the document, whose close may write it back once more.
        std::vector<uint8_t> theirs;
        testsupport::ChangeAtStep changing;
        ScopedContext ctx;
        OpenedDoc doc(DumpRowsDoc(), c.compound);
        ASSERT_NE(doc.file, nullptr);
        RecordingList details("detail");
        const size_t row = FunctionRow(doc.file, details);
        ASSERT_LT(row, details.lines.size());
        const std::string second = doc.dir.File("second.qwd");
        int lock = -1;
        switch (c.way) {
            case Way::Locked:
                lock = open(doc.path.c_str(), O_RDONLY);
                ASSERT_EQ(flock(lock, LOCK_EX), 0);
                break;
            case Way::Touched: {
                const timespec later[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, doc.path.c_str(), later, 0), 0);
                break;
            }
            case Way::ReplacedSinceOpened:
                ASSERT_TRUE(testsupport::WriteFileBytes(second, testsupport::ReadFileBytes(doc.path)));
                ASSERT_EQ(rename(second.c_str(), doc.path.c_str()), 0);
                break;
            case Way::SecondName:
                ASSERT_EQ(link(doc.path.c_str(), second.c_str()), 0);
                doc.Open();
                break;
            case Way::OtherProgram:
                if (!c.at) {
                    theirs = testsupport::ChangeAsAnotherProgram(doc.path, c.other);
                    break;
                }
                changing.at = *c.at;
                changing.change = [&] { theirs = testsupport::ChangeAsAnotherProgram(doc.path, c.other); };
                doc.file->root->SetReplaceFaults(&changing);
                break;
        }
        const std::vector<uint8_t> before = testsupport::ReadFileBytes(doc.path);
        ScriptedEditor editor;
        EXPECT_EQ(RowEditFile(doc.file, false, details, row, editor), RowEditOutcome::Failed);
        if (lock >= 0) close(lock);
        if (c.way == Way::OtherProgram) {
            ASSERT_FALSE(theirs.empty());
        }
        EXPECT_EQ(testsupport::ReadFileBytes(doc.path), theirs.empty() ? before : theirs);
        ASSERT_EQ(ctx.messages.boxes.size(), 1u);
        EXPECT_EQ(ctx.messages.boxes[0].text, engine::Format(engine::Text(c.box), doc.path.c_str()));
        EXPECT_EQ(ctx.messages.boxes[0].caption, "Error");
        EXPECT_EQ(ctx.messages.boxes[0].icon, c.icon);
        const auto entries = doc.dir.Entries();
        EXPECT_EQ(entries.size(), c.way == Way::SecondName ? 2u : 1u);
    }
}

// As root: a compound document's whole copy keeps the owner, the mode and
// the extended attributes of the file it replaces.
TEST(RowEdit, ACompoundCopyKeepsOwnerModeAndAttributes) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
    ScopedContext ctx;
    OpenedDoc doc(DumpRowsDoc(), true);
    ASSERT_NE(doc.file, nullptr);
    ASSERT_EQ(chown(doc.path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(doc.path.c_str(), 0640), 0);
    ASSERT_EQ(setxattr(doc.path.c_str(), "user.note", "kept", 4, 0), 0);
    doc.Open();
    ASSERT_NE(doc.file, nullptr);
    RecordingList details("detail");
    const size_t row = FunctionRow(doc.file, details);
    ASSERT_LT(row, details.lines.size());
    ScriptedEditor editor;
    std::string edited;
    EXPECT_EQ(RowEditFile(doc.file, false, details, row, editor, &edited), RowEditOutcome::Written);
    struct stat st {};
    ASSERT_EQ(stat(doc.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    char note[8] = {};
    EXPECT_EQ(getxattr(doc.path.c_str(), "user.note", note, sizeof note), 4);
    EXPECT_STREQ(note, "kept");
    EXPECT_EQ(doc.dir.Entries(), std::vector<std::string>{"rows.qwd"});
    // A second edit of the row as it now reads finds the file it wrote itself.
    RecordingList now("detail");
    now.AppendAt(edited, 0, details.lines[row].fileOffset);
    editor.cancel = false;
    EXPECT_EQ(RowEditFile(doc.file, false, now, 0, editor), RowEditOutcome::Written);
    EXPECT_TRUE(ctx.messages.boxes.empty());
}

// A compound document's whole copy is made in its folder, whose default
// ACL would admit a stranger: it has the document's own ACL, or none, and
// its mode.
TEST(RowEdit, ACompoundCopyHasTheDocumentsAclNotItsFolders) {
    struct Case {
        const char* what;
        mode_t mode;
        std::string acl;  // none when empty
    };
    const Case cases[] = {
        {"no ACL, 0600", 0600, ""},
        {"no ACL, 0660", 0660, ""},
        {"an ACL of its own", 0640, testsupport::NobodyMayRead()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedContext ctx;
        bool kept = true;
        OpenedDoc doc(DumpRowsDoc(), true, [&](const std::string& path) {
            kept = testsupport::GiveStrangersTheFolder(path.substr(0, path.rfind('/'))) &&
                   testsupport::SetAccess(path, c.mode, c.acl);
        });
        if (!kept) GTEST_SKIP() << "this file system keeps no ACLs";
        ASSERT_NE(doc.file, nullptr);
        EXPECT_EQ(EditFunctionRow(doc.file), RowEditOutcome::Written);
        EXPECT_EQ(testsupport::AccessAclOf(doc.path), c.acl);
        struct stat st {};
        ASSERT_EQ(stat(doc.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_TRUE(ctx.messages.boxes.empty());
    }
}

// A document opened for writing whose mode then lets no one write it, before
// the double-click or while the editor is open: "File is Read Only" and the
// file as it was, for root (whom the system would let write it) as for its
// owner, whose descriptor still writes.
TEST(RowEdit, AFileNoOneMayWriteIsJudgedAgainWhenItsRowIsWritten) {
    for (bool root : {true, false}) {
        for (bool compound : {false, true}) {
            for (bool whileEditing : {false, true}) {
                const std::string what = std::string(root ? "root" : "not root") +
                                         (compound ? ", compound" : ", plain") +
                                         (whileEditing ? ", while the editor is open" : ", before");
                SCOPED_TRACE(what);
                const std::optional<std::string> got = testsupport::AsRootOrNot(root, [&] {
                    ScopedContext ctx;
                    OpenedDoc doc(DumpRowsDoc(), compound);
                    if (!doc.file) return std::string("not opened");
                    RecordingList details("detail");
                    const size_t row = FunctionRow(doc.file, details);
                    const std::vector<uint8_t> before = OnDisk(doc.path, compound);
                    auto protect = [&] { chmod(doc.path.c_str(), 0444); };
                    ScriptedEditor editor;
                    if (whileEditing)
                        editor.during = protect;
                    else
                        protect();
                    const RowEditOutcome o = RowEditFile(doc.file, false, details, row, editor);
                    std::string out =
                        engine::Format("outcome %d, editor runs %d, file %s", static_cast<int>(o), editor.runs,
                                       OnDisk(doc.path, compound) == before ? "as it was" : "changed");
                    for (const auto& b : ctx.messages.boxes) out += ", box " + b.caption + "|" + b.text;
                    return out;
                });
                if (!got) continue;  // root's rows need root
                EXPECT_EQ(*got,
                          engine::Format("outcome %d, editor runs %d, file as it was, box Salvino|File is Read Only",
                                         static_cast<int>(RowEditOutcome::ReadOnly), whileEditing ? 1 : 0));
            }
        }
    }
}

// The program's own row edit is no other program's change: a repair in
// place after it replaces the document.
TEST(RowEdit, ARepairInPlaceAfterARowEditReplacesTheDocument) {
    for (bool compound : {false, true}) {
        SCOPED_TRACE(compound ? "compound" : "plain");
        ScopedContext ctx;
        OpenedDoc doc(DumpRowsDoc(), compound);
        ASSERT_NE(doc.file, nullptr);
        ASSERT_EQ(EditFunctionRow(doc.file), RowEditOutcome::Written);
        const std::vector<uint8_t> edited = testsupport::ReadFileBytes(doc.path);

        engine::ForgetDocumentTables();
        engine::CheckDocument(doc.file, engine::SilentTarget());
        engine::RepairJob job;
        job.repairCorruption = true;
        job.prompts = false;
        job.outputName = job.repairedFileName = doc.path;
        job.outputReplacesInput = true;
        job.log = &ctx.logList;
        engine::RepairDocument(job);
        EXPECT_TRUE(ctx.messages.boxes.empty()) << ctx.messages.boxes[0].text;
        EXPECT_NE(testsupport::ReadFileBytes(doc.path), edited);
        EXPECT_EQ(doc.dir.Entries(), std::vector<std::string>{"rows.qwd"});
    }
}

TEST(RowEdit, AWrittenRowRefreshesEveryPageAndTheCheckRunsAgain) {
    PageRig r;
    const std::string path = r.Write("rows.qwd", DumpRowsDoc());
    r.Start(path);
    r.Advanced();
    auto findings = [&] {
        CInfoPage& info = *r.window->infoPage();
        info.model.Flush();
        std::vector<std::string> out;
        for (const auto& l : info.model.Lines()) out.push_back(l.text);
        return out;
    };
    const std::vector<std::string> before = findings();
    RecordingList details("detail");
    const size_t row = FunctionRow(r.sheet().Document(), details);
    ASSERT_LT(row, details.lines.size());
    r.sheet().SetActivePage(kCodesPage);
    QSignalSpy refills(&r.codes().codes, &QAbstractItemModel::modelReset);
    ScriptedEditor editor;
    EXPECT_EQ(RowEdit(r.sheet(), details, row, editor), RowEditOutcome::Written);
    EXPECT_GE(refills.count(), 1);
    // The function is damaged now: the Information page checked again.
    EXPECT_NE(findings(), before);
}

}  // namespace inspector::testing
