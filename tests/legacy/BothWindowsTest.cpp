// Salvino's and Glimmet's windows as a person uses them, offscreen, driven
// by mouse presses and keys on their lists: a chosen row shows its detail
// however it was chosen, a "Graphics Data" packet lists its records, a hex
// dump shows its characters at the window's first size, control bytes are
// seen, each program has its own icon and the line under its menu, and a
// command that leads past where a cancel cut the code list fills it again.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <QTabWidget>
#include <QTest>

#include "engine/Captions.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/TextOps.h"
#include "engine/Document.h"
#include "legacy/engine/GlimmetProfile.h"
#include "legacy/sheet/GlimmetWindow.h"
#include "sheet/CodesPage.h"
#include "platform/desktop/TextFit.h"
#include "sheet/Dialogs.h"
#include "sheet/Hosts.h"
#include "sheet/PrefixPage.h"
#include "sheet/Text.h"
#include "tests/legacy/Programs.h"
#include "tests/sheet/PageRig.h"
#include "tests/sheet/RealInput.h"
#include "tests/support/QwgBuilder.h"
#include "tests/support/Recording.h"

namespace legacy::testing {
namespace {

using inspector::CCodesPage;
using inspector::CPrefixPage;
using inspector::CTabSheet;
using inspector::kCodesPage;
using inspector::kPrefixPage;
using inspector::kSubDocPage;
using inspector::testing::PageDialogs;
using inspector::testing::PageRig;
using inspector::testing::SettingsSandbox;

// Either program's window on a document with a text-block packet (type 8,
// whose blocks both programs list) and a "Graphics Data" packet.
struct Program : ProgramWindow {
    uint16_t blocksId = 0;
    uint16_t pictureId = 0;
    uint16_t nameId = 0;

    explicit Program(bool g) : ProgramWindow(g) {
        sheet().LoadDocument(WriteDocument(), false);
        QApplication::processEvents();
    }

