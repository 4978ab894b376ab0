/*
 * Gathers facts about the program, one data location and the computer, and turns them into a plain
 * text report to show or save. GatherSystemInfo fills a SystemInfoValues from settings, the
 * location's database, /proc and Qt; BuildSystemInfoReport only formats that struct, so it needs
 * no database or machine access. VersionCheck runs the two in turn and shows the result, but
 * refuses when the database reported an error. WriteSystemInfoFile takes finished report text and
 * evens out its line ends. Most facts that can't be found become an empty string, a zero or a word
 * such as "Unknown" instead of stopping the report.
 */
#include "maintenance/BackupSystemInfo.h"

#include "core/EPYCException.h"

#include "maintenance/SchemaMaintenance.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Statements.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkInterface>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTimeZone>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace pennant::maintenance {

namespace {

// An invalid date and 1 January 2002 both count as no date and give "Unknown". 5 March 2024 gives
// "05/03/2024", whatever the system's locale.
QString dateText(const QDateTime &when)
{
    const QDate d = when.date();
    if (!d.isValid() || d == QDate(2002, 1, 1))
        return QStringLiteral("Unknown");
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Counts in units of 2^30 bytes, so 1610612736 bytes gives "1.50 GB".
QString gigabytes(qint64 bytes)
{
    return QString::asprintf("%.2f GB", double(bytes) / double(1LL << 30));
}

// The value of the first line "<key> : <value>" of a /proc file.
QString procValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Files under /proc report a size of 0, so the text is read in one go instead of looping until
    // the end of file. The first match wins: on a machine with several processors the value is
    // that of the first one listed.
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int colon = int(line.indexOf(QLatin1Char(':')));
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Asks the desktop's xdg-mime tool which program handles mailto links. The caller is blocked
// meanwhile, for about two and a half seconds at worst.
QString defaultMailClient()
{
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                          QStringLiteral("x-scheme-handler/mailto")});
    // This is also false when the tool could not be started, so a system without it gives an empty
    // name. After a timeout the process is killed and given a moment to end before p is destroyed.
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(500);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The account of the effective user id comes first, since environment variables can be unset or
// changed; they serve where there is no passwd entry, and on Windows, where that lookup isn't
// compiled.
QString currentUserName()
{
#ifndef _WIN32
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    for (const char *name : {"USER", "LOGNAME", "USERNAME"})
        if (const QString v = qEnvironmentVariable(name); !v.isEmpty())
            return v;
    return QString();
}

QString localIPAddress()
{
    QString last;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    // There is no early exit, so with several network interfaces the last IPv4 address listed is
    // the one reported; with none but loopback the result is empty.
    for (const QHostAddress &a : all)
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            last = a.toString();
    return last;
}

} // namespace

QString SetupKindText(int serverSetup)
{
    switch (serverSetup) {
    case 1: return QStringLiteral("Single computer Setup");
    case 2: return QStringLiteral("Network Server Setup");
    case 3: return QStringLiteral("Network Client Setup");
    case 4: return QStringLiteral("Embedded Firebird Setup");
    default: return QStringLiteral("Custom or Unknown Setup");
    }
}

