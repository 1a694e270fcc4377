// Salvino's window offscreen, driven through its real widgets, with the
// engine's hosts as recording doubles and the common dialogs as fakes.
#include "sheet/SheetWindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <fstream>
#include <sstream>

#include "engine/Check.h"
#include "engine/DocFile.h"
#include "engine/EngineContext.h"
#include "engine/Progress.h"
#include "sheet/Hosts.h"
#include "sheet/ListOutput.h"
#include "sheet/Pages.h"
#include "sheet/TaggedList.h"
#include "sheet/Text.h"
#include "sheet/TreeTarget.h"
#include "tests/sheet/FakeDialogs.h"
#include "tests/sheet/Fixtures.h"
#include "graphics/Dumper.h"
#include "tests/support/QwgBuilder.h"
#include "tests/support/Recording.h"

namespace inspector::testing {

namespace {

using testsupport::ScopedContext;
using testsupport::ScopedTempDir;

// Bundles everything a window test needs. The window keeps pointers to dialogs and
// dialogs.commands, so it is built after them in the constructor and reset first in the
// destructor, while the fakes, the temp dir, the engine context and the settings sandbox it may
// still touch are alive.
struct WindowRig {
    // Tests seed values through settings.Store() before Start and read back what the window wrote
    // after close().
    SettingsSandbox settings;
    ScopedContext ctx;
    ScopedTempDir dir;
    FakeDialogs dialogs;
    // Held by unique_ptr so the destructor can end the window at a chosen point rather than in
    // member order.
    std::unique_ptr<SheetWindow> window;

    // The window is only constructed here; it is neither shown nor given a document until Start.
    WindowRig() { window = std::make_unique<SheetWindow>(SalvinoSheetProfile(), &dialogs, &dialogs.commands); }
    ~WindowRig() { window.reset(); }
    // An empty pending path starts with nothing open, which the Information page lists as "No File
    // Open"; a path makes the window load that file as it starts.
    void Start(const std::string& pending = "") {
        window->show();
        window->Start(pending);
    }
    // The page accessors below dereference the window's page pointers, so those pages must exist
    // when they are called.
    CTabSheet& sheet() { return window->sheet(); }
    CInfoPage& info() { return *window->infoPage(); }
    CFormatPage& format() { return *window->formatPage(); }
    // Writes a plain document file into the temp dir and returns its full path.
    std::string Write(const std::string& name, const testsupport::DocBuilder& b) {
        return WriteDoc(dir, name, b, false);
    }
    // Same as Write but with the compound flag set; the Information page reports such a file as
    // "QW 7.0 format ".
    std::string WriteCompound(const std::string& name, const testsupport::DocBuilder& b) {
        return WriteDoc(dir, name, b, true);
    }
    // Reads tab captions in display order, so comparisons check the order as well as the names.
    QStringList TabTitles() const {
        QStringList t;
        for (int i = 0; i < window->tabs->count(); ++i) t << window->tabs->tabText(i);
        return t;
    }
    // Flushes first so lines still pending in the model are part of the result.
    std::vector<std::string> InfoLines() {
        info().model.Flush();
        std::vector<std::string> out;
        for (const auto& l : info().model.Lines()) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> FormatLines() {
        format().model.Flush();
        std::vector<std::string> out;
        for (const auto& l : format().model.Lines()) out.push_back(l.text);
        return out;
    }
};

// The first line the Information page writes for a loaded file. It reads the date text of the
// document currently loaded, so it must be called while that same document is loaded.
std::string Heading(const std::string& path) {
    return "File: " + path + "  ----- Date: " + engine::Ctx().doc.dateText;
}

// Returns 0 when stat fails, so a missing file is compared against the text for zero bytes.
uint64_t SizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::string Text(const QLabel* l) { return l->text().toStdString(); }

// Matches whole lines only, not substrings.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Binary mode keeps CR LF pairs exactly as written; an unreadable file gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh window shows the two simple pages, nothing loaded, blank Information labels and the
// listed File commands.
TEST(Window, StartsWithTheSimpleViewAndNoDocument) {
    WindowRig r;
    r.Start();
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("Salvino"));
    EXPECT_EQ(r.TabTitles(), (QStringList{"Repair Document", "Information"}));
    EXPECT_EQ(r.window->tabs->currentIndex(), 0);
    EXPECT_FALSE(r.window->backButton->isEnabled());
    EXPECT_FALSE(r.window->repairButton->isEnabled());
    EXPECT_TRUE(r.window->advancedButton->isEnabled());
    EXPECT_EQ(r.window->advancedButton->text(), QStringLiteral("Advanced >>"));
    EXPECT_EQ(r.InfoLines(), std::vector<std::string>{"No File Open"});
    // Every summary label stays blank until a document is loaded.
    for (QLabel* l : {r.info().totalSize, r.info().date, r.info().format, r.info().undoOnly, r.info().stylesOnly,
                      r.info().both, r.info().deletable})
        EXPECT_TRUE(l->text().isEmpty());
    EXPECT_FALSE(r.info().saveButton->isEnabled());
    EXPECT_FALSE(r.info().printButton->isEnabled());

