// The machine services of this system: network mounts, ODBC files, and the
// actions it cannot carry out.

#include "MaintenanceFixture.h"

#include "maintenance/MachineSetup.h"
#include "platform/machine/MachineServices.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"
#include "core/Credentials.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

using namespace pennant;
using namespace pennant::sys;
using namespace pennant::test;

namespace {

// The tests run SystemMachineServices against files and programs written into the fixture's
// scratch settings folder, then check the results, the message texts and what was written.
// MachineServicesTest points the services at a made-up mount table and at ODBC files there.
// AdministratorCommandsTest adds shell scripts that take the place of the system's programs and
// log their arguments to one file, so a test can compare the services' answer with the commands
// that really ran. Process-wide state, such as environment variables, the umask and installed
// hooks, is changed along the way and has to be put back before the next test.
const QByteArray MountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /mnt/league rw,relatime shared:5 - cifs //DBHOST/Data rw,vers=3.0\n"
    "31 22 0:41 / /mnt/nfs\\040share rw - nfs4 fileserver.club.local:/export/data rw\n"
    "32 22 0:42 / /home/me/remote rw - fuse.sshfs me@10.0.0.9:/srv/data rw\n"
    "33 22 0:43 / /mnt/league/local rw - tmpfs tmpfs rw\n"
    "broken line\n";

class MachineServicesTest : public MaintenanceTest {
protected:
    // Only the mount table is written here. The two ODBC files are named but not created, so a
    // test starts with no driver and no data source, and the server program's path leads nowhere,
    // so that a Firebird server installed on the test machine is not found.
    MachineServicesTest()
    {
        WriteTextFile(settings.path(QStringLiteral("mountinfo")), MountInfo);
        services.setFiles({settings.path(QStringLiteral("mountinfo")), settings.path(QStringLiteral("odbcinst.ini")),
                           settings.path(QStringLiteral("odbc.ini")), {settings.path(QStringLiteral("no-server"))},
                           FirebirdServerPortNobodyUses()});
    }
    // Port 1 takes the place of the real server port, so that a server running on the test machine
    // does not change the results.
    static int FirebirdServerPortNobodyUses() { return 1; }
    SystemMachineServices services;
};

TEST_F(MachineServicesTest, NetworkDrivesAreTheNetworkMounts)
{
    // MountInfo has the form of Linux's mountinfo: the fifth field is the mount point, and the
    // file system type and the source follow the lone dash. The cifs, nfs4 and fuse.sshfs lines
    // count as network drives; ext4, tmpfs and the malformed last line are passed over.
    const QList<NetworkMount> drives = services.networkDrives();
    // This has to be an ASSERT, because the lines below index the list.
    ASSERT_EQ(drives.size(), 3);
    EXPECT_EQ(drives[0].mountPoint, QStringLiteral("/mnt/league"));
    EXPECT_EQ(drives[0].server, QStringLiteral("DBHOST"));
    // The table writes a space in a mount point as the octal escape \040, which must be decoded
    // before paths are compared with it.
    EXPECT_EQ(drives[1].mountPoint, QStringLiteral("/mnt/nfs share"));
    EXPECT_EQ(drives[1].server, QStringLiteral("fileserver.club.local"));
    EXPECT_EQ(drives[2].server, QStringLiteral("10.0.0.9"));

    // The innermost mount that holds a path decides. "/mnt/league/local/file" lies under the cifs
    // share but also under the tmpfs mount, so it is local. A mount point matches whole path
    // segments only, which is why "/mnt/leagueX/file" is not on the share. Paths starting with two
    // slashes or backslashes name their server themselves, so they have a server without being
    // mapped.
    struct Case {
        const char *path;
        bool mapped;
        const char *server;
    } cases[] = {
        {"/mnt/league/pennant.fdb", true, "DBHOST"},
        {"/mnt/league", true, "DBHOST"},
        {"/mnt/leagueX/file", false, ""},
        {"/mnt/league/local/file", false, ""}, // a local mount inside the share
        {"/mnt/nfs share/club/x.fdb", true, "fileserver.club.local"},
        {"/home/me/remote/x.fdb", true, "10.0.0.9"},
        {"/home/me/x.fdb", false, ""},
        {"\\\\WINSERVER\\share\\x.fdb", false, "WINSERVER"},
        {"//winserver/share/x.fdb", false, "winserver"},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(services.isMappedNetworkDrive(path), c.mapped) << c.path;
        EXPECT_EQ(services.serverOfPath(path), QString::fromUtf8(c.server)) << c.path;
    }
    EXPECT_EQ(serverOfMountSource(QStringLiteral("https://dav.example.org/remote.php")),
              QStringLiteral("dav.example.org"));
    // An IPv6 address holds colons itself, so the host ends at the closing bracket and not at the
    // first colon.
    EXPECT_EQ(serverOfMountSource(QStringLiteral("[fe80::1]:/export")), QStringLiteral("fe80::1"));
}

TEST_F(MachineServicesTest, WhatThisSystemCannotDoIsSaidPlainly)
{
    EXPECT_FALSE(services.isFirebirdInstalled());
    // A missing folder is reported as the word "None", while a missing version is an empty string;
    // callers have to test for each in its own way.
    EXPECT_EQ(services.firebirdBinDir(), QStringLiteral("None"));
    EXPECT_EQ(services.firebirdServerVersion(), QString());

    // The actions are called while this array is being filled; the loop below only looks at their
    // results. The installer's message shows the file name alone, without its folder or its
    // arguments.
    const struct {
        MachineActionResult result;
        const char *action;
    } actions[] = {
        {services.stopDatabaseServices(), "Stopping the database services"},
        {services.runInstaller(QStringLiteral("/x/Firebird_2_5_Setup.exe"), {QStringLiteral("/Components=FBServer")}),
         "Running the database engine installer Firebird_2_5_Setup.exe"},
    };
    for (const auto &a : actions) {
        EXPECT_FALSE(a.result.done) << a.action;
        EXPECT_EQ(a.result.message, QString::fromUtf8(a.action) + QStringLiteral(": not available on this system"));
    }
}

// Stand-ins for the service manager, the privilege prompt and the firewall
// front ends in the folder given as the system's folder (and on the search
// path): each records its arguments in "calls".
class AdministratorCommandsTest : public MachineServicesTest {
protected:
    AdministratorCommandsTest()
    {
        // The old values are saved before the first change below. The separate flag is needed
        // because qgetenv gives an empty array both for an unset variable and for an empty one.
        // SYSTEMCTL_FAILS and PORT_OPEN are not in this list, so a test that sets one of them also
        // unsets it.
        for (const char *name : {"PATH", "DISPLAY", "WAYLAND_DISPLAY", "PKEXEC_EXIT", "UNITS"})
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // With only this folder on the path, the scripts have to manage with what the shell has
        // built in, such as echo, exit and exec.
        qputenv("PATH", bin().toLocal8Bit());
        // Either variable can stand for a desktop session, so this one is cleared to let the tests
        // switch the desktop on and off through DISPLAY alone.
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", ":99");
        // The value has the columns of "systemctl list-unit-files": unit, state and preset. The
        // script answers that listing before it reaches record, so looking for the unit leaves no
        // trace in calls() and only the start is logged.
        qputenv("UNITS", "firebird3.0.service enabled enabled");
        // systemctl lists $UNITS and fails a start with exit code 1 when $SYSTEMCTL_FAILS is set.
        standIn("systemctl", "if [ \"$1\" = list-unit-files ]; then echo \"$UNITS\"; exit 0; fi\n"
                             "record systemctl \"$@\"\n"
                             "if [ -n \"$SYSTEMCTL_FAILS\" ]; then echo 'Failed to start: no such unit' >&2; exit 1; fi\n");
        // pkexec answers $PKEXEC_EXIT (a prompt dismissed) or runs the command.
        standIn("pkexec", "record pkexec \"$@\"\n"
                          "if [ -n \"$PKEXEC_EXIT\" ]; then exit \"$PKEXEC_EXIT\"; fi\n"
                          "exec \"$@\"\n");
    }
    ~AdministratorCommandsTest() override
    {
        // A variable that was not set before is removed again, not left behind as an empty one.
        for (const auto &[name, value, set] : saved_)
            set ? qputenv(name, value) : qunsetenv(name);
    }
    QString bin() const { return settings.path(QStringLiteral("bin")); }
    // Puts an executable script in bin(), made of the interpreter line, a record function and the
    // given body. "record ufw allow" appends the line "ufw allow" to the calls file, and because
    // it appends, calls made through several scripts stay in the order they ran.
    void standIn(const QString &name, const QByteArray &body)
    {
        QDir().mkpath(bin());
        const QString path = bin() + QLatin1Char('/') + name;
        // The calls file's full path is written into the script, so the script finds it whatever
        // its working directory or environment.
        WriteTextFile(path, "#!/bin/sh\nrecord() { echo \"$*\" >> \"" + settings.path(QStringLiteral("calls")).toLocal8Bit() +
                                "\"; }\n" + body);
        ::chmod(path.toLocal8Bit().constData(), 0755);
    }
    // Taking a script away makes the program look as if it were not installed.
    void remove(const QString &name) { QFile::remove(bin() + QLatin1Char('/') + name); }
    // The recorded calls, the stand-ins' folder written as "bin".
    QString calls() const
    {
        QFile f(settings.path(QStringLiteral("calls")));
        // No file means that no script has recorded anything since the last clearCalls(), and this
        // gives the empty string the tests compare with.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The prompt is given the program's full path, which differs with the scratch folder, so
        // the folder is replaced to let the tests expect fixed text.
        return QString::fromLocal8Bit(f.readAll()).trimmed().replace(bin(), QStringLiteral("bin"));
    }
    void clearCalls() { QFile::remove(settings.path(QStringLiteral("calls"))); }
    // Tells the services whether they run as the administrator, which file holds ufw's state, and
    // in which folders the system's programs are looked for. A test calls it before its first
    // action, and may call it again to change roles.
    void administrator(bool is)
    {
        services.setAdministration({is, settings.path(QStringLiteral("ufw.conf")), {bin()}});
    }

private:
    // The name is kept as a bare pointer, which works because the constructor passes string
    // literals.
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> saved_;
};

TEST_F(AdministratorCommandsTest, TheDatabaseServiceStartsThroughTheServiceManager)
{
    // When the prompt is used, the log has two lines: pkexec records itself, then replaces itself
    // with systemctl, which records again. One line alone means the command behind the prompt
    // never ran. Exit code 126 is what pkexec returns when its dialog is dismissed.
    const struct Case {
        const char *what;
        bool administrator;
        const char *pkexecExit;  // "" runs the command
        bool display;
        bool done;
        const char *calls;
        const char *message;
    } cases[] = {
        {"the administrator runs it directly", true, "", true, true, "systemctl start firebird3.0.service",
         "Starting the database service: done (systemctl start firebird3.0.service)"},
        {"others through the desktop's prompt", false, "", true, true,
         "pkexec bin/systemctl start firebird3.0.service\nsystemctl start firebird3.0.service",
         "Starting the database service: done (systemctl start firebird3.0.service)"},
        {"the prompt dismissed", false, "126", true, false, "pkexec bin/systemctl start firebird3.0.service",
         "Starting the database service: the administrator's permission was not given; run "
         "\"sudo systemctl start firebird3.0.service\""},
        {"no desktop to prompt on", false, "", false, false, "",
         "Starting the database service needs the system's administrator: run \"sudo systemctl start "
         "firebird3.0.service\""},
    };
    for (const Case &c : cases) {
        // Without this the log would still hold the calls of the case before.
        clearCalls();
        administrator(c.administrator);
        c.display ? qputenv("DISPLAY", ":99") : qunsetenv("DISPLAY");
        // An empty value acts like an unset one, since the script tests it with -n.
        qputenv("PKEXEC_EXIT", c.pkexecExit);
        const MachineActionResult r = services.startDatabaseService();
        EXPECT_EQ(r.done, c.done) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(calls(), QString::fromUtf8(c.calls)) << c.what;
    }
    // The manager's own failure is passed on; without a prompt program the command is named.
    qputenv("DISPLAY", ":99");
    qputenv("PKEXEC_EXIT", "");
    administrator(true);
    // The script now writes to standard error and exits with 1; the message has to carry that
    // error text after the command that failed.
    qputenv("SYSTEMCTL_FAILS", "1");
    MachineActionResult r = services.startDatabaseService();
    qunsetenv("SYSTEMCTL_FAILS");
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, "Starting the database service: \"systemctl start firebird3.0.service\" failed: Failed to "
                         "start: no such unit");
    administrator(false);
    // With a desktop but no pkexec there is nothing to ask with, so the user gets the command to
    // run by hand.
    remove("pkexec");
    r = services.startDatabaseService();
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.endsWith("run \"sudo systemctl start firebird3.0.service\"")) << r.message.toStdString();
    // No Firebird unit, no service manager.
    qputenv("UNITS", "firebird@.service static -");
    r = services.startDatabaseService();
    EXPECT_EQ(r.message, "Starting the database service: no Firebird service is installed (Debian: the package "
                         "firebird3.0-server)");
    // The unit listing itself needs systemctl, so its absence is reported as such and not as a
    // missing Firebird service.
    remove("systemctl");
    r = services.startDatabaseService();
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains("no service manager (systemctl)")) << r.message.toStdString();
}

