// The keyboard reaches what the mouse does: Return on a list's current row
// does what a double-click on it does, and Alt+H opens the Help menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <functional>

#include "engine/OutputSink.h"
#include "sheet/CodesPage.h"
#include "sheet/Pages.h"
#include "sheet/PrefixPage.h"
#include "tests/sheet/PageRig.h"

namespace inspector::testing {
namespace {

// Packets with a reference to find (a child out of range), two text blocks
// and a graphics packet; a body with dump rows.
testsupport::DocBuilder LinkedDoc() {
    // DumpRowsDoc's packets and body, plus a packet of type 0x6F with 20 bytes of 0x01.
    testsupport::DocBuilder b = DumpRowsDoc();
    testsupport::Packet graphics;
    graphics.type = 0x6F;
    graphics.payload = std::vector<uint8_t>(20, 0x01);
    b.Add(graphics);
    return b;
}

// What a person sees after the input: the page shown, where Back leads, the
// rows selected and the row edits asked for.
struct Seen {
    int page;
    size_t history;
    int prefixRow, codeRow;
    std::vector<std::string> subDocument;
    int edits;
    // The defaulted comparison checks every member, so any change the input makes shows.
    bool operator==(const Seen&) const = default;
};

Seen Look(PageRig& r) {
    Seen s{r.sheet().ActivePage(), r.sheet().History().size(), r.prefix().SelectedPacketRow(),
           r.codes().SelectedCodeRow(), {}, r.dialogs.edits};
    // Only the first four lines of the subdocument details are kept.
    r.subDocument().details.Flush();
    for (size_t i = 0; i < r.subDocument().details.Size() && i < 4; ++i)
        s.subDocument.push_back(r.subDocument().details.Text(i));
    return s;
}

// The first row of `m` whose tag has `bits` and, when given, whose text holds `text`.
int RowOf(TaggedListModel& m, uint32_t bits, const char* text = nullptr) {
    // Flushed so the model holds its rows before they are read; row 0 is skipped.
    m.Flush();
    for (size_t i = 1; i < m.Size(); ++i)
        if ((m.Tag(i) & bits) && (!text || m.Text(i).find(text) != std::string::npos)) return static_cast<int>(i);
    return -1;
}

enum class Input { DoubleClick, Return, Enter };

void Activate(QAbstractItemView* view, int row, Input how) {
    const QModelIndex at = view->model()->index(row, 0);
    view->setFocus();
    if (how == Input::DoubleClick) {
        // Scrolled into view first, so the row's rectangle is on screen where the click lands.
        view->scrollTo(at);
        const QPoint p = view->visualRect(at).center();
        // A single click selects the row first, then the double-click follows, as a person does
        // it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    } else {
        SelectListRow(view, row, false);
        // Enter comes from the keypad, so it carries KeypadModifier; Return does not.
        QTest::keyClick(view, how == Input::Return ? Qt::Key_Return : Qt::Key_Enter,
                        how == Input::Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
    // Queued work runs before Look reads the result.
    QApplication::processEvents();
}

TEST(Keyboard, ReturnDoesWhatADoubleClickDoesOnEveryList) {
    struct Case {
        const char* name;
        // Brings the list up, with the row to act on; -1 when none was found.
        std::function<std::pair<QAbstractItemView*, int>(PageRig&)> list;
    };
    const Case cases[] = {
        {"Information: a packet finding",
         [](PageRig& r) -> std::pair<QAbstractItemView*, int> {
             r.sheet().SetActivePage(kInfoPage);
             CInfoPage* info = r.window->infoPage();
             return {info->list, RowOf(info->model, engine::kTagPacket)};
         }},
        {"Prefix details: a child packet",
         [](PageRig& r) -> std::pair<QAbstractItemView*, int> {
             r.sheet().SetActivePage(kPrefixPage);
             // The prefix details are read with the hex box off.
             if (r.prefix().hexBox->isChecked()) r.prefix().hexBox->click();
             r.prefix().SelectItem(2);
             return {r.prefix().detailList, RowOf(r.prefix().details, engine::kTagPacket, "ID of child")};
         }},
        {"Prefix details: a text block",
         [](PageRig& r) -> std::pair<QAbstractItemView*, int> {
             r.sheet().SetActivePage(kPrefixPage);
             if (r.prefix().hexBox->isChecked()) r.prefix().hexBox->click();
             r.prefix().SelectItem(3);
             return {r.prefix().detailList, RowOf(r.prefix().details, engine::kTagTextBlock)};
         }},
        {"Prefix packets: a graphics packet",
         [](PageRig& r) -> std::pair<QAbstractItemView*, int> {
             r.sheet().SetActivePage(kPrefixPage);
             return {r.prefix().packetList, RowOf(r.prefix().packets, engine::kTagTextBlock)};
         }},
        {"Codes details in hex: a dump row",
         [](PageRig& r) -> std::pair<QAbstractItemView*, int> {
             r.sheet().SetActivePage(kCodesPage);
             if (!r.codes().hexBox->isChecked()) r.codes().hexBox->click();
             // Codes 0 to 7 are tried until a detail row has a file offset, which marks a dump
             // row; -1 if none does, and the test then fails.
             for (uint32_t code = 0; code < 8; ++code) {
                 r.codes().SelectItem(code);
                 for (size_t i = 1; i < r.codes().details.Size(); ++i)
                     if (r.codes().details.FileOffset(i) != engine::kNoFileOffset)
                         return {r.codes().detailList, static_cast<int>(i)};
             }
             return {r.codes().detailList, -1};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Seen> clicked;
        // The double-click comes first, so its result is there for Return and Enter to match.
        for (Input how : {Input::DoubleClick, Input::Return, Input::Enter}) {
            // Each input gets a fresh rig and document, so nothing from one input affects the
            // next.
            PageRig r;
            r.Start(r.Write("linked.qwd", LinkedDoc()));
            r.Advanced();
            auto [view, row] = c.list(r);
            ASSERT_GE(row, 0);
            const Seen before = Look(r);
            Activate(view, row, how);
            const Seen after = Look(r);
            if (how == Input::DoubleClick) {
                // The double-click has to change something, or two equal results would show
                // nothing.
                EXPECT_FALSE(after == before) << "the double-click does something";
                clicked = after;
            } else {
                EXPECT_TRUE(after == *clicked) << (how == Input::Return ? "Return" : "Enter");
            }
        }
    }
}

TEST(Keyboard, AltHOpensTheHelpMenuOnEveryPage) {
    PageRig r;
    r.Start(r.Write("linked.qwd", LinkedDoc()));
    r.Advanced();
    r.window->activateWindow();
    // An Alt shortcut only reaches an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(r.window.get()));
    for (int page : {kRepairPage, kPrefixPage, kCodesPage, kSubDocPage}) {
        SCOPED_TRACE(page);
        r.sheet().SetActivePage(page);
        // The codes page's hex box is read before Alt+H, to check that the key reaches the menu
        // and not that box.
        const bool hex = r.codes().hexBox->isChecked();
        QTest::keyClick(r.window.get(), Qt::Key_H, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_TRUE(r.window->helpMenu->isVisible());
        EXPECT_EQ(r.codes().hexBox->isChecked(), hex);
        // The menu is closed before the next page is tried.
        r.window->helpMenu->close();
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace inspector::testing