    // Separators are skipped so only command texts and their order are compared.
    QStringList items;
    for (QAction* a : r.window->fileMenu->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, (QStringList{"&Open...", "&Close", "&Print...", "Fetch &Document from Quillwright", "&Auto Refresh",
                                  "Exit"}));
}

// Advanced appends five pages after the two simple ones and flips the button's label; the
// selection stays on the first tab.
TEST(Window, AdvancedButtonShowsTheSevenPagesInOrder) {
    WindowRig r;
    r.Start();
    QTest::mouseClick(r.window->advancedButton, Qt::LeftButton);
    EXPECT_EQ(r.TabTitles(), (QStringList{"Repair Document", "Information", "Format", "Prefix", "Codes",
                                          "Filter List", "Sub Document"}));
    EXPECT_EQ(r.window->advancedButton->text(), QStringLiteral("<< Advanced"));
    EXPECT_EQ(r.window->tabs->currentIndex(), 0);
    r.window->tabs->setCurrentIndex(4);  // the user picks Codes
    // Tab index 4 is the Codes page once all seven pages show.
    EXPECT_EQ(r.sheet().ActivePage(), kCodesPage);
    // Leaving the advanced view removes the extra pages and moves the selection back to the first
    // tab, even though Codes was selected.
    QTest::mouseClick(r.window->advancedButton, Qt::LeftButton);
    EXPECT_EQ(r.TabTitles(), (QStringList{"Repair Document", "Information"}));
    EXPECT_EQ(r.window->tabs->currentIndex(), 0);
    // Closing the window writes its settings; the stored "Button defaults" value is checked as
    // text.
    r.window->close();
    QSettings store = r.settings.Store();
    EXPECT_EQ(store.value("Settings/Button defaults").toString(), "3");
}

// The stored filter index 3 is handed to the open dialog as its starting filter; the fake reports
// filter 2 as the user's pick, and that value replaces 3 in the settings on close.
TEST(Window, OpenUsesTheStoredFilterAndKeepsTheChosenOne) {
    WindowRig r;
    {
        QSettings store = r.settings.Store();
        store.setValue("Settings/Open Dialog Filter Index", "3");
    }
    r.Start();
    r.dialogs.commands.open = r.Write("a.qwd", SoundDoc());
    r.dialogs.commands.openFilter = 2;
    r.window->openAction->trigger();
    EXPECT_EQ(r.dialogs.commands.openStartedAt, 3u);
    EXPECT_NE(r.sheet().Document(), nullptr);
    // The title carries the file name, its format in parentheses and the program name.
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("a.qwd (QW 6.0 format) - Salvino"));
    r.window->close();
    QSettings store = r.settings.Store();
    EXPECT_EQ(store.value("Settings/Open Dialog Filter Index").toString(), "2");
}

// A document without damage: heading first, "No Corruption Found" last, and size labels formatted
// from the real file size.
TEST(InfoPage, SoundDocument) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start(path);
    const std::vector<std::string> lines = r.InfoLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), Heading(path));
    EXPECT_EQ(Text(r.info().totalSize), FormatByteCount(SizeOf(path)));
    EXPECT_EQ(Text(r.info().date), engine::Ctx().doc.dateText);
    // Guards that the date comparison above does not pass only because both sides are blank.
    EXPECT_FALSE(engine::Ctx().doc.dateText.empty());
    EXPECT_EQ(Text(r.info().format), "QW 6.0 format ");
    EXPECT_EQ(Text(r.info().undoOnly), "0 Bytes ");
    EXPECT_EQ(Text(r.info().stylesOnly), "0 Bytes ");
    EXPECT_EQ(Text(r.info().deletable), "0 Bytes ");
    // The combined label stays blank even though the three single-size labels show zero bytes.
    EXPECT_TRUE(r.info().both->text().isEmpty());
    EXPECT_TRUE(r.info().saveButton->isEnabled());
    EXPECT_TRUE(r.info().printButton->isEnabled());
    EXPECT_TRUE(r.window->repairButton->isEnabled());  // the Repair page can repair it
    EXPECT_EQ(lines.back(), "No Corruption Found");
}

// A damaged document lists at least one finding between its heading and the final verdict.
TEST(InfoPage, DamagedDocumentEndsCorrupt) {
    WindowRig r;
    const std::string path = r.Write("damaged.qwd", DamagedDoc());
    r.Start(path);
    const std::vector<std::string> lines = r.InfoLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), Heading(path));
    EXPECT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "Document CORRUPT");
}

// One window loads a compound file and then a graphics file with no unload between; each load
// replaces what the pages showed.
TEST(InfoPage, CompoundDocumentAndGraphicsFile) {
    WindowRig r;
    r.Start();
    const std::string compound = r.WriteCompound("c.qwd", SoundDoc());
    r.sheet().LoadDocument(compound, false);
    EXPECT_EQ(r.InfoLines().front(), Heading(compound));
    EXPECT_EQ(Text(r.info().format), "QW 7.0 format ");
    EXPECT_EQ(Text(r.info().totalSize), FormatByteCount(SizeOf(compound)));

    const std::string graphics = r.Write("g.qwg", GraphicsFile());
    r.sheet().LoadDocument(graphics, false);
    // Its stream is checked: it ends inside the first record.
    EXPECT_EQ(r.InfoLines(),
              (std::vector<std::string>{Heading(graphics), " Unexpected EOF while reading data. "}));
    // A graphics file leaves the undo and deletable labels blank and the Repair button disabled.
    EXPECT_EQ(Text(r.info().format), "QWG 2.x format ");
    EXPECT_TRUE(r.info().undoOnly->text().isEmpty());
    EXPECT_TRUE(r.info().deletable->text().isEmpty());
    EXPECT_FALSE(r.window->repairButton->isEnabled());

    // Close returns every page, label and the title to the no-document state.
    r.window->closeAction->trigger();
    EXPECT_EQ(r.InfoLines(), std::vector<std::string>{"No File Open"});
    EXPECT_TRUE(r.info().totalSize->text().isEmpty());
    EXPECT_TRUE(r.info().format->text().isEmpty());
    EXPECT_FALSE(r.info().saveButton->isEnabled());
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("Salvino"));
}

