/*
 * Serves the graphic's bytes through a read-ahead window kept on the DocFile: readAheadOffset is
 * the window's stream offset relative to the base, readAheadCursor the next byte in it,
 * readAheadCount the bytes it holds, and readAheadBase the base it was filled from. The typed
 * readers take bytes straight from the window when enough remain, else fall back to
 * QwgReaderNextByte, which slides the window forward a full kReadAheadSize through Refill and
 * Fill. Only the typed readers count bytePosition and report the end of data; the QwgReader calls
 * move and consume silently.
 */
#include "graphics/Reader.h"

#include <algorithm>

#include "engine/DocFile.h"
#include "engine/EngineContext.h"
#include "engine/Messages.h"
#include "engine/OutputSink.h"
#include "graphics/Dialect.h"
#include "graphics/GraphicsState.h"

namespace graphics {

namespace {

void Beep() {
    if (engine::WindowHost* w = engine::Ctx().hosts.window) w->Beep();
}

// Fills the buffer from base + offset. A failed seek or read leaves it
// empty; false only for the seek.
bool Fill(engine::DocFile* f, uint32_t offset) {
    const uint32_t base = Gfx().base;
    // The window is emptied before the seek, so a refused seek or failed read leaves
    // readAheadCount 0 and the next read reports the end.
    f->readAheadOffset = offset;
    f->readAheadCursor = 0;
    f->readAheadCount = 0;
    f->readAheadBase = base;
    // The sum is widened because SeekDocFile takes an int32; base 0x7FFFFFF0 plus offset 0x20
    // exceeds INT32_MAX and is refused.
    const uint64_t at = static_cast<uint64_t>(base) + offset;
    if (at > INT32_MAX || engine::SeekDocFile(f, static_cast<int32_t>(at), 0) < 0) return false;
    const int32_t got = engine::ReadDocFile(f, f->readAhead.data(), kReadAheadSize);
    f->readAheadCount = got > 0 ? static_cast<uint32_t>(got) : 0;
    return true;
}

// readAheadBase -1 never equals a base, an unsigned 32-bit value widened to int64, so the first
// seek after attaching always refills.
void Attach(engine::DocFile* f) {
    f->readAhead.assign(kReadAheadSize, 0);
    f->readAheadCount = 0;
    f->readAheadOffset = 0;
    f->readAheadCursor = 0;
    f->readAheadBase = -1;
}

// Moves to the next buffer when the current one is used up; false at the end.
bool Refill(engine::DocFile* f) {
    // A window shorter than kReadAheadSize means the file ended inside it, so nothing follows; a
    // full window at offset 0 moves on to offset 40960.
    if (f->readAheadCount < kReadAheadSize) return false;
    const uint64_t next = static_cast<uint64_t>(f->readAheadOffset) + kReadAheadSize;
    if (next > UINT32_MAX) {
        f->readAheadCount = 0;
        return false;
    }
    Fill(f, static_cast<uint32_t>(next));
    return f->readAheadCount != 0;
}

}  // namespace

void StartQwgReader(engine::DocFile* f) {
    if (!f) return;
    Attach(f);
    Fill(f, 0);
    ForgetQuietPlace(f);
}

void StopQwgReader(engine::DocFile* f) {
    if (!f) return;
    f->readAhead.clear();
    f->readAhead.shrink_to_fit();
    f->readAheadCount = f->readAheadOffset = f->readAheadCursor = 0;
    f->readAheadBase = -1;
    ForgetQuietPlace(f);
}

bool HasQwgReader(const engine::DocFile* f) { return f && !f->readAhead.empty(); }

// Neither counts bytePosition nor shows the end-of-data message; -1 also for a null or unattached
// file.
int QwgReaderNextByte(engine::DocFile* f) {
    if (!f || f->readAhead.empty()) return -1;
    if (f->readAheadCursor >= f->readAheadCount && !Refill(f)) return -1;
    return f->readAhead[f->readAheadCursor++];
}

uint32_t QwgReaderTell(const engine::DocFile* f) {
    return f ? f->readAheadOffset + f->readAheadCursor : 0;
}

int QwgReaderSeek(engine::DocFile* f, uint32_t offset, int flag) {
    if (!f) return -1;
    if (flag != 0) {
        Beep();
        return -1;
    }
    if (f->readAhead.empty()) Attach(f);
    // The buffer belongs to the base it was filled from.
    const bool sameBase = f->readAheadBase == static_cast<int64_t>(Gfx().base);
    // Only a move back, or in place, within the consumed part stays in the window: with the window
    // at 40960 and cursor 100, offset 41000 sets the cursor to 40, while 41100 refills from there
    // even if buffered.
    if (sameBase && offset >= f->readAheadOffset && offset - f->readAheadOffset <= f->readAheadCursor) {
        f->readAheadCursor = offset - f->readAheadOffset;
        return 0;
    }
    if (!Fill(f, offset)) {
        Beep();
        return -1;
    }
    return 0;
}

// A null or unattached file succeeds only for n 0; larger counts step through as many windows as
// needed.
bool QwgReaderSkip(engine::DocFile* f, uint32_t n) {
    if (!f || f->readAhead.empty()) return n == 0;
    while (n != 0) {
        if (f->readAheadCursor >= f->readAheadCount && !Refill(f)) return false;
        const uint32_t step = std::min(n, f->readAheadCount - f->readAheadCursor);
        f->readAheadCursor += step;
        n -= step;
    }
    return true;
}

uint32_t QwgReaderCursor(const engine::DocFile* f) { return f ? f->readAheadCursor : 0; }

// Clamped at the cursor, so it never reaches into an earlier window.
void QwgReaderBackUp(engine::DocFile* f, uint32_t n) {
    if (f) f->readAheadCursor -= std::min(n, f->readAheadCursor);
}

namespace {

// The bytes at the cursor when the buffer holds n more, else null.
const uint8_t* Buffered(engine::DocFile* f, uint32_t n) {
    // The last test catches a cursor past the count, where the subtraction wraps to a large value
    // and the size test alone would pass.
    if (!f || f->readAheadCount - f->readAheadCursor < n || f->readAheadCursor > f->readAheadCount) return nullptr;
    const uint8_t* at = f->readAhead.data() + f->readAheadCursor;
    f->readAheadCursor += n;
    return at;
}

}  // namespace

int ReadQwgByte() {
    GraphicsState& g = Gfx();
    // Counted before the read, so a read at the end still advances the position.
    g.bytePosition += 1;
    // Every field of every record comes through here: the buffered byte first.
    if (const uint8_t* at = Buffered(g.file, 1)) return *at;
    const int b = QwgReaderNextByte(g.file);
    if (b >= 0) return b;
    // One pair a pass: a truncated record would otherwise print one for
    // every field it still reads.
    if (!g.eofShown) {
        g.eofShown = true;
        const char* text = engine::Text(engine::Msg::UnexpectedEof);
        g.out.EmitLine(text);
        // The check has no sink of its own: its lines go to the error
        // list, also while they are printed.
        engine::AddListLine(g.sink ? g.sink : engine::Ctx().running.DefaultList(), text);
    }
    // Set on every failed read, while the message above is shown only until eofShown is set.
    g.endOfData = true;
    return -1;
}

int32_t ReadQwgWord() {
    GraphicsState& g = Gfx();
    // A word split across two windows misses the fast path and is built byte by byte, each counted
    // by ReadQwgByte; bytes 0x34 0x12 give 0x1234.
    if (const uint8_t* at = Buffered(g.file, 2)) {
        g.bytePosition += 2;
        return at[0] | (at[1] << 8);
    }
    const int lo = ReadQwgByte();
    if (lo < 0) return -1;
    const int hi = ReadQwgByte();
    if (hi < 0) return -1;
    return lo | (hi << 8);
}

uint32_t ReadQwgDword() {
    GraphicsState& g = Gfx();
    if (const uint8_t* at = Buffered(g.file, 4)) {
        g.bytePosition += 4;
        return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
               (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
    }
    const int32_t lo = ReadQwgWord();
    // A stored 0xFFFFFFFF reads the same as the end here; only endOfData tells them apart.
    if (lo < 0) return 0xFFFFFFFF;
    const int32_t hi = ReadQwgWord();
    if (hi < 0) return 0xFFFFFFFF;
    return static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
}

// Examples: 0x05 gives 5 in 1 byte; FF 34 12 gives 0x1234 in 3; FF 01 80 78 56 reads 0x8001 then
// 0x5678 and gives 0x15678 in 5. `used` counts the bytes the form calls for even when the data
// ends early, and the result is 0 whenever endOfData is set, also by an earlier read.
uint32_t ReadVarNumber(uint32_t* bytes) {
    uint32_t used = 1;
    uint32_t value = 0;
    const int b = ReadQwgByte();
    if (b >= 0 && b != 0xFF) {
        value = static_cast<uint32_t>(b);
    } else if (b == 0xFF) {
        used += 2;
        const int32_t first = ReadQwgWord();
        if (first >= 0 && first < 0x8000) {
            value = static_cast<uint32_t>(first);
        } else if (first >= 0) {
            used += 2;
            const int32_t second = ReadQwgWord();
            if (second >= 0)
                value = (static_cast<uint32_t>(first & 0x7FFF) << 16) | static_cast<uint32_t>(second);
        }
    }
    if (bytes) *bytes = used;
    return Gfx().endOfData ? 0 : value;
}

int ReadEntityObjectId() {
    GraphicsState& g = Gfx();
    const int32_t word = ReadQwgWord();
    if (word < 0) return 2;  // the data ended: no second word to look for
    const uint32_t first = static_cast<uint32_t>(word);
    if ((first & 0x8000) == 0) {
        if (!g.headerLinesOff) g.out.EmitFormatted("        Entity Object ID = 0x%04X", first);
        return 2;
    }
    // Bit 15 stays in the high half: words 0x8001 and 0x0002 give 0x80010002, and a missing second
    // word reads as 0xFFFF while 4 is still returned.
    const uint32_t id = (first << 16) | static_cast<uint16_t>(ReadQwgWord());
    if (!g.headerLinesOff) g.out.EmitFormatted("        Entity Object ID = 0x%08X", id);
    return 4;
}

}  // namespace graphics
