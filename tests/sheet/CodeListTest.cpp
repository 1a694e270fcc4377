// The Codes page's compact list: lines equal to the engine's listing, a
// walk kept between windows while other walks run, ended safely by an
// unload, a new document or Cancel; graphics records on both pages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QTest>
#include <cstring>

#include "engine/EngineContext.h"
#include "engine/TextOps.h"
#include "graphics/Dumper.h"
#include "tests/sheet/PageRig.h"
#include "tests/support/QwgBuilder.h"

namespace inspector::testing {
namespace {

using testsupport::DocBuilder;

// `bytes` of body: text and codes, a function now and then, a text run too
// long for one line, and damage; about 8 bytes a line.
DocBuilder ManyCodes(size_t bytes, bool damage) {
    DocBuilder b;
    const uint16_t id = b.Add(testsupport::FontPacket("Arial"));
    int round = 0;
    bool damaged = false;
    while (b.body.Bytes().size() < bytes) {
        for (int i = 0; i < 64; ++i) b.body.Text("abcdefg").Code(0x20);
        b.body.Var(testsupport::Func(0xD4, 0x06, {id}));
        if (++round % 7 == 0) b.body.Text(std::string(150, 'L'));
        // Damage hides what follows up to the next sound function: once,
        // near the end.
        if (damage && !damaged && b.body.Bytes().size() + 2000 >= bytes) {
            b.body.Raw({0xFF, 0x41, 0x42});
            damaged = true;
        }
    }
    return b;
}

// `bytes` of body in rounds of what a walk may take at speed and what it
// must take item by item: fillers inside text, runs cut at their length
// and at a window's edge, fixed functions, undo areas, a function with a
// wrong trailer, damage; the document ends in a function cut off, whose
// finding merges into the line before.
DocBuilder VariedCodes(size_t bytes) {
    DocBuilder b;
    testsupport::Packet font;
    font.type = 0x20;
    font.payload = {'A', 'r', 'i', 'a', 'l'};
    const uint16_t id = b.Add(font);
    testsupport::VarFunc wrong = testsupport::Func(0xD4, 0x06, {id});
    wrong.trailerGroup = 0xD5;
    int round = 0;
    while (b.body.Bytes().size() < bytes) {
        ++round;
        b.body.Text("ab").Raw({0x00, 'c', 0x00, 0x00}).Text("de").Code(0x0A);
        b.body.Text(std::string(71 + round % 5, 'M')).Code(0x20).Text(std::string(round % 300, 'n'));
        b.body.Fixed({0xF2, 0x0C, 0xF2}).Text("bold").Fixed({0xF3, 0x8C, 0xF3});
        b.body.UndoStart().Text("undone").Code(0x0D).Var(testsupport::Func(0xD4, 0x06, {id})).UndoEnd();
        b.body.Var(testsupport::Func(0xD4, 0x06, {id})).Code(0x09);
        if (round % 11 == 0) b.body.Var(wrong).Text("after").Var(testsupport::Func(0xD4, 0x06, {id}));
        if (round % 17 == 0) b.body.Raw({0xFF, 0x41, 0x42}).Var(testsupport::Func(0xD4, 0x06, {id}));
    }
    b.body.Text("last").Raw({0xD4, 0x06, 0x40});
    return b;
}

struct Listed {
    std::vector<std::string> texts;
    std::vector<uint32_t> tags;
};

Listed Reference(CTabSheet& sheet, int mode, std::array<uint32_t, 2> masks) {
    TaggedListModel ref;
    engine::ListDocumentCodes(sheet.Document(), &ref, mode, masks[0], masks[1], engine::kWalkToEnd);
    Listed out;
    for (const auto& l : ref.Lines()) {
        out.texts.push_back(l.text);
        out.tags.push_back(l.tag);
    }
    return out;
}

Listed Shown(CodeListModel& m) {
    Listed out;
    out.texts = PageRig::Texts(m);
    for (size_t i = 0; i < m.Held(); ++i) out.tags.push_back(m.Tag(i));
    return out;
}

void RunFill(CCodesPage& c) {
    while (c.Filling()) QApplication::processEvents();
}

// Every line, held by item data or kept, reads as the engine lists it:
// plain and compound, decoded and hex, filtered, with damage, over several
// windows.
TEST(CodeListTest, LinesEqualTheEngineListing) {
    struct Case {
        size_t bytes;
        bool damage, compound, hex, filter;
        bool varied = false;  // VariedCodes
    };
    const Case cases[] = {
        {2000, false, false, false, false},        {200000, true, false, false, false},
        {200000, true, false, true, false},        {200000, true, true, false, false},
        {200000, true, false, false, true},        {150000, false, true, true, true},
        {200000, true, false, false, false, true}, {200000, true, false, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.bytes << " damage " << k.damage << " compound " << k.compound
                                        << " hex " << k.hex << " filter " << k.filter << " varied " << k.varied);
        PageRig r;
        r.Start();
        r.Advanced();
        r.sheet().Settings().hex = k.hex ? 1 : 0;
        r.sheet().Settings().codeMasks = {0xFFFFFFFF, 0xFFFFFFF9};  // some classes out
        r.sheet().LoadDocument(r.Write("many.qwd", k.varied ? VariedCodes(k.bytes) : ManyCodes(k.bytes, k.damage), k.compound), false);
        r.sheet().SetActivePage(kCodesPage);
        CCodesPage& c = r.codes();
        if (k.filter && !c.FilterOn()) QTest::mouseClick(c.filterBox, Qt::LeftButton);
        if (k.hex != c.hexBox->isChecked()) {
            QTest::mouseClick(c.hexBox, Qt::LeftButton);
            c.UpdatePage(kUpdateDocument);
        }
        const int mode = k.hex ? engine::kModeHex : engine::kModeDecoded;
        const Listed want = Reference(r.sheet(), mode,
                                      k.filter ? r.sheet().Settings().codeMasks
                                               : std::array<uint32_t, 2>{0xFFFFFFFF, 0xFFFFFFFF});
        ASSERT_GT(want.texts.size(), 3u);
        const Listed got = Shown(c.codes);
        EXPECT_EQ(got.texts, want.texts);
        EXPECT_EQ(got.tags, want.tags);
        if (k.damage) {
            bool kept = false;
            for (size_t i = 0; i < c.codes.Held() && !kept; ++i) kept = c.codes.Kept(i);
            EXPECT_TRUE(kept) << "damaged lines keep their own text";
        }
        // Most lines hold no text of their own.
        size_t kept = 0;
        for (size_t i = 0; i < c.codes.Held(); ++i) kept += c.codes.Kept(i) ? 1 : 0;
        EXPECT_LT(kept, want.texts.size() / 8) << want.texts.back() << " " << want.texts.size();
    }
}

// A line's place past the tag's offset bits: the bits above are kept per
// run of lines, a line whose tag does not hold its place's low bits keeps
// the place whole, and removing lines gives the runs back.
TEST(CodeListTest, LinesKeepTheirTruePlacesPastTheTagsOffsetBits) {
    struct Row {
        const char* text;  // kept text; nullptr: held by its tag alone
        uint32_t tag;
        int64_t place;
    };
    constexpr int64_t kNone = engine::kNoFileOffset;
    struct Layout {
        const char* what;
        uint32_t field;
        std::vector<Row> rows;
    };
    const Layout layouts[] = {
        {"27 bits",
         0x07FFFFFF,
         {{nullptr, 0x10, 0x10},
          {nullptr, 0x07FFFFF0, 0x07FFFFF0},
          {nullptr, 0x00000000, 0x08000000},  // exactly on the edge: the field holds 0
          {"No place", 0, kNone},
          {nullptr, 0x02001AB0, 0x0A001AB0},
          {nullptr, engine::kTagUndo | 0x02001AB1, 0x0A001AB1},
          {"Corrupt: merged", engine::kTagDamage | 0x02001AB2, 0x0A001AB2},
          {nullptr, 0x123, 0x40000123},
          {nullptr, 0x5, 0x6},  // the tag does not hold the place: kept whole
          {nullptr, 0x02001AB0, 0x02001AB0},  // back below the edge
          {"Canceled", 0, kNone}}},
        {"28 bits",
         0x0FFFFFFF,
         {{nullptr, 0x0FFFFFF0, 0x0FFFFFF0},
          {nullptr, 0x00000000, 0x10000000},
          {nullptr, 0x00004222, 0x10004222},
          {nullptr, 0x08000000, 0x18000000}}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        engine::Profile profile = engine::SalvinoProfile();
        profile.tagOffsetMask = l.field;
        engine::InstallProfile(profile);
        {
            CodeListModel m;
            for (const Row& r : l.rows) {
                if (r.text)
                    m.AppendText(r.text, r.tag, r.place);
                else
                    m.AppendTag(r.tag, r.place);
            }
            const auto check = [&](size_t count) {
                ASSERT_EQ(m.Held(), count);
                for (size_t i = 0; i < count; ++i) {
                    SCOPED_TRACE(i);
                    EXPECT_EQ(m.Tag(i), l.rows[i].tag);
                    EXPECT_EQ(m.FileOffset(i), l.rows[i].place);
                }
            };
            check(l.rows.size());
            // Taken back and given again: the same places.
            for (size_t keep : {l.rows.size() - 1, size_t{2}, size_t{0}}) {
                while (m.Held() > keep) m.RemoveLast();
                check(keep);
                for (size_t i = keep; i < l.rows.size(); ++i) {
                    const Row& r = l.rows[i];
                    if (r.text)
                        m.AppendText(r.text, r.tag, r.place);
                    else
                        m.AppendTag(r.tag, r.place);
                }
                check(l.rows.size());
            }
            // A million lines past the edge cost no more than their tags.
            m.Clear();
            const size_t before = m.HeldBytes();
            for (uint32_t i = 0; i < 1000000; ++i) {
                const int64_t place = int64_t{0x07F00000} + 200 * int64_t{i};  // from below the edge to 320 MB
                m.AppendTag(static_cast<uint32_t>(place) & l.field, place);
            }
            EXPECT_EQ(m.FileOffset(999999), int64_t{0x07F00000} + 200 * int64_t{999999});
            EXPECT_EQ(m.FileOffset(0), 0x07F00000);
            EXPECT_LT(m.HeldBytes() - before, 1000000 * sizeof(uint32_t) + (size_t{1} << 18) + 1024);
        }
        engine::InstallProfile(engine::SalvinoProfile());
    }
}

// The first window comes at once, the rest between turns of the event loop
// while details and other walks run; the result is the whole listing.
TEST(CodeListTest, FillsWindowByWindowBesideOtherWalks) {
    PageRig r;
    r.Start();
    r.Advanced();
    r.sheet().LoadDocument(r.Write("big.qwd", ManyCodes(600000, true)), false);
    const Listed want = Reference(r.sheet(), engine::kModeDecoded, {0xFFFFFFFF, 0xFFFFFFFF});
    const engine::FileHeader header = engine::Ctx().doc.header;
    r.sheet().SetActivePage(kCodesPage);
    CCodesPage& c = r.codes();
    ASSERT_TRUE(c.Filling());
    EXPECT_GT(c.codes.Shown(), 0u);
    EXPECT_LT(c.codes.Shown(), want.texts.size() / 4);
    EXPECT_EQ(c.SelectedCodeRow(), 0);
    EXPECT_FALSE(PageRig::Texts(c.details).empty());
    int steps = 0;
    while (c.Filling()) {
        QApplication::processEvents();
        ++steps;
        // Another walk and a detail between steps, and the engine's own
        // header stays the document's.
        TaggedListModel other;
        engine::ListDocumentCodes(r.sheet().Document(), &other, engine::kModeHex, 0xFFFFFFFF, 0xFFFFFFFF, 3000);
        const size_t row = c.codes.Shown() / 2;
        QTest::keyClick(c.codeList, Qt::Key_Down);
        EXPECT_FALSE(c.codes.Text(row).empty());
        EXPECT_EQ(std::memcmp(engine::Ctx().doc.header.bytes, header.bytes, sizeof header.bytes), 0);
    }
    EXPECT_GE(steps, 1);
    EXPECT_EQ(Shown(c.codes).texts, want.texts);
    EXPECT_EQ(c.codes.Shown(), want.texts.size());
}

// Find's row lookup and a refill's previous place take the rows not yet
// walked: the walk is finished on demand, or resumed up to the place.
TEST(CodeListTest, RowLookupsFinishTheWalk) {
    PageRig r;
    r.Start();
    r.Advanced();
    r.sheet().LoadDocument(r.Write("big.qwd", ManyCodes(400000, false)), false);
    const Listed want = Reference(r.sheet(), engine::kModeDecoded, {0xFFFFFFFF, 0xFFFFFFFF});
    r.sheet().SetActivePage(kCodesPage);
    CCodesPage& c = r.codes();
    ASSERT_TRUE(c.Filling());
    EXPECT_EQ(c.RowCount(), want.texts.size());
    EXPECT_FALSE(c.Filling());
    EXPECT_EQ(c.RowTag(want.tags.size() - 1), want.tags.back());

    // A place far down: the refill selects it once the walk reaches it.
    const size_t far = want.texts.size() - 10;
    c.SelectItem(static_cast<uint32_t>(far));
    c.UpdatePage(kUpdateDocument);
    RunFill(c);
    ASSERT_GE(c.SelectedCodeRow(), 0);
    EXPECT_EQ(static_cast<size_t>(c.SelectedCodeRow()), far);

    // The sheet's lookup of a row for an offset, as Find makes it.
    EXPECT_EQ(FirstRowAtOrAfter(c.RowCount(), [&c](size_t i) { return c.FileOffset(i); }, want.tags[far] & 0x07FFFFFF),
              far);
}

// An unload, another document or an edit end the walk before the file goes;
// Cancel on the progress dialog ends it with its line.
TEST(CodeListTest, EndsSafelyMidWalk) {
    PageRig r;
    r.Start();
    r.Advanced();
    const std::string big = r.Write("big.qwd", ManyCodes(400000, true));
    const std::string small = r.Write("small.qwd", SoundDoc());
    r.sheet().LoadDocument(big, false);
    r.sheet().SetActivePage(kCodesPage);
    CCodesPage& c = r.codes();
    ASSERT_TRUE(c.Filling());
    r.sheet().UnloadDocument();
    EXPECT_FALSE(c.Filling());
    QApplication::processEvents();
    EXPECT_EQ(PageRig::Texts(c.codes), std::vector<std::string>{"No File Open"});

    r.sheet().LoadDocument(big, false);
    c.UpdatePage(kUpdateDocument);
    ASSERT_TRUE(c.Filling());
    r.sheet().LoadDocument(small, false);
    QApplication::processEvents();
    const Listed want = Reference(r.sheet(), engine::kModeDecoded, {0xFFFFFFFF, 0xFFFFFFFF});
    EXPECT_EQ(Shown(c.codes).texts, want.texts);

    r.sheet().LoadDocument(big, false);
    const size_t whole = Reference(r.sheet(), engine::kModeDecoded, {0xFFFFFFFF, 0xFFFFFFFF}).texts.size();
    r.ctx.progress.cancelAfterSteps = 2;
    c.UpdatePage(kUpdateDocument);
    RunFill(c);
    EXPECT_EQ(r.ctx.progress.live, 0);
    const auto texts = PageRig::Texts(c.codes);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "User CANCELED loading!");
    EXPECT_LT(texts.size(), whole);
}

std::vector<uint8_t> GraphicsStream() {
    return testsupport::QwgBuilder()
        .Record(4, 15, 0, {0x01, 0x02, 0x03, 0x04})
        .Record(4, 35, 0, {0xAA, 0xBB})
        .Record(4, 35, 0, {})
        .End()
        .bytes;
}

std::vector<std::string> EngineDetail(engine::DocFile* f, uint32_t tag, int mode, uint32_t base) {
    TaggedListModel out;
    {
        const engine::DescribeIntoScope into(&out);
        graphics::DumpQwgRecordAt(f, &out, tag, mode, base);
    }
    return PageRig::Texts(out);
}

// A graphics file on the Codes page and a "Graphics Data" packet on the Sub
// Document page list their records, and a record's detail is the dumper's.
TEST(CodeListTest, GraphicsRecordsOnBothPages) {
    PageRig r;
    r.Start();
    r.Advanced();
    const std::vector<uint8_t> stream = GraphicsStream();
    const std::string path = r.dir.File("pic.qwg");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(stream.data(), 1, stream.size(), f);
        std::fclose(f);
    }
    r.sheet().LoadDocument(path, false);
    ASSERT_EQ(engine::Ctx().doc.header.FileType(), 22);
    r.sheet().SetActivePage(kCodesPage);
    CCodesPage& c = r.codes();
    TaggedListModel want;
    graphics::ListQwgRecords(r.sheet().Document(), &want, engine::kModeDecoded, 0xFFFFFFFF, 0xFFFFFFFF, 0);
    ASSERT_GE(want.Size(), 4u);
    EXPECT_EQ(PageRig::Texts(c.codes), PageRig::Texts(want));
    for (int hex : {0, 1}) {
        if (c.hexBox->isChecked() != (hex != 0)) QTest::mouseClick(c.hexBox, Qt::LeftButton);
        c.SelectItem(1);
        const uint32_t tag = c.codes.Tag(1);
        EXPECT_EQ(PageRig::Texts(c.details),
                  EngineDetail(r.sheet().Document(), tag, hex ? engine::kModeHex : engine::kModeDecoded, 0));
        EXPECT_FALSE(PageRig::Texts(c.details).empty());
    }

