// The window's fetch as the program wires it: the bus fetcher and the
// private folder against the stand-in Quillwright on a private session bus,
// offscreen; boxes and progress dialogs are recording doubles.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "engine/EngineContext.h"
#include "sheet/BusFetcher.h"
#include "sheet/Pages.h"
#include "sheet/SheetWindow.h"
#include "tests/sheet/FakeDialogs.h"
#include "tests/sheet/Fixtures.h"
#include "tests/sheet/RealInput.h"
#include "tests/support/Recording.h"
#include "tests/support/quillwright-standin/StandInProcess.h"

namespace inspector::testing {
namespace {

using testsupport::StandInProcess;

// The exact text of the one box each refusal in RefusalsShowOneBoxAndLeaveNothingLoaded must show,
// compared whole.
const char kFailed[] = "Unable to establish a DDE connection with Quillwright";

// The bus fetcher, timed: when each fetch started and ended.
class TimedFetcher : public sheet::DocumentFetcher {
public:
    // The clock starts when the rig is built, so every entry in started and ended is milliseconds
    // since then, and a start can be compared with the previous fetch's end.
    explicit TimedFetcher(sheet::FetchTiming timing) : bus_(timing) { clock.start(); }
    // Passes the bus fetcher's result through unchanged, only recording the time before and after
    // it; while a fetch runs, started holds one more entry than ended, which the escape test waits
    // on.
    bool SaveCurrentDocument(const std::string& path, const std::function<bool()>& keepWaiting) override {
        started.push_back(clock.elapsed());
        const bool ok = bus_.SaveCurrentDocument(path, keepWaiting);
        ended.push_back(clock.elapsed());
        return ok;
    }
    QElapsedTimer clock;
    std::vector<qint64> started, ended;

private:
    // The real bus fetcher, built with the rig's timing, does all the work.
    sheet::BusDocumentFetcher bus_;
};

// Members are built in declaration order: oldRuntime reads XDG_RUNTIME_DIR before the constructor
// replaces it, and fetcher exists before the window is given a pointer to it.
struct FetchWindowRig {
    SettingsSandbox settings;
    testsupport::ScopedContext ctx;
    testsupport::ScopedTempDir dir;
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    FakeDialogs dialogs;
    // Owned by the rig and handed to the window by pointer, so it must outlive the window; the
    // destructor resets the window first.
    TimedFetcher fetcher{sheet::FetchTiming{200, 3000}};
    std::unique_ptr<SheetWindow> window;
    // Where the program puts the copy: its private folder.
    std::string target;

    FetchWindowRig() {
        testsupport::DropDefaultList();
        // Set before the window is made, so the program's private folder is dir/salvino and the
        // copy lands at target.
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.path()));
        target = dir.File("salvino/glimmet.qwd");
        window = std::make_unique<SheetWindow>(SalvinoSheetProfile(), &dialogs, &dialogs.commands);
        // Swapped in before Start, so every fetch the window makes is timed.
        window->commands().Services().fetcher = &fetcher;
        window->show();
        window->Start("");
    }
    // The window goes first, while the fetcher it points to still exists; then the environment is
    // put back as it was found.
    ~FetchWindowRig() {
        window.reset();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }
    std::string Write(const std::string& name, const testsupport::DocBuilder& b) {
        return WriteDoc(dir, name, b, false);
    }
    QStringList Saving(const std::string& source, QStringList more) const {
        return QStringList{"--macros", "both", "--save", QString::fromStdString(source)} + more;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : ctx.messages.boxes) out.push_back(b.text);
        return out;
    }
    std::vector<std::string> Info() {
        // Flushed first so that lines still pending in the model are read too.
        window->infoPage()->model.Flush();
        std::vector<std::string> out;
        for (const auto& l : window->infoPage()->model.Lines()) out.push_back(l.text);
        return out;
    }
    bool InfoHas(const std::string& line) {
        const std::vector<std::string> info = Info();
        return std::find(info.begin(), info.end(), line) != info.end();
    }
};

