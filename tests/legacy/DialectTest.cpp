// Shared fixtures under both profiles: one engine, two dialects, each case
// with its expectation for Salvino and for Glimmet.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Check.h"
#include "engine/Codes.h"
#include "engine/Describe.h"
#include "engine/Describer.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/PacketNames.h"
#include "engine/TextOps.h"
#include "graphics/Dialect.h"
#include "graphics/Dumper.h"
#include "graphics/Outline.h"
#include "graphics/Reader.h"
#include "graphics/Records.h"
#include "legacy/engine/GlimmetCheck.h"
#include "legacy/engine/GlimmetOpen.h"
#include "legacy/engine/GlimmetScanner.h"
#include "tests/legacy/Dialects.h"
#include "tests/support/Access.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/OpenDoc.h"
#include "tests/support/QwgBuilder.h"
#include "tests/support/QwgSound.h"
#include "tests/support/Recording.h"

using namespace engine;
using legacytest::Dialect;
using legacytest::InstalledDialect;
using legacytest::TwoColumns;
using testsupport::Body;
using testsupport::DocBuilder;
using testsupport::ScopedContext;
using Lines = std::vector<std::string>;

namespace {

// Each test runs its cases once per dialect, Salvino first. Each iteration gets its own
// InstalledDialect and ScopedContext, so no log lines or profile carry over from the other
// dialect.
constexpr Dialect kBoth[] = {Dialect::Salvino, Dialect::Glimmet};
// All 32 bits set. It is passed to the listing and scan calls in the argument slot just before the
// 0x7FFFFFFF limit; the search-mode scan below also passes it in that limit's slot.
constexpr uint32_t kAll = 0xFFFFFFFF;

// Builds a log line as the recording context writes it for the "list" target: the tag as eight
// upper-case hex digits, then the text. For example, L(0x10, "Text:'a'") gives "L list 00000010
// Text:'a'". A tag may carry kTagDamage OR'ed onto the offset.
std::string L(uint32_t tag, const std::string& text) { return Format("L list %08X %s", tag, text.c_str()); }

// Each profile's code listing of the body: Salvino's Codes page, Glimmet's scanner.
int32_t ListCodes(Dialect d, DocFile* f, ListTarget* list) {
    // Installs nullptr as the default list for this scope. The same guard wraps every engine call
    // in these tests whose log lines are compared.
    const engine::DefaultListScope noDefaultList(nullptr);
    // Salvino lists through the Codes page's entry point. Glimmet uses the legacy scanner, whose
    // extra arguments include a start of 0 and no search text: the nullptr slot is where the
    // search test below passes "world".
    if (d == Dialect::Salvino) return ListDocumentCodes(f, list, kModeDecoded, kAll, 0x7FFFFFFF, kWalkToEnd);
    return legacy::ScanCodeStream(f, list, 0, kModeDecoded, kAll, 0x7FFFFFFF, kWalkToEnd, false, nullptr,
                                  false);
}

// One document body, with the log lines and return code each dialect must produce for it.
struct BodyCase {
    const char* what;
    // The body before it is placed. Its offset in the file is known only after DocBuilder::Build,
    // which is why the lines are built later.
    Body body;
    // The lines, given the body's offset.
    std::function<TwoColumns<Lines>(uint32_t)> lines;
    // The value ListCodes must return per dialect; every body case here expects 0 from both.
    TwoColumns<int32_t> result;
};

// A 0xD4/0x02 variable-length function whose trailer size is overwritten with 0x30 after
// construction. Byte [2] of its bytes is what Glimmet prints as the function's "Size".
std::vector<uint8_t> WrongTrailer() {
    testsupport::VarFunc f = testsupport::Func(0xD4, 0x02, {}, {1, 2});
    f.trailerSize = 0x30;
    return f.Bytes();
}

}  // namespace

