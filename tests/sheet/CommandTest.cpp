// The main window's commands offscreen: the real window and pages, fake
// dialogs, a fake shell opener and a fake fetcher of the word processor's
// document; boxes and progress dialogs are recording doubles.
#include "sheet/Commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "platform/desktop/Desktop.h"
#include "sheet/CodesPage.h"
#include "sheet/Fetch.h"
#include "sheet/Pages.h"
#include "sheet/RepairPage.h"
#include "sheet/SheetWindow.h"
#include "sheet/Text.h"
#include "tests/sheet/FakeDialogs.h"
#include "tests/sheet/Fixtures.h"
#include "tests/sheet/RealInput.h"
#include "tests/support/FileState.h"
#include "tests/support/Recording.h"

namespace inspector::testing {

namespace {

using engine::MsgAnswer;
using testsupport::ScopedContext;
using testsupport::ScopedTempDir;

// Reads the whole file in binary mode into a string. A missing or unreadable file yields an empty
// string rather than an error, which is why checks such as "the copy is not empty" can compare the
// result with "".
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode, so CR LF pairs and other bytes are written unchanged; an existing file is
// truncated. A failure to open is silent, so tests check what they wrote by reading it back.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Uses lstat, so a symbolic link counts as present even when its target is gone. The tests use it
// mostly to prove that an output file or folder was not created.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Stands in for the desktop's file opener. It records every path it is asked to open and answers
// with `opens`, so a test can check which page was opened and what the command says when nothing
// opens it.
class FakeOpener : public desktop::DesktopOpener {
public:
    bool OpenFile(const std::string& path) override {
        opened.push_back(path);
        return opens;
    }
    // Set to false to make every OpenFile call report failure while still recording the path.
    bool opens = true;
    // Fixed answers: URLs never open and an HTML handler is always reported; only OpenFile calls
    // are recorded.
    bool OpenUrl(const std::string&) override { return false; }
    bool HasHtmlHandler() override { return true; }
    std::vector<std::string> opened;
};

// Copies `source` to the target as the word processor would, or fails.
class FakeFetcher : public sheet::DocumentFetcher {
public:
    // Records the start time, deletes any file already at the target, runs the `during` hook, and
    // succeeds only if `succeed` is set and `keepWaiting` agrees. On success it copies `source` to
    // the target. The start and end times let the auto-refresh tests measure the gap between one
    // fetch's end and the next one's start.
    bool SaveCurrentDocument(const std::string& path, const std::function<bool()>& keepWaiting) override {
        started.push_back(clock.elapsed());
        // Removing the target before the outcome is known means a failed fetch leaves no file
        // there, whatever an earlier fetch wrote; a missing target is not an error for
        // std::remove.
        std::remove(path.c_str());
        if (during) during();
        // `succeed` is tested first, so `keepWaiting` is only asked when the fetch would otherwise
        // succeed.
        const bool ok = succeed && keepWaiting();
        if (ok) WriteAll(path, ReadAll(source));
        ended.push_back(clock.elapsed());
        return ok;
    }
    std::string source;
    bool succeed = true;
    std::function<void()> during;
    // Started in the rig's constructor, so `started` and `ended` hold milliseconds since the rig
    // was built.
    QElapsedTimer clock;
    std::vector<qint64> started, ended;
};

// Builds the real main window over fake dialogs, then swaps the commands' services for the fakes:
// the opener, the fetcher, a fetch target inside the temporary folder and a program folder that
// starts empty. The settings sandbox and the context are declared before the window, so they exist
// for its whole life.
struct CommandRig {
    SettingsSandbox settings;
    ScopedContext ctx;
    ScopedTempDir dir;
    FakeDialogs dialogs;
    FakeOpener opener;
    FakeFetcher fetcher;
    std::string programFolder;
    std::unique_ptr<SheetWindow> window;

    CommandRig() {
        testsupport::DropDefaultList();
        fetcher.clock.start();
        // Built after every fake member, so the window is handed pointers to dialogs that are
        // already constructed.
        window = std::make_unique<SheetWindow>(SalvinoSheetProfile(), &dialogs, &dialogs.commands);
        CommandServices& s = window->commands().Services();
        s.opener = &opener;
        s.fetcher = &fetcher;
        // Both lambdas capture `this`; they stay valid because the window that holds them is reset
        // in the destructor before any other member goes. `programFolder` stays empty until a test
        // sets it, which the File Format test uses for its first refusal.
        s.fetchTarget = [this] { return dir.File("glimmet.qwd"); };
        s.programFolder = [this] { return programFolder; };
    }
    // The window goes first, explicitly, because its services point into the fakes and the
    // temporary folder declared before it.
    ~CommandRig() { window.reset(); }
    // An empty `pending` starts with no document; a path starts with that document loaded, as a
    // command-line argument would.
    void Start(const std::string& pending = "") {
        window->show();
        window->Start(pending);
    }
    CTabSheet& sheet() { return window->sheet(); }
    Commands& commands() { return window->commands(); }
    FakeCommandDialogs& fake() { return dialogs.commands; }
    CRepairPage& repair() { return *window->repairPage(); }
    // The cast holds because the page at kCodesPage is the Codes page in this window's layout.
    CCodesPage& codes() { return *static_cast<CCodesPage*>(window->page(kCodesPage)); }
    std::string Write(const std::string& name, const testsupport::DocBuilder& b) {
        return WriteDoc(dir, name, b, false);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : ctx.messages.boxes) out.push_back(b.text);
        return out;
    }
    // Flush first so lines still buffered in the model are included. Info reads the Information
    // page's findings; Log below reads the Repair page's log in the same way.
    std::vector<std::string> Info() {
        window->infoPage()->model.Flush();
        std::vector<std::string> out;
        for (const auto& l : window->infoPage()->model.Lines()) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> Log() {
        repair().model.Flush();
        std::vector<std::string> out;
        for (const auto& l : repair().model.Lines()) out.push_back(l.text);
        return out;
    }
};

// A sound document with the given text between two 0x0A codes and a fixed tail, so Find, Scramble
// and Extract have known words. With "Hello World", Extract writes "Hello\r\nWorld\r\n" and
// Scramble turns the tail into "Zzzz ZZ!".
testsupport::DocBuilder TextDoc(const std::string& text) {
    testsupport::DocBuilder b = SoundDoc();
    b.body.Code(0x0A).Text(text).Code(0x0A).Text("Tail 42!");
    return b;
}

// ---- Menu -----------------------------------------------------------------

struct Item {
    QString text;
    QKeySequence shortcut;
};

std::vector<Item> ItemsOf(QMenu* m) {
    std::vector<Item> out;
    // Separators are recorded as "-" so the expected table can show them in place, each with an
    // empty shortcut.
    for (QAction* a : m->actions()) out.push_back({a->isSeparator() ? QStringLiteral("-") : a->text(), a->shortcut()});
    return out;
}

// Checks the four menu-bar popups and, for each menu, every item's text with its mnemonic
// ampersand and its shortcut, in order.
TEST(Menu, TheTableWithMnemonicsAndTheOfferedExtras) {
    CommandRig r;
    r.Start();
    QStringList popups;
    for (QAction* a : r.window->menuBar()->actions()) popups << a->text();
    EXPECT_EQ(popups, (QStringList{"&File", "&Edit", "&Options", "&Help"}));
    struct Expect {
        QMenu* menu;
        std::vector<std::pair<const char*, QKeySequence>> items;
    };
    const Expect expect[] = {
        {r.window->fileMenu,
         {{"&Open...", {}},
          {"&Close", {}},
          {"&Print...", {}},
          {"Fetch &Document from Quillwright", QKeySequence(Qt::Key_F5)},
          {"&Auto Refresh", {}},
          {"-", {}},
          {"Exit", {}},
          {"-", {}}}},
        {r.window->editMenu,
         {{"&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
          {"-", {}},
          {"&Scramble all text...", {}},
          {"-", {}},
          {"&Extract text from document...", {}}}},
        {r.window->optionsMenu, {{"&Font...", {}}}},
        {r.window->helpMenu, {{"&Help...", {}}, {"-", {}}, {"&File Format...", {}}, {"-", {}}, {"&About...", {}}}},
    };
    // The size is asserted before the loop so the index never runs past the shorter list.
    for (const Expect& e : expect) {
        const std::vector<Item> items = ItemsOf(e.menu);
        ASSERT_EQ(items.size(), e.items.size()) << e.menu->title().toStdString();
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text.toStdString(), e.items[i].first);
            EXPECT_EQ(items[i].shortcut, e.items[i].second) << e.items[i].first;
        }
    }
    // Auto Refresh is a checkable item, and the separate help request carries the platform's
    // standard help key.
    EXPECT_TRUE(r.window->autoRefreshAction->isCheckable());
    EXPECT_EQ(r.window->helpRequest->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

TEST(Menu, StatesFollowTheDocument) {
    CommandRig r;
    r.Start();
    // The five actions that need a document, in a fixed order: Close, Print, Find, Scramble,
    // Extract.
    auto states = [&] {
        return std::vector<bool>{r.window->closeAction->isEnabled(), r.window->printAction->isEnabled(),
                                 r.window->findAction->isEnabled(), r.window->scrambleAction->isEnabled(),
                                 r.window->extractAction->isEnabled()};
    };
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false}));
    r.sheet().LoadDocument(r.Write("a.qwd", SoundDoc()), false);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true, true}));
    // A graphics file keeps Close, Print and Find but disables Scramble and Extract, which the
    // test expects only for documents.
    r.sheet().LoadDocument(r.Write("g.qwg", GraphicsFile()), false);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, false, false}));
    r.window->closeAction->trigger();
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false}));
    for (QAction* a : {r.window->openAction, r.window->fontAction, r.window->helpAction, r.window->aboutAction,
                       r.window->fileFormatAction, r.window->fetchAction, r.window->autoRefreshAction})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // helpRequest and helpAction both reach the fake's help counter, hence two helps and one
    // about.
    r.window->helpRequest->trigger();
    r.window->helpAction->trigger();
    r.window->aboutAction->trigger();
    EXPECT_EQ(r.fake().helps, 2);
    EXPECT_EQ(r.fake().abouts, 1);
}

