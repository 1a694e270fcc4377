// Salvino's window offscreen as a person uses it: keys and the wheel on its
// lists, Cancel on a check's real progress dialog, a batch's findings saved
// and printed, a printout of every code, a read-only document, and a
// cross-reference followed to its code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <fstream>
#include <iterator>

#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/OutputSink.h"
#include "sheet/Hosts.h"
#include "sheet/RepairPage.h"
#include "tests/sheet/PageRig.h"
#include "tests/sheet/RealInput.h"

namespace inspector::testing {
namespace {

using testsupport::DocBuilder;

void Wheel(QAbstractItemView* list, int notches) {
    const QPoint at = list->viewport()->rect().center();
    QWheelEvent e(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &e);
    Settle();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text of a printed PDF; empty when it cannot be read.
std::string PdfText(const std::string& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    if (!text.waitForFinished(20000)) return std::string();
    return text.readAllStandardOutput().toStdString();
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Heading(const std::string& path) {
    return "File: " + path + "  ----- Date: " + engine::Ctx().doc.dateText;
}

// Long lists on every page: a hundred packets whose use counts no
// reference backs, hundreds of codes and a function of 2000 bytes.
DocBuilder LongListsDoc() {
    DocBuilder b = SoundDoc();
    for (int i = 0; i < 100; ++i) {
        testsupport::Packet p;
        p.type = 0x20;
        p.payload = {'F', 'o', 'n', 't'};
        p.useCount = 2;
        b.Add(p);
    }
    for (int i = 0; i < 300; ++i) b.body.Text("line " + std::to_string(i)).Code(0x0A);
    b.body.Var(testsupport::Func(0xD4, 0x1A, {}, std::vector<uint8_t>(2000, 0x41)));
    return b;
}

enum class Key { End, Home, PageDown, WheelDown, WheelUp };

const char* Name(Key k) {
    switch (k) {
    case Key::End: return "End";
    case Key::Home: return "Home";
    case Key::PageDown: return "Page Down";
    case Key::WheelDown: return "wheel down";
    case Key::WheelUp: return "wheel up";
    }
    return "";
}

// The row at the top of what the list shows.
int TopRow(QAbstractItemView* list) { return list->indexAt(QPoint(4, 1)).row(); }

// The row's lines are within what the list shows (a row may be wider).
bool InView(QAbstractItemView* list, const QModelIndex& i) {
    const QRect row = list->visualRect(i);
    return i.isValid() && row.top() >= 0 && row.bottom() <= list->viewport()->rect().bottom();
}

// End, Home and Page Down bring the row they choose into view; the wheel
// moves the rows shown and the thumb together, on every long list.
TEST(Scrolling, KeysAndTheWheelKeepRowsAndThumbInStep) {
    PageRig r;
    r.Start();
    r.Advanced();
    r.sheet().LoadDocument(r.Write("long.qwd", LongListsDoc()), false);
    Settle();
    struct Place {
        const char* name;
        int page;
        std::function<QAbstractItemView*()> list;
    };
    const std::vector<Place> places = {
        {"code list", kCodesPage, [&] { return r.codes().codeList; }},
        {"code detail", kCodesPage, [&] { return r.codes().detailList; }},
        {"packet list", kPrefixPage, [&] { return r.prefix().packetList; }},
        {"findings", kInfoPage, [&] { return r.window->infoPage()->list; }},
    };
    for (const Place& place : places) {
        for (Key key : {Key::End, Key::Home, Key::PageDown, Key::WheelDown, Key::WheelUp}) {
            SCOPED_TRACE(std::string(place.name) + ", " + Name(key));
            r.sheet().SetActivePage(place.page);
            Settle();
            if (place.page == kCodesPage) {
                r.codes().FinishFill();
                // The function of 2000 bytes, dumped in many rows.
                if (!r.codes().hexBox->isChecked()) QTest::mouseClick(r.codes().hexBox, Qt::LeftButton);
                const int last = static_cast<int>(r.codes().codes.Size()) - 1;
                QTest::mouseClick(r.codes().codeList->viewport(), Qt::LeftButton, {},
                                  RowCentre(r.codes().codeList, last));
                Settle();
            }
            QAbstractItemView* list = place.list();
            const int rows = list->model()->rowCount();
            ASSERT_GT(rows, 60);
            QScrollBar* bar = list->verticalScrollBar();
            // From a row in the middle, shown at the top.
            const QModelIndex middle = list->model()->index(rows / 2, 0);
            list->selectionModel()->setCurrentIndex(middle, QItemSelectionModel::ClearAndSelect);
            list->scrollTo(middle, QAbstractItemView::PositionAtTop);
            Settle();
            ASSERT_GT(bar->maximum(), 0);
            const int valueBefore = bar->value();
            const int topBefore = TopRow(list);
            list->setFocus();
            switch (key) {
            case Key::End: QTest::keyClick(list, Qt::Key_End); break;
            case Key::Home: QTest::keyClick(list, Qt::Key_Home); break;
            case Key::PageDown: QTest::keyClick(list, Qt::Key_PageDown); break;
            case Key::WheelDown: Wheel(list, 1); break;
            case Key::WheelUp: Wheel(list, -1); break;
            }
            Settle();
            switch (key) {
            case Key::End:
                EXPECT_EQ(list->currentIndex().row(), rows - 1);
                EXPECT_TRUE(InView(list, list->currentIndex()));
                EXPECT_EQ(bar->value(), bar->maximum());
                break;
            case Key::Home:
                EXPECT_EQ(list->currentIndex().row(), 0);
                EXPECT_TRUE(InView(list, list->currentIndex()));
                EXPECT_EQ(bar->value(), 0);
                break;
            case Key::PageDown:
                EXPECT_GT(list->currentIndex().row(), rows / 2);
                EXPECT_TRUE(InView(list, list->currentIndex()));
                break;
            case Key::WheelDown:
            case Key::WheelUp: {
                const int sign = key == Key::WheelDown ? 1 : -1;
                const int step = QApplication::wheelScrollLines() * bar->singleStep();
                EXPECT_EQ(bar->value() - valueBefore, sign * step);
                // The rows moved as far as the thumb did.
                EXPECT_EQ(TopRow(list) - topBefore, sign * QApplication::wheelScrollLines());
                break;
            }
            }
        }
    }
}

// A log that grows during a repair ends with its last line in view and its
// thumb at the end; so does the findings list when its page is shown.
TEST(Scrolling, AGrowingLogShowsItsLastLineAndItsThumbAtTheEnd) {
    PageRig r;
    const std::string path = r.Write("damaged.qwd", LongListsDoc());
    r.Start(path);
    r.window->tabs->setCurrentIndex(0);
    CRepairPage& repair = *r.window->repairPage();
    const std::string out = r.dir.File("fixed.qwd");
    repair.newFile->setText(QString::fromStdString(out));
    QTest::mouseClick(r.window->repairButton, Qt::LeftButton);
    Settle();
    ASSERT_GT(repair.model.Size(), 100u);
    QListView* log = repair.list;
    const QModelIndex last = repair.model.index(static_cast<int>(repair.model.Size()) - 1);
    EXPECT_TRUE(InView(log, last));
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());

    r.window->tabs->setCurrentIndex(1);
    Settle();
    CInfoPage& info = *r.window->infoPage();
    const QModelIndex lastFinding = info.model.index(static_cast<int>(info.model.Size()) - 1);
    EXPECT_TRUE(InView(info.list, lastFinding));
    EXPECT_EQ(info.list->verticalScrollBar()->value(), info.list->verticalScrollBar()->maximum());
}

// The check's own progress dialog, its Cancel pressed with the mouse while
// it walks the document.
class CancelPass2 {
public:
    CancelPass2() : host_(nullptr), saved_(engine::Ctx().hosts.progress) {
        engine::Ctx().hosts.progress = &host_;
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->windowTitle() != QStringLiteral("Scanning for Errors:  Pass 2")) continue;
                for (QPushButton* b : w->findChildren<QPushButton*>()) {
                    if (b->text() != QStringLiteral("Cancel")) continue;
                    QTest::mouseClick(b, Qt::LeftButton);
                    ++clicks;
                }
            }
        });
        timer_.start();
    }
    ~CancelPass2() { engine::Ctx().hosts.progress = saved_; }
    void Stop() { timer_.stop(); }
    int clicks = 0;

