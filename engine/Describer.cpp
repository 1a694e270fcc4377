/*
 * Explains packets and function data line by line through one shared cursor in the process's
 * describer context. DescribePacket and DescribeFunctionData point `base` at the bytes actually
 * read, set the cursor, pick a describer from the profile's rows and bindings, and run it.
 * Describers call the readers and Show* primitives here, which move the cursor and write lines to
 * the running describer target. Reads outside `base` yield zero, so a short or damaged packet
 * still gives every line. Both entry points clear `base` at the end, while the text-block tables
 * keep their places for navigation.
 */
#include "engine/Describer.h"

#include <algorithm>

#include "engine/Codes.h"
#include "engine/Describe.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/Operation.h"
#include "engine/OutputSink.h"
#include "engine/PacketLayout.h"
#include "engine/PacketNames.h"

namespace engine {

namespace {

// A packet other than packet 0 whose data size equals this gets no data display, unless the older
// detail is in use.
constexpr uint32_t kInvalidSize = 0xFFFFFFFF;
// Longest line ShowCharField builds, caption included.
constexpr size_t kMaxCharFieldLine = 255;
// ShowCharString stops reading once its line reaches this length.
constexpr size_t kMaxCharStringLine = 511;

DescriberContext& D() { return Ctx().describer; }
ListTarget* Out() { return Ctx().running.DescriberTarget(); }
const DescriberLimits& Limits() { return Ctx().profile->describerLimits; }
bool Older() { return Ctx().profile->olderPacketDetail; }

void Line(std::string_view text) { PrintLine(Out(), text); }

// Any position outside `base`, negative or past the end, reads as zero, so a field that runs off
// the data still shows a value.
uint8_t ByteAt(int64_t at) {
    const std::span<const uint8_t> b = D().base;
    return at >= 0 && at < static_cast<int64_t>(b.size()) ? b[static_cast<size_t>(at)] : 0;
}

// The bytes [from, from + length) that are really there; none when the
// range starts outside them.
std::span<const uint8_t> HeldAt(int64_t from, int64_t length) {
    const std::span<const uint8_t> b = D().base;
    const int64_t size = static_cast<int64_t>(b.size());
    if (from < 0 || from >= size || length <= 0) return {};
    // Example: with 10 bytes held, from 8 and length 5 gives the 2 bytes at 8 and 9.
    return b.subspan(static_cast<size_t>(from), static_cast<size_t>(std::min(length, size - from)));
}

void DumpHeld(std::span<const uint8_t> bytes) {
    // The size given is the count held, not the field's declared length, so only real bytes are
    // dumped.
    HexDump(static_cast<int64_t>(bytes.size()), bytes, Out());
}

}  // namespace

// ---- Readers ---------------------------------------------------------------

uint32_t ReadFieldDword() {
    // The low word is read in its own statement because the operands of `|` may be evaluated in
    // either order; bytes 01 02 03 04 give 0x04030201.
    const uint32_t lo = ReadFieldWord();
    return lo | (uint32_t{ReadFieldWord()} << 16);
}

uint16_t ReadFieldWord() {
    DescriberContext& d = D();
    const int64_t at = d.cursor;
    // The cursor moves by 2 even when the word lies outside `base`, so later fields keep their
    // positions.
    d.cursor += 2;
    // Both bytes held, the usual case, at once; either may lie outside.
    if (at >= 0 && at + 2 <= static_cast<int64_t>(d.base.size()))
        return static_cast<uint16_t>(d.base[static_cast<size_t>(at)] | (d.base[static_cast<size_t>(at) + 1] << 8));
    // Example: at the last held byte, the low byte is real and the high byte reads as zero.
    return static_cast<uint16_t>(ByteAt(at) | (ByteAt(at + 1) << 8));
}

uint8_t ReadFieldByte() {
    DescriberContext& d = D();
    // The cursor moves past the end too, like every reader.
    return ByteAt(d.cursor++);
}

// Never moves the cursor.
uint8_t PeekFieldByte(int64_t ahead) { return ByteAt(D().cursor + ahead); }

uint16_t PeekFieldWord(int64_t ahead) {
    return static_cast<uint16_t>(PeekFieldByte(ahead) | (PeekFieldByte(ahead + 1) << 8));
}

int64_t HeldSize() { return static_cast<int64_t>(D().base.size()); }

bool CursorInside() { return D().cursor >= 0 && D().cursor < HeldSize(); }

void SkipBytes(int64_t count) { D().cursor += count; }

// ---- Line primitives -------------------------------------------------------

void ShowLine(std::string_view text) { Line(text); }

void ShowFinding(std::string_view text, uint32_t tag) {
    // The older detail shows findings as item data lines, the newer as error lines; both carry the
    // tag.
    if (Older())
        AddItemDataLine(Out(), text, tag);
    else
        AddErrorLine(Out(), text, tag);
}

// The tag joins kTagPacket with the id, so the line leads to that packet.
void ShowPacketError(std::string_view text, uint32_t id) { ShowFinding(text, kTagPacket | id); }

namespace {

// One line by its compiled plan, built on the stack.
void PlannedLine(const char* text, const FormatPlan& plan, const uint32_t* ints, const char* const* texts = nullptr) {
    // The line is built on the stack from the precompiled plan, with no format parsing at run
    // time.
    LineText line;
    WritePlanned(line, text, plan, ints, texts);
    Line(line.View());
}

// One shown field of each kind, for the literal formats and the table rows
// alike; a format reaching here has been checked for its width.
uint32_t ShowValue(const char* format, const FormatPlan& plan, uint32_t v) {
    PlannedLine(format, plan, &v);
    return v;
}

uint16_t ShowPair(const char* format, const FormatPlan& plan, uint16_t v) {
    // The second conversion shows the word signed.
    const uint32_t ints[2] = {v, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)))};
    PlannedLine(format, plan, ints);
    return v;
}

