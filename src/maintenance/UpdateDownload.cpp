/*
 * Finds and installs updates for the program and its reports from a web folder or a drive.
 * upgradeNow sets the folders, then readManifest fetches and unpacks the manifest, compares its
 * dates with the installed files and writes the needed entries to an update list. Once the user
 * agrees, getUpdateFiles reads that list back, fetches each archive and either unpacks it through
 * unZip or leaves it for the updater. Both sources put their archives in the same updates folder,
 * so unpacking does not depend on where they came from. The folders must be set first, because the
 * later steps build their paths from them.
 */
#include "maintenance/UpdateDownload.h"

#include "maintenance/UpdateDownloadFormat.h"
#include "platform/archive/InstallTransaction.h"
#include "platform/archive/Zip.h"
#include "platform/net/Http.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cmath>
#include <exception>
#include <utility>

namespace pennant::maintenance {

using Icon = UpdateDownloadUi::Icon;

namespace {

// An empty folder stays empty, so an unset one does not turn into "/", the root; readManifest
// relies on this to notice that no report folder is set. "C:/App" becomes "C:/App/", and a folder
// that already ends in either slash is left alone.
QString withDelimiter(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

void makeWritable(const QString &path)
{
    // Adds the write permissions to those the file has already. A file that does not exist yet is
    // passed over, so callers can use this before a first download too.
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

// A name from the manifest must stay inside the folder it is taken relative to.
bool isPlainRelativePath(const QString &name)
{
    // Backslashes are turned into slashes first, so that "..\x" is caught like "../x". A leading
    // slash or a drive such as "C:" makes a name absolute and is refused, as is an empty name.
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.isEmpty() || n.startsWith(u'/') || (n.size() >= 2 && n.at(1) == u':'))
        return false;
    // Only whole parts are compared: "a/../b" is refused, while "a..b/c" passes.
    const QStringList parts = n.split(u'/');
    return !parts.contains(QStringLiteral(".."));
}

// Stricter than isPlainRelativePath: no separator of either kind may occur, because an archive
// name is appended directly to the updates folder and to the folder it is fetched from.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// Names the place in the manifest for error messages; lines count from 1.
QString manifestWhere(int lineNumber)
{
    return QStringLiteral("manifest.txt, line %1").arg(lineNumber);
}

} // namespace

// Values missing from the context are taken from the running program. The folder decides where
// "updates/" lies, and the name is used to recognise an archive that replaces the running program.
UpdateDownload::UpdateDownload(UpdateDownloadContext context, UpdateDownloadUi &ui) : m_ctx(std::move(context)), m_ui(ui)
{
    if (m_ctx.executableFolder.isEmpty())
        m_ctx.executableFolder = QCoreApplication::applicationDirPath();
    if (m_ctx.executableName.isEmpty())
        m_ctx.executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

UpdateDownload::~UpdateDownload() = default;

// Runs one whole check and, if the user agrees, the update. Ordinary outcomes such as no manifest
// or nothing to do are shown as messages; errors thrown by the steps reach the caller, after the
// connection and the wait window have been closed.
void UpdateDownload::upgradeNow(const QString &programFolder, const QString &editionCode, int upgradeMethod,
                                int upgradeVersion, const QString &drive)
{
    m_refusals.clear();
    const QString title = m_ctx.applicationTitle;
    if (upgradeMethod == Drive
        && !m_ui.okCancel(Icon::Confirmation,
                          fillPlaces(QStringLiteral("Please ensure that the %s Updates CD is in your CD drive\nand that the "
                                                    "CD door is closed and then press OK to continue or Cancel to Exit"),
                                     {title})))
        return;

    // Undoes the wait display on each way out, by return or by exception. It is declared after the
    // CD question, since a Cancel there leaves nothing to undo.
    struct Cleanup
    {
        UpdateDownload &d;
        ~Cleanup()
        {
            d.closeFTP();
            d.m_ui.busyCursor(false);
            d.m_ui.waitClose();
        }
    } cleanup{*this};

    m_ui.busyCursor(true);
    m_ui.waitLine(1, fillPlaces(upgradeMethod == Internet ? QStringLiteral("Looking for %s updates on the Internet")
                                                          : QStringLiteral("Looking for %s updates on CD"),
                                {title}));
    m_ui.waitLine(2, upgradeVersion == 0 ? QStringLiteral("Current release updates") : QStringLiteral("Development code updates"));
    m_ui.waitLineVisible(2, true);
    m_ui.waitShow();

    // Must come before the manifest is read, and throws when the updates folder cannot be created,
    // so nothing is fetched without a place to put it.
    setFolders(programFolder);

    if (upgradeMethod == Internet) {
        // A failed login does not stop the check: openFTP only keeps the error text, and the
        // manifest itself is fetched over HTTP.
        openFTP(upgradeVersion);
    } else if (upgradeMethod == Drive) {
        m_driveText = drive;
        // The expected folder is tried first. If it holds no manifest.zip, findUpdatesFolder looks
        // further and may ask the user; an empty answer ends the run before anything is copied.
        m_sourceFolder = driveSourceFolder(drive, upgradeVersion);
        if (!QFileInfo(m_sourceFolder + QStringLiteral("manifest.zip")).isFile()) {
            m_sourceFolder = findUpdatesFolder(driveRoot(drive));
            if (m_sourceFolder.isEmpty()) {
                m_ui.message(Icon::Warning, QStringLiteral("Update cancelled. Please try again at a later stage"));
                return;
            }
        }
    }

    const QString channel = upgradeVersion == 0 ? QStringLiteral("current release") : QStringLiteral("development code");
    qint64 total = 0;
    int count = 0;
    // Only the first character counts. An empty code gives a null character, which does not match
    // the 'S' that readManifest tests for.
    const QChar edition = editionCode.isEmpty() ? QChar() : editionCode.at(0);
    // A failed FTP login is shown once the manifest was asked for: when the
    // update site did not answer at all, one message says so, not two.
    const auto showFtpError = [this] {
        // The text is taken out as it is shown, so a second call would show nothing.
        if (!m_ftpError.isEmpty())
            m_ui.message(Icon::Plain, std::exchange(m_ftpError, QString()));
    };
    int found = NoManifest;
    try {
        // When reading throws, the kept FTP error is still shown before the exception goes on to
        // the caller.
        found = readManifest(edition, upgradeVersion, upgradeMethod, total, count);
    } catch (...) {
        showFtpError();
        throw;
    }
    // Separates a site that gave no answer from one that answered without having the manifest. The
    // first ends here with one message, the FTP error if there is one; the second goes on to the
    // NoManifest case below.
    if (upgradeMethod == Internet && found == NoManifest && !m_siteAnswered) {
        m_ui.message(Icon::Plain, m_ftpError.isEmpty() ? m_siteError : m_ftpError);
        return;
    }
    showFtpError();
    switch (found) {
    case UpdatesFound:
        // The size is passed only for the Internet, as readManifest adds up sizes only there; for
        // a drive the question gets no size.
        if (m_ui.yesNo(Icon::Information,
                       updatesFoundQuestion(channel, count, upgradeMethod == Internet ? std::optional<qint64>(total) : std::nullopt))) {
            // If this throws, the "Updates Completed" line is not reached.
            getUpdateFiles(upgradeMethod);
            m_ui.waitLine(1, QStringLiteral("Updates Completed"));
        } else {
            m_ui.message(Icon::Information,
                         fillPlaces(QStringLiteral("Update cancelled. Please continue update as soon as possible if you "
                                                   "wish to keep %s up to date."),
                                    {title}));
        }
        break;
    case UpToDate:
        m_ui.message(Icon::Information, QStringLiteral("All of your files are up to date."));
        break;
    case NoManifest:
        if (upgradeMethod == Internet)
            m_ui.message(Icon::Information,
                         fillPlaces(QStringLiteral("Could not find the manifest file on the %s upgrade site. Check "
                                                   "WorkStation Settings --> Upgrade to see that you have chosen the "
                                                   "correct Upgrade Version."),
                                    {title}));
        else
            m_ui.message(Icon::Information,
                         QStringLiteral("Could not find the manifest file on the upgrade CD. Make sure it is the correct CD."));
        break;
    case CancelledAtDrive:
        m_ui.message(Icon::Information,
                     QStringLiteral("Update was cancelled, not all files were upgraded. Please try again at a later date."));
        break;
    }
}

void UpdateDownload::setFolders(const QString &programFolder)
{
    m_programFolder = withDelimiter(programFolder);
    m_reportFolder = withDelimiter(m_ctx.reportDir);
    m_updatesFolder = withDelimiter(m_ctx.executableFolder) + QStringLiteral("updates/");
    // mkpath also succeeds when the folder is already there, so a repeated check passes.
    if (!QDir().mkpath(m_updatesFolder))
        throw UpdateDownloadError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(m_updatesFolder)));
}

void UpdateDownload::openFTP(int upgradeVersion)
{
    net::FtpLogin login;
    login.host = m_ctx.updateFtpHost;
    login.port = m_ctx.updateFtpPort;
    // Version 0 logs in as "anonymous" with the sender's e-mail address as the password, the usual
    // custom for anonymous FTP; any other version uses the "beta" account with its own password.
    login.user = upgradeVersion == 0 ? QStringLiteral("anonymous") : QStringLiteral("beta");
    login.password = upgradeVersion == 0 ? m_ctx.senderEmailAddress : m_ctx.betaPassword;
    login.passive = m_ctx.ftpPassiveMode;
    if (m_ctx.useProxyServer)
        login.proxy = net::FtpProxy{m_ctx.proxyServer, m_ctx.proxyServerPort, m_ctx.proxyServerUserName, m_ctx.proxyServerPassword};
    QString error;
    m_ftpError.clear();
    // A failure without a text gets a general one, because the rest of the class takes an empty
    // m_ftpError to mean that the login worked.
    if (!m_ftp.open(login, &error))
        m_ftpError = error.isEmpty() ? QStringLiteral("The connection to %1 failed.").arg(login.host) : error;
}

void UpdateDownload::closeFTP()
{
    m_ftp.close();
}

// Collects the lines that map manifest names to client files. They come from the FILES section of
// the client's block in config.sll; when the file, the reader or the block is missing, one default
// line is used, for client 42 "config42.sll:config.sll".
void UpdateDownload::buildClientFiles()
{
    m_clientFiles.clear();
    // Set before the block is read, so resolveClientFile consults the list whether it came from
    // the block or from the default.
    m_clientFilesBuilt = true;
    std::optional<QString> block;
    const QString configFile = m_programFolder + QStringLiteral("config.sll");
    if (QFileInfo(configFile).isFile() && m_ctx.readClientBlock)
        block = m_ctx.readClientBlock(configFile, m_ctx.clientId);
    if (!block) {
        m_clientFiles << QStringLiteral("config") + m_ctx.clientId + QStringLiteral(".sll:config.sll");
        return;
    }
    m_clientFiles = configSection(*block, QStringLiteral("FILES")).split(u'\n', Qt::SkipEmptyParts);
}

QString UpdateDownload::resolveClientFile(const QString &manifestName, int lineNumber) const
{
    const std::optional<QString> mapped = m_clientFilesBuilt ? mapClientFile(m_clientFiles, manifestName, m_programFolder)
                                                             : std::nullopt;
    // A name that no line maps is taken in the program folder.
    const QString path = mapped ? *mapped : m_programFolder + manifestName;
    // readManifest has already checked the manifest's own name; this covers what the mapping put
    // in its place. The part after the program folder is tested: with "C:/App/" (7 characters),
    // "C:/App/../x" leaves "../x" and is refused. Nothing after the folder is refused as well.
    if (!isPlainRelativePath(path.mid(m_programFolder.size())))
        throw UpdateDownloadError(QStringLiteral("The client file \"%1\" (%2) lies outside the program folder.")
                                      .arg(manifestName, manifestWhere(lineNumber)));
    return path;
}

bool UpdateDownload::needsUpdate(const QString &path, const QString &date, int lineNumber) const
{
    // A missing file is needed whatever its date, so the date is parsed only when there is a file
    // to compare it with.
    if (!QFileInfo::exists(path))
        return true;
    const std::optional<QDateTime> when = parseManifestDate(date);
    if (!when)
        throw UpdateDownloadError(QStringLiteral("'%1' is not a valid date (%2).").arg(date, manifestWhere(lineNumber)));
    return isNewerThanFile(*when, path);
}

// Fetches the manifest and turns it into the update list that getUpdateFiles works from. It gives
// back how many files are needed and, for the Internet, their total size. One malformed line with
// a known action throws and stops the whole check.
int UpdateDownload::readManifest(QChar edition, int upgradeVersion, int upgradeMethod, qint64 &totalSize, int &count)
{
    Q_UNUSED(upgradeVersion);
    totalSize = 0;
    count = 0;
    m_updatesFound = false;
    // Cleared on each check, so that client lines mapped for an earlier one are not used again.
    // Without the 'S' edition and a client id it stays false, and client names are then taken
    // directly in the program folder.
    m_clientFilesBuilt = false;
    if (edition == u'S' && !m_ctx.clientId.isEmpty())
        buildClientFiles();

    if (upgradeMethod == Internet) {
        if (!httpGetFile(QStringLiteral("manifest.zip")))
            return NoManifest;
    } else if (upgradeMethod == Drive) {
        const int copied = cdGetFile(QStringLiteral("manifest.zip"));
        // A user who gave up at the drive prompt is told so; other copy failures count as a
        // missing manifest.
        if (copied == CopyCancelled)
            return CancelledAtDrive;
        if (copied != Copied)
            return NoManifest;
    } else {
        return NoManifest;
    }

    m_ui.waitLineVisible(3, false);
    // a manifest left by an earlier check must not pass for the new one
    makeWritable(manifestFile());
    QFile::remove(manifestFile());
    // Action "M" unpacks into the updates folder and throws when the archive holds no
    // manifest.txt.
    unZip(QStringLiteral("M"), QStringLiteral("manifest.zip"), QString(), QString());
    QFile manifest(manifestFile());
    if (!QFileInfo(manifestFile()).isFile() || !manifest.open(QIODevice::ReadOnly))
        throw UpdateDownloadError(QStringLiteral("Manifest file not found."));
    const QStringList lines = decodeText(manifest.readAll()).split(u'\n');
    manifest.close();

    // QSaveFile writes to a temporary file and replaces the real one only on commit. An exception
    // in the loop below therefore leaves the earlier list as it was, not a half-written one.
    QSaveFile list(updateListFile());
    if (!list.open(QIODevice::WriteOnly))
        throw UpdateDownloadError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(updateListFile()), list.errorString()));

    for (int i = 0; i < lines.size(); ++i) {
        QString text = lines.at(i);
        // Splitting at line feeds leaves the carriage return of a Windows line ending on the text,
        // where it would become part of the last field.
        if (text.endsWith(u'\r'))
            text.chop(1);
        if (text.trimmed().isEmpty())
            continue;
        // Taken from the index over all lines, so skipped and blank lines count and the number
        // matches what an editor shows.
        const int lineNumber = i + 1;
        const QString action = text.section(u',', 0, 0);
        const bool isClientLine = action.startsWith(u'O');
        if (action != QLatin1String("A") && action != QLatin1String("R") && !isClientLine)
            continue; // not an action this program knows
        const std::optional<ManifestLine> m = splitManifestLine(text);
        if (!m)
            throw UpdateDownloadError(QStringLiteral("The line does not hold an action, a file name, a date and an archive (%1).")
                                          .arg(manifestWhere(lineNumber)));
        // Both names are checked before a path is built from them, and also on lines that later
        // prove not to be needed.
        if (!isPlainFileName(m->archive))
            throw UpdateDownloadError(QStringLiteral("\"%1\" is not the name of an archive (%2).").arg(m->archive, manifestWhere(lineNumber)));
        if (!isPlainRelativePath(m->fileName))
            throw UpdateDownloadError(QStringLiteral("\"%1\" is not a file name inside the installation (%2).")
                                          .arg(m->fileName, manifestWhere(lineNumber)));

        QString fileName = m->fileName;
        const QString language = m->language;
        // A line without a language is meant for each installation; one with a language only for
        // those whose interface uses it.
        const bool anyLanguage = language.isEmpty() || language == m_ctx.interfaceLanguage;
        bool needed = false;
        if (isClientLine) {
            // From here a client line carries a full path instead of a name relative to the
            // program folder. That path goes into the update list, and unZip later takes both
            // folder and file name from it.
            fileName = resolveClientFile(m->fileName, lineNumber);
            // The action itself names the clients: for client 42, "O42" matches and a bare "O"
            // does not. The date is looked at only after the client has matched.
            needed = !m_ctx.clientId.isEmpty() && action.contains(m_ctx.clientId) && needsUpdate(fileName, m->date, lineNumber);
        } else if (action == QLatin1String("A") && anyLanguage) {
            needed = needsUpdate(m_programFolder + fileName, m->date, lineNumber);
        } else if (action == QLatin1String("R") && anyLanguage) {
            if (m_reportFolder.isEmpty())
                throw UpdateDownloadError(QStringLiteral("No report folder is set (Report_Dir), so report files cannot be updated (%1).")
                                              .arg(manifestWhere(lineNumber)));
            // Reports for one language lie in a subfolder named after it: "Reports/" and "DE" give
            // "Reports/DE/". getUpdateFiles builds the same folder when it unpacks, so the two
            // must be kept alike.
            const QString folder = language.isEmpty() ? m_reportFolder : m_reportFolder + language + u'/';
            if (!QDir().mkpath(folder))
                throw UpdateDownloadError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
            needed = needsUpdate(folder + fileName, m->date, lineNumber);
        }
        if (!needed)
            continue;
        // A size the server does not report adds 0, so the total shown to the user can be too low.
        if (upgradeMethod == Internet)
            totalSize += httpGetFileSize(net::fileUrl(m_ctx.updateWebFolder, m->archive));
        list.write(formatUpdateListLine({action, fileName, m->archive, language}).toUtf8());
        ++count;
    }
    // Only now does the new list replace the old one, and it does so even when it is empty.
    if (!list.commit())
        throw UpdateDownloadError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(updateListFile()), list.errorString()));
    m_updatesFound = count > 0;
    m_fileCount = count;
    return m_updatesFound ? UpdatesFound : UpToDate;
}

