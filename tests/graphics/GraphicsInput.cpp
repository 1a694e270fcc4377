/*
 * Test fixtures that write the given bytes to a temporary file, open it as a document file and
 * serve it to the graphics reader. GraphicsInput puts its file into the shared graphics state and
 * starts the reader at construction, and undoes both at destruction. DumperTest points the
 * dumper's sink at the recording list. RecordTableTest installs a dialect over its record table
 * into the engine profile and keeps one file open at a time.
 */
#include "tests/graphics/GraphicsInput.h"

#include <fstream>

#include "engine/DocFile.h"
#include "engine/EngineContext.h"
#include "graphics/Outline.h"
#include "graphics/Reader.h"

namespace graphicstest {

GraphicsInput::GraphicsInput(const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.File("record.qwg");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file = engine::OpenDocFile(path, engine::kOpenRead | engine::kOpenIgnored);
    graphics::Gfx().file = file;
    graphics::StartQwgReader(file);
}

GraphicsInput::~GraphicsInput() {
    graphics::StopQwgReader(file);
    // The shared file is cleared only while it is still this one, so a file installed afterwards
    // is left in place.
    if (graphics::Gfx().file == file) graphics::Gfx().file = nullptr;
    if (file) engine::CloseDocFile(file);
}

DumperTest::DumperTest() : out(graphics::Out()) {
    testsupport::DropDefaultList();
    graphics::ResetQwgDumper();
    graphics::Gfx().sink = &ctx.list;
}

std::vector<uint32_t> DumperTest::Tags() const {
    std::vector<uint32_t> tags;
    for (const auto& l : ctx.list.lines) tags.push_back(l.tag);
    return tags;
}

RecordTableTest::RecordTableTest(const RecordTable& table) : table_(table) {
    dialect_.outline = &graphics::SalvinoOutlineNumbering();
    dialect_.hexDumpLimit = 10240;
    dialect_.newlineSuffixAsBlank = false;
    dialect_.records = table_;
    profile_ = engine::SalvinoProfile();
    // The engine context points at this fixture's profile, which points at its dialect, so both
    // stay in use only as long as the fixture lives.
    profile_.dumpDialect = &dialect_;
    engine::Ctx().profile = &profile_;
    testsupport::DropDefaultList();
}

void RecordTableTest::Close() {
    if (!file_) return;
    graphics::StopQwgReader(file_);
    engine::CloseDocFile(file_);
    file_ = nullptr;
}

engine::DocFile* RecordTableTest::Open(const std::vector<uint8_t>& bytes) {
    Close();
    const std::string path = dir_.File("g.qwg");
    testsupport::WriteFileBytes(path, bytes);
    file_ = engine::OpenDocFile(path, engine::kOpenRead | engine::kOpenIgnored);
    return file_;
}

}  // namespace graphicstest
