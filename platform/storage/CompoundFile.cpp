// Compound files over libgsf. The tree is read once at open; stream bytes
// stay in the file until asked for. Writing back builds a complete new file
// beside the old one, so a failure can never damage the original.

#include "platform/storage/CompoundFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

namespace storage {
namespace {

// The eight bytes IsCompoundFile compares with the start of a file; a file shorter than eight
// bytes never matches.
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kMaxNameUnits = 31;  // the directory entry holds 32 units with the zero
constexpr int kMaxDepth = 256;        // a deeper tree is damage, not a document
// The step size for ReadSource and WriteStream, so a large stream moves through libgsf in pieces;
// WriteStream's buffer is this size however large the stream.
constexpr size_t kChunk = 64 * 1024;

// Sets libgsf up once per process, even when several threads open or create files at the same
// time; Open, Create and CreateInMemory each call it first.
void InitGsf() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Damage is reported by our results; libgsf's own warnings about it
        // would only clutter the programs' error output.
        auto quiet = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
        // Only the msole domain's warnings and messages are silenced; its errors, and every other
        // domain, are left as they were.
        g_log_set_handler("libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), quiet, nullptr);
    });
}

// Upper-cases ASCII letters and the units 0xE0 to 0xFE except 0xF7 by subtracting 32, so u'a'
// becomes u'A' and 0xE9 becomes 0xC9; every other unit, 0xFF included, is returned unchanged.
char16_t Upper(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    return c;
}

// Case-blind equality for element names: the lengths must match, then each pair of units must
// agree after Upper, so "Data" and "DATA" are one name.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Compound-file order: shorter names first, then by upper-cased units.
bool NameBefore(std::u16string_view a, std::u16string_view b) {
    // Length decides first, so "ZZ" sorts before "AAA"; at equal length "abc" and "ABD" compare as
    // "ABC" < "ABD". Equal names give false, which AddChild's upper_bound relies on to place a new
    // name after its equals.
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = Upper(a[i]), y = Upper(b[i]);
        if (x != y) return x < y;
    }
    return false;
}

// Turns libgsf's UTF-8 names into UTF-16 units; a null name gives an empty string.
std::u16string FromUtf8(const char* s) {
    std::u16string out;
    if (!s) return out;
    glong n = 0;
    // Length -1 lets GLib read up to the terminating zero; n receives the count of UTF-16 units
    // produced.
    gunichar2* w = g_utf8_to_utf16(s, -1, nullptr, &n, nullptr);
    if (w) {
        out.assign(reinterpret_cast<const char16_t*>(w), static_cast<size_t>(n));
        g_free(w);
        return out;
    }
    // Not valid UTF-8: keep each byte as one unit rather than lose the name.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) out.push_back(*p);
    return out;
}

// The reverse, for WriteChildren: nullopt when the units are not valid UTF-16, such as a lone
// surrogate, and the whole write then fails rather than store a different name. Empty input
// short-cuts to an empty string.
std::optional<std::string> ToUtf8(std::u16string_view s) {
    if (s.empty()) return std::string();
    glong n = 0;
    gchar* u = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(s.data()), static_cast<glong>(s.size()),
                               nullptr, &n, nullptr);
    if (!u) return std::nullopt;
    std::string out(u, static_cast<size_t>(n));
    g_free(u);
    return out;
}

// The rule CreateStorage and CreateStream apply: 1 to 31 units, none of them zero, '/', '\\', ':'
// or '!'. Names read from a file are not checked here.
bool ValidName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxNameUnits) return false;
    for (char16_t c : name)
        if (c == 0 || c == u'/' || c == u'\\' || c == u':' || c == u'!') return false;
    return true;
}