// Each body is listed through ListCodes under both dialects, and the return value and every logged
// line are compared. All offsets are relative to doc.body.
TEST(Dialects, BodiesAreListedByEachProfilesGrammarAndTextRuns) {
    // 71 letters is the piece length the listings cut text at. For 100 letters, Salvino logs 71
    // letters at b and 29 at b+71; Glimmet logs only the first 71, and the space code follows at
    // b+100 in both.
    const std::string a100(100, 'a');
    const std::string a71(71, 'a');
    // The single-byte code's line: Glimmet's ends with a line feed (shown as "\n" in the log).
    const std::string space = "Single byte Code 0x20   Mapped at Pos: 32";
    const std::string olderSpace = space + "\\n";
    const std::vector<BodyCase> cases = {
        {"0x81 is text, or a code", Body().Text("Hello").Code(0x81).Text("World"),
         [](uint32_t b) {
             // "Hello" is 5 bytes, so Glimmet's Hard Space sits at b+5 and "World" at b+6. Salvino
             // folds the 0x81 into one text line.
             return TwoColumns<Lines>{{L(b, "Text:'Hello World'")},
                                      {L(b, "Text:'Hello'"), L(b + 5, "Hard Space"), L(b + 6, "Text:'World'")}};
         },
         {0, 0}},
        {"100 letters: two pieces, or the first piece once", Body().Text(a100).Code(0x20),
         [&](uint32_t b) {
             // The second Salvino piece is a100.substr(71), 29 letters starting at b+71.
             return TwoColumns<Lines>{{L(b, "Text:'" + a71 + "'"), L(b + 71, "Text:'" + a100.substr(71) + "'"),
                                       L(b + 100, space)},
                                      {L(b, "Text:'" + a71 + "'"), L(b + 100, olderSpace)}};
         },
         {0, 0}},
        {"a run of exactly 71 letters is listed", Body().Text(a71).Code(0x20).Text(a71),
         [&](uint32_t b) {
             // A run of exactly 71 letters fits one piece. The space is at b+71 and the second run
             // starts at b+72, in both dialects.
             return TwoColumns<Lines>{
                 {L(b, "Text:'" + a71 + "'"), L(b + 71, space), L(b + 72, "Text:'" + a71 + "'")},
                 {L(b, "Text:'" + a71 + "'"), L(b + 71, olderSpace), L(b + 72, "Text:'" + a71 + "'")}};
         },
         {0, 0}},
        {"0x80 is shown as a blank, or as it is", Body().Text("A").Code(0x80).Text("B").Code(0x0A),
         [](uint32_t b) {
             // "\x80" "B" is split into two literals because "\x80B" would be read as a single hex
             // escape. A, 0x80 and B take three bytes, so the line feed is at b+3.
             return TwoColumns<Lines>{
                 {L(b, "Text:'A B'"), L(b + 3, "Single byte Code 0x0A   Mapped at Pos: 10")},
                 {L(b, "Text:'A\x80" "B'"), L(b + 3, "Single byte Code 0x0A   Mapped at Pos: 10\\n")}};
         },
         {0, 0}},
        {"a long run keeps its 0x80 where it stands",
         Body().Text(std::string(20, 'x')).Code(0x80).Text(std::string(20, 'y')).Code(0x0A),
         [](uint32_t b) {
             // 20 x's, one 0x80 and 20 y's take 41 bytes, putting the line feed at b+41.
             const std::string x(20, 'x'), y(20, 'y');
             return TwoColumns<Lines>{
                 {L(b, "Text:'" + x + " " + y + "'"), L(b + 41, "Single byte Code 0x0A   Mapped at Pos: 10")},
                 {L(b, "Text:'" + x + "\x80" + y + "'"), L(b + 41, "Single byte Code 0x0A   Mapped at Pos: 10\\n")}};
         },
         {0, 0}},
        {"0x00 is a filler, or a code line", Body().Text("ab").Code(0x00).Text("c"),
         [](uint32_t b) {
             // Salvino drops the 0x00 and joins "abc". Glimmet logs a code line at b+2 and resumes
             // text with "c" at b+3.
             return TwoColumns<Lines>{{L(b, "Text:'abc'")},
                                      {L(b, "Text:'ab'"),
                                       L(b + 2, "Single Byte function: 0x00, (document may be corrupt)"),
                                       L(b + 3, "Text:'c'")}};
         },
         {0, 0}},
        {"0xFF: damage, or a fixed-length code line", Body().Text("a").Code(0xFF).Text("b"),
         [](uint32_t b) {
             // Salvino passes over the damaged stretch behind it.
             return TwoColumns<Lines>{{L(b, "Text:'a'"), L(kTagDamage | (b + 1), "Invalid function: 0xFF, (document corrupt)")},
                                      {L(b, "Text:'a'"), L(b + 1, "Invalid function: 0xFF, (document corrupt)"),
                                       L(b + 2, "Text:'b'")}};
         },
         {0, 0}},
    };
    // The outer loop runs over the cases and the inner one over the dialects, so every case is
    // checked fresh under each profile.
    for (const BodyCase& c : cases) {
        for (Dialect d : kBoth) {
            // Installs the dialect's profile for this iteration only.
            InstalledDialect dialect(d);
            // A new context whose log starts empty, so the comparison below sees only this
            // listing.
            ScopedContext ctx;
            DocBuilder b;
            b.body = c.body;
            // Opens the built bytes; doc.file is null if the open fails, which the assertion stops
            // on.
            testsupport::OpenDoc doc(b.Build());
            ASSERT_NE(doc.file, nullptr);
            // The case's text and the dialect's name are streamed into a failure so it shows which
            // row broke.
            EXPECT_EQ(ListCodes(d, doc.file, &ctx.list), c.result.For(d)) << c.what << " " << NameOf(d);
            // The expected lines are computed only now, from doc.body, which is known once the
            // document is built.
            EXPECT_EQ(ctx.log.Lines(), c.lines(doc.body).For(d)) << c.what << " " << NameOf(d);
        }
    }
}