    // The same stream inside a document's packet 0x6F.
    DocBuilder b = SoundDoc();
    testsupport::Packet pic;
    pic.type = 0x6F;
    pic.payload = stream;
    const uint16_t id = b.Add(pic);
    r.sheet().LoadDocument(r.Write("withpic.qwd", b), false);
    r.sheet().SetActivePage(kSubDocPage);
    CCodesPage& s = r.subDocument();
    s.SelectItem(engine::kTagTextBlock | id);
    const auto& packets = engine::Ctx().doc.packets;
    ASSERT_LT(id, packets.size());
    const uint32_t base = packets[id].entry.DataOffset();
    TaggedListModel inPacket;
    {
        engine::FileHeader keep = engine::Ctx().doc.header;
        engine::FileHeader h = keep;
        for (int i = 0; i < 4; ++i) h.bytes[4 + i] = static_cast<uint8_t>(base >> (8 * i));
        h.bytes[9] = 22;
        engine::Ctx().doc.header = h;
        graphics::ListQwgRecords(r.sheet().Document(), &inPacket, engine::kModeDecoded, 0xFFFFFFFF, 0xFFFFFFFF,
                                 base);
        engine::Ctx().doc.header = keep;
    }
    ASSERT_GE(inPacket.Size(), 4u);
    EXPECT_EQ(PageRig::Texts(s.codes), PageRig::Texts(inPacket));
    s.SelectItem(2);
    EXPECT_FALSE(PageRig::Texts(s.details).empty());
    // The engine's header is the document's again after the page's calls.
    EXPECT_EQ(engine::Ctx().doc.header.FileType(), 10);
}

}  // namespace
}  // namespace inspector::testing
