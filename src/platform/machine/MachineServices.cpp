#include "platform/machine/MachineServices.h"

#include "platform/settings/IniFile.h"
#include "platform/sys/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

namespace pennant::sys {

MachineActionResult MachineActionResult::success(const QString &message)
{
    return {true, message};
}

MachineActionResult MachineActionResult::failure(const QString &message)
{
    return {false, message};
}

MachineActionResult MachineActionResult::notAvailable(const QString &action)
{
    return {false, action + QStringLiteral(": not available on this system")};
}

namespace {

MachineServices *&installed()
{
    static MachineServices *s = nullptr;
    return s;
}

const QStringList NetworkFileSystems = {
    QStringLiteral("nfs"),       QStringLiteral("nfs4"),           QStringLiteral("cifs"),
    QStringLiteral("smb3"),      QStringLiteral("smbfs"),          QStringLiteral("ncpfs"),
    QStringLiteral("afs"),       QStringLiteral("ceph"),           QStringLiteral("glusterfs"),
    QStringLiteral("davfs"),     QStringLiteral("fuse.sshfs"),     QStringLiteral("sshfs"),
    QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.rclone"),
};

// Mount points in mountinfo escape blanks, tabs, line breaks and backslashes
// as three octal digits.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

struct Mount {
    QString mountPoint;
    QString fileSystem;
    QString source;
};

QList<Mount> parseMounts(const QByteArray &text)
{
    QList<Mount> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const int dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
            continue;
        mounts.append({unescapeMountField(fields[4]), QString::fromUtf8(fields[dash + 1]),
                       unescapeMountField(fields[dash + 2])});
    }
    return mounts;
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The mount that holds Path: the one with the longest mount point that is a
// prefix of it (the last one mounted wins between equal mount points).
std::optional<Mount> mountOf(const QList<Mount> &mounts, const QString &path)
{
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo fi(p);
    if (fi.exists())
        p = fi.canonicalFilePath();
    std::optional<Mount> best;
    for (const Mount &m : mounts) {
        const QString mp = m.mountPoint;
        const bool inside = p == mp || mp == QLatin1String("/") ||
                            p.startsWith(mp.endsWith(QLatin1Char('/')) ? mp : mp + QLatin1Char('/'));
        if (inside && (!best || mp.size() >= best->mountPoint.size()))
            best = m;
    }
    return best;
}

bool isNetworkFileSystem(const QString &type)
{
    return NetworkFileSystems.contains(type.toLower());
}

} // namespace

bool isUncPath(const QString &path)
{
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

QString firstPathSegment(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    for (const QString &part : path.split(separators))
        if (!part.isEmpty())
            return part;
    return {};
}

QString serverOfMountSource(const QString &source)
{
    QString s = source.trimmed();
    if (s.contains(QLatin1String("://"))) {
        const QUrl url(s);
        return url.host();
    }
    if (isUncPath(s))
        return firstPathSegment(s);
    const int colon = s.startsWith(QLatin1Char('[')) ? s.indexOf(QLatin1String("]:")) + 1 : s.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    QString host = s.left(colon);
    const int at = host.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        host = host.mid(at + 1);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return host;
}

QList<NetworkMount> parseNetworkMounts(const QByteArray &mountInfo)
{
    QList<NetworkMount> result;
    for (const Mount &m : parseMounts(mountInfo))
        if (isNetworkFileSystem(m.fileSystem))
            result.append({m.mountPoint, m.source, m.fileSystem, serverOfMountSource(m.source)});
    return result;
}

// Database engine ---------------------------------------------------------------

QString SystemMachineServices::serverProgram() const
{
    QStringList candidates = files_.serverPrograms;
    if (candidates.isEmpty()) {
        candidates << QStringLiteral("/usr/sbin/firebird") << QStringLiteral("/opt/firebird/bin/firebird");
        const QString onPath = FindOnSearchPath(QStringLiteral("firebird"));
        if (QFileInfo(onPath).isAbsolute())
            candidates << onPath;
    }
    for (const QString &c : candidates) {
        const QFileInfo fi(c);
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return {};
}

// The embedded engine's plugin, as the Firebird packages install it; the
// version is the folder it is installed under ("3.0").
QString SystemMachineServices::embeddedEngine() const
{
    if (!files_.serverPrograms.isEmpty())
        return {}; // tests name their programs
    QStringList roots;
    const QString env = qEnvironmentVariable("FIREBIRD");
    if (!env.isEmpty())
        roots << env + QStringLiteral("/plugins");
    roots << QStringLiteral("/opt/firebird/plugins");
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &arch : lib.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs))
        for (const QString &v : QDir(lib.filePath(arch + QStringLiteral("/firebird"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            roots << lib.filePath(arch + QStringLiteral("/firebird/") + v + QStringLiteral("/plugins"));
    for (const QString &r : roots)
        for (const QString &f : QDir(r).entryList({QStringLiteral("libEngine*.so")}, QDir::Files))
            return QDir(r).filePath(f);
    return {};
}

bool SystemMachineServices::isFirebirdInstalled()
{
    return !serverProgram().isEmpty() || !embeddedEngine().isEmpty();
}

QString SystemMachineServices::firebirdBinDir()
{
    const QString program = serverProgram();
    if (program.isEmpty())
        return QStringLiteral("None");
    return QFileInfo(program).absolutePath() + QLatin1Char('/');
}

QString SystemMachineServices::firebirdServerVersion()
{
    if (versionRead_)
        return cachedVersion_;
    versionRead_ = true;
    const QString program = serverProgram();
    if (program.isEmpty()) {
        // Only the embedded engine: its version is the folder above "plugins".
        const QString engine = embeddedEngine();
        static const QRegularExpression folderVersion(QStringLiteral("/(\\d+\\.\\d+)/plugins/"));
        const auto m = folderVersion.match(engine);
        cachedVersion_ = m.hasMatch() ? QStringLiteral("Firebird %1 embedded engine").arg(m.captured(1)) : QString();
        return cachedVersion_;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QStringLiteral("-z")});
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    // "Firebird TCP/IP server version LI-V3.0.11.33637 Firebird 3.0"
    static const QRegularExpression re(QStringLiteral("([A-Z]{2}-[A-Z]\\d+\\.\\d+\\.\\S*.*)$"));
    const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    const auto m = re.match(out.section(QLatin1Char('\n'), 0, 0));
    cachedVersion_ = m.hasMatch() ? m.captured(1).trimmed() : QString();
    return cachedVersion_;
}

MachineActionResult SystemMachineServices::startDatabaseService()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(files_.databasePort));
    if (socket.waitForConnected(1000)) {
        socket.abort();
        return MachineActionResult::success(QStringLiteral("The database service is running"));
    }
    return MachineActionResult::notAvailable(QStringLiteral("Starting the database service"));
}

MachineActionResult SystemMachineServices::stopDatabaseServices()
{
    return MachineActionResult::notAvailable(QStringLiteral("Stopping the database services"));
}

MachineActionResult SystemMachineServices::addFirewallRule(const QString &name, int port)
{
    return MachineActionResult::notAvailable(
        QStringLiteral("Adding the firewall rule \"%1\" for port %2").arg(name).arg(port));
}

MachineActionResult SystemMachineServices::runInstaller(const QString &installer, const QStringList &arguments)
{
    return MachineActionResult::notAvailable(
        QStringLiteral("Running the database engine installer %1").arg(QFileInfo(installer).fileName()));
}

// ODBC ------------------------------------------------------------------------------

QString SystemMachineServices::odbcDriversFile() const
{
    if (!files_.odbcDrivers.isEmpty())
        return files_.odbcDrivers;
    const QString dir = qEnvironmentVariable("ODBCSYSINI");
    return (dir.isEmpty() ? QStringLiteral("/etc") : dir) + QStringLiteral("/odbcinst.ini");
}

QString SystemMachineServices::odbcDataSourcesFile() const
{
    if (!files_.odbcDataSources.isEmpty())
        return files_.odbcDataSources;
    const QString env = qEnvironmentVariable("ODBCINI");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.odbc.ini") : env;
}

bool SystemMachineServices::isOdbcDriverInstalled(const QString &driver)
{
    const settings::IniLoadResult ini = settings::loadIniFile(odbcDriversFile());
    return ini.exists && ini.document.hasSection(driver);
}

namespace {
const QString DataSourcesSection = QStringLiteral("ODBC Data Sources");
const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

MachineActionResult SystemMachineServices::writeOdbcDataSource(const OdbcDataSource &source)
{
    const QString file = odbcDataSourcesFile();
    settings::IniLoadResult ini = settings::loadIniFile(file);
    if (!ini.error.isEmpty())
        return MachineActionResult::failure(ini.error);
    ini.document.setValue(DataSourcesSection, source.name, source.driver);
    ini.document.setValue(source.name, QStringLiteral("Driver"), source.driver);
    for (const auto &[name, value] : source.values) {
        // The data-source file is plain text; a password is never written
        // into it (the program passes the password when it connects).
        if (name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            continue;
        ini.document.setValue(source.name, name, value);
    }
    const QString error = settings::saveIniFile(file, ini.document, OwnerOnly);
    if (!error.isEmpty())
        return MachineActionResult::failure(error);
    return MachineActionResult::success(QStringLiteral("The data source %1 was written to %2").arg(source.name, file));
}

MachineActionResult SystemMachineServices::removeOdbcDataSource(const QString &name)
{
    const QString file = odbcDataSourcesFile();
    settings::IniLoadResult ini = settings::loadIniFile(file);
    if (!ini.exists)
        return MachineActionResult::success();
    if (!ini.error.isEmpty())
        return MachineActionResult::failure(ini.error);
    bool changed = ini.document.removeValue(DataSourcesSection, name);
    changed = ini.document.removeKeyTree(name) > 0 || changed;
    if (!changed)
        return MachineActionResult::success();
    const QString error = settings::saveIniFile(file, ini.document, OwnerOnly);
    return error.isEmpty() ? MachineActionResult::success() : MachineActionResult::failure(error);
}

// Network drives --------------------------------------------------------------------

namespace {
QList<Mount> systemMounts(const QString &file)
{
    return parseMounts(readAll(file.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : file));
}
} // namespace

bool SystemMachineServices::isMappedNetworkDrive(const QString &path)
{
    if (path.isEmpty() || isUncPath(path))
        return false;
    const auto m = mountOf(systemMounts(files_.mountInfo), path);
    return m && isNetworkFileSystem(m->fileSystem);
}

QList<NetworkMount> SystemMachineServices::networkDrives()
{
    return parseNetworkMounts(readAll(files_.mountInfo.isEmpty() ? QStringLiteral("/proc/self/mountinfo")
                                                                 : files_.mountInfo));
}

QString SystemMachineServices::serverOfPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    if (isUncPath(path))
        return firstPathSegment(path);
    const auto m = mountOf(systemMounts(files_.mountInfo), path);
    if (!m || !isNetworkFileSystem(m->fileSystem))
        return {};
    return serverOfMountSource(m->source);
}

MachineServices &machineServices()
{
    static SystemMachineServices system;
    return installed() ? *installed() : system;
}

MachineServices *setMachineServices(MachineServices *services)
{
    MachineServices *previous = installed();
    installed() = services;
    return previous;
}

} // namespace pennant::sys
