#include "sheet/CodesPage.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>
#include <QSettings>
#include <QVBoxLayout>

#include "engine/Captions.h"
#include "engine/DocFile.h"
#include "engine/EngineContext.h"
#include "engine/Operation.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/PacketNames.h"
#include "engine/Session.h"
#include "engine/TextOps.h"
#include "engine/Walker.h"
#include "graphics/Dumper.h"
#include "sheet/ListOutput.h"
#include "sheet/RowEdit.h"
#include "sheet/Text.h"

namespace inspector {

namespace {

const std::string kRule(61, '=');
constexpr uint32_t kGraphicsData = 0x6F;
// As the walker: a listing this long shows its progress, in this many steps.
constexpr uint32_t kProgressFromBytes = 20000;
constexpr int kProgressSteps = 50;
// The walk of the list goes on in slices this long between turns of the
// event loop.
constexpr std::chrono::milliseconds kStepBudget(12);
// The most a walk for one line's text reads: more than any one item.
constexpr uint32_t kItemWalk = 0x40000;

}  // namespace

// The Sub Document page's header is the engine's around each of its calls.
class CCodesPage::HeaderInForce {
public:
    explicit HeaderInForce(const CCodesPage& page) {
        if (page.SubDocument()) scope_.emplace(page.SubHeader());
    }

private:
    std::optional<engine::HeaderScope> scope_;
};

CCodesPage::CCodesPage(CTabSheet& sheet, SheetDialogs& dialogs, int index, QWidget* parent)
    : PageWidget(sheet, index, parent), dialogs_(dialogs), profile_(sheet.Profile()) {
    {
        QSettings store = SettingsStore(profile_);
        filter_ = store.value(QStringLiteral("Settings/Filter Codes"), 0).toUInt() != 0;
    }
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    hexBox = new QCheckBox(QString::fromLatin1(engine::Text(engine::Msg::HexDisplay)), this);
    hexBox->setShortcut(QKeySequence());  // its Alt+H is the Help menu's
    filterBox = new QCheckBox(QString::fromLatin1(engine::Text(engine::Msg::ApplyFilter)), this);
    filterBox->setChecked(filter_);
    codeName = new QLabel(profile_.pages.codeName ? QStringLiteral("Code name goes here") : QString(), this);
    top->addWidget(hexBox);
    top->addWidget(filterBox);
    top->addWidget(codeName, 1);
    outer->addLayout(top);
    auto* lists = new QHBoxLayout;
    codeList = new CodeListView(this);
    codeList->setModel(&codes);
    codeList->setItemDelegate(new TaggedItemDelegate(&CCodesPage::StyleOf, codeList));
    detailList = MakeDetailList(this, &details, &CCodesPage::StyleOf);
    // The detail takes the width a dump row needs; the code list the rest.
    lists->addWidget(codeList, 1);
    lists->addWidget(detailList, 0);
    outer->addLayout(lists, 1);

    codes.SetTextMaker([this](size_t row) { return MakeRowText(row); });
    codes.SetFinisher([this] { FinishFill(); });
    OnSelectedRowChanged(codeList, this, [this] {
        selected_ = true;  // the user's choice stands while the list fills
        ShowCodeDetail();
    });
    // Scrolled to the end while the walk goes on: the next step at once.
    connect(codeList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (fill_ && value >= codeList->verticalScrollBar()->maximum()) StepFill(kStepBudget);
    });
    OnRowActivated(detailList, [this](int row) { DetailDoubleClicked(row); });
    connect(hexBox, &QCheckBox::clicked, this, [this](bool on) {
        sheet_.Settings().hex = on ? 1 : 0;
        sheet_.RefreshAllPages(kUpdateHex);
    });
    connect(filterBox, &QCheckBox::clicked, this, [this](bool on) {
        filter_ = on;
        UpdatePage(kUpdateDocument);
    });
}

CCodesPage::~CCodesPage() {
    StopFill();
    QSettings store = SettingsStore(profile_);
    store.setValue(QStringLiteral("Settings/Filter Codes"), QString::number(filter_ ? 1 : 0));
}

LineStyle CCodesPage::StyleOf(uint32_t tag) {
    LineStyle s;
    s.strikeOut = (tag & 0x80000000u) != 0;
    s.underline = (tag & engine::kTagPacket) != 0;
    if (tag & engine::kTagDamage) s.colour = QColor(0xFF, 0, 0);
    if (tag & engine::kTagPacket) s.colour = QColor(0, 0, 0xFF);
    return s;
}

