// Fixtures that the older inspector's dialect reads differently.
#include <string>
#include <utility>
#include <vector>

#include "tests/golden/Fixtures.h"
#include "tests/support/DocBuilder.h"

namespace {

using testsupport::DocBuilder;
using testsupport::Func;
using testsupport::Packet;
using testsupport::ParentPacket;
using testsupport::WithData;

// Text runs and single bytes that the two grammars tell apart.
DocBuilder Grammar() {
    DocBuilder b;
    b.body.Text("Hello").Code(0x81).Text("World").Code(0x20);
    b.body.Text(std::string(100, 'a')).Code(0x20);
    b.body.Text(std::string(71, 'b')).Code(0x98);
    b.body.Text("ab").Code(0x00).Text("c").Code(0xFF).Text("d");
    b.body.Var(Func(0xD1, 0x1C, {}, {1, 0}));
    return b;
}

// A variable-length function whose size is below 4, then text.
DocBuilder SmallSize() {
    DocBuilder b;
    b.body.Text("x").Raw({0xD4, 0x02, 0x02, 0x00, 0x02, 0x00, 0xD4}).Text("y");
    return b;
}

// A size word of 0xFA01: 64,001 unsigned, negative as the signed size.
DocBuilder SignedSize() {
    DocBuilder b;
    b.body.Text("x").Raw({0xD4, 0x02, 0x01, 0xFA, 0x02, 0x00, 0xD4}).Text("y");
    return b;
}

// A fixed-length function cut by the end of the data.
DocBuilder FixedCut() {
    DocBuilder b;
    b.body.Text("x").Raw({0xF0, 0x01});
    return b;
}

// Packet types whose names differ, an available entry, and a packet too
// large for the older packet buffer.
DocBuilder Names() {
    DocBuilder b;
    for (uint8_t type : {0x37, 0x3F, 0x44, 0x5E}) b.Add(WithData(type, {1, 2, 3, 4}));
    b.AddAvailable();
    b.Add(WithData(0x01, std::vector<uint8_t>(64001, 0x41)));
    b.body.Text("z");
    return b;
}

// The only damage is a NULL byte in a text block: listed, and still sound.
DocBuilder CheckNull() {
    DocBuilder b;
    Packet text;
    text.type = 0x08;
    text.blocks = {testsupport::Body().Text("ab").Code(0x00).Text("c")};
    b.Add(text);
    b.body.Text("z");
    return b;
}

// A use count that the body does not bear out, and a packet used at most
// once that says it is used twice.
DocBuilder CheckCounts() {
    DocBuilder b;
    const uint16_t a = b.Add(WithData(0x20, {'A'}));
    Packet once = WithData(0x08, {'B'});
    once.flags = 0x04;
    const uint16_t o = b.Add(once);
    b.body.Text("x").Var(Func(0xD4, 0x1A, {a})).Var(Func(0xD4, 0x1A, {o})).Var(Func(0xD4, 0x1A, {o}));
    b.At(a).useCount = 300;
    return b;
}

// Child ids: one valid, one past the table while counting.
DocBuilder CheckChildren() {
    DocBuilder b;
    const uint16_t a = b.Add(WithData(0x20, {'C'}));
    b.Add(ParentPacket(0x30, {a, 9, a}));
    b.At(a).useCount = 1;
    b.body.Text("y");
    return b;
}

// The body begins with the start of an undo area.
DocBuilder UndoFirst() {
    DocBuilder b;
    b.body.UndoStart(1).Text("undone").UndoEnd(1);
    return b;
}

// A packet, an available entry and a deleted packet (type 0 with data).
DocBuilder Deleted() {
    DocBuilder b;
    b.Add(WithData(0x20, {'A'}));
    b.AddAvailable();
    b.Add(WithData(0x00, {1, 2, 3, 4}));
    b.body.Text("z");
    return b;
}

// A packet whose child list names an id past the table and whose text
// blocks hold a 0xFF and a NULL byte.
DocBuilder DetailFindings() {
    DocBuilder b;
    const uint16_t a = b.Add(WithData(0x20, {'A'}));
    Packet text;
    text.type = 0x08;
    text.children = {a, 9};
    text.blocks = {testsupport::Body().Raw({0x48, 0xFF}), testsupport::Body().Raw({0x48, 0x00})};
    b.Add(text);
    b.body.Text("z");
    return b;
}

// A packet counted once through its min-use flag and used once inside an
// undo area, whose stored hidden count says 0.
DocBuilder CheckHidden() {
    DocBuilder b;
    Packet font = WithData(0x25, {'F'});
    font.flags = 0x08;
    font.useCount = 1;
    font.hiddenCount = 0;
    const uint16_t f = b.Add(font);
    b.body.Text("x").UndoStart().Var(Func(0xD4, 0x1A, {f})).UndoEnd().Text("y");
    return b;
}

// Text with a 0x80 inside, then a single-byte code.
DocBuilder TextSpecial() {
    DocBuilder b;
    b.body.Text("A").Code(0x80).Text("B").Code(0x0A);
    return b;
}

// A body long enough for the listing's progress dialog.
DocBuilder LongBody() {
    DocBuilder b;
    b.body.Text(std::string(20000, 'a'));
    return b;
}

bool WriteLegacyFixtures(const std::string& dir) {
    if (!golden::WriteFixture(dir, "dialect-check-null.qwd", CheckNull().Build()) ||
        !golden::WriteFixture(dir, "dialect-check-counts.qwd", CheckCounts().Build()) ||
        !golden::WriteFixture(dir, "dialect-check-children.qwd", CheckChildren().Build()) ||
        !golden::WriteFixture(dir, "dialect-check-hidden.qwd", CheckHidden().Build()))
        return false;
    if (!golden::WriteFixture(dir, "dialect-deleted.qwd", Deleted().Build()) ||
        !golden::WriteFixture(dir, "dialect-detail-findings.qwd", DetailFindings().Build()) ||
        !golden::WriteFixture(dir, "dialect-text-special.qwd", TextSpecial().Build()) ||
        !golden::WriteFixture(dir, "dialect-long-body.qwd", LongBody().Build()))
        return false;
    return golden::WriteFixture(dir, "dialect-grammar.qwd", Grammar().Build()) &&
           golden::WriteFixture(dir, "dialect-small-size.qwd", SmallSize().Build()) &&
           golden::WriteFixture(dir, "dialect-signed-size.qwd", SignedSize().Build()) &&
           golden::WriteFixture(dir, "dialect-fixed-cut.qwd", FixedCut().Build()) &&
           golden::WriteFixture(dir, "dialect-names.qwd", Names().Build()) &&
           golden::WriteFixture(dir, "dialect-undo-first.qwd", UndoFirst().Build());
}

}  // namespace

GOLDEN_FIXTURES(WriteLegacyFixtures);
