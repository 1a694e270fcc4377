// Variable-length functions 0xD0-0xEF: header, prefix ids, flags, names
// and group 0xD0's subfunction data.
#include <algorithm>
#include <iterator>
#include <string>

#include "engine/Check.h"
#include "engine/CheckState.h"
#include "engine/Codes.h"
#include "engine/Describe.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Operation.h"
#include "engine/Format.h"
#include "engine/PacketNames.h"

namespace engine {

namespace {

// The group whose data area is read as subfunction data. When lines are not held,
// QuietVariableFunction hands every function of this group back to the byte-wise walk.
constexpr uint8_t kTableGroup = 0xD0;
// A bit of the flags byte (byte 4). When set, a prefix id count follows at byte 5, and its
// two-byte ids start at byte 6.
constexpr uint8_t kFlagPrefixIds = 0x80;
// A function ends in its size word and a repeat of its group byte. The trailer starts at size - 3,
// and the group byte is at size - 1.
constexpr uint32_t kTrailerSize = 3;

// Bytes [from, to) of `b`, clipped to what `b` holds.
std::span<const uint8_t> Slice(std::span<const uint8_t> b, size_t from, size_t to) {
    // Both ends are clipped, so the length is never negative. On 10 bytes, [12, 20) gives an empty
    // span at 10, and [4, 2) gives an empty span at 4.
    from = std::min(from, b.size());
    to = std::clamp(to, from, b.size());
    return b.subspan(from, to - from);
}

// The dump's count is the span's own size, so a clipped slice dumps only the bytes that are there.
void Dump(std::span<const uint8_t> bytes, ListTarget* sink) {
    HexDump(static_cast<int64_t>(bytes.size()), bytes, sink);
}

// Uses of packets are counted by the check's counting pass alone: the walk
// of the body with the check's list as default list and its lines not held.
// A single description, a listing, the cross-reference pass and a usage
// list (a packet sought) count nothing.
bool CountsUses(bool singleDescription) {
    // Each of these rules counting out on its own: lines held, no default list (a listing) or a
    // single description.
    const RunningOperation& r = Ctx().running;
    return !r.LinesHeld() && r.DefaultList() != nullptr && !singleDescription;
}

struct FlagLine {
    uint8_t bit;
    const char* text;
};

// Each table is tested bit by bit on byte 1 of its subfunction, and its lines come out in table
// order. In kCellPrefixFlags, 0x80 is therefore written before 0x40.
constexpr FlagLine kRowFlags[] = {
    {0x01, "  Single Line of Text"}, {0x02, "  Fixed Height Row"},         {0x04, "  Header Row"},
    {0x08, "  Row can span pages"},  {0x10, "  Row has a minimum height"},
};
constexpr FlagLine kCellFlags[] = {
    {0x01, "  Use Cell attributes (not column's)"},
    {0x02, "  Use Cell justification (not column's)"},
    {0x40, "  Cell is ignored in calculations"},
    {0x80, "  Cell is locked"},
};
constexpr FlagLine kSpanFlags[] = {{0x80, "  Cell is spanned from above"}};
constexpr FlagLine kCellPrefixFlags[] = {
    {0x01, "  NO left line"},
    {0x02, "  NO right line"},
    {0x04, "  NO top line"},
    {0x08, "  NO bottom line"},
    {0x10, "  NO fill"},
    {0x80, "  Diagonal line bottom-left to top-right"},
    {0x40, "  Diagonal line top-left to bottom-right"},
};

constexpr uint8_t kFormula = 0x81;
constexpr uint8_t kCellInfo = 0x84;
// 0x8A has no row in kEmbedded. The scan reports it as reserved and moves on one byte.
constexpr uint8_t kReserved = 0x8A;

struct EmbeddedRow {
    uint8_t code;
    const char* line;
    uint8_t length;                   // 0: the u16 in bytes 1-2
    std::span<const FlagLine> flags;  // tested on byte 1
};

// Looked up by a linear search on the code byte. A fixed length counts the code byte itself.
constexpr EmbeddedRow kEmbedded[] = {
    {0x80, "Row Information Embedded Subfunction", 5, kRowFlags},
    {kFormula, "New Cell Formula Embedded Subfunction", 0, {}},
    {0x82, "New Top Gutter Spacing Embedded Subfunction", 4, {}},
    {0x83, "New Bottom Gutter Spacing Embedded Subfunction", 4, {}},
    {kCellInfo, "Cell Information Embedded Subfunction", 9, kCellFlags},
    {0x85, "Cell Spanning Information Embeded Subfunction", 4, kSpanFlags},
    {0x86, "Cell Fill Colors Embedded Subfunction", 10, {}},
    {0x87, "Cell Line Color Embedded Subfunction", 6, {}},
    {0x88, "Cell Number Type Embedded Subfunction", 6, {}},
    {0x89, "Cell Floating Point Number Embedded Subfunction", 11, {}},
    {0x8B, "Cell Prefix Flag Embedded Subfunction", 3, kCellPrefixFlags},
    {0x8C, "Cell Recalculation Error Number Embedded subfunction", 3, {}},
    {0x8D, "Don't End a Paragraph Style for this Hard Return", 1, {}},
};

// Only the low three bits count, and 0, 6 and 7 all read as Left. Example: 0x0A & 7 = 2 gives
// Center.
const char* Justification(uint8_t b) {
    switch (b & 7) {
        case 1: return "  Justification: Full";
        case 2: return "  Justification: Center";
        case 3: return "  Justification: Right";
        case 4: return "  Justification: All";
        case 5: return "  Justification: Decimal aligned";
        default: return "  Justification: Left";
    }
}

// Only the low two bits count, and 0 and 3 both read as Top.
const char* Alignment(uint8_t b) {
    switch (b & 3) {
        case 1: return "  Aligned: Bottom";
        case 2: return "  Aligned: Center";
        default: return "  Aligned: Top";
    }
}

// Called only with the whole subfunction present. Every row with flags or cell information is at
// least 3 bytes long, so bytes 1 to 3 lie inside it where they are read.
void EmbeddedDetails(const EmbeddedRow& row, std::span<const uint8_t> sub, ListTarget* sink) {
    for (const FlagLine& f : row.flags)
        if (GetU8(sub, 1) & f.bit) PrintLine(sink, f.text);
    if (row.code == kCellInfo) {
        PrintLine(sink, Justification(GetU8(sub, 2)));
        PrintLine(sink, Alignment(GetU8(sub, 3)));
    }
}

// The prefix ids of a function that has passed its length tests: counted,
// booked or sought, by the pass that is running.
void HandlePrefixIds(std::span<const uint8_t> fn, uint32_t n, ListTarget* sink,
                     bool singleDescription, uint32_t offset, uint32_t groupMask,
                     uint32_t classMask) {
    EngineContext& c = Ctx();
    auto& packets = c.doc.packets;
    const uint32_t count = static_cast<uint32_t>(packets.size());
    const bool counting = CountsUses(singleDescription);
    // Each id takes at most one of three branches, chosen by the pass: a tagged line when lines
    // are not held, a booking under cross reference, or the name line when it is the sought id.
    // Counting is separate from these and takes every id, 0 included.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t id = GetU16(fn, 6 + 2 * i);
        if (!c.running.LinesHeld()) {
            if (sink) {
                const std::string type =
                    id == 0 ? "" : PacketTypeName(packets[id].entry.Type(), id);
                AddDataLine(sink,
                            Format<Msg::PrefixRef>(static_cast<int>(i), id,
                                   type.c_str()),
                            kTagPacket + id);
            }
        } else if (c.running.CrossReferenceLines()) {
            // Under cross reference, only ids 1 to count - 1 are booked, and only when the check
            // has references to book.
            if (!c.check.refs.empty() && id > 0 && id < count)
                c.profile->refCounter->Book(0xFFFF, kRefBody, 0xFF, id, offset);
        } else if (id == c.running.SoughtId()) {
            // The found use's name line reaches the usage list numbered, as
            // the cross reference writes it.
            SinkSwitches numbered = CurrentSwitches();
            numbered.soughtId = 0;
            OperationScope scope(Operation::UsageFound, numbered);
            // A function that names the sought id twice gives its name line twice, once per match.
            VariableFunctionName(VarFunctionKey(GetU8(fn, 0), GetU8(fn, 1)), sink, offset,
                                 singleDescription, groupMask, classMask);
        }
        if (counting) {
            // The use is counted as hidden while the sink's undo marking is non-zero.
            c.profile->refCounter->CountUse(id, c.sink.invalidTextMarker != 0);
            if (c.check.ahead.on) BookAhead(c.check, id, offset);
        }
    }
}

// The data area of a group other than 0xD0 as sizes and dumps.
void DumpFunctionData(std::span<const uint8_t> fn, uint32_t size, uint32_t dataArea,
                      ListTarget* sink, uint32_t offset) {
    // A non-deletable size that reaches the function's size writes one error line and no dumps.
    const uint32_t nonDeletable = GetU16(fn, dataArea);
    if (nonDeletable >= size) {
        AddListLine(sink, Format<Msg::NonDeletableTooBigAt>(offset));
        return;
    }
    DumpFunctionSizes(fn, dataArea, sink);
}

}  // namespace

