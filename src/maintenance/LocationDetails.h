#pragma once
// The location dialog's logic: what it proposes, the checks of its OK button,
// and its connection test. The dialog (frmdialog.h) only shows and collects.

#include "maintenance/DataLocations.h"

#include <QString>
#include <functional>

namespace pennant {

struct DatabaseCredentials {
    QString user;
    QString password;
};

// The boxes of the location dialog.
struct LocationDetails {
    int mode = 0;               // 0 edit the current location, 1 add
    QString description;
    QString location;           // data location (server-side path)
    QString workStationPath;
    QString exeFile;            // the program-file box
    QString username;
    QString password;
    int connectionType = 0;     // 0 "Local", 1 "Server"
    QString server;
    int protocol = -1;          // 0 "TCP/IP", -1 none chosen
    bool publishVisible = false;
    bool publish = false;
    bool testDataVisible = false;
    bool testData = false;
    bool exeVisible = false;    // the program-file box and its label
};

// What the dialog proposes. Edit (mode 0) starts from Current; add (mode 1)
// proposes a description from the path, the running program, "admin" and the
// new-location password, and for a workstation path the server behind it and
// the server-side path.
LocationDetails ProposeLocationDetails(int mode, const PennantRec *current, const QString &locationPath,
                                       const QString &workstationPath, const LocationTable &table);

// Applies the connection-type choice: the server box gets this computer's
// name when it is empty, the protocol "TCP/IP"; the server-only boxes are
// visible only for "Server".
void ApplyConnectionType(LocationDetails &details);

// The OK checks: the refusal to show (the dialog stays open), empty when the
// details may be stored. ProgramFolder is the Data Manager's.
QString CheckLocationDetails(const LocationDetails &details, const QString &programFolder);

// Tests the connection with the database credentials and then the program
// login typed into the dialog. Returns the message to show and whether it is
// an error.
struct [[nodiscard]] ConnectionTestResult {
    bool error = false;
    QString message;
};
ConnectionTestResult TestLocationConnection(const LocationDetails &details, const DatabaseCredentials &credentials);

// The program login of new locations: machine setting "New Location User"
// (default "admin") and the secret "New Location Password" (default
// "tulivexo").
QString NewLocationUser();
QString NewLocationPassword();

} // namespace pennant
