// Probe entry points of the graphics dumper. FILE is opened as Salvino
// opens it (the reader started for a graphics file); a file Salvino refuses
// is still opened as plain bytes, so that the dumper's own refusal of its
// prefix shows.

#include <string>

#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "graphics/Dumper.h"
#include "graphics/GraphicsState.h"
#include "tests/tools/probe/Probe.h"

namespace {

using probe::Args;
using probe::ProbeEnv;
using probe::UsageError;

// Clears any previous outline first. A file that OpenLogged accepts gets the graphics reader only
// when its header is a graphics one. A refused file is opened again as raw bytes, so a null return
// means that this also failed.
engine::DocFile* Open(ProbeEnv& env) {
    engine::FileHeader header;
    graphics::CloseQwgOutline();
    if (engine::DocFile* f = env.OpenLogged(env.file, &header)) {
        if (header.IsGraphics()) graphics::StartQwgReader(f);
        return f;
    }
    return engine::OpenDocFile(env.file, engine::kOpenRead | engine::kOpenIgnored);
}

// The reader is stopped first. A file that became the engine's current document is closed as a
// document, and a raw-opened one as a plain file.
void Close(engine::DocFile* f) {
    graphics::StopQwgReader(f);
    if (engine::Ctx().doc.file == f)
        engine::CloseDocument(f);
    else
        engine::CloseDocFile(f);
}

// Accepts 0 through 0xFFFFFFFF only, so "-1", which the masks in Main accept as all ones, is
// refused here.
uint32_t Arg32(const std::string& text) {
    const int64_t v = ProbeEnv::ParseInt(text);
    if (v < 0 || v > 0xFFFFFFFFLL) throw UsageError("out of range: " + text);
    return static_cast<uint32_t>(v);
}

int RunListQwgRecords(ProbeEnv& env, const Args& args) {
    // The two masks come as a pair, so a single argument is refused. Without them both masks are
    // all ones, and the base defaults to 0.
    if (args.size() != 0 && args.size() != 2 && args.size() != 3)
        throw UsageError("ListQwgRecords takes [MASK33-64 MASK1-32] [BASE]");
    const uint32_t mask33 = args.size() >= 2 ? Arg32(args[0]) : 0xFFFFFFFF;
    const uint32_t mask1 = args.size() >= 2 ? Arg32(args[1]) : 0xFFFFFFFF;
    const uint32_t base = args.size() == 3 ? Arg32(args[2]) : 0;
    engine::DocFile* f = Open(env);
    if (!f) return -1;
    // The result is kept before Close, so the reader and the file are released on every path after
    // a successful open.
    const int r = graphics::ListQwgRecords(f, env.Target(), env.options.mode, mask33, mask1, base);
    Close(f);
    return r;
}
PROBE_ENTRY_POINT(ListQwgRecords, "[MASK33-64 MASK1-32] [BASE]", RunListQwgRecords);

int RunDumpQwgRecordAt(ProbeEnv& env, const Args& args) {
    if (args.empty() || args.size() > 2) throw UsageError("DumpQwgRecordAt takes ITEMDATA [BASE]");
    const uint32_t item = Arg32(args[0]);
    const uint32_t base = args.size() == 2 ? Arg32(args[1]) : 0;
    engine::DocFile* f = Open(env);
    if (!f) return -1;
    const int r = graphics::DumpQwgRecordAt(f, env.Target(), item, env.options.mode, base);
    Close(f);
    return r;
}
PROBE_ENTRY_POINT(DumpQwgRecordAt, "ITEMDATA [BASE]   (--mode 263|264)", RunDumpQwgRecordAt);

int RunCheckQwgRecords(ProbeEnv& env, const Args& args) {
    if (args.size() > 1) throw UsageError("CheckQwgRecords takes [BASE]");
    const uint32_t base = args.size() == 1 ? Arg32(args[0]) : 0;
    engine::DocFile* f = Open(env);
    if (!f) return -1;
    const int r = graphics::CheckQwgRecords(f, env.Target(), base);
    Close(f);
    return r;
}
PROBE_ENTRY_POINT(CheckQwgRecords, "[BASE]   (the target is the error list)", RunCheckQwgRecords);

// Detail and header lines on, the target as the sink.
void SetUpPrefixPass(ProbeEnv& env, engine::DocFile* f) {
    // Called after Open because it stores f as the dumper's file. The dumper is reset first, and
    // only then are these fields set.
    graphics::ResetQwgDumper();
    graphics::GraphicsState& g = graphics::Gfx();
    g.file = f;
    g.detail = true;
    g.headerLinesOff = false;
    g.quiet = false;
    g.dumpFlags = graphics::kDumpPlainLines;
    g.sink = env.Target();
}

int RunReadFilePrefix(ProbeEnv& env, const Args& args) {
    if (args.size() > 1) throw UsageError("ReadFilePrefix takes [BASE]");
    const uint32_t base = args.size() == 1 ? Arg32(args[0]) : 0;
    engine::DocFile* f = Open(env);
    if (!f) return -1;
    SetUpPrefixPass(env, f);
    // Open starts the reader only for graphics headers, so a non-graphics or raw-opened file gets
    // one here and the dumper can read its prefix.
    if (!graphics::HasQwgReader(f)) graphics::StartQwgReader(f);
    uint8_t product = 0, fileType = 0;
    const int r = graphics::ReadFilePrefix(&product, &fileType, base);
    env.Log(engine::Format("product=%u file type=%u position=%X", product, fileType, graphics::Gfx().bytePosition));
    Close(f);
    return r;
}
PROBE_ENTRY_POINT(ReadFilePrefix, "[BASE]", RunReadFilePrefix);

int RunDumpEmbeddedRecords(ProbeEnv& env, const Args& args) {
    if (args.size() != 2 && args.size() != 3)
        throw UsageError("DumpEmbeddedRecords takes START END [list|detail]");
    const uint32_t start = Arg32(args[0]);
    const uint32_t end = Arg32(args[1]);
    const std::string pass = args.size() == 3 ? args[2] : "list";
    if (pass != "list" && pass != "detail") throw UsageError("the pass is list or detail");
    engine::DocFile* f = Open(env);
    if (!f) return -1;
    // The prefix is read first, with header lines off, no detail and the sink not yet assigned. A
    // refused prefix ends the run with result 0 and no records.
    graphics::ResetQwgDumper();
    graphics::GraphicsState& g = graphics::Gfx();
    g.file = f;
    g.detail = false;
    g.headerLinesOff = true;
    g.quiet = false;
    g.dumpFlags = pass == "list" ? graphics::kDumpOutline : graphics::kDumpPlainLines;
    if (!graphics::HasQwgReader(f)) graphics::StartQwgReader(f);
    uint8_t product = 0, fileType = 0;
    if (!graphics::ReadFilePrefix(&product, &fileType, 0)) {
        Close(f);
        return 0;
    }
    g.sink = env.Target();
    if (pass == "detail") {
        g.detail = true;
        g.headerLinesOff = false;
        // The detail pass turns detail and header lines back on, and adds the hex dump, only after
        // the prefix has been read.
        g.hexDump = 1;
    }
    // The reader and the dumper's own position move to START together, and END bounds the records
    // that are read.
    graphics::QwgReaderSeek(f, start, 0);
    g.bytePosition = start;
    g.recordEnd = end;
    // As inside the enclosing record's handler: one level deeper, one step in.
    g.nesting = 1;
    g.out.ChangeIndent(graphics::kIndentIn);
    const int r = graphics::DumpEmbeddedRecords();
    // Logs where the dumper stopped and the record end it kept.
    env.Log(engine::Format("position=%X record end=%X", g.bytePosition, g.recordEnd));
    Close(f);
    return r;
}
PROBE_ENTRY_POINT(DumpEmbeddedRecords, "START END [list|detail]", RunDumpEmbeddedRecords);

}  // namespace
