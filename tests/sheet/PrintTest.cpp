// Print jobs through the real QPrinter into PDF files, read back with
// poppler's tools: the page header, parts in order, page breaks, the job's
// name, and every way a job fails or is cancelled; and a list saved over a
// file that is there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTimer>
#include <filesystem>

#include "engine/EngineContext.h"
#include "engine/OutputSink.h"
#include "sheet/ListOutput.h"
#include "sheet/SheetProfile.h"
#include "sheet/TaggedList.h"
#include "tests/sheet/FakeDialogs.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/Recording.h"

namespace inspector::testing {
namespace {

std::string RunTool(const char* tool, const QStringList& args) {
    QProcess p;
    p.start(QString::fromLatin1(tool), args);
    // Returns empty output when the tool does not finish within 30 seconds or cannot start, so the
    // assertions fail instead of the test hanging.
    if (!p.waitForFinished(30000)) return {};
    return p.readAllStandardOutput().toStdString();
}

std::string PdfLayout(const std::string& pdf) {
    // -layout keeps the text's columns, and "-" writes the text to standard output.
    return RunTool("pdftotext", {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
}

// The lines of the text, trailing blanks cut.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    // With <=, text that ends in a newline also yields a final empty line.
    while (from <= text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
        while (!line.empty() && line.front() == '\f') line.erase(0, 1);
        out.push_back(line);
        from = to + 1;
    }
    return out;
}

std::string PdfTitle(const std::string& pdf) {
    for (const std::string& line : Lines(RunTool("pdfinfo", {QString::fromStdString(pdf)})))
        if (line.rfind("Title:", 0) == 0) return line.substr(line.find_first_not_of(' ', 6));
    return {};
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Each search restarts one past the last hit, so overlapping hits count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct PrintRig {
    testsupport::ScopedContext ctx;
    testsupport::ScopedTempDir dir;
    // A folder and a file name with blanks, so the header must show the path exactly as it is.
    std::string document = dir.File("my docs/report one.qwd");
    // The sink's file name is what the page header prints.
    PrintRig() { engine::Ctx().sink.fileName = document; }

    std::unique_ptr<QPrinter> PdfPrinter(const std::string& pdf) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(pdf));
        return p;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : ctx.messages.boxes) out.push_back(b.text);
        return out;
    }
};

std::function<void()> Part(const std::string& prefix, int n) {
    // Captured by value, so the part still works after Part returns; it prints n lines, "prefix 0"
    // to "prefix n-1".
    return [prefix, n] {
        for (int i = 0; i < n; ++i) engine::PrintLine(engine::SilentTarget(), prefix + " " + std::to_string(i));
    };
}

TEST(PrintToPrinter, HeaderPartsInOrderAndTheJobsName) {
    PrintRig r;
    const std::string pdf = r.dir.File("out.pdf");
    auto printer = r.PdfPrinter(pdf);
    // The third argument is the point size.
    EXPECT_EQ(PrintToPrinter(*printer, SalvinoSheetProfile(), 9, {Part("first part", 2), Part("second part", 2)}),
              PrintResult::Printed);
    // The sink is left with no printer once the job ends.
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);
    EXPECT_TRUE(r.Boxes().empty());
    const std::vector<std::string> lines = Lines(PdfLayout(pdf));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "---- File: " + r.document + "   Page: 1 ----");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 5),
              (std::vector<std::string>{"first part 0", "first part 1", "second part 0", "second part 1"}));
    // The PDF's title is the job's name, which comes from the profile.
    EXPECT_EQ(PdfTitle(pdf), "Glimmet");
}

TEST(PrintToPrinter, LongListingsRunOntoMorePagesEachWithItsHeader) {
    PrintRig r;
    const std::string pdf = r.dir.File("long.pdf");
    auto printer = r.PdfPrinter(pdf);
    // 400 rows at 10 points take more than one page.
    ASSERT_EQ(PrintToPrinter(*printer, SalvinoSheetProfile(), 10, {Part("row", 400)}), PrintResult::Printed);
    const std::string text = PdfLayout(pdf);
    const std::vector<std::string> lines = Lines(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "---- File: " + r.document + "   Page: 2 ----"), lines.end());
    // There are as many headers as "Page: " marks, so each page has exactly one header.
    EXPECT_EQ(Count(text, "---- File: "), static_cast<size_t>(Count(text, "Page: ")));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "row 0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "row 399"), lines.end());

    // Courier from 4 to 23 points; outside that the printer's own font.
    auto pages = [&](int pointSize) {
        const std::string f = r.dir.File("size" + std::to_string(pointSize) + ".pdf");
        auto p = r.PdfPrinter(f);
        EXPECT_EQ(PrintToPrinter(*p, SalvinoSheetProfile(), pointSize, {Part("row", 100)}), PrintResult::Printed);
        return Count(PdfLayout(f), "---- File: ");
    };
    // At 4 points, 100 rows fit on one page; at 23 points they need at least three.
    EXPECT_EQ(pages(4), 1u);
    EXPECT_GE(pages(23), 3u);
    // At 30 points, fewer pages than at 23 shows that the size was not used.
    EXPECT_LT(pages(30), pages(23));
}

