/*
 * Finds the Firebird server or its embedded engine, starts the database service, opens the
 * firewall for a port, edits ODBC data sources and tells which paths lie on network mounts.
 * Callers reach the service object through machineServices(), which returns the installed object
 * if there is one and the system's own otherwise. Commands that need the administrator go through
 * runAsAdministrator, which finds the program in the system folders, adds pkexec where needed and
 * turns the exit code into a result. Questions about drives read the mount table afresh, parse it
 * into Mount records and pick the mount that holds the path. The Firebird version is kept after
 * the first request, and an added ufw rule is remembered in the machine settings.
 */
#include "platform/machine/MachineServices.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

#include <unistd.h>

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

// Returns a reference to the one static pointer, so that machineServices() can read it and
// setMachineServices() can assign through it. It starts as null, which stands for the system's own
// service.
MachineServices *&installed()
{
    static MachineServices *s = nullptr;
    return s;
}

// Types are compared as whole words, so "nfs4" needs an entry beside "nfs". Mounts made through
// FUSE appear as "fuse." and a subtype, hence the separate "fuse.sshfs" beside "sshfs". Entries
// must be lower case, because isNetworkFileSystem lowers the type before it looks here.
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
        // Needs three more characters after the backslash: in "\040" (four characters) i is 0 and
        // 3 < 4 holds. A backslash with fewer behind it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            // Read in base 8: "040" gives 32, a blank, so "/mnt/my\040disk" becomes "/mnt/my
            // disk". If the three characters are not an octal number, the backslash is copied and
            // the scan goes on with the next character.
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoded only after all escapes are replaced, because a UTF-8 character may be spread over
    // several bytes.
    return QString::fromUtf8(out);
}

// The three fields of a mountinfo line used here. The mount point and the source are already
// unescaped.
struct Mount {
    QString mountPoint;
    QString fileSystem;
    QString source;
};

// Takes mountinfo lines such as "36 35 0:40 / /mnt/data rw shared:1 - nfs4 srv:/export rw". Field
// 4 is the mount point; after the lone "-" come the type and the source. The number of optional
// fields before the dash varies, so the dash has to be searched for and the later fields counted
// from it.
QList<Mount> parseMounts(const QByteArray &text)
{
    QList<Mount> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const int dash = fields.indexOf("-");
        // The dash comes after six fixed fields at the earliest, and two fields must follow it.
        // Empty and incomplete lines, such as the one after the last line break, are skipped here,
        // so the indexes below stay in range.
        if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
            continue;
        mounts.append({unescapeMountField(fields[4]), QString::fromUtf8(fields[dash + 1]),
                       unescapeMountField(fields[dash + 2])});
    }
    return mounts;
}

// A file that cannot be opened gives empty bytes, like an empty file. For a mount table this means
// no mounts, so a path is then reported as local.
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
    // A relative path is taken from the working directory. An existing path is also resolved
    // through its symbolic links, so a link in the home folder to a network share is judged by the
    // share. A path that does not exist is judged by its cleaned text alone.
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo fi(p);
    if (fi.exists())
        p = fi.canonicalFilePath();
    std::optional<Mount> best;
    for (const Mount &m : mounts) {
        const QString mp = m.mountPoint;
        // The slash added to the mount point keeps "/mnt/ab/x" from counting as inside "/mnt/a".
        // The root "/" holds every absolute path and so is the fallback.
        const bool inside = p == mp || mp == QLatin1String("/") ||
                            p.startsWith(mp.endsWith(QLatin1Char('/')) ? mp : mp + QLatin1Char('/'));
        // With ">=" a later mount on the same mount point replaces the earlier one it covers. For
        // "/mnt/a/x" the root (length 1) is taken first and then gives way to "/mnt/a" (length 6).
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

// A UNC path begins with two separators, so its first parts are empty and must be passed over:
// "\\srv\share" splits into "", "", "srv" and "share", which gives "srv". A path of separators
// alone gives an empty text.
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
    // An IPv6 address has colons of its own, so for a source starting with "[" the end is sought
    // at "]:". In "[::1]:/x" that is found at 4, and adding 1 makes left(5) take "[::1]". When it
    // is not found, -1 + 1 gives 0, which the next check turns into no server.
    const int colon = s.startsWith(QLatin1Char('[')) ? s.indexOf(QLatin1String("]:")) + 1 : s.indexOf(QLatin1Char(':'));
    // Also covers sources without a colon, such as "/dev/sda1", and those that start with one.
    if (colon <= 0)
        return {};
    QString host = s.left(colon);
    const int at = host.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        host = host.mid(at + 1);
    // The brackets belong to the notation, not to the address: "[::1]" becomes "::1".
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return host;
}