// ---- Open and recent files ------------------------------------------------

TEST(Open, OneFileLoadsTwoOpenTheBatchDialogAndTheTipUntilChecked) {
    // One file from the open dialog loads at once and shows the tip. Two files open the batch
    // dialog, which the fake cancels. The tip keeps appearing until its "don't show" box is
    // checked; after that only the batch count rises.
    CommandRig r;
    r.Start();
    const std::string a = r.Write("a.qwd", SoundDoc());
    const std::string b = r.Write("b.qwd", SoundDoc());
    r.fake().open = a;
    r.window->openAction->trigger();
    EXPECT_EQ(r.fake().tips, 1);
    EXPECT_EQ(r.fake().batches, 0);
    EXPECT_NE(r.sheet().Document(), nullptr);
    EXPECT_EQ(engine::Ctx().sink.fileName, a);

    // Clearing the single-file answer makes the fake return the multi-file list on the next Open.
    r.fake().open.reset();
    r.fake().openMany = {a, b};
    r.fake().tipDontShow = true;
    r.window->openAction->trigger();  // the batch dialog is cancelled
    EXPECT_EQ(r.fake().tips, 2);
    EXPECT_EQ(r.fake().batches, 1);
    r.window->openAction->trigger();
    EXPECT_EQ(r.fake().tips, 2);  // not again
    EXPECT_EQ(r.fake().batches, 2);
    // Closing the window saves the settings; the store is read only after that.
    r.window->close();
    EXPECT_EQ(r.settings.Store().value("Settings/BatchAvailable").toString(), "1");
}

// The recent list holds absolute paths even for relative and "./.." arguments, keeps a symlink's
// own path rather than its target, and puts the newest first; the sink keeps the name exactly as
// given.
TEST(Open, RecentItemsAreAbsoluteAndOpenFromAnotherWorkingFolder) {
    CommandRig r;
    const std::string path = r.Write("a.qwd", SoundDoc());
    std::filesystem::create_directory(r.dir.File("docs"));
    const std::string link = r.dir.File("docs/link.qwd");
    // A link inside a subfolder, so the recent entry must keep "docs/link.qwd" rather than resolve
    // it to a.qwd.
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    const std::filesystem::path before = std::filesystem::current_path();
    // Relative names resolve against the temporary folder while loading; the switch to "/"
    // afterwards means a recent item opens only if it was stored absolute.
    std::filesystem::current_path(r.dir.path());
    r.Start("./docs/../a.qwd");
    r.sheet().LoadDocument("docs/link.qwd", false);
    std::filesystem::current_path("/");
    // The link was loaded last, so it comes first; the pending argument "./docs/../a.qwd" is
    // stored as the plain absolute path.
    EXPECT_EQ(r.sheet().Recent().Entries(), (std::vector<std::string>{link, path}));
    EXPECT_EQ(r.window->windowTitle(), "link.qwd (QW 6.0 format) - Salvino");
    EXPECT_EQ(engine::Ctx().sink.fileName, "docs/link.qwd");  // as given
    r.window->RebuildFileMenu();
    ASSERT_EQ(r.window->recentActions.size(), 2);
    // Item 1 is the older entry, a.qwd, opened while the working folder is "/".
    r.window->recentActions[1]->trigger();
    EXPECT_NE(r.sheet().Document(), nullptr);
    EXPECT_EQ(engine::Ctx().sink.fileName, path);
    std::filesystem::current_path(before);
}

// ---- Find -----------------------------------------------------------------

TEST(Find, BoxesAndTheHitOnTheCodesPage) {
    // Find against a started document: an empty text and an absent text each give a box, then a
    // hit moves the window to the Codes page in advanced view.
    CommandRig r;
    const std::string path = r.Write("t.qwd", TextDoc("Hello World"));
    r.Start(path);
    SearchChoice s;
    s.fromCurrent = false;

    s.text = "";
    r.fake().search = s;
    r.window->findAction->trigger();
    s.text = "absent";
    r.fake().search = s;
    r.window->findAction->trigger();
    // The empty text is refused before any search with an "Error" caption; an absent one is
    // reported with the program's own caption.
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"No search string supplied", "absent Not found."}));
    EXPECT_EQ(r.ctx.messages.boxes[0].caption, "Error");
    EXPECT_EQ(r.ctx.messages.boxes[1].caption, "GLIMMET");
    EXPECT_EQ(r.fake().searchInitial.text, "");  // the text is kept: an empty one was the last

    // A hit from the simple view with the filter on: advanced, filter off,
    // the hit's row selected.
    r.codes().filterBox->click();
    // The filter is turned on first so the test can see the hit turn it off.
    ASSERT_TRUE(r.codes().FilterOn());
    s.text = "WORLD";
    r.fake().search = s;
    // The search is not case sensitive by default, so "WORLD" finds "World" in the second text
    // run.
    r.window->findAction->trigger();
    EXPECT_EQ(r.fake().searchInitial.text, "absent");
    EXPECT_TRUE(r.sheet().Advanced());
    EXPECT_EQ(r.sheet().ActivePage(), kCodesPage);
    EXPECT_FALSE(r.codes().FilterOn());
    EXPECT_FALSE(r.codes().filterBox->isChecked());
    // The selected row is the text run holding the match, not the code before it.
    const int row = r.codes().SelectedCodeRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(r.codes().codes.Text(static_cast<size_t>(row)), "Text:'World'");
    // Switching from the Repair page to the Codes page leaves exactly one history entry, the page
    // that was active before.
    ASSERT_EQ(r.sheet().History().size(), 1u);
    EXPECT_EQ(r.sheet().History()[0].pageKind, static_cast<uint32_t>(kRepairPage));

    // Case sensitive: no hit; from the last row: not searched.
    s.caseSensitive = true;
    // With case sensitivity on, "WORLD" no longer matches "World".
    r.fake().search = s;
    r.window->findAction->trigger();
    EXPECT_EQ(r.Boxes().back(), "WORLD Not found.");
    // Selecting the last row and searching from there for text that lies above gives the other
    // "not Found" box, which points to a search from the top.
    r.codes().SelectItem(static_cast<uint32_t>(r.codes().RowCount() - 1));
    s.fromCurrent = true;
    s.caseSensitive = false;
    s.text = "hello";
    r.fake().search = s;
    r.window->findAction->trigger();
    EXPECT_EQ(r.Boxes().back(), "hello - not Found.  You may want to try a search from the top of the file");
    EXPECT_EQ(r.ctx.messages.boxes.back().caption, "GLIMMET");

    // A text longer than the engine's buffer: searched cut, reported whole.
    const std::string longText = "Tail" + std::string(300, 'q');
    // A text of 304 characters, longer than the engine's buffer; the box still repeats it whole.
    r.fake().search = SearchChoice{false, longText, false};
    r.window->findAction->trigger();
    EXPECT_EQ(r.Boxes().back(), longText + " Not found.");
}

