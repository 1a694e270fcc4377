#pragma once
// The one reader of printf conversions, run when the program is compiled.
// The describers' line formats, the plans that write them without printf
// and the message table's checked formats all read a format here, so a
// format means the same to each of them.

#include <cstddef>
#include <cstdint>

namespace engine {

enum : uint8_t { kFlagLeft = 1, kFlagPlus = 2, kFlagSpace = 4, kFlagAlt = 8, kFlagZero = 16, kFlagPrecision = 32 };

// One conversion as written from its '%' to its letter.
struct Conversion {
    uint8_t flags = 0;     // kFlagLeft ... kFlagZero
    int width = 0;
    int precision = -1;    // -1: none
    int8_t modifier = 0;   // -2 hh, -1 h, 0 none, 1 l, 2 ll, 3 z
    char letter = 0;       // 0 where the format ends first
    bool plain = false;    // nothing between the '%' and the letter
    size_t length = 0;     // '%' to the letter, both included
};

// Widths and precisions read no further: no format here comes near it.
inline constexpr int kMostConversionDigits = 9999;

// The conversion whose '%' stands at `f`.
constexpr Conversion ReadConversion(const char* f) {
    Conversion c;
    const char* p = f + 1;
    for (;; ++p) {
        if (*p == '-') c.flags |= kFlagLeft;
        else if (*p == '+') c.flags |= kFlagPlus;
        else if (*p == ' ') c.flags |= kFlagSpace;
        else if (*p == '#') c.flags |= kFlagAlt;
        else if (*p == '0') c.flags |= kFlagZero;
        else break;
    }
    for (; *p >= '0' && *p <= '9'; ++p)
        if (c.width <= kMostConversionDigits) c.width = c.width * 10 + (*p - '0');
    if (*p == '.') {
        c.precision = 0;
        for (++p; *p >= '0' && *p <= '9'; ++p)
            if (c.precision <= kMostConversionDigits) c.precision = c.precision * 10 + (*p - '0');
    }
    if (*p == 'h') {
        c.modifier = p[1] == 'h' ? -2 : -1;
        p += p[1] == 'h' ? 2 : 1;
    } else if (*p == 'l') {
        c.modifier = p[1] == 'l' ? 2 : 1;
        p += p[1] == 'l' ? 2 : 1;
    } else if (*p == 'z') {
        c.modifier = 3;
        ++p;
    }
    c.letter = *p;
    c.plain = p == f + 1;
    c.length = static_cast<size_t>(p - f) + (*p ? 1 : 0);
    return c;
}

// What a conversion takes: 'i' an int (d i u x X o c), 'l' a long (d i u x
// X o with `l`), 'f' a double (f g; printf reads an `l` there as nothing,
// and the charts' formats write %lg), 's' a string, '%' nothing (a plain
// %%); 0 for a conversion no checked format may hold.
constexpr char KindOf(const Conversion& c) {
    if (c.modifier != 0 && c.modifier != 1) return 0;
    const bool isLong = c.modifier == 1;
    switch (c.letter) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': return isLong ? 'l' : 'i';
        case 'c': return isLong ? 0 : 'i';
        case 'f': case 'g': return 'f';
        case 's': return isLong ? 0 : 's';
        case '%': return c.plain ? '%' : 0;
        default: return 0;
    }
}

namespace detail {

// The kinds of a format's conversions in order, as a NUL-ended string;
// not valid past the first conversion of kind 0.
struct ConversionKinds {
    char k[32]{};
    int n = 0;
    bool valid = true;
};
constexpr ConversionKinds KindsOf(const char* f) {
    ConversionKinds kinds;
    for (const char* p = f; *p; ++p) {
        if (*p != '%') continue;
        const Conversion c = ReadConversion(p);
        const char k = KindOf(c);
        p += c.length - 1;
        if (k == '%') continue;
        if (k == 0 || kinds.n + 1 == static_cast<int>(sizeof kinds.k)) {
            kinds.valid = false;
            return kinds;
        }
        kinds.k[kinds.n++] = k;
    }
    return kinds;
}
constexpr bool SameKinds(const ConversionKinds& a, const ConversionKinds& b) {
    if (!a.valid || !b.valid || a.n != b.n) return false;
    for (int i = 0; i < a.n; ++i)
        if (a.k[i] != b.k[i]) return false;
    return true;
}
// True when the conversions of `f` are, in order, exactly `kinds`.
constexpr bool MatchesKinds(const char* f, const char* kinds) {
    const ConversionKinds have = KindsOf(f);
    if (!have.valid) return false;
    int i = 0;
    for (; i < have.n; ++i)
        if (kinds[i] != have.k[i]) return false;
    return kinds[i] == 0;
}
// True when, after an optional leading "%s", every conversion is of `kind`.
constexpr bool AllOfKind(const char* f, char kind) {
    const ConversionKinds have = KindsOf(f[0] == '%' && f[1] == 's' ? f + 2 : f);
    if (!have.valid) return false;
    for (int i = 0; i < have.n; ++i)
        if (have.k[i] != kind) return false;
    return true;
}

}  // namespace detail

}  // namespace engine