// A mount whose server cannot be told from its source is still listed, with an empty server.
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
    // Programs named in files_ replace the usual places altogether. Otherwise the fixed folders
    // come before the search path, and the first executable file wins.
    QStringList candidates = files_.serverPrograms;
    if (candidates.isEmpty()) {
        candidates << QStringLiteral("/usr/sbin/firebird") << QStringLiteral("/opt/firebird/bin/firebird");
        const QString onPath = FindOnSearchPath(QStringLiteral("firebird"));
        // Only an absolute result is taken; a bare name would be looked up in the working
        // directory below.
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
    // Folders are searched in this order and the first engine found is used: $FIREBIRD,
    // /opt/firebird, then the packages' folders such as
    // /usr/lib/x86_64-linux-gnu/firebird/3.0/plugins. Folders that do not exist simply list
    // nothing.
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

// Either one is enough, so this can be true while firebirdBinDir() still answers "None", namely
// when only the embedded engine is there.
bool SystemMachineServices::isFirebirdInstalled()
{
    return !serverProgram().isEmpty() || !embeddedEngine().isEmpty();
}

// The path ends in a slash, so callers can append a program's name directly. The text "None" is
// the agreed answer for no server program, so test for it before building a path.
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
    // Set before the program is run, so that a failed or timed-out attempt counts too: later calls
    // return the empty text at once instead of waiting up to five seconds again.
    versionRead_ = true;
    const QString program = serverProgram();
    if (program.isEmpty()) {
        // Only the embedded engine: its version is the folder above "plugins".
        const QString engine = embeddedEngine();
        static const QRegularExpression folderVersion(QStringLiteral("/(\\d+\\.\\d+)/plugins/"));
        const auto m = folderVersion.match(engine);
        // For ".../firebird/3.0/plugins/libEngine12.so" this gives "Firebird 3.0 embedded engine".
        // An engine under /opt/firebird/plugins has no version folder above it, and with no engine
        // the path is empty; both give an empty text.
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
    // Only the first line is matched, since the program may print more. The text is kept from the
    // two-letter platform code on, here "LI-V3.0.11.33637 Firebird 3.0".
    const auto m = re.match(out.section(QLatin1Char('\n'), 0, 0));
    cachedVersion_ = m.hasMatch() ? m.captured(1).trimmed() : QString();
    return cachedVersion_;
}

namespace {

// The administrator's commands wait for the desktop's password prompt; a
// person is given this long to answer it.
constexpr int AdministratorCommandMs = 180000;

} // namespace

QString ShellCommandLine(const QStringList &command)
{
    // Inside single quotes the shell takes every character as it is, except
    // the single quote itself, which ends the quoted text: it is written as
    // '\'' (end the quote, an escaped quote, open the quote again).
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+-]+$"));
    QStringList shown;
    for (const QString &part : command) {
        // An empty part does not match the pattern and is written as '', so it remains an argument
        // of its own. "Bob's PC" becomes 'Bob'\''s PC'.
        if (plain.match(part).hasMatch())
            shown << part;
        else
            shown << QLatin1Char('\'') + QString(part).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                         QLatin1Char('\'');
    }
    return shown.join(QLatin1Char(' '));
}