TEST(InfoPage, ADamagedGraphicsFileListsTheHeadingAndTheChecksLines) {
    WindowRig r;
    r.Start();
    // Captured so the test can show that the page's check puts the engine's default list back
    // afterwards.
    engine::ListTarget* const outside = engine::DefaultList();
    // An over-long length and a cut record: the check finds the end of data.
    testsupport::QwgBuilder b;
    b.Record(4, 1, 0, {1, 2, 3, 4}).Record(4, 21, 2, {5, 6}).RecordWithLength(4, 24, 0, 40, {7, 8, 9});
    const std::string path = r.dir.File("damaged.qwg");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, b.bytes));
    r.sheet().LoadDocument(path, false);
    ASSERT_NE(r.sheet().Document(), nullptr);

    // The same check on its own, into a plain list.
    testsupport::RecordingList alone("alone");
    // The expected listing is the heading followed by the lines of this standalone run of the same
    // check; the size test pins it at exactly one check line.
    ASSERT_EQ(graphics::CheckQwgRecords(r.sheet().Document(), &alone, 0), 1);
    std::vector<std::string> expected{Heading(path)};
    for (const auto& l : alone.lines) expected.push_back(l.text);
    EXPECT_EQ(expected.size(), 2u);
    EXPECT_EQ(r.InfoLines(), expected);
    EXPECT_EQ(Text(r.info().format), "QWG 2.x format ");
    EXPECT_NE(r.window->windowTitle().indexOf("(QWG 2.x format)"), -1);
    // The Information page's check leaves the default list as it found it.
    EXPECT_EQ(engine::DefaultList(), outside);

    // Its printout: the heading lines, then the same check's lines; the
    // list on screen is not added to.
    r.ctx.StartPrinting(10, 100000, path);
    r.info().UpdatePage(kPrintDetail);
    std::vector<std::string> printed;
    for (const auto& d : r.ctx.printer->draws) printed.push_back(d.text);
    r.ctx.StopPrinting();
    const std::string rule(61, '=');
    std::vector<std::string> printedExpected{"---- File: " + path + "   Page: 1 ----", rule, "Corruption", rule};
    for (const auto& l : alone.lines) printedExpected.push_back(l.text);
    EXPECT_EQ(printed, printedExpected);
    // Printing draws to the printer double only and appends nothing to the on-screen list.
    EXPECT_EQ(r.InfoLines(), expected);
}

// A refresh of an unchanged document keeps every line, including one appended by hand; once the
// document is marked changed, the refresh lists it again and that hand-made line is gone.
TEST(InfoPage, ARefreshOfTheSameDocumentKeepsItsFindings) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start(path);
    r.info().model.Append("Corrupt: a finding listed by the check", engine::kTagDamage | 0x20);
    const std::vector<std::string> before = r.InfoLines();
    r.sheet().RefreshAllPages(kUpdateDocument);  // e.g. a page's own filter box
    EXPECT_EQ(r.InfoLines(), before);
    engine::Ctx().doc.changed = true;  // a row was edited: listed again
    r.sheet().RefreshAllPages(kUpdateDocument);
    EXPECT_FALSE(Contains(r.InfoLines(), "Corrupt: a finding listed by the check"));
}

// In batch mode each loaded file adds its own heading and unloading does not replace the list with
// "No File Open".
TEST(InfoPage, BatchRunKeepsEveryFilesFindings) {
    WindowRig r;
    const std::string a = r.Write("a.qwd", SoundDoc());
    const std::string b = r.Write("b.qwd", SoundDoc());
    r.Start();
    r.info().model.Clear();
    r.sheet().SetBatch(true);
    r.sheet().LoadDocument(a, false);
    // Taken before b loads, because Heading reads the date of whichever document is loaded now.
    const std::string headingA = Heading(a);
    r.sheet().UnloadDocument();
    r.sheet().LoadDocument(b, false);
    r.sheet().UnloadDocument();
    r.sheet().SetBatch(false);
    const std::vector<std::string> lines = r.InfoLines();
    EXPECT_TRUE(Contains(lines, headingA));
    // rfind at position 0 is a prefix test: it counts the lines that begin with "File: ", one
    // heading per file.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("File: ", 0) == 0; }),
              2);
    EXPECT_FALSE(Contains(lines, "No File Open"));
}

TEST(InfoPage, DoubleClickLeadsOnlyInTheAdvancedView) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start(path);
    r.window->tabs->setCurrentIndex(kInfoPage);
    CInfoPage& info = r.info();
    info.model.Append("Corrupt: damaged place", engine::kTagDamage | 0x10);
    info.model.Append("a plain line", 0);
    info.model.Flush();
    QListView* list = info.list;
    // Selects and scrolls the row into view, then sends a press, a release and a double-click. The
    // press gives the view a pressed row, which it compares with the double-clicked row before it
    // emits doubleClicked.
    auto dblClick = [&](int row) {
        const QModelIndex index = info.model.index(row);
        list->setCurrentIndex(index);
        list->scrollTo(index);
        // Lets the scroll and layout settle before the row's rectangle is read.
        QCoreApplication::processEvents();
        const QRect rect = list->visualRect(index);
        ASSERT_TRUE(list->viewport()->rect().contains(rect.center())) << row;
        QSignalSpy spy(list, &QAbstractItemView::doubleClicked);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(spy.size(), 1) << row;
        EXPECT_EQ(spy[0][0].value<QModelIndex>().row(), row);
    };
    // The damage-tagged line is second to last because the plain line was appended after it; with
    // 5 lines, damaged is 3 and the plain line is 4.
    const int damaged = static_cast<int>(info.model.Size()) - 2;
    // In the simple view a double-click on a tagged line goes nowhere: no history entry and no
    // page change.
    dblClick(damaged);
    EXPECT_TRUE(r.sheet().History().empty());
    EXPECT_EQ(r.window->tabs->currentIndex(), kInfoPage);

    QTest::mouseClick(r.window->advancedButton, Qt::LeftButton);
    r.window->tabs->setCurrentIndex(kInfoPage);
    dblClick(damaged + 1);  // no tag: nothing
    EXPECT_TRUE(r.sheet().History().empty());
    // In the advanced view the damage tag jumps to the Codes page and records one history entry
    // holding the source page and the clicked row.
    dblClick(damaged);
    EXPECT_EQ(r.window->tabs->currentIndex(), kCodesPage);
    ASSERT_EQ(r.sheet().History().size(), 1u);
    EXPECT_EQ(r.sheet().History()[0].pageKind, static_cast<uint32_t>(kInfoPage));
    EXPECT_EQ(r.sheet().History()[0].value, static_cast<uint32_t>(damaged));
    EXPECT_TRUE(r.window->backButton->isEnabled());

    // Back returns to the Information page and empties the history, which disables the button; the
    // window host double records exactly one beep.
    QTest::mouseClick(r.window->backButton, Qt::LeftButton);
    EXPECT_EQ(r.window->tabs->currentIndex(), kInfoPage);
    EXPECT_EQ(r.ctx.window.beeps, 1);
    EXPECT_FALSE(r.window->backButton->isEnabled());
}