private:
    QtProgressHost host_;
    engine::ProgressHost* saved_;
    QTimer timer_;
};

// Cancel in the load's check gives no verdict: the Repair page's log says
// the load was cancelled, the Information page's list ends so and its
// totals stay empty; nothing checks again until the file is opened again.
TEST(CancelledCheck, IsNoVerdict) {
    PageRig r;
    r.Start();
    DocBuilder b = DamagedDoc();
    for (int i = 0; i < 60000; ++i) b.body.Text("abcdefg").Code(0x20);
    const std::string path = r.Write("big.qwd", b);
    CRepairPage& repair = *r.window->repairPage();
    CInfoPage& info = *r.window->infoPage();
    {
        CancelPass2 cancel;
        r.dialogs.commands.open = path;
        r.window->openAction->trigger();
        Settle();
        cancel.Stop();
        ASSERT_GE(cancel.clicks, 1);
        const std::vector<std::string> log = PageRig::Texts(repair.model);
        EXPECT_EQ(log, (std::vector<std::string>{Heading(path), "User CANCELED loading!"}));
        const std::vector<std::string> found = PageRig::Texts(info.model);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back(), "User CANCELED loading!");
        EXPECT_FALSE(Has(found, "No Corruption Found"));
        EXPECT_FALSE(Has(found, "Document CORRUPT"));
        EXPECT_TRUE(info.undoOnly->text().isEmpty());
        EXPECT_TRUE(info.stylesOnly->text().isEmpty());
        EXPECT_TRUE(info.deletable->text().isEmpty());
        EXPECT_FALSE(info.totalSize->text().isEmpty());

        // Pages shown, the advanced view and back: the check does not run
        // again by itself.
        QTest::mouseClick(r.window->tabs->tabBar(), Qt::LeftButton, {},
                          r.window->tabs->tabBar()->tabRect(1).center());
        QTest::mouseClick(r.window->advancedButton, Qt::LeftButton);
        Settle();
        r.sheet().SetActivePage(kPrefixPage);
        r.sheet().SetActivePage(kInfoPage);
        r.sheet().RefreshAllPages(kUpdateDocument);
        Settle();
        EXPECT_EQ(PageRig::Texts(info.model), found);
        EXPECT_EQ(PageRig::Texts(repair.model), log);
        EXPECT_EQ(r.ctx.progress.created, 0);  // the recording host was never asked
    }
    // Opened again, it is checked again.
    r.dialogs.commands.open = path;
    r.window->openAction->trigger();
    Settle();
    EXPECT_EQ(PageRig::Texts(repair.model), (std::vector<std::string>{Heading(path), "Document CORRUPT"}));
    EXPECT_TRUE(Has(PageRig::Texts(info.model), "Document CORRUPT"));
    EXPECT_FALSE(info.undoOnly->text().isEmpty());
}

