// Salvino's window offscreen as a person uses it: Cancel on a check's real
// progress dialog, and a batch's findings saved and printed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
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