// Works through the update list in order. A failed transfer is noted and the next file is tried,
// whereas an exception from checking or unpacking ends the loop; files installed before it stay
// installed.
void UpdateDownload::getUpdateFiles(int upgradeMethod)
{
    m_updatePending = false;
    int updated = 0;
    const int deleted = 0; // no manifest line asks for a deletion
    m_ui.waitHide();
    m_ui.waitLine(1, QStringLiteral("Updates found:"));
    m_ui.waitCancelVisible(true);
    m_ui.waitProgressVisible(true);
    m_ui.waitShow();
    m_updateZipList.clear();

    if (!QFileInfo(updateListFile()).isFile())
        throw UpdateDownloadError(QStringLiteral("Update list not found."));
    QFile listFile(updateListFile());
    if (!listFile.open(QIODevice::ReadOnly))
        throw UpdateDownloadError(QStringLiteral("Update list not found."));
    const QStringList lines = decodeText(listFile.readAll()).split(u'\n');
    listFile.close();

    m_fileNumber = 0;
    m_ui.waitLineVisible(3, true);
    // Drops a Cancel left from before, which would otherwise end the loop at its first test.
    m_ui.clearCancel();
    bool cancelled = false;
    std::exception_ptr failure;
    try {
        for (const QString &raw : lines) {
            // Asked between files, so a file already being transferred or unpacked is finished
            // before a Cancel takes effect.
            if (m_ui.cancelRequested()) {
                cancelled = true;
                break;
            }
            QString text = raw;
            if (text.endsWith(u'\r'))
                text.chop(1);
            // Blank lines and lines that cannot be parsed give no value and are skipped, without
            // counting as a file.
            const std::optional<UpdateListLine> line = text.trimmed().isEmpty() ? std::nullopt : parseUpdateListLine(text);
            if (line) {
                const QString &archive = line->archive;
                m_ui.waitLine(1, fillPlaces(QStringLiteral("Transferring %s file now"), {archive}));
                const QString reportTarget =
                    line->language.trimmed().isEmpty() ? m_reportFolder : m_reportFolder + line->language + u'/';
                m_ui.waitProgress(0);
                // Raised before the transfer, because httpGetFile shows this number with the time
                // left.
                ++m_fileNumber;

                bool fetched = false;
                if (upgradeMethod == Internet)
                    fetched = httpGetFile(archive);
                else if (upgradeMethod == Drive)
                    fetched = cdGetFile(archive) == Copied;
                // A transfer that failed after the user pressed Cancel is not noted as an error.
                if (!fetched) {
                    if (!m_ui.cancelRequested())
                        m_refusals << QStringLiteral("There was a file transfer error! Please try again.");
                } else if (line->action == QLatin1String("A")
                           && isHandedOverFile(line->fileName, m_ctx.interfaceLanguage, m_ctx.executableName)) {
                    // replaces the running program: the updater installs it once the program has ended
                    const QString path = m_updatesFolder + archive;
                    // Throws before the path joins the list, so an archive that fails the check is
                    // not passed on to the updater.
                    checkHandedOver(path, line->fileName);
                    m_updatePending = true;
                    if (!m_updateZipList.isEmpty())
                        m_updateZipList += u',';
                    // Paths are joined by commas without spaces, as in "a.zip,b.zip".
                    m_updateZipList += path;
                } else {
                    m_ui.waitLine(2, fillPlaces(QStringLiteral("Unzipping %s file now"), {archive}));
                    m_ui.waitProgress(0);
                    unZip(line->action, archive, reportTarget, line->fileName);
                    if (line->action == QLatin1String("A") && line->fileName.contains(QLatin1String("firebird"), Qt::CaseInsensitive)
                        && m_ctx.writeSetting) {
                        // Written only after unZip has returned, so the settings do not announce a
                        // file that was not unpacked.
                        m_ctx.writeSetting(QStringLiteral("Firebird Update"), 1);
                        m_ctx.writeSetting(QStringLiteral("Firebird Update File"), line->fileName);
                    }
                    if (archive.compare(m_ctx.releaseNotesFile, Qt::CaseInsensitive) == 0 && m_ctx.writeSetting)
                        m_ctx.writeSetting(QStringLiteral("Show Sport Release Notes"), 1);
                    // Counts unpacked archives only; those left for the updater are not in the
                    // number shown at the end.
                    ++updated;
                    for (int l = 1; l <= 3; ++l)
                        m_ui.waitLine(l, QString());
                    m_ui.waitProgress(0);
                }
            }
            m_ui.processEvents();
        }
    } catch (...) {
        // Kept rather than passed on at once, so that the progress bar is hidden first; it is
        // thrown again at the end of the method.
        failure = std::current_exception();
    }
    m_ui.waitProgressVisible(false);
    if (cancelled)
        m_ui.message(Icon::Warning,
                     QStringLiteral("Update was cancelled, not all files were upgraded. Please try again at a later date."));
    else
        m_ui.message(Icon::Information, fillPlaces(QStringLiteral("Update Complete. %s file(s)  updated and %s file(s) deleted."),
                                                   {QString::number(updated), QString::number(deleted)}));
    if (failure)
        std::rethrow_exception(failure);
}