// After a batch no document is open, and the findings of every file can
// still be saved and printed from the Information page.
TEST(Batch, TheFindingsOfEveryFileCanBeSavedAndPrinted) {
    PageRig r;
    r.Start();
    const std::string a = r.Write("a.qwd", DamagedDoc());
    const std::string b = r.Write("b.qwd", SoundDoc());
    r.dialogs.commands.openMany = {a, b};
    BatchChoice listOnly;
    r.dialogs.commands.batch = listOnly;
    r.window->openAction->trigger();
    Settle();
    ASSERT_EQ(r.sheet().Document(), nullptr);
    CInfoPage& info = *r.window->infoPage();
    EXPECT_TRUE(info.saveButton->isEnabled());
    EXPECT_TRUE(info.printButton->isEnabled());

    r.dialogs.save = r.dir.File("findings.txt");
    QTest::mouseClick(info.saveButton, Qt::LeftButton);
    const std::string saved = ReadAll(*r.dialogs.save);
    for (const std::string& path : {a, b})
        EXPECT_NE(saved.find("File: " + path + "  ----- Date: "), std::string::npos) << path;
    EXPECT_NE(saved.find("Document CORRUPT\r\n"), std::string::npos);
    EXPECT_NE(saved.find("No Corruption Found\r\n"), std::string::npos);

    r.dialogs.pdf = r.dir.File("findings.pdf");
    QTest::mouseClick(info.printButton, Qt::LeftButton);
    const std::string printed = PdfText(r.dialogs.pdf);
    for (const std::string& path : {a, b}) EXPECT_NE(printed.find("File: " + path), std::string::npos) << path;

    // A document opened and closed again: nothing left to save.
    r.sheet().LoadDocument(b, false);
    EXPECT_TRUE(info.saveButton->isEnabled());
    r.sheet().UnloadDocument();
    EXPECT_EQ(PageRig::Texts(info.model), std::vector<std::string>{"No File Open"});
    EXPECT_FALSE(info.saveButton->isEnabled());
    EXPECT_FALSE(info.printButton->isEnabled());
}