void DumpFunctionSizes(std::span<const uint8_t> fn, uint32_t dataArea, ListTarget* sink) {
    if (!sink) return;  // the dumps would reach nothing
    const uint32_t size = GetU16(fn, 2);
    const uint32_t nonDeletable = GetU16(fn, dataArea);
    const uint32_t trailer = size - kTrailerSize;
    PrintLine(sink, Format<Msg::SizeOfNonDeleteableData>(nonDeletable));
    // Worked example: size 20, dataArea 5, non-deletable 4. The non-deletable dump is bytes 7-10
    // and the deletable dump bytes 11-16. The ending line reads the word at 17 and the group byte
    // at 19.
    const uint32_t first = dataArea + 2;
    if (nonDeletable != 0) {
        // A size that runs into the trailer shows what lies before it.
        PrintLine(sink, Text(Msg::NonDeleteableDataDump));
        Dump(Slice(fn, first, std::min(first + nonDeletable, trailer)), sink);
    }
    const uint32_t deletable = first + nonDeletable;
    // When the non-deletable part reaches the trailer, nothing is dumped as deletable.
    if (deletable < trailer) {
        PrintLine(sink, Text(Msg::DeletableDataDump));
        Dump(Slice(fn, deletable, trailer), sink);
    }
    PrintLine(sink, Format<Msg::EndingLengthAndGroup>(static_cast<unsigned>(GetU16(fn, trailer)),
                                                      static_cast<unsigned>(GetU8(fn, size - 1))));
}

