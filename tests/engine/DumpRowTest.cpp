// A dump row is written and read back by one codec: every byte in both
// spellings against rows built by printf, every row length and offset
// width read back to its bytes, and texts that are no row refused.

#include "engine/DumpRow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

using engine::DumpSpelling;

// The row as printf would build it: the offset, "%02X " a byte and one
// blank more after the eighth, the characters after two blanks (a graphics
// row: at column 58 of the line at the least).
std::string PrintfRow(uint64_t at, const std::vector<uint8_t>& bytes, const DumpSpelling& spelling) {
    char buf[32];
    std::snprintf(buf, sizeof buf, spelling.upperOffset ? "%05llX- " : "%05llx- ", static_cast<unsigned long long>(at));
    std::string row = buf;
    const size_t column = row.size();
    for (size_t k = 0; k < bytes.size(); ++k) {
        std::snprintf(buf, sizeof buf, spelling.upperPairs ? "%02X " : "%02x ", bytes[k]);
        row += buf;
        if (k == 7) row += ' ';
    }
    row.resize(spelling.charsAtFirstColumn ? std::max<size_t>(58, row.size()) : column + 51, ' ');
    for (uint8_t b : bytes)
        row += b < 0x20 || (spelling.onlyPrintable && b >= 0x7F) ? '.' : static_cast<char>(b);
    return row;
}

std::vector<uint8_t> Counting(size_t n, uint8_t from) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

TEST(DumpRow, EveryByteInBothSpellingsAsPrintfWritesIt) {
    for (const DumpSpelling& spelling : {engine::kDocumentDump, engine::kGraphicsDump}) {
        SCOPED_TRACE(spelling.upperPairs ? "document" : "graphics");
        for (size_t from = 0; from < 256; from += 16) {
            for (size_t n : {16, 9, 8, 7, 1}) {
                for (uint64_t at : {uint64_t{0}, uint64_t{0x10}, uint64_t{0xFFFF0}, uint64_t{0x100000},
                                    uint64_t{0xABCDEF012}}) {
                    const std::vector<uint8_t> bytes = Counting(n, static_cast<uint8_t>(from));
                    EXPECT_EQ(engine::DumpRow(at, bytes, spelling), PrintfRow(at, bytes, spelling))
                        << "from " << from << ", " << n << " bytes at " << at;
                }
            }
        }
    }
}

TEST(DumpRow, EveryRowReadsBackToItsBytesAndItsText) {
    struct Case {
        uint64_t at;
        size_t n;
        DumpSpelling spelling;
        size_t column;
    };
    const Case cases[] = {
        {0, 1, engine::kDocumentDump, 7},          {0x10, 8, engine::kDocumentDump, 7},
        {0x20, 9, engine::kDocumentDump, 7},       {0xFFFF0, 16, engine::kDocumentDump, 7},
        {0x100000, 16, engine::kDocumentDump, 8},  {0x100000, 3, engine::kDocumentDump, 8},
        {0xABCDEF012, 15, engine::kDocumentDump, 11},
        // Lower-case pairs read as well.
        {0x30, 16, engine::kGraphicsDump, 7},      {0x40, 5, engine::kGraphicsDump, 7},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Counting(c.n, 0xF8);
        const std::string line = engine::DumpRow(c.at, bytes, c.spelling);
        SCOPED_TRACE(line);
        ASSERT_EQ(engine::DumpColumnWidth(line), c.column);
        const std::string text = line.substr(c.column);
        const auto fields = engine::ReadDumpRowText(text);
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(fields->Count(), static_cast<int>(c.n));
        EXPECT_EQ(fields->Bytes(), bytes);
        EXPECT_EQ(fields->pairs.size(), 3 * c.n - 1);
        EXPECT_EQ(engine::JoinDumpRowText(fields->pairs, fields->chars), text);
    }
    // The row text a document's dump shows after its offset column.
    EXPECT_EQ(engine::DumpRowText(Counting(3, 0x41)), engine::DumpRow(0, Counting(3, 0x41)).substr(7));
    // A graphics row past a MiB has its characters a column early, as it
    // always had: it is no row to edit.
    const std::string far = engine::DumpRow(0x100000, Counting(16, 0x41), engine::kGraphicsDump);
    EXPECT_FALSE(engine::ReadDumpRowText(far.substr(*engine::DumpColumnWidth(far))).has_value());
}

TEST(DumpRow, TextsThatAreNoRowAreRefused) {
    const std::string good = engine::DumpRowText(Counting(9, 0x41));
    std::string badPair = good, noBlank = good, inPadding = good, inMiddle = good;
    badPair[engine::DumpPairAt(8) + 1] = 'G';
    noBlank[engine::DumpPairAt(3) - 1] = '0';
    inPadding[engine::kDumpCharsAt - 1] = 'x';
    inMiddle[engine::DumpPairAt(8) - 1] = '4';
    for (const std::string& text :
         {std::string(), std::string("No File Open"), good.substr(1), good + "0123456789", std::string(80, ' '),
          std::string(engine::kDumpCharsAt, ' '), badPair, noBlank, inPadding, inMiddle}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(engine::ReadDumpRowText(text).has_value());
    }
    for (const char* line : {"", "0000- 41", "00000 - 41", "00000-41", "0000G- 41", "No File Open"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(engine::DumpColumnWidth(line).has_value());
    }
}

}  // namespace
