#pragma once
// What the windows ask of the engine about the open document, the print
// job and the host, so that no page writes the engine's state itself.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CheckState.h"
#include "engine/Document.h"
#include "engine/Host.h"
#include "engine/Targets.h"

namespace engine {

// The open document's path as titles, printouts and saved lists name it;
// empty when none is open.
const std::string& DocumentName();
void SetDocumentName(const std::string& path);
// The open document and the last check, as the pages show them.
const DocumentState& CurrentDocument();
const CheckState& LastCheck();
// The document on disk changed: it is read and checked again before a repair.
void MarkDocumentChanged();
// A refused or closed document leaves no document offset or file type
// behind in the header in force.
void ForgetHeader();

// The row a page selected: its line is framed when printed. `place` tells
// it from another line with the same item data; none: the item data alone.
void HighlightLine(uint32_t tag, int64_t place);
// The item data alone changes; the place stays as it was.
void HighlightTag(uint32_t tag);
void ClearHighlight();  // HighlightTag(kNoHighlight)

// `header` is the one in force for the engine's calls while this lives (a
// sub-document's).
class HeaderScope {
public:
    explicit HeaderScope(const FileHeader& header);
    ~HeaderScope();
    HeaderScope(const HeaderScope&) = delete;
    HeaderScope& operator=(const HeaderScope&) = delete;

private:
    FileHeader saved_;
};

// Lines are printed to `page` while this lives, never after: page 1 with
// its header line, the first line below it.
class PrintJobScope {
public:
    PrintJobScope(PagePrinter& page, int lineHeight, int charWidth);
    ~PrintJobScope();
    PrintJobScope(const PrintJobScope&) = delete;
    PrintJobScope& operator=(const PrintJobScope&) = delete;
};

// A check run while this lives is a printout's own: the open document's
// check as the pages use it (its verdict, totals, tables and the packets'
// counts) is back when it ends, however that check ended.
class PrintedCheckScope {
public:
    PrintedCheckScope();
    ~PrintedCheckScope();
    PrintedCheckScope(const PrintedCheckScope&) = delete;
    PrintedCheckScope& operator=(const PrintedCheckScope&) = delete;

private:
    CheckState check_;
    std::vector<PacketEntry> packets_;
};

// The program's hosts are the engine's while this lives.
class HostsScope {
public:
    HostsScope(MessageService* messages, ProgressHost* progress, WindowHost* window);
    ~HostsScope();
    HostsScope(const HostsScope&) = delete;
    HostsScope& operator=(const HostsScope&) = delete;

private:
    MessageService* messages_;
    ProgressHost* progress_;
    WindowHost* window_;
};

// A beep from the main window; false when there is none.
bool Beep();

}  // namespace engine