// A value set in administration_ decides even when it is false; the effective user is asked only
// when none is set.
bool SystemMachineServices::runsAsAdministrator() const
{
    return administration_.administrator ? *administration_.administrator : ::geteuid() == 0;
}

QString SystemMachineServices::systemProgram(const QString &name) const
{
    // Only the system's own folders, never the search path: a program found
    // there would run as the administrator.
    const QStringList folders = administration_.systemFolders.isEmpty()
                                    ? QStringList{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                  QStringLiteral("/sbin"), QStringLiteral("/bin")}
                                    : administration_.systemFolders;
    // The order of the folders matters: the first one with an executable file of that name wins.
    for (const QString &folder : folders) {
        const QFileInfo fi(QDir(folder).filePath(name));
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return {};
}

// Command must hold at least the program's name, without a folder. The call blocks until the
// command ends or the time runs out, password prompt included. Messages show the command as given,
// while the process is started with the full path found by systemProgram.
MachineActionResult SystemMachineServices::runAsAdministrator(const QString &action, const QStringList &command)
{
    const QString program = systemProgram(command.first());
    if (program.isEmpty())
        return MachineActionResult::failure(QStringLiteral("%1: \"%2\" was not found").arg(action, command.first()));
    QStringList argv = QStringList{program} + command.mid(1);
    if (!runsAsAdministrator()) {
        // The desktop's own prompt asks for the administrator's password;
        // without a desktop session (or the prompt) the user is told the command.
        const QString prompt = systemProgram(QStringLiteral("pkexec"));
        const bool desktop = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        if (prompt.isEmpty() || !desktop)
            return MachineActionResult::failure(
                QStringLiteral("%1 needs the system's administrator: run \"sudo %2\"").arg(action, ShellCommandLine(command)));
        // The command then reads, for example, "/usr/bin/pkexec /usr/sbin/ufw allow 3050/tcp". The
        // first element differs from program only in this case, which is how the exit codes of
        // pkexec are told apart further down.
        argv.prepend(prompt);
    }
    QProcess p;
    // Error output is read together with normal output, so the failure message at the end can
    // quote the first line of either.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A command that tries to read an answer gets end of file instead of waiting for input nobody
    // can give.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(argv.first(), argv.mid(1));
    if (!p.waitForStarted(5000))
        return MachineActionResult::failure(QStringLiteral("%1: \"%2\" could not be started").arg(action, argv.first()));
    if (!p.waitForFinished(AdministratorCommandMs)) {
        p.kill();
        p.waitForFinished(1000);
        return MachineActionResult::failure(QStringLiteral("%1: \"%2\" did not finish").arg(action, ShellCommandLine(command)));
    }
    const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
    // The exit code means something only after a normal exit, so a crashed command is not taken
    // for a success.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return MachineActionResult::success(QStringLiteral("%1: done (%2)").arg(action, ShellCommandLine(command)));
    // pkexec: 126 when the prompt was dismissed or refused, 127 when nobody could be asked.
    if (argv.first() != program && (p.exitCode() == 126 || p.exitCode() == 127))
        return MachineActionResult::failure(
            QStringLiteral("%1: the administrator's permission was not given; run \"sudo %2\"").arg(action, ShellCommandLine(command)));
    return MachineActionResult::failure(QStringLiteral("%1: \"%2\" failed%3")
                                            .arg(action, ShellCommandLine(command),
                                                 output.isEmpty() ? QString()
                                                                  : QStringLiteral(": ") + output.section(QLatin1Char('\n'), 0, 0)));
}

// Takes the first fitting line of the list. The exit code of systemctl is not looked at: when no
// unit is listed, no line fits and the result is empty.
QString SystemMachineServices::databaseServiceUnit() const
{
    const QString systemctl = systemProgram(QStringLiteral("systemctl"));
    if (systemctl.isEmpty())
        return {};
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(systemctl, {QStringLiteral("list-unit-files"), QStringLiteral("--type=service"), QStringLiteral("--no-legend"),
                        QStringLiteral("--no-pager"), QStringLiteral("firebird*")});
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    // "firebird3.0.service enabled enabled": the server's unit, not a template ("@").
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The columns are padded with blanks; simplified() reduces them to single ones, so the
        // first section is the unit's name.
        const QString unit = line.simplified().section(QLatin1Char(' '), 0, 0);
        if (unit.startsWith(QStringLiteral("firebird")) && unit.endsWith(QStringLiteral(".service")) &&
            !unit.contains(QLatin1Char('@')))
            return unit;
    }
    return {};
}

