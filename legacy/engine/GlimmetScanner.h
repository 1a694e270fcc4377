#pragma once
// The older inspector's code-stream scanner: the shared walker with the
// older grammar, text runs and damage rules, reached with the older
// scanner's eleven settings.

#include <cstdint>

#include "engine/Targets.h"
#include "engine/Walker.h"

namespace engine {
struct DocFile;
}

namespace legacy {

const engine::TextRunPolicy& GlimmetTextRuns();
const engine::WalkDamagePolicy& GlimmetWalkDamage();

// 0 when the scan ended; 1 at damage (after its message); -1 for an empty
// search text; the offset of the found run for a search that finds it.
// Run by the older check, it counts the body's uses into the check's counts.
int32_t ScanCodeStream(engine::DocFile* f, engine::ListTarget* sink, uint32_t start, int mode,
                       uint32_t groupMask, uint32_t classMask, uint32_t length, bool progress,
                       const char* searchText, bool caseSensitive);

// The Find command's search of the body from `start`: the offset of the
// text run holding `text`; 0 when it is absent or the scan stopped at
// damage before finding it; -1 for an empty text; engine::kSearchCanceled
// when the user cancelled it.
int32_t SearchText(engine::DocFile* f, uint32_t start, uint32_t length, const char* text, bool caseSensitive);

}  // namespace legacy
