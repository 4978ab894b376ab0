#pragma once
// SetupForm: what every window does when it is shown. The form's caption and
// the texts of its labels, buttons, group boxes, check boxes, radio buttons,
// tabs, menus and combo-box items pass through the terminology (each widget
// once: its original text is remembered, so a second call does not apply the
// words twice); the form takes the form colour, or the test-mode colour in test
// mode, except the main window ("PennantryMainForm") and the Navigation Centre
// (a name containing "NavCentreForm").

#include <QColor>

class QWidget;

namespace pennant {

void SetupForm(QWidget *form);
// A 0x00BBGGRR colour value as a QColor.
QColor PlatformColour(unsigned value);

} // namespace pennant