// Glimmet's scan stops at the bad trailer, returns 1 and ends its log with three lines. Salvino
// returns 0 and ends with a damage line.
TEST(Dialects, AWrongTrailerEndsGlimmetsScanWithItsThreeLines) {
    for (Dialect d : kBoth) {
        InstalledDialect dialect(d);
        ScopedContext ctx;
        DocBuilder b;
        // "a" is at doc.body, so the bad function begins at doc.body+1.
        b.body = Body().Text("a").Raw(WrongTrailer()).Text("b");
        testsupport::OpenDoc doc(b.Build());
        ASSERT_NE(doc.file, nullptr);
        const int32_t r = ListCodes(d, doc.file, &ctx.list);
        const Lines lines = ctx.log.Lines();
        // The "Document corrupt" line must be present exactly when the dialect is Glimmet.
        const bool corrupt = std::find(lines.begin(), lines.end(), L(0, "Document corrupt")) != lines.end();
        EXPECT_EQ(corrupt, d == Dialect::Glimmet) << NameOf(d);
        if (d == Dialect::Glimmet) {
            EXPECT_EQ(r, 1);
            ASSERT_GE(lines.size(), 3u);
            // The offset of the bad function, one byte after the "a".
            const uint32_t at = doc.body + 1;
            const size_t n = lines.size();
                        // The log shows a line feed as \n.
            EXPECT_EQ(lines[n - 3], L(0, "Document corrupt"));
            // %4X pads with spaces to four places; an offset of 0x10 would print as "OFFSET: 0x
            // 10   ".
            EXPECT_EQ(lines[n - 2], L(0, Format("\\nOFFSET: 0x%4X   ", at)));
            // The size is printed with %04x, lower-case and zero-padded, from byte [2] of the
            // function's bytes.
            EXPECT_EQ(lines[n - 1], L(0, Format("Function: D402    Size %04x\\n", WrongTrailer()[2])));
        } else {
            // Salvino marks the place and passes over the damaged stretch.
            EXPECT_EQ(r, 0);
            // Salvino tags the line with kTagDamage OR'ed onto the offset and writes the offset as
            // six upper-case hex digits.
            EXPECT_EQ(lines.back(), L(kTagDamage | (doc.body + 1), Format("Invalid function at 0x%06X", doc.body + 1)));
        }
    }
}

// Found, not found, and a search that the older scan gives up at damage.
TEST(Dialects, AFailedSearchIsNotFound) {
    // Covers found, not found, an empty needle, and text that sits behind damage.
    for (Dialect d : kBoth) {
        InstalledDialect dialect(d);
        ScopedContext ctx;
        DocBuilder b;
        // "Hello" starts at doc.body, the space is at +5 and the bad function at +6, with "World"
        // after it.
        b.body = Body().Text("Hello").Code(0x20).Raw(WrongTrailer()).Text("World");
        testsupport::OpenDoc doc(b.Build());
        ASSERT_NE(doc.file, nullptr);
        // Each dialect searches with its own entry point, under the same default-list guard as the
        // listings.
        auto search = [&](const char* text) {
            const engine::DefaultListScope noDefaultList(nullptr);
            return d == Dialect::Salvino ? SearchDocumentText(doc.file, 0, kWalkToEnd, text, false)
                                         : legacy::SearchText(doc.file, 0, kWalkToEnd, text, false);
        };
        // The lower-case needle matches "Hello" at the body's start, and the search returns that
        // offset.
        EXPECT_EQ(search("hello"), static_cast<int32_t>(doc.body)) << NameOf(d);
        // An empty needle is reported with -1, apart from both a hit and a miss.
        EXPECT_EQ(search(""), -1) << NameOf(d);
        // A miss returns 0; a text behind the damage returns 0 as well.
        EXPECT_EQ(search("absent"), 0) << NameOf(d);
        // Text behind the damage: Salvino passes over the damaged stretch,
        // Glimmet's scan fails there (1), which is no place found.
        EXPECT_EQ(search("world"), 0) << NameOf(d);
        // The underlying legacy scan, given "world" as its search text, fails with 1 at the
        // damage, and the search reports that as 0.
        if (d == Dialect::Glimmet) {
            EXPECT_EQ(legacy::ScanCodeStream(doc.file, nullptr, 0, kModeDecoded, kAll, kAll, kWalkToEnd, false,
                                             "world", false),
                      1);
        }
    }
}

// Cancel at the search's progress dialog: neither a place found nor none.
TEST(Dialects, ACancelledSearchIsNeitherFoundNorNotFound) {
    // Shows that a cancel yields kSearchCanceled rather than either a place found or 0.
    for (Dialect d : kBoth) {
        InstalledDialect dialect(d);
        ScopedContext ctx;
        DocBuilder b;
        // 5000 lines make the search long enough to pass through progress steps before it reaches
        // "Zebrafinch".
        for (int i = 0; i < 5000; ++i) b.body.Text("line " + std::to_string(i)).Code(0x0A);
        b.body.Text("Zebrafinch");
        testsupport::OpenDoc doc(b.Build());
        ASSERT_NE(doc.file, nullptr);
        auto search = [&] {
            const engine::DefaultListScope noDefaultList(nullptr);
            return d == Dialect::Salvino ? SearchDocumentText(doc.file, 0, kWalkToEnd, "zebrafinch", false)
                                         : legacy::SearchText(doc.file, 0, kWalkToEnd, "zebrafinch", false);
        };
        // The test progress cancels after its first step; setting it to -1 below turns the cancel
        // off again for the second search.
        ctx.progress.cancelAfterSteps = 1;
        // With the cancel at the first step, both dialects return kSearchCanceled.
        EXPECT_EQ(search(), engine::kSearchCanceled) << NameOf(d);
        ctx.progress.cancelAfterSteps = -1;
        // Uncancelled, the search finds the word near the end, so the offset returned is above 1.
        EXPECT_GT(search(), 1) << NameOf(d);
    }
}

