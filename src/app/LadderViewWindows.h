#pragma once

namespace pennant {

// The ladder view, the ladder adjustments (menu "Adjustments" and the
// competition picker) and the one-adjustment window the fixture routines open.
void InstallLadderViewWindows();

// The ladder view of a competition (the competition picker and the ladder
// design's "Apply to competition").
void ShowLadderView(int compId);

} // namespace pennant