// The Information page's own styles: packet tags stay underlined throughout but turn blue only in
// the advanced view with a document loaded; damage tags turn blue only in that same state; other
// tags stay plain. These differ from DefaultLineStyle, where damage is red and text blocks are
// purple.
TEST(InfoPage, FindingsAreDrawnByTheirTags) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start();
    const QColor blue(0, 0, 0xFF);
    struct Case {
        uint32_t tag;
        bool advanced, loaded;
        QColor colour;
        bool underline;
    };
    const Case cases[] = {
        {engine::kTagPacket | 3, false, true, QColor(), true},
        {engine::kTagPacket | 3, true, false, QColor(), true},
        {engine::kTagPacket | 3, true, true, blue, true},
        {engine::kTagDamage | 0x40, true, true, blue, false},
        {engine::kTagDamage | 0x40, false, true, QColor(), false},
        {engine::kTagTextBlock | 3, true, true, QColor(), false},
        {0, true, true, QColor(), false},
    };
    for (const Case& c : cases) {
        // View and load state change only when a case needs it, so each case inherits the previous
        // one's state; the second case unloads and the third loads again.
        if (r.sheet().Advanced() != c.advanced) r.sheet().ToggleAdvanced();
        if (c.loaded && !r.sheet().Document()) r.sheet().LoadDocument(path, false);
        if (!c.loaded) r.sheet().UnloadDocument();
        const LineStyle s = r.info().StyleOf(c.tag);
        EXPECT_EQ(s.colour, c.colour) << std::hex << c.tag << " " << c.advanced << c.loaded;
        EXPECT_EQ(s.underline, c.underline) << std::hex << c.tag;
        EXPECT_FALSE(s.strikeOut);
    }
}

// A stored height of -20 gives a pixel size of 20 and a weight of 700 gives Bold; a later height
// of -14 gives 14.
TEST(InfoPage, ListFontFromTheSettings) {
    WindowRig r;
    {
        QSettings store = r.settings.Store();
        store.setValue("Settings/Font", "-20,0,0,0,700,0,0,0,0,0,0,0,0");
        store.setValue("Settings/FaceName", "DejaVu Sans Mono");
    }
    r.Start();
    EXPECT_EQ(r.info().list->font().pixelSize(), 20);
    EXPECT_EQ(r.info().list->font().weight(), QFont::Bold);
    QTest::mouseClick(r.window->advancedButton, Qt::LeftButton);
    EXPECT_EQ(r.format().list->font().pixelSize(), 20);
    EXPECT_EQ(r.format().tree->font().pixelSize(), 20);
    // The Font command's way: a new font, then every page told.
    LogFont f = *r.sheet().Settings().listFont;
    f.height = -14;
    r.sheet().Settings().listFont = f;
    // Font changes reach the pages only through this refresh, which reapplies the font to every
    // page's list and tree.
    r.sheet().RefreshAllPages(kUpdateFont);
    EXPECT_EQ(r.info().list->font().pixelSize(), 14);
    EXPECT_EQ(r.format().list->font().pixelSize(), 14);
}

// Collects the text of each recorded draw, in the order it was drawn.
std::vector<std::string> Drawn(const testsupport::RecordingPrinter& p) {
    std::vector<std::string> out;
    for (const auto& d : p.draws) out.push_back(d.text);
    return out;
}

// Printouts of the Information and Format pages, compared draw by draw against the printer double.
TEST(PagePrintouts, InformationAndFormat) {
    WindowRig r;
    const std::string rule(61, '=');
    r.Start();
    // With no document the path is empty, so the header has nothing between "File:" and its
    // blanks.
    r.ctx.StartPrinting(10, 100000, "");
    r.info().UpdatePage(kPrintDetail);
    EXPECT_EQ(Drawn(*r.ctx.printer),
              (std::vector<std::string>{"---- File:    Page: 1 ----", rule, "Corruption", rule}));
    r.ctx.StopPrinting();

    const std::string path = r.Write("damaged.qwd", DamagedDoc());
    r.sheet().LoadDocument(path, false);
    const std::vector<std::string> shown = r.InfoLines();
    r.ctx.StartPrinting(10, 100000, path);
    // The summary pass leaves a single draw, and the detail pass then puts the "Corruption" title
    // third.
    r.info().UpdatePage(kPrintSummary);  // not the Information page's
    EXPECT_EQ(r.ctx.printer->draws.size(), 1u);
    r.info().UpdatePage(kPrintDetail);
    const std::vector<std::string> printed = Drawn(*r.ctx.printer);
    r.ctx.StopPrinting();
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed[2], "Corruption");
    EXPECT_EQ(r.InfoLines(), shown);  // the list on screen is not added to
    EXPECT_EQ(printed.back(), "Document CORRUPT");

    // The Format page's printout opens with the same page header and a "File Header Display"
    // section, includes the object pool section, and ends with the class verdict line.
    QTest::mouseClick(r.window->advancedButton, Qt::LeftButton);
    r.window->tabs->setCurrentIndex(kFormatPage);
    const std::vector<std::string> listed = r.FormatLines();
    r.ctx.StartPrinting(10, 100000, path);
    r.format().UpdatePage(kPrintDetail);
    const std::vector<std::string> format = Drawn(*r.ctx.printer);
    r.ctx.StopPrinting();
    // Takes at most four lines, so a short printout shows up as a mismatch rather than reading
    // past the end.
    const std::vector<std::string> head(format.begin(), format.begin() + std::min<size_t>(4, format.size()));
    EXPECT_EQ(head, (std::vector<std::string>{"---- File: " + path + "   Page: 1 ----", rule, "File Header Display", rule}));
    EXPECT_TRUE(Contains(format, "File Type      = 0x0A"));
    EXPECT_TRUE(Contains(format, "QW7/QWG3 Object Pool Display"));
    EXPECT_EQ(format.back(), "File is a Quillwright 6.x format.");
    // The describer target is cleared again once the printout is done.
    EXPECT_EQ(engine::DescriberTarget(), nullptr);
    EXPECT_EQ(r.FormatLines(), listed);
}