// Reads exactly `n` bytes at `pos`, or fewer at the end of the file.
size_t PreadAll(int fd, uint8_t* buf, size_t n, off_t pos) {
    // A read interrupted by a signal is retried; an error, or end of file (r == 0), stops the
    // loop, and the caller sees a count below n.
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, buf + done, n - done, pos + static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

// Little-endian: the bytes 01 02 03 04 give 0x04030201.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Seconds since 1970 from the root's modification time; 0 when none.
int64_t FileTimeToUnix(const uint8_t* ft) {
    // The eight bytes are a little-endian count of 100-nanosecond ticks since 1601.
    uint64_t ticks = uint64_t(Le32(ft)) | uint64_t(Le32(ft + 4)) << 32;
    if (ticks == 0) return 0;
    constexpr int64_t kEpochDiff = 11644473600LL;  // 1601 to 1970, in seconds
    // Whole seconds since 1601 minus the gap to 1970: 116444736010000000 ticks give 11644473601
    // seconds, so 1. Times before 1970 come out negative.
    return static_cast<int64_t>(ticks / 10000000ULL) - kEpochDiff;
}

// A StorageTimes for now, in the same tick format, with the same eight bytes in both halves;
// RootModificationTime reads the second half.
StorageTimes NowTimes() {
    constexpr uint64_t kEpochDiff = 11644473600ULL;
    // time()'s seconds are moved to the 1601 epoch before they are scaled to ticks, so
    // FileTimeToUnix of the result gives back the same second.
    const uint64_t ticks = (static_cast<uint64_t>(time(nullptr)) + kEpochDiff) * 10000000ULL;
    StorageTimes t{};
    // Byte i holds bits 8i to 8i+7, least significant first, in Le32's order.
    for (int i = 0; i < 8; ++i) t[i] = t[8 + i] = static_cast<uint8_t>(ticks >> (8 * i));
    return t;
}

// One entry of a compound file's directory as it lies on disk.
struct RawEntry {
    std::u16string name;
    uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    // Links are indexes into the directory; EachStorage skips any index at or beyond the vector's
    // size, 0xFFFFFFFF among them.
    uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
    // Lets ReadTimes and WriteTimes reach the entry's time bytes directly at at + 0x64.
    off_t at = 0;      // file offset of the entry
};

// ReadDirectory treats any sector number at or above this as no sector: chains stop there, and
// table slots that hold such a number are skipped.
constexpr uint32_t kNoSector = 0xFFFFFFFA;  // this and above: no sector

// The directory entries in order, read through the file's allocation
// table; none when the structure cannot be followed.
std::optional<std::vector<RawEntry>> ReadDirectory(int fd) {
    uint8_t header[512];
    if (PreadAll(fd, header, sizeof header, 0) != sizeof header) return std::nullopt;
    // The 16-bit value at 0x1E is read as the sector size's power of two; only 9 and 12, meaning
    // 512- and 4096-byte sectors, are accepted.
    const unsigned shift = uint32_t(header[0x1E]) | uint32_t(header[0x1F]) << 8;
    if (shift != 9 && shift != 12) return std::nullopt;
    const size_t ssz = size_t{1} << shift;
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::nullopt;
    // The count of whole sectors the file can hold. It bounds the DIFAT walk and the number of
    // table sectors, so a looping or inflated chain fails instead of running on.
    const uint64_t sectors = static_cast<uint64_t>(st.st_size) >> shift;
    // Sector 0 begins one sector in, after the header's span: with shift 9, sector 0 is at 512 and
    // sector 3 at 2048.
    auto sectorAt = [&](uint32_t s) { return static_cast<off_t>((uint64_t{s} + 1) << shift); };
    // The sectors of the allocation table: 109 in the header, then the chain of DIFAT sectors.
    std::vector<uint32_t> fatSectors;
    for (size_t i = 0; i < 109; ++i) {
        const uint32_t s = Le32(header + 0x4C + 4 * i);
        if (s < kNoSector) fatSectors.push_back(s);
    }
    std::vector<uint8_t> buf(ssz);
    uint32_t difat = Le32(header + 0x44);
    for (uint64_t guard = 0; difat < kNoSector && guard <= sectors; ++guard) {
        if (PreadAll(fd, buf.data(), ssz, sectorAt(difat)) != ssz) return std::nullopt;
        // Every slot of a DIFAT sector but the last names a table sector; the last slot holds the
        // next DIFAT sector. That gives 127 entries per 512-byte sector.
        for (size_t i = 0; i + 1 < ssz / 4; ++i) {
            const uint32_t s = Le32(buf.data() + 4 * i);
            if (s < kNoSector) fatSectors.push_back(s);
        }
        difat = Le32(buf.data() + ssz - 4);
    }
    // More table sectors than the file has sectors is refused before any of them is read.
    if (fatSectors.size() > sectors) return std::nullopt;
    std::vector<uint32_t> fat;
    fat.reserve(fatSectors.size() * (ssz / 4));
    for (uint32_t s : fatSectors) {
        if (PreadAll(fd, buf.data(), ssz, sectorAt(s)) != ssz) return std::nullopt;
        for (size_t i = 0; i < ssz / 4; ++i) fat.push_back(Le32(buf.data() + 4 * i));
    }
    std::vector<RawEntry> entries;
    uint32_t s = Le32(header + 0x30);
    // The directory's own chain is followed through the table. guard counts the sectors visited,
    // and a chain longer than the table has entries must loop, so it fails.
    for (uint64_t guard = 0; s < kNoSector; ++guard) {
        if (guard > fat.size() || PreadAll(fd, buf.data(), ssz, sectorAt(s)) != ssz) return std::nullopt;
        // Every 128-byte slot is parsed, unused ones included, which keep an empty name and type
        // 0; a 512-byte sector holds four.
        for (size_t j = 0; j < ssz / 128; ++j) {
            const uint8_t* e = buf.data() + 128 * j;
            RawEntry r;
            // The byte length is capped at the 64-byte name field. A length of 10 yields five
            // units, and the last of them is the zero that is popped next.
            const size_t len = std::min<size_t>(64, uint32_t(e[0x40]) | uint32_t(e[0x41]) << 8);
            // The length counts the terminating zero.
            for (size_t i = 0; i + 1 < len; i += 2) r.name.push_back(static_cast<char16_t>(e[i] | e[i + 1] << 8));
            while (!r.name.empty() && r.name.back() == 0) r.name.pop_back();
            r.type = e[0x42];
            r.left = Le32(e + 0x44);
            r.right = Le32(e + 0x48);
            r.child = Le32(e + 0x4C);
            r.at = sectorAt(s) + static_cast<off_t>(128 * j);
            entries.push_back(std::move(r));
        }
        // The table must have a slot for the sector just read, or the next link cannot be found.
        if (s >= fat.size()) return std::nullopt;
        s = fat[s];
    }
    // Entry 0 must be the root (type 5); otherwise nothing can be mapped onto the tree.
    if (entries.empty() || entries[0].type != 5) return std::nullopt;
    return entries;
}

// Calls `visit(entry, parent)` for every storage below `storage` (parent
// is the caller's token for the storage holding it), depth first.
template <typename Token, typename Visit>
void EachStorage(const std::vector<RawEntry>& entries, uint32_t storage, Token parent, Visit&& visit,
                 std::vector<bool>& seen, int depth) {
    // Nesting deeper than kMaxDepth is left unvisited, not reported.
    if (depth > kMaxDepth) return;
    // The children of a storage are reached from its child link through their left and right
    // links. An explicit stack walks them in no particular order, which does not matter because
    // visit matches by name.
    std::vector<uint32_t> todo{entries[storage].child};
    while (!todo.empty()) {
        const uint32_t i = todo.back();
        todo.pop_back();
        // seen is shared by the whole walk, so a link back to any entry already visited, even
        // under another storage, is skipped and a damaged directory cannot loop.
        if (i >= entries.size() || seen[i]) continue;
        seen[i] = true;
        todo.push_back(entries[i].left);
        todo.push_back(entries[i].right);
        // Streams, the root and unused slots are walked for their links but are not visited.
        if (entries[i].type != 1) continue;
        // visit returns the token for this storage's contents, or nullopt to skip everything below
        // it.
        if (auto mine = visit(entries[i], parent)) EachStorage(entries, i, *mine, visit, seen, depth + 1);
    }
}

}  // namespace