TEST_F(AdministratorCommandsTest, TheFirewallRuleGoesToUfwElseFirewalld)
{
    // Both front ends are installed from here on, so the first half shows that ufw is chosen over
    // firewalld.
    administrator(false);
    standIn("ufw", "record ufw \"$@\"\n");
    // firewall-cmd answers a query with $PORT_OPEN.
    standIn("firewall-cmd", "case \"$1\" in --query-port=*) [ -n \"$PORT_OPEN\" ] && exit 0; exit 1;; esac\n"
                            "record firewall-cmd \"$@\"\n");
    // ufw while it is off: nothing to open, nobody asked.
    WriteTextFile(settings.path(QStringLiteral("ufw.conf")), "# ufw\nENABLED=no\nLOGLEVEL=low\n");
    // The switched-off ufw settles the matter: the result counts as done and firewalld is not
    // tried, although its program is there.
    MachineActionResult r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(r.message, "Adding the firewall rule \"gds_db\" for port 3050: the firewall (ufw) is not enabled");
    WriteTextFile(settings.path(QStringLiteral("ufw.conf")), "ENABLED=yes\n");
    // A prompt dismissed: not done, and asked again at the next start.
    qputenv("PKEXEC_EXIT", "126");
    // A refusal must not be remembered as an added rule; the same call below would otherwise ask
    // nothing and report success.
    r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
    qunsetenv("PKEXEC_EXIT");
    EXPECT_FALSE(r.done);
    EXPECT_EQ(calls(), "pkexec bin/ufw allow 3050/tcp comment gds_db");
    clearCalls();
    r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
    EXPECT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(calls(), "pkexec bin/ufw allow 3050/tcp comment gds_db\nufw allow 3050/tcp comment gds_db");
    EXPECT_EQ(r.message, "Adding the firewall rule \"gds_db\" for port 3050: done (ufw allow 3050/tcp comment gds_db)");
    // ufw's rules cannot be read without the password: the rule once added
    // is kept in the machine settings, and the next starts ask nothing.
    EXPECT_EQ(ReadSetting(FirewallRulesKey + "\\gds_db", QString(), "S", true, LauncherKey).toString(),
              "ufw allow 3050/tcp comment gds_db");
    for (int start = 0; start < 2; ++start) {
        clearCalls();
        r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
        EXPECT_TRUE(r.done);
        EXPECT_EQ(calls(), "");
        EXPECT_EQ(r.message, "Adding the firewall rule \"gds_db\" for port 3050: added before (ufw allow 3050/tcp "
                             "comment gds_db)");
    }
    // Another port is another rule.
    clearCalls();
    // The command for 3051 differs from the kept one for 3050, so the prompt comes up again
    // although the rule's name is the same.
    r = services.addFirewallRule(QStringLiteral("gds_db"), 3051);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(calls(), "pkexec bin/ufw allow 3051/tcp comment gds_db\nufw allow 3051/tcp comment gds_db");
    clearCalls();

    // The rule kept for ufw does not count for firewalld, so port 3050 is asked for again below.
    remove("ufw");
    clearCalls();
    r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
    EXPECT_TRUE(r.done) << r.message.toStdString();
    // A permanent firewalld rule takes effect only after a reload, hence two commands in this
    // order, each with its own prompt.
    EXPECT_EQ(calls(), "pkexec bin/firewall-cmd --permanent --add-port=3050/tcp\n"
                       "firewall-cmd --permanent --add-port=3050/tcp\n"
                       "pkexec bin/firewall-cmd --reload\nfirewall-cmd --reload");

    // A port already open asks nothing.
    clearCalls();
    // The script answers the query before it reaches record, so the log stays empty even though
    // firewall-cmd was run.
    qputenv("PORT_OPEN", "1");
    r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
    qunsetenv("PORT_OPEN");
    EXPECT_TRUE(r.done);
    EXPECT_EQ(calls(), "");
    // A refused prompt stops before the reload.
    clearCalls();
    qputenv("PKEXEC_EXIT", "126");
    // This port was added through firewalld above, yet the prompt appears again: with firewalld,
    // the answer to the query decides, and it now says the port is closed.
    r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(calls(), "pkexec bin/firewall-cmd --permanent --add-port=3050/tcp");
    EXPECT_TRUE(r.message.endsWith("run \"sudo firewall-cmd --permanent --add-port=3050/tcp\"")) << r.message.toStdString();

    remove("firewall-cmd");
    r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, "Adding the firewall rule \"gds_db\" for port 3050: no firewall front end (ufw or firewalld) "
                         "is installed; where this computer has a firewall, its administrator lets TCP port 3050 in");
}