uint32_t ShowRgbs(const char* format, const FormatPlan& plan) {
    // Four separate statements keep the read order red, green, blue, shade.
    const uint32_t r = ReadFieldByte();
    const uint32_t g = ReadFieldByte();
    const uint32_t b = ReadFieldByte();
    const uint32_t s = ReadFieldByte();
    const uint32_t ints[4] = {r, g, b, s};
    PlannedLine(format, plan, ints);
    // Packed with red in the low byte: 1, 2, 3, 4 gives 0x04030201.
    return r | g << 8 | b << 16 | s << 24;
}

}  // namespace

uint8_t ShowByteField(const FieldFormat<1>& format) {
    return static_cast<uint8_t>(ShowValue(format.text, format.plan, ReadFieldByte()));
}

uint16_t ShowWordField(const FieldFormat<1>& format) {
    return static_cast<uint16_t>(ShowValue(format.text, format.plan, ReadFieldWord()));
}

uint32_t ShowDwordField(const FieldFormat<1>& format) { return ShowValue(format.text, format.plan, ReadFieldDword()); }

uint16_t ShowWordPair(const FieldFormat<2>& format) { return ShowPair(format.text, format.plan, ReadFieldWord()); }

void ShowRgbsField(const FieldFormat<4>& format) { ShowRgbs(format.text, format.plan); }

uint32_t ShowField(const FieldRow& row) {
    // Each width reads its own number of bytes before showing the line.
    switch (row.width) {
        case FieldWidth::Byte: return ShowValue(row.format, row.plan, ReadFieldByte());
        case FieldWidth::Word: return ShowValue(row.format, row.plan, ReadFieldWord());
        case FieldWidth::Dword: return ShowValue(row.format, row.plan, ReadFieldDword());
        case FieldWidth::WordPair: return ShowPair(row.format, row.plan, ReadFieldWord());
        case FieldWidth::Rgbs: return ShowRgbs(row.format, row.plan);
    }
    // Reached only for a width outside the enumerators; nothing is read and no line is shown.
    return 0;
}

void ShowFields(std::span<const FieldRow> rows) {
    for (const FieldRow& row : rows) ShowField(row);
}

// ---- Names and bits --------------------------------------------------------

