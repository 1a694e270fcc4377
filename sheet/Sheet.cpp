/*
 * Holds the sheet's open document, its header copy, its read-only flag, the recent-file list and
 * the saved view settings, and keeps the pages, caption and Back history in step with them.
 * LoadDocument opens through the profile's opener or the engine's, then refreshes every page;
 * UnloadDocument flushes the filter, stops the graphics reader and tells the list pages before
 * closing, then marks pages for refill. Navigation goes through PushHistory or PushHistoryToHit,
 * which turn a tag or offset into a ListPlace, reach the row with SelectOnList and only then
 * record a history entry. Settings and recent files are read at construction and OnCreate, and
 * written at OnDestroy and destruction.
 */
#include "sheet/Sheet.h"

#include <algorithm>
#include <filesystem>

#include <QSettings>
#include <QString>

#include "engine/Session.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "graphics/Dumper.h"

namespace inspector {

namespace {

// The type and document-area offset of a header copy: 0 when nothing is loaded.
void ForgetDocument(engine::FileHeader& h) {
    for (int i = 4; i < 8; ++i) h.bytes[i] = 0;
    h.SetFileType(0);
}

}  // namespace

// The arguments after the program name are joined with single spaces, so an unquoted path with
// spaces comes back whole: {"app", "My", "Doc.qw"} gives "My Doc.qw". With no arguments the result
// is empty.
std::string PendingPathFromArguments(int argc, const char* const* argv) {
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) path += ' ';
        path += argv[i];
    }
    return path;
}