// The administrator's programs and the prompt come from the system's
// folders only: the same names earlier on the search path are never run.
TEST_F(AdministratorCommandsTest, ProgramsOnTheSearchPathAreNotRunAsTheAdministrator)
{
    const QString planted = settings.path(QStringLiteral("planted"));
    QDir().mkpath(planted);
    for (const char *name : {"pkexec", "systemctl", "ufw", "firewall-cmd"}) {
        const QString path = planted + QLatin1Char('/') + QString::fromLatin1(name);
        // These scripts write to the same log and exit with 0, so one that was run by mistake
        // would show up as a "planted" line even where the result looks like success.
        WriteTextFile(path, "#!/bin/sh\necho \"planted $0 $*\" >> \"" + settings.path(QStringLiteral("calls")).toLocal8Bit() +
                                "\"\nexit 0\n");
        ::chmod(path.toLocal8Bit().constData(), 0755);
    }
    // The planted folder comes first, so a plain search of the path would find its programs before
    // the ones in bin().
    qputenv("PATH", (planted + QLatin1Char(':') + bin()).toLocal8Bit());
    administrator(false);
    standIn("ufw", "record ufw \"$@\"\n");
    WriteTextFile(settings.path(QStringLiteral("ufw.conf")), "ENABLED=yes\n");
    MachineActionResult r = services.startDatabaseService();
    EXPECT_TRUE(r.done) << r.message.toStdString();
    r = services.addFirewallRule(QStringLiteral("gds_db"), 3050);
    EXPECT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(calls(), "pkexec bin/systemctl start firebird3.0.service\nsystemctl start firebird3.0.service\n"
                       "pkexec bin/ufw allow 3050/tcp comment gds_db\nufw allow 3050/tcp comment gds_db");
    // Without the system's own prompt, the one on the search path is not used either.
    clearCalls();
    // The planted pkexec is still on the search path here, so a fallback to that path would find
    // it.
    remove("pkexec");
    r = services.startDatabaseService();
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, "Starting the database service needs the system's administrator: run \"sudo systemctl start "
                         "firebird3.0.service\"");
    EXPECT_EQ(calls(), "");
}