TEST(PrintToPrinter, AJobThatCannotStartShowsTheBox) {
    PrintRig r;
    // A plain file named "plain", so no path beneath it can be created.
    ASSERT_TRUE(testsupport::WriteFileBytes(r.dir.File("plain"), testsupport::Bytes("x")));
    const std::string pdf = r.dir.File("plain/out.pdf");  // under a plain file: never writable
    auto printer = r.PdfPrinter(pdf);
    bool ran = false;
    // The job fails before any part runs.
    EXPECT_EQ(PrintToPrinter(*printer, SalvinoSheetProfile(), 9, {[&] { ran = true; }}), PrintResult::Failed);
    EXPECT_FALSE(ran);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Could not print to " + pdf + "."});
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);

    // The page buttons' Print says so too.
    FakeDialogs dialogs;
    dialogs.pdf = pdf;
    TaggedListModel list;
    list.Append("a line", 0);
    // Printing from a page's list, through the fakes to the same path, adds a second box with the
    // same text.
    PrintList(list, dialogs, SalvinoSheetProfile());
    EXPECT_EQ(r.Boxes().size(), 2u);
    EXPECT_EQ(r.Boxes().back(), "Could not print to " + pdf + ".");
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);
}

TEST(PrintToPrinter, AJobThatFailsShowsTheBox) {
    // Every write to this device fails: past the first buffers a new page
    // fails; a short job is caught when its file lacks the PDF's end.
    for (int rows : {1000, 3}) {
        PrintRig r;
        // On Linux every write to /dev/full fails with "no space".
        auto printer = r.PdfPrinter("/dev/full");
        EXPECT_EQ(PrintToPrinter(*printer, SalvinoSheetProfile(), 10, {Part("row", rows)}), PrintResult::Failed) << rows;
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Could not print to /dev/full."}) << rows;
        EXPECT_EQ(engine::Ctx().sink.printer, nullptr);
    }
    // Only tried where no printer is installed; a default QPrinter then has no output to go to.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer, and no file chosen: the job cannot start.
        PrintRig r;
        QPrinter printer(QPrinter::HighResolution);
        EXPECT_EQ(PrintToPrinter(printer, SalvinoSheetProfile(), 10, {Part("row", 3)}), PrintResult::Failed);
        EXPECT_EQ(r.Boxes().size(), 1u);
    }
}

TEST(PrintToPrinter, CancelAbortsTheJobWithoutABox) {
    PrintRig r;
    const std::string pdf = r.dir.File("cancelled.pdf");
    auto printer = r.PdfPrinter(pdf);
    int asked = 0, secondRan = 0;
    // Asked before the first part, then at each new page: no at the third question.
    const PrintResult result = PrintToPrinter(*printer, SalvinoSheetProfile(), 10,
                                              {Part("row", 1000), [&] { ++secondRan; }}, [&] { return ++asked < 3; });
    EXPECT_EQ(result, PrintResult::Cancelled);
    EXPECT_EQ(asked, 3);
    // Once the job is cancelled, the parts after it never run.
    EXPECT_EQ(secondRan, 0);
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(engine::Ctx().sink.printer, nullptr);
}

