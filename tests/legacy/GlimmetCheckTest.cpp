// The older check's pieces: text blocks read only inside themselves, the
// counts made per check in the check's state, and the verdict from the
// counts alone, returned; a cancelled check gives none.

#include "legacy/engine/GlimmetCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CheckState.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Operation.h"
#include "engine/OutputSink.h"
#include "engine/Walker.h"
#include "tests/legacy/Dialects.h"
#include "tests/legacy/Fixtures.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/OpenDoc.h"
#include "tests/support/Recording.h"

using namespace engine;
using legacy::UseCounts;
using legacy::Verdict;
using legacytest::Dialect;
using legacytest::InstalledDialect;
using testsupport::ScopedContext;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

namespace {

// Size given both to the document's packet table and to each UseCounts, so the row with id 7 lies
// past the table and is reported out of range.
constexpr uint32_t kEntries = 4;  // ids 1-3

// One row of the text-block table: the bytes fed to CheckTextBlockCodes, the exact finding lines
// expected on the list in order, and how many uses packet 1 has counted afterwards.
struct BlockCase {
    const char* what;
    Bytes block;
    Lines findings;
    uint16_t uses1;  // counted uses of packet 1
};

// Shared by several rows: a header running past the block, a size below 4, a size past the block
// and a wrong trailer size all give this same line.
const char* kMismatch = "Error. Function End length doesn't match begin length!";

}  // namespace

TEST(GlimmetCheck, TextBlocksAreReadOnlyInsideThemselves) {
    const std::vector<BlockCase> cases = {
        {"a NULL byte", {'a', 0x00, 'b'}, {"Encountered a NULL byte"}, 0},
        {"0xFF is printed without a tag", {0xFF, 'a'}, {"**Invalid 0xFF byte in prefix text block"}, 0},
        {"a sound function with an id", {0xD4, 0x1A, 0x0C, 0x00, 0x80, 0x01, 0x01, 0x00, 0x00, 0x0C, 0x00, 0xD4}, {}, 1},
        {"the header passes the block", {'a', 0xD4, 0x1A, 0x0A}, {kMismatch}, 0},
        {"the id list passes the block: the ids inside count",
         {0xD4, 0x1A, 0x20, 0x00, 0x80, 0x03, 0x01, 0x00, 0x01, 0x00, 0x02}, {kMismatch}, 2},
        {"an id beyond the table", {0xD4, 0x1A, 0x0C, 0x00, 0x80, 0x01, 0x07, 0x00, 0x00, 0x0C, 0x00, 0xD4},
         {"Prefix ID out of range!"}, 0},
        {"a size of 0", {0xD4, 0x1A, 0x00, 0x00, 0x00, 0x00}, {"Error. INVALID Function End length!"}, 0},
        {"a size below 4", {0xD4, 0x1A, 0x03, 0x00, 0x00, 0x00}, {kMismatch}, 0},
        {"a size past the block", {0xD4, 0x1A, 0x40, 0x00, 0x00, 0x00, 0xD4}, {kMismatch}, 0},
        {"a wrong trailer size, then on", {0xD4, 0x1A, 0x08, 0x00, 0x00, 0x07, 0x00, 0xD4, 0x00},
         {kMismatch, "Encountered a NULL byte"}, 0},
        {"a wrong trailer group", {0xD4, 0x1A, 0x08, 0x00, 0x00, 0x08, 0x00, 0xD5},
         {"Error! Function End Group byte doesn't match beginning Group byte"}, 0},
        {"fixed-length functions are stepped over unchecked", {0xF0, 0x00, 0x00, 0x01, 'a'}, {}, 0},
    };
    for (const BlockCase& c : cases) {
        // A fresh dialect, context and counts per row, so no finding line or counted use carries
        // over from one row to the next.
        InstalledDialect glimmet(Dialect::Glimmet);
        ScopedContext ctx;
        // The packet table is sized to match the counts, so the out-of-range check has a table to
        // compare ids against.
        Ctx().doc.packets.resize(kEntries);
        UseCounts counts(kEntries);
        // The final 2 shows up in the tag of each finding as kTagPacket + 2; lines starting with
        // "**" are expected with tag 0 instead.
        legacy::CheckTextBlockCodes(c.block, &ctx.list, &counts, 2);
        Lines shown;
        for (const auto& line : ctx.list.lines) {
            shown.push_back(line.text);
            const bool printed = line.text.starts_with("**");
            EXPECT_EQ(line.tag, printed ? 0u : kTagPacket + 2) << c.what;
        }
        // Order matters: in the wrong-trailer-size row the mismatch comes first, then reading goes
        // on and meets the NULL byte after it.
        EXPECT_EQ(shown, c.findings) << c.what;
        // Only packet 1 is checked; in the id-list row two uses of it are expected even though the
        // block ends before its size says.
        EXPECT_EQ(counts.At(1).uses, c.uses1) << c.what;
    }
}

