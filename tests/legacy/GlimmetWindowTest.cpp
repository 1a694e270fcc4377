// Glimmet's window offscreen: the shared sheet under Glimmet's profile,
// driven through its real widgets with fake dialogs and recording hosts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/DocFile.h"
#include "engine/Operation.h"
#include "legacy/engine/GlimmetCheck.h"
#include "legacy/engine/GlimmetOpen.h"
#include "legacy/engine/GlimmetProfile.h"
#include "legacy/sheet/CorruptionPage.h"
#include "legacy/sheet/GlimmetSheetProfile.h"
#include "legacy/sheet/GlimmetWindow.h"
#include "platform/desktop/Desktop.h"
#include "sheet/CodesPage.h"
#include "sheet/Dialogs.h"
#include "sheet/FilterPage.h"
#include "sheet/Pages.h"
#include "sheet/PrefixPage.h"
#include "sheet/HexRowEdit.h"
#include "sheet/Hosts.h"
#include "tests/legacy/Fixtures.h"
#include "tests/sheet/PageRig.h"
#include "tests/sheet/RealInput.h"
#include "tests/support/Readable.h"
#include "tests/sheet/Fixtures.h"
#include "tests/support/BigDocs.h"
#include "tests/support/QwgBuilder.h"
#include "tests/support/QwgSound.h"
#include "tests/support/Recording.h"

namespace legacy::testing {
namespace {

using inspector::kCodesPage;
using inspector::kFilterPage;
using inspector::kFormatPage;
using inspector::kInfoPage;
using inspector::kPrefixPage;
using inspector::kSubDocPage;
using inspector::testing::FakeDialogs;
using inspector::testing::PageDialogs;
using inspector::testing::SettingsSandbox;

// Stands in for Glimmet's scramble dialog. It counts every call; with no answer set it reports a
// cancel and leaves the choice untouched, otherwise it copies the answer into the choice and
// returns true.
class FakeGlimmetDialogs : public GlimmetDialogs {
public:
    bool Scramble(ScrambleChoice& choice) override {
        ++scrambles;
        if (!answer) return false;
        choice = *answer;
        return true;
    }
    std::optional<ScrambleChoice> answer;
    int scrambles = 0;
};

// Desktop opener whose file and URL opens always fail. The HTML handler is whatever the test
// stores in handler, and it counts as present only when its desktop id is non-empty.
class FakeOpener : public desktop::DesktopOpener {
public:
    bool OpenFile(const std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }
    bool HasHtmlHandler() override { return !handler.desktopId.empty(); }
    desktop::HtmlHandlerEntry HtmlHandler() override { return handler; }
    desktop::HtmlHandlerEntry handler;
};

// Records each program and argument list it is asked to start, in order, and returns starts
// whatever was asked. Tests read the first recorded start to see what the code would have run.
class FakeLauncher : public desktop::ProgramLauncher {
public:
    bool StartDetached(const std::string& program, const std::vector<std::string>& args) override {
        started.push_back({program, args});
        return starts;
    }
    std::vector<BrowserStart> started;
    bool starts = true;
};

// The profile goes in before the context is made: a fresh context takes it.
struct InstalledGlimmet {
    InstalledGlimmet() { engine::InstallProfile(GlimmetProfile()); }
    // Putting Salvino's profile back on destruction means later tests in the binary start from the
    // shared profile.
    ~InstalledGlimmet() { engine::InstallProfile(engine::SalvinoProfile()); }
};

// Members are built top to bottom and destroyed in reverse. The settings sandbox, the Glimmet
// profile and the context therefore exist before the window is made and are still alive while it
// is destroyed.
struct Rig {
    SettingsSandbox settings;
    InstalledGlimmet profile;
    testsupport::ScopedContext ctx;
    testsupport::ScopedTempDir dir;
    PageDialogs dialogs;
    FakeGlimmetDialogs own;
    std::unique_ptr<GlimmetWindow> window;

    Rig() {
        testsupport::DropDefaultList();
        // The window takes the page dialogs as both its dialog host and its command host, plus the
        // scramble fake.
        window = std::make_unique<GlimmetWindow>(&dialogs, &dialogs.commands, &own);
    }
    // The window is destroyed first, while the dialogs and context it was given are still alive.
    ~Rig() { window.reset(); }
    // The window is shown before Start so the pages have visible widgets when a pending file
    // opens. An empty path starts with no file.
    void Start(const std::string& pending = "") {
        window->show();
        window->Start(pending);
    }
    inspector::CTabSheet& sheet() { return window->sheet(); }
    CCorruptionPage& corruption() { return *window->corruptionPage(); }
    // These accessors cast the page for a role to its concrete class without a check, so each role
    // constant must name a page of that class.
    inspector::CCodesPage& codes() { return *static_cast<inspector::CCodesPage*>(window->page(kCodesPage)); }
    inspector::CCodesPage& sub() { return *static_cast<inspector::CCodesPage*>(window->page(kSubDocPage)); }
    inspector::CPrefixPage& prefix() { return *static_cast<inspector::CPrefixPage*>(window->page(kPrefixPage)); }
    inspector::CQWPage& filter() { return *static_cast<inspector::CQWPage*>(window->page(kFilterPage)); }
    // Writes the built document into the rig's temporary folder under the given name and returns
    // its full path.
    std::string Write(const std::string& name, const testsupport::DocBuilder& b) {
        return inspector::testing::WriteDoc(dir, name, b, false);
    }
    QStringList Tabs() const {
        QStringList t;
        for (int i = 0; i < window->tabs->count(); ++i) t << window->tabs->tabText(i);
        return t;
    }
    // Flush first, so lines still pending in the model are part of what is read.
    static std::vector<std::string> Texts(inspector::TaggedListModel& m) {
        m.Flush();
        std::vector<std::string> out;
        for (const auto& l : m.Lines()) out.push_back(l.text);
        return out;
    }
    // Each message box becomes "caption|text", the form the tests' expected lists use.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : ctx.messages.boxes) out.push_back(b.caption + "|" + b.text);
        return out;
    }
    // The row of the first line of `m` whose tag has `bits`; -1 when none.
    static int RowWith(const inspector::TaggedListModel& m, uint32_t bits) {
        // A tag matches when it shares any bit with bits, not only when it equals them.
        for (size_t i = 0; i < m.Size(); ++i)
            if (m.Tag(i) & bits) return static_cast<int>(i);
        return -1;
    }
};

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A graphics file whose last record claims more bytes than there are.
std::string WriteDamagedGraphics(Rig& r) {
    testsupport::QwgBuilder b;
    // The first two records are whole, so the only damage is at the end, where the third claims
    // more bytes than it carries.
    b.Record(4, 1, 0, {1, 2, 3, 4}).Record(4, 21, 2, {5, 6}).RecordWithLength(4, 24, 0, 40, {7, 8, 9});
    const std::string path = r.dir.File("damaged.qwg");
    EXPECT_TRUE(testsupport::WriteFileBytes(path, b.bytes));
    return path;
}

// Checks, with a sound document open: the caption, the six tabs in order, the buttons present and
// absent, every menu item, and which document actions turn off once the file is closed.
TEST(GlimmetWindow, CaptionTabsAndMenu134) {
    Rig r;
    const std::string path = r.Write("a.qwd", inspector::testing::SoundDoc());
    r.Start(path);
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("a.qwd (QW 6.0 format) - QW Document Viewer"));
    EXPECT_EQ(r.Tabs(), (QStringList{"Info", "Prefix", "Codes", "Filter List", "Corruption", "Sub Document"}));
    // All six pages from the start, the Info page shown; Back and Close only.
    EXPECT_EQ(r.window->tabs->currentIndex(), 0);
    EXPECT_EQ(r.sheet().ActivePage(), kFormatPage);
    EXPECT_EQ(r.window->advancedButton, nullptr);
    EXPECT_EQ(r.window->repairButton, nullptr);
    ASSERT_NE(r.window->closeButton, nullptr);
    EXPECT_EQ(r.window->closeButton->text(), QStringLiteral("&Close"));