// An existing file chosen for the PDF keeps its bytes until a job is whole,
// and its permission bits after.
TEST(PrintToPrinter, AFileThereIsReplacedOnlyByAWholeJob) {
    PrintRig r;
    const std::string pdf = r.dir.File("there.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(pdf, testsupport::Bytes("the user's own")));
    ASSERT_EQ(chmod(pdf.c_str(), 0640), 0);
    auto printer = r.PdfPrinter(pdf);
    // Cancelled at the first question: the file keeps its old bytes and nothing else is left in
    // the folder.
    EXPECT_EQ(PrintToPrinter(*printer, SalvinoSheetProfile(), 10, {Part("row", 1000)}, [] { return false; }),
              PrintResult::Cancelled);
    EXPECT_EQ(testsupport::ReadFileBytes(pdf), testsupport::Bytes("the user's own"));
    EXPECT_EQ(r.dir.Entries(), std::vector<std::string>{"there.pdf"});
    EXPECT_EQ(printer->outputFileName().toStdString(), pdf);  // the printer still names the chosen file

    // The same printer then prints a whole job over the file.
    EXPECT_EQ(PrintToPrinter(*printer, SalvinoSheetProfile(), 10, {Part("row", 3)}), PrintResult::Printed);
    EXPECT_EQ(Lines(PdfLayout(pdf))[0], "---- File: " + r.document + "   Page: 1 ----");
    struct stat st {};
    ASSERT_EQ(stat(pdf.c_str(), &st), 0);
    // The replaced file keeps its 0640 permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(r.dir.Entries(), std::vector<std::string>{"there.pdf"});
    EXPECT_TRUE(r.Boxes().empty());
}

// "Save To Disk..." over a file that is there: the user's answer to the
// save dialog's question is the consent; the file is then replaced whole,
// never cut and rewritten, and one that cannot be kept as it was is left.
TEST(SaveListToFile, AFileThereIsReplacedWholeOrLeftAsItWas) {
    enum class Way { Plain, ThroughALink, SecondName, ReadOnly };
    struct Case {
        const char* what;
        Way way;
        bool saved;
    } cases[] = {
        {"a file of the user's", Way::Plain, true},
        {"a link to it: the file it leads to", Way::ThroughALink, true},
        {"a file with a second name", Way::SecondName, false},
        {"a file the user may not write", Way::ReadOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Root can write a 0444 file, so the read-only case is skipped for it.
        if (c.way == Way::ReadOnly && geteuid() == 0) continue;  // root writes any file
        PrintRig r;
        const std::string file = r.dir.File("list.txt");
        ASSERT_TRUE(testsupport::WriteFileBytes(file, testsupport::Bytes("old")));
        ASSERT_EQ(chmod(file.c_str(), c.way == Way::ReadOnly ? 0444 : 0640), 0);
        std::vector<std::string> entries{"list.txt"};
        std::string chosen = file;
        if (c.way == Way::ThroughALink) {
            chosen = r.dir.File("link.txt");
            // The link's target is relative, so it resolves inside the same folder.
            ASSERT_EQ(symlink("list.txt", chosen.c_str()), 0);
            entries.insert(entries.begin(), "link.txt");
        } else if (c.way == Way::SecondName) {
            // A hard link gives the file a second name; for this case the file is expected to stay
            // as it was.
            ASSERT_EQ(link(file.c_str(), r.dir.File("second.txt").c_str()), 0);
            entries.push_back("second.txt");
        }
        // Opened before the save, so the old file can be read after the save through this
        // descriptor.
        const int old = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(old, 0);
        FakeDialogs dialogs;
        dialogs.save = chosen;
        TaggedListModel list;
        list.Append("first", 0);
        list.Append("second", engine::kTagDamage);
        // Two lines, one of them tagged as damage; the saved text is expected to be the same two
        // lines, each ending in CRLF.
        SaveListToFile(list, dialogs);

        EXPECT_EQ(testsupport::ReadFileBytes(file),
                  testsupport::Bytes(c.saved ? "first\r\nsecond\r\n" : "old"));
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{
                                 c.saved ? "Finsihed writing to file " + chosen
                                         : "File: " + chosen + ", could not be written to.  Nothing written to disk."});
        // Whoever still reads the old file reads it whole.
        char buf[8] = {};
        // 3 bytes, "old": the old contents are still whole for whoever had them open.
        EXPECT_EQ(pread(old, buf, sizeof buf, 0), 3);
        close(old);
        struct stat st {}, via {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.way == Way::ReadOnly ? 0444u : 0640u);
        // lstat does not follow links, so this checks that the link itself is still there.
        ASSERT_EQ(lstat(chosen.c_str(), &via), 0);
        EXPECT_EQ(S_ISLNK(via.st_mode), c.way == Way::ThroughALink);
        // The same names as before: no temporary file is left behind.
        EXPECT_EQ(r.dir.Entries(), entries);
    }
}

TEST(QtSheetDialogs, ThePrintDialogOffersAPdfFile) {
    PrintRig r;
    QWidget owner;
    QtSheetDialogs dialogs(&owner);
    const std::string pdf = r.dir.File("chosen.pdf");
    bool offered = false;
    // A zero timer fires once the modal dialog's event loop runs; it picks the PDF entry by its
    // text and fills in the file field, finding both widgets by object name.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (printers && file) {
            const int pdfItem = printers->findText(QStringLiteral("Print to File (PDF)"));
            offered = pdfItem >= 0;
            if (offered) printers->setCurrentIndex(pdfItem);
            file->setText(QString::fromStdString(pdf));
        }
        // Accepted even when the widgets are not found, so the dialog closes and the check of
        // offered fails instead of the test hanging.
        d->accept();
    });
    QPrinter printer(QPrinter::HighResolution);
    // Accepting the dialog makes SetupPrinter return true, with the printer set to the chosen PDF
    // file.
    ASSERT_TRUE(dialogs.SetupPrinter(printer));
    EXPECT_TRUE(offered);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName().toStdString(), pdf);
    EXPECT_EQ(PrintToPrinter(printer, SalvinoSheetProfile(), 9, {Part("row", 3)}), PrintResult::Printed);
    EXPECT_EQ(Lines(PdfLayout(pdf))[0], "---- File: " + r.document + "   Page: 1 ----");
}

}  // namespace
}  // namespace inspector::testing
