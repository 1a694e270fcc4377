// listing_digest: one digest line per listing of the code summary, so that a
// change to how the summary is made can be shown to change nothing a user
// reads. Over every document in the folders given (the golden fixtures)
// and generated ones of the benchmarks' kinds, under both profiles:
//   engine  ListDocumentCodes into a recording list, with and without a
//           default list, decoded and hex, four mask pairs, two lengths:
//           every line's text, tag and place, removals, other records, result;
//           then the same listing into a list that takes code lines by
//           place, which must give the same lines (MISMATCH lines if not);
//   print   the same listing to a recording printer, one line highlighted;
//   page    the Codes page filled as the window fills it, decoded and hex,
//           filter off and on: every row's text (made again where the row
//           holds its item data alone), tag and place.
// Usage: listing_digest [--bench-mb N] [--no-page] FOLDER... > digest.txt
// Compare the output of two builds with diff. A document above 64 MB is
// left out with a note: its listing, held whole several times over, would
// take more memory than the machine has.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/Offscreen.h"
#include "bench/TextDocument.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/TextOps.h"
#include "engine/Walker.h"
#include "legacy/engine/GlimmetProfile.h"
#include "legacy/sheet/GlimmetSheetProfile.h"
#include "sheet/CodesPage.h"
#include "sheet/SheetWindow.h"
#include "tests/sheet/FakeDialogs.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/Recording.h"

namespace {

class Digest {
public:
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001B3ull;
        }
    }
    void Add(std::string_view s) {
        Add(s.data(), s.size());
        Add(uint64_t{s.size()});
    }
    void Add(uint64_t v) { Add(&v, sizeof v); }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

struct Dialect {
    const char* name;
    const engine::Profile& (*profile)();
    const inspector::SheetProfile& (*sheet)();
};

const engine::Profile& Salvino() { return engine::SalvinoProfile(); }
const engine::Profile& Glimmet() { return legacy::GlimmetProfile(); }

const Dialect kDialects[] = {{"salvino", &Salvino, &inspector::SalvinoSheetProfile},
                             {"glimmet", &Glimmet, &legacy::GlimmetSheetProfile}};

// The benchmarks' kinds, small: bench_pages' sparse and dense, bench_sheet's
// sparse, and the text-heavy one; the first also with damage near its end.
testsupport::DocBuilder BenchDoc(const std::string& kind, size_t bytes) {
    testsupport::DocBuilder b;
    if (kind == "text") {
        bench::MakeTextDocument(b, bytes);
        return b;
    }
    testsupport::Packet font;
    font.type = 0x20;
    font.payload = {'A', 'r', 'i', 'a', 'l'};
    const uint16_t id = b.Add(font);
    if (kind == "sheet") {
        const std::string run(200, 'x');
        while (b.body.Bytes().size() < bytes) b.body.Text(run).Code(0x0A).Var(testsupport::Func(0xD4, 0x06, {id}));
        return b;
    }
    const bool dense = kind != "sparse";
    const std::string word = dense ? "abcdefg" : std::string(60, 'x');
    bool damaged = false;
    while (b.body.Bytes().size() < bytes) {
        for (int i = 0; i < 64; ++i) b.body.Text(word).Code(0x20);
        b.body.Var(testsupport::Func(0xD4, 0x06, {id}));
        if (kind == "damaged" && !damaged && b.body.Bytes().size() * 2 >= bytes) {
            b.body.Raw({0xFF, 0x41, 0x42, 0xF2, 0x01});
            damaged = true;
        }
    }
    if (kind == "damaged") b.body.Raw({0xD4, 0x06, 0x40});  // cut off by the end
    return b;
}