// These archives do not go through unZip, so its checks do not cover them and their content is
// tested here, while an error can still be shown to the user.
void UpdateDownload::checkHandedOver(const QString &archivePath, const QString &fileName) const
{
    // The updater starts what this archive holds: it must be whole and carry the file the manifest names.
    archive::ZipReader zip;
    archive::ZipError error;
    if (!zip.open(archivePath, &error) || !zip.test(&error))
        throw UpdateDownloadError(QStringLiteral("The downloaded file %1 is damaged: %2")
                                      .arg(QDir::toNativeSeparators(archivePath), error.text()));
    // Folders are passed over; each other entry must be a real file with a usable base name, and
    // the first one that is not refuses the whole archive.
    for (const archive::ZipEntry &e : zip.entries()) {
        QString why;
        if (!e.isDirectory && (e.isSymLink || !archive::entryBaseName(e.name, nullptr, &why)))
            throw UpdateDownloadError(QStringLiteral("The downloaded file %1 holds an entry that cannot be installed: %2 (%3)")
                                          .arg(QDir::toNativeSeparators(archivePath), e.name, e.isSymLink ? QStringLiteral("a link") : why));
    }
    // Compared by base name, so for "bin/App.exe" the archive must hold App.exe in whatever
    // folder.
    if (zip.findByBaseName(QFileInfo(fileName).fileName()) < 0)
        throw UpdateDownloadError(QStringLiteral("The downloaded file %1 does not hold %2.")
                                      .arg(QDir::toNativeSeparators(archivePath), QFileInfo(fileName).fileName()));
}