// Replaces the engine's search with a recorder to see exactly which bytes the engine gets, from
// where, and with which case flag.
TEST(Find, TheEngineGetsTheFirst127SingleBytesOfWhatWasTyped) {
    CommandRig r;
    r.Start(r.Write("t.qwd", TextDoc("Hello World")));
    struct Call {
        uint32_t start;
        std::string text;
        bool caseSensitive;
    };
    std::vector<Call> calls;
    // The recorder returns 0 for every call, and the command then reports "Not found" for each
    // case, as the boxes below show.
    r.commands().Services().searchText = [&](engine::DocFile* f, uint32_t start, const std::string& text, bool cs) {
        EXPECT_EQ(f, r.sheet().Document());
        calls.push_back({start, text, cs});
        return 0;
    };
    // 120 ASCII letters, then seven characters of the code page that are not
    // ASCII (five of them outside Latin-1): single bytes 0x80 ... 0x99.
    const QString head = QStringLiteral("Qw").repeated(60);
    const QString high = QString::fromUtf8("\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xC3\x89\xC3\xA9\xE2\x80\x94\xE2\x84\xA2");
    const std::string highBytes = "\x80\x93\x94\xC9\xE9\x97\x99";
    // Past the cut: a letter the code page lacks, one beyond the 16-bit
    // range (a surrogate pair), and more letters, 200 characters in all.
    const QString omega = QString::fromUtf8("\xCE\xA9");
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString tail = omega + smiley + QStringLiteral("Zy").repeated(35) + QStringLiteral("x");
    const QString typed = head + high + tail;
    // 120 ASCII letters, 7 high characters and a tail of Omega, one emoji and 71 letters (35 pairs
    // plus "x") make 120 + 7 + 73 = 200 code points; the first 127 of them are exactly the 127
    // bytes the engine takes.
    ASSERT_EQ(typed.toUcs4().size(), 200);
    // Only the ASCII head is folded in the expected text; the seven high bytes go to the engine
    // unchanged even when the search is not case sensitive.
    std::string lowered = head.toLower().toStdString();

    struct Case {
        const char* what;
        QString typed;
        bool caseSensitive;
        std::optional<std::string> engine;  // none: the engine is not asked
    };
    // Case three drops one high character, so Omega lands on byte 127 and the engine is not asked;
    // case four puts the emoji within the first 127 characters, with the same result.
    const Case cases[] = {
        {"folded, cut before the missing letter", typed, false, lowered + highBytes},
        {"as typed", typed, true, head.toStdString() + highBytes},
        {"a missing letter at the last kept byte", head + high.left(6) + tail, false, std::nullopt},
        {"a pair early on", QStringLiteral("Qw") + smiley + head, true, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        calls.clear();
        // Typed into the real dialog, then searched.
        CSearchDialog d(SearchChoice{}, "Search");
        // The text is typed into the real search dialog and accepted, so its `choice` is what the
        // dialog itself builds from the widgets.
        d.top->click();
        if (k.caseSensitive) d.caseBox->click();
        d.text->setText(k.typed);
        d.ok->click();
        ASSERT_EQ(d.result(), QDialog::Accepted);
        r.fake().search = d.choice;
        r.window->findAction->trigger();
        if (k.engine) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, *k.engine);
            // When asked, the engine always gets exactly kSearchTextBytes bytes, starting at
            // offset 0 because "top" was chosen.
            EXPECT_EQ(calls[0].text.size(), kSearchTextBytes);
            EXPECT_EQ(calls[0].start, 0u);
            EXPECT_EQ(calls[0].caseSensitive, k.caseSensitive);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        // Reported whole, '?' where the code page has no byte.
        std::string shown;
        // Builds the expected box text: each character maps to its code-page byte or to '?';
        // characters above 0xFFFF never have a byte, so the emoji is always '?'.
        for (char32_t c : k.typed.toUcs4()) {
            const std::optional<uint8_t> b = c < 0x10000 ? EncodeCp1252(QChar(static_cast<char16_t>(c))) : std::nullopt;
            shown += b ? static_cast<char>(*b) : '?';
        }
        EXPECT_EQ(r.Boxes().back(), shown + " Not found.");
    }
    // The next Find offers the text as it was typed, none of it lost.
    r.fake().search.reset();
    r.window->findAction->trigger();
    // After the loop the last text typed was case four's; the dialog is offered it back whole,
    // emoji included.
    EXPECT_EQ(QString::fromStdString(r.fake().searchInitial.text), cases[3].typed);
}

// ---- Scramble and Extract -------------------------------------------------

TEST(Scramble, RefusesTheOriginalByFileAndRestoresTheOptions) {
    // Scramble with the document itself as the proposed output: both the typed name and a browsed
    // relative path to the same file are refused, then the retry name takes the scrambled copy.
    CommandRig r;
    const std::string path = r.Write("s.qwd", TextDoc("Hello World"));
    const std::string original = ReadAll(path);
    r.Start(path);
    // One click turns on the last option, so all three repair options are on when the scramble
    // starts; they must be on again afterwards.
    r.repair().removeStyles->click();  // options 1, 2, 4 all on
    r.fake().output = path;             // proposed: the Repair page's New File, the document
    r.fake().retry = r.dir.File("s.XXX");
    // A "./" relative path to the same file, so the refusal must compare the files, not the
    // strings.
    r.fake().browsed = "./" + std::filesystem::relative(path, std::filesystem::current_path()).string();
    r.window->scrambleAction->trigger();
    ASSERT_EQ(r.fake().proposed, std::vector<std::string>{path});
    EXPECT_EQ(r.fake().browseAccepted, false);
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Can not use the original file.",
                                                   "Can not use the original file.  All contents will be destroyed!"}));
    EXPECT_EQ(ReadAll(path), original);
    const std::string out = ReadAll(r.dir.File("s.XXX"));
    // Same size as the original: letters are replaced in place. Capitals become 'Z', small letters
    // 'z' and digits 'Z', while blanks and '!' stay, as the expected "Zzzz ZZ!" for "Tail 42!"
    // shows.
    ASSERT_EQ(out.size(), original.size());
    EXPECT_EQ(out.find("Hello World"), std::string::npos);
    EXPECT_NE(out.find("Zzzzz Zzzzz"), std::string::npos);
    EXPECT_NE(out.find("Zzzz ZZ!"), std::string::npos);
    // The job's options and the check boxes are as before the scramble, and the scramble flag is
    // cleared.
    EXPECT_TRUE(r.repair().job.repairCorruption && r.repair().job.removeUndo && r.repair().job.removeUnusedStyles);
    EXPECT_TRUE(r.repair().repairCorruption->isChecked() && r.repair().removeStyles->isChecked());
    EXPECT_FALSE(r.repair().job.scramble);

    // Without the Repair page's edit text, the proposal is the document's
    // name with ".XXX".
    r.fake().output.reset();
    r.repair().newFile->clear();
    r.window->scrambleAction->trigger();
    EXPECT_EQ(r.fake().proposed.back(), "");
}

// Every output name both Scramble and Extract must refuse, typed or browsed: the document by its
// name, a symlink or a hard link to it, a missing file chosen by Browse, and a read-only file.
// Each refusal has its own text and the program's caption; "other.qwd" is accepted with no box.
TEST(ScrambleAndExtract, EveryRefusalOfAnOutputNameWithItsTextAndCaption) {
    CommandRig r;
    const std::string path = r.Write("s.qwd", TextDoc("Hello World"));
    const std::string original = ReadAll(path);
    // The symlink and the hard link name the same file under other names, so a refusal by name
    // alone would miss them.
    ASSERT_EQ(symlink(path.c_str(), r.dir.File("sym.qwd").c_str()), 0);
    ASSERT_EQ(link(path.c_str(), r.dir.File("hard.qwd").c_str()), 0);
    WriteAll(r.dir.File("other.qwd"), "other");
    WriteAll(r.dir.File("readonly.qwd"), "read only");
    // Read-only for everyone; the case is added only for a non-root user.
    ASSERT_EQ(chmod(r.dir.File("readonly.qwd").c_str(), 0444), 0);
    r.Start(path);
    const std::string same = "Can not use the original file.";
    const std::string destroyed = "Can not use the original file.  All contents will be destroyed!";
    const std::string noWrite = "File cannot be open with Write Access.";
    struct Case {
        const char* name;
        bool browsed;       // by Browse, else typed and OK
        const char* box;    // empty: accepted
    };
    std::vector<Case> cases = {
        {"s.qwd", true, same.c_str()},          {"sym.qwd", true, same.c_str()},
        {"hard.qwd", true, same.c_str()},       {"missing.qwd", true, noWrite.c_str()},
        {"other.qwd", true, ""},                {"s.qwd", false, destroyed.c_str()},
        {"sym.qwd", false, destroyed.c_str()},  {"hard.qwd", false, destroyed.c_str()},
    };
    if (geteuid() != 0) cases.push_back({"readonly.qwd", true, noWrite.c_str()});  // root writes anyway
    for (QAction* action : {r.window->scrambleAction, r.window->extractAction}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(action->text().toStdString() + " " + k.name + (k.browsed ? " browsed" : " typed"));
            // Every fake answer is reset each round so one case's choice cannot carry into the
            // next; exactly one of Browse or typed output is then set.
            r.ctx.messages.boxes.clear();
            r.fake().browsed.reset();
            r.fake().output.reset();
            r.fake().retry.reset();
            r.fake().browseAccepted.reset();
            (k.browsed ? r.fake().browsed : r.fake().output) = r.dir.File(k.name);
            action->trigger();
            // An empty box text marks an accepted name.
            if (*k.box) {
                ASSERT_EQ(r.Boxes(), std::vector<std::string>{k.box});
                EXPECT_EQ(r.ctx.messages.boxes[0].caption, "Salvino");
            } else {
                EXPECT_TRUE(r.Boxes().empty());
            }
            if (k.browsed) {
                // The browse dialog's choice is taken only when no box refused it.
                EXPECT_EQ(r.fake().browseAccepted, !*k.box);
            }
        }
    }
    // After all sixteen or eighteen rounds the document and "other.qwd" still hold their original
    // bytes.
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(ReadAll(r.dir.File("other.qwd")), "other");
}

// Extract proposes the document's name with ".txt", writes the text with CR LF line ends, and
// shows the "Finished" box; the job's extract flag is clear again afterwards.
TEST(Extract, WritesTheTextAndSaysSoOnlyWhenWritten) {
    CommandRig r;
    const std::string path = r.Write("e.qwd", TextDoc("Hello World"));
    r.Start(path);
    r.fake().output = r.dir.File("e.txt");
    r.window->extractAction->trigger();
    EXPECT_EQ(r.fake().proposed.back(), r.dir.File("e.txt"));
    EXPECT_NE(ReadAll(r.dir.File("e.txt")).find("Hello\r\nWorld\r\n"), std::string::npos);
    ASSERT_FALSE(r.ctx.messages.boxes.empty());
    EXPECT_EQ(r.Boxes().back(), "Finished Extracting text.  New file will not be opened in GLIMMET.");
    EXPECT_EQ(r.ctx.messages.boxes.back().caption, "Glimmet");
    EXPECT_FALSE(r.repair().job.extract);

    // A folder cannot be written: no "Finished" box.
    const size_t before = r.Boxes().size();
    // A folder named like the text file cannot be written; any box that comes up is answered Yes
    // by the fallback.
    std::filesystem::create_directory(r.dir.File("d.txt"));
    r.fake().output = r.dir.File("d.txt");
    r.ctx.messages.fallback = testsupport::RecordingMessages::Default::Yes;
    r.window->extractAction->trigger();
    // Only boxes added by this second Extract are checked, and none of them is the "Finished" box.
    for (size_t i = before; i < r.Boxes().size(); ++i)
        EXPECT_NE(r.Boxes()[i], "Finished Extracting text.  New file will not be opened in GLIMMET.");
}