// One element of the in-memory tree. A NodeId is an index into Impl::nodes, kRoot is the root
// storage, and nodes are only ever appended, so ids stay valid while the object lives.
struct Node {
    std::u16string name;
    ElementKind kind = ElementKind::Stream;
    NodeId parent = kRoot;
    std::vector<NodeId> children;  // kept in compound-file order
    std::optional<ClassId> classId;
    std::optional<StorageTimes> times;          // storages
    // A stream's length as read from the file. SetStreamData, CopySubtree and ImageWrite keep it
    // equal to data's size, and Get prefers data's size when data is present.
    uint64_t size = 0;
    // A reference held by this node and dropped by Release.
    GsfInput* source = nullptr;                 // element of the opened file
    std::optional<std::vector<uint8_t>> data;   // created, set, copied or written
    bool broken = false;                        // listed, but libgsf could not open it
};

struct CompoundFile::Impl {
    std::vector<Node> nodes;
    // The path that writes go to, also passed to libgsf's sink; empty for CreateInMemory.
    std::string target;
    bool writable = false;
    bool created = false;
    // Set by every change. Commit clears it after a successful write, and Close writes an opened
    // file only while it is set.
    bool dirty = false;
    // Once set, every change is refused and Close returns closeResult again.
    bool closed = false;
    // input and infile stay alive while the file is open, because the nodes' sources read through
    // them.
    GsfInput* input = nullptr;
    GsfInfile* infile = nullptr;
    std::unique_ptr<Replacement> creating;  // a created file's, begun at Create
    std::optional<FileStamp> opened;        // the opened file as it was read
    // Passed to ReplaceFile on every write-back; not owned here.
    ReplaceFaults* faults = nullptr;
    // The outcome of the last write-back or created-file commit, read through LastWriteStatus.
    ReplaceStatus status;
    bool closeResult = true;
    // The stream that ImageRead, ImageWrite and ImageSize work on.
    std::optional<NodeId> main;

    ~Impl() { Release(); }

    // Drops every libgsf reference, the children's sources before the infile and input they read
    // from, and the pending replacement. Close and the destructor both call it; a second call does
    // nothing because each pointer is cleared.
    void Release() {
        for (Node& n : nodes) {
            if (n.source) g_object_unref(n.source);
            n.source = nullptr;
        }
        if (infile) g_object_unref(infile);
        infile = nullptr;
        if (input) g_object_unref(input);
        input = nullptr;
        creating.reset();  // also removes what a failure left
    }

    bool Valid(NodeId id) const { return id < nodes.size(); }

    // Finds the first storage child whose name matches in any case; a stream with the same name is
    // passed over, so times never land on a stream.
    std::optional<NodeId> StorageChild(NodeId parent, std::u16string_view name) const {
        for (NodeId k : nodes[parent].children)
            if (nodes[k].kind == ElementKind::Storage && SameName(nodes[k].name, name)) return k;
        return std::nullopt;
    }

    // libgsf neither reads nor writes the dates: they come from the
    // directory itself.
    void ReadTimes(int fd) {
        // When the directory cannot be followed, every storage's times stay unset and GetTimes
        // reports a value-initialised StorageTimes.
        auto entries = ReadDirectory(fd);
        if (!entries) return;
        auto get = [&](const RawEntry& e) {
            StorageTimes t{};
            // Reads the time bytes that follow the entry's offset 0x64; a short read leaves the
            // rest zero.
            PreadAll(fd, t.data(), t.size(), e.at + 0x64);
            return t;
        };
        nodes[kRoot].times = get((*entries)[0]);
        std::vector<bool> seen(entries->size());
        // Directory storages are matched to nodes by name under the same parent; one with no
        // matching node is skipped, together with everything below it.
        EachStorage(*entries, 0, kRoot, [&](const RawEntry& e, NodeId parent) -> std::optional<NodeId> {
            auto k = StorageChild(parent, e.name);
            if (k) nodes[*k].times = get(e);
            return k;
        }, seen, 0);
    }

