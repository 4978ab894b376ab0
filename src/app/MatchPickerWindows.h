#pragma once
// Installs the match picker and the round description form into the program.

namespace pennant {

void InstallMatchPickerWindows();

} // namespace pennant
