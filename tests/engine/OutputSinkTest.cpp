// The sink's routing, filtering, tagging, merging and printing.

#include <gtest/gtest.h>

#include "engine/EngineContext.h"
#include "engine/OutputSink.h"
#include "tests/support/Recording.h"

using namespace engine;
using testsupport::RecordingTree;
using testsupport::ScopedContext;

namespace {

// Short way to the sink state the tests poke directly.
SinkState& Sink() { return Ctx().sink; }

// Every group bit set.
constexpr uint32_t kAllGroups = 0xFFFFFFFF;
// Every class bit except bit 31; the undo-area table shows a line inside an undo area stays hidden
// under this mask.
constexpr uint32_t kAllClasses = 0x7FFFFFFF;

}  // namespace

// The log records each added line as list name, eight-hex-digit tag and text; kNoTarget sends list
// lines to the default list, but a data line with kNoTarget is dropped.
TEST(OutputSinkRouting, ListLinesGoToTargetOrDefaultList) {
    ScopedContext c;
    AddListLine(&c.list, "to list");
    AddListLine(kNoTarget, "to default");
    AddDataLine(&c.list, "data", 0x20000005);
    AddDataLine(kNoTarget, "dropped: data lines need a target", 1);
    EXPECT_EQ(c.log.Lines(), (std::vector<std::string>{"L list 00000000 to list",
                                                        "L default 00000000 to default",
                                                        "L list 20000005 data"}));
    // With no default list, kNoTarget has nowhere to go and the log keeps its three entries.
    const DefaultListScope none(nullptr);
    AddListLine(kNoTarget, "nowhere");
    EXPECT_EQ(c.log.events.size(), 3u);
}

// SilentTarget accepts list lines, findings and a damage merge, keeps none of them and logs
// nothing, so a merge with no last line to rewrite does nothing.
TEST(OutputSinkRouting, SilentTargetTakesLinesAndShowsNothing) {
    ScopedContext c;
    AddListLine(SilentTarget(), "x");
    AddErrorLine(SilentTarget(), "finding", 0x00000010);
    AddErrorLine(SilentTarget(), "merge into nothing", kTagDamage | 4);
    EXPECT_EQ(SilentTarget()->Size(), 0u);
    EXPECT_TRUE(c.log.events.empty());
}

// Each added tree line is a new child of the given parent with image 2; a null tree takes nothing
// and hands back kTreeRoot.
TEST(OutputSinkRouting, TreeLinesAreLastChildrenWithImage2) {
    ScopedContext c;
    const TreeItem a = AddTreeLine(&c.tree, kTreeRoot, "Root Entry");
    const TreeItem b = AddTreeLine(&c.tree, a, "child");
    AddTreeLine(&c.tree, a, "second child");
    ASSERT_EQ(c.tree.items.size(), 3u);
    EXPECT_EQ(c.tree.items[1].parent, a);
    EXPECT_EQ(c.tree.items[2].parent, a);
    EXPECT_NE(a, b);
    for (const auto& item : c.tree.items) EXPECT_EQ(item.image, 2);
    EXPECT_EQ(AddTreeLine(nullptr, kTreeRoot, "no tree"), kTreeRoot);
}

// While printing, tree lines are never added to the tree; they are drawn only while some describer
// target is installed, so the first line vanishes.
TEST(OutputSinkPrinting, TreeLinesPrintOnlyWithCurrentDescriberTarget) {
    ScopedContext c;
    // First argument is the line height, second the page bottom, third the file name in the page
    // header.
    c.StartPrinting(10, 1000, "a.qwd");
    AddTreeLine(&c.tree, kTreeRoot, "not printed");
    const engine::DescribeIntoScope into(&c.detail);
    AddTreeLine(&c.tree, kTreeRoot, "printed");
    EXPECT_TRUE(c.tree.items.empty());
    // draws[0] is the page header that starts printing.
    ASSERT_EQ(c.printer->draws.size(), 2u);  // header and one line
    EXPECT_EQ(c.printer->draws[1].text, "printed");
}

