#pragma once
// The user's data folder (made when missing): what the program writes for
// itself (logs, the support files, zips to mail) goes here, never beside the
// program, whose folder may be read-only.

#include <QString>

namespace pennant::settings {

QString userDataFolder();

} // namespace pennant::settings
