// Variable-length functions: what each pass gets from the describer, the
// length and prefix-id refusals, counting and booking of references, and
// group 0xD0's subfunction data.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/Codes.h"
#include "engine/Describe.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/Recording.h"

using namespace engine;
using testsupport::Func;
using testsupport::ScopedContext;
using testsupport::VarFunc;

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// All 32 bits set. It is passed as the last two arguments of DescribeVariableFunction wherever a
// test does not vary them.
constexpr uint32_t kAll = 0xFFFFFFFF;

// A packet table of `n` entries; entry i has type 0x30 (Style Data) for
// odd i and 0x22 (Font List (6.0)) for even i.
void Packets(size_t n) {
    // Entry 0 is resized in but never given a type byte, because the loop starts at 1. It is shown
    // with an empty name, "()", in the decoded description. With n entries, the id n is the first
    // that is refused.
    auto& packets = Ctx().doc.packets;
    packets.resize(n);
    for (size_t i = 1; i < n; ++i) packets[i].entry.bytes[1] = i % 2 ? 0x30 : 0x22;
}

// Reference slots for every packet, `per` each.
void ReferenceTable(uint16_t per) {
    // Packet i's slots start at (i - 1) * per, so entry 0 gets no slot. For example, 4 packets
    // with per = 1 give packets 1, 2 and 3 slots 0, 1 and 2, and `refs` holds 3 entries.
    auto& packets = Ctx().doc.packets;
    for (size_t i = 1; i < packets.size(); ++i)
        packets[i].firstRefSlot = static_cast<int32_t>((i - 1) * per);
    Ctx().check.refs.assign((packets.size() - 1) * per, PacketRef{});
}

// Reference slots as the check sizes them from the counting pass.
void ReferenceTableFromCounts() {
    // Packets are laid end to end in table order, with one slot for each counted use, visible or
    // hidden. A packet with neither gets -1. For example, uses {0, 1, 0, 2} give packet 1 slot 0,
    // packet 2 -1, packet 3 slots 1 and 2, and a total of 3.
    auto& packets = Ctx().doc.packets;
    size_t total = 0;
    for (size_t i = 1; i < packets.size(); ++i) {
        const size_t uses = size_t{packets[i].countedUses} + packets[i].countedHidden;
        packets[i].firstRefSlot = uses ? static_cast<int32_t>(total) : -1;
        total += uses;
    }
    Ctx().check.refs.assign(total, PacketRef{});
}

// One value per table entry, entry 0 included, so the expected vectors start with packet 0's
// count.
std::vector<uint16_t> Uses() {
    std::vector<uint16_t> out;
    for (const PacketEntry& p : Ctx().doc.packets) out.push_back(p.countedUses);
    return out;
}

std::vector<uint16_t> Hidden() {
    std::vector<uint16_t> out;
    for (const PacketEntry& p : Ctx().doc.packets) out.push_back(p.countedHidden);
    return out;
}

// The lines of a dump of exactly `b`, as they reach `target`.
Lines Dumped(std::span<const uint8_t> b, const std::string& target) {
    testsupport::RecordingList scratch(target);
    HexDump(static_cast<int64_t>(b.size()), b, &scratch);
    return scratch.Log().Lines();
}

// Each text becomes a log line with 00000000 in its second field. The tests write out literally
// the lines that carry another value there.
Lines Plain(const std::string& target, const Lines& texts) {
    Lines out;
    for (const std::string& t : texts) out.push_back("L " + target + " 00000000 " + t);
    return out;
}

