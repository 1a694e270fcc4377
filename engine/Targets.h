#pragma once
// Where engine lines go. The windows implement these over a model and a
// delegate; tests over recording doubles. The engine never sees a widget.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// A line with no place in the file (anything but a dump row).
inline constexpr int64_t kNoFileOffset = -1;

// A list of lines, each with its 32-bit item-data tag. Lines are the
// document's single-byte text, unchanged.
class ListTarget {
public:
    virtual ~ListTarget() = default;
    virtual void Append(std::string_view text, uint32_t tag) = 0;
    virtual size_t Size() const = 0;
    virtual std::string Text(size_t i) const = 0;
    virtual uint32_t Tag(size_t i) const = 0;
    virtual void RemoveLast() = 0;
    // A dump row carries the absolute file offset of its first byte: row
    // edits write there and nowhere else. Targets that keep no offsets
    // take the line alone.
    virtual void AppendAt(std::string_view text, uint32_t tag, int64_t fileOffset) {
        (void)fileOffset;
        Append(text, tag);
    }
    virtual int64_t FileOffset(size_t i) const {
        (void)i;
        return kNoFileOffset;
    }

    // A code line listed at its place (a listing's, not a single
    // description's) without the damage bit in its tag. A target that makes
    // such a line's text again from the item at its place, when the line is
    // shown, takes it by tag and place alone: its text is then never made.
    // The target must still give every line's Text, the last one's too (a
    // damage finding merges into it).
    bool TakesPlacedCodeLines() const { return takesPlacedCodeLines_; }
    virtual void AppendPlaced(uint32_t tag, int64_t fileOffset) {
        (void)tag;
        (void)fileOffset;
    }
    // Lines taken by place, one after the other, whose places share their
    // bits outside the profile's offset field: a line's place is `above`
    // with its tag's bits of `fieldMask`.
    virtual void AppendPlacedTags(std::span<const uint32_t> tags, uint32_t fieldMask, uint64_t above) {
        for (const uint32_t tag : tags) AppendPlaced(tag, static_cast<int64_t>(above | (tag & fieldMask)));
    }

protected:
    ListTarget() = default;
    explicit ListTarget(bool takesPlacedCodeLines) : takesPlacedCodeLines_(takesPlacedCodeLines) {}

private:
    // Fixed for the target's life: asked once a line, it costs no call.
    bool takesPlacedCodeLines_ = false;
};

// "No target": the default list, where the operation takes one.
inline constexpr ListTarget* kNoTarget = nullptr;
// A real list that shows nothing: lines are taken and dropped.
ListTarget* SilentTarget();

using TreeItem = uint64_t;
inline constexpr TreeItem kTreeRoot = 0;

class TreeTarget {
public:
    virtual ~TreeTarget() = default;
    // Appends a child as the last child of `parent`; returns the new item.
    virtual TreeItem AppendChild(TreeItem parent, std::string_view text, int image) = 0;
};

// The page of a print job, in device units.
class PagePrinter {
public:
    virtual ~PagePrinter() = default;
    virtual int PageHeight() const = 0;
    virtual int TextWidth(std::string_view text) const = 0;
    virtual void DrawText(int x, int y, std::string_view text) = 0;
    virtual void DrawFrame(int left, int top, int right, int bottom) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void NewPage() = 0;  // ends the page and starts the next
};

}  // namespace engine
