#pragma once
// The one line writer of the engine and the dumper: lists (with item-data
// tags), trees, and the printed page while a print job runs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/Targets.h"

namespace engine {

// Item-data tag kinds above the offset or id bits.
enum : uint32_t {
    kTagCrossRef = 0x08000000,   // listed while the cross reference was built
    kTagTextBlock = 0x10000000,  // block * 65536 + packet id; a graphics packet
    kTagPacket = 0x20000000,
    kTagDamage = 0x40000000,
    kTagUndo = 0x80000000,
};

inline constexpr uint32_t kNoHighlight = 0xF0F0F0F0;

// Process-wide sink state (held in the EngineContext).
struct SinkState {
    PagePrinter* printer = nullptr;  // set for the length of a print job
    int lineHeight = 0;
    int charWidth = 0;  // of "X" in the job's font
    int currentY = 0;
    int pageNumber = 0;
    std::string fileName;
    uint32_t highlighted = kNoHighlight;
    // Where the highlighted code line lies, when its item data cannot tell
    // it from another's; none: the item data alone.
    int64_t highlightedPlace = kNoFileOffset;
    bool highlightFlag = false;
    int16_t invalidTextMarker = 0;   // 1 inside an undo area, -1 for one more line
    // File offset of the next line's first byte (a dump row); taken by the
    // next line that reaches a list, then back to none.
    int64_t nextLineOffset = kNoFileOffset;
    // The buffer whose bytes a dump shows and where it lies in the file: a
    // dump of any part of it gives each row its file offset.
    struct DumpOrigin {
        const uint8_t* data = nullptr;
        size_t size = 0;
        int64_t fileOffset = kNoFileOffset;
    } dumpOrigin;
};

// Makes `bytes`, read from `fileOffset`, the dump origin while it lives and
// restores the one before; without arguments it only restores.
class DumpOriginScope {
public:
    DumpOriginScope();
    DumpOriginScope(std::span<const uint8_t> bytes, int64_t fileOffset);
    ~DumpOriginScope();
    DumpOriginScope(const DumpOriginScope&) = delete;
    DumpOriginScope& operator=(const DumpOriginScope&) = delete;

private:
    SinkState::DumpOrigin saved_;
};

// The dump origin, for a buffer that is read again in place (a walk's window).
void SetDumpOrigin(std::span<const uint8_t> bytes, int64_t fileOffset);
// The file offset of the first of `bytes` when they lie in the dump origin.
int64_t DumpOriginOffset(std::span<const uint8_t> bytes);

// The next line written to a list is a dump row starting at `fileOffset`.
void SetNextLineOffset(int64_t fileOffset);

// Returns 1, writing nothing, while lines are held (the cross reference
// is built or uses are sought); else 0.
int32_t PrintLine(ListTarget* target, std::string_view text);
// While printing: a rule from the left edge across `chars` character
// widths, just above the next line.
void PrintRule(int chars);
void AddListLine(ListTarget* target, std::string_view text);
TreeItem AddTreeLine(TreeTarget* tree, TreeItem parent, std::string_view text);
void AddDataLine(ListTarget* target, std::string_view text, uint32_t tag);
// The code-class filter of the Codes page: whether a line of `code`, outside
// undo areas, is shown under the masks.
bool CodeClassShown(uint8_t code, uint32_t groupMask, uint32_t classMask);

// What becomes of a code line, decided before its text is needed; the
// undo area's marking has moved on.
enum class CodeLineFate {
    Dropped,  // filtered out, or nowhere to go
    ByPlace,  // the target takes it by tag and place (ListTarget::TakesPlacedCodeLines)
    Written,  // its text goes to the list or the page: WriteCodeLine
};
CodeLineFate DecideCodeLine(ListTarget* target, uint32_t offset, bool singleDescription, uint32_t groupMask,
                            uint32_t classMask, uint8_t code, uint32_t* tag);
void WriteCodeLine(ListTarget* target, std::string_view text, uint32_t tag, uint32_t offset,
                   bool singleDescription);

// A code line: `offset` is the code's file offset, its item data before the
// kind bits. The tag keeps the profile's offset bits of it; a listed line
// (not a single description's) reaches the list with the whole offset.
// `make` gives the line's text (anything a string_view is made from); it is
// called only where the text is written, never for a line that is dropped
// or that its target takes by place: a listing of millions of codes makes
// no text.
template <class MakeText>
void AddCodeLineMade(ListTarget* target, MakeText&& make, uint32_t offset, bool singleDescription,
                     uint32_t groupMask, uint32_t classMask, uint8_t code) {
    uint32_t tag = 0;
    switch (DecideCodeLine(target, offset, singleDescription, groupMask, classMask, code, &tag)) {
        case CodeLineFate::Dropped: return;
        case CodeLineFate::ByPlace:
            if (target) target->AppendPlaced(tag, offset);  // never none here
            return;
        case CodeLineFate::Written: break;
    }
    const auto& text = make();
    WriteCodeLine(target, std::string_view(text), tag, offset, singleDescription);
}

inline void AddCodeLine(ListTarget* target, std::string_view text, uint32_t offset, bool singleDescription,
                        uint32_t groupMask, uint32_t classMask, uint8_t code) {
    AddCodeLineMade(target, [text] { return text; }, offset, singleDescription, groupMask, classMask, code);
}
// A line with item data: printed while a print job runs, and added to
// `target`, or without one to the default list. Nothing is suppressed or
// merged.
void AddItemDataLine(ListTarget* target, std::string_view text, uint32_t tag);
// A finding: AddItemDataLine, except that the usage list drops errors, a
// damage tag merges into the line before it, and the default list drops
// findings about deletable packets.
void AddErrorLine(ListTarget* target, std::string_view text, uint32_t tag);

}  // namespace engine
