/*
 * Checks a document's packet index the older inspector's way, and lists its header and single
 * packets. A packet's uses are counted from its min-one-use flag, from child lists, from prefix
 * ids in text blocks, from the packet scan and from the body's code stream, and then compared with
 * the counts each index entry stores. CheckDocument sets the order: read the index, make the
 * per-entry counts in the shared check state, tally sizes, run both scans under a cancel watch,
 * then give the verdict. While the check runs, uses that the shared scanners report reach the
 * counts through OlderCounter.
 */
#include "legacy/engine/GlimmetCheck.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Codes.h"
#include "engine/Describe.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/Operation.h"
#include "engine/OutputSink.h"
#include "engine/PacketLayout.h"
#include "engine/PacketNames.h"
#include "engine/Progress.h"
#include "legacy/engine/GlimmetScanner.h"

namespace legacy {

namespace {

using engine::AddItemDataLine;
using engine::Format;
using engine::ListTarget;

// Caption id passed to the all-packets scan in CheckDocument as it loads.
constexpr int kCaptionLoading = 57610;

// Counter installed in the profile. The shared scanners call it for every use they meet, and only
// CountUse does anything.
class OlderCounter final : public engine::ReferenceCounter {
public:
    // Each older check makes its own counts.
    void Reset(std::vector<engine::PacketEntry>&) const override {}
    // The older check counts the flag itself, by id.
    void CountMinUse(engine::PacketEntry&) const override {}
    // A walk that is no part of the check (a listing stepped while it runs)
    // counts nothing.
    void CountUse(uint32_t id, bool hidden) const override {
        // Outside a check the same scanners run for listings, and their uses are dropped here. A
        // use inside an undo area arrives with hidden set and is kept apart from plain uses.
        if (engine::InCheck()) engine::Ctx().check.useCounts.Add(id, hidden);
    }
    // The older check books nothing.
    void Book(uint32_t, uint8_t, uint8_t, uint32_t, uint32_t) const override {}
};

// The check's counts in its state, one per index entry, for as long as the
// check runs: released on every way out.
class OwnCounts {
public:
    // Sizes the counts to the index before any counting starts, so ids 0 to entries-1 each have a
    // slot.
    explicit OwnCounts(size_t entries) { engine::Ctx().check.useCounts = UseCounts(entries); }
    // Swaps in an empty UseCounts, so a later check or listing never sees this check's numbers,
    // even after an early return.
    ~OwnCounts() { engine::Ctx().check.useCounts = UseCounts(); }
    OwnCounts(const OwnCounts&) = delete;
    OwnCounts& operator=(const OwnCounts&) = delete;
};

// The check ends with no verdict; `told`: the report has its line already.
Verdict Canceled(ListTarget* report, bool told) {
    // The flag stays set in the shared state after the check returns, so callers can tell a cancel
    // from a verdict.
    engine::Ctx().check.cancelled = true;
    // `told` avoids a second "canceled" line when the scan has already written one into the
    // report.
    if (!told) engine::AddListLine(report, engine::Text(engine::Msg::Canceled));
    return Verdict::Canceled;
}

}  // namespace

// One shared stateless instance, built on first call. The profile stores its address.
const engine::ReferenceCounter& GlimmetReferenceCounter() {
    static const OlderCounter counter;
    return counter;
}

// Lines come in a fixed order: document area, product, file type, versions, key, then the index
// offset. Their wording comes from the message table, which the profile may overlay.
void ListFileHeader(engine::DocFile* f, ListTarget* target) {
    const engine::FileHeader& h = engine::Ctx().doc.header;
    using engine::Msg;
    engine::PrintLine(target, Format<Msg::HeaderDocArea>(h.DocOffset()));
    engine::PrintLine(target, Format<Msg::HeaderProductType>(h.ProductType()));
    engine::PrintLine(target, Format<Msg::HeaderFileType>(h.FileType()));
    engine::PrintLine(target, Format<Msg::HeaderMajorVersion>(h.MajorVersion()));
    engine::PrintLine(target, Format<Msg::HeaderMinorVersion>(h.MinorVersion()));
    engine::PrintLine(target, Format<Msg::HeaderEncryptionKey>(h.EncryptionKey()));
    // An index offset of 16 or less gets a fixed text instead of a byte count. For example, 16
    // prints the low-offset message and 0x200 prints the byte count.
    engine::PrintLine(target, h.IndexOffset() <= 16 ? std::string(engine::Text(Msg::IndexOffsetLow))
                                                    : Format<Msg::IndexOffsetBytes>(h.IndexOffset()));
    // Only a compound file has packets to list. The scan runs with no count target, so it lists
    // and does not count.
    if (f->IsCompound()) engine::ScanPackets(f, target, engine::kNoPacket, false, engine::kModeDecoded, nullptr, 0);
}

// Walks the block byte by byte and reports each fault against packet `id`'s tag. A fault in the
// length of a variable function stops the walk, because the next start cannot be found.
void CheckTextBlockCodes(std::span<const uint8_t> block, ListTarget* target, UseCounts* counts, uint32_t id) {
    const uint32_t tag = engine::kTagPacket + id;
    const size_t entries = engine::Ctx().doc.packets.size();
    const size_t n = block.size();
    auto finding = [&](const char* text) { AddItemDataLine(target, text, tag); };
    for (size_t p = 0; p < n;) {
        const uint8_t c = block[p];
        // A zero byte is reported and skipped, and the walk goes on.
        if (c == 0x00) {
            finding(engine::Text(engine::Msg::NullByte));
            ++p;
        } else if (c == 0xFF) {
            // An 0xFF byte is printed as a plain line with no packet tag, unlike the other
            // findings here.
            engine::PrintLine(target, engine::Text(engine::Msg::InvalidByte));
            ++p;
        } else if (c < 0xD0) {
            // Bytes below 0xD0 are one-byte characters or codes.
            ++p;
        } else if (c >= 0xF0) {
            // Fixed-length functions from 0xF0 up. The max with 1 makes the walk always move
            // forward, even when the length table gives 0 for a code.
            p += std::max<uint32_t>(1, engine::FixedFunctionLength(c));
        } else {
            // The header and the id list are read only inside the block,
            // the ids before the size.
            const engine::FunctionLayout fn = engine::ReadFunctionLayout(block.subspan(p));
            // Fewer than 4 bytes held means not even the group, subfunction and size fit, and this
            // is reported as a length mismatch.
            bool passes = fn.Held() < 4;
            if (counts && !passes && fn.hasIds) {
                // Ids are counted as they are read, before the size is judged, so a function that
                // later proves damaged has still added its ids. Id 0 is skipped silently.
                for (uint32_t i = 0; i < fn.idsHeld; ++i) {
                    const uint32_t ref = fn.Id(i);
                    if (ref != 0 && ref >= entries) finding(engine::Text(engine::Msg::PrefixIdOutOfRange));
                    else if (ref != 0) counts->Add(ref, false);
                }
                // With counts, the judgement is redone from the header: the header must be fully
                // held, and every id it announces must be in the block.
                passes = !fn.HeadHeld() || fn.idsHeld < fn.idCount;
            }
            if (passes) {
                finding(engine::Text(engine::Msg::EndLengthMismatch));
                return;
            }
            // A size of 0 would never move `p`, so it ends the walk with its own finding.
            if (fn.size == 0) {
                finding(engine::Text(engine::Msg::InvalidEndLength));
                return;
            }
            // A size below 4 puts the trailer inside the header: damage too.
            if (fn.size > fn.Held() || fn.size < 4) {
                finding(engine::Text(engine::Msg::EndLengthMismatch));
                return;
            }
            // These two faults are reported, but the walk goes on by the header's size, since that
            // size was shown to fit.
            if (fn.trailerSize != fn.size) finding(engine::Text(engine::Msg::EndLengthMismatch));
            if (fn.trailerGroup != c) finding(engine::Text(engine::Msg::EndGroupMismatch));
            p += fn.size;
        }
    }
}

// Used both by the check, with counts and no target, and by the hex detail, with a target and no
// counts. In the first case it only finds and counts; in the second it only lists.
int CountPacketRefs(engine::DocFile* f, uint32_t id, ListTarget* target, UseCounts* counts) {
    const auto& packets = engine::Ctx().doc.packets;
    const size_t entries = packets.size();
    // Entry 0 is the index itself and has no packet data.
    if (id == 0 || id >= entries) return 0;
    const engine::IndexEntry& e = packets[id].entry;
    const uint32_t tag = engine::kTagPacket + id;
    // At most kMaxPacketDump bytes are read, so the layout and the dump cover only those bytes.
    const std::vector<uint8_t> data = engine::ReadPacketData(f, e, engine::kMaxPacketDump);
    const engine::PacketLayout layout = engine::ReadPacketLayout(e, data);
    // Only the ids the bytes hold.
    for (uint16_t child : layout.children) {
        // When counting, the first child at or past the table's end stops the child list with a
        // single finding, so a damaged list does not flood the report.
        if (counts && child >= entries) {
            AddItemDataLine(target, engine::Text(engine::Msg::TooManyChildren), tag);
            break;
        }
        // This branch runs when nothing is counted or the child is inside the table. For example,
        // with 50 entries a child of 60 is reported, and a child of 7 is counted when counts are
        // given.
        if (child > entries) AddItemDataLine(target, engine::Text(engine::Msg::ChildIdTooLarge), tag);
        else if (counts) counts->Add(child, false);
    }
    for (const engine::PacketLayout::Block& b : layout.blocks) {
        // The first block that lies outside the packet or is cut short ends the block checks.
        // Later blocks are not checked, because their offsets can no longer be trusted.
        if (!b.inside || b.held < b.size) {
            AddItemDataLine(target, engine::Text(engine::Msg::BlockBeyondPacket), tag);
            break;
        }
        CheckTextBlockCodes(std::span<const uint8_t>(data).subspan(static_cast<size_t>(b.start), b.size), target,
                            counts, id);
    }
    if (target) {
        // The dump's origin is set to the packet's data offset in the file, in place of offset 0.
        const engine::DumpOriginScope origin(data, e.DataOffset());
        engine::HexDump(static_cast<int64_t>(data.size()), data, target);
    }
    // Every valid id returns 1, whatever was found.
    return 1;
}

void ShowPacketHeaderDetail(engine::DocFile* f, const engine::PacketEntry& pe, uint32_t id, ListTarget* target,
                            int mode) {
    const engine::IndexEntry& e = pe.entry;
    engine::PrintLine(target, engine::Text(engine::Msg::HeaderInformation));
    if (mode == engine::kModeHex) {
        {
            // The entry's position in the file: for example, id 3 lies at the index position plus
            // 3 × kIndexEntrySize.
            const uint32_t at = engine::Ctx().doc.header.IndexPosition() + id * engine::kIndexEntrySize;
            const engine::DumpOriginScope origin(e.bytes, at);
            engine::HexDump(engine::kIndexEntrySize, e.bytes, target);
        }
        // A blank line separates the entry's bytes from the packet part.
        engine::PrintLine(target, " ");
        // Entry 0 describes the index and has no packet to show.
        if (id == 0) return;
        engine::PrintLine(target, engine::Text(engine::Msg::PacketInformation));
        // With no counts, this gives the packet's findings and its hex dump.
        CountPacketRefs(f, id, target, nullptr);
        return;
    }
    // Entry 0 gets the index heading; any other entry is named by its type, with the profile's
    // overlay applied.
    const std::string name = id == 0 ? engine::Text(engine::Msg::IndexInformation) : engine::PacketTypeName(e.Type(), id);
    engine::ShowIndexEntryLines(target, e, id, name);
    if (id == 0) return;
    engine::PrintLine(target, engine::Text(engine::Msg::PacketInformation));
    engine::DescribePacket(f, id, target);
}

// Compares each entry's stored use and hidden counts with the check's counts, and reports each
// packet that fails either test on its own tagged line. Any failure makes the verdict Corrupt.
Verdict CorruptionVerdict(ListTarget* target, const UseCounts& counts) {
    const auto& packets = engine::Ctx().doc.packets;
    bool corrupt = false;
    // Entry 0 is the index and is never judged.
    for (uint32_t id = 1; id < packets.size(); ++id) {
        const engine::IndexEntry& e = packets[id].entry;
        const UseCounts::Count k = counts.At(id);
        // Entries of these two types are never judged on their use counts, but they are still held
        // to the max-one-use rule.
        const bool exempt = e.Type() == 0x3F || e.Type() == 0x4E;
        // The min-use flag is among the counted uses already.
        const bool useWrong = (e.UseCount() != k.uses || e.HiddenCount() != k.hidden) && !exempt;
        // The stored count is tested here, not the computed one. For example, a max-one-use entry
        // storing 2 fails even when the check also counted 2.
        const bool max1Wrong = (e.Flags() & engine::kFlagMaxOneUse) && e.UseCount() > 1;
        if (!useWrong && !max1Wrong) continue;
        const std::string type = engine::PacketTypeName(e.Type(), id);
        // Both lines show the same four numbers, in the order stored uses, counted uses, stored
        // hidden, counted hidden.
        const unsigned shown[] = {e.UseCount(), k.uses, e.HiddenCount(), k.hidden};
        if (useWrong)
            AddItemDataLine(target,
                            Format<engine::Msg::UseMismatchLine>(id, shown[0], shown[1], shown[2], shown[3],
                                                                 type.c_str()),
                            engine::kTagPacket + id);
        if (max1Wrong)
            AddItemDataLine(target,
                            Format<engine::Msg::Max1Line>(id, shown[0], shown[1], shown[2], shown[3], type.c_str()),
                            engine::kTagPacket + id);
        // A packet that fails both tests gets two lines but counts once.
        corrupt = true;
    }
    // The verdict line is printed even when the target also got finding lines.
    engine::PrintLine(target, engine::Text(corrupt ? engine::Msg::VerdictCorrupt : engine::Msg::VerdictSound));
    return corrupt ? Verdict::Corrupt : Verdict::Sound;
}

// Returns NoIndex before any counts are made if the index cannot be read. For any other result,
// the counts live only until this function returns.
Verdict CheckDocument(engine::DocFile* f, ListTarget* report, uint32_t length) {
    engine::EngineContext& c = engine::Ctx();
    // Cleared first, so a cancel from an earlier check does not carry into this one.
    c.check.cancelled = false;
    if (engine::ReadIndex(f, report) != 0) return Verdict::NoIndex;
    const auto& packets = c.doc.packets;
    const OwnCounts made(packets.size());
    UseCounts& counts = c.check.useCounts;
    // The report is the default list, also while a print job runs (then in
    // its printed form): what the scan reads and counts beyond a function's
    // name, and its damage lines, depend on it.
    const engine::CheckReportScope scope(report, false);
    // Reset before counting; it is set again only from the final verdict, so a cancel leaves it
    // false.
    c.check.corruptFound = false;

    // `used` and `deleted` are byte totals; `deletedCount` counts the entries of type 0 that hold
    // data.
    uint64_t used = 0, deleted = 0;
    int deletedCount = 0;
    for (uint32_t id = 0; id < packets.size(); ++id) {
        const engine::IndexEntry& e = packets[id].entry;
        if (id == 0) {
            // The index is charged 14 bytes per entry. For example, 100 entries add 1400 bytes.
            used += uint64_t{14} * packets.size();
            continue;
        }
        // The flag counts as one use of the packet itself, so a flagged packet with no references
        // still matches a stored count of 1.
        if (e.Flags() & engine::kFlagMinOneUse) counts.Add(id, false);
        // Every entry's references are counted, whether or not it has data or is deleted.
        CountPacketRefs(f, id, nullptr, &counts);
        // Entries with no data add no bytes.
        if (e.DataSize() == 0) continue;
        if (e.Type() == 0) {
            deleted += e.DataSize();
            ++deletedCount;
        } else {
            used += e.DataSize();
        }
    }
    const engine::FileHeader& h = c.doc.header;
    // Bytes between the index and the document area that no entry explains. For example, with the
    // document at 5000, the index at 16, 200 deleted bytes and 4700 used, the spare is 84 and
    // gives an extra-bytes line. A negative spare means entries claim more room than exists and
    // gives an overlap line.
    const int64_t spare = int64_t{h.DocOffset()} - int64_t(uint64_t{h.IndexOffset()} + deleted + used);
    if (deleted != 0)
        engine::PrintLine(report, Format<engine::Msg::DeletedSizeHexLine>(static_cast<unsigned long>(deleted), deletedCount));
    if (spare > 0) engine::AddListLine(report, Format<engine::Msg::ExtraBytesLine>(static_cast<unsigned long>(spare)));
    if (spare < 0) engine::AddListLine(report, Format<engine::Msg::OverlapLine>(static_cast<unsigned long>(-spare)));

    // Counts of part of the file would judge the rest as unused.
    const engine::CancelWatch watch;
    // The details' findings; a child beyond the table was counted above.
    engine::ScanPackets(f, nullptr, engine::kAllPackets, true, engine::kModeDecoded, nullptr, kCaptionLoading);
    // The scan says so itself, into the report's list; a printed report
    // has no list for it.
    if (watch.Pressed()) return Canceled(report, !c.sink.printer);
    // The body's uses, counted by the walk as the check's own.
    ScanCodeStream(f, nullptr, 0, engine::kModeDecoded, 0xFFFFFFFF, 0xFFFFFFFF, length, true, nullptr, false);
    // The code-stream walk does not write a cancel line of its own, so one is always added here.
    if (watch.Pressed()) return Canceled(report, false);
    const Verdict verdict = CorruptionVerdict(report, counts);
    // Left in the shared state for callers after the counts are released.
    c.check.corruptFound = verdict == Verdict::Corrupt;
    return verdict;
}

}  // namespace legacy