    std::string WriteDocument() {
        testsupport::DocBuilder b = inspector::testing::SoundDoc();
        testsupport::Packet blocks;
        blocks.type = 0x08;
        testsupport::Body one, two;
        one.Text("First block").Code(0x0A).Text("more text").Code(0x20).Text("and the end");
        two.Text("Second");
        blocks.blocks = {one, two};
        blocksId = b.Add(blocks);
        testsupport::Packet picture;
        picture.type = 0x6F;
        picture.payload = testsupport::QwgBuilder()
                              .Record(4, 15, 0, {0x01, 0x02, 0x03, 0x04})
                              .Record(4, 35, 0, {0xAA, 0xBB})
                              .Record(4, 35, 0, {})
                              .End()
                              .bytes;
        pictureId = b.Add(picture);
        testsupport::Packet name;
        name.type = 0x07;  // "Filename: " and a control byte
        name.payload = {0x01, 0x00, 'x', 0x00, 0x00, 0x00};
        nameId = b.Add(name);
        for (int i = 0; i < 40; ++i) b.body.Text("line " + std::to_string(i)).Code(0x0A);
        // A function with more than sixteen bytes: whole dump rows.
        b.body.Var(testsupport::Func(0xD4, 0x1A, {}, std::vector<uint8_t>(40, 0x41)));
        return inspector::testing::WriteDoc(dir, "doc.qwd", b, false);
    }
    CCodesPage& sub() { return *static_cast<CCodesPage*>(window->page(kSubDocPage)); }
    CPrefixPage& prefix() { return *static_cast<CPrefixPage*>(window->page(kPrefixPage)); }
    void Show(int role) {
        sheet().SetActivePage(role);
        QApplication::processEvents();
    }
};

using inspector::testing::DoubleClickRow;
using inspector::testing::RowCentre;
using inspector::testing::Settle;

// The first row of `model` whose tag has all of `bits` and whose low 16 bits are `id`.
int RowTagged(const QAbstractItemModel& model, uint32_t bits, uint32_t id) {
    for (int r = 0; r < model.rowCount(); ++r) {
        const uint32_t tag = model.index(r, 0).data(inspector::TaggedListModel::kTagRole).toUInt();
        if ((tag & bits) == bits && (tag & 0xFFFF) == id) return r;
    }
    return -1;
}

enum class Page { Codes, Prefix, SubDocument };
enum class Input { Press, Click, Down, End, Home, Drag };

const char* Name(Page p) {
    switch (p) {
    case Page::Codes: return "Codes";
    case Page::Prefix: return "Prefix";
    case Page::SubDocument: return "Sub Document";
    }
    return "";
}

const char* Name(Input i) {
    switch (i) {
    case Input::Press: return "mouse press";
    case Input::Click: return "mouse click";
    case Input::Down: return "Down key";
    case Input::End: return "End key";
    case Input::Home: return "Home key";
    case Input::Drag: return "mouse drag";
    }
    return "";
}

// What the page lists and shows, as the person sees it.
struct Shown {
    QAbstractItemView* list;
    inspector::TaggedListModel* details;
    QLabel* name;  // none where the program names nothing
    std::function<int()> selected;
    std::function<void(uint32_t)> select;  // the program's own way: Back, navigation
};

Shown Open(Program& p, Page page) {
    switch (page) {
    case Page::Codes: {
        p.Show(kCodesPage);
        CCodesPage& c = p.codes();
        c.FinishFill();
        return {c.codeList, &c.details, p.glimmet ? nullptr : c.codeName, [&c] { return c.SelectedCodeRow(); },
                [&c](uint32_t r) { c.SelectItem(r); }};
    }
    case Page::Prefix: {
        p.Show(kPrefixPage);
        CPrefixPage& f = p.prefix();
        return {f.packetList, &f.details, p.glimmet ? nullptr : f.packetName,
                [&f] { return f.SelectedPacketRow(); }, [&f](uint32_t r) { f.SelectItem(r); }};
    }
    case Page::SubDocument: {
        // The person's way there: the packet's first text block, double-clicked
        // in its detail on the Prefix page.
        p.Show(kPrefixPage);
        CPrefixPage& f = p.prefix();
        // Text-block lines lead somewhere in the decoded detail.
        if (f.hexBox->isChecked()) QTest::mouseClick(f.hexBox, Qt::LeftButton);
        f.SelectItem(p.blocksId);
        const int line = RowTagged(f.details, engine::kTagTextBlock, p.blocksId);
        EXPECT_GE(line, 0);
        if (line >= 0) DoubleClickRow(f.detailList, line);
        EXPECT_EQ(p.sheet().ActivePage(), kSubDocPage);
        CCodesPage& s = p.sub();
        s.FinishFill();
        return {s.codeList, &s.details, p.glimmet ? nullptr : s.codeName, [&s] { return s.SelectedCodeRow(); },
                [&s](uint32_t r) { s.SelectItem(r); }};
    }
    }
    return {};
}

std::vector<std::string> Lines(inspector::TaggedListModel& m) { return PageRig::Texts(m); }

void ChooseRow(bool glimmet, Page page, Input input) {
                Program p(glimmet);
                Shown s = Open(p, page);
                const int rows = s.list->model()->rowCount();
                ASSERT_GE(rows, 4);
                const int target = input == Input::End ? rows - 1 : input == Input::Home ? 0 : 2;
                // The detail of the target row, the way the program selects a row.
                s.select(static_cast<uint32_t>(target));
                Settle();
                const std::vector<std::string> want = Lines(*s.details);
                ASSERT_FALSE(want.empty());
                // Elsewhere first, so that the detail must change.
                const int from = input == Input::Down ? target - 1 : input == Input::Home ? 3 : 1;
                s.select(static_cast<uint32_t>(from));
                Settle();
                ASSERT_NE(Lines(*s.details), want);

                s.list->setFocus();
                switch (input) {
                case Input::Press:
                    QTest::mousePress(s.list->viewport(), Qt::LeftButton, {}, RowCentre(s.list, target));
                    break;
                case Input::Click:
                    QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, RowCentre(s.list, target));
                    break;
                case Input::Down: QTest::keyClick(s.list, Qt::Key_Down); break;
                case Input::End: QTest::keyClick(s.list, Qt::Key_End); break;
                case Input::Home: QTest::keyClick(s.list, Qt::Key_Home); break;
                case Input::Drag: {
                    // Pressed on the row before and let go on the target.
                    QTest::mousePress(s.list->viewport(), Qt::LeftButton, {}, RowCentre(s.list, from));
                    QMouseEvent move(QEvent::MouseMove, RowCentre(s.list, target),
                                     s.list->viewport()->mapToGlobal(RowCentre(s.list, target)), Qt::NoButton,
                                     Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(s.list->viewport(), &move);
                    QTest::mouseRelease(s.list->viewport(), Qt::LeftButton, {}, RowCentre(s.list, target));
                    break;
                }
                }
                Settle();
                EXPECT_EQ(s.selected(), target);
                EXPECT_EQ(Lines(*s.details), want);
                if (s.name) {
                    const QString row = s.list->model()->index(target, 0).data().toString();
                    EXPECT_EQ(s.name->text().toStdString(), row.toStdString());
                }
                if (input == Input::Press)
                    QTest::mouseRelease(s.list->viewport(), Qt::LeftButton, {}, RowCentre(s.list, target));
}

TEST(RowSelection, EveryWayOfChoosingARowShowsItsDetail) {
    for (bool glimmet : {false, true}) {
        for (Page page : {Page::Codes, Page::Prefix, Page::SubDocument}) {
            for (Input input : {Input::Press, Input::Click, Input::Down, Input::End, Input::Home, Input::Drag}) {
                SCOPED_TRACE(std::string(glimmet ? "Glimmet " : "Salvino ") + Name(page) + ", " + Name(input));
                ChooseRow(glimmet, page, input);
            }
        }
    }
}

// Escape on Find's "Please Wait" stops the search: the user asked for no
// verdict, so there is no "Not found." box although the text lies past
// where it stopped, and the page and its row stay as they were. Run to its
// end, the same search finds the text.
TEST(Find, EscapeOnTheWaitShowsNoBoxAndLeavesTheSelection) {
    for (bool glimmet : {false, true}) {
        for (Page page : {Page::Codes, Page::Prefix}) {
            SCOPED_TRACE(std::string(glimmet ? "Glimmet " : "Salvino ") + Name(page));
            Program p(glimmet);
            testsupport::DocBuilder b = inspector::testing::SoundDoc();
            for (const char* font : {"Courier", "Times", "Symbol"}) b.Add(testsupport::FontPacket(font));
            for (int i = 0; i < 5000; ++i) b.body.Text("line " + std::to_string(i)).Code(0x0A);
            b.body.Text("Zebrafinch");
            p.sheet().LoadDocument(inspector::testing::WriteDoc(p.dir, "long.qwd", b, false), false);
            Shown s = Open(p, page);
            QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, RowCentre(s.list, 2));
            Settle();
            ASSERT_EQ(s.selected(), 2);
            const int active = p.sheet().ActivePage();
            p.dialogs.commands.search = inspector::SearchChoice{false, "Zebrafinch", false};
            {
                const inspector::testing::EscapeOnProgressDialog escape(p.window.get(), QStringLiteral("Please Wait"));
                p.window->findAction->trigger();
                EXPECT_EQ(escape.Pressed(), 1);
            }
            Settle();
            EXPECT_TRUE(p.ctx.messages.boxes.empty()) << p.ctx.messages.boxes.front().text;
            EXPECT_EQ(p.sheet().ActivePage(), active);
            EXPECT_EQ(s.selected(), 2);
            EXPECT_TRUE(p.sheet().History().empty());
            EXPECT_FALSE(p.window->backButton->isEnabled());

            p.window->findAction->trigger();
            EXPECT_TRUE(p.ctx.messages.boxes.empty());
            EXPECT_EQ(p.sheet().ActivePage(), kCodesPage);
            const int row = p.codes().SelectedCodeRow();
            ASSERT_GE(row, 0);
            EXPECT_NE(p.codes().codes.Text(static_cast<size_t>(row)).find("Zebrafinch"), std::string::npos);
        }
    }
}

// The program's own way shows the engine's detail: the reference above is
// the document's, not only the page's.
TEST(RowSelection, TheDetailIsTheEnginesOwn) {
    Program p(false);
    Shown codes = Open(p, Page::Codes);
    const int row = 2;
    codes.select(row);
    Settle();
    inspector::TaggedListModel want;
    {
        const engine::DescribeIntoScope into(&want);
        engine::DescribeCodeAt(p.sheet().Document(), &want, p.codes().codes.Tag(row), p.codes().codes.FileOffset(row),
                               engine::kModeHex, engine::kWalkToEnd);
    }
    EXPECT_EQ(Lines(*codes.details), Lines(want));

    Shown prefix = Open(p, Page::Prefix);
    prefix.select(p.blocksId);
    Settle();
    inspector::TaggedListModel packet;
    {
        const engine::DescribeIntoScope into(&packet);
        engine::ShowPacketDetail(p.sheet().Document(), &packet, p.blocksId, engine::kModeHex, nullptr);
    }
    EXPECT_EQ(Lines(*prefix.details), Lines(packet));
}

// A "Graphics Data" packet double-clicked on the Prefix page lists the
// graphics file it holds on the Sub Document page, in both programs.
TEST(RowSelection, AGraphicsDataPacketListsItsRecords) {
    for (bool glimmet : {false, true}) {
        SCOPED_TRACE(glimmet ? "Glimmet" : "Salvino");
        Program p(glimmet);
        p.Show(kPrefixPage);
        CPrefixPage& f = p.prefix();
        const int line = RowTagged(f.packets, engine::kTagTextBlock, p.pictureId);
        ASSERT_GE(line, 0);
        DoubleClickRow(f.packetList, line);
        ASSERT_EQ(p.sheet().ActivePage(), kSubDocPage);
        CCodesPage& s = p.sub();
        s.FinishFill();
        const std::vector<std::string> listed = PageRig::Texts(s.codes);
        ASSERT_GE(listed.size(), 4u) << (listed.empty() ? "" : listed.front());
        EXPECT_NE(listed.front(), "No Prefix document selected");
        // The records of the packet's graphics file: the records of its stream.
        size_t records = 0;
        for (const std::string& l : listed) records += l.find("Text Data") != std::string::npos;
        EXPECT_EQ(records, 1u);
        // A record chosen with the mouse shows its dump.
        QTest::mouseClick(s.codeList->viewport(), Qt::LeftButton, {}, RowCentre(s.codeList, 1));
        Settle();
        EXPECT_EQ(s.SelectedCodeRow(), 1);
        EXPECT_FALSE(PageRig::Texts(s.details).empty());
        // Glimmet's tab names the packet the page lists.
        if (glimmet) {
            EXPECT_EQ(p.window->tabs->tabText(p.window->tabs->indexOf(&s)).toStdString(),
                      engine::Format("Prefix Packet 0x%02x", p.pictureId));
        }
        // The engine's header is the document's again.
        EXPECT_EQ(engine::Ctx().doc.header.FileType(), 10);
    }
}

// What a list draws of its row, and how wide.
QString Drawn(QAbstractItemView* list, int row) {
    const QModelIndex i = list->model()->index(row, 0);
    return static_cast<QStyledItemDelegate*>(list->itemDelegate())->displayText(i.data(), QLocale());
}

int DrawnWidth(QAbstractItemView* list, int row) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    return list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).width();
}

