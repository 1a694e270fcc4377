// A document whose last codes lie past what the item data's offset bits
// hold: a sparse file of 160 MB.
#include <string>

#include "tests/golden/Fixtures.h"
#include "tests/support/BigDocs.h"

namespace {

bool WritePlaceFixtures(const std::string& dir) {
    return testsupport::PastTheField(0x08000000, true).Write(dir + "/big-160.qwd");
}

}  // namespace

GOLDEN_FIXTURES(WritePlaceFixtures);
