#pragma once
// The ways into the code-stream walker (code list, one code's description,
// text search, scramble, extraction) and the action on every text run.

#include <cstdint>

#include "engine/Document.h"
#include "engine/Operation.h"
#include "engine/OutputSink.h"
#include "engine/Targets.h"
#include "engine/Walker.h"

namespace engine {

struct DocFile;
struct Profile;
class CProgressDialog;

// Loads the packet table when it is not (what the code list needs first).
void EnsurePacketTable(DocFile* f, int mode, int captionId);

// The context a walk of the body changes or reads beside its lines: the
// operation it runs as with the sink's switches, the profile (a check may
// stand in its own counter), the sink's undo marking and pending offsets,
// the undo area and the markers met, the header (its document offset says
// where a walk begins), the file position and whose progress dialog is up.
// A walk kept between windows holds its own copy; a walk run inside another
// (from the event loop of the other's progress dialog) puts back the one it
// found.
struct WalkSideState {
    OperationState operation;
    const Profile* profile = nullptr;
    int16_t invalidTextMarker = 0;
    int64_t nextLineOffset = kNoFileOffset;
    SinkState::DumpOrigin dumpOrigin;
    uint16_t undoLevel = 0;
    uint32_t undoStart = 0;
    uint32_t undoMarkers = 0;
    CProgressDialog* progress = nullptr;
    FileHeader header;
    int32_t filePos = -1;

    static WalkSideState Save(DocFile* f);
    // The state as now, as the walk of an operation `op` of its own: clean
    // switches (no packet sought, no default list, no usage list), the
    // describer target kept, the file position where the walk seeks it.
    static WalkSideState Own(DocFile* f, Operation op);
};

// Puts a walk's state in force for its length, and the state it found back
// on every way out.
class WalkSideScope {
public:
    WalkSideScope(DocFile* f, const WalkSideState& in);
    ~WalkSideScope();
    WalkSideScope(const WalkSideScope&) = delete;
    WalkSideScope& operator=(const WalkSideScope&) = delete;

private:
    DocFile* file_;
    WalkSideState outside_;
    OperationScope operation_;
};

// The code list of the body. Loads the packet table first when it is not.
int32_t ListDocumentCodes(DocFile* f, ListTarget* target, int mode, uint32_t groupMask,
                          uint32_t classMask, uint32_t length);
// The line (or lines) the code list gives the item at `fileOffset` (a
// line's place), walking `length` bytes from there with the list's mode and
// masks: no detail, no title, no progress, and the context as it was.
int32_t ListCodeAt(DocFile* f, ListTarget* target, int64_t fileOffset, int mode, uint32_t groupMask,
                   uint32_t classMask, uint32_t length);
// Describes the item at `start`, a line's item data (offset and tag bits).
// A start of 0 (a line without a place) describes nothing.
int32_t DescribeCodeAt(DocFile* f, ListTarget* target, uint32_t start, int mode, uint32_t length);
// The same at the line's true place `fileOffset`, which the item data's
// offset bits cannot hold past their width; the item data gives the kind
// bits. None: the item data's offset bits.
int32_t DescribeCodeAt(DocFile* f, ListTarget* target, uint32_t start, int64_t fileOffset, int mode,
                       uint32_t length);
// The offset of the text run holding `text`, searching from the file
// offset `start` (0: the document area); 0 when absent; -1 for an empty
// text; 1 when the walk failed; kSearchCanceled when the user cancelled it.
int32_t SearchDocumentText(DocFile* f, uint32_t start, uint32_t length, const char* text,
                           bool caseSensitive);
// What the scramble and the extraction of a block give when the user
// cancelled the walk at its progress dialog: the block was not done whole.
inline constexpr int kTextWalkCanceled = -1;
// 1; 0 when the file position could not be kept; kTextWalkCanceled.
int ScrambleTextBlock(DocFile* f, ListTarget* results, uint32_t offset, uint32_t size);
int ExtractTextBlock(DocFile* target, DocFile* f, ListTarget* results, uint32_t offset,
                     uint32_t size);

// Shows, searches, scrambles or extracts one run (see TextRunPolicy).
int TextRunAction(const TextRunSettings& settings, const TextRun& run);

}  // namespace engine