// At the window's first size, with the hex display on, a dump row of the
// Codes and Prefix pages shows whole, its character column included.
TEST(Window, AHexDumpShowsItsCharactersAtTheFirstSize) {
    for (bool glimmet : {false, true}) {
        SCOPED_TRACE(glimmet ? "Glimmet" : "Salvino");
        Program p(glimmet);
        p.Show(kCodesPage);
        CCodesPage& c = p.codes();
        if (!c.hexBox->isChecked()) QTest::mouseClick(c.hexBox, Qt::LeftButton);
        c.FinishFill();
        Settle();
        // The function of forty bytes, the last code line.
        const int row = static_cast<int>(c.codes.Size()) - 1;
        QTest::mouseClick(c.codeList->viewport(), Qt::LeftButton, {}, RowCentre(c.codeList, row));
        Settle();
        ASSERT_GE(c.details.Size(), 3u);
        int widest = 0;
        for (int d = 0; d < static_cast<int>(c.details.Size()); ++d) widest = std::max(widest, DrawnWidth(c.detailList, d));
        const std::string dump = c.details.Text(1);
        ASSERT_EQ(dump.size(), 74u) << dump;  // sixteen bytes and their characters
        EXPECT_GE(c.detailList->viewport()->width(), widest);
        EXPECT_EQ(c.detailList->horizontalScrollBar()->maximum(), 0);

        p.Show(kPrefixPage);
        CPrefixPage& f = p.prefix();
        QTest::mouseClick(f.packetList->viewport(), Qt::LeftButton, {}, RowCentre(f.packetList, p.blocksId));
        Settle();
        widest = 0;
        for (int d = 0; d < static_cast<int>(f.details.Size()); ++d) widest = std::max(widest, DrawnWidth(f.detailList, d));
        EXPECT_GE(f.detailList->viewport()->width(), widest);
    }
}

