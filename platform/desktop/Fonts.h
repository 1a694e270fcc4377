#pragma once
// The fixed-width font that text laid out in columns is drawn in.

#include <QFont>
#include <QString>
#include <QStringList>

namespace desktop {

// The families the font configuration gives for "monospace", best first.
QStringList MonospaceFamilies();

// Whether every character of `shown` advances as far as every other in `font`.
bool EvenAdvances(const QFont& font, const QString& shown);

// The system's fixed font when `shown` is even in it. Some fixed fonts are
// listed as proportional for a few wide glyphs and some proportional ones as
// fixed: what counts is the characters shown. Otherwise the first family
// whose advances are even, in the monospace order and then in the font
// database's, at the fixed font's size; the fixed font when none is.
QFont EvenFixedFont(const QString& shown);

}  // namespace desktop