bool CCodesPage::FilterOn() const { return filter_; }

void CCodesPage::SetFilterOff() {
    filter_ = false;
    filterBox->setChecked(false);
}

int CCodesPage::Mode() const { return hexBox->isChecked() ? engine::kModeHex : engine::kModeDecoded; }

uint32_t CCodesPage::Length() const {
    if (SubDocument() && sourceKind_ != kGraphicsData) return place_ ? place_->size : 0;
    return engine::kWalkToEnd;
}

engine::FileHeader CCodesPage::SubHeader() const {
    engine::FileHeader h = engine::CurrentDocument().header;
    uint32_t offset = 0;
    uint8_t type = engine::kFileTypeDocument;
    if (sourceKind_ == kGraphicsData) {
        offset = sourceDataOffset_;
        type = engine::kFileTypeGraphics;
    } else if (place_) {
        offset = place_->offset;
    } else {
        type = 0;  // no block opened: nothing is listed
    }
    for (int i = 0; i < 4; ++i) h.bytes[4 + i] = static_cast<uint8_t>(offset >> (8 * i));
    h.SetFileType(type);
    h.bytes[10] = 2;
    h.bytes[11] = 0;
    return h;
}

int CCodesPage::SelectedCodeRow() const { return SelectedListRow(codeList); }

void CCodesPage::SetSourcePacket(uint32_t id, uint32_t block) {
    sourcePacket_ = id;
    block_ = block;
    const auto& packets = engine::CurrentDocument().packets;
    sourceKind_ = id < packets.size() ? packets[id].entry.Type() : 0;
    sourceDataOffset_ = id < packets.size() ? packets[id].entry.DataOffset() : 0;
}

void CCodesPage::ClearSource() {
    sourcePacket_ = sourceKind_ = block_ = sourceDataOffset_ = 0;
    place_.reset();
}

void CCodesPage::OnInitDialog() { UpdatePage(kUpdateAll); }

void CCodesPage::Activated() {
    engine::ClearHighlight();
    if (needsRefill_) FillCodeList();
}

void CCodesPage::UpdatePage(uint32_t flags) {
    if (!created_) return;
    if (SubDocument() && profile_.pages.subDocTabTitle) ShowSourceInTab();
    engine::ClearHighlight();
    engine::DocFile* doc = sheet_.Document();
    if (flags == kPrintEveryItem || flags == kPrintDetail || flags == kPrintSummary) FinishFill();
    const HeaderInForce header(*this);
    const bool listable = doc && engine::CurrentDocument().header.IsDocument();
    const bool graphics = doc && engine::CurrentDocument().header.IsGraphics();
    // A record is found by its row's item data, a code by its row's place.
    const auto describe = [&](size_t row) {
        const uint32_t tag = codes.Tag(row);
        if (graphics && tag != 0)
            graphics::DumpQwgRecordAt(doc, &details, tag, Mode(), Base());
        else if (listable && codes.FileOffset(row) > 0)
            engine::DescribeCodeAt(doc, &details, tag, codes.FileOffset(row), Mode(), Length());
    };
    if (flags == kPrintEveryItem) {
        engine::PrintLine(&details, kRule);
        engine::PrintLine(&details, "COMPLETE list of QW Codes/QWG Records");
        if (filter_) engine::PrintLine(&details, engine::Text(engine::Msg::ListFiltered));
        engine::PrintLine(&details, kRule);
        {
            const engine::DescribeIntoScope into(&details);
            // On paper a rule parts one detail from the next.
            for (size_t i = 0, n = codes.Size(); i < n; ++i) {
                describe(i);
                if (n > 1) engine::PrintRule(80);
            }
        }
        details.Flush();
        return;
    }
    if (flags == kPrintDetail) {
        const int row = SelectedCodeRow();
        engine::PrintLine(&details, kRule);
        engine::PrintLine(&details, row < 0 ? "No QW Code/QWG Record Selected!" : "Selected QW Code/QWG Record Display");
        engine::PrintLine(&details, kRule);
        if (row >= 0) {
            const engine::DescribeIntoScope into(&details);
            describe(static_cast<size_t>(row));
        }
        details.Flush();
        return;
    }
    if (flags == kPrintSummary) {
        engine::PrintLine(&details, kRule);
        engine::PrintLine(&details, "Summary List of QW Codes/QWG Records");
        if (filter_) engine::PrintLine(&details, engine::Text(engine::Msg::ListFiltered));
        engine::PrintLine(&details, kRule);
        const int row = SelectedCodeRow();
        // The printed listing goes to the page, not into the list shown.
        if (listable) {
            if (row >= 0)
                engine::HighlightLine(codes.Tag(static_cast<size_t>(row)), codes.FileOffset(static_cast<size_t>(row)));
            const auto m = Masks(false);
            engine::ListDocumentCodes(doc, engine::SilentTarget(), Mode(), m[0], m[1], Length());
        } else if (graphics) {
            const auto m = Masks(true);
            graphics::ListQwgRecords(doc, engine::SilentTarget(), Mode(), m[0], m[1], Base());
        }
        engine::HighlightLine(engine::kNoHighlight, engine::kNoFileOffset);
        return;
    }
    if (flags & kUpdateFont) {
        const QFont font = ListOrFixedFont(sheet_.Settings());
        codeList->setFont(font);
        detailList->setFont(font);
    }
    if (flags & kUpdateHex) hexBox->setChecked(sheet_.Settings().hex != 0);
    if (!(flags & kUpdateDocument)) {
        ShowCodeDetail();
        return;
    }
    StopFill();  // what it walks has changed
    if (sheet_.ActivePage() == kCodesPage || sheet_.ActivePage() == kSubDocPage || profile_.pages.refillAtOnce)
        FillCodeList();
    else if (doc)
        needsRefill_ = true;
}

