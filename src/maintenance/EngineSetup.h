#pragma once
// The database engine check of the Data Manager: a pending engine update
// delivered by a program update, and a missing or too old engine, offered to
// be installed with the installer delivered beside the program. The
// installation itself is the machine services' (platform/machine), which say
// plainly when this system cannot run it.

#include <QString>

namespace pennant {

// Runs the installer (stop the engine's services, run it with Arguments);
// on success the machine setting "Firebird Update" becomes 0. Whatever was not
// done is shown.
void RunFirebirdUpdate(const QString &installer, const QString &arguments);

// The check run when the Data Manager is created. ApplicationTitle is shown in
// the messages.
void CheckDatabaseEngine(const QString &applicationTitle);

} // namespace pennant
