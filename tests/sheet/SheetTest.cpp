// The sheet controller over a recording view and recording pages: no widgets.
#include "sheet/Sheet.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/Profile.h"
#include "sheet/Settings.h"
#include "sheet/SheetProfile.h"
#include "tests/sheet/Fixtures.h"
#include "tests/support/Recording.h"

namespace inspector::testing {
namespace {

using Log = std::vector<std::string>;
using testsupport::ScopedContext;
using testsupport::ScopedTempDir;

// Display names indexed by the page number the sheet passes, so every log line names its page in
// that order.
const char* const kNames[kPageCount] = {"Repair", "Info", "Format", "Prefix", "Codes", "Filter", "SubDoc"};

// Keeps the last caption, button states and advanced-button text in public fields, and writes page
// additions, removals and shows to the shared log, so a test can check both the end state and the
// order of calls.
class FakeView : public SheetView {
public:
    explicit FakeView(Log* log) : log_(log) {}
    void SetCaption(const std::string& c) override { caption = c; }
    void SetBackEnabled(bool e) override { back = e; }
    void SetRepairEnabled(bool e) override { repair = e; }
    void SetAdvancedText(const std::string& t) override { advancedText = t; }
    // i indexes kNames directly, so it must lie in 0..kPageCount-1.
    void AddPage(int i) override { log_->push_back(std::string("add ") + kNames[i]); }
    void RemovePage(int i) override { log_->push_back(std::string("remove ") + kNames[i]); }
    void ShowPage(int i) override { log_->push_back(std::string("show ") + kNames[i]); }

    std::string caption, advancedText;
    // Both start true, so a test that reads false shows the sheet itself disabled the Back and
    // Repair buttons.
    bool back = true, repair = true;

private:
    Log* log_;
};

// Logs activations, updates and filter applications, records selections and list reaches, and
// serves rows and file offsets from vectors a test fills in.
class FakePage : public SheetPage {
public:
    FakePage(int index, Log* log) : index_(index), log_(log) {}
    // Activation is the only thing that gives this page a window: HasWindow stays false until the
    // sheet activates the page once.
    void OnSetActive() override {
        window = true;
        log_->push_back(std::string("active ") + kNames[index_]);
    }
    bool HasWindow() const override { return window; }
    void UpdatePage(uint32_t flags) override {
        char buf[64];
        // The flags print in hex without a prefix, so flag 2 logs as "update Info 2".
        std::snprintf(buf, sizeof buf, "update %s %X", kNames[index_], flags);
        log_->push_back(buf);
    }
    // Only counts calls; the load/unload test expects one mark on each list page after an unload.
    void MarkNeedsRefill() override { ++refillMarks; }
    void SelectItem(uint32_t row) override { selected.push_back(row); }
    bool FilterOn() const override { return filter; }
    void SetFilterOff() override { filter = false; }
    size_t RowCount() const override { return rows.size(); }
    // at() throws std::out_of_range for a row the test did not supply.
    uint32_t RowTag(size_t row) const override { return rows.at(row); }
    // Rows without a recorded place, including every row past the end of places, report
    // kNoFileOffset.
    int64_t FileOffset(size_t row) const override {
        return row < places.size() ? places[row] : engine::kNoFileOffset;
    }
    void ApplyFilter() override { log_->push_back("apply filter"); }
    // As a list page: a refill switches its filter off; `reaches` false
    // stands for the user's cancel of that fill.
    bool Reach(const ListPlace& place, bool refill) override {
        // Every request is recorded before the answer, so a cancelled fill still shows what was
        // asked.
        reached.push_back({place.by, place.at, refill});
        if (!reaches) return false;
        if (refill) filter = false;
        return true;
    }

    // One recorded Reach request: how the place was given, its value and whether a refill was
    // asked; the defaulted == lets tests compare whole vectors of them.
    struct Reached {
        ListPlace::By by;
        int64_t at;
        bool refill;
        bool operator==(const Reached&) const = default;
    };
    bool window = false;
    bool reaches = true;
    std::vector<Reached> reached;
    bool filter = false;
    int refillMarks = 0;
    std::vector<uint32_t> rows;
    std::vector<int64_t> places;  // by row; none past its end
    std::vector<uint32_t> selected;

private:
    int index_;
    Log* log_;
};

// A sheet over fakes, with its own settings store and engine context.
struct Rig {
    // Members build in declaration order and tear down in reverse: the settings sandbox and
    // context exist before the sheet and outlive it, and the sheet, declared last, is destroyed
    // before the pages it points at.
    SettingsSandbox settings;
    ScopedContext ctx;
    ScopedTempDir dir;
    Log log;
    FakeView view{&log};
    // Owned here; the sheet receives only raw pointers through AttachPages.
    std::vector<std::unique_ptr<FakePage>> pages;
    std::unique_ptr<CTabSheet> sheet;

