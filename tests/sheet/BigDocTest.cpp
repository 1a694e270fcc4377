// A document past 128 MB on the pages: every row leads to its own bytes,
// in its detail, after Find, after Back and a refill, and a row edit
// writes those bytes and no other, in a plain and in a compound file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/TextOps.h"
#include "sheet/HexEdit.h"
#include "tests/sheet/PageRig.h"
#include "tests/sheet/RealInput.h"
#include "tests/support/BigDocs.h"

namespace inspector::testing {
namespace {

using testsupport::BigDoc;
using testsupport::Piece;

// The Salvino document: the last codes 160 MB in, their tags' offset bits
// naming places 128 MB earlier.
const BigDoc& Past128() {
    static const BigDoc d = testsupport::PastTheField(0x08000000, true);
    return d;
}

struct BigRig : PageRig {
    std::string path;

    explicit BigRig(bool compound = false) {
        path = dir.File("big.qwd");
        const bool written = compound ? testsupport::WriteCompound(path, testsupport::JoinPieces(Past128().pieces))
                                      : Past128().Write(path);
        EXPECT_TRUE(written);
        Start(path);
        Advanced();
        sheet().SetActivePage(kCodesPage);
        while (codes().Filling()) QApplication::processEvents();
    }
    int64_t SelectedPlace() {
        const int row = codes().SelectedCodeRow();
        return row < 0 ? engine::kNoFileOffset : codes().codes.FileOffset(static_cast<size_t>(row));
    }
    // The row whose place is `place`, or -1.
    int RowAt(int64_t place) {
        for (size_t i = 0, n = codes().RowCount(); i < n; ++i)
            if (codes().codes.FileOffset(i) == place) return static_cast<int>(i);
        return -1;
    }
    void Key(Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(codes().codeList, key);
    }
    void Hex(bool on) {
        if (codes().hexBox->isChecked() != on) QTest::mouseClick(codes().hexBox, Qt::LeftButton);
    }
    void Find(const std::string& text, bool fromCurrent) {
        dialogs.commands.search = SearchChoice{false, text, fromCurrent};
        window->findAction->trigger();
    }
    // Double-clicks a row of a list as a person does.
    static void DoubleClick(QAbstractItemView* list, int row) {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QCoreApplication::processEvents();
        const QPoint at = list->visualRect(index).center();
        ASSERT_TRUE(list->viewport()->rect().contains(at)) << row;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
};

// The tail's rows, from the end: End, then Up.
enum : int { kDamageRow = 0, kEndLineFeedRow, kEndRow, kBoldRow, kFunctionRow, kFindLineFeedRow, kFindRow };

}  // namespace

TEST(BigDocument, EveryRowKeepsItsPlaceAndItsDetailShowsIt) {
    BigRig r;
    const BigDoc& d = Past128();
    CCodesPage& c = r.codes();
    // The rows as the engine lists them, place by place.
    testsupport::RecordingList want("list");
    engine::ListDocumentCodes(r.sheet().Document(), &want, engine::kModeDecoded, 0xFFFFFFFF, 0xFFFFFFFF,
                              engine::kWalkToEnd);
    ASSERT_EQ(c.RowCount(), want.lines.size());
    for (size_t i = 0; i < want.lines.size(); ++i) {
        SCOPED_TRACE(want.lines[i].text);
        EXPECT_EQ(c.codes.FileOffset(i), want.lines[i].fileOffset);
        EXPECT_EQ(c.codes.Tag(i), want.lines[i].tag);
        EXPECT_EQ(c.codes.Text(i), want.lines[i].text);
    }
    EXPECT_EQ(c.codes.Text(static_cast<size_t>(r.RowAt(d.edge))), "Single byte Code 0x0A   Mapped at Pos: 10");

    // End, Up: the function 160 MB in, in hex.
    r.Hex(true);
    r.Key(Qt::Key_End);
    EXPECT_EQ(r.SelectedPlace(), d.damageAt);
    r.Key(Qt::Key_Up, kFunctionRow);
    ASSERT_EQ(r.SelectedPlace(), d.functionAt);
    const auto rows = PageRig::Texts(c.details);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], engine::Format("Document offset = 0x%X", d.functionAt));
    EXPECT_EQ(rows[1].substr(0, 18), "00000- D4 1A 1F 00");
    EXPECT_EQ(c.details.FileOffset(1), d.functionAt);
    EXPECT_EQ(c.details.FileOffset(2), d.functionAt + 16);
    // Decoded, and the code exactly on the edge, whose tag's offset bits are 0.
    r.Hex(false);
    EXPECT_EQ(PageRig::Texts(c.details).front(), "Variable Len Code: 0xD41A");
    c.SelectItem(static_cast<uint32_t>(r.RowAt(d.edge)));
    EXPECT_EQ(PageRig::Texts(c.details), std::vector<std::string>{"Single byte Code 0x0A   Mapped at Pos: 10"});

