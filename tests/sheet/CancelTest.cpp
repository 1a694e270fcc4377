// Escape on the real progress dialogs of a repair, an extraction and a usage
// list, as a person gives up a wait: no file is written or replaced, nothing
// is loaded, no conclusion is drawn from the part that was done, and the
// next command gives what it gives after a fresh open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <optional>

#include "engine/EngineContext.h"
#include "sheet/Pages.h"
#include "sheet/PrefixPage.h"
#include "sheet/RepairPage.h"
#include "tests/sheet/PageRig.h"
#include "tests/sheet/RealInput.h"
#include "tests/support/FileState.h"
#include "tests/support/RepairDocs.h"

namespace inspector::testing {
namespace {

using testsupport::FileState;

bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The lines after the heading, which names the file and its date.
std::vector<std::string> Findings(std::vector<std::string> lines) {
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

const char kFinished[] = "Finished Extracting text.  New file will not be opened in GLIMMET.";

enum class Output { NewFile, Existing, Document };

struct RepairRig : PageRig {
    std::string doc;
    explicit RepairRig(const testsupport::DocBuilder& b) {
        doc = Write("doc.qwd", b);
        Start(doc);
    }
    CRepairPage& repair() { return *window->repairPage(); }
    CInfoPage& info() { return *window->infoPage(); }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : ctx.messages.boxes) out.push_back(b.text);
        return out;
    }
    // The Repair button with every option, into `output`.
    void PressRepair(const std::string& output) {
        for (QCheckBox* box : {repair().repairCorruption, repair().removeUndo, repair().removeStyles})
            if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton);
        repair().SetNewFileName(output);
        QTest::mouseClick(window->repairButton, Qt::LeftButton);
        Settle();
    }
};

// What a repair without Cancel writes and what the window then shows.
struct Repaired {
    std::vector<uint8_t> bytes;
    std::vector<std::string> findings;
    std::string title;
};

Repaired RepairOnce(RepairRig& r, const std::string& output) {
    r.PressRepair(output);
    return {testsupport::ReadFileBytes(output), Findings(PageRig::Texts(r.info().model)),
            r.window->windowTitle().toStdString()};
}

// Escape in any dialog of the repair: the check of the document, the count
// fix before the layout, the check of the copy, the fix after it. The log
// ends "Repair Canceled!", no output is written or replaced (the document
// itself neither, after Yes to replacing it), nothing is loaded, and the
// Information page keeps the document's own findings: the copy's check
// wrote none there, and none of it is the document's. Then Repair again
// writes and shows what it does after a fresh open.
TEST(CancelledRepair, WritesNothingLoadsNothingAndTheNextRepairIsAsFresh) {
    const testsupport::DocBuilder b = testsupport::EveryDialogDocument();
    const std::optional<Repaired> fresh = [&] {
        RepairRig r(b);
        return std::optional<Repaired>(RepairOnce(r, r.dir.File("out.qwd")));
    }();
    ASSERT_FALSE(fresh->bytes.empty());
    const struct Row {
        const char* title;
        int nth;
    } rows[] = {
        {"Scanning Prefix Packets", 1},                // the copy's index, read again
        {"Scanning For Errors: Pass 1", 2},            // the copy's
        {"Building Cross Reference", 2},               // the copy's
        {"Fixing prefix packet counts and flags", 2},  // the copy's
        {"Fixing prefix packet counts and flags", 1},  // before the layout
        {"Scanning for Errors:  Pass 2", 1},           // the document's
    };
    for (const Row& row : rows) {
        for (Output output : {Output::NewFile, Output::Existing, Output::Document}) {
            SCOPED_TRACE(std::string(row.title) + " #" + std::to_string(row.nth) + ", output " +
                         std::to_string(static_cast<int>(output)));
            RepairRig r(b);
            const std::string out = output == Output::Document ? r.doc : r.dir.File("out.qwd");
            if (output == Output::Existing) {
                ASSERT_TRUE(testsupport::WriteFileBytes(out, testsupport::Bytes("old")));
            }
            const FileState document = FileState::Of(r.doc), existing = FileState::Of(out);
            const std::vector<std::string> folder = r.dir.Entries();
            const std::vector<std::string> findings = PageRig::Texts(r.info().model);
            const QString title = r.window->windowTitle();
            ASSERT_TRUE(Has(findings, "Document CORRUPT"));
            r.ctx.messages.boxes.clear();
            {
                const EscapeOnProgressDialog escape(r.window.get(), QString::fromLatin1(row.title), row.nth);
                r.PressRepair(out);
                ASSERT_EQ(escape.Pressed(), 1);
            }
            const std::vector<std::string> log = PageRig::Texts(r.repair().model);
            EXPECT_EQ(log.back(), "Repair Canceled!");
            EXPECT_TRUE(r.repair().job.cancelled);
            EXPECT_EQ(FileState::Of(r.doc), document);
            EXPECT_EQ(FileState::Of(out), output == Output::Document ? document : existing);
            EXPECT_EQ(r.dir.Entries(), folder);
            EXPECT_EQ(engine::DocumentName(), r.doc);
            EXPECT_EQ(r.window->windowTitle(), title);
            EXPECT_EQ(PageRig::Texts(r.info().model), findings);
            // Yes to replacing the file is the only box.
            EXPECT_EQ(r.Boxes().size(), output == Output::NewFile ? 0u : 1u);

            const Repaired again = RepairOnce(r, out);
            EXPECT_EQ(again.bytes, fresh->bytes);
            EXPECT_EQ(again.findings, fresh->findings);
            EXPECT_FALSE(Has(again.findings, "CANCELED"));
        }
    }
}

