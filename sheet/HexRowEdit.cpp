/*
 * Keeps the row editor's rules on DumpRowFields: `pairs` holds the hex text with byte k's pair at
 * 3k, and `chars` holds one character per byte. Typing in either field overwrites in place and
 * rewrites the matching part of the other, so both always describe the same bytes. Backspace and
 * Delete are consumed, so the row never changes length. The Key methods only choose caret moves
 * and focus changes; the Char methods change the row.
 */
#include "sheet/HexRowEdit.h"

namespace inspector {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Digits are stored in upper case to match kDigits; anything else passes unchanged.
char Upper(char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<HexRowEditState> HexRowEditState::FromRow(std::string_view row) {
    std::optional<engine::DumpRowFields> fields = engine::ReadDumpRowText(row);
    if (!fields) return std::nullopt;
    HexRowEditState s;
    s.row_ = std::move(*fields);
    return s;
}

std::string HexRowEditState::RowText() const { return engine::JoinDumpRowText(row_.pairs, row_.chars); }

void HexRowEditState::SetByteChar(int k, uint8_t byte) {
    // A zero byte shows as '.'.
    row_.chars[static_cast<size_t>(k)] = byte == 0 ? '.' : static_cast<char>(byte);
}

HexEditOutcome HexRowEditState::HexChar(int s, char c) {
    HexEditOutcome o;
    o.accepted = true;
    if (c == '\b') return o;
    if (engine::HexDigitValue(c) < 0) {
        o.beep = true;
        return o;
    }
    // A digit never lands on a blank: it goes to the next pair's first digit.
    if (s >= 0 && s % 3 == 2) ++s;
    if (s < 0 || static_cast<size_t>(s) >= row_.pairs.size()) {
        o.beep = true;
        return o;
    }
    row_.pairs[static_cast<size_t>(s)] = Upper(c);
    // Worked case: s=4, the second digit of pair 1, so k=1, byte 1 is recomputed from pairs[3] and
    // pairs[4], and the caret goes to min(6, size), skipping the blank to the next pair; s=3 would
    // leave it at 4.
    const int k = s / 3;
    const char* pair = row_.pairs.data() + 3 * k;
    SetByteChar(k, static_cast<uint8_t>(engine::HexDigitValue(pair[0]) * 16 + engine::HexDigitValue(pair[1])));
    o.caret = std::min<int>(s % 3 == 1 ? s + 2 : s + 1, static_cast<int>(row_.pairs.size()));
    o.changed = true;
    return o;
}

HexEditOutcome HexRowEditState::HexKey(int s, HexEditKey key) const {
    HexEditOutcome o;
    switch (key) {
    case HexEditKey::Backspace:
    case HexEditKey::Delete:
        o.accepted = true;
        break;
    case HexEditKey::Left:
        // Left from a pair's first digit (s=3) sets 2, and the edit's own Left then lands on 1, so
        // the blank is stepped over; Right from s=1 likewise ends at 3.
        if (s >= 1 && s % 3 == 0) o.caret = s - 1;
        break;
    case HexEditKey::Right:
        if (s % 3 == 1) o.caret = s + 1;
        break;
    case HexEditKey::Up:
        o.accepted = true;
        o.focus = HexField::Ansi;
        // Up goes to the byte under the caret, e.g. s=7 gives byte 2, capped at the end of the
        // character field.
        o.focusCaret = std::min(s / 3, ByteCount());
        break;
    case HexEditKey::Down:
    case HexEditKey::Other:
        // A caret on a blank moves to the next pair before the edit's own move or the typed
        // character.
        if ((s + 1) % 3 == 0) o.caret = s + 1;
        break;
    }
    return o;
}

HexEditOutcome HexRowEditState::AnsiChar(int s, uint8_t c) {
    HexEditOutcome o;
    o.accepted = true;
    if (c == '\b') return o;
    if (s < 0 || s >= ByteCount()) {
        o.beep = true;
        return o;
    }
    const auto k = static_cast<size_t>(s);
    row_.chars[k] = static_cast<char>(c);
    // The byte is written as its high and low nibble digits, e.g. 0x4A gives '4' and 'A'.
    row_.pairs[3 * k] = kDigits[c >> 4];
    row_.pairs[3 * k + 1] = kDigits[c & 0xF];
    o.caret = s + 1;
    o.changed = true;
    return o;
}

HexEditOutcome HexRowEditState::AnsiKey(int s, HexEditKey key) const {
    HexEditOutcome o;
    switch (key) {
    case HexEditKey::Backspace:
    case HexEditKey::Delete:
        o.accepted = true;
        break;
    case HexEditKey::Down:
        o.focus = HexField::Hex;
        // Down goes to byte s's pair at 3s, capped at the end of the hex text.
        o.focusCaret = std::min(3 * s, static_cast<int>(row_.pairs.size()));
        break;
    default:
        break;
    }
    return o;
}

}  // namespace inspector