// The Format page fills only while it is the current tab, and refills at once while it shows.
TEST(FormatPage, HeaderListingFieldsAndLazyFill) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start();
    QTest::mouseClick(r.window->advancedButton, Qt::LeftButton);
    EXPECT_EQ(r.FormatLines(), std::vector<std::string>{"No File Open"});
    EXPECT_TRUE(r.format().prefixSize->text().isEmpty());
    EXPECT_TRUE(r.format().classId->text().isEmpty());

    // Loaded while another page shows: filled when the Format page is shown.
    r.sheet().LoadDocument(path, false);
    // Loading while another tab is current leaves the Format page as it was.
    EXPECT_EQ(r.FormatLines(), std::vector<std::string>{"No File Open"});
    r.window->tabs->setCurrentIndex(kFormatPage);
    const std::vector<std::string> lines = r.FormatLines();
    const engine::DocumentState& doc = engine::Ctx().doc;
    // The expected first line gives the offset as 8 hex digits and in decimal; an offset of 0x200
    // would read "Offset to codes= 0x00000200 (512)".
    char offset[64];
    std::snprintf(offset, sizeof offset, "Offset to codes= 0x%08X (%d)", doc.header.DocOffset(),
                  static_cast<int>(doc.header.DocOffset()));
    EXPECT_EQ(lines.front(), offset);
    EXPECT_TRUE(Contains(lines, "File Type      = 0x0A"));
    EXPECT_TRUE(Contains(lines, "Index offset = 0x10 bytes"));
    EXPECT_EQ(Text(r.format().classId), "File is a Quillwright 6.x format.");
    EXPECT_EQ(Text(r.format().prefixSize), FormatByteCount(doc.prefixAreaSize));
    EXPECT_EQ(Text(r.format().codeAreaSize), FormatByteCount(doc.codeAreaSize));
    EXPECT_NE(doc.codeAreaSize, 0u);
    // A plain document has no storage tree.
    EXPECT_EQ(r.format().tree->topLevelItemCount(), 0);

    // While it shows, a change refills it at once.
    r.window->closeAction->trigger();
    EXPECT_EQ(r.FormatLines(), std::vector<std::string>{"No File Open"});
    EXPECT_TRUE(r.format().codeAreaSize->text().isEmpty());
    EXPECT_TRUE(r.format().classId->text().isEmpty());
}

// Expanding and collapsing a storage node swaps its image between open and closed, while a node
// that shows the stream image keeps it.
TEST(FormatPage, StorageTreeFlipsItsImages) {
    WindowRig r;
    // A compound file holding the document's main stream, a root class id and an extra stream of
    // 40 bytes at the root.
    testsupport::CompoundLayout layout;
    layout.main = SoundDoc().Build();
    layout.rootClassId = testsupport::MakeClassId(0x11);
    layout.extra.push_back({u"", u"Extra", false, testsupport::Pattern(40), {}});
    const std::string path = r.dir.File("c.qwd");
    ASSERT_TRUE(testsupport::WriteCompound(path, layout));
    r.Start();
    QTest::mouseClick(r.window->advancedButton, Qt::LeftButton);
    r.window->tabs->setCurrentIndex(kFormatPage);
    r.sheet().LoadDocument(path, false);

    QTreeWidget* tree = r.format().tree;
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) top << tree->topLevelItem(i)->text(0);
    // Each top-level item names the entry, its type and its size in decimal and hex; 40 bytes
    // appears as "40 (0x28)".
    ASSERT_TRUE(top.contains(QStringLiteral("'Extra', Type: Stream, Size: 40 (0x28)"))) << top.join("|").toStdString();
    EXPECT_FALSE(r.format().classId->text().isEmpty());
    // A compound file gets a class line other than the 6.x verdict.
    EXPECT_NE(Text(r.format().classId), "File is a Quillwright 6.x format.");

    // Both nodes are found by the quoted name at the start of their text.
    QTreeWidgetItem* storage = nullptr;
    QTreeWidgetItem* extra = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = tree->topLevelItem(i);
        if (it->text(0).startsWith(QStringLiteral("'Quillsuite_OBJECTS'"))) storage = it;
        if (it->text(0).startsWith(QStringLiteral("'Extra'"))) extra = it;
    }
    ASSERT_NE(storage, nullptr);
    ASSERT_NE(extra, nullptr);
    ASSERT_GT(extra->childCount(), 0);  // the stream's dump
    EXPECT_EQ(QtTreeTarget::ImageOf(extra->child(0)), CFormatPage::kStream);

    EXPECT_EQ(QtTreeTarget::ImageOf(storage), CFormatPage::kStorageClosed);
    storage->setExpanded(true);
    EXPECT_EQ(QtTreeTarget::ImageOf(storage), CFormatPage::kStorageOpen);
    storage->setExpanded(false);
    EXPECT_EQ(QtTreeTarget::ImageOf(storage), CFormatPage::kStorageClosed);
    // A node showing the stream image keeps it either way.
    r.format().treeTarget()->SetImage(extra, CFormatPage::kStream);
    extra->setExpanded(true);
    EXPECT_EQ(QtTreeTarget::ImageOf(extra), CFormatPage::kStream);
    extra->setExpanded(false);
    EXPECT_EQ(QtTreeTarget::ImageOf(extra), CFormatPage::kStream);
}

// Of the dropped URLs only the first is considered, and it loads only when it is a local file.
TEST(Drop, OnlyTheFirstLocalFileLoads) {
    WindowRig r;
    const std::string a = r.Write("a.qwd", SoundDoc());
    const std::string b = r.Write("b.qwd", SoundDoc());
    r.Start();
    // Builds a drop event around a MIME object on the stack that carries the given URL list.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window's handler: no drag is in progress to route it.
        static_cast<QObject*>(r.window.get())->event(&event);
    };
    // The first URL is not a local file, so nothing loads even though the second one is.
    drop({QUrl(QStringLiteral("https://example.invalid/x.qwd")), QUrl::fromLocalFile(PathText(a))});
    EXPECT_EQ(r.sheet().Document(), nullptr);
    // Two local files: the first one loads and is the only entry added to the recent list.
    drop({QUrl::fromLocalFile(PathText(b)), QUrl::fromLocalFile(PathText(a))});
    EXPECT_EQ(engine::Ctx().sink.fileName, b);
    EXPECT_EQ(r.sheet().Recent().Entries(), std::vector<std::string>{b});
}

