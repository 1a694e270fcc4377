#pragma once
// Generated documents for the repair's benchmark and kill test: damaged
// stretches in the body and in text blocks, undo areas, and undo packets
// named by body functions beside packets that stay.

#include <cstddef>

#include "tests/support/DocBuilder.h"

namespace testsupport {

// About `megabytes` of body; dense puts a code between every few words,
// sparse writes long runs of text. `damaged` stretches in all, half in the
// body and half in text blocks.
DocBuilder MakeRepairDocument(size_t megabytes, bool dense, int damaged = 1000);

// A small document with something for each repair option: damage in the
// body and in a text block, an unused style, an undo packet named by a body
// function among two ids. Its body ends after the function naming the box,
// for the caller to add text.
DocBuilder SmallDamagedDocument();

// Something for each step of a repair, and long enough that every pass of
// both checks shows its progress dialog (200 entries, 24000 bytes of text):
// a wrong stored count (the count fix before the layout has work), an
// unused style whose child the body uses too (the check of the copy finds
// that child's count one too high, so the fix after it has work), an undo
// packet named among other ids, a damaged byte.
DocBuilder EveryDialogDocument();

// Packet 2 (an initial font; packet 1 is style data) used twice, both times
// at the end of 200000 bytes of text: a walk cancelled on the way has met
// neither use, and an extraction cancelled on the way has most text still
// to write.
DocBuilder UsedAtTheEndDocument();

}  // namespace testsupport
