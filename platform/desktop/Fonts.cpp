/*
 * Finds a font in which every character of a given string advances the same distance, for text
 * laid out in columns. EvenFixedFont measures candidates with EvenAdvances. It tries the system's
 * fixed font first, then the families fontconfig orders for "monospace", and then the rest of the
 * font database.
 */
#include "platform/desktop/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontMetrics>

namespace desktop {

QStringList MonospaceFamilies() {
    QStringList out;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    if (!pattern) return out;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // An untrimmed sort lists every font, best match first; a family met again is kept only where
    // it was first seen.
    if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            // Only each font's first family name is taken.
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
            if (!out.contains(name)) out << name;
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return out;
}

bool EvenAdvances(const QFont& font, const QString& shown) {
    const QFontMetrics metrics(font);
    // An empty string counts as even.
    if (shown.isEmpty()) return true;
    const int first = metrics.horizontalAdvance(shown.front());
    for (const QChar c : shown)
        if (metrics.horizontalAdvance(c) != first) return false;
    return true;
}

QFont EvenFixedFont(const QString& shown) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (EvenAdvances(fixed, shown)) return fixed;
    QStringList candidates = MonospaceFamilies();
    for (const QString& family : QFontDatabase::families())
        if (!candidates.contains(family)) candidates << family;
    for (const QString& family : candidates) {
        // The copy keeps the fixed font's size and other settings; only the family changes.
        QFont f = fixed;
        f.setFamily(family);
        if (EvenAdvances(f, shown)) return f;
    }
    return fixed;
}

}  // namespace desktop
