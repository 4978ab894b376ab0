#pragma once
// The system information report that goes with a support e-mail and that the
// Data Manager's "Version Check" shows: the program, the database, the
// location and this computer.

#include "maintenance/BackupRestore.h"

#include <QDateTime>
#include <QString>

namespace pennant::maintenance {

// The values the report is made of.
struct SystemInfoValues
{
    QString applicationTitle;
    QString programVersion;     // "Undetermined" when it cannot be read
    int serverSetup = 0;        // machine setting "Server_Setup"
    QString serverVersion;      // the engine's version text
    QString buildText;          // Built_To, or Built_To + " of " + the latest build
    QString location;
    bool serverLocation = false;
    QString server;
    QString workStationPath;
    QDateTime lastBackupDate;   // dd/mm/yyyy; invalid or 1 January 2002: "Unknown"
    QDateTime lastVerifyDate;
    QString smtpServer;         // machine setting "SMTP Server"
    QString osName, osVersion, osBuild;
    QString processorName;
    int processorMHz = 0;
    qint64 memoryKB = 0;
    QString drive;              // the drive (mount) of the program
    qint64 diskSizeBytes = -1;
    qint64 diskFreeBytes = -1;
    QString localIPAddress;
    QString defaultMailClient;
    QString computerName;
    QString currentUser;        // the account the program runs as
    int screenWidth = 0, screenHeight = 0;
    QString timeZone;
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString shortTimeFormat = QStringLiteral("hh:mm");
};

// The report text: its first three lines end with a line feed, the others
// with carriage return and line feed, the last with nothing.
QString BuildSystemInfoReport(const SystemInfoValues &values);

// The setup kind by "Server_Setup": 0 "Custom or Unknown Setup", 1 "Single
// computer Setup", 2 "Network Server Setup", 3 "Network Client Setup", 4
// "Embedded Firebird Setup".
QString SetupKindText(int serverSetup);

// Gathers the values: the location's database (connected as administrator:
// "Select Built_To from VersionIB" and the engine's version), the upgrade
// list's level ("primerlistIB.cfg" in the program folder), the settings and
// this computer. When the database cannot be read its values stay empty and
// DatabaseError gets the engine's message.
SystemInfoValues GatherSystemInfo(const BackupLocation &location, const BackupEnvironment &environment,
                                  QString *databaseError = nullptr);

// "Version Check": shows the report in a message box. When the location
// cannot be launched (LaunchEnabled false: the Data Manager's Launch button is
// disabled) or its database cannot be read, raises the refusal "Unable to get
// version information on the current location, please check that the location
// is available." instead, for the window to show.
void VersionCheck(const BackupLocation &location, const BackupEnvironment &environment, bool launchEnabled = true);

// Writes the report into FileName, one report line per file line (through a
// save file: never half a file). False when it cannot be written.
[[nodiscard]] bool WriteSystemInfoFile(const QString &fileName, const QString &report);

// The version of a program file: the running program's own version, else
// "Unknown".
QString GetFileVersion(const QString &fileName);

// The number before the first comma of the last line of an upgrade-script
// list; 0 when the file is missing or that is no number.
int ScriptListLevel(const QString &fileName);

} // namespace pennant::maintenance
