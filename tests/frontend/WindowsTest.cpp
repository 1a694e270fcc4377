// The windows, offscreen, driven through their real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QFontMetrics>
#include <QTimer>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "frontend/MendoraApp.h"
#include "platform/desktop/TextFit.h"
#include "tests/frontend/Doubles.h"
#include "tests/support/Readable.h"
#include "tests/support/ScopedEnv.h"

namespace frontend::testing {
namespace {

// Holds one of each test double and an app wired to them. `app` is declared last, so it is built
// after the doubles its ports point at and destroyed before them.
struct AppRig {
  Log log;
  FakeDialogs dialogs;
  // messages, pump and automation are handed the shared `log`, which is declared above them so it
  // already exists when they are built.
  FakeMessages messages{&log};
  FakePump pump{&log};
  FakeClock clock;
  FakeTimes times;
  FakeAutomation automation{&log};
  FakeLauncher launcher;
  FakeOpener opener;
  std::unique_ptr<MendoraApp> app;
  // `realOpener`: the desktop's own opener, not the double.
  explicit AppRig(bool realOpener = false) {
    MediatorPorts o;
    o.dialogs = &dialogs;
    o.messages = &messages;
    o.pump = &pump;
    o.clock = &clock;
    o.fileTimes = &times;
    o.automation = &automation;
    o.launcher = &launcher;
    // A null opener port is the only way the `realOpener` choice reaches the app; every other port
    // is always a double.
    o.opener = realOpener ? nullptr : &opener;
    // "/opt/qw" is the folder the tests expect as the prefix of launched programs and guides, e.g.
    // "/opt/qw/salvino" and "/opt/qw/QuickStart.pdf".
    app = std::make_unique<MendoraApp>("/opt/qw", o);
    app->Start();
  }
  Form2& f2() { return app->form2(); }
  // Re-sorts before reading, so callers get the list's own descending order whatever order rows
  // were added in; reading the rows therefore also sorts the widget.
  std::vector<std::string> Rows() {
    f2().ListView1->sortItems(0, Qt::DescendingOrder);
    std::vector<std::string> rows;
    for (int i = 0; i < f2().ListView1->topLevelItemCount(); ++i)
      rows.push_back(f2().ListView1->topLevelItem(i)->text(0).toStdString());
    return rows;
  }
};

// Flattens a menu bar into each top title followed by its items indented by two spaces, so a whole
// menu layout compares as one list. It dereferences `menu()` on every top action, so each must
// have a menu.
QStringList MenuTexts(QMenuBar* bar) {
  QStringList out;
  for (QAction* top : bar->actions()) {
    out << top->text();
    for (QAction* a : top->menu()->actions()) out << QStringLiteral("  ") + a->text();
  }
  return out;
}

// Checks the state right after Start: both windows shown, the first troubleshooting choice picked,
// insert disabled, the grey indicator and the exact menu layout.
TEST(Form2, StartUpState) {
  AppRig r;
  Form2& f = r.f2();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Quillwright Mendora"));
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(r.app->form3().isVisible());
  EXPECT_EQ(r.app->form3().windowTitle(), QStringLiteral("Quick Start"));
  EXPECT_EQ(f.cboDocTroubleshooting->currentText(), QStringLiteral("Analyze and repair document"));
  QStringList ops;
  for (int i = 0; i < f.cboDocTroubleshooting->count(); ++i) ops << f.cboDocTroubleshooting->itemText(i);
  EXPECT_EQ(ops, (QStringList{"Analyze and repair document", "Refresh document header", "Block Copy Paste", "Edit Styles"}));
  EXPECT_FALSE(f.frmCheckForCorruption->isVisible());
  EXPECT_FALSE(f.Next->isVisible());
  EXPECT_FALSE(f.bttnXInsert->isEnabled());
  EXPECT_TRUE(f.chkGlimmet->isChecked());
  EXPECT_FALSE(f.chkQW->isChecked());
  EXPECT_EQ(f.lblRefreshHeader->text(), QStringLiteral("Document not selected"));
  EXPECT_EQ(f.indicatorColour(), kColourGrey);
  EXPECT_EQ(f.ListView1->headerItem()->text(0), QStringLiteral("File Name:"));
  EXPECT_EQ(MenuTexts(f.menuBar()),
            (QStringList{"&File", "  Open", "  Close", "  Exit", "Tools", "  Batch", "  Analyze Document",
                         "  Open Glimmet", "Help", "  Online Help", "  Quick Start Guide",
                         "  Document Corruption Guide", "  About"}));
  // "Next" at once: the inspector starts without a document.
  f.Command2->click();
  // One start recorded, salvino with an empty argument list, because no document has been chosen
  // yet.
  ASSERT_EQ(r.launcher.starts.size(), 1u);
  EXPECT_EQ(r.launcher.starts[0].program, "/opt/qw/salvino");
  EXPECT_TRUE(r.launcher.starts[0].args.empty());
}

// `activated` is emitted directly, as a pick from the drop-down does. Index 1 ("Refresh document
// header") shows the frame and index 2 ("Block Copy Paste") hides it, while `setEditText` alone
// leaves the frame as it was.
TEST(Form2, ComboPickShowsTheHeaderFrameTypingDoesNot) {
  AppRig r;
  Form2& f = r.f2();
  emit f.cboDocTroubleshooting->activated(1);
  EXPECT_TRUE(f.frmCheckForCorruption->isVisible());
  f.cboDocTroubleshooting->setEditText(QStringLiteral("Edit Styles"));
  EXPECT_TRUE(f.frmCheckForCorruption->isVisible());
  emit f.cboDocTroubleshooting->activated(2);
  EXPECT_FALSE(f.frmCheckForCorruption->isVisible());
  // Typed text in other letter case does nothing.
  f.cboDocTroubleshooting->setEditText(QStringLiteral("edit styles"));
  f.Command2->click();
  // With no exact match, "Next" leaves the log empty.
  EXPECT_TRUE(r.log.empty());
  f.cboDocTroubleshooting->setEditText(QStringLiteral("Edit Styles"));
  f.Command2->click();
  ASSERT_FALSE(r.log.empty());
  // The exact text runs Edit Styles, whose first logged step creates the automation object.
  EXPECT_EQ(r.log.front(), "create Quillwright.Quillscript");
}

TEST(Form2, BatchFillsTheSortedListAndClickSelects) {
  QTemporaryDir dir;
  // Three names end in .qwd in either letter case and x.txt does not, so three rows are expected.
  // Only a.qwd is later given today's date.
  for (const char* n : {"b.qwd", "a.qwd", "C.QWD", "x.txt"}) {
    QFile f(dir.filePath(QString::fromLatin1(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  AppRig r;
  const std::string d = dir.path().toStdString();
  r.times.dates[d + "/a.qwd"] = r.clock.today;
  r.dialogs.folder = d;
  // The source button takes its folder from the fake dialog's `folder`.
  r.app->form1().btnSource->click();
  EXPECT_EQ(r.app->form1().txtSrcFolder->text().toStdString(), d);
  ASSERT_EQ(r.app->form1().List1->count(), 3);
  EXPECT_EQ(r.app->form1().List1->item(0)->text(), QStringLiteral("a.qwd"));
  r.app->form1().show();
  // Pressing OK hides the batch window and fills Form2's list. The top row in descending order,
  // C.QWD, becomes the source file and enables insert.
  r.app->form1().Command1->click();
  EXPECT_FALSE(r.app->form1().isVisible());
  EXPECT_EQ(r.Rows(), (std::vector<std::string>{d + "/C.QWD", d + "/b.qwd", d + "/a.qwd"}));
  EXPECT_EQ(r.app->mediator().GetSourceFile(), d + "/C.QWD");
  EXPECT_TRUE(r.f2().bttnXInsert->isEnabled());

  // After the sort done by Rows(), index 2 is a.qwd.
  QTreeWidgetItem* a = r.f2().ListView1->topLevelItem(2);
  emit r.f2().ListView1->itemClicked(a, 0);
  EXPECT_EQ(r.app->mediator().GetSourceFile(), d + "/a.qwd");
  // a.qwd carries today's date in the fake file times, which gives the OK header text and the
  // green indicator.
  EXPECT_EQ(r.f2().lblRefreshHeader->text(), QStringLiteral("Document Header OK!"));
  EXPECT_EQ(r.f2().indicatorColour(), kColourGreen);

  // A double-click starts the inspector with that document as its only argument.
  emit r.f2().ListView1->itemDoubleClicked(a, 0);
  ASSERT_EQ(r.launcher.starts.size(), 1u);
  EXPECT_EQ(r.launcher.starts[0].args, std::vector<std::string>{d + "/a.qwd"});

  // File > Close empties the list but keeps the document and the indicator.
  r.f2().mnuClose->trigger();
  EXPECT_EQ(r.f2().ListView1->topLevelItemCount(), 0);
  EXPECT_FALSE(r.f2().bttnXInsert->isEnabled());
  EXPECT_EQ(r.app->mediator().GetSourceFile(), d + "/a.qwd");
  EXPECT_EQ(r.f2().lblRefreshHeader->text(), QStringLiteral("Document Header OK!"));
}

// Return on a listed document does what a double-click on it does: that
// document becomes the current one and the inspector starts on it.
TEST(Form2, ReturnOnARowIsItsDoubleClick) {
  AppRig r;
  // Each row's two arguments are the same path here.
  for (const char* p : {"/d/a.qwd", "/d/b.qwd"}) r.f2().AddRow(p, p);
  QTreeWidget* list = r.f2().ListView1;
  // Sorted descending, row 0 is b.qwd and row 1 is a.qwd.
  list->sortItems(0, Qt::DescendingOrder);
  list->setFocus();
  list->setCurrentItem(list->topLevelItem(1));
  // Return goes to the list only because it has focus and a current item.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(r.app->mediator().GetSourceFile(), "/d/a.qwd");
  ASSERT_EQ(r.launcher.starts.size(), 1u);
  EXPECT_EQ(r.launcher.starts[0].args, std::vector<std::string>{"/d/a.qwd"});
  // The same by the mouse.
  const QRect at = list->visualItemRect(list->topLevelItem(0));
  // A real click and then a double-click on row 0 (b.qwd), sent to the viewport where the list
  // takes mouse input.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
  EXPECT_EQ(r.app->mediator().GetSourceFile(), "/d/b.qwd");
  ASSERT_EQ(r.launcher.starts.size(), 2u);
  EXPECT_EQ(r.launcher.starts[1].args, std::vector<std::string>{"/d/b.qwd"});
}

// Worked order: c sorts above B, and B above a and A. a and A tie without case, so the tie goes by
// code point, and 'a' comes above 'A' in descending order.
TEST(Form2, ListSortsDescendingCaseInsensitiveTiesByCodePoint) {
  AppRig r;
  for (const char* p : {"/d/a.qwd", "/d/B.qwd", "/d/A.qwd", "/d/c.qwd"}) r.f2().AddRow(p, p);
  EXPECT_EQ(r.Rows(), (std::vector<std::string>{"/d/c.qwd", "/d/B.qwd", "/d/a.qwd", "/d/A.qwd"}));
  EXPECT_EQ(r.f2().FirstRowText(), std::string("/d/c.qwd"));
}

// Command1 opens QuickStart.pdf and leaves the window up; each of the other three buttons hides
// it.
TEST(Form3, ButtonsHideExceptViewGuide) {
  AppRig r;
  Form3& f = r.app->form3();
  f.Command1->click();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(r.opener.files, std::vector<std::string>{"/opt/qw/QuickStart.pdf"});
  // An empty optional from the open dialog stands for Cancel, so no document is listed.
  r.dialogs.open = std::nullopt;
  f.btnSingle->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(r.f2().bttnXInsert->isEnabled());  // Cancel in the Open dialog
  f.show();
  f.btnBatch->click();
  EXPECT_FALSE(f.isVisible());
  // Batch hides Quick Start and shows the batch chooser.
  EXPECT_TRUE(r.app->form1().isVisible());
  f.show();
  f.btnCancel->click();
  EXPECT_FALSE(f.isVisible());
}

TEST(HelpMenu, GuidesOnlineHelpAndAbout) {
  AppRig r;
  r.f2().mnuQuickStartGuide->trigger();
  r.f2().mnuDocumentCorruptionGuide->trigger();
  EXPECT_EQ(r.opener.files, (std::vector<std::string>{"/opt/qw/QuickStart.pdf", "/opt/qw/DocCorrupt.pdf"}));
  // With HTML set to fail in the fake opener, Online Help shows the "Browser Not Found" box.
  r.opener.html = false;
  r.f2().mnuOHelp->trigger();
  ASSERT_EQ(r.messages.boxes.size(), 1u);
  EXPECT_EQ(r.messages.boxes[0].caption, "Browser Not Found");
  // Open Glimmet launches a program with no arguments; only the argument list is checked here.
  r.f2().mnuGlimmet->trigger();
  ASSERT_EQ(r.launcher.starts.size(), 1u);
  EXPECT_TRUE(r.launcher.starts[0].args.empty());

  r.f2().mnuAbout->trigger();
  frmAbout* about = r.app->about();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About Quillwright, Mendora"));
  EXPECT_EQ(about->lblTitle->text(), QStringLiteral("Quillwright, Mendora"));
  EXPECT_EQ(about->lblVersion->text(), QStringLiteral("Version 1.0.35"));
  about->cmdOK->click();
  EXPECT_FALSE(about->isVisible());
  // After OK has hidden the About box, triggering About again shows it again.
  r.f2().mnuAbout->trigger();
  ASSERT_NE(r.app->about(), nullptr);
  EXPECT_TRUE(r.app->about()->isVisible());
}

using testsupport::ScopedEnv;

// Online Help and a click on the credit line, on a desktop that names no
// browser or one whose browser cannot be started: the two boxes, through
// the desktop's own opener.
TEST(Browser, OnlineHelpAndTheCreditLineSayWhenNoBrowserOpensThePage) {
  // An empty temporary folder is used as PATH so that only the scripts written here can be found,
  // and the browser-related variables are cleared.
  QTemporaryDir bin;
  const QByteArray path = bin.path().toUtf8();
  ScopedEnv pathEnv("PATH", path.constData()), browser("BROWSER", nullptr), desktop("XDG_CURRENT_DESKTOP", nullptr),
      defaultBrowser("DEFAULT_BROWSER", nullptr);
  const struct {
    const char* name;
    std::function<void(Form2&)> ask;
  } ways[] = {
      {"Help > Online Help", [](Form2& f) { f.mnuOHelp->trigger(); }},
      {"the credit line",
       [](Form2& f) {
         // On the link's first letters.
         QTest::mouseClick(f.Label1, Qt::LeftButton, {},
                           QPoint(f.Label1->contentsRect().left() + 4, f.Label1->height() / 2));
       }},
  };
  const struct {
    const char* desktop;
    const char* mime;  // the desktop's answer for HTML; none without
    const char* text;
    const char* caption;
  } desktops[] = {
      {"no browser named", nullptr, "Could not find associated Browser", "Browser Not Found"},
      {"a browser nothing starts", "#!/bin/sh\necho browser.desktop\n", "Web Page not Opened", "URL Failed"},
  };
  // The first case writes no xdg-mime, so the lookup finds nothing. The second writes an
  // executable xdg-mime that answers with an entry name which nothing then starts. The order
  // matters, because the file stays in place once it is written.
  for (const auto& d : desktops) {
    QFile mime(bin.filePath(QStringLiteral("xdg-mime")));
    if (d.mime) {
      ASSERT_TRUE(mime.open(QIODevice::WriteOnly));
      mime.write(d.mime);
      mime.close();
      mime.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(d.desktop) + ", " + way.name);
      // A fresh rig with the desktop's real opener for each case, so the box count starts at zero.
      AppRig r(true);
      // Handles pending events so the window is shown and laid out before the click position on
      // Label1 is worked out.
      QApplication::processEvents();
      way.ask(r.f2());
      ASSERT_EQ(r.messages.boxes.size(), 1u);
      EXPECT_EQ(r.messages.boxes[0].text, d.text);
      EXPECT_EQ(r.messages.boxes[0].caption, d.caption);
      EXPECT_EQ(r.messages.boxes[0].icon, MessageIcon::Exclamation);
    }
  }
}

// The guides on a desktop with nothing set to open them say so.
TEST(HelpMenu, AGuideNothingOpensSaysSo) {
  // Three requests: the Quick Start guide from the menu and from Form3's button, then the
  // corruption guide. So boxes 0 and 1 name QuickStart.pdf and box 2 names DocCorrupt.pdf.
  AppRig r;
  r.opener.fileOk = false;
  r.f2().mnuQuickStartGuide->trigger();
  r.app->form3().Command1->click();
  r.f2().mnuDocumentCorruptionGuide->trigger();
  ASSERT_EQ(r.messages.boxes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const char* guide = i < 2 ? "QuickStart.pdf" : "DocCorrupt.pdf";
    EXPECT_EQ(r.messages.boxes[i].text,
              std::string("Could not open /opt/qw/") + guide + ": no program is set to open this kind of file.");
    EXPECT_EQ(r.messages.boxes[i].caption, "Quillwright, Mendora");
    EXPECT_EQ(r.messages.boxes[i].icon, MessageIcon::Exclamation);
  }
}

// Mendora's windows with text are laid out to it in every font.
TEST(Layout, TheBatchChooserAndAboutAreReadableInEveryFont) {
  AppRig r;
  r.app->form3().hide();
  r.f2().mnuAbout->trigger();
  ASSERT_NE(r.app->about(), nullptr);
  // Each window is checked in every font, labelled by its own title.
  for (QWidget* w : std::initializer_list<QWidget*>{&r.app->form1(), &r.app->form3(), r.app->about()})
    readable::ExpectReadableInEveryFont(w, w->windowTitle().toStdString());
}

TEST(Guides, BuiltBesideThePrograms) {
  // MENDORA_BIN_DIR comes from the build. Each guide must start with the PDF header "%PDF-" and be
  // over 2000 bytes, so an empty or stub file fails.
  const QString bin = QStringLiteral(MENDORA_BIN_DIR);
  for (const char* name : {"QuickStart.pdf", "DocCorrupt.pdf"}) {
    QFile f(bin + QLatin1Char('/') + QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QByteArray head = f.read(5);
    EXPECT_EQ(head, QByteArray("%PDF-")) << name;
    EXPECT_GT(f.size(), 2000) << name;
  }
}

TEST(Form2, ExitPathsEndTheProgram) {
  AppRig r;
  int exits = 0;
  // Replacing onExit with a counter lets all three exit paths be counted without quitting the test
  // program.
  r.f2().onExit = [&] { ++exits; };
  r.f2().btnExit->click();
  r.f2().mnuExit->trigger();
  r.f2().close();
  EXPECT_EQ(exits, 3);
}

// ---- The real window, driven as a person does ----------------------------

QTemporaryDir* FolderOf(std::initializer_list<const char*> names) {
  // The caller owns the returned folder, which is removed when it is deleted. EXPECT is used
  // because gtest's ASSERT macros need a function returning void.
  auto* dir = new QTemporaryDir;
  for (const char* n : names) {
    QFile f(dir->filePath(QString::fromLatin1(n)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  }
  return dir;
}

// Tools > Batch: the dialog comes up modal; a folder typed into Source is
// used when it is there, and one that is not keeps the dialog and the text.
TEST(RealWindow, ToolsBatchTakesATypedFolder) {
  std::unique_ptr<QTemporaryDir> dir(FolderOf({"a.qwd", "b.qwd", "notes.txt"}));
  AppRig r;
  r.app->form3().hide();
  // A row listed beforehand shows whether a batch run replaced the list or left it alone.
  r.f2().AddRow("/kept.qwd", "/kept.qwd");
  r.f2().mnuBatch->trigger();
  Form1& batch = r.app->form1();
  ASSERT_TRUE(batch.isVisible());
  EXPECT_EQ(batch.windowModality(), Qt::ApplicationModal);

  // keyClicks types one character at a time into the field, as a person would.
  QTest::keyClicks(batch.txtSrcFolder, QStringLiteral("/no/such/folder"));
  QTest::mouseClick(batch.Command1, Qt::LeftButton);
  // A folder that does not exist gives one box and keeps both the dialog and the typed text.
  ASSERT_EQ(r.messages.boxes.size(), 1u);
  EXPECT_EQ(r.messages.boxes[0].text, "No source folder has been selected.");
  EXPECT_TRUE(batch.isVisible());
  EXPECT_EQ(batch.txtSrcFolder->text(), QStringLiteral("/no/such/folder"));
  EXPECT_EQ(r.Rows(), std::vector<std::string>{"/kept.qwd"});

  // Selecting all first makes the typed path replace the old text.
  batch.txtSrcFolder->selectAll();
  QTest::keyClicks(batch.txtSrcFolder, dir->path());
  QTest::mouseClick(batch.Command1, Qt::LeftButton);
  EXPECT_FALSE(batch.isVisible());
  const std::string d = dir->path().toStdString();
  // The kept row is gone: a successful batch replaces the list, and notes.txt is skipped.
  EXPECT_EQ(r.Rows(), (std::vector<std::string>{d + "/b.qwd", d + "/a.qwd"}));
  EXPECT_EQ(r.app->mediator().GetSourceFile(), d + "/b.qwd");
  // Still one box, so the successful run added no message.
  EXPECT_EQ(r.messages.boxes.size(), 1u);
}

TEST(RealWindow, TheBatchDialogsCancelChangesNothing) {
  std::unique_ptr<QTemporaryDir> dir(FolderOf({"a.qwd"}));
  AppRig r;
  r.app->form3().hide();
  r.f2().AddRow("/kept.qwd", "/kept.qwd");
  r.f2().mnuBatch->trigger();
  Form1& batch = r.app->form1();
  QTest::keyClicks(batch.txtSrcFolder, dir->path());
  // Command2 is Cancel.
  QTest::mouseClick(batch.Command2, Qt::LeftButton);
  EXPECT_FALSE(batch.isVisible());
  EXPECT_EQ(r.Rows(), std::vector<std::string>{"/kept.qwd"});
  EXPECT_TRUE(r.messages.boxes.empty());
  // Opened again, it keeps what was typed.
  r.f2().mnuBatch->trigger();
  EXPECT_EQ(batch.txtSrcFolder->text(), dir->path());
  QTest::mouseClick(batch.Command2, Qt::LeftButton);
}

// File > Open lists the document and judges its age; Tools > Analyze starts
// the inspector on it; the header refresh, picked from the list and run by
// "Next" or by its button, talks to Quillwright.
TEST(RealWindow, OpenAnalyzeAndRefresh) {
  AppRig r;
  r.app->form3().hide();
  // The open dialog returns this path, and today's date for it gives the OK header.
  r.dialogs.open = "/docs/report.qwd";
  r.times.dates["/docs/report.qwd"] = r.clock.today;
  r.f2().mnuOpen->trigger();
  EXPECT_EQ(r.Rows(), std::vector<std::string>{"/docs/report.qwd"});
  EXPECT_EQ(r.f2().lblRefreshHeader->text(), QStringLiteral("Document Header OK!"));
  EXPECT_EQ(r.f2().indicatorColour(), kColourGreen);

  // Analyze starts the inspector with the current document as its argument.
  r.f2().mnuAnalyze->trigger();
  ASSERT_EQ(r.launcher.starts.size(), 1u);
  EXPECT_EQ(r.launcher.starts[0].program, "/opt/qw/salvino");
  EXPECT_EQ(r.launcher.starts[0].args, std::vector<std::string>{"/docs/report.qwd"});

  QComboBox* combo = r.f2().cboDocTroubleshooting;
  combo->setFocus();
  // Down moves the choice from index 0 to index 1, and that also shows the header frame.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Refresh document header"));
  EXPECT_TRUE(r.f2().frmCheckForCorruption->isVisible());
  // While Quillwright is asked, the busy cursor; afterwards the usual one.
  Qt::CursorShape whileAsked = Qt::ArrowCursor;
  // The automation double calls this hook when it creates the object, while the refresh is under
  // way, so the cursor in force at that moment is captured.
  r.automation.onCreate = [&] {
    if (const QCursor* c = QApplication::overrideCursor()) whileAsked = c->shape();
  };
  QTest::mouseClick(r.f2().Command2, Qt::LeftButton);
  EXPECT_EQ(whileAsked, Qt::WaitCursor);
  // No override cursor is left once the refresh is done.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_FALSE(r.log.empty());
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "FileInsert s:/docs/report.qwd"), r.log.end());
  r.log.clear();
  // The header button runs the same refresh as "Next".
  r.f2().bttnXInsert->click();
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "FileInsert s:/docs/report.qwd"), r.log.end());
}

// Every way out ends the program's own loop, through the real quit.
TEST(RealWindow, ExitEndsTheProgram) {
  const struct {
    const char* name;
    std::function<void(Form2&)> leave;
  } ways[] = {
      {"Exit button", [](Form2& f) { QTest::mouseClick(f.btnExit, Qt::LeftButton); }},
      {"File > Exit", [](Form2& f) { f.mnuExit->trigger(); }},
      {"closing the window", [](Form2& f) { f.close(); }},
  };
  for (const auto& way : ways) {
    AppRig r;
    bool quitting = false;
    const QMetaObject::Connection c =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitting = true; });
    // Run once the event loop is running, because exec() below blocks until the loop ends.
    QTimer::singleShot(0, [&] { way.leave(r.f2()); });
    // A guard that ends the loop with 99 after ten seconds, so an exit path that never quits fails
    // the test rather than hanging it.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    // A normal quit makes exec() return 0.
    EXPECT_EQ(QApplication::exec(), 0) << way.name;
    EXPECT_TRUE(quitting) << way.name;
    // Disconnects so a later quit cannot call a lambda holding a reference to this pass's
    // destroyed `quitting`.
    QObject::disconnect(c);
  }
}

// Mendora's boxes are wide enough for their title as the window manager
// draws it, also over a text shorter than the title.
TEST(RealWindow, ABoxTitleIsWhole) {
  QWidget owner;
  // A parent widget for the boxes.
  QtMessages messages(&owner);
  const struct {
    const char* text;
    const char* caption;
    MessageIcon icon;
  } boxes[] = {
      {"Done.", kProjectTitle, MessageIcon::None},
      {"Could not find associated Browser", "Browser Not Found", MessageIcon::Exclamation},
      {"Web Page not Opened", "URL Failed", MessageIcon::Exclamation},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.caption);
    QString title;
    int width = 0;
    // Fires inside the box's own modal loop, started by Show. It reads the box, then presses
    // Return so Show returns.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      width = box->width();
      // TitleRoom must be wider than the title's width in the box's font.
      EXPECT_GT(desktop::TitleRoom(title), QFontMetrics(box->font()).horizontalAdvance(title));
      QTest::keyClick(box, Qt::Key_Return);
    });
    messages.Show(b.text, b.caption, b.icon);
    EXPECT_EQ(title.toStdString(), b.caption);
    // "Done." is far shorter than its caption, so this checks that the title, not the text, sets
    // the least width.
    EXPECT_GE(width, desktop::TitleRoom(title));
  }
}