    QStringList menu;
    // Calling aboutToShow lets menus that fill themselves on opening add their items, such as the
    // recent-file entry, before they are read; separators are recorded as "-".
    for (QAction* popup : r.window->menuBar()->actions()) {
        menu << popup->text();
        popup->menu()->aboutToShow();
        for (QAction* a : popup->menu()->actions()) menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    // The recent-file entry is the path just opened, numbered 1.
    const QStringList expected{"&File",      "&Open...",    "&Close", "&Print...", "-", "&1. " + QString::fromStdString(path),
                               "Edit",       "&Find...",    "-",      "&Scramble all text...",
                               "&View",      "&Font...",
                               "&Help",      "&Help...",    "-",      "&File Format...", "-", "&About..."};
    EXPECT_EQ(menu, expected);
    // Graphics files too: Close, Print, Find and Scramble follow the document.
    for (QAction* a : {r.window->closeAction, r.window->printAction, r.window->findAction, r.window->scrambleAction})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // Null pointers here mean the Glimmet window never creates these actions.
    EXPECT_EQ(r.window->exitAction, nullptr);
    EXPECT_EQ(r.window->extractAction, nullptr);
    EXPECT_EQ(r.window->helpRequest, nullptr);
    // The fetch and its timer have no item but stay bound to the window.
    ASSERT_NE(r.window->fetchAction, nullptr);
    EXPECT_TRUE(r.window->actions().contains(r.window->fetchAction));
    EXPECT_EQ(r.window->fetchAction->shortcut(), QKeySequence(Qt::Key_F5));
    ASSERT_NE(r.window->autoRefreshAction, nullptr);

    // Closing through the command host clears the caption to the bare title and disables the four
    // document actions.
    r.window->commands().Close();
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("QW Document Viewer"));
    for (QAction* a : {r.window->closeAction, r.window->printAction, r.window->findAction, r.window->scrambleAction})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

// Glimmet's Info page with no file open says so and keeps the class id it
// showed last; it has no size fields.
TEST(GlimmetWindow, InfoPageKeepsTheClassIdWithNoFileOpen) {
    Rig r;
    r.Start(r.Write("sound.qwd", inspector::testing::SoundDoc()));
    inspector::CFormatPage& info = *r.window->formatPage();
    const QString classId = info.classId->text();
    EXPECT_EQ(classId, QStringLiteral("File is a Quillwright 6.x format."));
    // The Info page's size field stays hidden even with a file open.
    EXPECT_FALSE(info.prefixSize->isVisible());
    r.window->closeAction->trigger();
    // After Close, the list shows only "No File Open", while the class id label keeps the text
    // read from the file.
    EXPECT_EQ(Rig::Texts(info.model), std::vector<std::string>{"No File Open"});
    EXPECT_EQ(info.classId->text(), classId);
}

TEST(GlimmetWindow, SettingsLiveUnderOstrelGlimmetWithThePartsKeysOnly) {
    Rig r;
    {
        // Values are written before Start, so the window reads them when it starts; the inner
        // block ends the writer first.
        QSettings store(QStringLiteral("Ostrel"), QStringLiteral("Glimmet"));
        store.setValue(QStringLiteral("Settings/Hex"), 0);
        store.setValue(QStringLiteral("Settings/Update Interval"), 42);
    }
    r.Start();
    EXPECT_EQ(r.sheet().Settings().hex, 0u);
    EXPECT_EQ(r.sheet().Settings().updateInterval, 42u);
    // Finish runs before the window is destroyed, and the stored keys are read back only after
    // both.
    r.window->Finish();
    r.window.reset();

    QSettings store(QStringLiteral("Ostrel"), QStringLiteral("Glimmet"));
    store.beginGroup(QStringLiteral("Settings"));
    QStringList keys = store.childKeys();
    keys.sort();
    // Seven named keys plus eight prefix filter keys: fifteen keys, with nothing else allowed
    // under Settings.
    QStringList expected{"Hex", "Update Interval", "QW Filter Flags 1", "QW Filter Flags 2", "QWG Filter Flags 1",
                         "QWG Filter Flags 2", "Filter Codes"};
    for (int i = 1; i <= 8; ++i) expected << QStringLiteral("PREFIX Filter Flags %1").arg(i);
    expected.sort();
    EXPECT_EQ(keys, expected);
    // The Salvino store under its own organization name must stay empty, so Glimmet writes nowhere
    // else.
    EXPECT_TRUE(QSettings(QStringLiteral("Tarnwell"), QStringLiteral("Salvino")).allKeys().isEmpty());
}

TEST(GlimmetWindow, OpenTakesOneFileWithoutTheBatchTipOrAFilterSetting) {
    Rig r;
    r.Start();
    const std::string first = r.Write("first.qwd", inspector::testing::SoundDoc());
    const std::string second = r.Write("second.qwd", inspector::testing::SoundDoc());
    // Two files and a filter index are offered by the fake open dialog. Only the first file opens,
    // with no tip, no batch and no starting filter.
    r.dialogs.commands.openMany = {first, second};
    r.dialogs.commands.openFilter = 3;
    r.window->openAction->trigger();
    EXPECT_EQ(r.dialogs.commands.tips, 0);
    EXPECT_EQ(r.dialogs.commands.batches, 0);
    EXPECT_EQ(r.dialogs.commands.openStartedAt, 0u);  // no filter is set to start with
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("first.qwd (QW 6.0 format) - QW Document Viewer"));
    r.window->Finish();
    // The chosen filter index is not kept among the settings.
    EXPECT_FALSE(QSettings(QStringLiteral("Ostrel"), QStringLiteral("Glimmet"))
                     .contains(QStringLiteral("Settings/Open Dialog Filter Index")));
}

TEST(GlimmetWindow, ADropOpensNothing) {
    Rig r;
    r.Start();
    const std::string path = r.Write("dropped.qwd", inspector::testing::SoundDoc());
    // The window refuses drops, and a forced DropUrls call loads nothing and leaves the bare
    // caption.
    EXPECT_FALSE(r.window->acceptDrops());
    r.window->DropUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    EXPECT_EQ(r.sheet().Document(), nullptr);
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("QW Document Viewer"));
}

TEST(GlimmetWindow, CorruptionPageListsOnlyWhatTheCheckFinds) {
    Rig r;
    r.Start();
    // kInfoPage is the role Glimmet's Corruption page fills, as History's page kind 4 and the
    // print cases also show.
    r.sheet().SetActivePage(kInfoPage);
    EXPECT_EQ(Rig::Texts(r.corruption().model), std::vector<std::string>{"No File Open"});

    // A clean graphics file lists nothing at all.
    testsupport::QwgBuilder clean;
    // A start record and an empty second record make a graphics file the check finds nothing wrong
    // with.
    clean.Record(4, 1, 0, testsupport::QwgStartBody(false, 0).b).Record(4, 2, 0, {});
    const std::string cleanPath = r.dir.File("clean.qwg");
    ASSERT_TRUE(testsupport::WriteFileBytes(cleanPath, clean.bytes));
    r.sheet().LoadDocument(cleanPath, false);
    ASSERT_NE(r.sheet().Document(), nullptr);
    EXPECT_EQ(Rig::Texts(r.corruption().model), std::vector<std::string>{});

    // A document: the older verdict, filled while another page shows.
    r.sheet().SetActivePage(kCodesPage);
    r.sheet().LoadDocument("samples/damaged.qwd", false);
    const std::vector<std::string> lines = Rig::Texts(r.corruption().model);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Document CORRUPT");
}

TEST(GlimmetWindow, CorruptionDoubleClickGoesToCodesAndBackToThatLine) {
    Rig r;
    r.Start(WriteDamagedGraphics(r));
    r.sheet().SetActivePage(kInfoPage);
    CCorruptionPage& page = r.corruption();
    // A damaged record's finding, as the graphics check tags it: its row.
    page.model.Append("Corrupt record", engine::kTagDamage | 1);
    page.model.Flush();
    const int row = Rig::RowWith(page.model, engine::kTagDamage);
    ASSERT_GE(row, 0);
    // The row is selected first, as a click before a double-click would leave it.
    inspector::SelectListRow(page.list, row, false);
    page.DoubleClicked(row);
    EXPECT_EQ(r.sheet().ActivePage(), kCodesPage);
    EXPECT_EQ(r.codes().SelectedCodeRow(), static_cast<int>(engine::OffsetOf(page.model.Tag(static_cast<size_t>(row)))));
    // One history entry is recorded, naming the page that was left so Back can return to it.
    ASSERT_EQ(r.sheet().History().size(), 1u);
    EXPECT_EQ(r.sheet().History()[0].pageKind, 4u);  // Glimmet's Corruption page
    EXPECT_TRUE(r.window->backButton->isEnabled());

    // The selection is cleared before Back, so the following check shows Back restoring the row,
    // not a row left selected.
    inspector::SelectListRow(page.list, -1, false);
    r.window->backButton->click();
    EXPECT_EQ(r.sheet().ActivePage(), kInfoPage);
    EXPECT_EQ(inspector::SelectedListRow(page.list), row);
    EXPECT_FALSE(r.window->backButton->isEnabled());
    EXPECT_EQ(r.ctx.window.beeps, 0);
}