// File menu entries for recent files are rebuilt from the recent list each time the menu is about
// to show.
TEST(RecentMenu, ItemsFollowTheListAndOpenTheirFile) {
    WindowRig r;
    const std::string a = r.Write("a&b.qwd", SoundDoc());
    const std::string b = r.Write("b.qwd", SoundDoc());
    r.Start();
    // Emitting the signal rebuilds the menu without opening it; with nothing loaded there are no
    // entries and Close is disabled.
    emit r.window->fileMenu->aboutToShow();
    EXPECT_TRUE(r.window->recentActions.isEmpty());
    EXPECT_FALSE(r.window->closeAction->isEnabled());

    r.sheet().LoadDocument(a, false);
    r.sheet().LoadDocument(b, false);
    emit r.window->fileMenu->aboutToShow();
    ASSERT_EQ(r.window->recentActions.size(), 2);
    // The newest file comes first, numbered with an accelerator prefix.
    EXPECT_EQ(r.window->recentActions[0]->text(), QStringLiteral("&1. ") + PathText(b));
    QString shown = PathText(a);
    // A literal ampersand is doubled so the menu shows it instead of taking it as an accelerator;
    // "a&b.qwd" appears as "a&&b.qwd".
    shown.replace(QStringLiteral("&"), QStringLiteral("&&"));
    EXPECT_EQ(r.window->recentActions[1]->text(), QStringLiteral("&2. ") + shown);
    EXPECT_TRUE(r.window->closeAction->isEnabled());
    // Opening an entry loads that file and moves it to the front of the list.
    r.window->recentActions[1]->trigger();
    EXPECT_EQ(engine::Ctx().sink.fileName, a);
    emit r.window->fileMenu->aboutToShow();  // rebuilt, not added to
    EXPECT_EQ(r.window->recentActions.size(), 2);
    EXPECT_EQ(r.window->recentActions[0]->text(), QStringLiteral("&1. ") + shown);
}

// Saving writes every listed line, each followed by CR LF, reports the outcome in one message box,
// and writes nothing when the dialog is cancelled.
TEST(SaveToDisk, WritesEveryLineWithCrLf) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start(path);
    // A line with bytes above 0x7F checks that the file receives the stored bytes unchanged.
    r.info().model.Append("caf\xE9 \xA7 line", engine::kTagDamage);
    const std::vector<std::string> lines = r.InfoLines();
    r.dialogs.save = r.dir.File("out.txt");
    QTest::mouseClick(r.info().saveButton, Qt::LeftButton);
    std::string expected;
    // The last line also ends with CR LF.
    for (const std::string& l : lines) expected += l + "\r\n";
    EXPECT_EQ(ReadAll(*r.dialogs.save), expected);
    ASSERT_EQ(r.ctx.messages.boxes.size(), 1u);
    EXPECT_EQ(r.ctx.messages.boxes[0].text, "Finsihed writing to file " + *r.dialogs.save);
    EXPECT_EQ(r.ctx.messages.boxes[0].caption, "Salvino");  // the program's name

    r.ctx.messages.boxes.clear();
    r.dialogs.save = r.dir.path();  // a folder cannot be written
    QTest::mouseClick(r.info().saveButton, Qt::LeftButton);
    ASSERT_EQ(r.ctx.messages.boxes.size(), 1u);
    EXPECT_EQ(r.ctx.messages.boxes[0].text,
              "File: " + r.dir.path() + ", could not be written to.  Nothing written to disk.");

    r.ctx.messages.boxes.clear();
    r.dialogs.save.reset();  // Cancel
    QTest::mouseClick(r.info().saveButton, Qt::LeftButton);
    EXPECT_TRUE(r.ctx.messages.boxes.empty());

    // An empty list still writes: an existing file is cut to zero bytes and the finished message
    // is shown.
    TaggedListModel empty;
    r.dialogs.save = r.dir.File("empty.txt");
    ASSERT_TRUE(testsupport::WriteFileBytes(*r.dialogs.save, testsupport::Bytes("old contents")));
    SaveListToFile(empty, r.dialogs);
    EXPECT_EQ(ReadAll(*r.dialogs.save), "");
    ASSERT_EQ(r.ctx.messages.boxes.size(), 1u);
    EXPECT_EQ(r.ctx.messages.boxes[0].text, "Finsihed writing to file " + *r.dialogs.save);
}

// Collapses each run of spaces into one space, so "a   b" becomes "a b"; tabs and line breaks are
// kept.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// The PDF's text with every run of blanks as one: a printed page keeps no
// count of blanks.
std::string PdfText(const std::string& pdf) {
    // Runs pdftotext in layout mode and reads its standard output. If it fails to start or takes
    // longer than 30 seconds the result is empty, and the searches that follow fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return Squeezed(p.readAllStandardOutput().toStdString());
}

// Printing sends the list to the PDF file named by the fake print dialog; the header and the lines
// are searched in the extracted text.
TEST(Print, PageHeaderAndEveryLine) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start(path);
    r.info().model.Append("Corrupt: the first finding", engine::kTagDamage);
    // The fake print dialog directs output to this PDF file.
    r.dialogs.pdf = r.dir.File("out.pdf");
    QTest::mouseClick(r.info().printButton, Qt::LeftButton);
    const std::string text = PdfText(r.dialogs.pdf);
    // The expected header is squeezed the same way as the extracted text before it is searched.
    EXPECT_NE(text.find(Squeezed("---- File: " + path + "   Page: 1 ----")), std::string::npos) << text;
    EXPECT_NE(text.find("Corrupt: the first finding"), std::string::npos) << text;
    EXPECT_NE(text.find(Squeezed("File: " + path + "  ----- Date: ")), std::string::npos) << text;
    // The short list fits on one page, and the printer is released afterwards.
    EXPECT_EQ(text.find("Page: 2"), std::string::npos);
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);

    // A long list runs onto more pages, each with its header.
    TaggedListModel many;
    // 400 lines overflow the first page. The page 2 header still names the loaded document's path,
    // even though this model is separate from it.
    for (int i = 0; i < 400; ++i) many.Append("line " + std::to_string(i), 0);
    r.dialogs.pdf = r.dir.File("many.pdf");
    PrintList(many, r.dialogs, SalvinoSheetProfile());
    const std::string long_ = PdfText(r.dialogs.pdf);
    EXPECT_NE(long_.find(Squeezed("---- File: " + path + "   Page: 2 ----")), std::string::npos);
    EXPECT_NE(long_.find("line 0"), std::string::npos);
    EXPECT_NE(long_.find("line 399"), std::string::npos);

    // Cancel in the print dialog prints nothing.
    r.dialogs.pdf.clear();
    PrintList(many, r.dialogs, SalvinoSheetProfile());
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);
}

