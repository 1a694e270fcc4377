/*
 * Builds the sheet's pages and the list helpers they share. PageWidget puts off each page's setup
 * until it is first shown: OnSetActive runs OnInitDialog once, then Activated on every activation,
 * and created_ makes UpdatePage ignore pages never shown. UpdatePage takes flags from the sheet.
 * The print-detail flag writes the page's printed section through the engine, kUpdateFont sets the
 * list font, and kUpdateDocument refills. The Information page lists check findings and space
 * totals and can push a finding onto the sheet's history. The Format page lists the file header,
 * fills a storage tree, the class ID and the sizes, and refills only when shown unless the profile
 * says otherwise.
 */
#include "sheet/Pages.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/Session.h"
#include "engine/Check.h"
#include "engine/DocFile.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "graphics/Dumper.h"
#include "platform/desktop/Fonts.h"
#include "sheet/ListOutput.h"
#include "sheet/Text.h"
#include "sheet/TreeTarget.h"

namespace inspector {

namespace {

// The rule of 61 '=' characters printed above and below each section title.
const std::string kRule(61, '=');

// A read-only, sunken, right-aligned field for one value. Its minimum width fits "0,000,000,000
// Bytes " plus 8 pixels, so a ten-digit count is not cut off.
QLabel* ValueField(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("0,000,000,000 Bytes ")) + 8);
    return l;
}

class DetailListView : public QListView {
public:
    using QListView::QListView;
    QSize sizeHint() const override {
        // "00000- " and sixteen bytes in hex and as characters, with room
        // for a longer offset column.
        const int row = fontMetrics().horizontalAdvance(QString(80, QLatin1Char('0')));
        // The width is 80 '0' characters in the list's font plus both frame sides, a vertical
        // scroll bar and 8 pixels. The height is left to QListView.
        const int chrome = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 8;
        return {row + chrome, QListView::sizeHint().height()};
    }
};

// Every page list is set up the same way. The delegate styles rows by their tag through styler,
// uniform item sizes keep long lists quick to lay out, one row can be selected, and nothing can be
// edited.
QListView* SetUpList(QListView* v, QAbstractItemModel* model, LineStyler styler) {
    v->setModel(model);
    v->setItemDelegate(new TaggedItemDelegate(std::move(styler), v));
    v->setUniformItemSizes(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return v;
}

// Return and Enter on a list, taken before the list's own handling.
class ReturnKey final : public QObject {
public:
    // Parented to the view, so the filter is destroyed with it.
    ReturnKey(QAbstractItemView* view, std::function<void(int)> act) : QObject(view), view_(view), act_(std::move(act)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Only a bare Return, or Enter from the keypad, is taken. Any other modifier leaves the
        // key to the list.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        const QModelIndex at = view_->currentIndex();
        // With no current row the key passes on to the list.
        if (!at.isValid()) return false;
        act_(at.row());
        // Consumes the key, so the list's own handling does not also act on it.
        return true;
    }

private:
    QAbstractItemView* view_;
    std::function<void(int)> act_;
};

}  // namespace

QListView* MakeList(QWidget* parent, QAbstractItemModel* model, LineStyler styler) {
    return SetUpList(new QListView(parent), model, std::move(styler));
}

void OnRowActivated(QAbstractItemView* view, std::function<void(int row)> act) {
    // Double-click and Return both call act with the row number.
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, [act](const QModelIndex& i) { act(i.row()); });
    view->installEventFilter(new ReturnKey(view, std::move(act)));
}

QListView* MakeDetailList(QWidget* parent, QAbstractItemModel* model, LineStyler styler) {
    return SetUpList(new DetailListView(parent), model, std::move(styler));
}

int SelectedListRow(const QAbstractItemView* list) {
    const QItemSelectionModel* m = list->selectionModel();
    if (!m) return -1;
    // One range of one row in a single-selection list: nothing per row.
    const QItemSelection s = m->selection();
    // -1 when there is no selection model or nothing is selected. Otherwise the top row of the
    // first range.
    return s.isEmpty() || s.first().isEmpty() ? -1 : s.first().top();
}

bool SelectListRow(QAbstractItemView* list, int row, bool centre) {
    const int before = SelectedListRow(list);
    auto* model = list->model();
    // A row out of range, -1 included, clears the selection and the current index. It reports a
    // change only if something was selected before.
    if (row < 0 || row >= model->rowCount()) {
        list->clearSelection();
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return before != -1;
    }
    const QModelIndex i = model->index(row, 0);
    // In range, the row is selected and scrolled to, centred or at the top. The call reports
    // whether the selected row changed.
    list->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    list->scrollTo(i, centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::PositionAtTop);
    return before != row;
}