// A list that takes code lines by place, as the Codes page's does: those
// keep no text. The lines in order: text (none for a placed one), tag, place.
class PlacingList final : public engine::ListTarget {
public:
    struct Line {
        bool placed;
        std::string text;
        uint32_t tag;
        int64_t place;
        size_t ordinal;  // the how-manieth line listed
    };
    PlacingList() : ListTarget(true) {}
    void Append(std::string_view text, uint32_t tag) override { AppendAt(text, tag, engine::kNoFileOffset); }
    void AppendAt(std::string_view text, uint32_t tag, int64_t place) override {
        lines.push_back({false, std::string(text), tag, place, listed++});
    }
    void AppendPlaced(uint32_t tag, int64_t place) override { lines.push_back({true, {}, tag, place, listed++}); }
    size_t Size() const override { return lines.size(); }
    // What a page makes again: the text the reference listing gave the
    // line when it listed it (before any merge).
    std::string Text(size_t i) const override {
        if (i >= lines.size()) return {};
        if (!lines[i].placed) return lines[i].text;
        return appended && lines[i].ordinal < appended->size() ? (*appended)[lines[i].ordinal] : std::string("?");
    }
    uint32_t Tag(size_t i) const override { return i < lines.size() ? lines[i].tag : 0; }
    void RemoveLast() override {
        if (!lines.empty()) lines.pop_back();
    }
    std::vector<Line> lines;
    size_t listed = 0;
    const std::vector<std::string>* appended = nullptr;  // the reference's lines as listed
};

void PrintLine(const char* dialect, const std::string& file, const std::string& variant, const Digest& d,
               size_t lines) {
    std::printf("%s %s %s %016llx %zu\n", dialect, file.c_str(), variant.c_str(),
                static_cast<unsigned long long>(d.Value()), lines);
    std::fflush(stdout);
}

constexpr std::array<std::array<uint32_t, 2>, 4> kMasks = {{{0xFFFFFFFF, 0xFFFFFFFF},
                                                            {0xFFFFFFFF, 0x7FFFFFFF},
                                                            {0x00000010, 0x00000006},
                                                            {0xFFFF0000, 0x8000001C}}};

// A document this big gets fewer variants, and its page only every
// thousandth row's text (and the last thousand rows').
constexpr qint64 kBig = qint64{16} << 20;
constexpr qint64 kTooBig = qint64{64} << 20;