TEST(WindowFetch, RefusalsShowOneBoxAndLeaveNothingLoaded) {
    struct Case {
        const char* what;
        QStringList options;  // none: no stand-in at all
        bool server;
    } cases[] = {
        {"no server", {}, false},
        {"Execute fails", {"--macros", "both", "--fail", "Execute"}, true},
        {"no reply", {"--macros", "7", "--no-reply", "Execute"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh rig per case, so boxes and fetch counts start empty.
        FetchWindowRig r;
        const std::string earlier = r.Write("earlier.qwd", SoundDoc());
        // A document loaded beforehand shows that a failed fetch unloads it rather than keeping
        // it.
        r.window->sheet().LoadDocument(earlier, false);
        ASSERT_NE(r.window->sheet().Document(), nullptr);
        std::unique_ptr<StandInProcess> server;
        if (k.server) {
            server = std::make_unique<StandInProcess>(QStringLiteral(STANDIN_PATH), k.options);
            ASSERT_TRUE(server->ready());
        }
        r.window->fetchAction->trigger();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{kFailed});
        EXPECT_EQ(r.ctx.messages.boxes[0].caption, "Salvino");
        EXPECT_EQ(r.window->sheet().Document(), nullptr);
        // One attempt per trigger: a refusal is not retried.
        EXPECT_EQ(r.fetcher.started.size(), 1u);
    }
}

TEST(WindowFetch, ALateCopyIsAwaitedAndLoadedNeverTheOldOne) {
    FetchWindowRig r;
    const std::string current = r.Write("current.qwd", DamagedDoc());
    StandInProcess server(QStringLiteral(STANDIN_PATH), r.Saving(current, {"--save-delay", "500"}));
    ASSERT_TRUE(server.ready());
    // The copy of an earlier fetch, a sound document, is still there.
    r.window->fetchAction->trigger();
    ASSERT_NE(r.window->sheet().Document(), nullptr);
    r.window->sheet().UnloadDocument();
    ASSERT_TRUE(SoundDoc().WriteFile(r.target));
    r.window->fetchAction->trigger();
    EXPECT_TRUE(r.Boxes().empty());
    ASSERT_NE(r.window->sheet().Document(), nullptr);
    EXPECT_EQ(engine::Ctx().sink.fileName, r.target);
    EXPECT_EQ(testsupport::ReadFileBytes(r.target), testsupport::ReadFileBytes(current));
    // The damaged document reports CORRUPT while the sound old copy would not, so this line proves
    // the new copy was loaded.
    EXPECT_TRUE(r.InfoHas("Document CORRUPT"));
    EXPECT_GE(r.fetcher.ended.back() - r.fetcher.started.back(), 500);
    const QList<QByteArray> calls = server.RawCalls();
    // One Execute per fetch; the second one must name the private target.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1], "QWWin7_Macros.QS7Commands Execute ay:FileSave(\"" + QByteArray::fromStdString(r.target) +
                            "\"; Overwrite: Yes!)\\0");
}

TEST(WindowFetch, AutoRefreshAsksAnIntervalAfterEachFetchEndedAndStopsOnTheToggle) {
    FetchWindowRig r;
    const std::string current = r.Write("current.qwd", SoundDoc());
    StandInProcess server(QStringLiteral(STANDIN_PATH), r.Saving(current, {"--save-delay", "100"}));
    ASSERT_TRUE(server.ready());
    // With an interval of 1, the gap checks below expect about a second between fetches.
    r.window->sheet().Settings().updateInterval = 1;
    r.window->autoRefreshAction->trigger();
    // The first fetch runs inside trigger itself, before any timer.
    ASSERT_EQ(r.fetcher.started.size(), 1u);  // at once
    EXPECT_NE(r.window->sheet().Document(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.fetcher.ended.size() >= 3; }, 10000));
    r.window->autoRefreshAction->trigger();
    const size_t fetches = r.fetcher.started.size();
    ASSERT_GE(fetches, 3u);
    // Each start is measured from the previous fetch's end, not its start; 990 rather than 1000
    // leaves room for a timer firing a little early.
    for (size_t i = 1; i < fetches; ++i) EXPECT_GE(r.fetcher.started[i] - r.fetcher.ended[i - 1], 990) << i;
    // Longer than one interval after the toggle-off, so a tick that was still due would show here.
    QTest::qWait(1300);
    EXPECT_EQ(r.fetcher.started.size(), fetches);
    EXPECT_EQ(static_cast<size_t>(server.RawCalls().size()), fetches);  // one Execute each
    EXPECT_TRUE(r.Boxes().empty());
}