// A control byte of a packet's text is drawn as "^A"; the line itself, and
// what is saved of it, keep the byte.
TEST(Window, AControlByteIsSeenAsACaretLetter) {
    for (bool glimmet : {false, true}) {
        SCOPED_TRACE(glimmet ? "Glimmet" : "Salvino");
        Program p(glimmet);
        p.Show(kPrefixPage);
        CPrefixPage& f = p.prefix();
        if (f.hexBox->isChecked()) QTest::mouseClick(f.hexBox, Qt::LeftButton);
        QTest::mouseClick(f.packetList->viewport(), Qt::LeftButton, {}, RowCentre(f.packetList, p.nameId));
        Settle();
        int line = -1;
        for (size_t d = 0; d < f.details.Size(); ++d)
            if (f.details.Text(d).rfind("Filename: ", 0) == 0) line = static_cast<int>(d);
        ASSERT_GE(line, 0);
        EXPECT_EQ(f.details.Text(static_cast<size_t>(line)), "Filename: \x01x");
        EXPECT_EQ(Drawn(f.detailList, line).toStdString(), "Filename: ^Ax");
        EXPECT_EQ(DrawnWidth(f.detailList, line),
                  QFontMetrics(f.detailList->font()).horizontalAdvance(QStringLiteral("Filename: ^Ax")) + 4);
        // Saved as it is.
        const std::string saved = p.dir.File("details.txt");
        p.dialogs.save = saved;
        inspector::SaveListToFile(f.details, p.dialogs);
        std::ifstream in(saved, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("Filename: \x01x\r\n"), std::string::npos);
    }
}

