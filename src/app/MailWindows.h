#pragma once

namespace pennant {

// Installs the e-mail windows: the "Workstation Configuration" command and
// the SMTP authentication dialog of the Data Manager's workstation settings.
void InstallMailWindows();

} // namespace pennant
