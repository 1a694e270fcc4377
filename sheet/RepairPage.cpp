/*
 * Runs a document repair from a sheet page and keeps its log. The check boxes mirror the page's
 * job: ShowMembers writes the job's choices into them, ReadControls reads them back before a run,
 * and each click also stores its bit as a sheet-wide default. Refresh follows the open document:
 * it sets the proposed output name, enables controls according to whether the document can be
 * repaired, and writes a header line and the last check's verdict to the log. RunRepair passes the
 * job, with this page as its host, to the engine.
 */
#include "sheet/RepairPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/Session.h"
#include "engine/DocFile.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/Operation.h"
#include "engine/OutputSink.h"
#include "sheet/ListOutput.h"
#include "sheet/Text.h"

namespace inspector {

namespace {

const char kNoFile[] = "No File Opened!";

std::string FileLine(const std::string& name) {
    return engine::Format<engine::Msg::LogHead>(name.c_str(), engine::CurrentDocument().dateText.c_str());
}

// A dynamic property marking a deferred scroll as pending, so repeated calls made while the list
// is hidden install only one filter.
const char kPending[] = "scrollWhenShown";

// A hidden list has no geometry to scroll in yet: it scrolls just before it
// is first painted, when its size is known.
class ScrollWhenShown : public QObject {
public:
    // Parented to the view, so it is deleted with the view if no paint ever comes. The viewport
    // pointer is kept for matching events.
    explicit ScrollWhenShown(QListView* view) : QObject(view), view_(view), viewport_(view->viewport()) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Compared, not asked of the view: the viewport also sees events
        // while the view is being destroyed.
        if (watched == viewport_ && event->type() == QEvent::Paint) {
            // At the first paint the filter scrolls, detaches itself, clears the pending mark so a
            // later hide can arm it again, and deletes itself after the event. Returning false
            // lets the paint go ahead.
            view_->scrollToBottom();
            viewport_->removeEventFilter(this);
            view_->setProperty(kPending, false);
            deleteLater();
        }
        return false;
    }

private:
    QListView* view_;
    QWidget* viewport_;
};

// Scrolling at once is enough for a visible list. A hidden one also gets a one-shot filter that
// repeats the scroll at its first paint.
void ScrollToLastLine(QListView* view) {
    view->scrollToBottom();
    if (view->isVisible() || view->property(kPending).toBool()) return;
    view->setProperty(kPending, true);
    view->viewport()->installEventFilter(new ScrollWhenShown(view));
}

}  // namespace

// A batch writes into a glimmet directory beside the input, so "/data/a.doc" becomes
// "/data/glimmet/a.doc". A path without '/' is returned unchanged.
std::string BatchOutputName(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    return path.substr(0, slash) + "/glimmet/" + path.substr(slash + 1);
}

