/*
 * Tests the document layer on top of DocFile. OpenDocument fills both its out-parameters and the
 * shared engine::Ctx().doc state: header copy, area sizes, file size and date text. ReadIndex then
 * builds Ctx().doc.packets from the index entries, and ShowPacketDetail, ListAllPackets and
 * ReadPacketData read packets through that table. Each test opens a fresh ScopedContext, so
 * message boxes and lists are recorded per test. CloseDocument clears Ctx().doc.file, and the
 * index fixture relies on that to close whatever a test leaves open.
 */
#include "engine/Document.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/DocFile.h"
#include "engine/EngineContext.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/Recording.h"

namespace {

using testsupport::DocBuilder;
using testsupport::FontPacket;
using testsupport::Func;
using testsupport::Packet;
using testsupport::ParentPacket;
using testsupport::ScopedContext;
using testsupport::ScopedTempDir;

// readOnly and verdict start at -1, so a test can tell whether OpenDocument wrote them.
struct Opened {
    engine::DocFile* file = nullptr;
    engine::FileHeader header;
    int readOnly = -1;
    int verdict = -1;
};

Opened Open(const std::string& path) {
    Opened o;
    o.file = engine::OpenDocument(path, &o.header, &o.readOnly, &o.verdict);
    return o;
}

// Builds a font packet, a parent packet of type 0x30 listing the font, and a body using the font
// both as text and in a call. The index then holds entry 0 plus packets 1 and 2.
DocBuilder TwoPackets() {
    DocBuilder b;
    const uint16_t fontId = b.Add(FontPacket("Arial"));
    b.Add(ParentPacket(0x30, {fontId}));
    b.body.Text("Hi").Var(Func(0xD4, 0x06, {fontId}));
    return b;
}

TEST(OpenDocument, FillsTheDocumentState) {
    ScopedContext ctx;
    ScopedTempDir dir;
    DocBuilder b = TwoPackets();
    const std::vector<uint8_t> bytes = b.Build();
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("a.qwd"), bytes));

    Opened o = Open(dir.File("a.qwd"));
    ASSERT_NE(o.file, nullptr);
    EXPECT_EQ(o.verdict, 0);
    EXPECT_EQ(o.readOnly, 0);
    const engine::DocumentState& doc = engine::Ctx().doc;
    EXPECT_EQ(doc.file, o.file);
    // Both the caller's header and the context's copy hold the file's first 16 bytes.
    EXPECT_EQ(0, std::memcmp(o.header.bytes, bytes.data(), 16));
    EXPECT_EQ(0, std::memcmp(doc.header.bytes, bytes.data(), 16));
    EXPECT_EQ(doc.dataLength, bytes.size());
    // The code area runs from the document offset to the end of the file, and the prefix area from
    // the index offset to the document offset.
    EXPECT_EQ(doc.codeAreaSize, bytes.size() - o.header.DocOffset());
    EXPECT_EQ(doc.prefixAreaSize, o.header.DocOffset() - o.header.IndexOffset());
    EXPECT_EQ(doc.fileSize, bytes.size());
    engine::CloseDocument(o.file);
    EXPECT_EQ(engine::Ctx().doc.file, nullptr);
}

TEST(OpenDocument, AreaSizesNeverWrap) {
    ScopedContext ctx;
    ScopedTempDir dir;
    DocBuilder b = TwoPackets();
    b.header.indexOffset = 0x7000;     // beyond the document offset
    b.header.docOffset = 0x00100000;   // beyond the end of the file
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("a.qwd"), b.Build()));
    Opened o = Open(dir.File("a.qwd"));
    ASSERT_NE(o.file, nullptr);
    // The document offset lies past the end of the file, so the code area is clamped to 0 rather
    // than wrapping below zero. The prefix area is still 0x100000 - 0x7000.
    EXPECT_EQ(engine::Ctx().doc.codeAreaSize, 0u);
    EXPECT_EQ(engine::Ctx().doc.prefixAreaSize, 0x00100000u - 0x7000u);
    engine::CloseDocument(o.file);

    b.header.indexOffset = 0x200;
    b.header.docOffset = 0x100;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("b.qwd"), b.Build()));
    o = Open(dir.File("b.qwd"));
    ASSERT_NE(o.file, nullptr);
    // Here the index offset lies past the document offset, so the prefix area is 0 rather than
    // 0x100 - 0x200 wrapped.
    EXPECT_EQ(engine::Ctx().doc.prefixAreaSize, 0u);
    engine::CloseDocument(o.file);
}