std::array<uint32_t, 2> CCodesPage::Masks(bool graphics) const {
    if (!filter_) return {0xFFFFFFFF, 0xFFFFFFFF};
    return graphics ? sheet_.Settings().graphicsMasks : sheet_.Settings().codeMasks;
}

uint32_t CCodesPage::Base() const { return SubDocument() ? sourceDataOffset_ : 0; }

// Lines of the walk into the list: held by item data alone where the text
// can be made again from the item at their place. Code lines come so
// without their text.
class CCodesPage::RowSink final : public engine::ListTarget {
public:
    explicit RowSink(CodeListModel& model) : ListTarget(true), model_(model) {}
    bool keepAll = false;  // graphics records: every text is kept

    void Append(std::string_view text, uint32_t tag) override { AppendAt(text, tag, engine::kNoFileOffset); }
    // A line is made again from the item at its place: lines without one
    // keep their text.
    void AppendAt(std::string_view text, uint32_t tag, int64_t fileOffset) override {
        if (!keepAll && fileOffset > 0 && !(tag & engine::kTagDamage))
            model_.AppendTag(tag, fileOffset);
        else
            model_.AppendText(text, tag, fileOffset);
    }
    void AppendPlaced(uint32_t tag, int64_t fileOffset) override { model_.AppendTag(tag, fileOffset); }
    void AppendPlacedTags(std::span<const uint32_t> tags, uint32_t fieldMask, uint64_t above) override {
        model_.AppendTags(tags, fieldMask, above);
    }
    size_t Size() const override { return model_.Held(); }
    // The last line's too, which a damage finding merges into: made again.
    std::string Text(size_t i) const override { return model_.Text(i); }
    uint32_t Tag(size_t i) const override { return model_.Tag(i); }
    void RemoveLast() override { model_.RemoveLast(); }

private:
    CodeListModel& model_;
};