// Return on a finding is its double-click; Alt+H is the Help menu's.
TEST(GlimmetWindow, TheKeyboardReachesWhatTheMouseDoes) {
    Rig r;
    r.Start("samples/damaged.qwd");
    r.window->activateWindow();
    // Key clicks reach the focused widget only once the window is active, so the test waits for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(r.window.get()));
    r.sheet().SetActivePage(kInfoPage);
    CCorruptionPage& page = r.corruption();
    // A finding tagged as a packet leads to the Prefix page rather than the Codes page.
    const int row = Rig::RowWith(page.model, engine::kTagPacket);
    ASSERT_GE(row, 0);
    page.list->setFocus();
    inspector::SelectListRow(page.list, row, false);
    QTest::keyClick(page.list, Qt::Key_Return);
    EXPECT_EQ(r.sheet().ActivePage(), kPrefixPage);
    ASSERT_EQ(r.sheet().History().size(), 1u);
    EXPECT_EQ(r.sheet().History()[0].pageKind, 4u);

    // Alt+H must open the Help menu whichever page is shown. processEvents lets the menu appear
    // before it is checked, and it is closed before the next page.
    for (int shown : {kPrefixPage, kCodesPage, kSubDocPage}) {
        r.sheet().SetActivePage(shown);
        QTest::keyClick(r.window.get(), Qt::Key_H, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_TRUE(r.window->helpMenu->isVisible()) << shown;
        r.window->helpMenu->close();
    }
}

// Collects the dialog's label texts in findChildren order, leaving out empty labels.
QStringList LabelTexts(QWidget* d) {
    QStringList out;
    for (QLabel* l : d->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

// Collects every button's text, check boxes and radio buttons included, in findChildren order.
QStringList ButtonTexts(QWidget* d) {
    QStringList out;
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) out << b->text();
    return out;
}

// Glimmet's own forms of About, Help, Find and Scramble, with their texts
// laid out readably in every font.
TEST(GlimmetDialogs, AboutHelpFindAndScrambleTexts) {
    // The dialogs are built straight from Glimmet's sheet profile, with no window or context.
    const inspector::SheetProfile& p = GlimmetSheetProfile();
    inspector::CAboutDialog about(p);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About glimmet"));
    EXPECT_EQ(LabelTexts(&about), (QStringList{"QW Document Viewer", "Version 1.0"}));
    EXPECT_EQ(ButtonTexts(&about), QStringList{"OK"});

    inspector::CHelpTipsDialog help(p);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Help"));
    const QStringList tips = LabelTexts(&help);
    // Six non-empty labels in all; tips 0, 1 and 3 are pinned word for word, spacing included.
    ASSERT_EQ(tips.size(), 6);
    EXPECT_EQ(tips[0], "GLIMMET can read and display QW 6.x and QW 7 documents.  It can also read and display QWG 2.x "
                       "and QWG 3 image files.");
    EXPECT_EQ(tips[1], "1) Double-click any underlined object title  to display the definition  of that object.");
    EXPECT_EQ(tips[3], "Note: When you uncheck the Filter check box, your last selected item remains selected to  let "
                       "you see the unfiltered codes that were around your selected code.");

    // A default search choice preselects searching from the current position.
    inspector::CSearchDialog find(inspector::SearchChoice{}, p.searchCaption);
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(LabelTexts(&find), QStringList{"Find what:"});
    EXPECT_EQ(ButtonTexts(&find), (QStringList{"Current Position", "Top of File", "Case Sensitive", "OK", "Cancel"}));
    EXPECT_TRUE(find.current->isChecked());

    CScrambleDialog scramble;
    EXPECT_EQ(scramble.windowTitle(), QStringLiteral("Scramble"));
    EXPECT_EQ(LabelTexts(&scramble),
              (QStringList{"WARNING!  This cannot be undone!",
                           "Convert all simple characters to X's.   This is provided to destroy sensitive information "
                           "in documents to useless information.  So the document can be sent  to Tarnwell for "
                           "debugging purposes.  This will leave all other formatting infomation unchanged."}));
    EXPECT_EQ(ButtonTexts(&scramble), (QStringList{"Include main document",
                                                   "Include subdocuments (text boxes, headers, etc.)",
                                                   "Destroy sensitive data!", "Cancel"}));
    // Both parts start checked in a new scramble dialog.
    EXPECT_TRUE(scramble.mainDocument->isChecked());
    EXPECT_TRUE(scramble.subDocuments->isChecked());

    // Each dialog is checked for readable layout in every font, and failures are named by its
    // title.
    for (QWidget* d : std::initializer_list<QWidget*>{&about, &help, &find, &scramble})
        readable::ExpectReadableInEveryFont(d, d->windowTitle().toStdString());
}

TEST(GlimmetWindow, PrefixFollowsAndBackReturnsToThePacketLine) {
    Rig r;
    testsupport::DocBuilder b;
    // The document has a font packet, a packet whose child list holds it, a type 0x30 packet with
    // a text block, a copy of that packet retyped as 0x01, and body text with a function naming
    // the font.
    const uint16_t fontId = b.Add(testsupport::FontPacket("Arial"));
    b.Add(testsupport::ParentPacket(0x01, {fontId}));
    testsupport::Packet style;
    style.type = 0x30;  // its text block is a sub document
    testsupport::Body block;
    block.Text("Inside the block");
    style.blocks = {block};
    const uint16_t styleId = b.Add(style);
    testsupport::Packet other = style;
    other.type = 0x01;
    const uint16_t otherId = b.Add(other);
    b.body.Text("Body").Var(testsupport::Func(0xD4, 0x06, {fontId}));
    r.Start(r.Write("refs.qwd", b));
    r.sheet().SetActivePage(kPrefixPage);
    inspector::CPrefixPage& prefix = r.prefix();
    // The hex box starts checked; one click turns to the decoded view, where each reference is a
    // line of its own.
    prefix.hexBox->click();  // decoded: the references are lines of their own
    ASSERT_FALSE(prefix.hexBox->isChecked());

    // A packet reference in the detail: the referenced packet's line.
    prefix.SelectItem(2);
    // The first detail line tagged as a packet reference; double-clicking it selects the
    // referenced packet on the same page.
    const int ref = Rig::RowWith(prefix.details, engine::kTagPacket);
    ASSERT_GE(ref, 0);
    prefix.DetailDoubleClicked(ref);
    EXPECT_EQ(r.sheet().ActivePage(), kPrefixPage);
    EXPECT_EQ(prefix.SelectedPacketRow(), fontId);
    // Back returns to the row the reference was followed from, row 2.
    r.window->backButton->click();
    EXPECT_EQ(prefix.SelectedPacketRow(), 2);

    // A text block: the Sub Document page lists it, named in its tab; Back
    // comes to the packet line it was opened from.
    prefix.SelectItem(styleId);
    // The 0x30 packet's detail has a text-block line. Following it shows the Sub Document page,
    // which lists the block rather than the no-selection message.
    const int blockRow = Rig::RowWith(prefix.details, engine::kTagTextBlock);
    ASSERT_GE(blockRow, 0);
    prefix.DetailDoubleClicked(blockRow);
    EXPECT_EQ(r.sheet().ActivePage(), kSubDocPage);
    ASSERT_GT(r.sub().codes.Size(), 0u);
    EXPECT_NE(r.sub().codes.Text(0), "No Prefix document selected");
    // The sixth tab is renamed after the packet in two-digit hex, so an id of 3 would read "Prefix
    // Packet 0x03".
    EXPECT_EQ(r.window->tabs->tabText(5).toStdString(), engine::Format("Prefix Packet 0x%02x", styleId));
    ASSERT_EQ(r.sheet().History().size(), 1u);
    // The history records page kind 1 with the packet id as its value, which Back uses to reselect
    // that packet's line.
    EXPECT_EQ(r.sheet().History()[0].pageKind, 1u);
    EXPECT_EQ(r.sheet().History()[0].value, styleId);
    r.window->backButton->click();
    EXPECT_EQ(r.sheet().ActivePage(), kPrefixPage);
    EXPECT_EQ(prefix.SelectedPacketRow(), styleId);

    // A packet of another type: the older detail shows no caption for its
    // text block, so nothing leads to it.
    prefix.SelectItem(otherId);
    // The same block under type 0x01 gets no text-block line in the detail.
    EXPECT_LT(Rig::RowWith(prefix.details, engine::kTagTextBlock), 0);
}

TEST(GlimmetWindow, FilterListWithNoFileShowsNoFileOpenAndKeepsTheFilters) {
    Rig r;
    r.Start();
    r.sheet().SetActivePage(kFilterPage);
    inspector::CQWPage& f = r.filter();
    // Masks are set directly, then every page is refreshed with no document loaded.
    r.sheet().Settings().codeMasks = {0x5, 0x10};
    r.sheet().Settings().graphicsMasks = {0x1, 0x2};
    const auto prefixMasks = r.sheet().Settings().prefixMasks;
    r.sheet().RefreshAllPages(inspector::kUpdateDocument);
    for (QListWidget* l : {f.codeList, f.graphicsList, f.packetList}) {
        ASSERT_EQ(l->count(), 1);
        EXPECT_EQ(l->item(0)->text(), QStringLiteral("No File Open"));
    }
    f.codeClearAll->click();
    // Clear All on an empty list, followed by leaving the page, leaves all three mask sets as they
    // were.
    r.sheet().SetActivePage(kCodesPage);  // leaving the page applies
    EXPECT_EQ(r.sheet().Settings().codeMasks, (std::array<uint32_t, 2>{0x5, 0x10}));
    EXPECT_EQ(r.sheet().Settings().graphicsMasks, (std::array<uint32_t, 2>{0x1, 0x2}));
    EXPECT_EQ(r.sheet().Settings().prefixMasks, prefixMasks);

    // With a file: Glimmet's 63 graphics rows and its hint.
    r.sheet().LoadDocument(r.Write("a.qwd", inspector::testing::SoundDoc()), false);
    // 63 graphics rows. Their order is not type order: items 0x39 and 0x3A show types 0x3A and
    // 0x3B, and 0x3C to 0x3E show 0x34 to 0x36.
    ASSERT_EQ(f.graphicsList->count(), 63);
    EXPECT_EQ(f.graphicsList->item(0x39)->text(), QStringLiteral("(0x3A) ?"));
    EXPECT_EQ(f.graphicsList->item(0x3A)->text(), QStringLiteral("(0x3B) ?"));
    EXPECT_EQ(f.graphicsList->item(0x3C)->text(), QStringLiteral("(0x34) Brush Texture"));
    EXPECT_EQ(f.graphicsList->item(0x3D)->text(), QStringLiteral("(0x35) Texture Alignment"));
    EXPECT_EQ(f.graphicsList->item(0x3E)->text(), QStringLiteral("(0x36) Pen Texture"));
    EXPECT_EQ(f.graphicsList->item(0x3B)->text(), QStringLiteral("(0x3C) Texture Definition"));
    // The packet rows take Glimmet's names.
    EXPECT_EQ(f.packetList->item(0x37)->text(), QStringLiteral("(0x37) Undefined"));
    EXPECT_EQ(f.packetList->item(0x3F)->text(), QStringLiteral("(0x3F) Native Filename"));
    EXPECT_FALSE(f.findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(f.findChildren<QLabel*>().front()->text(),
              QStringLiteral("Use Control Click to Select/Deselect  Multiple Records"));
    // Clear All applies at once: the row of type 0x3F is the last bit.
    r.sheet().SetActivePage(kFilterPage);
    f.graphicsClearAll->click();
    EXPECT_EQ(r.sheet().Settings().graphicsMasks, (std::array<uint32_t, 2>{0, 0}));
    f.graphicsSelectAll->click();
    EXPECT_EQ(r.sheet().Settings().graphicsMasks, (std::array<uint32_t, 2>{0x7FFFFFFF, 0xFFFFFFFF}));
}

TEST(GlimmetWindow, ScrambleConfirmsAndChangesNothing) {
    Rig r;
    const std::string path = r.Write("secret.qwd", inspector::testing::SoundDoc());
    const std::string before = FileBytes(path);
    r.Start(path);
    struct Case {
        std::optional<ScrambleChoice> dialog;
        std::vector<engine::MsgAnswer> answers;
        std::vector<std::string> boxes;
    };
    const std::string warning =
        "WARNING!!!!|All document text will be Destroyed.  This is not reversible!.  Do you really want to continue.";
    // In order: the dialog cancelled shows nothing; no part chosen gives an error; the warning
    // cancelled stops there; the warning accepted shows a not-done box, with either part choice.
    const Case cases[] = {
        {std::nullopt, {}, {}},
        {ScrambleChoice{false, false}, {}, {"Error|A main document and/or subdocuments must be selected"}},
        {ScrambleChoice{true, true}, {engine::MsgAnswer::Cancel}, {warning}},
        {ScrambleChoice{true, false}, {engine::MsgAnswer::Ok}, {warning, "Oops|Scramble not done yet!"}},
        {ScrambleChoice{true, true}, {engine::MsgAnswer::Ok}, {warning, "Oops|Scramble not done yet!"}},
    };
    for (const Case& c : cases) {
        r.ctx.messages.boxes.clear();
        // The scripted answers are taken by the message boxes in the order they appear, so each
        // case gets its own.
        r.ctx.messages.script.assign(c.answers.begin(), c.answers.end());
        r.own.answer = c.dialog;
        r.window->scrambleAction->trigger();
        EXPECT_EQ(r.Boxes(), c.boxes);
        // Every case leaves the file's bytes as they were before the window opened it.
        EXPECT_EQ(FileBytes(path), before);
    }
    // Offered on a graphics file as well.
    r.sheet().LoadDocument(WriteDamagedGraphics(r), false);
    // LoadDocument is called on the sheet directly, so the menu states are updated by hand before
    // scramble's state is read.
    r.window->UpdateMenuStates();
    EXPECT_TRUE(r.window->scrambleAction->isEnabled());
}

TEST(GlimmetWindow, AFindTheScannerStopsShortOfIsNotFound) {
    Rig r;
    r.Start("samples/damaged.qwd");
    inspector::SearchChoice search;
    search.text = "end";  // after the damaged function
    search.fromCurrent = false;
    r.dialogs.commands.search = search;
    r.window->findAction->trigger();
    // Text past the damaged function is reported as not found, and nothing is added to the
    // history.
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Sorry|end Not found."});
    EXPECT_TRUE(r.sheet().History().empty());

    // Before the damage the text is found, and Back returns.
    r.ctx.messages.boxes.clear();
    // Text before the damage is found: the Codes page is shown with a row selected whose text
    // contains the search word.
    search.text = "sample";
    r.dialogs.commands.search = search;
    r.window->findAction->trigger();
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(r.sheet().ActivePage(), kCodesPage);
    const int row = r.codes().SelectedCodeRow();
    ASSERT_GE(row, 0);
    EXPECT_NE(r.codes().codes.Text(static_cast<size_t>(row)).find("sample"), std::string::npos);
}

// Past Glimmet's 28 offset bits (a sparse file of 256 MB and more): the
// last rows' places, their detail, Find and Back reach the rows' own bytes.
TEST(GlimmetWindow, ADocumentPast256MBShowsAndFindsTheRowsOwnBytes) {
    Rig r;
    // The document's rows reach past offset 0x10000000, which is 256 MB, or 2^28. The BigDoc
    // records where the function, the damage and the search text lie.
    const testsupport::BigDoc d = testsupport::PastTheField(0x10000000, false);
    const std::string path = r.dir.File("big.qwd");
    ASSERT_TRUE(d.Write(path));
    r.Start(path);
    // The Codes tab is chosen by the index the sheet profile gives its role, then the loop waits
    // until the listing has filled.
    r.window->tabs->setCurrentIndex(r.sheet().Profile().IndexOf(kCodesPage));
    inspector::CCodesPage& c = r.codes();
    while (c.Filling()) QApplication::processEvents();
    // The file offset of the selected row, or kNoFileOffset when no row is selected.
    const auto place = [&] {
        const int row = c.SelectedCodeRow();
        return row < 0 ? engine::kNoFileOffset : c.codes.FileOffset(static_cast<size_t>(row));
    };
    // The hex view is turned on if it is off, with a real mouse click.
    if (!c.hexBox->isChecked()) QTest::mouseClick(c.hexBox, Qt::LeftButton);
    // End selects the last row, which is the damage.
    QTest::keyClick(c.codeList, Qt::Key_End);
    EXPECT_EQ(place(), d.damageAt);
    // Four rows up from the damage is the function's row.
    for (int i = 0; i < 4; ++i) QTest::keyClick(c.codeList, Qt::Key_Up);
    ASSERT_EQ(place(), d.functionAt);
    c.details.Flush();
    ASSERT_GE(c.details.Size(), 3u);
    // The first detail line gives the full offset in hex, above the 28 bits.
    EXPECT_EQ(c.details.Text(0), engine::Format("Document offset = 0x%X", d.functionAt));
    // Only the first 18 characters are compared: the row prefix followed by the function's first
    // four bytes.
    EXPECT_EQ(c.details.Text(1).substr(0, 18), "00000- D4 1A 1F 00");
    EXPECT_EQ(c.details.FileOffset(1), d.functionAt);

    inspector::SearchChoice search;
    search.text = "findme";
    search.fromCurrent = false;
    r.dialogs.commands.search = search;
    r.window->findAction->trigger();
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(place(), d.findAt);
    // Back returns from the found row to the function row selected before the search.
    r.sheet().Back();
    EXPECT_EQ(place(), d.functionAt);
}

TEST(GlimmetWindow, FileFormatStartsTheDesktopsBrowserOrSaysWhy) {
    testsupport::ScopedTempDir dir;
    const std::string folder = dir.File("bin");
    // One folder holds the help page and the other stays empty, so the not-found case has a real
    // directory to look in.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string page = folder + "/A_frntff.htm";
    const std::string empty = dir.File("empty");
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    { std::ofstream(page) << "<html></html>"; }
    struct Case {
        desktop::HtmlHandlerEntry handler;
        std::string folder;
        bool starts;
        std::string box;                // "" none
        std::vector<std::string> start;  // program, then arguments
    };
    // The cases run from the first refusal to success. No handler, a handler without an exec line,
    // no program folder, no page in the folder, and a launcher that fails each give one error box.
    // The last three start the browser with the page substituted for the exec line's placeholder.
    const Case cases[] = {
        {{}, folder, true, "Error|Netscape not registered", {}},
        {{"browser.desktop", ""}, folder, true, "Error|Netscape not registered with an OPEN key", {}},
        {{"browser.desktop", "browser %u"}, "", true, "Error|Problem getting path to GLIMMET.EXE", {}},
        {{"browser.desktop", "browser %u"}, empty, true, "Error|Coult not find file : " + empty + "/A_frntff.htm", {}},
        {{"browser.desktop", "browser %u"}, folder, false,
         "Error|Could not open " + page + ": no program is set to open this kind of file.", {"browser", page}},
        {{"browser.desktop", "browser --new-window %U"}, folder, true, "", {"browser", "--new-window", page}},
        // Cut after the first ".exe"; a capital ".EXE" keeps the whole command.
        {{"b.desktop", "\"/opt/web browser/run.exe\" -osint %1"}, folder, true, "", {"/opt/web browser/run.exe", page}},
        {{"b.desktop", "RUN.EXE -k %f"}, folder, true, "", {"RUN.EXE", "-k", page}},
    };
    for (const Case& c : cases) {
        testsupport::ScopedContext ctx;
        FakeOpener opener;
        opener.handler = c.handler;
        FakeLauncher launcher;
        launcher.starts = c.starts;
        // Each case gets its own context, opener and launcher, so boxes and starts do not carry
        // over from one case to the next.
        LaunchHelpBrowser(&opener, &launcher, c.folder);
        std::vector<std::string> boxes;
        for (const auto& b : ctx.messages.boxes) boxes.push_back(b.caption + "|" + b.text);
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
            << c.handler.exec;
        std::vector<std::string> started;
        // The first recorded start is flattened to program then arguments, or left empty when
        // nothing started.
        if (!launcher.started.empty()) {
            started.push_back(launcher.started[0].program);
            for (const auto& a : launcher.started[0].args) started.push_back(a);
        }
        EXPECT_EQ(started, c.start) << c.handler.exec;
    }
}

TEST(GlimmetWindow, FileFormatFromTheMenuGoesThroughTheWindowsOpenerAndLauncher) {
    Rig r;
    r.Start();
    FakeOpener opener;
    opener.handler = {"browser.desktop", "browser %u"};
    FakeLauncher launcher;
    // The window's services are pointed at the fakes, with a program folder where the help page is
    // found, so the menu item reaches the launcher.
    r.window->commands().Services().opener = &opener;
    r.window->commands().Services().programFolder = [] { return std::string(SALVINO_BIN_DIR); };
    r.window->launcher = &launcher;
    r.window->fileFormatAction->trigger();
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, "browser");
    ASSERT_EQ(launcher.started[0].args.size(), 1u);
    EXPECT_NE(launcher.started[0].args[0].find("/A_frntff.htm"), std::string::npos);
    // The fake opener dies before the rig, so the services must stop pointing at it before the
    // test ends.
    r.window->commands().Services().opener = nullptr;
}

TEST(GlimmetWindow, PrintPreselectsByPage) {
    Rig r;
    r.Start(r.Write("a.qwd", inspector::testing::SoundDoc()));
    using inspector::PrintChoice;
    struct Case {
        int role;
        // Pointers to the PrintChoice flags that each page's role should preselect.
        std::vector<bool PrintChoice::*> on;
    };
    const Case cases[] = {
        {kFormatPage, {&PrintChoice::format}},
        {kPrefixPage, {&PrintChoice::prefixSelected, &PrintChoice::prefixSummary}},
        {kCodesPage, {&PrintChoice::codesSelected, &PrintChoice::codesSummary}},
        {kFilterPage, {}},
        {kInfoPage, {&PrintChoice::corruption}},
        {kSubDocPage, {&PrintChoice::subSelected, &PrintChoice::subSummary}},
    };
    for (const Case& c : cases) {
        r.sheet().SetActivePage(c.role);
        r.window->printAction->trigger();
        PrintChoice expected;
        // The expected choice sets exactly the listed flags and leaves the rest false.
        for (auto m : c.on) expected.*m = true;
        PrintChoice got = r.dialogs.commands.printInitial;
        // The hex boxes start as the pages' own flags.
        got.prefixHex = got.codesHex = got.subHex = false;
        // The point size starts at 9 whichever page is active.
        EXPECT_EQ(got.pointSize, 9);
        EXPECT_EQ(got.AnyPart(), expected.AnyPart()) << c.role;
        for (auto m : {&PrintChoice::format, &PrintChoice::corruption, &PrintChoice::prefixSelected,
                       &PrintChoice::prefixSummary, &PrintChoice::prefixAll, &PrintChoice::codesSelected,
                       &PrintChoice::codesSummary, &PrintChoice::codesAll, &PrintChoice::subSelected,
                       &PrintChoice::subSummary, &PrintChoice::subAll, &PrintChoice::log})
            EXPECT_EQ(got.*m, expected.*m) << c.role;
    }
}

// Runs pdftotext with layout preserved, writing to standard output. If it cannot finish within 30
// seconds, including failing to start, the result is empty.
std::string PdfText(const std::string& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return p.readAllStandardOutput().toStdString();
}

// Lines as the eye reads them: each piece between line breaks, its blanks
// run together, empty ones left out (the printout's text comes back from
// the page so).
std::vector<std::string> Words(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string piece;
        auto end = [&] {
            while (!piece.empty() && piece.back() == ' ') piece.pop_back();
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        };
        for (char c : line) {
            if (c == '\n') {
                end();
            } else if (c != ' ' || (!piece.empty() && piece.back() != ' ')) {
                piece += c;
            }
        }
        end();
    }
    return out;
}

// The Corruption section alone printed into a PDF: its lines, without the
// blanks around them.
std::vector<std::string> PrintCorruption(Rig& r) {
    // Only the Corruption section is chosen, and the printout goes to a PDF in the rig's folder.
    r.dialogs.pdf = r.dir.File("corruption.pdf");
    inspector::PrintChoice choice;
    choice.corruption = true;
    r.dialogs.commands.print = choice;
    r.window->printAction->trigger();
    std::vector<std::string> lines;
    const std::string text = PdfText(r.dialogs.pdf);
    // The text is split on newlines. Each line loses spaces and form feeds at both ends, and lines
    // left empty are dropped.
    for (size_t from = 0; from < text.size();) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
        const size_t start = line.find_first_not_of(" \f");
        if (start != std::string::npos) lines.push_back(line.substr(start));
        from = to + 1;
    }
    return lines;
}

