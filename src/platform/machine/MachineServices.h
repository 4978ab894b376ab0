#pragma once
// The machine's own services that the program asks for: the database
// engine's service and installation, a firewall rule for its port, ODBC data
// sources and drivers, and network drives.
//
// These are Windows services in origin. Every one of them sits behind this one
// interface; the implementation for this system does what the system allows
// and says plainly what it did not: an action it cannot carry out returns a
// result that is not done, whose message names the action and ends in
// "not available on this system". Nothing here pretends success.
//
// What the implementation for Linux does:
//   - database engine: finds the Firebird server program (/usr/sbin/firebird,
//     /opt/firebird/bin/firebird, else "firebird" on the search path) and asks
//     it for its version ("firebird -z"); without one, the embedded engine
//     (its plugin as the Firebird packages install it) counts, with the
//     version of the folder it is installed under. A service that already
//     answers on the port counts as started; otherwise the Firebird package's
//     systemd unit (the first "firebird*.service" that systemctl lists, e.g.
//     firebird3.0.service) is started. A firewall rule goes to ufw ("ufw allow
//     <port>/tcp comment <name>"), else to firewalld (the permanent port, then a
//     reload), unless ufw is not enabled or firewalld already lets the port in
//     ("firewall-cmd --query-port"). ufw's rules are readable by the
//     administrator only: a rule added once is kept in the machine settings
//     (FirewallRulesKey) and not asked for again. Both need the
//     administrator: run directly when this program is the administrator,
//     else through the desktop's password prompt (pkexec); without one the
//     result names the command to run ("sudo ...", ShellCommandLine). The
//     programs run as the administrator, and pkexec, are taken from the
//     system's folders (/usr/sbin, /usr/bin, /sbin, /bin), never from the
//     search path. Stopping
//     the service and installing the engine are left to the administrator (not
//     available).
//   - ODBC: unixODBC's files. A driver is installed when the drivers file
//     ($ODBCSYSINI/odbcinst.ini, else /etc/odbcinst.ini) has a section of its
//     name; data sources are written into the user's data-source file ($ODBCINI,
//     else ~/.odbc.ini), readable by its owner only. A "Password" value is
//     never written into that file (see writeOdbcDataSource).
//   - network drives: the mounts of this system (/proc/self/mountinfo). A path
//     lies on a "mapped network drive" when the mount that holds it is a network
//     file system (NFS, SMB/CIFS, SSHFS, ...); its server is the host of the
//     mount's source ("//server/share", "server:/export", "user@server:/dir").
//     A UNC path ("\\server\share\..." or "//server/share/...") names its server
//     directly and is not a mapped drive.
//
// Tests point the implementation at files of their own (setFiles) or install a
// service object of their own (setMachineServices).

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace pennant::sys {

// The outcome of an action on the machine.
struct [[nodiscard]] MachineActionResult {
    bool done = false;
    QString message; // what was done or, when not done, what was not and why

    static MachineActionResult success(const QString &message = {});
    static MachineActionResult failure(const QString &message);
    // "<Action>: not available on this system".
    static MachineActionResult notAvailable(const QString &action);
};

// One ODBC data source: its name, the driver's name and its values in order.
struct OdbcDataSource {
    QString name;
    QString driver;
    QList<QPair<QString, QString>> values;
};

// One mount of a network file system.
struct NetworkMount {
    QString mountPoint; // where it is mounted here
    QString source;     // the remote name, as the system gives it
    QString fileSystem; // e.g. "nfs4", "cifs", "fuse.sshfs"
    QString server;     // the computer that holds it; empty when not known
};

class MachineServices {
public:
    virtual ~MachineServices() = default;

    // Database engine ---------------------------------------------------------
    // A database server program is installed on this machine.
    virtual bool isFirebirdInstalled() = 0;
    // The folder of the server program; "None" when there is none.
    virtual QString firebirdBinDir() = 0;
    // The server program's version text (e.g. "LI-V3.0.11.33637 Firebird 3.0");
    // empty when there is none or it does not say.
    virtual QString firebirdServerVersion() = 0;
    // Makes sure the database service runs on this machine.
    virtual MachineActionResult startDatabaseService() = 0;
    // Stops the database services of this machine.
    virtual MachineActionResult stopDatabaseServices() = 0;
    // Lets other computers reach the database port through the firewall.
    virtual MachineActionResult addFirewallRule(const QString &name, int port) = 0;
    // Runs a database engine installer with its arguments and waits for it.
    virtual MachineActionResult runInstaller(const QString &installer, const QStringList &arguments) = 0;

    // ODBC --------------------------------------------------------------------
    virtual bool isOdbcDriverInstalled(const QString &driver) = 0;
    // Writes (creates or updates) a data source.
    virtual MachineActionResult writeOdbcDataSource(const OdbcDataSource &source) = 0;
    // Removes a data source; removing one that does not exist is done.
    virtual MachineActionResult removeOdbcDataSource(const QString &name) = 0;

    // Network drives ------------------------------------------------------------
    virtual bool isMappedNetworkDrive(const QString &path) = 0;
    virtual QList<NetworkMount> networkDrives() = 0;
    // The computer that holds Path (a path on a network drive or a UNC path);
    // empty for a local path or when it cannot be told.
    virtual QString serverOfPath(const QString &path) = 0;
};

// The implementation for this system.
class SystemMachineServices : public MachineServices {
public:
    struct Files {
        QString mountInfo;       // empty: /proc/self/mountinfo
        QString odbcDrivers;     // empty: $ODBCSYSINI/odbcinst.ini, else /etc/odbcinst.ini
        QString odbcDataSources; // empty: $ODBCINI, else ~/.odbc.ini
        QStringList serverPrograms; // empty: the usual places of the Firebird server
        int databasePort = 3050;
    };
    // How the administrator's commands run (tests point them elsewhere).
    struct Administration {
        std::optional<bool> administrator; // empty: whether this program runs as root
        QString ufwConfig;                 // empty: /etc/ufw/ufw.conf
        // Where the administrator's programs (pkexec, systemctl, ufw,
        // firewall-cmd) are; empty: /usr/sbin, /usr/bin, /sbin, /bin.
        QStringList systemFolders;
    };
    SystemMachineServices() = default;
    explicit SystemMachineServices(Files files) : files_(std::move(files)) {}
    void setFiles(Files files) { files_ = std::move(files); }
    void setAdministration(Administration a) { administration_ = std::move(a); }

    bool isFirebirdInstalled() override;
    QString firebirdBinDir() override;
    QString firebirdServerVersion() override;
    MachineActionResult startDatabaseService() override;
    MachineActionResult stopDatabaseServices() override;
    MachineActionResult addFirewallRule(const QString &name, int port) override;
    MachineActionResult runInstaller(const QString &installer, const QStringList &arguments) override;

    bool isOdbcDriverInstalled(const QString &driver) override;
    MachineActionResult writeOdbcDataSource(const OdbcDataSource &source) override;
    MachineActionResult removeOdbcDataSource(const QString &name) override;

    bool isMappedNetworkDrive(const QString &path) override;
    QList<NetworkMount> networkDrives() override;
    QString serverOfPath(const QString &path) override;

    QString odbcDriversFile() const;
    QString odbcDataSourcesFile() const;

private:
    QString serverProgram() const;
    bool runsAsAdministrator() const;
    // The system's program Name, from the system folders only; empty when none is there.
    QString systemProgram(const QString &name) const;
    // The Firebird server's systemd unit; empty when systemctl lists none.
    QString databaseServiceUnit() const;
    // Command run as the administrator (see above); Action names it in the result.
    MachineActionResult runAsAdministrator(const QString &action, const QStringList &command);
    QString embeddedEngine() const;
    Files files_;
    Administration administration_;
    QString cachedVersion_;
    bool versionRead_ = false;
};

// The service in use (the system's own until another is installed).
MachineServices &machineServices();
// Installs Services (not owned; nullptr: the system's own again) and returns
// the one installed before (nullptr for the system's own).
MachineServices *setMachineServices(MachineServices *services);

// Helpers of the implementation, public for tests and other callers.

// The machine settings' key (under the launcher key) of the firewall rules
// added through ufw: a value per rule name, the command that added it.
inline const QString FirewallRulesKey = QStringLiteral("Firewall Rules");

// Command as a POSIX shell reads it back: each part that is not plain (only
// letters, digits and _./:=@%+-) in single quotes, a single quote inside as
// '\''. Pasted into a shell it runs exactly that command with those parts.
QString ShellCommandLine(const QStringList &command);

// The network mounts listed in a mountinfo text (the kernel's format).
QList<NetworkMount> parseNetworkMounts(const QByteArray &mountInfo);
// The host part of a mount source or address: "//server/share" -> server,
// "user@server:/dir" -> server, "[::1]:/x" -> ::1, "https://host/dav" -> host.
QString serverOfMountSource(const QString &source);
// True for a UNC path ("\\server\share..." or "//server/share...").
bool isUncPath(const QString &path);
// The first non-empty part between separators ("\" or "/").
QString firstPathSegment(const QString &path);

} // namespace pennant::sys