int DescribeVariableFunction(std::span<const uint8_t> item, ListTarget* sink,
                             bool singleDescription, uint32_t offset, int mode, uint32_t groupMask,
                             uint32_t classMask) {
    EngineContext& c = Ctx();
    // The header is the group at byte 0, the subfunction at 1 and the size word at 2-3. fn is the
    // function cut to the smaller of its stated size and what item holds.
    const uint8_t group = GetU8(item, 0);
    const uint8_t sub = GetU8(item, 1);
    const uint32_t size = GetU16(item, 2);
    const auto fn = item.first(std::min<size_t>(size, item.size()));
    // The booking walk numbers every function it describes.
    if (c.check.ahead.on && !sink && !singleDescription && !c.running.LinesHeld()) ++c.check.ahead.functions;

    if (singleDescription && mode != kModeHex)
        PrintLine(sink, FormatLine(SharedText(Msg::VariableCode), group, sub).View());
    VariableFunctionName(VarFunctionKey(group, sub), sink, offset, singleDescription, groupMask,
                         classMask);
    // In hex mode a single description gives the name line and the raw function only. Other modes
    // print the code line before the name.
    if (singleDescription && mode == kModeHex) {
        Dump(fn, sink);
        return 1;
    }
    // A plain listing, search, scramble or extraction needs the name line only.
    if (!c.running.LinesHeld() && !singleDescription && c.running.DefaultList() == nullptr) return 1;

    if (!c.running.LinesHeld() && sink) PrintLine(sink, FormatLine(SharedText(Msg::FunctionSize), size).View());
    // Called even without a sink, since its return says whether prefix ids follow.
    const bool hasIds = FunctionFlagsText(GetU8(fn, 4), sink) != 0;
    // A return of 0 refuses the function, and the walker then handles it as WalkDamage::Refused
    // instead of stepping over it.
    if (size < 10) {
        AddListLine(sink, Text(Msg::FunctionLengthTooSmall));
        return 0;
    }
    uint32_t dataArea = 5;
    if (hasIds) {
        const uint32_t n = GetU8(fn, 5);
        if (sink) PrintLine(sink, FormatLine(SharedText(Msg::PrefixIdRefCount), n).View());
        if (size < 12) {
            AddListLine(sink, Text(Msg::FunctionLengthTooSmall));
            return 0;
        }
        // Worked example: with 2 ids the data area starts at 10, and its size word needs bytes
        // 10-11 before the trailer. That takes a size of at least 15.
        dataArea = 6 + 2 * n;
        // The ids and the non-deletable size word must lie before the trailer.
        if (dataArea + 2 > size - kTrailerSize) {
            AddListLine(sink, Format<Msg::CannotFitChildren>(n));
            return 0;
        }
        const uint32_t count = static_cast<uint32_t>(c.doc.packets.size());
        // Every id is checked against the packet table before any is handled. A bad id in last
        // place therefore books and counts nothing, and HandlePrefixIds only indexes ids inside
        // the table.
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t id = GetU16(fn, 6 + 2 * i);
            if (id >= count) {
                AddListLine(sink, Format<Msg::PrefixRefTooLarge>(i, id, count));
                return 0;
            }
        }
        if (c.running.Op() == Operation::RepairProbe) RecordFunctionProbe(n, fn);
        HandlePrefixIds(fn, n, sink, singleDescription, offset, groupMask, classMask);
    }
    // Passes that hold their lines stop after the ids. Only writing passes describe the data area.
    if (c.running.LinesHeld()) return 1;

    if (group != kTableGroup) {
        if (sink && mode != kModeHex)
            DescribeFunctionData(group, sub, fn);
        else
            DumpFunctionData(fn, size, dataArea, sink, offset);
        return 1;
    }
    // Group 0xD0 is read as subfunction data in every mode, hex included.
    DescribeTableFunctionData(fn, dataArea, sink);
    return 1;
}

