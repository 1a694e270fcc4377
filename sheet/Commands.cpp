#include "sheet/Commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "engine/Session.h"
#include "engine/DocFile.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/Progress.h"
#include "engine/TextOps.h"
#include "platform/desktop/Desktop.h"
#include "sheet/Fetch.h"
#include "sheet/Sheet.h"
#include "sheet/Text.h"

namespace inspector {

namespace {

const char kFetchFailed[] = "Unable to establish a DDE connection with Quillwright";

void Beep() {
    engine::Beep();
}

}  // namespace

bool PrintChoice::AnyPart() const {
    return log || corruption || format || prefixSummary || prefixSelected || prefixAll || codesSummary ||
           codesSelected || codesAll || subSummary || subSelected || subAll;
}

PrintChoice InitialPrintChoice(int activePage, bool prefixHex, bool codesHex, bool subHex) {
    PrintChoice c;
    switch (activePage) {
    case kRepairPage: c.log = true; break;
    case kInfoPage: c.corruption = true; break;
    case kFormatPage: c.format = true; break;
    case kPrefixPage: c.prefixSelected = c.prefixSummary = true; break;
    case kCodesPage: c.codesSelected = c.codesSummary = true; break;
    case kSubDocPage: c.subSelected = c.subSummary = true; break;
    default: break;
    }
    c.prefixHex = prefixHex;
    c.codesHex = codesHex;
    c.subHex = subHex;
    return c;
}

int PrintPointSize(int itemIndex, const std::string& typed) {
    if (itemIndex >= 0) return itemIndex + 6;
    char* end = nullptr;
    const long v = std::strtol(typed.c_str(), &end, 10);
    if (end == typed.c_str()) return 9;
    return v >= 2 && v <= 24 ? static_cast<int>(v) : 9;
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

std::optional<std::string> EngineSearchText(const std::string& typed, bool caseSensitive) {
    size_t missing = std::string::npos;
    std::string text = EncodeCp1252Text(QString::fromUtf8(typed), &missing);
    if (text.size() > kSearchTextBytes) text.resize(kSearchTextBytes);
    if (missing < text.size()) return std::nullopt;
    if (!caseSensitive)
        for (char& ch : text)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

std::string SearchTextShown(const std::string& typed) { return EncodeCp1252Text(QString::fromUtf8(typed)); }

// One operation that owns the document and the window while it runs.
class Commands::BusyScope {
public:
    explicit BusyScope(Commands& c) : c_(c) {
        if (c_.busy_++ == 0 && c_.onBusyChanged) c_.onBusyChanged(true);
    }
    ~BusyScope() {
        if (--c_.busy_ == 0 && c_.onBusyChanged) c_.onBusyChanged(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Commands& c_;
};

Commands::Commands(CTabSheet& sheet, CommandServices services, QObject* parent)
    : QObject(parent), sheet_(sheet), s_(std::move(services)) {
    timer_.setSingleShot(true);
    // A coarse timer may fire 5% early: the next fetch must come a whole
    // interval after the last one ended.
    timer_.setTimerType(Qt::PreciseTimer);
    poll_.setSingleShot(true);
    poll_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &Commands::Tick);
    connect(&poll_, &QTimer::timeout, this, &Commands::Tick);
    sheet_.onExtract = [this] { ExtractText(); };
}

Commands::~Commands() {
    if (sheet_.onExtract) sheet_.onExtract = nullptr;
}

bool Commands::Busy() const {
    return busy_ > 0 || (s_.pages && (s_.pages->RepairRunning() || s_.pages->ModalUp()));
}

bool Commands::DocumentOpen() const { return sheet_.Document() != nullptr; }

bool Commands::TextCommandsEnabled() const {
    return sheet_.Document() != nullptr && !engine::CurrentDocument().header.IsGraphics();
}

// A profile's own scramble takes graphics files too.
bool Commands::ScrambleEnabled() const { return s_.scramble ? DocumentOpen() : TextCommandsEnabled(); }

int Commands::IntervalMs(uint32_t seconds) {
    const int64_t ms = static_cast<int64_t>(seconds) * 1000;
    return static_cast<int>(std::min<int64_t>(ms, INT_MAX));
}

void Commands::Repair(const std::function<void()>& action) {
    if (Busy()) return;
    BusyScope busy(*this);
    action();
}

void Commands::Close() {
    if (Busy()) return;
    sheet_.UnloadDocument();
}

void Commands::OpenRecent(int number) {
    if (Busy()) return;
    BusyScope busy(*this);
    sheet_.OpenRecent(number);
}

void Commands::LoadDropped(const std::string& path) {
    if (Busy()) return;
    BusyScope busy(*this);
    sheet_.LoadDocument(path, false);
}

void Commands::Open() {
    if (Busy()) return;
    BusyScope busy(*this);
    SheetSettings& settings = sheet_.Settings();
    if (!sheet_.Profile().batch) {
        // One file, and no filter kept.
        uint32_t filter = 0;
        const std::vector<std::string> paths = s_.dialogs->OpenFileNames(&filter);
        if (!paths.empty()) sheet_.LoadDocument(paths.front(), false);
        return;
    }
    if (settings.batchAvailable == 0 && s_.dialogs->BatchTip()) settings.batchAvailable = 1;
    uint32_t filter = settings.openFilterIndex;
    const std::vector<std::string> paths = s_.dialogs->OpenFileNames(&filter);
    if (paths.empty()) return;
    settings.openFilterIndex = filter;
    if (paths.size() == 1) {
        sheet_.LoadDocument(paths.front(), false);
        return;
    }
    BatchChoice choice;
    if (!s_.dialogs->Batch(choice)) return;
    RunBatch(paths, choice);
}

void Commands::RunBatch(const std::vector<std::string>& paths, const BatchChoice& choice) {
    if (paths.empty()) return;
    BusyScope busy(*this);
    CommandPages& pages = *s_.pages;
    engine::RepairJob& job = pages.Job();
    sheet_.UnloadDocument();
    sheet_.SetBatch(true);
    pages.ClearFindings();
    pages.ClearLog();
    job.followDocument = false;
    job.outputReplacesInput = choice.replace;
    if (!choice.AnyRepair()) sheet_.SetActivePage(kInfoPage);

    bool run = true;
    std::string folder;
    if (choice.AnyRepair() && !choice.replace) {
        const size_t slash = paths.front().rfind('/');
        if (slash != std::string::npos) {
            folder = paths.front().substr(0, slash) + "/glimmet";
            struct stat st {};
            if (stat(folder.c_str(), &st) == 0) {
                // A plain file of that name is never written into.
                if (S_ISDIR(st.st_mode))
                    Beep();
                else
                    run = false;
            } else if (mkdir(folder.c_str(), 0777) != 0) {
                run = false;
            }
            if (!run) engine::ShowMessage(engine::Format("Cannot create DIRECTORY %s.", folder.c_str()));
        }
    }

    engine::CProgressDialog progress;
    if (run) {
        progress.Create();
        progress.SetRange(0, static_cast<int>(paths.size()));
        progress.SetStep(1);
    }
    // The scans of each document pump the batch's dialog: through the watch
    // a Cancel pressed there ends the scan that runs, as a Cancel in the
    // scan's own dialog does, and either ends the batch.
    const engine::CancelWatch watch(&progress);
    // The first document the batch leaves as it was: none while it runs on.
    size_t stoppedAt = paths.size();
    for (size_t i = 0; run && i < paths.size(); ++i) {
        if (i > 0 && (watch.Pressed() || progress.CheckCancel())) {
            stoppedAt = i;
            break;
        }
        const std::string& path = paths[i];
        sheet_.LoadDocument(path, false);
        // A document whose check was cancelled as it loaded goes no further.
        bool finished = !watch.Pressed();
        if (sheet_.Document()) {
            if (finished && choice.listCorruption) pages.InfoBatchStep();
            if (finished && choice.AnyRepair()) {
                job.repairCorruption = choice.repairCorruption;
                job.removeUnusedStyles = choice.removeStyles;
                job.removeUndo = choice.removeUndo;
                job.outputReplacesInput = choice.replace;
                // The engine tells a repair in place by this name: it must be
                // the document just loaded, never the one before.
                job.repairedFileName = engine::DocumentName();
                const std::string output =
                    choice.replace || folder.empty() ? path : folder + "/" + FileNameOf(path);
                job.outputName = output;
                pages.SetNewFileName(output);
                pages.ShowRepairMembers();
                pages.RunRepair();
                // A repair that ended at the Cancel wrote nothing; one that
                // wrote its output before the press keeps it.
                finished = !job.cancelled;
            }
            sheet_.UnloadDocument();
        }
        if (!finished || watch.Pressed()) {
            stoppedAt = finished ? i + 1 : i;
            break;
        }
        progress.StepIt();
    }
    if (stoppedAt < paths.size() || watch.Pressed()) {
        pages.AddBatchLine(engine::Text(engine::Msg::BatchCanceled), choice.AnyRepair());
        for (size_t i = stoppedAt; i < paths.size(); ++i)
            pages.AddBatchLine(engine::Format<engine::Msg::BatchNotProcessed>(paths[i].c_str()), choice.AnyRepair());
    }

    sheet_.SetBatch(false);
    job.followDocument = true;
    job.outputReplacesInput = false;
    pages.ShowRepairMembers();
}

void Commands::Print() {
    if (Busy() || !sheet_.Document()) return;
    BusyScope busy(*this);
    CommandPages& pages = *s_.pages;
    const PrintLayout& layout = PrintLayoutOf(sheet_.Profile());
    PrintChoice c = InitialPrintChoice(sheet_.ActivePage(), pages.PageHex(kPrefixPage), pages.PageHex(kCodesPage),
                                       pages.PageHex(kSubDocPage));
    if (!s_.dialogs->PrintSetup(c)) return;
    // Every code printed is every code there is: a list a cancel cut short
    // is filled again first, and a Cancel there is the print's.
    auto whole = [this](int role) {
        SheetPage* p = sheet_.PageAt(role);
        return !p || !p->HasWindow() || p->Reach(ListPlace::Whole(), false);
    };
    if ((c.codesAll && !whole(kCodesPage)) || (c.subAll && !whole(kSubDocPage))) return;

    // Up once the job runs, not over the print dialog; Cancel aborts the job.
    // So does Cancel in a dialog a part raises (a check, a listing): a part
    // cut short is no printout, and the file chosen to print into stays.
    const engine::CancelWatch partCancelled;
    std::optional<engine::CProgressDialog> progress;
    auto keepPrinting = [&progress, &partCancelled] {
        if (!progress) {
            progress.emplace();
            progress->Create();
            progress->SetRange(0, 6);
            progress->SetStep(1);
        }
        return !progress->CheckCancel() && !partCancelled.Pressed();
    };
    std::vector<std::function<void()>> parts;
    auto part = [&](std::function<void()> print) {
        parts.push_back([print = std::move(print), &progress] {
            print();
            if (progress) progress->StepIt();
        });
    };
    struct Group {
        bool summary, selected, all, hex, allFirst;
    };
    // The Prefix group prints its selected packet when both are chosen; the
    // code groups print every code.
    auto group = [&](int role, const Group& g) {
        const SheetPage* p = sheet_.PageAt(role);
        if (!p || !p->HasWindow()) return;
        part([this, role, g, &pages, &layout] {
            if (g.summary) sheet_.RefreshPage(role, kPrintSummary);
            const bool saved = pages.PageHex(role);
            if (layout.hexBoxes) pages.SetPageHex(role, g.hex);
            const bool all = g.allFirst ? g.all : g.all && !g.selected;
            if (all)
                sheet_.RefreshPage(role, kPrintEveryItem);
            else if (g.selected)
                sheet_.RefreshPage(role, kPrintDetail);
            if (layout.hexBoxes) pages.SetPageHex(role, saved);
        });
    };
    for (int role : layout.order) {
        switch (role) {
        case kRepairPage:
            if (c.log) part([&] { sheet_.PageAt(kRepairPage)->UpdatePage(kPrintDetail); });
            break;
        case kInfoPage:
            if (c.corruption) part([&] { sheet_.PageAt(kInfoPage)->UpdatePage(kPrintDetail); });
            break;
        case kFormatPage:
            if (c.format) part([&] { sheet_.RefreshPage(kFormatPage, kPrintDetail); });
            break;
        case kPrefixPage:
            group(role, {c.prefixSummary, c.prefixSelected, c.prefixAll, c.prefixHex, false});
            break;
        case kCodesPage:
            group(role, {c.codesSummary, c.codesSelected, c.codesAll, c.codesHex, true});
            break;
        case kSubDocPage:
            group(role, {c.subSummary, c.subSelected, c.subAll, c.subHex, true});
            break;
        default:
            break;
        }
    }
    s_.dialogs->Print(c.pointSize, parts, keepPrinting);
}

void Commands::Font() {
    if (Busy()) return;
    BusyScope busy(*this);
    SheetSettings& settings = sheet_.Settings();
    const std::optional<LogFont> chosen = s_.dialogs->ChooseFont(settings.listFont);
    if (!chosen) return;
    settings.listFont = *chosen;
    {
        QSettings store = SettingsStore(sheet_.Profile());
        WriteListFont(store, *chosen);
    }
    sheet_.RefreshAllPages(kUpdateFont);
}

void Commands::Find() {
    if (Busy() || !sheet_.Document()) return;
    BusyScope busy(*this);
    const SheetProfile& profile = sheet_.Profile();
    SearchChoice c;
    c.text = lastSearch_;
    if (!s_.dialogs->Search(c)) return;
    lastSearch_ = c.text;

    const int kind = sheet_.ActivePage();
    uint32_t value = 0;
    uint32_t start = 0;
    if (kind == kCodesPage) {
        const SheetPage* codes = sheet_.PageAt(kCodesPage);
        const int row = s_.pages->SelectedRow(kCodesPage);
        value = row < 0 ? 0 : static_cast<uint32_t>(row);
        if (c.fromCurrent) {
            const int64_t rows = static_cast<int64_t>(codes->RowCount());
            if (row == rows - 1) {
                engine::ShowMessage(
                    SearchTextShown(c.text) + " - not Found.  You may want to try a search from the top of the file",
                    profile.findCaption);
                return;
            }
            // The next row's place; one without a place searches from the top.
            start = static_cast<uint32_t>(std::max<int64_t>(0, codes->FileOffset(static_cast<size_t>(row + 1))));
        }
    } else if (kind == kPrefixPage) {
        const int row = s_.pages->SelectedRow(kPrefixPage);
        value = row < 0 ? 0 : static_cast<uint32_t>(row);
    }
    if (c.text.empty()) {
        engine::ShowMessage("No search string supplied", "Error");
        return;
    }
    const std::optional<std::string> text = EngineSearchText(c.text, c.caseSensitive);
    const auto search = profile.searchText ? profile.searchText : &engine::SearchDocumentText;
    int32_t hit = 0;
    if (text)
        hit = s_.searchText ? s_.searchText(sheet_.Document(), start, *text, c.caseSensitive)
                            : search(sheet_.Document(), start, 0x7FFFFFFF, text->c_str(), c.caseSensitive);
    // The user stopped the search: it found nothing and missed nothing.
    if (hit == engine::kSearchCanceled) return;
    // 0 is no hit and 1 a failed walk; a text run never starts that early.
    if (hit <= 1) {
        engine::ShowMessage(SearchTextShown(c.text) + " Not found.", profile.findCaption);
        return;
    }
    if (!sheet_.Advanced()) sheet_.ToggleAdvanced();
    SheetPage* codes = sheet_.PageAt(kCodesPage);
    const bool fresh = !codes->HasWindow();
    // Active before its rows are read: a page that is not shown refills later.
    sheet_.SetActivePage(kCodesPage);
    if (fresh) codes->SelectItem(0);
    // The list unfiltered, and whole past the hit, before its row is taken.
    sheet_.PushHistoryToHit(static_cast<uint32_t>(kind), value, hit);
}

std::string Commands::Source() const {
    return sheet_.Document() ? engine::DocumentName() : sheet_.LastFailedPath();
}

OutputCheck Commands::CheckOutput() const {
    const std::string source = Source();
    return [source](const std::string& name, bool browsed) {
        const bool same = !source.empty() && (name == source || engine::SameFile(name, source));
        if (browsed) {
            if (same) {
                engine::ShowMessage("Can not use the original file.");
                return false;
            }
            engine::DocFile* f = engine::OpenDocFile(name, engine::kOpenRead | engine::kOpenWrite);
            if (!f) {
                engine::ShowMessage("File cannot be open with Write Access.");
                return false;
            }
            engine::CloseDocFile(f);
            return true;
        }
        if (same) {
            engine::ShowMessage("Can not use the original file.  All contents will be destroyed!");
            return false;
        }
        return true;
    };
}

void Commands::RunRepairMode(bool scramble, const std::string& output) {
    CommandPages& pages = *s_.pages;
    engine::RepairJob& job = pages.Job();
    pages.SetNewFileName(output);
    job.outputName = output;
    const bool saved[3] = {job.repairCorruption, job.removeUndo, job.removeUnusedStyles};
    job.repairCorruption = job.removeUndo = job.removeUnusedStyles = false;
    (scramble ? job.scramble : job.extract) = true;
    // Without a document the extraction reads the file last refused.
    if (!sheet_.Document()) job.repairedFileName = sheet_.LastFailedPath();
    job.textWritten = false;
    pages.ShowRepairMembers();
    pages.RunRepair();
    job.scramble = job.extract = false;
    job.repairCorruption = saved[0];
    job.removeUndo = saved[1];
    job.removeUnusedStyles = saved[2];
    pages.ShowRepairMembers();
}

void Commands::Scramble() {
    if (Busy() || !ScrambleEnabled()) return;
    BusyScope busy(*this);
    if (s_.scramble) {
        s_.scramble();
        return;
    }
    std::string name = ReplaceExtension(engine::DocumentName(), ".XXX");
    std::string edit;
    if (s_.pages->RepairPageHasWindow() && s_.pages->GetNewFileName(&edit)) name = edit;
    if (!s_.dialogs->Scramble(name, CheckOutput())) return;
    RunRepairMode(true, name);
}

void Commands::Extract() {
    if (Busy() || !TextCommandsEnabled()) return;
    BusyScope busy(*this);
    ExtractText();
}

void Commands::ExtractText() {
    BusyScope busy(*this);
    // Beside the file the text comes from: without a document the one last
    // refused (a bare ".txt" would be a hidden file in the working folder).
    std::string name = ReplaceExtension(Source(), ".txt");
    if (!s_.dialogs->Extract(name, CheckOutput())) return;
    RunRepairMode(false, name);
    if (s_.pages->Job().textWritten)
        engine::ShowMessage("Finished Extracting text.  New file will not be opened in GLIMMET.", "Glimmet");
}

void Commands::HelpTips() {
    if (busy_ > 0) return;
    BusyScope busy(*this);
    s_.dialogs->HelpTips();
}

void Commands::About() {
    if (Busy()) return;
    BusyScope busy(*this);
    s_.dialogs->About();
}

void Commands::FileFormat() {
    if (Busy()) return;
    BusyScope busy(*this);
    if (s_.fileFormat) {
        s_.fileFormat();
        return;
    }
    const std::string folder = s_.programFolder ? s_.programFolder() : std::string();
    if (folder.empty()) {
        engine::ShowMessage(engine::Text(engine::Msg::NoProgramPath), "Error");
        return;
    }
    const std::string path = folder + "/A_frntff.htm";
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        // A desktop with nothing set for the page would otherwise do nothing.
        if (!s_.opener || !s_.opener->OpenFile(path))
            engine::ShowMessage(engine::Format<engine::Msg::NothingOpensFile>(path.c_str()), "Error",
                                engine::MsgIcon::Warning);
        return;
    }
    engine::ShowMessage("Could not find file : " + path, "Error");
}

Commands::Fetched Commands::Fetch() {
    BusyScope busy(*this);
    s_.pages->SetWaitCursor(true);
    const std::string path = s_.fetchTarget ? s_.fetchTarget() : std::string();
    sheet_.UnloadDocument();
    bool ok = false;
    bool cancelled = false;
    if (!path.empty() && s_.fetcher) {
        engine::CProgressDialog progress;
        progress.Create();
        ok = s_.fetcher->SaveCurrentDocument(path, [&] {
            if (progress.CheckCancel()) cancelled = true;
            return !cancelled;
        });
    }
    s_.pages->SetWaitCursor(false);
    // The user's cancel is no failure; what it stopped is not loaded.
    if (cancelled) return Fetched::Cancelled;
    if (!ok) {
        engine::ShowMessage(kFetchFailed);
        return Fetched::Failed;
    }
    sheet_.LoadDocument(path, false);
    return Fetched::Loaded;
}

void Commands::FetchCurrentDocument() {
    if (Busy()) return;
    Fetch();
}

void Commands::StartUpdateTimer(bool failed) {
    int ms = IntervalMs(sheet_.Settings().updateInterval);
    // After a failure the user gets time to reach the toggle.
    if (failed) ms = std::max(ms, kRetryAfterFailureMs);
    timer_.start(ms);
}

void Commands::StopUpdateTimer() {
    timer_.stop();
    poll_.stop();
    tickPending_ = false;
}

void Commands::StopAutoRefresh() {
    sheet_.SetAutoRefresh(false);
    StopUpdateTimer();
    if (onAutoRefreshChanged) onAutoRefreshChanged();
}

void Commands::ToggleAutoRefresh() {
    if (sheet_.AutoRefresh()) {
        StopAutoRefresh();
        return;
    }
    if (Busy()) return;
    const Fetched fetched = Fetch();
    // Cancelling the first fetch is asking for none after it.
    if (fetched == Fetched::Cancelled) return;
    sheet_.SetAutoRefresh(true);
    StartUpdateTimer(fetched == Fetched::Failed);
}

void Commands::Tick() {
    if (!sheet_.AutoRefresh()) return;
    if (Busy()) {
        // Runs once the operation ends, however many ticks fell due.
        tickPending_ = true;
        poll_.start();
        return;
    }
    tickPending_ = false;
    const Fetched fetched = Fetch();
    // A cancelled tick: the user asked the fetches to stop.
    if (fetched == Fetched::Cancelled) StopAutoRefresh();
    else if (sheet_.AutoRefresh()) StartUpdateTimer(fetched == Fetched::Failed);
}

}  // namespace inspector
