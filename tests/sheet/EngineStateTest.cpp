// Every command leaves the engine as it found it: after Find, Scramble,
// Extract, a detail, a print or a row edit, the next check and repair find
// what they find after a fresh open, also while the Codes page's list still
// fills in steps from the event loop of the check's progress dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "sheet/CodesPage.h"
#include "sheet/HexRowEdit.h"
#include "sheet/Pages.h"
#include "sheet/PrefixPage.h"
#include "sheet/RepairPage.h"
#include "tests/sheet/PageRig.h"
#include "tests/sheet/RealInput.h"

namespace inspector::testing {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Several windows of body, so that a code list fills in steps: uses of a
// packet in the body, in an undo area and in a text block, and one damaged
// byte, so that the check books references and ranges and the repair has
// something to cut and to count.
testsupport::DocBuilder BusyDoc() {
    testsupport::DocBuilder b;
    const uint16_t id = b.Add(testsupport::FontPacket("Arial"));
    testsupport::Packet blocks;
    blocks.type = 0x01;
    testsupport::Body block;
    block.Text("Block text").Var(testsupport::Func(0xD4, 0x06, {id}));
    blocks.blocks = {block};
    b.Add(blocks);
    for (int i = 0; i < 4000; ++i)
        b.body.Text("Hello World " + std::to_string(i)).Var(testsupport::Func(0xD4, 0x06, {id}));
    b.body.UndoStart().Text("Gone").Var(testsupport::Func(0xD4, 0x06, {id})).UndoEnd();
    b.body.Raw({0xFF}).Text("Tail");
    return b;
}

// Paths differ between rigs only by their folder.
std::vector<std::string> Normalised(std::vector<std::string> lines, const std::string& folder) {
    for (std::string& l : lines) {
        for (size_t at; (at = l.find(folder)) != std::string::npos;) l.replace(at, folder.size(), "DIR");
        // The date of the repaired copy is the minute it was written.
        const size_t date = l.find("  ----- Date: ");
        if (date != std::string::npos) l.resize(date);
    }
    return lines;
}

struct StateRig : PageRig {
    std::string doc;
    StateRig() {
        // Progress dialogs serve the event loop, as the window's do: a fill
        // left pending steps on inside the check.
        ctx.progress.onPump = [] { QCoreApplication::processEvents(); };
        doc = Write("busy.qwd", BusyDoc());
        Start(doc);
        Advanced();
    }
    CRepairPage& repair() { return *window->repairPage(); }
    // The Codes page shown and refilling: its list is one window long yet.
    void PendingFill() {
        sheet().SetActivePage(kCodesPage);
        sheet().RefreshPage(kCodesPage, kUpdateDocument);
    }
    // The Repair button into "copy.qwd"; what the run and the reload said.
    struct Outcome {
        std::string copy;
        std::vector<std::string> log, findings, boxes;
    };
    Outcome Repair() {
        // A command may have loaded its output (Scramble does): the check
        // that follows is of the document.
        if (engine::Ctx().sink.fileName != doc) sheet().LoadDocument(doc, false);
        PendingFill();
        const std::string copy = dir.File("copy.qwd");
        std::filesystem::remove(copy);
        repair().SetNewFileName(copy);
        window->repairButton->click();
        Outcome o;
        o.copy = ReadAll(copy);
        o.log = Normalised(Texts(repair().model), dir.path());
        o.findings = Normalised(Texts(window->infoPage()->model), dir.path());
        for (const auto& b : ctx.messages.boxes) o.boxes.push_back(b.text);
        return o;
    }
};

TEST(EngineState, EachCommandThenARepairFindsWhatAFreshOpenFinds) {
    using Command = std::function<void(StateRig&)>;
    const struct Row {
        const char* name;
        Command run;
    } rows[] = {
        {"nothing", [](StateRig&) {}},
        {"Find, a hit",
         [](StateRig& r) {
             r.dialogs.commands.search = SearchChoice{false, "3999", false};
             r.window->findAction->trigger();
             ASSERT_EQ(r.sheet().ActivePage(), kCodesPage);
         }},
        {"Find, no hit",
         [](StateRig& r) {
             r.PendingFill();
             r.dialogs.commands.search = SearchChoice{false, "absent", false};
             r.window->findAction->trigger();
         }},
        {"Find, cancelled",
         [](StateRig& r) {
             r.PendingFill();
             r.dialogs.commands.search = SearchChoice{false, "3999", false};
             const EscapeOnProgressDialog escape(r.window.get(), QStringLiteral("Please Wait"));
             r.window->findAction->trigger();
             ASSERT_EQ(escape.Pressed(), 1);
         }},
        {"Scramble",
         [](StateRig& r) {
             r.dialogs.commands.output = r.dir.File("scrambled.qwd");
             r.window->scrambleAction->trigger();
             ASSERT_FALSE(ReadAll(r.dir.File("scrambled.qwd")).empty());
         }},
        {"Extract",
         [](StateRig& r) {
             r.PendingFill();
             r.dialogs.commands.output = r.dir.File("text.txt");
             r.window->extractAction->trigger();
             ASSERT_FALSE(ReadAll(r.dir.File("text.txt")).empty());
         }},
        {"details of codes",
         [](StateRig& r) {
             r.PendingFill();
             for (bool hex : {false, true}) {
                 if (r.codes().hexBox->isChecked() != hex) r.codes().hexBox->click();
                 for (uint32_t row : {1u, 2u, 5u}) r.codes().SelectItem(row);
             }
         }},
        {"details and uses of packets",
         [](StateRig& r) {
             r.sheet().SetActivePage(kPrefixPage);
             r.prefix().SelectItem(1);
             r.prefix().usesButton->click();
             r.prefix().SelectItem(1);
         }},
        {"print of every part",
         [](StateRig& r) {
             r.PendingFill();
             r.dialogs.pdf = r.dir.File("all.pdf");
             PrintChoice c;
             c.log = c.corruption = c.format = c.prefixSummary = c.prefixAll = true;
             c.codesSummary = c.subSummary = c.codesSelected = true;
             r.dialogs.commands.print = c;
             r.window->printAction->trigger();
             ASSERT_TRUE(std::filesystem::exists(r.dialogs.pdf));
         }},
        {"row edit saved unchanged",
         [](StateRig& r) {
             r.PendingFill();
             if (!r.codes().hexBox->isChecked()) r.codes().hexBox->click();
             // The first code whose detail holds a dump row of the file.
             int row = -1;
             for (uint32_t code = 0; code < 10 && row < 0; ++code) {
                 r.codes().SelectItem(code);
                 for (size_t i = 1; i < r.codes().details.Size() && row < 0; ++i)
                     if (r.codes().details.FileOffset(i) != engine::kNoFileOffset) row = static_cast<int>(i);
             }
             ASSERT_GE(row, 1);
             r.dialogs.edit = [](const std::string& text) { return HexRowEditState::FromRow(text)->RowText(); };
             SelectListRow(r.codes().detailList, row, false);
             r.codes().DetailDoubleClicked(row);
             ASSERT_EQ(r.dialogs.edits, 1);
         }},
    };
    std::optional<StateRig::Outcome> fresh;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StateRig r;
        const std::string before = ReadAll(r.doc);
        row.run(r);
        r.ctx.messages.boxes.clear();
        const StateRig::Outcome o = r.Repair();
        EXPECT_EQ(ReadAll(r.doc), before);
        EXPECT_TRUE(o.boxes.empty()) << o.boxes.front();
        if (!fresh) {
            fresh = o;
            ASSERT_FALSE(o.copy.empty());
            continue;
        }
        if (o.copy != fresh->copy) {
            size_t at = 0;
            while (at < o.copy.size() && at < fresh->copy.size() && o.copy[at] == fresh->copy[at]) ++at;
            ADD_FAILURE() << "the repaired copies differ from byte " << at << " (" << o.copy.size() << " and "
                          << fresh->copy.size() << " bytes)";
        }
        EXPECT_EQ(o.log, fresh->log);
        EXPECT_EQ(o.findings, fresh->findings);
    }
}

}  // namespace
}  // namespace inspector::testing
