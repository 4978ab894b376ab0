/*
 * Moves the workstation's settings between the stores and one value struct, and holds the rules
 * for the controls that depend on each other. Ordinary values go through the settings store,
 * passwords through the secret store. A caller loads the values, asks WorkstationSaveQuestion
 * before saving, then calls SaveWorkstationSettings, which works in stages. The restore page size
 * is also cached for the running process, and a save refreshes that cache. The last functions
 * probe the network for a proxy and tell the user the outcome.
 */
#include "maintenance/WorkstationSettings.h"

#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "core/EPYCException.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QStorageInfo>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

namespace pennant::maintenance {

namespace {

const QString S = QStringLiteral("S");
const QString I = QStringLiteral("I");
const QString B = QStringLiteral("B");

QVariant machine(const QString &name, const QVariant &def, const QString &kind)
{
    return ReadSetting(name, def, kind, true, ProductKey);
}

void put(const QString &name, const QVariant &value, const QString &kind)
{
    WriteSetting(name, value, kind, true, ProductKey);
}

// A password from the secret store; one still kept in clear in the settings
// file (an older installation) is moved into the secret store.
QString readSecret(const QString &name)
{
    return settings::SecretStore::takeFromSettings(name, ProductKey);
}

void writeSecret(const QString &name, const QString &value)
{
    // Clearing a password removes its entry, so no empty password is stored.
    if (value.isEmpty())
        settings::SecretStore::remove(name);
    else
        settings::SecretStore::write(name, value);
}

QString withTrailingSeparator(const QString &folder)
{
    // An empty folder stays empty, since adding a slash would turn "no folder" into the root.
    // Either slash counts as an ending: "C:/Backup" becomes "C:/Backup/", while "C:\Backup\" is
    // left alone.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// Makes a folder (one level) when it is missing.
void makeFolder(const QString &folder)
{
    // The test is needed because QDir::mkdir also reports failure for a folder that is already
    // there. The parent folder must exist, otherwise the exception below is thrown.
    if (QDir(folder).exists())
        return;
    if (!QDir().mkdir(folder))
        throw EPYCException(QStringLiteral("The folder %1 could not be created. You may not have sufficient rights to "
                                           "create it.")
                                .arg(withTrailingSeparator(folder)));
}

int settingInt(const QString &name, int def)
{
    return machine(name, def, I).toInt();
}

} // namespace

const QStringList &PageSizeItems()
{
    // The position in this list is what the "Page Size" setting stores. PageSizeBytes computes the
    // size from the position, so each entry must stay double the one before it.
    static const QStringList items{QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
                                   QStringLiteral("8192"), QStringLiteral("16384")};
    return items;
}

int PageSizeBytes(int index)
{
    // An index outside the list, such as -1 for no selection, gives 4096 and keeps the shift below
    // within its range.
    if (index < 0 || index >= PageSizeItems().size())
        return 4096;
    // Index 0 gives 1024, index 3 gives 1024 * 8 = 8192, and index 4 gives 16384.
    return 1024 << index;
}

static std::optional<int> &restorePageSizeValue()
{
    // An empty value means the setting has not been read yet in this process.
    static std::optional<int> value;
    return value;
}

int RestorePageSize()
{
    // The setting is read on the first call only. Later calls return the cached value until
    // SetRestorePageSize replaces it.
    if (!restorePageSizeValue())
        restorePageSizeValue() = PageSizeBytes(settingInt(QStringLiteral("Page Size"), 2));
    return *restorePageSizeValue();
}

void SetRestorePageSize(int bytes)
{
    // Takes a size in bytes, not a list index, and changes only the cache; the stored setting
    // stays as it is.
    restorePageSizeValue() = bytes;
}

// Loading can also write: readSecret may move an old clear password into the secret store.
WorkstationSettingsValues LoadWorkstationSettings()
{
    WorkstationSettingsValues v;
    v.email = machine(QStringLiteral("Sender E-Mail Address"), QString(), S).toString();
    v.smtpServer = machine(QStringLiteral("SMTP Server"), MailHosts().Preset, S).toString();
    v.smtpPort = machine(QStringLiteral("SMTP Server Port"), QStringLiteral("25"), S).toString();
    v.gmail = machine(QStringLiteral("GMail"), false, B).toBool();
    v.proxyServer = machine(QStringLiteral("Proxy Server"), QString(), S).toString();
    v.proxyPort = machine(QStringLiteral("Proxy Server Port"), QStringLiteral("80"), S).toString();
    // Only 1 counts as on for the switches kept as integers; 0, 2 or -1 reads as off.
    v.useProxy = settingInt(QStringLiteral("Use Proxy Server"), 0) == 1;
    v.ftpPassiveMode = settingInt(QStringLiteral("FTP Passive Mode"), 1) == 1;
    v.upgradeMethod = settingInt(QStringLiteral("Upgrade Method"), 0);
    v.upgradeVersion = settingInt(QStringLiteral("Upgrade Version"), 0);
    v.betaPassword = readSecret(BetaPasswordSecret);
    v.cdDrive = machine(QStringLiteral("CD Drive"), QStringLiteral("D"), S).toString();
    v.allowUpdates = settingInt(QStringLiteral("Allow Updates"), 1) == 1;
    v.publishLocations = settingInt(QStringLiteral("Publish Locations"), 0) == 1;
    v.removePhotos = settingInt(QStringLiteral("Remove Photos"), 0) == 1;
    v.backupDays = QString::number(settingInt(QStringLiteral("Backup Days"), 2));
    v.proxyUserName = machine(QStringLiteral("Proxy Server UserName"), QString(), S).toString();
    v.proxyPassword = readSecret(ProxyServerPasswordSecret);
    // A stored 500 loads as 200 and a stored -3 as 0. Saving applies the same limits.
    v.updateCheckDays = qBound(0, settingInt(QStringLiteral("Update Check Days"), 7), 200);
    v.checkForUpdates = machine(QStringLiteral("Check for Updates"), true, B).toBool();
    const int page = settingInt(QStringLiteral("Page Size"), 3);
    // An index outside the list, such as 9, falls back to 3, the 8192 entry, so the result can be
    // used to select from PageSizeItems.
    v.pageSizeIndex = page >= 0 && page < PageSizeItems().size() ? page : 3;
    v.backupFolder = machine(QStringLiteral("Backup Folder"), QString(), S).toString();
    v.dataFolder = machine(QStringLiteral("Data Folder"), QString(), S).toString();
    return v;
}

QStringList SystemCdDrives()
{
    QStringList drives;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        // A drive is recognised by the file system of the disc in it, so an empty drive is not
        // listed. Lower-casing evens out spellings such as "CDFS".
        const QByteArray type = volume.fileSystemType().toLower();
        if (type == "iso9660" || type == "udf" || type == "cdfs")
            drives << volume.rootPath();
    }
    drives.sort(Qt::CaseInsensitive);
    return drives;
}

static QString driveKey(const QString &drive)
{
    // A drive letter is compared in upper case; a mount point as it is.
    return drive.size() == 1 ? drive.toUpper() : drive;
}

DriveChoice CdDriveChoices(const QStringList &cdDrives, const QString &stored)
{
    DriveChoice choice;
    for (const QString &d : cdDrives)
        choice.items << driveKey(d);
    const QString wanted = driveKey(stored.trimmed());
    // A stored drive that is not found now still joins the list, so showing the choices does not
    // lose the setting. With "/media/b" found and "/media/a" stored, the list holds both and index
    // 0 is selected.
    if (!wanted.isEmpty() && !choice.items.contains(wanted))
        choice.items << wanted;
    choice.items.sort(Qt::CaseInsensitive);
    if (choice.items.isEmpty())
        return choice;
    // The index is looked up after sorting because sorting moves the items. It is -1 only when
    // nothing was stored, and then the first drive is selected.
    const int at = int(choice.items.indexOf(wanted));
    choice.selected = at >= 0 ? at : 0;
    return choice;
}

UpgradeControls UpgradeControlRules(bool allowUpdates, int method, int versionIndex)
{
    UpgradeControls c;
    c.methodEnabled = allowUpdates;
    c.versionEnabled = allowUpdates;
    c.publishVisible = allowUpdates;
    // Method 1 is an update from CD. It offers a single version, so the index is forced to 0;
    // otherwise the index is limited to the two items, and 5 becomes 1. The CD drive and
    // development password follow the method and version alone, not allowUpdates.
    const bool cd = method == 1;
    c.cdDriveEnabled = cd;
    if (cd) {
        c.versionItems = {QStringLiteral("Current Release")};
        c.versionIndex = 0;
    } else {
        c.versionItems = {QStringLiteral("Current Release"), QStringLiteral("Development Code")};
        c.versionIndex = qBound(0, versionIndex, 1);
    }
    c.devPasswordEnabled = !cd && c.versionIndex == 1;
    return c;
}

MailServerChoice GmailRule(bool checked)
{
    if (checked)
        return {MailHosts().GMail, QString::number(MailHosts().ServicePort)};
    // Unchecking returns the last saved server, not text typed since. The port is 25 whatever port
    // was saved.
    return {machine(QStringLiteral("SMTP Server"), QString(), S).toString(), QStringLiteral("25")};
}

int BackupDaysValue(const QString &text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    // " 7 " gives 7; an empty text, "abc" or a number too large for an int gives 2. Negative
    // numbers pass unchanged.
    return ok ? days : 2;
}

QString WorkstationSaveQuestion(const WorkstationSettingsValues &v, const QStringList &cdDrives)
{
    const QString drive = driveKey(v.cdDrive.trimmed());
    // An empty result means there is nothing to ask. A missing drive is not questioned here
    // because SaveWorkstationSettings refuses it for a CD update.
    if (v.upgradeMethod != 1 || drive.isEmpty())
        return {};
    for (const QString &d : cdDrives) {
        if (driveKey(d) == drive)
            return {};
    }
    return QStringLiteral("The drive you have entered does not appear to be a CD drive. Do you wish to continue with "
                          "this setting?");
}

WorkstationSaveResult SaveWorkstationSettings(const WorkstationSettingsValues &v)
{
    WorkstationSaveResult result;
    const bool cdUpdate = v.upgradeMethod == 1;
    const QString drive = driveKey(v.cdDrive.trimmed());
    // This check comes before the first write, so a refusal here leaves the stores untouched. The
    // later exceptions, for folders and GMail, come after the settings and passwords have been
    // stored.
    if (cdUpdate && drive.isEmpty())
        throw EPYCException(QStringLiteral("You must select a drive letter for your update files."));

    settings::SettingsEditor editor(true);
    auto write = [&](const QString &name, const QVariant &value, const QString &kind) {
        editor.write(name, value, kind, ProductKey);
    };
    write(QStringLiteral("Sender E-Mail Address"), v.email, S);
    write(QStringLiteral("SMTP Server"), v.smtpServer, S);
    write(QStringLiteral("SMTP Server Port"), v.smtpPort, S);
    write(QStringLiteral("GMail"), v.gmail, B);
    // Checking GMail turns authentication on; unchecking it leaves the stored authentication
    // setting as it was.
    if (v.gmail)
        write(QStringLiteral("Use Authentication"), true, B);
    write(QStringLiteral("Proxy Server"), v.proxyServer, S);
    write(QStringLiteral("Proxy Server Port"), v.proxyPort, S);
    write(QStringLiteral("Use Proxy Server"), v.useProxy ? 1 : 0, I);
    write(QStringLiteral("FTP Passive Mode"), v.ftpPassiveMode ? 1 : 0, I);
    write(QStringLiteral("Upgrade Method"), v.upgradeMethod, I);
    write(QStringLiteral("Upgrade Version"), v.upgradeVersion, I);
    // A blank drive gets this far only when the method is not CD, and the stored drive is then
    // kept.
    if (!drive.isEmpty())
        write(QStringLiteral("CD Drive"), drive, S);
    write(QStringLiteral("Allow Updates"), v.allowUpdates ? 1 : 0, I);
    // Publishing depends on updates being allowed: with allowUpdates off, 0 is stored even if
    // publishLocations is set.
    write(QStringLiteral("Publish Locations"), v.allowUpdates && v.publishLocations ? 1 : 0, I);
    write(QStringLiteral("Remove Photos"), v.removePhotos ? 1 : 0, I);
    write(QStringLiteral("Backup Days"), BackupDaysValue(v.backupDays), I);
    write(QStringLiteral("Proxy Server Username"), v.proxyUserName, S);
    write(QStringLiteral("Update Check Days"), qBound(0, v.updateCheckDays, 200), I);
    write(QStringLiteral("Check for Updates"), v.checkForUpdates, B);
    if (v.pageSizeIndex >= 0)
        write(QStringLiteral("Page Size"), v.pageSizeIndex, I);
    editor.commit();
    writeSecret(BetaPasswordSecret, v.betaPassword);
    writeSecret(ProxyServerPasswordSecret, v.proxyPassword);
    result.restorePageSize = PageSizeBytes(v.pageSizeIndex);
    // Refreshes the cache, so RestorePageSize returns the new size without a restart.
    SetRestorePageSize(result.restorePageSize);

    const QString backupFolder = v.backupFolder.trimmed();
    // The folder is made before its name is stored, so a failure leaves the old setting in place.
    // A blank name makes no folder but is still stored, which clears the setting.
    if (!backupFolder.isEmpty())
        makeFolder(backupFolder);
    put(QStringLiteral("Backup Folder"), withTrailingSeparator(backupFolder), S);

    const QString dataFolder = v.dataFolder.trimmed();
    // Unlike the backup folder, a blank data folder leaves the stored one unchanged.
    if (!dataFolder.isEmpty()) {
        makeFolder(dataFolder);
        result.dataFolder = withTrailingSeparator(dataFolder);
        put(QStringLiteral("Data Folder"), result.dataFolder, S);
    }

    // The account name and password are not part of the values being saved, so they are read from
    // where they are stored. A missing password counts as an empty one.
    if (v.gmail) {
        const QString user = machine(QStringLiteral("SMTP User ID"), QString(), S).toString();
        const QString password = settings::SecretStore::read(SmtpPasswordSecret).value_or(QString());
        if (user.isEmpty() || password.isEmpty())
            throw EPYCException(QStringLiteral("You must select the Authentication button below and enter your GMail "
                                               "account username and password"));
    }
    result.accepted = true;
    return result;
}

ConnectionKind SystemConnectionTest(const QString &host)
{
    // The ftp scheme makes the system answer with the proxy it would use for FTP, which can differ
    // from its web proxy. Only the first proxy in the answer is tried.
    QNetworkProxyQuery query(QUrl(QStringLiteral("ftp://") + host));
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(query);
    const bool viaProxy = !proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy;
    QTcpSocket socket;
    // The socket must connect directly, even to the proxy itself; otherwise a proxy set for the
    // application could hide what is being tested.
    socket.setProxy(QNetworkProxy::NoProxy);
    if (viaProxy) {
        socket.connectToHost(proxies.first().hostName(), proxies.first().port());
    } else {
        socket.connectToHost(host, 21);
    }
    // Blocks the calling thread for up to five seconds. In the proxy case, success shows that the
    // proxy answered, not that the host can be reached through it.
    const bool reached = socket.waitForConnected(5000);
    socket.abort();
    if (!reached)
        return ConnectionKind::None;
    return viaProxy ? ConnectionKind::Proxy : ConnectionKind::Direct;
}

void DetectProxyServer(const QString &host, const ConnectionTest &test)
{
    // An empty test function is treated as no connection. Passing the test in lets a caller
    // replace the real network probe.
    switch (test ? test(host) : ConnectionKind::None) {
    case ConnectionKind::None:
        ui::dialogs().message(QStringLiteral("You do not appear to have a connection. Please connect and try again."),
                              ui::Icon::Warning);
        break;
    case ConnectionKind::Proxy:
        ui::dialogs().message(QStringLiteral("You appear to have a proxy server."), ui::Icon::None);
        break;
    case ConnectionKind::Direct:
        ui::dialogs().message(QStringLiteral("No proxy server has been detected."));
        break;
    }
}

} // namespace pennant::maintenance
