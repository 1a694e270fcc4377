// libFuzzer target: the code-stream walker over an arbitrary body, in every
// kind of walk; a listing into a list that takes its code lines by place
// must list what a listing with every text lists. The first input byte chooses the set-up: a low nibble of 1
// puts the body just before the end of the first 64000-byte window (so
// that items straddle it; rarer, as such walks are long), bit 5 gives the
// file the old layout for the extraction.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/TextOps.h"
#include "engine/Walker.h"
#include "fuzz/FuzzProfile.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/Recording.h"

namespace {

testsupport::ScopedTempDir& Dir() {
    static testsupport::ScopedTempDir dir;
    return dir;
}

std::vector<uint8_t> Build(const uint8_t* data, size_t size, bool straddle, bool oldLayout) {
    testsupport::DocBuilder b;
    if (oldLayout) b.header.major = 0;
    testsupport::Packet style;
    style.type = 0x30;
    b.Add(style);
    testsupport::Packet font;
    font.type = 0x20;
    b.Add(font);
    // Text under the older grammar, which lists every 0x00 as a line of its
    // own: 64,000 of them per walk would only slow the search for faults.
    if (straddle) b.body.Raw(std::vector<uint8_t>(engine::kWalkWindow - 40, fuzzprofile::Glimmet() ? 'x' : 0));
    b.body.Raw(std::vector<uint8_t>(data, data + size));
    return b.Build();
}

// A list as a test records it, every line appended kept in order beside
// (a damage finding merges into the line before, taking it back); or, with
// `byPlace`, one that takes code lines by tag and place as the Codes page
// does and gives such a line's text as the reference listed it.
class Lines final : public engine::ListTarget {
public:
    struct Line {
        bool placed;
        uint32_t tag;
        int64_t place;
        size_t ordinal;  // the how-manieth line appended
    };
    explicit Lines(bool byPlace, const std::vector<std::string>* reference = nullptr)
        : ListTarget(byPlace), reference_(reference) {}
    void Append(std::string_view text, uint32_t tag) override { AppendAt(text, tag, engine::kNoFileOffset); }
    void AppendAt(std::string_view text, uint32_t tag, int64_t place) override {
        lines.push_back({false, tag, place, appended.size()});
        appended.emplace_back(text);
    }
    void AppendPlaced(uint32_t tag, int64_t place) override {
        lines.push_back({true, tag, place, appended.size()});
        appended.emplace_back();
    }
    size_t Size() const override { return lines.size(); }
    std::string Text(size_t i) const override {
        if (i >= lines.size()) return {};
        const size_t n = lines[i].ordinal;
        return lines[i].placed ? (reference_ && n < reference_->size() ? (*reference_)[n] : "?") : appended[n];
    }
    uint32_t Tag(size_t i) const override { return i < lines.size() ? lines[i].tag : 0; }
    void RemoveLast() override {
        if (!lines.empty()) lines.pop_back();
    }

