/*
 * Writes one hex-dump row into a caller's buffer and takes a row's text apart again, both by
 * DumpPairAt's places. PutDumpRow writes the offset column, then the hex pairs (by SSSE3 shuffles
 * when the CPU has them, else by four-byte table stores), then the character column; DumpRow and
 * DumpRowText wrap it in strings. ReadDumpRowText splits the text after the offset column into
 * pairs and characters, JoinDumpRowText puts edited ones back, and DumpRowFields::Bytes turns the
 * pairs into bytes.
 */
#include "engine/DumpRow.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace engine {

namespace {

constexpr char kUpper[] = "0123456789ABCDEF";
constexpr char kLower[] = "0123456789abcdef";

// The places of the pairs and the blanks between them: whose high and low
// digit stands at each (-128: none) and the blank where neither does.
constexpr size_t kHexPlaces = DumpPairAt(kDumpRowBytes - 1) + 2;
// kHexPlaces is 48: pair 15 starts at 46 and ends at 47, giving three whole 16-byte stores. The
// pairs' last blank, at 48, lies outside them and is left to the memset in PutDumpRow.
static_assert(kHexPlaces % 16 == 0 && kHexPlaces < kDumpPairsWidth);
struct HexPlaces {
    int8_t high[kHexPlaces];
    int8_t low[kHexPlaces];
    char blank[kHexPlaces];
};
// Every place starts with index -128 and a blank; pair k's two places then take k and a zero
// blank. ORing a shuffled digit with the blank thus gives the digit or ' ', because a -128 index
// makes the shuffle write zero.
constexpr HexPlaces kPlaces = [] {
    HexPlaces p{};
    for (size_t i = 0; i < kHexPlaces; ++i) {
        p.high[i] = p.low[i] = -128;
        p.blank[i] = ' ';
    }
    for (size_t k = 0; k < kDumpRowBytes; ++k) {
        p.high[DumpPairAt(k)] = static_cast<int8_t>(k);
        p.low[DumpPairAt(k) + 1] = static_cast<int8_t>(k);
        p.blank[DumpPairAt(k)] = p.blank[DumpPairAt(k) + 1] = 0;
    }
    return p;
}();

#if defined(__x86_64__) || defined(__i386__)
// The pairs of a whole row: the digits of the high and the low nibbles
// looked up sixteen at a time and shuffled to their places.
[[gnu::target("ssse3")]] void PairsBySsse3(const uint8_t* row, const char* digitsOf, char* hex) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digitsOf));
    // SSE has no byte shift: the 16-bit shift moves the next byte's low nibble into bits 4-7 of
    // each even byte, and the mask drops it, leaving each byte's own high nibble as a 0-15 index.
    const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
    const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(x, nibble));
    for (size_t at = 0; at < kHexPlaces; at += 16) {
        const __m128i h = _mm_shuffle_epi8(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlaces.high + at)));
        const __m128i l = _mm_shuffle_epi8(low, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlaces.low + at)));
        const __m128i blanks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlaces.blank + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hex + at), _mm_or_si128(_mm_or_si128(h, l), blanks));
    }
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// A byte's two digits and the blanks after them, upper case and then lower
// case: stored four at a time, the next byte's store overwrites the blanks.
constexpr auto kPairs = [] {
    // Each of the loop's four-byte stores lands its fourth byte on the next pair's first digit,
    // leaving one blank between pairs. Pair 8 starts a place later, so both blanks of pair 7's
    // store stay.
    std::array<std::array<std::array<char, 4>, 256>, 2> t{};
    for (size_t b = 0; b < 256; ++b) {
        t[0][b] = {kUpper[b >> 4], kUpper[b & 15], ' ', ' '};
        t[1][b] = {kLower[b >> 4], kLower[b & 15], ' ', ' '};
    }
    return t;
}();

}  // namespace

