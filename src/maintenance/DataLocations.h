#pragma once
// Data locations: the databases this workstation knows, numbered 1 to 500 per
// user, kept in the user's settings, and the globals derived from the one that
// is selected.
//
// Stored list: every value of location n lives in the user store (key
// "Software\Kestrelby\Launcher", name "Pennantry\Locations\" + value name + n,
// that is the section "Software\Kestrelby\Launcher\Pennantry\Locations" of
// "PYCUser.ini"): Location, Description, WorkStationPath, Username,
// LocationType, ExeFile, Server, TestData, ExportPath, ImportPath (texts),
// ConnectionType and Protocol (integers), LastBackupDate and LastVerifyDate
// (dates as dd/mm/yyyy) and BackupFile. An empty Description ends the list.
// Numbers 501 to 510 may hold pending entries that are merged in on loading.
//
// The location passwords (the program login used for the automatic sign-in)
// are not kept in the settings file: they go together to the secret store
// (keyring or owner-only file) under the name "Data Location Passwords". A
// "Password" n value found in the settings file (left by an older program) is
// read and moved there at the next save.
//
// Default folders: databases are created under DataFolder (machine setting
// "Data Folder"; when empty the per-user folder <data>/Pennantry/Data, where
// <data> is the user's data folder, on Linux ~/.local/share); a location's
// export and import folders default to <data>/Pennantry/Exports/<description>/
// and .../Imports/<description>/.

#include "core/TextHelpers.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace pennant {

// 1 January 2002: no backup or validation recorded.
QDateTime NoRecordedDate();

// One data location.
struct PennantRec {
    int Number = 0;
    QString Location;        // the database file as the server sees it
    QString WorkStationPath; // the same file as this workstation sees it (server locations)
    QString Description;
    QString Username;        // program login for the automatic sign-in
    QString Password;
    QString ExeFile;
    QString LocationType = QStringLiteral("SIN");
    QDateTime LastBackupDate = NoRecordedDate();
    QDateTime LastVerifyDate = NoRecordedDate();
    QString BackupFile;
    QString Server;          // "host" or "host/port"; empty for a local location
    QString TestData = QStringLiteral("0");
    int ConnectionType = 0;  // 0 local, 1 server
    int Protocol = 0;        // 0 "TCP/IP"; -1 none chosen
    QString ExportPath;      // with a trailing separator
    QString ImportPath;

    bool isServer() const { return ConnectionType != 0; }
    bool operator==(const PennantRec &) const = default;
};

// The in-memory table: slots 0 to 500, location n in slot n, slot 0 unused.
class LocationTable {
public:
    static constexpr int MaxLocations = 500;

    int count() const { return count_; }
    bool isFull() const { return count_ >= MaxLocations; }
    PennantRec &operator[](int number) { return slots_.at(std::size_t(number)); }
    const PennantRec &operator[](int number) const { return slots_.at(std::size_t(number)); }

    // Appends Rec as location count + 1 and returns its number; 0 when full.
    int append(PennantRec rec);
    // Removes location Number; the ones after it move down by one.
    void remove(int number);
    void clear();
    // The number of the location whose Location equals Path without regard to
    // case; 0 when none.
    int find(const QString &path) const;
    // Sets the count directly (loading); the slots beyond are cleared.
    void setCount(int count);

private:
    std::array<PennantRec, MaxLocations + 1> slots_;
    int count_ = 0;
};

// The globals other parts of the program read.
struct LocationState {
    LocationTable table;
    int current = 0;          // CurrentLocation: the selected number, 0 none
    QString connectString;    // DBConnectString
    QString databaseFile;     // DatabaseFile: the file as the server reported it
    // The connect string of the database the program opened last (chosen here
    // or given with /db=); the reminder at the next showing is about it.
    QString inUse;

    const PennantRec *currentRec() const
    {
        return current > 0 && current <= table.count() ? &table[current] : nullptr;
    }
};
LocationState &DataLocations();

