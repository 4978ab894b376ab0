#pragma once

namespace pennant {

// Installs the online results download and import as the uploader window's
// Synchronise action of online results profiles.
void InstallOnlineResultsImport();

} // namespace pennant
