// The machine services of this system: network mounts, ODBC files, and the
// actions it cannot carry out.

#include "MaintenanceFixture.h"

#include "maintenance/MachineSetup.h"
#include "platform/machine/MachineServices.h"
#include "platform/settings/IniFile.h"
#include "core/Credentials.h"

#include <QFile>

#include <sys/stat.h>

using namespace pennant;
using namespace pennant::sys;
using namespace pennant::test;

namespace {

const QByteArray MountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /mnt/league rw,relatime shared:5 - cifs //DBHOST/Data rw,vers=3.0\n"
    "31 22 0:41 / /mnt/nfs\\040share rw - nfs4 fileserver.club.local:/export/data rw\n"
    "32 22 0:42 / /home/me/remote rw - fuse.sshfs me@10.0.0.9:/srv/data rw\n"
    "33 22 0:43 / /mnt/league/local rw - tmpfs tmpfs rw\n"
    "broken line\n";

class MachineServicesTest : public MaintenanceTest {
protected:
    MachineServicesTest()
    {
        WriteTextFile(settings.path(QStringLiteral("mountinfo")), MountInfo);
        services.setFiles({settings.path(QStringLiteral("mountinfo")), settings.path(QStringLiteral("odbcinst.ini")),
                           settings.path(QStringLiteral("odbc.ini")), {settings.path(QStringLiteral("no-server"))},
                           FirebirdServerPortNobodyUses()});
    }
    static int FirebirdServerPortNobodyUses() { return 1; }
    SystemMachineServices services;
};

TEST_F(MachineServicesTest, NetworkDrivesAreTheNetworkMounts)
{
    const QList<NetworkMount> drives = services.networkDrives();
    ASSERT_EQ(drives.size(), 3);
    EXPECT_EQ(drives[0].mountPoint, QStringLiteral("/mnt/league"));
    EXPECT_EQ(drives[0].server, QStringLiteral("DBHOST"));
    EXPECT_EQ(drives[1].mountPoint, QStringLiteral("/mnt/nfs share"));
    EXPECT_EQ(drives[1].server, QStringLiteral("fileserver.club.local"));
    EXPECT_EQ(drives[2].server, QStringLiteral("10.0.0.9"));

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
    EXPECT_EQ(serverOfMountSource(QStringLiteral("[fe80::1]:/export")), QStringLiteral("fe80::1"));
}

TEST_F(MachineServicesTest, WhatThisSystemCannotDoIsSaidPlainly)
{
    EXPECT_FALSE(services.isFirebirdInstalled());
    EXPECT_EQ(services.firebirdBinDir(), QStringLiteral("None"));
    EXPECT_EQ(services.firebirdServerVersion(), QString());

    const struct {
        MachineActionResult result;
        const char *action;
    } actions[] = {
        {services.startDatabaseService(), "Starting the database service"},
        {services.stopDatabaseServices(), "Stopping the database services"},
        {services.addFirewallRule(QStringLiteral("Firebird"), 3050), "Adding the firewall rule \"Firebird\" for port 3050"},
        {services.runInstaller(QStringLiteral("/x/Firebird_2_5_Setup.exe"), {QStringLiteral("/Components=FBServer")}),
         "Running the database engine installer Firebird_2_5_Setup.exe"},
    };
    for (const auto &a : actions) {
        EXPECT_FALSE(a.result.done) << a.action;
        EXPECT_EQ(a.result.message, QString::fromUtf8(a.action) + QStringLiteral(": not available on this system"));
    }
}

TEST_F(MachineServicesTest, TheServerProgramOfThisMachine)
{
    SystemMachineServices real;
    if (!real.isFirebirdInstalled())
        GTEST_SKIP() << "no Firebird server program on this machine";
    EXPECT_NE(real.firebirdBinDir(), QStringLiteral("None"));
    EXPECT_TRUE(real.firebirdServerVersion().contains(QStringLiteral("-V"))) << real.firebirdServerVersion().toStdString();
}

TEST_F(MachineServicesTest, OdbcDataSourcesGoToTheUsersFileWithoutPassword)
{
    const QString driver = QStringLiteral("Gemini InterBase ODBC Driver 2.0");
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
    EXPECT_EQ(doc.value(QStringLiteral("ODBC Data Sources"), QStringLiteral("Pennantry Sport")), driver);
    EXPECT_EQ(doc.value(QStringLiteral("Pennantry Sport"), QStringLiteral("Database")), QStringLiteral("/data/club.fdb"));
    EXPECT_EQ(doc.value(QStringLiteral("Pennantry Sport"), QStringLiteral("UID")), QStringLiteral("EVERYDAYUSER"));
    EXPECT_FALSE(ScratchSettings::read(file).contains("hush"));
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions{});