// Each program's own icon on its window and in its About box, and an
// etched line right under the menu bar, across the window.
// A person's row edit on a document whose mode lets no one write it, in
// either program, plain or compound, on the Prefix and the Codes page: "File
// is Read Only", no editor, the file as it was; also when root runs the
// program, whom the system would let write it.
TEST(Window, ARowEditOnAFileNoOneMayWriteSaysFileIsReadOnly) {
    for (bool glimmet : {false, true}) {
        for (bool compound : {false, true}) {
            SCOPED_TRACE(std::string(glimmet ? "Glimmet" : "Salvino") + (compound ? ", compound" : ", plain"));
            Program p(glimmet);
            const std::string path =
                inspector::testing::WriteDoc(p.dir, "ro.qwd", inspector::testing::DumpRowsDoc(), compound);
            ASSERT_EQ(chmod(path.c_str(), 0444), 0);
            const std::vector<uint8_t> before = testsupport::ReadFileBytes(path);
            p.sheet().LoadDocument(path, false);
            ASSERT_NE(p.sheet().Document(), nullptr);

            p.Show(kPrefixPage);
            CPrefixPage& f = p.prefix();
            if (!f.hexBox->isChecked()) QTest::mouseClick(f.hexBox, Qt::LeftButton);
            QTest::mouseClick(f.packetList->viewport(), Qt::LeftButton, {}, RowCentre(f.packetList, 2));
            Settle();
            ASSERT_GT(f.details.Size(), 4u);
            DoubleClickRow(f.detailList, 1);  // the index entry
            DoubleClickRow(f.detailList, 4);  // the packet's data
            p.Show(kCodesPage);
            CCodesPage& c = p.codes();
            c.FinishFill();
            ASSERT_TRUE(c.hexBox->isChecked());
            QTest::mouseClick(c.codeList->viewport(), Qt::LeftButton, {}, RowCentre(c.codeList, 0));
            Settle();
            ASSERT_GE(c.details.Size(), 2u);
            DoubleClickRow(c.detailList, 1);

            const std::string caption = glimmet ? "Glimmet" : "Salvino";
            ASSERT_EQ(p.ctx.messages.boxes.size(), 3u);
            for (const auto& b : p.ctx.messages.boxes) {
                EXPECT_EQ(b.text, "File is Read Only");
                EXPECT_EQ(b.caption, caption);
            }
            EXPECT_EQ(p.dialogs.edits, 0);
            EXPECT_EQ(testsupport::ReadFileBytes(path), before);
        }
    }
}

TEST(Window, ItsOwnIconAndTheLineUnderTheMenu) {
    for (bool glimmet : {false, true}) {
        SCOPED_TRACE(glimmet ? "Glimmet" : "Salvino");
        Program p(glimmet);
        const QString resource = glimmet ? QStringLiteral(":/icons/glimmet.png") : QStringLiteral(":/icons/salvino.png");
        const QImage own = QIcon(resource).pixmap(32, 32).toImage();
        ASSERT_FALSE(own.isNull());
        EXPECT_EQ(p.window->windowIcon().pixmap(32, 32).toImage(), own);
        // The other program's is not this one.
        const QString other = glimmet ? QStringLiteral(":/icons/salvino.png") : QStringLiteral(":/icons/glimmet.png");
        EXPECT_NE(QIcon(other).pixmap(32, 32).toImage(), own);

        inspector::CAboutDialog about(p.sheet().Profile());
        const QLabel* shown = nullptr;
        for (const QLabel* l : about.findChildren<QLabel*>())
            if (!l->pixmap().isNull()) shown = l;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixmap().toImage(), own);

        QFrame* line = p.window->etchedLine;
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->frameShape(), QFrame::HLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
        EXPECT_TRUE(line->isVisible());
        const QRect inWindow(line->mapTo(p.window.get(), QPoint(0, 0)), line->size());
        EXPECT_EQ(inWindow.top(), p.window->menuBar()->geometry().bottom() + 1);
        EXPECT_EQ(inWindow.left(), 0);
        EXPECT_EQ(inWindow.width(), p.window->width());
    }
}