// Code-class filter: which code bytes a class mask of 0x6 lets through (the
// variable-length functions answer to the group mask alone).
TEST(OutputSinkCodeLines, ClassMask6ShowsOnly00To7FAndFF) {
    // With no group bits, codes 0x00 to 0x7F pass (0x00 needs no bit, the rest need 0x2 or 0x4)
    // and 0xFF always passes; 0x80 to 0xFE all need a bit not in 0x6 or a group bit.
    ScopedContext c;
    for (int code = 0; code <= 0xFF; ++code)
        AddCodeLine(&c.list, "c", static_cast<uint32_t>(code), false, 0, 0x6,
                    static_cast<uint8_t>(code));
    // 0x80 lines for 0x00 to 0x7F plus one for 0xFF.
    ASSERT_EQ(c.list.Size(), 0x81u);
    // Shown codes keep their order, so index i holds code i and its tag is the offset passed in.
    for (size_t i = 0; i < 0x80; ++i) EXPECT_EQ(c.list.Tag(i), i);
    EXPECT_EQ(c.list.Tag(0x80), kTagDamage | 0xFF);  // the invalid code is always a damaged place
}

// Rows test the ends of each code range: 0x00 and 0xFF always show; 0x01 to 0x20 answer to class
// 0x2, 0x21 to 0x7F to 0x4, 0x80 to 0xCF to 0x8, 0xF0 to 0xFE to 0x10; 0xD0 to 0xEF answer to
// group bits 0 to 31 alone, so all class bits cannot show 0xD0.
TEST(OutputSinkCodeLines, ClassAndGroupBitsTable) {
    struct Row {
        uint8_t code;
        uint32_t groupMask, classMask;
        bool shown;
    };
    const Row rows[] = {
        {0x00, 0, 0, true},        {0x01, 0, 0x2, true},     {0x20, 0, ~0x2u, false},
        {0x21, 0, 0x4, true},      {0x7F, 0, ~0x4u, false},  {0x80, 0, 0x8, true},
        {0xCF, 0, ~0x8u, false},   {0xD0, 0x1, 0, true},     {0xD0, ~0x1u, kAllClasses, false},
        {0xEF, 0x80000000, 0, true}, {0xEF, 0x7FFFFFFF, 0, false}, {0xF0, 0, 0x10, true},
        {0xFE, kAllGroups, ~0x10u, false}, {0xFF, 0, 0, true},
    };
    for (const Row& r : rows) {
        // A fresh context per row, so each list starts empty.
        ScopedContext c;
        AddCodeLine(&c.list, "x", 1, false, r.groupMask, r.classMask, r.code);
        EXPECT_EQ(c.list.Size(), r.shown ? 1u : 0u) << std::hex << "code " << int(r.code);
    }
}

// With invalidTextMarker non-zero the line is inside an undo area: it needs class bit 31 as well
// as the code's own class bit, and is tagged kTagUndo.
TEST(OutputSinkCodeLines, UndoAreaLinesNeedBit31AndTheirClassBit) {
    struct Row {
        uint8_t code;
        uint32_t classMask;
        bool shown;
    };
    // A text run (0x41) inside an undo area needs bit 31 and bit 0x4.
    const Row rows[] = {
        {0x41, 0x7FFFFFFF, false},
        {0x41, 0x80000000, false},
        {0x41, 0x80000004, true},
        {0x05, 0x80000002, true},
        {0x05, 0x80000004, false},
    };
    for (const Row& r : rows) {
        ScopedContext c;
        Sink().invalidTextMarker = 1;
        AddCodeLine(&c.list, "in undo", 0x100, false, kAllGroups, r.classMask, r.code);
        ASSERT_EQ(c.list.Size(), r.shown ? 1u : 0u) << std::hex << r.classMask;
        if (r.shown) {
            EXPECT_EQ(c.list.Tag(0), kTagUndo | 0x100);
        }
        // Codes other than the end marker leave the marker as it was.
        EXPECT_EQ(Sink().invalidTextMarker, 1);
    }
}