    Rig() { Make(); }
    // Can run again on the same rig to build a fresh sheet over the same settings store, which is
    // how the recent-files test checks that the list persists.
    void Make() {
        pages.clear();
        sheet = std::make_unique<CTabSheet>(SalvinoSheetProfile(), &view);
        // Value-initialised, so any slot the loop did not fill would stay null.
        std::array<SheetPage*, kPageCount> p{};
        for (int i = 0; i < kPageCount; ++i) {
            pages.push_back(std::make_unique<FakePage>(i, &log));
            p[static_cast<size_t>(i)] = pages.back().get();
        }
        sheet->AttachPages(p);
    }
    // Mirrors window creation: the pending path is set first, then OnCreate and OnInitDialog run;
    // the pending-path tests show a file given here is opened during that start, and an empty
    // string opens nothing.
    void Start(const std::string& pending = "") {
        sheet->SetPendingPath(pending);
        sheet->OnCreate();
        sheet->OnInitDialog();
    }
    FakePage& page(int i) { return *pages[static_cast<size_t>(i)]; }
    // Writes a plain, non-compound document into the temporary directory and returns its full
    // path.
    std::string Write(const std::string& name, const testsupport::DocBuilder& b) {
        return WriteDoc(dir, name, b, false);
    }
    std::string WriteCompound(const std::string& name, const testsupport::DocBuilder& b) {
        return WriteDoc(dir, name, b, true);
    }
    // Swapping hands back everything logged so far and leaves the log empty, so each check sees
    // only the calls made since the previous Take.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
};

// PendingPathFromArguments skips argv[0] and joins the rest with one blank each, with no trimming
// or quote handling: an empty last argument still leaves a trailing blank, as in "a.qwd ".
TEST(PendingPath, ArgumentsJoinedBySingleBlanks) {
    struct Case {
        std::vector<const char*> args;  // after the program's name
        std::string expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{"/docs/a.qwd"}, "/docs/a.qwd"},
        {{"/my", "docs/a", "b.qwd"}, "/my docs/a b.qwd"},
        {{"\"/docs/a.qwd\""}, "\"/docs/a.qwd\""},
        {{"a.qwd", ""}, "a.qwd "},
    };
    for (const Case& c : cases) {
        // argv[0] stands for the program's name and never appears in the result.
        std::vector<const char*> argv{"salvino"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(PendingPathFromArguments(static_cast<int>(argv.size()), argv.data()), c.expected);
    }
}

// A path with a blank, split into two arguments, is rebuilt by the join: dirPart + "two" + " " +
// "words.qwd" names the written file again, so the document opens.
TEST(PendingPath, BlanksInsideAPathStillOpenIt) {
    Rig r;
    const std::string path = r.Write("two words.qwd", SoundDoc());
    // dirPart keeps the trailing slash, so dirPart + "two" is the first half of the split path.
    const std::string dirPart = path.substr(0, path.rfind('/') + 1);
    const std::string first = dirPart + "two";
    const char* argv[] = {"salvino", first.c_str(), "words.qwd"};
    r.Start(PendingPathFromArguments(3, argv));
    EXPECT_NE(r.sheet->Document(), nullptr);
    EXPECT_EQ(r.view.caption, "two words.qwd (QW 6.0 format) - Salvino");
}

// Quotes stay as characters of the path, so no file by that name exists: one "File open failed."
// box, no document and the bare caption.
TEST(PendingPath, QuotesStayAndTheFileDoesNotOpen) {
    Rig r;
    const std::string path = r.Write("a.qwd", SoundDoc());
    r.Start("\"" + path + "\"");
    EXPECT_EQ(r.sheet->Document(), nullptr);
    ASSERT_EQ(r.ctx.messages.boxes.size(), 1u);
    EXPECT_EQ(r.ctx.messages.boxes[0].text, "File open failed.");
    EXPECT_EQ(r.view.caption, "Salvino");
}

// With no pending path nothing loads and no box appears, yet the start still sends the Info page
// an update with flag 1.
TEST(PendingPath, NoneLoadsNothingAndRefreshesThePages) {
    Rig r;
    r.Start();
    EXPECT_EQ(r.sheet->Document(), nullptr);
    EXPECT_TRUE(r.ctx.messages.boxes.empty());
    const Log log = r.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "update Info 1"), log.end());
    EXPECT_EQ(r.view.caption, "Salvino");
}