    EXPECT_TRUE(services.removeOdbcDataSource(QStringLiteral("Pennantry Sport")).done);
    EXPECT_FALSE(settings::loadIniFile(file).document.hasSection(QStringLiteral("Pennantry Sport")));
    EXPECT_TRUE(services.removeOdbcDataSource(QStringLiteral("Never there")).done);
}

} // namespace

namespace {

TEST_F(MachineServicesTest, MachineSetUpHelpers)
{
    EXPECT_EQ(RemoveLastSegment(QStringLiteral("Software\\Kestrelby\\Launcher"), QStringLiteral("\\")),
              QStringLiteral("Software\\Kestrelby\\"));
    EXPECT_EQ(RemoveLastSegment(QStringLiteral("plain"), QStringLiteral("\\")), QString());
    EXPECT_EQ(DriveLetterToNumber(QStringLiteral("c")), 3);
    EXPECT_EQ(DriveLetterToNumber(QStringLiteral("Z")), 26);
    EXPECT_EQ(DriveLetterToNumber(QStringLiteral("7")), 0);
    EXPECT_EQ(FirstPathSegment(QStringLiteral("\\\\SERVER\\share\\x")), QStringLiteral("SERVER"));

    const QString list = settings.path(QStringLiteral("primerlistIB.cfg"));
    WriteTextFile(list, "1,S,a.sql\r\n742,R,FixKeys\r\n\r\n");
    EXPECT_EQ(ReadScriptListLevel(list), 742);
    WriteTextFile(list, "1,S,a.sql\nabc,S,b.sql\n");
    EXPECT_EQ(ReadScriptListLevel(list), 0);
    EXPECT_EQ(ReadScriptListLevel(settings.path(QStringLiteral("missing.cfg"))), 0);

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
    EXPECT_EQ(RunAndWait(QStringLiteral("/no/such/program")), -1);
    EXPECT_EQ(RunAndWait(QStringLiteral("sh -c \"exit 3\"")), 3);
    EXPECT_GT(GetDiskSizeBytes(settings.path(QString())), 0);
}

// The credentials file written by the set-up: where the program reads it,
// owner-only from the moment it exists whatever the umask, with the password
// in the secret store; over a file beside the program when one is there.
TEST_F(MachineServicesTest, TheCredentialsFileIsWrittenWhereItIsReadAndOwnerOnly)
{
    const auto previousCipher = SetCredentialCipher([](const QString &s) { return EncryptText(s); });
    const mode_t previousMask = ::umask(0);
    QList<QFileDevice::Permissions> temporaryModes;
    const auto previousObserver = settings::setAtomicWriteObserver(
        [&](const QString &temporary) { temporaryModes << QFile::permissions(temporary); });
    struct Case {
        bool besideTheProgram;
        const char *password;
    };
    for (const Case c : {Case{false, "first"}, Case{true, "second"}}) {
        const QString beside = programFolder() + QStringLiteral("/pennantry.ini");
        if (c.besideTheProgram)
            WriteTextFile(beside, "[Setup]\r\n");
        const QString expected = c.besideTheProgram ? beside : settings.path(QStringLiteral("machine/pennantry.ini"));
        EXPECT_TRUE(WriteCredentialsFile(QStringLiteral("sysdba"), QString::fromLatin1(c.password), QString(),
                                         QStringLiteral("pennantry.ini")));
        const QByteArray text = ScratchSettings::read(expected);
        EXPECT_TRUE(text.startsWith("[Setup]\r\nAccess1=")) << text.constData();
        EXPECT_FALSE(text.contains("Access2")) << text.constData();
        EXPECT_FALSE(text.contains(c.password));
        EXPECT_EQ(QFile::permissions(expected) & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner);
        const ServerCredentials read = ReadDatabaseCredentials(true);
        EXPECT_EQ(read.user, QStringLiteral("sysdba"));
        EXPECT_EQ(read.password, QString::fromLatin1(c.password));
    }
    settings::setAtomicWriteObserver(previousObserver);
    ::umask(previousMask);
    SetCredentialCipher(previousCipher);
    ASSERT_FALSE(temporaryModes.isEmpty());
    for (const QFileDevice::Permissions mode : temporaryModes)
        EXPECT_EQ(mode & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace
