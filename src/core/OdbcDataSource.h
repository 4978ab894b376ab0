#pragma once
// The report engine's data source: written at start when the command line
// names a data source of its own ("/odbc=<name>"), removed at the end of the
// run (TMaindataModule::MainDataModuleCreate / DataModuleDestroy).
//
// The data source is written through the machine's services
// (platform/machine/MachineServices.h): on this system a section of the
// user's unixODBC data-source file, whose driver is the one registered under
// OdbcDriverDisplayName. The password is handed over with the other values;
// the machine layer never writes it into a plain-text file.

#include <platform/machine/MachineServices.h>

#include <QString>

namespace pennant {

// The data source the reports use when the command line names none.
inline const QString DefaultOdbcDataSourceName = QStringLiteral("Pennantry Sport");
// The program's own data source, kept up to date by the Data Manager.
inline const QString ProgramOdbcDataSourceName = QStringLiteral("Pennantry Vantory");
// The driver of the data sources the program writes.
inline const QString OdbcDriverDisplayName = QStringLiteral("Gemini InterBase ODBC Driver 2.0");

// A database name split for a data source: "host:path" (the first ":" not
// being the second character) gives the server and the path; a plain path,
// or a drive path such as "C:\data\x.fdb", gives no server.
struct OdbcDatabaseLocation {
    QString server;
    QString path;
};
OdbcDatabaseLocation SplitOdbcDatabaseName(const QString &databaseName);

// The values of the data source for DatabaseName, in the order they are
// written: Database, Server, Protocol ("2" with a server, "1" without),
// Options "256", Threading "2", CharacterSet "NONE", Password, UID, Role
// (empty), Dialect, ReadOnly "0", Version.
sys::OdbcDataSource OdbcDataSourceFor(const QString &name, const QString &databaseName, const QString &user,
                                      const QString &password, const QString &version, const QString &dialect);

// Writes (creates or updates) the data source named by the command line's
// OdbcDataSourceName (Globals()) for DatabaseName with the account given.
sys::MachineActionResult RegisterOdbcDataSource(const QString &databaseName, const QString &user,
                                                const QString &password, const QString &version,
                                                const QString &dialect);

// Removes the data source Name with all its values; a data source that does
// not exist counts as removed.
sys::MachineActionResult RemoveOdbcDataSource(const QString &name);

} // namespace pennant