// The first three lines end in a bare line feed, the later ones in CR LF, and the last has no line
// end; WriteSystemInfoFile relies on none of this and makes them alike.
QString BuildSystemInfoReport(const SystemInfoValues &v)
{
    const QString lf = QStringLiteral("\n");
    const QString crlf = QStringLiteral("\r\n");
    QString t;
    t += v.applicationTitle + QLatin1Char(' ') + QStringLiteral("Version") + QStringLiteral(" :") + v.programVersion + lf;
    t += QStringLiteral("Last Setup Type") + QStringLiteral(":") + SetupKindText(v.serverSetup) + lf;
    t += QStringLiteral("Firebird Database Version") + QStringLiteral(" :") + v.serverVersion + lf;
    t += QStringLiteral("Build Number") + QStringLiteral(" :") + v.buildText + crlf;
    t += QStringLiteral("Data Location") + QStringLiteral(" :") + v.location + crlf;
    // A location that isn't on a server gets neither of these two lines, so the report's line
    // count varies.
    if (v.serverLocation) {
        t += QStringLiteral("Server") + QStringLiteral(" :") + v.server + crlf;
        t += QStringLiteral("Workstation Path :") + v.workStationPath + crlf;
    }
    t += QStringLiteral("Last Backup Date") + QStringLiteral(" :") + dateText(v.lastBackupDate) + crlf;
    t += QStringLiteral("Last Verify Date") + QStringLiteral(" :") + dateText(v.lastVerifyDate) + crlf;
    t += QStringLiteral("SMTP Server") + QStringLiteral(" :") + v.smtpServer + crlf;
    t += QStringLiteral("Operating System") + QStringLiteral(" :") + v.osName + QLatin1Char(' ') + v.osVersion
         + QStringLiteral(" (") + v.osBuild + QStringLiteral(")") + crlf;
    t += QStringLiteral("Processor") + QStringLiteral(" :") + v.processorName + crlf;
    t += QStringLiteral("Processor Speed") + QStringLiteral(" :") + QString::number(v.processorMHz) + crlf;
    // Whole-number division drops the remainder: 16384000 KB is shown as 16000MB.
    t += QStringLiteral("RAM") + QStringLiteral(" :") + QString::number(v.memoryKB / 1024) + QStringLiteral("MB") + crlf;
    t += QStringLiteral("Disk Drive Capacity") + QStringLiteral(" (") + v.drive + QStringLiteral("): ")
         + gigabytes(v.diskSizeBytes) + crlf;
    t += QStringLiteral("Disk Drive Free") + QStringLiteral(" (") + v.drive + QStringLiteral("): ")
         + gigabytes(v.diskFreeBytes) + crlf;
    t += QStringLiteral("Local IP address") + QStringLiteral(" :") + v.localIPAddress + crlf;
    t += QStringLiteral("Default Mail Client") + QStringLiteral(" :") + v.defaultMailClient + crlf;
    t += QStringLiteral("Computer Name") + QStringLiteral(" :") + v.computerName + crlf;
    t += QStringLiteral("Current User") + QStringLiteral(" :") + v.currentUser + crlf;
    t += QStringLiteral("Screen Resolution") + QStringLiteral(" :") + QString::number(v.screenWidth)
         + QStringLiteral(" x ") + QString::number(v.screenHeight) + crlf;
    t += QStringLiteral("Time Zone") + QStringLiteral(" :") + v.timeZone + crlf;
    t += QStringLiteral("Short Date Format") + QStringLiteral(" :") + v.shortDateFormat + crlf;
    t += QStringLiteral("Short Time Format") + QStringLiteral(" :") + v.shortTimeFormat;
    return t;
}

// The level is the first comma-separated field of the last line that isn't blank. A last line
// "120,abc" gives 120. If that field is no number the result is 0, without trying earlier lines;
// an unreadable or empty file gives 0 too.
int ScriptListLevel(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->trimmed().isEmpty())
            continue;
        bool ok = false;
        const int level = it->section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
        return ok ? level : 0;
    }
    return 0;
}

// Only the running program's version can be told, from the application object. Canonical paths are
// compared so that a symbolic link to the program still matches; any other file gives "Unknown", a
// word GatherSystemInfo tests for.
QString GetFileVersion(const QString &fileName)
{
    const QString own = QCoreApplication::applicationFilePath();
    if (fileName.isEmpty() || QFileInfo(fileName).canonicalFilePath() == QFileInfo(own).canonicalFilePath()) {
        const QString v = QCoreApplication::applicationVersion();
        if (!v.isEmpty())
            return v;
    }
    return QStringLiteral("Unknown");
}

