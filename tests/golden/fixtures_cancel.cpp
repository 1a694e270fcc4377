// Fixtures for runs the user cancels: long enough that every pass shows
// its progress dialog, small enough to list.

#include <string>

#include "tests/golden/Fixtures.h"
#include "tests/support/RepairDocs.h"

namespace {

bool WriteCancelFixtures(const std::string& dir) {
    bool ok = golden::WriteFixture(dir, "repair-every-dialog.qwd", testsupport::EveryDialogDocument().Build());
    ok = golden::WriteFixture(dir, "used-at-the-end.qwd", testsupport::UsedAtTheEndDocument().Build()) && ok;
    return ok;
}

}  // namespace

GOLDEN_FIXTURES(WriteCancelFixtures);