TEST(GlimmetWindow, CorruptionAlonePrintsItsHeaderAndTheCheck) {
    Rig r;
    r.Start("samples/damaged.qwd");
    r.sheet().SetActivePage(kInfoPage);
    const std::vector<std::string> shown = Rig::Texts(r.corruption().model);
    const std::vector<std::string> lines = PrintCorruption(r);
    ASSERT_GE(lines.size(), 4u);
    // Four header lines come first: the file and page, a rule of 61 '=', the section title, and
    // the rule again.
    EXPECT_EQ(lines[0], "---- File: samples/damaged.qwd   Page: 1 ----");
    EXPECT_EQ(lines[1], std::string(61, '='));
    EXPECT_EQ(lines[2], "Corruption");
    EXPECT_EQ(lines[3], std::string(61, '='));
    EXPECT_EQ(lines.back(), "Document CORRUPT");
    // The check that prints says what the page shows: its counts, and the
    // scan's damage lines, which have no list of their own.
    EXPECT_EQ(Words(std::vector<std::string>(lines.begin() + 4, lines.end())), Words(shown));
    // The page on screen keeps what it showed.
    EXPECT_EQ(Rig::Texts(r.corruption().model), shown);
}

// Real progress dialogs, Escape pressed on them as a person presses it on
// the dialog in front: on the Codes page's listing, and on the check's own
// dialog (one opened while the check runs) of the caption `checkScan`.
class EscapeOnScans final : public engine::ProgressHost {
public:
    // A progress dialog as seen by the test: whether the check opened it, and its caption.
    struct Opened {
        bool check;
        std::string caption;
    };