void OnSelectedRowChanged(QAbstractItemView* list, QObject* context, std::function<void()> changed) {
    // A model reset clears the selection without a signal: the page that
    // empties its list shows the empty detail itself.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, context,
                     [changed = std::move(changed)](const QItemSelection&, const QItemSelection&) { changed(); });
}

namespace {

// Labels get text decoded from CP1252 bytes.
void SetText(QLabel* l, const std::string& text) { l->setText(DecodeCp1252(text)); }

}  // namespace

std::optional<QFont> ListFontOf(const SheetSettings& settings) {
    // None when the settings hold no list font.
    if (!settings.listFont) return std::nullopt;
    const LogFont& lf = *settings.listFont;
    QFont f(QString::fromLatin1(lf.faceName.c_str()));
    // A nonzero height becomes the pixel size of its absolute value, at least 1, so -13 gives 13
    // pixels. 0 keeps Qt's default size.
    if (lf.height != 0) f.setPixelSize(std::max(1, std::abs(lf.height)));
    // A weight above 0 is clamped to 100..900 before use, so 1000 becomes 900. 0 or less keeps the
    // default weight.
    if (lf.weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.weight, 100, 900)));
    f.setItalic(lf.italic != 0);
    f.setUnderline(lf.underline != 0);
    f.setStrikeOut(lf.strikeOut != 0);
    return f;
}

QString ListedCharacters() {
    std::string bytes;
    // Every byte from space (0x20) through 0xFF, decoded as CP1252, is what the lists may show.
    for (int b = 0x20; b <= 0xFF; ++b) bytes += static_cast<char>(b);
    QString shown = DecodeCp1252(bytes);
    // DEL and the code page's holes are drawn as markers of plain letters.
    shown.removeIf([](QChar c) { return c.unicode() >= 0x7F && c.unicode() < 0xA0; });
    return shown;
}

QFont ListOrFixedFont(const SheetSettings& settings) {
    // The settings' list font wins. Otherwise the system fixed font is used, renamed to the family
    // EvenFixedFont picks for the listed characters.
    if (auto f = ListFontOf(settings)) return *f;
    // Chosen once: the fonts on the system do not change while it runs.
    static const QString family = desktop::EvenFixedFont(ListedCharacters()).family();
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamily(family);
    return fixed;
}

PageWidget::PageWidget(CTabSheet& sheet, int index, QWidget* parent)
    : QWidget(parent), sheet_(sheet), index_(index) {}

QString PageWidget::Title() const {
    // index_ is a position in the profile's page titles and must be within their count.
    return QString::fromLatin1(sheet_.Profile().pageTitles[static_cast<size_t>(index_)]);
}

void PageWidget::OnSetActive() {
    // created_ is set before OnInitDialog runs, because UpdatePage, called from there, returns
    // early while it is false.
    if (!created_) {
        created_ = true;
        OnInitDialog();
    }
    Activated();
}

PlaceholderPage::PlaceholderPage(CTabSheet& sheet, int index, QWidget* parent)
    : PageWidget(sheet, index, parent) {
    // Only a stretch, so the page is empty but keeps its tab.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
}

// ---- Information ----

