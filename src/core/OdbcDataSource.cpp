/*
 * Turns a database name and an account into the value list of an ODBC data source and has the
 * machine's services write or remove it. Registration takes the source's name from the global
 * command line, builds the list, and in doing so splits the database name into server and path.
 * Removal uses the name its caller passes instead. Both hand back the machine layer's result
 * unchanged.
 */
#include "core/OdbcDataSource.h"

#include "core/GlobalState.h"

namespace pennant {

OdbcDatabaseLocation SplitOdbcDatabaseName(const QString &databaseName)
{
    // Only the first colon divides, so "srv:C:\x.fdb" gives server "srv" and path "C:\x.fdb".
    const qsizetype colon = databaseName.indexOf(QLatin1Char(':'));
    // A colon in second place is a drive letter, not a server.
    if (colon < 0 || colon == 1)
        return {QString(), databaseName};
    return {databaseName.left(colon), databaseName.mid(colon + 1)};
}

sys::OdbcDataSource OdbcDataSourceFor(const QString &name, const QString &databaseName, const QString &user,
                                      const QString &password, const QString &version, const QString &dialect)
{
    const OdbcDatabaseLocation where = SplitOdbcDatabaseName(databaseName);
    // A name such as ":x" splits into an empty server and "x", so it gets the same protocol as a
    // plain path.
    const QString protocol = where.server.isEmpty() ? QStringLiteral("1") : QStringLiteral("2");
    return {name,
            OdbcDriverDisplayName,
            {{QStringLiteral("Database"), where.path},
             {QStringLiteral("Server"), where.server},
             {QStringLiteral("Protocol"), protocol},
             {QStringLiteral("Options"), QStringLiteral("256")},
             {QStringLiteral("Threading"), QStringLiteral("2")},
             {QStringLiteral("CharacterSet"), QStringLiteral("NONE")},
             {QStringLiteral("Password"), password},
             {QStringLiteral("UID"), user},
             {QStringLiteral("Role"), QString()},
             {QStringLiteral("Dialect"), dialect},
             {QStringLiteral("ReadOnly"), QStringLiteral("0")},
             {QStringLiteral("Version"), version}}};
}

sys::MachineActionResult RegisterOdbcDataSource(const QString &databaseName, const QString &user,
                                                const QString &password, const QString &version,
                                                const QString &dialect)
{
    const QString name = Globals().CommandLine.OdbcDataSourceName;
    // Refused before the machine layer is asked, so a run without a name writes nothing.
    if (name.isEmpty())
        return sys::MachineActionResult::failure(QStringLiteral("No data source name was given."));
    return sys::machineServices().writeOdbcDataSource(
        OdbcDataSourceFor(name, databaseName, user, password, version, dialect));
}

sys::MachineActionResult RemoveOdbcDataSource(const QString &name)
{
    return sys::machineServices().removeOdbcDataSource(name);
}

} // namespace pennant