    // Wraps the Qt progress host for the window, saves the context's current progress host and
    // installs itself in its place. A zero-interval timer runs Press on each turn of the event
    // loop.
    EscapeOnScans(QWidget* window, std::string checkScan)
        : qt_(window), checkScan_(std::move(checkScan)), saved_(engine::Ctx().hosts.progress) {
        engine::Ctx().hosts.progress = this;
        QObject::connect(&timer_, &QTimer::timeout, [this] { Press(); });
        timer_.start(0);
    }
    // Restores the saved host, so progress after the scope goes where it went before.
    ~EscapeOnScans() override { engine::Ctx().hosts.progress = saved_; }

    std::unique_ptr<engine::ProgressView> Create() override {
        // Top-level widgets are listed before and after the real view is made, and the widget that
        // is new is taken as its dialog; if none appears, it stays null and Press skips it.
        const QWidgetList before = QApplication::topLevelWidgets();
        auto view = std::make_unique<View>(qt_.Create(), this, dialogs_.size());
        QWidget* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w)) shown = w;
        // The check flag is fixed when the dialog opens, from the operation running then. The
        // caption stays empty until SetTitle fills it.
        dialogs_.push_back({shown, engine::CurrentOperation() == engine::Operation::CheckCount, {}, false});
        return view;
    }
    // Every dialog opened, in creation order.
    std::vector<Opened> opened() const {
        std::vector<Opened> out;
        for (const Dialog& d : dialogs_) out.push_back({d.check, d.caption});
        return out;
    }
    // Only the dialogs Escape was sent to, in creation order.
    std::vector<Opened> pressed() const {
        std::vector<Opened> out;
        for (const Dialog& d : dialogs_)
            if (d.pressed) out.push_back({d.check, d.caption});
        return out;
    }

