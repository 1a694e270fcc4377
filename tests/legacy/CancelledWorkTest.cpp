// What a Cancel leaves in either program's window: a print job is over at a
// Cancel in any dialog it raises, leaving the file chosen to print into as
// it was; a check cancelled inside a printout leaves the document's own
// check as the pages use it; and every code of a list a cancel cut short is
// printed as a fresh open lists it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <fstream>
#include <iterator>

#include "engine/EngineContext.h"
#include "legacy/engine/GlimmetProfile.h"
#include "legacy/sheet/CorruptionPage.h"
#include "legacy/sheet/GlimmetWindow.h"
#include "sheet/CodesPage.h"
#include "sheet/Pages.h"
#include "tests/legacy/Programs.h"
#include "tests/sheet/PageRig.h"
#include "tests/sheet/RealInput.h"
#include "tests/support/FileState.h"
#include "tests/support/Recording.h"
#include "tests/support/RepairDocs.h"

namespace legacy::testing {
namespace {

using inspector::CCodesPage;
using inspector::kCodesPage;
using inspector::kInfoPage;
using inspector::PrintChoice;
using inspector::testing::EscapeOnProgressDialog;
using inspector::testing::PageDialogs;
using inspector::testing::PageRig;
using inspector::testing::SettingsSandbox;
using inspector::testing::Settle;

// Either program's window with the pages of `roles` made (Salvino's
// advanced view shown), the Codes page in front.
struct Program : ProgramWindow {
    Program(bool g, std::initializer_list<int> roles) : ProgramWindow(g) {
        for (int role : roles) sheet().SetActivePage(role);
        sheet().SetActivePage(kCodesPage);
    }
    // The findings as the Information or the Corruption page lists them.
    std::vector<std::string> Findings() {
        if (auto* info = dynamic_cast<inspector::CInfoPage*>(window->page(kInfoPage)))
            return PageRig::Texts(info->model);
        return PageRig::Texts(static_cast<CCorruptionPage*>(window->page(kInfoPage))->model);
    }
    void Open(const std::string& path) {
        dialogs.commands.open = path;
        window->openAction->trigger();
        Settle();
    }
    void Print(const PrintChoice& c) {
        dialogs.commands.print = c;
        window->printAction->trigger();
        Settle();
    }
    std::string CodeListLast() {
        CCodesPage& c = codes();
        return c.codes.Held() == 0 ? std::string() : c.codes.Text(c.codes.Held() - 1);
    }
};

std::string PdfText(const std::string& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using testsupport::InodeOf;

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A file the person printed into before: it must stay as it is whenever a
// job does not end whole.
struct EarlierPrintout {
    std::string path;
    ino_t inode;
    explicit EarlierPrintout(const std::string& p) : path(p) {
        std::ofstream(path, std::ios::binary) << "an earlier printout";
        inode = InodeOf(path);
    }
    void ExpectKept() const {
        const std::string there = ReadAll(path);
        EXPECT_TRUE(there == "an earlier printout") << there.size() << " bytes there";
        EXPECT_EQ(InodeOf(path), inode);
    }
};

// A Cancel in a dialog that a part of the job raises (the check of the
// corruption summary, the listing of the code summary) is the person giving
// up the printout, as Cancel in the job's own "Please Wait" is: nothing is
// printed, the file chosen to print into stays as it was, nothing is left
// beside it, and the findings shown stay. Printed again, the part is whole.
TEST(Printing, ACancelInAnyDialogOfTheJobPrintsNothing) {
    struct Case {
        bool glimmet;
        const char* dialog;
        bool corruption;  // else the code summary
        const char* whole;
    } cases[] = {
        {false, "Please Wait", true, "Document CORRUPT"},
        {false, "Scanning For Errors: Pass 1", true, "Document CORRUPT"},
        {false, "Scanning for Errors:  Pass 2", true, "Document CORRUPT"},
        {false, "Building Cross Reference", true, "Document CORRUPT"},
        {false, "Building Document Code Summary", false, "Summary List of QW Codes/QWG Records"},
        {true, "Please Wait", true, "Document CORRUPT"},
        {true, "Scanning Prefix Packets", true, "Document CORRUPT"},
        {true, "Scanning for Errors:  Pass 2", true, "Document CORRUPT"},
        {true, "Scanning for Errors:  Pass 2", false, "Summary List of QW Codes/QWG Records"},
    };
    const testsupport::DocBuilder doc = testsupport::MakeRepairDocument(1, false, 40);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.glimmet ? "Glimmet, " : "Salvino, ") + k.dialog);
        Program p(k.glimmet, {kInfoPage});
        const std::string path = inspector::testing::WriteDoc(p.dir, "big.qwd", doc, false);
        p.Open(path);
        p.codes().FinishFill();
        const std::vector<std::string> findings = p.Findings();
        ASSERT_TRUE(std::find(findings.begin(), findings.end(), "Document CORRUPT") != findings.end());
        p.dialogs.pdf = p.dir.File("printout.pdf");
        const EarlierPrintout earlier(p.dialogs.pdf);
        PrintChoice c;
        c.corruption = k.corruption;
        c.codesSummary = !k.corruption;
        {
            const EscapeOnProgressDialog escape(p.window.get(), QString::fromLatin1(k.dialog));
            p.Print(c);
            ASSERT_EQ(escape.Pressed(), 1);
        }
        earlier.ExpectKept();
        EXPECT_EQ(p.dir.Entries(), (std::vector<std::string>{"big.qwd", "printout.pdf"}));
        EXPECT_EQ(engine::Ctx().sink.printer, nullptr);
        EXPECT_TRUE(p.window->isEnabled());
        EXPECT_EQ(p.Findings(), findings);

