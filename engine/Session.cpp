/*
 * Gives the windows read access and a few narrow setters over the shared engine context returned
 * by `Ctx()`: the document name (kept in the sink state), the document, the last check, the
 * highlight and the header. Each scope class changes that context when built and undoes the change
 * when destroyed. `HeaderScope` puts a header in force and restores the saved one. `PrintJobScope`
 * points the sink at a page and drops it. `PrintedCheckScope` moves the check and copies the
 * packet list aside. `HostsScope` installs the hosts.
 */
#include "engine/Session.h"

#include <utility>

#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/Messages.h"

namespace engine {

const std::string& DocumentName() { return Ctx().sink.fileName; }

void SetDocumentName(const std::string& path) { Ctx().sink.fileName = path; }

const DocumentState& CurrentDocument() { return Ctx().doc; }

const CheckState& LastCheck() { return Ctx().check; }

void MarkDocumentChanged() { Ctx().doc.changed = true; }

void ForgetHeader() {
    FileHeader& h = Ctx().doc.header;
    // Bytes 4 to 7 hold the document offset, the same bytes `ListCodeAt` fills low byte first, so
    // zeroing them leaves no offset behind.
    for (int i = 4; i < 8; ++i) h.bytes[i] = 0;
    h.SetFileType(0);
}

void HighlightLine(uint32_t tag, int64_t place) {
    SinkState& s = Ctx().sink;
    s.highlighted = tag;
    s.highlightedPlace = place;
}

void HighlightTag(uint32_t tag) { Ctx().sink.highlighted = tag; }

void ClearHighlight() { HighlightTag(kNoHighlight); }

HeaderScope::HeaderScope(const FileHeader& header) : saved_(Ctx().doc.header) { Ctx().doc.header = header; }

HeaderScope::~HeaderScope() { Ctx().doc.header = saved_; }

PrintJobScope::PrintJobScope(PagePrinter& page, int lineHeight, int charWidth) {
    SinkState& s = Ctx().sink;
    s.printer = &page;
    s.lineHeight = lineHeight;
    s.charWidth = charWidth;
    // The page header is drawn one line height down, then `currentY` advances so the first printed
    // line falls below it.
    s.currentY = lineHeight;
    s.pageNumber = 1;
    s.highlightFlag = false;
    page.DrawText(2, s.currentY, Format<Msg::PrintPageHead>(s.fileName.c_str(), s.pageNumber));
    s.currentY += lineHeight;
}

PrintJobScope::~PrintJobScope() { Ctx().sink.printer = nullptr; }

// The check is moved out and replaced by a fresh one, while the packets are copied, so the pages
// keep their packet counts during the printout's check; the destructor moves both back over
// whatever that check left.
PrintedCheckScope::PrintedCheckScope() : check_(std::move(Ctx().check)), packets_(Ctx().doc.packets) {
    Ctx().check = CheckState{};
}

PrintedCheckScope::~PrintedCheckScope() {
    Ctx().check = std::move(check_);
    Ctx().doc.packets = std::move(packets_);
}

HostsScope::HostsScope(MessageService* messages, ProgressHost* progress, WindowHost* window)
    : messages_(messages), progress_(progress), window_(window) {
    Hosts& h = Ctx().hosts;
    h.messages = messages;
    h.progress = progress;
    h.window = window;
}

HostsScope::~HostsScope() {
    Hosts& h = Ctx().hosts;
    // Each host is cleared only while it is still this scope's own, so a host put by a later scope
    // survives; earlier hosts are not restored.
    if (h.messages == messages_) h.messages = nullptr;
    if (h.progress == progress_) h.progress = nullptr;
    if (h.window == window_) h.window = nullptr;
}

bool Beep() {
    WindowHost* w = Ctx().hosts.window;
    if (w) w->Beep();
    return w != nullptr;
}

}  // namespace engine