// A database failure doesn't end the gathering: its message goes to databaseError, if given, and
// the rest is still filled in. On success databaseError isn't touched, so the caller must pass in
// an empty string to tell the two apart.
SystemInfoValues GatherSystemInfo(const BackupLocation &location, const BackupEnvironment &environment,
                                  QString *databaseError)
{
    SystemInfoValues v;
    v.applicationTitle = environment.applicationTitle;
    v.programVersion = GetFileVersion(environment.programPath);
    if (v.programVersion == QLatin1String("Unknown"))
        v.programVersion = QStringLiteral("Undetermined");
    v.serverSetup = ReadSetting(QStringLiteral("Server_Setup"), 0, QStringLiteral("I"), true, ProductKey).toInt();

    BackupRestoreIB work(location, environment);
    QString builtTo;
    try {
        db::Connection conn;
        conn.open(maintenance::BeforeTidyConnectionParams({work.connectString(location.Location), environment.adminUser,
                                                           environment.adminPassword, {},
                                                           environment.connectTimeoutSeconds}));
        // Stored before the query runs, so the server version is kept even if reading VersionIB
        // then fails.
        v.serverVersion = conn.serverVersion();
        builtTo = db::scalar(conn, QStringLiteral("Select Built_To from VersionIB")).toString();
    } catch (const db::DbError &e) {
        if (databaseError)
            *databaseError = e.message();
    }
    const QString folder = environment.programFolder.isEmpty() ? settings::programFolder() : environment.programFolder;
    const int latest = ScriptListLevel(JoinPath(folder, QStringLiteral("primerlistIB.cfg")));
    // With Built_To at 118 and a last script level of 120 this reads "118 of 120". A level of 0
    // means the list gave none, and only the database's own number is shown.
    v.buildText = latest != 0 ? builtTo + QStringLiteral(" of ") + QString::number(latest) : builtTo;

    v.location = location.Location;
    v.serverLocation = location.isServer();
    v.server = location.Server;
    v.workStationPath = location.WorkStationPath;
    v.lastBackupDate = location.LastBackupDate;
    v.lastVerifyDate = location.LastVerifyDate;
    v.smtpServer = ReadSetting(QStringLiteral("SMTP Server"), QString(), QStringLiteral("S"), true, ProductKey).toString();

    v.osName = QSysInfo::productType();
    v.osVersion = QSysInfo::productVersion();
    v.osBuild = QSysInfo::kernelVersion();
    v.processorName = procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    if (v.processorName.isEmpty())
        v.processorName = QSysInfo::currentCpuArchitecture();
    // A missing or non-numeric entry converts to 0, so the speed is then reported as 0.
    v.processorMHz = qRound(procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("cpu MHz")).toDouble());
    // The entry has the form "16384000 kB"; the part before the space is the number.
    v.memoryKB = procValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"))
                     .section(QLatin1Char(' '), 0, 0)
                     .toLongLong();
    // The disk reported is the one holding the program folder, which need not be the one holding
    // the data.
    const QStorageInfo storage(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
    v.drive = storage.rootPath();
    v.diskSizeBytes = storage.isValid() ? storage.bytesTotal() : -1;
    v.diskFreeBytes = storage.isValid() ? storage.bytesFree() : -1;
    v.localIPAddress = localIPAddress();
    v.defaultMailClient = defaultMailClient();
    v.computerName = QSysInfo::machineHostName();
    v.currentUser = currentUserName();
    // Screens exist only under a GUI application; with a plain QCoreApplication the size keeps the
    // struct's initial values.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            v.screenWidth = screen->size().width();
            v.screenHeight = screen->size().height();
        }
    v.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    v.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    v.shortTimeFormat = QLocale::system().timeFormat(QLocale::ShortFormat);
    return v;
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failure leaves
// an existing file as it was. The result of write isn't checked here because commit returns false
// after a failed write.
bool WriteSystemInfoFile(const QString &fileName, const QString &report)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = report;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    f.write(text.toUtf8());
    return f.commit();
}

// Throws EPYCException with the same general text whether launching is disabled or the database
// failed; the database's own message isn't passed on. With launching disabled nothing is gathered
// at all.
void VersionCheck(const BackupLocation &location, const BackupEnvironment &environment, bool launchEnabled)
{
    const QString unavailable = QStringLiteral("Unable to get version information on the current location, please "
                                               "check that the location is available.");
    if (!launchEnabled)
        throw EPYCException(unavailable);
    QString error;
    const SystemInfoValues values = GatherSystemInfo(location, environment, &error);
    if (!error.isEmpty())
        throw EPYCException(unavailable);
    ui::dialogs().message(BuildSystemInfoReport(values));
}

} // namespace pennant::maintenance