// Yes in the refusal box extracts the refused file's own text beside it:
// a document that lost its signature from its document area, a file whose
// header is no document's (plain text, anything) whole from its first byte.
TEST(Extract, FromARefusalsYesReadsTheRefusedFileBesideIt) {
    // Three files the loader refuses: a document with one header byte changed, a plain note and a
    // run of pseudo-random bytes. Yes in the refusal box must write each one's text beside it.
    testsupport::DocBuilder b = TextDoc("Rescued words");
    std::string unsigned_doc(reinterpret_cast<const char*>(b.Build().data()), b.Build().size());
    // Byte 1 is overwritten, which the test's comment calls the signature, so the loader refuses
    // the file while its document area is intact.
    unsigned_doc[1] = 'X';
    const std::string plain = "Plain words of a note, sixty-eight bytes long, not a document!\r\nEnd.";
    ASSERT_EQ(plain.size(), 68u);
    // Bytes of every kind but the functions and 0xFF, which would open a
    // damaged stretch that no valid function ends: text runs, single-byte
    // codes and fillers in any order.
    std::string random;
    // A fixed seed, so the same 4000 bytes come every run.
    uint32_t seed = 12345;
    while (random.size() < 4000) {
        // A linear congruential step; taking bits 16 and up modulo 0xD0 gives bytes from 0x00 to
        // 0xCF only.
        seed = seed * 1103515245u + 12345u;
        random += static_cast<char>((seed >> 16) % 0xD0);
    }
    // What the walk makes of them: a run is text bytes (0x21-0x81, the
    // special spaces 0x80 and 0x81 written as blanks), 0x00 between them
    // is passed over, any other code ends it, and 102 bytes end a line.
    std::vector<std::string> randomLines;
    std::string run;
    auto flush = [&] {
        if (!run.empty()) randomLines.push_back(run);
        run.clear();
    };
    // Replays the walk the comment above describes. For example the bytes 'a', 0x00, 'b', 0x0A,
    // 'c' give the lines "ab" and "c": 0x00 is skipped inside a run and 0x0A ends it.
    for (unsigned char ch : random) {
        if (ch == 0x00) continue;
        if (ch < 0x21 || ch > 0x81) {
            flush();
            continue;
        }
        run += ch >= 0x80 ? ' ' : static_cast<char>(ch);
        if (run.size() == 102) flush();
    }
    flush();
    // Guards that the noise really produced many runs, so the comparison below means something.
    ASSERT_GT(randomLines.size(), 100u);
    const struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"doc.qwd", unsigned_doc, {"Sound", "text", "Rescued", "words", "Tail", "42!"}},
        {"note", plain, {"Plain", "words", "of", "a", "note,", "sixty-eight", "bytes", "long,", "not", "a", "document!", "End."}},
        {"noise.bin", random, randomLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig r;
        r.Start();
        const std::string refused = r.dir.File(c.name);
        WriteAll(refused, c.bytes);
        // The expected output: the refused file's name with ".txt", in the same folder.
        const std::string text = ReplaceExtension(refused, ".txt");
        r.fake().output = text;
        // The scripted Yes answers the refusal box and starts the extraction from the refused
        // file.
        r.ctx.messages.script = {MsgAnswer::Yes};
        r.sheet().LoadDocument(refused, false);
        EXPECT_EQ(r.fake().proposed, std::vector<std::string>{text});  // beside it, named after it
        // The sheet remembers the refused path, which the extraction reads from.
        EXPECT_EQ(r.sheet().LastFailedPath(), refused);
        EXPECT_EQ(r.Boxes().back(), "Finished Extracting text.  New file will not be opened in GLIMMET.");
        const std::string written = ReadAll(text);
        ASSERT_FALSE(written.empty());
        std::vector<std::string> lines;
        // Splits the written text on CR LF; any trailing piece without CR LF fails the assertion.
        for (size_t from = 0; from < written.size();) {
            const size_t end = written.find("\r\n", from);
            ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
            lines.push_back(written.substr(from, end - from));
            from = end + 2;
        }
        EXPECT_EQ(lines, c.lines);
        // The refused file itself is refused as output.
        r.fake().output = refused;
        // A second load offers the refused file itself as the output; that name is refused with
        // the "destroyed" box and the file keeps its bytes.
        r.fake().retry.reset();
        r.ctx.messages.script = {MsgAnswer::Yes};
        r.sheet().LoadDocument(refused, false);
        EXPECT_EQ(r.Boxes().back(), "Can not use the original file.  All contents will be destroyed!");
        EXPECT_EQ(ReadAll(refused), c.bytes);
    }
    // Nothing hidden in the working folder.
    EXPECT_FALSE(Exists(".txt"));
}

// ---- Help, File Format, Font ----------------------------------------------

TEST(FileFormat, OpensThePageBesideTheProgramOrSaysWhy) {
    // File Format with no program folder, with a folder lacking the page, and with the page
    // present: two error boxes, then exactly one call to the opener.
    CommandRig r;
    r.Start();
    r.window->fileFormatAction->trigger();
    // From here on the program folder is the temporary folder, where the page is looked for.
    r.programFolder = r.dir.path();
    r.window->fileFormatAction->trigger();
    // Only this third round finds the page, so the opener records a single path.
    WriteAll(r.dir.File("A_frntff.htm"), "<html></html>");
    r.window->fileFormatAction->trigger();
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Problem getting path to GLIMMET.EXE",
                                                   "Could not find file : " + r.dir.File("A_frntff.htm")}));
    for (const auto& b : r.ctx.messages.boxes) EXPECT_EQ(b.caption, "Error");
    EXPECT_EQ(r.opener.opened, std::vector<std::string>{r.dir.File("A_frntff.htm")});

    // A desktop with nothing set to open the page: said, not silent.
    r.ctx.messages.boxes.clear();
    // The opener now fails, so the command must say so in a warning box with one OK button.
    r.opener.opens = false;
    r.window->fileFormatAction->trigger();
    ASSERT_EQ(r.ctx.messages.boxes.size(), 1u);
    EXPECT_EQ(r.Boxes()[0], "Could not open " + r.dir.File("A_frntff.htm") +
                                ": no program is set to open this kind of file.");
    EXPECT_EQ(r.ctx.messages.boxes[0].caption, "Error");
    EXPECT_EQ(r.ctx.messages.boxes[0].icon, engine::MsgIcon::Warning);
    EXPECT_EQ(r.ctx.messages.boxes[0].buttons, engine::MsgButtons::Ok);
}

TEST(FileFormat, TheShippedPageIsBesideTheProgram) {
    // The page built into the program's binary folder must be present and hold at least these two
    // headings.
    const std::string page = std::string(SALVINO_BIN_DIR) + "/A_frntff.htm";
    const std::string text = ReadAll(page);
    EXPECT_NE(text.find("File header"), std::string::npos);
    EXPECT_NE(text.find("0xD0-0xEF"), std::string::npos);
}

// The font chosen in the dialog is written to the settings at once, not on close, and applied to
// the lists; Cancel keeps it.
TEST(Font, SavedAtOnceAndAppliedToTheLists) {
    CommandRig r;
    r.Start();
    LogFont f;
    f.height = -15;
    f.weight = 700;
    f.italic = 1;
    f.faceName = "DejaVu Sans Mono";
    r.fake().font = f;
    r.window->fontAction->trigger();
    // Nothing was saved before, so the dialog was offered no initial font.
    EXPECT_FALSE(r.fake().fontInitial.has_value());
    QSettings store = r.settings.Store();
    // Thirteen comma-separated fields with the height first, the weight fifth and the italic flag
    // sixth; the face name is stored apart.
    EXPECT_EQ(store.value("Settings/Font").toString(), "-15,0,0,0,700,1,0,0,0,0,0,0,0");
    EXPECT_EQ(store.value("Settings/FaceName").toString(), "DejaVu Sans Mono");
    // A negative height of -15 shows up as a pixel size of 15 on the Information page's list.
    EXPECT_EQ(r.window->infoPage()->list->font().pixelSize(), 15);
    EXPECT_TRUE(r.window->infoPage()->list->font().italic());
    r.fake().font.reset();
    // With no font from the fake the dialog counts as cancelled; it was offered the saved font and
    // the settings keep it.
    r.window->fontAction->trigger();  // Cancel keeps it
    EXPECT_EQ(r.fake().fontInitial, f);
    EXPECT_EQ(r.sheet().Settings().listFont, f);
}

// ---- Print ----------------------------------------------------------------

std::string PdfText(const std::string& pdf) {
    // Runs pdftotext with layout kept, writing to stdout, and waits up to 30 seconds; if the tool
    // cannot run, the output is empty and the finds that follow fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().toStdString();
}

