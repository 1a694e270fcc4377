// probe [options] ENTRYPOINT FILE [ARG...]: runs one engine entry point on a
// file with recording doubles and prints what it produced, one record a line.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Captions.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/ShapeNames.h"
#include "legacy/engine/GlimmetProfile.h"
#include "platform/storage/ReplaceFile.h"
#include "tests/tools/probe/Probe.h"

#include <unistd.h>

namespace probe {

namespace {
// A function-local static is built on its first call, so registrars that run during the static
// initialization of other files find the vector ready, whatever order those files are initialized
// in.
std::vector<EntryPoint>& EntryTable() {
    static std::vector<EntryPoint> table;
    return table;
}
std::vector<AfterPrinter>& AfterTable() {
    static std::vector<AfterPrinter> table;
    return table;
}
}  // namespace

// Opens the file as OpenDocument does. It fills the caller's header when one is given and a local
// one otherwise, and drops the read-only flag. On refusal it logs the verdict and returns null,
// and the caller gives up.
engine::DocFile* ProbeEnv::OpenLogged(const std::string& path, engine::FileHeader* header) {
    engine::FileHeader own;
    int readOnly = 0;
    int verdict = 0;
    engine::DocFile* f = engine::OpenDocument(path, header ? header : &own, &readOnly, &verdict);
    if (!f) Log(engine::Format("not opened, verdict %d", verdict));
    return f;
}

// Registration only appends. A name registered twice keeps both entries, Help lists both, and
// Main's lookup takes the later one.
Registrar::Registrar(const EntryPoint& entry) { EntryTable().push_back(entry); }
AfterRegistrar::AfterRegistrar(const AfterPrinter& printer) { AfterTable().push_back(printer); }
const std::vector<EntryPoint>& EntryPoints() { return EntryTable(); }
const std::vector<AfterPrinter>& AfterPrinters() { return AfterTable(); }

// Copies the options into the recording context: the fallback message-box answer and the cancel
// settings. The cancel caption and the nth count apply only when cancelIn is nonzero.
ProbeEnv::ProbeEnv(Options o) : options(std::move(o)) {
    ctx.messages.fallback = options.answer;
    ctx.progress.cancelAfterSteps = options.cancelAfterSteps;
    if (options.cancelIn != 0) {
        ctx.progress.cancelTitle = engine::Caption(options.cancelIn);
        // A dialog named and no step count given: Cancel at its first look.
        if (options.cancelAfterSteps < 0) ctx.progress.cancelAfterSteps = 0;
        ctx.progress.cancelNth = options.cancelNth;
    }
    // This sets the sink of the engine-wide context that engine::Ctx() returns, not a field of
    // ctx.
    engine::Ctx().sink.highlighted = options.highlighted;
}

// Maps the --target name to one of ctx's recording lists. "none", and any name not matched here,
// gives kNoTarget.
engine::ListTarget* ProbeEnv::Target() {
    const std::string& t = options.target;
    if (t == "list") return &ctx.list;
    if (t == "default") return &ctx.defaultList;
    if (t == "detail") return &ctx.detail;
    if (t == "log") return &ctx.logList;
    if (t == "silent") return engine::SilentTarget();
    return engine::kNoTarget;
}

// Parses the whole text as decimal, or as hex when the digits after an optional minus start with
// 0x. "0x1F" gives 31, "-0x10" gives -16 and "010" gives 10. "12a", "0x" (decimal 0 followed by x)
// and a value past the long long range throw UsageError.
int64_t ProbeEnv::ParseInt(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    // Hex only with 0x: a leading zero is not octal here.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    // The sign stays in the text because strtoll handles it itself. The empty check below is
    // needed because strtoll on an empty string leaves end at the terminator, which the end test
    // alone would accept.
    const long long v = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (text.empty() || *end != '\0' || errno == ERANGE)
        throw UsageError("not a number: " + text);
    return v;
}

namespace {

// Demo entry point: the shape name of a shape id.
int RunLookupShapeName(ProbeEnv& env, const Args& args) {
    if (args.size() != 1) throw UsageError("LookupShapeName takes one shape id");
    const int64_t id = ProbeEnv::ParseInt(args[0]);
    // Checked before the narrowing cast, so an out-of-range id is refused instead of wrapping.
    if (id < INT32_MIN || id > INT32_MAX) throw UsageError("shape id out of range: " + args[0]);
    char name[80];
    // The name is logged only when it is found; the found value itself becomes the R record.
    const int found = engine::LookupShapeName(static_cast<int32_t>(id), name, sizeof name);
    if (found) env.Log(name);
    return found;
}
PROBE_ENTRY_POINT_NO_FILE(LookupShapeName, "ID", RunLookupShapeName);

// Prints the fixed text, then one line for each registered entry point in registration order. Each
// line adds FILE when the entry needs one, and a space before the usage only when the usage is
// non-empty.
void Help(FILE* out) {
    std::fputs(
        "usage: probe [options] ENTRYPOINT FILE [ARG...]\n"
        "Runs one engine entry point with recording doubles and prints, one record a line:\n"
        "  L TARGET TAG TEXT   a line added to list|default|detail|tree|print|log (TAG 8 hex digits;\n"
        "                      tree: the parent item; print: the page, bit 31 when framed)\n"
        "  D TARGET            the target's last line was removed\n"
        "  T TEXT              the main window title was set\n"
        "  B CAPTION|TEXT -> ANSWER   a message box and the answer given\n"
        "  P CAPTION           a progress dialog was created\n"
        "  R VALUE             the entry point's result\n"
        "  E/X/F ...           packet table, range list, reference table rows, in hex\n"
        "  K BLOCK SIZE OFFSET OWNER   a filled text-block table entry, in hex (--text-blocks)\n"
        "Text is raw bytes with CR, LF and backslash written as \\r, \\n and \\\\.\n"
        "options:\n"
        "  --answer yes|no|cancel   answer to every message box (default yes)\n"
        "  --mode 263|264           hex or decoded listing (default 264)\n"
        "  --group-mask N           code group mask (default 0xFFFFFFFF)\n"
        "  --class-mask N           code class mask (default 0x7FFFFFFF)\n"
        "  --masks GROUP:CLASS      both masks at once\n"
        "  --target NAME            list|default|detail|log|silent|none (default list)\n"
        "  --print                  lines go to a recording printer\n"
        "  --page-height N          printed page height (default 1000)\n"
        "  --line-height N          printed line height (default 10)\n"
        "  --highlight N            highlighted item data while printing\n"
        "  --cancel-after N         press Cancel after N progress steps\n"
        "  --cancel-in ID           only in progress dialogs whose caption is string ID (57610 ...,\n"
        "                           104 Please Wait); without --cancel-after at the first poll\n"
        "  --cancel-nth K           with --cancel-in: only in the K-th dialog of that caption\n"
        "  --no-after               no packet-table and other after-operation records\n"
        "  --text-blocks            the text-block tables after the operation\n"
        "  --out FILE               keep the entry point's output file as FILE\n"
        "  --profile NAME           salvino|glimmet: the dialect the run installs (default salvino)\n"
        "  --help                   this text\n"
        "entry points:\n",
        out);
    for (const EntryPoint& e : EntryPoints())
        std::fprintf(out, "  %s%s%s%s\n", e.name, e.needsFile ? " FILE" : "", *e.usage ? " " : "",
                     e.usage);
}

// Status 2 marks a usage error, and Main returns it unchanged as the exit status.
int Usage(const char* message) {
    std::fprintf(stderr, "probe: %s\n", message);
    Help(stderr);
    return 2;
}

}  // namespace

// Options come first, then the entry point name, FILE when that entry needs one, and the entry's
// own arguments. The profile is installed before ProbeEnv is built. After the run come the R
// record, the env.after callbacks, the text-block records and the after printers, and the whole
// log reaches stdout only at the end. The exit status is 2 for usage errors, 1 when stdout cannot
// be flushed and 0 otherwise, whatever the entry point returned.
int Main(int argc, char** argv) {
    // As the programs do: a file-size limit fails a write instead of the run.
    storage::CatchFileSizeSignal();
    Options o;
    int i = 1;
    try {
        // Parsing stops at the first argument not starting with --. Anything after the entry point
        // name therefore goes to the entry point even when it looks like an option, and a bare --
        // is an unknown option.
        for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
            const std::string opt = argv[i];
            if (opt == "--help") {
                Help(stdout);
                return 0;
            }
            // Advances i past the value so the loop's ++i moves on to the next option. The
            // missing-value check keeps the read within argv.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw UsageError(opt + " needs a value");
                return argv[++i];
            };
            if (opt == "--answer") {
                const std::string v = value();
                using D = testsupport::RecordingMessages::Default;
                if (v == "yes") o.answer = D::Yes;
                else if (v == "no") o.answer = D::No;
                else if (v == "cancel") o.answer = D::Cancel;
                else throw UsageError("--answer takes yes, no or cancel");
            } else if (opt == "--mode") {
                o.mode = static_cast<int>(ProbeEnv::ParseInt(value()));
                if (o.mode != 263 && o.mode != 264) throw UsageError("--mode takes 263 or 264");
            } else if (opt == "--group-mask") {
                // The cast keeps the low 32 bits, so -1 gives 0xFFFFFFFF.
                o.groupMask = static_cast<uint32_t>(ProbeEnv::ParseInt(value()));
            } else if (opt == "--class-mask") {
                o.classMask = static_cast<uint32_t>(ProbeEnv::ParseInt(value()));
            } else if (opt == "--masks") {
                const std::string v = value();
                // Splits at the first colon. "0xFF:7" gives group 0xFF and class 7, while "1:2:3"
                // leaves "2:3" as the class text, which ParseInt rejects.
                const size_t colon = v.find(':');
                if (colon == std::string::npos) throw UsageError("--masks takes GROUP:CLASS");
                o.groupMask = static_cast<uint32_t>(ProbeEnv::ParseInt(v.substr(0, colon)));
                o.classMask = static_cast<uint32_t>(ProbeEnv::ParseInt(v.substr(colon + 1)));
            } else if (opt == "--target") {
                o.target = value();
                // These names must match those Target() knows. "none" has no case there and falls
                // through to kNoTarget.
                static const char* const known[] = {"list", "default", "detail", "log", "silent", "none"};
                bool ok = false;
                for (const char* k : known) ok = ok || o.target == k;
                if (!ok) throw UsageError("unknown target: " + o.target);
            } else if (opt == "--print") {
                o.print = true;
            } else if (opt == "--page-height") {
                o.pageHeight = static_cast<int>(ProbeEnv::ParseInt(value()));
            } else if (opt == "--line-height") {
                o.lineHeight = static_cast<int>(ProbeEnv::ParseInt(value()));
                if (o.lineHeight <= 0) throw UsageError("--line-height must be positive");
            } else if (opt == "--highlight") {
                o.highlighted = static_cast<uint32_t>(ProbeEnv::ParseInt(value()));
            } else if (opt == "--cancel-after") {
                o.cancelAfterSteps = static_cast<int>(ProbeEnv::ParseInt(value()));
            } else if (opt == "--cancel-in") {
                o.cancelIn = static_cast<int>(ProbeEnv::ParseInt(value()));
                // An id with an empty caption is refused here, before the ProbeEnv constructor
                // copies that caption into the progress double.
                if (*engine::Caption(o.cancelIn) == '\0') throw UsageError("--cancel-in takes a caption's string id");
            } else if (opt == "--cancel-nth") {
                o.cancelNth = static_cast<int>(ProbeEnv::ParseInt(value()));
                if (o.cancelNth < 1) throw UsageError("--cancel-nth takes 1 or more");
            } else if (opt == "--no-after") {
                o.noAfter = true;
            } else if (opt == "--text-blocks") {
                o.textBlocks = true;
            } else if (opt == "--profile") {
                o.profile = value();
                if (o.profile != "salvino" && o.profile != "glimmet")
                    throw UsageError("--profile takes salvino or glimmet");
            } else if (opt == "--out") {
                o.out = value();
                // Entry points may change folders; the name is the caller's.
                if (!o.out.empty() && o.out[0] != '/') {
                    char cwd[4096];
                    if (getcwd(cwd, sizeof cwd)) o.out = std::string(cwd) + "/" + o.out;
                }
            } else {
                throw UsageError("unknown option " + opt);
            }
        }
    } catch (const UsageError& e) {
        // Any option error prints the message and the full help, with status 2.
        return Usage(e.what());
    }
    // Checked after the loop, so the two options may come in either order.
    if (o.cancelNth != 0 && o.cancelIn == 0) return Usage("--cancel-nth needs --cancel-in");
    if (i >= argc) return Usage("no entry point given");
    const std::string name = argv[i++];
    const EntryPoint* entry = nullptr;
    // Every entry is scanned, so when names are duplicated the last one registered wins.
    for (const EntryPoint& e : EntryPoints())
        if (name == e.name) entry = &e;
    if (!entry) return Usage(("unknown entry point " + name).c_str());

    // The context the run makes takes the installed profile.
    engine::InstallProfile(o.profile == "glimmet" ? legacy::GlimmetProfile() : engine::SalvinoProfile());
    ProbeEnv env(o);
    if (entry->needsFile) {
        if (i >= argc) return Usage(("no FILE for " + name).c_str());
        env.file = argv[i++];
    }
    Args args(argv + i, argv + argc);
    // Printing starts before the run and stops after it, with env.file passed along; env.file is
    // empty for entries that take no file.
    if (o.print) env.ctx.StartPrinting(o.lineHeight, o.pageHeight, env.file);

    int result = 0;
    try {
        result = entry->run(env, args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "probe: %s\nusage: probe %s%s%s%s\n", e.what(), entry->name,
                     entry->needsFile ? " FILE" : "", *entry->usage ? " " : "", entry->usage);
        return 2;
    }
    // The entry point's result is kept only as this R line; it does not change the exit status.
    env.ctx.log.Add({'R', {}, 0, std::to_string(result)});
    if (o.print) env.ctx.StopPrinting();
    // The env.after callbacks run before the text-block records and the registered after printers.
    // The document is still open at this point, because only the packet-table printer closes it.
    for (auto& fn : env.after) fn(env);
    if (o.textBlocks) {
        const engine::TextBlockTables& t = engine::Ctx().describer.textBlocks;
        // Only filled slots give a K line: the slot index, size, offset and owner, in hex.
        for (size_t b = 0; b < engine::kNavigableTextBlocks; ++b)
            if (t.filled[b])
                env.Emit(engine::Format("K %X %X %X %X", static_cast<unsigned>(b), t.size[b], t.offset[b],
                                        t.owner[b]));
    }
    // --no-after skips every registered after printer, including the one that closes the document.
    if (!o.noAfter)
        for (const AfterPrinter& p : AfterPrinters()) p.print(env);

    const std::string out = env.ctx.log.Render();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace probe

int main(int argc, char** argv) { return probe::Main(argc, argv); }
