// Probe entry point of a row edit: EditRow FILE OFFSET HEX. FILE itself is
// edited, no copy, so that what became of it can be looked at from
// outside. The bytes at OFFSET (the row's true file offset: of the plain
// file, or in the main stream of a compound one) are shown as one dump row
// the way the pages list them, and the hex row editor's file side writes
// HEX (1 to 16 bytes) over them. The log gives the outcome and the bytes
// at OFFSET as the file holds them afterwards.

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/DumpRow.h"
#include "engine/Format.h"
#include "sheet/RowEdit.h"
#include "tests/tools/probe/Probe.h"

namespace {

using probe::Args;
using probe::ProbeEnv;
using probe::UsageError;

std::vector<uint8_t> ParseHex(const std::string& text) {
    std::vector<uint8_t> out;
    auto digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (text.empty() || text.size() % 2 != 0 || text.size() > 32) return out;
    for (size_t i = 0; i < text.size(); i += 2) {
        if (!digit(text[i]) || !digit(text[i + 1])) return {};
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) out += engine::Format(out.empty() ? "%02X" : " %02X", b);
    return out;
}

// The bytes at `at` as a fresh open of the file reads them.
std::vector<uint8_t> BytesAt(const std::string& path, int64_t at, size_t n) {
    std::vector<uint8_t> out(n);
    engine::DocFile* f = engine::OpenDocFile(path, engine::kOpenRead);
    if (!f) return {};
    int32_t got = -1;
    if (at >= 0 && at <= INT32_MAX && engine::SeekDocFile(f, static_cast<int32_t>(at), 0) == at)
        got = engine::ReadDocFile(f, out.data(), static_cast<uint32_t>(n));
    engine::CloseDocFile(f);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

// The editor as the user would leave it: every pair typed over.
class TypedEditor final : public inspector::RowEditor {
public:
    explicit TypedEditor(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::optional<std::string> Edit(const std::string&) override { return engine::DumpRowText(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

const char* OutcomeName(inspector::RowEditOutcome o) {
    switch (o) {
        case inspector::RowEditOutcome::NotARow: return "not a row";
        case inspector::RowEditOutcome::ReadOnly: return "read only";
        case inspector::RowEditOutcome::Unreadable: return "unreadable";
        case inspector::RowEditOutcome::Mismatch: return "mismatch";
        case inspector::RowEditOutcome::Unplaced: return "unplaced";
        case inspector::RowEditOutcome::Canceled: return "canceled";
        case inspector::RowEditOutcome::Failed: return "failed";
        case inspector::RowEditOutcome::Written: return "written";
    }
    return "";
}

int RunEditRow(ProbeEnv& env, const Args& args) {
    if (args.size() != 2) throw UsageError("EditRow takes OFFSET HEX");
    const int64_t offset = ProbeEnv::ParseInt(args[0]);
    const std::vector<uint8_t> typed = ParseHex(args[1]);
    if (offset < 0 || typed.empty()) throw UsageError("EditRow takes a file offset and 1 to 16 bytes in hex");
    engine::FileHeader header;
    int readOnly = 0, verdict = 0;
    engine::DocFile* f = engine::OpenDocument(env.file, &header, &readOnly, &verdict);
    if (!f) {
        env.Log(engine::Format("not opened, verdict %d", verdict));
        return -1;
    }
    // The row a page would show: the bytes the file holds there now (where
    // it holds none, the edit finds the row unreadable).
    std::vector<uint8_t> shown(typed.size());
    if (offset <= INT32_MAX && engine::SeekDocFile(f, static_cast<int32_t>(offset), 0) == offset)
        engine::ReadDocFile(f, shown.data(), static_cast<uint32_t>(shown.size()));
    testsupport::RecordingList details("detail");
    details.AppendAt(engine::DumpRow(static_cast<uint64_t>(offset) & 0xFFFFF, shown), 0, offset);
    TypedEditor editor(typed);
    const inspector::RowEditOutcome o = inspector::RowEditFile(f, readOnly != 0, details, 0, editor);
    engine::CloseDocument(f);
    env.Log(std::string("row edit: ") + OutcomeName(o));
    env.Log(engine::Format("bytes at 0x%llX: ", static_cast<unsigned long long>(offset)) +
            HexOf(BytesAt(env.file, offset, typed.size())));
    return o == inspector::RowEditOutcome::Written ? 0 : 1;
}
PROBE_ENTRY_POINT(EditRow, "OFFSET HEX", RunEditRow);

}  // namespace
