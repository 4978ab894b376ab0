#pragma once
// SetupForm: what every window does when it is shown. The form's caption and
// the texts of its labels, buttons, group boxes, check boxes, radio buttons,
// tabs, menus and combo-box items pass through the terminology (each widget
// once: its original text is remembered, so a second call does not apply the
// words twice); the form takes the form colour, or the test-mode colour in test
// mode, except the main window ("PennantryMainForm") and the Navigation Centre
// (a name containing "NavCentreForm"), which also keep their own key handling;
// every other form previews its keys and hands each key press to the handler
// set with SetFormKeyHandler (the main window's). Hints pass through the
// terminology too; the form gets the application's icon; date editors show
// dd/mm/yyyy. When Globals().LargeFonts is set (a screen that is not at 96
// dots per inch), the controls get the smaller point sizes of the look: labels
// 6 (16 on the splash screen), string grids and shape buttons 8, the other
// labelled and editing controls 6. A form marked with ui::WordsAppliedProperty
// keeps its texts as they are (they are in the customer's words already).

//
// The large shape buttons (the Navigation Centre's and those like them) show
// one picture of a shared fill list: the number of the picture is the
// button's property "fillIndex", and buttons that draw from the second list
// keep its number in "fillListIndex". SetShapeButtonState switches a button
// on or off together with its picture.

#include <QColor>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace pennant {

void SetupForm(QWidget *form);

// The handler every set-up form hands its key presses to (the form they were
// pressed on, the key); returns true when it used the key. Empty: none.
using FormKeyHandler = std::function<bool(QWidget *form, QKeyEvent *key)>;
void SetFormKeyHandler(FormKeyHandler handler);
// A 0x00BBGGRR colour value as a QColor.
QColor PlatformColour(unsigned value);

// Enables or disables Button and shows the matching picture: fill index 11 or
// 12: second list index 0 enabled, 1 disabled; 32 or 33: fill index 32
// enabled, 33 disabled; 34: second list index 0 enabled, 2 disabled; any
// other: fill index 1 enabled, 8 disabled, or 5 and 10 when the button's name
// contains "small" (any case).
void SetShapeButtonState(QAbstractButton *button, bool enabled);

// True when the screen shows 96 logical pixels per inch horizontally.
bool IsScreen96Dpi();

} // namespace pennant
