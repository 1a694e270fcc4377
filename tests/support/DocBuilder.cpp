/*
 * Assembles test documents byte by byte. A Body collects text runs, codes, variable functions and
 * undo markers, and notes which packet ids its functions name. Packets serialise child lists,
 * block tables and payloads. DocBuilder::Build lays out header, index, packet data and body, and
 * derives use counts from those references; the optional overrides can set nearly every derived
 * length, count or offset to a wrong value. SpreadDoc cuts a build into pieces at chosen offsets,
 * WriteSparseFile writes such pieces as a sparse file, and the compare functions check bytes or a
 * file against them.
 */
#include "tests/support/DocBuilder.h"

#include "tests/support/CompoundBuilder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace testsupport {

// Little-endian: PutU16 of 0x1234 appends 34 12, and PutU32 appends its low half first.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, static_cast<uint16_t>(v));
    PutU16(out, static_cast<uint16_t>(v >> 16));
}

namespace {
void SetU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    SetU16(out, at, static_cast<uint16_t>(v));
    SetU16(out, at + 2, static_cast<uint16_t>(v >> 16));
}
}  // namespace

std::vector<uint8_t> VarFunc::Bytes() const {
    std::vector<uint8_t> out{group, sub, 0, 0};
    // Bit 0x80 marks prefix ids. A prefixCount with no ids still writes the count byte but leaves
    // the bit clear.
    out.push_back(static_cast<uint8_t>(flags | (prefixIds.empty() ? 0 : 0x80)));
    if (!prefixIds.empty() || prefixCount) {
        out.push_back(prefixCount.value_or(static_cast<uint8_t>(prefixIds.size())));
        for (uint16_t id : prefixIds) PutU16(out, id);
    }
    if (dataArea) {
        out.insert(out.end(), dataArea->begin(), dataArea->end());
    } else {
        PutU16(out, nonDeletableSize.value_or(static_cast<uint16_t>(nonDeletable.size())));
        out.insert(out.end(), nonDeletable.begin(), nonDeletable.end());
        out.insert(out.end(), deletable.begin(), deletable.end());
    }
    // The trailer's size and group, three bytes, are not appended yet, hence + 3. Func(0xD4, 0x06,
    // {id}) has 4 head bytes, flags, count, a 2-byte id and a 2-byte zero size, 10 bytes in all,
    // so both sizes read 13.
    const uint16_t real = static_cast<uint16_t>(out.size() + 3);
    const uint16_t lead = size.value_or(real);
    SetU16(out, 2, lead);
    PutU16(out, trailerSize.value_or(lead));
    out.push_back(trailerGroup.value_or(group));
    return out;
}

VarFunc Func(uint8_t group, uint8_t sub, std::vector<uint16_t> prefixIds,
             std::vector<uint8_t> nonDeletable, std::vector<uint8_t> deletable) {
    VarFunc f;
    f.group = group;
    f.sub = sub;
    f.prefixIds = std::move(prefixIds);
    f.nonDeletable = std::move(nonDeletable);
    f.deletable = std::move(deletable);
    return f;
}

Body& Body::Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

Body& Body::Code(uint8_t code) {
    bytes_.push_back(code);
    return *this;
}

Body& Body::Fixed(std::vector<uint8_t> bytes) { return Raw(std::move(bytes)); }

Body& Body::Var(const VarFunc& f) {
    // Each prefix id becomes a reference, hidden while an undo span is open, and Build turns these
    // into use and hidden counts.
    for (uint16_t id : f.prefixIds) refs_.push_back({id, undoDepth_ > 0});
    return Raw(f.Bytes());
}

Body& Body::UndoStart(uint16_t level) {
    ++undoDepth_;
    // Five bytes: F1, then 00 for a start or 01 for an end, then the level low byte first, then
    // F1. An unmatched end leaves the depth at zero.
    return Raw({0xF1, 0x00, static_cast<uint8_t>(level), static_cast<uint8_t>(level >> 8), 0xF1});
}

Body& Body::UndoEnd(uint16_t level) {
    if (undoDepth_ > 0) --undoDepth_;
    return Raw({0xF1, 0x01, static_cast<uint8_t>(level), static_cast<uint8_t>(level >> 8), 0xF1});
}

