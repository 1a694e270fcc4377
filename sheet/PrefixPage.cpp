/*
 * Shows a document's prefix packets as a sheet page: a packet list on the left and, on the right,
 * the selected packet's detail, which is either its data or the places that use it. UpdatePage
 * routes the sheet's flags. The three print requests write a ruled heading and a listing into the
 * detail model, font and hex flags restyle, and a document flag refills the packet list at once or
 * leaves the refill to Activated. FillPacketList rebuilds the list and reselects the user's
 * packet, and every selection change reaches ShowSelectedPacket through OnSelectedRowChanged.
 * Double-clicks hand packets to the codes page and push history, and in hex mode a detail row can
 * be edited.
 */
#include "sheet/PrefixPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/Session.h"
#include "engine/Captions.h"
#include "engine/Check.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/OutputSink.h"
#include "sheet/CodesPage.h"
#include "sheet/ListOutput.h"
#include "sheet/RowEdit.h"
#include "sheet/Text.h"

namespace inspector {

namespace {

// A rule of 61 '=' characters, placed above and below each printed heading in UpdatePage.
const std::string kRule(61, '=');

}  // namespace

CPrefixPage::CPrefixPage(CTabSheet& sheet, SheetDialogs& dialogs, QWidget* parent)
    : PageWidget(sheet, kPrefixPage, parent), dialogs_(dialogs) {
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    hexBox = new QCheckBox(QString::fromLatin1(engine::Text(engine::Msg::HexDisplay)), this);
    hexBox->setShortcut(QKeySequence());  // its Alt+H is the Help menu's
    filterBox = new QCheckBox(QString::fromLatin1(engine::Text(engine::Msg::ApplyFilter)), this);
    usesButton = new QRadioButton(QStringLiteral("List references to this Packet"), this);
    dataButton = new QRadioButton(QStringLiteral("List Packet data"), this);
    top->addWidget(hexBox);
    top->addWidget(filterBox);
    top->addStretch(1);
    top->addWidget(dataButton);
    top->addWidget(usesButton);
    outer->addLayout(top);
    auto* lists = new QHBoxLayout;
    packetList = MakeList(this, &packets, &CPrefixPage::StyleOf);
    detailList = MakeDetailList(this, &details, &CPrefixPage::StyleOf);
    // The detail takes the width a dump row needs; the packet list the rest.
    lists->addWidget(packetList, 1);
    auto* right = new QVBoxLayout;
    packetName = new QLabel(QStringLiteral("Prefix Packet Name Goes here"), this);
    right->addWidget(packetName);
    right->addWidget(detailList, 1);
    lists->addLayout(right, 0);
    outer->addLayout(lists, 1);
    // The profile's page dialect decides whether the data/uses choice and the name label are
    // shown. With the buttons hidden, the user cannot leave data mode, which OnInitDialog sets.
    const PageDialect& dialect = sheet.Profile().pages;
    usesButton->setVisible(dialect.prefixUses);
    dataButton->setVisible(dialect.prefixUses);
    if (!dialect.prefixName) packetName->clear();

    OnSelectedRowChanged(packetList, this, [this] { ShowSelectedPacket(); });
    OnRowActivated(packetList, [this](int row) { PacketDoubleClicked(row); });
    OnRowActivated(detailList, [this](int row) { DetailDoubleClicked(row); });
    // Hex display is a sheet-wide setting. It is stored, and every page is refreshed with
    // kUpdateHex, which on this page sets the box from that setting.
    connect(hexBox, &QCheckBox::clicked, this, [this](bool on) {
        sheet_.Settings().hex = on ? 1 : 0;
        sheet_.RefreshAllPages(kUpdateHex);
    });
    connect(filterBox, &QCheckBox::clicked, this, [this] { UpdatePage(kUpdateDocument); });
    connect(usesButton, &QRadioButton::clicked, this, [this] {
        uses_ = true;
        UpdatePage(kUpdateDocument);
    });
    connect(dataButton, &QRadioButton::clicked, this, [this] {
        uses_ = false;
        UpdatePage(kUpdateDocument);
    });
}

// Colours are set in order, so a later match wins: text-block purple beats packet or
// cross-reference blue, which beats damage red. A tag with kTagDamage and kTagPacket is therefore
// drawn blue and underlined. The tag's top bit strikes the line out.
LineStyle CPrefixPage::StyleOf(uint32_t tag) {
    LineStyle s;
    s.strikeOut = (tag & 0x80000000u) != 0;
    s.underline = (tag & (engine::kTagTextBlock | engine::kTagPacket)) != 0;
    if (tag & engine::kTagDamage) s.colour = QColor(0xFF, 0, 0);
    if (tag & (engine::kTagPacket | engine::Ctx().profile->tagCrossRef)) s.colour = QColor(0, 0, 0xFF);
    if (tag & engine::kTagTextBlock) s.colour = QColor(0x80, 0, 0x80);
    return s;
}

bool CPrefixPage::FilterOn() const { return filterBox->isChecked(); }
void CPrefixPage::SetFilterOff() { filterBox->setChecked(false); }

int CPrefixPage::Mode() const { return hexBox->isChecked() ? engine::kModeHex : engine::kModeDecoded; }

int CPrefixPage::SelectedPacketRow() const { return SelectedListRow(packetList); }

void CPrefixPage::OnInitDialog() {
    dataButton->setChecked(true);
    uses_ = false;
    UpdatePage(kUpdateAll);
}

void CPrefixPage::Activated() {
    if (needsRefill_) FillPacketList();
}

void CPrefixPage::UpdatePage(uint32_t flags) {
    if (!created_) return;
    engine::ClearHighlight();
    engine::DocFile* doc = sheet_.Document();
    engine::PacketFilter filter;
    for (size_t i = 0; i < 8; ++i) filter.words[i] = sheet_.Settings().prefixMasks[i];
    const engine::PacketFilter* masks = FilterOn() ? &filter : nullptr;
    // The three print requests are whole values compared with ==, not bits. Each writes into the
    // detail model and returns without touching the packet list.
    if (flags == kPrintEveryItem) {
        engine::PrintLine(&details, kRule);
        engine::PrintLine(&details, FilterOn() ? "All FILTERED Detailed Prefix Packets Display"
                                               : "All Detailed Prefix Packets Display");
        engine::PrintLine(&details, kRule);
        if (doc) engine::ShowPacketDetail(doc, &details, -1, Mode(), masks);
        details.Flush();
        return;
    }
    if (flags == kPrintDetail) {
        const int row = SelectedPacketRow();
        engine::PrintLine(&details, kRule);
        engine::PrintLine(&details, row < 0 ? "No Prefix Packet Selected!" : "Selected Prefix Packet Display");
        engine::PrintLine(&details, kRule);
        if (row >= 0 && doc)
            engine::ShowPacketDetail(doc, &details, static_cast<int32_t>(packets.Tag(static_cast<size_t>(row)) & 0xFFFF),
                                     Mode(), nullptr);
        details.Flush();
        return;
    }
    if (flags == kPrintSummary) {
        engine::PrintLine(&details, kRule);
        engine::PrintLine(&details, "Summary List of Prefix Packets");
        engine::PrintLine(&details, kRule);
        const int row = SelectedPacketRow();
        if (row >= 0) engine::HighlightTag(packets.Tag(static_cast<size_t>(row)) & 0xFFFF);
        if (doc) engine::ListAllPackets(doc, &details, Mode(), masks, 0);
        engine::ClearHighlight();
        details.Flush();
        return;
    }
    if (flags & kUpdateFont) {
        const QFont font = ListOrFixedFont(sheet_.Settings());
        packetList->setFont(font);
        detailList->setFont(font);
    }
    if (flags & kUpdateHex) hexBox->setChecked(sheet_.Settings().hex != 0);
    if (!(flags & kUpdateDocument)) {
        ShowSelectedPacket();
        return;
    }
    // A document change refills at once when this page is showing or the profile asks for it;
    // otherwise Activated fills the list later.
    if (sheet_.ActivePage() == kPrefixPage || sheet_.Profile().pages.refillAtOnce)
        FillPacketList();
    else if (doc)
        needsRefill_ = true;
}

// Keeps the user's place. The selected packet's id is read before the model is cleared, and after
// the fill the first row whose id is at least that id is selected and centred. With ids 3, 7 and 9
// listed and 5 selected before, row 1 (id 7) is chosen; if no id reaches the old one, row stays -1
// and nothing is selected.
void CPrefixPage::FillPacketList() {
    const int selected = SelectedPacketRow();
    const std::optional<uint32_t> previous =
        selected >= 0 ? std::optional<uint32_t>(packets.Tag(static_cast<size_t>(selected)) & 0xFFFF) : std::nullopt;
    packets.Clear();
    details.Clear();
    engine::DocFile* doc = sheet_.Document();
    if (!doc) {
        packets.Append(engine::Text(engine::Msg::NoFileOpen), 0);
        packets.Flush();
        needsRefill_ = false;
        return;
    }
    engine::PacketFilter filter;
    for (size_t i = 0; i < 8; ++i) filter.words[i] = sheet_.Settings().prefixMasks[i];
    engine::ListAllPackets(doc, &packets, Mode(), FilterOn() ? &filter : nullptr, engine::kCaptionPrefixSummary);
    if (packets.Size() == 0) {
        packets.Append(engine::Text(engine::Msg::AllFilteredOut), 0);
        packets.Flush();
        needsRefill_ = false;
        return;
    }
    packets.Flush();
    bool shown = false;
    if (previous) {
        int row = -1;
        for (size_t i = 0; i < packets.Size() && row < 0; ++i)
            if ((packets.Tag(i) & 0xFFFF) >= *previous) row = static_cast<int>(i);
        shown = SelectListRow(packetList, row, true);
    } else {
        shown = SelectListRow(packetList, 0, false);
    }
    // SelectListRow returns false when the selected row did not change. Its change handler then
    // did not run, so the detail is redrawn here for the new contents.
    if (!shown) ShowSelectedPacket();
    needsRefill_ = false;
}

// The details are cleared before the early return, so with no document or no selection the pane is
// empty while the name label keeps its last text. Id 0 always shows data, even in uses mode.
void CPrefixPage::ShowSelectedPacket() {
    engine::DocFile* doc = sheet_.Document();
    const int row = SelectedPacketRow();
    details.Clear();
    if (!doc || row < 0) return;
    const uint32_t tag = packets.Tag(static_cast<size_t>(row));
    if (sheet_.Profile().pages.prefixName)
        packetName->setText(MarkControls(DecodeCp1252(packets.Text(static_cast<size_t>(row)))));
    const uint32_t id = tag & 0xFFFF;
    {
        const engine::DescribeIntoScope into(&details);
        if (uses_ && id != 0)
            engine::ListPacketUsage(doc, &details, id, Mode());
        else
            engine::ShowPacketDetail(doc, &details, static_cast<int32_t>(id), Mode(), nullptr);
    }
    details.Flush();
}

// A value with the text-block bit is first passed to the sub-document page, then reduced by
// OffsetOf to a row here. Rows past the end are ignored; the check runs after Flush, so Size
// counts every appended line.
void CPrefixPage::SelectItem(uint32_t value) {
    if (value & engine::kTagTextBlock) {
        if (SheetPage* sub = sheet_.PageAt(kSubDocPage)) sub->SelectItem(value);
        value = engine::OffsetOf(value);
    }
    packets.Flush();
    if (value >= packets.Size()) return;
    if (!SelectListRow(packetList, static_cast<int>(value), false)) ShowSelectedPacket();
}

// Acts only on the selected row, with a document open, and only on packet or text-block lines. It
// points the codes page at the packet, then pushes history. The value pushed is the row when the
// profile sets backToPacketLine, else the id for a packet, else the row tagged as a text block.
void CPrefixPage::PacketDoubleClicked(int row) {
    if (row < 0 || row != SelectedPacketRow() || !sheet_.Document()) return;
    const uint32_t tag = packets.Tag(static_cast<size_t>(row));
    if (!(tag & (engine::kTagTextBlock | engine::kTagPacket))) return;
    const uint32_t id = engine::OffsetOf(tag);
    if (auto* sub = dynamic_cast<CCodesPage*>(sheet_.PageAt(kSubDocPage))) sub->SetSourcePacket(id, 0);
    if (sheet_.Profile().pages.backToPacketLine)
        sheet_.PushHistory(kPrefixPage, static_cast<uint32_t>(row), tag);
    else if (tag & engine::kTagPacket)
        sheet_.PushHistory(kPrefixPage, id, tag);
    else
        sheet_.PushHistory(kPrefixPage, static_cast<uint32_t>(row), engine::kTagTextBlock);
}

void CPrefixPage::DetailDoubleClicked(int d) {
    if (d < 0 || static_cast<size_t>(d) >= details.Size()) return;
    const uint32_t t = details.Tag(static_cast<size_t>(d));
    const int packetRow = SelectedPacketRow();
    engine::DocFile* doc = sheet_.Document();
    if (hexBox->isChecked() && doc && sheet_.ReadOnly()) {
        ReadOnlyBox();
        return;
    }
    if (hexBox->isChecked() && doc && packetRow >= 0) {
        const uint32_t id = packets.Tag(static_cast<size_t>(packetRow)) & 0xFFFF;
        // Offset of the packet's index entry: each id adds 14 to the index position, summed in 64
        // bits. Position 1000 and id 3 give 1042.
        const int64_t entry = int64_t{sheet_.Header().IndexPosition()} + int64_t{id} * 14;
        // In the uses list only the index entry is a row to edit.
        if (!uses_ || details.FileOffset(static_cast<size_t>(d)) == entry) {
            DialogRowEditor editor(dialogs_, ListOrFixedFont(sheet_.Settings()));
            // The edit refreshes every page (-1) or only this one, as the profile says. After a
            // write, the same detail row is reselected if it still exists.
            const int only = sheet_.Profile().pages.prefixEditRefreshesAll ? -1 : kPrefixPage;
            if (RowEdit(sheet_, details, static_cast<size_t>(d), editor, nullptr, only) == RowEditOutcome::Written &&
                static_cast<size_t>(d) < details.Size())
                SelectListRow(detailList, d, false);
        }
    }
    // Whether or not an edit ran, cross-reference, text-block and packet lines navigate while a
    // packet is selected. A cross-reference clears the codes page's source; the other lines give
    // it the id and block taken from the tag. History then records the packet row, the tag and the
    // line's file offset.
    if (!(t & (engine::Ctx().profile->tagCrossRef | engine::kTagTextBlock | engine::kTagPacket)) || packetRow < 0) return;
    if (auto* sub = dynamic_cast<CCodesPage*>(sheet_.PageAt(kSubDocPage))) {
        if (t & engine::Ctx().profile->tagCrossRef)
            sub->ClearSource();
        else
            sub->SetSourcePacket(t & 0xFFFF, engine::BlockOf(t));
    }
    sheet_.PushHistory(kPrefixPage, static_cast<uint32_t>(packetRow), t, details.FileOffset(static_cast<size_t>(d)));
}

}  // namespace inspector