// Create returns 1 and disables the owner while the dialog exists. Each press of Cancel is
// reported by CheckCancel exactly once, and destroying the dialog enables the owner again.
TEST(QtProgressDialog, TheQtDialogDisablesItsOwnerAndCancelWorks) {
    SettingsSandbox sandbox;
    ScopedContext ctx;
    QWidget owner;
    owner.show();
    QtProgressHost host(&owner);
    engine::Ctx().hosts.progress = &host;
    {
        engine::CProgressDialog dialog(0);
        ASSERT_EQ(dialog.Create(), 1);
        EXPECT_FALSE(owner.isEnabled());
        QPushButton* cancel = nullptr;
        // The dialog is found among the top-level widgets by its visible "Please Wait" title.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Please Wait"))
                cancel = w->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_FALSE(dialog.CheckCancel());
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_TRUE(dialog.CheckCancel());
        EXPECT_FALSE(dialog.CheckCancel());  // once per press
    }
    EXPECT_TRUE(owner.isEnabled());
}

// The visible progress dialog, or none.
QWidget* ShownProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly) &&
            w->findChild<QProgressBar*>())
            return w;
    return nullptr;
}

// Escape and the window's close are the Cancel button: the flag is set, the
// dialog stays until the scan has seen it, and the owner is given back
// only when the scan ends.
TEST(QtProgressDialog, EscapeAndClosingCancelAsTheButtonDoes) {
    SettingsSandbox sandbox;
    ScopedContext ctx;
    QWidget owner;
    owner.show();
    QtProgressHost host(&owner);
    engine::Ctx().hosts.progress = &host;
    // Both ways are run with a fresh dialog each time, and each must behave exactly like a press
    // of the button.
    for (const char* how : {"Escape", "close"}) {
        SCOPED_TRACE(how);
        {
            engine::CProgressDialog dialog(0);
            ASSERT_EQ(dialog.Create(), 1);
            QWidget* shown = ShownProgressDialog();
            ASSERT_NE(shown, nullptr);
            if (std::string(how) == "Escape")
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                shown->close();
            QApplication::processEvents();
            // The dialog stays on screen and the owner stays disabled until the dialog object is
            // destroyed.
            EXPECT_TRUE(shown->isVisible());
            EXPECT_FALSE(owner.isEnabled());
            EXPECT_TRUE(dialog.CheckCancel());
            EXPECT_FALSE(dialog.CheckCancel());
        }
        EXPECT_EQ(ShownProgressDialog(), nullptr);
        EXPECT_TRUE(owner.isEnabled());
    }
}

// Escape pressed while a check runs ends it as Cancel does.
TEST(QtProgressDialog, EscapeDuringACheckCancelsIt) {
    // Escape sent from a timer while a long check runs ends it with a cancel line, removes the
    // dialog and enables the window again.
    WindowRig r;
    testsupport::DocBuilder b = SoundDoc();
    // 20000 text-and-function pairs keep the check busy long enough for the timer to fire while
    // the dialog is visible.
    for (int i = 0; i < 20000; ++i) b.body.Text("Words " + std::to_string(i)).Var(testsupport::Func(0xD4, 0x06, {1}));
    const std::string path = r.Write("long.qwd", b);
    r.Start(path);
    QtProgressHost host(r.window.get());
    engine::Ctx().hosts.progress = &host;
    int pressed = 0;
    QTimer escape;
    // A zero-interval timer fires on every pass of the event loop; only the first pass that finds
    // a visible dialog presses Escape.
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (QWidget* d = ShownProgressDialog(); d && pressed == 0) {
            ++pressed;
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    escape.start(0);
    testsupport::RecordingList report("report");
    engine::CheckDocument(r.sheet().Document(), &report);
    escape.stop();
    EXPECT_EQ(pressed, 1);
    ASSERT_FALSE(report.lines.empty());
    EXPECT_EQ(report.lines.back().text, "User CANCELED loading!");
    EXPECT_TRUE(r.window->isEnabled());
    EXPECT_EQ(ShownProgressDialog(), nullptr);
    // The Qt host is a local that goes away when the test ends, so the context is pointed back at
    // the rig's double.
    engine::Ctx().hosts.progress = &r.ctx.progress;
}

// While a progress dialog exists, close() is refused and the document stays loaded; once the
// dialog is gone, close succeeds and unloads it.
TEST(QtProgressDialog, TheWindowDoesNotCloseUnderALongScan) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start(path);
    QtProgressHost host(r.window.get());
    engine::Ctx().hosts.progress = &host;
    {
        engine::CProgressDialog dialog(0);
        ASSERT_EQ(dialog.Create(), 1);
        EXPECT_FALSE(r.window->close());
        EXPECT_NE(r.sheet().Document(), nullptr);
    }
    EXPECT_TRUE(r.window->close());
    EXPECT_EQ(r.sheet().Document(), nullptr);
    engine::Ctx().hosts.progress = &r.ctx.progress;
}