size_t PutDumpRow(char* line, uint64_t at, std::span<const uint8_t> bytes, const DumpSpelling& spelling) {
    const size_t len = std::min(bytes.size(), kDumpRowBytes);
    const char* offsetDigits = spelling.upperOffset ? kUpper : kLower;
    size_t used = 0;
    // Below 0x100000 the offset is always five digits, zero-padded: 0x10 gives "00010". From there
    // on only its significant digits are written, so used is 7 in the first MiB and up to 18
    // beyond.
    if (at < 0x100000) {
        for (int shift = 16; shift >= 0; shift -= 4) line[used++] = offsetDigits[(at >> shift) & 15];
    } else {
        char digits[16];
        size_t k = 0;
        for (uint64_t v = at; v != 0; v >>= 4) digits[k++] = offsetDigits[v & 15];
        while (k > 0) line[used++] = digits[--k];
    }
    line[used++] = '-';
    line[used++] = ' ';
    char* hex = line + used;
    std::memset(hex, ' ', kDumpCharsAt);
    // A short row is written as a whole one out of a copy; the places of
    // the missing bytes are blanked again.
    const uint8_t* row = bytes.data();
    // Both pair paths and the SSE2 character step read sixteen bytes at once, so a shorter row is
    // first copied into this zeroed array.
    uint8_t last[kDumpRowBytes] = {};
    if (len < kDumpRowBytes) {
        if (len) std::memcpy(last, row, len);
        row = last;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (HasSsse3()) {
        PairsBySsse3(row, spelling.upperPairs ? kUpper : kLower, hex);
    } else
#endif
    {
        const auto& pairs = kPairs[spelling.upperPairs ? 0 : 1];
        for (size_t k = 0; k < kDumpRowBytes; ++k) std::memcpy(hex + DumpPairAt(k), pairs[row[k]].data(), 4);
    }
    // Example: len 3 leaves pairs 0-2 ending at place 8, and places 9 to 50 are blanked over the
    // padding zeros' digits.
    if (len < kDumpRowBytes) std::memset(hex + DumpPairAt(len), ' ', kDumpCharsAt - DumpPairAt(len));
    // The graphics spelling keeps the characters at column 58 unless the pairs reach past it. With
    // a six-digit offset, used is 8 and a full row's pairs end at 8+49=57, so the characters still
    // start at 58, one blank after the pairs. The document spelling puts them at 8+51=59.
    const size_t charsAt = spelling.charsAtFirstColumn
                               ? std::max(kDumpColumnWidth + kDumpCharsAt, used + DumpPairAt(len))
                               : used + kDumpCharsAt;
    char* shown = line + charsAt;
#if defined(__SSE2__)
    // Bytes not shown as themselves become dots, sixteen at a time.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    // min(x,31)==x holds just for bytes 0 to 31, and max(x,0x7F)==x for 0x7F and up. Sixteen
    // characters are stored whatever len is; the returned length drops the extra ones.
    __m128i dot = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(31)), x);
    if (spelling.onlyPrintable) dot = _mm_or_si128(dot, _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(0x7F)), x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(shown),
                     _mm_or_si128(_mm_andnot_si128(dot, x), _mm_and_si128(dot, _mm_set1_epi8('.'))));
#else
    for (size_t i = 0; i < kDumpRowBytes; ++i)
        shown[i] = row[i] < 32 || (spelling.onlyPrintable && row[i] >= 0x7F) ? '.' : static_cast<char>(row[i]);
#endif
    return charsAt + len;
}

std::string DumpRow(uint64_t at, std::span<const uint8_t> bytes, const DumpSpelling& spelling) {
    char line[kDumpRowRoom];
    return std::string(line, PutDumpRow(line, at, bytes, spelling));
}

std::string DumpRowText(std::span<const uint8_t> bytes) { return DumpRow(0, bytes).substr(kDumpColumnWidth); }

std::optional<size_t> DumpColumnWidth(std::string_view line) {
    size_t digits = 0;
    while (digits < line.size() && HexDigitValue(line[digits]) >= 0) ++digits;
    if (digits < 5 || line.substr(digits, 2) != "- ") return std::nullopt;
    return digits + 2;
}

std::optional<DumpRowFields> ReadDumpRowText(std::string_view text) {
    // The characters fix the byte count. Text of 54 characters is read as three pairs, at 0, 3 and
    // 6, and every other place up to 50 must be a blank.
    if (text.size() <= kDumpCharsAt || text.size() > kDumpCharsAt + kDumpRowBytes) return std::nullopt;
    const size_t n = text.size() - kDumpCharsAt;
    DumpRowFields f;
    size_t k = 0;
    for (size_t i = 0; i < kDumpCharsAt; ++i) {
        if (k < n && i == DumpPairAt(k)) {
            if (HexDigitValue(text[i]) < 0 || HexDigitValue(text[i + 1]) < 0) return std::nullopt;
            // A single blank joins the pairs, dropping the wider gap after the eighth, so pair k
            // always sits at 3k.
            if (k > 0) f.pairs += ' ';
            f.pairs.append(text.substr(i, 2));
            ++i;
            ++k;
        } else if (text[i] != ' ') {
            return std::nullopt;
        }
    }
    f.chars = std::string(text.substr(kDumpCharsAt));
    return f;
}

std::string JoinDumpRowText(std::string_view pairs, std::string_view chars) {
    std::string out(kDumpCharsAt, ' ');
    for (size_t k = 0; k < kDumpRowBytes && 3 * k + 1 < pairs.size(); ++k) {
        out[DumpPairAt(k)] = pairs[3 * k];
        out[DumpPairAt(k) + 1] = pairs[3 * k + 1];
    }
    return out.append(chars);
}

std::vector<uint8_t> DumpRowFields::Bytes() const {
    std::vector<uint8_t> out;
    // The pair at 3k and 3k+1 becomes one byte: "4A" gives 4*16+10=74.
    for (size_t k = 0; 3 * k + 1 < pairs.size(); ++k)
        out.push_back(static_cast<uint8_t>(HexDigitValue(pairs[3 * k]) * 16 + HexDigitValue(pairs[3 * k + 1])));
    return out;
}

}  // namespace engine