// Mendora's own icon on each of its windows, the boxes it shows among them,
// and inside its About box.
TEST(Icon, EveryWindowAndTheAboutBoxShowMendorasOwn) {
  AppRig r;
  // A reference image at 32x32; each window icon is rendered at the same size and compared as an
  // image.
  const QImage own = MendoraIcon().pixmap(32, 32).toImage();
  ASSERT_FALSE(own.isNull());
  r.f2().mnuAbout->trigger();
  frmAbout* about = r.app->about();
  ASSERT_NE(about, nullptr);
  for (QWidget* w : std::initializer_list<QWidget*>{&r.f2(), &r.app->form1(), &r.app->form3(), about})
    EXPECT_EQ(w->windowIcon().pixmap(32, 32).toImage(), own) << w->windowTitle().toStdString();
  ASSERT_NE(about->picIcon, nullptr);
  EXPECT_TRUE(about->picIcon->isVisible());
  EXPECT_EQ(about->picIcon->pixmap().toImage(), own);

  QtMessages messages(&r.f2());
  QImage boxIcon;
  // Runs inside the modal loop of the box shown below, takes its icon and closes it with Return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    boxIcon = box->windowIcon().pixmap(32, 32).toImage();
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Show blocks until the timer above has pressed Return.
  messages.Show("Document appears to be blank!", kProjectTitle, MessageIcon::None);
  EXPECT_EQ(boxIcon, own);
}