// Code 0xF1 with the marker set is still tagged as part of the undo area, then sets the marker to
// 0, so the next 0xF1 line gets a plain tag.
TEST(OutputSinkCodeLines, EndMarkerLineIsTheLastUndoLine) {
    ScopedContext c;
    Sink().invalidTextMarker = -1;
    AddCodeLine(&c.list, "End of Invalid Text", 7, false, kAllGroups, 0xFFFFFFFF, 0xF1);
    EXPECT_EQ(Sink().invalidTextMarker, 0);
    AddCodeLine(&c.list, "after", 8, false, kAllGroups, 0xFFFFFFFF, 0xF1);
    EXPECT_EQ(c.list.Tag(0), kTagUndo | 7);
    EXPECT_EQ(c.list.Tag(1), 8u);
    // A hidden end-marker line still ends the area.
    Sink().invalidTextMarker = -1;
    // The mask lacks bit 31, so the line is not listed, yet the marker still drops to 0.
    AddCodeLine(&c.list, "hidden", 9, false, kAllGroups, 0x7FFFFFFF, 0xF1);
    EXPECT_EQ(Sink().invalidTextMarker, 0);
    EXPECT_EQ(c.list.Size(), 2u);
}

// A single description (fourth argument true) neither tags the line as undo nor changes the
// marker.
TEST(OutputSinkCodeLines, SingleDescriptionIgnoresTheUndoMarker) {
    ScopedContext c;
    Sink().invalidTextMarker = -1;
    AddCodeLine(&c.list, "one", 3, true, kAllGroups, kAllClasses, 0x41);
    EXPECT_EQ(c.list.Tag(0), 3u);
    EXPECT_EQ(Sink().invalidTextMarker, -1);
}

// CheckBook and UsageFound tag code lines kTagCrossRef (0xFF adds kTagDamage) and hold printed
// lines; a usage walk with a sought id drops code lines and holds printing too.
TEST(OutputSinkCodeLines, CrossReferenceTagsAndUsageWalkSilences) {
    ScopedContext c;
    {
        const OperationScope booking(Operation::CheckBook, c.Installed());
        AddCodeLine(&c.list, "xref", 0x40, false, kAllGroups, kAllClasses, 0x41);
        AddCodeLine(&c.list, "bad", 0x41, false, kAllGroups, kAllClasses, 0xFF);
        EXPECT_EQ(c.list.Tag(0), kTagCrossRef | 0x40);
        EXPECT_EQ(c.list.Tag(1), kTagCrossRef | kTagDamage | 0x41);
        EXPECT_EQ(PrintLine(&c.list, "silenced"), 1);
    }
    {
        // A use the usage walk found is written as the cross reference writes it.
        const OperationScope found(Operation::UsageFound, c.Installed());
        AddCodeLine(&c.list, "found", 0x42, false, kAllGroups, kAllClasses, 0x41);
        EXPECT_EQ(c.list.Tag(2), kTagCrossRef | 0x42);
        EXPECT_EQ(PrintLine(&c.list, "silenced"), 1);
    }
    {
        SinkSwitches seeking = c.Installed();
        seeking.soughtId = 12;
        const OperationScope usage(Operation::UsageList, seeking);
        AddCodeLine(&c.list, "silenced", 1, false, kAllGroups, kAllClasses, 0x41);
        EXPECT_EQ(PrintLine(&c.list, "silenced"), 1);
    }
    // Three lines: the two from CheckBook and the one UsageFound added; the seeking walk added
    // none.
    EXPECT_EQ(c.list.Size(), 3u);
    // With every scope gone the tag is the plain offset and PrintLine no longer holds the line.
    AddCodeLine(&c.list, "plain", 2, false, kAllGroups, kAllClasses, 0x41);
    EXPECT_EQ(c.list.Tag(3), 2u);
    EXPECT_EQ(PrintLine(&c.list, "shown"), 0);
}

// 200 characters in, 127 kept.
TEST(OutputSinkCodeLines, LongLinesAreCutAt127) {
    ScopedContext c;
    AddCodeLine(&c.list, std::string(200, 'a'), 1, false, kAllGroups, kAllClasses, 0x41);
    EXPECT_EQ(c.list.Text(0).size(), 127u);
}

