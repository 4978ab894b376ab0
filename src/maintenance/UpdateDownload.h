#pragma once

#include "platform/net/Ftp.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

namespace pennant::maintenance {

// Where updates are published when the caller names no other place.
inline constexpr char kDefaultUpdateWebFolder[] = "http://updates.pennantry.net/pennantIB/Updates/";
inline constexpr char kDefaultUpdateFtpHost[] = "ftp.pennantry.net";

// What the update download shows and asks. The program answers through its dialogs service and
// wait window; tests answer from a script. The wait window has three text lines (1 to 3), a
// progress bar and a Cancel button.
class UpdateDownloadUi
{
public:
    enum class Icon { Information, Warning, Error, Confirmation, Plain };

    virtual ~UpdateDownloadUi() = default;
    virtual void message(Icon icon, const QString &text) = 0;
    // OK and Cancel; true for OK.
    virtual bool okCancel(Icon icon, const QString &text) = 0;
    // Yes and No; true for Yes.
    virtual bool yesNo(Icon icon, const QString &text) = 0;
    // The drive the update is read from is not ready: OK looks again, Cancel gives up; true for OK.
    // The window asks it as it shows a failure.
    virtual bool driveNotReady(const QString &text) = 0;
    // A file-open dialog with the filter "Manifest File|manifest.zip"; empty when nothing was chosen.
    virtual QString chooseManifestFile(const QString &initialFolder) = 0;

    virtual void busyCursor(bool) {}
    virtual void waitShow() {}
    virtual void waitHide() {}
    virtual void waitClose() {}
    virtual void waitLine(int /*line*/, const QString &) {}
    virtual void waitLineVisible(int /*line*/, bool) {}
    virtual void waitProgress(int /*percent*/) {}
    virtual void waitProgressVisible(bool) {}
    virtual void waitCancelVisible(bool) {}
    // Whether the wait window's Cancel button was pressed since clearCancel().
    virtual bool cancelRequested() { return false; }
    virtual void clearCancel() {}
    // Lets the window system handle pending events.
    virtual void processEvents() {}
};

// The values the update download takes from the program, its settings and the client configuration.
struct UpdateDownloadContext
{
    QString applicationTitle = QStringLiteral("Pennantry");
    QString interfaceLanguage = QStringLiteral("EN"); // "EN", "FR" or "ES"
    QString clientId;                                 // empty when none
    QString releaseNotesFile = QStringLiteral("PYC_Release_Notes.pdf");
    // Folder of the running executable ("updates" is kept below it) and its file name (an archive
    // that carries it is handed over to the updater). Empty: those of the running process.
    QString executableFolder;
    QString executableName;

    // Machine settings.
    QString reportDir;          // "Report_Dir"
    QString senderEmailAddress; // "Sender E-Mail Address": the anonymous FTP password
    QString betaPassword;       // "beta password"
    bool useProxyServer = false; // "Use Proxy Server"
    QString proxyServer;         // "Proxy Server"
    int proxyServerPort = 80;    // "Proxy Server Port"
    QString proxyServerUserName; // "Proxy Server UserName"
    QString proxyServerPassword; // "Proxy Server Password"
    bool ftpPassiveMode = true;  // "FTP Passive Mode"

    // Where updates are published.
    QString updateWebFolder = QString::fromLatin1(kDefaultUpdateWebFolder);
    QString updateFtpHost = QString::fromLatin1(kDefaultUpdateFtpHost);
    int updateFtpPort = 21;

    // The text of the client's block in the client configuration file; nothing when the file does
    // not exist or has no block for the client.
    std::function<std::optional<QString>(const QString &configFile, const QString &clientId)> readClientBlock;
    // Writes a machine setting ("Firebird Update", "Firebird Update File", "Show Sport Release Notes").
    std::function<void(const QString &name, const QVariant &value)> writeSetting;
};

// An error that ends an update run; its text is for the user.
class UpdateDownloadError : public std::runtime_error
{
public:
    explicit UpdateDownloadError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Checks for program updates and installs them: reads the published manifest, compares it with the
// installed files, asks the user, fetches the archives that are newer or missing, checks each
// against the manifest and unpacks it over the installation. Archives that replace the running
// program are checked and handed over to the updater (updatePending(), updateZipList()).
class UpdateDownload
{
public:
    enum ManifestResult { NoManifest = 0, UpdatesFound = 2, UpToDate = 3, CancelledAtDrive = 4 };
    enum CopyResult { CopyCancelled = 2, CopyFailed = 3, Copied = 6 };
    enum Method { Internet = 0, Drive = 1 };

    UpdateDownload(UpdateDownloadContext context, UpdateDownloadUi &ui);
    ~UpdateDownload();

    // The whole check and update. Errors that end the run propagate (UpdateDownloadError) after
    // the cleanup: FTP closed, cursor restored, wait window closed.
    void upgradeNow(const QString &programFolder, const QString &editionCode, int upgradeMethod, int upgradeVersion,
                    const QString &drive);

    // Handed over to the updater: set when at least one archive was; the archives' full paths in
    // the updates folder, joined by commas in list order.
    bool updatePending() const { return m_updatePending; }
    // What the last run could not do and went on past, in the order met (an archive that could not
    // be fetched: "There was a file transfer error! Please try again."), kept however the run
    // ended; the window that ran it shows each as a failure.
    const QStringList &refusals() const { return m_refusals; }
    QString updateZipList() const { return m_updateZipList; }

    QString updatesFolder() const { return m_updatesFolder; }
    QString manifestFile() const { return m_updatesFolder + QStringLiteral("manifest.txt"); }
    QString updateListFile() const { return m_updatesFolder + QStringLiteral("updatelist.txt"); }

    // The steps of upgradeNow(), usable once setFolders() has run.
    void setFolders(const QString &programFolder);
    int readManifest(QChar edition, int upgradeVersion, int upgradeMethod, qint64 &totalSize, int &count);
    void getUpdateFiles(int upgradeMethod);
    void unZip(const QString &action, const QString &archive, const QString &reportTarget, const QString &targetFile);
    bool httpGetFile(const QString &name);
    qint64 httpGetFileSize(const QString &address);
    int cdGetFile(const QString &name);
    QString findUpdatesFolder(const QString &driveText);
    void openFTP(int upgradeVersion);
    void closeFTP();
    void setSourceFolder(const QString &folder) { m_sourceFolder = folder; }

private:
    void buildClientFiles();
    QString resolveClientFile(const QString &manifestName, int lineNumber) const;
    bool needsUpdate(const QString &path, const QString &date, int lineNumber) const;
    void checkHandedOver(const QString &archivePath, const QString &fileName) const;

    UpdateDownloadContext m_ctx;
    UpdateDownloadUi &m_ui;
    net::FtpSession m_ftp;

    QString m_programFolder;
    QString m_reportFolder;
    QString m_updatesFolder;
    QString m_sourceFolder; // drive method
    QString m_driveText;
    QStringList m_clientFiles; // the client's FILES section
    bool m_clientFilesBuilt = false;

    int m_fileNumber = 0;
    int m_fileCount = 0;
    bool m_updatesFound = false;
    bool m_updatePending = false;
    QStringList m_refusals;
    QString m_updateZipList;
    QString m_ftpError;         // the failed FTP login, shown after the manifest was asked for
    bool m_siteAnswered = true; // the update web site answered the last request
    QString m_siteError;        // what went wrong with the last request
};

} // namespace pennant::maintenance