// Every box and progress dialog either program shows is as wide as its
// title needs as the window manager draws it: the dialogs of a long
// document's check and code listing, and Find's box when the text is not
// there, under the shared Qt hosts.
TEST(Window, BoxesAndProgressDialogsShowTheirWholeTitle) {
    for (bool glimmet : {false, true}) {
        SCOPED_TRACE(glimmet ? "Glimmet" : "Salvino");
        Program p(glimmet);
        inspector::InstalledQtHosts hosts(p.window.get(), p.sheet().Profile().application);
        testsupport::DocBuilder b = inspector::testing::SoundDoc();
        for (int i = 0; i < 200000; ++i) b.body.Text("words " + std::to_string(i)).Code(0x0A);
        const std::string path = inspector::testing::WriteDoc(p.dir, "long.qwd", b, false);

        // Each title seen, with the narrowest width it was shown at, and
        // how much taller than its contents it stood at the most; a box is
        // answered once seen.
        std::map<std::string, int> narrowest, spare;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!w->isVisible() || w->windowTitle().isEmpty() || (!box && !w->findChild<QProgressBar*>()))
                    continue;
                const std::string title = w->windowTitle().toStdString();
                const auto seen = narrowest.find(title);
                narrowest[title] = seen == narrowest.end() ? w->width() : std::min(seen->second, w->width());
                const int over = w->height() - w->minimumSizeHint().height();
                spare[title] = std::max(spare.count(title) ? spare[title] : 0, over);
                if (box) QTest::keyClick(box, Qt::Key_Return);
            }
        });
        watch.start(0);
        p.dialogs.commands.open = path;
        p.window->openAction->trigger();
        Settle();
        QTabBar* tabs = p.window->tabs->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(p.window->tabs->indexOf(p.window->page(kCodesPage))).center());
        p.codes().FinishFill();
        Settle();
        inspector::SearchChoice search;
        search.text = "not in it";
        search.fromCurrent = false;
        p.dialogs.commands.search = search;
        p.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.window.get()));
        QTest::keyClick(p.window.get(), Qt::Key_F, Qt::ControlModifier);
        Settle();
        watch.stop();

        std::vector<std::string> want = {"Scanning for Errors:  Pass 2", p.sheet().Profile().findCaption};
        if (!glimmet) want.push_back("Building Document Code Summary");
        for (const std::string& title : want) EXPECT_EQ(narrowest.count(title), 1u) << title;
        for (const auto& [title, width] : narrowest) {
            EXPECT_GE(width, desktop::TitleRoom(QString::fromStdString(title))) << title;
            EXPECT_LE(spare[title], 0) << title;
        }
    }
}

// ---- A list that a cancel left short ---------------------------------------

// Lines well past the first window of a walk, so that Escape at the first
// step of the Codes page's fill cuts its list far before the end; then
// "ZEBRAWORD" three times in one run, "end", and a byte Salvino's check
// calls damaged.
struct LongDoc {
    std::string path;
    int64_t zebraAt = 0;
    int64_t damageAt = 0;
};

LongDoc WriteLongDoc(const testsupport::ScopedTempDir& dir) {
    testsupport::DocBuilder b = inspector::testing::SoundDoc();
    for (int i = 0; i < 20000; ++i) b.body.Text("line " + std::to_string(i)).Code(0x0A);
    b.body.Text("ZEBRAWORD").Text("ZEBRAWORD").Text("ZEBRAWORD").Code(0x0A).Text("end").Code(0x0A).Raw({0xFF});
    LongDoc d;
    d.path = inspector::testing::WriteDoc(dir, "long.qwd", b, false);
    const std::vector<uint8_t> bytes = b.Build();
    const std::string_view word("ZEBRAWORD");
    d.zebraAt = std::search(bytes.begin(), bytes.end(), word.begin(), word.end()) - bytes.begin();
    d.damageAt = static_cast<int64_t>(bytes.size()) - 1;
    return d;
}

const std::string kCanceled = "User CANCELED loading!";
constexpr const char* kZebraRow = "Text:'ZEBRAWORDZEBRAWORDZEBRAWORD'";

// The Codes page as a person sees it: the row selected, as drawn, and the
// detail's lines.
struct CodesSeen {
    int row = -1;
    std::string text;
    std::vector<std::string> details;
    bool operator==(const CodesSeen&) const = default;
};

void PrintTo(const CodesSeen& s, std::ostream* os) {
    *os << "row " << s.row << " \"" << s.text << "\", " << s.details.size() << " detail lines";
    if (!s.details.empty()) *os << " from \"" << s.details.front() << "\"";
}

CodesSeen SeenOnCodes(Program& p) {
    Settle();
    CCodesPage& c = p.codes();
    CodesSeen s;
    s.row = c.SelectedCodeRow();
    if (s.row >= 0) s.text = c.codeList->model()->index(s.row, 0).data().toString().toStdString();
    s.details = Lines(c.details);
    return s;
}

// The last row the list shows.
std::string LastRow(Program& p) {
    const QAbstractItemModel* m = p.codes().codeList->model();
    return m->rowCount() == 0 ? std::string() : m->index(m->rowCount() - 1, 0).data().toString().toStdString();
}

void ClickTab(Program& p, int role) {
    QTabWidget* tabs = p.window->tabs;
    const int tab = tabs->indexOf(p.window->page(role));
    ASSERT_GE(tab, 0);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
    Settle();
}

// The program's own caption of the code list's fill.
QString FillCaption() { return QString::fromLatin1(engine::Caption(engine::Ctx().profile->codeListCaption)); }