TEST(ProgramLauncher, ArgumentsArriveWholeWithoutAShell) {
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("salvino"));
  const QString out = dir.filePath(QStringLiteral("args.txt"));
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes the argument count and then each argument on its own line to a .tmp file,
    // and only then renames it. The poll below therefore never reads a half-written file.
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(out).toUtf8());
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The path holds a space, a semicolon, command substitution and quotes. Passed through a shell
  // it would split into several arguments or run touch.
  const std::string doc = "/docs/my report; $(touch pwned) 'q'.qwd";
  desktop::QtProgramLauncher launcher;
  // StartDetached returns without waiting for the script, hence the poll below.
  ASSERT_TRUE(launcher.StartDetached(script.toStdString(), {doc}));
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(out) && t.elapsed() < 10000) QThread::msleep(20);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // "1" and then the path unchanged: exactly one argument, whole.
  EXPECT_EQ(f.readAll().toStdString(), "1\n" + doc + "\n");
  // Checked relative to the working directory, where an unquoted touch would have created the
  // file.
  EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST(Guard, AnEscapingErrorIsReported) {
  Log log;
  FakeMessages messages(&log);
  // Guard catches the thrown error and reports it in one box with the project caption.
  Guard(messages, [] { throw std::runtime_error("boom"); });
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].caption, "Quillwright, Mendora");
}

}  // namespace
}  // namespace frontend::testing

int main(int argc, char** argv) {
  // Test discovery runs this too, outside ctest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The QApplication must exist before any test builds a widget.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
