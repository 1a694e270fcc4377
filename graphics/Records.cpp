/*
 * Walks a stream of graphics records, each made of a class byte, a type byte, a variable-length
 * count of associated records and a variable-length length; the type picks a handler row from the
 * current dialect's table. ReadRecordClass first brings the position back to where the previous
 * record ends, so a handler that read too little or too much is reconciled before the next header
 * is read. DumpQwgRecords runs the top-level loop, where a type mask decides which records print.
 * DumpEmbeddedRecords runs the same loop inside an enclosing record: it narrows recordLimit to
 * that record's end and restores recordEnd and recordLimit afterwards. All state lives in the
 * shared GraphicsState returned by Gfx().
 */
#include "graphics/Records.h"

#include <algorithm>

#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "graphics/Dialect.h"
#include "graphics/GraphicsState.h"
#include "graphics/Reader.h"

namespace graphics {

namespace {

constexpr int kModeHex = 263;
constexpr int kTypeEnd = 2;

// The dialect's own table is used when it has rows; an empty one falls back to the built-in table,
// so a lookup always has rows to search.
std::span<const RecordRow> Records() {
    const std::span<const RecordRow> rows = CurrentDumpDialect().records;
    return rows.empty() ? SalvinoRecordTable() : rows;
}

const RecordRow* Handler(int type) {
    const std::span<const RecordRow> rows = Records();
    // The type is the row index. Types at or below 0, types past the table and rows with no
    // handler all count as unknown, so row 0 is never returned.
    if (type <= 0 || static_cast<size_t>(type) >= rows.size() || !rows[static_cast<size_t>(type)].handler)
        return nullptr;
    return &rows[static_cast<size_t>(type)];
}

// Types 1 to 32 test bits 0 to 31 of mask1to32, so type 5 tests bit 4. Types from 33 up to the
// dialect's lastMaskedType test mask33to64 from bit 0, so type 40 tests bit 7. Any higher type is
// always selected.
bool Selected(int type, uint32_t mask33to64, uint32_t mask1to32) {
    if (type <= 32) return ((mask1to32 >> (type - 1)) & 1u) != 0;
    if (type <= CurrentDumpDialect().lastMaskedType) return ((mask33to64 >> (type - 33)) & 1u) != 0;
    return true;
}

// Only classes 2 to 9 have a name. Any other value gives null, and the caller prints a generic
// unknown-class line instead.
const char* ClassText(int c) {
    switch (c) {
        case 2: return "Button Class Record ";
        case 3: return "Page Class Record ";
        case 4: return "Client Class Record ";
        case 5: return "Backdrop Class Record ";
        case 6: return "Shadow Class Record ";
        case 7: return "Extrusion Class Record ";
        case 8: return "Line Cap Class Record ";
        case 9: return "Line Join Class Record ";
        default: return nullptr;
    }
}

// n bytes of the record dropped, counted; the end of data shows its line.
bool SkipCounted(uint32_t n) {
    GraphicsState& g = Gfx();
    const uint32_t before = QwgReaderTell(g.file);
    // On a short skip, only the bytes the reader actually passed are added, so bytePosition stays
    // equal to the reader's position. The ReadQwgByte after that is made at the end of the data.
    if (QwgReaderSkip(g.file, n)) {
        g.bytePosition += n;
        return true;
    }
    g.bytePosition += QwgReaderTell(g.file) - before;
    ReadQwgByte();
    return false;
}

// An unknown type: its lines, then its data dropped up to the record end.
bool SkipUnknown(int type) {
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    if (g.headerLinesOff && !g.quiet)
        out.EmitFormatted("Unknown opcode %xh (%d).", static_cast<unsigned>(type), type);
    else
        out.EmitFormatted("Unknown opcode %xh (%d). ", static_cast<unsigned>(type), type);
    if (!g.headerLinesOff) {
        const unsigned long at = g.bytePosition - 1;
        out.EmitFormatted("    File Offset %lxh (%lu) ", at, at);
    }
    ReadRecordLength(kAnyLength);
    // The length is read with any value accepted. When recordEnd is already at or behind the
    // position, nothing is skipped.
    return SkipCounted(g.recordEnd > g.bytePosition ? g.recordEnd - g.bytePosition : 0);
}

// The count of associated records or the length as the header-only line
// shows them.
std::string HeaderNumber(uint32_t v) {
    // The width grows with the value: 200 gives "0xC8", 300 gives "0x012C" and 70000 gives
    // "0x00011170".
    if (v <= 254) return engine::Format("0x%02X", v);
    if (v <= 32768) return engine::Format("0x%04X", v);
    return engine::Format("0x%08X", v);
}

// The selected record's header on one line, then the record in hex from its
// first byte (or its data alone when the header is no longer buffered).
int DumpHeaderOnly() {
    GraphicsState& g = Gfx();
    // The offset is taken before the class byte is read, so the line shows where the header
    // starts.
    const uint32_t start = g.bytePosition;
    const int recordClass = ReadQwgByte();
    if (recordClass < 0) return 0;
    const int type = ReadQwgByte();
    if (type < 0) return 0;
    uint32_t extBytes = 0, lenBytes = 0;
    const uint32_t ext = ReadVarNumber(&extBytes);
    const uint32_t length = ReadVarNumber(&lenBytes);
    // The two variable numbers are read without checks, and the end of data is tested once after
    // both.
    if (g.endOfData) return 0;
    std::string line = engine::Format<engine::Msg::RecordOffsetPart>(start);
    line += engine::Format<engine::Msg::RecordClassPart>(static_cast<unsigned>(recordClass));
    line += engine::Format<engine::Msg::RecordTypePart>(static_cast<unsigned>(type));
    line += ", Extns= " + HeaderNumber(ext);
    line += ", Len= " + HeaderNumber(length);
    engine::PrintLine(g.sink, line);
    g.hexDump += 1;
    // The header size is the class and type bytes plus the bytes of both variable numbers. For
    // example, a 1-byte count and a 2-byte length give 5.
    const uint32_t headerSize = 2 + extBytes + lenBytes;
    // Backing up works only while the reader's buffer still holds the header. The dump then covers
    // the header plus the data: 5 + 0x20 gives 37 bytes. Otherwise only the data is dumped, after
    // a notice.
    if (QwgReaderCursor(g.file) >= headerSize) {
        QwgReaderBackUp(g.file, headerSize);
        g.bytePosition -= headerSize;
        g.out.HexDumpRest(headerSize + length);
    } else {
        engine::PrintLine(g.sink, engine::Text(engine::Msg::HeaderNotDisplayed));
        g.out.HexDumpRest(length);
    }
    return 1;
}

// The two end codes are kept apart so that DumpQwgRecords returns 0 when the data ends inside an
// unknown record but 1 when it ends in a header.
constexpr int kHeaderEnded = -1;
constexpr int kUnknownEnded = -3;

// What follows a record's class byte: the type, or where the data ended.
int ReadRecordAfterClass(uint32_t mask33to64, uint32_t mask1to32, bool masked) {
    GraphicsState& g = Gfx();
    // The counter counts every header read, unknown types included.
    ++g.recordCounter;
    const int type = ReadRecordType();
    ReadRecordExtension();
    if (g.endOfData) return kHeaderEnded;
    if (const RecordRow* row = Handler(type)) {
        // In a masked walk, quiet is set for each record from the mask and set back to true
        // afterwards, so anything between records stays quiet. An unmasked walk keeps the quiet
        // state of the enclosing handler.
        if (masked) {
            g.quiet = !Selected(type, mask33to64, mask1to32);
            row->handler(*row);
            g.quiet = true;
        } else {
            row->handler(*row);
        }
        return type;
    }
    // An unknown type still counts as read when its data could be skipped. kUnknownEnded is
    // returned only when the skip runs out of data.
    return SkipUnknown(type) ? type : kUnknownEnded;
}

}  // namespace

void DumpGenericRecord(const RecordRow& row) {
    GraphicsState& g = Gfx();
    g.out.EmitRecordTitle(row.title);
    // The length is checked against the row's expected value, and whatever is left up to recordEnd
    // is dumped in hex.
    ReadRecordLength(row.expectedLength);
    g.out.HexDumpRest(g.recordEnd > g.bytePosition ? g.recordEnd - g.bytePosition : 0);
}

int ReadRecordClass() {
    GraphicsState& g = Gfx();
    // A record the data ended in: the loop ends at this header.
    if (g.endOfData) return -1;
    // Leftover bytes are skipped with a warning, counting only the bytes actually passed. An
    // overrun instead seeks back to recordEnd, so the next header is always read from the previous
    // record's end.
    if (g.bytePosition < g.recordEnd) {
        const uint32_t left = g.recordEnd - g.bytePosition;
        g.out.EmitError("Warning:  All data not read in previous record, %ld bytes left over.",
                        static_cast<long>(left));
        const uint32_t before = QwgReaderTell(g.file);
        const bool ok = QwgReaderSkip(g.file, left);
        g.bytePosition += QwgReaderTell(g.file) - before;
        if (!ok) return -1;
    } else if (g.bytePosition > g.recordEnd) {
        g.out.EmitError("Error:  Read past end of last record, %ld extra bytes read.",
                        static_cast<long>(g.bytePosition - g.recordEnd));
        QwgReaderSeek(g.file, g.recordEnd, 0);
        g.bytePosition = g.recordEnd;
    }
    // At or past recordLimit, kAtRecordLimit is returned without reading, which ends an embedded
    // walk at its enclosing record's end. kNoRecordLimit turns this check off.
    if (g.recordLimit != kNoRecordLimit && g.bytePosition >= g.recordLimit) return kAtRecordLimit;
    // The position is advanced before the read so that position minus 1 is the class byte's
    // offset.
    g.bytePosition += 1;
    const int c = QwgReaderNextByte(g.file);
    // A negative value (the end of the data) and the header-lines-off setting both return without
    // printing.
    if (c < 0 || g.headerLinesOff) return c;
    const unsigned long at = g.bytePosition - 1;
    if (const char* text = ClassText(c))
        g.out.EmitFormatted("%s%sat File Offset %lxh (%lu) ", g.out.Indentation().c_str(), text, at, at);
    else
        g.out.EmitFormatted("Unknown Record Class at File Offset %lxh (%lu) ", at, at);
    return c;
}

int ReadRecordType() { return ReadQwgByte(); }

uint32_t ReadRecordExtension() {
    const uint32_t count = ReadVarNumber();
    if (count != 0) {
        DumpPrinter& out = Out();
        out.AnnounceAssociated(count);
        out.EmitIndented("%lu Record(s) Associated with this Record ", static_cast<unsigned long>(count));
    }
    return count;
}

uint32_t ReadRecordLength(uint16_t expected) {
    GraphicsState& g = Gfx();
    const uint32_t length = ReadVarNumber();
    if (g.detail)
        g.out.EmitIndented("Record Length = %lxh (%lu) ", static_cast<unsigned long>(length),
                           static_cast<unsigned long>(length));
    // A nested record ends with its enclosing record at the latest.
    const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(g.bytePosition) + length, g.recordLimit);
    // The end is clamped to the limit: position 100, length 50 and limit 120 give recordEnd 120.
    g.recordEnd = static_cast<uint32_t>(end);
    // A mismatch is only reported. recordEnd has already been set from the length that was read,
    // and kAnyLength skips the check.
    if (expected != kAnyLength && static_cast<int16_t>(expected) != static_cast<int64_t>(length))
        g.out.EmitError("Expected Record Length of %u, got %u.", static_cast<unsigned>(expected),
                        static_cast<unsigned>(length));
    return length;
}

