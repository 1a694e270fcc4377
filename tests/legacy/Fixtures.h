#pragma once
// Documents shared by Glimmet's check and window tests.

#include <string>

#include "tests/support/DocBuilder.h"

namespace legacytest {

// A sound document of 300 packets, each named once, one after another
// along a body of some 120 KB (two of the walk's windows): every scan of
// the document shows its dialog, and a check that stops early has counted
// few of the uses.
inline testsupport::DocBuilder UsesAlongTheBody() {
    testsupport::DocBuilder b;
    for (int i = 0; i < 300; ++i) {
        const uint16_t id = b.Add(testsupport::FontPacket("Font " + std::to_string(i)));
        b.body.Text(std::string(400, 'a')).Var(testsupport::Func(0xD4, 0x06, {id}));
    }
    return b;
}

}  // namespace legacytest