void CCodesPage::FillCodeList() {
    std::optional<int64_t> previous;
    if (!SubDocument()) {
        const int row = SelectedCodeRow();
        if (row >= 0 && codes.FileOffset(static_cast<size_t>(row)) >= 0)
            previous = codes.FileOffset(static_cast<size_t>(row));
    }
    StopFill();
    codes.Clear();
    details.Clear();
    needsRefill_ = false;
    selected_ = false;
    cut_ = false;
    previous_ = previous;
    engine::DocFile* doc = sheet_.Document();
    if (!doc) {
        codes.AppendText(engine::Text(engine::Msg::NoFileOpen), 0);
        codes.Flush();
        ClearSource();
        return;
    }
    if (!rowSink_) rowSink_ = std::make_unique<RowSink>(codes);
    const HeaderInForce header(*this);
    const engine::FileHeader& inForce = engine::CurrentDocument().header;
    if (inForce.IsDocument() && (!SubDocument() || place_)) {
        rowSink_->keepAll = false;
        fillMode_ = Mode();
        fillMasks_ = Masks(false);
        engine::EnsurePacketTable(doc, fillMode_, engine::kCaptionScanningPrefixPackets);
        engine::CodeWalkRequest rq;
        rq.file = doc;
        rq.mode = fillMode_;
        rq.groupMask = fillMasks_[0];
        rq.classMask = fillMasks_[1];
        rq.length = Length();
        rq.captionId = engine::Ctx().profile->codeListCaption;
        const int32_t size = engine::SeekDocFile(doc, 0, 2);
        const uint32_t fileSize = size > 0 ? static_cast<uint32_t>(size) : 0;
        fillEnd_ = rq.length == engine::kWalkToEnd ? fileSize : inForce.DocOffset() + rq.length;
        std::unique_ptr<engine::CProgressDialog> progress;
        if (fileSize >= kProgressFromBytes) {
            progress = std::make_unique<engine::CProgressDialog>(rq.captionId);
            if (progress->Create()) {
                progress->SetRange(0, kProgressSteps);
                progress->SetStep(1);
            } else {
                progress.reset();
            }
        }
        fill_ = std::make_unique<CodeListFill>(rq, rowSink_.get(), inForce, std::move(progress), &codes);
        ++fillRound_;
        StepFill(std::chrono::milliseconds(0));  // the first window: the first screen
        return;
    }
    if (inForce.IsGraphics()) {
        rowSink_->keepAll = true;
        const auto m = Masks(true);
        graphics::ListQwgRecords(doc, rowSink_.get(), Mode(), m[0], m[1], Base());
    }
    EndFill();
}

void CCodesPage::StepFill(std::chrono::milliseconds budget, bool later) {
    if (!fill_ || fill_->Running() || stepping_) return;
    stepping_ = true;
    const bool done = fill_->Step(budget);
    codes.Flush();  // the step's windows, in one insertion
    SelectPlaceOrFirst(done);
    stepping_ = false;
    if (done) {
        EndFill();
        return;
    }
    if (!later) return;
    const uint64_t round = fillRound_;
    QTimer::singleShot(0, this, [this, round] { StepFillLater(round); });
}

// A step from the event loop waits while an engine operation runs (a check
// or a repair serving its progress dialog): the list fills on afterwards.
void CCodesPage::StepFillLater(uint64_t round) {
    if (round != fillRound_) return;
    if (engine::CurrentOperation() != engine::Operation::None) {
        QTimer::singleShot(kStepBudget, this, [this, round] { StepFillLater(round); });
        return;
    }
    StepFill(kStepBudget);
}

void CCodesPage::FinishFill() {
    while (fill_ && !fill_->Running()) StepFill(std::chrono::hours(1));
}

void CCodesPage::StopFill() {
    fill_.reset();
    ++fillRound_;
}

void CCodesPage::EndFill() {
    const bool cancelled = fill_ && fill_->Cancelled();
    fill_.reset();
    if (cancelled) codes.AppendText(engine::Text(engine::Msg::Canceled), 0);
    cut_ = cancelled;
    codes.Flush();
    if (codes.Held() == 0) {
        codes.AppendText(filter_ ? engine::Text(engine::Msg::AllFilteredOut)
                                 : SubDocument() ? "No Prefix document selected" : "GLIMMET Assert #01.",
                         0);
        codes.Flush();
        previous_.reset();
        selected_ = true;
        ShowCodeDetail();
        return;
    }
    SelectPlaceOrFirst(true);
}

// The fill going on, walked to its end with its dialog served between
// steps, so that its Cancel is seen; false when that ended it.
bool CCodesPage::RunFillToEnd() {
    while (fill_ && !fill_->Running() && !stepping_) StepFill(kStepBudget, false);
    return !cut_;
}

// Whether the rows before a cancel's cut reach `place`.
bool CCodesPage::Holds(const ListPlace& place) const {
    const size_t n = codes.Held() > 0 ? codes.Held() - 1 : 0;  // the cancel's line aside
    if (place.by == ListPlace::By::Row) return place.at >= 0 && static_cast<size_t>(place.at) < n;
    const auto placeOf = [this](size_t i) { return codes.FileOffset(i); };
    return FirstRowAtOrAfter(n, placeOf, place.at) < n;
}

bool CCodesPage::Reach(const ListPlace& place, bool refill) {
    if (!sheet_.Document()) return true;
    if (fill_) {
        // Begun as the page was shown: this fill is the fresh one.
        if (refill && filter_) {
            SetFilterOff();
            FillCodeList();
        }
        return RunFillToEnd();
    }
    if (refill || (cut_ && !Holds(place))) return FillAgain(refill);
    return true;
}