// Tries the port first, so that a running server needs neither systemctl nor a password. When the
// unit has to be started, success means that systemctl reported none of its errors; the port is
// not tried again.
MachineActionResult SystemMachineServices::startDatabaseService()
{
    const QString action = QStringLiteral("Starting the database service");
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(files_.databasePort));
    // Waits at most one second. The connection serves only as the test and is dropped at once.
    if (socket.waitForConnected(1000)) {
        socket.abort();
        return MachineActionResult::success(QStringLiteral("The database service is running"));
    }
    if (systemProgram(QStringLiteral("systemctl")).isEmpty())
        return MachineActionResult::failure(
            action + QStringLiteral(": this system has no service manager (systemctl); start the Firebird server as its "
                                    "administrator"));
    const QString unit = databaseServiceUnit();
    if (unit.isEmpty())
        return MachineActionResult::failure(
            action + QStringLiteral(": no Firebird service is installed (Debian: the package firebird3.0-server)"));
    return runAsAdministrator(action, {QStringLiteral("systemctl"), QStringLiteral("start"), unit});
}

MachineActionResult SystemMachineServices::stopDatabaseServices()
{
    return MachineActionResult::notAvailable(QStringLiteral("Stopping the database services"));
}

// Uses ufw when it is installed and looks for firewalld only when it is not. Where the rule is
// already known to be there, or ufw is off, the result is a success whose message says why nothing
// was run.
MachineActionResult SystemMachineServices::addFirewallRule(const QString &name, int port)
{
    const QString action = QStringLiteral("Adding the firewall rule \"%1\" for port %2").arg(name).arg(port);
    const QString tcp = QStringLiteral("%1/tcp").arg(port);
    // As the rule is asked for at every start, a firewall that is off or
    // already lets the port in is left alone (no password asked).
    if (!systemProgram(QStringLiteral("ufw")).isEmpty()) {
        // ufw.conf is readable by everyone: "ENABLED=no" while the firewall is off.
        QFile conf(administration_.ufwConfig.isEmpty() ? QStringLiteral("/etc/ufw/ufw.conf") : administration_.ufwConfig);
        static const QRegularExpression off(QStringLiteral("^\\s*ENABLED\\s*=\\s*\"?no\"?\\s*$"),
                                            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        // If the file cannot be read, or does not say "no", the firewall is taken to be on and the
        // rule is asked for.
        if (conf.open(QIODevice::ReadOnly) && off.match(QString::fromLocal8Bit(conf.readAll())).hasMatch())
            return MachineActionResult::success(action + QStringLiteral(": the firewall (ufw) is not enabled"));
        // ufw's rules are the administrator's to read: whether the rule is
        // there cannot be asked without the password. The rule added once is
        // kept in the machine settings and not asked for again.
        const QStringList command{QStringLiteral("ufw"), QStringLiteral("allow"), tcp, QStringLiteral("comment"), name};
        const QString added = ShellCommandLine(command);
        const QString setting = FirewallRulesKey + QLatin1Char('\\') + name;
        // The whole command is compared, for example "ufw allow 3050/tcp comment Club". Another
        // port under the same name gives another text, so the new rule is asked for.
        if (ReadSetting(setting, QString(), QStringLiteral("S"), true, LauncherKey).toString() == added)
            return MachineActionResult::success(action + QStringLiteral(": added before (%1)").arg(added));
        const MachineActionResult result = runAsAdministrator(action, command);
        // Stored only after success; after a dismissed prompt the next call tries again.
        if (result.done)
            WriteSetting(setting, added, QStringLiteral("S"), true, LauncherKey);
        return result;
    }
    if (const QString firewallCmd = systemProgram(QStringLiteral("firewall-cmd")); !firewallCmd.isEmpty()) {
        QProcess query;
        query.setStandardInputFile(QProcess::nullDevice());
        query.start(firewallCmd, {QStringLiteral("--query-port=") + tcp});
        // A query that fails, times out or answers no leads on to adding the rule.
        if (query.waitForFinished(10000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0)
            return MachineActionResult::success(action + QStringLiteral(": the firewall already lets the port in"));
        // The permanent rule, then the running firewall reads it.
        const MachineActionResult added = runAsAdministrator(
            action, {QStringLiteral("firewall-cmd"), QStringLiteral("--permanent"), QStringLiteral("--add-port=") + tcp});
        if (!added.done)
            return added;
        // A permanent rule does not reach the running firewall until the reload. If the reload
        // fails, its result is returned, although the rule itself has been saved.
        const MachineActionResult reloaded = runAsAdministrator(action, {QStringLiteral("firewall-cmd"), QStringLiteral("--reload")});
        return reloaded.done ? added : reloaded;
    }
    return MachineActionResult::failure(
        action + QStringLiteral(": no firewall front end (ufw or firewalld) is installed; where this computer has a "
                                "firewall, its administrator lets TCP port %1 in").arg(port));
}

// Starts nothing; the message names the installer by its file name, without the folder.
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
    // A variable that is unset or empty gives /etc.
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

// Looks only for the section; whether the driver's library exists is not checked.
bool SystemMachineServices::isOdbcDriverInstalled(const QString &driver)
{
    const settings::IniLoadResult ini = settings::loadIniFile(odbcDriversFile());
    return ini.exists && ini.document.hasSection(driver);
}

namespace {
// The section that lists each data source as name and driver. The source's own values stand in a
// section with its name, so writing and removing must deal with both places.
const QString DataSourcesSection = QStringLiteral("ODBC Data Sources");
const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

MachineActionResult SystemMachineServices::writeOdbcDataSource(const OdbcDataSource &source)
{
    const QString file = odbcDataSourcesFile();
    settings::IniLoadResult ini = settings::loadIniFile(file);
    // Stops before anything is saved, so a file that could not be read is not replaced by one
    // holding just the new source.
    if (!ini.error.isEmpty())
        return MachineActionResult::failure(ini.error);
    // The loaded document is changed and saved whole, which keeps the user's other data sources.
    // Values of an earlier source of this name that are not given again are not removed here.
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
    // The call stands to the left of "||" so that it runs in any case. The other way round, a name
    // found in the list above would skip it and leave the source's own section behind.
    changed = ini.document.removeKeyTree(name) > 0 || changed;
    // With nothing removed, the file is not rewritten.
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
    // UNC paths must be sorted out first: "//server/share" would otherwise be cleaned into a local
    // path and judged by the mount holding it.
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
    // The type is checked before the source is read, so a local mount whose source happens to
    // contain a colon does not yield a server.
    if (!m || !isNetworkFileSystem(m->fileSystem))
        return {};
    return serverOfMountSource(m->source);
}

// The system's own object is created on the first call and lives until the program ends. A
// reference obtained earlier keeps pointing to its object when another is installed, so ask again
// after a change.
MachineServices &machineServices()
{
    static SystemMachineServices system;
    return installed() ? *installed() : system;
}

// Only the pointer is kept, so the object must outlive its use here. Pass the returned pointer
// back to restore the earlier state; null does that for the system's own service.
MachineServices *setMachineServices(MachineServices *services)
{
    MachineServices *previous = installed();
    installed() = services;
    return previous;
}

} // namespace pennant::sys