// Print with the log and corruption parts to a PDF through the fake dialogs, then a cancelled job
// and an unwritable target.
TEST(Print, ChosenPartsInOrderToAPdf) {
    CommandRig r;
    const std::string path = r.Write("p.qwd", DamagedDoc());
    r.Start(path);
    r.dialogs.pdf = r.dir.File("out.pdf");
    PrintChoice c;
    c.corruption = true;
    c.log = true;
    r.fake().print = c;
    r.window->printAction->trigger();
    // The Repair page is active, so the dialog was offered the log part already checked.
    EXPECT_TRUE(r.fake().printInitial.log);  // the Repair page is active
    const std::string text = PdfText(r.dialogs.pdf);
    EXPECT_NE(text.find("---- File: " + path + "   Page: 1 ----"), std::string::npos) << text;
    // Position 0 if the log says no corruption, else where "Document CORRUPT" stands; either way
    // the log must be in the text.
    const size_t log = text.find("No Corruption Found") != std::string::npos ? 0 : text.find("Document CORRUPT");
    // The search starts 10 characters past "Page: 1" so the page heading itself cannot match.
    const size_t corruption = text.find("Corruption", text.find("Page: 1") + 10);
    EXPECT_NE(log, std::string::npos);
    EXPECT_NE(corruption, std::string::npos);
    // No point size was set in the choice, and the fake saw 9.
    EXPECT_EQ(r.fake().printPointSize, 9);
    // The sink's printer is cleared once the job ends; the same is checked after the cancel and
    // the failure.
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);

    // The PDF's metadata must name the program.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(r.dialogs.pdf)});
    info.waitForFinished(30000);
    EXPECT_NE(info.readAllStandardOutput().toStdString().find("Glimmet"), std::string::npos);

    // Cancel before the first part aborts the job.
    r.dialogs.pdf = r.dir.File("cancelled.pdf");
    // A step count of 0 cancels at the first progress step, before any part is printed; -1, set
    // back below, leaves later jobs uncancelled.
    r.ctx.progress.cancelAfterSteps = 0;
    r.window->printAction->trigger();
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);
    EXPECT_EQ(PdfText(r.dialogs.pdf).find("Corruption"), std::string::npos);
    r.ctx.progress.cancelAfterSteps = -1;

    // An unwritable PDF: the box, and the sink holds no printer.
    r.dialogs.pdf = r.dir.File("no/such/folder/out.pdf");
    // The target's folder does not exist, so the PDF cannot be written and a box says so.
    r.window->printAction->trigger();
    EXPECT_EQ(r.Boxes().back(), "Could not print to " + r.dialogs.pdf + ".");
    EXPECT_EQ(r.ctx.messages.boxes.back().caption, "Salvino");
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);
}

// Every part at once in advanced view: the parts must appear in menu order, the hex flags must be
// as before the job, and no box may come up.
TEST(Print, EveryPartInTheOrderOfTheMenuWithTheHexFlagsRestored) {
    CommandRig r;
    const std::string path = r.Write("p.qwd", DamagedDoc());
    r.Start(path);
    // Advanced view creates the windows of the Prefix, Codes and Sub Document pages, whose parts
    // are printed.
    r.sheet().ToggleAdvanced();
    for (int page : {kPrefixPage, kCodesPage, kSubDocPage}) ASSERT_TRUE(r.sheet().PageAt(page)->HasWindow()) << page;
    CommandPages& pages = *r.commands().Services().pages;
    // Hex is turned on for the Codes page only; afterwards it must still be on there and the
    // Prefix page's flag unchanged.
    pages.SetPageHex(kCodesPage, true);
    const bool prefixHex = pages.PageHex(kPrefixPage);
    r.sheet().SetActivePage(kCodesPage);
    // Selecting row 1 gives the Codes page a selected item, so its "selected" part has something
    // to print.
    r.codes().SelectItem(1);
    r.dialogs.pdf = r.dir.File("all.pdf");
    PrintChoice c;
    // Sets eleven print flags through pointers to members; both "selected" and "all" are set for
    // Prefix and Codes to check which one wins.
    for (bool PrintChoice::*m : {&PrintChoice::log, &PrintChoice::corruption, &PrintChoice::format,
                                 &PrintChoice::prefixSummary, &PrintChoice::prefixSelected, &PrintChoice::prefixAll,
                                 &PrintChoice::codesSummary, &PrintChoice::codesSelected, &PrintChoice::codesAll,
                                 &PrintChoice::subSummary, &PrintChoice::subSelected})
        c.*m = true;
    // A point size other than the default 9, checked on the fake's printer below.
    c.pointSize = 6;
    r.fake().print = c;
    r.window->printAction->trigger();
    // The dialog was offered the Codes page's hex state and its selection.
    EXPECT_TRUE(r.fake().printInitial.codesHex);
    EXPECT_TRUE(r.fake().printInitial.codesSelected && r.fake().printInitial.codesSummary);
    EXPECT_EQ(r.fake().printPointSize, 6);
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_TRUE(pages.PageHex(kCodesPage));  // the job's hex choice was the page's only meanwhile
    EXPECT_EQ(pages.PageHex(kPrefixPage), prefixHex);
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);

    r.repair().model.Flush();
    ASSERT_GT(r.repair().model.Size(), 0u);
    // The first line of the log, whose start marks the log part in the PDF.
    const std::string logHead = r.repair().model.Text(0);
    const std::string text = PdfText(r.dialogs.pdf);
    // Prefix prints the selected packet when both are chosen; the code
    // groups every code when both are; the Sub Document its selected one.
    const std::vector<std::string> order = {
        "---- File: " + path + "   Page: 1 ----",
        logHead.substr(0, logHead.find("  ")),  // the log's first line (the PDF's text joins its blanks)
        "Corruption",
        "File Header Display",
        "Summary List of Prefix Packets",
        "Prefix Packet",  // selected, or none selected
        "Summary List of QW Codes/QWG Records",
        "COMPLETE list of QW Codes/QWG Records",
        "Summary List of QW Codes/QWG Records",
        "QW Code/QWG Record",
    };
    // Each marker is searched from just past the previous one, so the order is checked. "Summary
    // List of QW Codes/QWG Records" appears twice: the Codes summary, then the Sub Document
    // summary.
    size_t at = 0;
    for (const std::string& marker : order) {
        const size_t found = text.find(marker, at);
        ASSERT_NE(found, std::string::npos) << marker << " after " << at << " in\n" << text;
        at = found + marker.size();
    }
    // With both chosen, Prefix prints only the selected packet, so the "all" heading never
    // appears.
    EXPECT_EQ(text.find("All Detailed Prefix Packets Display"), std::string::npos);
    // The complete code list appears once, before the later markers, and not again after the last
    // one.
    EXPECT_EQ(text.find("COMPLETE list of QW Codes/QWG Records", at), std::string::npos);
    // The first and the last place are equal, so the heading appears at most once.
    EXPECT_EQ(text.find("Selected QW Code/QWG Record Display"), text.rfind("Selected QW Code/QWG Record Display"));
}

// ---- Fetch, auto-refresh and the busy guard -------------------------------

TEST(Fetch, LoadsTheNewCopyOrUnloadsAndSaysWhy) {
    // A good fetch loads the copy at the fetch target with no box; a failed fetch unloads the
    // document and shows one box; an empty target is refused without calling the fetcher.
    CommandRig r;
    const std::string before = r.Write("before.qwd", SoundDoc());
    r.fetcher.source = r.Write("current.qwd", DamagedDoc());
    r.Start(before);
    r.window->fetchAction->trigger();
    EXPECT_NE(r.sheet().Document(), nullptr);
    // The loaded file is the target inside the temporary folder, not the source the fake copied
    // from.
    EXPECT_EQ(engine::Ctx().sink.fileName, r.dir.File("glimmet.qwd"));
    EXPECT_TRUE(r.Boxes().empty());

    // From here the fetcher fails; since it deletes the target first, no old copy remains either.
    r.fetcher.succeed = false;
    r.window->fetchAction->trigger();
    EXPECT_EQ(r.sheet().Document(), nullptr);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Unable to establish a DDE connection with Quillwright"});
    EXPECT_EQ(r.ctx.messages.boxes[0].caption, "Salvino");

    // No private folder: refused without asking the word processor.
    r.window->commands().Services().fetchTarget = [] { return std::string(); };
    // `succeed` is set again so that only the empty target can stop this third fetch.
    r.fetcher.succeed = true;
    r.window->fetchAction->trigger();
    // Two calls in all: the third Fetch never reached the fetcher, yet it added the second box.
    EXPECT_EQ(r.fetcher.started.size(), 2u);
    EXPECT_EQ(r.Boxes().size(), 2u);
}

TEST(AutoRefresh, IntervalsInMilliseconds) {
    // Seconds become milliseconds, capped at INT_MAX: 2147483 × 1000 = 2,147,483,000 still fits
    // below 2,147,483,647, while 2147484 × 1000 = 2,147,484,000 does not and gives INT_MAX, as
    // does 0xFFFFFFFF.
    EXPECT_EQ(Commands::IntervalMs(0), 0);
    EXPECT_EQ(Commands::IntervalMs(60), 60000);
    EXPECT_EQ(Commands::IntervalMs(2147483), 2147483000);
    EXPECT_EQ(Commands::IntervalMs(2147484), INT_MAX);
    EXPECT_EQ(Commands::IntervalMs(0xFFFFFFFF), INT_MAX);
}

// A one-second interval: the toggle fetches at once, later fetches follow the interval, and
// toggling off stops them.
TEST(AutoRefresh, FetchesAtOnceThenAfterEachIntervalAndStopsOnTheToggle) {
    CommandRig r;
    r.fetcher.source = r.Write("current.qwd", SoundDoc());
    r.Start();
    // The interval is in seconds, so 1 means 1000 ms between fetches.
    r.sheet().Settings().updateInterval = 1;
    r.window->autoRefreshAction->trigger();
    EXPECT_TRUE(r.sheet().AutoRefresh());
    EXPECT_TRUE(r.window->autoRefreshAction->isChecked());
    // The first fetch happens inside the toggle itself, before any wait.
    ASSERT_EQ(r.fetcher.started.size(), 1u);
    // 2.6 seconds leaves room for at least two more fetches at one per second.
    QTest::qWait(2600);
    ASSERT_GE(r.fetcher.started.size(), 3u);
    // Each start comes at least 990 ms after the previous fetch ended, so the interval counts from
    // the end of a fetch; the 10 ms margin absorbs timer rounding.
    for (size_t i = 1; i < r.fetcher.started.size(); ++i)
        EXPECT_GE(r.fetcher.started[i] - r.fetcher.ended[i - 1], 990) << i;
    r.window->autoRefreshAction->trigger();
    EXPECT_FALSE(r.sheet().AutoRefresh());
    EXPECT_FALSE(r.window->autoRefreshAction->isChecked());
    // Waiting 1.3 s, longer than one interval, proves no fetch follows the toggle off.
    const size_t n = r.fetcher.started.size();
    QTest::qWait(1300);
    EXPECT_EQ(r.fetcher.started.size(), n);
}