TEST(OpenDocument, ShortFileHasNoSignatureAndAZeroedHeader) {
    ScopedContext ctx;
    ScopedTempDir dir;
    // A stale header copy must not survive a short read.
    engine::Ctx().doc.header.bytes[9] = 0x77;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("s.qwd"), {0xFF, 'Q', 'W', 'C', 0x20}));
    Opened o = Open(dir.File("s.qwd"));
    EXPECT_EQ(o.file, nullptr);
    EXPECT_EQ(o.verdict, engine::kVerdictNoSignature);
    EXPECT_EQ(o.header.bytes[0], 0xFF);
    EXPECT_EQ(o.header.bytes[4], 0x20);
    // Bytes 5 to 15 lie past the 5-byte file and must read as zero.
    for (int i = 5; i < 16; ++i) EXPECT_EQ(o.header.bytes[i], 0) << i;
    // The test expects a short file to be rejected with no message box shown.
    EXPECT_EQ(engine::Ctx().doc.header.FileType(), 0);
    EXPECT_TRUE(ctx.messages.boxes.empty());
}

TEST(OpenDocument, MissingFileShowsTheBox) {
    ScopedContext ctx;
    ScopedTempDir dir;
    Opened o = Open(dir.File("none.qwd"));
    EXPECT_EQ(o.file, nullptr);
    // A file that cannot be opened gives verdict 0, not the no-signature verdict, and shows the
    // error box.
    EXPECT_EQ(o.verdict, 0);
    ASSERT_EQ(ctx.messages.boxes.size(), 1u);
    EXPECT_EQ(ctx.messages.boxes[0].text, "File open failed.");
    EXPECT_EQ(ctx.messages.boxes[0].caption, "Error");
}

// Builds the expected text for 5 March 2023 at the given hour and minute. The hour is taken mod
// 12, the minute is padded to two digits, and "a " or "p " follows. For example (12, 7) gives
// "03-05-23  0:07p ".
std::string ExpectedDate(int hour, int minute) {
    return std::string("03-05-23  ") + std::to_string(hour % 12) + ":" + (minute < 10 ? "0" : "") +
           std::to_string(minute) + (hour < 12 ? "a " : "p ");
}

TEST(OpenDocument, DateTextOfAPlainFileInLocalTime) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    const Case cases[] = {{0, 30, "03-05-23  0:30a "},
                          {11, 59, "03-05-23  11:59a "},
                          {12, 7, "03-05-23  0:07p "},
                          {23, 0, "03-05-23  11:00p "}};
    for (const Case& c : cases) {
        ScopedContext ctx;
        ScopedTempDir dir;
        const std::string path = dir.File("d.qwd");
        ASSERT_TRUE(TwoPackets().WriteFile(path));
        // tm_year counts from 1900 and tm_mon from 0. tm_isdst -1 lets mktime decide daylight
        // saving, so the stamp is that wall-clock time in local time.
        struct tm tmv {};
        tmv.tm_year = 123;
        tmv.tm_mon = 2;
        tmv.tm_mday = 5;
        tmv.tm_hour = c.hour;
        tmv.tm_min = c.minute;
        tmv.tm_isdst = -1;
        struct utimbuf times {};
        times.actime = times.modtime = mktime(&tmv);
        ASSERT_EQ(utime(path.c_str(), &times), 0);
        Opened o = Open(path);
        ASSERT_NE(o.file, nullptr);
        EXPECT_EQ(engine::Ctx().doc.dateText, c.text);
        EXPECT_EQ(engine::Ctx().doc.dateText, ExpectedDate(c.hour, c.minute));
        engine::CloseDocument(o.file);
    }
}

