// Fixed-length functions: names, detail lines, lengths, and the undo
// state that the 0xF1 markers keep for the listing and the check.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Codes.h"
#include "engine/EngineContext.h"
#include "engine/OutputSink.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/Recording.h"

using namespace engine;
using testsupport::ScopedContext;

namespace {

using Bytes = std::vector<uint8_t>;

// An all-ones mask, so every class and every line kind passes the listing's filters.
constexpr uint32_t kAll = 0xFFFFFFFF;
// The class bit of fixed-length functions: without it no fixed function is listed, not even inside
// an undo area.
constexpr uint32_t kFixedClass = 0x10;
// Lets lines that lie inside an undo area be listed; such lines carry the high tag bit, as in
// "80000010" for the marker at 0x10.
constexpr uint32_t kUndoLines = 0x80000000;

// Five bytes: F1, the kind, the level low byte then high byte, F1. Marker(0, 300) gives F1 00 2C
// 01 F1, shown in detail as "012C" with "Level: 300".
Bytes Marker(uint8_t kind, uint16_t level) {
    return {0xF1, kind, static_cast<uint8_t>(level), static_cast<uint8_t>(level >> 8), 0xF1};
}

// As the walker lists an item.
uint32_t List(ListTarget* sink, const Bytes& item, uint32_t offset, uint32_t classMask = kAll,
              bool valid = true) {
    // Describes in listing form (no title, not size-only), so undo markers move the undo state.
    // Returns the item's length, or 0 for a code byte outside F0..FE.
    return DescribeFixedFunction(item, sink, offset, false, kAll, classMask, kModeDecoded, false,
                                 valid);
}

// As the check walks: no sink.
void Walk(const Bytes& item, uint32_t offset, bool valid = true) {
    // With kNoTarget nothing is written, yet the markers still open, close and book undo areas,
    // which the UndoMarkers tests read back from Ctx().
    List(kNoTarget, item, offset, kAll, valid);
}

// Switches the context to the cross-reference pass of the check. Before this call walks run as the
// counting pass, which tracks areas but books no ranges.
void CrossReferencePass(ScopedContext& c) { c.RunAs(Operation::CheckBook, c.Installed()); }

// The fields of an InvalidRange copied into a plain row, so whole range lists can be compared with
// EXPECT_EQ.
struct RangeRow {
    uint32_t start, end;
    uint16_t owner, block;
};

std::vector<RangeRow> Ranges() {
    std::vector<RangeRow> out;
    for (const InvalidRange& r : Ctx().check.ranges)
        out.push_back({r.start, r.end, r.owner, r.block});
    return out;
}

// Field by field; found by EXPECT_EQ on vectors of RangeRow because it shares their namespace.
bool operator==(const RangeRow& a, const RangeRow& b) {
    return a.start == b.start && a.end == b.end && a.owner == b.owner && a.block == b.block;
}

}  // namespace

