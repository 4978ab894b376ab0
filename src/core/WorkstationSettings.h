#pragma once
// The users of the settings store that the shell offers: the last choices of
// the user, the HTTP proxy settings. (ReadSetting and WriteSetting themselves
// come from the settings store, included here for convenience; window
// positions and grid layouts are in platform/ui.)

#include "platform/settings/SettingsStore.h"

#include <QString>
#include <QStringList>

namespace pennant {

// The user's last choices, kept in the machine store (value names in
// brackets): competition, season, club, member and the orders of lists.
struct TLastChoices {
    int LastPlayerID = 0;       // "Last Player"
    int LastClubID = 0;         // "Last Club"
    int LastCompID = 0;         // "Last Comp"
    int LastTeamID = 0;         // "Last Team"
    int LastOrderField = 1;     // "Last Order Field"
    int LastMailClient = 0;     // "Last Mail Client"
    int LastMemberOrder = 1;    // "Last Member Order"
    int LastSeasonID = 0;       // "Last Season"
    int LastMemberSeasonID = 0; // "Last Member Season"
    // "ORDER BY " followed by LastOrderField: the sort order of competition lists.
    QString CompOrderBy = QStringLiteral("ORDER BY 1");
};

// Fills Choices from the machine store; the two season choices default to
// CurrentSeasonID (the database-wide current season).
void LoadLastChoices(TLastChoices &choices, int currentSeasonID);

// The last choices of this run (filled at every opening of a database).
TLastChoices &LastChoices();

// One of the workstation's printers: its position in the system's printer list
// (-1 when the name is not there) and its name.
struct TPrinterChoice {
    int Index = 0;
    QString Name;
};

// The workstation settings the main window keeps (read when it is created,
// with ReadWorkstationSettings), and the folders settled then.
struct TWorkstationValues {
    int ViewPending = 0;            // "View Pending"
    bool RestrictYear = false;      // "Restrict Year" = 1
    int ClearanceYear = 0;          // "Clearance Year" (default: the current year)
    bool ExtraFilters = false;      // "Extra Filters" = 1
    TPrinterChoice ReportPrinter;   // "ReportPrinter" / "Report_Printer"
    bool PromptForPrinter = false;  // "Printer Prompt" = 1
    TPrinterChoice IDCardPrinter;   // "ID Card Printer" / "ID_Card_Printer"
    TPrinterChoice ClearancePrinter; // "Clearance Printer" / "Clearance_Printer"
    bool UseWebCamera = false;      // "Web Camera" = 1
    bool WebCameraSelBox = true;    // "Web Camera Sel Box" = 1: the picture source is chosen first
    QString WebCameraProductName;   // "Web Camera Product Name"
    bool ShowFontWarning = true;    // "Show Font Warning"
    QString ProgramFolder;
    QString TempFolder;
    // The subject of the crash report: the title + " Error Log from " + the registration name.
    QString CrashReportSubject;
};

TWorkstationValues &WorkstationValues();

// Reads the workstation's registration name (the machine setting
// "Registration_Name") into Globals().RegistrationName and names it in the
// crash reports' subject: WorkstationValues().CrashReportSubject,
// Globals().CrashReportSubject and the run's crash reporter. Read again after
// the Data Manager, whose first run names the association.
void ReadCrashReportSubject();

// The user-store names of the export and import folders ("ExportPath",
// "ImportPath") of the database in use: those of its data location
// ("Pennantry\Locations\ExportPath3"), or, for a database opened from the
// command line (/db=, no location: Location 0), of that database file
// ("Pennantry\Databases\ExportPath" and a digest of its full path).
QString DatabaseFolderSetting(const QString &kind, int location, const QString &databaseName);
// A database opened from the command line takes the folders saved for it
// (Workstation Configuration), where they still exist, into the program's
// ExportFolder and ImportFolder; others keep what they are.
void LoadCommandLineDatabaseFolders(const QString &databaseName);

// One printer pair of the machine store: the index value IndexSetting and the
// name value NameSetting. When the name is empty and the index is not 0, the
// name becomes the printer at that index in Printers and is written back to
// NameSetting (an index outside the list leaves it empty); then the index
// becomes the position of the name in Printers, -1 when it is not there.
TPrinterChoice ResolvePrinter(const QString &indexSetting, const QString &nameSetting, const QStringList &printers);

// Writes one last choice into the machine store. Kind "I": Value is converted
// to an integer first, and a text that is not a number raises EConvertError
// before anything is written. Kind "S": written as text.
void SaveLastChoice(const QString &name, const QString &value, const QString &kind);

// The HTTP proxy used by the program's HTTP clients.
struct THttpProxySettings {
    bool UseProxy = false;
    QString Server;
    QString Port;
    QString UserName;
    QString Password;
};

// The program's one proxy record.
THttpProxySettings &HttpProxySettings();

// The name under which the proxy password is kept in the secret store.
inline const QString ProxyPasswordName = QStringLiteral("Proxy Password");

// Fills Settings from the machine store: "Use HTTP Proxy" (B, false), "Proxy
// Server", "Proxy Port", "Proxy UserName" (S, empty) and the password "Proxy
// Password" from the secret store (keyring or owner-only file). A password
// still found in clear in the machine store (left by an older installation) is
// moved into the secret store and erased from the settings file.
void LoadProxySettings(THttpProxySettings &settings = HttpProxySettings());

// Fills Settings from the desktop's proxy, the environment variable http_proxy
// (else HTTP_PROXY): the use flag is whether it is set. A scheme ("http://"),
// user information ("user:password@") and a trailing path are left out; the
// rest without ":" is the server (the port cleared), with ":" the part before
// the first ":" is the server and the rest the port. Returns the use flag.
bool LoadSystemProxySettings(THttpProxySettings &settings = HttpProxySettings());

} // namespace pennant