    std::vector<Line> lines;
    std::vector<std::string> appended;  // empty for a line taken by place

private:
    const std::vector<std::string>* reference_;
};

// A listing into a list that takes code lines by place gives the lines, tags
// and places of the listing with every text, and the text of every line it
// does not take so.
void SameByPlace(engine::DocFile* f, int mode, uint32_t groupMask, uint32_t classMask, uint32_t length) {
    Lines reference(false);
    const int32_t want = engine::ListDocumentCodes(f, &reference, mode, groupMask, classMask, length);
    Lines placing(true, &reference.appended);
    const int32_t got = engine::ListDocumentCodes(f, &placing, mode, groupMask, classMask, length);
    if (got != want || placing.lines.size() != reference.lines.size()) std::abort();
    for (size_t i = 0; i < reference.lines.size(); ++i) {
        const Lines::Line& a = placing.lines[i];
        const Lines::Line& b = reference.lines[i];
        if (a.tag != b.tag || a.place != b.place || a.ordinal != b.ordinal) std::abort();
        if (!a.placed && placing.appended[a.ordinal] != reference.appended[b.ordinal]) std::abort();
    }
}

// The check's counting and cross reference, or a usage walk seeking `sought`.
int32_t CheckPass(engine::DocFile* f, testsupport::ScopedContext& c, engine::Operation op, uint32_t sought,
                  engine::ListTarget* sink) {
    engine::SinkSwitches switches;
    switches.defaultList = sought != 0 ? nullptr : &c.defaultList;
    switches.soughtId = sought;
    const engine::OperationScope scope(op, switches);
    engine::CodeWalkRequest rq;
    rq.file = f;
    rq.sink = sink;
    rq.groupMask = rq.classMask = 0xFFFFFFFF;
    return engine::WalkCodeStream(rq);
}

void Walk(const std::string& path, uint32_t bodySize) {
    testsupport::ScopedContext c;
    engine::FileHeader header;
    int readOnly = 0, verdict = 0;
    engine::DocFile* f = engine::OpenDocument(path, &header, &readOnly, &verdict);
    if (!f) std::abort();  // the builder's documents always open
    const engine::DefaultListScope noDefaultList(nullptr);
    const uint32_t body = header.DocOffset();
    const uint32_t end = body + bodySize;

    for (int mode : {engine::kModeHex, engine::kModeDecoded})
        engine::ListDocumentCodes(f, &c.list, mode, 0xFFFFFFFF, 0xFFFFFFFF, engine::kWalkToEnd);
    engine::ListDocumentCodes(f, &c.list, engine::kModeDecoded, 0x5555, 0x16, 100);
    SameByPlace(f, engine::kModeDecoded, 0xFFFFFFFF, 0xFFFFFFFF, engine::kWalkToEnd);
    SameByPlace(f, engine::kModeHex, 0xFFFF0000, 0x8000001C, engine::kWalkToEnd);
    SameByPlace(f, engine::kModeDecoded, 0x5555, 0x16, bodySize / 2 + 1);

    c.log.Clear();
    c.list.lines.clear();
    CheckPass(f, c, engine::Operation::CheckCount, 0, nullptr);
    CheckPass(f, c, engine::Operation::CheckBook, 0, nullptr);
    CheckPass(f, c, engine::Operation::UsageList, 1, &c.list);

    // What the doubles record is dropped between walks: a straddling body
    // makes long listings.
    auto drop = [&] {
        c.log.Clear();
        c.list.lines.clear();
        c.detail.lines.clear();
        c.defaultList.lines.clear();
    };
    drop();
    {
        const engine::DescribeIntoScope into(&c.detail);
        const uint32_t places[] = {body, body + 1, body + bodySize / 2, end > 0 ? end - 1 : 0, end, end + 5};
        for (uint32_t at : places)
            for (int mode : {engine::kModeHex, engine::kModeDecoded}) {
                engine::DescribeCodeAt(f, &c.detail, at, mode, engine::kWalkToEnd);
                drop();
            }
        // Damaged places dump up to a window each: the last byte, and the first
        // booked range.
        engine::DescribeCodeAt(f, &c.detail, engine::kTagDamage | (end > 0 ? end - 1 : 0), engine::kModeDecoded,
                               engine::kWalkToEnd);
        if (!engine::Ctx().check.ranges.empty())
            engine::DescribeCodeAt(f, &c.detail, engine::kTagDamage | engine::Ctx().check.ranges[0].start,
                                   engine::kModeHex, engine::kWalkToEnd);
    }
    drop();

    engine::SearchDocumentText(f, 0, engine::kWalkToEnd, "ab", false);
    engine::SearchDocumentText(f, body + 3, engine::kWalkToEnd, "A", true);

    const std::string text = Dir().File("extract.txt");
    if (engine::DocFile* out = engine::OpenDocFile(text, engine::kOpenRead | engine::kOpenWrite | engine::kOpenCreate)) {
        engine::ExtractTextBlock(out, f, &c.list, body, bodySize);
        engine::CloseDocFile(out);
    }
    engine::CloseDocument(f);

    // The extraction of a file that is not open (possibly old layout) and
    // the scramble of a copy.
    if (engine::DocFile* other = engine::OpenDocFile(path, engine::kOpenRead)) {
        if (engine::DocFile* out = engine::OpenDocFile(text, engine::kOpenRead | engine::kOpenWrite | engine::kOpenCreate)) {
            engine::ExtractTextBlock(out, other, nullptr, 0, engine::kWalkToEnd);
            engine::CloseDocFile(out);
        }
        engine::CloseDocFile(other);
    }
    if (engine::DocFile* g = engine::OpenDocument(path, &header, &readOnly, &verdict)) {
        engine::ScrambleTextBlock(g, &c.list, body, bodySize);
        engine::ScrambleTextBlock(g, &c.list, body + bodySize / 3, bodySize / 2);
        engine::CloseDocument(g);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzprofile::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool straddle = (data[0] & 0x0F) == 1;
    const bool oldLayout = (data[0] & 0x20) != 0;
    const std::vector<uint8_t> doc = Build(data + 1, size - 1, straddle, oldLayout);
    // The old layout cannot be opened as the document: walk a newer copy
    // and extract the old one as another file.
    const std::string path = Dir().File("doc.qwd");
    if (!testsupport::WriteFileBytes(path, oldLayout ? Build(data + 1, size - 1, straddle, false) : doc))
        return 0;
    const uint32_t bodySize = static_cast<uint32_t>(size - 1) + (straddle ? engine::kWalkWindow - 40 : 0);
    Walk(path, bodySize);
    if (oldLayout) {
        const std::string old = Dir().File("old.qwd");
        if (testsupport::WriteFileBytes(old, doc)) {
            testsupport::ScopedContext c;
            if (engine::DocFile* f = engine::OpenDocFile(old, engine::kOpenRead)) {
                const std::string text = Dir().File("old.txt");
                if (engine::DocFile* out = engine::OpenDocFile(text, engine::kOpenRead | engine::kOpenWrite | engine::kOpenCreate)) {
                    engine::ExtractTextBlock(out, f, nullptr, 0, engine::kWalkToEnd);
                    engine::CloseDocFile(out);
                }
                engine::CloseDocFile(f);
            }
        }
    }
    return 0;
}