// Tag layout, names, describer choices and dump limits that differ between the profiles, read one
// by one.
TEST(Dialects, TagLayoutNamesAndRows) {
    for (Dialect d : kBoth) {
        InstalledDialect dialect(d);
        ScopedContext ctx;
        const bool g = d == Dialect::Glimmet;
        // A place above 0x07FFFFFF: Salvino's offset field is 27 bits.
        EXPECT_EQ(OffsetOf(0x0ABCDEF1), g ? 0x0ABCDEF1u : 0x02BCDEF1u) << NameOf(d);
        // A block of 0xFFF survives whole in Glimmet's tag; Salvino keeps 11 bits, giving 0x7FF.
        EXPECT_EQ(BlockOf(MakeBlockTag(0xFFF, 7)), g ? 0xFFFu : 0x7FFu) << NameOf(d);
        EXPECT_STREQ(PacketTypeName(0x37, 1).c_str(), g ? "Undefined" : "Level 9 Outline Style Information") << NameOf(d);
        EXPECT_EQ(PacketTypeName(0, 3), g ? "available entry" : "Available Entry") << NameOf(d);
        EXPECT_STREQ(SingleByteCodeName(0x98), g ? "Unknown single byte function" : "Reserved single byte function");
        EXPECT_STREQ(VariableFunctionText(VarFunctionKey(0xD1, 0x1C)), g ? "New Undocumented Function" : "Line Count");
        EXPECT_EQ(PacketDescriberOf(0x44), g ? PacketDescriberId::None : PacketDescriberId::BorderStyle);
        EXPECT_EQ(FunctionDescriberOf(0xD4, 42), g ? FunctionDescriberId::None : FunctionDescriberId::TableDefinition);
        // The profile's limit on a field dump is 1024 for Glimmet and 10240 for Salvino.
        const auto& limits = Ctx().profile->describerLimits;
        EXPECT_EQ(limits.fieldDump, g ? 1024 : 10240);
        const graphics::DumpDialect& dump = graphics::CurrentDumpDialect();
        // An empty record table in the dialect means Salvino's table applies, so the test reads
        // that table in its place.
        const auto records = dump.records.empty() ? graphics::SalvinoRecordTable() : dump.records;
        EXPECT_STREQ(records[58].title, g ? "No-op" : "Envelope Definition") << NameOf(d);
        // Only Salvino's table holds more than 64 records.
        EXPECT_EQ(records.size() > 64, !g) << NameOf(d);
        // The whole rest of a record, 20,000 bytes, is dumped by Glimmet.
        EXPECT_EQ(dump.hexDumpLimit, g ? 0u : 10240u);
    }
}

// The two sizes straddle the limit: only Glimmet, and only at 64001 bytes, logs the warning in
// place of the packet.
TEST(Dialects, APacketOf64001BytesIsShownByOneProfileOnly) {
    // The first size lands exactly on the limit, the second one byte past it.
    for (const size_t size : {size_t{64000}, size_t{64001}}) {
        for (Dialect d : kBoth) {
            InstalledDialect dialect(d);
            ScopedContext ctx;
            DocBuilder b;
            testsupport::Packet p;
            p.type = 0x01;
            // The payload is all 0x41 bytes, so only its size matters.
            p.payload.assign(size, 0x41);
            const uint16_t id = b.Add(p);
            testsupport::OpenDoc doc(b.Build());
            ASSERT_NE(doc.file, nullptr);
            // Reading the index must return 0 before the packets are scanned and the one packet is
            // described.
            ASSERT_EQ(ReadIndex(doc.file, nullptr), 0);
            ScanPackets(doc.file, nullptr, -1, false, kModeDecoded, nullptr, 0);
            // Sends the describe output to ctx.detail, whose lines the log records under the
            // "detail" target.
            const engine::DescribeIntoScope into(&ctx.detail);
            DescribePacket(doc.file, id, &ctx.detail);
            const Lines lines = ctx.log.Lines();
            // The wording is matched as logged, "greater that" included.
            const std::string warning = "L detail 00000000 WARNING, packet not displayed, greater that 64000 bytes";
            // 64,000 bytes fill the older buffer exactly and are shown.
            EXPECT_EQ(std::find(lines.begin(), lines.end(), warning) != lines.end(), d == Dialect::Glimmet && size > 64000)
                << NameOf(d) << " " << size;
        }
    }
}

