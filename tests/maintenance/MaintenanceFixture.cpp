/*
 * Gives each maintenance test a known global state and builds the databases and files it works on.
 * The fixture's constructor and destructor set and clear process-wide values, so they work as a
 * pair around each test. The file makers build a scratch TestDatabase, adjust it through its
 * connection, close it and copy the file to the path the test asked for. The remaining helpers
 * read or write single rows and text files.
 */
#include "MaintenanceFixture.h"
#include "TestSql.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "BuildPaths.h"

namespace pennant::test {

MaintenanceTest::MaintenanceTest()
{
    // filesRoot() reads the settings member, which is already constructed when this body runs.
    SetFilesRoot(filesRoot());
    DataLocations() = LocationState{};
    ThisComputer() = ComputerIdentity{QStringLiteral("deskone.club.local"), QStringLiteral("10.1.2.3")};
}

MaintenanceTest::~MaintenanceTest()
{
    // These values outlive the fixture object, so without the reset the next test in the same
    // process would start with this one's root, locations and computer identity.
    SetFilesRoot({});
    DataLocations() = LocationState{};
    ThisComputer() = ComputerIdentity{};
}

namespace {

bool hasTable(db::Connection &c, const QString &name)
{
    // Firebird stores unquoted identifiers in upper case, so the name is raised to match the
    // catalogue.
    return count(c, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"), {name.toUpper()}) > 0;
}

} // namespace

void EnsureMaintenanceTables(db::Connection &c, int builtTo)
{
    // Each table is checked separately, so a database that has only some of them keeps those and
    // their rows.
    if (!hasTable(c, QStringLiteral("USERS")))
        exec(c, QStringLiteral("create table Users (User_ID varchar(8) not null primary key, "
                               "Password_ varchar(128), Level_ integer)"));
    if (!hasTable(c, QStringLiteral("IDCTRL"))) {
        exec(c, QStringLiteral(
                    "create table IDCtrl (ID integer, RunSetupWizard char(1), HoopExp2 varchar(255), "
                    "UseTeamsasUmpires char(1), UseClubsasUmpires char(1), UseUmpirePayments char(1), "
                    "Default_State varchar(40), DefaultCountry varchar(60), DefaultCountryID integer, "
                    "Catch_Phrase varchar(200), Report_Footer_Text varchar(200), Default_Sport integer, "
                    "Real_Registration_Name varchar(100), Registration_Name varchar(100))"));
        exec(c, QStringLiteral("insert into IDCtrl (ID, RunSetupWizard, Default_Sport) values (1, 'F', 1)"));
    }
    if (!hasTable(c, QStringLiteral("COUNTRIES"))) {
        exec(c, QStringLiteral("create table Countries (CountryID integer, Name varchar(60))"));
        exec(c, QStringLiteral("insert into Countries values (13, 'Australia')"));
        exec(c, QStringLiteral("insert into Countries values (64, 'New Zealand')"));
    }
    if (!hasTable(c, QStringLiteral("REPORTS")))
        exec(c, QStringLiteral("create table Reports (ReportID integer, Name varchar(60), IsCustom char(1))"));
    if (!hasTable(c, QStringLiteral("VERSIONIB")))
        exec(c, QStringLiteral("create table VersionIB (Built_to integer)"));
    {
        db::Transaction tr(c);
        db::Query q(tr, QStringLiteral("update VersionIB set Built_to = :B"));
        q.setParam(QStringLiteral("B"), builtTo);
        // No row updated means the table is empty, so one is inserted. Calling with 2500 and then
        // 2600 therefore leaves a single row at 2600.
        if (q.execute() == 0) {
            db::Query i(tr, QStringLiteral("insert into VersionIB (Built_to) values (:B)"));
            i.setParam(QStringLiteral("B"), builtTo);
            i.execute();
        }
        tr.commit();
    }
}

void AddUser(db::Connection &c, const QString &userId, const QString &storedPassword, int level)
{
    exec(c, QStringLiteral("insert into Users (User_ID, Password_, Level_) values (?, ?, ?)"),
         {userId, storedPassword, level});
}

QString StoredPassword(db::Connection &c, const QString &userId)
{
    db::Transaction tr(c);
    db::Query q(tr, QStringLiteral("select Password_ from Users where User_ID = :U"));
    q.setParam(QStringLiteral("U"), userId);
    q.open();
    // An unknown user gives a null string. The value is taken before the commit ends the
    // transaction the query reads in.
    const QString v = q.eof() ? QString() : q.asString(QStringLiteral("Password_"));
    tr.commit();
    return v;
}

void MakeDatabaseFile(const QString &path, int builtTo)
{
    TestDatabase source;
    EnsureMaintenanceTables(source.connection(), builtTo);
    // Closed before copying, so that the copy is not taken from a file this connection still has
    // open.
    source.connection().close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy refuses to overwrite, so a file left at the path has to go first.
    QFile::remove(path);
    // A failed assertion returns from this helper only; the calling test carries on unless it
    // checks for the failure.
    ASSERT_TRUE(QFile::copy(source.path(), path)) << path.toStdString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void MakeTemplateDatabaseFile(const QString &path, std::optional<int> builtTo)
{
    TestDatabase source(TestDatabase::Kind::Template);
    // This only updates, so the level changes only if the template already holds a VersionIB row.
    if (builtTo)
        exec(source.connection(), QStringLiteral("update VersionIB set Built_to = ?"), {*builtTo});
    source.connection().close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(source.path(), path)) << path.toStdString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QString ShippedScriptList()
{
    return QStringLiteral(PENNANT_TEST_SOURCE_DIR "/schema/primerlistIB.cfg");
}

void WriteTextFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Without the Text flag the bytes are written unchanged, line endings included; the file is
    // closed when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

} // namespace pennant::test
