/*
 * Turns the graphics dumper's fields into text lines and routes them. It keeps an indent of two
 * blanks per step, builds lines piece by piece or emits them whole, formats 16-bit and 16.16 value
 * lines by hand, raises damage lines from range checks, and hex-dumps a record's unread bytes.
 * Every line passes through EmitLine, which either drops it or hands it to SendToTargets, where an
 * outline may open a level or number the line before it reaches the sink. Lines nobody will see
 * are still passed on as empty text, so an outline's counts stay in step. All state is shared
 * through Gfx(); a line begun with StartLine collects value text until SendLine or EmitErrorLine
 * ends it.
 */
#include "graphics/DumpPrinter.h"

#include <algorithm>
#include <cstdarg>

#include "engine/DumpRow.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "graphics/Dialect.h"
#include "graphics/Fields.h"
#include "graphics/Fixed32.h"
#include "graphics/GraphicsState.h"
#include "graphics/Reader.h"

namespace graphics {

using engine::Format;

namespace {

// Widened with its sign, as the value formats show 16-bit words.
int32_t Signed16(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }
uint32_t Unsigned16(uint32_t v) { return v & 0xFFFF; }

// printf's hex and decimal conversions, without printf: value lines are
// most of a dump's text. `digits` is the least count of digits (zeros
// before them); `width` the least width (blanks before the sign).
void PutHex(std::string& s, uint32_t v, int digits, int width = 0) {
    const char* symbols = "0123456789abcdef";
    // Digits come out lowest first into buf, and are then copied out in reverse; eight places hold
    // any 32-bit value.
    char buf[8];
    int n = 0;
    do {
        buf[n++] = symbols[v & 0xF];
        v >>= 4;
    } while (v != 0);
    // Zeros count toward the width, so PutHex(s, 0x1a, 1, 4) gives two blanks then "1a", and
    // PutHex(s, 0x1a, 4) gives "001a".
    const int shown = std::max(n, digits);
    if (width > shown) s.append(static_cast<size_t>(width - shown), ' ');
    if (digits > n) s.append(static_cast<size_t>(digits - n), '0');
    while (n > 0) s += buf[--n];
}

// Same scheme in base ten for a signed value: the magnitude's digits are gathered in reverse, and
// the minus sign sits between the blanks and the zeros.
void PutDecimal(std::string& s, int64_t v, int digits, int width = 0) {
    char buf[20];
    int n = 0;
    uint64_t u = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    // The sign takes a place: -5 with digits 1 and width 5 fills 2 places, so three blanks come
    // first, giving "   -5".
    const int shown = std::max(n, digits) + (v < 0 ? 1 : 0);
    if (width > shown) s.append(static_cast<size_t>(width - shown), ' ');
    if (v < 0) s += '-';
    if (digits > n) s.append(static_cast<size_t>(digits - n), '0');
    while (n > 0) s += buf[--n];
}

// "%s%s %4xh (%5d)%s"
std::string WordLine(const std::string& indent, const char* label, uint32_t hex, int32_t dec, const char* suffix) {
    std::string s;
    s.reserve(indent.size() + 48);
    s.append(indent).append(label).append(1, ' ');
    PutHex(s, hex, 1, 4);
    s.append("h (");
    PutDecimal(s, dec, 1, 5);
    s.append(1, ')').append(suffix);
    return s;
}

// "%s%s %.4x.%.4xh (i:%5d f:%.5u)%s", the integer part signed or not.
std::string FixedLine(const std::string& indent, const char* label, uint32_t intHex, int64_t intDec,
                      uint32_t fraction, const char* suffix) {
    std::string s;
    s.reserve(indent.size() + 64);
    s.append(indent).append(label).append(1, ' ');
    // Each half shows at least four hex digits, and the fraction also shows at least five decimal
    // digits, so 0x00024000 through EmitFixedValue reads "0002.4000h (i:    2 f:16384)".
    PutHex(s, intHex, 4);
    s += '.';
    PutHex(s, fraction, 4);
    s.append("h (i:");
    PutDecimal(s, intDec, 1, 5);
    s.append(" f:");
    PutDecimal(s, fraction, 5);
    s.append(1, ')').append(suffix);
    return s;
}

}  // namespace

// ---- indentation

void DumpPrinter::SetIndentSteps(int steps) {
    // The step count is kept even past kMaxIndentSteps, so the same number of outs undoes the ins;
    // only the blanks stop growing. Negative counts clamp to zero; three steps give six blanks.
    indentSteps_ = std::max(steps, 0);
    // All blanks: only the length changes.
    const size_t length = static_cast<size_t>(std::min(indentSteps_, kMaxIndentSteps)) * 2;
    if (length > indent_.size())
        indent_.append(length - indent_.size(), ' ');
    else
        indent_.erase(length);
}

// Any other op leaves the indent as it is.
void DumpPrinter::ChangeIndent(int op) {
    switch (op) {
        case kIndentIn: SetIndentSteps(indentSteps_ + 1); break;
        case kIndentOut: SetIndentSteps(indentSteps_ - 1); break;
        case kIndentClear: SetIndentSteps(0); break;
        default: break;
    }
}

// ---- line output

void DumpPrinter::AnnounceAssociated(uint32_t count) {
    // While the outline flag is set, the next line sent opens a level with this count instead of
    // being listed.
    Gfx().dumpFlags |= kDumpLevelPending;
    outline_.pendingCount = count;
}

void DumpPrinter::EmitLine(std::string_view text) {
    GraphicsState& g = Gfx();
    // A line is still passed on, even with no sink, while a level is pending or an outline is
    // counting, because opening and numbering rely on every line arriving.
    if (!g.sink && (g.dumpFlags & kDumpLevelPending) == 0 && ((g.dumpFlags & kDumpOutline) == 0 || outline_.depth < 0)) {
        // Nothing takes it and no level counts it (as PrintLine would, the
        // line still uses up a pending row offset).
        engine::Ctx().sink.nextLineOffset = engine::kNoFileOffset;
        return;
    }
    SendToTargets(text);
}

void DumpPrinter::SendToTargets(std::string_view text) {
    GraphicsState& g = Gfx();
    if ((g.dumpFlags & kDumpOutline) == 0) {
        engine::PrintLine(g.sink, text);
        return;
    }
    if ((g.dumpFlags & kDumpLevelPending) != 0) {
        // The announcing line itself is not listed; a filtered list, whose
        // records are not all there to count, never opens a level.
        g.dumpFlags = static_cast<uint16_t>(g.dumpFlags & ~kDumpLevelPending);
        if ((g.dumpFlags & kDumpFiltered) == 0) CurrentDumpDialect().outline->Open(outline_, g.nesting);
        return;
    }
    // Number runs before the sink check, so the outline sees the line even when nothing is
    // written; any text it returns goes before the line.
    if (auto numbered = CurrentDumpDialect().outline->Number(outline_, g.nesting, indent_.size())) {
        if (!g.sink) return;
        numbered->append(text);
        engine::AddDataLine(g.sink, *numbered, g.recordEnd);
        return;
    }
    engine::AddDataLine(g.sink, text, g.recordEnd);
}

void DumpPrinter::EmitIndented(const char* fmt, ...) {
    // Unseen lines skip the formatting but still reach EmitLine as empty text, which keeps outline
    // counts in step.
    if (Unseen()) {
        EmitLine({});
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    const std::string text = indent_ + engine::FormatV(fmt, ap);
    va_end(ap);
    EmitLine(text);
}

void DumpPrinter::EmitFormatted(const char* fmt, ...) {
    if (Unseen()) {
        EmitLine({});
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    const std::string text = engine::FormatV(fmt, ap);
    va_end(ap);
    EmitLine(text);
}

bool DumpPrinter::ErrorTaken() const {
    const GraphicsState& g = Gfx();
    // Errors go to the active default list, or else to the sink only while header lines are on;
    // callers test this before building an error line.
    return engine::Ctx().running.DefaultList() || (g.sink && !g.headerLinesOff);
}

void DumpPrinter::EmitErrorLine() {
    building_ = false;
    dropped_ = false;
    const GraphicsState& g = Gfx();
    const engine::EngineContext& c = engine::Ctx();
    // The kind bits stay clean whatever the index or offset.
    const uint32_t mask = c.profile->tagOffsetMask;
    if (engine::ListTarget* errors = engine::Ctx().running.DefaultList()) {
        // Before the first record header the line belongs to record 0.
        const uint32_t index = g.recordCounter == 0 ? 0 : g.recordCounter - 1;
        // recordCounter rises with each header read, so a counter of 5 tags the line with index 4.
        engine::AddDataLine(errors, line_, engine::kTagDamage | (index & mask));
    } else if (g.sink && !g.headerLinesOff) {
        // With no error list, the line is tagged with the record's end offset, like ordinary
        // lines.
        engine::AddDataLine(g.sink, line_, engine::kTagDamage | (g.recordEnd & mask));
    }
}

void DumpPrinter::EmitError(const char* fmt, ...) {
    // When no one takes errors, the format is never expanded, but any line in progress is still
    // ended.
    if (!ErrorTaken()) {
        building_ = false;
        dropped_ = false;
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    line_ = engine::FormatV(fmt, ap);
    va_end(ap);
    EmitErrorLine();
}

// ---- line building

void DumpPrinter::StartLine() {
    line_.clear();
    building_ = true;
    // With no sink the line is dropped from the start, so appends do nothing and SendLine passes
    // an empty line.
    dropped_ = !Gfx().sink;
}

void DumpPrinter::AppendText(std::string_view text) {
    // CheckCoordRange clears dropped_ to force an error line to be built when there is no sink.
    if (!dropped_ || !building_) line_.append(text);
}

void DumpPrinter::AppendFormatted(const char* fmt, ...) {
    if (Dropped()) return;
    va_list ap;
    va_start(ap, fmt);
    line_ += engine::FormatV(fmt, ap);
    va_end(ap);
}

void DumpPrinter::SendLine() {
    building_ = false;
    if (dropped_) {
        dropped_ = false;
        EmitLine({});
        return;
    }
    EmitLine(line_);
}

bool DumpPrinter::Unseen() const { return !building_ && !Gfx().sink; }

const char* DumpPrinter::Suffix(const char* suffix) const {
    // Inside a built line, a suffix starting with a newline becomes one blank in dialects that ask
    // for it, which keeps the pieces on one line.
    if (building_ && suffix[0] == '\n' && CurrentDumpDialect().newlineSuffixAsBlank) return " ";
    return suffix;
}

void DumpPrinter::Value(const std::string& text) {
    if (building_)
        line_ += text;
    else
        EmitLine(text);
}

// ---- value lines

void DumpPrinter::EmitShortValue(const char* label, uint32_t value, const char* suffix) {
    if (Dropped()) return;
    if (Unseen()) return EmitLine({});
    // The low 16 bits are read as signed, so 0xFFFF shows -1 in the decimal column; higher bits
    // are ignored.
    const int32_t v = Signed16(value);
    Value(WordLine(indent_, label, static_cast<unsigned>(v), v, Suffix(suffix)));
}

void DumpPrinter::EmitWordValue(const char* label, uint32_t value, const char* suffix) {
    if (Dropped()) return;
    if (Unseen()) return EmitLine({});
    // Same layout, but the low word is unsigned: 0xFFFF shows 65535.
    const uint32_t v = Unsigned16(value);
    Value(WordLine(indent_, label, v, static_cast<int>(v), Suffix(suffix)));
}

void DumpPrinter::EmitFixedValue(const char* label, uint32_t value, const char* suffix) {
    if (Dropped()) return;
    if (Unseen()) return EmitLine({});
    // The high word is the integer part and the low word the fraction in 1/65536 units; the
    // integer's decimal is signed, so 0xFFFF0000 shows i:-1.
    const uint32_t integer = value >> 16;
    const int32_t fraction = Signed16(value);
    Value(FixedLine(indent_, label, integer, Signed16(integer), static_cast<unsigned>(fraction), Suffix(suffix)));
}

void DumpPrinter::EmitUFixedValue(const char* label, uint32_t value, const char* suffix) {
    if (Dropped()) return;
    if (Unseen()) return EmitLine({});
    // Here the integer's decimal is unsigned: 0xFFFF0000 shows i:65535.
    const uint32_t integer = value >> 16;
    const int32_t fraction = Signed16(value);
    Value(FixedLine(indent_, label, static_cast<unsigned>(Signed16(integer)), integer,
                    static_cast<unsigned>(fraction), Suffix(suffix)));
}

void DumpPrinter::EmitCoordValue(const char* label, uint32_t value, const char* suffix) {
    if (Gfx().precision == Precision::Double)
        EmitFixedValue(label, value, suffix);
    else
        EmitShortValue(label, value, suffix);
}

void DumpPrinter::EmitUCoordValue(const char* label, uint32_t value, const char* suffix) {
    if (Gfx().precision == Precision::Double)
        EmitUFixedValue(label, value, suffix);
    else
        EmitWordValue(label, value, suffix);
}

void DumpPrinter::EmitTransformedCoord(const char* label, uint32_t before, uint32_t after) {
    // Into a line being built it joins without indentation.
    const bool joined = building_;
    const int steps = indentSteps_;
    // The indent is zeroed so the value can join mid-line, and it is restored on every path.
    if (joined) SetIndentSteps(0);
    if (IsIdentityTransform()) {
        EmitCoordValue(label, before, " ");
        SetIndentSteps(steps);
        return;
    }
    // With a transform, the stored and transformed values share one line, which is started here
    // unless the caller already has one open.
    if (!joined) StartLine();
    EmitCoordValue(label, before, "");
    SetIndentSteps(0);
    EmitCoordValue(" ", after, " ");
    SetIndentSteps(steps);
    if (!joined) SendLine();
}

void DumpPrinter::EmitEdges(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2) {
    EmitCoordValue(engine::Text(engine::Msg::LeftEdge), x1, " ");
    EmitCoordValue(engine::Text(engine::Msg::RightEdge), x2, " ");
    EmitCoordValue(engine::Text(engine::Msg::BottomEdge), y1, " ");
    EmitCoordValue(engine::Text(engine::Msg::TopEdge), y2, " ");
}

void DumpPrinter::EmitWidthHeight(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2) {
    EmitUCoordValue(engine::Text(engine::Msg::WidthField), x2 - x1, " ");
    EmitUCoordValue(engine::Text(engine::Msg::HeightField), y2 - y1, " ");
}

void DumpPrinter::EmitTitle(const char* name) {
    if (Unseen()) return EmitLine({});
    // Every listed record has one: joined, not formatted.
    std::string text;
    const std::string_view n(name);
    text.reserve(indent_.size() + n.size() + 2);
    text.append(indent_).append(n).append(": ");
    EmitLine(text);
}

void DumpPrinter::EmitRecordTitle(const char* name) {
    if (Gfx().quiet) return;
    EmitTitle(name);
}

void DumpPrinter::EmitBlockTitle(const char* name) {
    if (Gfx().quiet || Gfx().headerLinesOff) return;
    EmitTitle(name);
}

void DumpPrinter::EmitColorList(const char* caption, uint32_t count, bool wide) {
    GraphicsState& g = Gfx();
    // Colors are read whether or not they are listed, so the position moves past them either way.
    const bool lines = !g.headerLinesOff;
    if (lines) {
        EmitIndented("%s:", caption);
        EmitIndented<engine::Msg::ColorsDefined>(count);
    }
    // Four components each, a byte apiece or a word apiece when wide, giving 4 or 8 bytes a color.
    const uint32_t size = wide ? 8 : 4;
    const uint32_t from = g.bytePosition;
    const uint32_t fit = FittingElements(count, size);
    for (uint32_t i = 0; i < fit; ++i) {
        const uint32_t r = ReadComponent(wide), gr = ReadComponent(wide), b = ReadComponent(wide),
                       t = ReadComponent(wide);
        // A color cut short by the end of data is not listed.
        if (g.endOfData) break;
        if (!lines) continue;
        if (count == 1) {
            EmitWordValue("Red:   ", r, " ");
            EmitWordValue("Green: ", gr, " ");
            EmitWordValue("Blue:  ", b, " ");
            EmitWordValue("Trans: ", t, " ");
        } else {
            EmitIndented("%3u. R: %2xh (%3u) G: %2xh (%3u) B: %2xh (%3u) T: %2xh (%3u)", i + 1, r, r, gr, gr, b, b,
                         t, t);
        }
    }
    // The position then moves as if every counted color had been read, going past the record end
    // when the count asked for more than fit.
    StopAtRecordEnd(from, static_cast<uint64_t>(count) * size);
}

void DumpPrinter::EmitPositionArray(uint32_t n) {
    GraphicsState& g = Gfx();
    const bool lines = !g.headerLinesOff;
    if (lines) EmitIndented("Position Array:  ( %u element(s) ) ", n);
    const uint32_t from = g.bytePosition;
    const uint32_t fit = FittingElements(n, 2);
    for (uint32_t i = 0; i < fit; ++i) {
        const uint32_t v = static_cast<uint16_t>(ReadQwgWord());
        if (g.endOfData) break;
        if (lines) EmitFormatted("%u%s: %u ", i, indent_.c_str(), v);
    }
    StopAtRecordEnd(from, static_cast<uint64_t>(n) * 2);
}

// ---- range checks

int32_t DumpPrinter::CheckRange(int32_t value, int32_t lo, int32_t hi, const char* label) {
    // With header lines off nothing is checked; the value comes back unchanged either way.
    if (Gfx().headerLinesOff) return value;
    if (value < lo || value > hi) EmitShortValue(label, static_cast<uint32_t>(value), engine::Text(engine::Msg::OutOfRange));
    return value;
}

void DumpPrinter::CheckCoordRange(uint32_t value, uint32_t lo, uint32_t hi, const char* label) {
    const bool wide = Gfx().precision == Precision::Double;
    // Bounds compare as signed values of the file's precision, so in 16-bit files 0xFFF6 is -10.
    const bool inside = wide ? static_cast<int32_t>(value) >= static_cast<int32_t>(lo) &&
                                   static_cast<int32_t>(value) <= static_cast<int32_t>(hi)
                             : Signed16(value) >= Signed16(lo) && Signed16(value) <= Signed16(hi);
    if (inside) return;
    if (!ErrorTaken()) {
        building_ = false;
        dropped_ = false;
        return;
    }
    // An error line is built whoever takes ordinary lines.
    StartLine();
    dropped_ = false;
    AppendText(Format("%s:  ", label));
    if (wide)
        EmitFixedValue(" ", value, engine::Text(engine::Msg::OutOfRange));
    else
        EmitShortValue(label, value, engine::Text(engine::Msg::OutOfRange));
    // The value text joined line_ because building_ was set; this sends the whole line as damage.
    EmitErrorLine();
}

void DumpPrinter::CheckPointInImage(uint32_t x, uint32_t y, const char* label) {
    const ImageExtents& e = Gfx().extents;
    // Each axis is checked on its own, so a point outside on both axes yields two lines.
    CheckCoordRange(x, e.xMin, e.xMax, label);
    CheckCoordRange(y, e.yMin, e.yMax, label);
}

void DumpPrinter::CheckBoxInImage(uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2, const char* label) {
    const ImageExtents& e = Gfx().extents;
    CheckCoordRange(x1, e.xMin, e.xMax, label);
    CheckCoordRange(x2, e.xMin, e.xMax, label);
    CheckCoordRange(y1, e.yMin, e.yMax, label);
    CheckCoordRange(y2, e.yMin, e.yMax, label);
}

// ---- hex dump of a record's rest

void DumpPrinter::Skip(uint32_t n) {
    GraphicsState& g = Gfx();
    if (g.endOfData) return;
    const uint32_t before = QwgReaderTell(g.file);
    if (QwgReaderSkip(g.file, n)) {
        g.bytePosition += n;
        return;
    }
    // A short skip advances bytePosition only by what the reader actually moved.
    g.bytePosition += QwgReaderTell(g.file) - before;
    ReadQwgByte();  // the end of data, with its line
}

void DumpPrinter::HexDumpRest(uint32_t n) {
    if (n == 0 || Gfx().endOfData) return;
    if (Gfx().hexDump == 0) {
        Skip(n);
        return;
    }
    const uint32_t limit = CurrentDumpDialect().hexDumpLimit;
    // A dialect limit of 0 means no limit; with limit 256 and n 1000, 256 bytes are shown and
    // "0x2E8 (744) bytes skipped!" follows.
    const uint32_t shown = limit != 0 && n > limit ? limit : n;
    const uint32_t held = n - shown;
    uint8_t bytes[engine::kDumpRowBytes];
    GraphicsState& g = Gfx();
    for (uint32_t at = 0; at < shown; at += engine::kDumpRowBytes) {
        // The row's file offset is taken before its bytes are read: the base plus the position.
        const int64_t rowOffset = static_cast<int64_t>(g.base) + g.bytePosition;
        const uint32_t len = std::min<uint32_t>(engine::kDumpRowBytes, shown - at);
        uint32_t got = 0;
        for (; got < len; ++got) {
            const int b = ReadQwgByte();
            if (b < 0) break;
            bytes[got] = static_cast<uint8_t>(b);
        }
        if (got != 0) {
            // What was read before the end is still shown.
            char row[engine::kDumpRowRoom];
            const size_t used =
                engine::PutDumpRow(row, at, std::span<const uint8_t>(bytes, got), engine::kGraphicsDump);
            // The offset goes to the next line, so the row is tagged with where its bytes lie.
            engine::SetNextLineOffset(rowOffset);
            EmitLine(std::string_view(row, used));
            // An outline line that opened a level took no offset.
            engine::SetNextLineOffset(engine::kNoFileOffset);
        }
        // A short row means the data ended; nothing more is dumped or skipped.
        if (got < len) return;
    }
    if (held != 0) {
        EmitFormatted("0x%X (%d) bytes skipped!", held, static_cast<int>(held));
        Skip(held);
    }
}

}  // namespace graphics