        p.Print(c);
        const std::string printed = PdfText(p.dialogs.pdf);
        EXPECT_TRUE(Has(printed, k.whole)) << printed.substr(0, 2000);
        EXPECT_FALSE(Has(printed, "User CANCELED loading!"));
    }
}

// The detail of a damaged place shows the bytes the document's check found
// damaged. A check cancelled inside a printout leaves that check as it was:
// the detail afterwards is the detail before.
TEST(Printing, ACheckCancelledInAPrintoutLeavesTheDocumentsOwn) {
    const testsupport::DocBuilder doc = testsupport::MakeRepairDocument(1, false, 40);
    for (const char* dialog :
         {"Scanning For Errors: Pass 1", "Scanning for Errors:  Pass 2", "Building Cross Reference"}) {
        SCOPED_TRACE(dialog);
        Program p(false, {kInfoPage});
        p.Open(inspector::testing::WriteDoc(p.dir, "big.qwd", doc, false));
        CCodesPage& codes = p.codes();
        codes.FinishFill();
        int damaged = -1;
        for (size_t row = 0; row < codes.codes.Held() && damaged < 0; ++row)
            if (codes.codes.Tag(row) & engine::kTagDamage) damaged = static_cast<int>(row);
        ASSERT_GT(damaged, 0);
        auto detailOf = [&](int row) {
            QTest::mouseClick(codes.codeList->viewport(), Qt::LeftButton, {},
                              inspector::testing::RowCentre(codes.codeList, row));
            Settle();
            EXPECT_EQ(codes.SelectedCodeRow(), row);
            return PageRig::Texts(codes.details);
        };
        const std::vector<std::string> before = detailOf(damaged);
        ASSERT_LT(before.size(), 100u);

        p.dialogs.pdf = p.dir.File("printout.pdf");
        PrintChoice c;
        c.corruption = true;
        {
            const EscapeOnProgressDialog escape(p.window.get(), QString::fromLatin1(dialog));
            p.Print(c);
            ASSERT_EQ(escape.Pressed(), 1);
        }
        detailOf(0);
        const std::vector<std::string> after = detailOf(damaged);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == before);
    }
}

// "All Codes in Detail" prints every code of the document, as the list of a
// fresh open holds them, also when a cancel cut the list short: the list is
// filled again first, with its dialog. A Cancel there prints nothing and
// leaves the list as the cancel left it.
TEST(Printing, EveryCodeOfAListACancelCutShort) {
    testsupport::DocBuilder doc = inspector::testing::SoundDoc();
    for (int i = 0; i < 2000; ++i) doc.body.Text("a long run of words on line " + std::to_string(i) + " ").Code(0x0A);
    doc.body.Text("ZEBRAWORD");
    for (bool glimmet : {false, true}) {
        SCOPED_TRACE(glimmet ? "Glimmet" : "Salvino");
        Program p(glimmet, {});
        const std::string path = inspector::testing::WriteDoc(p.dir, "long.qwd", doc, false);
        const QString fill =
            QString::fromLatin1(glimmet ? "Scanning for Errors:  Pass 2" : "Building Document Code Summary");
        auto openCutShort = [&] {
            const EscapeOnProgressDialog escape(p.window.get(), fill);
            p.Open(path);
            ASSERT_EQ(escape.Pressed(), 1);
            ASSERT_EQ(p.CodeListLast(), "User CANCELED loading!");
        };
        p.dialogs.pdf = p.dir.File("printout.pdf");
        PrintChoice c;
        c.codesAll = true;

        openCutShort();
        p.Print(c);
        const std::string printed = PdfText(p.dialogs.pdf);
        EXPECT_TRUE(Has(printed, "COMPLETE list of QW Codes/QWG Records"));
        EXPECT_TRUE(Has(printed, "ZEBRAWORD"));
        EXPECT_FALSE(Has(printed, "User CANCELED loading!"));
        EXPECT_NE(p.CodeListLast().find("ZEBRAWORD"), std::string::npos) << p.CodeListLast();

        openCutShort();
        const size_t shortRows = p.codes().codes.Held();
        const EarlierPrintout earlier(p.dialogs.pdf);
        {
            const EscapeOnProgressDialog escape(p.window.get(), fill);
            p.Print(c);
            EXPECT_EQ(escape.Pressed(), 1);
        }
        earlier.ExpectKept();
        EXPECT_EQ(p.dir.Entries(), (std::vector<std::string>{"long.qwd", "printout.pdf"}));
        EXPECT_EQ(p.CodeListLast(), "User CANCELED loading!");
        EXPECT_EQ(p.codes().codes.Held(), shortRows);
    }
}

}  // namespace
}  // namespace legacy::testing
