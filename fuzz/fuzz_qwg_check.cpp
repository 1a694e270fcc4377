// libFuzzer target: the check of a graphics stream into its error list.

#include "fuzz/FuzzProfile.h"
#include "fuzz/QwgFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzprofile::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qwgfuzz::Input in;
    if (!qwgfuzz::Make(data, size, &in)) return 0;
    qwgfuzz::RunTwice(in, [&](engine::DocFile* f, testsupport::ScopedContext& c) {
        engine::ListTarget* const outside = engine::DefaultList();
        graphics::CheckQwgRecords(f, &c.defaultList, in.base);
        if (engine::DefaultList() != outside) std::abort();  // the pass puts back what it found
    });
    return 0;
}
