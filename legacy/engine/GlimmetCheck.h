#pragma once
// The older inspector's check: one count of uses and hidden uses per
// packet, kept in the check's state for one check and released with it.

#include <cstdint>
#include <span>

#include "engine/Check.h"
#include "engine/CheckState.h"
#include "engine/Targets.h"

namespace engine {
struct DocFile;
}

namespace legacy {

using engine::UseCounts;

// The shared engine's counting in the older dialect: while the older check
// runs, a use goes to the check's own counts (`CheckState::useCounts`);
// nothing is booked, and nothing else counts.
const engine::ReferenceCounter& GlimmetReferenceCounter();

// What the older check found.
enum class Verdict : uint8_t {
    Sound,     // "Document is OK"
    Corrupt,   // "Document CORRUPT"
    NoIndex,   // the index could not be read: no verdict
    Canceled,  // "User CANCELED loading!": no verdict
};

// The header as the older inspector lists it.
void ListFileHeader(engine::DocFile* f, engine::ListTarget* target);

// Packet `id`'s child list and text blocks, read only within the bytes
// read: findings, uses to `counts` when given, and with a target a hex
// dump of the data. 1; 0 for an id outside the table.
int CountPacketRefs(engine::DocFile* f, uint32_t id, engine::ListTarget* target, UseCounts* counts);

// The older detail of packet `id`: "Header Information" in both modes; in
// hex the entry's bytes and the packet's findings and bytes, decoded the
// entry's fields and the older describer. Types 0 and others alike.
void ShowPacketHeaderDetail(engine::DocFile* f, const engine::PacketEntry& pe, uint32_t id,
                            engine::ListTarget* target, int mode);

// One text block of packet `id`; nothing outside `block` is read.
void CheckTextBlockCodes(std::span<const uint8_t> block, engine::ListTarget* target, UseCounts* counts,
                         uint32_t id);

// The count findings and the verdict line, and that verdict.
Verdict CorruptionVerdict(engine::ListTarget* target, const UseCounts& counts);

// The older one-count check over `length` bytes of the body (kWalkToEnd:
// all of it), and its verdict. Cancel in either of its scans ends it with
// no count line and no verdict.
Verdict CheckDocument(engine::DocFile* f, engine::ListTarget* report, uint32_t length);

}  // namespace legacy