private:
    struct Dialog {
        // A QPointer turns null once its widget is deleted, so Press never touches a dialog
        // already gone.
        QPointer<QWidget> widget;
        bool check;
        std::string caption;
        bool pressed;
    };
    // The caption comes after the window.
    class View final : public engine::ProgressView {
    public:
        // Forwards every call to the real view. It keeps an index rather than a pointer into
        // dialogs_, which stays valid because the vector only grows.
        View(std::unique_ptr<engine::ProgressView> inner, EscapeOnScans* host, size_t index)
            : inner_(std::move(inner)), host_(host), index_(index) {}
        void SetTitle(const std::string& t) override {
            host_->dialogs_[index_].caption = t;
            inner_->SetTitle(t);
        }
        void SetRange(int lower, int upper) override { inner_->SetRange(lower, upper); }
        void SetPosition(int pos) override { inner_->SetPosition(pos); }
        void SetPercentText(const std::string& t) override { inner_->SetPercentText(t); }
        void Pump() override { inner_->Pump(); }
        bool TakeCancel() override { return inner_->TakeCancel(); }

    private:
        std::unique_ptr<engine::ProgressView> inner_;
        EscapeOnScans* host_;
        size_t index_;
    };

    // Sends Escape at most once per dialog, only while it is visible and only once its caption
    // matches: check dialogs against checkScan_, any other against the Pass 2 caption.
    void Press() {
        for (Dialog& d : dialogs_) {
            if (d.pressed || !d.widget || !d.widget->isVisible()) continue;
            if (d.caption != (d.check ? checkScan_ : std::string("Scanning for Errors:  Pass 2"))) continue;
            d.pressed = true;
            QTest::keyClick(d.widget, Qt::Key_Escape);
        }
    }

    inspector::QtProgressHost qt_;
    std::string checkScan_;
    engine::ProgressHost* saved_;
    std::vector<Dialog> dialogs_;
    QTimer timer_;
};

// Lets EXPECT_EQ compare vectors of Opened; PrintTo makes failures print them readably.
bool operator==(const EscapeOnScans::Opened& a, const EscapeOnScans::Opened& b) {
    return a.check == b.check && a.caption == b.caption;
}
void PrintTo(const EscapeOnScans::Opened& o, std::ostream* os) { *os << (o.check ? "check: " : "") << o.caption; }

// The Codes page's last line, once its listing has ended.
std::string LastCode(Rig& r) {
    // The listing is finished first, so the last line is the final one; an empty list gives an
    // empty string.
    r.codes().FinishFill();
    inspector::CodeListModel& codes = r.codes().codes;
    codes.Flush();
    return codes.Size() == 0 ? std::string() : codes.Text(codes.Size() - 1);
}

constexpr const char* kPrefixScan = "Scanning Prefix Packets";
constexpr const char* kPass2 = "Scanning for Errors:  Pass 2";