// A damage-tagged finding adds no line of its own: the list's last line is deleted and added back
// with "Corrupt: " before its text and the finding's tag.
TEST(OutputSinkErrorLines, DamageTagMergesCorruptIntoLastLine) {
    ScopedContext c;
    c.list.Append("0x0010: Bold On", 0x10);
    AddErrorLine(&c.list, "never shown", kTagDamage | 0x10);
    EXPECT_EQ(c.log.Lines(), (std::vector<std::string>{"L list 00000010 0x0010: Bold On", "D list",
                                                        "L list 40000010 Corrupt: 0x0010: Bold On"}));
    // Merged lines stay within 127 characters; an empty list gets nothing.
    c.detail.Append(std::string(125, 'b'), 1);
    // 9 characters of "Corrupt: " plus 125 would be 134; the merged line is cut to 127 and keeps
    // the prefix.
    AddErrorLine(&c.detail, "x", kTagDamage);
    EXPECT_EQ(c.detail.Text(0).size(), 127u);
    EXPECT_EQ(c.detail.Text(0).substr(0, 9), "Corrupt: ");
    c.logList.lines.clear();
    AddErrorLine(&c.logList, "x", kTagDamage);
    EXPECT_EQ(c.logList.Size(), 0u);
}

// In a usage list, findings whose text begins with "Error." or "Encountered" are dropped whatever
// their target; a leading space means the text does not begin with them, so that line stays.
TEST(OutputSinkErrorLines, UsageListDropsErrorAndEncounteredLines) {
    ScopedContext c;
    {
        SinkSwitches usage = c.Installed();
        usage.usageList = true;
        const OperationScope scope(Operation::UsageList, usage);
        AddErrorLine(&c.list, "Error. bad size", 1);
        AddErrorLine(kNoTarget, "Encountered something", 2);
        AddErrorLine(&c.list, "Packet 3 used here", 3);
        AddErrorLine(kNoTarget, " Error. not at the start", 4);
        EXPECT_EQ(c.log.Lines(), (std::vector<std::string>{"L list 00000003 Packet 3 used here",
                                                            "L default 00000004  Error. not at the start"}));
    }
    // Outside the usage list the same kind of line is kept, so the list holds "Packet 3 used here"
    // and this one.
    AddErrorLine(&c.list, "Error. shown now", 5);
    EXPECT_EQ(c.list.Size(), 2u);
}

TEST(OutputSinkErrorLines, DefaultListKeepsPacketFindingsWithoutOpenDocument) {
    ScopedContext c;
    // No packet table: a packet's type is unknown, so nothing is taken for a
    // deletable packet.
    AddErrorLine(kNoTarget, "packet finding", kTagPacket | 0x2E);
    EXPECT_EQ(c.defaultList.Size(), 1u);
    // With no default list the second finding goes nowhere and the log keeps one entry.
    const DefaultListScope none(nullptr);
    AddErrorLine(kNoTarget, "nowhere", 1);
    EXPECT_EQ(c.log.events.size(), 1u);
}

// On the default list a kTagPacket finding is dropped when its packet's type byte (entry.bytes[1])
// is 0x2E; other types, non-packet tags and named lists keep theirs.
TEST(OutputSinkErrorLines, DefaultListDropsFindingsOnDeletablePackets) {
    ScopedContext c;
    auto& packets = Ctx().doc.packets;
    // Slots 0 to 2, so ids 1 and 2 in the tags name real entries.
    packets.resize(3);
    packets[1].entry.bytes[1] = 0x2E;  // "Deletable Packet"
    packets[2].entry.bytes[1] = 0x2D;
    AddErrorLine(kNoTarget, "on deletable", kTagPacket | 1);
    AddErrorLine(kNoTarget, "on other type", kTagPacket | 2);
    AddErrorLine(kNoTarget, "offset, not a packet", 1);
    AddErrorLine(&c.list, "named list keeps it", kTagPacket | 1);
    EXPECT_EQ(c.log.Lines(), (std::vector<std::string>{"L default 20000002 on other type",
                                                        "L default 00000001 offset, not a packet",
                                                        "L list 20000001 named list keeps it"}));
}

// A finding is both kept in its list and drawn, unlike list lines, which printing draws without
// storing.
TEST(OutputSinkErrorLines, PrintingStillListsTheFinding) {
    ScopedContext c;
    c.StartPrinting(10, 1000, "f.qwd");
    AddErrorLine(&c.list, "finding", 0x20000001);
    EXPECT_EQ(c.list.Size(), 1u);
    ASSERT_EQ(c.printer->draws.size(), 2u);
    EXPECT_EQ(c.printer->draws[1].text, "finding");
}

