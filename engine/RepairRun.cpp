// One repair run: the output (a replacement of the document, or of the
// file the output name leads to), the passes, the check of the copy, and
// the commit that puts it in place only after all of it has succeeded.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/Check.h"
#include "engine/CheckState.h"
#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/Progress.h"
#include "engine/Repair.h"
#include "engine/RepairInternal.h"
#include "engine/TextOps.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/ReplaceFile.h"

namespace engine {

void RepairBox(const std::string& text) { ShowMessage(text, "Error", MsgIcon::Error); }

void WriteFailedBox(RepairJob& job, const std::string& name) {
    const int cause = errno;
    RepairBox(Text(Msg::ErrorWritingFile) + name);
    if (cause != 0) AddListLine(job.log, std::strerror(cause));
}

namespace {

MsgAnswer Ask(const std::string& text, const std::string& caption, MsgButtons buttons, MsgAnswer none) {
    return ShowMessage(text, caption, MsgIcon::Question, buttons, none);
}

// The file a path leads to, through links, so that a link stays a link; the
// path itself when it cannot be resolved (a file not made yet: its folder).
std::string Resolved(const std::string& path) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return std::string(buf);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (realpath(folder.c_str(), buf)) return std::string(buf) + "/" + base;
    return path;
}

// A file no one may write is read-only, whoever asks; otherwise the user's
// own access decides.
bool MayWrite(const std::string& path) { return !WriteProtected(path) && access(path.c_str(), W_OK) == 0; }

// The run's output: a replacement of `target` begun (locked, checked, its
// temporary made), and the file the passes write. A plain output is kept
// in memory and written to the temporary at the end; a compound one is
// built in memory and written out whole. None, with `status` saying why,
// when the replacement cannot begin.
DocFile* BeginOutput(RepairJob& job, const std::string& target, bool compound,
                     const std::optional<storage::FileStamp>& expect, storage::ReplaceStatus* status) {
    job.replacement.reset();
    storage::ReplaceOptions options;
    options.faults = job.replaceFaults;
    options.expect = expect;
    std::unique_ptr<storage::Replacement> r = storage::Replacement::Begin(target, options, status);
    if (!r) return nullptr;
    DocFile* f = nullptr;
    if (compound) {
        f = NewCompoundDocFile(target);
    } else if (const int fd = fcntl(r->Fd(), F_DUPFD_CLOEXEC, 0); fd >= 0) {
        f = new DocFile;
        f->fd = fd;
        f->filePos = 0;
        f->path = target;
        // Only this run reads its output: it is made in memory and
        // written out whole.
        f->image = std::make_unique<FileImage>();
    }
    if (!f) {
        *status = {storage::ReplaceFailure::Io, errno ? errno : ENOMEM, {}};
        return nullptr;
    }
    f->faults = job.outputFaults;
    job.replacement = std::move(r);
    return f;
}

// Drops the output: the replacement goes, and with it all it made.
void DiscardOutput(RepairJob& job, DocFile* f) {
    if (f) {
        f->image.reset();  // a discarded output needs none of it written
        f->faults = nullptr;
        CloseDocFile(f);   // a compound one in memory writes nothing
    }
    job.replacement.reset();
}

// Writes the output into its temporary and puts that in the target's place.
storage::ReplaceStatus CommitOutput(RepairJob& job, DocFile* f) {
    storage::ReplaceStatus failed;
    failed.failure = storage::ReplaceFailure::Io;
    errno = 0;
    bool ok = f->IsCompound() ? f->root->WriteTo(job.replacement->Fd()) : FlushDocFile(f) == 0;
    failed.error = errno ? errno : EIO;
    f->faults = nullptr;
    if (CloseDocFile(f) != 0 && ok) {
        ok = false;
        failed.error = errno ? errno : EIO;
    }
    if (ok && job.outputFaults && job.outputFaults->FailRename()) {
        ok = false;
        failed.error = EIO;
    }
    storage::ReplaceStatus s = ok ? job.replacement->Commit() : failed;
    job.replacement.reset();
    return s;
}

// Whether `name` leads to the file the run reads: the one its descriptor
// was opened on, whatever its path leads to now.
bool IsInput(const std::string& name, DocFile* in) {
    struct stat a {};
    const std::optional<storage::FileStamp> read = DocFileStamp(in);
    if (name.empty() || !read || stat(name.c_str(), &a) != 0) return false;
    return a.st_dev == read->dev && a.st_ino == read->ino;
}

// Every element of a compound input but the main stream, and the class ids
// and dates of the root and of every storage.
bool CopyCompoundParts(DocFile* in, DocFile* out) {
    storage::CompoundFile& src = *in->root;
    storage::CompoundFile& dst = *out->root;
    if (!in->objects || !out->objects) return false;
    for (const storage::Element& e : src.Children(*in->objects))
        if (!dst.CopySubtree(src, e.id, *out->objects)) return false;
    for (const storage::Element& e : src.Children(storage::kRoot)) {
        if (e.id == *in->objects || (in->mainStream && e.id == *in->mainStream)) continue;
        if (dst.Child(storage::kRoot, e.name)) continue;
        if (!dst.CopySubtree(src, e.id, storage::kRoot)) return false;
    }
    for (const auto& [from, to] : {std::pair{storage::kRoot, storage::kRoot}, std::pair{*in->objects, *out->objects}}) {
        if (auto id = src.GetClassId(from)) dst.SetClassId(to, *id);
        if (auto t = src.GetTimes(from)) dst.SetTimes(to, *t);
    }
    return true;
}

// Times the run's phases for a benchmark that asks for them.
class PhaseClock {
public:
    explicit PhaseClock(RepairJob& job) : times_(job.phaseTimes) { Restart(); }
    void Restart() {
        at_ = Clock::now();
        cpuAt_ = Cpu();
    }
    void Done(const char* phase) {
        if (!times_) return;
        const auto now = Clock::now();
        const double cpu = Cpu();
        times_->push_back({phase, std::chrono::duration<double>(now - at_).count(), cpu - cpuAt_});
        at_ = now;
        cpuAt_ = cpu;
    }

private:
    using Clock = std::chrono::steady_clock;
    static double Cpu() {
        timespec t {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    std::vector<RepairJob::Phase>* times_;
    Clock::time_point at_;
    double cpuAt_ = 0;
};

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int OpenRepairOutput(RepairJob& job, DocFile* in, DocFile** out, bool ask) {
    *out = nullptr;
    if (!in) return 1;
    const std::string& name = job.outputName;
    const bool same = IsInput(name, in);
    if (same && job.extract) return 1;  // the text would replace the document
    if (same && !job.outputReplacesInput) {
        if (!ask) return 1;
        switch (Ask(Format<Msg::OutputExistsReplace>(name.c_str()), Text(Msg::SaveAsCaption),
                    MsgButtons::YesNoCancel, MsgAnswer::No)) {
            case MsgAnswer::Yes:
                job.inPlace = true;
                job.prompts = false;
                break;
            case MsgAnswer::Cancel: return -1;
            default: return 1;
        }
    }
    if (same) job.inPlace = true;
    // The rename target: the document itself, or the file the name leads to.
    const std::string target = Resolved(same ? in->path : name);
    // The document's own place is replaced only while it holds the file as
    // it was read: not one another program renamed there or wrote into.
    const bool document = same || target == Resolved(in->path);
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        RepairBox(Format<Msg::OutputIsDirectory>(name.c_str()));
        return 1;
    }
    const bool notInPlace = !job.inPlace && !job.outputReplacesInput;
    if (exists && ((job.prompts && notInPlace) || job.extract)) {
        if (!MayWrite(target)) {
            RepairBox(Format<Msg::OutputReadOnly>(name.c_str()));
            return 1;
        }
        if (Ask(Format<Msg::OutputExistsAsk>(name.c_str()), "", MsgButtons::YesNo,
                MsgAnswer::No) != MsgAnswer::Yes)
            return 1;
    }
    // A file the user may not write is never replaced, though its folder
    // would allow the rename.
    if (exists && !MayWrite(target)) {
        RepairBox(name + Text(Msg::ReadOnlyNotModified));
        return 1;
    }
    const bool compound = in->IsCompound() && !job.extract;
    storage::ReplaceStatus status;
    DocFile* f = BeginOutput(job, target, compound, document ? DocFileStamp(in) : std::nullopt, &status);
    if (!f && status.failure == storage::ReplaceFailure::Busy) {
        RepairBox(Format<Msg::BeingChanged>(name.c_str()));
        return 1;
    }
    if (!f && status.failure == storage::ReplaceFailure::CannotKeep) {
        ShowMessage(Format<Msg::CannotKeepRepaired>(name.c_str()), "Error", MsgIcon::Warning);
        return 1;
    }
    if (!f) {
        // A file that is there but cannot be replaced (its folder refuses
        // the temporary file) is read-only to us.
        const int probe = exists ? storage::OpenRegularFile(target, O_RDONLY) : -1;
        if (probe < 0) {
            RepairBox(Format<Msg::CouldNotOpenOutput>(name.c_str()));
        } else {
            close(probe);
            RepairBox(name + Text(Msg::ReadOnlyNotModified));
        }
        return 1;
    }
    auto fail = [&](const std::string& text) {
        RepairBox(text);
        DiscardOutput(job, f);
        return 1;
    };
    const int32_t inLength = SeekDocFile(in, 0, 2);
    if (inLength < 0) return fail(Text(Msg::ErrorReadingFile) + in->path);
    if (inLength == 0) return fail(Format<Msg::OutputWasEmpty>(name.c_str()));
    // The output's memory is made ready while the input is checked.
    if (f->image) f->image->Prepare(static_cast<uint64_t>(inLength));
    if (SeekDocFile(f, 0, 2) > 0) return fail(Format<Msg::OutputNotEmpty>(name.c_str()));
    if (compound && !CopyCompoundParts(in, f)) return fail(Format<Msg::CannotInitializeOutput>(name.c_str()));
    if (SeekDocFile(f, 0, 0) != 0 || SeekDocFile(in, 0, 0) != 0) return fail(Text(Msg::ErrorReadingFile) + in->path);
    if (!job.inPlace && job.host) {
        if (!job.host->BatchRunning()) job.host->ClearLog();
        AddListLine(job.log, Format<Msg::LogHead>(name.c_str(), Ctx().doc.dateText.c_str()));
    }
    *out = f;
    return 0;
}

namespace {

// The log's head line: what the run does.
std::string RunHeadLine(const RepairJob& job) {
    std::string header = Text(Msg::RunProcessing);
    if (job.repairCorruption) header += Text(Msg::RunRepairing);
    if (job.removeUndo) header += Text(Msg::RunRemovingUndo);
    if (job.removeUnusedStyles) header += Text(Msg::RunRemovingStyles);
    if (job.scramble) header += Text(Msg::RunScrambling);
    if (job.extract) header += Text(Msg::RunExtracting);
    return header;
}

// OpenRepairOutput's result when the person gave no other name.
constexpr int kNoOutputName = 2;

// Opens the run's output, asking for another name while the one given is
// refused and a host can ask: OpenRepairOutput's result, or kNoOutputName.
int OpenOutputAsking(RepairJob& job, DocFile* in, DocFile** out, PhaseClock& clock) {
    const bool prompts = job.prompts;
    int r = OpenRepairOutput(job, in, out, true);
    job.prompts = false;
    while (r == 1 && job.host) {
        std::optional<std::string> name = job.host->AskOutputName(job.outputName);
        if (!name) {
            r = kNoOutputName;
            break;
        }
        job.outputName = *name;
        if (IsInput(*name, in)) job.outputReplacesInput = true;
        clock.Restart();  // the dialog's time is the user's
        r = OpenRepairOutput(job, in, out, true);
    }
    job.prompts = prompts;
    return r;
}

bool WriteFailed(RepairJob& job, bool inPlace) {
    WriteFailedBox(job, inPlace ? job.repairedFileName : job.outputName);
    return false;
}

// How the run's passes ended.
enum class Passes { Done, Failed, Cancelled };

// The findings list as it stood before the check of the copy: a copy that
// is never written has no findings to show, and its check may have merged
// a damage line into the list's last line.
class FindingsMark {
public:
    explicit FindingsMark(ListTarget* list) : list_(list) {
        if (!list_ || list_->Size() == 0) return;
        size_ = list_->Size();
        lastText_ = list_->Text(size_ - 1);
        lastTag_ = list_->Tag(size_ - 1);
        lastOffset_ = list_->FileOffset(size_ - 1);
    }
    void TakeBack() const {
        if (!list_) return;
        while (list_->Size() > size_) list_->RemoveLast();
        if (size_ == 0 || list_->Size() != size_) return;
        if (list_->Text(size_ - 1) == lastText_ && list_->Tag(size_ - 1) == lastTag_) return;
        list_->RemoveLast();
        list_->AppendAt(lastText_, lastTag_, lastOffset_);
    }

private:
    ListTarget* list_;
    size_t size_ = 0;
    std::string lastText_;
    uint32_t lastTag_ = 0;
    int64_t lastOffset_ = kNoFileOffset;
};

// The run's passes into the output: the extraction, or the check of the
// input, the prefix area, the body, the check of the copy and its index.
// A Cancel in any dialog they show (`watch`) ends them.
Passes RunPasses(RepairJob& job, DocFile* out, DocFile* in, bool inPlace, PhaseClock& clock, const CancelWatch& watch) {
    if (job.extract) {
        if (CopyHeader(job, out, in) != 0) return Passes::Failed;
        const int r = ExtractDocumentText(job, out, in);
        return r == 0 ? Passes::Done : r == kTextWalkCanceled ? Passes::Cancelled : Passes::Failed;
    }
    EngineContext& c = Ctx();
    const uint32_t options = job.Options();
    // The run's own full check of the file it reads: never the tables
    // some earlier operation left.
    c.doc.packets.clear();
    c.check.refs.clear();
    c.check.ranges.clear();
    c.check.complete = false;
    RunDocumentCheck(in, SilentTarget());
    clock.Done("check");
    if (watch.Pressed()) return Passes::Cancelled;
    if (!c.check.complete) {
        AddListLine(job.log, Text(Msg::RepairCanceled));
        return Passes::Failed;
    }
    bool ok = CopyHeader(job, out, in) == 0 && RebuildPrefixArea(job, out, in, options) == 0;
    clock.Done("prefix");
    if (watch.Pressed()) return Passes::Cancelled;
    ok = ok && CopyDocumentBody(job, out, in, options) == 0;
    clock.Done("body");
    if (watch.Pressed()) return Passes::Cancelled;
    // The copy goes to the file while it is checked from memory.
    if (ok && BeginFlushDocFile(out) != 0) ok = WriteFailed(job, inPlace);
    if (!ok) return Passes::Failed;
    // The copy is checked as the document it is now.
    c.doc.packets.clear();
    c.check.refs.clear();
    c.doc.changed = true;
    const int32_t length = SeekDocFile(out, 0, 2);
    c.doc.dataLength = length > 0 ? static_cast<uint32_t>(length) : 0;
    ListTarget* report = job.findings ? job.findings : SilentTarget();
    const FindingsMark before(job.findings);
    if (RecheckDocument(out, report) == 0) ok = false;
    clock.Done("recheck");
    if (watch.Pressed()) {
        before.TakeBack();
        return Passes::Cancelled;
    }
    if (ok && FlushDocFile(out) != 0) ok = WriteFailed(job, inPlace);
    clock.Done("write");
    if (ok && !job.scramble && c.check.complete)
        ok = QWFixPacketCounts(job.log) == 1 && WriteIndex(out, job.log) == 1;
    clock.Done("index");
    if (watch.Pressed()) {
        before.TakeBack();
        return Passes::Cancelled;
    }
    return ok ? Passes::Done : Passes::Failed;
}

// Puts the finished output in place of its target. False when that failed
// (after its box).
bool CommitRun(RepairJob& job, DocFile* out, bool inPlace) {
    const storage::ReplaceStatus committed = CommitOutput(job, out);
    if (committed.failure == storage::ReplaceFailure::Busy) {
        RepairBox(Format<Msg::BeingChanged>((inPlace ? job.repairedFileName : job.outputName).c_str()));
        return false;
    }
    if (!committed.Ok()) {
        errno = committed.error;
        return WriteFailed(job, inPlace);
    }
    if (job.extract) job.textWritten = true;
    return true;
}

// The host shows the repaired document; an extraction is no document to load.
void LoadRepaired(RepairJob& job, bool inPlace) {
    if (!job.host || job.extract) return;
    const bool follow = job.followDocument;
    job.followDocument = false;
    job.host->LoadDocument(inPlace ? job.repairedFileName : job.outputName);
    job.followDocument = follow;
}

}  // namespace

int RepairDocument(RepairJob& job) {
    EngineContext& c = Ctx();
    const std::string header = RunHeadLine(job);
    // Whether the document is replaced is this run's own decision.
    job.inPlace = false;
    job.textWritten = false;
    job.cancelled = false;
    const bool replaces = job.outputReplacesInput;
    job.removed.clear();
    job.replacement.reset();

    DocFile* in = c.doc.file;
    DocFile* opened = nullptr;
    if (!in && job.extract) in = opened = OpenDocFile(job.repairedFileName, kOpenRead);
    if (!in) {
        RepairBox(Format<Msg::CouldNotOpenInput>(job.repairedFileName.c_str()));
        return 1;
    }
    const FileHeader savedHeader = c.doc.header;
    const uint32_t savedLength = c.doc.dataLength;
    // Whatever the run did to the tables, they describe no file afterwards.
    auto release = [&] {
        c.doc.header = savedHeader;
        c.doc.dataLength = savedLength;
        // An extraction changes no table; the next one reads the document's
        // functions by the same table as the first.
        if (!job.extract) {
            c.doc.packets.clear();
            c.check.refs.clear();
            c.check.ranges.clear();
            c.check.complete = false;
            c.doc.changed = true;
        }
        if (opened) CloseDocFile(opened);
        job.outputReplacesInput = replaces;
        ResetRepairState();
    };

    PhaseClock clock(job);
    DocFile* out = nullptr;
    const int r = OpenOutputAsking(job, in, &out, clock);
    if (r == kNoOutputName) {
        job.outputReplacesInput = replaces;
        job.inPlace = false;
        if (opened) CloseDocFile(opened);
        return 0;
    }
    clock.Done("output");
    AddListLine(job.log, header);
    if (r == -1) {
        AddListLine(job.log, Text(Msg::RepairCanceled));
        job.cancelled = true;
    }
    if (r != 0) {
        job.inPlace = false;
        release();
        return 1;
    }
    const bool inPlace = job.inPlace;
    if (job.scramble) job.inPlace = false;

    // A Cancel anywhere in the run ends it as cancelled: nothing written,
    // nothing loaded.
    const CancelWatch watch;
    const Passes passes = RunPasses(job, out, in, inPlace, clock, watch);
    if (passes == Passes::Cancelled) {
        // The extraction's walk has said it was cancelled.
        if (!job.extract) AddListLine(job.log, Text(Msg::RepairCanceled));
        job.cancelled = true;
    }
    bool ok = passes == Passes::Done;
    if (ok)
        ok = CommitRun(job, out, inPlace);
    else
        DiscardOutput(job, out);
    clock.Done("flush+sync");
    release();
    clock.Done("release");
    if (ok && !job.scramble && !job.extract) job.inPlace = true;
    if (job.host) job.host->ScrollLists();
    if (ok) LoadRepaired(job, inPlace);
    return 1;
}

}  // namespace engine