int QuietVariableFunction(std::span<const uint8_t> fn, uint32_t offset) {
    EngineContext& c = Ctx();
    const RunningOperation& run = c.running;
    // A result of -1 hands the function back to the byte-wise walk, which writes its lines and
    // refusals. A walk seeking a packet, or probing for repair, always gets -1.
    if (run.SoughtId() != 0 || run.Op() == Operation::RepairProbe) return -1;
    // Without a default list a walk that counts nothing needs the name alone,
    // and a name for no sink only ends an undo area's marking.
    if (!run.LinesHeld() && run.DefaultList() == nullptr) {
        // No test of the function is made here. An undo marking of -1 is ended to 0, and any
        // pending line offset is dropped.
        if (c.sink.invalidTextMarker == -1) c.sink.invalidTextMarker = 0;
        c.sink.nextLineOffset = kNoFileOffset;
        return 1;
    }
    // Every test that would refuse the function or write a line comes first.
    const auto size = static_cast<uint32_t>(fn.size());
    if (size < 10) return -1;
    const uint8_t* b = fn.data();
    uint32_t n = 0;
    uint32_t dataArea = 5;
    if (b[4] & kFlagPrefixIds) {
        if (size < 12) return -1;
        n = b[5];
        dataArea = 6 + 2 * n;
        if (dataArea + 2 > size - kTrailerSize) return -1;
    }
    const auto& packets = c.doc.packets;
    const auto count = static_cast<uint32_t>(packets.size());
    for (uint32_t i = 0; i < n; ++i)
        if (uint32_t{b[6 + 2 * i]} + (uint32_t{b[7 + 2 * i]} << 8) >= count) return -1;
    // Here a default list is up, so the byte-wise walk would describe the data area. Group 0xD0
    // always goes back to it, and so does a non-deletable size word reaching the size, since that
    // writes an error line.
    if (!run.LinesHeld() && (b[0] == kTableGroup || (uint32_t{b[dataArea]} + (uint32_t{b[dataArea + 1]} << 8)) >= size))
        return -1;

    if (c.sink.invalidTextMarker == -1) c.sink.invalidTextMarker = 0;
    c.sink.nextLineOffset = kNoFileOffset;
    const ReferenceCounter& counter = *c.profile->refCounter;
    if (run.CrossReferenceLines()) {
        // One usage number per function, as VariableFunctionName numbers it, even when no
        // references are booked.
        ++c.check.usageNumber;
        if (c.check.refs.empty()) return 1;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t id = uint32_t{b[6 + 2 * i]} + (uint32_t{b[7 + 2 * i]} << 8);
            // The ids were checked against the table's size above, so only id 0 is left out here.
            if (id > 0) counter.Book(0xFFFF, kRefBody, 0xFF, id, offset);
        }
        return 1;
    }
    // Inside an undo marking, every use of this function is counted as hidden.
    const bool hidden = c.sink.invalidTextMarker != 0;
    const bool ahead = c.check.ahead.on;
    // The booking walk's function number goes up once per function, whether or not it has ids.
    if (ahead) ++c.check.ahead.functions;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t id = uint32_t{b[6 + 2 * i]} + (uint32_t{b[7 + 2 * i]} << 8);
        counter.CountUse(id, hidden);
        if (ahead) BookAhead(c.check, id, offset);
    }
    return 1;
}

