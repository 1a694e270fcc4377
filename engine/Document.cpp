/*
 * Opens a document file through DocFile, checks its header and loads its packet index into the
 * shared document state, then lists, describes and hex-dumps the packets. OpenDocument calls
 * OpenDocumentFile, which opens the file and reads the header, and then runs the header checks in
 * a fixed order; a file that passes goes to AdoptDocument. The packet table in Ctx().doc.packets
 * is filled lazily: ScanPackets calls ReadIndex only when the table is empty. AdoptDocument,
 * CloseDocument and ForgetDocumentTables empty it, so the next scan rereads the index from the
 * file. ShowPacketHeader renders one entry, and HexDump and AppendAsciiColumn render raw bytes.
 */
#include "engine/Document.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <new>

#include "engine/Captions.h"
#include "engine/Check.h"
#include "engine/Describe.h"
#include "engine/DocFile.h"
#include "engine/DumpRow.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/PacketNames.h"
#include "engine/Progress.h"
#include "engine/StorageTree.h"

namespace engine {

namespace {

// ScanPackets shows a progress dialog only when a caption is given and the table has at least this
// many entries.
constexpr uint32_t kProgressFromEntries = 200;

void ShowBox(const char* text) { ShowMessage(text, "Error", MsgIcon::Error); }

// Gives month-day-year with a two-digit year and a 12-hour clock, followed by a trailing space;
// for example 4 March 2024 at 15:07 gives "03-04-24  3:07p ". The result is empty when localtime_r
// fails.
std::string DateText(time_t t) {
    struct tm tmv {};
    if (!localtime_r(&t, &tmv)) return {};
    int hour = tmv.tm_hour % 12;
    return Format("%02d-%02d-%02d  %d:%02d%c ", tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_year % 100,
                  hour, tmv.tm_min, tmv.tm_hour < 12 ? 'a' : 'p');
}

// Never wraps below zero: (10, 30) gives 0, and (30, 10) gives 20.
uint32_t ClampedDiff(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

// The date and size shown for the file: a plain file's own, a compound
// file's root storage's date and its size on disk.
void ReadDateAndSize(DocumentState& doc, DocFile* f, const std::string& path) {
    // Cleared first, so a failed stat leaves an empty date and a zero size rather than the
    // previous file's values.
    doc.dateText.clear();
    doc.fileSize = 0;
    struct stat st {};
    if (f->IsCompound()) {
        // A zero time means the root storage holds none, and the date then stays empty.
        int64_t t = f->root->RootModificationTime();
        if (t != 0) doc.dateText = DateText(static_cast<time_t>(t));
        // The size comes from stat on the path because a compound handle is not read through fd.
        if (stat(path.c_str(), &st) == 0) doc.fileSize = static_cast<uint64_t>(st.st_size);
    } else if (fstat(f->fd, &st) == 0) {
        doc.dateText = DateText(st.st_mtime);
        doc.fileSize = static_cast<uint64_t>(st.st_size);
    }
}

}  // namespace

// The filter holds one bit per type across 32-bit words; type 0x6F (111), for example, is bit 15
// of words[3]. An entry of type 0 with a non-zero id must also have the top bit of words[7] set to
// pass, while the index entry (id 0) needs only its own bit.
bool PacketFilter::Admits(uint32_t id, uint8_t type) const {
    bool bit = (words[type / 32] >> (type % 32)) & 1u;
    if (type == 0 && id != 0) return bit && (words[7] & 0x80000000u);
    return bit;
}

// Opens read-write unless the permission bits forbid writing, and otherwise falls back to
// read-only (mode 5), showing a message box when both opens fail. Then it records the data length
// and reads the header. The header is reset beforehand, so a short read leaves zeros in the bytes
// it did not reach.
DocFile* OpenDocumentFile(const std::string& path, FileHeader* header, int* readOnly, bool* whole) {
    DocumentState& doc = Ctx().doc;
    *readOnly = 0;
    *whole = false;
    // A file no one may write opens read-only, whoever runs the program.
    DocFile* f = WriteProtected(path) ? nullptr : OpenDocFile(path, kOpenRead | kOpenWrite);
    if (!f) {
        f = OpenDocFile(path, kOpenRead | kOpenIgnored);
        if (!f) {
            ShowBox(Text(Msg::FileOpenFailed));
            return nullptr;
        }
        *readOnly = 1;
    }

    // The end position is the data length; an empty file and a failed seek (-1) both give 0.
    int32_t end = SeekDocFile(f, 0, 2);
    doc.dataLength = end > 0 ? static_cast<uint32_t>(end) : 0;
    doc.header = FileHeader{};
    *header = FileHeader{};
    int32_t got = -1;
    // If the seek back to the start fails, got stays -1 and the header counts as not whole.
    if (SeekDocFile(f, 0, 0) == 0) got = ReadDocFile(f, doc.header.bytes, sizeof doc.header.bytes);
    *header = doc.header;
    *whole = got >= static_cast<int32_t>(sizeof doc.header.bytes);
    return f;
}

// The order of the checks decides the verdict. A missing signature is reported before a wrong
// type, a version-1 graphics file, a major version of 0 and a keyed file. Only a file that passes
// every check is adopted and returned.
DocFile* OpenDocument(const std::string& path, FileHeader* header, int* readOnly, int* verdict) {
    *verdict = kVerdictOpened;
    bool whole = false;
    DocFile* f = OpenDocumentFile(path, header, readOnly, &whole);
    if (!f) return nullptr;
    const FileHeader& h = Ctx().doc.header;

    // Closes the handle and returns null; the header stays in doc.header.
    auto refuse = [&](int v) {
        *verdict = v;
        CloseDocFile(f);
        return nullptr;
    };
    if (!whole || h.Signature() != kSignature) return refuse(kVerdictNoSignature);
    // A keyed file is marked read-only in the caller's output before the key check below refuses
    // it.
    if (*readOnly == 0 && h.EncryptionKey() != 0) *readOnly = 1;
    if (h.ProductType() != 1 || (!h.IsDocument() && !h.IsGraphics()))
        return refuse(kVerdictWrongType);
    // A graphics file below version 2 gets a message box and is refused with the verdict left at
    // kVerdictOpened, so the null handle alone signals the refusal.
    if (h.IsGraphics() && h.MajorVersion() < 2) {
        ShowBox(Text(Msg::GraphicsVersion1Refused));
        return refuse(kVerdictOpened);
    }
    if (h.MajorVersion() == 0) return refuse(kVerdictMajorZero);
    if (h.EncryptionKey() != 0) return refuse(kVerdictKeyed);
    AdoptDocument(f, path);
    return f;
}

// The prefix area runs from the index offset to the document offset, and the code area from the
// document offset to the end of the data. For example, offsets 0x10 and 0x200 with a data length
// of 0x1000 give 0x1F0 and 0xE00. Emptying the table makes the next scan read this file's index.
void AdoptDocument(DocFile* f, const std::string& path) {
    DocumentState& doc = Ctx().doc;
    const FileHeader& h = doc.header;
    doc.prefixAreaSize = ClampedDiff(h.DocOffset(), h.IndexOffset());
    doc.codeAreaSize = ClampedDiff(doc.dataLength, h.DocOffset());
    doc.packets.clear();
    ReadDateAndSize(doc, f, path);
    doc.file = f;
    doc.changed = true;
}

// f may be null. doc.file is cleared only when it is this handle, so closing some other handle
// keeps the current document attached.
void CloseDocument(DocFile* f) {
    DocumentState& doc = Ctx().doc;
    doc.packets.clear();
    doc.packets.shrink_to_fit();
    CheckState& check = Ctx().check;
    check.refs = {};
    check.ranges = {};
    check.complete = false;
    check.cancelled = false;
    if (doc.file == f) doc.file = nullptr;
    if (f) CloseDocFile(f);
}

// Returns 0 on success, 1 on a seek or memory failure, and 0x10 when the file has no usable index;
// the message goes to target in each failing case. The header is read again from the start, and
// its index position locates the table.
int ReadIndex(DocFile* f, ListTarget* target) {
    DocumentState& doc = Ctx().doc;
    doc.packets.clear();
    Ctx().check.complete = false;  // the counts start again from zero
    if (SeekDocFile(f, 0, 0) != 0) {
        AddListLine(target, Text(Msg::SeekToStartFailed));
        return 1;
    }
    doc.header = FileHeader{};
    ReadDocFile(f, doc.header.bytes, sizeof doc.header.bytes);
    const uint32_t pos = doc.header.IndexPosition();
    if (SeekDocFile(f, static_cast<int32_t>(pos), 0) != static_cast<int32_t>(pos)) {
        AddListLine(target, Text(Msg::SeekIndexFailed));
        return 1;
    }
    // The first entry describes the table itself: its byte 0 must be 2, and its use count is the
    // number of entries, itself included.
    IndexEntry first;
    int32_t got = ReadDocFile(f, first.bytes, sizeof first.bytes);
    const uint32_t count = first.UseCount();
    if (doc.header.DocOffset() < 17 || got < static_cast<int32_t>(kIndexEntrySize) ||
        first.bytes[0] != 2 || count == 0) {
        AddListLine(target, Text(Msg::NoIndexInThisFile));
        return 0x10;
    }
    // An index offset below 17 is set to 16, but only in the in-memory header.
    if (doc.header.IndexOffset() < 17) doc.header.SetIndexOffset(16);

    std::vector<uint8_t> raw;
    // The count comes from the file and can be huge, so a failed allocation is caught and reported
    // instead of escaping.
    try {
        doc.packets.resize(count);
        raw.assign(static_cast<size_t>(count) * kIndexEntrySize, 0);
    } catch (const std::bad_alloc&) {
        doc.packets.clear();
        AddListLine(target, Text(Msg::NoMemory));
        return 1;
    }
    // Seeks back because reading the first entry moved the cursor past it; the table is read again
    // with entry 0 included.
    if (SeekDocFile(f, static_cast<int32_t>(pos), 0) != static_cast<int32_t>(pos)) {
        doc.packets.clear();
        AddListLine(target, Text(Msg::SeekIndexFailed));
        return 1;
    }
    // Entries past the end of the file stay zero (available).
    size_t filled = 0;
    // Reads until the buffer is full or a read returns 0 or -1, accepting short reads along the
    // way.
    while (filled < raw.size()) {
        int32_t n = ReadDocFile(f, raw.data() + filled, static_cast<uint32_t>(raw.size() - filled));
        if (n <= 0) break;
        filled += static_cast<size_t>(n);
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::copy_n(raw.data() + size_t{i} * kIndexEntrySize, kIndexEntrySize,
                    doc.packets[i].entry.bytes);
        // -1 marks an entry that has no reference slot yet.
        doc.packets[i].firstRefSlot = -1;
    }
    return 0;
}

// Reads at most limit bytes. Offsets above 0x7FFFFFFF are refused because SeekDocFile takes a
// signed 32-bit offset. When the data length is known, the read stops at the end: offset 0xF00
// with size 0x400 and a length of 0x1000 reads 0x100 bytes. The result shrinks to what was
// actually read, and is empty on any failure.
std::vector<uint8_t> ReadPacketData(DocFile* f, const IndexEntry& e, uint32_t limit) {
    std::vector<uint8_t> data;
    uint32_t want = std::min(e.DataSize(), limit);
    if (want == 0 || e.DataOffset() > 0x7FFFFFFFu) return data;
    const uint32_t len = Ctx().doc.dataLength;
    if (len != 0) {
        if (e.DataOffset() >= len) return data;
        want = std::min(want, len - e.DataOffset());
    }
    if (SeekDocFile(f, static_cast<int32_t>(e.DataOffset()), 0) != static_cast<int32_t>(e.DataOffset()))
        return data;
    data.resize(want);
    int32_t n = ReadDocFile(f, data.data(), want);
    data.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return data;
}

// Used after the program itself has written the file. The packet table and the reference table are
// released, so the next scan rereads the index.
void ForgetDocumentTables() {
    EngineContext& c = Ctx();
    // Written by the program itself: the date is the file's new one (a
    // compound file's root storage keeps its own).
    if (c.doc.file) ReadDateAndSize(c.doc, c.doc.file, c.doc.file->path);
    c.doc.packets.clear();
    c.doc.packets.shrink_to_fit();
    c.check.refs.clear();
    c.check.refs.shrink_to_fit();
    c.doc.changed = true;
    c.check.cancelled = false;  // what was cancelled is no longer what the file holds
}

// Ids outside the table are ignored. The origin scope lets each dump row carry its offset in the
// file.
void DumpPacketData(DocFile* f, uint32_t id, ListTarget* target) {
    const auto& packets = Ctx().doc.packets;
    if (id >= packets.size()) return;
    std::vector<uint8_t> data = ReadPacketData(f, packets[id].entry, kMaxPacketDump);
    const DumpOriginScope origin(data, packets[id].entry.DataOffset());
    HexDump(static_cast<int64_t>(data.size()), data, target);
}

// Returns -1 for an id outside the table.
int PacketTypeOf(uint32_t id) {
    const auto& packets = Ctx().doc.packets;
    if (id >= packets.size()) return -1;
    return packets[id].entry.Type();
}

// Picks one of several outputs. In the cross-reference run, every packet except entry 0 is only
// counted. Without detail, a single tagged list line is written. With detail, the older handler
// takes over when one is set; otherwise a hex view of the entry is followed by a reference
// listing, or the decoded entry lines are followed by a description.
void ShowPacketHeader(DocFile* f, const PacketEntry& pe, uint32_t id, ListTarget* target,
                      bool detail, int mode, const PacketFilter* filter, bool headerOnly) {
    EngineContext& ctx = Ctx();
    const IndexEntry& e = pe.entry;
    // The older detail neither books nor stops: a dialect of its own.
    const PacketDetailBlock older = ctx.profile->packetDetail;
    if (ctx.running.CrossReferenceLines() && id != 0 && !older) {
        CountPacketRefs(f, id, target, RefCountMode::Count);
        return;
    }
    const bool admitted = !filter || filter->Admits(id, id == 0 ? 0 : e.Type());
    const std::string name = id == 0 ? Text(Msg::IndexInformation) : PacketTypeName(e.Type(), id);

    if (!detail) {
        if (!admitted) return;
        if (!target && !ctx.sink.printer) return;  // the line would reach nothing
        const std::string shown = id == 0 ? name : ListedPacketName(e.Type(), id, e.DataSize());
        // Text-block packets get tags offset by kTagTextBlock, so their tags differ from plain
        // packet ids.
        uint32_t tag = e.Type() == 0x6F ? kTagTextBlock + id : id;
        // When printing, only the line whose tag matches the highlighted one is written with the
        // highlight flag set, and the flag is reset right after.
        const bool framed = ctx.sink.printer && tag == ctx.sink.highlighted;
        if (framed) ctx.sink.highlightFlag = true;
        AddDataLine(target, Format("%2x) %s", id, shown.c_str()), tag);
        if (framed) ctx.sink.highlightFlag = false;
        return;
    }
    if (!admitted) return;

    if (ctx.sink.printer)
        PrintLine(target, Format<Msg::PrefixPacketRule>(id));
    else if (ctx.describer.packetNameLabel)
        *ctx.describer.packetNameLabel = name;

    if (older) {
        older(f, pe, id, target, mode);
        return;
    }
    // Position of this entry in the file: the index position plus id whole entries.
    const uint32_t entryOffset = ctx.doc.header.IndexPosition() + id * kIndexEntrySize;
    if (mode == kModeHex) {
        PrintLine(target, Format<Msg::HeaderInformationAt>(entryOffset));
        {
            // The inner block ends the dump origin before the lines that follow, so they carry no
            // offsets.
            const DumpOriginScope origin(e.bytes, entryOffset);
            HexDump(kIndexEntrySize, e.bytes, target);
        }
        PrintLine(target, " ");
        if (id != 0 && !ctx.running.UsageList()) {
            PrintLine(target, Format<Msg::PacketInformationAt>(e.DataOffset()));
            CountPacketRefs(f, id, target, RefCountMode::ListOnly);
        }
        return;
    }

    PrintLine(target, Text(Msg::HeaderInformation));
    ShowIndexEntryLines(target, e, id, name);
    if (id == 0 || headerOnly) return;
    if (e.Type() != 0) {
        PrintLine(target, Text(Msg::PacketInformation));
        DescribePacket(f, id, target);
    } else {
        PrintLine(target, Text(Msg::DeletedPacketInformation));
        CountPacketRefs(f, id, target, RefCountMode::ListOnly);
    }
}

// Entry 0 is the index's own entry, so its use count is shown as the total number of packets.
// Other entries list the name of each flag bit that is set.
void ShowIndexEntryLines(ListTarget* target, const IndexEntry& e, uint32_t id, const std::string& name) {
    if (id == 0) {
        PrintLine(target, Format<Msg::TypeAndName>(e.Type(), Text(Msg::IndexInformation)));
        PrintLine(target, Format<Msg::TotalPacketsLine>(e.UseCount()));
        return;
    }
    std::string flags = Format<Msg::FlagsOpen>(e.Flags());
    if (e.Flags() & kFlagChildList) flags += "has child, ";
    if (e.Flags() & kFlagTextBlocks) flags += "map text, ";
    if (e.Flags() & kFlagMaxOneUse) flags += "max valid=1, ";
    if (e.Flags() & kFlagMinOneUse) flags += "min use=1 ";
    flags += ")";
    PrintLine(target, flags);
    PrintLine(target, Format<Msg::TypeAndName>(e.Type(), name.c_str()));
    PrintLine(target, Format<Msg::UseAndHideCounts>(e.UseCount(), e.HiddenCount()));
    PrintLine(target, Format<Msg::SizeOffsetLine>(static_cast<unsigned long>(e.DataSize()),
                                                  static_cast<unsigned long>(e.DataOffset())));
    PrintLine(target, " ");
}

// Returns 1 only when the index could not be loaded, and 0 otherwise, even after a cancel. Entries
// that were not asked for still pass through ShowPacketHeader with no target and no detail, so the
// cross-reference counting there reaches every packet. Entry 0 is skipped unless it is asked for.
int ScanPackets(DocFile* f, ListTarget* target, int32_t id, bool detail, int mode,
                const PacketFilter* filter, int captionId) {
    DocumentState& doc = Ctx().doc;
    if (doc.packets.empty() && ReadIndex(f, target) != 0) return 1;
    const uint32_t count = static_cast<uint32_t>(doc.packets.size());

    std::unique_ptr<CProgressDialog> progress;
    if (captionId != 0 && count >= kProgressFromEntries) {
        progress = std::make_unique<CProgressDialog>(captionId);
        if (progress->Create()) {
            progress->SetRange(0, static_cast<int>(count));
            progress->SetStep(1);
        } else {
            // If the dialog cannot be created, the scan runs without progress or cancel.
            progress.reset();
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        const bool asked = id == kAllPackets || id == static_cast<int32_t>(i);
        if (i == 0) {
            if (asked) ShowPacketHeader(f, doc.packets[0], 0, target, detail, mode, filter, false);
        } else if (asked) {
            ShowPacketHeader(f, doc.packets[i], i, target, detail, mode, filter, false);
        } else {
            ShowPacketHeader(f, doc.packets[i], i, kNoTarget, false, mode, filter, false);
        }
        // The table can be released under us (a refused repair, a reread).
        if (doc.packets.size() != count) break;
        if (progress) {
            progress->StepIt();
            if (progress->CheckCancel()) {
                AddListLine(target, Text(Msg::Canceled));
                break;
            }
        }
    }
    return 0;
}

int ListAllPackets(DocFile* f, ListTarget* target, int mode, const PacketFilter* filter,
                   int captionId) {
    return ScanPackets(f, target, kAllPackets, false, mode, filter, captionId);
}

int ShowPacketDetail(DocFile* f, ListTarget* target, int32_t id, int mode,
                     const PacketFilter* filter) {
    return ScanPackets(f, target, id, true, mode, filter, 0);
}

// A count with bit 0x8000 set appends nothing, and a count of 0 means 16. The count is capped at
// the bytes given. Bytes below 32 show as '.', and all others are appended as they are.
void AppendAsciiColumn(std::string& line, std::span<const uint8_t> bytes, uint32_t count) {
    if (count & 0x8000u) return;
    if (count == 0) count = 16;
    count = std::min<uint32_t>(count, static_cast<uint32_t>(bytes.size()));
    for (uint32_t i = 0; i < count; ++i)
        line += bytes[i] < 32 ? '.' : static_cast<char>(bytes[i]);
}

// Writes to the tree when one is given, and to the list otherwise. A count larger than the bytes
// gives a single invalid-size line.
void HexDump(int64_t count, std::span<const uint8_t> bytes, ListTarget* target, TreeTarget* tree,
             TreeItem parent) {
    auto emit = [&](std::string_view line) {
        if (tree)
            AddTreeLine(tree, parent, line);
        else
            PrintLine(target, line);
    };
    if (count <= 0 || (!tree && !target)) return;  // lines for nobody are not built
    if (static_cast<uint64_t>(count) > bytes.size()) {
        emit(Text(Msg::InvalidDataSize));
        return;
    }
    const size_t n = static_cast<size_t>(count);
    // Rows of bytes that lie in the dump origin carry their file offset.
    const int64_t origin = tree ? kNoFileOffset : DumpOriginOffset(bytes.first(n));
    // Each row written on the stack: a dump is most of a detail's lines.
    char line[kDumpRowRoom];
    // Each row holds kDumpRowBytes bytes, except possibly the last, which holds what remains.
    for (size_t at = 0; at < n; at += kDumpRowBytes) {
        const size_t used = PutDumpRow(line, at, bytes.subspan(at, std::min(kDumpRowBytes, n - at)));
        if (origin != kNoFileOffset) SetNextLineOffset(origin + static_cast<int64_t>(at));
        emit(std::string_view(line, used));
    }
}

// The 12 extended-header bytes at offset 16 are shown only when the index offset is above 27,
// since 16 + 12 = 28 bytes then lie before the index. For a compound file, the scan with kNoPacket
// asks for no entry, so it only loads the index and walks it without output.
void ListFileHeader(DocFile* f, ListTarget* target) {
    const FileHeader& h = Ctx().doc.header;
    PrintLine(target, Format<Msg::HeaderDocOffset>(h.DocOffset(), static_cast<int>(h.DocOffset())));
    PrintLine(target, Format<Msg::HeaderProductType>(h.ProductType()));
    PrintLine(target, Format<Msg::HeaderFileType>(h.FileType()));
    PrintLine(target, Format<Msg::HeaderMajorVersion>(h.MajorVersion()));
    PrintLine(target, Format<Msg::HeaderMinorVersion>(h.MinorVersion()));
    PrintLine(target, Format<Msg::HeaderEncryptionKey>(h.EncryptionKey()));
    if (h.IndexOffset() < 17) {
        PrintLine(target, Text(Msg::IndexOffsetLow));
    } else {
        PrintLine(target, Format<Msg::IndexOffsetLine>(h.IndexOffset(), h.IndexOffset()));
        uint8_t ext[12] = {};
        if (h.IndexOffset() > 27 && SeekDocFile(f, 16, 0) == 16 &&
            ReadDocFile(f, ext, sizeof ext) == static_cast<int32_t>(sizeof ext)) {
            PrintLine(target, Text(Msg::ExtendedHeader));
            PrintLine(target, Format<Msg::FixedEntryCount>(GetU8(ext, 0)));
            PrintLine(target, Format<Msg::CompletenessIndicator>(GetU8(ext, 1)));
            PrintLine(target, Format<Msg::OffsetToProprietaryData>(GetU16(ext, 2)));
            PrintLine(target, Format<Msg::FileLength>(GetU32(ext, 4), static_cast<int>(GetU32(ext, 4))));
            PrintLine(target, Format<Msg::EncryptionVersion>(GetU16(ext, 8)));
            PrintLine(target, Format<Msg::EncryptionFlags>(GetU16(ext, 10)));
        }
    }
    if (f->IsCompound()) ScanPackets(f, target, kNoPacket, false, kModeDecoded, nullptr, 0);
}

// A plain file gets one line naming its kind, or nothing when it is neither kind. The line goes to
// the running describer target, or else to windowText. A compound file shows its root class ID as
// 8-4-4-4-12 hex digits, and a zero first 32 bits counts as no ID. Its storage tree is listed
// after that.
void ShowFileFormat(DocFile* f, std::string* windowText, TreeTarget* tree, const FileHeader& header) {
    ListTarget* current = Ctx().running.DescriberTarget();
    if (!f->IsCompound()) {
        const char* text = nullptr;
        if (header.IsDocument())
            text = "File is a Quillwright 6.x format.";
        else if (header.IsGraphics())
            text = "File is a QWG 2.x format.";
        if (!text) return;
        if (current)
            PrintLine(current, text);
        else if (windowText)
            *windowText = text;
        return;
    }
    std::string text;
    if (auto id = f->root->GetClassId(storage::kRoot)) {
        std::span<const uint8_t> c(*id);
        if (GetU32(c, 0) == 0)
            text = "Error, invalid or no Class ID.";
        else
            text = Format("%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                          static_cast<unsigned long>(GetU32(c, 0)), GetU16(c, 4), GetU16(c, 6), c[8],
                          c[9], c[10], c[11], c[12], c[13], c[14], c[15]);
    } else {
        text = "Error querying Class ID";
    }
    // With a tree, the class ID text goes to windowText and the tree carries the rest; otherwise
    // the text is printed to the current target.
    if (tree) {
        if (windowText) *windowText = text;
    } else {
        PrintLine(current, text);
    }
    ListStorageTree(f, tree, storage::kRoot, kTreeRoot);
}

}  // namespace engine