// Drives each dialect's outline numbering directly with two outer records and one embedded one.
TEST(Dialects, NestedRecordsAreNumberedBySalvinoOnly) {
    for (Dialect d : kBoth) {
        InstalledDialect dialect(d);
        ScopedContext ctx;
        // The numbering object comes from the installed dialect, so the same calls produce each
        // profile's numbers.
        const graphics::OutlineNumbering& n = *graphics::CurrentDumpDialect().outline;
        graphics::OutlineState o;
        // Two records announced at the outer level, the second announcing
        // one inside an embedded record.
        o.pendingCount = 2;
        // Opens the outer level with two records pending.
        n.Open(o, 0);
        std::vector<std::string> shown;
        // nullopt means the line carries no number; "(plain)" stands in so the vector can be
        // compared.
        shown.push_back(n.Number(o, 0, 0).value_or("(plain)"));
        o.pendingCount = 1;
        n.Open(o, 1);
        // Two lines at nesting 1 inside the embedded record, then one back at the outer level, all
        // at depth 2.
        for (uint8_t nesting : {1, 1, 0}) shown.push_back(n.Number(o, nesting, 2).value_or("(plain)"));
        // Glimmet opens the inner level all the same: its count shows at the
        // next outer line, one place in.
        const TwoColumns<Lines> expected{{"2", "  1", "  -", "-"}, {"2", "(plain)", "(plain)", "-1"}};
        // Salvino indents the inner count by two spaces. Glimmet leaves the inner lines plain and
        // shows the count one place in on the next outer line ("-1").
        EXPECT_EQ(shown, expected.For(d)) << NameOf(d);
    }
}

namespace {

using testsupport::WithData;

// A document recipe paired with each dialect's list lines from the check.
struct CheckCase {
    const char* what;
    // Builds a fresh DocBuilder each time it is called, so each dialect checks its own copy of the
    // document.
    std::function<DocBuilder()> build;
    TwoColumns<Lines> lines;
};

}  // namespace

// The check's count, mismatch and verdict lines: one engine, two wordings.
TEST(Dialects, TheCheckWordsItsCountsAndVerdictByProfile) {
    // Each case yields one or more finding lines and a final verdict line with tag 0.
    const std::vector<CheckCase> cases = {
        {"a sound document",
         [] {
             DocBuilder b;
             b.body.Text("x");
             return b;
         },
         {{"L list 00000000 No Corruption Found"}, {"L list 00000000 Document is OK"}}},
        {"a NULL byte in a text block",
         [] {
             // A type 0x08 packet whose text block holds a 0x00 between "ab" and "c".
             DocBuilder b;
             testsupport::Packet text;
             text.type = 0x08;
             text.blocks = {Body().Text("ab").Code(0x00).Text("c")};
             b.Add(text);
             b.body.Text("z");
             return b;
         },
         // The older check names the byte but does not count it against the document.
         {{"L list 20000001 Encountered a NULL byte", "L list 00000000 Document CORRUPT"},
          {"L list 20000001 Encountered a NULL byte", "L list 00000000 Document is OK"}}},
        {"a wrong use count and a use-once packet used twice",
         [] {
             // One packet whose stored use count is wrong, and one flagged 0x04 that the body uses
             // twice.
             DocBuilder b;
             const uint16_t a = b.Add(WithData(0x20, {'A'}));
             testsupport::Packet once = WithData(0x08, {'B'});
             // With flag 0x04 set, Glimmet reports the second use as "MAX1 error"; Salvino's list
             // has no such line.
             once.flags = 0x04;
             const uint16_t o = b.Add(once);
             b.body.Text("x")
                 .Var(testsupport::Func(0xD4, 0x1A, {a}))
                 .Var(testsupport::Func(0xD4, 0x1A, {o}))
                 .Var(testsupport::Func(0xD4, 0x1A, {o}));
             // A stored count of 300 against one actual use. Salvino prints it in hex (300 is
             // 0x12C), Glimmet in decimal.
             b.At(a).useCount = 300;
             return b;
         },
         {{"L list 20000001 Prefix ID#0001 Use Packet=0x12C, Calc=0x1 Hidden Packet=0x0, Calc=0x0. Type (Font Name List)",
           "L list 00000000 Document CORRUPT"},
          {"L list 20000001 Prefix ID#0001 Use Packet=300, Calc=1 Hidden Packet=0, Calc=0. Type (Font Name List)",
           "L list 20000002 MAX1 error. Prefix ID#0002  Use=2, Calc=2  Hidden=0, Calc=0. Type (General QW Text)",
           "L list 00000000 Document CORRUPT"}}},
        {"a use inside an undo area that the stored hidden count lacks",
         [] {
             // The font's only use sits inside an undo area, so the check counts one hidden use
             // where the stored hidden count is 0.
             DocBuilder b;
             testsupport::Packet font = WithData(0x25, {'F'});
             // Flag 0x08 adds one counted use; with that and the use in the undo area, Salvino
             // computes use 0 but Glimmet computes use 1.
             font.flags = 0x08;  // counted once for the flag
             font.useCount = 1;
             font.hiddenCount = 0;
             const uint16_t f = b.Add(font);
             // The use of f lies between UndoStart and UndoEnd, which is where the hidden count of
             // 1 comes from.
             b.body.Text("x").UndoStart().Var(testsupport::Func(0xD4, 0x1A, {f})).UndoEnd().Text("y");
             return b;
         },
         {{"L list 20000001 Prefix ID#0001 Use Packet=0x1, Calc=0x0 Hidden Packet=0x0, Calc=0x1. Type (Initial Font)",
           "L list 00000000 Document CORRUPT"},
          {"L list 20000001 Prefix ID#0001 Use Packet=1, Calc=1 Hidden Packet=0, Calc=1. Type (Initial Font)",
           "L list 00000000 Document CORRUPT"}}},
    };
    for (const CheckCase& c : cases) {
        for (Dialect d : kBoth) {
            InstalledDialect dialect(d);
            ScopedContext ctx;
            testsupport::OpenDoc doc(c.build().Build());
            ASSERT_NE(doc.file, nullptr);
            const engine::DefaultListScope noDefaultList(nullptr);
            // Salvino's check takes the document and list; the legacy one also takes kWalkToEnd.
            if (d == Dialect::Salvino)
                CheckDocument(doc.file, &ctx.list);
            else
                legacy::CheckDocument(doc.file, &ctx.list, kWalkToEnd);
            Lines lines;
            // rfind(prefix, 0) == 0 tests whether a line starts with the prefix; only the "list"
            // target's lines are kept.
            for (const std::string& l : ctx.log.Lines())
                if (l.rfind("L list ", 0) == 0) lines.push_back(l);
            EXPECT_EQ(lines, c.lines.For(d)) << c.what << " " << NameOf(d);
        }
    }
}

