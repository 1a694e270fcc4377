/*
 * Converts engine bytes, read as Windows-1252, to and from the QStrings the windows show, with
 * display helpers for control bytes, byte counts and paths through QFile's local encoding.
 */
#include "sheet/Text.h"

#include <QFile>

namespace inspector {

namespace {

// 0x80-0x9F; the five holes of the code page stay as their C1 controls.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// Each byte gives one UTF-16 unit, so the string is sized to the byte count; only 0x80-0x9F go
// through the table.
QString DecodeCp1252(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        d[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

// Direct where a value decodes to itself, else a linear search of the 32-entry table; an unlisted
// character has no byte.
std::optional<uint8_t> EncodeCp1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<uint8_t>(u);
    for (size_t i = 0; i < 32; ++i)
        if (kHigh[i] == u) return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

// firstMissing is a byte position in the output: "a", a surrogate pair, "b" gives "a?b" with
// firstMissing 1.
std::string EncodeCp1252Text(const QString& text, size_t* firstMissing) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    if (firstMissing) *firstMissing = std::string::npos;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const std::optional<uint8_t> b = EncodeCp1252(text[i])) {
            out += static_cast<char>(*b);
            continue;
        }
        if (firstMissing && *firstMissing == std::string::npos) *firstMissing = out.size();
        out += '?';
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
    return out;
}

// After decoding only the holes remain in 0x80-0x9F; a control below 0x20 maps to its control
// picture, 0x01 to U+2401.
QString DecodeCp1252Visible(std::string_view bytes) {
    QString out = DecodeCp1252(bytes);
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(static_cast<char16_t>(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(char16_t{0x2421});
        else if (u >= 0x80 && u < 0xA0)
            c = QChar(char16_t{0x2426});  // a hole of the code page
    }
    return out;
}

// Counting first returns an unmarked line as is; u ^ 0x40 turns 0x01 into 'A' and 0x7F into '?'.
QString MarkControls(const QString& line) {
    qsizetype controls = 0;
    for (QChar c : line) controls += c.unicode() < 0x20 || c.unicode() == 0x7F;
    if (controls == 0) return line;
    QString out;
    out.reserve(line.size() + controls);
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F) {
            out += QLatin1Char('^');
            out += QChar(static_cast<char16_t>(u ^ 0x40));
        } else {
            out += c;
        }
    }
    return out;
}

// A comma goes before each digit with a multiple of three digits after it: 1234567 gets commas
// before i 1 and 4.
std::string FormatByteCount(uint64_t bytes) {
    std::string digits = std::to_string(bytes);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + " Bytes ";
}

QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace inspector
