/*
 * Writes bytes or sparse pieces into the object's scratch folder and opens the result through the
 * engine only if the write succeeded; Open closes any earlier handle first.
 */
#include "tests/support/OpenDoc.h"

#include <algorithm>

namespace testsupport {

OpenDoc::OpenDoc(const std::vector<uint8_t>& bytes, const std::string& name)
    : path(dir.File(name)), end(static_cast<uint32_t>(bytes.size())) {
    if (WriteFileBytes(path, bytes)) Open();
}

OpenDoc::OpenDoc(const std::vector<Piece>& pieces, const std::string& name) : path(dir.File(name)) {
    // end is the furthest byte any piece reaches, e.g. a piece at 100 of 8 bytes gives 108.
    for (const Piece& p : pieces) end = std::max(end, static_cast<uint32_t>(p.at + p.bytes.size()));
    if (WriteSparseFile(path, pieces)) Open();
}

bool OpenDoc::Open() {
    Close();
    int readOnly = 0;
    file = engine::OpenDocument(path, &header, &readOnly, &verdict);
    body = header.DocOffset();
    return file != nullptr;
}

void OpenDoc::Close() {
    if (file) engine::CloseDocument(file);
    file = nullptr;
}

}  // namespace testsupport
