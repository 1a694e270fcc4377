// bench_sheet: generated documents loaded into Salvino's window offscreen;
// the time from LoadDocument until the Information page's list holds the
// verdict, beside the engine's own check of the same file. Two kinds: sparse
// (200-byte text runs, a code and a function between them) and text
// (bench/TextDocument.h), at the sizes in MB given as arguments (default 64
// and 256).

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Offscreen.h"
#include "bench/TextDocument.h"
#include "engine/Check.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "sheet/Hosts.h"
#include "sheet/Pages.h"
#include "sheet/SheetWindow.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/Recording.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The two lines that close a check; Measure waits for one of them as the list's last row, and
// main's exit status needs the best run's last line to be one.
bool IsVerdict(const std::string& line) { return line == "Document CORRUPT" || line == "No Corruption Found"; }

double LoadAverage() {
    double l = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1) l = -1;
        std::fclose(f);
    }
    return l;
}

// Text kind comes from MakeTextDocument; otherwise one font packet is added and every function
// refers to its id. Each round appends a 200-byte run, a code and a function, and the loop stops
// only once the body reaches the size, so it can overshoot by up to one round.
bool Generate(const std::string& path, size_t bytes, bool text) {
    testsupport::DocBuilder b;
    if (text) {
        bench::MakeTextDocument(b, bytes);
        return b.WriteFile(path);
    }
    testsupport::Packet font;
    font.type = 0x20;
    font.payload = {'A', 'r', 'i', 'a', 'l'};
    const uint16_t id = b.Add(font);
    const std::string run(200, 'x');
    while (b.body.Bytes().size() < bytes) b.body.Text(run).Code(0x0A).Var(testsupport::Func(0xD4, 0x06, {id}));
    return b.WriteFile(path);
}

struct Figures {
    double engineMs = 0;
    double sheetMs = 0;
    size_t lines = 0;
    std::string last;
};

// If the document does not open, the figures come back all zero and empty, with no window built.
Figures Measure(const std::string& path) {
    Figures out;
    // The engine alone.
    {
        testsupport::ScopedContext ctx;
        engine::FileHeader h;
        int readOnly = 0, verdict = 0;
        engine::DocFile* f = engine::OpenDocument(path, &h, &readOnly, &verdict);
        if (!f) return out;
        // Opening is outside the timed span, so engineMs covers only the recheck.
        const auto start = std::chrono::steady_clock::now();
        engine::RecheckDocument(f, &ctx.list);
        out.engineMs = Ms(start);
        engine::CloseDocument(f);
    }
    // The window, with the Qt hosts (the progress dialog shows as it would).
    engine::ResetContext();
    inspector::SheetWindow window(inspector::SalvinoSheetProfile());
    inspector::InstalledQtHosts hosts(&window, "Salvino");
    window.show();
    window.Start("");
    // Started before LoadDocument, so sheetMs spans loading, the check and the list filling.
    const auto start = std::chrono::steady_clock::now();
    window.sheet().LoadDocument(path, false);
    inspector::TaggedListModel& list = window.infoPage()->model;
    // Polls the event loop until the last row is a verdict, with a cap of 600000 ms (ten minutes);
    // past the cap the loop ends anyway, last is then not a verdict, and main returns 1.
    while (list.rowCount() == 0 || !IsVerdict(list.Text(static_cast<size_t>(list.rowCount()) - 1))) {
        QCoreApplication::processEvents();
        if (Ms(start) > 600000) break;
    }
    out.sheetMs = Ms(start);
    out.lines = list.Size();
    // An empty list gives an empty last line rather than reading row -1.
    out.last = list.Size() ? list.Text(list.Size() - 1) : std::string();
    window.Finish();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp offscreen(argc, argv);
    const QTemporaryDir& dir = offscreen.dir;
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {64, 256};

    std::printf("%-7s %5s %11s %12s %12s  %s\n", "kind", "MB", "bytes", "engine (ms)", "verdict (ms)", "lines, last");
    bool ok = true;
    // Sparse first, then text, each over every size given.
    for (const bool text : {false, true}) {
        for (const size_t mb : sizes) {
            const std::string path = dir.filePath(QStringLiteral("big-%1-%2.qwd").arg(text).arg(mb)).toStdString();
            // mb << 20 turns MB into bytes, e.g. 64 gives 67108864.
            if (!Generate(path, mb << 20, text)) {
                std::fprintf(stderr, "bench_sheet: cannot write %s\n", path.c_str());
                return 1;
            }
            // The best of three: the machine is shared.
            Figures best;
            for (int run = 0; run < 3; ++run) {
                const Figures f = Measure(path);
                // The sheet figures come from the run with the lowest sheetMs, while engineMs is
                // the minimum over all three runs on its own. E.g. sheet 900/800/850 ms and engine
                // 40/45/38 ms print 800 and 38.
                if (run == 0 || f.sheetMs < best.sheetMs) {
                    const double engineMs = run == 0 ? f.engineMs : std::min(best.engineMs, f.engineMs);
                    best = f;
                    best.engineMs = engineMs;
                } else {
                    best.engineMs = std::min(best.engineMs, f.engineMs);
                }
            }
            // The real file size, which can exceed mb << 20 because generation overshoots.
            QFileInfo info(QString::fromStdString(path));
            std::printf("%-7s %5zu %11lld %12.1f %12.1f  %zu, \"%s\"\n", text ? "text" : "sparse", mb,
                        static_cast<long long>(info.size()), best.engineMs, best.sheetMs, best.lines,
                        best.last.c_str());
            std::fflush(stdout);
            // Once any document misses its verdict, ok stays false to the end.
            ok = ok && IsVerdict(best.last);
            std::remove(path.c_str());
        }
    }
    std::printf("load average at the end: %.2f\n", LoadAverage());
    return ok ? 0 : 1;
}