// The command shown after "sudo", pasted into a shell, runs that one
// command with exactly its parts, whatever they hold.
TEST_F(AdministratorCommandsTest, TheCommandShownRunsOnlyThatCommand)
{
    // Each entry would be changed, split, dropped or run by a shell if it were not quoted: command
    // substitutions, separators, redirections, both kinds of quote, line breaks and the empty
    // argument.
    const QStringList hostile{
        "gds_db",   "it's",         "$(touch pwned1)", "`touch pwned2`", "a; touch pwned3",  "\"quoted\"",
        "",         "back\\slash", "two words",       "tab\there",      "new\nline & touch pwned4", "'",
        "''\\''", "$HOME",        "|| touch pwned5", "*",              ">pwned6",          "!$",
    };
    // The shell runs in this empty folder, so a file such as "pwned1" appearing in it shows that
    // part of an argument was run as a command.
    const QString scratch = settings.path(QStringLiteral("shell"));
    QDir().mkpath(scratch);
    // "ufw" here prints each of its arguments on a line of its own, NUL-ended.
    standIn("ufw", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done\n");
    for (const QString &part : hostile) {
        const QStringList command{"ufw", "allow", "3050/tcp", "comment", part};
        const QString line = ShellCommandLine(command);
        QProcess sh;
        sh.setWorkingDirectory(scratch);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The system's folders are added so that touch can be found; without them an injected
        // command would fail unnoticed and the check for files would prove nothing. bin() stays
        // first so that "ufw" is the script.
        env.insert("PATH", bin() + ":/usr/bin:/bin");
        sh.setProcessEnvironment(env);
        sh.start("/bin/sh", {"-c", line});
        ASSERT_TRUE(sh.waitForFinished(10000));
        EXPECT_EQ(sh.exitCode(), 0) << line.toStdString();
        const QByteArray out = sh.readAllStandardOutput();
        // NUL is the one character an argument cannot hold, so it separates them even when one has
        // a line break inside. Four arguments, each ended by NUL, split into five pieces, the last
        // one empty; an empty argument still keeps its own piece.
        QStringList got = QString::fromUtf8(out).split(QChar(0));
        got.removeLast();
        // The script's "$@" leaves out the program's own name, so the comparison starts at the
        // second part.
        EXPECT_EQ(got, command.mid(1)) << line.toStdString();
        EXPECT_EQ(QDir(scratch).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
            << line.toStdString();
    }
    // Plain parts are shown as they are.
    EXPECT_EQ(ShellCommandLine({"systemctl", "start", "firebird3.0.service"}), "systemctl start firebird3.0.service");

    // The message that names the command to run: what follows "sudo " is that line.
    administrator(false);
    remove("pkexec");
    // ufw has to count as enabled, or the call would return as done without naming any command.
    WriteTextFile(settings.path(QStringLiteral("ufw.conf")), "ENABLED=yes\n");
    // The name closes a single-quoted string, adds a command and opens a new string, which would
    // break out of plain single quotes.
    const QString name = "x'; touch pwned; echo '";
    const MachineActionResult r = services.addFirewallRule(name, 3050);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.endsWith("run \"sudo " + ShellCommandLine({"ufw", "allow", "3050/tcp", "comment", name}) + "\""))
        << r.message.toStdString();
}

TEST_F(MachineServicesTest, TheServerProgramOfThisMachine)
{
    // This object is not given the scratch files, so it looks at the machine the test runs on; the
    // test is skipped where no server is found.
    SystemMachineServices real;
    if (!real.isFirebirdInstalled())
        GTEST_SKIP() << "no Firebird server program on this machine";
    EXPECT_NE(real.firebirdBinDir(), QStringLiteral("None"));
    EXPECT_TRUE(real.firebirdServerVersion().contains(QStringLiteral("-V"))) << real.firebirdServerVersion().toStdString();
}

TEST_F(MachineServicesTest, OdbcDataSourcesGoToTheUsersFileWithoutPassword)
{
    const QString driver = QStringLiteral("Gemini InterBase ODBC Driver 2.0");
    // The driver file does not exist yet, which has to read as "not installed" and not as an
    // error.
    EXPECT_FALSE(services.isOdbcDriverInstalled(driver));
    WriteTextFile(settings.path(QStringLiteral("odbcinst.ini")),
                  "[Gemini InterBase ODBC Driver 2.0]\nDriver=/usr/lib/libgem.so\n");
    EXPECT_TRUE(services.isOdbcDriverInstalled(driver));

    OdbcDataSource ds{QStringLiteral("Pennantry Sport"), driver,
                      {{QStringLiteral("Database"), QStringLiteral("/data/club.fdb")},
                       {QStringLiteral("Password"), QStringLiteral("hush")},
                       {QStringLiteral("UID"), QStringLiteral("EVERYDAYUSER")}}};
    const MachineActionResult r = services.writeOdbcDataSource(ds);
    EXPECT_TRUE(r.done) << r.message.toStdString();
    const QString file = settings.path(QStringLiteral("odbc.ini"));
    const settings::IniDocument doc = settings::loadIniFile(file).document;
    // A source is written in two places: its name with the driver in the common list, and its own
    // section with the settings.
    EXPECT_EQ(doc.value(QStringLiteral("ODBC Data Sources"), QStringLiteral("Pennantry Sport")), driver);
    EXPECT_EQ(doc.value(QStringLiteral("Pennantry Sport"), QStringLiteral("Database")), QStringLiteral("/data/club.fdb"));
    EXPECT_EQ(doc.value(QStringLiteral("Pennantry Sport"), QStringLiteral("UID")), QStringLiteral("EVERYDAYUSER"));
    // The whole text is searched, so the password may not turn up under another key either.
    EXPECT_FALSE(ScratchSettings::read(file).contains("hush"));
    // The bits are masked, so only reading by the group and by others is checked here.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions{});

    EXPECT_TRUE(services.removeOdbcDataSource(QStringLiteral("Pennantry Sport")).done);
    EXPECT_FALSE(settings::loadIniFile(file).document.hasSection(QStringLiteral("Pennantry Sport")));
    // Removing a source that is not there counts as done, so a clean-up can be repeated.
    EXPECT_TRUE(services.removeOdbcDataSource(QStringLiteral("Never there")).done);
}

} // namespace