// Progress dialogs are counted: the window stays disabled while any exists and is enabled again
// only when the last one is destroyed, whatever order they end in.
TEST(QtProgressDialog, OneInsideAnotherLeavesTheWindowDisabledUntilTheOuterCloses) {
    WindowRig r;
    const std::string path = r.Write("sound.qwd", SoundDoc());
    r.Start(path);
    QtProgressHost host(r.window.get());
    engine::Ctx().hosts.progress = &host;
    // Kept on the heap so it can be destroyed at a chosen point, before the dialog created after
    // it.
    auto outer = std::make_unique<engine::CProgressDialog>(0);
    ASSERT_EQ(outer->Create(), 1);
    for (int round = 0; round < 2; ++round) {
        engine::CProgressDialog inner(0);
        ASSERT_EQ(inner.Create(), 1);
        EXPECT_FALSE(r.window->isEnabled());
    }
    // The outer scan still reads the document.
    EXPECT_FALSE(r.window->isEnabled());
    EXPECT_FALSE(r.window->close());
    EXPECT_NE(r.sheet().Document(), nullptr);
    // Closed in another order than opened: the last one out gives it back.
    auto later = std::make_unique<engine::CProgressDialog>(0);
    ASSERT_EQ(later->Create(), 1);
    outer.reset();
    EXPECT_FALSE(r.window->isEnabled());
    later.reset();
    EXPECT_TRUE(r.window->isEnabled());
    engine::Ctx().hosts.progress = &r.ctx.progress;
}

// Appended lines are held back from the views until the event loop runs or Flush is called, and
// are then announced in one insertion.
TEST(TaggedListModel, LinesReachTheViewsInOneInsertion) {
    TaggedListModel m;
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    for (uint32_t i = 0; i < 100000; ++i) m.Append("finding " + std::to_string(i), i);
    EXPECT_EQ(m.Size(), 100000u);
    EXPECT_EQ(m.rowCount(), 0);  // not shown yet
    EXPECT_EQ(m.Text(99999), "finding 99999");
    // Removing a line the views never saw sends no removal signal.
    m.RemoveLast();               // a merge into the line before: nothing to tell the views
    m.Append("Corrupt: finding 99998", engine::kTagDamage);
    EXPECT_TRUE(removed.isEmpty());
    // One rowsInserted signal covers rows 0 through 99999.
    QCoreApplication::processEvents();  // the event loop shows what was appended
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 99999);
    EXPECT_EQ(m.rowCount(), 100000);
    EXPECT_EQ(m.data(m.index(99999), TaggedListModel::kTagRole).toUInt(), engine::kTagDamage);
    // Removing a line that has been shown does send a removal.
    m.RemoveLast();  // a shown line
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(m.rowCount(), 99999);
    EXPECT_EQ(m.Tag(99998), 99998u);
    // A single byte 0x80 comes out as U+20AC, so stored bytes are not read as UTF-8.
    m.Append("\x80 euro", 0);
    m.Flush();
    EXPECT_EQ(m.data(m.index(99999)).toString(), QString::fromUtf8("\u20AC euro"));
    m.Clear();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.Size(), 0u);
}

// Tag flags combine: undo adds strike-out, damage adds red, packet and text-block tags add a
// colour with underline, and cross references stay plain.
TEST(TaggedItemDelegate, DefaultStylesByTag) {
    struct Case {
        uint32_t tag;
        QColor colour;
        bool underline, strikeOut;
    };
    const QColor red(0xFF, 0, 0), blue(0, 0, 0xFF), purple(0x80, 0, 0x80);
    const Case cases[] = {
        {0, QColor(), false, false},
        {engine::kTagDamage | 0x123, red, false, false},
        {engine::kTagPacket | 7, blue, true, false},
        {engine::kTagTextBlock | 0x30007, purple, true, false},
        {engine::kTagUndo | 0x40, QColor(), false, true},
        {engine::kTagUndo | engine::kTagDamage, red, false, true},
        {engine::kTagCrossRef | 0x40, QColor(), false, false},
    };
    for (const Case& c : cases) {
        const LineStyle s = DefaultLineStyle(c.tag);
        EXPECT_EQ(s.colour, c.colour) << std::hex << c.tag;
        EXPECT_EQ(s.underline, c.underline) << std::hex << c.tag;
        EXPECT_EQ(s.strikeOut, c.strikeOut) << std::hex << c.tag;
    }
}

// Children appended through the target appear in the widget only on Flush, as one insertion per
// flush, even under a node already shown.
TEST(QtTreeTarget, AStreamDumpArrivesInOneInsertion) {
    QTreeWidget tree;
    QtTreeTarget target(&tree, {});
    QSignalSpy inserted(tree.model(), &QAbstractItemModel::rowsInserted);
    const engine::TreeItem node = target.AppendChild(engine::kTreeRoot, "'Big', Type: Stream", 0);
    for (int i = 0; i < 65536; ++i) target.AppendChild(node, "00000- dump line", 2);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    target.Flush();
    EXPECT_EQ(inserted.size(), 1);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 65536);
    // More under a node already shown: again one insertion.
    inserted.clear();
    for (int i = 0; i < 1000; ++i) target.AppendChild(node, "more", 2);
    target.Flush();
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 66536);
    // Item maps the target's handle back to its widget item; after Clear the handle maps to
    // nullptr.
    EXPECT_EQ(target.Item(node), tree.topLevelItem(0));
    target.Clear();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(target.Item(node), nullptr);
}

// Digits are grouped in threes with commas and followed by " Bytes " with a trailing blank; values
// above 32 bits are grouped the same way.
TEST(ByteCount, ThousandsGroupsAndATrailingBlank) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 Bytes "},
        {999, "999 Bytes "},
        {1000, "1,000 Bytes "},
        {999999, "999,999 Bytes "},
        {1000000, "1,000,000 Bytes "},
        {1234567, "1,234,567 Bytes "},
        {1234567890, "1,234,567,890 Bytes "},
        {4294967295u, "4,294,967,295 Bytes "},
        {5000000000ull, "5,000,000,000 Bytes "},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatByteCount(c.bytes), c.text);
}

}  // namespace
}  // namespace inspector::testing

// The offscreen platform is chosen only when none is set, and it is set before QApplication is
// built, since the application picks its platform while it is being constructed.
int main(int argc, char** argv) {
    // Test discovery runs this too, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