const char* NameOf(const NameTable& table, uint32_t value, const char* outside) {
    // A null lookup falls back to `outside`, which may itself be null.
    const char* name = table.Lookup(value, *Ctx().profile);
    return name ? name : outside;
}

void ShowNamedLine(const FieldFormat<1, 1>& format, uint32_t value, const char* name) {
    // An empty string stands in for a missing name, so the %s never receives null.
    const char* texts[1] = {name ? name : ""};
    PlannedLine(format.text, format.plan, &value, texts);
}

void ShowNamedLine(const FieldFormat<1, 1>& format, const FieldFormat<1>& fallback, uint32_t value, const char* name) {
    // With a name, the two-conversion format is used; without one, the fallback shows only the
    // value.
    if (name)
        PlannedLine(format.text, format.plan, &value, &name);
    else
        PlannedLine(fallback.text, fallback.plan, &value);
}

void ShowNamedLine(const FieldFormat<2, 1>& format, uint32_t first, uint32_t second, const char* name) {
    const uint32_t ints[2] = {first, second};
    const char* texts[1] = {name ? name : ""};
    PlannedLine(format.text, format.plan, ints, texts);
}

uint8_t ShowNamedByte(const FieldFormat<1, 1>& format, const NameTable& table, const char* outside) {
    const uint8_t v = ReadFieldByte();
    ShowNamedLine(format, v, NameOf(table, v, outside));
    return v;
}

uint16_t ShowNamedWord(const FieldFormat<1, 1>& format, const NameTable& table, const char* outside) {
    const uint16_t v = ReadFieldWord();
    ShowNamedLine(format, v, NameOf(table, v, outside));
    return v;
}

void ShowName(const NameTable& table, uint32_t value, const char* outside) {
    // No line at all when neither the table nor `outside` gives a name.
    if (const char* name = NameOf(table, value, outside)) Line(name);
}

void ShowSetBits(uint32_t value, const NameTable& bits) {
    for (const NameRow& row : bits.rows) {
        // TestBit gives 0 for bit numbers of 32 or more, so such rows never count as set.
        if (!TestBit(value, row.code)) continue;
        if (const char* name = NameOf(bits, row.code)) Line(name);
    }
}

void ShowBitList(const FieldFormat<1>& head, uint32_t value, const NameTable& bits, const char* close) {
    LineText line;
    WritePlanned(line, head.text, head.plan, &value);
    for (const NameRow& row : bits.rows) {
        if (!TestBit(value, row.code)) continue;
        // Names are appended as they are, with no separator added here.
        if (const char* name = NameOf(bits, row.code)) line.Append(name);
    }
    line.Append(close);
    Line(line.View());
}

void ShowEitherOr(uint32_t value, unsigned bit, const char* set, const char* clear) {
    if (const char* text = TestBit(value, bit) ? set : clear) Line(text);
}

// ---- Dumps and blocks ------------------------------------------------------

namespace {
// At most `shown` bytes of `length` are dumped, and only those held, but the cursor moves by the
// whole length. Example: length 300, shown 128, 50 bytes held from the cursor: 50 bytes dumped,
// cursor +300.
void DumpField(const char* caption, int64_t length, int64_t shown) {
    Line(" ");
    Line(caption);
    if (length > 0) DumpHeld(HeldAt(D().cursor, std::min(length, shown)));
    Line(" ");
    D().cursor += length;
}
}  // namespace

void HexDumpField(const char* caption, int64_t length) { DumpField(caption, length, Limits().fieldDump); }

// Negative when the fields moved the cursor back before the block's start.
int64_t SizedBlock::Taken() const { return Ctx().describer.cursor - start; }

SizedBlock BeginSizedBlock(int64_t size) { return SizedBlock{D().cursor, size}; }

void DumpRemainder(const char* caption, int64_t rest, Remainder form) {
    // PositiveOnly leaves the cursor where it is; Signed passes a zero or negative rest on to
    // HexDumpField.
    if (form == Remainder::PositiveOnly && rest <= 0) return;
    HexDumpField(caption, rest);
}