TEST(AutoRefresh, AFailedTickWaitsFiveSecondsWhateverTheInterval) {
    CommandRig r;
    r.Start();
    // An interval of 0 with a failing fetcher: the retry delay must still be the fixed failure
    // wait.
    r.sheet().Settings().updateInterval = 0;
    r.fetcher.succeed = false;
    r.window->autoRefreshAction->trigger();
    ASSERT_EQ(r.fetcher.started.size(), 1u);
    // After the failure the timer runs with the retry delay, not the interval.
    EXPECT_EQ(r.commands().UpdateTimer().interval(), Commands::kRetryAfterFailureMs);
    EXPECT_TRUE(r.commands().UpdateTimer().isActive());
    // 300 ms is well short of the retry delay, so no second fetch may start yet.
    QTest::qWait(300);
    EXPECT_EQ(r.fetcher.started.size(), 1u);
    r.window->autoRefreshAction->trigger();
    EXPECT_FALSE(r.commands().UpdateTimer().isActive());
}

// Auto-refresh with interval 0 while a guarded operation runs: no fetch starts during it, and the
// held tick runs as one fetch soon after it ends.
TEST(BusyGuard, TicksDuringAnOperationRunAsOneFetchWhenItEnds) {
    CommandRig r;
    r.fetcher.source = r.Write("current.qwd", SoundDoc());
    r.Start();
    // Interval 0 makes a tick due on every poll, so any fetch during the operation would show up.
    r.sheet().Settings().updateInterval = 0;
    r.window->autoRefreshAction->trigger();
    ASSERT_EQ(r.fetcher.started.size(), 1u);
    // A long operation that runs events for 400 ms, as a dialog or a check does.
    size_t seenDuring = 0;
    // The clock time at which the slow operation returned, used to measure how soon the held fetch
    // follows.
    qint64 closed = 0;
    const size_t atStart = r.fetcher.started.size();
    auto slow = [&] {
        QTest::qWait(400);
        seenDuring = r.fetcher.started.size() - atStart;
        closed = r.fetcher.clock.elapsed();
    };
    // Repair takes a callback that runs inside the busy guard; here it pumps events for 400 ms.
    r.window->commands().Repair(slow);  // any guarded operation
    EXPECT_EQ(seenDuring, 0u);
    // At the next poll (50 ms), not after another interval; the bound leaves
    // room for a loaded sanitizer run.
    QTRY_VERIFY_WITH_TIMEOUT(r.fetcher.started.size() > atStart, 2000);
    // The held fetch starts within one second of the operation's end.
    EXPECT_LE(r.fetcher.started[atStart] - closed, 1000);
    r.window->autoRefreshAction->trigger();
}

// A visible modal dialog holds the ticks: the toggle itself fetches nothing while one is up, and a
// held tick runs soon after it hides.
TEST(BusyGuard, AModalDialogOfAnyPagePostponesTheTicks) {
    CommandRig r;
    r.fetcher.source = r.Write("current.qwd", SoundDoc());
    r.Start();
    r.sheet().Settings().updateInterval = 0;
    // A plain modal dialog parented to the window, standing in for any page's dialog.
    QDialog modal(r.window.get());
    modal.setModal(true);
    modal.show();
    // The toggle is refused while the dialog is up, so this call starts nothing.
    r.window->commands().ToggleAutoRefresh();  // the user's toggle, before the dialog came up
    EXPECT_TRUE(r.fetcher.started.empty());     // refused while a dialog is up
    modal.hide();
    // With the dialog hidden, the toggle fetches at once.
    r.window->commands().ToggleAutoRefresh();
    ASSERT_EQ(r.fetcher.started.size(), 1u);
    // With the dialog back and interval 0, 300 ms pass without a fetch.
    modal.show();
    QTest::qWait(300);
    EXPECT_EQ(r.fetcher.started.size(), 1u);
    // The moment the dialog is hidden, taken from the fetcher's own clock.
    const qint64 closed = r.fetcher.clock.elapsed();
    modal.hide();
    // The postponed tick runs at the next poll (50 ms), not after another
    // interval; the bound leaves room for a loaded sanitizer run.
    QTRY_VERIFY_WITH_TIMEOUT(r.fetcher.started.size() >= 2u, 2000);
    // The held tick starts within a second of the dialog hiding.
    EXPECT_LE(r.fetcher.started[1] - closed, 1000);
    r.window->commands().ToggleAutoRefresh();
}

// Inside a guarded operation, Close, Open, Fetch, the auto-refresh toggle and a dropped file are
// all refused.
TEST(BusyGuard, NoSecondCommandAndNoUnloadDuringAnOperation) {
    CommandRig r;
    const std::string path = r.Write("a.qwd", SoundDoc());
    r.Start(path);
    r.fake().open = r.Write("b.qwd", SoundDoc());
    // Every command is fired from inside the guarded callback.
    r.window->commands().Repair([&] {
        r.window->closeAction->trigger();
        r.window->openAction->trigger();
        r.window->fetchAction->trigger();
        r.window->commands().ToggleAutoRefresh();
        r.window->DropUrls({QUrl::fromLocalFile(QString::fromStdString(*r.fake().open))});
    });
    EXPECT_NE(r.sheet().Document(), nullptr);
    EXPECT_EQ(engine::Ctx().sink.fileName, path);
    // The open dialog was never shown, and the dropped file was not loaded either, since the first
    // document stays.
    EXPECT_EQ(r.fake().opens, 0);
    EXPECT_TRUE(r.fetcher.started.empty());
    // The refused toggle left auto-refresh off.
    EXPECT_FALSE(r.sheet().AutoRefresh());
}

// ---- Batch ----------------------------------------------------------------

struct BatchFolder {
    // Three lists indexed alike: a path, the bytes it held when written, and its kind.
    std::vector<std::string> paths;
    std::vector<std::string> originals;
    std::vector<int> kinds;  // 0 sound, 1 damaged, 2 refused
};

// Writes `count` inputs into "in" named doc000, doc001 and so on; kind is i % 3, so the kinds
// cycle sound, damaged, refused.
BatchFolder MakeBatch(CommandRig& r, int count) {
    BatchFolder f;
    std::filesystem::create_directory(r.dir.File("in"));
    for (int i = 0; i < count; ++i) {
        const int kind = i % 3;
        const std::string path = r.dir.File(engine::Format("in/doc%03d.qwd", i));
        // A refused file is plain text that holds its own number, so no two are alike.
        if (kind == 2) {
            WriteAll(path, "not a document " + std::to_string(i));
        } else {
            testsupport::DocBuilder b = kind == 0 ? SoundDoc() : DamagedDoc();
            // Each document gets its own number as text, so their copies differ too.
            b.body.Text("File " + std::to_string(i));
            EXPECT_TRUE(b.WriteFile(path));
        }
        f.paths.push_back(path);
        // The bytes just written, kept to prove later that a batch left the input alone.
        f.originals.push_back(ReadAll(path));
        f.kinds.push_back(kind);
    }
    return f;
}

// A batch choice with the three given options and every other field at its default.
BatchChoice Choice(bool list, bool repair, bool replace) {
    BatchChoice c;
    c.listCorruption = list;
    c.repairCorruption = repair;
    c.replace = replace;
    return c;
}

// Every input must still hold exactly its original bytes.
void ExpectOriginals(const BatchFolder& f) {
    for (size_t i = 0; i < f.paths.size(); ++i) EXPECT_EQ(ReadAll(f.paths[i]), f.originals[i]) << f.paths[i];
}

using testsupport::InodeOf;

std::vector<std::string> FolderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Sorted so the comparison does not depend on the order the directory iterator returns.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts visible top-level windows with that title, to tell the batch's own "Please Wait" from any
// other one.
int VisibleDialogs(const QString& title) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() && w->windowTitle() == title ? 1 : 0;
    return n;
}

std::vector<std::string> LastLines(const std::vector<std::string>& lines, size_t n) {
    return {lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end()};
}

// Two hundred inputs, listed and repaired into a subfolder: the inputs stay as they were, sound
// and damaged ones get copies and findings headings, refused ones get neither, and the window
// returns to no document.
TEST(Batch, TwoHundredDocumentsIntoGlimmet) {
    CommandRig r;
    r.Start();
    const BatchFolder f = MakeBatch(r, 200);
    r.fake().openMany = f.paths;
    // List and repair, not replace, so copies go into the "glimmet" subfolder beside the inputs.
    r.fake().batch = Choice(true, true, false);
    r.window->openAction->trigger();
    EXPECT_TRUE(r.Boxes().empty());
    ExpectOriginals(f);
    const std::vector<std::string> info = r.Info();
    for (size_t i = 0; i < f.paths.size(); ++i) {
        // Every third input is refused and must have no copy; the others must have one.
        const std::string copy = r.dir.File("in/glimmet/" + FileNameOf(f.paths[i]));
        EXPECT_EQ(Exists(copy), f.kinds[i] != 2) << copy;
        if (f.kinds[i] == 2) continue;
        const std::string heading = "File: " + f.paths[i] + "  ----- Date: ";
        // rfind with position 0 only matches at the start of a line, which makes this a prefix
        // test.
        EXPECT_TRUE(std::any_of(info.begin(), info.end(), [&](const std::string& l) { return l.rfind(heading, 0) == 0; }))
            << heading;
    }
    // After the batch, no document is loaded, the batch flag is off and the Repair page's job
    // members are restored.
    EXPECT_EQ(r.sheet().Document(), nullptr);
    EXPECT_FALSE(r.sheet().Batch());
    EXPECT_TRUE(r.repair().job.followDocument);
    EXPECT_FALSE(r.repair().job.outputReplacesInput);
    // No file with this name appears in the temporary folder or in the input folder.
    EXPECT_FALSE(Exists(r.dir.File("No File Opened!")));
    EXPECT_FALSE(Exists(r.dir.File("in/No File Opened!")));
}