// Lengths follow the code byte: F2 to F5 take 3, F0 and F8 take 4, F1 and FA take 5, FB and FC
// take 6, FD and FE take 8.
TEST(FixedCodes, ListingNamesAndLengths) {
    struct Row {
        Bytes item;
        const char* name;
        uint32_t length;
    };
    const Row rows[] = {
        {{0xF0, 0x41, 0x02, 0xF0}, "Extended Char:  Character=0x41 QW char set=0x02", 4},
        {Marker(0, 1), "Start of Invalid Text", 5},
        {Marker(1, 1), "End of Invalid Text", 5},
        {Marker(2, 1), "Start of Valid Text", 5},
        {Marker(3, 1), "End of Valid Text", 5},
        {Marker(4, 1), "UnDefined", 5},
        {Marker(0xFF, 1), "UnDefined", 5},
        {{0xF2, 0x0C, 0xF2}, "Bold On", 3},
        {{0xF3, 0x8C, 0xF3}, "Ignore Bold Off", 3},
        {{0xF2, 0x3F, 0xF2}, "Unknown On", 3},
        {{0xF4, 0, 0xF4}, "UnDefined", 3},
        {{0xF5, 0, 0xF5}, "UnDefined", 3},
        {{0xF8, 0, 0, 0xF8}, "UnDefined", 4},
        {{0xFA, 0, 0, 0, 0xFA}, "UnDefined", 5},
        {{0xFB, 1, 2, 3, 4, 0xFB}, "Highlight On", 6},
        {{0xFC, 1, 2, 3, 4, 0xFC}, "Highlight Off", 6},
        {{0xFD, 3, 2, 0, 1, 0, 1, 0xFD}, "Check-As-You-Go", 8},
        {{0xFE, 0, 0, 0, 0, 0, 0, 0xFE}, "UnDefined", 8},
    };
    for (const Row& r : rows) {
        // A fresh context per row, so a start marker's open area cannot tag the rows after it.
        ScopedContext c;
        // The undo bit is set so that the start marker's line, already inside its area, is listed
        // and not filtered.
        EXPECT_EQ(List(&c.list, r.item, 0x1234, kFixedClass | kUndoLines), r.length) << r.name;
        ASSERT_EQ(c.list.Size(), 1u) << r.name;
        EXPECT_EQ(c.list.Text(0), r.name);
        // The start marker's own line already lies inside the undo area.
        const uint32_t undo = r.item[0] == 0xF1 && r.item[1] == 0 ? uint32_t{kTagUndo} : 0u;
        EXPECT_EQ(c.list.Tag(0), 0x1234u | undo) << r.name;
        // Listing sets no window title; only the single description below does.
        EXPECT_TRUE(c.window.titles.empty());
    }
}

TEST(FixedCodes, SingleDescriptionTitleAndDetailLine) {
    struct Row {
        Bytes item;
        const char* title;
        const char* detail;
    };
    // FD reads NewLevel from bytes 2 and 3 and OldLevel from bytes 4 and 5, each little-endian: 34
    // 12 becomes 1234. Type and tool names come from bytes 1 and 6.
    const Row rows[] = {
        {{0xF0, 0x41, 0x02, 0xF0},
         "Extended Char:  Character=0x41 QW char set=0x02",
         "FixedLen code: F0 41 02 F0 "},
        {{0xF1, 0x00, 0x2C, 0x01, 0xF1},
         "Start of Invalid Text",
         "FixedLen code: F1 00 012C F1  Level: 300"},
        {Marker(7, 1), "UnDefined", "FixedLen code: F1 07 0001 F1  Level: 1"},
        {{0xF2, 0x0C, 0xF2}, "Bold On", "FixedLen code: F2 0C F2 "},
        {{0xF3, 0x8C, 0xF3}, "Ignore Bold Off", "FixedLen  code: F3 8C F3 "},
        {{0xF6, 9, 9, 0xF6}, "UnDefined", "FixedLen function code: F6  UnDefined"},
        {{0xFB, 0x10, 0x20, 0x30, 0x40, 0xFB},
         "Highlight On",
         "FixedLen code: FB r=0x10 g=0x20 b=0x30 s=0x40 FB"},
        {{0xFC, 0xFF, 0, 0x7F, 1, 0xFC},
         "Highlight Off",
         "FixedLen code: FC r=0xFF g=0x00 b=0x7F s=0x01 FC"},
        {{0xFD, 0x03, 0x02, 0x00, 0x01, 0x00, 0x01, 0xFD},
         "Check-As-You-Go",
         "FixedLen code: 0xFD,  Type:checked_on,  NewLevel:0002,  OldLevel:0001,  Tool:Speller"},
        {{0xFD, 0x09, 0x34, 0x12, 0xCD, 0xAB, 0x10, 0xFD},
         "Check-As-You-Go",
         "FixedLen code: 0xFD,  Type:Undefined,  NewLevel:1234,  OldLevel:ABCD,  Tool:Undefined"},
        {{0xFE, 1, 2, 3, 4, 5, 6, 0xFE}, "UnDefined", "FixedLen function code: FE  UnDefined"},
    };
    for (const Row& r : rows) {
        ScopedContext c;
        // Both class masks are 0 here and the lines still appear: a single description does not
        // filter by class.
        const uint32_t length =
            DescribeFixedFunction(r.item, &c.detail, 0x40, true, 0, 0, kModeDecoded, false, true);
        EXPECT_EQ(length, r.item.size());
        EXPECT_EQ(c.log.Lines(),
                  (std::vector<std::string>{std::string("T ") + r.title,
                                            std::string("L detail 00000000 ") + r.detail}));
    }
}