namespace {

// The log's lines of one target, hex-dump rows left out.
Lines ShownBy(const testsupport::ScopedContext& ctx, const std::string& target) {
    // Returns whole log lines, head and tag included, for the given target.
    Lines out;
    const std::string head = "L " + target + " ";
    for (const std::string& l : ctx.log.Lines()) {
        if (l.rfind(head, 0) != 0) continue;
        // Skips the head and the eight-digit tag with its space; for "L list 00000003 x", this
        // leaves "x".
        const std::string text = l.substr(head.size() + 9);
        // A row whose text has '-' then ' ' at positions 5 and 6 is taken for a hex-dump row and
        // dropped.
        const bool hexRow = text.size() > 6 && text[5] == '-' && text[6] == ' ';
        if (!hexRow) out.push_back(l);
    }
    return out;
}

// A packet, an available entry, a packet whose child list names an id past
// the table and whose blocks hold 0xFF and 0x00, and a deleted packet.
DocBuilder PacketKinds() {
    // The entries come out as ids 1 to 4 after the index entry 0, as the expected list rows below
    // show.
    DocBuilder b;
    const uint16_t a = b.Add(WithData(0x20, {'A'}));
    // An available entry takes id 2.
    b.AddAvailable();
    testsupport::Packet text;
    text.type = 0x08;
    // Id 9 is past the table, which ends at id 4.
    text.children = {a, 9};
    // One block holds 0x48 0xFF and the other 0x48 0x00; only Glimmet's detail reports both.
    text.blocks = {Body().Raw({0x48, 0xFF}), Body().Raw({0x48, 0x00})};
    b.Add(text);
    // A type 0x00 entry with four data bytes is listed as the deleted packet at id 4.
    b.Add(WithData(0x00, {1, 2, 3, 4}));
    b.body.Text("z");
    return b;
}

}  // namespace

// The list names a deleted packet in each profile's words.
TEST(Dialects, TheListNamesDeletedPacketsByProfile) {
    const TwoColumns<Lines> expected{
        {L(0, " 0) Index information"), L(1, " 1) Font Name List"), L(2, " 2) Available Entry"),
         L(3, " 3) General QW Text"), L(4, " 4) Deleted Packet")},
        {L(0, " 0) Index information"), L(1, " 1) Font Name List"), L(2, " 2) available entry"),
         L(3, " 3) General QW Text"), L(4, " 4) deleted packet")}};
    for (Dialect d : kBoth) {
        InstalledDialect dialect(d);
        ScopedContext ctx;
        testsupport::OpenDoc doc(PacketKinds().Build());
        ASSERT_NE(doc.file, nullptr);
        // Listing every packet must return 0 before its rows are compared.
        ASSERT_EQ(ListAllPackets(doc.file, &ctx.list, kModeDecoded, nullptr, 0), 0);
        EXPECT_EQ(ShownBy(ctx, "list"), expected.For(d)) << NameOf(d);
        // This call of ListedPacketName yields each profile's available-entry wording, with the
        // same capitals as in the list.
        EXPECT_EQ(ListedPacketName(0, 4, 0), d == Dialect::Salvino ? "Available Entry" : "available entry");
    }
}

