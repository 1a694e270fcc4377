// Where a description starts under each profile: Glimmet's item data has
// no damaged-place kind, and past its 28 offset bits only a line's true
// place says where its code lies.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/TextOps.h"
#include "legacy/engine/GlimmetOpen.h"
#include "legacy/engine/GlimmetScanner.h"
#include "tests/legacy/Dialects.h"
#include "tests/support/BigDocs.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/OpenDoc.h"
#include "tests/support/Recording.h"

using namespace engine;
using legacytest::Dialect;
using legacytest::InstalledDialect;
using testsupport::RecordingList;
using testsupport::ScopedContext;
using Lines = std::vector<std::string>;

namespace {

// All 32 bits set; the scan below takes it for both of its 32-bit arguments after the mode.
constexpr uint32_t kAll = 0xFFFFFFFF;

// Keeps only each recorded line's text, dropping its place and tag, so a whole description
// compares as one vector of strings.
Lines Texts(const RecordingList& l) {
    Lines out;
    for (const auto& line : l.lines) out.push_back(line.text);
    return out;
}

// A body that starts (at 0x1E) with the start of an undo area.
std::vector<uint8_t> UndoFirst() {
    testsupport::DocBuilder b;
    b.body.UndoStart(1).Text("undone").UndoEnd(1);
    return b.Build();
}

}  // namespace

// Glimmet's forms use no damaged-place kind: a start with 0x40000000 is the
// code at its offset bits; Salvino's is a damaged place, dumped.
TEST(DescriptionStart, TheDamageKindIsTheProfilesTagLayout) {
    struct Case {
        Dialect dialect;
        uint32_t start;
        Lines lines;
        std::string title;
    };
    // Under Glimmet both starts give the same decoded line, so 0x40000000 is read as offset bits.
    // Under Salvino only the plain 0x1E decodes; with that bit set it dumps the bytes as a damaged
    // place and sets no window title.
    const Case cases[] = {
        {Dialect::Glimmet, 0x1E, {"FixedLen code: F1 00 0001 F1  Level: 1"}, "Start of Invalid Text"},
        {Dialect::Glimmet, 0x4000001E, {"FixedLen code: F1 00 0001 F1  Level: 1"}, "Start of Invalid Text"},
        {Dialect::Salvino, 0x1E, {"FixedLen code: F1 00 0001 F1  Level: 1"}, "Start of Invalid Text"},
        {Dialect::Salvino,
         0x4000001E,
         {"Document offset = 0x1E", " ", "HEX display of invalid document area",
          "00000- F1 00 01 00 F1 75 6E 64  6F 6E 65 F1 01 01 00 F1"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(legacytest::NameOf(c.dialect) + Format(" 0x%X", c.start));
        InstalledDialect dialect(c.dialect);
        ScopedContext ctx;
        testsupport::OpenDoc doc(UndoFirst());
        ASSERT_NE(doc.file, nullptr);
        // The cases' 0x1E must be where the body starts, or they would describe some other code.
        ASSERT_EQ(doc.body, 0x1Eu);
        const engine::DefaultListScope noDefaultList(nullptr);
        {
            // The inner braces end this scope before the recorded lines are read below.
            const engine::DescribeIntoScope into(&ctx.detail);
            EXPECT_EQ(DescribeCodeAt(doc.file, &ctx.detail, c.start, kModeDecoded, kWalkToEnd), 0);
        }
        Lines got = Texts(ctx.detail);
        // Only the dump case has four lines. Its row "00000- " (7) plus two groups of eight bytes
        // (23 each) with a two-space gap comes to 55 characters, so the cut keeps exactly the
        // compared hex.
        if (got.size() == 4) got[3].resize(std::min<size_t>(got[3].size(), 55));  // the dump's hex, not its characters
        EXPECT_EQ(got, c.lines);
        // A decoded start sets the window title; the dump case leaves it empty.
        EXPECT_EQ(ctx.window.title, c.title);
    }
}

// Past 256 MB under Glimmet: lines keep their places, the detail and the
// search reach them.
TEST(DescriptionStart, GlimmetPastItsOffsetBits) {
    InstalledDialect dialect(Dialect::Glimmet);
    ScopedContext ctx;
    testsupport::ScopedTempDir dir;
    // The body runs past 0x10000000, one past the largest place 28 offset bits can hold.
    const testsupport::BigDoc d = testsupport::PastTheField(0x10000000, false);
    const std::string path = dir.File("big.qwd");
    ASSERT_TRUE(d.Write(path));
    FileHeader header;
    int readOnly = 0, verdict = 0;
    DocFile* f = legacy::OpenDocument(path, &header, &readOnly, &verdict);
    ASSERT_NE(f, nullptr);
    const engine::DefaultListScope noDefaultList(nullptr);

    RecordingList list("list");
    legacy::ScanCodeStream(f, &list, 0, kModeDecoded, kAll, kAll, kWalkToEnd, true, nullptr, false);
    ASSERT_GE(list.lines.size(), 8u);
    for (const auto& line : list.lines) {
        SCOPED_TRACE(line.text);
        ASSERT_GE(line.fileOffset, d.bodyAt);
        // A tag keeps only a place's low 28 bits. For a line at 0x1000001E both sides give
        // 0x000001E, while fileOffset keeps the full place.
        EXPECT_EQ(line.tag & 0x0FFFFFFF, static_cast<uint32_t>(line.fileOffset) & 0x0FFFFFFF);
        // Bits 28 to 30 stay clear on every line, even past the edge: no damaged-place kind is
        // set.
        EXPECT_EQ(line.tag & 0x70000000, 0u);
    }
    // Returns the first line at that place; "(none)" makes a missing place fail with readable
    // text.
    const auto at = [&](int64_t place) {
        for (const auto& line : list.lines)
            if (line.fileOffset == place) return line.text;
        return std::string("(none)");
    };
    EXPECT_EQ(at(d.edge).rfind("Single byte Code 0x0A   Mapped at Pos: 10", 0), 0u);
    EXPECT_EQ(at(d.findAt), "Text:'findme'");
    EXPECT_EQ(at(d.endAt), "Text:'End'");

    RecordingList detail("detail");
    // The start holds only the offset bits, and the next argument is the true place. The heading
    // and the dump row follow the true place.
    EXPECT_EQ(DescribeCodeAt(f, &detail, d.functionAt & 0x0FFFFFFF, d.functionAt, kModeHex, kWalkToEnd), 0);
    ASSERT_GE(detail.lines.size(), 2u);
    EXPECT_EQ(detail.lines[0].text, Format("Document offset = 0x%X", d.functionAt));
    EXPECT_EQ(detail.lines[1].fileOffset, d.functionAt);
    // Skips the "00000- " prefix and takes the first four hex bytes.
    EXPECT_EQ(detail.lines[1].text.substr(7, 11), "D4 1A 1F 00");

    EXPECT_EQ(legacy::SearchText(f, 0, kWalkToEnd, "findme", false), static_cast<int32_t>(d.findAt));
    EXPECT_EQ(legacy::SearchText(f, d.edge, kWalkToEnd, "end", false), static_cast<int32_t>(d.endAt));
    // From just past "End" no later "findme" exists, and the search returns 0.
    EXPECT_EQ(legacy::SearchText(f, d.endAt + 1, kWalkToEnd, "findme", false), 0);
    CloseDocument(f);
}
