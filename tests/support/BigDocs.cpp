/*
 * Lays out one sparse test document whose 0x0A code falls exactly on `edge`, and records each
 * landmark's offset as the bytes are appended.
 */
#include "tests/support/BigDocs.h"

namespace testsupport {

BigDoc PastTheField(uint32_t edge, bool gap) {
    BigDoc d;
    DocBuilder b;
    const uint16_t id = b.Add(FontPacket("Arial"));
    d.edge = edge;
    // The 16-byte text run then ends on the edge: for edge 0x08000000, bodyAt is 0x07FFFFF0 and
    // the code lies at 0x08000000.
    d.bodyAt = edge - 16;
    // Zero fillers lie inside a text run: a code ends each run before them.
    b.body.Text("0123456789abcdef").Code(0x0A).Var(Func(0xD4, 0x06, {id})).Text("headwords").Code(0x0A);
    const uint32_t headEnd = d.bodyAt + static_cast<uint32_t>(b.body.Bytes().size());
    d.tailAt = gap ? edge + 0x02001AB0 : headEnd;

    Body tail;
    d.findAt = d.tailAt;
    tail.Text("findme").Code(0x0A);
    // "findme" and its 0x0A take seven bytes, so functionAt is tailAt + 7.
    d.functionAt = d.tailAt + static_cast<uint32_t>(tail.Bytes().size());
    tail.Var(Func(0xD4, 0x1A, {}, std::vector<uint8_t>(21, 0x44))).Fixed({0xF2, 0x0C, 0xF2});
    d.endAt = d.tailAt + static_cast<uint32_t>(tail.Bytes().size());
    tail.Text("End").Code(0x0A);
    // Damage hides what follows it: last.
    d.damageAt = d.tailAt + static_cast<uint32_t>(tail.Bytes().size());
    tail.Raw({0xFF});

    if (gap) {
        d.pieces = SpreadDoc(b, d.bodyAt, {Piece{d.tailAt, tail.Bytes()}});
    } else {
        b.body.Raw(tail.Bytes());
        d.pieces = SpreadDoc(b, d.bodyAt);
    }
    d.size = d.tailAt + tail.Bytes().size();
    return d;
}

}  // namespace testsupport