// Escape on the check's dialog, in either of its scans, while a document
// loads: the Corruption page says the check was cancelled and gives no
// count line and no verdict. The pages fill in their order, each scan with
// its own dialog: the Codes page's listing, cancelled too, says so on its
// own. Opened again, the document is checked again.
TEST(GlimmetWindow, ACancelledCheckShowsNoVerdictUntilTheFileIsOpenedAgain) {
    testsupport::ScopedTempDir outside;
    const std::string doc = outside.File("uses.qwd");
    ASSERT_TRUE(legacytest::UsesAlongTheBody().WriteFile(doc));
    using Opened = EscapeOnScans::Opened;
    // Cancelling the prefix scan stops the check before a second dialog. Cancelling Pass 2 comes
    // after the prefix scan's dialog has already opened.
    const struct Row {
        const char* scan;
        std::vector<Opened> check;  // the check's dialogs, in order
    } rows[] = {
        {kPrefixScan, {{true, kPrefixScan}}},
        {kPass2, {{true, kPrefixScan}, {true, kPass2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scan);
        Rig r;
        r.Start();
        // Pages seen once have their windows: each fills at every change.
        for (int page : {kCodesPage, kPrefixPage, kInfoPage}) r.sheet().SetActivePage(page);
        const std::string path = r.dir.File("uses.qwd");
        // Each row works on its own copy, so one row's run cannot change the file the next row
        // opens.
        std::filesystem::copy_file(doc, path);
        {
            // The escape host is scoped so it is uninstalled before the pages are read and the
            // file is opened again.
            EscapeOnScans escape(r.window.get(), row.scan);
            r.dialogs.commands.open = path;
            r.window->openAction->trigger();
            inspector::testing::Settle();
            LastCode(r);
            // The Codes page's Pass 2 listing is cancelled first, then the check's dialog, in the
            // order the pages fill.
            EXPECT_EQ(escape.pressed(), (std::vector<Opened>{{false, kPass2}, {true, row.scan}}));
            std::vector<Opened> check;
            for (const Opened& o : escape.opened())
                if (o.check) check.push_back(o);
            EXPECT_EQ(check, row.check);
        }
        EXPECT_EQ(Rig::Texts(r.corruption().model), std::vector<std::string>{"User CANCELED loading!"});
        // The Prefix page is filled in full, 301 lines, despite both cancellations.
        EXPECT_EQ(Rig::Texts(r.prefix().packets).size(), 301u);
        EXPECT_EQ(LastCode(r), "User CANCELED loading!");
        EXPECT_TRUE(r.window->isEnabled());

        // Opened again and let run: checked to its verdict.
        inspector::QtProgressHost host(r.window.get());
        engine::Ctx().hosts.progress = &host;
        r.window->openAction->trigger();
        inspector::testing::Settle();
        EXPECT_EQ(Rig::Texts(r.corruption().model), std::vector<std::string>{"Document is OK"});
        EXPECT_NE(LastCode(r), "User CANCELED loading!");
        engine::Ctx().hosts.progress = &r.ctx.progress;
    }
}

// Printing the Corruption section runs its check; Escape on that check's
// dialog ends the printout: no verdict is printed, nor anything else (no
// file is written). The page keeps the verdict it shows.
TEST(GlimmetWindow, ACancelledPrintedCheckPrintsNoVerdict) {
    for (const char* scan : {kPrefixScan, kPass2}) {
        SCOPED_TRACE(scan);
        Rig r;
        r.Start(r.Write("uses.qwd", legacytest::UsesAlongTheBody()));
        r.sheet().SetActivePage(kInfoPage);
        // Before printing, the page already shows the verdict "Document is OK".
        ASSERT_EQ(Rig::Texts(r.corruption().model), std::vector<std::string>{"Document is OK"});
        std::vector<std::string> lines;
        {
            EscapeOnScans escape(r.window.get(), scan);
            lines = PrintCorruption(r);
            // Only the check's dialog for this scan is pressed; any other progress dialog runs
            // through.
            EXPECT_EQ(escape.pressed(), (std::vector<EscapeOnScans::Opened>{{true, scan}}));
        }
        // A cancelled printout yields no text and writes no PDF, and the page still shows its
        // earlier verdict.
        EXPECT_EQ(lines, std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(r.dialogs.pdf));
        EXPECT_EQ(Rig::Texts(r.corruption().model), std::vector<std::string>{"Document is OK"});
    }
}

TEST(GlimmetWindow, APrefixRowEditRefillsThePrefixPageAlone) {
    Rig r;
    const std::string path = r.Write("rows.qwd", inspector::testing::DumpRowsDoc(0));
    r.Start(path);
    r.sheet().SetActivePage(kInfoPage);
    const std::vector<std::string> findings = Rig::Texts(r.corruption().model);
    r.sheet().SetActivePage(kPrefixPage);
    inspector::CPrefixPage& p = r.prefix();
    ASSERT_TRUE(p.hexBox->isChecked());
    p.SelectItem(2);
    int row = -1;
    for (size_t i = 0; i < p.details.Size() && row < 0; ++i)
        if (p.details.FileOffset(i) == 16 + 2 * 14) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    // The fake editor overwrites the row's first two hex digits with A and B, so the byte at
    // offset 44 becomes 0xAB.
    r.dialogs.edit = [](const std::string& text) {
        auto e = inspector::HexRowEditState::FromRow(text);
        e->HexChar(0, 'A');
        e->HexChar(1, 'B');
        return e->RowText();
    };
    inspector::SelectListRow(p.detailList, row, false);
    p.DetailDoubleClicked(row);
    ASSERT_EQ(r.dialogs.edits, 1);
    EXPECT_EQ(testsupport::ReadFileBytes(path).at(16 + 2 * 14), 0xAB);
    // The Prefix page shows the new flags; the Corruption page keeps its findings.
    EXPECT_EQ(p.SelectedPacketRow(), 2);
    // The edit refills only the Prefix page. The Corruption page keeps its findings until the next
    // document change, which checks the edited bytes.
    EXPECT_EQ(Rig::Texts(r.corruption().model), findings);
    // The next change of the document checks the edited file.
    r.sheet().RefreshAllPages(inspector::kUpdateDocument);
    EXPECT_NE(Rig::Texts(r.corruption().model), findings);
}

// A click on a page's tab, as the person makes it.
void ClickTab(Rig& r, const QString& text) {
    QTabBar* bar = r.window->tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == text) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    QCoreApplication::processEvents();
}

TEST(GlimmetWindow, TheCodesPageFillsUnderTheOlderScannersCaption) {
    Rig r;
    testsupport::DocBuilder b;
    // 30000 characters of body make the Codes listing long enough to open a progress dialog.
    b.body.Text(std::string(30000, 'a'));
    r.Start(r.Write("long.qwd", b));
    // Captions are cleared after Start, so only those raised by opening the Codes tab are
    // recorded.
    r.ctx.progress.captions.clear();
    ClickTab(r, QStringLiteral("Codes"));
    ASSERT_EQ(r.window->tabs->tabText(r.window->tabs->currentIndex()), QStringLiteral("Codes"));
    EXPECT_EQ(r.ctx.progress.captions, std::vector<std::string>{"Scanning for Errors:  Pass 2"});
}

TEST(GlimmetWindow, AHexPacketDetailIsTheOlderOneAndItsRowsLeadToTheirPlace) {
    Rig r;
    testsupport::DocBuilder b;
    const uint16_t a = b.Add(testsupport::FontPacket("A"));
    testsupport::Packet text;
    text.type = 0x08;
    text.children = {a, 9};
    // Two text blocks, one containing 0xFF and one containing 0x00. With the out-of-range child,
    // they are the input for the findings pinned below.
    text.blocks = {testsupport::Body().Raw({0x48, 0xFF}), testsupport::Body().Raw({0x48, 0x00})};
    const uint16_t id = b.Add(text);
    b.body.Text("z");
    r.Start(r.Write("detail.qwd", b));
    ClickTab(r, QStringLiteral("Prefix"));
    inspector::CPrefixPage& p = r.prefix();
    ASSERT_TRUE(p.hexBox->isChecked());
    // The person steps down to the packet's line.
    ASSERT_EQ(p.SelectedPacketRow(), 0);
    p.packetList->setFocus();
    // Down is pressed id times from row 0, so the packet's line is reached as a person would reach
    // it.
    for (int i = 0; i < id; ++i) QTest::keyClick(p.packetList, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(p.SelectedPacketRow(), id);
    const std::vector<std::string> shown = Rig::Texts(p.details);
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(shown[0], "Header Information");
    EXPECT_EQ(shown[2], " ");
    EXPECT_EQ((std::vector<std::string>(shown.begin() + 3, shown.begin() + 7)),
              (std::vector<std::string>{"Packet Information", "Prefix ID is to large!",
                                        "**Invalid 0xFF byte in prefix text block", "Encountered a NULL byte"}));
    // The entry's row and the data's first row give their places in the file.
    EXPECT_EQ(p.details.FileOffset(1), 16 + id * 14);
    EXPECT_EQ(p.details.FileOffset(7), engine::Ctx().doc.packets.at(id).entry.DataOffset());
}

TEST(GlimmetWindow, PrintSetupShowsTheInertAndHexBoxesDisabledAndTakesNothing) {
    testsupport::ScopedContext ctx;
    // The dialog is built from Glimmet's print layout with no window or parent.
    inspector::CPrintSetupDialog d(inspector::InitialPrintChoice(kInfoPage, true, false, true), nullptr,
                                   inspector::PrintLayoutOf(GlimmetSheetProfile()));
    // The first list of ids must be disabled and the second enabled.
    for (int id : {1017, 1043, 1044, 1008, 1009, 1040}) EXPECT_FALSE(d.Box(id)->isEnabled()) << id;
    for (int id : {1006, 1032, 1031, 1038, 1030, 1029, 1037, 1033, 1035, 1034, 1041})
        EXPECT_TRUE(d.Box(id)->isEnabled()) << id;
    // The point size list starts at index 3.
    EXPECT_EQ(d.pointSize->currentIndex(), 3);
    EXPECT_TRUE(d.Box(1033)->isChecked());
    EXPECT_TRUE(d.Box(1009)->isChecked());  // the Prefix page's hex flag
    d.Box(1033)->setChecked(false);
    // Unticking the one ticked part and accepting still closes as Accepted, shows no message box
    // and leaves no part chosen.
    d.accept();  // nothing chosen is no refusal here
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(ctx.messages.boxes.empty());
    EXPECT_FALSE(d.choice.AnyPart());
}

TEST(GlimmetWindow, TheSalvinoWindowIsUnchangedBesideIt) {
    SettingsSandbox settings;
    testsupport::ScopedContext ctx;
    FakeDialogs dialogs;
    // The shared window under Salvino's profile keeps its own title, its two tabs, Exit and
    // Extract, and drop support.
    inspector::SheetWindow salvino(inspector::SalvinoSheetProfile(), &dialogs, &dialogs.commands);
    salvino.Start("");
    EXPECT_EQ(salvino.windowTitle(), QStringLiteral("Salvino"));
    EXPECT_EQ(salvino.tabs->count(), 2);
    EXPECT_NE(salvino.exitAction, nullptr);
    EXPECT_NE(salvino.extractAction, nullptr);
    EXPECT_TRUE(salvino.acceptDrops());
}

}  // namespace
}  // namespace legacy::testing

