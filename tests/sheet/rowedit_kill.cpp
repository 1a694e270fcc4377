// Kills row edits of a generated compound document (32 MB of main stream)
// at random points of their whole run, write-back included: the document
// is each time byte-identical to the original or to an uninterrupted
// edit's result, its folder holds nothing else but, after a kill between
// naming the copy and the rename, that one recorded name, and the next
// edit in the folder removes it.
//
//   rowedit_kill [MB [KILLS]]

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/DumpRow.h"
#include "engine/Format.h"
#include "sheet/RowEdit.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/Recording.h"
#include "tests/support/RepairDocs.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kRowAt = 0x100;

// Every byte of the row flipped.
class Flipping final : public inspector::RowEditor {
public:
    std::optional<std::string> Edit(const std::string& row) override {
        std::vector<uint8_t> b = engine::ReadDumpRowText(row).value().Bytes();
        for (uint8_t& x : b) x = static_cast<uint8_t>(~x);
        return engine::DumpRowText(b);
    }
};

// Opens `path` as the sheet does and edits the row at kRowAt; 0 when written.
int EditRow(const std::string& path) {
    testsupport::ScopedContext ctx;
    engine::FileHeader h;
    int ro = 0, verdict = 0;
    engine::DocFile* f = engine::OpenDocument(path, &h, &ro, &verdict);
    if (!f) return 2;
    std::vector<uint8_t> shown(16);
    engine::SeekDocFile(f, static_cast<int32_t>(kRowAt), 0);
    engine::ReadDocFile(f, shown.data(), 16);
    testsupport::RecordingList details("detail");
    details.AppendAt(engine::DumpRow(kRowAt, shown), 0, kRowAt);
    Flipping editor;
    const inspector::RowEditOutcome o = inspector::RowEditFile(f, ro != 0, details, 0, editor);
    engine::CloseDocument(f);
    return o == inspector::RowEditOutcome::Written ? 0 : 1;
}

pid_t Start(const std::string& path) {
    const pid_t pid = fork();
    if (pid == 0) _exit(EditRow(path));
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 32;
    const int kills = argc > 2 ? std::atoi(argv[2]) : 30;
    std::mt19937 random(20261212);
    testsupport::ScopedTempDir state;
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    testsupport::ScopedTempDir dir;
    const std::string doc = dir.File("doc.qwd");
    testsupport::WriteCompound(doc, testsupport::MakeRepairDocument(mb, false).Build());
    const std::vector<uint8_t> original = testsupport::ReadFileBytes(doc);

    const auto t = Clock::now();
    int status = 0;
    waitpid(Start(doc), &status, 0);
    const double full = std::chrono::duration<double>(Clock::now() - t).count();
    const std::vector<uint8_t> edited = testsupport::ReadFileBytes(doc);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || edited == original) {
        std::printf("the uninterrupted edit failed\n");
        return 1;
    }
    std::uniform_real_distribution<double> at(0.0, full);
    int asOriginal = 0, asEdited = 0, finished = 0, leftovers = 0;
    bool ok = true;
    for (int i = 0; i < kills; ++i) {
        testsupport::WriteFileBytes(doc, original);
        const double delay = at(random);
        const pid_t pid = Start(doc);
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        if (kill(pid, SIGKILL) != 0) ++finished;
        waitpid(pid, &status, 0);
        const std::vector<uint8_t> now = testsupport::ReadFileBytes(doc);
        if (now == original) ++asOriginal;
        else if (now == edited) ++asEdited;
        else {
            std::printf("kill %d at %.3f s left a document that is neither\n", i, delay);
            ok = false;
        }
        const auto entries = dir.Entries();
        if (entries.size() == 2 && entries[0].rfind(".qw_", 0) == 0 && entries[1] == "doc.qwd") {
            ++leftovers;
            // The next edit in the folder removes what the killed one named.
            testsupport::WriteFileBytes(doc, original);
            waitpid(Start(doc), &status, 0);
            if (dir.Entries() != std::vector<std::string>{"doc.qwd"}) {
                std::printf("kill %d: the next edit left %zu entries\n", i, dir.Entries().size());
                ok = false;
            }
        } else if (entries != std::vector<std::string>{"doc.qwd"}) {
            std::printf("kill %d at %.3f s: the folder holds %zu entries\n", i, delay, entries.size());
            ok = false;
        }
    }
    std::printf("compound row edit %.3f s; %d kills: %d original, %d edited (%d ended before the kill), "
                "%d left a recorded name\n",
                full, kills, asOriginal, asEdited, finished, leftovers);
    std::printf(ok ? "every document whole\n" : "FAILED\n");
    return ok ? 0 : 1;
}
