#pragma once
// Dialogs laid out to their text, in every program: a window's minimum
// height does not follow the height its word-wrapped labels ask for at its
// width, so a fixed or remembered size cuts their lines.

class QWidget;

namespace desktop {

// `window` `width` wide to begin with, and from then on never lower than
// its layout needs at the width it has, whatever its font and the screen's
// resolution.
void FitToText(QWidget* window, int width);

}  // namespace desktop