TEST(GlimmetCheck, CountsTakeNoIdOutsideTheirTable) {
    UseCounts counts(3);
    // Of these five ids, the asserts show 1 and 3 counted once each and 4 not counted at all.
    for (uint32_t id : {0u, 1u, 3u, 4u, 0xFFFFu}) counts.Add(id, false);
    // A hidden use goes to the hidden count only; the uses of packet 2 are not asserted.
    counts.Add(2, true);
    EXPECT_EQ(counts.At(1).uses, 1);
    EXPECT_EQ(counts.At(3).uses, 1);
    EXPECT_EQ(counts.At(2).hidden, 1);
    EXPECT_EQ(counts.At(4).uses, 0);
    // With the earlier use this makes 70001 adds; a 16-bit wrap would leave 70001 - 65536 = 4465,
    // so the count must stop at 0xFFFF.
    for (int i = 0; i < 70000; ++i) counts.Add(1, false);
    EXPECT_EQ(counts.At(1).uses, 0xFFFF);  // no wrap to a small count
}

// The shared engine's counting reaches the counts in the check's state
// while a check runs, and the installed profile is never changed for it.
TEST(GlimmetCheck, TheEngineCountsIntoTheCheckOnlyWhileItRuns) {
    InstalledDialect glimmet(Dialect::Glimmet);
    ScopedContext ctx;
    const Profile* installed = Ctx().profile;
    const ReferenceCounter& counter = *installed->refCounter;
    // Before any UseCounts are assigned to the check's state, this call must leave nothing behind.
    counter.CountUse(1, false);  // no counts made: nowhere
    Ctx().check.useCounts = UseCounts(3);
    // Counts exist but no check operation is running, so this use of packet 2 must not land: the
    // uses asserted below total 1, from inside the scope only.
    counter.CountUse(2, false);  // no check running: a listing's walk
    {
        // The scope marks a check count as running only for this block; the counts reached here
        // are the ones asserted after it closes.
        OperationScope check(Operation::CheckCount);
        counter.CountUse(2, false);
        counter.CountUse(2, true);
        // Neither the min-use count on a new empty packet nor the booking with id 0xFFFF may add
        // to packet 2, and the booking leaves no entry in the check's refs.
        counter.CountMinUse(Ctx().doc.packets.emplace_back());
        counter.Book(0xFFFF, kRefBody, 0xFF, 2, 0);
    }
    EXPECT_EQ(Ctx().check.useCounts.At(2).uses, 1);
    EXPECT_EQ(Ctx().check.useCounts.At(2).hidden, 1);
    EXPECT_EQ(Ctx().profile, installed);
    EXPECT_TRUE(Ctx().check.refs.empty());
}

// The check returns the verdict its last line gives, counts afresh each
// time and leaves no counts and no other profile behind; a file without
// an index gets no verdict.
TEST(GlimmetCheck, TheCheckReturnsItsVerdict) {
    struct Row {
        const char* what;
        uint16_t storedUses;
        Verdict verdict;
        const char* last;
    };
    const Row rows[] = {
        {"the stored count as found", 1, Verdict::Sound, "Document is OK"},
        {"a stored count off", 2, Verdict::Corrupt, "Document CORRUPT"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        InstalledDialect glimmet(Dialect::Glimmet);
        ScopedContext ctx;
        testsupport::DocBuilder b;
        testsupport::Packet font;
        font.type = 0x25;
        font.payload = {'F'};
        font.useCount = r.storedUses;
        const uint16_t id = b.Add(font);
        // One use of the font between two text runs, so the check counts 1 use: a stored count of
        // 1 is Sound and a stored count of 2 is Corrupt.
        b.body.Text("x").Var(testsupport::Func(0xD4, 0x1A, {id})).Text("y");
        testsupport::OpenDoc doc(b.Build());
        ASSERT_NE(doc.file, nullptr);
        const Profile* installed = Ctx().profile;
        // Two runs on the same file: if the first run's counts were kept, the second would count 2
        // uses and flip the verdict.
        for (int run = 0; run < 2; ++run) {
            ctx.list.lines.clear();
            const engine::DefaultListScope noDefaultList(nullptr);
            EXPECT_EQ(legacy::CheckDocument(doc.file, &ctx.list, kWalkToEnd), r.verdict) << run;
            ASSERT_FALSE(ctx.list.lines.empty());
            EXPECT_EQ(ctx.list.lines.back().text, r.last) << run;
            if (r.verdict == Verdict::Corrupt) {
                // The finding for the off count names the stored value 2 against the counted 1 and
                // comes before the verdict line.
                EXPECT_EQ(ctx.list.lines.front().text,
                          "Prefix ID#0001 Use Packet=2, Calc=1 Hidden Packet=0, Calc=0. Type (Initial Font)")
                    << run;
            }
            EXPECT_EQ(Ctx().check.corruptFound, r.verdict == Verdict::Corrupt) << run;
            // The counts are dropped when the check ends, on both verdicts.
            EXPECT_EQ(Ctx().check.useCounts.Size(), 0u) << run;
            EXPECT_EQ(Ctx().profile, installed) << run;
        }
    }

    InstalledDialect glimmet(Dialect::Glimmet);
    ScopedContext ctx;
    testsupport::ScopedTempDir dir;
    // A file of 64 'a' bytes has no index, so CheckDocument returns NoIndex rather than a Sound or
    // Corrupt verdict.
    const std::string path = dir.File("plain.txt");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, Bytes(64, 'a')));
    DocFile* f = OpenDocFile(path, kOpenRead);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(legacy::CheckDocument(f, &ctx.list, kWalkToEnd), Verdict::NoIndex);
    CloseDocFile(f);
}

// The older verdict compares the stored use count with the counted uses
// alone (the min-use flag is among them) and the stored hidden count with
// the counted hidden uses; only 0x3F and 0x4E are spared the first line.
TEST(GlimmetCheck, TheVerdictComparesUsesAndHiddenUses) {
    struct Row {
        const char* what;
        // The flags and type go into the first two bytes of the index entry.
        uint8_t flags, type;
        uint16_t storedUse, storedHidden, uses, hidden;
        Lines lines;
    };
    const char* kOk = "Document is OK";
    const char* kCorrupt = "Document CORRUPT";
    const std::vector<Row> rows = {
        {"all as stored", 0x08, 0x25, 1, 0, 1, 0, {kOk}},
        {"a hidden use the stored count lacks", 0x08, 0x25, 1, 0, 1, 1,
         {"Prefix ID#0001 Use Packet=1, Calc=1 Hidden Packet=0, Calc=1. Type (Initial Font)", kCorrupt}},
        {"a stored hidden use not found", 0x00, 0x25, 0, 2, 0, 1,
         {"Prefix ID#0001 Use Packet=0, Calc=0 Hidden Packet=2, Calc=1. Type (Initial Font)", kCorrupt}},
        {"a use count off", 0x00, 0x20, 3, 0, 2, 0,
         {"Prefix ID#0001 Use Packet=3, Calc=2 Hidden Packet=0, Calc=0. Type (Font Name List)", kCorrupt}},
        {"type 0x3F is spared", 0x00, 0x3F, 0, 0, 0, 4, {kOk}},
        {"type 0x4E is spared", 0x00, 0x4E, 5, 0, 0, 0, {kOk}},
        {"type 0x53 is not", 0x00, 0x53, 0, 0, 0, 1,
         {"Prefix ID#0001 Use Packet=0, Calc=0 Hidden Packet=0, Calc=1. Type (Windows data store directory)", kCorrupt}},
        {"a use-once packet stored twice, of any type", 0x04, 0x08, 2, 0, 2, 0,
         {"MAX1 error. Prefix ID#0001  Use=2, Calc=2  Hidden=0, Calc=0. Type (General QW Text)", kCorrupt}},
    };
    for (const Row& r : rows) {
        InstalledDialect glimmet(Dialect::Glimmet);
        ScopedContext ctx;
        Ctx().doc.packets.resize(2);
        // Packet 1 is the one checked; slot 0 of the table is left untouched.
        IndexEntry& e = Ctx().doc.packets[1].entry;
        e.bytes[0] = r.flags;
        e.bytes[1] = r.type;
        // The stored counts are written low byte first: a stored use of 3 becomes bytes 0x03,
        // 0x00.
        e.bytes[2] = static_cast<uint8_t>(r.storedUse);
        e.bytes[3] = static_cast<uint8_t>(r.storedUse >> 8);
        e.bytes[4] = static_cast<uint8_t>(r.storedHidden);
        e.bytes[5] = static_cast<uint8_t>(r.storedHidden >> 8);
        UseCounts counts(2);
        // The counted uses and hidden uses are fed straight into the counts, with no document
        // walk.
        for (int i = 0; i < r.uses; ++i) counts.Add(1, false);
        for (int i = 0; i < r.hidden; ++i) counts.Add(1, true);
        const Verdict verdict = legacy::CorruptionVerdict(&ctx.list, counts);
        Lines shown;
        for (const auto& line : ctx.list.lines) {
            shown.push_back(line.text);
            // The verdict lines carry tag 0, while each finding is tagged kTagPacket + 1 for
            // packet 1.
            EXPECT_EQ(line.tag, line.text.starts_with("Document") ? 0u : kTagPacket + 1) << r.what;
        }
        EXPECT_EQ(shown, r.lines) << r.what;
        // The returned verdict must agree with the last line shown.
        EXPECT_EQ(verdict, r.lines.back() == kCorrupt ? Verdict::Corrupt : Verdict::Sound) << r.what;
    }
}

// Cancel in either of the check's scans ends it with no count line and no
// verdict, on the list and on the page alike; the next check counts the
// whole file again.
TEST(GlimmetCheck, ACancelledCheckGivesNoVerdict) {
    // The two captions stand for the check's two scans; cancel is tried in each in turn.
    for (const char* scan : {"Scanning Prefix Packets", "Scanning for Errors:  Pass 2"}) {
        // Each scan is cancelled once with the output listed and once with it printed.
        for (const bool printed : {false, true}) {
            SCOPED_TRACE(std::string(scan) + (printed ? ", printed" : ", listed"));
            InstalledDialect glimmet(Dialect::Glimmet);
            ScopedContext ctx;
            // The uses run along a body two walk windows long, so a cancel one step into a scan
            // comes before all the uses are counted.
            testsupport::OpenDoc doc(legacytest::UsesAlongTheBody().Build());
            ASSERT_NE(doc.file, nullptr);
            const engine::DefaultListScope noDefaultList(nullptr);
            // Cancel is pressed in the dialog of that scan.
            ctx.progress.onPump = [&] {
                // The cancel is armed only once the newest dialog caption is this scan, and it
                // fires one step later.
                if (ctx.progress.captions.back() == scan) ctx.progress.cancelAfterSteps = 1;
            };
            if (printed) ctx.StartPrinting();
            EXPECT_EQ(legacy::CheckDocument(doc.file, &ctx.list, kWalkToEnd), Verdict::Canceled);
            Lines shown;
            if (printed) {
                for (const auto& d : ctx.printer->draws)
                    if (!d.text.starts_with("---- File:")) shown.push_back(d.text);
                ctx.StopPrinting();
            } else {
                shown = ctx.list.Texts();
            }
            // Only the cancellation line appears: no count lines and no verdict, in both the
            // listed and the printed case.
            EXPECT_EQ(shown, Lines{"User CANCELED loading!"});
            EXPECT_TRUE(Ctx().check.cancelled);
            EXPECT_FALSE(Ctx().check.corruptFound);
            EXPECT_EQ(Ctx().check.useCounts.Size(), 0u);

            ctx.progress.onPump = nullptr;
            // With the hook removed and the step count set back to -1, the next check runs to the
            // end.
            ctx.progress.cancelAfterSteps = -1;
            ctx.list.lines.clear();
            // The second check counts the whole file again and finds it Sound, showing that the
            // cancelled run left no partial counts behind.
            EXPECT_EQ(legacy::CheckDocument(doc.file, &ctx.list, kWalkToEnd), Verdict::Sound);
            EXPECT_EQ(ctx.list.Texts(), Lines{"Document is OK"});
            EXPECT_FALSE(Ctx().check.cancelled);
        }
    }
}
