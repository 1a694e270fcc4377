// The word-processor codes of a Text Data record. Every field is read only
// while it lies inside the record: a function cut short by the record end
// shows what it read and ends the walk, and a size read from the data never
// moves the reader past the record end.

#include "graphics/GraphicText.h"

#include <algorithm>
#include <string>

#include "graphics/Dialect.h"
#include "graphics/GraphicsState.h"
#include "graphics/Reader.h"

namespace graphics {

namespace {

using engine::Msg;
using engine::Text;

// Named by the attribute byte that follows an 0xF2 or 0xF3 code in Run; a byte of 16 or more is
// shown as "Unknown" instead.
constexpr const char* kAttributeNames[16] = {
    "Chapter headings", "Headings", "Sub-headings", "Small print", "Fine print", "Superscript",
    "Subscript",        "Outline",  "Italics",      "Shadow",      "Redline",    "Double underline",
    "Bold",             "Strike-out", "Underline",  "Small caps",
};

// Pairs a tab kind with its heading line; E0 compares the kind against the E0 kind byte with its
// low three bits cleared.
struct TabKind {
    uint8_t kind;  // the kind byte & 0xF8
    const char* line;
};

// E0 prints each entry whose kind equals the kind byte & 0xF8. For example, a kind byte of 0x93
// (147) masks to 144 and prints "Right Aligned Tab"; a masked value not listed here prints no
// heading. The kinds are distinct, so at most one line is printed.
constexpr TabKind kTabKinds[] = {
    {0, "Back Tab (Left Margin Release) "},
    {16, "Left Aligned Tab "},
    {48, "Left Indent "},
    {56, "Left/Right Indent "},
    {64, "Center (on Text Region Edges) "},
    {72, "Center on Current Position "},
    {80, "Center Aligned Tab "},
    {128, "Flush Right "},
    {144, "Right Aligned Tab "},
    {208, "Decimal Aligned Tab "},
};

// Indexed by the mode byte of D3 sub-code 5; a mode of 6 or more is shown with the unknown-mode
// message instead.
constexpr const char* kJustificationModes[6] = {
    "Left Justified ",  "Full Justified ",            "Center Justified ",
    "Right Justified ", "All Lines Full Justified ", "Reserved ",
};

// A field line "%4xh (%6u)" of a width read from the data.
struct ValueField {
    const char* label;
    // Get reads one byte for 1, a word for 2 and a dword for any other width, so every table here
    // uses only 1 and 2.
    uint8_t width;  // 1 or 2
};

// Read in this order by Fields for D4 sub-code 26, before the name block's length word: 24 fields
// taking 36 bytes (12 of one byte, 12 of two).
constexpr ValueField kFontFaceFields[] = {
    {engine::SharedText(engine::Msg::FunctionFlagLabel), 1}, {engine::SharedText(engine::Msg::PrefixIdsLabel), 1}, {"Old Typeface:            ", 2},
    {"Size of info:            ", 2}, {"Desired point size:      ", 2}, {engine::SharedText(engine::Msg::HashLabel), 2},
    {"Matched Font Index:      ", 2}, {"Matched Point Size:      ", 2}, {"Average char width (QWU) ", 2},
    {"Ascender height (PSU)    ", 2}, {"X height (PSU)           ", 2}, {"Descender height (PSU)   ", 2},
    {"Italic adjust            ", 2}, {"Primary family id        ", 2}, {"Scripting system         ", 1},
    {"Primary character set    ", 1}, {"Width (aspect ratio)     ", 1}, {"Weight                   ", 1},
    {"Attributes               ", 1}, {"General characteristics  ", 1}, {"Classification           ", 1},
    {"Fill byte                ", 1}, {"Font type                ", 1}, {"Font source file type    ", 1},
};

// The fields of D4 sub-code 27, read by Fields: 10 fields taking 18 bytes. Nothing follows them
// but the trailer that Close reads.
constexpr ValueField kFontSizeFields[] = {
    {engine::SharedText(engine::Msg::FunctionFlagLabel), 1}, {engine::SharedText(engine::Msg::PrefixIdsLabel), 1}, {"Old Typeface             ", 2},
    {"Size of Info:            ", 2}, {"Desired Pnt Size (3600): ", 2}, {engine::SharedText(engine::Msg::HashLabel), 2},
    {"Font Index:              ", 2}, {"Point Size (3600ths):    ", 2}, {"Desired Horz Pnt Size:   ", 2},
    {"Desired Vert Pnt Size:   ", 2},
};

// The fields after an E0 tab code's header: 9 bytes, read inside one indent level.
constexpr ValueField kTabFields[] = {
    {"Horizontal Alignment Position:     ", 2}, {"Character set/index of align char: ", 2},
    {"Character set/index of dot leader: ", 2}, {"Spaces between dot leader chars:   ", 1},
    {"Absolute Column Position:          ", 2},
};

// Labels of the four zero-terminated 16-bit strings in the font-face name block, in the order D4
// reads them.
constexpr const char* kFontNames[4] = {"Typeface Name & Pitch/Point Size: ", "Attribute Description: ",
                                       "Extension: ", "Group: "};

// The walk over one record's codes.
class TextWalk {
public:
    // count is the number of code bytes still to describe. Every byte a function consumes is
    // subtracted, either as it is read or all at once by Close.
    explicit TextWalk(int64_t count) : count_(count) {}

