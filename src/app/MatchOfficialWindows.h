#pragma once
// Installs the match official windows: the allocation by competition and the
// pay table of the main menu, the allocation and details windows the fixture
// grid and match entry open, and the payment dialog of Member Details.

namespace pennant {

void InstallMatchOfficialWindows();

} // namespace pennant
