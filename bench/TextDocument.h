// A sound document heavy in text, as a letter or a report is: 3000 packets
// of 18 types, 15% with child lists of 1-4 ids (some slots empty), 20% with
// 1-3 text blocks of short runs, single-byte codes and 0xD4 functions naming
// 1-2 packets. The body: runs of 1-6 common words joined by soft spaces
// (0x80), single-byte codes (0x0A, 0xCC, 0x87, 0xC7) between runs,
// attribute on/off pairs around words, a function naming 1-2 packets about
// every 80 bytes (a few name none), an undo area with hidden uses of 1-3
// packets about every 600 bytes, now and then a pair of valid-text markers
// and a 0x00 byte. The stored counts match: "No Corruption Found".
// bench_check, bench_sheet and bench_pages measure it.

#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tests/support/DocBuilder.h"

namespace bench {

// The same numbers on every run, so that every size is the same mix.
class Numbers {
public:
    uint32_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

inline constexpr const char* kWords[] = {
    "the", "of", "and", "to", "in", "is", "that", "for", "it", "as", "was", "with", "be", "by", "on",
    "not", "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an", "had", "they",
    "you", "were", "their", "one", "all", "we", "can", "her", "has", "there", "been", "if", "more",
    "when", "will", "would", "who", "so", "no", "report", "letter", "meeting", "Thursday", "budget",
};
inline constexpr uint16_t kTextPackets = 3000;

// 1-6 words joined by soft spaces.
inline void Words(testsupport::Body& body, Numbers& n) {
    const uint32_t count = 1 + n.Below(6);
    for (uint32_t w = 0; w < count; ++w) {
        if (w) body.Code(0x80);
        body.Text(kWords[n.Below(std::size(kWords))]);
    }
}

inline uint16_t AnyPacket(Numbers& n) { return static_cast<uint16_t>(1 + n.Below(kTextPackets)); }

inline testsupport::VarFunc NamingFunc(Numbers& n, uint32_t names) {
    std::vector<uint16_t> ids;
    for (uint32_t i = 0; i < names; ++i) ids.push_back(AnyPacket(n));
    return testsupport::Func(0xD4, static_cast<uint8_t>(n.Below(0x20)), ids, {0x01, 0x02});
}

inline void MakeTextPackets(testsupport::DocBuilder& b, Numbers& n) {
    static constexpr uint8_t kTypes[18] = {0x01, 0x02, 0x05, 0x08, 0x0C, 0x10, 0x11, 0x14, 0x20,
                                           0x21, 0x22, 0x25, 0x28, 0x30, 0x31, 0x41, 0x42, 0x44};
    static constexpr uint8_t kCodes[4] = {0x0A, 0xCC, 0x87, 0xC7};
    for (uint16_t id = 1; id <= kTextPackets; ++id) {
        testsupport::Packet p;
        p.type = kTypes[id % 18];
        const uint32_t kind = n.Below(100);
        if (kind < 15) {
            const uint32_t count = 1 + n.Below(4);
            for (uint32_t s = 0; s < count; ++s) p.children.push_back(n.Below(5) == 0 ? 0 : AnyPacket(n));
            p.childList = true;
        } else if (kind < 35) {
            const uint32_t blocks = 1 + n.Below(3);
            for (uint32_t k = 0; k < blocks; ++k) {
                testsupport::Body block;
                const uint32_t runs = 1 + n.Below(4);
                for (uint32_t r = 0; r < runs; ++r) {
                    Words(block, n);
                    block.Code(kCodes[n.Below(4)]);
                    if (n.Below(2) == 0) block.Var(NamingFunc(n, 1 + n.Below(2)));
                }
                p.blocks.push_back(block);
            }
        }
        p.payload = {'P', static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
        b.Add(p);
    }
}

// About 600 bytes: runs, codes, attributes and functions, then an undo area.
inline void TextRound(testsupport::Body& body, Numbers& n, uint32_t round) {
    static constexpr uint8_t kCodes[4] = {0x0A, 0xCC, 0x87, 0xC7};
    const size_t start = body.Bytes().size();
    size_t lastFunction = start;
    while (body.Bytes().size() - start < 620) {
        if (n.Below(4) == 0) {
            const auto attribute = static_cast<uint8_t>(n.Below(16));
            body.Fixed({0xF2, attribute, 0xF2});
            Words(body, n);
            body.Fixed({0xF3, attribute, 0xF3});
        } else {
            Words(body, n);
        }
        body.Code(kCodes[n.Below(4)]);
        if (body.Bytes().size() - lastFunction >= 72) {
            const uint32_t pick = n.Below(16);
            body.Var(NamingFunc(n, pick < 3 ? 0 : pick < 13 ? 1 : 2));
            lastFunction = body.Bytes().size();
        }
    }
    body.UndoStart();
    Words(body, n);
    body.Var(NamingFunc(n, 1 + n.Below(3)));
    body.UndoEnd();
    if (round % 32 == 4) {
        body.Raw({0xF1, 0x02, 0x01, 0x00, 0xF1});
        Words(body, n);
        body.Raw({0xF1, 0x03, 0x01, 0x00, 0xF1});
    }
    if (round % 7 == 3) body.Code(0x00);
}

// Packets and a body of about `bytes` bytes.
inline void MakeTextDocument(testsupport::DocBuilder& b, size_t bytes) {
    Numbers n;
    MakeTextPackets(b, n);
    for (uint32_t round = 0; b.body.Bytes().size() < bytes; ++round) TextRound(b.body, n, round);
}

}  // namespace bench