TEST(FixedCodes, SingleDescriptionInHexModeDumpsTheItem) {
    ScopedContext c;
    DescribeFixedFunction(Bytes{0xF3, 0x8C, 0xF3}, &c.detail, 0x40, true, 0, 0, kModeHex, false,
                          true);
    // In hex mode the detail line is one dump row at offset 0, its pairs padded out to the
    // character column.
    EXPECT_EQ(c.log.Lines(),
              (std::vector<std::string>{"T Ignore Bold Off",
                                        "L detail 00000000 00000- F3 8C F3                         "
                                        "                  \xF3\x8C\xF3"}));
}

// The repair's probe describes without a sink: no title, no lines.
TEST(FixedCodes, DescriptionWithoutSinkLeavesTheTitle) {
    ScopedContext c;
    // With no default list as a fallback, any stray line would show up in c.log.
    const engine::DefaultListScope noDefaultList(nullptr);
    EXPECT_EQ(DescribeFixedFunction(Bytes{0xF2, 0x0C, 0xF2}, kNoTarget, 0x40, true, 0, 0,
                                    kModeDecoded, false, true),
              3u);
    EXPECT_TRUE(c.log.events.empty());
}

TEST(FixedCodes, SizeOnlyAndBytesOutsideTheRange) {
    ScopedContext c;
    CrossReferencePass(c);
    // Size-only (the eighth argument) returns the marker's 5 bytes but leaves invalidTextMarker
    // and undoStart at 0, even in the cross-reference pass.
    EXPECT_EQ(DescribeFixedFunction(Marker(0, 1), &c.list, 0x40, false, kAll, kAll, kModeDecoded,
                                    true, true),
              5u);
    EXPECT_EQ(Ctx().sink.invalidTextMarker, 0);
    EXPECT_EQ(Ctx().check.undoStart, 0u);
    // Codes just below F0, FF and 00 are not fixed functions: length 0 and nothing logged.
    for (uint8_t code : {uint8_t{0xEF}, uint8_t{0xFF}, uint8_t{0x00}})
        EXPECT_EQ(List(&c.list, Bytes{code, 0, 0, 0, 0, 0, 0, 0}, 0x40), 0u) << int(code);
    EXPECT_TRUE(c.log.events.empty());
}

// A walk hands over only the bytes it holds; nothing past them is read.
TEST(FixedCodes, ShortItemReadsNothingBeyondIt) {
    ScopedContext c;
    const Bytes cut{0xFD, 0x03};
    // The length comes from the code byte alone, so a two-byte FD still reports 8. The fields it
    // lacks read as zero: levels 0000 and the tool Any_Tool.
    EXPECT_EQ(DescribeFixedFunction(cut, &c.detail, 0x40, true, 0, 0, kModeDecoded, false, true),
              8u);
    EXPECT_EQ(
        c.detail.Text(0),
        "FixedLen code: 0xFD,  Type:checked_on,  NewLevel:0000,  OldLevel:0000,  Tool:Any_Tool");
}

