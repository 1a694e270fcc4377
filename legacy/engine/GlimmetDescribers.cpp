// The older inspector's describers: the shared ones where they are alike,
// and small older forms built from the same primitives and pieces.
#include "legacy/engine/GlimmetDescribers.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/Check.h"
#include "engine/Codes.h"
#include "engine/Describe.h"
#include "engine/DescriberFunctions.h"
#include "engine/DescriberPackets.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/PacketLayout.h"
#include "engine/PacketNames.h"

namespace legacy {

namespace {

using engine::BoxDetail;
using engine::BoxSection;
using engine::DrawSection;
using engine::Format;
using engine::GetU16;
using engine::GetU8;
using engine::ListTarget;
using engine::NameRow;
using engine::NameTable;

// Functions of this group are described through the table describer in place of the generic data
// path.
constexpr uint8_t kTableGroup = 0xD0;

// ---- Variable-length functions -------------------------------------------------

// Each prefix id the function's own bytes hold: its line, and one use for
// a packet of the table (hidden inside an undo area).
void ShowPrefixIds(const engine::FunctionLayout& fn, ListTarget* sink) {
    // The counter comes from the active profile, so in this dialect a use counts only while a
    // check runs.
    engine::EngineContext& c = engine::Ctx();
    const auto& packets = c.doc.packets;
    for (uint32_t i = 0; i < fn.idsHeld; ++i) {
        const uint32_t id = fn.Id(i);
        // Id 0 and ids past the table still get a line, with an empty type, but they never count
        // as a use.
        const bool known = id != 0 && id < packets.size();
        const std::string type = known ? engine::PacketTypeName(packets[id].entry.Type(), id) : std::string();
        if (sink)
            engine::AddDataLine(sink,
                                engine::Format<engine::Msg::PrefixRef>(static_cast<int>(i), id, type.c_str()),
                                engine::kTagPacket + id);
        // The use is hidden when the output has an invalid-text marker set.
        if (known) c.profile->refCounter->CountUse(id, c.sink.invalidTextMarker != 0);
    }
}

// The table form used for the group above: with line feeds, without details or formula word, and
// with its own text for an unknown subfunction.
constexpr engine::SubfunctionForm kOlderTable{
    .lineFeeds = true, .details = false, .formulaWord = false, .unknown = "unknown subfunction"};

// ---- Function data -----------------------------------------------------------------

void MarginChange(std::span<const uint8_t>) {
    // The fields are read in stream order. The second byte is kept so that it can choose between
    // the two formatting texts below.
    engine::ShowByteField("LF5_ flags 0x%02X");
    const uint8_t state = engine::ReadFieldByte();
    engine::ShowByteField("Initial format flags 0x%02X");
    // A state of 0 shows "Already formatted"; any other value shows "Initial formatting".
    engine::ShowEitherOr(state, 0, "   (Already formatted)", "   (Initial formatting)");
    engine::ShowFields(engine::NewMarginRows());
}

// Bit 6 has no row, so a set bit 6 gets no name.
constexpr NameRow kAppliedRows[] = {{0, "    Taper"},  {1, "    Translate"}, {2, "    Shear"},   {3, "    Scale"},
                                    {4, "    Rotate"}, {5, "    ObjectID"},  {7, "    EditLock"}};
constexpr NameTable kApplied{"MatrixAppliedAttributes", kAppliedRows};
constexpr auto kMatrixFlagRows = engine::IndexedNames({"      Idenity Matrix", "      Linear Matrix",
                                                       "      Affine Matrix", "      Translation in high precision"});
constexpr NameTable kMatrixFlags{"MatrixFlags", kMatrixFlagRows};

// A fixed-point value stored fraction first, shown integer part first.
struct FixedValue {
    // Integer part, read second from the stream.
    unsigned whole;
    // Fractional part, read first from the stream.
    unsigned fraction;
};
FixedValue ReadFixed() {
    // The fraction is read into its own variable first, so the two reads follow the stream order.
    // For example, words 0x8000 then 0x0001 show as 0001.8000.
    const unsigned fraction = engine::ReadFieldWord();
    return {engine::ReadFieldWord(), fraction};
}
// Reads three fixed values, six words in all, and prints them on one line in the format's order of
// whole and fraction.
void ShowFixedRow(engine::FieldFormat<6> format) {
    const FixedValue a = ReadFixed();
    const FixedValue b = ReadFixed();
    const FixedValue c = ReadFixed();
    engine::ShowLine(Format(format.text, a.whole, a.fraction, b.whole, b.fraction, c.whole, c.fraction));
}

// The matrix block that flag bit 3 announces in the older draw object.
bool Matrix(int&) {
    // The reads follow the block's layout exactly: flags word, two dwords, rotation, two rows of
    // three fixed values, e33, a flags dword, and four raw dwords. Moving any line shifts every
    // later field.
    engine::ShowWordField("  Characterization flags = 0x%02X");
    engine::ShowSetBits(engine::ShowDwordField("  Applied Attributes = 0x%08X"), kApplied);
    engine::ShowDwordField("  Editlock flags         = 0x%08X");
    const FixedValue rotation = ReadFixed();
    engine::ShowLine(Format<engine::Msg::RotationFixed>(rotation.whole, rotation.fraction));
    ShowFixedRow("    e11= %04x.%04x    e12= %04x.%04x    e13= %04x.%04x");
    ShowFixedRow("    e21= %04x.%04x    e22= %04x.%04x    e23= %04x.%04x");
    const FixedValue e33 = ReadFixed();
    engine::ShowLine(Format("                                                  e33= %04x.%04x", e33.whole, e33.fraction));
    engine::ShowSetBits(engine::ShowDwordField("    Matrix flags = 0x%08X"), kMatrixFlags);
    // The four dwords are read before formatting, so they are shown in stream order.
    unsigned e3[4];
    for (unsigned& v : e3) v = engine::ReadFieldDword();
    engine::ShowLine(Format("    e31= %08x.%08x    e32= %08x.%08x", e3[0], e3[1], e3[2], e3[3]));
    // Always reports success; the int argument is not used.
    return true;
}

// Rows of a flag-section table replaced by bit.
template <class State, size_t N>
std::array<engine::FlagSection<State>, N> Replaced(std::span<const engine::FlagSection<State>> shared,
                                                  std::initializer_list<engine::FlagSection<State>> older) {
    // Rows are value-initialized, so slots past the end of the shared table stay empty, and shared
    // rows past N are dropped.
    std::array<engine::FlagSection<State>, N> t{};
    for (size_t i = 0; i < N && i < shared.size(); ++i) {
        t[i] = shared[i];
        // Each slot keeps its shared row unless an older row has the same bit. If several older
        // rows share a bit, the last one wins.
        for (const auto& o : older)
            if (o.bit == t[i].bit) t[i] = o;
    }
    return t;
}

std::span<const DrawSection> DrawSections() {
    // Built once on first call. The shared draw-object table is copied into 13 slots, with bit 3's
    // section replaced by the older matrix block.
    static const auto sections = Replaced<int, 13>(engine::DrawObjectSections(), {{3, "MATRIX DATA follows:", &Matrix}});
    return sections;
}

void DrawObject() { engine::DescribeDrawObjectWith(DrawSections()); }

bool BoxBorder(BoxDetail&) {
    // The first word is taken as the size and the rest of the section is dumped by it. For
    // example, a size of 0x0010 dumps 14 bytes after the flags word.
    const uint16_t size = engine::ShowWordField(engine::SharedText(engine::Msg::BorderDataSize));
    engine::ShowWordField(engine::SharedText(engine::Msg::BorderFlags));
    engine::HexDumpField("HEX data", int64_t{size} - 2);
    return true;
}
bool BoxHtml(BoxDetail&) {
    // A size of 0 skips the dump.
    if (const uint16_t size = engine::ShowWordField("Size of HTML data = 0x%04X")) engine::HexDumpField("HEX data", size);
    return true;
}
bool BoxDrawObject(BoxDetail&) {
    DrawObject();
    return true;
}

std::span<const BoxSection> BoxSections() {
    // Built once on first call, into 16 slots.
    static const auto sections = [] {
        const auto shared = engine::BoxSections();
        // Bit 1 is one more undocumented section, of bit 0's layout.
        bool (*undocumented)(BoxDetail&) = nullptr;
        // Takes bit 0's show function before the replacements. If the shared table has no bit 0
        // row, bit 1 keeps a null show.
        for (const BoxSection& s : shared)
            if (s.bit == 0) undocumented = s.show;
        // The rows for bits 4 and 1 may have no show function, and then only their titles stand
        // for those sections.
        return Replaced<BoxDetail, 16>(shared, {{11, engine::SharedText(engine::Msg::BoxBorderData), &BoxBorder},
                                                {7, "BOX HTML DATA", &BoxHtml},
                                                {5, engine::SharedText(engine::Msg::BoxDrawObjectData), &BoxDrawObject},
                                                {4, "UANAME DATA (None: uses prefix data only)", nullptr},
                                                {2, "BOX DRAW OBJECT DATA -2-", &BoxDrawObject},
                                                {1, "UNDOCUMENTED DATA (BIT 1)", undocumented}});
    }();
    return sections;
}

// Box functions are described by the shared walker over the older sections.
void BoxFunction(std::span<const uint8_t>) { engine::DescribeBoxFunctionWith(BoxSections()); }

// ---- Packets -------------------------------------------------------------------------

void StylePacket(const engine::PacketEntry& entry, uint32_t id) {
    // The style packet is shown without value lines, and its local style is labelled "Local
    // style".
    engine::DescribeStylePacketAs(entry, id, engine::StyleForm{.valueLines = false, .localStyle = "Local style"});
}

void FillStylePacket(const engine::PacketEntry& entry, uint32_t id) {
    // The shared fill-style describer, with the older wording for the total size line.
    engine::DescribeFillStylePacketAs(entry, id, "Total size of fill data 0x%04X");
}

void BoxStyleBorder() {
    // Fields are read in stream order, and the second size decides how much template data follows.
    engine::ShowWordField("Size of BORDER data 0x%04X");
    engine::ShowByteField("Box border prefix ID flags 0x%02X");
    const uint16_t size = engine::ShowWordField("Size of border template override data 0x%04X");
    engine::ShowWordField("Border template override flags 0x%04X");
    // The template data is dumped only when the size exceeds the flags word. For example, a size
    // of 2 dumps nothing and a size of 0x0A dumps 8 bytes.
    if (size > 2) engine::HexDumpField("Border template data:", int64_t{size} - 2);
}

void BoxStylePacket(const engine::PacketEntry& entry, uint32_t id) {
    // The shared box-style describer, with the border part replaced by the older layout above.
    engine::DescribeBoxStylePacketWith(entry, id, &BoxStyleBorder);
}

}  // namespace

// Returns 1 on every path. With a single description, it prints the code and name, then either a
// hex dump or the decoded fields. As part of a scan, it goes past the name only when a default
// list is set.
int DescribeVariableFunction(std::span<const uint8_t> item, ListTarget* sink, bool singleDescription,
                             uint32_t offset, int mode, uint32_t groupMask, uint32_t classMask) {
    const uint8_t group = GetU8(item, 0);
    const uint8_t sub = GetU8(item, 1);
    // The size is taken from the item's own header; the checks below compare against it.
    const uint32_t size = GetU16(item, 2);
    // Nothing beyond the function's own size is read.
    const auto fn = engine::FunctionBytes(item);
    const engine::FunctionLayout layout = engine::ReadFunctionLayout(fn);

    // Only a decoded single description prints the code line before the name.
    if (singleDescription && mode != engine::kModeHex)
        engine::PrintLine(sink, engine::Format<engine::Msg::VariableCode>(group, sub));
    engine::VariableFunctionName(engine::VarFunctionKey(group, sub), sink, offset, singleDescription, groupMask,
                                 classMask);
    // Hex mode shows only the function's own bytes, which never reach past its size.
    if (singleDescription && mode == engine::kModeHex) {
        engine::HexDump(static_cast<int64_t>(fn.size()), fn, sink);
        return 1;
    }
    // Only the check (which sets the default list) reads further.
    if (!singleDescription && !engine::Ctx().running.DefaultList()) return 1;

    engine::PrintLine(sink, engine::Format<engine::Msg::FunctionSize>(size));
    const uint32_t dataArea = layout.dataArea;
    engine::FunctionFlagsText(layout.flags, sink);
    // Each prefix id gets a line, and a packet in the table gets one use.
    if (layout.hasIds) ShowPrefixIds(layout, sink);
    if (group == kTableGroup) {
        engine::DescribeTableFunctionData(fn, dataArea, sink, kOlderTable);
        return 1;
    }
    // Decoded data is shown only with a sink. With no sink, or in hex mode, only the size checks
    // below run.
    if (sink && mode != engine::kModeHex) {
        engine::DescribeFunctionData(group, sub, fn);
        return 1;
    }
    const uint32_t nonDeletable = GetU16(fn, dataArea);
    // For example, a non-deletable size of 0x20 in a function of size 0x18 is reported, and the
    // size dump is skipped.
    if (nonDeletable >= size) {
        engine::AddListLine(sink, Format<engine::Msg::NonDeletableTooBig>(nonDeletable));
        return 1;
    }
    engine::DumpFunctionSizes(fn, dataArea, sink);
    return 1;
}

// Built once on first call. The built describers are copied, then three packet describers and two
// function describers are replaced with the older forms. Every other slot stays shared.
const engine::DescriberBindings& GlimmetDescriberBindings() {
    using P = engine::PacketDescriberId;
    using F = engine::FunctionDescriberId;
    static const auto packets = [] {
        std::array<engine::PacketDescriber, static_cast<size_t>(P::Count)> t{};
        // Takes exactly the first Count entries of the built tables.
        std::copy_n(engine::BuiltDescribers().packets.begin(), t.size(), t.begin());
        t[static_cast<size_t>(P::Style)] = &StylePacket;
        t[static_cast<size_t>(P::FillStyle)] = &FillStylePacket;
        t[static_cast<size_t>(P::BoxStyle)] = &BoxStylePacket;
        return t;
    }();
    static const auto functions = [] {
        std::array<engine::FunctionDescriber, static_cast<size_t>(F::Count)> t{};
        std::copy_n(engine::BuiltDescribers().functions.begin(), t.size(), t.begin());
        t[static_cast<size_t>(F::BoxFunction)] = &BoxFunction;
        t[static_cast<size_t>(F::MarginChange)] = &MarginChange;
        return t;
    }();
    static const engine::DescriberBindings bindings{packets, functions};
    return bindings;
}

}  // namespace legacy