namespace {

TEST_F(MachineServicesTest, MachineSetUpHelpers)
{
    // The separator before the removed segment stays. Text without a separator gives an empty
    // string, not the text itself.
    EXPECT_EQ(RemoveLastSegment(QStringLiteral("Software\\Kestrelby\\Launcher"), QStringLiteral("\\")),
              QStringLiteral("Software\\Kestrelby\\"));
    EXPECT_EQ(RemoveLastSegment(QStringLiteral("plain"), QStringLiteral("\\")), QString());
    // Letters count from 1 in either case, so "c" gives 3 and "Z" gives 26; 0 means that it is no
    // drive letter.
    EXPECT_EQ(DriveLetterToNumber(QStringLiteral("c")), 3);
    EXPECT_EQ(DriveLetterToNumber(QStringLiteral("Z")), 26);
    EXPECT_EQ(DriveLetterToNumber(QStringLiteral("7")), 0);
    EXPECT_EQ(FirstPathSegment(QStringLiteral("\\\\SERVER\\share\\x")), QStringLiteral("SERVER"));

    const QString list = settings.path(QStringLiteral("primerlistIB.cfg"));
    WriteTextFile(list, "1,S,a.sql\r\n742,R,FixKeys\r\n\r\n");
    // The level is the number that starts the last line with text in it; the blank lines after 742
    // are skipped.
    EXPECT_EQ(ReadScriptListLevel(list), 742);
    WriteTextFile(list, "1,S,a.sql\nabc,S,b.sql\n");
    // A last line without a number gives 0; the 1 on the line before it is not used instead.
    EXPECT_EQ(ReadScriptListLevel(list), 0);
    EXPECT_EQ(ReadScriptListLevel(settings.path(QStringLiteral("missing.cfg"))), 0);

    // The number is found after "-V", after "Firebird" or standing alone. 2.1.7 is accepted and
    // 2.0.7 below is not, so the minor version counts as well as the major one.
    for (const char *v : {"LI-V3.0.11.33637 Firebird 3.0", "WI-V2.5.9.27139", "2.1.7", "Firebird 4.0 embedded engine"})
        EXPECT_TRUE(IsSupportedFirebirdVersion(QString::fromUtf8(v))) << v;
    for (const char *v : {"WI-V2.0.7", "WI-V1.5.6", "", "unknown"})
        EXPECT_FALSE(IsSupportedFirebirdVersion(QString::fromUtf8(v))) << v;
    EXPECT_TRUE(IsSystemFbClientSupported());

    // Through the machine services in use.
    sys::MachineServices *previous = sys::setMachineServices(&services);
    EXPECT_EQ(GetServerOfPath(QStringLiteral("//FILES/share/x.fdb")), QStringLiteral("FILES"));
    EXPECT_EQ(GetServerOfPath(QStringLiteral("/home/me/x.fdb")), QString());
    EXPECT_TRUE(IsMappedNetworkDrive(QStringLiteral("/mnt/league/x.fdb")));
    QStringList drives;
    EXPECT_EQ(ListNetworkDrives(drives), 3);
    EXPECT_EQ(drives.first(), QStringLiteral("/mnt/league: //DBHOST/Data"));
    EXPECT_FALSE(IsFirebirdServerSupported());
    EXPECT_TRUE(FileVersionInfo().FileVersion.isEmpty());
    sys::setMachineServices(previous);

    EXPECT_EQ(GetFileSizeMB(settings.path(QStringLiteral("missing"))), 0.0);
    EXPECT_FALSE(GetFileDateTime(settings.path(QStringLiteral("missing"))).isValid());
    // -1 means that the program could not be started; otherwise the result is its exit code, as
    // the next line shows.
    EXPECT_EQ(RunAndWait(QStringLiteral("/no/such/program")), -1);
    // The quoted part has to reach sh as one argument; split at the space, sh would run a bare
    // "exit" and return 0 instead of 3.
    EXPECT_EQ(RunAndWait(QStringLiteral("sh -c \"exit 3\"")), 3);
    EXPECT_GT(GetDiskSizeBytes(settings.path(QString())), 0);
}

// The credentials file written by the set-up: where the program reads it,
// owner-only from the moment it exists whatever the umask, with the password
// in the secret store; over a file beside the program when one is there.
TEST_F(MachineServicesTest, TheCredentialsFileIsWrittenWhereItIsReadAndOwnerOnly)
{
    const auto previousCipher = SetCredentialCipher([](const QString &s) { return EncryptText(s); });
    // With an empty umask the system takes no permission bits away, so an owner-only file can only
    // come from the writing code itself.
    const mode_t previousMask = ::umask(0);
    QList<QFileDevice::Permissions> temporaryModes;
    // The mode is read while the temporary file still exists; looking only at the finished file
    // would miss a short time in which others could read it.
    const auto previousObserver = settings::setAtomicWriteObserver(
        [&](const QString &temporary) { temporaryModes << QFile::permissions(temporary); });
    struct Case {
        bool besideTheProgram;
        const char *password;
    };
    // The order matters: the file beside the program takes precedence once it exists, so the case
    // without it has to come first. The different passwords show that the second round does not
    // read back the first one's result.
    for (const Case c : {Case{false, "first"}, Case{true, "second"}}) {
        const QString beside = programFolder() + QStringLiteral("/pennantry.ini");
        if (c.besideTheProgram)
            WriteTextFile(beside, "[Setup]\r\n");
        const QString expected = c.besideTheProgram ? beside : settings.path(QStringLiteral("machine/pennantry.ini"));
        EXPECT_TRUE(WriteCredentialsFile(QStringLiteral("sysdba"), QString::fromLatin1(c.password), QString(),
                                         QStringLiteral("pennantry.ini")));
        const QByteArray text = ScratchSettings::read(expected);
        EXPECT_TRUE(text.startsWith("[Setup]\r\nAccess1=")) << text.constData();
        // The file holds a single access entry, for the user; the password is neither there as a
        // second entry nor anywhere in the text.
        EXPECT_FALSE(text.contains("Access2")) << text.constData();
        EXPECT_FALSE(text.contains(c.password));
        // Qt reports the current user's rights as well as the owner's, so the user bits are masked
        // out before comparing.
        EXPECT_EQ(QFile::permissions(expected) & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner);
        // Reading back through the program's own function shows that the file was written where it
        // is looked for and that the stored password can be recovered.
        const ServerCredentials read = ReadDatabaseCredentials(true);
        EXPECT_EQ(read.user, QStringLiteral("sysdba"));
        EXPECT_EQ(read.password, QString::fromLatin1(c.password));
    }
    // The hooks and the umask are restored before the ASSERT below, which would leave the function
    // on failure. The observer also refers to a local list and must not outlive it.
    settings::setAtomicWriteObserver(previousObserver);
    ::umask(previousMask);
    SetCredentialCipher(previousCipher);
    // An empty list would let the loop below pass without having checked anything.
    ASSERT_FALSE(temporaryModes.isEmpty());
    for (const QFileDevice::Permissions mode : temporaryModes)
        EXPECT_EQ(mode & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace
