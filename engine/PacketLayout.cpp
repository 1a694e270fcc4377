/*
 * Parses two framings from whatever prefix of bytes was read: a packet's leading child list and
 * text-block table, and a variable-length function's header, prefix ids and trailer. Declared
 * counts are kept beside vectors clamped to the held bytes, so callers can compare what is claimed
 * with what is there. The block table is placed after the declared child list even when that list
 * is not fully held.
 */
#include "engine/PacketLayout.h"

#include <algorithm>

namespace engine {

PacketLayout ReadPacketLayout(const IndexEntry& entry, std::span<const uint8_t> held) {
    PacketLayout l;
    const size_t n = held.size();
    l.hasChildList = (entry.Flags() & kFlagChildList) != 0;
    if (l.hasChildList) {
        l.childCount = GetU16(held, 0);
        // After the 2-byte count, (n - 2) / 2 ids fit; e.g. n = 7 with count 5 reads min(5, 2) = 2
        // ids.
        const size_t ids = n < 2 ? 0 : std::min<size_t>(l.childCount, (n - 2) / 2);
        l.children.reserve(ids);
        for (size_t i = 0; i < ids; ++i) l.children.push_back(GetU16(held, 2 + 2 * i));
        // Widened to 64 bits; e.g. count 3 needs 8 bytes.
        l.childListFits = 2 + 2 * uint64_t{l.childCount} <= n;
        l.tableAt = 2 + 2 * l.childCount;
    }
    l.hasTextBlocks = (entry.Flags() & kFlagTextBlocks) != 0;
    if (!l.hasTextBlocks) return l;
    l.blockCount = GetU16(held, l.tableAt);
    l.firstBlock = GetU32(held, l.tableAt + 2);
    const uint64_t sizesAt = uint64_t{l.tableAt} + 6;
    // Sizes start after the 6-byte count and first offset; e.g. tableAt 8, n 30: sizesAt 14, at
    // most (30 - 14) / 4 = 4 sizes.
    const size_t sizes = sizesAt >= n ? 0 : std::min<size_t>(l.blockCount, (n - sizesAt) / 4);
    l.sizes.reserve(sizes);
    l.blocks.reserve(sizes);
    uint64_t start = l.firstBlock;
    for (size_t b = 0; b < sizes; ++b) {
        const uint32_t size = GetU32(held, static_cast<size_t>(sizesAt + 4 * b));
        l.sizes.push_back(size);
        PacketLayout::Block block;
        block.start = start;
        block.size = size;
        block.inside = start < n;
        // Clipped to the held end; e.g. start 20, size 16, n 30 gives held 10, and a block
        // starting at or past n holds 0.
        block.held = block.inside ? static_cast<uint32_t>(std::min<uint64_t>(size, n - start)) : 0;
        l.blocks.push_back(block);
        start += size;
    }
    return l;
}

FunctionLayout ReadFunctionLayout(std::span<const uint8_t> held) {
    FunctionLayout l;
    const size_t n = held.size();
    l.bytes = held;
    l.group = GetU8(held, 0);
    l.flags = GetU8(held, 4);
    l.sizeWord = GetU16(held, FunctionLayout::kSizeAt);
    // A size word that reads as negative is no length.
    l.size = l.sizeWord < 0x8000 ? l.sizeWord : 0;
    l.hasIds = (l.flags & kFlagPrefixIds) != 0;
    if (l.hasIds) {
        l.idCount = GetU8(held, FunctionLayout::kCountAt);
        // Ids begin at byte 6, so the same clamp applies as for child ids.
        l.idsHeld = n < 6 ? 0 : static_cast<uint32_t>(std::min<size_t>(l.idCount, (n - 6) / 2));
        l.dataArea = FunctionLayout::IdAt(l.idCount);
    }
    // The trailer is only read when the size covers its 3 bytes and lies within the held bytes:
    // the size word at size - 3, then the code at size - 1.
    if (l.size >= kFunctionTrailer && l.size <= n) {
        l.trailerSize = GetU16(held, l.size - kFunctionTrailer);
        l.trailerGroup = held[l.size - 1];
    }
    return l;
}

std::span<const uint8_t> FunctionBytes(std::span<const uint8_t> held) {
    // Uses the raw size word, not the sign-filtered size, clamped to the held length.
    return held.first(std::min<size_t>(GetU16(held, FunctionLayout::kSizeAt), held.size()));
}

}  // namespace engine