    void Run();
    // At the record end nothing is left to describe.
    int64_t Count() const { return count_ > 0 && !cut_ ? count_ : 0; }

private:
    // A field of n bytes, or false when it would reach the record end (the
    // walk then ends).
    bool Get(uint32_t n, uint32_t& v) {
        // The bounds check comes before the read, so a field that straddles the record end is
        // never read. With bytePosition 98, recordEnd 100 and n 4, the sum is 102 > 100, so the
        // walk is cut. cut_ is sticky: every later Get fails, and each function unwinds on its
        // first false.
        GraphicsState& g = Gfx();
        if (cut_ || g.endOfData || g.bytePosition + uint64_t{n} > g.recordEnd) {
            cut_ = true;
            return false;
        }
        // The narrower reads are masked to their width, so a byte or word never carries sign bits
        // into v.
        v = n == 1 ? static_cast<uint8_t>(ReadQwgByte()) : n == 2 ? static_cast<uint16_t>(ReadQwgWord()) : ReadQwgDword();
        // End of data reached during this very read also cuts, and v may then be partial, so false
        // is returned.
        if (g.endOfData) cut_ = true;
        return !cut_;
    }
    bool Get8(uint32_t& v) { return Get(1, v); }
    bool Get16(uint32_t& v) { return Get(2, v); }
    // n bytes dropped, at most up to the record end.
    bool Skip(int64_t n) {
        GraphicsState& g = Gfx();
        // Zero or negative sizes drop nothing. For example, D3's default case with total 5 asks
        // for -2.
        if (n <= 0) return !cut_;
        // Clamped to zero when the reader is already at or past the record end.
        const uint64_t left = g.recordEnd > g.bytePosition ? g.recordEnd - g.bytePosition : 0;
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(n), left));
        const uint32_t before = QwgReaderTell(g.file);
        // bytePosition moves by what the reader actually advanced, not by take. A short skip at
        // the end of the file then keeps the two in step.
        if (!QwgReaderSkip(g.file, take)) cut_ = true;
        g.bytePosition += QwgReaderTell(g.file) - before;
        // Asking for more than is left cuts the walk even though the bytes up to the record end
        // were dropped. For example, n 20 with 6 left drops 6 and cuts.
        if (static_cast<uint64_t>(n) > left) cut_ = true;
        return !cut_;
    }
    // Every sized function ends with a three-byte trailer (a word, then a byte); its values are
    // not shown.
    bool Trailer() {
        uint32_t v;
        return Get16(v) && Get8(v);
    }
    // A function's sub-code and size, the code counted; false when cut.
    bool Head(uint32_t& sub, uint32_t& total) {
        // Only the sub-code byte is counted here. The size word and the rest of the function are
        // accounted for later by Close, or by D4's default case.
        if (!Get8(sub)) return false;
        count_ -= 1;
        return Get16(total);
    }
    // The trailer ends a function of the given size.
    void Close(uint32_t total) {
        // The function's total covers its code and sub-code bytes, which were already counted, so
        // total - 2 remains. For example, total 10 gives 1 + 1 + 8. When the trailer is cut
        // nothing is subtracted, since Count reports 0 once cut.
        if (Trailer()) count_ -= int64_t{total} - 2;
    }

