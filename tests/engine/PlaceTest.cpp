// Codes past what an item-data tag's offset bits hold: each listed line
// keeps its code's true place beside a tag whose offset bits wrap, and the
// entry points that take a place describe, search and scramble there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Check.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/TextOps.h"
#include "tests/support/BigDocs.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/Recording.h"

using namespace engine;
using testsupport::BigDoc;
using testsupport::RecordingList;
using testsupport::ScopedContext;
using testsupport::ScopedTempDir;

namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;
// These are the low 27 bits, which are the offset bits of a tag here. A place of 0x08000010 keeps
// only 0x10 in them, and any bit above belongs to a kind such as kTagDamage.
constexpr uint32_t kField = 0x07FFFFFF;

// Writes a document whose codes reach past the offset field into a temporary folder, then opens
// it. The folder, the document and the path are built before the constructor body uses them, and
// the destructor closes the file only if a test has not already done so.
struct Opened {
    ScopedTempDir dir;
    // 0x08000000 is kField + 1, the first place whose offset bits are all zero. The first test
    // expects a tag of 0 for the code at doc.edge.
    BigDoc doc = testsupport::PastTheField(0x08000000, true);
    std::string path;
    DocFile* file = nullptr;

    Opened() {
        path = dir.File("big.qwd");
        EXPECT_TRUE(doc.Write(path));
        FileHeader header;
        int readOnly = 0, verdict = 0;
        file = OpenDocument(path, &header, &readOnly, &verdict);
        // If the open fails, file stays null and the verdict is printed. Each test asserts a
        // non-null file before using it.
        EXPECT_NE(file, nullptr) << verdict;
        testsupport::DropDefaultList();
    }
    ~Opened() {
        if (file) CloseDocument(file);
    }
};

// Matches on the full 64-bit place rather than on tag bits, so two lines whose places share low
// bits are never confused. Returns the first match, or null if there is none.
const RecordingList::Line* LineAt(const RecordingList& l, int64_t place) {
    for (const auto& line : l.lines)
        if (line.fileOffset == place) return &line;
    return nullptr;
}

// Collects the line texts in order so a whole listing can be compared with one vector.
std::vector<std::string> Texts(const RecordingList& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines) out.push_back(line.text);
    return out;
}

}  // namespace

// The document is listed from start to end in decoded mode, and each line is checked for its
// place, its order and its tag bits.
TEST(Places, ListedLinesKeepTheirTruePlaceAndCleanKindBits) {
    ScopedContext c;
    Opened o;
    ASSERT_NE(o.file, nullptr);
    RecordingList list("list");
    ListDocumentCodes(o.file, &list, kModeDecoded, kAll, kAll, kWalkToEnd);
    ASSERT_GE(list.lines.size(), 8u);
    int64_t last = 0;
    for (const auto& line : list.lines) {
        SCOPED_TRACE(line.text);
        // Every listed code lies at or after the start of the body.
        ASSERT_GE(line.fileOffset, o.doc.bodyAt);
        EXPECT_GE(line.fileOffset, last);  // in file order
        last = line.fileOffset;
        // The offset bits hold the place's low bits; no place spills into a kind.
        EXPECT_EQ(line.tag & kField, static_cast<uint32_t>(line.fileOffset) & kField);
        // Apart from kTagDamage, no bit above the field is set. A code at 0x08000010 must carry
        // the tag 0x10, not 0x08000010.
        EXPECT_EQ(line.tag & ~kField & ~kTagDamage, 0u);
    }
    struct Want {
        int64_t place;
        const char* text;
        uint32_t tag;
    };
    const BigDoc& d = o.doc;
    // The edge's tag is 0 because its place's low bits are all zero. The damaged code carries
    // kTagDamage together with its low bits. The row for functionAt has no text, so only its tag
    // is checked.
    for (const Want& w : {Want{d.edge, "Single byte Code 0x0A   Mapped at Pos: 10", 0},
                          Want{d.findAt, "Text:'findme'", d.findAt & kField},
                          Want{d.functionAt, nullptr, d.functionAt & kField},
                          Want{d.damageAt, "Invalid function: 0xFF, (document corrupt)", kTagDamage | (d.damageAt & kField)},
                          Want{d.endAt, "Text:'End'", d.endAt & kField}}) {
        SCOPED_TRACE(w.place);
        const auto* line = LineAt(list, w.place);
        ASSERT_NE(line, nullptr);
        if (w.text) {
            EXPECT_EQ(line->text, w.text);
        }
        EXPECT_EQ(line->tag, w.tag);
    }
    // The listing ends at the damaged code.
    EXPECT_EQ(list.lines.back().fileOffset, d.damageAt);
}