// F1 00 01 00 F1 ... F1 01 01 00 F1, through both passes of the check.
TEST(UndoMarkers, AreaInTheCountingAndCrossReferencePasses) {
    ScopedContext c;
    Ctx().doc.packets.resize(3);
    Ctx().doc.packets[1].entry.bytes[1] = 0x30;
    // A variable function naming packet 1, used once inside the area (0x105) and once after it
    // (0x145).
    const Bytes fn = testsupport::Func(0xD4, 0x1A, {1}).Bytes();
    const auto walk = [&] {
        Walk(Marker(0, 1), 0x100);
        EXPECT_EQ(Ctx().sink.invalidTextMarker, 1);
        DescribeVariableFunction(fn, kNoTarget, false, 0x105, kModeDecoded, kAll, kAll);
        Walk(Marker(1, 1), 0x140);
        EXPECT_EQ(Ctx().sink.invalidTextMarker, 0);  // its own line was the last inside
        DescribeVariableFunction(fn, kNoTarget, false, 0x145, kModeDecoded, kAll, kAll);
    };

    walk();  // counting pass
    const PacketEntry& pe = Ctx().doc.packets[1];
    // One use falls inside the area and one outside, so each counter ends at 1.
    EXPECT_EQ(pe.countedHidden, 1);
    EXPECT_EQ(pe.countedUses, 1);
    EXPECT_TRUE(Ranges().empty());
    EXPECT_EQ(Ctx().check.totals.undoBytes, 0u);

    // Gives packet 1 reference slots from 0 up, so the cross-reference pass can book both uses
    // (refsBooked 2).
    Ctx().doc.packets[1].firstRefSlot = 0;
    Ctx().check.refs.resize(2);
    CrossReferencePass(c);
    walk();
    // The end is the end marker's offset plus its 5 bytes: 0x140 + 5 = 0x145, so 0x45 undo bytes.
    EXPECT_EQ(Ranges(), (std::vector<RangeRow>{{0x100, 0x145, kRangeUndo, 0}}));
    EXPECT_EQ(Ctx().check.totals.undoBytes, 0x45u);
    EXPECT_EQ(Ctx().check.undoStart, 0u);
    EXPECT_EQ(pe.countedHidden, 1);  // booked, not counted again
    EXPECT_EQ(pe.countedUses, 1);
    EXPECT_EQ(pe.refsBooked, 2);
}

TEST(UndoMarkers, AreaLinesAreShownOnlyWithTheUndoBit) {
    struct Row {
        uint32_t classMask;
        std::vector<std::string> lines;
    };
    // The end marker at 0x18 is still tagged 8000xxxx; Bold Off at 0x1D, after it, carries no undo
    // bit.
    const Row rows[] = {
        {kFixedClass | kUndoLines,
         {"L list 80000010 Start of Invalid Text", "L list 80000015 Bold On",
          "L list 80000018 End of Invalid Text", "L list 0000001D Bold Off"}},
        {kFixedClass, {"L list 0000001D Bold Off"}},
        {kUndoLines, {}},  // inside the area the class bit still decides
    };
    for (const Row& r : rows) {
        ScopedContext c;
        List(&c.list, Marker(0, 3), 0x10, r.classMask);
        List(&c.list, Bytes{0xF2, 0x0C, 0xF2}, 0x15, r.classMask);
        List(&c.list, Marker(1, 3), 0x18, r.classMask);
        List(&c.list, Bytes{0xF3, 0x0C, 0xF3}, 0x1D, r.classMask);
        EXPECT_EQ(c.log.Lines(), r.lines) << std::hex << r.classMask;
    }
}

TEST(UndoMarkers, EndMarkerOfAnotherLevelLeavesTheAreaOpen) {
    ScopedContext c;
    CrossReferencePass(c);
    Walk(Marker(0, 1), 0x100);
    // Level 2 does not match the open level 1, so the area stays open and nothing is booked.
    Walk(Marker(1, 2), 0x120);
    EXPECT_EQ(Ctx().sink.invalidTextMarker, 1);
    EXPECT_EQ(Ctx().check.undoStart, 0x100u);
    EXPECT_TRUE(Ranges().empty());
    Walk(Marker(1, 1), 0x130);
    // Closed by the matching level at 0x130, the range ends at 0x130 + 5 = 0x135.
    EXPECT_EQ(Ranges(), (std::vector<RangeRow>{{0x100, 0x135, kRangeUndo, 0}}));
}