// Unpacks an archive from the updates folder. The action decides the target folder and what the
// archive must contain: "A" goes to the program folder, "R" to the report folder, "M" to the
// updates folder and "O..." to the folder of the client file. Other actions do nothing.
void UpdateDownload::unZip(const QString &action, const QString &archiveName, const QString &reportTarget, const QString &targetFile)
{
    const QString path = m_updatesFolder + archiveName;
    makeWritable(path);

    QString folder;
    archive::ExtractOptions options;
    QString mustHold; // the file the manifest says the archive carries
    if (action == QLatin1String("A")) {
        folder = m_programFolder;
        mustHold = QFileInfo(targetFile).fileName();
    } else if (action == QLatin1String("R")) {
        folder = reportTarget.isEmpty() ? m_reportFolder : reportTarget;
        mustHold = QFileInfo(targetFile).fileName();
    } else if (action == QLatin1String("M")) {
        folder = m_updatesFolder;
        mustHold = QStringLiteral("manifest.txt");
    } else if (action.startsWith(u'O')) {
        folder = QFileInfo(targetFile).absolutePath();
        // A client archive need not carry the target's name, as the mapping may have changed it.
        // mustHold therefore stays empty, the wanted name is passed on as an option, and the test
        // below asks only that there is some file.
        options.firstEntryName = QFileInfo(targetFile).fileName();
    } else {
        return;
    }

    archive::ZipReader zip;
    archive::ZipError error;
    if (!zip.open(path, &error))
        throw UpdateDownloadError(error.text());
    // Both content checks come before staging, so a wrong archive is refused while the target
    // folder is still untouched.
    if (!mustHold.isEmpty() && zip.findByBaseName(mustHold) < 0)
        throw UpdateDownloadError(QStringLiteral("The downloaded file %1 does not hold %2.").arg(QDir::toNativeSeparators(path), mustHold));
    if (mustHold.isEmpty() && zip.firstFileIndex() < 0)
        throw UpdateDownloadError(QStringLiteral("The downloaded file %1 holds no file.").arg(QDir::toNativeSeparators(path)));
    // Reports to the wait window and lets it handle its events, so that it keeps responding during
    // a long extraction.
    options.progress = [this](int percent) {
        m_ui.waitProgress(percent);
        m_ui.processEvents();
    };
    // The program's own files go in as the updater puts them: through the
    // folder's install journal, so that an update stopped half way is finished
    // or undone at the next start, and never two installs at once.
    const auto own = action == QLatin1String("A") ? std::make_unique<archive::InstallTransaction>(folder)
                                                  : std::make_unique<archive::InstallTransaction>();
    archive::InstallTransaction &transaction = *own;
    QString why;
    // Three steps in a fixed order: stage the files, commit them, then finish. An error in staging
    // or committing throws, so the next step does not run on a failed one.
    if (!archive::stageFlat(zip, folder, transaction, options, &error))
        throw UpdateDownloadError(QStringLiteral("Cannot unpack %1 into %2: %3")
                                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder), error.text()));
    if (!transaction.commit(&why))
        throw UpdateDownloadError(QStringLiteral("Cannot unpack %1 into %2: %3")
                                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder), why));
    transaction.finish();
}