void HexDumpTextBlock(const char* caption, uint32_t blockSize, uint16_t block,
                      const PacketEntry& entry, uint32_t id) {
    DescriberContext& d = D();
    Line(" ");
    // Blocks from 24 on get a plain caption and no table entry, so they cannot be followed.
    if (block < kNavigableTextBlocks) {
        AddDataLine(Out(), caption, MakeBlockTag(block, id));
        d.textBlocks.size[block] = blockSize;
        // The block's place in the file: data offset 0x1000 with the cursor at 0x20 gives 0x1020.
        d.textBlocks.offset[block] = static_cast<uint32_t>(entry.entry.DataOffset() + d.cursor);
        d.textBlocks.owner[block] = id;
        d.textBlocks.filled[block] = true;
    } else {
        Line(caption);
    }
    // The whole block is dumped with no field-dump limit, but only the bytes held.
    DumpHeld(HeldAt(d.cursor, blockSize));
    d.cursor += blockSize;
    Line(" ");
}

// ---- Characters ------------------------------------------------------------

void ShowCharField(uint16_t length, const char* caption) {
    DescriberContext& d = D();
    // The length is rounded down to whole characters: 7 bytes give 3 characters over 6 bytes.
    const int64_t end = d.cursor + 2 * (length / 2);
    std::string line = caption;
    // A caption of 255 characters or more leaves no room, and then no character is read.
    const size_t room = line.size() < kMaxCharFieldLine ? kMaxCharFieldLine - line.size() : 0;
    const size_t count = std::min<size_t>(length / 2, room);
    bool ended = false;  // a zero character ends what the line shows
    for (size_t i = 0; i < count; ++i) {
        const uint8_t low = ReadFieldByte();
        // The high byte is read only to move past it.
        ReadFieldByte();
        if (low == 0) ended = true;
        if (!ended) line += static_cast<char>(low);
    }
    // A cut line still covers the whole field.
    d.cursor = end;
    Line(line);
}

// The do-while reads at least one character, even when `maximum` is 0 or less.
int ShowCharString(const char* caption, int16_t maximum) {
    std::string line = caption;
    int read = 0;
    int nonZero = 0;
    bool ended = false;  // a zero low byte ends what the line shows, as in ShowCharField
    do {
        const uint8_t low = ReadFieldByte();
        const uint8_t high = ReadFieldByte();
        ++read;
        // A zero pair ends the string; it counts in `read` but not in `nonZero`. Example: 'A',
        // 0x0100, 'B', 0x0000 shows "A" and returns 3.
        if (low == 0 && high == 0) break;
        ++nonZero;
        if (low == 0) ended = true;
        if (!ended) line += static_cast<char>(low);
    } while (read < maximum && line.size() < kMaxCharStringLine);
    Line(line);
    return nonZero;
}

void ShowDeletableData() {
    DescriberContext& d = D();
    // The trailer begins kFunctionTrailer bytes before the end given by the function's size word.
    const int64_t trailer = int64_t{ReadFunctionLayout(d.function).sizeWord} - kFunctionTrailer;
    // Nothing is shown when the cursor is already at or past the trailer.
    if (d.cursor < trailer) HexDumpField("Deletable data.", trailer - d.cursor);
}

void HexDumpPacketData(const PacketEntry& entry, uint32_t) {
    // A cursor past the data size gives a negative length, which moves the cursor back without a
    // dump.
    HexDumpField("<<<No ASCII display, using HEX display>>>", int64_t{entry.entry.DataSize()} - D().cursor);
}

// ---- Line shapes of the function-data describers ---------------------------

void ShowWordQuad(const FieldFormat<4>& format) {
    uint32_t ints[4];
    for (uint32_t& v : ints) v = ReadFieldWord();
    PlannedLine(format.text, format.plan, ints);
}

void ShowPointField(const FieldFormat<5>& format, uint32_t index) {
    const uint16_t x = ReadFieldWord();
    const uint16_t y = ReadFieldWord();
    // Sign-extends a word: 0xFFFF becomes 0xFFFFFFFF, shown by %d as -1.
    const auto signedOf = [](uint16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); };
    const uint32_t ints[5] = {index, x, signedOf(x), y, signedOf(y)};
    PlannedLine(format.text, format.plan, ints);
}