    // Detail lines need both the detail flag and header lines; Colours checks only the
    // header-lines flag.
    bool Lines() const { return Gfx().detail && !Gfx().headerLinesOff; }
    void Line(const char* text) {
        if (Lines()) Out().EmitIndented("%s", text);
    }
    // pending_ gathers plain text bytes so that a run of characters prints as one indented line.
    // It is flushed before each function code and at the end of Run, so text and function lines
    // stay in data order.
    void Flush() {
        if (pending_.empty()) return;
        if (Lines()) Out().EmitLine(Out().Indentation() + pending_);
        pending_.clear();
    }
    // Reads and shows value fields; false when one did not fit.
    bool Fields(const ValueField* fields, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            uint32_t v;
            if (!Get(fields[i].width, v)) return false;
            if (Lines()) Out().EmitIndented("%s%4xh (%6u) ", fields[i].label, v, v);
        }
        return true;
    }
    bool Colours(uint32_t count, bool wide);

    void D3();
    void D4();
    void E0();
    void E1();
    bool E1Data(uint32_t sub);

    // Signed, so subtracting a size larger than what is left drives it below zero and ends Run's
    // loop instead of wrapping.
    int64_t count_;
    bool cut_ = false;
    std::string pending_;
};

// All four components of each colour are read even when header lines are off, so the position
// stays right. A single colour prints as four labelled lines; more print as rows numbered from 1.
// Returns false on the first component that does not fit.
bool TextWalk::Colours(uint32_t count, bool wide) {
    DumpPrinter& out = Out();
    if (!Gfx().headerLinesOff) out.EmitIndented<engine::Msg::ColorsDefined>(count);
    const uint32_t w = wide ? 2 : 1;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t r, gr, b, t;
        if (!Get(w, r) || !Get(w, gr) || !Get(w, b) || !Get(w, t)) return false;
        if (Gfx().headerLinesOff) continue;
        if (count == 1) {
            out.EmitWordValue("Red:   ", r, " ");
            out.EmitWordValue("Green: ", gr, " ");
            out.EmitWordValue("Blue:  ", b, " ");
            out.EmitWordValue("Trans: ", t, " ");
        } else {
            out.EmitIndented("%3u. R: %2xh (%3u) G: %2xh (%3u) B: %2xh (%3u) T: %2xh (%3u)", i + 1, r, r, gr, gr, b,
                             b, t, t);
        }
    }
    return true;
}

