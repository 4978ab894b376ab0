#pragma once
// The workstation configuration: the settings of this workstation that the
// "Workstation Configuration" window shows and saves (folders, printers,
// camera, e-mail, proxy and a few options), and the SMTP authentication
// dialog's settings.
//
// Values are machine settings (ReadSetting/WriteSetting with the launcher
// key), the export and import folders also user settings per data location,
// and the run's in-memory copies (Globals(), WorkstationValues(),
// SmtpSettings(), HttpProxySettings()). The three passwords ("SMTP Password",
// "Proxy Password", "Mail Account Password") go to the secret store, never
// into a settings file.
//
// Saving checks everything and asks every folder question before anything is
// written: a validation error (EPYCException) or No to creating a folder
// writes nothing and leaves the window open.

#include <QString>
#include <QStringList>

namespace pennant::mail {

// The name of the mail account's password in the secret store.
inline const QString MailAccountPasswordSecret = QStringLiteral("Mail Account Password");

// Pages: 0 "Paths/Printers", 1 "Camera/Scanner", 2 "Email", 3 "Web Settings", 4 "Other", 5 "Language".
enum SetupPage { PathsPage = 0, CameraPage = 1, EmailPage = 2, WebPage = 3, OtherPage = 4, LanguagePage = 5 };

struct WorkstationSetupValues
{
    // E-mail page
    QString smtpServer;
    QString smtpPort = QStringLiteral("25");
    QString email;
    QString senderName;
    bool useAuthentication = false;
    int authType = 0; // 0 "None", 1 "Simple Login"
    QString userId, password;
    bool gmail = false, hotmail = false;
    QString popServer, popPort = QStringLiteral("110"), mailAccountName, mailAccountPassword;
    // Web settings page
    bool useProxy = false;
    QString proxyServer, proxyPort, proxyUserName, proxyPassword;
    // Paths/Printers and Camera/Scanner pages (from the run's copies)
    QString reportDir, exportDir, customReportDir, importDir;
    int reportPrinter = -1, idCardPrinter = -1, clearancePrinter = -1; // indexes into the printer list
    bool cameraPresent = false, cameraSelBox = true;
    QString cameraProductName;
    // Other page
    bool uploadPrompt = true, rememberFormSizes = true, printerPrompt = false;
    int memberView = 0; // 0 "Use Default View", 1 "Remember my own"
    bool showReportAds = true, reportShading = true, hideMissingReports = true;
    QString uploadSite, rosterSite; // client id "0003" only
};

// Reads the values: the e-mail and proxy settings only when their page is
// shown; Printers is the system's printer list.
WorkstationSetupValues LoadWorkstationSetup(bool emailPage, bool webPage, const QStringList &printers);

// "This is a Google gmail account" / "This is a Hotmail account": ticking
// one clears the other and puts its host, port 587 and authentication in;
// clearing it puts back the stored "SMTP Server" and "25".
enum class MailService { GMail, Hotmail };
void ApplyMailService(WorkstationSetupValues &values, MailService service, bool ticked);

// The port text as the run keeps it: 25 when it is no whole number.
int SmtpPortValue(const QString &text);

enum class SetupSaveResult {
    TestMode,   // nothing saved: the window closes with Cancel
    Refused,    // a folder was not to be created: nothing saved, the window stays open
    Saved,      // the window closes with OK
};

// OK: test mode first, then the e-mail and proxy checks (EPYCException), then
// the folder questions, then the folders are made and everything written.
SetupSaveResult SaveWorkstationSetup(const WorkstationSetupValues &values, bool emailPage, bool webPage,
                                     const QStringList &printers);

// The SMTP authentication dialog.
struct SmtpAuthenticationValues
{
    int authType = 0;
    QString userId, password;
};
SmtpAuthenticationValues LoadSmtpAuthentication();
// Checks (EPYCException), writes "Use Authentication", "SMTP Auth Type",
// "SMTP User ID" and the password, and reloads the run's SMTP settings.
void SaveSmtpAuthentication(const SmtpAuthenticationValues &values);

} // namespace pennant::mail