CRepairPage::CRepairPage(CTabSheet& sheet, SheetDialogs& dialogs, QWidget* parent)
    : PageWidget(sheet, kRepairPage, parent), dialogs_(dialogs) {
    job.followDocument = true;
    job.prompts = true;
    job.log = &model;
    job.host = this;

    auto* outer = new QVBoxLayout(this);

    auto* fileGroup = new QGroupBox(QStringLiteral("File to Repair:"), this);
    auto* fg = new QGridLayout(fileGroup);
    fileName = new QLabel(fileGroup);
    fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    newFile = new QLineEdit(fileGroup);
    browseButton = new QPushButton(QStringLiteral("&Browse ..."), fileGroup);
    fg->addWidget(new QLabel(QStringLiteral("Original File:"), fileGroup), 0, 0);
    fg->addWidget(fileName, 0, 1, 1, 2);
    auto* newLabel = new QLabel(QStringLiteral("New File:"), fileGroup);
    newLabel->setBuddy(newFile);
    fg->addWidget(newLabel, 1, 0);
    fg->addWidget(newFile, 1, 1);
    fg->addWidget(browseButton, 1, 2);
    fg->setColumnStretch(1, 1);
    outer->addWidget(fileGroup);

    auto* repairGroup = new QGroupBox(QStringLiteral("Repair"), this);
    auto* rg = new QVBoxLayout(repairGroup);
    repairCorruption = new QCheckBox(QStringLiteral("&Repair Corruption"), repairGroup);
    removeUndo = new QCheckBox(QStringLiteral("Remove &UNDO information:"), repairGroup);
    removeStyles = new QCheckBox(QStringLiteral("Remove Unused &Styles:"), repairGroup);
    for (QCheckBox* b : {repairCorruption, removeUndo, removeStyles}) rg->addWidget(b);
    outer->addWidget(repairGroup);

    auto* logGroup = new QGroupBox(QStringLiteral("Log File"), this);
    auto* lg = new QVBoxLayout(logGroup);
    list = new QListView(logGroup);
    list->setModel(&model);
    list->setItemDelegate(new TaggedItemDelegate(DefaultLineStyle, list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lg->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    printButton = new QPushButton(QStringLiteral("&Print Log..."), logGroup);
    saveButton = new QPushButton(QStringLiteral("&Save Log To Disk..."), logGroup);
    buttons->addStretch(1);
    buttons->addWidget(printButton);
    buttons->addWidget(saveButton);
    lg->addLayout(buttons);
    outer->addWidget(logGroup, 1);

    // Each click reads all three boxes into the job and stores the clicked box's bit as a button
    // default, which OnInitDialog reads back.
    connect(repairCorruption, &QCheckBox::clicked, this, [this] { Clicked(repairCorruption, kDefaultRepairCorruption); });
    connect(removeUndo, &QCheckBox::clicked, this, [this] { Clicked(removeUndo, kDefaultRemoveUndo); });
    connect(removeStyles, &QCheckBox::clicked, this, [this] { Clicked(removeStyles, kDefaultRemoveStyles); });
    connect(browseButton, &QPushButton::clicked, this, &CRepairPage::Browse);
    // Both actions flush the model first, so lines appended but not yet shown are included.
    connect(printButton, &QPushButton::clicked, this, [this] {
        model.Flush();
        PrintList(model, dialogs_, sheet_.Profile());
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        model.Flush();
        SaveListToFile(model, dialogs_);
    });
}

// The findings model and view that ScrollLists scrolls to their ends along with the log; either
// may stay null.
void CRepairPage::SetFindings(TaggedListModel* findings, QListView* view) {
    findings_ = findings;
    findingsView_ = view;
}

bool CRepairPage::RepairAvailable() const {
    return sheet_.Document() != nullptr && !sheet_.Header().IsGraphics();
}

void CRepairPage::OnInitDialog() {
    const uint32_t defaults = sheet_.GetButtonDefaults();
    job.repairCorruption = (defaults & kDefaultRepairCorruption) != 0;
    job.removeUndo = (defaults & kDefaultRemoveUndo) != 0;
    job.removeUnusedStyles = (defaults & kDefaultRemoveStyles) != 0;
    ShowMembers();
}

void CRepairPage::Activated() {
    if (needsRefresh) Refresh();
}

// A print request writes each log line to the engine's silent target and returns. Other updates
// act only on a document change: a refresh when a document is open or this page is showing,
// otherwise, once created, just disabling the log buttons.
void CRepairPage::UpdatePage(uint32_t flags) {
    if (flags == kPrintDetail) {
        model.Flush();
        // Each line whole, however long its path.
        for (size_t i = 0, n = model.Size(); i < n; ++i) engine::PrintLine(engine::SilentTarget(), model.Text(i));
        return;
    }
    if (!(flags & kUpdateDocument)) return;
    if (sheet_.Document() || sheet_.ActivePage() == kRepairPage) {
        Refresh();
    } else if (created_) {
        EnableLogButtons(false);
    }
}

void CRepairPage::EnableLogButtons(bool repairable) {
    EnableListButtons(saveButton, printButton, repairable, runLog_, model);
}

// The new-file field and Browse button are enabled only for a repairable document, and the repair
// boxes for anything but graphics. With no document, graphics is false, so the boxes stay enabled
// while the field and button do not.
void CRepairPage::Refresh() {
    needsRefresh = false;
    engine::DocFile* doc = sheet_.Document();
    const bool graphics = doc && sheet_.Header().IsGraphics();
    const bool repairable = doc && !graphics;
    if (created_) {
        for (QWidget* w : std::initializer_list<QWidget*>{newFile, browseButton}) w->setEnabled(repairable);
        for (QWidget* w : std::initializer_list<QWidget*>{removeStyles, removeUndo, repairCorruption})
            w->setEnabled(!graphics);
    }
    const std::string& path = engine::DocumentName();
    if (doc) {
        // Only a job that follows the document takes its path and leaves in-place mode. The
        // new-file field is proposed either way: in a batch it is the glimmet copy, unless output
        // replaces input.
        if (job.followDocument) {
            job.repairedFileName = path;
            job.inPlace = false;
        }
        SetNewFileName(sheet_.Batch() && !job.outputReplacesInput ? BatchOutputName(path) : path);
    } else {
        if (job.followDocument) job.repairedFileName = kNoFile;
        SetNewFileName("");
    }
    if (created_ && job.followDocument) {
        const bool batch = sheet_.Batch();
        // Outside a batch the log is the document's again.
        if (!batch) runLog_ = false;
        // A repairable document appends its header and a verdict from the last check. In a batch
        // the log is not cleared, so each file's lines add up. Any nonzero count means corrupt: 0
        // count mismatches and 2 other findings give VerdictCorrupt.
        if (repairable) {
            if (!batch) model.Clear();
            model.Append(job.repairedFileName.empty() ? std::string(kNoFile) : FileLine(job.repairedFileName), 0);
            const engine::CheckState& st = engine::LastCheck();
            // A check that was cancelled gave no verdict.
            const engine::Msg verdict = st.cancelled                                       ? engine::Msg::Canceled
                                        : st.countMismatches != 0 || st.otherFindings != 0 ? engine::Msg::VerdictCorrupt
                                                                                           : engine::Msg::VerdictSound;
            model.Append(engine::Text(verdict), 0);
        } else if (!batch) {
            model.Clear();
            model.Append(graphics ? FileLine(job.repairedFileName) : std::string(kNoFile), 0);
        }
        model.Flush();
    }
    if (created_) {
        EnableLogButtons(repairable);
        ShowMembers();
    }
}

// ShowMembers and ReadControls do nothing before the window exists, so until then the job keeps
// its own choices.
void CRepairPage::ShowMembers() {
    if (!created_) return;
    fileName->setText(PathText(job.repairedFileName));
    repairCorruption->setChecked(job.repairCorruption);
    removeUndo->setChecked(job.removeUndo);
    removeStyles->setChecked(job.removeUnusedStyles);
}

void CRepairPage::ReadControls() {
    if (!created_) return;
    job.repairCorruption = repairCorruption->isChecked();
    job.removeUndo = removeUndo->isChecked();
    job.removeUnusedStyles = removeStyles->isChecked();
}

void CRepairPage::Clicked(QCheckBox* box, uint32_t bit) {
    ReadControls();
    sheet_.SetButtonDefaultBits(bit, box->isChecked());
}

void CRepairPage::Browse() {
    const std::optional<std::string> path = dialogs_.BrowseNewFileName();
    if (!path) return;
    SetNewFileName(*path);
    ShowMembers();
}

// Returns false when there is no window; RunRepair then leaves job.outputName as it was.
bool CRepairPage::GetNewFileName(std::string* text) const {
    if (!created_ || !newFile) return false;
    *text = PathBytes(newFile->text());
    return true;
}

void CRepairPage::SetNewFileName(const std::string& text) {
    if (created_ && newFile) newFile->setText(PathText(text));
}

// Ignored while a run is under way. With no choice checked, a message is shown and nothing runs.
void CRepairPage::RepairAction() {
    if (running_) return;
    ReadControls();
    if (!job.repairCorruption && !job.removeUndo && !job.removeUnusedStyles) {
        engine::ShowMessage("Nothing Selected to repair.  Select the items to on the \"Repair Document\" tab.");
        return;
    }
    RunRepair();
}

// running_ blocks a second start until the engine returns; a blocked call returns 0, otherwise the
// result is the engine's. Afterwards the log buttons follow whether the document then open can be
// repaired.
int CRepairPage::RunRepair() {
    if (running_) return 0;
    running_ = true;
    ReadControls();
    std::string name;
    if (GetNewFileName(&name)) job.outputName = name;
    // The check of the copy before its counts are fixed is the repair's own
    // step, not a verdict: the findings list shows each file's verdict once,
    // from the check of the document the repair then loads (a batch keeps
    // every line, and that step's passing "Document CORRUPT" stood there).
    job.findings = nullptr;
    int result = 0;
    {
        // The repair, the scramble and the extraction run as the repair,
        // whatever the window was doing: nothing of the sink's switches
        // before them reaches their check and walks.
        const engine::OperationScope running(engine::Operation::Repair, engine::SinkSwitches{});
        result = engine::RepairDocument(job);
    }
    running_ = false;
    if (created_) EnableLogButtons(RepairAvailable());
    return result;
}

std::optional<std::string> CRepairPage::AskOutputName(const std::string& name) {
    std::optional<std::string> chosen = dialogs_.SaveAsFileName(name);
    if (chosen) SetNewFileName(*chosen);
    return chosen;
}

bool CRepairPage::BatchRunning() const { return sheet_.Batch(); }

void CRepairPage::ClearLog() {
    model.Clear();
    // A batch and an extraction leave no document of their own open; the
    // lines they write can still be printed and saved.
    runLog_ = sheet_.Batch() || (running_ && job.extract);
}

// Each model is flushed before its view scrolls, so the last lines are there to scroll to.
void CRepairPage::ScrollLists() {
    model.Flush();
    ScrollToLastLine(list);
    if (findings_) findings_->Flush();
    if (findingsView_) ScrollToLastLine(findingsView_);
}

void CRepairPage::LoadDocument(const std::string& path) { sheet_.LoadDocument(path, true); }

}  // namespace inspector
