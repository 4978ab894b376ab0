#pragma once
// "Locations.ini": the server locations a main workstation publishes, in its
// program folder, for the client workstations that run the program from
// there. One section per field, one key per location number n:
//
//   [Locations]        Location<n>=...        [Descriptions]    Description<n>=...
//   [Servers]          Server<n>=...          [UserNames]       UserName<n>=...
//   [Passwords]        Password<n>=...        [LocationTypes]   LocationType<n>=...
//   [BackupFiles]      BackupFile<n>=...      [LastBackupDates] LastBackupDate<n>=dd/mm/yyyy
//   [LastVerifyDates]  LastVerifyDate<n>=...  [ConnectionTypes] ConnectionType<n>=<integer>
//   [Protocols]        Protocol<n>=<integer>  [WorkStationPaths] WorkStationPath<n>=...
//
// The file is shared by every workstation, so a password is never written into
// it: publishing writes the Passwords key empty (a workstation that imports the
// location signs in through the login dialog). A password that an older
// program left in the file is still read.

#include "maintenance/DataLocations.h"

#include <QString>
#include <QStringList>

namespace pennant {

// The program folder's "Locations.ini".
QString LocationsIniFile();

// Publishes (or withdraws) location Rec under Number. Only a server location
// (ConnectionType not 0 and a Server) is published; a local one is silently
// left out. Withdrawing removes the keys of the number under which the file
// lists Rec.Location. EInOutError when the file cannot be written, or is
// damaged (the damage is described; the file is left as it is).
void PublishLocation(const PennantRec &rec, int number, bool publish);

// The number under which the file lists Location: the first line of section
// "Locations" whose lower-cased text contains the lower-cased Location (a
// substring test over the whole line) gives it by its key; 0 when none.
int LocationPublishedAt(const QString &location);

// The outcome of importing the published list.
struct PublishedImport {
    QStringList added;    // Location of each location added
    QStringList updated;  // Location of each listed location that changed
    int refused = 0;      // published locations that did not fit (500 listed)
    QStringList problems; // damage found in the file (line by line), read past
    QString error;        // a value that stopped the import (what and where); empty: none
    int lastAdded = 0;    // number of the last location added, 0 none
};

// Merges the published list into Table (Table only; nothing is stored).
// ProgramFile becomes the ExeFile of every location imported.
PublishedImport ImportPublishedLocations(LocationTable &table, const QString &programFile);

// The closing message of an import ("Seach and Add complete. ...").
QString PublishedImportMessage(const PublishedImport &import);

// "You may only have %s locations, please remove one before attempting to add a new one."
QString TooManyLocationsMessage();

} // namespace pennant