    // The counterpart of ReadTimes, for a file just written: it finds each storage's entry again
    // by name and stores the node's times over what libgsf left there. Nodes without times keep
    // the file's bytes; a failed pwrite makes the result false, but the walk goes on.
    bool WriteTimes(int fd) const {
        auto entries = ReadDirectory(fd);
        if (!entries) return false;
        bool ok = true;
        auto put = [&](const RawEntry& e, NodeId id) {
            if (const auto& t = nodes[id].times)
                ok = pwrite(fd, t->data(), t->size(), e.at + 0x64) == ssize_t(t->size()) && ok;
        };
        put((*entries)[0], kRoot);
        std::vector<bool> seen(entries->size());
        EachStorage(*entries, 0, kRoot, [&](const RawEntry& e, NodeId parent) -> std::optional<NodeId> {
            auto k = StorageChild(parent, e.name);
            if (k) put(e, *k);
            return k;
        }, seen, 0);
        return ok;
    }

    // Appends the node and links it into the parent's children at its place in compound-file
    // order; among equal names the newest goes last. With the children "B" and "AA", adding "C"
    // places it between them.
    NodeId AddChild(NodeId parent, Node node) {
        node.parent = parent;
        NodeId id = static_cast<NodeId>(nodes.size());
        // Copied before the move, because the comparison still needs the name once node has been
        // moved from.
        std::u16string name = node.name;
        nodes.push_back(std::move(node));
        // Taken after push_back, which may reallocate nodes and would leave an earlier reference
        // to the parent dangling.
        auto& kids = nodes[parent].children;
        auto at = std::upper_bound(kids.begin(), kids.end(), name, [this](const std::u16string& n, NodeId k) {
            return NameBefore(n, nodes[k].name);
        });
        kids.insert(at, id);
        return id;
    }

    // Matches any child of either kind whose name is equal in any case; creating and copying
    // refuse such duplicates.
    bool HasChild(NodeId parent, std::u16string_view name) const {
        for (NodeId k : nodes[parent].children)
            if (SameName(nodes[k].name, name)) return true;
        return false;
    }