// An empty store yields the defaults; of the eight prefix masks, only the last leaves its top bit
// clear.
TEST(Settings, EmptyStoreGivesTheDefaults) {
    SettingsSandbox sandbox;
    QSettings store = sandbox.Store();
    SheetSettings s;
    s.Read(store);
    EXPECT_EQ(s.hex, 1u);
    EXPECT_EQ(s.updateInterval, 60u);
    EXPECT_EQ(s.openFilterIndex, 1u);
    EXPECT_EQ(s.buttonDefaults, 3u);
    EXPECT_EQ(s.batchAvailable, 0u);
    EXPECT_EQ(s.codeMasks, (std::array<uint32_t, 2>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(s.graphicsMasks, (std::array<uint32_t, 2>{0xFFFFFFFF, 0xFFFFFFFF}));
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(s.prefixMasks[i], 0xFFFFFFFFu) << i;
    EXPECT_EQ(s.prefixMasks[7], 0x7FFFFFFFu);
    EXPECT_FALSE(s.listFont.has_value());
}

// Each case writes the same pair to both the QW and QWG groups, then checks the code and graphics
// masks alike.
TEST(Settings, MaskPairsOfZeroMeanAll) {
    struct Case {
        const char* first;
        const char* second;
        std::array<uint32_t, 2> expected;
    };
    // A pair of zeros, and text that does not read as a number with an empty partner, give all
    // ones in both words; any pair with a nonzero word is kept as stored, with "-1" read as
    // 0xFFFFFFFF.
    const Case cases[] = {
        {"0", "0", {0xFFFFFFFF, 0xFFFFFFFF}},
        {"0", "5", {0, 5}},
        {"16", "0", {16, 0}},
        {"-1", "0", {0xFFFFFFFF, 0}},          // signed values of older stores
        {"4294967294", "0", {0xFFFFFFFE, 0}},  // unsigned as written
        {"junk", "", {0xFFFFFFFF, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        SettingsSandbox sandbox;
        QSettings store = sandbox.Store();
        for (const char* group : {"QW", "QWG"}) {
            store.setValue(QStringLiteral("Settings/%1 Filter Flags 1").arg(QLatin1String(group)), QString::fromLatin1(c.first));
            store.setValue(QStringLiteral("Settings/%1 Filter Flags 2").arg(QLatin1String(group)), QString::fromLatin1(c.second));
        }
        SheetSettings s;
        s.Read(store);
        EXPECT_EQ(s.codeMasks, c.expected) << c.first << "," << c.second;
        EXPECT_EQ(s.graphicsMasks, c.expected) << c.first << "," << c.second;
    }
}

// Masks are written as unsigned decimal text: 0x80000006 becomes "2147483654" and 0xFFFFFFFF
// becomes "4294967295", and Read takes both back unchanged.
TEST(Settings, WrittenUnsignedAndReadBack) {
    SettingsSandbox sandbox;
    SheetSettings s;
    s.hex = 0;
    s.buttonDefaults = 0x0400000D;
    s.codeMasks = {0x80000006, 0x1};
    s.prefixMasks[7] = 0xFFFFFFFF;
    {
        QSettings store = sandbox.Store();
        s.Write(store);
    }
    QSettings store = sandbox.Store();
    EXPECT_EQ(store.value("Settings/QW Filter Flags 1").toString(), "2147483654");
    EXPECT_EQ(store.value("Settings/PREFIX Filter Flags 8").toString(), "4294967295");
    // With no list font set, Write leaves out the Font key.
    EXPECT_FALSE(store.contains("Settings/Font"));
    SheetSettings back;
    back.Read(store);
    EXPECT_EQ(back.hex, 0u);
    EXPECT_EQ(back.buttonDefaults, 0x0400000Du);
    EXPECT_EQ(back.codeMasks, s.codeMasks);
    EXPECT_EQ(back.prefixMasks, s.prefixMasks);
}

// The text is thirteen comma-separated integers in field order, and the round trip gives back an
// equal LogFont.
TEST(Settings, FontTextHoldsThirteenNumbers) {
    LogFont f;
    f.height = -13;
    f.weight = 700;
    f.italic = 1;
    f.charSet = 238;
    f.pitchAndFamily = 49;
    std::string text;
    ExchangeLogFontText(text, f, FontExchange::FontToText);
    EXPECT_EQ(text, "-13,0,0,0,700,1,0,0,238,0,0,0,49");
    LogFont back;
    ExchangeLogFontText(text, back, FontExchange::TextToFont);
    EXPECT_EQ(back, f);

    struct Case {
        std::string text;
        int32_t height, weight;
        uint8_t italic, pitch;
    };
    // Short text leaves the missing fields at zero; byte fields keep the low byte, so 257 gives
    // italic 1 and 300 gives pitch 44 (300 - 256); empty text gives all zeros.
    const Case cases[] = {
        {"-16,0,0,0,400", -16, 400, 0, 0},               // missing fields stay 0
        {"-16,0,0,0,400,257,0,0,0,0,0,0,300", -16, 400, 1, 44},  // bytes keep their low byte
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        LogFont got;
        // height starts at 99, so the empty-text case shows the read clears fields instead of
        // keeping their old values.
        got.height = 99;
        ExchangeLogFontText(t, got, FontExchange::TextToFont);
        EXPECT_EQ(got.height, c.height) << c.text;
        EXPECT_EQ(got.weight, c.weight) << c.text;
        EXPECT_EQ(got.italic, c.italic) << c.text;
        EXPECT_EQ(got.pitchAndFamily, c.pitch) << c.text;
    }
}

// The list font appears only once both Font and FaceName are stored; the face name is cut to its
// first 31 characters.
TEST(Settings, ListFontNeedsBothTexts) {
    SettingsSandbox sandbox;
    QSettings store = sandbox.Store();
    SheetSettings s;
    store.setValue("Settings/Font", "-12,0,0,0,400,0,0,0,0,0,0,0,0");
    s.Read(store);
    EXPECT_FALSE(s.listFont.has_value());
    store.setValue("Settings/FaceName", "DejaVu Sans Mono, a face name longer than thirty-one");
    s.Read(store);
    ASSERT_TRUE(s.listFont.has_value());
    EXPECT_EQ(s.listFont->height, -12);
    EXPECT_EQ(s.listFont->faceName, "DejaVu Sans Mono, a face name l");
}

// Capacity 9, newest first; Add moves an existing path to the head, compares case-sensitively and
// ignores an empty path, as the count of 4 after adding "/A" and "" shows.
TEST(RecentFiles, OrderAndLimit) {
    RecentFiles r(9);
    r.Add("/a");
    r.Add("/b");
    r.Add("/c");
    EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/c", "/b", "/a"}));
    r.Add("/c");  // already at the head
    EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/c", "/b", "/a"}));
    r.Add("/a");  // further down: to the head
    EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/a", "/c", "/b"}));
    r.Add("/A");  // another path: comparison keeps case
    r.Add("");
    EXPECT_EQ(r.Entries().size(), 4u);
    // Six more make ten entries, one over the limit, so the oldest, "/b", is dropped and "/c"
    // becomes the last.
    for (int i = 0; i < 6; ++i) r.Add("/x" + std::to_string(i));
    ASSERT_EQ(r.Entries().size(), 9u);
    EXPECT_EQ(r.Entries().front(), "/x5");
    EXPECT_EQ(r.Entries().back(), "/c");  // "/b", the oldest, went
    // Get is one-based: 1 is the head, 9 the last, and 0 or 10 give no value.
    EXPECT_EQ(r.Get(1), "/x5");
    EXPECT_EQ(r.Get(9), "/c");
    EXPECT_FALSE(r.Get(10).has_value());
    EXPECT_FALSE(r.Get(0).has_value());
}

// Read stops at the first missing File_n, so /old7, behind the gap at File_6, is never read.
TEST(RecentFiles, WriteDeletesStaleValuesUpToTheFirstGap) {
    SettingsSandbox sandbox;
    {
        QSettings store = sandbox.Store();
        for (int n : {1, 2, 3, 4, 5, 7}) store.setValue(QStringLiteral("Recent Files/File_%1").arg(n), QStringLiteral("/old%1").arg(n));
    }
    RecentFiles r(9);
    {
        QSettings store = sandbox.Store();
        r.Read(store);
    }
    EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/old1", "/old2", "/old3", "/old4", "/old5"}));
    RecentFiles shorter(9);
    // Added oldest first, so "/one" ends at the head and is written as File_1.
    shorter.Add("/three");
    shorter.Add("/two");
    shorter.Add("/one");
    {
        QSettings store = sandbox.Store();
        shorter.Write(store);
    }
    QSettings store = sandbox.Store();
    EXPECT_EQ(store.value("Recent Files/File_1").toString(), "/one");
    EXPECT_EQ(store.value("Recent Files/File_3").toString(), "/three");
    // Write removes the stale File_4 and File_5 but stops at the first gap, leaving File_7 in
    // place.
    EXPECT_FALSE(store.contains("Recent Files/File_4"));
    EXPECT_FALSE(store.contains("Recent Files/File_5"));
    EXPECT_TRUE(store.contains("Recent Files/File_7"));  // beyond the first gap
}

// Only loads that succeed enter the list; OpenRecent(2) opens the second entry, a, which moves a
// to the head; OnDestroy stores the list, and a fresh sheet over the same settings reads it back.
TEST(RecentFiles, LoadsAddAndTheListSurvivesTheSheet) {
    Rig r;
    const std::string a = r.Write("a.qwd", SoundDoc());
    const std::string b = r.Write("b.qwd", SoundDoc());
    r.Start();
    r.sheet->LoadDocument(a, false);
    r.sheet->LoadDocument(b, false);
    r.sheet->LoadDocument(r.dir.File("missing.qwd"), false);  // refused: not added
    EXPECT_EQ(r.sheet->Recent().Entries(), (std::vector<std::string>{b, a}));
    r.sheet->OpenRecent(2);
    EXPECT_EQ(engine::Ctx().sink.fileName, a);
    r.sheet->OnDestroy();
    r.sheet.reset();
    r.Make();
    EXPECT_EQ(r.sheet->Recent().Entries(), (std::vector<std::string>{a, b}));
}

// The caption joins the file name, a format label chosen by compound storage and graphics type,
// and the program's name; a modified load inserts "(Modified) " followed by a second blank. Unload
// resets the caption, the header's file type and the engine's file name.
TEST(Caption, ByFileTypeAndStorage) {
    struct Case {
        const char* name;
        bool compound;
        bool graphics;
        bool modified;
        std::string expected;
    };
    const Case cases[] = {
        {"plain.qwd", false, false, false, "plain.qwd (QW 6.0 format) - Salvino"},
        {"plain.qwd", false, false, true, "plain.qwd (Modified)  (QW 6.0 format) - Salvino"},
        {"c.qwd", true, false, false, "c.qwd (QW 7.0 format) - Salvino"},
        {"g.qwg", false, true, false, "g.qwg (QWG 2.x format) - Salvino"},
        {"cg.qwg", true, true, false, "cg.qwg (QWG 3.0 format) - Salvino"},
    };
    for (const Case& c : cases) {
        Rig r;
        r.Start();
        const testsupport::DocBuilder b = c.graphics ? GraphicsFile() : SoundDoc();
        const std::string path = c.compound ? r.WriteCompound(c.name, b) : r.Write(c.name, b);
        r.sheet->LoadDocument(path, c.modified);
        ASSERT_NE(r.sheet->Document(), nullptr) << c.name;
        EXPECT_EQ(r.view.caption, c.expected);
        // The Repair button stays disabled for every file loaded here.
        EXPECT_EQ(r.view.repair, false) << "the repair is not there yet";
        r.sheet->UnloadDocument();
        EXPECT_EQ(r.view.caption, "Salvino");
        EXPECT_EQ(r.sheet->Header().FileType(), 0);
        EXPECT_TRUE(engine::Ctx().sink.fileName.empty());
    }
}

// Each case spoils one header field of a good document; the refusal shows one warning box with the
// path put in place of %s, leaves nothing loaded, keeps the path as the last failure and leaves
// the recent list at the earlier good load.
TEST(Refusals, EachVerdictHasItsBoxAndNothingStaysLoaded) {
    struct Case {
        const char* what;
        testsupport::DocBuilder doc;
        std::string text;  // %s: the path
        engine::MsgButtons buttons;
    };
    testsupport::DocBuilder noSignature = SoundDoc();
    noSignature.header.signature = 0x12345678;
    testsupport::DocBuilder wrongType = SoundDoc();
    wrongType.header.fileType = 11;
    testsupport::DocBuilder majorZero = SoundDoc();
    majorZero.header.major = 0;
    testsupport::DocBuilder keyed = SoundDoc();
    keyed.header.key = 0x1234;
    const std::string unknown =
        "The file %s, was not recoginized as a Quillwright Document (or Quillwright Graphics file).  If the file "
        "was a Quillwright document file, would youlike to EXTRACT all the ASCII text from it?";
    const Case cases[] = {
        {"no signature", noSignature, unknown, engine::MsgButtons::YesNo},
        {"wrong type", wrongType, unknown, engine::MsgButtons::YesNo},
        {"major 0", majorZero,
         "The file %s, was not recoginized as a Quillwright version 6.0 or later document.If the file was a "
         "Quillwright document file, would you like to EXTRACT all the ASCII text from it?",
         engine::MsgButtons::YesNo},
        {"keyed", keyed, "The file %s, is encrypted.", engine::MsgButtons::Ok},
    };
    for (const Case& c : cases) {
        Rig r;
        const std::string sound = r.Write("sound.qwd", SoundDoc());
        const std::string path = r.Write("refused.qwd", c.doc);
        // A good file is loaded first, so each case also shows that a refused load leaves no
        // document and the bare caption.
        r.Start(sound);
        // Answering No to the Yes/No boxes keeps extraction from running.
        r.ctx.messages.fallback = testsupport::RecordingMessages::Default::No;
        r.sheet->LoadDocument(path, false);
        ASSERT_EQ(r.ctx.messages.boxes.size(), 1u) << c.what;
        const auto& box = r.ctx.messages.boxes[0];
        std::string expected = c.text;
        // Puts the path in place of %s.
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(box.text, expected) << c.what;
        EXPECT_EQ(box.caption, "Error") << c.what;
        EXPECT_EQ(box.icon, engine::MsgIcon::Warning) << c.what;
        EXPECT_EQ(box.buttons, c.buttons) << c.what;
        EXPECT_EQ(r.sheet->Document(), nullptr) << c.what;
        EXPECT_EQ(engine::Ctx().doc.file, nullptr) << c.what;
        EXPECT_EQ(r.sheet->Header().FileType(), 0) << c.what;
        EXPECT_EQ(r.sheet->LastFailedPath(), path) << c.what;
        EXPECT_EQ(r.view.caption, "Salvino") << c.what;
        EXPECT_EQ(r.sheet->Recent().Entries(), std::vector<std::string>{sound}) << c.what;
    }
}

// Yes to the refusal box calls onExtract once and No does not; in batch mode no box is shown but
// the failed path is still kept.
TEST(Refusals, YesExtractsAndABatchRunShowsNoBox) {
    Rig r;
    testsupport::DocBuilder bad = SoundDoc();
    bad.header.signature = 0;
    const std::string path = r.Write("bad.qwd", bad);
    int extracts = 0;
    r.sheet->onExtract = [&] { ++extracts; };
    r.Start();
    r.ctx.messages.script = {engine::MsgAnswer::Yes};
    r.sheet->LoadDocument(path, false);
    EXPECT_EQ(extracts, 1);
    r.ctx.messages.script = {engine::MsgAnswer::No};
    r.sheet->LoadDocument(path, false);
    EXPECT_EQ(extracts, 1);

    r.ctx.messages.boxes.clear();
    r.sheet->SetBatch(true);
    const std::string other = r.Write("other.qwd", bad);
    r.sheet->LoadDocument(other, false);
    EXPECT_TRUE(r.ctx.messages.boxes.empty());
    EXPECT_EQ(r.sheet->LastFailedPath(), other);

    // A good load forgets the failed path.
    r.sheet->LoadDocument(r.Write("good.qwd", SoundDoc()), false);
    EXPECT_TRUE(r.sheet->LastFailedPath().empty());
}

// Pages are updated in the order Info, Repair, Format, Prefix, Codes, SubDoc; in the simple view
// only the first three get updates, and the Filter page gets none in either view. The logs show
// kUpdateHex as 2 and kUpdateFont as 4.
TEST(Protocol, RefreshAllPagesInItsOrderAndOnlyToExistingWindows) {
    Rig r;
    r.Start();
    r.Take();
    r.sheet->RefreshAllPages(kUpdateHex);
    // Prefix, Codes and Sub Document have no window in the simple view.
    EXPECT_EQ(r.Take(), (Log{"update Info 2", "update Repair 2", "update Format 2"}));
    r.sheet->ToggleAdvanced();
    r.Take();
    r.sheet->RefreshAllPages(kUpdateFont);
    EXPECT_EQ(r.Take(), (Log{"update Info 4", "update Repair 4", "update Format 4", "update Prefix 4",
                             "update Codes 4", "update SubDoc 4"}));
}

// Unloading applies the filter first, then updates every page but Filter with flag 1 and marks the
// list pages for refill, while Repair gets no mark. A second unload with nothing open touches no
// page.
TEST(Protocol, LoadAndUnloadRefreshEveryPage) {
    Rig r;
    const std::string path = r.Write("a.qwd", SoundDoc());
    r.Start();
    r.sheet->ToggleAdvanced();
    r.sheet->LoadDocument(path, false);
    r.Take();
    r.sheet->UnloadDocument();
    EXPECT_EQ(r.Take(), (Log{"apply filter", "update Info 1", "update Repair 1", "update Format 1",
                             "update Prefix 1", "update Codes 1", "update SubDoc 1"}));
    for (int i : {kInfoPage, kFormatPage, kPrefixPage, kCodesPage, kSubDocPage}) EXPECT_EQ(r.page(i).refillMarks, 1) << i;
    EXPECT_EQ(r.page(kRepairPage).refillMarks, 0);
    // Nothing open: only the caption and the history.
    r.sheet->UnloadDocument();
    EXPECT_TRUE(r.Take().empty());
}

// Start shows and activates Info, then Repair, leaving Repair active, and updates the first three
// pages. ToggleAdvanced adds the five advanced pages in index order, then shows and activates them
// in reverse, ending on Repair, so each of them gets a window.
TEST(Views, InitialisationAndTheAdvancedToggle) {
    Rig r;
    r.Start();
    EXPECT_EQ(r.Take(), (Log{"show Info", "active Info", "show Repair", "active Repair", "update Info 1",
                             "update Repair 1", "update Format 1"}));
    EXPECT_EQ(r.view.advancedText, "Advanced >>");
    EXPECT_FALSE(r.view.back);
    EXPECT_FALSE(r.view.repair);

    r.sheet->ToggleAdvanced();
    EXPECT_EQ(r.Take(), (Log{"add Format", "add Prefix", "add Codes", "add Filter", "add SubDoc", "show SubDoc",
                             "active SubDoc", "show Filter", "active Filter", "show Codes", "active Codes",
                             "show Prefix", "active Prefix", "show Format", "active Format", "show Repair",
                             "active Repair"}));
    EXPECT_EQ(r.view.advancedText, "<< Advanced");
    EXPECT_TRUE(r.sheet->Advanced());
    // The default low bits 3 plus bit 3 (8) give 0xB, and the top byte holds the active page, 0
    // for Repair.
    EXPECT_EQ(r.sheet->GetButtonDefaults(), 0x0000000Bu);  // bit 3 on, Repair last active

    r.sheet->SetActivePage(kCodesPage);
    r.Take();
    // Collapsing from an advanced page first returns to Repair, then removes the advanced pages in
    // reverse index order.
    r.sheet->ToggleAdvanced();  // from the Codes page: the Repair page first
    EXPECT_EQ(r.Take(), (Log{"show Repair", "active Repair", "remove SubDoc", "remove Filter", "remove Codes",
                             "remove Prefix", "remove Format"}));
    EXPECT_EQ(r.view.advancedText, "Advanced >>");
    // Bit 3 is cleared again: 0xB goes back to 0x3.
    EXPECT_EQ(r.sheet->GetButtonDefaults(), 0x00000003u);
    EXPECT_FALSE(r.sheet->PageInView(kFormatPage));

    // From the Information page the simple view keeps it.
    r.sheet->ToggleAdvanced();
    r.sheet->SetActivePage(kInfoPage);
    r.Take();
    r.sheet->ToggleAdvanced();
    EXPECT_EQ(r.Take().front(), "remove SubDoc");
    EXPECT_EQ(r.sheet->ActivePage(), kInfoPage);
}

// A stored value of 12 (0xC) has bit 3 set, so the advanced pages are added before the pending
// document's load updates them.
TEST(Views, ButtonDefaultsBitThreeStartsAdvancedBeforeTheDocumentLoads) {
    Rig r;
    const std::string path = r.Write("a.qwd", SoundDoc());
    {
        QSettings store = r.settings.Store();
        store.setValue("Settings/Button defaults", "12");
    }
    r.Start(path);
    const Log log = r.Take();
    const auto added = std::find(log.begin(), log.end(), "add Format");
    const auto loaded = std::find(log.begin(), log.end(), "update Codes 1");
    ASSERT_NE(added, log.end());
    ASSERT_NE(loaded, log.end());
    EXPECT_LT(added, loaded);
    EXPECT_TRUE(r.sheet->Advanced());
    // The low bits are kept; the top byte follows the active page.
    r.sheet->SetActivePage(kFilterPage);
    // With Filter active the top byte is 5, its index, above the stored low bits 0xC.
    EXPECT_EQ(r.sheet->GetButtonDefaults(), 0x0500000Cu);
    r.sheet->SetButtonDefaultBits(kDefaultRemoveStyles, false);
    r.sheet->SetButtonDefaultBits(kDefaultRepairCorruption, true);
    // Clearing one bit and setting another takes the low bits from 0xC to 0x9; OnDestroy writes
    // the whole value as unsigned decimal.
    EXPECT_EQ(r.sheet->GetButtonDefaults(), 0x05000009u);
    r.sheet->OnDestroy();
    QSettings store = r.settings.Store();
    EXPECT_EQ(store.value("Settings/Button defaults").toString(), QString::number(0x05000009u));
}

// PushHistory maps the target to a page and row: a packet goes to Prefix with its low bits as the
// row, a text block to SubDoc with the whole tag, a cross-reference or damage line to the Codes
// row found from its file offset, and any other value to the Codes row it names. Every call adds
// one entry, eight in all here.
TEST(History, TargetsChooseThePageAndTheRow) {
    Rig r;
    const std::string path = r.Write("a.qwd", SoundDoc());
    r.Start(path);
    r.sheet->ToggleAdvanced();
    FakePage& codes = r.page(kCodesPage);
    FakePage& prefix = r.page(kPrefixPage);
    FakePage& sub = r.page(kSubDocPage);
    // The last row lies past what a tag's offset bits hold: its tag's
    // bits name the second row's place.
    codes.rows = {0x00, 0x10, 0x18, 0x10};
    codes.places = {engine::kNoFileOffset, 0x10, 0x18, 0x08000010};

    // A packet: the Prefix page, the packet's row.
    r.sheet->PushHistory(kInfoPage, 4, engine::kTagPacket | 0x0003);
    EXPECT_EQ(r.sheet->ActivePage(), kPrefixPage);
    EXPECT_EQ(prefix.selected.back(), 3u);
    EXPECT_TRUE(r.view.back);

    // A text block: the Sub Document page with the whole target.
    const uint32_t block = engine::kTagTextBlock | (2u << 16) | 5;
    r.sheet->PushHistory(kInfoPage, 5, block);
    EXPECT_EQ(r.sheet->ActivePage(), kSubDocPage);
    EXPECT_EQ(sub.selected.back(), block);

    // A cross-reference line and a damaged place of a document are file
    // offsets: the first code row at or after the line's true place.
    r.sheet->PushHistory(kInfoPage, 6, engine::kTagCrossRef | 0x18, 0x18);
    EXPECT_EQ(r.sheet->ActivePage(), kCodesPage);
    EXPECT_EQ(codes.selected.back(), 2u);
    // Damage at 0x11 falls between row 1 (0x10) and row 2 (0x18), so the first row at or after it,
    // row 2, is selected.
    r.sheet->PushHistory(kInfoPage, 7, engine::kTagDamage | 0x11, 0x11);
    EXPECT_EQ(codes.selected.back(), 2u);
    // The given offset 0x08000010, not the tag's 0x10, decides the row: row 3 rather than row 1.
    r.sheet->PushHistory(kInfoPage, 7, engine::kTagDamage | 0x10, 0x08000010);
    EXPECT_EQ(codes.selected.back(), 3u);
    r.sheet->PushHistory(kInfoPage, 8, engine::kTagDamage | 0x40, 0x08000040);  // past every row
    EXPECT_EQ(codes.selected.back(), 0u);
    // A line that does not say where it lies leads to the first row, never
    // to its tag's offset bits.
    r.sheet->PushHistory(kInfoPage, 8, engine::kTagDamage | 0x18);
    EXPECT_EQ(codes.selected.back(), 0u);
    // Any other code line is a row of the Codes page.
    r.sheet->PushHistory(kInfoPage, 9, 0x2);
    EXPECT_EQ(codes.selected.back(), 2u);
    EXPECT_EQ(r.sheet->History().size(), 8u);
}

// In a graphics file a damage tag's low bits are the row itself, 0x11, not a file offset looked up
// among the rows.
TEST(History, DamageInAGraphicsFileIsARecordRow) {
    Rig r;
    const std::string path = r.Write("g.qwg", GraphicsFile());
    r.Start(path);
    r.sheet->ToggleAdvanced();
    r.page(kCodesPage).rows = {0x00, 0x10, 0x18};
    r.sheet->PushHistory(kInfoPage, 1, engine::kTagDamage | 0x11);
    EXPECT_EQ(r.page(kCodesPage).selected.back(), 0x11u);
}

// A filtered list keeps its filter when the target is among its rows and selects the filtered row;
// otherwise the filter is switched off, the page is updated with flag 1 and the target's own
// number becomes the row.
TEST(History, FiltersAreHonouredOrSwitchedOff) {
    Rig r;
    const std::string path = r.Write("a.qwd", SoundDoc());
    r.Start(path);
    r.sheet->ToggleAdvanced();
    FakePage& prefix = r.page(kPrefixPage);
    FakePage& codes = r.page(kCodesPage);

    prefix.filter = true;
    prefix.rows = {engine::kTagPacket | 0x01, engine::kTagPacket | 0x09};
    r.sheet->PushHistory(kInfoPage, 0, engine::kTagPacket | 0x09);
    EXPECT_EQ(prefix.selected.back(), 1u);  // the filtered list's row
    EXPECT_TRUE(prefix.filter);
    r.Take();
    // 0x04 is not among the filtered rows.
    r.sheet->PushHistory(kInfoPage, 0, engine::kTagPacket | 0x04);
    EXPECT_FALSE(prefix.filter);
    EXPECT_EQ(prefix.selected.back(), 4u);
    const Log log = r.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "update Prefix 1"), log.end());

    codes.filter = true;
    r.sheet->PushHistory(kInfoPage, 0, 0x7);
    EXPECT_FALSE(codes.filter);
    EXPECT_EQ(codes.selected.back(), 7u);
}

// Every command that ends on a row of the Codes page (a line that leads
// there, Find's hit, Back) has the page hold the place first, and only then
// takes its history entry and selects the row: when the page's fill for it
// is cancelled, the history and Back stay as they were and nothing is
// selected.
TEST(History, ARowIsSelectedOnlyOnceItsListHoldsIt) {
    using By = ListPlace::By;
    // The cross-reference tag comes from the engine profile instead of a local constant.
    const uint32_t crossRef = engine::SalvinoProfile().tagCrossRef;
    struct Case {
        const char* what;
        std::function<void(CTabSheet&)> command;
        FakePage::Reached asked;
        uint32_t row;  // selected once the place is held
        int entries;   // the history's change then
    };
    // With places {0x100, 0x200, 0x300}: damage at 0x250 selects row 2 (0x300), the first at or
    // after it; cross-reference 0x200 matches row 1, and 0x280 matches no place, so row 0; Find's
    // hit at 0x150 gives row 1, and 0x400 gives the row count, 3. Only the damage and
    // cross-reference commands ask for a refill.
    const Case cases[] = {
        {"a code line's row", [](CTabSheet& s) { s.PushHistory(kInfoPage, 0, 0x2); }, {By::Row, 2, false}, 2, 1},
        {"a damaged place",
         [](CTabSheet& s) { s.PushHistory(kInfoPage, 0, engine::kTagDamage | 0x250, 0x250); },
         {By::OffsetOrAfter, 0x250, true},
         2,
         1},
        {"a cross-reference line",
         [crossRef](CTabSheet& s) { s.PushHistory(kPrefixPage, 0, crossRef | 0x200, 0x200); },
         {By::Offset, 0x200, true},
         1,
         1},
        {"a cross-reference to no code's place",
         [crossRef](CTabSheet& s) { s.PushHistory(kPrefixPage, 0, crossRef | 0x280, 0x280); },
         {By::Offset, 0x280, true},
         0,
         1},
        {"Find's hit",
         [](CTabSheet& s) { s.PushHistoryToHit(kRepairPage, 0, 0x150); },
         {By::OffsetOrAfter, 0x150, false},
         1,
         1},
        {"Find's hit past every row",
         [](CTabSheet& s) { s.PushHistoryToHit(kRepairPage, 0, 0x400); },
         {By::OffsetOrAfter, 0x400, false},
         3,
         1},
        {"Back to a row", [](CTabSheet& s) { s.Back(); }, {By::Row, 7, false}, 7, -1},
    };
    // Each case runs once with the fill reaching its place and once with that fill cancelled.
    for (const Case& k : cases) {
        for (bool reaches : {true, false}) {
            SCOPED_TRACE(std::string(k.what) + (reaches ? "" : ", its fill cancelled"));
            Rig r;
            r.Start(r.Write("a.qwd", SoundDoc()));
            r.sheet->ToggleAdvanced();
            FakePage& codes = r.page(kCodesPage);
            codes.rows = {1, 2, 3};
            codes.places = {0x100, 0x200, 0x300};
            // Back needs an entry to pop: one from the Codes page at row 7, which Back then asks
            // for by row.
            if (k.entries < 0) r.sheet->PushHistory(kCodesPage, 7, engine::kTagPacket | 1);  // Back's entry
            const std::vector<HistoryEntry> before = r.sheet->History();
            const bool back = r.view.back;
            // Set only after the setup, so the entry above is pushed with the page still reaching
            // its places.
            codes.reaches = reaches;

            k.command(*r.sheet);
            // Exactly one Reach request, with the expected form, place and refill flag, whether or
            // not the fill is cancelled.
            EXPECT_EQ(codes.reached, std::vector<FakePage::Reached>{k.asked});
            if (reaches) {
                EXPECT_EQ(codes.selected, std::vector<uint32_t>{k.row});
                EXPECT_EQ(static_cast<int>(r.sheet->History().size()), static_cast<int>(before.size()) + k.entries);
                // Back's enabled state follows whether the history holds any entry.
                EXPECT_EQ(r.view.back, !r.sheet->History().empty());
            } else {
                // Cancelled: nothing is selected, the entries keep their page kinds and values,
                // and Back keeps its state.
                EXPECT_TRUE(codes.selected.empty());
                ASSERT_EQ(r.sheet->History().size(), before.size());
                for (size_t i = 0; i < before.size(); ++i) {
                    EXPECT_EQ(r.sheet->History()[i].pageKind, before[i].pageKind);
                    EXPECT_EQ(r.sheet->History()[i].value, before[i].value);
                }
                EXPECT_EQ(r.view.back, back);
            }
        }
    }
}

// Each entry records the page and row it was pushed from; Back pops the newest, activates that
// page and selects that row, beeping on Info where there is nothing to select. Once the history is
// empty Back is disabled, and a further Back moves nothing.
TEST(History, BackReturnsAlongTheHistory) {
    Rig r;
    const std::string path = r.Write("a.qwd", SoundDoc());
    r.Start(path);
    r.sheet->ToggleAdvanced();
    r.sheet->SetActivePage(kCodesPage);
    r.sheet->PushHistory(kCodesPage, 12, engine::kTagPacket | 2);  // from the Codes page, row 12
    r.sheet->PushHistory(kPrefixPage, 2, 0x30);                      // from the Prefix page, row 2
    r.sheet->PushHistory(kInfoPage, 1, engine::kTagPacket | 1);      // from the Information page

    r.sheet->Back();
    EXPECT_EQ(r.sheet->ActivePage(), kInfoPage);
    EXPECT_EQ(r.ctx.window.beeps, 1);  // nothing to select there
    EXPECT_TRUE(r.view.back);
    r.sheet->Back();
    EXPECT_EQ(r.sheet->ActivePage(), kPrefixPage);
    EXPECT_EQ(r.page(kPrefixPage).selected.back(), 2u);
    r.sheet->Back();
    EXPECT_EQ(r.sheet->ActivePage(), kCodesPage);
    EXPECT_EQ(r.page(kCodesPage).selected.back(), 12u);
    EXPECT_FALSE(r.view.back);
    EXPECT_EQ(r.ctx.window.beeps, 1);
    r.sheet->Back();  // nothing left: stays disabled, nothing moves
    EXPECT_EQ(r.sheet->ActivePage(), kCodesPage);
    EXPECT_FALSE(r.view.back);

    r.sheet->PushHistory(kCodesPage, 1, 0x1);
    // Unloading clears the history and disables Back.
    r.sheet->UnloadDocument();
    EXPECT_TRUE(r.sheet->History().empty());
    EXPECT_FALSE(r.view.back);
}

}  // namespace
}  // namespace inspector::testing

