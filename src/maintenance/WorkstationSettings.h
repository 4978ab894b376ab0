#pragma once
// Workstation settings: the machine settings that the maintenance functions
// use (outgoing mail, the FTP connection and its proxy, program updates,
// publishing locations, backups, the data folder and the page size of
// restored databases), as the "Workstation Settings" dialog loads, checks and
// writes them.
//
// Every value is a machine setting of the product key, except the two
// passwords ("beta password", "Proxy Server Password"), which go to the secret
// store (the desktop keyring, else an owner-only file) and are never written
// into a settings file. A password that an older installation left in the
// settings file is moved into the secret store when the settings are loaded.

#include "core/MailSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::maintenance {

// The names under which the two passwords are kept in the secret store.
inline const QString BetaPasswordSecret = QStringLiteral("beta password");
inline const QString ProxyServerPasswordSecret = QStringLiteral("Proxy Server Password");
// The SMTP authentication's password (SmtpPasswordSecret) and the mail hosts
// (MailHosts()) are those of core/MailSettings.h.

// The items of the page-size box; the setting "Page Size" holds the index.
const QStringList &PageSizeItems();
// 1024 times 2 to the power of Index; Index outside the items: 4096.
int PageSizeBytes(int index);

// The page size that restores give a database (RestorePageSize): read from
// "Page Size" (index 2, 4096 bytes, when missing or unreadable) on first use,
// and set again when the workstation settings are saved.
int RestorePageSize();
void SetRestorePageSize(int bytes);

// The values of the dialog, as its controls show them.
struct WorkstationSettingsValues
{
    QString email;                            // "Sender E-Mail Address"
    QString smtpServer = MailHosts().Preset;  // "SMTP Server"
    QString smtpPort = QStringLiteral("25");  // "SMTP Server Port"
    bool gmail = false;                       // "GMail"
    QString proxyServer;                      // "Proxy Server"
    QString proxyPort = QStringLiteral("80"); // "Proxy Server Port"
    bool useProxy = false;                    // "Use Proxy Server" (1)
    bool ftpPassiveMode = true;               // "FTP Passive Mode" (1)
    int upgradeMethod = 0;                    // "Upgrade Method": 0 Internet Update, 1 CD Update
    int upgradeVersion = 0;                   // "Upgrade Version": 0 Current Release, 1 Development Code
    QString betaPassword;                     // secret "beta password"
    QString cdDrive;                          // "CD Drive": the drive box's text (empty: not written)
    bool allowUpdates = true;                 // "Allow Updates" (1)
    bool publishLocations = false;            // "Publish Locations" (1)
    bool removePhotos = false;                // "Remove Photos" (1)
    QString backupDays = QStringLiteral("2"); // "Backup Days", as typed
    QString proxyUserName;                    // "Proxy Server UserName"
    QString proxyPassword;                    // secret "Proxy Server Password"
    int updateCheckDays = 7;                  // "Update Check Days", 0 to 200
    bool checkForUpdates = true;              // "Check for Updates"
    int pageSizeIndex = 3;                    // "Page Size": index into PageSizeItems(), -1 none
    QString backupFolder;                     // "Backup Folder"
    QString dataFolder;                       // "Data Folder"
};

// Reads every value with its default ("CD Drive" defaults to "D").
WorkstationSettingsValues LoadWorkstationSettings();

// The CD drives of this computer: drive letters on systems that have them,
// else the mount points of optical media. Tests install their own.
using CdDriveLister = std::function<QStringList()>;
QStringList SystemCdDrives();

// The drive box: the CD drives in order and the stored drive even when it is
// not one; the stored drive selected, else the first; -1 when empty.
struct DriveChoice
{
    QStringList items;
    int selected = -1;
};
DriveChoice CdDriveChoices(const QStringList &cdDrives, const QString &stored);

// The rules of the "Upgrade" page.
struct UpgradeControls
{
    bool methodEnabled = true;       // "Upgrade Method" group
    bool versionEnabled = true;      // "Upgrade Version" group
    bool publishVisible = true;      // "Allow this computer to publish locations"
    bool cdDriveEnabled = false;     // "CD Drive Letter" and its box
    QStringList versionItems;        // "Current Release"[, "Development Code"]
    int versionIndex = 0;
    bool devPasswordEnabled = false; // "Development Code Password" and its box
};
UpgradeControls UpgradeControlRules(bool allowUpdates, int method, int versionIndex);

// "This is a Google gmail account": the mail server and port it puts in the
// boxes (unchecked: the stored "SMTP Server", empty by default, and "25").
struct MailServerChoice
{
    QString server;
    QString port;
};
MailServerChoice GmailRule(bool checked);

// The text of "Prompt for Backup after" as the number written: 2 when it is no number.
int BackupDaysValue(const QString &text);

// What OK did.
struct [[nodiscard]] WorkstationSaveResult
{
    bool accepted = false;  // the dialog closes with OK
    int restorePageSize = 0; // the page size now used by restores
    QString dataFolder;      // the new data folder (DataFolder); empty when the box was empty
};

// The question OK asks before it saves, empty when there is none: an update
// drive that is not among CdDrives ("The drive you have entered does not
// appear to be a CD drive. Do you wish to continue with this setting?"). The
// window asks it; No saves nothing and the dialog stays open.
QString WorkstationSaveQuestion(const WorkstationSettingsValues &values, const QStringList &cdDrives = SystemCdDrives());

// OK, once its question was answered Yes: checks, writes and reports (steps
// in the dialog's order). A refusal after the settings were written (a folder
// that cannot be created, a GMail account without authentication) throws
// EPYCException; the values written before it stay written.
WorkstationSaveResult SaveWorkstationSettings(const WorkstationSettingsValues &values);

// "Detect Proxy Server": the connection test against Host and its message
// ("You do not appear to have a connection. Please connect and try again.",
// "You appear to have a proxy server." or "No proxy server has been
// detected.").
enum class ConnectionKind { None, Proxy, Direct };
using ConnectionTest = std::function<ConnectionKind(const QString &host)>;
ConnectionKind SystemConnectionTest(const QString &host);
void DetectProxyServer(const QString &host, const ConnectionTest &test = SystemConnectionTest);

} // namespace pennant::maintenance