void WaitForTheFill(Program& p) {
    while (p.codes().Filling()) QApplication::processEvents();
    Settle();
}

void ClickRow(QAbstractItemView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, row));
    Settle();
}

void FindZebra(Program& p) {
    p.dialogs.commands.search = inspector::SearchChoice{false, "ZEBRAWORD", false};  // from the top
    p.window->findAction->trigger();
    Settle();
}

// The damaged byte's finding on Salvino's Information page.
int DamageFinding(Program& p, const LongDoc& d) {
    inspector::CInfoPage& info = *p.window->infoPage();
    info.model.Flush();
    for (size_t i = 0; i < info.model.Size(); ++i)
        if ((info.model.Tag(i) & engine::kTagDamage) && info.model.FileOffset(i) == d.damageAt)
            return static_cast<int>(i);
    return -1;
}

void DoubleClickDamage(Program& p, const LongDoc& d) {
    ClickTab(p, inspector::kInfoPage);
    const int finding = DamageFinding(p, d);
    ASSERT_GE(finding, 0);
    DoubleClickRow(p.window->infoPage()->list, finding);
}

enum class Command { Find, DoubleClick, Back };

const char* Name(Command c) {
    switch (c) {
        case Command::Find: return "Find";
        case Command::DoubleClick: return "a finding's double-click";
        case Command::Back: return "Back";
    }
    return "";
}

// Glimmet's findings of a document lead nowhere (its tags carry no place),
// and its graphics records are listed without a Cancel: no double-click of
// Glimmet's leads to a place on a list a cancel cut.
bool Has(bool glimmet, Command c) { return !(glimmet && c == Command::DoubleClick); }

// What a person sees once `c` (Find, or the damaged byte's double-click)
// has been given on a document just opened, in a window of its own: one
// engine serves one window at a time.
CodesSeen AfterAFreshOpen(bool glimmet, Command c) {
    Program p(glimmet);
    const LongDoc d = WriteLongDoc(p.dir);
    p.sheet().LoadDocument(d.path, false);
    if (c == Command::Find) {
        ClickTab(p, kCodesPage);
        FindZebra(p);
    } else {
        DoubleClickDamage(p, d);
    }
    return SeenOnCodes(p);
}

// The window just before `c` is given: the Codes page's list cut by a
// cancel short of where `c` leads, a row before the cut selected. For
// Back, what its entry's row showed on the whole list.
CodesSeen BeforeTheCommand(Program& p, const LongDoc& d, Command c) {
    p.sheet().LoadDocument(d.path, false);
    CodesSeen chosen;
    if (c == Command::Back) {
        // Whole first: the three words' row chosen, and Find of the first
        // word from the top keeps it in the history; then the filter
        // switched on, and off again with Escape on that fill.
        ClickTab(p, kCodesPage);
        WaitForTheFill(p);
        CCodesPage& codes = p.codes();
        int zebra = -1;
        for (size_t i = 0; i < codes.codes.Size() && zebra < 0; ++i)
            if (codes.codes.FileOffset(i) == d.zebraAt) zebra = static_cast<int>(i);
        EXPECT_GE(zebra, 0);
        ClickRow(codes.codeList, zebra);
        chosen = SeenOnCodes(p);
        p.dialogs.commands.search = inspector::SearchChoice{false, "Sound", false};
        p.window->findAction->trigger();
        Settle();
        EXPECT_EQ(p.sheet().History().size(), 1u);
        EXPECT_NE(p.codes().SelectedCodeRow(), zebra);
        QTest::mouseClick(codes.filterBox, Qt::LeftButton);
        WaitForTheFill(p);
        const inspector::testing::EscapeOnProgressDialog escape(p.window.get(), FillCaption());
        QTest::mouseClick(codes.filterBox, Qt::LeftButton);
        WaitForTheFill(p);
        EXPECT_EQ(escape.Pressed(), 1);
        EXPECT_FALSE(codes.FilterOn());
    } else {
        {
            const inspector::testing::EscapeOnProgressDialog escape(p.window.get(), FillCaption());
            ClickTab(p, kCodesPage);
            WaitForTheFill(p);
            EXPECT_EQ(escape.Pressed(), 1);
        }
        // End, Up: the last row before the cut, the list scrolled to its end.
        QAbstractItemView* list = p.codes().codeList;
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Up);
        Settle();
        if (c == Command::DoubleClick) ClickTab(p, inspector::kInfoPage);
    }
    EXPECT_EQ(LastRow(p), kCanceled);
    return chosen;
}

void Give(Program& p, const LongDoc& d, Command c) {
    switch (c) {
        case Command::Find: FindZebra(p); break;
        case Command::DoubleClick: DoubleClickDamage(p, d); break;
        case Command::Back:
            QTest::mouseClick(p.window->backButton, Qt::LeftButton);
            Settle();
            break;
    }
}

