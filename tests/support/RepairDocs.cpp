/*
 * Builds the generated documents the repair tests use. Each builder adds packets through
 * `DocBuilder::Add`, keeps the ids it returns, and then writes a body of text, raw bytes and
 * functions that name those ids, so the order of the `Add` calls decides every id.
 * `MakeRepairDocument` first fills its packet tables, then repeats one body step until the body
 * reaches the requested size, spreading a fixed number of broken functions evenly between the
 * steps.
 */
#include "tests/support/RepairDocs.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace testsupport {

// The box's text block names the font, and the body names the font with the undo packet and then
// the box, so each id must exist before the body is written.
DocBuilder SmallDamagedDocument() {
    DocBuilder b;
    const uint16_t fontId = b.Add(FontPacket("Courier"));
    b.Add(WithData(0x31, {'u', 'n', 'u', 's', 'e', 'd'}));
    const uint16_t undoId = b.Add(WithData(0x77, {'u', 'n', 'd', 'o'}));
    Packet box;
    box.type = 0x0C;
    Body block;
    block.Text("Note").Raw({0xFF}).Var(Func(0xD4, 0x09, {fontId})).Text("ok");
    box.blocks = {block};
    const uint16_t boxId = b.Add(box);
    b.body.Raw({0xFF, 0x41}).Var(Func(0xD4, 0x06, {fontId, undoId})).Text("Hello").Var(Func(0xDF, 0x00, {boxId}));
    return b;
}

namespace {
// `count` letters without a blank: runs the walker cuts for length only.
std::string Letters(size_t count) {
    std::string s(count, 'a');
    // Cycles a–z, then A–Z, every 52 bytes: i=25 gives 'z', i=26 gives 'A', and i=52 gives 'a'
    // again.
    for (size_t i = 0; i < count; ++i) s[i] = static_cast<char>((i % 52 < 26 ? 'a' : 'A') + i % 26);
    return s;
}
}  // namespace

DocBuilder EveryDialogDocument() {
    DocBuilder b;
    const uint16_t font = b.Add(FontPacket("Courier"));
    b.Add(ParentPacket(0x31, {font}));
    Packet used = WithData(0x30, {'u', 's', 'e', 'd'});
    // The stored count is set to 3 by hand, while the body below names this packet only once.
    used.useCount = 3;
    const uint16_t usedId = b.Add(used);
    // Pads with `AddAvailable` until there are 200 entries, counting the four packets already
    // added.
    const uint16_t undo = b.Add(WithData(0x77, {'u', 'n', 'd', 'o'}));
    while (b.EntryCount() < 200) b.AddAvailable();
    b.body.Raw({0xFF, 0x41}).Var(Func(0xD4, 0x06, {usedId, undo, font})).Text("Hello").Text(Letters(24000));
    return b;
}

DocBuilder UsedAtTheEndDocument() {
    DocBuilder b;
    b.Add(WithData(0x30, {'s', 't', 'y', 'l', 'e'}));
    const uint16_t font = b.Add(WithData(0x25, {'f', 'o', 'n', 't'}));
    // Both uses of the font come only after 200000 letters, the second 1000 letters after the
    // first.
    b.body.Text(Letters(200000)).Var(Func(0xD4, 0x1A, {font})).Text(Letters(1000)).Var(Func(0xD4, 0x1A, {font}));
    return b;
}

DocBuilder MakeRepairDocument(size_t megabytes, bool dense, int damaged) {
    constexpr int kFonts = 1000, kStyles = 500, kUndo = 500, kBoxes = 1000;
    // An odd count gives the body the extra stretch: 7 gives 3 in blocks and 4 in the body.
    const int blockDamage = damaged / 2, bodyDamage = damaged - blockDamage;
    DocBuilder b;
    for (int i = 0; i < kFonts; ++i) {
        Packet p;
        p.type = 0x20;
        p.payload = {'F', static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
        b.Add(p);
    }
    for (int i = 0; i < kStyles; ++i) {
        Packet p;
        p.type = 0x30;
        // The ids run in the order of the loops: fonts 1–1000, styles 1001–1500, undo 1501–2000
        // (`firstUndo`), boxes from 2001 (`firstBox`).
        p.children = {static_cast<uint16_t>(1 + i % kFonts)};
        b.Add(p);
    }
    const uint16_t firstUndo = static_cast<uint16_t>(kFonts + kStyles + 1);
    for (int i = 0; i < kUndo; ++i) {
        Packet p;
        p.type = 0x77;
        p.payload = {'U', static_cast<uint8_t>(i)};
        b.Add(p);
    }
    const uint16_t firstBox = static_cast<uint16_t>(firstUndo + kUndo);
    for (int i = 0; i < kBoxes; ++i) {
        Packet p;
        p.type = 0x0C;
        Body block;
        block.Text("Boxed text").Var(Func(0xD4, 0x09, {static_cast<uint16_t>(1 + i % kFonts)}));
        if (i < blockDamage) block.Code(0xFF).Text("damaged");
        block.Text(" of a sub-document");
        p.blocks = {block, Body().Text("second block")};
        b.Add(p);
    }
    static const char kLong[] =
        "The quick brown fox jumps over the lazy dog and keeps on running through the fields of the "
        "morning while the farmer sleeps and the sun climbs slowly over the hills beyond the river. ";
    VarFunc broken = Func(0xD3, 0x01, {}, {0x10, 0x00});
    broken.trailerSize = 0x0999;
    // Step n picks its font and style cyclically from n and adds extras by residue: an undo
    // function when n%16==3, a box when n%16==5, and an undo area when n%512==0.
    auto step = [&](Body& body, uint32_t n) {
        const auto font = static_cast<uint16_t>(1 + n % kFonts);
        const auto style = static_cast<uint16_t>(kFonts + 1 + n % kStyles);
        if (dense) {
            body.Text("Some words").Code(0x0A).Fixed({0xF2, 0x01, 0xF2}).Text("and more");
            body.Var(Func(0xD4, 0x1A, {font}, {0x01, 0x02})).Text("text").Code(0x8C);
            if (n % 8 == 0) body.Var(Func(0xDD, 0x00, {style, font}));
        } else {
            body.Text(kLong).Text(kLong).Var(Func(0xD4, 0x1A, {font}, {0x01, 0x02}));
        }
        if (n % 16 == 3) body.Var(Func(0xD4, 0x06, {font, static_cast<uint16_t>(firstUndo + n % kUndo)}));
        if (n % 512 == 0) body.UndoStart().Text("deleted words").Var(Func(0xD4, 0x1A, {font})).UndoEnd();
        if (n % 16 == 5) body.Var(Func(0xDF, 0x00, {static_cast<uint16_t>(firstBox + (n / 16) % kBoxes)}));
    };
    Body one;
    step(one, 1);
    const size_t target = megabytes << 20;
    // Step 1 has none of the extras, so it gives the size of a plain step; both `max` calls keep
    // the division and the step count at least 1.
    const size_t steps = std::max<size_t>(1, target / std::max<size_t>(1, one.Bytes().size()));
    // With 10000 steps and 500 body stretches, `every` is 20 and a broken function follows steps
    // 10, 30, 50 and so on.
    const size_t every = std::max<size_t>(1, steps / static_cast<size_t>(std::max(1, bodyDamage)));
    int left = bodyDamage;
    // The size is checked only before each step, so the body can end up to one step past `target`.
    for (uint32_t n = 0; b.body.Bytes().size() < target; ++n) {
        step(b.body, n);
        if (left > 0 && n % every == every / 2) {
            b.body.Var(broken).Text("after the damage");
            --left;
        }
    }
    return b;
}

}  // namespace testsupport