Body& Body::Raw(std::vector<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> Packet::Data() const {
    std::vector<uint8_t> out;
    if (childList || !children.empty()) {
        PutU16(out, childCount.value_or(static_cast<uint16_t>(children.size())));
        for (uint16_t id : children) PutU16(out, id);
    }
    if (blockTable || !blocks.empty()) {
        // The table holds a count, then a 32-bit text offset patched once the sizes are known,
        // then a 32-bit size per block; a set blockSizes entry replaces the real size. With a
        // one-child list and two blocks, the table starts at 4 and the offset reads 4 + 2 + 4 + 8
        // = 18.
        const size_t tableAt = out.size();
        PutU16(out, blockCount.value_or(static_cast<uint16_t>(blocks.size())));
        PutU32(out, 0);
        for (size_t i = 0; i < blocks.size(); ++i) {
            uint32_t s = static_cast<uint32_t>(blocks[i].Bytes().size());
            if (i < blockSizes.size() && blockSizes[i]) s = *blockSizes[i];
            PutU32(out, s);
        }
        SetU32(out, tableAt + 2, blockTextOffset.value_or(static_cast<uint32_t>(out.size())));
        for (const Body& b : blocks) out.insert(out.end(), b.Bytes().begin(), b.Bytes().end());
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Packet WithData(uint8_t type, std::vector<uint8_t> data) {
    Packet p;
    p.type = type;
    p.payload = std::move(data);
    return p;
}

Packet FontPacket(std::string_view name) { return WithData(0x20, {name.begin(), name.end()}); }

Packet ParentPacket(uint8_t type, std::vector<uint16_t> children) {
    Packet p;
    p.type = type;
    p.children = std::move(children);
    return p;
}

uint16_t DocBuilder::Add(Packet p) {
    packets_.push_back(std::move(p));
    // Ids are 1-based, equal to the new packet count, so 0 never names a packet and Build skips it
    // in child lists.
    return static_cast<uint16_t>(packets_.size());
}

uint16_t DocBuilder::AddAvailable() {
    Packet p;
    p.type = 0;
    return Add(std::move(p));
}

std::vector<uint8_t> DocBuilder::Build() const {
    // Uses named by the body, the text blocks and the child lists.
    std::map<uint16_t, std::pair<uint16_t, uint16_t>> uses;  // id -> (uses, hidden)
    auto book = [&](const Body& b) {
        for (const Body::Ref& r : b.Refs()) {
            auto& u = uses[r.id];
            (r.hidden ? u.second : u.first)++;
        }
    };
    book(body);
    for (const Packet& p : packets_) {
        for (const Body& b : p.blocks) book(b);
        // Child ids count as plain uses; hidden counts come only from Body references.
        for (uint16_t c : p.children)
            if (c != 0) uses[c].first++;
    }

    const size_t count = packets_.size() + 1;
    // The index sits at 16 for any indexOffset below 17, else at indexOffset. It holds count
    // entries of 14 bytes: entry 0 carries the marker and entry count, and entry i describes
    // packet i. With three packets and offset 0, packet data starts at 16 + 4 × 14 = 72.
    const size_t indexAt = header.indexOffset < 17 ? 16 : header.indexOffset;
    std::vector<uint8_t> out(indexAt + count * 14, 0);
    SetU32(out, 0, header.signature);
    out[8] = header.productType;
    out[9] = header.fileType;
    out[10] = header.major;
    out[11] = header.minor;
    SetU16(out, 12, header.key);
    SetU16(out, 14, header.indexOffset);

    out[indexAt] = indexMarker;
    SetU16(out, indexAt + 2, entryCount.value_or(static_cast<uint16_t>(count)));
    for (size_t i = 0; i < packets_.size(); ++i) {
        const Packet& p = packets_[i];
        const uint16_t id = static_cast<uint16_t>(i + 1);
        const std::vector<uint8_t> data = p.Data();
        const uint32_t at = static_cast<uint32_t>(out.size());
        out.insert(out.end(), data.begin(), data.end());
        uint8_t flags = 0;
        if (p.childList || !p.children.empty()) flags |= 0x01;
        if (p.blockTable || !p.blocks.empty()) flags |= 0x02;
        const auto found = uses.find(id);
        const auto counted = found == uses.end() ? std::pair<uint16_t, uint16_t>{0, 0} : found->second;
        // The entry holds flags, type, use count, hidden count, data size and data offset. The
        // offset is 0 for empty data, and packets of type 0 get zero counts.
        const size_t e = indexAt + (i + 1) * 14;
        out[e] = p.flags.value_or(flags);
        out[e + 1] = p.type;
        SetU16(out, e + 2, p.useCount.value_or(p.type == 0 ? 0 : counted.first));
        SetU16(out, e + 4, p.hiddenCount.value_or(p.type == 0 ? 0 : counted.second));
        SetU32(out, e + 6, p.size.value_or(static_cast<uint32_t>(data.size())));
        SetU32(out, e + 10, p.offset.value_or(data.empty() ? 0 : at));
    }
    const uint32_t bodyAt = static_cast<uint32_t>(out.size());
    out.insert(out.end(), body.Bytes().begin(), body.Bytes().end());
    SetU32(out, 4, header.docOffset.value_or(bodyAt));
    // Extended fields fill bytes 16 to 27, so they are written only when the index starts past
    // them. fileLength defaults to the full length, body included.
    if (header.extended && indexAt >= 28) {
        out[16] = header.fixedEntryCount;
        out[17] = header.completeness;
        SetU16(out, 18, header.proprietaryOffset);
        SetU32(out, 20, header.fileLength.value_or(static_cast<uint32_t>(out.size())));
        SetU16(out, 24, header.encryptionVersion);
        SetU16(out, 26, header.encryptionFlags);
    }
    return out;
}

bool DocBuilder::WriteFile(const std::string& path) const { return WriteFileBytes(path, Build()); }

std::vector<Piece> SpreadDoc(DocBuilder b, uint32_t bodyAt, std::vector<Piece> more) {
    // The header must point to where the body will lie in the file. The body is the last part of
    // Build's output, so the head is everything that comes before it. Pieces are written in order,
    // so a bodyAt inside the head has the body overwrite the head's end.
    b.header.docOffset = bodyAt;
    std::vector<uint8_t> bytes = b.Build();
    const size_t headSize = bytes.size() - b.body.Bytes().size();
    std::vector<Piece> out;
    out.push_back({0, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(headSize))});
    out.push_back({bodyAt, b.body.Bytes()});
    for (Piece& p : more) out.push_back(std::move(p));
    return out;
}

namespace {

uint64_t EndOf(const std::vector<Piece>& pieces) {
    uint64_t end = 0;
    for (const Piece& p : pieces) end = std::max<uint64_t>(end, p.at + p.bytes.size());
    return end;
}

// The expected bytes of [at, at + n), zeros where no piece lies.
void ExpectedBlock(const std::vector<Piece>& pieces, uint64_t at, uint8_t* out, size_t n) {
    // Zeros come first, then each piece's overlap with the window is copied: a 32-byte piece at
    // 0xFFFF0 against a window at 0x100000 fills the window's first 16 bytes from piece offset 16.
    std::memset(out, 0, n);
    for (const Piece& p : pieces) {
        const uint64_t from = std::max<uint64_t>(at, p.at);
        const uint64_t to = std::min<uint64_t>(at + n, p.at + p.bytes.size());
        if (from < to) std::memcpy(out + (from - at), p.bytes.data() + (from - p.at), to - from);
    }
}

void Note(Differences& d, uint64_t at) {
    // Only the first 256 differing offsets are kept.
    if (d.offsets.size() < 256) d.offsets.push_back(at);
}

}  // namespace

bool WriteSparseFile(const std::string& path, const std::vector<Piece>& pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Setting the length first leaves the gaps as holes that read as zeros. pwrite is repeated
    // after partial writes, and a zero return counts as failure so the loop ends. The file is
    // closed even after a failure.
    bool ok = ::ftruncate(fd, static_cast<off_t>(EndOf(pieces))) == 0;
    for (const Piece& p : pieces) {
        size_t done = 0;
        while (ok && done < p.bytes.size()) {
            const ssize_t n = ::pwrite(fd, p.bytes.data() + done, p.bytes.size() - done, static_cast<off_t>(p.at + done));
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
    }
    return ::close(fd) == 0 && ok;
}

std::vector<uint8_t> JoinPieces(const std::vector<Piece>& pieces) {
    std::vector<uint8_t> out(EndOf(pieces), 0);
    for (const Piece& p : pieces) std::copy(p.bytes.begin(), p.bytes.end(), out.begin() + static_cast<long>(p.at));
    return out;
}

Differences CompareWithPieces(const std::vector<uint8_t>& bytes, const std::vector<Piece>& pieces) {
    Differences d;
    d.lengthDiffers = bytes.size() != EndOf(pieces);
    constexpr size_t kBlock = size_t{1} << 20;
    std::vector<uint8_t> want(kBlock);
    // The comparison runs in 1 MiB blocks and scans single bytes only where memcmp finds a block
    // unequal. Bytes past the pieces' end are compared with zeros.
    for (uint64_t at = 0; at < bytes.size(); at += kBlock) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, bytes.size() - at));
        ExpectedBlock(pieces, at, want.data(), n);
        if (std::memcmp(want.data(), bytes.data() + at, n) == 0) continue;
        for (size_t i = 0; i < n; ++i)
            if (want[i] != bytes[at + i]) Note(d, at + i);
    }
    return d;
}

Differences CompareFileWithPieces(const std::string& path, const std::vector<Piece>& pieces) {
    Differences d;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that cannot be opened reports only a differing length.
        d.lengthDiffers = true;
        return d;
    }
    constexpr size_t kBlock = size_t{1} << 20;
    std::vector<uint8_t> got(kBlock), want(kBlock);
    uint64_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, got.data(), kBlock, static_cast<off_t>(at));
        // Reading stops at end of file or on an error, and the length check uses the bytes
        // actually read.
        if (n <= 0) break;
        const auto size = static_cast<size_t>(n);
        ExpectedBlock(pieces, at, want.data(), size);
        if (std::memcmp(want.data(), got.data(), size) != 0)
            for (size_t i = 0; i < size; ++i)
                if (want[i] != got[i]) Note(d, at + i);
        at += size;
    }
    ::close(fd);
    d.lengthDiffers = at != EndOf(pieces);
    return d;
}

}  // namespace testsupport
