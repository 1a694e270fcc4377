// The repair: which packets go and why, the new layout and the cuts, the
// function whose ids name a removed packet, and the output file: a copy
// that checks sound, a document replaced only when every step succeeded,
// compound documents that keep their other parts.

#include "engine/Repair.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/Captions.h"
#include "engine/Check.h"
#include "engine/CheckState.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/FileState.h"
#include "tests/support/OpenDoc.h"
#include "tests/support/Recording.h"
#include "tests/support/RepairDocs.h"
#include "tests/support/RepairJobs.h"

using namespace engine;
using testsupport::Body;
using testsupport::Bytes;
using testsupport::DocBuilder;
using testsupport::FontPacket;
using testsupport::Func;
using testsupport::OpenDoc;
using testsupport::Packet;
using testsupport::ParentPacket;
using testsupport::ReadFileBytes;
using testsupport::RecordingList;
using testsupport::ScopedContext;

namespace {

// Test double for the repair's host: it records every output name it is asked about, hands out
// queued answers, counts log clears and records each path it is told to load, and it never reports
// a batch as running.
class Host final : public RepairHost {
public:
    // Each call records the offered name and removes the front answer from the queue. When the
    // queue is empty it returns nullopt, meaning no other name is given.
    std::optional<std::string> AskOutputName(const std::string& name) override {
        asked.push_back(name);
        if (answers.empty()) return std::nullopt;
        std::string a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    bool BatchRunning() const override { return false; }
    void ClearLog() override { ++clears; }
    void ScrollLists() override {}
    // The loaded paths show whether a run ended by opening its result. The failure and cancel
    // tests expect this list to stay empty.
    void LoadDocument(const std::string& path) override { loaded.push_back(path); }

    std::vector<std::string> answers, asked, loaded;
    int clears = 0;
};

// The document open and checked as the Information page leaves it.
struct Fixture {
    // Members are built in declaration order (c, doc, host, job), so the context and the open
    // document exist before QuietRepairJob reads them. Reordering the members would hand the job a
    // half-built document or context.
    explicit Fixture(const DocBuilder& b, const char* name = "doc.qwd")
        : doc(b.Build(), name), job(testsupport::QuietRepairJob(doc, c)) {
        Checked();
    }
    // Laid out far apart, as a sparse file.
    explicit Fixture(const std::vector<testsupport::Piece>& pieces)
        : doc(pieces), job(testsupport::QuietRepairJob(doc, c)) {
        // The layout constructor feeds the pieces to OpenDoc directly, then checks the document
        // the same way as the builder constructor.
        Checked();
    }
    // The check runs before the job is aimed at the default findings list and at this host.
    // Assigning host after QuietRepairJob replaces any host that call may have set.
    void Checked() {
        CheckDocument(doc.file, &c.list);
        job.findings = &c.defaultList;
        job.host = &host;
    }
    // The tests expect 1 from any run that went ahead, including failed and cancelled ones. They
    // expect 0 only when the output was declined and no other name was given.
    int Run() { return RepairDocument(job); }
    std::vector<std::string> Log() const { return c.logList.Texts(); }
    // Only whole lines match. Trailing spaces count, as in the corruption lines that end in a
    // space.
    bool Logged(const std::string& line) const {
        const auto l = Log();
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    ScopedContext c;
    OpenDoc doc;
    Host host;
    RepairJob job;
};

// The verdict of a check of the file at `path`, in the context at hand.
std::string Verdict(const std::string& path, std::vector<std::string>* lines = nullptr) {
    // The header and both integer out-parameters are required by OpenDocument but never read here.
    FileHeader h;
    int ro = 0, verdict = 0;
    DocFile* f = OpenDocument(path, &h, &ro, &verdict);
    // A missing or unopenable file gives "not opened", so it can never pass as "No Corruption
    // Found".
    if (!f) return "not opened";
    // A private list keeps this check's lines apart from the lists in the context.
    RecordingList list("verdict");
    CheckDocument(f, &list);
    CloseDocument(f);
    if (lines) *lines = list.Texts();
    // The last line the check writes is taken as its verdict. An empty list gives an empty string.
    return list.Size() ? list.Text(list.Size() - 1) : std::string();
}

// The index start is the 16-bit value at byte 14, raised to at least 16; if that field holds 10,
// the index is read from byte 16. Entry `id` then lies `id` × kIndexEntrySize bytes past that
// start.
IndexEntry EntryOf(const std::vector<uint8_t>& file, uint32_t id) {
    IndexEntry e;
    const uint32_t index = std::max<uint32_t>(16, GetU16(file, 14));
    for (size_t i = 0; i < kIndexEntrySize; ++i) e.bytes[i] = GetU8(file, index + id * kIndexEntrySize + i);
    return e;
}

// The 32-bit value at byte 4 is taken as the body's start, and the body runs to the end of the
// file. A start at or past the end gives an empty vector rather than a read out of range.
std::vector<uint8_t> BodyOf(const std::vector<uint8_t>& file) {
    const uint32_t at = GetU32(file, 4);
    return at < file.size() ? std::vector<uint8_t>(file.begin() + at, file.end()) : std::vector<uint8_t>();
}

// ---- Which packets go ---------------------------------------------------

TEST(RepairPackets, UnusedStyleIsRemovedAndItsEntryZeroed) {
    // Both packets get the same type, but only the first one's id appears in the body. The Add
    // calls hand out ids 1 and 2, which is why the log names packet 0x0002.
    DocBuilder b;
    Packet used, unused;
    used.type = unused.type = 0x31;
    used.payload = Bytes("used");
    unused.payload = Bytes("unused");
    const uint16_t usedId = b.Add(used);
    b.Add(unused);
    b.body.Text("A").Var(Func(0xD4, 0x06, {usedId})).Text("B");
    Fixture f(b);
    f.job.removeUnusedStyles = true;
    EXPECT_EQ(f.Run(), 1);
    EXPECT_TRUE(f.Logged("REMOVED Packet 0x0002.  Unused STYLE Packet"));
    const auto out = ReadFileBytes(f.job.outputName);
    // An available entry: all zeros but the running position as its offset.
    const IndexEntry gone = EntryOf(out, 2);
    // The first ten bytes must be zero while the data offset equals packet 1's end. Both can hold
    // only if the offset field lies outside those ten bytes.
    EXPECT_TRUE(std::all_of(std::begin(gone.bytes), std::begin(gone.bytes) + 10, [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(EntryOf(out, 1).Type(), 0x31);
    EXPECT_EQ(gone.DataOffset(), EntryOf(out, 1).DataOffset() + EntryOf(out, 1).DataSize());
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
    // A successful repair loads its output through the host, once.
    EXPECT_EQ(f.host.loaded, std::vector<std::string>{f.job.outputName});
}

// The parent lists the font packet's id, and nothing in the body uses the parent. Removing the
// parent takes away the font's only use.
TEST(RepairPackets, ChildThatLosesItsLastUseGoesWithItsOwnReason) {
    DocBuilder b;
    const uint16_t fontId = b.Add(FontPacket("Courier"));
    b.Add(ParentPacket(0x30, {fontId}));
    b.body.Text("plain");
    Fixture f(b);
    f.job.removeUnusedStyles = true;
    f.Run();
    const auto log = f.Log();
    const auto parent = std::find(log.begin(), log.end(), "REMOVED Packet 0x0002.  Unused STYLE Packet");
    const auto child = std::find(log.begin(), log.end(), "REMOVED Packet 0x0001.  NEVER referenced");
    ASSERT_NE(parent, log.end());
    ASSERT_NE(child, log.end());
    // The parent's line must come before the child's, because the child is found unused only after
    // the parent is gone.
    EXPECT_LT(parent, child);
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
}

// One row per rule: the options, the packet, and whether and why it goes.
TEST(RepairPackets, RemovalReasons) {
    // Each row holds the option bits, the entry's flag byte (byte 0), type (byte 1) and the low
    // byte of its size (byte 6), plus the counted uses and hidden uses set on packet 1.
    struct Row {
        uint32_t options;
        uint8_t type, flags;
        uint32_t size;
        uint16_t uses, hidden;
        const char* reason;  // nullptr: stays
    };
    const uint32_t all = kRepairUndo | kRepairUnusedStyles | kRepairCorruption;
    // In these rows a zero-size entry stays even with every option set. Flag 0x08 keeps a 0x20
    // packet from both the UNDO-area and the NEVER-referenced reasons, but type 0x42 goes as an
    // unused style only with that flag. A 0x77 packet counted once goes under kRepairUndo but not
    // under kRepairCorruption.
    const Row rows[] = {
        {all, 0x00, 0x00, 0, 0, 0, nullptr},
        {kRepairUndo, 0x00, 0x00, 5, 0, 0, "Deletable Packet"},
        {kRepairUnusedStyles, 0x42, 0x08, 5, 0, 0, "Unused STYLE Packet"},
        {kRepairUnusedStyles, 0x42, 0x00, 5, 0, 1, nullptr},
        {kRepairUndo, 0x20, 0x00, 5, 0, 2, "Only referenced from UNDO area"},
        {kRepairUndo, 0x20, 0x08, 5, 0, 2, nullptr},
        {kRepairUndo | kRepairUnusedStyles, 0x44, 0x08, 5, 0, 2, "Only referenced from UNDO area"},
        {kRepairCorruption, 0x20, 0x00, 5, 0, 0, "NEVER referenced"},
        {kRepairCorruption, 0x20, 0x08, 5, 0, 0, nullptr},
        {kRepairUndo, 0x77, 0x08, 5, 1, 0, "Undo information packet"},
        {kRepairCorruption, 0x77, 0x08, 5, 1, 0, nullptr},
        {kRepairCorruption, 0x20, 0x00, 5, 1, 0, nullptr},
    };
    // Each row gets a fresh context, so packets set up by one row cannot affect the next.
    for (const Row& r : rows) {
        ScopedContext c;
        auto& packets = Ctx().doc.packets;
        // Entry 0 is left default; only packet 1 is judged.
        packets.resize(2);
        IndexEntry& e = packets[1].entry;
        e.bytes[0] = r.flags;
        e.bytes[1] = r.type;
        // Only the low size byte is written, which is enough for the sizes 0 and 5 used in the
        // rows.
        e.bytes[6] = static_cast<uint8_t>(r.size);
        packets[1].countedUses = r.uses;
        packets[1].countedHidden = r.hidden;
        std::string reason;
        bool tools = false;
        // The tools flag is an out-parameter that these rows do not check.
        const int goes = PacketRemovalReason(1, r.options, reason, tools);
        // The trace is pushed after the call, which is fine because it labels only the assertions
        // that follow.
        SCOPED_TRACE(testing::Message() << "type " << int{r.type} << " options " << r.options);
        // A result of 1 means the packet goes and 0 means it stays. The reason text is compared
        // only for rows where it goes.
        EXPECT_EQ(goes, r.reason ? 1 : 0);
        if (r.reason) {
            EXPECT_EQ(reason, r.reason);
        }
    }
}

TEST(RepairPackets, SecondWritingToolsPacketGoesWithRepairCorruption) {
    // Two identical packets with type 0x05 and flag 0x08 are added. The first one kept stays, and
    // only the second is logged as an extra.
    DocBuilder b;
    Packet tools;
    tools.type = 0x05;
    tools.flags = 0x08;
    tools.payload = Bytes("tools");
    b.Add(tools);
    b.Add(tools);
    b.body.Text("x");
    Fixture f(b);
    f.job.repairCorruption = true;
    f.Run();
    EXPECT_FALSE(f.Logged("REMOVED Packet 0x0001.  Removing Extra Writing Tools packet"));
    EXPECT_TRUE(f.Logged("REMOVED Packet 0x0002.  Removing Extra Writing Tools packet"));
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
}

// ---- The body and the text blocks ----------------------------------------

TEST(RepairBody, DamageAtTheFirstByteIsLeftOut) {
    // The body opens with two damaged bytes before a function, and a single 0xFF sits before the
    // last function and "end". That makes three damaged bytes in all, hence the output body being
    // three bytes shorter.
    DocBuilder b;
    const auto fn = Func(0xD4, 0x01);
    b.body.Raw({0xFF, 0x41}).Var(fn).Text("after").Raw({0xFF}).Var(fn).Text("end");
    // tail covers the last function plus "end". Stepping one byte further back from the body's end
    // lands on the lone 0xFF.
    const uint32_t tail = static_cast<uint32_t>(fn.Bytes().size()) + 3;
    Fixture f(b);
    f.job.repairCorruption = true;
    f.Run();
    const auto body = BodyOf(ReadFileBytes(f.job.outputName));
    ASSERT_FALSE(body.empty());
    // With the two damaged bytes cut, the repaired body begins at the first function's opening
    // byte.
    EXPECT_EQ(body[0], 0xD4);
    EXPECT_EQ(body.size(), b.body.Bytes().size() - 3);
    auto line = [&](uint32_t length, uint32_t at) {
        char s[96];
        // The length is printed as two hex digits and the offset in plain hex, and the line ends
        // with a space. Logged needs that exact form.
        std::snprintf(s, sizeof s, "0x%02X Bytes of Corruption info removed, starting at offset 0x%X ", length, at);
        return std::string(s);
    };
    // Told when bytes follow before the next cut; the last cut is not told.
    EXPECT_TRUE(f.Logged(line(2, f.doc.body)));
    // The lone 0xFF is still cut, since the size dropped by three, but no line reports it.
    EXPECT_FALSE(f.Logged(line(1, f.doc.body + static_cast<uint32_t>(b.body.Bytes().size()) - tail - 1)));
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
}

// The font packet is used only by a function inside the undo markers. With undo removal off,
// corruption repair is switched on instead so the run still writes a copy.
TEST(RepairBody, UndoAreaGoesOnlyWhenAsked) {
    DocBuilder b;
    const uint16_t id = b.Add(FontPacket("h"));
    b.body.Text("keep").UndoStart().Var(Func(0xD4, 0x02, {id})).UndoEnd().Text("tail");
    // Each pass gets its own fixture, because a run writes its output and loads it.
    for (bool undo : {false, true}) {
        Fixture f(b);
        f.job.removeUndo = undo;
        f.job.repairCorruption = !undo;
        f.Run();
        const auto body = BodyOf(ReadFileBytes(f.job.outputName));
        const std::string text(body.begin(), body.end());
        // Only when undo is removed do the markers and the function inside them vanish, leaving
        // "keeptail".
        EXPECT_EQ(text == "keeptail", undo) << text;
        EXPECT_EQ(f.Logged("REMOVED Packet 0x0001.  Only referenced from UNDO area"), undo);
        EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
    }
}

// The function carries three ids plus two trailing bytes. Removing the 0x77 packet takes one
// 16-bit id out of it, so it shrinks by two bytes.
TEST(RepairBody, FunctionKeepsTheIdsOfPacketsThatStay) {
    DocBuilder b;
    Packet a, undo, z;
    a.type = z.type = 0x20;
    undo.type = 0x77;
    a.payload = Bytes("a");
    undo.payload = Bytes("undo");
    z.payload = Bytes("z");
    const uint16_t ida = b.Add(a), idu = b.Add(undo), idz = b.Add(z);
    const auto fn = Func(0xD4, 0x06, {ida, idu, idz}, {7, 7});
    b.body.Var(fn).Text("end");
    Fixture f(b);
    f.job.removeUndo = true;
    f.Run();
    EXPECT_TRUE(f.Logged("REMOVED Packet 0x0002.  Undo information packet"));
    const auto body = BodyOf(ReadFileBytes(f.job.outputName));
    const uint16_t size = static_cast<uint16_t>(fn.Bytes().size());
    ASSERT_GE(body.size(), size - 2u);
    // The length at offset 2 and the copy of it three bytes before the function's end both fall by
    // two. The count at offset 5 falls from 3 to 2, and the ids that remain close up at offsets 6
    // and 8.
    EXPECT_EQ(GetU16(body, 2), size - 2);
    EXPECT_EQ(body[5], 2);
    EXPECT_EQ(GetU16(body, 6), ida);
    EXPECT_EQ(GetU16(body, 8), idz);
    EXPECT_EQ(GetU16(body, size - 2 - 3), size - 2);
    // The function still ends on 0xD4, and the text that follows moves up by the two removed
    // bytes.
    EXPECT_EQ(body[size - 2 - 1], 0xD4);
    EXPECT_EQ(std::string(body.begin() + size - 2, body.end()), "end");
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
}

// A function past what the tag's offset bits hold loses the removed id all
// the same: it is measured where it lies.
TEST(RepairBody, AFunctionPast128MBLosesTheIdOfAPacketThatGoes) {
    DocBuilder b;
    Packet a, undo;
    a.type = 0x20;
    undo.type = 0x77;
    a.payload = Bytes("a");
    undo.payload = Bytes("undo");
    const uint16_t ida = b.Add(a), idu = b.Add(undo);
    const auto fn = Func(0xD4, 0x06, {ida, idu}, {7, 7});
    // The function's first byte lies exactly on the edge of the field.
    b.body.Text("0123456789abcdef").Var(fn).Text("end");
    // Starting the body 16 bytes below 0x08000000 puts the function's first byte at exactly
    // 0x08000000 (128 MiB), once the sixteen letters are counted.
    constexpr uint32_t kBodyAt = 0x08000000 - 16;
    Fixture f(testsupport::SpreadDoc(b, kBodyAt));
    // The spread document must open, or nothing beyond this point means anything.
    ASSERT_NE(f.doc.file, nullptr);
    f.job.removeUndo = true;
    f.Run();
    EXPECT_TRUE(f.Logged("REMOVED Packet 0x0002.  Undo information packet"));
    // The repaired copy lays the body right after its prefix.
    const auto body = BodyOf(ReadFileBytes(f.job.outputName));
    const uint16_t size = static_cast<uint16_t>(fn.Bytes().size());
    // The repaired body is the 16-byte prefix, the function two bytes shorter, and the three
    // letters of "end".
    ASSERT_EQ(body.size(), 16u + size - 2u + 3u);
    EXPECT_EQ(std::string(body.begin(), body.begin() + 16), "0123456789abcdef");
    EXPECT_EQ(GetU16(body, 16 + 2), size - 2);
    // Of the two ids, only the kept packet's id remains, so the count is 1.
    EXPECT_EQ(body[16 + 5], 1);
    EXPECT_EQ(GetU16(body, 16 + 6), ida);
    EXPECT_EQ(std::string(body.end() - 3, body.end()), "end");
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
}

TEST(RepairBody, FunctionWhoseOnlyIdGoesIsCutWhole) {
    // When the only id a function names is removed, the whole function goes, and the text around
    // it joins up.
    DocBuilder b;
    Packet undo;
    undo.type = 0x77;
    undo.payload = Bytes("undo");
    const uint16_t id = b.Add(undo);
    b.body.Text("ab").Var(Func(0xD4, 0x06, {id})).Text("cd");
    Fixture f(b);
    f.job.removeUndo = true;
    f.Run();
    const auto body = BodyOf(ReadFileBytes(f.job.outputName));
    EXPECT_EQ(std::string(body.begin(), body.end()), "abcd");
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
}

TEST(RepairBody, DamagedCodesAreCutOutOfATextBlock) {
    // A 0x0C packet holds two text blocks and a tail. The first block has two damaged bytes
    // between "Note" and a function, and the body names the packet through a 0xDF function.
    DocBuilder b;
    Packet box;
    box.type = 0x0C;
    Body block;
    block.Text("Note").Raw({0xFF, 0x00}).Var(Func(0xD4, 0x09)).Text("ok");
    Body second;
    second.Text("two");
    box.blocks = {block, second};
    box.payload = Bytes("tail");
    const uint16_t id = b.Add(box);
    b.body.Text("body").Var(Func(0xDF, 0x00, {id}));
    Fixture f(b);
    f.job.repairCorruption = true;
    f.Run();
    const auto out = ReadFileBytes(f.job.outputName);
    const IndexEntry e = EntryOf(out, 1);
    // Cutting the two damaged bytes shortens the stored packet data by exactly two.
    EXPECT_EQ(e.DataSize(), box.Data().size() - 2);
    const std::vector<uint8_t> data(out.begin() + e.DataOffset(), out.begin() + e.DataOffset() + e.DataSize());
    // The first block's length, at data offset 6, drops by two. The second block's length, at
    // offset 10, stays at 3 for "two".
    EXPECT_EQ(GetU32(data, 6), block.Bytes().size() - 2);
    EXPECT_EQ(GetU32(data, 10), 3u);
    const std::string text(data.begin(), data.end());
    // "Note" is now followed directly by the function's opening byte. After the function, "ok",
    // the second block and the tail run on unbroken.
    EXPECT_NE(text.find("Note\xD4"), std::string::npos);
    EXPECT_NE(text.find("oktwotail"), std::string::npos);
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
}

TEST(RepairBody, ExtendedHeaderGetsTheRepairedLength) {
    DocBuilder b;
    // The extended header is set with the index at 28. The test expects the 32-bit value at byte
    // 20 to hold the file length after the repair.
    b.header.indexOffset = 28;
    b.header.extended = true;
    b.body.Raw({0xFF}).Var(Func(0xD4, 0x01)).Text("x");
    Fixture f(b);
    f.job.repairCorruption = true;
    f.Run();
    const auto out = ReadFileBytes(f.job.outputName);
    EXPECT_EQ(GetU32(out, 20), out.size());
    // The damaged byte is cut, so the copy must come out shorter than the original document.
    EXPECT_LT(out.size(), f.doc.end);
}

TEST(RepairBody, ScrambleKeepsEveryCodeAndReplacesLetters) {
    // Scrambling keeps the file the same size. In "Hello 42" capitals become Z, small letters z
    // and digits Z, giving "Zzzzz ZZ", while spaces and punctuation stay.
    DocBuilder b;
    Packet box;
    box.type = 0x0C;
    Body block;
    block.Text("Hello 42");
    box.blocks = {block};
    b.Add(box);
    b.body.Text("World War 2!").Var(Func(0xD4, 0x01)).Text("ok");
    Fixture f(b);
    f.job.scramble = true;
    f.Run();
    const auto in = ReadFileBytes(f.doc.path), out = ReadFileBytes(f.job.outputName);
    ASSERT_EQ(out.size(), in.size());
    const std::string s(out.begin(), out.end());
    EXPECT_NE(s.find("Zzzzz ZZ"), std::string::npos);
    EXPECT_NE(s.find("Zzzzz Zzz Z!"), std::string::npos);
    // The original words must be gone from both the text block and the body.
    EXPECT_EQ(s.find("Hello"), std::string::npos);
}

TEST(RepairBody, ExtractWritesTheTextAndLeavesTheDocument) {
    // The function splits the body into two runs of text, and each run is written as a line ending
    // in CR LF.
    DocBuilder b;
    b.body.Text("first").Var(Func(0xD4, 0x01)).Text("second");
    Fixture f(b);
    f.job.extract = true;
    f.job.outputName = f.doc.dir.File("out.txt");
    const auto before = ReadFileBytes(f.doc.path);
    EXPECT_EQ(f.Run(), 1);
    const auto text = ReadFileBytes(f.job.outputName);
    EXPECT_EQ(std::string(text.begin(), text.end()), "first\r\nsecond\r\n");
    // Extraction leaves the document's bytes as they were and loads nothing.
    EXPECT_EQ(ReadFileBytes(f.doc.path), before);
    EXPECT_TRUE(f.host.loaded.empty());
}

// ---- The output file -------------------------------------------------------

DocBuilder DamagedDoc() {
    // The style gets a use count of 3 while only one function names its id, and a second function
    // gets a forced trailer size. Every test using this document expects its repaired copy to
    // check clean.
    DocBuilder b;
    Packet style;
    style.type = 0x30;
    style.payload = Bytes("Style");
    style.useCount = 3;
    const uint16_t id = b.Add(style);
    auto broken = Func(0xD3, 0x01, {}, {0x10, 0x00});
    broken.trailerSize = 0x0999;
    b.body.Text("Damaged").Var(Func(0xD4, 0x06, {id})).Var(broken).Text("end").Var(Func(0xD4, 0x01));
    return b;
}

TEST(RepairOutput, ReplacingTheDocumentGoesThroughATemporaryFile) {
    // Replacing the document in place asks one Save As question. With the recording default answer
    // the run goes ahead.
    Fixture f(DamagedDoc());
    f.job.repairCorruption = true;
    f.job.outputName = f.doc.path;
    f.job.prompts = true;
    EXPECT_EQ(f.Run(), 1);
    ASSERT_EQ(f.c.messages.boxes.size(), 1u);
    EXPECT_EQ(f.c.messages.boxes[0].caption, "Save As");
    EXPECT_EQ(f.c.messages.boxes[0].text, f.doc.path + " already exists.\nDo you want to replace it?");
    // Only the document is left in the folder, so the temporary used for the swap has been
    // removed.
    EXPECT_EQ(f.doc.dir.Entries(), std::vector<std::string>{"doc.qwd"});
    EXPECT_EQ(f.host.loaded, std::vector<std::string>{f.doc.path});
    EXPECT_EQ(Verdict(f.doc.path), "No Corruption Found");
}

TEST(RepairOutput, AHardLinkToTheDocumentIsTheDocument) {
    // The output name is a second hard link to the document's own file. The run treats it as the
    // document, and the Cancel answer stops it before anything is written.
    Fixture f(DamagedDoc());
    const std::string link = f.doc.dir.File("link.qwd");
    ASSERT_EQ(::link(f.doc.path.c_str(), link.c_str()), 0);
    f.job.repairCorruption = true;
    f.job.outputName = link;
    f.c.messages.fallback = testsupport::RecordingMessages::Default::Cancel;
    const auto before = ReadFileBytes(f.doc.path);
    EXPECT_EQ(f.Run(), 1);
    EXPECT_TRUE(f.Logged("Repair Canceled!"));
    EXPECT_EQ(ReadFileBytes(f.doc.path), before);
    EXPECT_TRUE(f.host.loaded.empty());
}

// A read or write failing at any step leaves the document as it was and no
// temporary file beside it.
TEST(RepairOutput, AFailedStepLeavesTheDocumentUntouched) {
    // A read fails, returning -1, when it would reach past `from`. The sum is taken in 64 bits so
    // that pos plus asked cannot wrap. For example, with from 8, a read at 4 of 8 bytes reaches 12
    // and fails, while a read at 0 of 8 bytes reaches 8 and passes.
    struct FailAt final : DocFileFaults {
        uint32_t from = 0;
        int64_t BeforeRead(uint32_t pos, uint32_t asked) override { return uint64_t{pos} + asked > from ? int64_t{-1} : int64_t{asked}; }
    };
    const uint32_t length = static_cast<uint32_t>(DamagedDoc().Build().size());
    // A failure point is tried every four bytes across the whole document.
    for (uint32_t from = 0; from < length; from += 4) {
        Fixture f(DamagedDoc());
        const auto before = ReadFileBytes(f.doc.path);
        FailAt faults;
        faults.from = from;
        f.doc.file->faults = &faults;
        f.job.repairCorruption = true;
        f.job.removeUnusedStyles = true;
        f.job.outputName = f.doc.path;
        // This is an in-place replace with both repair options on, so every step of that path gets
        // a chance to hit the failing read.
        f.job.outputReplacesInput = true;
        EXPECT_EQ(f.Run(), 1);
        SCOPED_TRACE(from);
        EXPECT_EQ(ReadFileBytes(f.doc.path), before);
        EXPECT_EQ(f.doc.dir.Entries(), std::vector<std::string>{"doc.qwd"});
        EXPECT_TRUE(f.host.loaded.empty());
        // faults is declared after f and so is destroyed before it. Clearing the pointer keeps the
        // fixture's teardown from reaching a dead object.
        f.doc.file->faults = nullptr;
    }
}

TEST(RepairOutput, DeclinedOutputAsksForAnotherNameAndCancelStops) {
    // A file "old" already sits at the default name, and the No answer declines replacing it. The
    // host then supplies other.qwd, so the repair goes there and leaves out.qwd untouched.
    Fixture f(DamagedDoc());
    f.job.repairCorruption = true;
    f.job.prompts = true;
    testsupport::WriteFileBytes(f.job.outputName, Bytes("old"));
    f.c.messages.fallback = testsupport::RecordingMessages::Default::No;
    f.host.answers = {f.doc.dir.File("other.qwd")};
    EXPECT_EQ(f.Run(), 1);
    EXPECT_EQ(f.host.asked, std::vector<std::string>{f.doc.dir.File("out.qwd")});
    EXPECT_EQ(ReadFileBytes(f.doc.dir.File("out.qwd")), Bytes("old"));
    EXPECT_EQ(Verdict(f.doc.dir.File("other.qwd")), "No Corruption Found");

    // Here the host has no answers queued, so the declined replace ends the run with 0 and nothing
    // logged.
    Fixture g(DamagedDoc());
    g.job.prompts = true;
    testsupport::WriteFileBytes(g.job.outputName, Bytes("old"));
    g.c.messages.fallback = testsupport::RecordingMessages::Default::No;
    EXPECT_EQ(g.Run(), 0);
    EXPECT_TRUE(g.Log().empty());
}

TEST(RepairOutput, RunsItsOwnCheckWhenTheLastOneDidNotFinish) {
    // Marking the last check as unfinished makes the repair run a check of its own, and its copy
    // must still come out clean.
    Fixture f(DamagedDoc());
    Ctx().check.complete = false;
    f.job.repairCorruption = true;
    f.Run();
    EXPECT_EQ(Verdict(f.job.outputName), "No Corruption Found");
}

TEST(RepairOutput, CompoundDocumentKeepsItsOtherStreams) {
    // The main stream holds the damaged document. Next to it sit a summary stream at the root and
    // a picture stream in a storage, and the root has its own class id.
    ScopedContext c;
    testsupport::ScopedTempDir dir;
    const std::string path = dir.File("doc.qwd");
    testsupport::CompoundLayout layout;
    layout.main = DamagedDoc().Build();
    layout.rootClassId = testsupport::MakeClassId(0x11);
    layout.extra.push_back({u"", u"\x05SummaryInformation", false, Bytes("summary"), {}});
    layout.extra.push_back({u"Quillsuite_OBJECTS", u"Pic1", false, std::vector<uint8_t>(70, 0x50), {}});
    ASSERT_TRUE(testsupport::WriteCompound(path, layout));
    // The first pass writes out.qwd and leaves the original damaged. The second pass reopens that
    // original and repairs it in place.
    for (bool inPlace : {false, true}) {
        FileHeader h;
        int ro = 0, verdict = 0;
        DocFile* f = OpenDocument(path, &h, &ro, &verdict);
        ASSERT_NE(f, nullptr);
        CheckDocument(f, &c.list);
        Host host;
        // The job is built by hand here, with no findings list set.
        RepairJob job;
        job.repairCorruption = true;
        job.outputName = inPlace ? path : dir.File("out.qwd");
        job.outputReplacesInput = inPlace;
        job.repairedFileName = path;
        job.prompts = false;
        job.log = &c.logList;
        job.host = &host;
        RepairDocument(job);
        CloseDocument(f);
        SCOPED_TRACE(inPlace);
        auto root = storage::CompoundFile::Open(job.outputName, false);
        ASSERT_TRUE(root);
        auto objects = root->Child(storage::kRoot, u"Quillsuite_OBJECTS");
        ASSERT_TRUE(objects);
        auto pic = root->Child(objects->id, u"Pic1");
        ASSERT_TRUE(pic);
        // The 1000-byte limit is above the 70 bytes written, so a stream cut short would show.
        EXPECT_EQ(root->ReadStream(pic->id, 1000), std::vector<uint8_t>(70, 0x50));
        EXPECT_TRUE(root->Child(storage::kRoot, u"\x05SummaryInformation"));
        EXPECT_EQ(root->GetClassId(storage::kRoot), testsupport::MakeClassId(0x11));
        // The compound file is closed before Verdict opens the same path.
        root.reset();
        EXPECT_EQ(Verdict(job.outputName), "No Corruption Found");
        std::vector<std::string> expected = {"doc.qwd", "out.qwd"};
        // In both passes the folder holds just the two documents, so no temporary is left behind.
        EXPECT_EQ(dir.Entries(), expected);
    }
}

// ---- A cancelled run ---------------------------------------------------------

using testsupport::FileState;

// Cancel at the first look of the `nth` dialog captioned `caption` from now on.
void CancelIn(ScopedContext& c, int caption, int nth) {
    // With zero steps, the cancel fires the first time the nth matching dialog appears.
    c.progress.cancelTitle = Caption(caption);
    c.progress.cancelNth = nth;
    c.progress.cancelAfterSteps = 0;
}

// Clearing the title and setting -1 steps turns cancelling off, so a later run goes to its end.
void NoCancel(ScopedContext& c) {
    c.progress.cancelTitle.clear();
    c.progress.cancelAfterSteps = -1;
}

enum class Output { NewFile, Existing, InPlace };

// Existing writes "old" at whatever output name is set, so callers that change the name must do so
// first. InPlace aims the output at the document and marks it as a replace.
void Aim(Fixture& f, Output output) {
    if (output == Output::Existing) {
        ASSERT_TRUE(testsupport::WriteFileBytes(f.job.outputName, Bytes("old")));
    }
    if (output == Output::InPlace) {
        f.job.outputName = f.doc.path;
        f.job.outputReplacesInput = true;
    }
}

// What a repair of the document gives when nothing is cancelled.
std::vector<uint8_t> Repaired(const DocBuilder& b, bool scramble) {
    // Scramble and the three repair options are set exactly as the cancel test sets them. That
    // makes this a fair reference for its uncancelled second run.
    Fixture f(b);
    f.job.scramble = scramble;
    f.job.repairCorruption = f.job.removeUndo = f.job.removeUnusedStyles = !scramble;
    f.Run();
    return ReadFileBytes(f.job.outputName);
}

// A Cancel in any dialog of a repair or a scramble (the check of the
// document, the count fix before the layout, the check of the copy, the fix
// after it) ends the run as cancelled: nothing written over, no temporary
// left, nothing loaded, the findings list as it was; and the next run gives
// what a run after a fresh open gives.
TEST(RepairCancel, ACancelInAnyDialogOfTheRunWritesAndLoadsNothing) {
    // nth 2 picks the copy's dialog, because the document's check shows the same caption first.
    const struct Row {
        const char* dialog;
        int caption;
        int nth;
        bool scramble;
    } rows[] = {
        {"document, pass 1", kCaptionErrorsPass1, 1, false},
        {"document, pass 2", kCaptionErrorsPass2, 1, false},
        {"document, cross reference", kCaptionCrossReference, 1, false},
        {"count fix before the layout", kCaptionFixingPrefixCounts, 1, false},
        {"copy, its index read again", kCaptionScanningPrefixPackets, 1, false},
        {"copy, pass 1", kCaptionErrorsPass1, 2, false},
        {"copy, pass 2", kCaptionErrorsPass2, 2, false},
        {"copy, cross reference", kCaptionCrossReference, 2, false},
        {"count fix of the copy", kCaptionFixingPrefixCounts, 2, false},
        {"scramble, document's cross reference", kCaptionCrossReference, 1, true},
        {"scramble, copy's index read again", kCaptionScanningPrefixPackets, 1, true},
        {"scramble, copy's cross reference", kCaptionCrossReference, 2, true},
    };
    // The cancel test relies on this document opening every dialog named in its rows. Both
    // reference outputs are made once, from their own fixtures.
    const DocBuilder doc = testsupport::EveryDialogDocument();
    const std::vector<uint8_t> repaired = Repaired(doc, false), scrambled = Repaired(doc, true);
    for (const Row& row : rows) {
        for (Output output : {Output::NewFile, Output::Existing, Output::InPlace}) {
            // The Scramble command never writes over the document.
            if (row.scramble && output == Output::InPlace) continue;
            SCOPED_TRACE(std::string(row.dialog) + ", output " + std::to_string(static_cast<int>(output)));
            Fixture f(doc);
            f.job.scramble = row.scramble;
            f.job.repairCorruption = f.job.removeUndo = f.job.removeUnusedStyles = !row.scramble;
            Aim(f, output);
            // A finding added before the run must come through a cancel unchanged.
            f.c.defaultList.Append("earlier finding", kTagPacket + 1);
            const std::vector<std::string> findings = f.c.defaultList.Texts();
            // States are taken before the run. For a new file, the state captured is that of a
            // path with no file yet.
            const FileState document = FileState::Of(f.doc.path), existing = FileState::Of(f.job.outputName);
            const std::vector<std::string> folder = f.doc.dir.Entries();

            CancelIn(f.c, row.caption, row.nth);
            EXPECT_EQ(f.Run(), 1);
            EXPECT_TRUE(f.job.cancelled);
            const std::vector<std::string> log = f.Log();
            EXPECT_EQ(std::count(log.begin(), log.end(), "Repair Canceled!"), 1);
            // The cancel is logged exactly once, and as the last line.
            EXPECT_EQ(log.back(), "Repair Canceled!");
            EXPECT_TRUE(f.host.loaded.empty());
            EXPECT_EQ(FileState::Of(f.doc.path), document);
            // For an in-place run the output is the document itself, so it must match the
            // document's earlier state.
            EXPECT_EQ(FileState::Of(f.job.outputName), output == Output::InPlace ? document : existing);
            EXPECT_EQ(f.doc.dir.Entries(), folder);
            EXPECT_EQ(f.c.defaultList.Texts(), findings);
            EXPECT_EQ(Ctx().doc.file, f.doc.file);  // the document stays open
            EXPECT_TRUE(f.c.messages.boxes.empty());

            // The same fixture runs again, and its output must equal a fresh repair's bytes,
            // showing the cancel left no state behind.
            NoCancel(f.c);
            EXPECT_EQ(f.Run(), 1);
            EXPECT_FALSE(f.job.cancelled);
            EXPECT_EQ(ReadFileBytes(f.job.outputName), row.scramble ? scrambled : repaired);
        }
    }
}

// The extraction's walk is cancelled in its own dialog: no text file, not
// over a file the user agreed to replace either, and the log says the walk
// was cancelled.
TEST(RepairCancel, ACancelledExtractionWritesNoText) {
    // Only new and existing output are tried, since extraction writes a text file and never the
    // document.
    const DocBuilder doc = testsupport::UsedAtTheEndDocument();
    for (Output output : {Output::NewFile, Output::Existing}) {
        SCOPED_TRACE(static_cast<int>(output));
        Fixture f(doc);
        f.job.extract = true;
        f.job.outputName = f.doc.dir.File("out.txt");
        Aim(f, output);
        const FileState document = FileState::Of(f.doc.path), existing = FileState::Of(f.job.outputName);
        const std::vector<std::string> folder = f.doc.dir.Entries();

        f.c.progress.cancelTitle = Caption(kCaptionPleaseWait);
        // One step is allowed before the cancel, so the extraction's walk has started when it is
        // stopped.
        f.c.progress.cancelAfterSteps = 1;
        EXPECT_EQ(f.Run(), 1);
        EXPECT_TRUE(f.job.cancelled);
        EXPECT_FALSE(f.job.textWritten);
        // This cancel is reported as a cancelled load, not as a cancelled repair.
        EXPECT_EQ(f.Log().back(), "User CANCELED loading!");
        EXPECT_FALSE(f.Logged("Repair Canceled!"));
        EXPECT_EQ(FileState::Of(f.doc.path), document);
        EXPECT_EQ(FileState::Of(f.job.outputName), existing);
        EXPECT_EQ(f.doc.dir.Entries(), folder);

        NoCancel(f.c);
        EXPECT_EQ(f.Run(), 1);
        // The counts work out as 1961 + 10 = 1971 lines, each ending in two bytes, so the file is
        // 201000 + 3942 = 204942 bytes.
        EXPECT_TRUE(f.job.textWritten);
        // Every run of text on a line: 201000 letters in lines of 102.
        EXPECT_EQ(ReadFileBytes(f.job.outputName).size(), 201000u + 2 * (1961u + 10u));
    }
}

}  // namespace