// Escape in the check of a scrambled copy: no copy is written or loaded,
// the document stays open, and the next scramble writes what a scramble
// after a fresh open writes.
TEST(CancelledScramble, WritesNothingAndLoadsNothing) {
    const testsupport::DocBuilder b = testsupport::EveryDialogDocument();
    auto scramble = [](RepairRig& r, const std::string& out) {
        r.dialogs.commands.output = out;
        r.window->scrambleAction->trigger();
        Settle();
    };
    std::vector<uint8_t> fresh;
    {
        RepairRig r(b);
        scramble(r, r.dir.File("doc.XXX"));
        fresh = testsupport::ReadFileBytes(r.dir.File("doc.XXX"));
    }
    ASSERT_FALSE(fresh.empty());
    for (const char* title : {"Scanning Prefix Packets", "Building Cross Reference"}) {
        SCOPED_TRACE(title);
        RepairRig r(b);
        const std::string out = r.dir.File("doc.XXX");
        const FileState document = FileState::Of(r.doc);
        const std::vector<std::string> folder = r.dir.Entries();
        {
            // The copy's cross reference is the run's second.
            const EscapeOnProgressDialog escape(r.window.get(), QString::fromLatin1(title),
                                                std::string(title) == "Building Cross Reference" ? 2 : 1);
            scramble(r, out);
            ASSERT_EQ(escape.Pressed(), 1);
        }
        EXPECT_FALSE(FileState::Of(out).exists);
        EXPECT_EQ(FileState::Of(r.doc), document);
        EXPECT_EQ(r.dir.Entries(), folder);
        EXPECT_EQ(engine::DocumentName(), r.doc);
        EXPECT_EQ(PageRig::Texts(r.repair().model).back(), "Repair Canceled!");
        EXPECT_FALSE(r.repair().job.scramble);

        scramble(r, out);
        EXPECT_EQ(testsupport::ReadFileBytes(out), fresh);
    }
}

// Escape in the extraction's "Please Wait": no text file (an existing one
// the user agreed to replace stays as it was), no "Finished" box, the log
// says the walk was cancelled; the next extraction writes the whole text.
TEST(CancelledExtraction, WritesNoTextAndSaysNotFinished) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        RepairRig r(testsupport::UsedAtTheEndDocument());
        const std::string text = r.dir.File("doc.txt");
        if (existing) {
            ASSERT_TRUE(testsupport::WriteFileBytes(text, testsupport::Bytes("old")));
        }
        const FileState before = FileState::Of(text), document = FileState::Of(r.doc);
        const std::vector<std::string> folder = r.dir.Entries();
        r.dialogs.commands.output = text;
        {
            const EscapeOnProgressDialog escape(r.window.get(), QStringLiteral("Please Wait"));
            r.window->extractAction->trigger();
            Settle();
            ASSERT_EQ(escape.Pressed(), 1);
        }
        EXPECT_EQ(FileState::Of(text), before);
        EXPECT_EQ(FileState::Of(r.doc), document);
        EXPECT_EQ(r.dir.Entries(), folder);
        EXPECT_FALSE(Has(r.Boxes(), kFinished));
        const std::vector<std::string> log = PageRig::Texts(r.repair().model);
        EXPECT_EQ(log.back(), "User CANCELED loading!");
        EXPECT_FALSE(Has(log, "Repair Canceled!"));
        EXPECT_EQ(engine::DocumentName(), r.doc);

        r.ctx.messages.boxes.clear();
        r.window->extractAction->trigger();
        Settle();
        EXPECT_EQ(r.Boxes().back(), kFinished);
        // 201000 letters, a line of at most 102 each.
        EXPECT_EQ(testsupport::ReadFileBytes(text).size(), 204942u);
    }
}

// Escape in the usage list's walk of the body: the list ends with the
// cancel line and does not say the packet is unused in the body; the next
// list finds both uses.
TEST(CancelledUsageList, SaysNothingOfTheUsesItDidNotReach) {
    RepairRig r(testsupport::UsedAtTheEndDocument());
    r.Advanced();
    r.sheet().SetActivePage(kPrefixPage);
    Settle();
    CPrefixPage& p = r.prefix();
    QTest::mouseClick(p.usesButton, Qt::LeftButton);
    Settle();
    ASSERT_GE(p.packets.Size(), 3u);
    auto click = [&](int row) {
        QTest::mouseClick(p.packetList->viewport(), Qt::LeftButton, {}, RowCentre(p.packetList, row));
        Settle();
    };
    {
        const EscapeOnProgressDialog escape(r.window.get(), QStringLiteral("Scanning Document for Prefix Usage"));
        click(2);
        ASSERT_EQ(escape.Pressed(), 1);
    }
    ASSERT_EQ(p.SelectedPacketRow(), 2);
    const std::vector<std::string> cancelled = PageRig::Texts(p.details);
    ASSERT_FALSE(cancelled.empty());
    EXPECT_EQ(cancelled.back(), "User CANCELED loading!");
    EXPECT_FALSE(Has(cancelled, "is NOT referenced the main document body"));
    EXPECT_FALSE(Has(cancelled, "Font Face Change"));

    click(1);
    click(2);
    const std::vector<std::string> listed = PageRig::Texts(p.details);
    EXPECT_TRUE(Has(listed, " 1) Font Face Change"));
    EXPECT_TRUE(Has(listed, " 2) Font Face Change"));
    EXPECT_FALSE(Has(listed, "is NOT referenced the main document body"));
    EXPECT_FALSE(Has(listed, "CANCELED"));
}

}  // namespace
}  // namespace inspector::testing