// The list filled anew, as when the document is opened, with its own
// progress dialog. A cancel puts back the list as it was, its filter, the
// row selected and where it was scrolled to.
bool CCodesPage::FillAgain(bool unfiltered) {
    const int selected = SelectedCodeRow();
    const CodeListView::Standing where = codeList->Where();
    const bool filter = filter_;
    const bool cut = cut_;
    const int mode = fillMode_;
    const std::array<uint32_t, 2> masks = fillMasks_;
    const uint32_t end = fillEnd_;
    CodeListModel before;
    before.Swap(codes);
    if (unfiltered) SetFilterOff();
    FillCodeList();
    if (RunFillToEnd()) return true;

    codes.Swap(before);
    filter_ = filter;
    filterBox->setChecked(filter);
    cut_ = cut;
    fillMode_ = mode;
    fillMasks_ = masks;
    fillEnd_ = end;
    previous_.reset();
    selected_ = true;
    if (!SelectListRow(codeList, selected, false)) ShowCodeDetail();
    codeList->GoBackTo(where);
    return false;
}

void CCodesPage::SelectPlaceOrFirst(bool done) {
    if (selected_) return;
    const size_t n = codes.Shown();
    if (n == 0) return;
    bool shown = false;
    if (previous_) {
        // The place is known once a line at or after it is held.
        size_t last = n;
        while (last > 0 && codes.FileOffset(last - 1) < 0) --last;
        if (!done && (last == 0 || codes.FileOffset(last - 1) < *previous_)) return;
        const size_t row = FirstRowAtOrAfter(n, [this](size_t i) { return codes.FileOffset(i); }, *previous_);
        shown = SelectListRow(codeList, row < n ? static_cast<int>(row) : -1, true);
    } else {
        shown = SelectListRow(codeList, 0, false);
    }
    previous_.reset();
    selected_ = true;
    if (!shown) ShowCodeDetail();
}

namespace {

// The lines of a walk from one item, in the order they were listed: a line
// that a damage finding then merged into is kept too, as it was listed (the
// last line of a fill is made again while the finding merges into it).
class ItemLines final : public engine::ListTarget {
public:
    struct Line {
        std::string text;
        uint32_t tag;
        int64_t fileOffset;
    };
    void Append(std::string_view text, uint32_t tag) override { AppendAt(text, tag, engine::kNoFileOffset); }
    void AppendAt(std::string_view text, uint32_t tag, int64_t fileOffset) override {
        all.push_back({std::string(text), tag, fileOffset});
        listed.push_back(all.size() - 1);
    }
    size_t Size() const override { return listed.size(); }
    std::string Text(size_t i) const override { return i < listed.size() ? all[listed[i]].text : std::string(); }
    uint32_t Tag(size_t i) const override { return i < listed.size() ? all[listed[i]].tag : 0; }
    void RemoveLast() override {
        if (!listed.empty()) listed.pop_back();
    }

    std::vector<Line> all;       // every line listed, the ones taken back too
    std::vector<size_t> listed;  // the list as it stands: indexes into `all`
};

}  // namespace

std::string CCodesPage::MakeRowText(size_t row) const {
    engine::DocFile* doc = sheet_.Document();
    const uint32_t tag = codes.Tag(row);
    const int64_t at = codes.FileOffset(row);
    if (!doc || at <= 0) return {};
    // The k-th line at this place (an item may give more than one).
    size_t k = 0;
    for (size_t r = row; r > 0 && !codes.Kept(r - 1) && codes.FileOffset(r - 1) == at; --r) ++k;
    int64_t end = fillEnd_;
    for (size_t r = row + 1, n = codes.Held(); r < n; ++r) {
        const int64_t o = codes.FileOffset(r);
        if (o > at) {
            end = o;
            break;
        }
    }
    const uint32_t length = end > at ? static_cast<uint32_t>(std::min<int64_t>(end - at, kItemWalk)) : kItemWalk;
    ItemLines lines;
    const HeaderInForce header(*this);
    engine::ListCodeAt(doc, &lines, at, fillMode_, fillMasks_[0], fillMasks_[1], length);
    for (const auto& line : lines.all)
        if (line.fileOffset == at && (line.tag & ~engine::kTagUndo) == (tag & ~engine::kTagUndo) && k-- == 0)
            return line.text;
    return {};
}