TEST(Places, ADescriptionAtATruePlaceShowsThatPlace) {
    ScopedContext c;
    Opened o;
    ASSERT_NE(o.file, nullptr);
    // These are the file's bytes, which the hex rows are checked against.
    const std::vector<uint8_t> file = testsupport::JoinPieces(o.doc.pieces);
    const uint32_t at = o.doc.functionAt;
    RecordingList hex("detail");
    {
        const engine::DescribeIntoScope into(&hex);
        // Only the tag's low bits are passed next to the true place, and the description must
        // follow the place.
        EXPECT_EQ(DescribeCodeAt(o.file, &hex, at & kField, at, kModeHex, kWalkToEnd), 0);
    }
    ASSERT_GE(hex.lines.size(), 3u);
    EXPECT_EQ(hex.lines[0].text, Format("Document offset = 0x%X", at));
    // Every dump row lies at the place and shows the file's bytes there.
    int rows = 0;
    for (const auto& line : hex.lines) {
        // Lines without a place, such as the header, are not dump rows.
        if (line.fileOffset < 0) continue;
        // Rows start at the place and lie 16 bytes apart.
        EXPECT_EQ(line.fileOffset, at + 16 * rows) << line.text;
        const std::string bytes = Format("%02X %02X %02X", file[static_cast<size_t>(line.fileOffset)],
                                         file[static_cast<size_t>(line.fileOffset) + 1],
                                         file[static_cast<size_t>(line.fileOffset) + 2]);
        // Characters 7 to 14 of a row hold its first three bytes in the form "%02X %02X %02X".
        EXPECT_EQ(line.text.substr(7, 8), bytes) << line.text;
        ++rows;
    }
    EXPECT_EQ(rows, 2);

    // Decoded: the function's own title; a code exactly on the edge, whose
    // tag's offset bits are 0, is described too.
    RecordingList decoded("detail");
    EXPECT_EQ(DescribeCodeAt(o.file, &decoded, at & kField, at, kModeDecoded, kWalkToEnd), 0);
    ASSERT_FALSE(decoded.lines.empty());
    EXPECT_EQ(decoded.lines[0].text, "Variable Len Code: 0xD41A");
    RecordingList edge("detail");
    // The tag is 0 here, yet the true place of the edge must still find the code.
    EXPECT_EQ(DescribeCodeAt(o.file, &edge, 0, o.doc.edge, kModeDecoded, kWalkToEnd), 0);
    EXPECT_EQ(Texts(edge), (std::vector<std::string>{"Single byte Code 0x0A   Mapped at Pos: 10"}));

    // The damaged place: its dump starts there.
    RecordingList damaged("detail");
    {
        const engine::DescribeIntoScope into(&damaged);
        DescribeCodeAt(o.file, &damaged, kTagDamage | (o.doc.damageAt & kField), o.doc.damageAt, kModeHex, kWalkToEnd);
    }
    ASSERT_FALSE(damaged.lines.empty());
    EXPECT_EQ(damaged.lines[0].text, Format("Document offset = 0x%X", o.doc.damageAt));
    ASSERT_GE(damaged.lines.size(), 2u);
    EXPECT_EQ(damaged.lines[1].fileOffset, o.doc.damageAt);
    // The first byte at the damaged place is 0xFF, the function the listing calls invalid.
    EXPECT_EQ(damaged.lines[1].text.substr(7, 2), "FF");
}

TEST(Places, TheCheckPlacesItsFindingsAndTheSearchStartsAnywhere) {
    ScopedContext c;
    Opened o;
    ASSERT_NE(o.file, nullptr);
    CheckDocument(o.file, &c.defaultList);
    bool placed = false;
    for (const auto& line : c.defaultList.lines) {
        // Only findings tagged as damage are checked. At least one must exist, which the placed
        // flag shows.
        if (!(line.tag & kTagDamage)) continue;
        SCOPED_TRACE(line.text);
        EXPECT_EQ(line.fileOffset, o.doc.damageAt);
        EXPECT_EQ(line.tag, kTagDamage | (o.doc.damageAt & kField));
        // The text says the true offset.
        EXPECT_NE(line.text.find(Format("0x%X", o.doc.damageAt)), std::string::npos);
        placed = true;
    }
    EXPECT_TRUE(placed);

    // A search starting at 0 and one starting at the edge, whose tag bits are 0, both reach the
    // hit past the field.
    EXPECT_EQ(SearchDocumentText(o.file, 0, kWalkToEnd, "findme", false), static_cast<int32_t>(o.doc.findAt));
    EXPECT_EQ(SearchDocumentText(o.file, o.doc.edge, kWalkToEnd, "findme", false),
              static_cast<int32_t>(o.doc.findAt));
    // From past the hit (whose low bits lie before it): nothing.
    EXPECT_EQ(SearchDocumentText(o.file, o.doc.findAt + 1, kWalkToEnd, "findme", false), 0);
    EXPECT_EQ(SearchDocumentText(o.file, o.doc.functionAt, kWalkToEnd, "end", false),
              static_cast<int32_t>(o.doc.endAt));
    // A result of 0 means no hit: nothing from the damaged code onward matches.
    EXPECT_EQ(SearchDocumentText(o.file, o.doc.damageAt, kWalkToEnd, "end", false), 0);
}

TEST(Places, AScrambledBlockPastTheFieldIsScrambledWhereItLies) {
    ScopedContext c;
    Opened o;
    ASSERT_NE(o.file, nullptr);
    // The block runs from the "findme" text up to the function that follows it.
    const uint32_t size = o.doc.functionAt - o.doc.findAt;
    EXPECT_EQ(ScrambleTextBlock(o.file, &c.logList, o.doc.findAt, size), 1);
    // The file is closed before its bytes are compared. The pointer is cleared so the destructor
    // does not close it a second time.
    CloseDocument(o.file);
    o.file = nullptr;
    std::vector<testsupport::Piece> want = o.doc.pieces;
    const std::string scrambled = "zzzzzz";
    // Only the piece at tailAt changes: its first six bytes become "zzzzzz", the same length as
    // "findme".
    for (testsupport::Piece& p : want)
        if (p.at == o.doc.tailAt) std::copy(scrambled.begin(), scrambled.end(), p.bytes.begin());
    const testsupport::Differences d = testsupport::CompareFileWithPieces(o.path, want);
    EXPECT_FALSE(d.lengthDiffers);
    // The streamed message is only evaluated when the expectation fails, so front() is called only
    // on a non-empty vector.
    EXPECT_TRUE(d.offsets.empty()) << std::hex << d.offsets.front();
}
