// Fixed-length functions 0xF0-0xFE and the undo markers among them.
#include <algorithm>
#include <string>

#include "engine/Codes.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"

namespace engine {

namespace {

// The undo marker: byte 1 is one of the kinds below, bytes 2-3 its level.
constexpr uint8_t kUndoMarker = 0xF1;
enum : uint8_t { kStartInvalid = 0, kEndInvalid = 1, kStartValid = 2, kEndValid = 3 };

const char* UndoMarkerName(uint8_t kind) {
    switch (kind) {
        case kStartInvalid: return "Start of Invalid Text";
        case kEndInvalid: return "End of Invalid Text";
        case kStartValid: return "Start of Valid Text";
        case kEndValid: return "End of Valid Text";
        default: return "UnDefined";
    }
}

// The function's name: its code line and a description's title.
std::string FixedName(std::span<const uint8_t> b) {
    // GetU8 gives zero past the span, so a clipped item is named from zeros.
    const uint8_t code = GetU8(b, 0);
    switch (code) {
        case 0xF0:
            return Format<Msg::ExtendedCharLine>(static_cast<unsigned>(GetU8(b, 1)),
                                                 static_cast<unsigned>(GetU8(b, 2)));
        case kUndoMarker: return UndoMarkerName(GetU8(b, 1));
        // A listing names millions of attributes: no format to parse.
        case 0xF2: return AttributeName(GetU8(b, 1)) + " On";
        case 0xF3: return AttributeName(GetU8(b, 1)) + " Off";
        case 0xFB: return "Highlight On";
        case 0xFC: return "Highlight Off";
        case 0xFD: return "Check-As-You-Go";
        default: return "UnDefined";
    }
}

// The line a decoded description shows below the title.
std::string FixedDetail(std::span<const uint8_t> b) {
    const uint8_t code = GetU8(b, 0);
    const auto at = [&](size_t i) { return static_cast<unsigned>(GetU8(b, i)); };
    switch (code) {
        case 0xF0: return Format<Msg::FixedLenFourBytes>(at(0), at(1), at(2), at(3));
        case kUndoMarker: {
            // The 16-bit level fills two fields, once unsigned and once as int.
            const unsigned level = GetU16(b, 2);
            return Format<Msg::FixedLenCodeLevel>(at(0), at(1), level, at(4), static_cast<int>(level));
        }
        case 0xF2: return Format<Msg::FixedLenThreeBytes>(at(0), at(1), at(2));
        case 0xF3: return Format<Msg::FixedLenThreeBytesWide>(at(0), at(1), at(2));
        case 0xFB:
        case 0xFC: return Format<Msg::FixedLenColor>(at(0), at(1), at(2), at(3), at(4), at(5));
        case 0xFD:
            return Format<Msg::FixedLenLevelChange>(
                LookupKeyName(GetU8(b, 1), CheckTypeKeys()), static_cast<unsigned>(GetU16(b, 2)),
                static_cast<unsigned>(GetU16(b, 4)), LookupKeyName(GetU8(b, 6), CheckToolKeys()));
        default: return Format<Msg::FixedLenUndefined>(at(0));
    }
}

// The undo state an 0xF1 marker leaves behind. During the cross-reference
// pass the areas are booked for the repair as well.
void ApplyUndoMarker(std::span<const uint8_t> b, uint32_t offset, bool valid) {
    EngineContext& c = Ctx();
    CheckState& check = c.check;
    // A marker in invalid text resets all undo tracking and books nothing, so a later end marker
    // finds no open area.
    if (!valid) {
        check.undoStart = 0;
        check.ahead.undoStart = 0;
        c.sink.invalidTextMarker = 0;
        return;
    }
    // Ranges are booked into the list only on the cross-reference pass. The ahead fields track the
    // same areas on the counting walk and are never set on that pass.
    const bool crossReference = c.running.CrossReferenceLines();
    // The counting walk that books ahead closes the areas as the booking walk will.
    const bool ahead = check.ahead.on && !crossReference;
    const uint16_t level = GetU16(b, 2);
    switch (GetU8(b, 1)) {
        case kStartInvalid:
            c.sink.invalidTextMarker = 1;
            check.undoLevel = level;
            if (crossReference) check.undoStart = offset;
            if (ahead) check.ahead.undoStart = offset;
            break;
        case kEndInvalid:
            // An end marker closes the area only at the level its start recorded; an end of any
            // other level is ignored.
            if (level != check.undoLevel) break;
            c.sink.invalidTextMarker = -1;
            // offset + 5 takes the end marker's own bytes into the area: a start at 200 and an end
            // at 300 book 105 bytes.
            if (crossReference) CloseInvalidRange(offset + 5);
            if (ahead) CloseInvalidRangeAhead(check, offset + 5);
            break;
        case kStartValid:
        case kEndValid:
            // A valid-text marker outside an undo area is booked on its own.
            if (check.undoStart == 0 && crossReference) {
                // Example: a marker at 1000 with no open area books 1000 to 1005, five bytes, and
                // CloseInvalidRange clears undoStart again.
                check.undoStart = offset;
                CloseInvalidRange(offset + 5);
            }
            if (ahead && check.ahead.undoStart == 0) {
                check.ahead.undoStart = offset;
                CloseInvalidRangeAhead(check, offset + 5);
            }
            break;
        default: break;
    }
}

}  // namespace

// The title reaches the window only when there is both a sink and a window host. It is stored in
// the context's describer title, and SetTitle is handed that stored string.
void ShowCodeTitle(ListTarget* sink, std::string_view title) {
    if (!sink) return;
    if (WindowHost* w = Ctx().hosts.window) {
        std::string& shown = Ctx().describer.title;
        shown.assign(title);
        w->SetTitle(shown);
    }
}

uint32_t DescribeFixedFunction(std::span<const uint8_t> item, ListTarget* sink, uint32_t offset,
                               bool singleDescription, uint32_t groupMask, uint32_t classMask,
                               int mode, bool sizeOnly, bool valid) {
    const uint8_t code = GetU8(item, 0);
    const uint32_t length = FixedFunctionLength(code);
    // A code of length 0 returns 0, and sizeOnly returns the length, both before any marker is
    // applied or line added.
    if (sizeOnly || length == 0) return length;

    // Clipped to what the item holds; the readers give zero beyond it.
    const auto bytes = item.first(std::min<size_t>(length, item.size()));
    // On every path but sizeOnly the undo marker is applied first, so its state is in place before
    // any line is added or shown.
    if (!sink && !singleDescription) {
        // Lines for no sink reach nothing; the check walks without one.
        if (code == kUndoMarker) ApplyUndoMarker(bytes, offset, valid);
        AddCodeLine(nullptr, {}, offset, false, groupMask, classMask, code);
        return length;
    }
    if (code == kUndoMarker) ApplyUndoMarker(bytes, offset, valid);

    if (singleDescription) {
        // With no sink the name stays empty and ShowCodeTitle returns at once.
        const std::string name = sink ? FixedName(bytes) : std::string();
        ShowCodeTitle(sink, name);
        if (mode == kModeHex)
            HexDump(static_cast<int64_t>(bytes.size()), bytes, sink);
        else
            PrintLine(sink, sink ? FixedDetail(bytes) : std::string());
    } else {
        // The name is passed as a lambda holding the span, so FixedName runs only if
        // AddCodeLineMade calls it, and then over the caller's item bytes.
        AddCodeLineMade(sink, [bytes] { return FixedName(bytes); }, offset, false, groupMask, classMask, code);
    }
    return length;
}

// Books [undoStart, end) only when an area is open and end lies past its start, adding to the undo
// byte total; undoStart is cleared either way.
void CloseInvalidRange(uint32_t end) {
    CheckState& check = Ctx().check;
    if (check.undoStart != 0 && end > check.undoStart) {
        check.totals.undoBytes += end - check.undoStart;
        AppendInvalidRange(kRangeUndo, 0, check.undoStart, end - check.undoStart);
    }
    check.undoStart = 0;
}

}  // namespace engine