// A batch's repairs and an extraction from a file that would not open
// leave no document open but their lines in the Repair page's log: Print
// and Save take them, until a document's own lines take their place.
TEST(RepairLog, TheLinesOfABatchOrAnExtractionCanBeSavedAndPrinted) {
    const struct {
        const char* name;
        std::function<void(PageRig&)> run;
    } runs[] = {
        {"a batch that repairs",
         [](PageRig& r) {
             r.dialogs.commands.openMany = {r.Write("a.qwd", DamagedDoc()), r.Write("b.qwd", DamagedDoc())};
             BatchChoice repair;
             repair.repairCorruption = true;
             r.dialogs.commands.batch = repair;
             r.window->openAction->trigger();
         }},
        {"an extraction",
         [](PageRig& r) {
             const std::string note = r.dir.File("note");
             std::ofstream(note) << "Plain words of a note, not a document.";
             r.dialogs.commands.output = r.dir.File("note.txt");
             r.ctx.messages.script = {engine::MsgAnswer::Yes};
             r.dialogs.commands.open = note;
             r.window->openAction->trigger();
         }},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        PageRig r;
        r.Start();
        run.run(r);
        Settle();
        ASSERT_EQ(r.sheet().Document(), nullptr);
        ASSERT_EQ(r.sheet().ActivePage(), kRepairPage);
        CRepairPage& repair = *r.window->repairPage();
        const std::vector<std::string> log = PageRig::Texts(repair.model);
        ASSERT_GT(log.size(), 2u);
        EXPECT_TRUE(repair.saveButton->isEnabled());
        EXPECT_TRUE(repair.printButton->isEnabled());

        r.dialogs.save = r.dir.File("log.txt");
        QTest::mouseClick(repair.saveButton, Qt::LeftButton);
        std::string expected;
        for (const std::string& line : log) expected += line + "\r\n";
        EXPECT_EQ(ReadAll(*r.dialogs.save), expected);

        r.dialogs.pdf = r.dir.File("log.pdf");
        QTest::mouseClick(repair.printButton, Qt::LeftButton);
        const std::string printed = PdfText(r.dialogs.pdf);
        for (const std::string& line : log) {
            if (line.rfind("File: ", 0) == 0) {
                EXPECT_NE(printed.find(line.substr(0, line.find("  -----"))), std::string::npos) << line;
            }
        }

        // A document opened and closed again: the log is its own, and
        // nothing is left to keep.
        r.sheet().LoadDocument(r.Write("sound.qwd", SoundDoc()), false);
        EXPECT_TRUE(repair.saveButton->isEnabled());
        r.sheet().UnloadDocument();
        EXPECT_EQ(PageRig::Texts(repair.model), std::vector<std::string>{"No File Opened!"});
        EXPECT_FALSE(repair.saveButton->isEnabled());
        EXPECT_FALSE(repair.printButton->isEnabled());
    }
}

