#pragma once
// Installs the match picker and the match report of the picker into the
// program.

namespace pennant {

void InstallMatchPickerWindows();

} // namespace pennant