void TextWalk::D3() {
    DumpPrinter& out = Out();
    uint32_t sub, total, v;
    if (CurrentDumpDialect().olderGraphicText) {
        // What the older group does not name is not read past its code.
        if (!Get8(sub)) return;
        count_ -= 1;
        // In the older dialect, any sub-code but 5 and 14 stops right after the sub-code. The
        // bytes that follow are then read by Run as further codes or text.
        if ((sub != 5 && sub != 14) || !Get16(total)) return;
    } else if (!Head(sub, total)) {
        return;
    }
    switch (sub) {
        case 1: {
            uint32_t fraction, integer;
            // A byte and a word are passed over, then a 16.16 spacing value: fraction word first,
            // then a signed integer word. For example, fraction 0x8000 with integer 1 shows 1.5.
            if (!Get8(v) || !Get16(v) || !Get16(fraction) || !Get16(integer)) return;
            const int32_t whole = static_cast<int16_t>(integer);
            if (Lines())
                out.EmitIndented("Set Line Spacing: 0x%04x 0x%04x QWSP units.  (= %f)  ", fraction,
                                 static_cast<unsigned>(whole), fraction / 65536.0 + whole);
            break;
        }
        case 5: {
            uint32_t mode;
            // A byte and a word are passed over before the mode byte.
            if (!Get8(v) || !Get16(v) || !Get8(mode)) return;
            Line(Text(Msg::JustificationMode));
            out.ChangeIndent(kIndentIn);
            Line(mode < 6 ? kJustificationModes[mode] : Text(Msg::UnknownJustificationMode));
            out.ChangeIndent(kIndentOut);
            break;
        }
        case 14: {
            Line(Text(Msg::ParagraphOutlineDefine));
            // These reads take 33 bytes (2 + 22 + 9); the values are not shown.
            for (int i = 0; i < 2; ++i)
                if (!Get8(v)) return;
            for (int i = 0; i < 11; ++i)
                if (!Get16(v)) return;
            for (int i = 0; i < 9; ++i)
                if (!Get8(v)) return;
            // 40 is the code and sub-code (2), the size word (2), the 33 bytes just read and the
            // 3-byte trailer. What remains up to the trailer is dropped.
            if (!Skip(int64_t{total} - 40)) return;
            break;
        }
        default:
            // Passed over by its size: what follows the size up to the function end.
            if (!Skip(int64_t{total} - 7)) return;
            break;
    }
    Close(total);
}

void TextWalk::D4() {
    DumpPrinter& out = Out();
    uint32_t sub, total, v;
    if (!Head(sub, total)) return;
    switch (sub) {
        case 2: case 3: {
            Line(sub == 2 ? Text(Msg::SetUnderlineSpacesMode) : Text(Msg::SetUnderlineTabsMode));
            uint32_t mode;
            if (!Get8(v) || !Get16(v) || !Get8(mode)) return;
            if (Lines()) out.EmitIndented("Mode:       %4xh (%6u) ", mode, mode);
            break;
        }
        case 4: case 5: {
            Line(sub == 4 ? Text(Msg::HorizontalAdvance) : Text(Msg::VerticalAdvance));
            uint32_t flag, position;
            if (!Get8(v) || !Get16(v) || !Get8(flag)) return;
            if (Lines()) out.EmitIndented("Relative/Absolute Flag:  %4xh (%6u) ", flag, flag);
            if (!Get16(position)) return;
            if (Lines()) out.EmitIndented("Pos/Adjustment (QWUs):   %4xh (%6u) ", position, position);
            break;
        }
        case 26: {
            Line(Text(Msg::FontFaceChange));
            if (!Fields(kFontFaceFields, std::size(kFontFaceFields))) return;
            uint32_t blockLength;
            if (!Get16(blockLength)) return;
            // The block spans blockLength bytes from the position after its length word. Each name
            // is read a whole word at a time while one fits before blockEnd, stops at a zero word
            // (which is consumed) and keeps the low byte of each word. A length of 0 reads no
            // names.
            if (blockLength != 0) {
                GraphicsState& g = Gfx();
                const uint64_t blockEnd = uint64_t{g.bytePosition} + blockLength;
                out.ChangeIndent(kIndentIn);
                for (const char* label : kFontNames) {
                    std::string name;
                    uint32_t c = 1;
                    while (g.bytePosition + 2u <= blockEnd && Get16(c) && c != 0) name += static_cast<char>(c & 0xFF);
                    if (Lines()) out.EmitIndented("%s%s", label, name.c_str());
                    // Once cut, the remaining labels are not printed.
                    if (cut_) break;
                }
                out.ChangeIndent(kIndentOut);
                // Whatever the four names left of the block is dropped, so the trailer read by
                // Close starts at blockEnd.
                if (cut_ || !Skip(static_cast<int64_t>(blockEnd) - g.bytePosition)) return;
            }
            break;
        }
        case 27:
            Line(Text(Msg::FontSizeChange));
            if (!Fields(kFontSizeFields, std::size(kFontSizeFields))) return;
            break;
        case 41: case 50: case 51:
            Line(sub == 41   ? Text(Msg::Overstrike)
                 : sub == 50 ? Text(Msg::ParagraphNumberOn)
                             : Text(Msg::ParagraphNumberOff));
            [[fallthrough]];
        default:
            // total - 4 drops everything after the code, sub-code and size word, trailer included.
            // The count is therefore settled here and the function returns without Close.
            // Sub-codes 41, 50 and 51 print their heading first and then take this same path.
            if (!Skip(int64_t{total} - 4)) return;
            count_ -= int64_t{total} - 2;
            return;
    }
    Close(total);
}