// Escape on the fetch's "Please Wait" is the user's cancel, not a failure:
// no box, and the document unloaded at the fetch's start stays unloaded.
// Cancelling a fetch of Auto Refresh (its first, or a tick) ends Auto
// Refresh, its item unchecked.
TEST(WindowFetch, EscapeOnTheWaitIsNoFailureAndEndsAutoRefresh) {
    struct Case {
        const char* what;
        bool answers;      // the word processor answers, then writes the copy slowly
        bool autoRefresh;  // the toggle, not the single fetch
        int escapeOn;      // which "Please Wait"
    } cases[] = {
        {"a fetch the word processor has not answered", false, false, 1},
        {"a fetch whose copy is being written", true, false, 1},
        {"the first fetch of Auto Refresh", true, true, 1},
        {"an Auto Refresh tick", true, true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FetchWindowRig r;
        // Short enough that a surviving tick would start during the 1300 ms wait below.
        r.window->sheet().Settings().updateInterval = 1;
        const std::string current = r.Write("current.qwd", SoundDoc());
        r.window->sheet().LoadDocument(r.Write("earlier.qwd", SoundDoc()), false);
        ASSERT_NE(r.window->sheet().Document(), nullptr);
        StandInProcess server(QStringLiteral(STANDIN_PATH),
                              k.answers ? r.Saving(current, {"--save-delay", "400"})
                                        : QStringList{"--macros", "both", "--no-reply", "Execute"});
        ASSERT_TRUE(server.ready());
        {
            // Scoped so the escape double is gone before the checks; escapeOn picks which Please
            // Wait gets the key, the second being the tick's.
            const EscapeOnProgressDialog escape(r.window.get(), QStringLiteral("Please Wait"), k.escapeOn);
            (k.autoRefresh ? r.window->autoRefreshAction : r.window->fetchAction)->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return escape.Pressed() == 1; }, 5000));
            // Waits until the cancelled fetch has returned, so the state checked below is final.
            EXPECT_TRUE(QTest::qWaitFor([&] { return r.fetcher.ended.size() == r.fetcher.started.size(); }, 5000));
        }
        EXPECT_TRUE(r.Boxes().empty()) << r.Boxes().front();
        EXPECT_EQ(r.window->sheet().Document(), nullptr);
        // The title falls back to the bare program name once no document is loaded.
        EXPECT_EQ(r.window->windowTitle(), QStringLiteral("Salvino"));
        EXPECT_FALSE(r.window->sheet().AutoRefresh());
        EXPECT_FALSE(r.window->autoRefreshAction->isChecked());
        const size_t fetches = r.fetcher.started.size();
        // One fetch per Please Wait shown: the tick case makes two, the others one.
        EXPECT_EQ(fetches, static_cast<size_t>(k.escapeOn));
        QTest::qWait(1300);  // past the interval: no tick comes
        EXPECT_EQ(r.fetcher.started.size(), fetches);
        EXPECT_TRUE(r.Boxes().empty());
    }
}

}  // namespace
}  // namespace inspector::testing

int main(int argc, char** argv) {
    // Set before QApplication is built, since the platform is chosen then; a platform already
    // named by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