// A packet's detail in each mode: Salvino's form, or the older one with its
// own findings and no "DELETED Packet Information" (hex rows left out).
TEST(Dialects, PacketDetailsTakeEachProfilesForm) {
    struct DetailCase {
        const char* what;
        int32_t id;
        int mode;
        // The expected lines get the packet table, so data offsets come from the opened document.
        std::function<TwoColumns<Lines>(const std::vector<PacketEntry>&)> lines;
    };
    // The header offset the expectations use for an id; id 3 gives 16 + 42 = 58, printed as 0x3A.
    auto at = [](uint32_t id) { return 16 + id * 14; };
    const std::vector<DetailCase> cases = {
        {"the index entry in hex", 0, kModeHex,
         [&](const std::vector<PacketEntry>&) {
             // Only Salvino adds the header offset to the heading.
             return TwoColumns<Lines>{{L(0, Format("Header Information  (Offset: 0x%X)", at(0))), L(0, " ")},
                                      {L(0, "Header Information"), L(0, " ")}};
         }},
        {"child ids and text blocks in hex", 3, kModeHex,
         [&](const std::vector<PacketEntry>& p) {
             // Salvino reports only the out-of-range child id. Glimmet reports it with its own
             // spelling and also reports the 0xFF and NULL bytes of the blocks.
             return TwoColumns<Lines>{
                 {L(0, Format("Header Information  (Offset: 0x%X)", at(3))), L(0, " "),
                  L(0, Format("Packet Information  (Offset: 0x%X)", p[3].entry.DataOffset())),
                  L(kTagPacket + 3, "Prefix ID is too large!")},
                 {L(0, "Header Information"), L(0, " "), L(0, "Packet Information"),
                  L(kTagPacket + 3, "Prefix ID is to large!"), L(0, "**Invalid 0xFF byte in prefix text block"),
                  L(kTagPacket + 3, "Encountered a NULL byte")}};
         }},
        {"a deleted packet decoded", 4, kModeDecoded,
         [&](const std::vector<PacketEntry>& p) {
             // The deleted packet's four data bytes and its data offset, as both dialects print
             // them.
             const std::string size = Format("size=0x%08lX  offset=0x%08lX", 4ul,
                                             static_cast<unsigned long>(p[4].entry.DataOffset()));
             const Lines head{L(0, "Header Information"), L(0, "flags=0x00 ( )")};
             // Both dialects share the first two lines and differ from the type line on.
             Lines salvino = head, glimmet = head;
             salvino.insert(salvino.end(), {L(0, "type=0x00 (Available Entry)"), L(0, "use cnt=0x0000 hide cnt=0x0000"),
                                            L(0, size), L(0, " "), L(0, "DELETED Packet Information")});
             glimmet.insert(glimmet.end(), {L(0, "type=0x00 (available entry)"), L(0, "use cnt=0x0000 hide cnt=0x0000"),
                                            L(0, size), L(0, " "), L(0, "Packet Information"), L(0, "No Child Packets"),
                                            L(0, " "), L(0, " "), L(0, "<<<No ASCII display, using HEX display>>>"),
                                            L(0, " ")});
             return TwoColumns<Lines>{salvino, glimmet};
         }},
    };
    for (const DetailCase& c : cases) {
        for (Dialect d : kBoth) {
            InstalledDialect dialect(d);
            ScopedContext ctx;
            testsupport::OpenDoc doc(PacketKinds().Build());
            ASSERT_NE(doc.file, nullptr);
            ASSERT_EQ(ShowPacketDetail(doc.file, &ctx.list, c.id, c.mode, nullptr), 0);
            // Ctx().doc.packets is the table of the document opened in this iteration.
            EXPECT_EQ(ShownBy(ctx, "list"), c.lines(Ctx().doc.packets).For(d)) << c.what << " " << NameOf(d);
        }
    }
}

// The code listing's progress dialog carries each profile's caption.
TEST(Dialects, TheCodeListingShowsEachProfilesProgressCaption) {
    // The single caption each dialect's progress dialog is expected to show.
    const TwoColumns<std::vector<std::string>> expected{{"Building Document Code Summary"},
                                                       {"Scanning for Errors:  Pass 2"}};
    for (Dialect d : kBoth) {
        InstalledDialect dialect(d);
        ScopedContext ctx;
        DocBuilder b;
        // A 20000-letter body makes the listing show its progress dialog.
        b.body.Text(std::string(20000, 'a'));
        testsupport::OpenDoc doc(b.Build());
        ASSERT_NE(doc.file, nullptr);
        // The same entry point is called under both dialects, so the caption comes from the
        // installed profile.
        EXPECT_EQ(ListDocumentCodes(doc.file, nullptr, kModeDecoded, kAll, 0x7FFFFFFF, kWalkToEnd), 0);
        EXPECT_EQ(ctx.progress.captions, expected.For(d)) << NameOf(d);
        // The profile's stored caption id is checked alongside the caption seen.
        EXPECT_EQ(Ctx().profile->codeListCaption, d == Dialect::Salvino ? 57615 : 57611);
    }
}

