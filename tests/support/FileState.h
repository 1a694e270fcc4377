#pragma once
// A file as the user has it: whether it is there, the inode that holds it
// and its bytes. A file kept is equal in all three; one replaced has a new
// inode.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/CompoundBuilder.h"

namespace testsupport {

// 0 when there is no file.
inline ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct FileState {
    bool exists = false;
    ino_t inode = 0;
    std::vector<uint8_t> bytes;
    static FileState Of(const std::string& path) {
        FileState s;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return s;
        s.exists = true;
        s.inode = st.st_ino;
        s.bytes = ReadFileBytes(path);
        return s;
    }
    bool operator==(const FileState&) const = default;
};

}  // namespace testsupport
