// Salvino's window offscreen as a person uses it: keys and the wheel on its
// lists, Cancel on a check's real progress dialog, and a batch's findings
// saved and printed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <fstream>
#include <iterator>

#include "engine/EngineContext.h"
#include "sheet/Hosts.h"
#include "sheet/RepairPage.h"
#include "tests/sheet/PageRig.h"

namespace inspector::testing {
namespace {

using testsupport::DocBuilder;

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QPoint RowCentre(QAbstractItemView* list, int row) {
    const QModelIndex i = list->model()->index(row, 0);
    list->scrollTo(i);
    Settle();
    return list->visualRect(i).center();
}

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
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(r.dialogs.pdf), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const std::string printed = text.readAllStandardOutput().toStdString();
    for (const std::string& path : {a, b}) EXPECT_NE(printed.find("File: " + path), std::string::npos) << path;

    // A document opened and closed again: nothing left to save.
    r.sheet().LoadDocument(b, false);
    EXPECT_TRUE(info.saveButton->isEnabled());
    r.sheet().UnloadDocument();
    EXPECT_EQ(PageRig::Texts(info.model), std::vector<std::string>{"No File Open"});
    EXPECT_FALSE(info.saveButton->isEnabled());
    EXPECT_FALSE(info.printButton->isEnabled());
}

}  // namespace
}  // namespace inspector::testing
