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

#include <QString>

class QWidget;

namespace pennant {

// Stores the window's bounds and maximised state, unless it is minimised.
// A store that cannot be written is reported through the settings store's
// error reporter (the caller is a close handler).
void SaveFormPosition(QWidget *form);
// Maximises the window when it was saved maximised; otherwise applies the
// stored Left, Width, Height and Top (each defaulting to the current value,
// a negative current left or top to 0). Stored values are applied as they
// are, negative ones included.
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

// The name under which a window's position is kept.
QString formSettingsName(const QWidget *form);
// True when the user can resize the window.
bool isSizeable(const QWidget *form);

} // namespace ui
} // namespace pennant