TEST(UndoMarkers, ValidTextMarkerOutsideAnAreaIsBookedOnItsOwn) {
    for (uint8_t kind : {uint8_t{2}, uint8_t{3}}) {
        ScopedContext c;
        Walk(Marker(kind, 1), 0x200);  // counting pass: nothing is booked
        EXPECT_TRUE(Ranges().empty());
        CrossReferencePass(c);
        Walk(Marker(kind, 1), 0x200);
        // In the cross-reference pass a valid-text marker outside an area books a range of its own
        // five bytes.
        EXPECT_EQ(Ranges(), (std::vector<RangeRow>{{0x200, 0x205, kRangeUndo, 0}})) << int(kind);
        EXPECT_EQ(Ctx().check.totals.undoBytes, 5u);
        // Inside an open area it is part of that area.
        Walk(Marker(0, 1), 0x300);
        Walk(Marker(kind, 1), 0x310);
        EXPECT_EQ(Ctx().check.undoStart, 0x300u);
        EXPECT_EQ(Ranges().size(), 1u);
    }
}

// After damage (valid flag clear) every marker only clears the undo state.
TEST(UndoMarkers, AfterDamageMarkersOnlyClear) {
    // Kind 9 is included: with the valid flag clear even an undefined kind clears the state.
    for (uint8_t kind : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{9}}) {
        ScopedContext c;
        CrossReferencePass(c);
        Walk(Marker(0, 7), 0x100);
        Walk(Marker(kind, 7), 0x120, false);
        EXPECT_EQ(Ctx().sink.invalidTextMarker, 0) << int(kind);
        EXPECT_EQ(Ctx().check.undoStart, 0u);
        // Clearing leaves the level of the last start marker in place.
        EXPECT_EQ(Ctx().check.undoLevel, 7);
        EXPECT_TRUE(Ranges().empty());
    }
}

TEST(UndoMarkers, CountingPassTracksTheAreaButBooksNothing) {
    ScopedContext c;
    Walk(Marker(0, 4), 0x100);
    EXPECT_EQ(Ctx().sink.invalidTextMarker, 1);
    EXPECT_EQ(Ctx().check.undoLevel, 4);
    // The counting pass records the level but no start, so the end marker has nothing to book.
    EXPECT_EQ(Ctx().check.undoStart, 0u);
    Walk(Marker(1, 4), 0x120);
    EXPECT_EQ(Ctx().sink.invalidTextMarker, 0);
    EXPECT_TRUE(Ranges().empty());
    EXPECT_EQ(Ctx().check.totals.undoBytes, 0u);
}

TEST(UndoMarkers, UndefinedMarkerKindChangesNothing) {
    ScopedContext c;
    CrossReferencePass(c);
    Walk(Marker(0, 1), 0x100);
    Walk(Marker(4, 1), 0x110);
    // Neither an undefined kind nor its other level (2) touches the open area or its level 1.
    Walk(Marker(0xFF, 2), 0x118);
    EXPECT_EQ(Ctx().sink.invalidTextMarker, 1);
    EXPECT_EQ(Ctx().check.undoStart, 0x100u);
    EXPECT_EQ(Ctx().check.undoLevel, 1);
    EXPECT_TRUE(Ranges().empty());
}

TEST(UndoMarkers, CloseWithoutAnOpenAreaBooksNothing) {
    ScopedContext c;
    // An undoStart of 0 means no area is open, so this close books nothing.
    CloseInvalidRange(0x500);
    EXPECT_TRUE(Ranges().empty());
    Ctx().check.undoStart = 0x480;
    CloseInvalidRange(0x500);
    // The first close booked 0x480 to 0x500 and reset the start, so this second close adds no
    // range.
    CloseInvalidRange(0x600);
    EXPECT_EQ(Ranges(), (std::vector<RangeRow>{{0x480, 0x500, kRangeUndo, 0}}));
    EXPECT_EQ(Ctx().check.totals.undoBytes, 0x80u);
}