int DumpQwgRecords(uint32_t mask33to64, uint32_t mask1to32, bool single, int mode) {
    GraphicsState& g = Gfx();
    // The end-of-data flag is cleared so that an end met in an earlier run doesn't stop this one.
    g.quiet = true;
    g.endOfData = false;
    g.out.ResetOutline();
    // When single is set in hex mode, only the header-only dump runs and no records are walked.
    if (single && mode == kModeHex) return DumpHeaderOnly();
    for (;;) {
        const int c = ReadRecordClass();
        // The walk stops at the end of the data, at an end record, or after one record when single
        // is set. It returns 0 only when the data ended inside an unknown record.
        if (c < 0 || g.endOfData) break;
        const int type = ReadRecordAfterClass(mask33to64, mask1to32, true);
        if (type == kUnknownEnded) return 0;
        if (type < 0) break;
        if (type == kTypeEnd || single) break;
    }
    return 1;
}

int DumpEmbeddedRecords() {
    GraphicsState& g = Gfx();
    // The enclosing record's end is saved. recordEnd is moved to the current position so the first
    // header read sees no leftover bytes.
    const uint32_t kept = g.recordEnd;
    const uint32_t outerLimit = g.recordLimit;
    g.recordEnd = g.bytePosition;
    // When no data is left in the enclosing record, the saved end is restored and nothing is read.
    if (g.bytePosition >= kept) {
        g.recordEnd = kept;
        return 1;
    }
    // The limit is the tighter of the enclosing record's end and the outer limit.
    g.recordLimit = std::min(kept, outerLimit);
    int result = 1;
    for (;;) {
        // Once a snapshot exists, every enclosing embedded walk also stops at this point.
        if (g.stoppedInside) break;
        // The next header starts at the record end, whatever was read.
        if (g.quietStop != kNoRecordLimit && g.recordEnd >= g.quietStop) {
            // The whole state is copied when recordEnd reaches quietStop.
            g.stoppedInside = std::make_shared<GraphicsState>(g);
            break;
        }
        const int c = ReadRecordClass();
        if (c == kAtRecordLimit) break;
        if (c < 0) {
            result = 0;
            break;
        }
        const int type = ReadRecordAfterClass(0, 0, false);
        if (type < 0) {
            result = 0;
            break;
        }
        // Besides an end record, the walk stops once the position reaches the enclosing record's
        // end.
        if (type == kTypeEnd || g.bytePosition >= kept) break;
    }
    // Every break lands here, so recordEnd and recordLimit are restored on each way out.
    g.recordEnd = kept;
    g.recordLimit = outerLimit;
    return result;
}

}  // namespace graphics
