#pragma once
// Window positions and sizes kept in the user store under the product key
// "Software\Kestrelby\Pennantry": each window has a subkey of its own name
// (its objectName, such as "TeamsForm") holding Width, Height, Left, Top and
// Maximised. A window without an objectName is known by its class name
// without namespace and without a leading "T".
//
// Left and Top are the window's position (its frame's top-left corner, as
// QWidget::pos gives it), Width and Height the size of its inside (as
// QWidget::size gives it), so that a restored window comes back where and as
// large as it was.

#include <QPoint>
#include <QSize>
#include <QString>

class QWidget;

namespace pennant {

// Stores the window's bounds and maximised state, unless it is minimised.
// A store that cannot be written is reported through the settings store's
// error reporter (the caller is a close handler).
void SaveFormPosition(QWidget *form);
// Maximises the window when it was saved maximised; otherwise applies the
// stored Width and Height, never below what its pages need (ui::pagesNeed)
// (without them, the window's first size: see
// ui::firstSize) and the stored Left and Top (each defaulting to the current
// value). A position of 0,0, or one where the start of the title bar
// is on no screen (inside no parent, for a window within another), opens the
// window centred on its owner instead.
void RestoreFormPosition(QWidget *form);
// RestoreFormPosition when "Remember Form Sizes" is on and the window can be
// resized by the user; otherwise nothing.
void ApplySavedFormSize(QWidget *form);

namespace ui {

// The workstation setting "Remember Form Sizes", loaded at start-up (true
// until then). It switches the restoring of window sizes and the storing and
// restoring of grid layouts on or off.
bool rememberFormSizes();
void setRememberFormSizes(bool on);

// What the window's pages want (its size hint, never below what its layout
// needs), as far as the screen has room: the least a kept size opens at.
QSize pagesNeed(const QWidget *form);
// The name under which a window's position is kept.
QString formSettingsName(const QWidget *form);
// True when the user can resize the window.
bool isSizeable(const QWidget *form);
// Whether the window may be put at Position: not 0,0, and the start of its
// title bar on a screen (within its parent, for a window inside another).
bool isUsablePosition(const QWidget *form, QPoint position);
// The window that owns Form: its parent's window, else the active window,
// else the visible main window; null when there is none.
QWidget *formOwner(const QWidget *form);
// Moves the window to the middle of its owner (of the screen without one),
// kept on that screen.
void centreOnOwner(QWidget *form);
// A window that nothing placed yet (no kept position, not moved by its
// maker) is centred on its owner at the size it will show at, so that the
// window manager does not put it where it likes (often the corner). The main
// window and windows inside another are left alone.
void placeUnplacedWindow(QWidget *form);

// The room a window has on the screen it opens on: the screen's available
// area less what a title bar and borders take.
QSize roomOnScreen(const QWidget *form);
// Makes a window fit the screen it opens on (every form before its first
// showing): when what its layout needs is taller or wider than the room, its
// contents go into a scroll area, the row of buttons at the bottom staying
// outside it so that the buttons are always visible; no minimum size is larger
// than the room, the window is no larger than the room, and it lies on the
// screen. Windows inside another window are left alone. True when the
// contents were put into a scroll area.
bool fitToScreen(QWidget *form);
// Widens a shown window (or heightens it, for tabs down its side) until every
// tab of each page control in sight is shown whole, without the bar's
// arrows, as far as the screen has room. Run once the window is laid out.
void showEveryTab(QWidget *form);
// The width a window's title bar needs to show its title whole: the title as
// the desktop shows it (with the program's name after it) and room for the
// bar's icon and buttons.
int titleWidth(const QWidget *form);
// Widens a window narrower than its title needs (no wider than the room on
// its screen, nor than its maximum width), so that the title bar does not cut
// its title. Windows inside another window are left alone.
void fitTitle(QWidget *form);
// The size a window opens at when none was kept for it: the size it was
// given (its design size), else what its contents want (its size hint, not
// below its minimum nor below the size a new window starts with), no larger
// than the room on its screen.
QSize firstSize(const QWidget *form);
// Whether the window, as it stands, fits the room of its screen and lies on it.
bool fitsScreen(const QWidget *form);

} // namespace ui
} // namespace pennant