namespace inspector::testing {

// FirstRowAtOrAfter returns the first row whose place is at or after the offset, stepping over
// rows with no place, and the row count when no row qualifies: 0x11 passes row 1 (0x10) and the
// placeless rows 2 and 3 to reach row 4 (0x20), while 0x40000051 gives 10, the size.
TEST(RowForAnOffset, BinarySearchSteppingOverRowsWithoutAPlace) {
    constexpr int64_t kNone = engine::kNoFileOffset;
    const std::vector<int64_t> places = {kNone, 0x10, kNone, kNone, 0x20, 0x08000000, kNone, 0x0A001B34,
                                         0x40000050, kNone};
    // Places come through a callback, so the search reads a page's offsets row by row without a
    // copy.
    auto placeOf = [&](size_t i) { return places[i]; };
    struct Case {
        int64_t offset;
        size_t row;
    };
    for (const Case& c : {Case{0, 1}, Case{0x10, 1}, Case{0x11, 4}, Case{0x20, 4}, Case{0x21, 5},
                          Case{0x02001B34, 5}, Case{0x08000000, 5}, Case{0x08000001, 7}, Case{0x0A001B34, 7},
                          Case{0x0A001B35, 8}, Case{0x40000050, 8}, Case{0x40000051, 10}}) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(FirstRowAtOrAfter(places.size(), placeOf, c.offset), c.row);
    }
    // No rows give 0, and rows that all lack a place give their count, 3.
    EXPECT_EQ(FirstRowAtOrAfter(0, placeOf, 0), 0u);
    const std::vector<int64_t> none = {kNone, kNone, kNone};
    EXPECT_EQ(FirstRowAtOrAfter(none.size(), [&](size_t i) { return none[i]; }, 0), 3u);
}

}  // namespace inspector::testing