// ---- Packets ---------------------------------------------------------------

namespace {

// Lists (or, while the check books, books) the children; false when the
// detail ends here.
bool ShowChildList(const PacketLayout& layout, uint32_t id, uint32_t entryCount) {
    DescriberContext& d = D();
    // The count word is only skipped; the line shows the count the layout read.
    ReadFieldWord();
    Line(Format<Msg::ChildIdCount>(layout.childCount));
    for (size_t i = 0; i < layout.children.size(); ++i) {
        const uint16_t child = layout.children[i];
        // Each id is taken from the layout, so only the cursor needs to move past it.
        d.cursor += 2;
        // An id at or past the packet count ends the whole detail.
        if (child >= entryCount) {
            // The older check has listed it already, in its count of the
            // packets' references.
            if (Older() && InCheck()) return false;
            // Counted only by the newer detail, and only while the check counts.
            if (DescriberCounts() && !Older()) ++Ctx().check.otherFindings;
            ShowPacketError(Text(Msg::TooManyChildren), id);
            return false;
        }
        // While the check books, nonzero children are booked and get no line.
        if (DescriberBooks() && child != 0 && !Older()) {
            BookReference(static_cast<int32_t>(id), kRefChildList, 255, child, 0xFFFFFFFF);
        } else if (child == 0) {
            // A zero id is listed without a name and leads to no particular packet.
            AddDataLine(Out(), Format<Msg::ChildIdLine>(static_cast<int>(i), 0u), kTagPacket);
        } else {
            const std::string name = PacketTypeName(Ctx().doc.packets[child].entry.Type(), child);
            AddDataLine(Out(),
                        Format<Msg::ChildIdNamedLine>(static_cast<int>(i), static_cast<unsigned>(child), name.c_str()),
                        kTagPacket | child);
        }
    }
    // A count larger than the data stops at the data's end; what follows
    // the list is read from where the count puts it.
    if (!layout.childListFits && !Older())
        AddErrorLine(Out(), Text(Msg::ChildListTooShort), kTagPacket | id);
    // The cursor goes to where the count places the table, whatever was read before it.
    d.cursor = layout.tableAt;
    return true;
}

// The text blocks of a packet whose type has no describer of its own.
void ShowTextBlocks(const PacketLayout& layout, const PacketEntry& pe, uint32_t id) {
    DescriberContext& d = D();
    const uint32_t dataSize = pe.entry.DataSize();
    Line(Text(Msg::DisplayOfTextPackets));
    ShowWordField(SharedText(Msg::TextBlockCount));
    const uint32_t first = ShowDwordField(SharedText(Msg::FirstTextBlockOffset));
    // An offset beyond the data ends the display with an error and no blocks.
    if (first > dataSize) {
        AddErrorLine(Out(),
                     Format<Msg::FirstBlockBeyondPacket>(id),
                     kTagPacket | id);
        return;
    }
    // Only the size words the data really holds are taken.
    for (size_t b = 0; b < layout.sizes.size(); ++b) ShowDwordField(SharedText(Msg::TextBlockSize));
    // The bytes between the size words and the first block are dumped; a cursor already past it is
    // moved back to it by a negative length.
    if (first != d.cursor)
        HexDumpField(Text(Msg::DataBeforeText), int64_t{first} - d.cursor);
    // Every block is dumped, but HexDumpTextBlock records only the first 24 for navigation.
    for (size_t b = 0; b < layout.blocks.size(); ++b)
        HexDumpTextBlock(Text(Msg::TextBlockData), layout.blocks[b].size, static_cast<uint16_t>(b), pe, id);
    // Trailing bytes are dumped; a cursor past the data size is moved back to it.
    if (d.cursor != dataSize)
        HexDumpField("Undocumentated data AFTER text data", int64_t{dataSize} - d.cursor);
}

void ShowPacket(DocFile* f, uint32_t id, const DescriberBindings& with) {
    EngineContext& c = Ctx();
    DescriberContext& d = c.describer;
    const auto& packets = c.doc.packets;
    // An id outside the index shows nothing.
    if (id >= packets.size()) return;
    const PacketEntry& pe = packets[id];
    const IndexEntry& e = pe.entry;
    const uint32_t entryCount = static_cast<uint32_t>(packets.size());

    // Checked before packet 0, so the header packet is never caught by the invalid-size test.
    if (id != 0 && e.DataSize() == kInvalidSize && !Older()) {
        Line(Text(Msg::InvalidLengthNoDataDisplayed));
        return;
    }
    if (id == 0) {
        Line(Text(Msg::HeaderPacket));
        Line(Format<Msg::TotalPacketCount>(static_cast<unsigned>(e.UseCount())));
        return;
    }
    // Each packet is read from its own start.
    d.cursor = 0;
    const DescriberLimits& limits = Limits();
    // A packet larger than the shown limit has only its head read and dumped; no layout or
    // describer runs.
    if (e.DataSize() > limits.packetShown) {
        Line(Format<Msg::PacketNotDisplayed>(limits.packetShown));
        d.packet = ReadPacketData(f, e, limits.packetHead);
        d.base = d.packet;
        SetDumpOrigin(d.packet, e.DataOffset());
        // The older form's head is shown whole, as its caption says.
        DumpField(Format<Msg::FollowingFirstBytes>(limits.packetHead).c_str(), limits.packetHead,
                  Older() ? limits.packetHead : limits.fieldDump);
        return;
    }
    d.packet = ReadPacketData(f, e, limits.packetShown);
    d.base = d.packet;
    SetDumpOrigin(d.packet, e.DataOffset());

    // The layout is read from the held bytes, so a cut packet gives a layout of what is there.
    const PacketLayout layout = ReadPacketLayout(e, d.base);
    if (layout.hasChildList) {
        if (!ShowChildList(layout, id, entryCount)) return;
    } else {
        Line(Text(Msg::NoChildPackets));
    }

    PacketDescriber describer = nullptr;
    const PacketDescriberId which = PacketDescriberOf(e.Type());
    // An id beyond the bindings' list counts as having no describer.
    if (which != PacketDescriberId::None && static_cast<size_t>(which) < with.packets.size())
        describer = with.packets[static_cast<size_t>(which)];
    // The generic text-block display is used only in the newer detail, and only without a
    // describer.
    if ((e.Flags() & kFlagTextBlocks) && !describer && !Older()) {
        ShowTextBlocks(layout, pe, id);
        return;
    }
    Line(" ");
    if (describer)
        describer(pe, id);
    else
        HexDumpPacketData(pe, id);
}

}  // namespace