// Downloads a file from the web folder into the updates folder under the same name. Besides its
// result it leaves m_siteAnswered and m_siteError behind, which upgradeNow reads after the
// manifest was asked for.
bool UpdateDownload::httpGetFile(const QString &name)
{
    const QString local = m_updatesFolder + name;
    makeWritable(local);
    const net::TransferResult r = net::downloadFile(
        net::fileUrl(m_ctx.updateWebFolder, name), local, {}, [this](const net::TransferProgress &p) {
            m_ui.waitLine(2, downloadRateLine(p.bytesPerSecond, p.received, p.total));
            m_ui.waitLine(3, timeLeftLine(p.secondsLeft, m_fileNumber, m_fileCount));
            // 50 of 200 bytes give 25. While the total is not known the bar stays at 0, which also
            // avoids dividing by zero.
            m_ui.waitProgress(p.total > 0 ? int(std::lround(double(p.received) * 100.0 / double(p.total))) : 0);
            m_ui.processEvents();
            return true;
        });
    // Status 0 means that no HTTP answer came; a 404 is an answer, so the site counts as reached
    // although the file is missing.
    m_siteAnswered = r.status != 0;
    m_siteError = r.error;
    return r.ok;
}

qint64 UpdateDownload::httpGetFileSize(const QString &address)
{
    QString url = address;
    // Spaces are not allowed in a URL: "my file.zip" is asked for as "my%20file.zip".
    url.replace(u' ', QStringLiteral("%20"));
    const net::TransferResult r = net::resourceInfo(url);
    // A failed request or an unreported size gives 0, so callers can add the result without
    // checking it.
    return r.ok && r.reportedSize > 0 ? r.reportedSize : 0;
}