// An empty path comes back as it is, and so does a relative one when the working folder cannot be
// read. Otherwise, with the working folder /home/u, "a/./b/../c" becomes "/home/u/a/c" and "/../x"
// becomes "/x", because ".." at the root removes nothing.
std::string AbsoluteCleanPath(const std::string& path) {
    if (path.empty()) return path;
    std::string full = path;
    if (path[0] != '/') {
        std::error_code ec;
        const std::string cwd = std::filesystem::current_path(ec).string();
        if (ec) return path;
        full = cwd + "/" + path;
    }
    // Cleaned as text, the bytes kept: a symlink in the path stays what the
    // user named, and ".." takes away the name before it.
    std::vector<std::string> parts;
    size_t at = 0;
    // Using <= takes the part after the last slash as well; a trailing slash yields an empty part,
    // which is skipped.
    while (at <= full.size()) {
        size_t slash = full.find('/', at);
        if (slash == std::string::npos) slash = full.size();
        const std::string part = full.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

// Everything after the last slash, so "dir/" gives an empty name and "name" stays "name".
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The recent list holds at most the profile's recentMax entries and is filled from the settings
// store, and the engine starts with no document name.
CTabSheet::CTabSheet(const SheetProfile& profile, SheetView* view)
    : profile_(profile), view_(view), recent_(profile.recentMax) {
    QSettings store = SettingsStore(profile_);
    recent_.Read(store);
    engine::SetDocumentName("");
}

// Closes a document that is still open, then writes the recent list back to the store.
CTabSheet::~CTabSheet() {
    if (doc_) engine::CloseDocument(doc_);
    QSettings store = SettingsStore(profile_);
    recent_.Write(store);
}

void CTabSheet::OnCreate() {
    QSettings store = SettingsStore(profile_);
    settings_.Read(store, profile_.viewSettings);
    autoRefresh_ = false;
}

// Without the advanced view the first role is made active before the pending document loads. With
// it, Info and then Repair are activated so both windows exist with Repair in front, and the saved
// advanced bit reopens the advanced pages. The caption is set here only when loading did not set
// it, as after a refused file.
void CTabSheet::OnInitDialog() {
    advanced_ = false;
    view_->SetAdvancedText("Advanced >>");
    view_->SetBackEnabled(false);
    view_->SetRepairEnabled(false);
    if (!profile_.advancedView) {
        // Every page is there from the start; with no document they stay unfilled.
        SetActivePage(profile_.RoleAt(0));
        if (!pending_.empty()) LoadDocument(pending_, false);
        if (caption_.empty()) UpdateCaption(nullptr, false);
        return;
    }
    SetActivePage(kInfoPage);
    SetActivePage(kRepairPage);
    if (settings_.buttonDefaults & kDefaultAdvanced) ToggleAdvanced();
    if (!pending_.empty())
        LoadDocument(pending_, false);
    else
        RefreshAllPages(kUpdateDocument);
    if (caption_.empty()) UpdateCaption(nullptr, false);
}

// The inner scope ends the QSettings object, so the settings are written out before the document
// is unloaded.
void CTabSheet::OnDestroy() {
    {
        QSettings store = SettingsStore(profile_);
        settings_.Write(store, profile_.viewSettings);
    }
    UnloadDocument();
}

// A role is in view when the profile lists it and its page exists, and either there is no advanced
// view, the advanced pages are showing, or its index is below simplePages. With simplePages 2,
// index 3 is in view only while advanced_ is set.
bool CTabSheet::PageInView(int role) const {
    const int index = profile_.IndexOf(role);
    if (index < 0 || !Page(role)) return false;
    return !profile_.advancedView || advanced_ || index < profile_.simplePages;
}

// The page being left gets OnKillActive before active_ changes, and the new page's index goes into
// the saved defaults.
void CTabSheet::SetActivePage(int role) {
    if (!PageInView(role) || role == active_) return;
    if (SheetPage* left = active_ >= 0 ? Page(active_) : nullptr) left->OnKillActive();
    active_ = role;
    view_->ShowPage(role);
    SetLastPage(profile_.IndexOf(role));
    if (SheetPage* p = Page(role)) p->OnSetActive();
}

void CTabSheet::SetButtonDefaultBits(uint32_t mask, bool on) {
    if (on)
        settings_.buttonDefaults |= mask;
    else
        settings_.buttonDefaults &= ~mask;
}

void CTabSheet::SetLastPage(int index) {
    // The page index is kept in the top byte and the lower 24 bits are left alone: index 3 with
    // defaults 0x12 gives 0x03000012.
    settings_.buttonDefaults = (settings_.buttonDefaults & 0x00FFFFFFu) | (static_cast<uint32_t>(index) << 24);
}

void CTabSheet::ToggleAdvanced() {
    if (!profile_.advancedView) return;
    const int current = active_;
    const int count = profile_.PageCount();
    // Leaving the advanced view first moves off any page other than Repair or Info, then removes
    // the advanced pages from last to first. UpdateBack follows because the last history entry may
    // point at a page that was just hidden.
    if (advanced_) {
        if (current != kRepairPage && current != kInfoPage) SetActivePage(kRepairPage);
        for (int i = count - 1; i >= profile_.simplePages; --i) view_->RemovePage(profile_.RoleAt(i));
        view_->SetAdvancedText("Advanced >>");
        SetButtonDefaultBits(kDefaultAdvanced, false);
        advanced_ = false;
        UpdateBack();
        return;
    }
    advanced_ = true;
    for (int i = profile_.simplePages; i < count; ++i) view_->AddPage(profile_.RoleAt(i));
    // Every page window exists afterwards; then the page the user was on.
    for (int i = count - 1; i >= profile_.simplePages; --i) SetActivePage(profile_.RoleAt(i));
    SetActivePage(current < 0 ? kRepairPage : current);
    view_->SetAdvancedText("<< Advanced");
    SetButtonDefaultBits(kDefaultAdvanced, true);
    UpdateBack();
}

void CTabSheet::RefreshPage(int role, uint32_t flags) {
    SheetPage* p = PageAt(role);
    if (p && p->HasWindow()) p->UpdatePage(flags);
}

void CTabSheet::RefreshAllPages(uint32_t flags) {
    // The list pages refill only with a window; the others are always told.
    for (int role : profile_.refreshOrder) {
        if (role == kPrefixPage || role == kCodesPage || role == kSubDocPage)
            RefreshPage(role, flags);
        else if (SheetPage* p = PageAt(role))
            p->UpdatePage(flags);
    }
}

// A path changes the caption only for file types 10, 17 and 22, and the format text depends on
// whether the document is compound. For a modified compound "/d/report.qw" of type 17 the caption
// is "report.qw (Modified)  (QW 7.0 format) - " followed by the title. Any other type shows the
// title alone.
void CTabSheet::UpdateCaption(const std::string* path, bool modified) {
    const std::string title = profile_.title;
    std::string caption = title;
    if (path) {
        const char* marker = modified ? " (Modified) " : "";
        const bool compound = doc_ && doc_->IsCompound();
        const char* format = nullptr;
        switch (header_.FileType()) {
        case 10:
        case 17:
            format = compound ? " (QW 7.0 format) - " : " (QW 6.0 format) - ";
            break;
        case 22:
            format = compound ? " (QWG 3.0 format) - " : " (QWG 2.x format) - ";
            break;
        default:
            break;
        }
        if (format) caption = FileNameOf(*path) + marker + format + title;
    }
    caption_ = caption;
    view_->SetCaption(caption);
}

void CTabSheet::ShowRefusal(int verdict, const std::string& path) {
    std::string text;
    engine::MsgButtons buttons = engine::MsgButtons::YesNo;
    // Any other verdict shows nothing. The three text verdicts ask Yes or No, with No as the
    // default, and Yes calls onExtract when it is set; an encrypted file offers only Ok.
    switch (verdict) {
    case engine::kVerdictNoSignature:
    case engine::kVerdictWrongType:
        text = engine::Format(
            "The file %s, was not recoginized as a Quillwright Document (or Quillwright Graphics file).  "
            "If the file was a Quillwright document file, would youlike to EXTRACT all the ASCII text from it?",
            path.c_str());
        break;
    case engine::kVerdictMajorZero:
        text = engine::Format(
            "The file %s, was not recoginized as a Quillwright version 6.0 or later document.If the file was "
            "a Quillwright document file, would you like to EXTRACT all the ASCII text from it?",
            path.c_str());
        break;
    case engine::kVerdictKeyed:
        text = engine::Format("The file %s, is encrypted.", path.c_str());
        buttons = engine::MsgButtons::Ok;
        break;
    default:
        return;
    }
    const engine::MsgAnswer answer =
        engine::ShowMessage(text, "Error", engine::MsgIcon::Warning, buttons, engine::MsgAnswer::No);
    if (answer == engine::MsgAnswer::Yes && onExtract) onExtract();
}

void CTabSheet::LoadDocument(const std::string& path, bool modified) {
    if (doc_) UnloadDocument();
    graphics::CloseQwgOutline();
    int verdict = engine::kVerdictOpened;
    // The opener fills header_, readOnly_ and verdict. A null document whose verdict is still
    // kVerdictOpened returns without a message and without setting lastFailed_.
    doc_ = (profile_.openDocument ? profile_.openDocument : &engine::OpenDocument)(path, &header_, &readOnly_,
                                                                                  &verdict);
    if (!doc_) {
        // A refused file leaves no trace of its header behind.
        ForgetDocument(header_);
        engine::ForgetHeader();
        if (verdict == engine::kVerdictOpened) return;
        lastFailed_ = path;
        if (!batch_) ShowRefusal(verdict, path);
        return;
    }
    ++generation_;
    lastFailed_.clear();
    UpdateCaption(&path, modified);
    engine::SetDocumentName(path);
    // Kept absolute: the list is read again from other working folders.
    recent_.Add(AbsoluteCleanPath(path));
    engine::MarkDocumentChanged();
    // A graphics file starts its reader. Any other document enables Repair only when the Repair
    // page exists and reports that a repair is available.
    if (header_.IsGraphics()) {
        graphics::StartQwgReader(doc_);
    } else {
        SheetPage* repair = Page(kRepairPage);
        view_->SetRepairEnabled(repair && repair->RepairAvailable());
    }
    RefreshAllPages(kUpdateDocument);
}

void CTabSheet::UnloadDocument() {
    // The filter is applied and the Codes and SubDoc pages are told while the document is still
    // open; after closing, the list pages are marked for refill before the refresh.
    if (doc_) {
        if (SheetPage* filter = Page(kFilterPage)) filter->ApplyFilter();
        if (header_.IsGraphics()) graphics::StopQwgReader(doc_);
        for (int index : {kCodesPage, kSubDocPage})
            if (SheetPage* p = Page(index)) p->DocumentClosing();
        engine::CloseDocument(doc_);
        doc_ = nullptr;
        ++generation_;
        engine::SetDocumentName("");
        ForgetDocument(header_);
        engine::ForgetHeader();
        for (int index : {kInfoPage, kFormatPage, kPrefixPage, kCodesPage, kSubDocPage})
            if (SheetPage* p = Page(index)) p->MarkNeedsRefill();
        RefreshAllPages(kUpdateDocument);
        view_->SetRepairEnabled(false);
    }
    // The caption and history are reset even when no document was loaded.
    UpdateCaption(nullptr, false);
    ClearHistory();
}

void CTabSheet::ClearHistory() {
    view_->SetBackEnabled(false);
    history_.clear();
}

// Binary search for the first row with a place at or after offset; rows with a negative place are
// stepped over, and the placed rows must rise in order. For places [-1, 10, -1, 30, 40] and offset
// 25: mid 2 skips to row 3 (30 is not below 25), so hi becomes 2; mid 1 gives 10, so lo becomes 2;
// the final loop then steps past unplaced row 2 and returns 3. When no placed row qualifies it
// returns count.
size_t FirstRowAtOrAfter(size_t count, const std::function<int64_t(size_t)>& placeOf, int64_t offset) {
    size_t lo = 0, hi = count;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        size_t m = mid;
        int64_t at = engine::kNoFileOffset;
        while (m < hi && (at = placeOf(m)) < 0) ++m;
        if (m == hi)
            hi = mid;
        else if (at < offset)
            lo = m + 1;
        else
            hi = mid;
    }
    while (lo < count && placeOf(lo) < 0) ++lo;
    return lo;
}

// A Row place is used as it is. Offset needs an exact match, while OffsetOrAfter takes the first
// row at or after the offset, and a negative offset matches nothing. When nothing matches the
// result is 0 with firstWhenNone and the row count otherwise.
uint32_t CTabSheet::RowOf(const SheetPage& page, const ListPlace& place) const {
    if (place.by == ListPlace::By::Row) return static_cast<uint32_t>(place.at);
    const size_t n = page.RowCount();
    size_t row = n;
    if (place.at >= 0) {
        const auto placeOf = [&page](size_t i) { return page.FileOffset(i); };
        row = FirstRowAtOrAfter(n, placeOf, place.at);
        if (place.by == ListPlace::By::Offset && row < n && page.FileOffset(row) != place.at) row = n;
    }
    if (row < n) return static_cast<uint32_t>(row);
    return place.firstWhenNone ? 0 : static_cast<uint32_t>(n);
}

void CTabSheet::SelectOnList(int role, bool activate, const ListPlace& place, bool refill,
                             const std::function<void()>& record) {
    SheetPage* page = Page(role);
    if (activate) SetActivePage(role);
    if (!page) {
        record();
        return;
    }
    // When Reach fails nothing is recorded or selected, so the history gains no entry for a
    // navigation that did not happen.
    if (!page->Reach(place, refill)) return;
    record();
    page->SelectItem(RowOf(*page, place));
}

void CTabSheet::UpdateBack() {
    // Back is enabled only when the page of the newest entry is in view.
    view_->SetBackEnabled(!history_.empty() &&
                          PageInView(profile_.RoleAt(static_cast<int>(history_.back().pageKind))));
}

std::function<void()> CTabSheet::Push(uint32_t pageKind, uint32_t value) {
    // The role is stored as its profile index, which Back turns into a role again. The returned
    // closure lets the caller record the entry only once the navigation is known to happen.
    const HistoryEntry entry{static_cast<uint32_t>(profile_.IndexOf(static_cast<int>(pageKind))), value};
    return [this, entry] {
        history_.push_back(entry);
        UpdateBack();
    };
}

void CTabSheet::PushHistory(uint32_t pageKind, uint32_t value, uint32_t target, int64_t targetOffset) {
    const std::function<void()> push = Push(pageKind, value);
    const uint32_t mask = engine::Ctx().profile->tagOffsetMask;

    if (target & engine::kTagTextBlock) {
        push();
        SetActivePage(kSubDocPage);
        if (SheetPage* p = Page(kSubDocPage)) p->SelectItem(target);
        return;
    }
    if (target & engine::kTagPacket) {
        push();
        if (pageKind != kPrefixPage) SetActivePage(kPrefixPage);
        SheetPage* prefix = Page(kPrefixPage);
        if (!prefix) return;
        if (prefix->FilterOn()) {
            bool found = false;
            for (size_t row = 0, n = prefix->RowCount(); row < n && !found; ++row) {
                // With the Prefix filter on, a row whose tag matches in the low 16 bits replaces
                // target with its row number. When no row matches, the filter is turned off, the
                // page is refilled and the tag is kept.
                if ((prefix->RowTag(row) & 0xFFFF) == (target & 0xFFFF)) {
                    target = static_cast<uint32_t>(row);
                    found = true;
                }
            }
            if (!found) {
                prefix->SetFilterOff();
                RefreshPage(kPrefixPage, kUpdateDocument);
            }
        }
        prefix->SelectItem(target & mask);
        return;
    }

    // A damaged place of a document is a file offset, like a cross-reference
    // line; in a graphics file it is a record's row. The line's true place
    // counts, never its item data's offset bits: a cross-reference line
    // leads to the row of its code, or the first; a damaged place to the row
    // at or after it. Either is looked for in the whole list, filled anew.
    const bool crossRef = (target & engine::Ctx().profile->tagCrossRef) != 0;
    const bool offset = crossRef || ((target & engine::kTagDamage) && !header_.IsGraphics());
    ListPlace place{ListPlace::By::Row, target & mask};
    // A cross-reference needs the exact offset, and a damaged place takes the row at or after it;
    // both refill the Codes list, and so does an active filter there.
    if (offset) place = {crossRef ? ListPlace::By::Offset : ListPlace::By::OffsetOrAfter, targetOffset};
    const SheetPage* codes = Page(kCodesPage);
    SelectOnList(kCodesPage, pageKind != kCodesPage, place, offset || (codes && codes->FilterOn()), push);
}

void CTabSheet::PushHistoryToHit(uint32_t pageKind, uint32_t value, int64_t offset) {
    const SheetPage* codes = Page(kCodesPage);
    // firstWhenNone is false here, so a miss selects one past the last row.
    SelectOnList(kCodesPage, pageKind != kCodesPage, {ListPlace::By::OffsetOrAfter, offset, false},
                 codes && codes->FilterOn(), Push(pageKind, value));
}

void CTabSheet::Back() {
    if (history_.empty()) {
        view_->SetBackEnabled(false);
        return;
    }
    const HistoryEntry e = history_.back();
    const int role = profile_.RoleAt(static_cast<int>(e.pageKind));
    // An entry for a page of the advanced view waits for that view.
    if (!PageInView(role)) {
        engine::Beep();
        UpdateBack();
        return;
    }
    const auto& selects = profile_.backSelects;
    if (std::find(selects.begin(), selects.end(), role) != selects.end()) {
        // The entry goes once its row can be selected.
        SelectOnList(role, true, {ListPlace::By::Row, e.value}, false, [this] { history_.pop_back(); });
    } else {
        // Pages that do not select by row lose their entry at once, and the page is shown with a
        // beep.
        history_.pop_back();
        SetActivePage(role);
        engine::Beep();
    }
    UpdateBack();
}

void CTabSheet::OpenRecent(int number) {
    // A number with no recent entry does nothing.
    if (auto path = recent_.Get(number)) LoadDocument(*path, false);
}

}  // namespace inspector