int main(int argc, char** argv) {
    // Test discovery runs this too, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}


namespace legacy::testing {
namespace {

// Several windows of body, so that the Codes page's list fills in steps
// from the event loop: uses of a packet in the body and in a text block.
testsupport::DocBuilder LongDoc() {
    testsupport::DocBuilder b;
    const uint16_t id = b.Add(testsupport::FontPacket("Arial"));
    testsupport::Packet blocks;
    blocks.type = 0x08;
    testsupport::Body block;
    block.Text("Block text").Var(testsupport::Func(0xD4, 0x06, {id}));
    blocks.blocks = {block};
    b.Add(blocks);
    // 4000 lines of text, each followed by a function naming the font packet.
    for (int i = 0; i < 4000; ++i)
        b.body.Text("Hello World " + std::to_string(i)).Var(testsupport::Func(0xD4, 0x06, {id}));
    b.At(id).useCount = 9;  // a finding with counted uses in it
    return b;
}

// The older check of `path` in a context of its own, before any window.
std::vector<std::string> FreshCheck(const std::string& path) {
    // The profile is installed before the context is made, so the context takes Glimmet's profile.
    InstalledGlimmet profile;
    testsupport::ScopedContext ctx;
    engine::FileHeader header;
    int readOnly = 0, verdict = 0;
    // With f checked non-null, the check walks the whole document into a recording list, and the
    // file is closed before the lines are returned.
    engine::DocFile* f = legacy::OpenDocument(path, &header, &readOnly, &verdict);
    EXPECT_NE(f, nullptr);
    testsupport::RecordingList list("list");
    legacy::CheckDocument(f, &list, engine::kWalkToEnd);
    engine::CloseDocument(f);
    return list.Texts();
}

// A baseline check of the untouched file must end "Document CORRUPT". Then each command is run in
// a new rig on a copy of the file, the pages are refreshed, and the check must find the same lines
// with the file's bytes unchanged.
TEST(GlimmetWindow, EachCommandThenACheckFindsWhatAFreshCheckFinds) {
    testsupport::ScopedTempDir outside;
    const std::string doc = outside.File("long.qwd");
    ASSERT_TRUE(LongDoc().WriteFile(doc));
    const std::vector<std::string> fresh = FreshCheck(doc);
    ASSERT_GT(fresh.size(), 1u);
    ASSERT_EQ(fresh.back(), "Document CORRUPT");

    using Command = std::function<void(Rig&)>;
    const struct Row {
        const char* name;
        Command run;
    } rows[] = {
        {"nothing", [](Rig&) {}},
        {"Find",
         [](Rig& r) {
             r.dialogs.commands.search = inspector::SearchChoice{false, "3999", false};
             r.window->findAction->trigger();
         }},
        {"Find, cancelled",
         [](Rig& r) {
             r.dialogs.commands.search = inspector::SearchChoice{false, "3999", false};
             // Escape goes to the "Please Wait" progress dialog, and exactly one press is
             // expected.
             const inspector::testing::EscapeOnProgressDialog escape(r.window.get(), QStringLiteral("Please Wait"));
             r.window->findAction->trigger();
             ASSERT_EQ(escape.Pressed(), 1);
         }},
        {"Scramble",
         [](Rig& r) {
             // Both parts are chosen and the warning is accepted. The earlier scramble test shows
             // this leaves the file's bytes as they were.
             r.own.answer = ScrambleChoice{true, true};
             r.ctx.messages.script = {engine::MsgAnswer::Ok};
             r.window->scrambleAction->trigger();
         }},
        {"details",
         [](Rig& r) {
             r.sheet().SetActivePage(kCodesPage);
             for (uint32_t row : {0u, 2u, 4u}) r.codes().SelectItem(row);
             r.sheet().SetActivePage(kPrefixPage);
             r.prefix().SelectItem(2);
         }},
        {"print of every part",
         [](Rig& r) {
             r.dialogs.pdf = r.dir.File("all.pdf");
             inspector::PrintChoice c;
             // The PDF must exist, so the printout and its check ran to the end.
             c.format = c.prefixSummary = c.prefixAll = c.codesSummary = c.codesSelected = c.corruption = true;
             r.dialogs.commands.print = c;
             r.window->printAction->trigger();
             ASSERT_TRUE(std::filesystem::exists(r.dialogs.pdf));
         }},
        {"row edit saved unchanged",
         [](Rig& r) {
             r.sheet().SetActivePage(kPrefixPage);
             inspector::CPrefixPage& p = r.prefix();
             if (!p.hexBox->isChecked()) p.hexBox->click();
             p.SelectItem(1);
             int row = -1;
             for (size_t i = 1; i < p.details.Size() && row < 0; ++i)
                 if (p.details.FileOffset(i) != engine::kNoFileOffset) row = static_cast<int>(i);
             ASSERT_GE(row, 1);
             // The editor returns the row unchanged, so the save writes back the same bytes.
             r.dialogs.edit = [](const std::string& text) { return inspector::HexRowEditState::FromRow(text)->RowText(); };
             inspector::SelectListRow(p.detailList, row, false);
             p.DetailDoubleClicked(row);
             ASSERT_EQ(r.dialogs.edits, 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig r;
        // Progress dialogs serve the event loop, as the window's do.
        r.ctx.progress.onPump = [] { QCoreApplication::processEvents(); };
        const std::string path = r.dir.File("long.qwd");
        std::filesystem::copy_file(doc, path);
        // Loading fills every page at once: the Codes page's list is one
        // window long when the Corruption page checks.
        r.Start();
        // Visiting the three pages first gives each one its widgets, so loading fills all of them
        // at once.
        for (int page : {kCodesPage, kPrefixPage, kInfoPage}) r.sheet().SetActivePage(page);
        r.sheet().LoadDocument(path, false);
        EXPECT_EQ(Rig::Texts(r.corruption().model), fresh);
        row.run(r);
        // A document change makes the Corruption page check again, after whatever the command did.
        r.sheet().RefreshAllPages(inspector::kUpdateDocument);
        EXPECT_EQ(Rig::Texts(r.corruption().model), fresh);
        EXPECT_EQ(FileBytes(path), FileBytes(doc));
    }
}

}  // namespace
}  // namespace legacy::testing