CInfoPage::CInfoPage(CTabSheet& sheet, SheetDialogs& dialogs, QWidget* parent)
    : PageWidget(sheet, kInfoPage, parent), dialogs_(dialogs) {
    // File values on the left and the space that could be saved on the right, with the findings
    // list and its Save and Print buttons below.
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* fileForm = new QFormLayout;
    totalSize = ValueField(this);
    date = ValueField(this);
    format = ValueField(this);
    fileForm->addRow(QStringLiteral("Total File Size:"), totalSize);
    fileForm->addRow(QStringLiteral("Last Modified Date:"), date);
    fileForm->addRow(QStringLiteral("File Format:"), format);
    auto* saveForm = new QFormLayout;
    undoOnly = ValueField(this);
    stylesOnly = ValueField(this);
    both = ValueField(this);
    deletable = ValueField(this);
    saveForm->addRow(QStringLiteral("Remove UNDO information ONLY:"), undoOnly);
    saveForm->addRow(QStringLiteral("Remove UNUSED styles ONLY:"), stylesOnly);
    saveForm->addRow(QStringLiteral("Remove BOTH Undo and Unused Styles:"), both);
    saveForm->addRow(QStringLiteral("Deletable Prefix data:"), deletable);
    top->addLayout(fileForm);
    top->addSpacing(16);
    top->addLayout(saveForm);
    top->addStretch(1);
    outer->addLayout(top);

    auto* group = new QGroupBox(QString::fromLatin1(engine::Text(engine::Msg::CorruptionSummary)), this);
    auto* gl = new QVBoxLayout(group);
    list = MakeList(group, &model, [this](uint32_t tag) { return StyleOf(tag); });
    gl->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    saveButton = new QPushButton(QStringLiteral("Save To Disk..."), group);
    printButton = new QPushButton(QStringLiteral("Print..."), group);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(printButton);
    gl->addLayout(buttons);
    outer->addWidget(group, 1);
    // Both buttons stay off until Fill decides from the document and the list.
    saveButton->setEnabled(false);
    printButton->setEnabled(false);

    connect(saveButton, &QPushButton::clicked, this, [this] {
        // The model is flushed before the list is read, as Fill does after each group of appends.
        model.Flush();
        SaveListToFile(model, dialogs_);
    });
    connect(printButton, &QPushButton::clicked, this, [this] {
        model.Flush();
        PrintList(model, dialogs_, sheet_.Profile());
    });
    // Double-click or Return on a row runs DoubleClicked with that row.
    OnRowActivated(list, [this](int row) { DoubleClicked(row); });
}

LineStyle CInfoPage::StyleOf(uint32_t tag) const {
    LineStyle s;
    // Packet rows are always underlined. Packet or damage rows turn blue only in advanced mode
    // with a document open, the same rows DoubleClicked acts on.
    s.underline = (tag & engine::kTagPacket) != 0;
    if ((tag & (engine::kTagPacket | engine::kTagDamage)) && sheet_.Advanced() && sheet_.Document())
        s.colour = QColor(0, 0, 0xFF);
    return s;
}

void CInfoPage::OnInitDialog() { UpdatePage(kUpdateAll); }

void CInfoPage::Activated() {
    // Refills on each activation while notFilled_ is set. Fill clears it.
    if (notFilled_) Fill();
}

void CInfoPage::UpdatePage(uint32_t flags) {
    if (!created_) return;
    // The summary and every-item print passes add nothing from this page.
    if (flags == kPrintSummary || flags == kPrintEveryItem) return;
    if (flags == kPrintDetail) {
        engine::PrintLine(&model, kRule);
        engine::PrintLine(&model, "Corruption");
        engine::PrintLine(&model, kRule);
        // The check's lines go to the printer; what it would add to a list
        // goes to one nobody sees, and what it leaves in the engine is put
        // back, so the findings shown and the check behind them stay.
        if (engine::DocFile* doc = sheet_.Document()) {
            const engine::PrintedCheckScope own;
            // scratch is a local model dropped when the block ends.
            TaggedListModel scratch;
            if (sheet_.Header().IsGraphics())
                graphics::CheckQwgRecords(doc, &scratch, 0);
            else
                engine::CheckDocument(doc, &scratch);
        }
        return;
    }
    if (flags & kUpdateFont) {
        // Only a font from the settings is applied. Without one the list keeps its current font,
        // unlike the Format page, which falls back to a fixed font.
        if (auto font = ListFontOf(sheet_.Settings())) list->setFont(*font);
    }
    if (flags & kUpdateDocument) Fill();
}

void CInfoPage::ClearFields() {
    for (QLabel* l : {totalSize, date, format, undoOnly, stylesOnly, both, deletable}) l->clear();
}

void CInfoPage::Fill() {
    const engine::DocumentState& opened = engine::CurrentDocument();
    const engine::CheckState& check = engine::LastCheck();
    engine::DocFile* doc = sheet_.Document();
    const bool batch = sheet_.Batch();

    // Findings of a document that has not changed since they were listed
    // stay: the check does not run again to list them a second time. A
    // check the user cancelled stays cancelled until the file is opened
    // again or changes.
    const bool current = doc && !batch && filledGeneration_ == sheet_.DocumentGeneration() &&
                         (!opened.changed || (cancelled_ && check.cancelled)) && model.Size() > 0;
    // With the same generation, an unchanged file and a non-empty list, nothing runs again. In a
    // batch, current is always false, but the model is not cleared, so each file's findings are
    // added after the last.
    if (!current) {
        cancelled_ = false;
        if (!batch) model.Clear();
        const std::string heading =
            engine::Format<engine::Msg::LogHead>(engine::DocumentName().c_str(), opened.dateText.c_str());
        if (doc && sheet_.Header().IsGraphics()) {
            model.Append(heading, 0);
            graphics::CheckQwgRecords(doc, &model, 0);
        } else if (doc) {
            model.Append(heading, 0);
            engine::RecheckDocument(doc, &model);
            // Only the document check records a cancel. The graphics branch leaves cancelled_
            // false.
            cancelled_ = check.cancelled;
        }
        model.Flush();
    }
    if (doc) {
        // Size and date are filled for either kind of document. Format and the space figures
        // depend on whether it is graphics.
        SetText(totalSize, FormatByteCount(opened.fileSize));
        SetText(date, opened.dateText);
        if (sheet_.Header().IsGraphics()) {
            SetText(format, doc->IsCompound() ? "QWG 3.0 format " : "QWG 2.x format ");
            // A graphics file has no space figures, so all four are blank.
            for (QLabel* l : {undoOnly, stylesOnly, both, deletable}) l->clear();
        } else {
            const engine::CheckTotals& t = check.totals;
            SetText(format, doc->IsCompound() ? "QW 7.0 format " : "QW 6.0 format ");
            // A cancelled check counted only part of the file.
            for (QLabel* l : {undoOnly, stylesOnly, both, deletable}) l->clear();
            if (!cancelled_) {
                SetText(undoOnly, FormatByteCount(t.undoBytes));
                SetText(stylesOnly, FormatByteCount(t.unusedStyleBytes));
                SetText(deletable, FormatByteCount(t.deletedBytes));
            }
        }
    }
    if (model.Size() == 0) {
        // Outside a batch an empty list shows the no-file line. The fields are cleared whenever
        // the list was empty, in a batch as well.
        if (!batch) {
            engine::PrintLine(&model, engine::Text(engine::Msg::NoFileOpen));
            model.Flush();
        }
        ClearFields();
    }
    // A batch leaves no document but every file's findings.
    EnableListButtons(saveButton, printButton, !engine::DocumentName().empty(), batch, model);
    // Records the generation shown, so the next Fill can tell whether its findings are still
    // current.
    filledGeneration_ = sheet_.DocumentGeneration();
    notFilled_ = false;
}

void CInfoPage::DoubleClicked(int row) {
    // Only rows in range, in advanced mode, can go further. Only packet or damage rows push
    // history with their row, tag and file offset.
    if (row < 0 || static_cast<size_t>(row) >= model.Size() || !sheet_.Advanced()) return;
    const uint32_t tag = model.Tag(static_cast<size_t>(row));
    if ((tag & (engine::kTagPacket | engine::kTagDamage)) == 0) return;
    sheet_.PushHistory(kInfoPage, static_cast<uint32_t>(row), tag, model.FileOffset(static_cast<size_t>(row)));
}

// ---- Format ----

CFormatPage::CFormatPage(CTabSheet& sheet, QWidget* parent) : PageWidget(sheet, kFormatPage, parent) {
    // The general list on top, the storage tree below it, then the class ID and size fields.
    auto* outer = new QVBoxLayout(this);
    auto* generalLabel = new QLabel(QStringLiteral("&General Info:"), this);
    list = MakeList(this, &model, [](uint32_t) { return LineStyle{}; });
    // The label's mnemonic moves focus to the list.
    generalLabel->setBuddy(list);
    outer->addWidget(generalLabel);
    outer->addWidget(list, 2);
    outer->addWidget(new QLabel(QStringLiteral("Docfile Directory Information:"), this));
    tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setUniformRowHeights(true);
    tree->setRootIsDecorated(true);
    tree->setDragEnabled(false);
    outer->addWidget(tree, 3);

    auto* fields = new QGridLayout;
    classId = new QLabel(this);
    classId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    prefixSize = ValueField(this);
    codeAreaSize = ValueField(this);
    fields->addWidget(new QLabel(QStringLiteral("Class ID:"), this), 0, 0);
    fields->addWidget(classId, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Prefix Size:"), this), 1, 0);
    fields->addWidget(prefixSize, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Code Area Size:"), this), 1, 2);
    fields->addWidget(codeAreaSize, 1, 3);
    fields->setColumnStretch(4, 1);
    outer->addLayout(fields);
    // Without formatSizes in the profile, both size labels and fields are hidden, and only the
    // class ID shows.
    if (!sheet.Profile().pages.formatSizes) {
        for (QLayoutItem* item : {fields->itemAtPosition(1, 0), fields->itemAtPosition(1, 2)})
            if (item && item->widget()) item->widget()->hide();
        prefixSize->hide();
        codeAreaSize->hide();
    }

    QStyle* st = style();
    // The tree target is given three icons in this order: a closed folder, an open folder and a
    // file.
    treeTarget_ = std::make_unique<QtTreeTarget>(
        tree, std::array<QIcon, 3>{st->standardIcon(QStyle::SP_DirClosedIcon), st->standardIcon(QStyle::SP_DirOpenIcon),
                                   st->standardIcon(QStyle::SP_FileIcon)});
    // Expanding and collapsing swap a storage item's folder icon.
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { Expanded(i, true); });
    connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { Expanded(i, false); });
}

CFormatPage::~CFormatPage() = default;

// The list font from the start, as the Information page has it; the fill
// waits for the page to show, unless pages refill at once.
void CFormatPage::OnInitDialog() {
    UpdatePage(sheet_.Profile().pages.refillAtOnce ? kUpdateAll : kUpdateFont);
}

void CFormatPage::Activated() {
    if (needsRefill_) Fill();
}

void CFormatPage::Expanded(QTreeWidgetItem* item, bool expanded) {
    const int image = QtTreeTarget::ImageOf(item);
    // Only storage icons swap, and file items keep theirs.
    if (expanded && image == kStorageClosed)
        treeTarget_->SetImage(item, kStorageOpen);
    else if (!expanded && image == kStorageOpen)
        treeTarget_->SetImage(item, kStorageClosed);
}

void CFormatPage::UpdatePage(uint32_t flags) {
    if (!created_) return;
    // The summary and every-item print passes add nothing from this page.
    if (flags == kPrintSummary || flags == kPrintEveryItem) return;
    if (flags == kPrintDetail) {
        engine::DocFile* doc = sheet_.Document();
        engine::PrintLine(&model, kRule);
        engine::PrintLine(&model, "File Header Display");
        engine::PrintLine(&model, kRule);
        {
            // Inside this scope the lines described for the header and the object pool go into the
            // model, so they are printed with the section titles.
            const engine::DescribeIntoScope into(&model);
            if (doc) ListHeader(doc);
            engine::PrintLine(&model, kRule);
            engine::PrintLine(&model, "QW7/QWG3 Object Pool Display");
            engine::PrintLine(&model, kRule);
            if (doc) engine::ShowFileFormat(doc, nullptr, nullptr, sheet_.Header());
        }
        // Flushed once at the end, after both sections.
        model.Flush();
        return;
    }
    if (flags & kUpdateFont) {
        // The list font, or the fixed fallback, goes on both the list and the tree.
        const QFont font = ListOrFixedFont(sheet_.Settings());
        list->setFont(font);
        tree->setFont(font);
    }
    if (flags & kUpdateDocument) {
        // Fills now when this page is showing or the profile asks for an immediate refill.
        // Otherwise a refill is marked for the next activation, and only when a document is open.
        if (sheet_.ActivePage() == kFormatPage || sheet_.Profile().pages.refillAtOnce)
            Fill();
        else if (sheet_.Document())
            needsRefill_ = true;
    }
}

void CFormatPage::ListHeader(engine::DocFile* doc) {
    // The profile may supply its own header lister, and engine::ListFileHeader is used when it
    // does not.
    const auto list = sheet_.Profile().listFileHeader;
    (list ? list : &engine::ListFileHeader)(doc, &model);
}

void CFormatPage::Fill() {
    // Both the list and the tree start empty before each fill.
    model.Clear();
    treeTarget_->Clear();
    if (engine::DocFile* doc = sheet_.Document()) {
        ListHeader(doc);
        model.Flush();
        std::string classText;
        {
            // Described lines go nowhere while the class text and the tree are gathered, so they
            // do not end up in the list.
            const engine::DescribeIntoScope none(nullptr);
            engine::ShowFileFormat(doc, &classText, treeTarget_.get(), sheet_.Header());
        }
        treeTarget_->Flush();
        SetText(classId, classText);
        SetText(prefixSize, FormatByteCount(engine::CurrentDocument().prefixAreaSize));
        SetText(codeAreaSize, FormatByteCount(engine::CurrentDocument().codeAreaSize));
    } else {
        // With no document the list holds only the no-file line.
        model.Append(engine::Text(engine::Msg::NoFileOpen), 0);
        model.Flush();
        prefixSize->clear();
        codeAreaSize->clear();
        // The class ID is cleared only when the profile asks for it, and otherwise the last one
        // stays.
        if (sheet_.Profile().pages.formatClearsClassId) classId->clear();
    }
    // Clears the pending refill whether or not a document was open.
    needsRefill_ = false;
}

}  // namespace inspector