void DescribeTableFunctionData(std::span<const uint8_t> fn, uint32_t dataArea, ListTarget* sink,
                               const SubfunctionForm& form) {
    const uint32_t size = GetU16(fn, 2);
    const uint8_t group = GetU8(fn, 0);
    const uint32_t trailer = size - kTrailerSize;
    // The subfunction data runs from the data area to the trailer. It is shown only when the
    // non-deletable size word is below the function's size.
    if (GetU16(fn, dataArea) < size) DescribeSubfunctionData(Slice(fn, dataArea, trailer), sink, form);
    // The ending line is written only when the trailer's word equals the size and its last byte
    // repeats the group. Otherwise nothing is written.
    if (GetU16(fn, trailer) == size && GetU8(fn, size - 1) == group)
        PrintLine(sink, Format<Msg::EndingLengthAndGroupIndented>(size, static_cast<unsigned>(group)));
}

void VariableFunctionName(uint32_t key, ListTarget* sink, uint32_t offset, bool singleDescription,
                          uint32_t groupMask, uint32_t classMask) {
    EngineContext& c = Ctx();
    // Without a sink, a single description ends here. Other walks still pass the code through
    // AddCodeLine with no text, after the cross reference's usage number has gone up.
    if (!sink) {
        // The name reaches nothing; the numbering and the undo marking go on.
        if (singleDescription) return;
        if (c.running.CrossReferenceLines()) ++c.check.usageNumber;
        AddCodeLine(nullptr, {}, offset, false, groupMask, classMask, static_cast<uint8_t>(key));
        return;
    }
    const char* text = VariableFunctionText(key);
    // The key's low byte is passed as the line's code, as in the no-sink call above.
    const auto group = static_cast<uint8_t>(key);
    if (singleDescription) {
        ShowCodeTitle(sink, text);
        return;
    }
    if (c.running.CrossReferenceLines()) {
        ++c.check.usageNumber;
        const auto number = static_cast<unsigned>(c.check.usageNumber);
        // %2x numbers in hex, padded to two places: the 26th usage reads "1a) ". The text is made
        // only if the line is written.
        AddCodeLineMade(
            sink, [number, text] { return Format("%2x) %s", number, text); }, offset, false, groupMask, classMask,
            group);
        return;
    }
    AddCodeLineMade(sink, [text] { return std::string_view(text); }, offset, false, groupMask, classMask, group);
}

int FunctionFlagsText(uint8_t flags, ListTarget* sink) {
    const unsigned f = flags;
    // Without a sink, only the prefix id bit is read.
    if (!sink) return (flags & kFlagPrefixIds) ? 1 : 0;  // the lines would reach nothing
    // The low three bits give the kind.
    switch (flags & 7) {
        case 0: PrintLine(sink, FormatLine(SharedText(Msg::FunctionFlagsNormal), f).View()); break;
        case 1: PrintLine(sink, FormatLine(SharedText(Msg::FunctionFlagsSimplePairedFunction), f).View()); break;
        case 2: PrintLine(sink, FormatLine(SharedText(Msg::FunctionFlagsEncasedPairedFunction), f).View()); break;
        case 3: PrintLine(sink, FormatLine(SharedText(Msg::FunctionFlagsEncasedFunction), f).View()); break;
        case 6: PrintLine(sink, FormatLine(SharedText(Msg::FunctionFlagsRevertOffFunction), f).View()); break;
        case 7: PrintLine(sink, FormatLine(SharedText(Msg::FunctionFlagsRevertOnFunction), f).View()); break;
        default: break;  // kinds 4 and 5 have no name
    }
    // Bits 0x40 and 0x80 each add a line after the kind line.
    if (flags & 0x40) PrintLine(sink, Text(Msg::IgnoreFunctionCode));
    if (flags & kFlagPrefixIds) PrintLine(sink, Text(Msg::PrefixIdStructureFollows));
    return (flags & kFlagPrefixIds) ? 1 : 0;
}