void DescribePacket(DocFile* f, uint32_t id, ListTarget* target, const DescriberBindings& with) {
    // The list the caller names is the describer target for the detail; a
    // detail asked for inside another operation stays part of it.
    DescriberContext& d = D();
    {
        // Both scopes end at the closing brace, before `base` and the buffer are cleared.
        const Operation running = CurrentOperation();
        const DescribeIntoScope into(running == Operation::None ? Operation::Detail : running, target);
        const DumpOriginScope origin;
        ShowPacket(f, id, with);
    }
    // `base` is a view of `packet`, so it is cleared first and never views released storage.
    d.base = {};
    d.packet.clear();
}

namespace {
const DescriberBindings& ProfileDescribers() {
    // The profile's own bindings when it has them, otherwise the built ones.
    const DescriberBindings* with = Ctx().profile->describers;
    return with ? *with : BuiltDescribers();
}
}  // namespace

void DescribePacket(DocFile* f, uint32_t id, ListTarget* target) {
    DescribePacket(f, id, target, ProfileDescribers());
}

std::optional<TextBlockPlace> TextBlockAt(uint32_t tag) {
    const uint32_t block = BlockOf(tag);
    // The low 16 bits of the tag are the packet id.
    const uint32_t id = tag & 0xFFFF;
    if ((tag & kTagTextBlock) == 0 || block >= kNavigableTextBlocks) return std::nullopt;
    EngineContext& c = Ctx();
    const TextBlockTables& t = c.describer.textBlocks;
    auto owned = [&] { return t.filled[block] && t.owner[block] == id; };
    // An entry filled for another packet, or never filled, is refilled by describing the tag's
    // packet to a silent target; only with a file open and a valid nonzero id.
    if (!owned() && c.doc.file && id != 0 && id < c.doc.packets.size())
        DescribePacket(c.doc.file, id, SilentTarget());
    // Still not owned: the packet has no such block.
    if (!owned()) return std::nullopt;
    return TextBlockPlace{t.offset[block], t.size[block]};
}

