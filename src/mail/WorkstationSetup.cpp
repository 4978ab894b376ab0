/*
 * Carries a workstation's settings between the stores and plain value structures that a setup
 * window can edit. LoadWorkstationSetup fills the structure, ApplyMailService changes only the
 * structure, and SaveWorkstationSetup checks it, stores it and then updates the running program's
 * shared records. Passwords go to the secret store, the export and import folders to the user's
 * store and the other values to the machine store. LoadSmtpAuthentication and
 * SaveSmtpAuthentication do the same for the SMTP login alone, using the same setting names and
 * secret.
 */
#include "mail/WorkstationSetup.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/MailSettings.h"
#include "core/MaindataModule.h"
#include "core/WorkstationSettings.h"
#include "platform/capture/WebCamera.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>

namespace pennant::mail {

namespace {

const QString S = QStringLiteral("S");
const QString I = QStringLiteral("I");
const QString B = QStringLiteral("B");

QVariant machine(const QString &name, const QVariant &def, const QString &kind)
{
    return ReadSetting(name, def, kind, true, LauncherKey);
}

// A password from the secret store (one left in the settings file is moved).
QString readSecret(const QString &name)
{
    return settings::SecretStore::takeFromSettings(name, LauncherKey);
}

// Clearing a password removes its entry instead of storing an empty one.
void writeSecret(const QString &name, const QString &value)
{
    if (value.isEmpty())
        settings::SecretStore::remove(name);
    else
        settings::SecretStore::write(name, value);
}

// Both kinds of slash count as an ending: "C:/Reports" becomes "C:/Reports/", "C:\Reports\" stays.
// An empty folder would turn into "/", so the caller must leave empty ones out.
QString withSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// An index outside the list, such as the -1 of printerIndex, gives an empty name, which the save
// takes as no printer chosen.
QString printerName(const QStringList &printers, int index)
{
    return index >= 0 && index < printers.size() ? printers.at(index) : QString();
}

// A stored name decides over the stored index, because positions shift when printers are added or
// removed. With printers {"A", "B"}, name "B" and index 0, the result is 1. A name that is not in
// the list gives -1; the index is used only when no name is stored.
int printerIndex(const QStringList &printers, const TPrinterChoice &choice)
{
    if (!choice.Name.isEmpty())
        return int(printers.indexOf(choice.Name));
    return choice.Index >= 0 && choice.Index < printers.size() ? choice.Index : -1;
}

} // namespace

// The two flags say which pages are shown; values and passwords of a page left out are not read
// and keep the structure's defaults, so the save must get the same flags. Folders, printers,
// camera and most display options come from the program's shared records, the rest from the
// machine store.
WorkstationSetupValues LoadWorkstationSetup(bool emailPage, bool webPage, const QStringList &printers)
{
    WorkstationSetupValues v;
    if (emailPage) {
        v.smtpServer = machine(QStringLiteral("SMTP Server"), QString(), S).toString();
        v.smtpPort = machine(QStringLiteral("SMTP Server Port"), QStringLiteral("25"), S).toString();
        v.email = machine(QStringLiteral("Sender E-Mail Address"), QString(), S).toString();
        v.senderName = machine(QStringLiteral("Sender Name"), QString(), S).toString();
        v.useAuthentication = machine(QStringLiteral("Use Authentication"), false, B).toBool();
        v.authType = machine(QStringLiteral("SMTP Auth Type"), 0, I).toInt();
        v.userId = machine(QStringLiteral("SMTP User ID"), QString(), S).toString();
        v.password = readSecret(SmtpPasswordSecret);
        v.gmail = machine(QStringLiteral("GMail"), false, B).toBool();
        v.hotmail = machine(QStringLiteral("Hotmail"), false, B).toBool();
        v.popServer = machine(QStringLiteral("POP Server"), QString(), S).toString();
        v.popPort = machine(QStringLiteral("POP Server Port"), QStringLiteral("110"), S).toString();
        v.mailAccountName = machine(QStringLiteral("Mail Account Name"), QString(), S).toString();
        v.mailAccountPassword = readSecret(MailAccountPasswordSecret);
    }
    if (webPage) {
        v.useProxy = machine(QStringLiteral("Use HTTP Proxy"), false, B).toBool();
        v.proxyServer = machine(QStringLiteral("Proxy Server"), QString(), S).toString();
        v.proxyPort = machine(QStringLiteral("Proxy Port"), QString(), S).toString();
        v.proxyUserName = machine(QStringLiteral("Proxy UserName"), QString(), S).toString();
        v.proxyPassword = readSecret(ProxyPasswordName);
    }
    const TGlobalState &g = Globals();
    const TWorkstationValues &w = WorkstationValues();
    v.reportDir = g.ReportDir;
    v.exportDir = g.ExportFolder;
    v.customReportDir = g.CustomReportDir;
    v.importDir = g.ImportFolder;
    v.reportPrinter = printerIndex(printers, w.ReportPrinter);
    v.idCardPrinter = printerIndex(printers, w.IDCardPrinter);
    v.clearancePrinter = printerIndex(printers, w.ClearancePrinter);
    v.cameraPresent = w.UseWebCamera;
    v.cameraSelBox = w.WebCameraSelBox;
    v.cameraProductName = w.WebCameraProductName;
    v.printerPrompt = w.PromptForPrinter;
    v.rememberFormSizes = g.RememberFormSizes;
    v.reportShading = g.ReportShading;
    v.hideMissingReports = g.HideMissingReports;
    // Just the number 1 counts as on, and the member view below is brought to 0 or 1 in the same
    // way: a stored 2 gives 0.
    v.uploadPrompt = machine(QStringLiteral("Upload Prompt"), 1, I).toInt() == 1;
    v.memberView = machine(QStringLiteral("Use Member View"), 0, I).toInt() == 1 ? 1 : 0;
    v.showReportAds = machine(QStringLiteral("Show Report Ads"), true, B).toBool();
    // SaveWorkstationSetup writes these two sites under the same condition, so for other clients
    // they are neither read nor overwritten.
    if (g.ClientID == QLatin1String("0003")) {
        v.uploadSite = machine(QStringLiteral("Tavrix Upload Site"), QString(), S).toString();
        v.rosterSite = machine(QStringLiteral("Tavrix Roster Site"), QString(), S).toString();
    }
    return v;
}

// Changes nothing but the structure; the stores follow at the save. Ticking one service clears the
// other, so at most one is on, and fills in its host, port and authentication. Unticking clears
// that service's flag alone, fetches the stored server name again and sets the port to 25; the
// authentication tick stays as it is.
void ApplyMailService(WorkstationSetupValues &v, MailService service, bool ticked)
{
    if (ticked) {
        v.gmail = service == MailService::GMail;
        v.hotmail = service == MailService::Hotmail;
        v.smtpServer = v.gmail ? MailHosts().GMail : MailHosts().Hotmail;
        v.smtpPort = QString::number(MailHosts().ServicePort);
        v.useAuthentication = true;
        return;
    }
    (service == MailService::GMail ? v.gmail : v.hotmail) = false;
    v.smtpServer = machine(QStringLiteral("SMTP Server"), QString(), S).toString();
    v.smtpPort = QStringLiteral("25");
}

// Surrounding spaces are ignored and text that is not a whole number gives 25: " 465 " gives 465,
// "" gives 25.
int SmtpPortValue(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 25;
}

// The order matters: checks and questions come first, then folders, secrets, the settings commit
// and last the values in memory. A refusal or a failed check therefore leaves everything as it
// was. Missing login or proxy details throw EPYCException; test mode and a declined folder are
// told by the result.
SetupSaveResult SaveWorkstationSetup(const WorkstationSetupValues &v, bool emailPage, bool webPage,
                                     const QStringList &printers)
{
    // Tested before anything else, so that test mode never reaches a check, a question or a write.
    if (Globals().TestMode) {
        ui::dialogs().message(QStringLiteral("This data is running in test mode, you cannot save any changes to "
                                             "Workstation configuration as they would also affect your live data."),
                              ui::Icon::Warning);
        return SetupSaveResult::TestMode;
    }
    // A login is required only for type 1; with any other type the user name and password may be
    // empty. Pages that are not shown are not checked either.
    if (emailPage && v.authType == 1) {
        if (v.userId.isEmpty())
            throw EPYCException(QStringLiteral("You must specify a username if using authentication"));
        if (v.password.isEmpty())
            throw EPYCException(QStringLiteral("You must specify a password if using authentication"));
    }
    if (webPage && v.useProxy) {
        if (v.proxyServer.isEmpty())
            throw EPYCException(QStringLiteral("You must specify a proxy server name if using a proxy server"));
        if (v.proxyPort.isEmpty())
            throw EPYCException(QStringLiteral("You must specify a proxy port if using a proxy server"));
    }

    // The folders: every question first, then the folders are made.
    struct Folder
    {
        QString path;
        const char *question;
    };
    // The order is relied on further down by number: 0 reports, 1 exports, 2 custom reports, 3
    // imports.
    Folder folders[] = {
        {v.reportDir.trimmed(), "The path to the reports directory does not exist. Do you want to create it?"},
        {v.exportDir.trimmed(), "The path to the exports directory does not exist. Do you want to create it?"},
        {v.customReportDir.trimmed(),
         "The path to the Custom Reports directory does not exist. Do you want to create it?"},
        {v.importDir.trimmed(), "The path to the Imports directory does not exist. Do you want to create it?"},
    };
    QStringList toMake;
    for (Folder &f : folders) {
        // An empty folder is allowed: it causes no question and is stored as empty.
        if (f.path.isEmpty())
            continue;
        // The array entry itself is changed, so the stores and the shared records later get the
        // trimmed path with its separator: " C:/Out " becomes "C:/Out/".
        f.path = withSeparator(f.path);
        if (QDir(f.path).exists())
            continue;
        // One refusal ends the save. Folders agreed to earlier in the loop have not been made yet,
        // as they are only collected in toMake.
        if (!ui::dialogs().confirm(QString::fromUtf8(f.question)))
            return SetupSaveResult::Refused;
        toMake << f.path;
    }
    // mkpath also makes missing parent folders. A failure stops the save before any secret or
    // setting is written.
    for (const QString &path : toMake)
        if (!QDir().mkpath(path))
            throw EPYCException(QStringLiteral("The folder %1 could not be created.").arg(path));

    // Every value of the machine store is written by one editor and committed
    // once: a failure leaves the settings as they were. The passwords go to
    // the secret store first, so that a refusal there stops the save before
    // anything else changes.
    if (emailPage) {
        writeSecret(SmtpPasswordSecret, v.password);
        writeSecret(MailAccountPasswordSecret, v.mailAccountPassword);
    }
    if (webPage)
        writeSecret(ProxyPasswordName, v.proxyPassword);

    TGlobalState &g = Globals();
    settings::SettingsEditor editor(true);
    // Collects values in the editor; they take effect together at the commit further down.
    auto write = [&](const QString &name, const QVariant &value, const QString &kind) {
        editor.write(name, value, kind, LauncherKey);
    };
    // E-mail settings
    if (emailPage) {
        write(QStringLiteral("SMTP Server"), v.smtpServer, S);
        write(QStringLiteral("SMTP Server Port"), v.smtpPort, S);
        write(QStringLiteral("Sender E-Mail Address"), v.email, S);
        write(QStringLiteral("Sender Name"), v.senderName, S);
        write(QStringLiteral("Use Authentication"), v.useAuthentication, B);
        write(QStringLiteral("SMTP Auth Type"), v.authType, I);
        write(QStringLiteral("SMTP User ID"), v.userId, S);
        write(QStringLiteral("GMail"), v.gmail, B);
        write(QStringLiteral("Hotmail"), v.hotmail, B);
        write(QStringLiteral("POP Server"), v.popServer, S);
        write(QStringLiteral("POP Server Port"), v.popPort, S);
        write(QStringLiteral("Mail Account Name"), v.mailAccountName, S);
        // Removes a password left in the settings under the same name. It has already been written
        // to the secret store above, so the removal does not lose it.
        editor.deleteValue(SmtpPasswordSecret, LauncherKey);
        editor.deleteValue(MailAccountPasswordSecret, LauncherKey);
    }
    // Proxy settings
    if (webPage) {
        write(QStringLiteral("Use HTTP Proxy"), v.useProxy, B);
        write(QStringLiteral("Proxy Server"), v.proxyServer, S);
        write(QStringLiteral("Proxy Port"), v.proxyPort, S);
        write(QStringLiteral("Proxy UserName"), v.proxyUserName, S);
        editor.deleteValue(ProxyPasswordName, LauncherKey);
    }
    // Holds the printer choices until the commit has succeeded; a failure before that leaves the
    // shared records unchanged.
    TPrinterChoice chosen[3];
    // Stores position and name together, as printerIndex needs the name to find the printer again.
    // An index outside the list is stored as -1 with an empty name: index 5 among three printers
    // gives -1 and "". The same pair goes into copy for the shared record.
    auto printer = [&](const char *indexName, const char *nameName, int index, TPrinterChoice &copy) {
        const QString name = printerName(printers, index);
        write(QString::fromUtf8(indexName), name.isEmpty() ? -1 : index, I);
        write(QString::fromUtf8(nameName), name, S);
        copy.Index = name.isEmpty() ? -1 : index;
        copy.Name = name;
    };
    printer("ReportPrinter", "Report_Printer", v.reportPrinter, chosen[0]);
    printer("ID Card Printer", "ID_Card_Printer", v.idCardPrinter, chosen[1]);
    printer("Clearance Printer", "Clearance_Printer", v.clearancePrinter, chosen[2]);
    write(QStringLiteral("Web Camera"), v.cameraPresent ? 1 : 0, I);
    write(QStringLiteral("Web Camera Sel Box"), v.cameraSelBox ? 1 : 0, I);
    write(QStringLiteral("Web Camera Product Name"), v.cameraProductName, S);
    // The two colours are not part of the structure; the ones the program is using now are
    // written.
    write(QStringLiteral("Highlight Colour"), qint64(g.GridHighlightColour), I);
    write(QStringLiteral("BackGround Colour"), qint64(g.FormColour), I);
    write(QStringLiteral("Report_Dir"), folders[0].path, S);
    // The custom reports folder is stored under two names, which must be kept equal.
    write(QStringLiteral("Custom_Report_Dir"), folders[2].path, S);
    write(QStringLiteral("SportsForms Path"), folders[2].path, S);
    write(QStringLiteral("Upload Prompt"), v.uploadPrompt ? 1 : 0, I);
    write(QStringLiteral("Remember Form Sizes"), v.rememberFormSizes ? 1 : 0, I);
    write(QStringLiteral("Printer Prompt"), v.printerPrompt ? 1 : 0, I);
    write(QStringLiteral("Use Member View"), v.memberView, I);
    write(QStringLiteral("Show Report Ads"), v.showReportAds, B);
    write(QStringLiteral("Report Shading"), v.reportShading, B);
    write(QStringLiteral("Hide Missing Reports"), v.hideMissingReports, B);
    if (g.ClientID == QLatin1String("0003")) {
        write(QStringLiteral("Tavrix Upload Site"), v.uploadSite, S);
        write(QStringLiteral("Tavrix Roster Site"), v.rosterSite, S);
    }
    // The turning point of the save: if this throws, the shared records below still hold the old
    // values and match what is stored.
    editor.commit();

    // The program follows what was stored.
    if (emailPage)
        LoadSmtpSettings(SmtpSettings()); // the port as a number (25 when it is none) and the server
    if (webPage)
        LoadProxySettings(HttpProxySettings());
    // Brings the running program in line, so that the new choices apply without a restart. Fields
    // added to the save need a line here if a shared record holds them.
    TWorkstationValues &w = WorkstationValues();
    w.UseWebCamera = v.cameraPresent;
    w.WebCameraSelBox = v.cameraSelBox;
    w.PromptForPrinter = v.printerPrompt;
    w.ReportPrinter = chosen[0];
    w.IDCardPrinter = chosen[1];
    w.ClearancePrinter = chosen[2];
    w.WebCameraProductName = v.cameraProductName;
    // The camera object keeps its own copy of these two settings and has to be told separately.
    capture::WebCamera().AlwaysSelectSource = v.cameraSelBox;
    capture::WebCamera().SourceName = v.cameraProductName;
    g.ReportDir = folders[0].path;
    g.ExportFolder = folders[1].path;
    g.CustomReportDir = folders[2].path;
    g.ImportFolder = folders[3].path;
    g.HideMissingReports = v.hideMissingReports;
    g.RememberFormSizes = v.rememberFormSizes;
    g.ReportShading = v.reportShading;
    // The location's folders live in the user's store (a file of its own).
    // (a database opened from the command line has no location: its own file names them)
    const QString database =
        g.CurrentLocation > 0 || !MaindataModuleExists() ? QString() : MaindataModule().DatabaseName();
    // These two folders are not in the machine editor's commit; each is written on its own under a
    // name made from the location or, when there is none, from the database.
    WriteSetting(DatabaseFolderSetting(QStringLiteral("ExportPath"), g.CurrentLocation, database), g.ExportFolder, S,
                 false, LauncherKey);
    WriteSetting(DatabaseFolderSetting(QStringLiteral("ImportPath"), g.CurrentLocation, database), g.ImportFolder, S,
                 false, LauncherKey);
    return SetupSaveResult::Saved;
}

// Reads the same settings as the e-mail page, but brings the type to 0 or 1: anything other than 1
// counts as no authentication.
SmtpAuthenticationValues LoadSmtpAuthentication()
{
    SmtpAuthenticationValues v;
    v.authType = machine(QStringLiteral("SMTP Auth Type"), 0, I).toInt() == 1 ? 1 : 0;
    v.userId = machine(QStringLiteral("SMTP User ID"), QString(), S).toString();
    v.password = readSecret(SmtpPasswordSecret);
    return v;
}

// Type 1 needs both user name and password, and nothing is written until both checks have passed.
// With another type they may be empty, and an empty password removes the stored secret.
void SaveSmtpAuthentication(const SmtpAuthenticationValues &v)
{
    if (v.authType == 1) {
        if (v.userId.isEmpty())
            throw EPYCException(QStringLiteral("You must specify a username if using authentication"));
        if (v.password.isEmpty())
            throw EPYCException(QStringLiteral("You must specify a password if using authentication"));
    }
    settings::SettingsEditor editor(true);
    // Derived from the type here, so the two settings agree: type 1 stores true, type 0 stores
    // false.
    editor.write(QStringLiteral("Use Authentication"), v.authType == 1, B, LauncherKey);
    editor.write(QStringLiteral("SMTP Auth Type"), v.authType, I, LauncherKey);
    editor.write(QStringLiteral("SMTP User ID"), v.userId, S, LauncherKey);
    editor.deleteValue(SmtpPasswordSecret, LauncherKey);
    editor.commit();
    writeSecret(SmtpPasswordSecret, v.password);
    // Comes last because it refreshes the shared SMTP record from what has just been stored.
    LoadSmtpSettings(SmtpSettings());
}

} // namespace pennant::mail