TEST(OpenDocument, CompoundDateComesFromTheRoot) {
    ScopedContext ctx;
    ScopedTempDir dir;
    const std::string path = dir.File("c.qwd");
    ASSERT_TRUE(testsupport::WriteCompound(path, TwoPackets().Build()));
    Opened o = Open(path);
    ASSERT_NE(o.file, nullptr);
    ASSERT_TRUE(o.file->IsCompound());
    const std::string& date = engine::Ctx().doc.dateText;
    // A root entry with no modification time gives empty date text; otherwise only the shape is
    // checked, since the local time zone is not fixed.
    if (o.file->root->RootModificationTime() == 0) {
        EXPECT_EQ(date, "");
    } else {
        ASSERT_GE(date.size(), 16u);
        EXPECT_EQ(date.substr(8, 2), "  ");
        EXPECT_TRUE(date.ends_with("a ") || date.ends_with("p ")) << date;
    }
    // The compound file's size includes its storage structures, so it exceeds the main stream's
    // data length.
    EXPECT_GT(engine::Ctx().doc.fileSize, engine::Ctx().doc.dataLength);
    engine::CloseDocument(o.file);
}

class IndexTest : public ::testing::Test {
protected:
    // Uses EXPECT rather than ASSERT because the helper returns a value; a failed open returns
    // null to the test.
    engine::DocFile* OpenBytes(const std::vector<uint8_t>& bytes, const char* name = "i.qwd") {
        EXPECT_TRUE(testsupport::WriteFileBytes(dir.File(name), bytes));
        Opened o = Open(dir.File(name));
        EXPECT_NE(o.file, nullptr);
        return o.file;
    }
    // Closes any document a test left open in the context, so the next test starts with no open
    // file.
    void TearDown() override {
        if (engine::Ctx().doc.file) engine::CloseDocument(engine::Ctx().doc.file);
    }
    ScopedContext ctx;
    ScopedTempDir dir;
};

TEST_F(IndexTest, ReadsEveryEntry) {
    engine::DocFile* f = OpenBytes(TwoPackets().Build());
    ASSERT_EQ(engine::ReadIndex(f, &ctx.list), 0);
    const auto& packets = engine::Ctx().doc.packets;
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[1].entry.Type(), 0x20);
    EXPECT_EQ(packets[1].entry.UseCount(), 2);  // body and the style's child list
    EXPECT_EQ(packets[2].entry.Flags(), engine::kFlagChildList);
    // No reference slots are assigned during ReadIndex, and a successful read writes nothing to
    // the list.
    for (const auto& p : packets) EXPECT_EQ(p.firstRefSlot, -1);
    EXPECT_EQ(engine::PacketTypeOf(2), 0x30);
    // 3 is past the 3-entry table, so PacketTypeOf gives -1.
    EXPECT_EQ(engine::PacketTypeOf(3), -1);
    EXPECT_EQ(ctx.list.Size(), 0u);
}