void CCodesPage::ShowCodeDetail() {
    details.Clear();
    engine::DocFile* doc = sheet_.Document();
    if (!doc) return;
    const int row = SelectedCodeRow();
    if (profile_.pages.codeName)
        codeName->setText(row < 0 ? QStringLiteral(" ")
                                  : MarkControls(DecodeCp1252(codes.Text(static_cast<size_t>(row)))));
    if (row < 0) return;
    const uint32_t tag = codes.Tag(static_cast<size_t>(row));
    const int64_t at = codes.FileOffset(static_cast<size_t>(row));
    const HeaderInForce header(*this);
    const engine::FileHeader& inForce = engine::CurrentDocument().header;
    // A placeholder line is never described: a record without item data, a
    // code without a place.
    if (inForce.IsGraphics() ? tag == 0 : at <= 0) return;
    {
        const engine::DescribeIntoScope into(&details);
        if (inForce.IsGraphics())
            graphics::DumpQwgRecordAt(doc, &details, tag, Mode(), Base());
        else if (inForce.IsDocument())
            engine::DescribeCodeAt(doc, &details, tag, at, Mode(), Length());
    }
    details.Flush();
}

bool CCodesPage::ListsBlocksOf(uint32_t type) const {
    const auto& types = profile_.pages.textBlockTypes;
    return types.empty() || std::find(types.begin(), types.end(), type) != types.end();
}

void CCodesPage::ShowSourceInTab() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int tab = tabs->indexOf(this);
            if (tab >= 0)
                tabs->setTabText(tab, QString::fromLatin1(
                                          engine::Format("%s%02x", profile_.pages.subDocTabTitle, sourcePacket_).c_str()));
            return;
        }
    }
}

void CCodesPage::SelectItem(uint32_t value) {
    if (value & engine::kTagTextBlock) {
        // The bare kind, with no packet: the Prefix page has set the source
        // (a "Graphics Data" packet) and only asks for its listing.
        const bool sourceSet = value == engine::kTagTextBlock;
        block_ = engine::BlockOf(value);
        if (!sourceSet) sourcePacket_ = value & 0xFFFF;
        if (SubDocument()) {
            const auto& packets = engine::CurrentDocument().packets;
            const uint32_t type = sourcePacket_ < packets.size() ? packets[sourcePacket_].entry.Type() : 0;
            if (!sourceSet) {
                sourceKind_ = type;
                sourceDataOffset_ = sourcePacket_ < packets.size() ? packets[sourcePacket_].entry.DataOffset() : 0;
            }
            if (type != kGraphicsData && ListsBlocksOf(type))
                place_ = engine::TextBlockAt(engine::MakeBlockTag(block_, sourcePacket_));
            else if (type != kGraphicsData)
                place_.reset();
            codeName->setText(DecodeCp1252(engine::Format("From prefix packet 0x%X - (%s)", sourcePacket_,
                                                          engine::PacketTypeName(type, sourcePacket_).c_str())));
        } else {
            codeName->clear();
        }
        UpdatePage(kUpdateDocument);
        return;
    }
    if (value >= codes.Held()) FinishFill();
    codes.Flush();
    if (value >= codes.Shown()) return;
    previous_.reset();
    selected_ = true;
    if (!SelectListRow(codeList, static_cast<int>(value), true)) ShowCodeDetail();
}

void CCodesPage::DetailDoubleClicked(int d) {
    if (d <= 0 || static_cast<size_t>(d) >= details.Size()) return;
    const uint32_t t = details.Tag(static_cast<size_t>(d));
    const int codeRow = SelectedCodeRow();
    if (hexBox->isChecked() && sheet_.Document()) {
        if (sheet_.ReadOnly()) {
            ReadOnlyBox();
            return;
        }
        if (codeRow < 0) return;
        DialogRowEditor editor(dialogs_, ListOrFixedFont(sheet_.Settings()));
        std::string edited;
        const int selected = codeRow;
        StopFill();  // the file changes under it
        if (RowEdit(sheet_, details, static_cast<size_t>(d), editor, &edited) == RowEditOutcome::Written) {
            // The same lines again, as far as the refill kept them.
            if (static_cast<size_t>(selected) < codes.Held()) SelectItem(static_cast<uint32_t>(selected));
            if (static_cast<size_t>(d) < details.Size()) SelectListRow(detailList, d, false);
        }
    }
    if ((t & engine::kTagPacket) && codeRow >= 0)
        sheet_.PushHistory(static_cast<uint32_t>(index_), static_cast<uint32_t>(codeRow), t);
}

}  // namespace inspector