    // Mirrors libgsf's view of the file into nodes, depth first. It returns false only when the
    // nesting passes kMaxDepth, and that makes Open fail.
    bool ReadTree(GsfInfile* dir, NodeId parent, int depth) {
        if (depth > kMaxDepth) return false;
        int count = gsf_infile_num_children(dir);
        for (int i = 0; i < count; ++i) {
            Node node;
            node.name = FromUtf8(gsf_infile_name_by_index(dir, i));
            GsfInput* child = gsf_infile_child_by_index(dir, i);
            // A child that libgsf lists but cannot open is kept as a broken node, so it still
            // shows in Children and blocks any write-back that would drop it.
            if (!child) {
                node.broken = true;
                AddChild(parent, std::move(node));
                continue;
            }
            node.source = child;
            // A child that is an infile answers with its child count, 0 or more, and becomes a
            // storage; anything else gets -1 and becomes a stream.
            int grandChildren = GSF_IS_INFILE(child) ? gsf_infile_num_children(GSF_INFILE(child)) : -1;
            if (grandChildren >= 0) {
                node.kind = ElementKind::Storage;
                ClassId id{};
                if (GSF_IS_INFILE_MSOLE(child) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), id.data()))
                    node.classId = id;
                // Added before the recursion, so the grandchildren receive this node's id as their
                // parent.
                NodeId me = AddChild(parent, std::move(node));
                if (!ReadTree(GSF_INFILE(child), me, depth + 1)) return false;
            } else {
                node.kind = ElementKind::Stream;
                gsf_off_t size = gsf_input_size(child);
                // A size of zero or below from libgsf is stored as 0.
                node.size = size > 0 ? static_cast<uint64_t>(size) : 0;
                AddChild(parent, std::move(node));
            }
        }
        return true;
    }

    // The whole content of a stream, read from the file when not in memory.
    std::optional<std::vector<uint8_t>> Content(NodeId id, uint64_t limit) const {
        const Node& n = nodes[id];
        if (n.kind != ElementKind::Stream || n.broken) return std::nullopt;
        if (n.data) {
            // limit caps the copy: a 100-byte stream read with limit 10 yields its first 10 bytes.
            size_t take = static_cast<size_t>(std::min<uint64_t>(limit, n.data->size()));
            return std::vector<uint8_t>(n.data->begin(), n.data->begin() + static_cast<ptrdiff_t>(take));
        }
        // A stream that has neither data in memory nor a source reads as empty.
        if (!n.source) return std::vector<uint8_t>();
        uint64_t want = std::min(limit, n.size);
        std::vector<uint8_t> out;
        // A size from a damaged file may be too large to allocate; that is reported as no content
        // rather than thrown.
        try {
            out.resize(static_cast<size_t>(want));
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
        if (want && !ReadSource(n, 0, out.data(), want)) return std::nullopt;
        return out;
    }

    // Seeks to pos and fills count bytes in kChunk steps. libgsf either reads a whole step or
    // fails, so done advances by whole steps: 150000 bytes go as 65536, 65536 and 18928.
    static bool ReadSource(const Node& n, uint64_t pos, uint8_t* buf, uint64_t count) {
        if (gsf_input_seek(n.source, static_cast<gsf_off_t>(pos), G_SEEK_SET)) return false;  // TRUE: failed
        uint64_t done = 0;
        while (done < count) {
            size_t step = static_cast<size_t>(std::min<uint64_t>(kChunk, count - done));
            if (!gsf_input_read(n.source, step, buf + done)) return false;
            done += step;
        }
        return true;
    }

    // Brings the main stream into memory at its first use.
    bool LoadMain() {
        // main must be set, and every caller checks this first. Once loaded, the data stays in
        // memory, and ImageSize, Get and Content all use it from then on.
        Node& n = nodes[*main];
        if (n.data) return true;
        auto content = Content(*main, UINT64_MAX);
        if (!content) return false;
        n.data = std::move(*content);
        return true;
    }

    // Writes a stream in memory from memory, and an empty one without calling libgsf at all. A
    // stream with no data and no source is written empty. One still in the file is copied from its
    // source in kChunk pieces through a single buffer.
    bool WriteStream(GsfOutput* out, const Node& n) const {
        if (n.data) return n.data->empty() || gsf_output_write(out, n.data->size(), n.data->data());
        if (!n.source) return true;
        if (gsf_input_seek(n.source, 0, G_SEEK_SET)) return false;
        std::vector<uint8_t> buf(kChunk);
        uint64_t done = 0;
        while (done < n.size) {
            size_t step = static_cast<size_t>(std::min<uint64_t>(kChunk, n.size - done));
            if (!gsf_input_read(n.source, step, buf.data())) return false;
            if (!gsf_output_write(out, step, buf.data())) return false;
            done += step;
        }
        return true;
    }

    // Recreates a storage's children in their stored order: storages with their class ids and
    // contents, streams with their bytes. The first failure ends the whole write.
    bool WriteChildren(GsfOutfile* dir, NodeId id) const {
        for (NodeId k : nodes[id].children) {
            const Node& n = nodes[k];
            if (n.broken) return false;  // writing it back would lose it
            auto name = ToUtf8(n.name);
            if (!name) return false;
            bool isDir = n.kind == ElementKind::Storage;
            GsfOutput* child = gsf_outfile_new_child(dir, name->c_str(), isDir);
            if (!child) return false;
            bool ok;
            if (isDir) {
                if (n.classId) gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child), n.classId->data());
                ok = WriteChildren(GSF_OUTFILE(child), k);
            } else {
                ok = WriteStream(child, n);
            }
            // Each child is closed and released even after a failure, and a failed close counts as
            // a failure.
            ok = gsf_output_close(child) && ok;
            g_object_unref(child);
            if (!ok) return false;
        }
        return true;
    }

    // Writes the whole tree into `fd`; errno tells a failure.
    bool WriteTo(int fd) {
        // A duplicate descriptor, so the fclose below closes only the copy and the caller's fd
        // stays open.
        const int own = dup(fd);
        FILE* fp = own >= 0 ? fdopen(own, "wb") : nullptr;
        if (!fp) {
            if (own >= 0) close(own);
            return false;
        }
        int error = 0;
        // Keeps the errno of the first failure only, or EIO when errno was left at 0, so later
        // cleanup calls cannot overwrite the cause.
        auto note = [&](bool ok) {
            if (!ok && error == 0) error = errno ? errno : EIO;
            return ok;
        };
        errno = 0;
        // keep_open is TRUE, so the sink leaves fp open and this function closes it itself.
        GsfOutput* sink = gsf_output_stdio_new_FILE(target.c_str(), fp, TRUE);
        if (!sink) {
            note(false);
            fclose(fp);
            errno = error;
            return false;
        }
        GsfOutfile* out = gsf_outfile_msole_new(sink);
        bool ok = note(out != nullptr);
        if (ok) {
            if (nodes[kRoot].classId) gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), nodes[kRoot].classId->data());
            ok = note(WriteChildren(out, kRoot));
            ok = note(gsf_output_close(GSF_OUTPUT(out))) && ok;
            g_object_unref(out);
        }
        // The outfile closes its sink itself when it is closed.
        if (!gsf_output_is_closed(sink)) ok = note(gsf_output_close(sink)) && ok;
        g_object_unref(sink);
        // The FILE's buffer must reach the file before WriteTimes reads the directory back through
        // the descriptor.
        ok = note(fflush(fp) == 0) && ok;
        // libgsf writes no times: every storage gets its own.
        ok = ok && note(WriteTimes(fileno(fp)));
        ok = note(fclose(fp) == 0) && ok;
        // The caller reads the first error here, not whatever the last call set.
        if (!ok) errno = error;
        return ok;
    }

    // Writes the whole file back over the one it was read from, while that
    // is still the file as it was read.
    bool WriteBack() {
        ReplaceOptions options;
        // The stamp of the file as it was read, given to ReplaceFile as the state it expects.
        options.expect = opened;
        options.faults = faults;
        status = ReplaceFile(target, [this](int fd) { return WriteTo(fd); }, options);
        if (!status.Ok()) return false;
        // Later write-backs expect the file that this one wrote, so a Commit followed by a Close
        // still works.
        opened = status.written;
        return true;
    }

    // A created file: into the replacement begun at its creation.
    bool WriteCreated() {
        // CreateInMemory files have no replacement, so nothing is written.
        if (!creating) return true;  // held in memory alone
        errno = 0;
        if (!WriteTo(creating->Fd())) {
            // WriteTo failed, so the status is built here from its errno. Resetting creating
            // releases the replacement without committing it.
            status = {ReplaceFailure::Io, errno ? errno : EIO, {}};
            creating.reset();
            return false;
        }
        // Only a complete write is committed. creating is released on both paths, so a second call
        // writes nothing.
        status = creating->Commit();
        creating.reset();
        return status.Ok();
    }
};