void TextWalk::E0() {
    DumpPrinter& out = Out();
    uint32_t kind, total, v;
    // The kind byte takes the place of a sub-code and is counted the same way, so Close's total -
    // 2 again covers the rest.
    if (!Get8(kind)) return;
    count_ -= 1;
    for (const TabKind& t : kTabKinds)
        if (t.kind == (kind & 0xF8)) Line(t.line);
    // The size, a byte and a word; the last two are not shown.
    if (!Get16(total) || !Get8(v) || !Get16(v)) return;
    out.ChangeIndent(kIndentIn);
    const bool ok = Fields(kTabFields, std::size(kTabFields));
    out.ChangeIndent(kIndentOut);
    // Close, and its count, are skipped when a tab field was cut.
    if (ok) Close(total);
}

// Returns false only when the sub-code is not one listed here, or when the byte of sub-code 27
// cannot be read; E1 then drops the data by its size. Each listed case indents once, and the
// ChangeIndent at the end undoes it, so a cut read mid-case still leaves the indent balanced.
bool TextWalk::E1Data(uint32_t sub) {
    DumpPrinter& out = Out();
    uint32_t v, a, b;
    switch (sub) {
        case 12: case 14: case 24:
            Line(sub == 12   ? Text(Msg::PenForegroundColor32Bit)
                 : sub == 14 ? Text(Msg::PenBackgroundColor32Bit)
                             : Text(Msg::BrushBackgroundColor32Bit));
            out.ChangeIndent(kIndentIn);
            Colours(1, false);
            break;
        case 13: case 15: case 25:
            Line(sub == 13   ? Text(Msg::PenForegroundColor64Bit)
                 : sub == 15 ? Text(Msg::PenBackgroundColor64Bit)
                             : Text(Msg::BrushBackgroundColor64Bit));
            out.ChangeIndent(kIndentIn);
            Colours(1, true);
            break;
        case 16: case 17: case 26:
            Line(sub == 16 ? Text(Msg::PenStyle) : sub == 17 ? Text(Msg::PenPattern) : Text(Msg::BrushPattern));
            out.ChangeIndent(kIndentIn);
            if (Get16(v) && Lines()) out.EmitIndented(sub == 17 ? "Index: %u" : "Index: %u ", v);
            break;
        case 18:
            Line(Text(Msg::PenSize16Bit1200ths));
            out.ChangeIndent(kIndentIn);
            if (Get16(a) && Lines()) out.EmitIndented("Width:  %4xh (%5u) ", a, a);
            if (Get16(b) && Lines()) out.EmitIndented("Height: %4xh (%5u) ", b, b);
            break;
        case 19:
            Line(Text(Msg::PenSize32Bit1200ths));
            out.ChangeIndent(kIndentIn);
            if (Get(4, a) && Lines()) out.EmitUFixedValue("Width: ", a, " ");
            if (Get(4, b) && Lines()) out.EmitUFixedValue("Height:", b, " ");
            break;
        case 20: case 21: {
            Line(sub == 20 ? Text(Msg::BrushGradient32Bit) : Text(Msg::BrushGradient64Bit));
            out.ChangeIndent(kIndentIn);
            uint32_t angle, h, vr, flag;
            if (!Get(4, angle)) break;
            if (Lines()) out.EmitIndented("Angle:    %u ", angle);
            if (!Get16(h)) break;
            if (Lines()) out.EmitIndented("Horz Ref: %u ", h);
            if (!Get16(vr)) break;
            if (Lines()) out.EmitIndented("Vert Ref: %u ", vr);
            if (!Get8(flag)) break;
            if (Lines()) out.EmitIndented("Flag:     %xh ", flag);
            // Flag bit 0x80 adds four extent words. Sub-code 20 shows them as signed shorts and 21
            // as fixed values.
            if ((flag & 0x80) == 0) break;
            static constexpr const char* kExtents[4] = {"Horz Extent Min: (1200)", "Vert Extent Min: (1200)",
                                                        engine::SharedText(engine::Msg::HorzExtentMax), engine::SharedText(engine::Msg::HorzExtentMax)};
            for (const char* label : kExtents) {
                if (!Get16(v)) break;
                if (!Lines()) continue;
                if (sub == 20)
                    out.EmitShortValue(label, v, " ");
                else
                    out.EmitFixedValue(label, v, " ");
            }
            break;
        }
        case 22: case 23: {
            Line(sub == 22 ? Text(Msg::BrushForegroundColor32Bit) : Text(Msg::BrushForegroundColor64Bit));
            out.ChangeIndent(kIndentIn);
            uint32_t type;
            if (!Get8(type)) break;
            if (Lines()) out.EmitIndented("Gradient Type:  %u ", type);
            const bool wide = sub == 23;
            // Type 0 means a single colour with no count word. Otherwise a count word gives n
            // colours, followed by n - 1 positions numbered from 1; a count of 0 shows nothing
            // more.
            if (type == 0) {
                Colours(1, wide);
                break;
            }
            out.ChangeIndent(kIndentIn);
            uint32_t n;
            if (Get16(n) && n != 0 && Colours(n, wide)) {
                Line(Text(Msg::ColorPositionArray));
                out.ChangeIndent(kIndentIn);
                for (uint32_t i = 1; i < n && Get16(v); ++i)
                    if (Lines()) out.EmitIndented("%u. %u ", i, v);
                out.ChangeIndent(kIndentOut);
            }
            out.ChangeIndent(kIndentOut);
            break;
        }
        case 27:
            if (!Get8(v)) return false;
            if (Lines()) out.EmitIndented("Miscellaneous Attributes (data=0x%02X) ", v);
            out.ChangeIndent(kIndentIn);
            // Bit 0 of the byte turns fill off and bit 1 turns outline off; a clear bit turns them
            // on.
            Line((v & 1) ? Text(Msg::Fill1TurnedOffHollowFill) : Text(Msg::Fill0TurnedOn));
            Line((v & 2) ? Text(Msg::Outline1TurnedOff) : Text(Msg::Outline0TurnedOn));
            break;
        default: return false;
    }
    out.ChangeIndent(kIndentOut);
    return true;
}