void EngineDigests(const Dialect& dialect, const std::string& path, const std::string& name, bool big) {
    for (const bool withDefault : {true, false}) {
        if (big && withDefault) continue;
        for (const int mode : {engine::kModeDecoded, engine::kModeHex}) {
            for (const auto& m : kMasks) {
                if (big && m != kMasks[0] && m != kMasks[3]) continue;
                for (const bool half : {false, true}) {
                    if (big && half) continue;
                    testsupport::ScopedContext ctx;
                    if (!withDefault) ctx.DropDefaultList();
                    engine::FileHeader h;
                    int readOnly = 0, verdict = 0;
                    engine::DocFile* f = engine::OpenDocument(path, &h, &readOnly, &verdict);
                    Digest d;
                    d.Add(uint64_t(verdict));
                    size_t lines = 0;
                    if (f) {
                        const int32_t size = engine::SeekDocFile(f, 0, 2);
                        const uint32_t body = size > int32_t(h.DocOffset()) ? uint32_t(size) - h.DocOffset() : 0;
                        const uint32_t length = half ? body / 2 + 3 : engine::kWalkToEnd;
                        ctx.log.Clear();
                        const int32_t result = engine::ListDocumentCodes(f, &ctx.list, mode, m[0], m[1], length);
                        d.Add(uint64_t(uint32_t(result)));
                        for (const auto& l : ctx.list.lines) {
                            d.Add(l.text);
                            d.Add(uint64_t{l.tag});
                            d.Add(uint64_t(l.fileOffset));
                        }
                        d.Add(uint64_t(ctx.list.removals));
                        // The other records (default list, boxes, title), in order.
                        for (const auto& e : ctx.log.events)
                            if (!(e.kind == 'L' && e.target == "list")) d.Add(testsupport::RenderEvent(e));
                        lines = ctx.list.lines.size();
                        // The same listing into a list that takes lines by
                        // place: the same lines, tags and places.
                        const std::vector<testsupport::RecordingList::Line> reference = ctx.list.lines;
                        std::vector<std::string> appended;
                        for (const auto& e : ctx.log.events)
                            if (e.kind == 'L' && e.target == "list") appended.push_back(e.text);
                        PlacingList placing;
                        placing.appended = &appended;
                        const int32_t r = engine::ListDocumentCodes(f, &placing, mode, m[0], m[1], length);
                        bool same = placing.lines.size() == reference.size();
                        for (size_t i = 0; same && i < reference.size(); ++i) {
                            const auto& a = placing.lines[i];
                            const auto& b = reference[i];
                            same = a.tag == b.tag && a.place == b.fileOffset && (a.placed || a.text == b.text);
                        }
                        same = same && r == result;
                        if (!same) {
                            std::printf("MISMATCH placed %s %s %s:%d:%08X:%08X:%s results %d %d lines %zu %zu\n",
                                        dialect.name, name.c_str(), withDefault ? "dl" : "nodl", mode, m[0], m[1],
                                        half ? "half" : "whole", result, r, reference.size(), placing.lines.size());
                            for (size_t i = 0; i < std::max(reference.size(), placing.lines.size()); ++i) {
                                const bool inA = i < placing.lines.size(), inB = i < reference.size();
                                if (inA && inB && placing.lines[i].tag == reference[i].tag &&
                                    placing.lines[i].place == reference[i].fileOffset &&
                                    (placing.lines[i].placed || placing.lines[i].text == reference[i].text))
                                    continue;
                                std::printf("  at %zu: placed %d %08X %lld '%s' / reference %08X %lld '%s'\n", i,
                                            inA ? int(placing.lines[i].placed) : -1, inA ? placing.lines[i].tag : 0,
                                            inA ? (long long)placing.lines[i].place : 0LL,
                                            inA ? placing.lines[i].text.c_str() : "", inB ? reference[i].tag : 0,
                                            inB ? (long long)reference[i].fileOffset : 0LL,
                                            inB ? reference[i].text.c_str() : "");
                                break;
                            }
                        }
                        engine::CloseDocument(f);
                    }
                    char variant[96];
                    std::snprintf(variant, sizeof variant, "engine:%s:%d:%08X:%08X:%s", withDefault ? "dl" : "nodl",
                                  mode, m[0], m[1], half ? "half" : "whole");
                    PrintLine(dialect.name, name, variant, d, lines);
                }
            }
        }
    }
    // Printed: every line on the page, the third one framed.
    if (big) return;
    for (const int mode : {engine::kModeDecoded, engine::kModeHex}) {
        uint32_t third = engine::kNoHighlight;
        {
            testsupport::ScopedContext ctx;
            engine::FileHeader h;
            int readOnly = 0, verdict = 0;
            if (engine::DocFile* f = engine::OpenDocument(path, &h, &readOnly, &verdict)) {
                engine::ListDocumentCodes(f, &ctx.list, mode, 0xFFFFFFFF, 0xFFFFFFFF, engine::kWalkToEnd);
                if (ctx.list.lines.size() > 2) third = ctx.list.lines[2].tag;
                engine::CloseDocument(f);
            }
        }
        testsupport::ScopedContext ctx;
        engine::FileHeader h;
        int readOnly = 0, verdict = 0;
        engine::DocFile* f = engine::OpenDocument(path, &h, &readOnly, &verdict);
        Digest d;
        size_t lines = 0;
        if (f) {
            ctx.StartPrinting(10, 1000, "doc");
            engine::Ctx().sink.highlighted = third;
            d.Add(uint64_t(uint32_t(
                engine::ListDocumentCodes(f, &ctx.list, mode, 0xFFFFFFFF, 0xFFFFFFFF, engine::kWalkToEnd))));
            engine::Ctx().sink.printer = nullptr;
            for (const auto& p : ctx.printer->draws) {
                d.Add(uint64_t(p.page));
                d.Add(uint64_t(p.y));
                d.Add(p.text);
            }
            for (const auto& fr : ctx.printer->frames) {
                d.Add(uint64_t(fr.page));
                d.Add(uint64_t(fr.top));
                d.Add(uint64_t(fr.right));
            }
            lines = ctx.printer->draws.size();
            engine::CloseDocument(f);
        }
        PrintLine(dialect.name, name, mode == engine::kModeHex ? "print:263" : "print:264", d, lines);
    }
}

