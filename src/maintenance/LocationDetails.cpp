/*
 * Prepares, checks and tries out the details of one data location. A proposal is built from the
 * stored record or from a path, and both ways pass through the connection-type rule, which keeps
 * server name, protocol and program-file box in step. The check and the test read the filled-in
 * details without changing them: the check looks at files and drives, while the test opens the
 * database and then tries the program login.
 */
#include "maintenance/LocationDetails.h"

#include "maintenance/MachineSetup.h"
#include "maintenance/PublishedLocations.h"
#include "maintenance/SchemaMaintenance.h"
#include "maintenance/UserLogin.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pennant {

QString NewLocationUser()
{
    return ReadSetting(QStringLiteral("New Location User"), QStringLiteral("admin"), QStringLiteral("S"), true,
                       ProductKey)
        .toString();
}

QString NewLocationPassword()
{
    return settings::SecretStore::read(QStringLiteral("New Location Password")).value_or(QStringLiteral("tulivexo"));
}

// For Local just the program-file box changes: protocol and server name stay as they were, so a
// caller that wants another protocol sets it itself. For Server a name already filled in is kept.
void ApplyConnectionType(LocationDetails &d)
{
    const bool server = d.connectionType == 1;
    d.exeVisible = server;
    if (server) {
        d.protocol = 0;
        if (d.server.isEmpty())
            d.server = ThisComputer().name;
    }
}

LocationDetails ProposeLocationDetails(int mode, const PennantRec *current, const QString &locationPath,
                                       const QString &workstationPath, const LocationTable &table)
{
    LocationDetails d;
    d.mode = mode;
    d.publishVisible =
        ReadSetting(QStringLiteral("Publish Locations"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1;
    // Mode 0 without a record falls through to the proposal for a new location.
    if (mode == 0 && current) {
        d.exeFile = current->ExeFile;
        d.description = current->Description;
        d.password = current->Password;
        d.username = current->Username;
        d.server = current->Server;
        d.workStationPath = current->WorkStationPath;
        d.location = current->Location;
        d.testDataVisible = current->LocationType.startsWith(QLatin1String("SI"));
        d.testData = current->TestData == QLatin1String("1");
        // Any non-zero stored type counts as Server: a record with type 2 and protocol 3 is
        // proposed with type 1 and protocol 0, while a type 0 record keeps its protocol.
        d.connectionType = current->ConnectionType == 0 ? 0 : 1;
        d.protocol = d.connectionType == 1 ? 0 : current->Protocol;
        d.publish = d.publishVisible && LocationPublishedAt(current->Location) > 0;
        const bool wasServer = d.connectionType == 1;
        ApplyConnectionType(d);
        d.protocol = wasServer ? 0 : current->Protocol;
        return d;
    }
    // A database file is described by its folder, not its file name: D:/Data/Club/pennant.fdb
    // hands D:/Data/Club/ to LastPathSegment. Lower case lets .FDB match too.
    const QString lower = locationPath.toLower();
    d.description = lower.contains(QLatin1String(".gdb")) || lower.contains(QLatin1String(".fdb"))
                        ? LastPathSegment(QFileInfo(locationPath).path() + QLatin1Char('/'))
                        : LastPathSegment(locationPath);
    d.exeFile = QCoreApplication::applicationFilePath();
    d.testDataVisible = true;
    d.username = NewLocationUser();
    d.password = NewLocationPassword();
    d.location = locationPath;
    if (!workstationPath.isEmpty()) {
        // The server comes first because the mapping needs it. The mapped path then replaces the
        // location set above, while the description still comes from locationPath.
        d.server = GetServerOfPath(workstationPath);
        d.location = MapLocationPath(workstationPath, d.server, table);
        d.connectionType = 1;
        d.protocol = 0;
    }
    d.workStationPath = workstationPath;
    // A new location starts out published when the current one is, or on installation type 2, but
    // never while the box is hidden.
    d.publish = d.publishVisible &&
                ((current && LocationPublishedAt(current->Location) > 0) || settings::installationType() == 2);
    ApplyConnectionType(d);
    if (d.connectionType == 0)
        d.protocol = -1;
    return d;
}

namespace {
bool isThisComputer(const QString &server)
{
    return IsLocalHost(server) || server.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           server == QLatin1String("127.0.0.1");
}
} // namespace

QString CheckLocationDetails(const LocationDetails &d, const QString &programFolder)
{
    // A path left in the hidden box of a Local location must not cause a refusal, so it is tested
    // only while the box is visible.
    const bool exeGiven = d.exeVisible && !d.exeFile.isEmpty();
    if (exeGiven && !QFileInfo(d.exeFile).isFile())
        return QStringLiteral("The Network Location you have selected does not exist, please select a valid location "
                              "or clear this box.");
    // A database on another computer needs a program on a network drive. The location's own
    // program file decides when it exists; with an empty box the Data Manager's folder does.
    if (d.connectionType == 1 && !isThisComputer(d.server)) {
        if (!d.exeFile.isEmpty() && QFileInfo(d.exeFile).isFile()) {
            if (!IsMappedNetworkDrive(d.exeFile))
                return QStringLiteral("The location selected must be on the network when you have selected a network "
                                      "location or the location cannot be run");
        } else if (!IsMappedNetworkDrive(programFolder)) {
            return QStringLiteral("Neither the default exe file nor the specific file for this location are on a "
                                  "network drive. This is necessary to run a network database.");
        }
    }
    return {};
}

ConnectionTestResult TestLocationConnection(const LocationDetails &d, const DatabaseCredentials &credentials)
{
    db::Connection c;
    try {
        // Server SRV with location C:/Data/pennant.fdb opens SRV:C:/Data/pennant.fdb; a Local one
        // opens the location alone. The dialog's user name and password play no part until the
        // login below.
        c.open(maintenance::BeforeTidyConnectionParams(
            {d.connectionType == 1 ? d.server + QLatin1Char(':') + d.location : d.location, credentials.user,
             credentials.password, QString()}));
    } catch (const db::DbError &e) {
        return {true, QStringLiteral("Connection failed, please check location details. The error message was %1")
                          .arg(e.message())};
    }
    // Once the database is open, a wrong user name or password is a plain message with error
    // false. A DbError during the login query still counts as a failed connection.
    try {
        switch (CheckUserLogin(c, d.username, d.password)) {
        case LoginSignedIn:
            return {false, QStringLiteral("Connection to database successful, the username and password have been "
                                          "verified.")};
        case LoginNoSuchUser:
            return {false, QStringLiteral("Connection to database has been made but the username provided is not "
                                          "correct")};
        default:
            return {false, QStringLiteral("Connection to database has been made but the password provided is not "
                                          "correct for the user provided.")};
        }
    } catch (const db::DbError &e) {
        return {true, QStringLiteral("Connection failed, please check location details. The error message was %1")
                          .arg(e.message())};
    }
}

} // namespace pennant