// Find, a finding's double-click and Back, given where a cancel left the
// Codes page's list short of the row they lead to: the list is filled
// again with its own dialog, the row is selected and shown as on the
// whole list, and the history takes or gives its entry.
TEST(ListCutByACancel, ACommandPastTheCutFillsTheListAgainAndSelectsItsRow) {
    for (bool glimmet : {false, true}) {
        for (Command c : {Command::Find, Command::DoubleClick, Command::Back}) {
            if (!Has(glimmet, c)) continue;
            SCOPED_TRACE(std::string(glimmet ? "Glimmet, " : "Salvino, ") + Name(c));
            const CodesSeen fresh = c == Command::Back ? CodesSeen{} : AfterAFreshOpen(glimmet, c);
            Program p(glimmet);
            const LongDoc d = WriteLongDoc(p.dir);
            const CodesSeen chosen = BeforeTheCommand(p, d, c);
            const CodesSeen& whole = c == Command::Back ? chosen : fresh;
            if (c != Command::DoubleClick) {
                EXPECT_EQ(whole.text, kZebraRow);
            }
            ASSERT_FALSE(whole.details.empty());
            const size_t history = p.sheet().History().size();
            const size_t dialogs = p.ctx.progress.captions.size();
            const auto fills = [&p, dialogs] {
                const auto& all = p.ctx.progress.captions;
                return std::count(all.begin() + static_cast<std::ptrdiff_t>(dialogs), all.end(),
                                  FillCaption().toStdString());
            };

            Give(p, d, c);
            EXPECT_EQ(p.sheet().ActivePage(), kCodesPage);
            EXPECT_EQ(SeenOnCodes(p), whole);
            const int row = p.codes().SelectedCodeRow();
            ASSERT_GE(row, 0);
            EXPECT_EQ(p.codes().codes.FileOffset(static_cast<size_t>(row)),
                      c == Command::DoubleClick ? d.damageAt : d.zebraAt);
            EXPECT_NE(LastRow(p), kCanceled);
            EXPECT_EQ(p.sheet().History().size(), c == Command::Back ? history - 1 : history + 1);
            EXPECT_EQ(p.window->backButton->isEnabled(), c != Command::Back);
            EXPECT_EQ(fills(), 1);
            EXPECT_TRUE(p.ctx.messages.boxes.empty()) << p.ctx.messages.boxes.front().text;
        }
    }
}

// The same with Escape on that fill too: the list, its selected row and
// the detail stay as they were, nothing goes into or out of the history,
// and Back is as it was.
TEST(ListCutByACancel, ACancelledRefillLeavesTheListAndTheHistoryAsTheyWere) {
    for (bool glimmet : {false, true}) {
        for (Command c : {Command::Find, Command::DoubleClick, Command::Back}) {
            if (!Has(glimmet, c)) continue;
            SCOPED_TRACE(std::string(glimmet ? "Glimmet, " : "Salvino, ") + Name(c));
            Program p(glimmet);
            const LongDoc d = WriteLongDoc(p.dir);
            BeforeTheCommand(p, d, c);
            const CodesSeen before = SeenOnCodes(p);
            ASSERT_GE(before.row, 0);
            ASSERT_FALSE(before.details.empty());
            const int rows = p.codes().codeList->model()->rowCount();
            const int top = p.codes().codeList->FirstVisibleRow();
            const std::vector<inspector::HistoryEntry> history = p.sheet().History();
            const bool back = p.window->backButton->isEnabled();
            {
                const inspector::testing::EscapeOnProgressDialog escape(p.window.get(), FillCaption());
                Give(p, d, c);
                EXPECT_EQ(escape.Pressed(), 1);
            }
            Settle();
            EXPECT_EQ(p.sheet().ActivePage(), kCodesPage);
            EXPECT_EQ(SeenOnCodes(p), before);
            EXPECT_EQ(p.codes().codeList->model()->rowCount(), rows);
            EXPECT_EQ(LastRow(p), kCanceled);
            EXPECT_EQ(p.codes().codeList->FirstVisibleRow(), top);
            ASSERT_EQ(p.sheet().History().size(), history.size());
            for (size_t i = 0; i < history.size(); ++i) {
                EXPECT_EQ(p.sheet().History()[i].pageKind, history[i].pageKind);
                EXPECT_EQ(p.sheet().History()[i].value, history[i].value);
            }
            EXPECT_EQ(p.window->backButton->isEnabled(), back);
            EXPECT_TRUE(p.ctx.messages.boxes.empty()) << p.ctx.messages.boxes.front().text;
        }
    }
}

}  // namespace
}  // namespace legacy::testing

int main(int argc, char** argv) {
    // Test discovery runs this too, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