TEST(Batch, ListOnlyMakesNoFolderAndEndsOnTheInformationPage) {
    CommandRig r;
    r.Start();
    const BatchFolder f = MakeBatch(r, 6);
    r.fake().openMany = f.paths;
    r.fake().batch = Choice(true, false, false);
    r.window->openAction->trigger();
    // Listing alone makes no subfolder and ends on the Information page.
    EXPECT_FALSE(Exists(r.dir.File("in/glimmet")));
    EXPECT_EQ(r.sheet().ActivePage(), kInfoPage);
    EXPECT_TRUE(r.Boxes().empty());
    ExpectOriginals(f);
}

// Cancelling at the fourth progress step stops the batch after four inputs; the rest are named as
// not processed.
TEST(Batch, CancelAfterNFilesLeavesNCopies) {
    CommandRig r;
    r.Start();
    const BatchFolder f = MakeBatch(r, 9);
    r.ctx.progress.cancelAfterSteps = 4;
    // Called directly, without the open and batch dialogs.
    r.window->commands().RunBatch(f.paths, Choice(false, true, false));
    int copies = 0;
    for (const std::string& p : f.paths) copies += Exists(r.dir.File("in/glimmet/" + FileNameOf(p))) ? 1 : 0;
    EXPECT_EQ(copies, 3);  // files 0, 1 and 3 of the first four (2 is refused)
    EXPECT_FALSE(Exists(r.dir.File("in/glimmet/doc004.qwd")));
    EXPECT_FALSE(r.sheet().Batch());
    std::vector<std::string> expected = {"User CANCELED batch processing!"};
    // Inputs 4 to 8 each get a "NOT processed" line after the cancel line.
    for (size_t i = 4; i < f.paths.size(); ++i) expected.push_back("File: " + f.paths[i] + "  ----- NOT processed");
    EXPECT_EQ(LastLines(r.Info(), expected.size()), expected);
}

// Replace mode writes no subfolder and no other file: each repaired input ends with a new inode
// from the rename, refused inputs keep theirs, and a document loaded earlier stays untouched.
TEST(Batch, ReplaceExistingFilesGoesThroughTheTemporaryFileAndTouchesNothingElse) {
    CommandRig r;
    const std::string earlier = r.Write("earlier.qwd", SoundDoc());
    const std::string earlierBytes = ReadAll(earlier);
    r.Start(earlier);
    const BatchFolder f = MakeBatch(r, 6);
    // The inodes before the batch; a file renamed over an input gets a new one.
    std::vector<ino_t> inodes;
    for (const std::string& p : f.paths) {
        struct stat st {};
        stat(p.c_str(), &st);
        inodes.push_back(st.st_ino);
    }
    r.window->commands().RunBatch(f.paths, Choice(false, true, true));
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(Exists(r.dir.File("in/glimmet")));
    EXPECT_EQ(ReadAll(earlier), earlierBytes);
    for (size_t i = 0; i < f.paths.size(); ++i) {
        struct stat st {};
        stat(f.paths[i].c_str(), &st);
        // A refused input is never replaced: same bytes, same inode.
        if (f.kinds[i] == 2) {
            EXPECT_EQ(ReadAll(f.paths[i]), f.originals[i]);
            EXPECT_EQ(st.st_ino, inodes[i]);
        } else {
            EXPECT_NE(st.st_ino, inodes[i]) << f.paths[i];  // renamed over
        }
    }
    size_t entries = 0;
    for (auto it = std::filesystem::directory_iterator(r.dir.File("in")); it != std::filesystem::directory_iterator();
         ++it)
        ++entries;
    EXPECT_EQ(entries, f.paths.size());  // no temporary file left, nothing else made
    EXPECT_FALSE(Exists(r.dir.File("No File Opened!")));
}

// A plain file where the subfolder must go stops the batch with one box, and that file and every
// input stay as they were.
TEST(Batch, APlainFileNamedGlimmetStopsTheRun) {
    CommandRig r;
    r.Start();
    const BatchFolder f = MakeBatch(r, 3);
    WriteAll(r.dir.File("in/glimmet"), "plain");
    r.window->commands().RunBatch(f.paths, Choice(true, true, false));
    // The only box names the path that could not become a folder.
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Cannot create DIRECTORY " + r.dir.File("in/glimmet") + "."});
    EXPECT_EQ(r.ctx.messages.boxes[0].caption, "Salvino");
    EXPECT_EQ(ReadAll(r.dir.File("in/glimmet")), "plain");
    ExpectOriginals(f);
    EXPECT_FALSE(r.sheet().Batch());
}

// Escape on a real progress dialog of a batch over three documents, while
// the second is worked on: its own "Please Wait" (pumped by the scans of
// the document) or the load's cross reference. The batch ends there: the
// first keeps its result, the second and third stay as they were and are
// named as not processed, and the window is as after a batch, so that the
// next batch runs them all.
TEST(Batch, ACancelWhileTheSecondIsWorkedOnEndsTheRunAndWritesNothingForIt) {
    const struct Case {
        const char* what;
        bool replace;
        const char* dialog;        // the one Escape is pressed on
        bool inRepair;             // while the second's repair runs, else while it loads
        const char* lastOfItsOwn;  // the second's last line before the batch's lines,
        bool inLog;                // in the Repair page's log, else in the findings
        bool copyCheck = false;    // in the repair's check of its copy
    } cases[] = {
        {"Please Wait, replacing, during the repair", true, "Please Wait", true, "Repair Canceled!", true},
        {"Please Wait, into the subdirectory, during the repair", false, "Please Wait", true, "Repair Canceled!", true},
        {"Please Wait, replacing, during the load", true, "Please Wait", false, "User CANCELED loading!", false},
        {"the load's cross reference, into the subdirectory", false, "Building Cross Reference", false,
         "User CANCELED loading!", false},
        {"the load's cross reference, replacing", true, "Building Cross Reference", false, "User CANCELED loading!",
         false},
        {"the copy's check, replacing", true, "Scanning for Errors:  Pass 2", true, "Repair Canceled!", true, true},
        {"the copy's check, into the subdirectory", false, "Scanning for Errors:  Pass 2", true, "Repair Canceled!",
         true, true},
    };
    // Each case gets a fresh rig and three large damaged documents, and Escape is pressed once, on
    // the named dialog, only while the second one is worked on in the named phase.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CommandRig r;
        r.Start();
        std::filesystem::create_directory(r.dir.File("in"));
        std::vector<std::string> paths, originals;
        std::vector<ino_t> inodes;
        for (const char* name : {"in/a.qwd", "in/b.qwd", "in/c.qwd"}) {
            testsupport::DocBuilder b = DamagedDoc();
            // Two thousand text runs lengthen each document.
            for (int i = 0; i < 2000; ++i) b.body.Text("Hello World " + std::to_string(i));
            paths.push_back(r.dir.File(name));
            ASSERT_TRUE(b.WriteFile(paths.back()));
            originals.push_back(ReadAll(paths.back()));
            inodes.push_back(InodeOf(paths.back()));
        }
        // Where the subfolder copy of input `i` would go.
        auto copy = [&](size_t i) { return r.dir.File("in/glimmet/" + FileNameOf(paths[i])); };
        r.fake().openMany = paths;
        // List and repair, into the subfolder or replacing, as the case says.
        r.fake().batch = Choice(true, true, k.replace);
        {
            // The predicate holds only while the second document is loaded, the repair's running
            // state matches the case, just one "Please Wait" is visible and, for the copy's check,
            // the loaded document is marked changed.
            const EscapeOnProgressDialog escape(r.window.get(), QString::fromLatin1(k.dialog), [&] {
                // The batch's own dialog is the only "Please Wait" up.
                // The copy is checked as a changed document, the original was
                // not.
                return engine::DocumentName() == paths[1] && r.repair().Running() == k.inRepair &&
                       VisibleDialogs(QStringLiteral("Please Wait")) == 1 &&
                       (!k.copyCheck || engine::Ctx().doc.changed);
            });
            r.window->openAction->trigger();
            // Exactly one Escape, so the predicate matched once and the batch ended there.
            ASSERT_EQ(escape.Pressed(), 1);
        }

        // The first document's result stays.
        if (k.replace) {
            // Replacing: a new inode and new bytes for the first input.
            EXPECT_NE(InodeOf(paths[0]), inodes[0]);
            EXPECT_NE(ReadAll(paths[0]), originals[0]);
        } else {
            // Into the subfolder: the first input keeps its bytes and its copy holds the repaired
            // bytes.
            EXPECT_EQ(ReadAll(paths[0]), originals[0]);
            EXPECT_NE(ReadAll(copy(0)), "");
            EXPECT_NE(ReadAll(copy(0)), originals[0]);
        }
        // The second and the third as they were, and nothing else written.
        for (size_t i : {1u, 2u}) {
            // The second and third inputs keep both their bytes and their inodes, so nothing was
            // renamed over them.
            EXPECT_EQ(ReadAll(paths[i]), originals[i]) << paths[i];
            EXPECT_EQ(InodeOf(paths[i]), inodes[i]) << paths[i];
        }
        // No temporary file is left; into the subfolder, it holds only the first input's copy.
        if (k.replace) {
            EXPECT_EQ(FolderListing(r.dir.File("in")), (std::vector<std::string>{"a.qwd", "b.qwd", "c.qwd"}));
        } else {
            EXPECT_EQ(FolderListing(r.dir.File("in")),
                      (std::vector<std::string>{"a.qwd", "b.qwd", "c.qwd", "glimmet"}));
            EXPECT_EQ(FolderListing(r.dir.File("in/glimmet")), std::vector<std::string>{"a.qwd"});
        }

        // The lines end on the batch's cancel and the documents it left,
        // in the findings and, where the batch repairs, in the log.
        const std::vector<std::string> batchLines = {"User CANCELED batch processing!",
                                                     "File: " + paths[1] + "  ----- NOT processed",
                                                     "File: " + paths[2] + "  ----- NOT processed"};
        const std::vector<std::string> info = r.Info(), log = r.Log();
        std::vector<std::string> expected = batchLines;
        // The second document's own last line comes just before the three batch lines.
        expected.insert(expected.begin(), k.lastOfItsOwn);
        EXPECT_EQ(LastLines(k.inLog ? log : info, 4), expected);
        // The other page ends with the batch lines alone.
        EXPECT_EQ(LastLines(k.inLog ? info : log, 3), batchLines);
        // The third input was never loaded, so no line starts with its heading in either page.
        const std::string third = "File: " + paths[2] + "  ----- Date: ";
        for (const auto* lines : {&info, &log})
            for (const std::string& l : *lines) EXPECT_NE(l.rfind(third, 0), 0u) << l;
        EXPECT_TRUE(r.Boxes().empty());

        // As after a batch: no document, the Repair page's members back.
        EXPECT_EQ(r.sheet().Document(), nullptr);
        // The window is as after a finished batch: no document, batch flag off, job members
        // restored, and the bare program title.
        EXPECT_FALSE(r.sheet().Batch());
        EXPECT_TRUE(r.repair().job.followDocument);
        EXPECT_FALSE(r.repair().job.outputReplacesInput);
        EXPECT_EQ(r.window->windowTitle(), QStringLiteral("Salvino"));

        // The next batch, not cancelled, processes all three; into the
        // subdirectory it asks before it replaces the first one's copy.
        r.window->openAction->trigger();
        if (k.replace) {
            EXPECT_TRUE(r.Boxes().empty());
        } else {
            // Into the subfolder, the first input's copy already exists, so the only box asks
            // before replacing it.
            EXPECT_EQ(r.Boxes(),
                      std::vector<std::string>{"File \"" + copy(0) + "\" exists.  Do you want to Replace it?"});
        }
        // Now the second and third are processed too: replaced in place, or given copies in the
        // subfolder.
        for (size_t i : {1u, 2u}) {
            if (k.replace) {
                EXPECT_NE(InodeOf(paths[i]), inodes[i]) << paths[i];
                EXPECT_NE(ReadAll(paths[i]), originals[i]) << paths[i];
            } else {
                EXPECT_EQ(ReadAll(paths[i]), originals[i]) << paths[i];
                EXPECT_NE(ReadAll(copy(i)), "") << copy(i);
            }
        }
        // The second run's findings hold no cancel line.
        for (const std::string& l : r.Info()) EXPECT_EQ(l.find("CANCELED"), std::string::npos) << l;
        EXPECT_FALSE(r.sheet().Batch());
    }
}