// O_NONBLOCK keeps the open from waiting on a FIFO or a device. Only a regular file whose first
// eight bytes match kSignature counts, and any failure to open or read gives false.
bool IsCompoundFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    uint8_t head[8] = {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && PreadAll(fd, head, sizeof head, 0) == sizeof head &&
              std::memcmp(head, kSignature, sizeof head) == 0;
    close(fd);
    return ok;
}

CompoundFile::CompoundFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Opens path and keeps the descriptor only if it names a regular file; otherwise it closes any
// descriptor it opened and returns -1.
int OpenRegularFile(const std::string& path, int flags, unsigned createMode) {
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, createMode);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    // Cleared once the file is known to be regular, so that later reads and writes block normally.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

CompoundFile::~CompoundFile() = default;

// Opening reads only the tree and the times; stream bytes stay behind their sources. Any failure
// returns nullptr, and the partly built Impl releases whatever it held as it is destroyed.
std::unique_ptr<CompoundFile> CompoundFile::Open(const std::string& path, bool writable) {
    InitGsf();
    int fd = OpenRegularFile(path, writable ? O_RDWR : O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->writable = writable;
    impl->target = path;
    // Taken from the descriptor before anything is read; WriteBack passes it to ReplaceFile as the
    // expected state.
    impl->opened = FileStamp::Of(fd);

    // From here on fp owns fd; only fclose may close it.
    FILE* fp = fdopen(fd, "rb");
    if (!fp) {
        close(fd);
        return nullptr;
    }
    // keep_open is FALSE, so the input takes fp and closes it when it is released; fd therefore
    // lives exactly as long as input.
    impl->input = gsf_input_stdio_new_FILE(path.c_str(), fp, FALSE);
    if (!impl->input) {
        fclose(fp);
        return nullptr;
    }
    GError* err = nullptr;
    impl->infile = gsf_infile_msole_new(impl->input, &err);
    // The error text is not kept; a null infile alone signals the failure.
    if (err) g_error_free(err);
    if (!impl->infile) return nullptr;

    Node root;
    // libgsf gives the root no node of its own, so one is made here, at index kRoot, before the
    // tree is read under it.
    root.name = u"Root Entry";
    root.kind = ElementKind::Storage;
    ClassId id{};
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(impl->infile), id.data())) root.classId = id;
    impl->nodes.push_back(std::move(root));
    if (!impl->ReadTree(impl->infile, kRoot, 0)) return nullptr;
    // Runs after ReadTree, because times are matched to nodes that must already exist; fd is still
    // open through input. Failing to read the times does not fail the open.
    impl->ReadTimes(fd);
    return std::unique_ptr<CompoundFile>(new CompoundFile(std::move(impl)));
}

// The file is written only at Close; until then its content lives in memory, as with
// CreateInMemory.
std::unique_ptr<CompoundFile> CompoundFile::Create(const std::string& path, bool failIfExists) {
    InitGsf();
    ReplaceOptions options;
    options.mustBeNew = failIfExists;
    // Begun now, so a folder or a file that refuses it fails here.
    std::unique_ptr<Replacement> creating = Replacement::Begin(path, options, nullptr);
    if (!creating) return nullptr;
    std::unique_ptr<CompoundFile> f = CreateInMemory();
    f->impl_->target = path;
    f->impl_->creating = std::move(creating);
    return f;
}

// Has no path and no replacement: Close writes nothing and Commit refuses it, but WriteTo can
// still write it to a descriptor.
std::unique_ptr<CompoundFile> CompoundFile::CreateInMemory() {
    InitGsf();
    auto impl = std::make_unique<Impl>();
    impl->writable = true;
    impl->created = true;
    Node root;
    root.name = u"Root Entry";
    root.kind = ElementKind::Storage;
    // A new root gets the current time in both halves of its times.
    root.times = NowTimes();
    impl->nodes.push_back(std::move(root));
    return std::unique_ptr<CompoundFile>(new CompoundFile(std::move(impl)));
}