    // A refill (the filter switched on and off) selects the same place again.
    c.SelectItem(static_cast<uint32_t>(r.RowAt(d.functionAt)));
    QTest::mouseClick(c.filterBox, Qt::LeftButton);
    while (c.Filling()) QApplication::processEvents();
    EXPECT_EQ(r.SelectedPlace(), d.functionAt);
    QTest::mouseClick(c.filterBox, Qt::LeftButton);
    while (c.Filling()) QApplication::processEvents();
    EXPECT_EQ(r.SelectedPlace(), d.functionAt);
}

TEST(BigDocument, FindDoubleClickAndBackLandOnTheRowPast128MB) {
    BigRig r;
    const BigDoc& d = Past128();
    CCodesPage& c = r.codes();
    c.SelectItem(0);
    r.Find("findme", false);
    EXPECT_TRUE(r.ctx.messages.boxes.empty());
    EXPECT_EQ(r.SelectedPlace(), d.findAt);
    EXPECT_EQ(c.codes.Text(static_cast<size_t>(c.SelectedCodeRow())), "Text:'findme'");
    // From the current row on, past 128 MB.
    r.Find("end", true);
    EXPECT_EQ(r.SelectedPlace(), d.endAt);
    r.Find("findme", true);
    ASSERT_EQ(r.ctx.messages.boxes.size(), 1u);
    EXPECT_EQ(r.ctx.messages.boxes[0].text, "findme Not found.");
    // Back: the rows Find left, one after the other.
    r.sheet().Back();
    EXPECT_EQ(r.SelectedPlace(), d.findAt);
    r.sheet().Back();
    EXPECT_EQ(c.SelectedCodeRow(), 0);

    // The check's finding of the damage 160 MB in leads to its row.
    r.sheet().SetActivePage(kInfoPage);
    CInfoPage& info = *r.window->infoPage();
    info.model.Flush();
    int finding = -1;
    for (size_t i = 0; i < info.model.Size(); ++i)
        if ((info.model.Tag(i) & engine::kTagDamage) && info.model.FileOffset(i) == d.damageAt)
            finding = static_cast<int>(i);
    ASSERT_GE(finding, 0);
    BigRig::DoubleClick(info.list, finding);
    EXPECT_EQ(r.sheet().ActivePage(), kCodesPage);
    EXPECT_EQ(r.SelectedPlace(), d.damageAt);
    r.sheet().Back();
    EXPECT_EQ(r.sheet().ActivePage(), kInfoPage);
}

// End, Up, a double-click on the second dump row of the function 160 MB in,
// 47 typed over its first byte, SAVE: that byte changes, no other.
TEST(BigDocument, ARowEditPast128MBChangesExactlyItsBytes) {
    for (bool compound : {false, true}) {
        SCOPED_TRACE(compound ? "compound" : "plain");
        BigRig r(compound);
        const BigDoc& d = Past128();
        r.Hex(true);
        r.Key(Qt::Key_End);
        r.Key(Qt::Key_Up, kFunctionRow);
        ASSERT_EQ(r.SelectedPlace(), d.functionAt);
        r.dialogs.edit = [](const std::string& row) { return TypeInRowEditor(row, "47"); };
        BigRig::DoubleClick(r.codes().detailList, 2);
        EXPECT_EQ(r.dialogs.edits, 1);
        EXPECT_TRUE(r.ctx.messages.boxes.empty());
        r.sheet().UnloadDocument();

        std::vector<Piece> want = d.pieces;
        for (Piece& p : want)
            if (p.at == d.tailAt) p.bytes.at(d.functionAt + 16 - d.tailAt) = 0x47;
        const testsupport::Differences diff =
            compound ? testsupport::CompareWithPieces(testsupport::MainStreamBytes(r.path), want)
                     : testsupport::CompareFileWithPieces(r.path, want);
        EXPECT_FALSE(diff.lengthDiffers);
        EXPECT_TRUE(diff.offsets.empty()) << std::hex << "first difference at 0x" << diff.offsets.front();
    }
}

}  // namespace inspector::testing
