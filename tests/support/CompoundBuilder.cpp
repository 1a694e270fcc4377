/*
 * Writes compound-file fixtures through storage::CompoundFile and reads their main stream back. It
 * also holds the byte, filler, class-id and date helpers and the self-removing temporary folder
 * that the tests share. WriteCompound sets the root first, then makes the objects storage and main
 * stream, then the extra elements in order, finding each parent with Resolve, and sets storage
 * dates last.
 */
#include "tests/support/CompoundBuilder.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testsupport {
namespace {

std::optional<storage::NodeId> Resolve(const storage::CompoundFile& cf, const std::u16string& path) {
    // Walks the path one component at a time from the root: u"A/B" looks up A under the root, then
    // B under A. An empty path yields the root, and a missing or non-storage component yields
    // nothing.
    storage::NodeId at = storage::kRoot;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find(u'/', start);
        if (slash == std::u16string::npos) slash = path.size();
        auto child = cf.Child(at, std::u16string_view(path).substr(start, slash - start));
        if (!child || child->kind != storage::ElementKind::Storage) return std::nullopt;
        at = child->id;
        start = slash + 1;
    }
    return at;
}

}  // namespace

bool WriteCompound(const std::string& path, const CompoundLayout& layout) {
    auto cf = storage::CompoundFile::Create(path, false);
    if (!cf) return false;
    if (layout.rootClassId && !cf->SetClassId(storage::kRoot, *layout.rootClassId)) return false;
    if (!cf->SetTimes(storage::kRoot, layout.rootTimes.value_or(storage::StorageTimes{}))) return false;
    if (layout.withObjects) {
        auto objects = cf->CreateStorage(storage::kRoot, layout.objectsName);
        if (!objects) return false;
        if (layout.objectsClassId && !cf->SetClassId(*objects, *layout.objectsClassId)) return false;
        if (layout.objectsTimes && !cf->SetTimes(*objects, *layout.objectsTimes)) return false;
    }
    if (layout.withMain) {
        auto main = cf->CreateStream(storage::kRoot, layout.mainName);
        if (!main || !cf->SetStreamData(*main, layout.main)) return false;
    }
    // Each extra element's parent must already exist, so a storage must be listed before anything
    // placed in it.
    for (const CompoundElement& e : layout.extra) {
        auto parent = Resolve(*cf, e.parent);
        if (!parent) return false;
        if (e.storage) {
            auto id = cf->CreateStorage(*parent, e.name);
            if (!id) return false;
            if (e.classId && !cf->SetClassId(*id, *e.classId)) return false;
        } else {
            auto id = cf->CreateStream(*parent, e.name);
            if (!id || !cf->SetStreamData(*id, e.data)) return false;
        }
    }
    // Dates are set only after every storage exists, so any storage of `extra` can be named here.
    for (const auto& [path, times] : layout.storageTimes) {
        auto id = Resolve(*cf, path);
        if (!id || !cf->SetTimes(*id, times)) return false;
    }
    return cf->Close();
}

bool WriteCompound(const std::string& path, const std::vector<uint8_t>& main) {
    CompoundLayout layout;
    layout.main = main;
    return WriteCompound(path, layout);
}

std::vector<uint8_t> MainStreamBytes(const std::string& path) {
    auto root = storage::CompoundFile::Open(path, false);
    if (!root) return {};
    // The name is fixed, so a layout written with another mainName reads back empty. UINT64_MAX
    // asks for the whole stream.
    auto main = root->Child(storage::kRoot, u"Quillsuite_MAIN");
    if (!main) return {};
    return root->ReadStream(main->id, UINT64_MAX).value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> out(n);
    // Bytes wrap: i = 37 with seed 0 gives 259, which is stored as 3.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 7 + seed);
    return out;
}

storage::ClassId MakeClassId(uint8_t first) {
    storage::ClassId id{};
    for (size_t i = 0; i < id.size(); ++i) id[i] = static_cast<uint8_t>(first + i);
    return id;
}

ScopedTempDir::ScopedTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "qwtest.XXXXXX").string();
    // On failure path_ stays empty, so the destructor does nothing and File gives "/name".
    if (mkdtemp(templ.data())) path_ = templ;
}

ScopedTempDir::~ScopedTempDir() {
    if (path_.empty()) return;
    // Errors go to ec and are not reported. Each entry gains owner permissions before the iterator
    // enters it, so a folder without read access is listed only after it has gained them.
    std::error_code ec;
    // Undo read-only modes a test may have set, so removal cannot fail.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ScopedTempDir::Entries() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path_, ec)) out.push_back(e.path().filename().string());
    // Sorting lets tests compare with fixed lists: a leftover ".qw_" name sorts before "doc.qwd"
    // because '.' precedes 'd'.
    std::sort(out.begin(), out.end());
    return out;
}

storage::StorageTimes MakeTimes(int64_t seconds) {
    storage::StorageTimes t{};
    auto put = [&](size_t at, int64_t s) {
        // Seconds are shifted by 11644473600, scaled by 10,000,000 and stored little-endian.
        // Seconds 0 becomes 116444736000000000 in bytes 0 to 7, and the value one second later
        // goes in bytes 8 to 15.
        const uint64_t ticks = (static_cast<uint64_t>(s) + 11644473600ULL) * 10000000ULL;
        for (int i = 0; i < 8; ++i) t[at + i] = static_cast<uint8_t>(ticks >> (8 * i));
    };
    put(0, seconds);
    put(8, seconds + 1);
    return t;
}

}  // namespace testsupport