// Counted graphics loops end at the end of the data in both dialects, each
// with its own end-of-data line; Line Join is range-checked in both.
TEST(Dialects, GraphicsLoopsEndAtTheEndOfTheDataAndLineJoinIsChecked) {
    // A graphics record whose declared length may exceed its data, and the detail lines expected
    // at its end.
    struct GraphicsCase {
        const char* what;
        uint8_t type;
        uint32_t length;
        std::vector<uint8_t> data;
        uint32_t at;  // the record shown in detail
        Lines tail;   // the detail's last lines, end-of-data lines marked "EOF"
    };
    // Packs 16-bit values low byte first; 500 becomes F4 01.
    auto words = [](std::initializer_list<uint16_t> w) {
        std::vector<uint8_t> b;
        for (uint16_t v : w) b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
        return b;
    };
    // The first two cases declare far more data than they supply, and their tails end in
    // end-of-data lines; the Line Join case is complete.
    const std::vector<GraphicsCase> cases = {
        {"pattern thresholds", 9, 4 + 500 * 2, words({3, 500, 11, 22}), 0x35,
         {"        1:    Resolution Threshold =    22 ", "EOF", "EOF"}},
        // The guides stop where the data does: no vertical axis after them.
        {"ruler guides", 4, 8 + 65535 * 2, words({1, 2, 3, 0xFFFF, 7, 0x0202}), 0x35,
         {"      202h (  514) ", "EOF", "EOF"}},
        {"line join 7", 46, 1, {7}, 0x35,
         {"  Line Join Style    7h (    7) is out of range.", "        Line Join Style  =   7 - Custom "}},
    };
    for (const GraphicsCase& c : cases) {
        for (Dialect d : kBoth) {
            InstalledDialect dialect(d);
            ScopedContext ctx;
            testsupport::QwgBuilder q;
            // A start-of-body record comes first, then the record under test.
            q.Record(4, 1, 0, testsupport::QwgStartBody(false, 0).b);
            // The record declares c.length bytes but carries only c.data.
            q.RecordWithLength(4, c.type, 0, c.length, c.data);
            const std::string eof = Text(Msg::UnexpectedEof);
            testsupport::ScopedTempDir dir;
            const std::string path = dir.File("g.qwg");
            ASSERT_TRUE(testsupport::WriteFileBytes(path, q.bytes));
            DocFile* f = OpenDocFile(path, kOpenRead | kOpenIgnored);
            ASSERT_NE(f, nullptr);
            const engine::DefaultListScope noDefaultList(nullptr);
            // The check succeeds (1) in every case. It puts the end-of-data message on the default
            // list only for the cases marked "EOF".
            ASSERT_EQ(graphics::CheckQwgRecords(f, &ctx.defaultList, 0), 1);
            const bool cut = c.tail.back() == "EOF";
            EXPECT_EQ(ctx.defaultList.Texts(), cut ? Lines{eof} : Lines{}) << c.what << " " << NameOf(d);
            ASSERT_EQ(graphics::DumpQwgRecordAt(f, &ctx.list, c.at, kModeDecoded, 0), 1);
            Lines tail = ctx.list.Texts();
            ASSERT_GE(tail.size(), c.tail.size());
            // Keeps only the last lines, as many as the case lists.
            tail.erase(tail.begin(), tail.end() - static_cast<ptrdiff_t>(c.tail.size()));
            for (std::string& line : tail)
                if (line == eof) line = "EOF";
            EXPECT_EQ(tail, c.tail) << c.what << " " << NameOf(d);
            // The reader is stopped before the file is closed.
            graphics::StopQwgReader(f);
            CloseDocFile(f);
        }
    }
}

// A file whose mode lets no one write it opens read-only in both programs,
// whoever opens it: root too, whom the system would let write it. One whose
// owner may write it opens read-write for root and for its owner.
TEST(Dialects, AFileNoOneMayWriteOpensReadOnlyWhoeverOpensIt) {
    // Two dialects, root or not, plain or compound file, three modes: 24 rows, of which those
    // needing root run only as root.
    for (Dialect d : kBoth) {
        for (bool root : {true, false}) {
            for (bool compound : {false, true}) {
                // 0444 and 0400 carry no write bit for anyone; 0644 lets the owner write.
                for (mode_t mode : {0444, 0400, 0644}) {
                    const std::string what = Format("%s, %s, %s, %o", NameOf(d), root ? "root" : "not root",
                                                    compound ? "compound" : "plain", mode);
                    SCOPED_TRACE(what);
                    const std::optional<std::string> got = testsupport::AsRootOrNot(root, [&] {
                        InstalledDialect installed(d);
                        ScopedContext ctx;
                        testsupport::ScopedTempDir dir;
                        const std::string path = dir.File("doc.qwd");
                        const std::vector<uint8_t> bytes = DocBuilder().Build();
                        // A write or chmod failure yields "not written", which can never equal the
                        // expected text.
                        if (!(compound ? testsupport::WriteCompound(path, bytes)
                                       : testsupport::WriteFileBytes(path, bytes)) ||
                            chmod(path.c_str(), mode) != 0)
                            return std::string("not written");
                        FileHeader header;
                        // Both start at -1, so a value the open does not set shows up in the
                        // result.
                        int readOnly = -1, verdict = -1;
                        DocFile* f = d == Dialect::Salvino ? OpenDocument(path, &header, &readOnly, &verdict)
                                                           : legacy::OpenDocument(path, &header, &readOnly, &verdict);
                        std::string out = f ? Format("opened, read-only %d", readOnly) : "not opened";
                        if (f) CloseDocument(f);
                        return out;
                    });
                    if (!got) continue;  // root's rows need root
                    // (mode & 0222) == 0 means no write bit at all: 0444 gives read-only 1, and
                    // 0644 & 0222 = 0200 gives 0.
                    EXPECT_EQ(*got, Format("opened, read-only %d", (mode & 0222) == 0 ? 1 : 0));
                }
            }
        }
    }
}