int UpdateDownload::cdGetFile(const QString &name)
{
    // The drive is tested again after each prompt, until it is ready or the user gives up. Once it
    // is ready, the copy is tried a single time.
    for (;;) {
        const QStorageInfo storage(m_sourceFolder);
        if (!QFileInfo(m_sourceFolder).isDir() || !storage.isValid() || !storage.isReady()) {
            if (!m_ui.driveNotReady(
                    fillPlaces(QStringLiteral("Please ensure that a CD is in drive %s and that the door is closed."),
                               {m_driveText.isEmpty() ? driveRoot(m_sourceFolder) : m_driveText})))
                return CopyCancelled;
            continue;
        }
        const QString target = m_updatesFolder + name;
        // QFile::copy does not overwrite, so a copy left by an earlier update has to be removed
        // first, and made writable before that.
        if (QFileInfo::exists(target)) {
            makeWritable(target);
            QFile::remove(target);
        }
        if (!QFile::copy(m_sourceFolder + name, target))
            return CopyFailed;
        // The copy takes over the permissions of its source, and files on a CD are read-only.
        makeWritable(target);
        return Copied;
    }
}

// Returns the folder that holds manifest.zip, with its closing slash so that file names can be
// appended, or an empty text when the user declines or picks something else.
QString UpdateDownload::findUpdatesFolder(const QString &driveText)
{
    if (QFileInfo(driveText + QStringLiteral("/updates/manifest.zip")).isFile())
        return driveText + QStringLiteral("/updates/");
    if (!m_ui.yesNo(Icon::Warning, QStringLiteral("The updates file is not in the expected location, would you like to "
                                                  "browse to try to find it yourself?")))
        return {};
    const QString chosen = m_ui.chooseManifestFile(driveText + u'/');
    // The name is compared in lower case, so "MANIFEST.ZIP" is accepted too, but a file with
    // another name is not.
    if (chosen.isEmpty() || QFileInfo(chosen).fileName().toLower() != QLatin1String("manifest.zip"))
        return {};
    return withDelimiter(QFileInfo(chosen).absolutePath());
}

} // namespace pennant::maintenance