// Returns the elements of a storage in compound-file order; an invalid id or a stream gives an
// empty list.
std::vector<Element> CompoundFile::Children(NodeId storage) const {
    std::vector<Element> out;
    if (!impl_->Valid(storage)) return out;
    for (NodeId k : impl_->nodes[storage].children)
        if (auto e = Get(k)) out.push_back(*e);
    return out;
}

// Returns the first child whose name is equal in any case, whether storage or stream.
std::optional<Element> CompoundFile::Child(NodeId storage, std::u16string_view name) const {
    if (!impl_->Valid(storage)) return std::nullopt;
    for (NodeId k : impl_->nodes[storage].children)
        if (SameName(impl_->nodes[k].name, name)) return Get(k);
    return std::nullopt;
}

std::optional<Element> CompoundFile::Get(NodeId id) const {
    if (!impl_->Valid(id)) return std::nullopt;
    const Node& n = impl_->nodes[id];
    Element e;
    e.id = id;
    e.name = n.name;
    e.kind = n.kind;
    // Storages report size 0; a stream reports its in-memory length once it has one.
    e.size = n.kind == ElementKind::Stream ? (n.data ? n.data->size() : n.size) : 0;
    return e;
}

// limit caps the bytes returned. The result is nullopt for a storage, a broken stream or a failed
// read.
std::optional<std::vector<uint8_t>> CompoundFile::ReadStream(NodeId stream, uint64_t limit) const {
    if (!impl_->Valid(stream)) return std::nullopt;
    return impl_->Content(stream, limit);
}

// Refused on a read-only or closed file, under a stream, for an invalid name, or when any child
// already has the name in any case.
std::optional<NodeId> CompoundFile::CreateStorage(NodeId parent, std::u16string_view name) {
    if (!impl_->writable || impl_->closed || !impl_->Valid(parent) ||
        impl_->nodes[parent].kind != ElementKind::Storage || !ValidName(name) || impl_->HasChild(parent, name))
        return std::nullopt;
    Node n;
    n.name = std::u16string(name);
    n.kind = ElementKind::Storage;
    impl_->dirty = true;
    return impl_->AddChild(parent, std::move(n));
}

std::optional<NodeId> CompoundFile::CreateStream(NodeId parent, std::u16string_view name) {
    if (!impl_->writable || impl_->closed || !impl_->Valid(parent) ||
        impl_->nodes[parent].kind != ElementKind::Storage || !ValidName(name) || impl_->HasChild(parent, name))
        return std::nullopt;
    Node n;
    n.name = std::u16string(name);
    n.kind = ElementKind::Stream;
    // An empty buffer, so the new stream is written out as zero bytes and never looks for a
    // source.
    n.data.emplace();
    impl_->dirty = true;
    return impl_->AddChild(parent, std::move(n));
}

// Replaces the whole content; data takes precedence over the source everywhere, so the old bytes
// are no longer read.
bool CompoundFile::SetStreamData(NodeId stream, std::vector<uint8_t> data) {
    if (!impl_->writable || impl_->closed || !impl_->Valid(stream)) return false;
    Node& n = impl_->nodes[stream];
    if (n.kind != ElementKind::Stream || n.broken) return false;
    n.size = data.size();
    n.data = std::move(data);
    impl_->dirty = true;
    return true;
}

// Copies an element from source, which may be this file, under parent; for a storage it copies
// everything below it too. Streams are read into memory, so the copy does not depend on the source
// staying open.
bool CompoundFile::CopySubtree(const CompoundFile& source, NodeId from, NodeId parent) {
    if (!impl_->writable || impl_->closed || !impl_->Valid(parent) || !source.impl_->Valid(from) ||
        impl_->nodes[parent].kind != ElementKind::Storage)
        return false;
    if (&source == this) {
        // Copying a storage into itself would never end.
        for (NodeId p = parent;; p = impl_->nodes[p].parent) {
            if (p == from) return false;
            if (p == kRoot) break;
        }
    }
    const Node& src = source.impl_->nodes[from];
    if (src.broken || impl_->HasChild(parent, src.name)) return false;
    Node n;
    n.name = src.name;
    n.kind = src.kind;
    n.classId = src.classId;
    n.times = src.times;
    if (n.kind == ElementKind::Stream) {
        auto content = source.impl_->Content(from, UINT64_MAX);
        if (!content) return false;
        n.size = content->size();
        n.data = std::move(*content);
    }
    // src refers into source's nodes, which AddChild may reallocate when both files are the same.
    // That is why the children are copied first and src is not used after AddChild.
    std::vector<NodeId> kids = src.children;  // copy: `this` may be `source`
    NodeId me = impl_->AddChild(parent, std::move(n));
    impl_->dirty = true;
    // When a copy further down fails, the elements already added stay in the tree.
    for (NodeId k : kids)
        if (!CopySubtree(source, k, me)) return false;
    return true;
}

// Picks the stream the Image calls work on. It is allowed on read-only files too, where only
// ImageRead succeeds.
bool CompoundFile::SetMainStream(NodeId stream) {
    if (!impl_->Valid(stream)) return false;
    const Node& n = impl_->nodes[stream];
    if (n.kind != ElementKind::Stream || n.broken) return false;
    impl_->main = stream;
    return true;
}

std::optional<NodeId> CompoundFile::MainStream() const { return impl_->main; }

