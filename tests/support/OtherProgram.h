#pragma once
// Another program at work on a user's file, one that takes no lock: it
// writes into it in place or renames another file over it, at whatever
// moment a replacement of the file is at.

#include <functional>
#include <string>
#include <vector>

#include "platform/storage/ReplaceFile.h"

namespace testsupport {

enum class OtherChange {
    WritesInPlace,         // a few bytes over the middle, the length kept (dd conv=notrunc)
    WritesKeepingItsDate,  // the same, the modification time then set back
    RenamesAnotherOver,    // a file of the same length and mode, renamed over it
};
const char* Name(OtherChange change);

// What any of the changes leaves of a file that held `was`.
std::vector<uint8_t> TheirBytes(std::vector<uint8_t> was);
// Makes the change to the file at `path`; what the file holds afterwards.
// Its times move on past those of the file's last change, as on a file
// system with coarse timestamps they may not within one tick.
std::vector<uint8_t> ChangeAsAnotherProgram(const std::string& path, OtherChange change);

// Runs `change` once, when a replacement is about to take step `at`.
struct ChangeAtStep : storage::ReplaceFaults {
    storage::ReplaceStep at = storage::ReplaceStep::Count;
    std::function<void()> change;
    bool named = false;  // as on a file system without anonymous temporaries
    int Before(storage::ReplaceStep step) override;
    bool NoAnonymousTemporary() override { return named; }
};

}  // namespace testsupport
