// The document check in its passes over the EngineContext: packets
// (counting), body (counting), cross reference (booking), verdict; the usage
// list of one packet; fixing the stored counts and writing the index back.

#include "engine/Check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/Captions.h"
#include "engine/CheckState.h"
#include "engine/Codes.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/Operation.h"
#include "engine/OutputSink.h"
#include "engine/PacketLayout.h"
#include "engine/PacketNames.h"
#include "engine/Progress.h"
#include "engine/Walker.h"

namespace engine {

namespace {

// ---- Every text the check writes ------------------------------------------
// Detecting a fault is apart from wording it: the passes name a problem,
// this table words it.

enum class Problem : uint8_t {
    // Child lists and text-block tables (findings).
    ChildListTooShort,
    ChildIdTooLarge,
    TooManyChildren,
    ChildDeleted,
    BlockBeyondPacket,
    // Codes of a text block (damage, once per stretch).
    NullByte,
    InvalidByte,
    FixedGates,
    IncompleteFunction,
    InvalidEndLength,
    BeyondBlock,
    SizesDontMatch,
    PrefixIdOutOfRange,
    // Verdicts and the rest.
    Corrupt,
    Sound,
    Canceled,
    NoMemory,
    RefCountMismatch,
    CannotReadPrefix,
    NoPacketTable,
    WriteFailed,
    WriteFailedBox,
    PrefixUsageHead,
    DocumentUsageHead,
    MinFlagUsage,
};

struct ProblemRow {
    Problem problem;
    Msg message;
};

constexpr ProblemRow kProblems[] = {
    {Problem::ChildListTooShort, Msg::ChildListTooShort},
    {Problem::ChildIdTooLarge, Msg::ChildIdTooLarge},
    {Problem::TooManyChildren, Msg::TooManyChildren},
    {Problem::ChildDeleted, Msg::ChildDeleted},
    {Problem::BlockBeyondPacket, Msg::BlockBeyondPacket},
    {Problem::NullByte, Msg::NullByte},
    {Problem::InvalidByte, Msg::InvalidByte},
    {Problem::FixedGates, Msg::FixedGates},
    {Problem::IncompleteFunction, Msg::IncompleteFunction},
    {Problem::InvalidEndLength, Msg::InvalidEndLength},
    {Problem::BeyondBlock, Msg::BeyondBlock},
    {Problem::SizesDontMatch, Msg::SizesDontMatch},
    {Problem::PrefixIdOutOfRange, Msg::PrefixIdOutOfRange},
    {Problem::Corrupt, Msg::VerdictCorrupt},
    {Problem::Sound, Msg::VerdictSound},
    {Problem::Canceled, Msg::Canceled},
    {Problem::NoMemory, Msg::NoMemory},
    {Problem::RefCountMismatch, Msg::RefCountMismatch},
    {Problem::CannotReadPrefix, Msg::CannotReadPrefix},
    {Problem::NoPacketTable, Msg::NoPacketTable},
    {Problem::WriteFailed, Msg::WriteFailed},
    {Problem::WriteFailedBox, Msg::WriteFailedBox},
    {Problem::PrefixUsageHead, Msg::PrefixUsageHead},
    {Problem::DocumentUsageHead, Msg::DocumentUsageHead},
    {Problem::MinFlagUsage, Msg::MinFlagUsage},
};

constexpr bool RowsInOrder() {
    for (size_t i = 0; i < std::size(kProblems); ++i)
        if (static_cast<size_t>(kProblems[i].problem) != i) return false;
    return true;
}
static_assert(RowsInOrder(), "one row per problem, in the order of the enum");

// Salvino's form: the older inspector words its findings in a check of its own.
constexpr const char* Text(Problem p) { return SharedText(kProblems[static_cast<size_t>(p)].message); }

// The worded lines with values, beside the table so that every text stays here.
std::string DeletedBytesLine(uint32_t bytes, int count) {
    return Format<Msg::DeletedSizeLine>(static_cast<long>(bytes), static_cast<unsigned long>(bytes), count);
}
std::string ExtraBytesLine(uint32_t bytes) {
    return Format<Msg::ExtraBytesLine>(static_cast<unsigned long>(bytes));
}
std::string OverlapLine(uint32_t bytes) {
    return Format<Msg::OverlapLine>(static_cast<unsigned long>(bytes));
}
std::string UseMismatchLine(uint32_t id, const IndexEntry& e, const PacketEntry& p,
                            const std::string& type) {
    return Format<Msg::UseMismatchLine>(id, e.UseCount(), p.countedUses, e.HiddenCount(), p.countedHidden,
                                        type.c_str());
}
std::string Max1Line(uint32_t id, const IndexEntry& e, const PacketEntry& p, const std::string& type) {
    return Format<Msg::Max1Line>(id, e.UseCount(), p.countedUses, e.HiddenCount(), p.countedHidden, type.c_str());
}
std::string CannotFitLine(uint32_t n) { return Format<Msg::CannotFitChildren>(n); }
std::string UsedInPacketLine(int32_t number, uint32_t id) {
    return Format<Msg::UsedInPacketLine>(static_cast<unsigned>(number), id);
}
std::string UsedInSubdocLine(int32_t number, uint32_t id) {
    return Format<Msg::UsedInSubdocLine>(static_cast<unsigned>(number), id);
}
std::string NotInPacketsLine(uint32_t id) { return Format<Msg::NotInPacketsLine>(id); }
std::string NotInBodyLine(uint32_t id) { return Format<Msg::NotInBodyLine>(id); }
std::string FixedUseLine(uint32_t id, int v) { return Format<Msg::FixedUseLine>(id, v); }
std::string FixedHiddenLine(uint32_t id, int v) { return Format<Msg::FixedHiddenLine>(id, v); }
std::string RemovedMax1Line(uint32_t id) { return Format<Msg::RemovedMax1Line>(id); }
std::string AddedMinLine(uint32_t id) { return Format<Msg::AddedMinLine>(id); }

// ---- Shared helpers ---------------------------------------------------------

constexpr uint32_t kProgressFromEntries = 200;

// Packet types whose stored counts the verdict does not hold against them.
bool CountExempt(uint8_t type) { return type == 0x3F || type == 0x4E || type == 0x53; }
bool StyleType(uint8_t type) {
    return type == 0x30 || type == 0x31 || (type >= 0x41 && type <= 0x44);
}

void Box(Problem text, const char* caption) { ShowMessage(Text(text), caption, MsgIcon::Error); }

uint16_t AddU16(uint16_t a, uint32_t b) { return static_cast<uint16_t>(a + b); }
uint32_t Saturate(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

// A progress dialog for a pass over the entries, from 200 entries.
std::unique_ptr<CProgressDialog> EntryDialog(int caption, uint32_t count, int upper) {
    if (count < kProgressFromEntries) return nullptr;
    auto d = std::make_unique<CProgressDialog>(caption);
    if (!d->Create()) return nullptr;
    d->SetRange(0, upper);
    d->SetStep(1);
    return d;
}

// What a pass over a packet does with what it finds is its operation's:
// the check's counting (uses and findings), the cross reference (books
// references, counts findings again), a packet's detail (lists findings,
// counts nothing), the usage list of one packet (lists its uses).
bool CountsFindings(Operation pass) {
    return (pass == Operation::CheckCount || pass == Operation::CheckBook) && Ctx().running.DefaultList() != nullptr;
}

void Finding(Problem p, ListTarget* target, uint32_t tagId, Operation pass) {
    AddErrorLine(target, Text(p), kTagPacket + tagId);
    if (CountsFindings(pass)) ++Ctx().check.otherFindings;
}

// How much of a packet is examined: all of its data that the file holds
// (a child list or text block past 63984 bytes is no damage), while the
// pass's read budget lasts; then, as for a dump, the first 63984 bytes.
uint32_t ExamineLimit(const IndexEntry& e, Operation pass) {
    EngineContext& c = Ctx();
    const uint32_t len = c.doc.dataLength;
    if (e.DataSize() <= kMaxPacketDump || e.DataOffset() >= len) return kMaxPacketDump;
    const uint32_t whole = std::min(e.DataSize(), len - e.DataOffset());
    if (pass == Operation::Detail) return whole;
    uint64_t& budget = c.check.packetReadBudget;
    if (whole - kMaxPacketDump > budget) return kMaxPacketDump;
    budget -= whole - kMaxPacketDump;
    return whole;
}

// Every pass over the packets may read as much again as the file holds.
void ResetReadBudget() { Ctx().check.packetReadBudget = Ctx().doc.dataLength; }

// Child list and text blocks of packet `id`, by the pass.
int ExamineLinks(DocFile* f, uint32_t id, ListTarget* target, Operation pass, uint32_t searched) {
    EngineContext& c = Ctx();
    if (id >= c.doc.packets.size()) return 1;
    const IndexEntry e = c.doc.packets[id].entry;
    const uint32_t count = static_cast<uint32_t>(c.doc.packets.size());
    const bool onlyDump = e.Type() == 0 && pass != Operation::UsageList;
    // Most packets have neither list nor blocks: unless shown, not even read.
    const bool shown = target && pass != Operation::UsageList;
    if (!shown && (onlyDump || (e.Flags() & (kFlagChildList | kFlagTextBlocks)) == 0)) return 0;

    std::vector<uint8_t> data;
    try {
        data = ReadPacketData(f, e, onlyDump ? kMaxPacketDump : ExamineLimit(e, pass));
    } catch (const std::bad_alloc&) {
        AddListLine(kNoTarget, Text(Problem::NoMemory));
        return 1;
    }
    const std::span<const uint8_t> bytes(data);
    auto dump = [&] {
        if (shown) {
            const size_t n = std::min<size_t>(bytes.size(), kMaxPacketDump);
            const DumpOriginScope origin(bytes, e.DataOffset());
            HexDump(static_cast<int64_t>(n), bytes.first(n), target);
        }
    };
    if (onlyDump) {
        dump();
        return 0;
    }
    const ReferenceCounter& counter = *c.profile->refCounter;
    ListTarget* current = Ctx().running.DescriberTarget();

    const PacketLayout layout = ReadPacketLayout(e, bytes);
    if (layout.hasChildList) {
        if (!layout.childListFits) {
            Finding(Problem::ChildListTooShort, target, id, pass);
            dump();
            return 0;
        }
        for (const uint32_t child : layout.children) {
            if (child == 0) continue;
            if (child > count) {
                Finding(Problem::ChildIdTooLarge, target, id, pass);
                break;
            }
            // Equal to the entry count: said once, by the counting pass. The
            // booking passes over it silently and ends the list there too,
            // so that it never meets a child the counting did not count.
            if (child == count) {
                if (pass != Operation::CheckBook) Finding(Problem::TooManyChildren, current, id, pass);
                break;
            }
            if (c.doc.packets[child].entry.Type() == 0) {
                Finding(Problem::ChildDeleted, current, id, pass);
                break;
            }
            switch (pass) {
                case Operation::CheckCount: counter.CountUse(child, false); break;
                case Operation::CheckBook: counter.Book(id, kRefChildList, 255, child, 0xFFFFFFFF); break;
                case Operation::UsageList:
                    if (child == searched) {
                        const int32_t number = ++c.check.usageNumber;
                        AddDataLine(target, UsedInPacketLine(number, id), kTagPacket + id);
                    }
                    break;
                default: break;
            }
        }
    }

    // Size words the bytes do not hold read as 0, and blocks of size 0 are
    // passed over.
    for (size_t b = 0; b < layout.blocks.size(); ++b) {
        const PacketLayout::Block& block = layout.blocks[b];
        if (block.size == 0) continue;
        if (!block.inside) {
            Finding(Problem::BlockBeyondPacket, target, pass == Operation::UsageList ? searched : id, pass);
            break;
        }
        if (pass != Operation::Detail) {
            const size_t at = static_cast<size_t>(block.start);
            TextBlockScan scan;
            scan.file = f;
            scan.target = target;
            scan.packetId = id;
            scan.usage = pass == Operation::UsageList;
            scan.searchedId = searched;
            scan.blockOffset = pass == Operation::UsageList ? 0 : static_cast<uint32_t>(e.DataOffset() + at);
            scan.block = static_cast<uint16_t>(b);
            CorruptStretch stretch;
            stretch.checkOrExtract = true;
            CheckTextBlockCodes(bytes.subspan(at, block.held), scan, stretch);
        }
    }
    dump();
    return 0;
}

// ---- The passes of the check --------------------------------------------

void ClearForCheck(CheckState& st) {
    st.totals = CheckTotals{};
    st.countMismatches = 0;
    st.otherFindings = 0;
    st.corruptFound = false;
    st.complete = false;
    st.cancelled = false;
    st.refs.clear();
    st.refs.shrink_to_fit();
    st.ranges.clear();
    st.ranges.shrink_to_fit();
    st.progress = nullptr;
    st.progressPending = 0;
    st.progressBatch = 1;
    st.ahead = BookingAhead{};
}

CodeWalkRequest BodyWalk(DocFile* f, int caption) {
    CodeWalkRequest rq;
    rq.file = f;
    rq.sink = nullptr;
    rq.start = 0;
    rq.mode = kModeDecoded;
    rq.groupMask = 0xFFFFFFFF;
    rq.classMask = 0xFFFFFFFF;
    rq.length = kWalkToEnd;
    rq.captionId = caption;
    return rq;
}

int Canceled(ListTarget* report) {
    Ctx().check.cancelled = true;
    AddListLine(report, Text(Problem::Canceled));
    return 1;
}

// Pass 1: entry 0 and every packet's child list and text blocks; the sizes.
// False when cancelled.
bool PacketPass(DocFile* f, CheckState& st) {
    auto& packets = Ctx().doc.packets;
    const uint32_t count = static_cast<uint32_t>(packets.size());
    const ReferenceCounter& counter = *Ctx().profile->refCounter;
    auto dialog = EntryDialog(kCaptionErrorsPass1, count, static_cast<int>(count));
    ResetReadBudget();
    uint64_t used = uint64_t{count} * kIndexEntrySize;
    uint64_t deleted = 0;
    st.totals.usedCount = 1;
    for (uint32_t id = 1; id < count; ++id) {
        if (packets[id].entry.Flags() & kFlagMinOneUse) counter.CountMinUse(packets[id]);
        CountPacketRefs(f, id, kNoTarget, RefCountMode::Count);
        const IndexEntry& e = packets[id].entry;
        if (e.Type() == 0 && e.DataSize() != 0) {
            deleted += e.DataSize();
            ++st.totals.deletedCount;
        } else if (e.DataSize() == 0) {
            ++st.totals.emptyCount;
        } else {
            used += e.DataSize();
            ++st.totals.usedCount;
        }
        if (dialog) {
            dialog->StepIt();
            if (dialog->CheckCancel()) return false;
        }
        if (packets.size() != count) return false;
    }
    st.totals.usedBytes = Saturate(used);
    st.totals.deletedBytes = Saturate(deleted);
    return true;
}

// The prefix area against the sizes of the packets in it. Not findings.
void SizeLines(ListTarget* report, CheckState& st) {
    const FileHeader& h = Ctx().doc.header;
    const uint64_t laid = uint64_t{h.IndexOffset()} + st.totals.deletedBytes + st.totals.usedBytes;
    const uint64_t docOffset = h.DocOffset();
    if (docOffset > laid)
        st.totals.extraBytes = Saturate(docOffset - laid);
    else
        st.totals.overlapBytes = Saturate(laid - docOffset);
    if (st.totals.deletedBytes != 0)
        PrintLine(report, DeletedBytesLine(st.totals.deletedBytes, st.totals.deletedCount));
    if (st.totals.extraBytes != 0) AddListLine(report, ExtraBytesLine(st.totals.extraBytes));
    if (st.totals.overlapBytes != 0) AddListLine(report, OverlapLine(st.totals.overlapBytes));
}

// Reference slots from the counts; the sum of all counts. Style packets
// nobody uses are what removing unused styles would save.
uint64_t AssignSlots(CheckState& st) {
    auto& packets = Ctx().doc.packets;
    uint64_t running = 0;
    for (size_t id = 1; id < packets.size(); ++id) {
        PacketEntry& p = packets[id];
        const uint32_t total = uint32_t{p.countedUses} + p.countedHidden;
        p.firstRefSlot = total == 0 || running > INT32_MAX ? -1 : static_cast<int32_t>(running);
        running += total;
        if (total == 0 && StyleType(p.entry.Type())) {
            st.totals.unusedStyleBytes = Saturate(uint64_t{st.totals.unusedStyleBytes} + p.entry.DataSize());
        }
    }
    return running;
}

enum class CrossRef { Built, NoMemory, Canceled };

// Room for the ranges the booking will close, in one piece; a guess that
// cannot be had leaves the list to grow as it goes.
void ReserveRanges(CheckState& st, uint64_t count) {
    if (count == 0 || count > st.ranges.max_size() - st.ranges.size()) return;
    try {
        st.ranges.reserve(st.ranges.size() + static_cast<size_t>(count));
    } catch (const std::exception&) {
    }
}

// Before the counting walk of the body, when the packets held no damage:
// the reference table laid out by the stored counts, for the walk to book
// the body's references ahead. A table larger than the file could fill, or
// a packet's counts no walk can match, are not laid out.
void StartBookingAhead(CheckState& st, ListTarget* report) {
    BookingAhead& a = st.ahead;
    a = BookingAhead{};
    EngineContext& c = Ctx();
    if (!report || st.otherFindings != 0 || c.profile->refCounter != &SalvinoReferenceCounter()) return;
    const auto& packets = c.doc.packets;
    std::vector<uint32_t> first(packets.size(), 0), next(packets.size(), 0), end(packets.size(), 0);
    uint64_t running = 0;
    for (size_t id = 1; id < packets.size(); ++id) {
        const PacketEntry& p = packets[id];
        const IndexEntry& e = p.entry;
        const uint32_t min = (e.Flags() & kFlagMinOneUse) ? 1 : 0;
        if (e.UseCount() < min) return;
        // More than a booked count holds, or fewer than the packets already gave.
        const uint32_t total = e.UseCount() - min + e.HiddenCount();
        const uint32_t fromPackets = uint32_t{p.countedUses} + p.countedHidden;
        if (total > 0xFFFF || fromPackets > total) return;
        first[id] = static_cast<uint32_t>(running);
        next[id] = static_cast<uint32_t>(running) + fromPackets;
        end[id] = static_cast<uint32_t>(running + total);
        running += total;
    }
    if (running == 0 || running * sizeof(PacketRef) > c.doc.dataLength) return;
    try {
        st.refs.clear();
        st.refs.shrink_to_fit();
        st.refs.resize(static_cast<size_t>(running));
        // Room for an undo area per 512 bytes of body: more than a document has.
        st.ranges.reserve(c.doc.dataLength / 512);
    } catch (const std::exception&) {
        st.refs.clear();
        st.refs.shrink_to_fit();
        return;
    }
    a.first = std::move(first);
    a.start = next;
    a.next = std::move(next);
    a.end = std::move(end);
    a.on = true;
}

// A check that ends before its cross reference keeps no table.
void DropBookingAhead(CheckState& st) {
    if (!st.ahead.next.empty()) {
        st.refs.clear();
        st.refs.shrink_to_fit();
        st.ranges.clear();
        st.ranges.shrink_to_fit();
    }
    st.ahead = BookingAhead{};
}

// Whether the bookings made ahead are the cross reference's own: the body was
// read whole and found sound, and no packet had more uses than its slots.
bool BookedAhead(const CheckState& st) {
    const BookingAhead& a = st.ahead;
    return !a.next.empty() && a.next.size() == Ctx().doc.packets.size() && !a.overflow && a.walkedToEnd &&
           st.otherFindings == 0;
}

// The body's bookings made ahead, moved from the slots the stored counts gave
// to those the counted uses give (AssignSlots), each packet's after the room
// of its own uses. A packet's uses fit its stored counts, so every packet's
// slots lie at or below where they were laid out: moved from the first packet
// on, no bookings are overwritten before they have moved. The table then ends
// at `total`.
void MoveBookedAhead(CheckState& st, uint64_t total) {
    const BookingAhead& a = st.ahead;
    const auto& packets = Ctx().doc.packets;
    PacketRef* refs = st.refs.data();
    for (size_t id = 1; id < a.next.size(); ++id) {
        const uint32_t n = a.next[id] - a.start[id];
        if (n == 0) continue;
        const uint32_t from = a.start[id];
        const uint32_t to = static_cast<uint32_t>(packets[id].firstRefSlot) + (a.start[id] - a.first[id]);
        if (to != from) std::memmove(refs + to, refs + from, size_t{n} * sizeof(PacketRef));
    }
    st.refs.resize(static_cast<size_t>(total));
}

CrossRef CrossReference(DocFile* f, uint64_t total, uint64_t ranges, const CancelWatch& watch) {
    EngineContext& c = Ctx();
    CheckState& st = c.check;
    CProgressDialog dialog(kCaptionCrossReference);
    CProgressDialog* shown = dialog.Create() ? &dialog : nullptr;
    const bool ahead = BookedAhead(st) && total <= st.refs.size();
    if (ahead) {
        MoveBookedAhead(st, total);
        // The table stands; the dialog is set as its allocation sets it.
        if (shown) {
            shown->SetRange(0, static_cast<int>(std::min<uint64_t>(total, INT32_MAX)));
            shown->SetStep(1);
        }
    } else if (total > 0 && total <= st.refs.capacity() && st.refs.capacity() / 2 <= total) {
        // The table laid out ahead holds this one: cleared, its memory serves.
        st.ranges.clear();
        if (shown) {
            shown->SetRange(0, static_cast<int>(std::min<uint64_t>(total, INT32_MAX)));
            shown->SetStep(1);
        }
        st.refs.assign(static_cast<size_t>(total), PacketRef{});
        ReserveRanges(st, ranges);
    } else {
        st.ranges.clear();
        if (total > 0x7FFFFFFF || !AllocateReferenceTable(static_cast<uint32_t>(total), shown)) {
            st.ahead = BookingAhead{};
            Box(Problem::NoMemory, "Error");
            return CrossRef::NoMemory;
        }
        ReserveRanges(st, ranges);
    }
    st.progress = shown;
    st.progressPending = 0;
    st.progressBatch = static_cast<uint32_t>(std::max<uint64_t>(1, total / kBookingSteps));
    SinkSwitches switches = CurrentSwitches();
    switches.soughtId = 0;
    OperationScope booking(Operation::CheckBook, switches);
    ResetReadBudget();
    const uint32_t count = static_cast<uint32_t>(c.doc.packets.size());
    bool canceled = false;
    for (uint32_t id = 1; id < count && !canceled; ++id) {
        CountPacketRefs(f, id, kNoTarget, RefCountMode::Count);
        canceled = (shown && shown->CheckCancel()) || c.doc.packets.size() != count;
    }
    if (!canceled && ahead) {
        // What the booking walk of the body would leave: its references in
        // their slots, its numbering, its undo ranges, its dialog's steps.
        BookingAhead& a = st.ahead;
        auto& packets = c.doc.packets;
        for (size_t id = 1; id < packets.size(); ++id) {
            PacketEntry& p = packets[id];
            p.refsBooked = static_cast<uint16_t>(uint32_t{p.countedUses} + p.countedHidden);
        }
        st.usageNumber += static_cast<int32_t>(a.functions);
        st.totals.undoBytes += a.undoBytes;
        st.undoStart = a.undoStart;
        if (shown) {
            for (uint32_t n = 0; n < a.bookings; ++n)
                if (++st.progressPending >= st.progressBatch) StepBookingProgress();
        }
        StepBookingProgress();
        canceled = (shown && shown->CheckCancel()) || watch.Pressed();
    } else if (!canceled) {
        WalkCodeStream(BodyWalk(f, 0));
        StepBookingProgress();
        canceled = (shown && shown->CheckCancel()) || watch.Pressed();
    }
    st.progress = nullptr;
    st.ahead = BookingAhead{};
    return canceled ? CrossRef::Canceled : CrossRef::Built;
}

void CompareBooked() {
    const auto& packets = Ctx().doc.packets;
    for (size_t id = 1; id < packets.size(); ++id) {
        const PacketEntry& p = packets[id];
        if (p.refsBooked != uint32_t{p.countedUses} + p.countedHidden) {
            Box(Problem::RefCountMismatch, "Error");
            return;
        }
    }
}

class SalvinoCounter final : public ReferenceCounter {
public:
    void Reset(std::vector<PacketEntry>& packets) const override {
        for (PacketEntry& p : packets) {
            p.countedUses = 0;
            p.countedHidden = 0;
            p.minUseCount = 0;
            p.refsBooked = 0;
            p.firstRefSlot = -1;
        }
    }
    void CountMinUse(PacketEntry& entry) const override { entry.minUseCount = AddU16(entry.minUseCount, 1); }
    void CountUse(uint32_t id, bool hidden) const override {
        auto& packets = Ctx().doc.packets;
        if (id == 0 || id >= packets.size()) return;
        uint16_t& n = hidden ? packets[id].countedHidden : packets[id].countedUses;
        n = AddU16(n, 1);
    }
    void Book(uint32_t referencing, uint8_t kind, uint8_t subKind, uint32_t referenced,
              uint32_t offset) const override {
        BookReference(static_cast<int32_t>(referencing), kind, subKind, referenced, offset);
    }
};

}  // namespace

// While a print job runs the check's default-list lines go to the page, so
// that a printed check finds, counts and says what a listed one does.
class CheckReportScope::PrintedList final : public ListTarget {
public:
    explicit PrintedList(ListTarget* report) : report_(report) {}
    void Append(std::string_view text, uint32_t tag) override {
        {
            // The cross reference holds its lines; its report's line is
            // printed as the counting's.
            OperationScope scope(Operation::CheckCount);
            PrintLine(report_, text);
        }
        last_.assign(text);
        lastTag_ = tag;
        ++size_;
    }
    size_t Size() const override { return size_; }
    std::string Text(size_t i) const override { return i + 1 == size_ ? last_ : std::string(); }
    uint32_t Tag(size_t i) const override { return i + 1 == size_ ? lastTag_ : 0; }
    void RemoveLast() override {
        if (size_ > 0) --size_;
    }

private:
    ListTarget* report_;
    std::string last_;
    uint32_t lastTag_ = 0;
    size_t size_ = 0;
};

namespace {
SinkSwitches CheckSwitches(ListTarget* report, ListTarget* printed, bool silentWithoutReport) {
    SinkSwitches s;
    if (!report)
        s.defaultList = silentWithoutReport ? SilentTarget() : nullptr;
    else
        s.defaultList = Ctx().sink.printer ? printed : report;
    return s;
}
}  // namespace

CheckReportScope::CheckReportScope(ListTarget* report, bool silentWithoutReport)
    : printed_(std::make_unique<PrintedList>(report)),
      scope_(Operation::CheckCount, CheckSwitches(report, printed_.get(), silentWithoutReport)) {}

CheckReportScope::~CheckReportScope() { Ctx().check.progress = nullptr; }

const ReferenceCounter& SalvinoReferenceCounter() {
    static const SalvinoCounter counter;
    return counter;
}

int CountPacketRefs(DocFile* f, uint32_t id, ListTarget* target, RefCountMode mode) {
    Operation pass = Operation::Detail;
    if (mode == RefCountMode::Count) pass = DescriberBooks() ? Operation::CheckBook : Operation::CheckCount;
    return ExamineLinks(f, id, target, pass, 0);
}

int CheckPacketLinks(DocFile* f, uint32_t id, ListTarget* target, uint32_t searched) {
    return ExamineLinks(f, id, target, Operation::UsageList, searched);
}

void CheckTextBlockCodes(std::span<const uint8_t> block, const TextBlockScan& scan,
                         CorruptStretch& stretch) {
    EngineContext& c = Ctx();
    const ReferenceCounter& counter = *c.profile->refCounter;
    const bool booking = DescriberBooks();
    const bool counting = !scan.usage && !booking;
    const uint32_t count = static_cast<uint32_t>(c.doc.packets.size());
    const size_t len = block.size();
    const auto id = static_cast<uint16_t>(scan.packetId);
    size_t e = 0;

    auto open = [&](size_t at, const char* message) {
        OpenCorruptRange(stretch, scan.file, scan.target, scan.blockOffset + static_cast<uint32_t>(at),
                         static_cast<uint32_t>(len), static_cast<uint32_t>(len), message,
                         static_cast<int32_t>(scan.packetId));
    };
    auto damage = [&](const char* message) {
        open(e, message);
        ++e;
    };

    while (e < len) {
        const uint8_t b = block[e];
        if (b == 0x00) {
            damage(Text(Problem::NullByte));
        } else if (b == 0xFF) {
            damage(Text(Problem::InvalidByte));
        } else if (b <= 0xCF) {
            ++e;
        } else if (b >= 0xF0) {
            const size_t l = FixedFunctionLength(b);
            // A function the block's end cuts off has no last gate to compare.
            if (e + l <= len && block[e + l - 1] == b)
                e += l;
            else
                damage(Text(Problem::FixedGates));
        } else {
            const FunctionLayout fn = ReadFunctionLayout(block.subspan(e));
            if (!fn.HeadHeld()) {
                damage(Text(Problem::IncompleteFunction));
                continue;
            }
            if (fn.size == 0) {
                damage(Text(Problem::InvalidEndLength));
                continue;
            }
            if (fn.size > fn.Held()) {
                damage(Text(Problem::BeyondBlock));
                continue;
            }
            if (!fn.Framed()) {
                damage(Text(Problem::SizesDontMatch));
                continue;
            }
            const uint32_t n = fn.idCount;
            if (fn.hasIds && !fn.IdsFit()) {
                const std::string line = CannotFitLine(n);
                damage(line.c_str());
                continue;
            }
            CloseCorruptRange(stretch, id, scan.block, stretch.start,
                              scan.blockOffset + static_cast<uint32_t>(e));
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t ref = fn.Id(i);
                if (scan.usage) {
                    if (ref != 0 && ref == scan.searchedId) {
                        const int32_t number = ++c.check.usageNumber;
                        AddDataLine(scan.target, UsedInSubdocLine(number, scan.packetId),
                                    kTagPacket + scan.packetId);
                    }
                    continue;
                }
                if (ref != 0 && ref >= count) {
                    open(e, Text(Problem::PrefixIdOutOfRange));
                    continue;
                }
                if (booking)
                    counter.Book(scan.packetId, kRefTextBlock, static_cast<uint8_t>(i), ref, scan.blockOffset);
                else if (counting)
                    counter.CountUse(ref, false);
            }
            e += fn.size;
        }
    }
    CloseCorruptRange(stretch, id, scan.block, stretch.start,
                      scan.blockOffset + static_cast<uint32_t>(len));
}

int AllocateReferenceTable(uint32_t count, CProgressDialog* dialog) {
    CheckState& st = Ctx().check;
    if (dialog) {
        dialog->SetRange(0, static_cast<int>(std::min<uint32_t>(count, INT32_MAX)));
        dialog->SetStep(1);
    }
    st.refs.clear();
    st.refs.shrink_to_fit();
    if (count == 0) return 1;
    try {
        st.refs.resize(count);
    } catch (const std::exception&) {
        st.refs.clear();
        return 0;
    }
    return 1;
}

int VerifyPacketCounts(ListTarget* report) {
    EngineContext& c = Ctx();
    CheckState& st = c.check;
    const auto& packets = c.doc.packets;
    auto finding = [&](const std::string& line, uint32_t id) {
        AddErrorLine(report, line, kTagPacket + id);
        ++st.countMismatches;
        st.corruptFound = true;
    };
    for (uint32_t id = 1; id < packets.size(); ++id) {
        const PacketEntry& p = packets[id];
        const IndexEntry& e = p.entry;
        const uint32_t expected = uint32_t{p.countedUses} + ((e.Flags() & kFlagMinOneUse) ? 1 : 0);
        const bool useWrong = e.UseCount() != expected || e.HiddenCount() != p.countedHidden;
        const bool max1Wrong = (e.Flags() & kFlagMaxOneUse) && e.UseCount() > 1 && e.Type() != 0x08;
        if (!useWrong && !max1Wrong) continue;
        const std::string type = PacketTypeName(e.Type(), id);
        if (useWrong && !CountExempt(e.Type())) finding(UseMismatchLine(id, e, p, type), id);
        if (max1Wrong) finding(Max1Line(id, e, p, type), id);
    }
    const bool corrupt = st.countMismatches != 0 || st.otherFindings != 0;
    return PrintLine(report, Text(corrupt ? Problem::Corrupt : Problem::Sound));
}

int CheckDocument(DocFile* f, ListTarget* report) {
    EngineContext& c = Ctx();
    CheckState& st = c.check;
    ClearForCheck(st);
    if (c.doc.packets.empty() && ReadIndex(f, report) != 0) return 1;
    c.profile->refCounter->Reset(c.doc.packets);

    CheckReportScope scope(report, true);
    CancelWatch watch;

    if (!PacketPass(f, st)) return Canceled(report);
    SizeLines(report, st);

    StartBookingAhead(st, report);
    WalkCodeStream(BodyWalk(f, kCaptionErrorsPass2));
    st.ahead.on = false;
    if (watch.Pressed()) {
        DropBookingAhead(st);
        return Canceled(report);
    }

    const uint64_t total = AssignSlots(st);
    if (!report) return 0;  // no list: counted, nothing booked, no verdict

    // The booking closes at most one range per undo marker and per damage
    // the counting found.
    const uint64_t ranges = uint64_t{st.undoMarkers} + static_cast<uint32_t>(st.otherFindings);
    switch (CrossReference(f, total, ranges, watch)) {
        case CrossRef::NoMemory: return 1;
        case CrossRef::Canceled: return Canceled(report);
        case CrossRef::Built: break;
    }
    CompareBooked();
    const int result = VerifyPacketCounts(report);
    st.complete = true;
    return result;
}

int RunDocumentCheck(DocFile* f, ListTarget* report) {
    CheckState& st = Ctx().check;
    st.totals.unusedStyleBytes = 0;
    st.totals.undoBytes = 0;
    st.undoLevel = 0;
    st.undoStart = 0;
    return CheckDocument(f, report);
}

int RecheckDocument(DocFile* f, ListTarget* report) {
    DocumentState& doc = Ctx().doc;
    if (!f || !doc.changed) return 1;
    // What changed is the file: its index is read again, not taken from memory.
    doc.packets.clear();
    {
        CancelWatch watch;
        int read = 0;
        {
            SinkSwitches silently = CurrentSwitches();
            silently.defaultList = nullptr;
            OperationScope scope(Operation::Listing, silently);
            read = ScanPackets(f, kNoTarget, kAllPackets, false, kModeHex, nullptr,
                               kCaptionScanningPrefixPackets);
        }
        if (read != 0) {
            Box(Problem::CannotReadPrefix, "FATAL Error");
            return 0;
        }
        if (watch.Pressed()) {
            Ctx().check.complete = false;
            Canceled(report);
            return 1;
        }
    }
    // A check that did not come to its verdict leaves the document to be
    // checked again.
    if (RunDocumentCheck(f, report) == 0 && Ctx().check.complete) doc.changed = false;
    return 1;
}

void ListPacketUsage(DocFile* f, ListTarget* target, uint32_t id, int mode) {
    EngineContext& c = Ctx();
    CheckState& st = c.check;
    if (c.doc.packets.empty()) {
        st.totals = CheckTotals{};
        if (ReadIndex(f, target) != 0) return;
    }
    const uint32_t count = static_cast<uint32_t>(c.doc.packets.size());
    // Id 0 would seek nothing in the body walk, and an id outside the table
    // names no packet.
    if (id == 0 || id >= count) return;

    st.corruptFound = false;
    st.usageNumber = 0;
    auto dialog = EntryDialog(kCaptionScanningPrefixPackets, count, static_cast<int>(count));

    // The usage-list flag is up before the header, so that the hex form of
    // the header leaves out the packet's data.
    SinkSwitches switches;
    switches.usageList = true;
    OperationScope scope(Operation::UsageList, switches);
    ShowPacketHeader(f, c.doc.packets[id], id, target, true, mode, nullptr, true);
    PrintLine(target, Text(Problem::PrefixUsageHead));
    if (c.doc.packets[id].entry.Flags() & kFlagMinOneUse) {
        PrintLine(target, Text(Problem::MinFlagUsage));
        ++st.usageNumber;
    }
    bool canceled = false;
    ResetReadBudget();
    for (uint32_t e = 1; e < count && !canceled; ++e) {
        CheckPacketLinks(f, e, target, id);
        if (dialog) {
            dialog->StepIt();
            canceled = dialog->CheckCancel();
        }
        canceled = canceled || c.doc.packets.size() != count;
    }
    if (canceled) {
        AddListLine(target, Text(Problem::Canceled));
    } else {
        PrintLine(target, st.usageNumber == 0 ? NotInPacketsLine(id) : std::string("  "));
        PrintLine(target, " ");
        PrintLine(target, Text(Problem::DocumentUsageHead));
        dialog.reset();
        const int32_t before = st.usageNumber;
        // The walker's own cancel line is silenced with the packet sought,
        // and a walk cut short says nothing of the uses it did not reach.
        CancelWatch watch;
        {
            SinkSwitches seeking = switches;
            seeking.soughtId = id;
            OperationScope walk(Operation::UsageList, seeking);
            CodeWalkRequest rq = BodyWalk(f, kCaptionPrefixUsage);
            rq.sink = target;
            WalkCodeStream(rq);
        }
        if (watch.Pressed()) AddListLine(target, Text(Problem::Canceled));
        else if (st.usageNumber == before) PrintLine(target, NotInBodyLine(id));
    }
}

int QWFixPacketCounts(ListTarget* list) {
    EngineContext& c = Ctx();
    auto& packets = c.doc.packets;
    // Counts from a cancelled or failed check would be written as if true.
    if (packets.empty() || c.doc.header.IndexOffset() == 0 || !c.check.complete) {
        Box(Problem::NoPacketTable, Text(Msg::FixCountsFailed));
        return 0;
    }
    struct Tests {
        bool use = false, hidden = false, max1 = false, needsMin = false;
        bool Any() const { return use || hidden || max1 || needsMin; }
    };
    std::vector<Tests> tests(packets.size());
    int failed = 0;
    for (size_t id = 1; id < packets.size(); ++id) {
        const PacketEntry& p = packets[id];
        const IndexEntry& e = p.entry;
        Tests& t = tests[id];
        const uint32_t all = uint32_t{p.countedUses} + p.countedHidden + p.minUseCount;
        t.needsMin = e.Type() == 0x53 && !(e.Flags() & kFlagMinOneUse) && all == 0;
        t.use = e.UseCount() != uint32_t{p.countedUses} + p.minUseCount + (t.needsMin ? 1 : 0);
        t.hidden = e.HiddenCount() != p.countedHidden;
        t.max1 = e.Type() != 0 && (e.Flags() & kFlagMaxOneUse) && all > 1;
        failed += int{t.use} + int{t.hidden} + int{t.max1} + int{t.needsMin};
    }
    CProgressDialog dialog(kCaptionFixingPrefixCounts);
    CProgressDialog* shown = nullptr;
    if (failed > 0 && dialog.Create()) {
        shown = &dialog;
        dialog.SetRange(0, 1 + failed);
        dialog.SetStep(1);
    }
    auto setU16 = [](IndexEntry& e, size_t at, uint32_t v) {
        e.bytes[at] = static_cast<uint8_t>(v);
        e.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // The fixes are made on copies and said only once all are made: a Cancel
    // on the way leaves the table and the list as they were.
    std::vector<std::pair<uint32_t, IndexEntry>> fixed;
    std::vector<std::string> lines;
    for (uint32_t id = 1; id < packets.size(); ++id) {
        const Tests& t = tests[id];
        if (!t.Any()) continue;
        const PacketEntry& p = packets[id];
        IndexEntry e = p.entry;
        if (shown) {
            shown->StepIt();
            if (shown->CheckCancel()) return kFixCanceled;
        }
        if (t.use) {
            // The min flag added below is a use the next check counts.
            const uint32_t v = (uint32_t{p.minUseCount} + p.countedUses + (t.needsMin ? 1 : 0)) & 0xFFFF;
            setU16(e, 2, v);
            lines.push_back(FixedUseLine(id, static_cast<int>(v)));
        }
        if (t.hidden) {
            setU16(e, 4, p.countedHidden);
            lines.push_back(FixedHiddenLine(id, p.countedHidden));
        }
        if (t.max1) {
            e.bytes[0] = static_cast<uint8_t>(e.bytes[0] & ~kFlagMaxOneUse);
            lines.push_back(RemovedMax1Line(id));
        }
        if (t.needsMin) {
            e.bytes[0] = static_cast<uint8_t>(e.bytes[0] | kFlagMinOneUse);
            lines.push_back(AddedMinLine(id));
        }
        fixed.emplace_back(id, e);
    }
    for (const auto& [id, e] : fixed) packets[id].entry = e;
    if (list)
        for (const std::string& line : lines) AddListLine(list, line);
    return 1;
}

int WriteIndex(DocFile* f, ListTarget* list) {
    EngineContext& c = Ctx();
    const auto& packets = c.doc.packets;
    if (packets.empty() || c.doc.header.IndexOffset() == 0) {
        Box(Problem::NoPacketTable, Text(Msg::FixCountsFailed));
        return 0;
    }
    auto fail = [&](Problem box) {
        if (list) {
            Box(box, "Error");
            AddListLine(list, Text(Problem::WriteFailed));
        }
        return 0;
    };
    const auto at = static_cast<int32_t>(c.doc.header.IndexPosition());
    if (!f || SeekDocFile(f, at, 0) != at) return fail(Problem::WriteFailed);
    int result = 1;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (WriteDocFile(f, packets[i].entry.bytes, kIndexEntrySize) == static_cast<int32_t>(kIndexEntrySize))
            continue;
        if (list) return fail(Problem::WriteFailedBox);
        // Without a list the other entries are still written, each at its own place.
        result = 0;
        const auto next = static_cast<int32_t>(at + (i + 1) * kIndexEntrySize);
        if (SeekDocFile(f, next, 0) != next) return 0;
    }
    return result;
}

}  // namespace engine
