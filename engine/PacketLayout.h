#pragma once
// The child list and text-block table at the start of a packet's data, and
// the framing of a variable-length function, read once from the bytes
// really held. The check, the detail and the repair all take a packet and a
// function apart through this; each words its own findings.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Document.h"

namespace engine {

struct PacketLayout {
    struct Block {
        uint64_t start = 0;  // offset in the packet: the first block's, then each after the one before
        uint32_t size = 0;   // as stored
        uint32_t held = 0;   // of it, the bytes held
        bool inside = false; // starts before the end of the bytes held
    };

    bool hasChildList = false;
    uint32_t childCount = 0;         // as declared
    std::vector<uint16_t> children;  // the ids the bytes hold, in order
    bool childListFits = true;       // 2 + 2 × count bytes are held

    bool hasTextBlocks = false;
    uint32_t tableAt = 0;      // the block table follows the child list
    uint32_t blockCount = 0;   // as declared
    uint32_t firstBlock = 0;   // stored offset of the first block's text
    std::vector<uint32_t> sizes;  // the size words the bytes hold
    std::vector<Block> blocks;    // one per size held

    // End of the block table as declared (count, first offset, sizes).
    uint64_t TableEnd() const { return uint64_t{tableAt} + 6 + 4 * uint64_t{blockCount}; }
    bool TableFits(size_t heldBytes) const { return TableEnd() <= heldBytes; }
};

// Reads the layout of `entry`'s packet from the first bytes of its data
// (`held`, as many as were read). Fields past the held bytes read as 0; the
// table is placed after the declared child list, as the flags say.
PacketLayout ReadPacketLayout(const IndexEntry& entry, std::span<const uint8_t> held);

// A variable-length function (0xD0-0xEF): code, subfunction, size word,
// flags; with kFlagPrefixIds a count byte and as many prefix ids; its data;
// a trailer of the size word again and the code.
inline constexpr uint8_t kFlagPrefixIds = 0x80;
inline constexpr uint32_t kFunctionTrailer = 3;

struct FunctionLayout {
    // Where the fields lie from the code, for the repair that rewrites them.
    static constexpr uint32_t kSizeAt = 2;
    static constexpr uint32_t kCountAt = 5;
    static constexpr uint32_t IdAt(uint32_t i) { return 6 + 2 * i; }  // i below 256

    std::span<const uint8_t> bytes;  // as given: the function, maybe more, maybe less
    uint8_t group = 0;
    uint8_t flags = 0;
    uint16_t sizeWord = 0;   // as stored
    uint32_t size = 0;       // the size word as a length; 0 when it reads as 0 or negative
    bool hasIds = false;
    uint32_t idCount = 0;    // as declared; 0 without the flag
    uint32_t idsHeld = 0;    // of them, the ids the bytes hold
    uint32_t dataArea = 5;   // where what follows the flags, or the ids, begins
    // The trailer at the end the size gives; 0 when the bytes do not hold it.
    uint16_t trailerSize = 0;
    uint8_t trailerGroup = 0;

    size_t Held() const { return bytes.size(); }
    // The header and the byte after the flags (the id count) are held.
    bool HeadHeld() const { return bytes.size() >= 6; }
    // Prefix id `i`; 0 for one the bytes do not hold.
    uint16_t Id(uint32_t i) const { return GetU16(bytes, IdAt(i)); }
    // The size passes the header, the bytes hold all of it, and the trailer
    // repeats the size and the code.
    bool Framed() const {
        return size > 6 && size <= bytes.size() && trailerSize == size && trailerGroup == group;
    }
    // The count byte and the ids end before the trailer.
    bool IdsFit() const { return IdAt(idCount) + kFunctionTrailer <= size; }
    // Where the trailer's size word lies in a framed function.
    uint32_t TrailerAt() const { return size - kFunctionTrailer; }
};

// Reads the framing of the function at the start of `held` (as many bytes
// as were read, the function and whatever follows). Fields past the held
// bytes read as 0; the ids are read wherever the bytes hold them, the size
// not consulted.
FunctionLayout ReadFunctionLayout(std::span<const uint8_t> held);

// The function's own bytes of `held`: no more than its size word says.
std::span<const uint8_t> FunctionBytes(std::span<const uint8_t> held);

}  // namespace engine
