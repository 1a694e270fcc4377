// The graphics section of a presentation file: its directory, setup and
// eleven sections, read one after another from where the directory ends.
// Graphics held in some sections are dumped again as records, each as a
// stream of its own at the place its data starts.

#include <algorithm>
#include <vector>

#include "engine/Describer.h"
#include "graphics/Dumper.h"
#include "graphics/GraphicsState.h"
#include "graphics/Reader.h"

namespace graphics {

namespace {

constexpr int kModeDecoded = 264;

// Results are cast to 8 or 16 unsigned bits, so the values print within that width.
uint32_t Byte() { return static_cast<uint8_t>(ReadQwgByte()); }
uint32_t Word() { return static_cast<uint16_t>(ReadQwgWord()); }

// A fixed line of the directory: the value read in its width, shown.
struct FixedLine {
    engine::FieldFormat<1> format;
    uint8_t width;  // 0: a line with no value, 1 or 2: u8 or u16
};

struct Title {
    const char* text;
    // Runs only during compilation and checks that the text matches an empty list of value kinds,
    // the same check that value formats go through.
    consteval Title(const char* t) : text(t) {  // NOLINT: implicit from literals
        if (!engine::detail::MatchesKinds(t, "")) engine::detail::FieldFormatIsMalformed();
    }
};


template <size_t N>
void EmitFixedLines(const FixedLine (&lines)[N]) {
    for (const FixedLine& line : lines) {
        // The end of data is tested before each line, so the lines after it are not printed.
        if (Gfx().endOfData) return;
        const uint32_t v = line.width == 1 ? Byte() : Word();
        Out().EmitFormatted(line.format.text, v);
    }
}

// The twelve position:size labels, in directory order, with the Setup section first.
constexpr const char* kPairLabels[12] = {
    "         Setup Section= %8lxh:", "       Outline Section= %8lxh:", "        Master Section= %8lxh:",
    "         Sound Section= %8lxh:", "         Video Section= %8lxh:", "         Notes Section= %8lxh:",
    "           KLV Section= %8lxh:", "    Text Chart Section= %8lxh:", "    Data Chart Section= %8lxh:",
    "    Area Chart Section= %8lxh:", "          Goto Section= %8lxh:", "           QWG Section= %8lxh:",
};

// Indexed by section number 1 to 11. Slot 0 is empty because the setup section prints its own
// heading.
constexpr Title kSectionTitles[12] = {
    "",
    "KLV OUTLINE Section ",
    "KLV MASTER SLIDE Section ",
    "KLV SOUND Section ",
    "KLV VIDEO Section ",
    "KLV NOTES Section ",
    "KLV KLV Section ",
    "KLV TEXT CHART Section ",
    "KLV DATA CHART Section ",
    "KLV AREA CHART Section ",
    "KLV GOTO Section ",
    "KLV QWG Section ",
};

// Indexed by an index entry's kind byte. Kinds 0 and 1, and any kind of 12 or more, print no name.
constexpr const char* kOptionKindNames[12] = {
    nullptr,      nullptr,      "    MASTER", "     SOUND", "     VIDEO", "     NOTES",
    "       KLV", "TEXT CHART", "DATA CHART", "AREA CHART", "      GOTO", "       QWG",
};

constexpr FixedLine kSlideSorterLines[] = {
    {"    Size of Setup structure            : %4u ", 2},
    {"    Number of columns per row          : %4u ", 1},
    {"    Flags                              : %4xh ", 2},
};

constexpr FixedLine kPageSetupLines[] = {
    {"    Starting page to number      : %4u ", 2},
    {"    Page number method           : %4xh ", 1},
    {"    Speaker Notes, notes per page: %4u ", 1},
    {"    Handouts, slides per page    : %4u ", 1},
};

constexpr FixedLine kOverrideLines[] = {
    {"    Size of Override structure: %4u ", 2},
    {"    Tenths of seconds to Delay: %4u ", 2},
    {"    Transition Effect         :   %2xh ", 1},
    {"    Transition Direction      :   %2xh ", 1},
    {"    Transition Size           :   %2xh ", 1},
    {"    Flags                     : %4xh ", 2},
    {"    Highlighter Color (Red)   :   %2xh ", 1},
    {"                      (Green) :   %2xh ", 1},
    {"                      (Blue)  :   %2xh ", 1},
    {"    Highlighter Width         :   %2xh ", 1},
};

constexpr FixedLine kFormLines[] = {
    {"    Left margin  : %4u ", 2},   {"    Right margin : %4u ", 2}, {"    Top margin   : %4u ", 2},
    {"    Bottom margin: %4u ", 2},   {"    Border style : %4u ", 2}, {"    Page height  : %4u ", 2},
    {"    Page width   : %4u ", 2},   {"    Form type    : %4u ", 1},
    {"    Form name Length: %4u ", 1},
};

constexpr FixedLine kOptionTimingLines[] = {
    {"             Delay: %4xh ", 2}, {"            Effect:   %2xh ", 1}, {"         Direction:   %2xh ", 1},
    {"              Size:   %2xh ", 1}, {"             Flags: %4xh ", 2},
};

// A length the counts derive: never below 0.
uint32_t Derived(int64_t n) { return n > 0 ? static_cast<uint32_t>(std::min<int64_t>(n, 0xFFFFFFFF)) : 0; }

// A character line; a zero character ends its line, as in a C string.
void EmitCharLine() {
    const uint32_t c = Byte();
    if (c == 0)
        Out().EmitFormatted("%s", "");
    else
        Out().EmitFormatted("%c", static_cast<int>(c));
}

struct Entry {
    uint32_t position;
    uint32_t size;
};

// Section 1: the bytes before the first option structure, then one
// option structure per entry.
void DumpOutlineData(const std::vector<Entry>& entries, uint32_t sectionStart) {
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    Out().EmitFormatted("DataBEGIN: ");
    // Entry positions are relative to the section start. With start 0x1000, entry 0 at 0x40 and
    // the position at 0x1020, 0x20 bytes are dumped. With no entries, nothing is dumped.
    if (!entries.empty()) out.HexDumpRest(Derived(int64_t{sectionStart} + entries[0].position - g.bytePosition));
    Out().EmitFormatted("DataEND. ");
    for (size_t i = 0; i < entries.size() && !g.endOfData; ++i) {
        Out().EmitFormatted<engine::Msg::AbsolutePosition>(static_cast<unsigned long>(g.bytePosition));
        Out().EmitFormatted<engine::Msg::RelativePosition>(static_cast<unsigned long>(g.bytePosition - sectionStart));
        const uint32_t a = Byte(), b = Byte();
        Out().EmitFormatted("    Option Structure #%-4u |%2X|", static_cast<unsigned>(i), a);
        Out().EmitFormatted("%2X|", b);
        const uint32_t total = Word();
        Out().EmitFormatted(" Old&New Size:  %4xh ", total);
        const uint32_t old = Word();
        Out().EmitFormatted("          Old Size: %4xh ", old);
        out.HexDumpRest(old);
        Out().EmitFormatted("         Show Size:  %3u ", Byte());
        EmitFixedLines(kOptionTimingLines);
        Out().EmitFormatted("           INDICES: (sub-size),(index) ");
        // The 14 fixed bytes are the two header bytes, the two words, the show size and the 7
        // bytes of timing lines. For example, total 0x20 and old 4 leave 14 bytes of index
        // entries.
        int64_t left = int64_t{total} - old - 14;
        // Kind 3 entries take 6 bytes, kind 8 entries take 5 and all others take 4. The last entry
        // may overshoot, and the loop stops once the count is at or below 0.
        while (left > 0 && !g.endOfData) {
            const uint32_t kind = Byte();
            Out().EmitFormatted("        ");
            if (kind < 12 && kOptionKindNames[kind]) Out().EmitFormatted("%s", kOptionKindNames[kind]);
            const uint32_t subSize = Byte();
            const uint32_t index = Word();
            Out().EmitFormatted("      : %3u , %3u", subSize, index);
            if (kind == 3) {
                Out().EmitFormatted(", Sub flag,volume: %3xh ", Byte());
                Out().EmitFormatted(", %3xh ", Byte());
                left -= 6;
            } else if (kind == 8) {
                Out().EmitFormatted(", Sub flag: %3xh ", Byte());
                left -= 5;
            } else {
                left -= 4;
            }
        }
        Out().EmitFormatted(" DataBEGIN: ");
        // This dword is read but not printed; it is the 4 that is subtracted next.
        ReadQwgDword();
        // Entry size 0x40 with total 0x20 leaves 0x1C bytes of data.
        out.HexDumpRest(Derived(int64_t{entries[i].size} - (int64_t{total} + 4)));
        Out().EmitFormatted("DataEND. ");
    }
}

void DumpNameList(const std::vector<Entry>& entries) {
    GraphicsState& g = Gfx();
    Out().EmitFormatted("        * Section Name List * ");
    // Names start at entry 1, so entry 0 has no name.
    for (size_t i = 1; i < entries.size() && !g.endOfData; ++i) {
        const uint32_t length = Word();
        if (g.endOfData) return;
        Out().EmitFormatted("    Entry #%-4u, string length %4u : ", static_cast<unsigned>(i), length);
        // The length is in bytes at two per character: the first byte is printed and the second is
        // dropped, so a length of 10 shows 5 characters.
        for (uint32_t c = 0; c < length / 2 && !g.endOfData; ++c) {
            EmitCharLine();
            Byte();
        }
        Out().EmitFormatted(" ");
    }
}

// What a stream read inside another's entry changes of the dumper's state,
// put back on every way out. What the handlers keep belongs to the stream it
// was read from: the nested one starts with none of it.
class NestedStreamScope {
public:
    // The capsules are moved out, so the nested stream starts with none. The index, chart and text
    // kinds, precision and extents are taken from a default GraphicsState. Base, limits, quiet and
    // transform are left as they are and only restored later.
    NestedStreamScope()
        : g_(Gfx()),
          base_(g_.base),
          recordLimit_(g_.recordLimit),
          recordEnd_(g_.recordEnd),
          quiet_(g_.quiet),
          precision_(g_.precision),
          extents_(g_.extents),
          transform_(g_.transform),
          capsules_(std::move(g_.capsules)),
          imageIndex_(g_.imageIndex),
          chartType_(g_.chartType),
          textKind_(g_.textKind) {
        const GraphicsState fresh;
        g_.capsules.clear();
        g_.imageIndex = fresh.imageIndex;
        g_.chartType = fresh.chartType;
        g_.textKind = fresh.textKind;
        g_.precision = fresh.precision;
        g_.extents = fresh.extents;
    }
    ~NestedStreamScope() {
        g_.base = base_;
        g_.recordLimit = recordLimit_;
        g_.recordEnd = recordEnd_;
        g_.quiet = quiet_;
        g_.precision = precision_;
        g_.extents = extents_;
        g_.transform = transform_;
        g_.capsules = std::move(capsules_);
        g_.imageIndex = imageIndex_;
        g_.chartType = chartType_;
        g_.textKind = textKind_;
    }
    // Copying is removed so that the state is put back only once.
    NestedStreamScope(const NestedStreamScope&) = delete;
    NestedStreamScope& operator=(const NestedStreamScope&) = delete;

private:
    GraphicsState& g_;
    const uint32_t base_, recordLimit_, recordEnd_;
    const bool quiet_;
    const Precision precision_;
    const ImageExtents extents_;
    const Transformation transform_;
    std::vector<CapsuleEntry> capsules_;
    const uint32_t imageIndex_;
    const uint8_t chartType_, textKind_;
};

// The entry's data as a graphics stream of its own: its base is where the
// data starts, and no header is read at or past the data end. The outer
// walk then goes on with its own base after the data.
void DumpNestedGraphic(uint32_t mask33to64, uint32_t mask1to32, uint32_t length) {
    GraphicsState& g = Gfx();
    // The resume point is computed in outer coordinates, before the base moves.
    const uint32_t resume = g.bytePosition + length;
    bool ended = false;
    {
        const NestedStreamScope nested;
        // The reader's buffer belongs to its base: a seek under a new base refills it.
        g.base += g.bytePosition;
        // Positions inside are counted from the entry's first data byte.
        g.bytePosition = 0;
        // If the prefix can't be read, no records are walked, but the scope still restores the
        // state.
        if (ReadFilePrefix(nullptr, nullptr, g.base)) {
            // The limit is the entry length, so no header is read at or past the entry's end.
            g.recordLimit = length;
            DumpQwgRecords(mask33to64, mask1to32, false, kModeDecoded);
        }
        // The data ended inside the entry: the outer walk ends too. An end met
        // only past the entry (a prefix longer than the entry) is the outer
        // walk's to find.
        ended = g.endOfData && g.bytePosition <= length;
    }
    // This runs after the scope's destructor, so the position and the seek use the outer base
    // again. A failed seek also ends the outer walk.
    g.bytePosition = resume;
    g.endOfData = ended || QwgReaderSeek(g.file, resume, 0) < 0;
}

void DumpSectionData(int section, const std::vector<Entry>& entries, uint32_t m, uint32_t sectionStart,
                     uint32_t mask33to64, uint32_t mask1to32, int mode) {
    GraphicsState& g = Gfx();
    Out().EmitFormatted("         * Section Data * ");
    // Sections 2 to 4 skip entry 0, as their name list does.
    const size_t first = section >= 2 && section <= 4 ? 1 : 0;
    // Nested graphics are read only in decoded mode, and only for the master slide, text chart,
    // data chart and QWG sections.
    const bool graphics = mode == kModeDecoded && (section == 2 || section == 7 || section == 8 || section == 11);
    for (size_t i = first; i < entries.size() && !g.endOfData; ++i) {
        Out().EmitFormatted("    Data Entry #%-4u ", static_cast<unsigned>(i));
        Out().EmitFormatted<engine::Msg::AbsolutePosition>(static_cast<unsigned long>(g.bytePosition));
        Out().EmitFormatted<engine::Msg::RelativePosition>(static_cast<unsigned long>(g.bytePosition - sectionStart));
        // Each of the m sub-section bytes is printed on its own line.
        for (uint32_t b = 1; b <= m && !g.endOfData; ++b) Out().EmitFormatted("    Sub-Section byte %2u: %4xh ", b, Byte());
        Out().EmitFormatted("DataBEGIN: ");
        // Entry size 0x30 with m = 4 leaves 0x2C data bytes.
        const uint32_t length = Derived(int64_t{entries[i].size} - m);
        // An entry whose size equals m has no data, so it takes the hex path with a length of 0.
        if (graphics && entries[i].size != m && !g.endOfData)
            DumpNestedGraphic(mask33to64, mask1to32, length);
        else
            g.out.HexDumpRest(length);
        Out().EmitFormatted("DataEND. ");
    }
}

void DumpSection(int section, uint32_t mask33to64, uint32_t mask1to32, int mode) {
    GraphicsState& g = Gfx();
    const uint32_t sectionStart = g.bytePosition;
    Out().EmitFormatted(" ");
    Out().EmitFormatted("%s", kSectionTitles[section].text);
    Out().EmitFormatted("    Position: %8lxh ", static_cast<unsigned long>(sectionStart));
    const uint32_t m = Word();
    Out().EmitFormatted("    Size of Sub-Section Record         : %4u ", m);
    // The count is read as signed 16 bits. A value with the top bit set is negative, so no entries
    // are read.
    const int32_t n = static_cast<int16_t>(Word());
    Out().EmitFormatted("    Number of Section Directory Entries: %4u ", static_cast<unsigned>(n));
    Out().EmitFormatted("    Size of Section Directory Entry    : %4u ", Word());
    Out().EmitFormatted("         * Section Directory * ");
    Out().EmitFormatted("                    (Relative)FilePos:FileSize ");
    std::vector<Entry> entries;
    for (int32_t i = 0; i < n && !g.endOfData; ++i) {
        const uint32_t position = ReadQwgDword();
        const uint32_t size = ReadQwgDword();
        // An entry is kept only when both dwords were read before the data ended.
        if (g.endOfData) break;
        entries.push_back({position, size});
        Out().EmitFormatted("    Directory Entry #%-4u = %8lxh:%8lxh ", static_cast<unsigned>(i),
             static_cast<unsigned long>(position), static_cast<unsigned long>(size));
    }
    Out().EmitFormatted(" ");
    if (g.endOfData) return;
    // Section 1 has its own layout, with no name list and no per-entry data loop.
    if (section == 1) {
        DumpOutlineData(entries, sectionStart);
        return;
    }
    // Only sections 2 to 4 reach this name list, since section 1 has already returned.
    if (section <= 4) DumpNameList(entries);
    if (g.endOfData) return;
    DumpSectionData(section, entries, m, sectionStart, mask33to64, mask1to32, mode);
}

}  // namespace

void DumpFormBlock() {
    EmitFixedLines(kFormLines);
    Out().EmitFormatted("    Form name       : ");
    // The form name always takes 41 character bytes, whatever the length read before it.
    for (int i = 0; i < 41 && !Gfx().endOfData; ++i) EmitCharLine();
    Out().EmitFormatted(" ");
    Out().EmitFormatted("    Form orientation: %4u ", Byte());
}

int DumpSlideDirectory(uint32_t mask33to64, uint32_t mask1to32, bool single, int mode, uint32_t) {
    GraphicsState& g = Gfx();
    g.endOfData = false;
    Out().EmitFormatted("KLV Directory ");
    Out().EmitFormatted("        Number of directory entries: %4u ", Word());
    Out().EmitFormatted("          Size of directory entries: %4u  ", Word());
    Out().EmitFormatted("                          FilePos:FileSize ");
    // Twelve pairs are read. If the data ends after any pair, the function returns 1 without
    // reading the setup.
    for (const char* label : kPairLabels) {
        const uint32_t position = ReadQwgDword();
        const uint32_t size = ReadQwgDword();
        Out().EmitFormatted(label, static_cast<unsigned long>(position));
        Out().EmitFormatted("%8lxh ", static_cast<unsigned long>(size));
        if (g.endOfData) return 1;
    }
    Out().EmitFormatted("KLV Setup Section ");
    Out().EmitFormatted("         * Slide Sorter Setup * ");
    EmitFixedLines(kSlideSorterLines);
    Out().EmitFormatted("         * Page Setup * ");
    EmitFixedLines(kPageSetupLines);
    Out().EmitFormatted("         * Slide Page Settings * ");
    DumpFormBlock();
    Out().EmitFormatted("         * Speaker Notes/Handouts Page Settings * ");
    DumpFormBlock();
    Out().EmitFormatted("         * KLV Override * ");
    EmitFixedLines(kOverrideLines);
    // Sections are read one after another from the current position, not from the directory's
    // positions. When single is set, only section 1 is read.
    for (int section = 1; section <= 11 && !g.endOfData; ++section) {
        DumpSection(section, mask33to64, mask1to32, mode);
        if (single) break;
    }
    return 1;
}

}  // namespace graphics