Bytes Join8(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Lines Join(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The sink is c.detail with the single flag set, at offset 0x300, and the default list is removed
// for the call. The describer's return value is passed through.
int Single(ScopedContext& c, const Bytes& fn, int mode = kModeDecoded) {
    // The Codes page: the detail list is both the sink and the describer target.
    const engine::DefaultListScope noDefaultList(nullptr);
    const engine::DescribeIntoScope into(&c.detail);
    return DescribeVariableFunction(fn, &c.detail, true, 0x300, mode, kAll, kAll);
}

// The check's counting pass: no sink, the check's list as default list.
int Count(const Bytes& fn, uint32_t offset = 0x300) {
    // The offset defaults to 0x300. The cross-reference test passes 0x1234 so that it can find the
    // offset in every booked slot.
    return DescribeVariableFunction(fn, kNoTarget, false, offset, kModeDecoded, kAll, kAll);
}

}  // namespace

TEST(VarFunctions, PlainListingShowsOnlyTheNameLine) {
    ScopedContext c;
    Packets(3);
    const engine::DefaultListScope noDefaultList(nullptr);
    const Bytes fn = Func(0xD4, 0x06, {1, 2}, {1, 2, 3}).Bytes();
    // With bit 4 set in the first mask, only the name line reaches the list.
    EXPECT_EQ(DescribeVariableFunction(fn, &c.list, false, 0x300, kModeDecoded, 1u << 4, kAll), 1);
    // With bit 4 cleared, the call still returns 1 but writes nothing, so the log holds only the
    // 0x300 line.
    EXPECT_EQ(DescribeVariableFunction(fn, &c.list, false, 0x400, kModeDecoded, ~(1u << 4), kAll),
              1);
    EXPECT_EQ(c.log.Lines(), (Lines{"L list 00000300 Index Entry"}));
    // A plain listing counts no uses, including for packet 1, which the function refers to.
    EXPECT_EQ(Uses(), (std::vector<uint16_t>{0, 0, 0}));
}

TEST(VarFunctions, RefusalsCountNothing) {
    struct Row {
        const char* what;
        Bytes fn;
        int result;
        Lines lines;  // to the check's list
    };
    // Size 14 is declared, and the byte at index 10 is then removed so that the function really is
    // 14 bytes long with its trailer at 11.
    VarFunc twoIdsNoRoom = Func(0xD4, 0x01, {1, 1});
    twoIdsNoRoom.size = 14;  // the size word would overlap the trailer
    Bytes shortTwoIds = twoIdsNoRoom.Bytes();
    shortTwoIds.erase(shortTwoIds.begin() + 10);  // 14 bytes, trailer at 11
    // Five ids cannot fit in a function that declares 16 bytes, so the refusal names the id count.
    VarFunc fiveIds = Func(0xD4, 0x01, {1, 1, 1, 1, 1});
    fiveIds.size = 16;
    fiveIds.trailerSize = 16;
    // Every row runs with 3 packets, so the valid ids are 0 to 2 and "Max is 0x3". Only the
    // 13-byte function with one id is accepted, and it is the only row that counts packet 1.
    const Row rows[] = {
        {"size 9",
         {0xD4, 0x01, 0x09, 0x00, 0x00, 0x00, 0x09, 0x00, 0xD4},
         0,
         {"Function Length is too small!"}},
        {"size 3", {0xD4, 0x01, 0x03, 0x00, 0x00, 0x00}, 0, {"Function Length is too small!"}},
        {"size 1", {0xD4, 0x01, 0x01, 0x00}, 0, {"Function Length is too small!"}},
        {"ids in 11 bytes",
         {0xD4, 0x01, 0x0B, 0x00, 0x80, 0x00, 0x00, 0x00, 0x0B, 0x00, 0xD4},
         0,
         {"Function Length is too small!"}},
        {"5 ids in 16 bytes", fiveIds.Bytes(), 0, {"Function length can't fit 0x5 child packets"}},
        {"2 ids, size word in the trailer",
         shortTwoIds,
         0,
         {"Function length can't fit 0x2 child packets"}},
        {"1 id in 13 bytes", Func(0xD4, 0x01, {1}).Bytes(), 1, {}},
        {"id equal to the entry count",
         Func(0xD4, 0x01, {1, 3}).Bytes(),
         0,
         {"PFX Ref 0x1 (value=0x3)is too large.  Max is 0x3 "}},
        {"id above it",
         Func(0xD4, 0x01, {7, 1}).Bytes(),
         0,
         {"PFX Ref 0x0 (value=0x7)is too large.  Max is 0x3 "}},
    };
    for (const Row& r : rows) {
        ScopedContext c;
        Packets(3);
        EXPECT_EQ(Count(r.fn), r.result) << r.what;
        EXPECT_EQ(c.defaultList.Texts(), r.lines) << r.what;
        // A refused function must leave every count at zero, including packet 1's.
        const uint16_t used = r.result ? 1 : 0;
        EXPECT_EQ(Uses(), (std::vector<uint16_t>{0, used, 0})) << r.what;
    }
}

// Only the check's counting pass counts: not a single description, a
// usage list, the cross-reference pass or the repair's probe.
TEST(VarFunctions, UsesAreCountedOnlyByTheCountingPass) {
    struct Row {
        const char* pass;
        Operation op;
        uint32_t sought;
        bool defaultList;
        bool single;
        bool sink;
        int16_t marker;
        std::vector<uint16_t> uses, hidden;
        uint16_t booked;  // of packet 1
    };
    // With ids {1, 2, 0}, the counting pass counts packets 1 and 2 but not id 0. A nonzero marker
    // moves those counts from countedUses to countedHidden. A single description, a missing
    // default list or another operation leaves both counts at zero. Only the CheckBook pass books
    // packet 1.
    const Row rows[] = {
        {"counting pass", Operation::CheckCount, 0, true, false, false, 0, {0, 1, 1, 0}, {0, 0, 0, 0}, 0},
        {"counting pass in an undo area",
         Operation::CheckCount,
         0,
         true,
         false,
         false,
         1,
         {0, 0, 0, 0},
         {0, 1, 1, 0},
         0},
        {"cross reference", Operation::CheckBook, 0, true, false, false, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1},
        {"single description", Operation::Detail, 0, false, true, true, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {"single description during a check",
         Operation::CheckCount,
         0,
         true,
         true,
         true,
         0,
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         0},
        {"usage list", Operation::UsageList, 2, false, false, true, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {"repair probe", Operation::RepairProbe, 0, false, true, false, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {"plain listing", Operation::Listing, 0, false, false, true, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    };
    const Bytes fn = Func(0xD4, 0x1A, {1, 2, 0}, {0x10, 0x20}).Bytes();
    for (const Row& r : rows) {
        ScopedContext c;
        Packets(4);
        ReferenceTable(1);
        // A nonzero invalidTextMarker is what sends the counting pass's counts to Hidden instead
        // of Uses.
        Ctx().sink.invalidTextMarker = r.marker;
        SinkSwitches switches = c.Installed();
        switches.soughtId = r.sought;
        // Rows without a default list clear it from the switches before the operation scope is set
        // up.
        if (!r.defaultList) switches.defaultList = nullptr;
        const OperationScope scope(r.op, switches);
        const bool probe = r.op == Operation::RepairProbe;
        // Every pass accepts the function; the rows differ only in what each pass records.
        EXPECT_EQ(DescribeVariableFunction(fn, r.sink ? &c.list : kNoTarget, r.single, 0x300,
                                           kModeDecoded, kAll, kAll),
                  1)
            << r.pass;
        EXPECT_EQ(Uses(), r.uses) << r.pass;
        EXPECT_EQ(Hidden(), r.hidden) << r.pass;
        EXPECT_EQ(Ctx().doc.packets[1].refsBooked, r.booked) << r.pass;
        // The repair probe records the id count, 3, and the whole function size, and writes no
        // window title.
        if (probe) {
            EXPECT_EQ(Ctx().check.probeIdCount, 3u);
            EXPECT_EQ(Ctx().check.probeSize, fn.size());
            EXPECT_TRUE(c.window.titles.empty());  // the probe has no sink
        }
    }
}

TEST(VarFunctions, CrossReferenceBooksWhatTheCountingPassCounted) {
    ScopedContext c;
    Packets(4);
    // The ids {3, 0, 1, 3} count packet 3 twice and packet 1 once; id 0 is not counted.
    const Bytes fn = Func(0xD4, 0x1A, {3, 0, 1, 3}).Bytes();
    EXPECT_EQ(Count(fn, 0x1234), 1);
    EXPECT_EQ(Uses(), (std::vector<uint16_t>{0, 1, 0, 2}));
    // The counts give packet 1 slot 0 and packet 3 slots 1 and 2, which is 3 slots in all.
    ReferenceTableFromCounts();
    c.RunAs(Operation::CheckBook, c.Installed());
    // The same function under CheckBook books references but adds nothing to the counts.
    EXPECT_EQ(Count(fn, 0x1234), 1);
    EXPECT_EQ(Uses(), (std::vector<uint16_t>{0, 1, 0, 2}));
    const auto& refs = Ctx().check.refs;
    ASSERT_EQ(refs.size(), 3u);
    // The slots are filled in packet order, not in the order of the ids: packet 1's slot first,
    // then packet 3's two slots.
    const uint16_t referenced[] = {1, 3, 3};
    for (size_t at = 0; at < refs.size(); ++at) {
        EXPECT_EQ(refs[at].kind, kRefBody) << at;
        EXPECT_EQ(refs[at].subKind, 0xFF) << at;
        EXPECT_EQ(refs[at].referenced, referenced[at]) << at;
        EXPECT_EQ(refs[at].referencing, 0xFFFF) << at;
        EXPECT_EQ(refs[at].offset, 0x1234u) << at;
    }
    EXPECT_EQ(Ctx().doc.packets[1].refsBooked, 1);
    EXPECT_EQ(Ctx().doc.packets[3].refsBooked, 2);

    // Without a reference table nothing is booked.
    Ctx().check.refs.clear();
    Count(Func(0xD4, 0x1A, {1}).Bytes());
    EXPECT_EQ(Ctx().doc.packets[1].refsBooked, 1);
}

TEST(VarFunctions, UsageListNumbersTheFunctionsThatReferToThePacket) {
    ScopedContext c;
    Packets(0x20);
    SinkSwitches seeking;
    seeking.soughtId = 0x12;
    const OperationScope usage(Operation::UsageList, seeking);
    // Numbering continues from usageNumber 1, so the two matching functions are numbered 2) and
    // 3).
    Ctx().check.usageNumber = 1;  // the min-use line came first
    const auto describe = [&](std::vector<uint16_t> ids, uint32_t offset) {
        EXPECT_EQ(DescribeVariableFunction(Func(0xD4, 0x06, std::move(ids)).Bytes(), &c.list, false,
                                           offset, kModeDecoded, kAll, kAll),
                  1);
    };
    describe({0x05, 0x12}, 0x100);
    // This function refers only to packet 5, not the sought 0x12, so it gets no line and no
    // number.
    describe({0x05}, 0x200);
    describe({0x12}, 0x300);
    EXPECT_EQ(c.log.Lines(),
              (Lines{"L list 08000100  2) Index Entry", "L list 08000300  3) Index Entry"}));
    // The operation scope is still open here, so the sought id and the current operation remain in
    // force.
    EXPECT_EQ(Ctx().running.SoughtId(), 0x12u);
    EXPECT_EQ(CurrentOperation(), Operation::UsageList);
    EXPECT_EQ(Ctx().check.usageNumber, 3);
}

TEST(VarFunctions, SingleDescriptionDecoded) {
    ScopedContext c;
    Packets(3);
    const Bytes fn = Func(0xD4, 0x1A, {1, 0}, {0xAA, 0xBB}).Bytes();
    // The function is 0x11 bytes, which is the value the size line must show.
    ASSERT_EQ(fn.size(), 0x11u);
    // In decoded mode, the name line goes to the window title ("T Font Face Change"). Each prefix
    // id is shown with its packet's type name: packet 1 is Style Data, and packet 0 has an empty
    // name. The whole function is then dumped.
    EXPECT_EQ(Single(c, fn), 1);
    EXPECT_EQ(c.log.Lines(),
              Join({Plain("detail", {"Variable Len Code: 0xD41A"}),
                    {"T Font Face Change"},
                    Plain("detail", {"Function Size: 0x0011", "Function Flags: Normal (80)",
                                     "                Prefix ID Structure follows",
                                     "    # of PFX ID Refs: 0x02"}),
                    {"L detail 20000001         PFX Ref 0 is ID 0x0001 (Style Data)",
                     "L detail 20000000         PFX Ref 1 is ID 0x0000 ()"},
                    Plain("detail", {"Size of Non-Deleteable Data: 0x0002", " "}),
                    Dumped(fn, "detail")}));
    // A single description counts nothing.
    EXPECT_EQ(Uses(), (std::vector<uint16_t>{0, 0, 0}));
}

TEST(VarFunctions, SingleDescriptionRefusalReachesTheDetailList) {
    ScopedContext c;
    Packets(2);
    // With 2 packets, id 5 is past "Max is 0x2", and the call returns 0.
    EXPECT_EQ(Single(c, Func(0xD4, 0x1A, {1, 5}).Bytes()), 0);
    EXPECT_EQ(c.detail.Texts().back(), "PFX Ref 0x1 (value=0x5)is too large.  Max is 0x2 ");
    // The refusal goes only to the detail list, because Single removes the default list.
    EXPECT_TRUE(c.defaultList.Texts().empty());
}

TEST(VarFunctions, SingleDescriptionInHexMode) {
    ScopedContext c;
    const Bytes fn = Func(0xE0, 0x93, {}, {1, 2, 3}).Bytes();
    // Hex mode gives only the title and a dump of the whole function.
    EXPECT_EQ(Single(c, fn, kModeHex), 1);
    EXPECT_EQ(c.log.Lines(), Join({{"T Right Tab"}, Dumped(fn, "detail")}));
}

// Without a function-data describer (no sink, or hex mode) the data area
// is shown as its sizes and dumps.
TEST(VarFunctions, DataAreaAsSizesAndDumps) {
    struct Row {
        const char* what;
        VarFunc f;
        std::vector<Lines> tail;  // after the flags line
    };
    // The three sets of braces are the prefix ids, the non-deletable data and the deletable data.
    // Only the first row has both kinds of data, so it is the only row with a deletable dump.
    VarFunc plain = Func(0xD4, 0x1A, {}, {1, 2, 3}, {4, 5});
    VarFunc empty = Func(0xD4, 0x1A, {}, {}, {});
    VarFunc tooBig = Func(0xD4, 0x1A, {}, {1, 2, 3});
    // A non-deletable size equal to the whole function size is reported as too big, and nothing
    // further is dumped.
    tooBig.nonDeletableSize = 13;  // the total size
    VarFunc intoTrailer = Func(0xD4, 0x1A, {}, {1, 2});
    // Size 9 is below the total but reaches past the trailer, so the dump holds only the 2 bytes
    // actually in the data area.
    intoTrailer.nonDeletableSize = 9;  // below the total size, past the trailer
    VarFunc withIds = Func(0xD4, 0x1A, {1}, {7}, {8});
    const Row rows[] = {
        {"data of both kinds",
         plain,
         {Plain("list", {"  Size of Non-Deleteable Data: 0x0003", "  Non-Deleteable DATA Dump:"}),
          Dumped(Bytes{1, 2, 3}, "list"), Plain("list", {"  Deletable DATA Dump:"}),
          Dumped(Bytes{4, 5}, "list"),
          Plain("list", {"Ending Short Length and Group Byte: 0x000F 0xD4"})}},
        {"no data",
         empty,
         {Plain("list", {"  Size of Non-Deleteable Data: 0x0000",
                         "Ending Short Length and Group Byte: 0x000A 0xD4"})}},
        {"size at the total",
         tooBig,
         {Plain("list", {"ERROR! Size of Non-Deleteable Data is Too BIG: At offset 0x000300"})}},
        {"size into the trailer",
         intoTrailer,
         {Plain("list", {"  Size of Non-Deleteable Data: 0x0009", "  Non-Deleteable DATA Dump:"}),
          Dumped(Bytes{1, 2}, "list"),
          Plain("list", {"Ending Short Length and Group Byte: 0x000C 0xD4"})}},
        {"behind prefix ids",
         withIds,
         {Plain("list", {"    # of PFX ID Refs: 0x01"}),
          {"L list 20000001         PFX Ref 0 is ID 0x0001 (Style Data)"},
          Plain("list", {"  Size of Non-Deleteable Data: 0x0001", "  Non-Deleteable DATA Dump:"}),
          Dumped(Bytes{7}, "list"),
          Plain("list", {"  Deletable DATA Dump:"}),
          Dumped(Bytes{8}, "list"),
          Plain("list", {"Ending Short Length and Group Byte: 0x000F 0xD4"})}},
    };
    for (const Row& r : rows) {
        ScopedContext c;
        Packets(2);
        const Bytes fn = r.f.Bytes();
        // A hex-mode listing while a default list is set reaches this path
        // with a visible sink.
        EXPECT_EQ(DescribeVariableFunction(fn, &c.list, false, 0x300, kModeHex, kAll, kAll), 1);
        Lines expected = {
            "L list 00000300 Font Face Change",
            "L list 00000000 " + Format("Function Size: 0x%04X", unsigned(fn.size()))};
        // Byte 4 is the flags byte. Bit 0x80 adds the prefix-id line, as the FlagsText rows show.
        if (fn[4] & 0x80)
            expected.insert(expected.end(),
                            {"L list 00000000 Function Flags: Normal (80)",
                             "L list 00000000                 Prefix ID Structure follows"});
        else
            expected.push_back("L list 00000000 Function Flags: Normal (00)");
        for (const Lines& part : r.tail) expected.insert(expected.end(), part.begin(), part.end());
        EXPECT_EQ(c.log.Lines(), expected) << r.what;
    }
}

namespace {

// Group 0xD0's data area: u16 N, u16 D, D deletable bytes, embedded
// subfunctions filling the rest of N.
Bytes TableArea(const Bytes& deletable, const Bytes& embedded, int extraN = 0) {
    // N counts the 2-byte D word plus the deletable and embedded bytes; extraN overstates it. Both
    // words are little-endian. For example, with 2 deletable bytes and 23 embedded bytes, N = 27
    // (0x001B) and D = 2.
    const auto n = static_cast<uint16_t>(2 + deletable.size() + embedded.size() + extraN);
    const auto d = static_cast<uint16_t>(deletable.size());
    Bytes area{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(d),
               static_cast<uint8_t>(d >> 8)};
    area.insert(area.end(), deletable.begin(), deletable.end());
    area.insert(area.end(), embedded.begin(), embedded.end());
    return area;
}

// Builds a group 0xD0, subfunction 0x0A function with `area` as its data area and `ids` as its
// prefix ids.
Bytes TableFunction(const Bytes& area, std::vector<uint16_t> ids = {}) {
    VarFunc f = Func(0xD0, 0x0A, std::move(ids));
    f.dataArea = area;
    return f.Bytes();
}

}  // namespace

TEST(VarFunctions, TableGroupSubfunctionData) {
    ScopedContext c;
    const Bytes row{0x80, 0x0F, 0, 0, 0};
    const Bytes cell{0x84, 0xC3, 0x03, 0x02, 0, 0, 0, 0, 0};
    const Bytes prefix{0x8B, 0xFF, 0};
    const Bytes embedded = Join8({row, cell, {0x8A, 0x81, 0x00, 0x00, 0x20}, prefix, {0x8D}});
    const Bytes fn = TableFunction(TableArea({0xEE, 0xEF}, embedded));
    // The function is 5 bytes before the area, then the area's 4 size bytes, the 2 deletable
    // bytes, the embedded bytes, and 3 bytes of trailer.
    ASSERT_EQ(fn.size(), 5u + 4 + 2 + embedded.size() + 3);
    EXPECT_EQ(Single(c, fn), 1);
    const std::string size = Format("0x%04X", unsigned(fn.size()));
    // N is 2 for the D word, plus 2 deletable bytes, plus the embedded bytes.
    const std::string n = Format("0x%04X", unsigned(2 + 2 + embedded.size()));
    EXPECT_EQ(
        c.log.Lines(),
        Join(
            {Plain("detail", {"Variable Len Code: 0xD00A"}),
             {"T Table Cell"},
             Plain("detail",
                   {"Function Size: " + size, "Function Flags: Normal (00)",
                    "Size of Non-Deleteable Subfunction Data: " + n,
                    "Size of Deleteable Subfunction Data: 0x0002", "Deleteable Data Dump:"}),
             Dumped(Bytes{0xEE, 0xEF}, "detail"),
             Plain("detail", {"Row Information Embedded Subfunction", "  Single Line of Text",
                              "  Fixed Height Row", "  Header Row", "  Row can span pages"}),
             Dumped(row, "detail"),
             Plain("detail",
                   {"Cell Information Embedded Subfunction", "  Use Cell attributes (not column's)",
                    "  Use Cell justification (not column's)", "  Cell is ignored in calculations",
                    "  Cell is locked", "  Justification: Right", "  Aligned: Center"}),
             Dumped(cell, "detail"),
             Plain("detail",
                   {"Error Subfunction 0x81 is reserved", "New Cell Formula Embedded Subfunction"}),
             Dumped(Bytes{0x81}, "detail"),  // length 0: one byte
             Plain("detail", {"Cell Prefix Flag Embedded Subfunction", "  NO left line",
                              "  NO right line", "  NO top line", "  NO bottom line", "  NO fill",
                              "  Diagonal line bottom-left to top-right",
                              "  Diagonal line top-left to bottom-right"}),
             Dumped(prefix, "detail"),
             Plain("detail", {"Don't End a Paragraph Style for this Hard Return"}),
             Dumped(Bytes{0x8D}, "detail"),
             Plain("detail", {"  Ending Short Length and Group Byte: " + size + " 0xD0"})}));
}

// Sizes inside the area never carry a dump or the embedded scan into the
// trailer or past the function.
TEST(VarFunctions, TableGroupAreaStopsBeforeTheTrailer) {
    struct Row {
        const char* what;
        Bytes fn;
        Lines tail;  // after "Size of Deleteable Subfunction Data"
    };
    Bytes bigDeletable = TableArea({1, 2, 3}, {});
    // D claims 64 bytes, but only 3 deletable bytes are in the area, so only those 3 are dumped.
    bigDeletable[2] = 0x40;  // D claims 64 bytes
    bigDeletable[0] = 5;     // N - D - 2 is negative: no embedded part
    const Row rows[] = {
        {"deletable size past the area", TableFunction(bigDeletable),
         Join({Plain("detail", {"Deleteable Data Dump:"}), Dumped(Bytes{1, 2, 3}, "detail")})},
        {"embedded part past the area", TableFunction(TableArea({}, {0x82, 1, 2, 3, 0x84}, 5)),
         Join({Plain("detail",
                     {"Deleteable Data Dump:", "New Top Gutter Spacing Embedded Subfunction"}),
               Dumped(Bytes{0x82, 1, 2, 3}, "detail"),
               // cut off by the trailer: announced and dumped as far as it goes
               Plain("detail", {"Cell Information Embedded Subfunction"}),
               Dumped(Bytes{0x84}, "detail")})},
        {"formula longer than the area", TableFunction(TableArea({}, {0x81, 0xFF, 0xFF, 9})),
         Join({Plain("detail", {"Deleteable Data Dump:", "New Cell Formula Embedded Subfunction"}),
               Dumped(Bytes{0x81, 0xFF, 0xFF, 9}, "detail")})},
    };
    for (const Row& r : rows) {
        ScopedContext c;
        EXPECT_EQ(Single(c, r.fn), 1) << r.what;
        Lines lines = c.log.Lines();
        ASSERT_GE(lines.size(), 7u + r.tail.size()) << r.what;
        // The first six lines are the name line, the title, the size line, the flags line and the
        // N and D lines. The last line is the ending line, which is checked separately.
        const Lines tail(lines.begin() + 6, lines.end() - 1);  // up to the ending line
        EXPECT_EQ(tail, r.tail) << r.what;
        EXPECT_EQ(lines.back(), "L detail 00000000   Ending Short Length and Group Byte: " +
                                    Format("0x%04X 0xD0", unsigned(r.fn.size())))
            << r.what;
    }
}

// Group 0xD0 with prefix ids: its data area follows the ids.
TEST(VarFunctions, TableGroupDataAreaFollowsPrefixIds) {
    ScopedContext c;
    Packets(2);
    // With one prefix id, the data area begins after that id. N = 2 + 0 deletable bytes + 1
    // embedded byte = 3.
    const Bytes fn = TableFunction(TableArea({}, {0x8D}), {1});
    EXPECT_EQ(Single(c, fn), 1);
    const Lines lines = c.detail.Texts();
    const auto at =
        std::find(lines.begin(), lines.end(), "Size of Non-Deleteable Subfunction Data: 0x0003");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "        PFX Ref 0 is ID 0x0001 (Style Data)");
    // After the N line come the D line, the deletable-dump heading and then the 0x8D subfunction.
    // The empty deletable dump adds no text.
    EXPECT_EQ(*(at + 3), "Don't End a Paragraph Style for this Hard Return");
}

TEST(VarFunctions, EmbeddedScanEndsAtTheGivenLength) {
    ScopedContext c;
    // The 0x86 subfunction takes 10 bytes, and the first 0x8D at index 10 fits within the length
    // of 11. The second 0x8D, at index 11, is past the length and is not described.
    const Bytes bytes{0x86, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x8D, 0x8D};
    EXPECT_EQ(DescribeEmbeddedSubfunctions(11, bytes, &c.list), 1);
    EXPECT_EQ(c.log.Lines(),
              Join({Plain("list", {"Cell Fill Colors Embedded Subfunction"}),
                    Dumped(std::span(bytes).first(10), "list"),
                    Plain("list", {"Don't End a Paragraph Style for this Hard Return"}),
                    Dumped(Bytes{0x8D}, "list")}));
    c.log.Clear();
    // A length of 50 beyond the 4 bytes held: the scan stops at the bytes actually given.
    EXPECT_EQ(DescribeEmbeddedSubfunctions(50, Bytes{0x85, 0x80, 0, 0}, &c.list), 1);
    EXPECT_EQ(c.log.Lines(), Join({Plain("list", {"Cell Spanning Information Embeded Subfunction",
                                                  "  Cell is spanned from above"}),
                                   Dumped(Bytes{0x85, 0x80, 0, 0}, "list")}));
}

// In the counting pass the reserved subfunction's line reaches the check's list.
TEST(VarFunctions, ReservedSubfunctionReachesTheChecksList) {
    ScopedContext c;
    EXPECT_EQ(Count(TableFunction(TableArea({}, {0x8A, 0x80, 0, 0, 0, 0}))), 1);
    // During the counting pass, with no sink, the reserved-subfunction line goes to the default
    // list.
    EXPECT_EQ(c.defaultList.Texts(), (Lines{"Error Subfunction 0x81 is reserved"}));
}

TEST(VarFunctions, FlagsText) {
    struct Row {
        uint8_t flags;
        Lines lines;
        int result;
    };
    // The low three bits choose the kind line, and values 4 and 5 print none. Bit 0x40 adds the
    // ignore line. Bit 0x80 adds the prefix line and is the only thing that makes the result 1;
    // 0x8C shows it alone.
    const Row rows[] = {
        {0x00, {"Function Flags: Normal (00)"}, 0},
        {0x01, {"Function Flags: Simple Paired Function (01)"}, 0},
        {0x02, {"Function Flags: Encased Paired Function (02)"}, 0},
        {0x03, {"Function Flags: Encased Function (03)"}, 0},
        {0x04, {}, 0},
        {0x05, {}, 0},
        {0x06, {"Function Flags: Revert Off Function (06)"}, 0},
        {0x07, {"Function Flags: Revert On Function (07)"}, 0},
        {0x40, {"Function Flags: Normal (40)", "                Ignore function code"}, 0},
        {0x80, {"Function Flags: Normal (80)", "                Prefix ID Structure follows"}, 1},
        {0xC7,
         {"Function Flags: Revert On Function (C7)", "                Ignore function code",
          "                Prefix ID Structure follows"},
         1},
        {0x8C, {"                Prefix ID Structure follows"}, 1},
    };
    for (const Row& r : rows) {
        ScopedContext c;
        EXPECT_EQ(FunctionFlagsText(r.flags, &c.list), r.result) << int(r.flags);
        EXPECT_EQ(c.list.Texts(), r.lines) << int(r.flags);
    }
}

TEST(VarFunctions, FunctionDumpGoesToTheDescriberTarget) {
    ScopedContext c;
    const engine::DescribeIntoScope into(&c.detail);
    const Bytes fn = Func(0xD4, 0x1A, {}, {1, 2, 3}).Bytes();
    // With no list argument, the data description goes to the target set by DescribeIntoScope.
    DescribeFunctionData(0xD4, 0x1A, fn);
    EXPECT_EQ(c.log.Lines(), Join({Plain("detail", {"Size of Non-Deleteable Data: 0x0003", " "}),
                                   Dumped(fn, "detail")}));

    // A size beyond the bytes held dumps what is held.
    c.log.Clear();
    Bytes claims = fn;
    // Byte 2, the low byte of the size word, now claims 0x40 bytes, but the dump covers only the
    // 17 bytes held.
    claims[2] = 0x40;
    HexDumpFunction(claims);
    EXPECT_EQ(c.log.Lines(), Dumped(claims, "detail"));
}
