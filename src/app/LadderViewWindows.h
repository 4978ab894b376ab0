#pragma once

namespace pennant {

// The ladder view, the ladder adjustments (menu "Adjustments" and the
// competition picker) and the one-adjustment window the fixture routines open.
void InstallLadderViewWindows();

} // namespace pennant
