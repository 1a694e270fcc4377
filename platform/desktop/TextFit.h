#pragma once
// Dialogs laid out to their text, in every program: a window's minimum
// height does not follow the height its word-wrapped labels ask for at its
// width, so a fixed or remembered size cuts their lines.

class QMessageBox;
class QString;
class QWidget;

namespace desktop {

// The width a window's title needs as the window manager draws it: in a
// font of its own, often bold and larger, beside an icon and three buttons.
int TitleRoom(const QString& title);

// `window` `width` wide to begin with, and from then on never lower than
// its layout needs at the width it has, whatever its font and the screen's
// resolution, and never narrower than its title needs, also when the title
// comes after the window is up (a progress dialog's).
void FitToText(QWidget* window, int width);

// A message box at least as wide as its title needs: the title is never cut
// short, however short the text under it.
void FitTitle(QMessageBox* box);

}  // namespace desktop