// This computer's name and address (ComputerName, ComputerAddress), set when
// the Data Manager is shown; IsLocalHost compares with them.
struct ComputerIdentity {
    QString name;
    QString address;
};
ComputerIdentity &ThisComputer();
// Fills ThisComputer() from the system.
void LearnComputerIdentity();

// Stored list ----------------------------------------------------------------------

// Reads the stored values of location Number (defaults for what is missing).
PennantRec LoadLocation(int number);

struct LoadLocationsResult {
    int count = 0;
    int pendingAdded = 0; // pending entries merged (the stored list was rewritten)
};
// Reads the whole stored list into Table, merges the pending entries 501 to
// 510 whose Location is not yet listed (while fewer than 500 are listed) and,
// when any was merged, rewrites the stored list (RefreshLocations).
LoadLocationsResult LoadLocations(LocationTable &table);

// Writes locations 1 to Table.count().
void SaveLocations(const LocationTable &table);
// Erases the whole stored list.
void DeleteLocationKeys();
// Makes the stored list equal the table in one write: erase, then save.
void RefreshLocations(const LocationTable &table);

// After the signed-in user changed his password: the locations of the
// database the program runs on (the current location's file) that keep a
// sign-in of that user (UserId compared without regard to case, a password
// kept) keep the new password instead, in the stored list and in
// DataLocations(). Returns the locations changed; nothing when no location
// is current.
int FollowPasswordChange(const QString &userId, const QString &newPassword);

// One stored value of the list (name e.g. "Location7"), kind "S" or "I".
void WriteLocationValue(const QString &name, const QVariant &value, const QString &kind);
// A user value "Pennantry\" + Name under the launcher key.
void WriteLauncherValue(const QString &name, const QString &value);
// The remembered selection ("Pennantry\Selected", default "1").
QString GetSelectedLocation();

// The name under which the location passwords are kept in the secret store.
inline const QString LocationPasswordsSecret = QStringLiteral("Data Location Passwords");

// Connection strings and folders ------------------------------------------------------

// Location for a local location, Server + ":" + Location for a server one.
QString ConnectString(const PennantRec &rec);
// The location whose connect string is ConnectString (paths without regard to
// case) as it stands in Table; a location of that database alone (number 0,
// named after its file) when the table has none.
PennantRec LocationOfConnectString(const LocationTable &table, const QString &connectString);
// Sets State.connectString and the machine setting "IBServer".
void SetConnectString(LocationState &state, const PennantRec &rec);
// The machine setting "Database Type".
void WriteDatabaseType(const QString &locationType);

// The folder of ExeFile (with a trailing separator) for a server location whose
// program file exists; else the running program's folder.
QString LocationProgramFolder(const PennantRec &rec);
// The last folder name of a path ("D:\Data\North Club\" gives "North Club");
// empty when the path has no separator.
QString LastPathSegment(const QString &path);

// The folder under which the program keeps databases, exports and imports by
// default (<data>/Pennantry). Tests point it elsewhere; empty: the default.
QString FilesRoot();
void SetFilesRoot(const QString &folder);
// DataFolder: the machine setting "Data Folder"; when empty FilesRoot() +
// "/Data", which is written back.
QString LoadDataFolder();
// The default export ("Exports") or import ("Imports") folder of a location.
QString DefaultLocationFolder(const QString &kind, const QString &description);
// Path with a trailing "/" (or the separator it already ends with).
QString WithTrailingSeparator(const QString &path);

// Servers and paths ------------------------------------------------------------------

// True when Server names this computer: its name (or the part before the first
// "."), its address, "127.0.0.1" or "localhost", without regard to case. A
// server written "host/port" is judged by its host.
bool IsLocalHost(const QString &server);
// Path as the server sees it: unchanged unless Server is given and not this
// computer; then the first server location of Table on the same server with
// both a Location and a WorkStationPath teaches the mapping (their common
// tail is dropped, and the workstation head in the lower-cased Path is
// replaced by the server head).
QString MapLocationPath(const QString &path, const QString &server, const LocationTable &table);
// The long form of a path whose names were shortened with "~" (a path is
// returned unchanged on systems without short names).
QString ExpandShortPath(const QString &path);

} // namespace pennant