TEST(OutputSinkPrinting, PageBreakWritesHeaderBeforeTheLineThatDidNotFit) {
    ScopedContext c;
    // Header at 10, lines at 20, 30, 40; 50 + 10 reaches 60: a new page.
    c.StartPrinting(10, 60, "doc.qwd");
    for (const char* t : {"one", "two", "three", "four"}) AddListLine(&c.list, t);
    const auto& d = c.printer->draws;
    // Header, three lines, the second page's header and "four".
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[0].text, "---- File: doc.qwd   Page: 1 ----");
    EXPECT_EQ(d[3].text, "three");
    EXPECT_EQ(d[3].y, 40);
    EXPECT_EQ(d[4].text, "---- File: doc.qwd   Page: 2 ----");
    EXPECT_EQ(d[4].page, 2);
    // The new page's header starts at x 2 and the first line height, as the first page's did.
    EXPECT_EQ(d[4].x, 2);
    EXPECT_EQ(d[4].y, 10);
    EXPECT_EQ(d[5].text, "four");
    EXPECT_EQ(d[5].y, 20);
    EXPECT_EQ(Sink().pageNumber, 2);
    // Printed list lines are drawn only, never stored in the list.
    EXPECT_TRUE(c.list.lines.empty());
}

TEST(OutputSinkPrinting, EmptyTextTakesALineButDrawsNothing) {
    ScopedContext c;
    c.StartPrinting(10, 1000, "");
    // The empty line moves the next line down without a draw: header at 10, empty at 20, "x" at
    // 30; the kNoTarget line neither draws nor takes a line.
    AddListLine(&c.list, "");
    AddListLine(kNoTarget, "no target: not printed");
    AddListLine(&c.list, "x");
    ASSERT_EQ(c.printer->draws.size(), 2u);
    EXPECT_EQ(c.printer->draws[1].y, 30);
}

// The frame goes only to the line whose stored tag equals highlighted: "before" has no undo bit,
// "after" carries 0x23.
TEST(OutputSinkPrinting, OnlyTheHighlightedCodeLineIsFramed) {
    ScopedContext c;
    c.StartPrinting(10, 1000, "");
    Sink().highlighted = 0x80000022;  // the stored tag of a line inside an undo area
    AddCodeLine(&c.list, "before", 0x21, false, kAllGroups, 0xFFFFFFFF, 0x41);
    // Set only now, so "chosen" and "after" are tagged as inside an undo area but "before" is not.
    Sink().invalidTextMarker = 1;
    AddCodeLine(&c.list, "chosen", 0x22, false, kAllGroups, 0xFFFFFFFF, 0x41);
    AddCodeLine(&c.list, "after", 0x23, false, kAllGroups, 0xFFFFFFFF, 0x41);
    ASSERT_EQ(c.printer->frames.size(), 1u);
    const auto& f = c.printer->frames[0];
    EXPECT_EQ(f.left, 1);
    EXPECT_EQ(f.top, 30 - 1);
    // "chosen" is six characters; the expectation spells the frame's right edge as six times 8
    // plus 2.
    EXPECT_EQ(f.right, 6 * 8 + 2);
    EXPECT_EQ(f.bottom, 30 + 10);
    // Framing the chosen line clears highlightFlag.
    EXPECT_FALSE(Sink().highlightFlag);
    EXPECT_TRUE(c.list.lines.empty());
}

// Past the tag's offset bits two code lines can share a tag: the place of
// the highlighted one tells them apart.
TEST(OutputSinkPrinting, OfTwoLinesWithOneTagOnlyTheHighlightedPlaceIsFramed) {
    ScopedContext c;
    c.StartPrinting(10, 1000, "");
    // Both lines match highlighted; highlightedPlace names the second one's full value, so only
    // the line at y 30 gets the frame.
    Sink().highlighted = 0x22;
    Sink().highlightedPlace = 0x08000022;
    AddCodeLine(&c.list, "early", 0x22, false, kAllGroups, 0xFFFFFFFF, 0x41);
    AddCodeLine(&c.list, "chosen", 0x08000022, false, kAllGroups, 0xFFFFFFFF, 0x41);
    ASSERT_EQ(c.printer->frames.size(), 1u);
    EXPECT_EQ(c.printer->frames[0].top, 30 - 1);
}