// Printing every code in detail draws a rule under each detail, from the
// left edge across eighty characters, just above the next line; a list of
// one line gets none.
TEST(Printing, ARuleAfterEachDetailOfEveryCode) {
    PageRig r;
    r.Start();
    r.Advanced();
    r.sheet().LoadDocument(r.Write("rows.qwd", DumpRowsDoc()), false);
    r.sheet().SetActivePage(kCodesPage);
    CCodesPage& c = r.codes();
    const size_t rows = c.codes.Size();
    ASSERT_GT(rows, 3u);
    r.ctx.StartPrinting(10, 100000);
    c.UpdatePage(kPrintEveryItem);
    const auto rules = r.ctx.printer->rules;
    const auto draws = r.ctx.printer->draws;
    r.ctx.StopPrinting();
    ASSERT_EQ(rules.size(), rows);
    for (const auto& rule : rules) {
        EXPECT_EQ(rule.x1, 0);
        EXPECT_EQ(rule.x2, 80 * 8);
        EXPECT_EQ(rule.y1, rule.y2);
    }
    // Each rule but the last lies two units above a line printed after it.
    for (size_t i = 0; i + 1 < rules.size(); ++i)
        EXPECT_TRUE(std::any_of(draws.begin(), draws.end(),
                                [&](const auto& d) { return d.page == rules[i].page && d.y == rules[i].y1 + 2; }))
            << i;

    // The Sub Document page with its one line "No Prefix document selected".
    r.sheet().SetActivePage(kSubDocPage);
    ASSERT_EQ(r.subDocument().codes.Size(), 1u);
    r.ctx.StartPrinting(10, 100000);
    r.subDocument().UpdatePage(kPrintEveryItem);
    EXPECT_TRUE(r.ctx.printer->rules.empty());
    r.ctx.StopPrinting();
}

// A profile whose documents open read-only.
const SheetProfile& ReadOnlyProfile() {
    static const SheetProfile profile = [] {
        SheetProfile p = SalvinoSheetProfile();
        p.openDocument = [](const std::string& path, engine::FileHeader* header, int* readOnly, int* verdict) {
            engine::DocFile* f = engine::OpenDocument(path, header, readOnly, verdict);
            *readOnly = 1;
            return f;
        };
        return p;
    }();
    return profile;
}

int Boxes(const testsupport::ScopedContext& ctx, const std::string& text) {
    return static_cast<int>(std::count_if(ctx.messages.boxes.begin(), ctx.messages.boxes.end(),
                                          [&](const auto& b) { return b.text == text; }));
}

// With the hex display on, a double-click on a read-only document's detail
// says "File is Read Only" before anything else: on the Prefix page on any
// line, on the Codes page on any line but the first.
TEST(RowEdit, AReadOnlyDocumentIsSaidSoFirst) {
    PageRig r;
    r.window = std::make_unique<SheetWindow>(ReadOnlyProfile(), &r.dialogs, &r.dialogs.commands);
    r.Start();
    r.Advanced();
    r.sheet().LoadDocument(r.Write("rows.qwd", DumpRowsDoc()), false);
    ASSERT_EQ(r.sheet().ReadOnly(), 1);
    r.sheet().SetActivePage(kPrefixPage);
    CPrefixPage& f = r.prefix();
    if (!f.hexBox->isChecked()) QTest::mouseClick(f.hexBox, Qt::LeftButton);
    QTest::mouseClick(f.packetList->viewport(), Qt::LeftButton, {}, RowCentre(f.packetList, 2));
    Settle();
    ASSERT_GT(f.details.Size(), 4u);
    int boxes = 0;
    for (int line : {0, 2, 3, 1, 4}) {
        SCOPED_TRACE(line);
        DoubleClickRow(f.detailList, line);
        EXPECT_EQ(Boxes(r.ctx, "File is Read Only"), ++boxes);
        EXPECT_EQ(r.sheet().ActivePage(), kPrefixPage);
    }

    r.sheet().SetActivePage(kCodesPage);
    CCodesPage& c = r.codes();
    QTest::mouseClick(c.codeList->viewport(), Qt::LeftButton, {}, RowCentre(c.codeList, 0));
    Settle();
    ASSERT_GE(c.details.Size(), 2u);
    DoubleClickRow(c.detailList, 0);
    EXPECT_EQ(Boxes(r.ctx, "File is Read Only"), boxes);
    DoubleClickRow(c.detailList, 1);
    EXPECT_EQ(Boxes(r.ctx, "File is Read Only"), boxes + 1);
    EXPECT_EQ(r.dialogs.edits, 0);
}