// ---- Functions -------------------------------------------------------------

void DescribeFunctionData(uint16_t group, uint16_t subfunction, std::span<const uint8_t> function,
                          const DescriberBindings& with) {
    DescriberContext& d = D();
    // Nothing past the function's own size is read.
    function = FunctionBytes(function);
    const FunctionLayout layout = ReadFunctionLayout(function);
    d.function = function;
    d.base = function;
    d.cursor = 5;  // code, subfunction, size word, flags
    // The test uses the group read from the function's own bytes, not the `group` argument.
    if (layout.group != kFirstDescribedGroup && layout.hasIds) d.cursor = layout.dataArea;
    // Every function shows its non-deletable size before its describer runs.
    d.nonDeletableSize = ShowWordField("Size of Non-Deleteable Data: 0x%04X");
    Line(" ");
    FunctionDescriber describer = nullptr;
    const FunctionDescriberId which = FunctionDescriberOf(group, subfunction);
    if (which != FunctionDescriberId::None && static_cast<size_t>(which) < with.functions.size())
        describer = with.functions[static_cast<size_t>(which)];
    if (describer)
        describer(function);
    else
        HexDumpFunction(function);
    // Both views are cleared, so no later read sees this function's bytes.
    d.base = {};
    d.function = {};
}

void DescribeFunctionData(uint16_t group, uint16_t subfunction, std::span<const uint8_t> function) {
    DescribeFunctionData(group, subfunction, function, ProfileDescribers());
}

// ---- Tables ----------------------------------------------------------------