// Every dialog answers Cancel: a refused document's offers change nothing.
class NoDialogs : public inspector::SheetDialogs {
public:
    std::optional<std::string> OpenFileName(uint32_t*) override { return std::nullopt; }
    std::optional<std::string> SaveFileName() override { return std::nullopt; }
    bool SetupPrinter(QPrinter&) override { return false; }
    std::optional<std::string> EditRow(const std::string&, const QFont&) override { return std::nullopt; }
    inspector::testing::FakeCommandDialogs commands{*this};
};

void PageDigests(const Dialect& dialect, const std::string& path, const std::string& name, bool big) {
    for (const bool hex : {false, true}) {
        for (const bool filter : {false, true}) {
            testsupport::ScopedContext ctx;
            ctx.DropDefaultList();  // as in the program
            NoDialogs dialogs;
            auto window = std::make_unique<inspector::SheetWindow>(dialect.sheet(), &dialogs, &dialogs.commands);
            window->show();
            window->Start("");
            auto& sheet = window->sheet();
            sheet.Settings().hex = hex ? 1 : 0;
            sheet.Settings().codeMasks = {0xFFFFFFFF, 0xFFFFFFF9};
            sheet.LoadDocument(path, false);
            if (!sheet.Advanced()) sheet.ToggleAdvanced();
            sheet.SetActivePage(inspector::kCodesPage);
            auto* codes = static_cast<inspector::CCodesPage*>(window->page(inspector::kCodesPage));
            if (filter != codes->FilterOn()) {
                codes->filterBox->click();
            }
            if (hex != codes->hexBox->isChecked()) codes->hexBox->click();
            codes->UpdatePage(inspector::kUpdateDocument);
            while (codes->Filling()) QApplication::processEvents();
            Digest d;
            const size_t n = codes->codes.Size();
            for (size_t i = 0; i < n; ++i) {
                if (!big || i % 1000 == 0 || i + 1000 >= n) d.Add(codes->codes.Text(i));
                d.Add(uint64_t{codes->codes.Tag(i)});
                d.Add(uint64_t(codes->codes.FileOffset(i)));
            }
            char variant[64];
            std::snprintf(variant, sizeof variant, "page:%s:%s", hex ? "263" : "264", filter ? "filtered" : "all");
            PrintLine(dialect.name, name, variant, d, n);
            window->Finish();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp offscreen(argc, argv);
    const QTemporaryDir& dir = offscreen.dir;
    size_t benchMb = 1;
    bool pages = true;
    std::vector<std::pair<std::string, std::string>> files;  // name, path
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bench-mb" && i + 1 < argc) {
            benchMb = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--no-page") {
            pages = false;
        } else {
            QDir folder(QString::fromStdString(arg));
            for (const QString& e : folder.entryList({"*.qwd", "*.qwt", "*.qcm", "*.qwg"}, QDir::Files, QDir::Name)) {
                if (QFileInfo(folder.filePath(e)).size() > kTooBig) {
                    std::fprintf(stderr, "left out: %s\n", qPrintable(folder.filePath(e)));
                    continue;
                }
                files.emplace_back(e.toStdString(), folder.filePath(e).toStdString());
            }
        }
    }
    for (const char* kind : {"sparse", "dense", "sheet", "text", "damaged"}) {
        const std::string path = dir.filePath(QStringLiteral("bench-%1.qwd").arg(kind)).toStdString();
        if (!BenchDoc(kind, benchMb << 20).WriteFile(path)) return 1;
        files.emplace_back(std::string("bench-") + kind, path);
    }
    for (const Dialect& dialect : kDialects) {
        engine::InstallProfile(dialect.profile());
        for (const auto& [name, path] : files) {
            const bool big = QFileInfo(QString::fromStdString(path)).size() > kBig;
            EngineDigests(dialect, path, name, big);
            if (pages) PageDigests(dialect, path, name, big);
        }
    }
    engine::InstallProfile(engine::SalvinoProfile());
    return 0;
}