void TextWalk::E1() {
    uint32_t sub, v, size;
    // The header after the E1 code: sub-code byte, a word, a byte and the data size word, 6 bytes
    // in all.
    if (!Get8(sub) || !Get16(v) || !Get8(v) || !Get16(size)) return;
    count_ -= 6;
    // An unnamed sub-function is passed over by its data size.
    if (!E1Data(sub) && !Skip(size)) return;
    if (cut_) return;
    // The data is counted as size bytes whatever E1Data itself read; the trailer's 3 bytes follow.
    count_ -= size;
    if (!Trailer()) return;
    count_ -= 3;
}

void TextWalk::Run() {
    DumpPrinter& out = Out();
    uint32_t b = 0;
    const bool older = CurrentDumpDialect().olderGraphicText;
    // Ends when the count runs out, a read is cut, or a zero byte arrives; the zero byte is
    // consumed and counted.
    while (count_ > 0 && !cut_) {
        if (!Get8(b)) break;
        count_ -= 1;
        if (b == 0) break;
        switch (b) {
            // Both codes add one space to the pending text.
            case 0x80: case 0x81:
                if (Lines()) pending_ += ' ';
                break;
            case 0x83: case 0x84: Flush(); Line(older ? Text(Msg::HyphenAtEolLf) : Text(Msg::HyphenAtEol)); break;
            case 0x88: case 0x89:
                Flush();
                Line(older ? Text(Msg::EndOfCenterAlignLf) : Text(Msg::EndOfCenterAlign));
                break;
            case 0xB9: case 0xCC:
                Flush();
                // The older dialect puts a line break after the marker.
                if (Lines()) out.EmitFormatted(older ? "<HRT>\n%s" : "<HRT> %s", "");
                break;
            case 0xBC: case 0xCF:
                Flush();
                if (Lines()) out.EmitFormatted(older ? "<SRT>\n%s" : "<SRT> %s", "");
                break;
            case 0xD3: Flush(); D3(); break;
            case 0xD4: Flush(); D4(); break;
            case 0xE0: Flush(); E0(); break;
            case 0xE1: Flush(); E1(); break;
            // Extended character: character number, set number and a closing byte, each counted as
            // it is read.
            case 0xF0: {
                Flush();
                uint32_t c, set;
                if (!Get8(c)) break;
                count_ -= 1;
                Line(Text(Msg::ExtendedCharacter));
                if (Lines()) out.EmitIndented("Char #: %u ", c);
                if (!Get8(set)) break;
                count_ -= 1;
                if (Lines()) out.EmitIndented("Set  #: %u ", set);
                uint32_t close;
                if (Get8(close)) count_ -= 1;
                break;
            }
            // Attribute on or off: the attribute number, then a closing byte, both counted.
            case 0xF2: case 0xF3: {
                Flush();
                uint32_t a;
                if (!Get8(a)) break;
                count_ -= 1;
                if (Lines())
                    out.EmitIndented(b == 0xF2 ? "Attribute on - %2xh (%3u) - %s " : "Attribute off - %2xh (%3u) - %s ",
                                     a, a, a < 16 ? kAttributeNames[a] : "Unknown");
                uint32_t close;
                if (Get8(close)) count_ -= 1;
                break;
            }
            default:
                // Any other byte is taken as a text character.
                if (Lines()) pending_ += static_cast<char>(b);
                break;
        }
    }
    Flush();
}

}  // namespace

// count goes in as the number of code bytes to describe and comes back as what the walk left
// undescribed, which is 0 when it was cut or ran out.
void DescribeGraphicText(uint32_t& count) {
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    out.ChangeIndent(kIndentIn);
    TextWalk walk(count);
    walk.Run();
    count = static_cast<uint32_t>(walk.Count());
    out.ChangeIndent(kIndentOut);
    // Whatever the codes said, the reader ends at the record end.
    if (g.bytePosition < g.recordEnd && !g.endOfData) {
        // The position is advanced by what the reader moved, as in Skip.
        const uint32_t before = QwgReaderTell(g.file);
        QwgReaderSkip(g.file, g.recordEnd - g.bytePosition);
        g.bytePosition += QwgReaderTell(g.file) - before;
    }
}

}  // namespace graphics
