#pragma once
// The start of the program, as functions the program and the tests share.

#include "shell/startup/OpeningHooks.h"

#include <QStringList>

namespace pennant {

// Installs EncryptText as the cipher of the Data Manager's credentials files.
void InstallCredentialCipher();

// Reads the command line into the program-wide state (the password is never
// logged: the log gets DescribeCommandLine).
void ApplyCommandLine(const QStringList &arguments);

// The Data Manager through its logic (its window is not part of this build):
// on a workstation that knows no database the first database is created from
// the blank template; otherwise the locations are offered in a list (the
// dialogs service) and the one picked is launched; a refused launch offers the
// list again. Nothing when the user cancels.
std::optional<DataManagerResult> ChooseDatabaseThroughDataManager();

// Hooks of the opening that this build fills: the Data Manager above, the
// login through the dialogs service (user id and password asked, checked with
// CheckUserLogin). The upgrade runners, the client configuration, the
// start-up wizard and the definition import are left empty.
OpeningHooks DefaultOpeningHooks();

} // namespace pennant