void RecordFunctionProbe(uint32_t idCount, std::span<const uint8_t> function) {
    CheckState& check = Ctx().check;
    check.probeIdCount = idCount;
    // The size word at bytes 2-3 is recorded, not the span's length.
    check.probeSize = GetU16(function, 2);
}

void DescribeSubfunctionData(std::span<const uint8_t> area, ListTarget* sink, const SubfunctionForm& form) {
    // The area starts with two size words, at 0 and at 2. The deletable bytes follow from byte 4.
    const uint32_t nonDeletable = GetU16(area, 0);
    const uint32_t deletable = GetU16(area, 2);
    if (form.lineFeeds) {
        PrintLine(sink, Format<Msg::SubfunctionNonDeletableSizeLf>(nonDeletable));
        PrintLine(sink, Format<Msg::SubfunctionDeletableSizeLf>(deletable));
        PrintLine(sink, Text(Msg::SubfunctionDumpLf));
    } else {
        PrintLine(sink, Format<Msg::SubfunctionNonDeletableSize>(nonDeletable));
        PrintLine(sink, Format<Msg::SubfunctionDeletableSize>(deletable));
        PrintLine(sink, Text(Msg::SubfunctionDump));
    }
    Dump(Slice(area, 4, 4 + size_t{deletable}), sink);
    // Worked example: non-deletable 12 and deletable 4 dump bytes 4-7, then scan 6 embedded bytes
    // from byte 8. A difference below zero skips the scan. Slice clips a deletable size that runs
    // past the area.
    const int64_t embedded = int64_t{nonDeletable} - deletable - 2;
    if (embedded >= 0)
        DescribeEmbeddedSubfunctions(static_cast<uint32_t>(embedded),
                                     Slice(area, 4 + size_t{deletable}, area.size()), sink, form);
}

int DescribeEmbeddedSubfunctions(uint32_t length, std::span<const uint8_t> bytes,
                                 ListTarget* sink, const SubfunctionForm& form) {
    // The stated length is clipped to the bytes held, so the scan never reads past them.
    const auto area = bytes.first(std::min<size_t>(length, bytes.size()));
    size_t pos = 0;
    while (pos < area.size()) {
        const uint8_t code = area[pos];
        if (code == kReserved) {
            AddListLine(sink, Text(Msg::ErrorSubfunctionIsReserved));
            ++pos;
            continue;
        }
        const auto row = std::find_if(std::begin(kEmbedded), std::end(kEmbedded),
                                      [&](const EmbeddedRow& r) { return r.code == code; });
        if (row == std::end(kEmbedded)) {
            // An unknown code writes form.unknown when the form has one. The scan moves on one
            // byte either way.
            if (form.unknown) AddListLine(sink, form.unknown);
            ++pos;
            continue;
        }
        const auto rest = area.subspan(pos);
        // A formula of length 0 still moves the scan on.
        const size_t stated = form.formulaWord ? GetU16(rest, 1) : GetU8(rest, 1);
        const size_t len = row->length != 0 ? row->length : std::max<size_t>(stated, 1);
        const auto sub = rest.first(std::min(len, rest.size()));
        PrintLine(sink, row->line);
        // A subfunction cut off by the end of the area shows only the bytes
        // that are there.
        if (sub.size() == len && form.details) EmbeddedDetails(*row, sub, sink);
        Dump(sub, sink);
        // The scan moves on by the bytes taken. A cut-off subfunction reaches the area's end, so
        // it ends the scan.
        pos += sub.size();
    }
    // Always 1: problems inside the area are reported as lines, never through the result.
    return 1;
}

void HexDumpFunction(std::span<const uint8_t> function) {
    // Dumps the function up to its stated size, clipped to the span. The dump goes to the running
    // operation's describer target, not to a passed sink.
    Dump(function.first(std::min<size_t>(GetU16(function, 2), function.size())),
         Ctx().running.DescriberTarget());
}

}  // namespace engine
