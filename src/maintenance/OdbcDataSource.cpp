// The Data Manager: the reports' ODBC data source kept on the selected location.

#include "maintenance/DataManager.h"

#include "maintenance/MachineSetup.h"
#include "platform/machine/MachineServices.h"
#include "core/ErrorBox.h"

namespace pennant {

// Builds one data source from three places: the environment gives its name and driver file, the
// server state may give the database file, and rec gives the rest. Failures leave as NamedFailure,
// so a normal return means it was written or that no name is configured.
void DataManagerServer::writeOdbcDataSource(const PennantRec &rec)
{
    // Tested first, so that without a configured name neither the credentials nor the driver are
    // looked at and a missing driver raises nothing.
    if (env().odbcDataSourceName.isEmpty())
        return;
    // The login comes from the environment's systemLogin; the user and password held in rec are
    // not used here.
    const DatabaseCredentials c = credentials(env().systemLogin);
    // Named with no work: the selection holds it until its settings are
    // written, and the window shows the words alone.
    if (!shared().odbcDriverInstalled || env().odbcDriverFile.isEmpty())
        throw NamedFailure({}, QStringLiteral("The Gemini ODBC drivers are not installed, you will not be able to "
                                              "access reports.\nPlease contact Kestrelby support for assistance."));
    // Decides two entries together: type 1 with Server "ACCOUNTS" gives Server=ACCOUNTS and
    // Protocol=2, while another type gives an empty Server and Protocol=1, even if rec still holds
    // a server name.
    const bool server = rec.ConnectionType == 1;
    // The file as the server named it, else as the location does.
    const QString database = state().databaseFile.isEmpty() ? rec.Location : state().databaseFile;
    sys::OdbcDataSource ds{env().odbcDataSourceName, OdbcDriverName,
                           {{QStringLiteral("Database"), database},
                            {QStringLiteral("Server"), server ? rec.Server : QString()},
                            {QStringLiteral("Protocol"), server ? QStringLiteral("2") : QStringLiteral("1")},
                            {QStringLiteral("Driver"), env().odbcDriverFile},
                            {QStringLiteral("Options"), QStringLiteral("256")},
                            {QStringLiteral("Threading"), QStringLiteral("2")},
                            {QStringLiteral("Password"), c.password},
                            {QStringLiteral("UID"), c.user},
                            {QStringLiteral("Dialect"), QStringLiteral("3")},
                            {QStringLiteral("Version"), QStringLiteral("6")},
                            {QStringLiteral("ReadOnly"), QStringLiteral("0")},
                            {QStringLiteral("CharacterSet"), QStringLiteral("NONE")},
                            {QStringLiteral("Role"), QString()},
                            {QStringLiteral("Vendor"), QString()}}};
    // The service reports failure through done and message in its result, so the result must be
    // tested here for the failure to reach the caller.
    const sys::MachineActionResult r = sys::machineServices().writeOdbcDataSource(ds);
    if (!r.done)
        throw NamedFailure(QStringLiteral("updating the ODBC driver information in the registry. You may not have "
                                          "sufficient user rights to update this information. Reports and the upload "
                                          "to web function may not work until this has been remedied"),
                           r.message);
}

} // namespace pennant
