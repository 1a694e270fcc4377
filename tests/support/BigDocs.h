#pragma once
// Documents whose codes lie past what an item-data tag's offset bits hold
// (27 bits in Salvino, 28 in Glimmet), as sparse files: the packets at the
// start, the body from just short of the field's edge, a code exactly on
// the edge and the last codes far past it. Hundreds of megabytes long, a
// few kilobytes on disk.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/DocBuilder.h"

namespace testsupport {

struct BigDoc {
    std::vector<Piece> pieces;
    uint32_t bodyAt = 0;      // the document area: 16 bytes of text before the edge
    uint32_t edge = 0;        // the first offset the field cannot hold: a code 0x0A lies there
    uint32_t tailAt = 0;      // the last stretch of codes
    uint32_t findAt = 0;      // the text run "findme", the tail's first item
    uint32_t functionAt = 0;  // D4 1A with 21 bytes of data, dumped in two rows
    uint32_t endAt = 0;       // the last text run, "End"
    uint32_t damageAt = 0;    // a byte 0xFF, the last of the file
    uint64_t size = 0;

    bool Write(const std::string& path) const { return WriteSparseFile(path, pieces); }
};

// `edge`: 0x08000000 for Salvino's field, 0x10000000 for Glimmet's. `gap`:
// the tail lies 0x02001AB0 bytes past the edge, behind a stretch of zero
// fillers; else right after the head (Glimmet lists every zero byte).
BigDoc PastTheField(uint32_t edge, bool gap);

}  // namespace testsupport