TEST_F(IndexTest, NoIndexCasesReleaseTheTableAndGoToTheDefaultList) {
    struct Case {
        const char* name;
        void (*edit)(DocBuilder&);
    };
    const Case cases[] = {
        {"marker", [](DocBuilder& b) { b.indexMarker = 3; }},
        {"count 0", [](DocBuilder& b) { b.entryCount = 0; }},
        {"document offset 16", [](DocBuilder& b) { b.header.docOffset = 16; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A table from an earlier read must not survive.
        engine::Ctx().doc.packets.resize(5);
        DocBuilder b = TwoPackets();
        c.edit(b);
        // Each case uses its own file name so the cases do not write over a file that is still
        // open.
        engine::DocFile* f = OpenBytes(b.Build(), (std::to_string(n++) + ".qwd").c_str());
        ctx.defaultList.lines.clear();
        // With kNoTarget the no-index message goes to the default list, and ReadIndex returns
        // 0x10.
        EXPECT_EQ(engine::ReadIndex(f, engine::kNoTarget), 0x10);
        EXPECT_EQ(ctx.defaultList.Texts(), std::vector<std::string>{"No Index in this file"});
        EXPECT_TRUE(engine::Ctx().doc.packets.empty());
        EXPECT_EQ(engine::PacketTypeOf(0), -1);
        engine::CloseDocument(f);
    }
}

TEST_F(IndexTest, EntryZeroCutShortIsNoIndex) {
    std::vector<uint8_t> bytes = TwoPackets().Build();
    // Keeps the 16-byte header and only 13 bytes of entry 0, so the entry is cut short.
    bytes.resize(16 + 13);
    engine::DocFile* f = OpenBytes(bytes);
    EXPECT_EQ(engine::ReadIndex(f, &ctx.list), 0x10);
    EXPECT_EQ(ctx.list.Texts(), std::vector<std::string>{"No Index in this file"});
}

TEST_F(IndexTest, EntriesPastTheEndAreZeroedNotStale) {
    // First a document whose table is full of non-zero entries...
    DocBuilder big;
    for (int i = 0; i < 30; ++i) {
        Packet p;
        p.type = 0x20;
        p.payload = {1, 2, 3};
        big.Add(p);
    }
    engine::DocFile* f = OpenBytes(big.Build(), "big.qwd");
    ASSERT_EQ(engine::ReadIndex(f, &ctx.list), 0);
    engine::CloseDocument(f);

    // ...then one announcing 30 entries with only three in the file.
    DocBuilder cut;
    Packet p;
    p.type = 0x20;
    cut.Add(p);
    cut.Add(p);
    cut.entryCount = 31;
    // The larger document offset leaves room in the file for the announced index area.
    cut.header.docOffset = 0x400;
    f = OpenBytes(cut.Build(), "cut.qwd");
    ASSERT_EQ(engine::ReadIndex(f, &ctx.list), 0);
    const auto& packets = engine::Ctx().doc.packets;
    ASSERT_EQ(packets.size(), 31u);
    EXPECT_EQ(packets[2].entry.Type(), 0x20);
    for (size_t i = 3; i < packets.size(); ++i) {
        for (uint8_t byte : packets[i].entry.bytes) ASSERT_EQ(byte, 0) << "entry " << i;
    }
}

TEST_F(IndexTest, IndexOffsetBelow17BecomesSixteen) {
    DocBuilder b = TwoPackets();
    b.header.indexOffset = 3;
    engine::DocFile* f = OpenBytes(b.Build());
    ASSERT_EQ(engine::ReadIndex(f, &ctx.list), 0);
    // The context's header copy shows the corrected index offset, and the table still reads all 3
    // entries.
    EXPECT_EQ(engine::Ctx().doc.header.IndexOffset(), 16);
    EXPECT_EQ(engine::Ctx().doc.packets.size(), 3u);
}

TEST_F(IndexTest, ShowingAPacketChangesNoCount) {
    engine::DocFile* f = OpenBytes(TwoPackets().Build());
    ASSERT_EQ(engine::ReadIndex(f, &ctx.list), 0);
    auto& packets = engine::Ctx().doc.packets;
    // Planting counts that ShowPacketDetail has no reason to change lets the test see whether it
    // touches them.
    packets[1].countedUses = 7;
    packets[1].countedHidden = 1;
    for (int mode : {engine::kModeHex, engine::kModeDecoded}) {
        for (uint32_t id = 0; id < 3; ++id)
            ASSERT_EQ(engine::ShowPacketDetail(f, &ctx.list, static_cast<int32_t>(id), mode, nullptr), 0);
    }
    EXPECT_EQ(packets[1].countedUses, 7);
    EXPECT_EQ(packets[1].countedHidden, 1);
    EXPECT_EQ(packets[2].countedUses, 0);
    EXPECT_GT(ctx.list.Size(), 0u);
}

TEST_F(IndexTest, CrossReferencePassListsNothing) {
    engine::DocFile* f = OpenBytes(TwoPackets().Build());
    {
        // The listing runs under the CheckBook operation; the braces end that scope before the
        // list is checked.
        const engine::OperationScope booking(engine::Operation::CheckBook);
        engine::ListAllPackets(f, &ctx.list, engine::kModeDecoded, nullptr, 0);
    }
    ASSERT_EQ(ctx.list.Size(), 1u);  // entry 0 only
    EXPECT_EQ(ctx.list.Text(0), " 0) Index information");
}

TEST_F(IndexTest, DetailNamesThePacketOnTheLabel) {
    engine::DocFile* f = OpenBytes(TwoPackets().Build());
    std::string label;
    // Pointing packetNameLabel at a string makes ShowPacketDetail write the packet's name there.
    engine::Ctx().describer.packetNameLabel = &label;
    engine::ShowPacketDetail(f, &ctx.list, 2, engine::kModeDecoded, nullptr);
    EXPECT_EQ(label, "Style Data");
}

TEST_F(IndexTest, DamagedDataOffsetsDumpOnlyWhatIsThere) {
    DocBuilder b = TwoPackets();
    b.At(1).offset = 0x7FFFFFF0;
    b.At(1).size = 0xFFFFFFFF;
    // Entry 1's offset lies beyond the file, and entry 2's size would run past its end.
    b.At(2).size = 0xFFFFFFFF;  // runs past the end of the file
    const std::vector<uint8_t> bytes = b.Build();
    engine::DocFile* f = OpenBytes(bytes);
    for (int mode : {engine::kModeHex, engine::kModeDecoded}) {
        EXPECT_EQ(engine::ShowPacketDetail(f, &ctx.list, 1, mode, nullptr), 0);
        EXPECT_EQ(engine::ShowPacketDetail(f, &ctx.list, 2, mode, nullptr), 0);
    }
    const auto data = engine::ReadPacketData(f, engine::Ctx().doc.packets[2].entry, engine::kMaxPacketDump);
    // ReadPacketData returns only the bytes between entry 2's data offset and the end of the file.
    EXPECT_EQ(data.size(), bytes.size() - engine::Ctx().doc.packets[2].entry.DataOffset());
}

TEST(PacketFilter, AdmitsByTypeBit) {
    engine::PacketFilter filter;
    // Types are bits in 32-bit words, so type t sits at word t / 32, bit t % 32. Type 0x7F is word
    // 3, bit 31.
    filter.words[0] = 0x1;         // type 0
    filter.words[1] = 0x1;         // type 0x20
    filter.words[3] = 0x80000000;  // type 0x7F
    EXPECT_TRUE(filter.Admits(0, 0));
    // With first argument 3, type 0 needs bit 255 (words[7], bit 31) as well as its own bit. Types
    // 0x20 and 0x7F pass on their own bits alone.
    EXPECT_FALSE(filter.Admits(3, 0));  // available entries need the top bit too
    EXPECT_TRUE(filter.Admits(3, 0x20));
    EXPECT_TRUE(filter.Admits(3, 0x7F));
    EXPECT_FALSE(filter.Admits(3, 0x30));
    filter.words[7] = 0x80000000;
    EXPECT_TRUE(filter.Admits(3, 0));
    // Type 0xFF's own bit is bit 255, so it passes once that bit is set.
    EXPECT_TRUE(filter.Admits(3, 0xFF));
    filter.words[0] = 0;
    EXPECT_FALSE(filter.Admits(3, 0));
    EXPECT_FALSE(filter.Admits(0, 0));
}

}  // namespace