namespace {

using P = PacketDescriberId;
using F = FunctionDescriberId;

constexpr std::array<PacketDescriberId, kPacketDescriberTypes> MakePacketDescribers() {
    // Every type not named below stays None.
    std::array<PacketDescriberId, kPacketDescriberTypes> t{};
    for (uint8_t type : {0x07, 0x0C, 0x0F, 0x16, 0x17, 0x18, 0x19, 0x32, 0x33, 0x40, 0x49, 0x58, 0x59})
        t[type] = P::Filename;
    t[0x08] = t[0x1C] = P::Text;
    t[0x09] = P::Bookmark;
    t[0x11] = t[0x45] = P::CounterStyle;
    t[0x12] = t[0x2C] = P::Summary;
    t[0x25] = P::InitialFont;
    t[0x30] = P::Style;
    t[0x3F] = P::LongFilename;
    t[0x41] = P::BoxStyle;
    t[0x42] = P::LineStyle;
    t[0x43] = P::FillStyle;
    t[0x44] = P::BorderStyle;
    t[0x4C] = P::BoxGroup;
    t[0x55] = P::DesiredFont;
    t[0x5B] = P::ObjectName;
    t[0x5C] = P::ObjectList;
    t[0x5D] = P::AssistantData;
    t[0x64] = P::EquationBox;
    return t;
}
constexpr auto kPacketDescribers = MakePacketDescribers();

template <size_t N>
constexpr std::array<FunctionDescriberId, N> Group(std::initializer_list<SubRows> rows = {}) {
    return DescriberGroup<N>(rows);
}

// A group with no rows still gets its full length, all None, so each subfunction in range has an
// entry.
constexpr auto kD0 = Group<11>();
constexpr auto kD1 = Group<32>({{F::NewWordValue, {0, 1, 7, 8, 9, 10, 25, 26, 27, 30, 31}},
                                {F::SuppressFlags, {2}},
                                {F::OnOffState, {4, 5, 11, 12}},
                                {F::WidowOrphan, {6}},
                                {F::NewByteValue, {13, 19}},
                                {F::BorderFunction, {16}}});
constexpr auto kD2 = Group<4>({{F::NewWordValue, {0, 1}}});
constexpr auto kD3 = Group<27>({{F::NewByteValue, {2, 3, 5, 6}},
                                {F::NewWordValue, {7, 11, 12, 13}},
                                {F::BorderFunction, {15}},
                                {F::DropCap, {23}}});
constexpr auto kD4 = Group<104>({{F::NewWordValue, {0, 1, 28}},
                                 {F::OnOffState, {2, 3, 22, 23, 45}},
                                 {F::AbsoluteRelative, {4, 5}},
                                 {F::LinesToDisplay, {9}},
                                 {F::NewByteValue, {25}},
                                 {F::TableDefinition, {42}},
                                 {F::ColumnDefinition, {44}},
                                 {F::ProofingLevel, {95}},
                                 {F::TabRegion, {96, 97}}});
constexpr auto kD5 = Group<3>();
constexpr auto kD6 = Group<1>();
constexpr auto kD7 = Group<11>();
constexpr auto kD8 = Group<3>();
constexpr auto kD9 = Group<5>();
constexpr auto kDA = Group<6>();
constexpr auto kDB = Group<3>();
constexpr auto kDC = Group<3>();
constexpr auto kDD = Group<12>({{F::StyleReference, {0, 2, 4, 6, 8, 10}},
                                {F::NoDeletableData, {1, 3, 5, 7, 9, 11}}});
constexpr auto kDE = Group<3>();
constexpr auto kDF = Group<4>({{F::BoxFunction, {0, 1, 2}}, {F::RulePosition, {3}}});
constexpr auto kE0 = Group<3>();
constexpr auto kE1 = Group<2>();
constexpr auto kE2 = Group<13>({{F::MarginChange, {0}}, {F::DelayCodes, {10}}});

// Indexed by group minus 0xD0, in group order.
constexpr std::array<std::span<const FunctionDescriberId>, 19> kFunctionDescribers{
    kD0, kD1, kD2, kD3, kD4, kD5, kD6, kD7, kD8, kD9, kDA, kDB, kDC, kDD, kDE, kDF, kE0, kE1, kE2};
static_assert(kFunctionDescribers.size() == kLastDescribedGroup - kFirstDescribedGroup + 1);

constexpr DescriberRows kSalvinoRows{kPacketDescribers, kFunctionDescribers};

// The profile's rows when it has them, otherwise the built-in tables.
const DescriberRows& Rows() {
    const DescriberRows* rows = Ctx().profile->describerRows;
    return rows ? *rows : kSalvinoRows;
}

}  // namespace

const DescriberRows& SalvinoDescriberRows() { return kSalvinoRows; }

std::span<const PacketDescriberId> PacketDescribers() { return Rows().packets; }

std::span<const std::span<const FunctionDescriberId>> FunctionDescribers() { return Rows().functions; }

PacketDescriberId PacketDescriberOf(uint32_t type) {
    const std::span<const PacketDescriberId> rows = Rows().packets;
    // Types of 0x80 or more have no entry and get None.
    return type < rows.size() ? rows[type] : P::None;
}

FunctionDescriberId FunctionDescriberOf(uint32_t group, uint32_t subfunction) {
    const std::span<const std::span<const FunctionDescriberId>> groups = Rows().functions;
    // The lower bound is checked first so the unsigned subtraction cannot wrap; group 0xE3 gives
    // 19, which is not below 19, so it gets None.
    if (group < kFirstDescribedGroup || group - kFirstDescribedGroup >= groups.size()) return F::None;
    const std::span<const FunctionDescriberId> list = groups[group - kFirstDescribedGroup];
    return subfunction < list.size() ? list[subfunction] : F::None;
}

}  // namespace engine
