// The one reader of a packet's child list and text-block table and of a
// function's framing, and the check, the detail and the repair agreeing on
// the blocks it places.

#include "engine/PacketLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Check.h"
#include "engine/CheckState.h"
#include "engine/Describe.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Repair.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/OpenDoc.h"
#include "tests/support/Recording.h"
#include "tests/support/RepairJobs.h"

using namespace engine;
using testsupport::Body;
using testsupport::DocBuilder;
using testsupport::Func;
using testsupport::OpenDoc;
using testsupport::Packet;
using testsupport::ReadFileBytes;
using testsupport::ScopedContext;

namespace {

using Bytes = std::vector<uint8_t>;

// Byte 0 holds the layout flags (bit 0 a child list, bit 1 a text-block table, as
// FieldsFromTheBytesHeld checks); byte 1 is the type byte.
IndexEntry WithFlags(uint8_t flags) {
    IndexEntry e;
    e.bytes[0] = flags;
    e.bytes[1] = 0x6F;
    return e;
}

// One expected block: its start within the packet's data, its declared size, how many of its bytes
// the data holds, and whether the start lies inside the data.
struct BlockRow {
    uint64_t start;
    uint32_t size;
    uint32_t held;
    bool inside;
};

// Expected reading of one packet's data: the child list, where the block table starts, its count
// and first block, and the blocks.
struct LayoutRow {
    const char* what;
    uint8_t flags;
    Bytes held;
    uint32_t childCount;
    std::vector<uint16_t> children;
    bool fits;
    uint32_t tableAt;
    uint32_t blockCount;
    uint32_t firstBlock;
    bool tableFits;
    std::vector<BlockRow> blocks;
};

// The list is a u16 count and u16 ids, and the table follows it at 2 + 2 * count; the table is a
// u16 block count, a u32 first-block offset and a u32 size per block. For "blocks that fit": count
// 2, first 14, sizes 2 and 3, so blocks start at 14 and 16 and hold all their bytes.
TEST(PacketLayout, FieldsFromTheBytesHeld) {
    const LayoutRow rows[] = {
        {"no list, no blocks", 0x00, {1, 2, 3}, 0, {}, true, 0, 0, 0, false, {}},
        {"list that fits", 0x01, {2, 0, 5, 0, 6, 0}, 2, {5, 6}, true, 6, 0, 0, false, {}},
        {"list past the data", 0x01, {3, 0, 5, 0}, 3, {5}, false, 8, 0, 0, false, {}},
        {"half an id", 0x01, {2, 0, 5, 0, 6}, 2, {5}, false, 6, 0, 0, false, {}},
        {"nothing held", 0x03, {}, 0, {}, false, 2, 0, 0, false, {}},
        {"blocks that fit", 0x02, {2, 0, 14, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'},
         0, {}, true, 0, 2, 14, true, {{14, 2, 2, true}, {16, 3, 3, true}}},
        {"offset beyond", 0x02, {1, 0, 0x40, 0, 0, 0, 2, 0, 0, 0}, 0, {}, true, 0, 1, 0x40, true,
         {{0x40, 2, 0, false}}},
        {"block past the data", 0x02, {1, 0, 10, 0, 0, 0, 0, 1, 0, 0, 'x', 'y'}, 0, {}, true, 0, 1, 10,
         true, {{10, 0x100, 2, true}}},
        {"more blocks declared than sizes held", 0x02, {3, 0, 14, 0, 0, 0, 1, 0, 0, 0}, 0, {}, true, 0, 3,
         14, false, {{14, 1, 0, false}}},
        {"list then table", 0x03, {1, 0, 7, 0, 1, 0, 14, 0, 0, 0, 1, 0, 0, 0, 'z'}, 1, {7}, true, 4, 1, 14,
         true, {{14, 1, 1, true}}},
        {"a list past the data moves the table", 0x03, {9, 0, 1, 0, 10, 0, 0, 0}, 9, {1, 10, 0}, false, 20,
         0, 0, false, {}},
    };
    for (const LayoutRow& r : rows) {
        SCOPED_TRACE(r.what);
        const PacketLayout l = ReadPacketLayout(WithFlags(r.flags), r.held);
        EXPECT_EQ(l.hasChildList, (r.flags & 1) != 0);
        EXPECT_EQ(l.hasTextBlocks, (r.flags & 2) != 0);
        EXPECT_EQ(l.childCount, r.childCount);
        EXPECT_EQ(l.children, r.children);
        EXPECT_EQ(l.childListFits, r.fits);
        EXPECT_EQ(l.tableAt, r.tableAt);
        EXPECT_EQ(l.blockCount, r.blockCount);
        EXPECT_EQ(l.firstBlock, r.firstBlock);
        if (l.hasTextBlocks) {
            // TableFits is only meaningful when the flags declare a table.
            EXPECT_EQ(l.TableFits(r.held.size()), r.tableFits);
        }
        ASSERT_EQ(l.blocks.size(), r.blocks.size());
        // sizes and blocks run in step, one entry per block read.
        ASSERT_EQ(l.sizes.size(), r.blocks.size());
        for (size_t b = 0; b < r.blocks.size(); ++b) {
            EXPECT_EQ(l.blocks[b].start, r.blocks[b].start) << b;
            EXPECT_EQ(l.blocks[b].size, r.blocks[b].size) << b;
            EXPECT_EQ(l.sizes[b], r.blocks[b].size) << b;
            EXPECT_EQ(l.blocks[b].held, r.blocks[b].held) << b;
            EXPECT_EQ(l.blocks[b].inside, r.blocks[b].inside) << b;
        }
    }
}

TEST(PacketLayout, DeclaredCountsNeverReadPastTheBytes) {
    // 65,535 children and 65,535 blocks declared over a few bytes.
    const PacketLayout l = ReadPacketLayout(WithFlags(0x03), Bytes{0xFF, 0xFF, 1, 0, 2, 0});
    EXPECT_EQ(l.childCount, 0xFFFFu);
    // Bytes 2 to 5 hold two ids; nothing past them is read.
    EXPECT_EQ(l.children.size(), 2u);
    // tableAt is still worked from the declared count, here 131,072, far past the six bytes, so no
    // blocks are read.
    EXPECT_EQ(l.tableAt, 2u + 2 * 0xFFFFu);
    EXPECT_TRUE(l.blocks.empty());
    const PacketLayout m = ReadPacketLayout(WithFlags(0x02), Bytes{0xFF, 0xFF, 10, 0, 0, 0, 4, 0, 0, 0});
    EXPECT_EQ(m.blockCount, 0xFFFFu);
    // The data holds one size; the other 65,534 are not read.
    EXPECT_EQ(m.sizes.size(), 1u);
}

// Expected framing: declared size, whether the header is held, the id flag, ids declared and held,
// and where the data area starts.
struct FunctionRow {
    const char* what;
    Bytes held;
    uint32_t size;
    bool headHeld;
    bool hasIds;
    uint32_t idCount;
    std::vector<uint16_t> ids;  // those held
    uint32_t dataArea;
    bool framed;
    bool idsFit;
};

// A function's framing at the edges: what the bytes hold is read, nothing
// past them, and each test stands apart so that every caller words its own.
TEST(FunctionLayout, FramingFromTheBytesHeld) {
    // A function is a code byte, a byte, a u16 size, a flags byte (0x80 for ids), then an id count
    // and u16 ids, and ends with a three-byte trailer repeating size and code; the data area
    // starts at 5 with no ids, else 6 + 2 * count. Every row's idsFit matches dataArea + 3 <=
    // size.
    const FunctionRow rows[] = {
        {"sound, one id", {0xD4, 0x1A, 0x0C, 0x00, 0x80, 0x01, 0x05, 0x00, 0x00, 0x0C, 0x00, 0xD4}, 12, true, true, 1,
         {5}, 8, true, true},
        {"sound, no ids", {0xD4, 0x1A, 0x09, 0x00, 0x00, 0x61, 0x09, 0x00, 0xD4}, 9, true, false, 0, {}, 5, true, true},
        {"nothing held", {}, 0, false, false, 0, {}, 5, false, false},
        {"short: the header only", {0xD4, 0x1A, 0x0C, 0x00, 0x80}, 12, false, true, 0, {}, 6, false, true},
        {"cut: the size past the bytes", {0xD4, 0x1A, 0x0C, 0x00, 0x80, 0x01, 0x05, 0x00, 0x00}, 12, true, true, 1,
         {5}, 8, false, true},
        {"the flag without ids", {0xD4, 0x1A, 0x09, 0x00, 0x80, 0x00, 0x09, 0x00, 0xD4}, 9, true, true, 0, {}, 6, true,
         true},
        {"more ids declared than held", {0xD4, 0x1A, 0x0C, 0x00, 0x80, 0x05, 0x01, 0x00, 0x02, 0x00, 0x03}, 12, true,
         true, 5, {1, 2}, 16, false, false},
        {"ids into the trailer", {0xD4, 0x1A, 0x0C, 0x00, 0x80, 0x02, 0x01, 0x00, 0x02, 0x0C, 0x00, 0xD4}, 12, true,
         true, 2, {1, 0x0C02}, 10, true, false},
        {"a negative size", {0xD4, 0x1A, 0x0C, 0x80, 0x00, 0x00, 0x0C, 0x80, 0xD4}, 0, true, false, 0, {}, 5, false,
         false},
        {"a size inside the header", {0xD4, 0x1A, 0x06, 0x00, 0x00, 0x06, 0x00, 0xD4}, 6, true, false, 0, {}, 5, false,
         false},
        {"the trailer's size differs", {0xD4, 0x1A, 0x09, 0x00, 0x00, 0x61, 0x08, 0x00, 0xD4}, 9, true, false, 0, {}, 5,
         false, true},
        {"the trailer's code differs", {0xD4, 0x1A, 0x09, 0x00, 0x00, 0x61, 0x09, 0x00, 0xD5}, 9, true, false, 0, {}, 5,
         false, true},
        {"more bytes after it", {0xD4, 0x1A, 0x09, 0x00, 0x00, 0x61, 0x09, 0x00, 0xD4, 0xFF, 0xFF}, 9, true, false, 0,
         {}, 5, true, true},
    };
    for (const FunctionRow& r : rows) {
        SCOPED_TRACE(r.what);
        // A size with its top bit set reads as 0 ("a negative size").
        const FunctionLayout l = ReadFunctionLayout(r.held);
        EXPECT_EQ(l.size, r.size);
        EXPECT_EQ(l.HeadHeld(), r.headHeld);
        EXPECT_EQ(l.hasIds, r.hasIds);
        EXPECT_EQ(l.idCount, r.idCount);
        ASSERT_EQ(l.idsHeld, r.ids.size());
        for (uint32_t i = 0; i < l.idsHeld; ++i) EXPECT_EQ(l.Id(i), r.ids[i]) << i;
        EXPECT_EQ(l.dataArea, r.dataArea);
        EXPECT_EQ(l.Framed(), r.framed);
        EXPECT_EQ(l.IdsFit(), r.idsFit);
        // A function's own bytes end where its size says, or with the bytes.
        EXPECT_EQ(FunctionBytes(r.held).size(), std::min<size_t>(GetU16(r.held, 2), r.held.size()));
    }
}

// A packet whose first block starts two undocumented bytes after its table
// and whose second block holds a damaged byte before a valid function: the
// check's range, the detail's block offsets and the repair's cut name the
// same bytes.
TEST(PacketLayout, CheckDetailAndRepairAgreeOnTheBlocks) {
    ScopedContext c;
    DocBuilder b;
    Packet p;
    p.type = 0x6F;
    // The function's own bytes, to compare with what the repair leaves in the second block.
    const Bytes fn = Body().Var(Func(0xD4, 0x09)).Bytes();
    p.blocks = {Body().Raw({0xB0, 0xB1}).Text("xy"), Body().Raw({0xFF}).Var(Func(0xD4, 0x09))};
    // The first block's size covers only the text, not the two raw bytes before it.
    p.blockSizes = {2, static_cast<uint32_t>(1 + fn.size())};
    // Block table with no child list: six bytes of count and first offset, then four bytes per
    // size.
    const uint32_t tableEnd = 6 + 2 * 4;
    p.blockTextOffset = tableEnd + 2;
    const uint16_t id = b.Add(p);
    b.body.Text("body").Var(Func(0xDF, 0x00, {id}));  // used, so that it stays
    OpenDoc doc(b.Build());
    ASSERT_NE(doc.file, nullptr);

    testsupport::RecordingList report("report");
    CheckDocument(doc.file, &report);
    const IndexEntry e = Ctx().doc.packets[id].entry;
    // Keeps only the ranges the check charged to this packet; exactly one must come from the
    // damaged byte.
    std::vector<InvalidRange> ranges;
    for (const InvalidRange& r : Ctx().check.ranges)
        if (r.owner == id) ranges.push_back(r);
    ASSERT_EQ(ranges.size(), 1u);

    testsupport::RecordingList detail("detail");
    DescribePacket(doc.file, id, &detail);
    const TextBlockTables& t = Ctx().describer.textBlocks;
    // The detail's offsets are in the file: the packet's data offset plus the first-block offset
    // past the two raw bytes.
    EXPECT_EQ(t.offset[0], e.DataOffset() + tableEnd + 2);
    EXPECT_EQ(t.offset[1], t.offset[0] + 2);
    EXPECT_EQ(t.size[1], 1 + fn.size());
    EXPECT_EQ(ranges[0].block, 1u);
    EXPECT_EQ(ranges[0].start, t.offset[1]);  // the damaged byte
    EXPECT_EQ(ranges[0].end, t.offset[1] + 1);

    // Host that declines an output name and does nothing, so the repair runs without prompts.
    class NoHost final : public RepairHost {
    public:
        std::optional<std::string> AskOutputName(const std::string&) override { return std::nullopt; }
        bool BatchRunning() const override { return false; }
        void ClearLog() override {}
        void ScrollLists() override {}
        void LoadDocument(const std::string&) override {}
    } host;
    RepairJob job = testsupport::QuietRepairJob(doc, c);
    job.findings = &c.defaultList;
    job.host = &host;
    // Needed for the repair to cut damaged bytes out of blocks.
    job.repairCorruption = true;
    RepairDocument(job);
    const Bytes out = ReadFileBytes(job.outputName);
    IndexEntry cut;
    // The output's index position, read from the u16 at offset 14 and taken as at least 16, as the
    // test reads the file.
    const uint32_t index = std::max<uint32_t>(16, GetU16(out, 14));
    for (size_t i = 0; i < kIndexEntrySize; ++i) cut.bytes[i] = GetU8(out, index + id * kIndexEntrySize + i);
    // The packet's data must lie inside the written file before it is viewed as a span.
    ASSERT_LE(uint64_t{cut.DataOffset()} + cut.DataSize(), out.size());
    const std::span<const uint8_t> data(out.data() + cut.DataOffset(), cut.DataSize());
    const PacketLayout l = ReadPacketLayout(cut, data);
    ASSERT_EQ(l.blocks.size(), 2u);
    // The two raw bytes before the first block are kept, so the first block still starts at the
    // same offset.
    EXPECT_EQ(l.firstBlock, tableEnd + 2);
    EXPECT_EQ(l.blocks[0].size, 2u);
    EXPECT_EQ(l.blocks[1].size, fn.size());  // the damaged byte is cut, the function stays
    // The second block now begins with the function's bytes, unchanged.
    EXPECT_TRUE(std::equal(fn.begin(), fn.end(), data.begin() + static_cast<ptrdiff_t>(l.blocks[1].start)));
}

}  // namespace
