#pragma once
// What the document check builds and the walker, the describers and the
// repair share: totals, the reference table, the range list and the undo
// state. Held in the EngineContext; cleared at the start of every check.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace engine {

class CProgressDialog;

// Blocks for the check's large tables: megabytes on a dense document,
// faulted in 4 KB at a time they cost more than filling them. Blocks from
// kLargeTableBytes on are laid on huge-page boundaries and asked to be
// backed by huge pages (a hint; where there are none they are plain pages).
inline constexpr size_t kLargeTableBytes = size_t{1} << 20;
void* AllocateLargeTable(size_t bytes);  // throws std::bad_alloc
void FreeLargeTable(void* block, size_t bytes);

template <class T>
struct LargeTableAllocator {
    using value_type = T;
    LargeTableAllocator() = default;
    template <class U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        if (n * sizeof(T) < kLargeTableBytes) return std::allocator<T>().allocate(n);
        return static_cast<T*>(AllocateLargeTable(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) < kLargeTableBytes)
            std::allocator<T>().deallocate(p, n);
        else
            FreeLargeTable(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using LargeTable = std::vector<T, LargeTableAllocator<T>>;

// PacketRef kinds.
enum : uint8_t {
    kRefBody = 0,       // a function in the document body
    kRefChildList = 1,  // a packet's child list
    kRefTextBlock = 3,  // a prefix-id list of a function in a packet's text block
};

struct PacketRef {
    uint8_t kind = 0;
    uint8_t subKind = 0;       // position in the id list (kind 3), else 255
    uint16_t referenced = 0;
    uint16_t referencing = 0;  // 0xFFFF for the body
    uint32_t offset = 0;       // function (kind 0), text block (kind 3), else 0xFFFFFFFF
};

// InvalidRange owners in the body; inside a text block the owner is the
// packet id and `block` the block number.
enum : uint16_t {
    kRangeDamage = 0,
    kRangeByteFix = 1,
    kRangeUndo = 0xFFFF,
};

struct InvalidRange {
    uint32_t start = 0;
    uint32_t end = 0;  // exclusive
    uint16_t owner = 0;
    uint16_t block = 0;
    uint16_t value = 0;  // replacement byte of an owner-1 range
};

struct CheckTotals {
    uint32_t extraBytes = 0;
    uint32_t overlapBytes = 0;
    uint32_t usedBytes = 0;
    uint32_t deletedBytes = 0;
    uint16_t deletedCount = 0;
    uint16_t usedCount = 0;
    uint16_t emptyCount = 0;
    uint32_t unusedStyleBytes = 0;
    uint32_t undoBytes = 0;
};

// The cross reference's bookings of the body, made while the counting walk
// goes through it, in the slots the stored counts give. When the walk found
// no damage and no packet had more uses than its stored counts say, they are
// the bookings the cross reference's own walk would make, moved to the slots
// the counted uses give, and the body is walked once.
struct BookingAhead {
    bool on = false;           // while the counting walk goes on
    bool overflow = false;     // a packet had more uses than its stored counts say
    bool walkedToEnd = false;  // the counting walk read the body to its end
    // Per packet: its first slot, the slot of its first and of its next use
    // in the body (the packets' own uses come first), one past its last slot.
    std::vector<uint32_t> first;
    std::vector<uint32_t> start;
    std::vector<uint32_t> next;
    std::vector<uint32_t> end;
    uint32_t bookings = 0;       // the body's references
    uint32_t functions = 0;      // the functions the booking walk numbers
    // The booking walk's undo area and what its ranges add to the undo bytes.
    uint32_t undoStart = 0;
    uint32_t undoBytes = 0;
};

// Uses and hidden uses of each packet counted apart from the entries, as
// the older inspector's one-count check keeps them. One record per index
// entry; packet id n is record n - 1.
class UseCounts {
public:
    struct Count {
        uint16_t uses = 0;
        uint16_t hidden = 0;
    };
    UseCounts() = default;
    explicit UseCounts(size_t entries) : counts_(entries) {}

    size_t Size() const { return counts_.size(); }
    // The counts of packet `id` (1 .. Size()).
    Count At(uint32_t id) const { return id >= 1 && id <= counts_.size() ? counts_[id - 1] : Count{}; }
    // One use; ids outside the table are not counted, and a count stops at 0xFFFF.
    void Add(uint32_t id, bool hidden) {
        if (id == 0 || id > counts_.size()) return;
        uint16_t& n = hidden ? counts_[id - 1].hidden : counts_[id - 1].uses;
        if (n != UINT16_MAX) ++n;
    }

private:
    std::vector<Count> counts_;
};

struct CheckState {
    CheckTotals totals;
    int32_t countMismatches = 0;
    int32_t otherFindings = 0;  // child-list, text-block and body damage
    bool corruptFound = false;
    // A check that ran to its verdict; a cancelled or failed one leaves this
    // false and nothing may rely on its tables.
    bool complete = false;
    // The last check was cancelled by the user: it gave no verdict.
    bool cancelled = false;

    LargeTable<PacketRef> refs;        // sized by the counted uses
    LargeTable<InvalidRange> ranges;   // in booking order
    CProgressDialog* progress = nullptr;  // the check's own dialog while it is up
    uint32_t progressPending = 0;         // bookings not yet stepped on it
    uint32_t progressBatch = 1;           // bookings per step of it

    // Undo areas of the body.
    uint16_t undoLevel = 0;
    uint32_t undoStart = 0;  // 0: none open

    // What the repair's probe found of one function.
    uint32_t probeIdCount = 0;
    uint32_t probeSize = 0;

    // Bytes a pass over the packets may still read of packets beyond their
    // first 63984: a sound document never needs more than its length, a
    // damaged one with overlapping giant packets gets no more.
    uint64_t packetReadBudget = 0;

    // Numbers the lines of a usage list.
    int32_t usageNumber = 0;

    // Undo markers a walk met (valid gates): the counting walk's number
    // sizes the range list before the booking fills it.
    uint32_t undoMarkers = 0;

    BookingAhead ahead;

    // The counts of a check that keeps them apart from the entries: made
    // for that check and released with it, so nothing else counts into them.
    UseCounts useCounts;
};

// Books one reference (the cross-reference pass). Nothing for id 0, an id
// not below the entry count, or a packet without reference slots.
void BookReference(int32_t referencing, uint8_t kind, uint8_t subKind, uint32_t referenced,
                   uint32_t offset);

// Books a use of `referenced` by a function of the body at `offset` ahead,
// while the counting walk counts it.
inline void BookAhead(CheckState& st, uint32_t referenced, uint32_t offset) {
    BookingAhead& a = st.ahead;
    if (referenced == 0 || referenced >= a.next.size()) return;
    uint32_t& slot = a.next[referenced];
    if (slot >= a.end[referenced]) {
        // The counts are not true: nothing more is booked ahead.
        a.overflow = true;
        a.on = false;
        return;
    }
    st.refs[slot++] = PacketRef{kRefBody, 0xFF, static_cast<uint16_t>(referenced), 0xFFFF, offset};
    ++a.bookings;
}
// An undo area's range as the booking walk closes it, booked ahead.
void CloseInvalidRangeAhead(CheckState& st, uint32_t end);

// The booking steps the check's dialog about this many times in all.
inline constexpr uint32_t kBookingSteps = 1024;
// Steps the dialog over the bookings not stepped yet.
void StepBookingProgress();

// Appends {start, start + length, owner, block} to the range list.
void AppendInvalidRange(uint16_t owner, uint16_t block, uint32_t start, uint32_t length);

}  // namespace engine