// A batch that only lists: Escape on its "Please Wait" while the second
// document is checked ends the check and the batch; the findings say so and
// name the two left, the log has nothing of it.
TEST(Batch, ACancelledListOnlyBatchNamesTheDocumentsLeftInTheFindings) {
    // A list-only batch cancelled on its "Please Wait" while the second input is checked: the
    // findings end with the load's cancel, the batch's cancel and the two inputs left, and the log
    // has no cancel line.
    CommandRig r;
    r.Start();
    // Two inputs, kinds 0 and 1; the third is added below as a long sound document.
    const BatchFolder f = MakeBatch(r, 2);  // a sound and a damaged document
    std::vector<std::string> paths = f.paths;
    testsupport::DocBuilder third = SoundDoc();
    for (int i = 0; i < 2000; ++i) third.body.Text("Hello World " + std::to_string(i));
    paths.push_back(r.dir.File("in/third.qwd"));
    ASSERT_TRUE(third.WriteFile(paths.back()));
    r.fake().openMany = paths;
    r.fake().batch = Choice(true, false, false);
    {
        // Escape only while the second input is the loaded document.
        const EscapeOnProgressDialog escape(r.window.get(), QStringLiteral("Please Wait"),
                                            [&] { return engine::DocumentName() == paths[1]; });
        r.window->openAction->trigger();
        ASSERT_EQ(escape.Pressed(), 1);
    }
    EXPECT_EQ(LastLines(r.Info(), 4),
              (std::vector<std::string>{"User CANCELED loading!", "User CANCELED batch processing!",
                                        "File: " + paths[1] + "  ----- NOT processed",
                                        "File: " + paths[2] + "  ----- NOT processed"}));
    // A list-only batch writes nothing of the cancel to the Repair page's log.
    for (const std::string& l : r.Log()) EXPECT_EQ(l.find("CANCELED"), std::string::npos) << l;
    // Listing alone makes no subfolder, even when cancelled.
    EXPECT_FALSE(Exists(r.dir.File("in/glimmet")));
    EXPECT_EQ(r.sheet().ActivePage(), kInfoPage);
    EXPECT_EQ(r.sheet().Document(), nullptr);
    EXPECT_TRUE(r.Boxes().empty());
}

// A Find leaves the Codes page showing and its list filling in steps from
// the event loop; the batch's checks run their progress dialogs meanwhile.
// No box, and each file's verdict once, after the check of that file.
TEST(Batch, AfterAFindEachFileRunsUnattendedWithItsVerdictOnce) {
    // After a Find leaves the Codes page filling in steps, a batch of two inputs runs with no box,
    // and each file and each copy gets one heading and one verdict.
    CommandRig r;
    // Every progress pump runs the event loop, so the Codes page's step-wise fill keeps running
    // during the batch's checks.
    r.ctx.progress.onPump = [] { QCoreApplication::processEvents(); };
    // Four thousand text runs, each followed by a function that names packet 1, make a long sound
    // document.
    auto longSound = [] {
        testsupport::DocBuilder b = SoundDoc();
        for (int i = 0; i < 4000; ++i)
            b.body.Text("Hello World " + std::to_string(i)).Var(testsupport::Func(0xD4, 0x06, {1}));
        return b;
    };
    r.Start(r.Write("first.qwd", longSound()));
    // The Find moves to the Codes page, where the list fills from the event loop.
    r.fake().search = SearchChoice{false, "World", false};
    r.window->findAction->trigger();
    ASSERT_EQ(r.sheet().ActivePage(), kCodesPage);

    std::filesystem::create_directory(r.dir.File("in"));
    std::vector<std::string> paths;
    for (const char* name : {"in/a.qwd", "in/b.qwd"}) {
        paths.push_back(r.dir.File(name));
        ASSERT_TRUE(longSound().WriteFile(paths.back()));
    }
    r.fake().openMany = paths;
    r.fake().batch = Choice(true, true, false);
    r.window->openAction->trigger();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{});

    // For each input: its own heading and verdict, then its copy's heading and verdict, each
    // exactly once.
    std::vector<std::string> expected;
    for (const char* name : {"a.qwd", "b.qwd"}) {
        for (const std::string& file : {r.dir.File(std::string("in/") + name), r.dir.File(std::string("in/glimmet/") + name)}) {
            expected.push_back("File: " + file);
            expected.push_back("No Corruption Found");
        }
    }
    std::vector<std::string> info = r.Info();
    // Each line is cut before the date so the expectation does not depend on file times.
    for (std::string& l : info) l = l.substr(0, l.find("  ----- Date: "));
    EXPECT_EQ(info, expected);
    // A sound file needs no packet fixes, so the log holds no "Fixed Packet" line.
    r.repair().model.Flush();
    for (const auto& l : r.repair().model.Lines())
        EXPECT_EQ(l.text.find("Fixed Packet"), std::string::npos) << l.text;  // nothing to fix in a sound file
}

// When one copy cannot be written, the batch goes on: every input keeps its bytes and the next
// input still gets its copy.
TEST(Batch, AFailedRepairLeavesItsOriginal) {
    CommandRig r;
    r.Start();
    const BatchFolder f = MakeBatch(r, 2);
    // The subfolder is made in advance so the folder placed below can block the first copy.
    std::filesystem::create_directory(r.dir.File("in/glimmet"));
    // A folder sitting at the first copy's path makes that copy unwritable.
    std::filesystem::create_directory(r.dir.File("in/glimmet/doc000.qwd"));  // the copy cannot be written
    // Repair only, into the subfolder.
    r.window->commands().RunBatch(f.paths, Choice(false, true, false));
    ExpectOriginals(f);
    // The second input's copy exists, so the failure did not end the batch.
    EXPECT_TRUE(Exists(r.dir.File("in/glimmet/doc001.qwd")));
}

}  // namespace

}  // namespace inspector::testing

