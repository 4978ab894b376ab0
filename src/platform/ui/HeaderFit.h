#pragma once
// Column headings that show whole: when a grid's heading row is shown, or its
// columns change, a column narrower than its heading's text is widened to it.
// Columns a person or a layout has all but closed (narrower than
// MinimumKeptWidth) are left as they are.

class QCoreApplication;
class QHeaderView;

namespace pennant::ui {

constexpr int MinimumKeptWidth = 16;

// Widens the columns of one heading row now.
void FitHeaderTexts(QHeaderView &header);
// Watches every horizontal heading row of the application.
void InstallHeaderFit(QCoreApplication &app);

} // namespace pennant::ui