// After a row is edited and saved, the Information page shows the date the
// file has now, in "Last Modified Date" and in the heading of the check it
// runs again, as a fresh open shows it: a plain file's new modification
// time; a compound file's root storage's date, which the edit keeps.
TEST(RowEdit, TheInformationPageShowsTheFilesDateAfterTheEdit) {
    for (bool compound : {false, true}) {
        SCOPED_TRACE(compound ? "compound" : "plain");
        PageRig r;
        r.Start();
        const std::string path = r.dir.File("rows.qwd");
        constexpr time_t kLongAgo = 1600000000;
        if (compound) {
            testsupport::CompoundLayout layout;
            layout.main = DumpRowsDoc().Build();
            layout.rootTimes = testsupport::MakeTimes(kLongAgo);
            ASSERT_TRUE(testsupport::WriteCompound(path, layout));
        } else {
            r.Write("rows.qwd", DumpRowsDoc());
            const timespec times[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        CInfoPage& info = *r.window->infoPage();
        auto shown = [&] { return std::pair{info.date->text().toStdString(), PageRig::Texts(info.model).at(0)}; };
        r.sheet().LoadDocument(path, false);
        const auto opened = shown();
        ASSERT_FALSE(opened.first.empty());

        r.Advanced();
        r.sheet().SetActivePage(kCodesPage);
        CCodesPage& c = r.codes();
        if (!c.hexBox->isChecked()) QTest::mouseClick(c.hexBox, Qt::LeftButton);
        QTest::mouseClick(c.codeList->viewport(), Qt::LeftButton, {}, RowCentre(c.codeList, 0));
        Settle();
        r.dialogs.edit = [](const std::string& row) { return TypeInRowEditor(row, "47"); };
        const std::vector<uint8_t> before =
            compound ? testsupport::MainStreamBytes(path) : testsupport::ReadFileBytes(path);
        DoubleClickRow(c.detailList, 1);
        ASSERT_EQ(r.dialogs.edits, 1);
        EXPECT_TRUE(r.ctx.messages.boxes.empty());
        ASSERT_NE(compound ? testsupport::MainStreamBytes(path) : testsupport::ReadFileBytes(path), before);

        r.sheet().SetActivePage(kInfoPage);
        const auto edited = shown();
        r.sheet().LoadDocument(path, false);
        EXPECT_EQ(edited, shown());
        if (compound) {
            EXPECT_EQ(edited, opened);
        } else {
            EXPECT_NE(edited.first, opened.first);
        }
        EXPECT_EQ(edited.second, "File: " + path + "  ----- Date: " + edited.first);
    }
}

// A document-usage line leads to the Codes page's row of its own code;
// a place that starts no row leads to the first row, not the next one.
TEST(Navigation, ACrossReferenceLeadsToTheRowOfItsPlace) {
    PageRig r;
    r.Start();
    r.Advanced();
    r.sheet().LoadDocument(r.Write("rows.qwd", DumpRowsDoc()), false);
    r.sheet().SetActivePage(kPrefixPage);
    CPrefixPage& f = r.prefix();
    if (f.hexBox->isChecked()) QTest::mouseClick(f.hexBox, Qt::LeftButton);
    QTest::mouseClick(f.usesButton, Qt::LeftButton);
    // The font packet, used by a function of the body.
    QTest::mouseClick(f.packetList->viewport(), Qt::LeftButton, {}, RowCentre(f.packetList, 1));
    Settle();
    int use = -1;
    for (size_t d = 0; d < f.details.Size() && use < 0; ++d)
        if (f.details.Tag(d) & engine::kTagCrossRef) use = static_cast<int>(d);
    ASSERT_GE(use, 0);
    const int64_t place = f.details.FileOffset(static_cast<size_t>(use));
    ASSERT_GT(place, 0);
    DoubleClickRow(f.detailList, use);
    ASSERT_EQ(r.sheet().ActivePage(), kCodesPage);
    CCodesPage& c = r.codes();
    const int row = c.SelectedCodeRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(c.codes.FileOffset(static_cast<size_t>(row)), place);

    // One byte into that code: no row starts there.
    r.sheet().PushHistory(kPrefixPage, 0, engine::kTagCrossRef | static_cast<uint32_t>(place + 1), place + 1);
    EXPECT_EQ(c.SelectedCodeRow(), 0);
}

}  // namespace
}  // namespace inspector::testing
