#pragma once
// Page tabs down the left side of a window whose captions read across, as in
// a list: a tab is as tall as one line of text, so that many pages fit down a
// small screen (rotated captions would make each tab as tall as its caption
// is wide).

class QTabWidget;

namespace pennant::ui {

// Puts Pages' tabs at its left with captions that read across.
void setPagesAtLeft(QTabWidget *pages);

} // namespace pennant::ui
