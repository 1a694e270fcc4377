#pragma once
// One row of a hex dump, written and read back in one place: the dumps
// write their rows here, and the row editors read a row and write the
// edited one again here, so a change to the layout reaches both.
//
//   00010- 41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP
//
// The offset column (where the row stands in its dump, five hex digits or
// more, and "- "), a pair of hex digits a byte with a blank after each and
// a second one after the eighth, two blanks, then a character a byte. A
// last row of fewer bytes keeps its missing pairs' columns blank.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr size_t kDumpRowBytes = 16;
// Where pair k stands after the offset column.
constexpr size_t DumpPairAt(size_t k) { return 3 * k + (k >= 8 ? 1 : 0); }
// The pairs with their blanks, and where the characters start, after the
// offset column.
inline constexpr size_t kDumpPairsWidth = DumpPairAt(kDumpRowBytes);
inline constexpr size_t kDumpCharsAt = kDumpPairsWidth + 2;
// The offset column of a row in its dump's first MiB.
inline constexpr size_t kDumpColumnWidth = 7;
// What a row takes at the most, with room for a whole 16-byte store past it.
inline constexpr size_t kDumpRowRoom = 16 + 2 + kDumpCharsAt + 2 * kDumpRowBytes;

// How a dump spells its rows. The graphics dumper has its own: an upper-
// case offset, lower-case pairs, only printable ASCII as itself, and the
// characters at the column a five-digit offset puts them (past a MiB the
// pairs take the room of a blank).
struct DumpSpelling {
    bool upperOffset;
    bool upperPairs;
    bool onlyPrintable;  // else only control bytes show as '.'
    bool charsAtFirstColumn;
};
inline constexpr DumpSpelling kDocumentDump{false, true, false, false};
inline constexpr DumpSpelling kGraphicsDump{true, false, true, true};

// Writes the row of `bytes` (1 to 16) that stands `at` bytes into its dump
// at `line`, which has room for kDumpRowRoom; returns the row's length.
size_t PutDumpRow(char* line, uint64_t at, std::span<const uint8_t> bytes,
                  const DumpSpelling& spelling = kDocumentDump);
std::string DumpRow(uint64_t at, std::span<const uint8_t> bytes, const DumpSpelling& spelling = kDocumentDump);
// A row of a document's dump after its offset column.
std::string DumpRowText(std::span<const uint8_t> bytes);

// The width of `line`'s offset column, "- " included; none when the line
// starts with none.
std::optional<size_t> DumpColumnWidth(std::string_view line);

// A row's text after its offset column, read back: its pairs as they stand
// ("XX XX ...": pair k at 3k, without the second blank) and its characters.
struct DumpRowFields {
    std::string pairs;
    std::string chars;
    int Count() const { return static_cast<int>(chars.size()); }
    std::vector<uint8_t> Bytes() const;
};
// None when `text` is no row of 1 to 16 pairs of either case.
std::optional<DumpRowFields> ReadDumpRowText(std::string_view text);
// The text again from `pairs` and `chars` (one a pair).
std::string JoinDumpRowText(std::string_view pairs, std::string_view chars);

// 0 to 15 for a hex digit of either case, else -1.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace engine