// Returns the number of bytes copied: 0 at or past the end or for n == 0, and -1 when there is no
// main stream or it cannot be loaded. With a 100-byte image, pos 90 and n 20 copy 10.
int64_t CompoundFile::ImageRead(uint64_t pos, void* buf, uint64_t n) const {
    if (!impl_->main || impl_->closed) return -1;
    // Callers read a few bytes at a time; the image is read from the file once.
    if (!impl_->LoadMain()) return -1;
    const auto& data = *impl_->nodes[*impl_->main].data;
    if (pos >= data.size() || n == 0) return 0;
    uint64_t take = std::min<uint64_t>(n, data.size() - pos);
    std::memcpy(buf, data.data() + pos, static_cast<size_t>(take));
    return static_cast<int64_t>(take);
}

int64_t CompoundFile::ImageWrite(uint64_t pos, const void* buf, uint64_t n) {
    if (!impl_->main || !impl_->writable || impl_->closed) return -1;
    if (n == 0) return 0;
    // pos + n must not wrap around, so pos near UINT64_MAX is refused before any change.
    if (pos > UINT64_MAX - n || !impl_->LoadMain()) return -1;
    auto& data = *impl_->nodes[*impl_->main].data;
    try {
        // Writing 10 bytes at 120 into a 100-byte image makes it 130 long, with bytes 100 to 119
        // zero.
        if (pos + n > data.size()) data.resize(static_cast<size_t>(pos + n));  // a gap reads as zeros
    } catch (const std::exception&) {
        return -1;
    }
    std::memcpy(data.data() + pos, buf, static_cast<size_t>(n));
    impl_->nodes[*impl_->main].size = data.size();
    impl_->dirty = true;
    return static_cast<int64_t>(n);
}

// Does not load the image; before the first ImageRead or ImageWrite this is the size read from the
// file.
uint64_t CompoundFile::ImageSize() const {
    if (!impl_->main) return 0;
    const Node& n = impl_->nodes[*impl_->main];
    return n.data ? n.data->size() : n.size;
}

// A storage without a class id reports a value-initialised ClassId; only streams and invalid ids
// give nullopt.
std::optional<ClassId> CompoundFile::GetClassId(NodeId storage) const {
    if (!impl_->Valid(storage) || impl_->nodes[storage].kind != ElementKind::Storage) return std::nullopt;
    return impl_->nodes[storage].classId.value_or(ClassId{});
}

bool CompoundFile::SetClassId(NodeId storage, const ClassId& id) {
    if (!impl_->writable || impl_->closed || !impl_->Valid(storage) ||
        impl_->nodes[storage].kind != ElementKind::Storage)
        return false;
    impl_->nodes[storage].classId = id;
    impl_->dirty = true;
    return true;
}

std::optional<StorageTimes> CompoundFile::GetTimes(NodeId storage) const {
    if (!impl_->Valid(storage) || impl_->nodes[storage].kind != ElementKind::Storage) return std::nullopt;
    return impl_->nodes[storage].times.value_or(StorageTimes{});
}

bool CompoundFile::SetTimes(NodeId storage, const StorageTimes& times) {
    if (!impl_->writable || impl_->closed || !impl_->Valid(storage) ||
        impl_->nodes[storage].kind != ElementKind::Storage)
        return false;
    impl_->nodes[storage].times = times;
    impl_->dirty = true;
    return true;
}

// The second eight bytes of the root's times are read as its modification time. The result is 0
// when the root has none, as after a directory that could not be read.
int64_t CompoundFile::RootModificationTime() const {
    const auto& t = impl_->nodes.empty() ? std::nullopt : impl_->nodes[kRoot].times;
    return t ? FileTimeToUnix(t->data() + 8) : 0;
}

// Writes whatever is pending, then releases every resource whatever the outcome; later calls only
// repeat the first result. A created file is always written here, changed or not; an opened one
// only when dirty.
bool CompoundFile::Close() {
    Impl& im = *impl_;
    if (im.closed) return im.closeResult;
    // Set before writing, so even a failed write leaves the file closed and refusing changes.
    im.closed = true;
    bool ok = true;
    if (im.created)
        ok = im.WriteCreated();
    else if (im.dirty)
        ok = im.WriteBack();
    im.Release();
    im.closeResult = ok;
    return ok;
}

// Writes an opened file's changes now and keeps it open; created files are written only by Close.
// dirty stays set on failure, so Close tries again.
bool CompoundFile::Commit() {
    Impl& im = *impl_;
    if (im.closed || !im.writable || im.created) return false;
    if (!im.dirty) return true;
    if (!im.WriteBack()) return false;
    im.dirty = false;
    return true;
}

const ReplaceStatus& CompoundFile::LastWriteStatus() const { return impl_->status; }

const std::optional<FileStamp>& CompoundFile::Stamp() const { return impl_->opened; }

// Takes effect from the next write-back.
void CompoundFile::SetReplaceFaults(ReplaceFaults* faults) { impl_->faults = faults; }

// Writes the whole tree into fd directly, without ReplaceFile and without any check of the
// expected stamp.
bool CompoundFile::WriteTo(int fd) { return impl_->WriteTo(fd); }

}  // namespace storage
