// The Data Manager's logic on real database files: the first database of a
// new installation, launching, adding, making and removing locations, and
// what bad input gives.

#include "MaintenanceFixture.h"

#include "maintenance/DataManager.h"
#include "maintenance/PasswordHash.h"
#include "maintenance/PublishedLocations.h"
#include "platform/archive/Zip.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "platform/machine/MachineServices.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>


using namespace pennant;
using namespace pennant::test;
using ui::Button;

namespace {

QString firstValue(const QString &file, const QString &sql)
{
    db::Connection c;
    c.open({file, QStringLiteral("SYSDBA"), {}, {}, 15});
    db::Transaction tr(c);
    db::Query q(tr, sql);
    q.open();
    const QString v = q.asString(0);
    tr.commit();
    return v;
}

QString idctrl(const QString &file, const QString &column)
{
    return firstValue(file, QStringLiteral("select ") + column + QStringLiteral(" from IDCtrl"));
}

class DataManagerTest : public MaintenanceTest {
protected:
    DataManagerTest()
    {
        StartUpFlag() = true;
        environment.applicationTitle = QStringLiteral("Pennantry Vudorer");
        environment.programVersion = QStringLiteral("8.0.0");
        environment.programFile = programFolder() + QStringLiteral("/pennantIB");
        WriteSetting(QStringLiteral("Data Folder"), dataFolder(), QStringLiteral("S"), true, ProductKey);
    }
    QString dataFolder() const { return settings.path(QStringLiteral("data")); }
    void installTemplate(int builtTo = 2500)
    {
        MakeDatabaseFile(programFolder() + QStringLiteral("/pennant.fdb"), builtTo);
    }
    void installScriptList(int level = 2500)
    {
        WriteTextFile(programFolder() + QStringLiteral("/primerlistIB.cfg"),
                      QByteArray("1,S,first.sql\n") + QByteArray::number(level) + ",S,last.sql\n");
    }
    // A location dialog that accepts what it proposes (with a description of
    // its own when given).
    void acceptDialog(DataManager &m, const QString &description = {})
    {
        m.locationDialog = [this, description](const LocationDetails &proposal) {
            proposals << proposal;
            DataManager::LocationDialogOutcome out;
            out.accepted = true;
            out.details = proposal;
            if (!description.isEmpty())
                out.details.description = description;
            return out;
        };
    }
    PennantRec localRec(const QString &description, const QString &file) const
    {
        PennantRec r;
        r.Description = description;
        r.Location = file;
        r.Username = QStringLiteral("admin");
        r.Password = QStringLiteral("tulivexo");
        return r;
    }
    QStringList askedTexts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t;
    }

    DataManagerEnvironment environment;
    QList<LocationDetails> proposals;
};

TEST_F(DataManagerTest, ANewcomerGetsTheOrganisationsDatabaseFromTheTemplate)
{
    installTemplate();
    installScriptList();
    DataManager m(environment);
    EXPECT_EQ(m.show(), 0);
    EXPECT_FALSE(m.view().launchEnabled);
    EXPECT_EQ(m.view().instruction, QStringLiteral("Select File --> Add Location to add to list"));

    dialogs.answerText(QStringLiteral("North & District. Club"), QStringLiteral("Enter location name"));
    m.activate();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().at(0).text,
              QStringLiteral("This is the first time you have run Pennantry Vudorer since setup. You will now be given "
                             "the chance to setup your own database."));
    EXPECT_EQ(dialogs.asked().at(1).title, QStringLiteral("New Pennantry Vudorer Location"));
    EXPECT_EQ(dialogs.asked().at(1).initial, QStringLiteral("My Organisation"));

    // The folder name loses / \ & and .; the file is a whole copy of the template.
    const QString folder = dataFolder() + QStringLiteral("/North  District Club");
    const QString file = folder + QStringLiteral("/pennant.fdb");
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("pennant.fdb")}); // no temporary left
    ASSERT_EQ(m.table().count(), 1);
    const PennantRec &r = m.table()[1];
    EXPECT_EQ(r.Location, file);
    EXPECT_EQ(r.Description, QStringLiteral("North  District Club"));
    EXPECT_EQ(r.Username, QStringLiteral("admin"));
    EXPECT_EQ(r.Password, QStringLiteral("tulivexo"));
    EXPECT_EQ(r.LocationType, QStringLiteral("SIN"));
    EXPECT_EQ(m.state().current, 1);
    EXPECT_TRUE(m.launchRequested());
    // Stamped: the start-up wizard is due and the organisation named.
    EXPECT_EQ(idctrl(file, QStringLiteral("RunSetupWizard")), QStringLiteral("T"));
    EXPECT_EQ(idctrl(file, QStringLiteral("Registration_Name")), QStringLiteral("My Organisation"));
    EXPECT_EQ(idctrl(file, QStringLiteral("Real_Registration_Name")), QStringLiteral("My Organisation"));

    // And the launch hands the new database over.
    const auto launched = m.launch();
    ASSERT_TRUE(launched.has_value()) << askedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(launched->connectString, file);
    EXPECT_EQ(launched->autoLoginUser, QStringLiteral("admin"));
    EXPECT_EQ(launched->autoLoginPassword, QStringLiteral("tulivexo"));
    EXPECT_FALSE(launched->testMode);
    EXPECT_TRUE(QFileInfo(launched->exportFolder).isDir());
    EXPECT_TRUE(launched->exportFolder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(launched->databaseFile.endsWith(QStringLiteral("pennant.fdb"))) << launched->databaseFile.toStdString();

    // Stored for the next start.
    LocationTable stored;
    LoadLocations(stored);
    EXPECT_EQ(stored.count(), 1);
    EXPECT_EQ(GetSelectedLocation(), QStringLiteral("1"));
}

TEST_F(DataManagerTest, FirstRunNamingAttemptsCancelAndFailures)
{
    installTemplate();
    QDir().mkpath(dataFolder() + QStringLiteral("/Taken"));
    WriteSetting(QStringLiteral("First Time Run"), 1, QStringLiteral("I"), true, ProductKey);
    {
        // Three unusable names: the database is made as "My Organisation".
        DataManager m(environment);
        m.show();
        dialogs.answerText(QStringLiteral("./&")).answerText(QStringLiteral("Taken")).answerText(QStringLiteral("Taken"));
        EXPECT_TRUE(m.createFirstDatabase(QStringLiteral("A.B/C & D")));
        EXPECT_EQ(dialogs.asked().at(1).initial, QStringLiteral("ABC  D"));
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("Please enter your organisation name.")));
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("The folder %1 already exists.\nPlease try again.")
                                              .arg(QDir::toNativeSeparators(dataFolder() + QStringLiteral("/Taken")))));
        EXPECT_TRUE(askedTexts().contains(
            QStringLiteral("Your Pennantry Vudorer database will be created with the name \"My Organisation\"")));
        EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("/My Organisation/pennant.fdb")).isFile());
    }
    dialogs.clear();
    {
        // Cancelled, and not to be asked again.
        DataManager m(environment);
        m.show();
        dialogs.answerCancel().answer(Button::No, QStringLiteral("prompted again next time"));
        EXPECT_FALSE(m.createFirstDatabase(QStringLiteral("Club")));
        EXPECT_EQ(ReadSetting(QStringLiteral("First Time Run"), 9, QStringLiteral("I"), true, ProductKey).toInt(), 0);
        EXPECT_EQ(m.table().count(), 1);
    }
    dialogs.clear();
    {
        // No template: said so, nothing added.
        QFile::remove(programFolder() + QStringLiteral("/pennant.fdb"));
        WriteSetting(QStringLiteral("First Time Run"), 1, QStringLiteral("I"), true, ProductKey);
        DataManager m(environment);
        m.show();
        dialogs.answerText(QStringLiteral("Second"));
        EXPECT_FALSE(m.createFirstDatabase(QStringLiteral("Club")));
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("The blank database to be copied was not found.")));
        EXPECT_EQ(ReadSetting(QStringLiteral("First Time Run"), 9, QStringLiteral("I"), true, ProductKey).toInt(), 0);
        EXPECT_EQ(m.table().count(), 1);
    }
}

TEST_F(DataManagerTest, ACopyIsWholeOrNothing)
{
    const QString source = settings.path(QStringLiteral("source.bin"));
    QByteArray bytes(3 * 1024 * 1024 + 17, 'x');
    bytes[5] = 'y';
    WriteTextFile(source, bytes);
    const QString target = settings.path(QStringLiteral("out/pennant.fdb"));
    QDir().mkpath(settings.path(QStringLiteral("out")));
    EXPECT_TRUE(CopyFileWhole(source, target).isEmpty());
    EXPECT_EQ(ScratchSettings::read(target), bytes);

    // A failed copy leaves the file that was there, and no temporary file.
    WriteTextFile(target, "old");
    EXPECT_FALSE(CopyFileWhole(settings.path(QStringLiteral("missing.bin")), target).isEmpty());
    EXPECT_EQ(ScratchSettings::read(target), QByteArray("old"));
    EXPECT_FALSE(CopyFileWhole(source, settings.path(QStringLiteral("no/such/folder/pennant.fdb"))).isEmpty());
    EXPECT_EQ(QDir(settings.path(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QStringLiteral("pennant.fdb")});
}

TEST_F(DataManagerTest, LaunchChecksTheDatabaseLevel)
{
    installScriptList(2500);
    struct Case {
        int builtTo;
        std::optional<Button> answer; // to the compact question
        bool launched;
        const char *message;
    } cases[] = {
        {2500, std::nullopt, true, nullptr},
        {1855, std::nullopt, false, "This database is from an older version which cannot be upgraded directly"},
        {2000, Button::Cancel, false, "you must compact (back up and then restore)"},
        {2490, Button::No, true, "it is advisable to compact"},
        {2490, Button::Cancel, false, "it is advisable to compact"},
        {2600, Button::Yes, true, "You appear to have data which is more recent"},
        {2600, Button::No, false, "You appear to have data which is more recent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.builtTo);
        dialogs.clear();
        LocationState state;
        const QString file = settings.path(QStringLiteral("db%1/pennant.fdb").arg(c.builtTo));
        MakeDatabaseFile(file, c.builtTo);
        PennantRec r = localRec(QStringLiteral("Club"), file);
        r.TestData = QStringLiteral("1");
        state.table.append(r);
        RefreshLocations(state.table);
        DataManager m(environment, state);
        ASSERT_EQ(m.show(), 1);
        if (c.answer)
            dialogs.answer(*c.answer, QString::fromUtf8(c.message));
        const auto result = m.launch();
        EXPECT_EQ(result.has_value(), c.launched);
        if (c.message)
            EXPECT_TRUE(askedTexts().join(QLatin1Char('\n')).contains(QString::fromUtf8(c.message)))
                << askedTexts().join(QLatin1Char('\n')).toStdString();
        if (result) {
            EXPECT_TRUE(result->testMode);
            EXPECT_EQ(result->currentLocation, 1);
        }
    }
}

TEST_F(DataManagerTest, LaunchRefusals)
{
    LocationState state;
    const QString file = settings.path(QStringLiteral("club/pennant.fdb"));
    MakeDatabaseFile(file);
    state.table.append(localRec(QStringLiteral("Club"), file));
    RefreshLocations(state.table);
    DataManager m(environment, state);
    m.show();
    // No script list beside the program.
    EXPECT_FALSE(m.launch().has_value());
    EXPECT_TRUE(askedTexts().last().startsWith(QStringLiteral("You are missing the configuration file primerlistib.cfg")));

    installScriptList();
    state.table[1].LocationType = QStringLiteral("SPX");
    EXPECT_FALSE(m.launch().has_value());
    EXPECT_TRUE(askedTexts().last().startsWith(QStringLiteral("This is now an unsupported database type.")));

    // An edition whose default sport is not the database's asks first.
    state.table[1].LocationType = QStringLiteral("SIN");
    environment.clientId = QStringLiteral("0003");
    DataManager basketball(environment, state);
    basketball.show();
    dialogs.answer(Button::No, QStringLiteral("is not basketball"));
    EXPECT_FALSE(basketball.launch().has_value());
    dialogs.answer(Button::Yes, QStringLiteral("is not basketball"));
    EXPECT_TRUE(basketball.launch().has_value());

    // Nothing to launch.
    DeleteLocationKeys();
    LocationState empty;
    DataManager none(environment, empty);
    none.show();
    EXPECT_FALSE(none.launch().has_value());
}

TEST_F(DataManagerTest, AFileThatIsNoDatabaseIsReportedAndOfferedAgain)
{
    installScriptList();
    const QString file = settings.path(QStringLiteral("bogus/pennant.fdb"));
    WriteTextFile(file, QByteArray(8192, 'z'));
    LocationState state;
    state.table.append(localRec(QStringLiteral("Bogus"), file));
    state.table.append(localRec(QStringLiteral("Missing"), settings.path(QStringLiteral("none/pennant.fdb"))));
    RefreshLocations(state.table);
    DataManager m(environment, state);
    m.show(); // connecting shows the error; the location stays selected
    EXPECT_EQ(state.current, 1);
    EXPECT_TRUE(m.view().launchEnabled);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(
        QStringLiteral("An error has occurred in connecting to database. The error message was\n")));
    EXPECT_FALSE(m.launch().has_value());
    m.showLocation(2);
    EXPECT_FALSE(m.launch().has_value());
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
}

TEST_F(DataManagerTest, RemovingRenumbersTheRest)
{
    LocationState state;
    for (int n = 1; n <= 4; ++n)
        state.table.append(localRec(QStringLiteral("Club %1").arg(n), settings.path(QStringLiteral("%1.fdb").arg(n))));
    RefreshLocations(state.table);
    DataManager m(environment, state);
    m.show();
    m.showLocation(2);
    dialogs.answer(Button::No, QStringLiteral("Are you sure you wish to remove \"Club 2\" from the list?"));
    m.removeLocation();
    EXPECT_EQ(state.table.count(), 4);
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to remove \"Club 2\" from the list?"));
    m.removeLocation();
    ASSERT_EQ(state.table.count(), 3);
    EXPECT_EQ(state.table[2].Description, QStringLiteral("Club 3"));
    EXPECT_EQ(state.table[3].Description, QStringLiteral("Club 4"));
    LocationTable stored;
    LoadLocations(stored);
    ASSERT_EQ(stored.count(), 3);
    EXPECT_EQ(stored[2].Location, settings.path(QStringLiteral("3.fdb")));
    EXPECT_EQ(stored[3].Location, settings.path(QStringLiteral("4.fdb")));
}

TEST_F(DataManagerTest, AddingAnExistingDatabaseOrItsBackup)
{
    LocationState state;
    DataManager m(environment, state);
    m.show();
    acceptDialog(m);
    const QString file = dataFolder() + QStringLiteral("/League/pennant.fdb");
    MakeDatabaseFile(file);
    dialogs.answerText(file);
    m.addExistingLocation();
    ASSERT_EQ(state.table.count(), 1);
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_EQ(proposals[0].description, QStringLiteral("League")); // the folder of a database file
    EXPECT_EQ(proposals[0].connectionType, 0);
    EXPECT_EQ(proposals[0].protocol, -1);
    EXPECT_EQ(state.table[1].Location, file);
    EXPECT_EQ(state.table[1].Protocol, -1);
    EXPECT_EQ(state.current, 1);

    // The same file in another case: offered to select instead.
    const QString otherCase = dataFolder() + QStringLiteral("/LEAGUE/PENNANT.FDB");
    QDir().mkpath(QFileInfo(otherCase).path());
    QFile::copy(file, otherCase);
    dialogs.answerText(otherCase).answer(Button::Yes, QStringLiteral("This data is already installed in the Data Manager"));
    m.addExistingLocation();
    EXPECT_EQ(state.table.count(), 1);

    // A backup is restored beside itself as a database, then added.
    const QString backup = dataFolder() + QStringLiteral("/Saved/club.fbk");
    QDir().mkpath(QFileInfo(backup).path());
    db::Services().backup(file, backup, {false});
    dialogs.answerText(backup);
    m.addExistingLocation();
    ASSERT_EQ(state.table.count(), 2);
    EXPECT_EQ(state.table[2].Location, dataFolder() + QStringLiteral("/Saved/club.fdb"));
    EXPECT_EQ(firstValue(state.table[2].Location, QStringLiteral("select Built_to from VersionIB")),
              QStringLiteral("2500"));

    // Not a database file at all; a file that is not there.
    dialogs.answerText(settings.path(QStringLiteral("notes.txt")));
    WriteTextFile(settings.path(QStringLiteral("notes.txt")), "x");
    m.addExistingLocation();
    dialogs.answerText(settings.path(QStringLiteral("gone.fdb")));
    m.addExistingLocation();
    EXPECT_EQ(askedTexts().filter(QStringLiteral("You have not selected a valid database file.")).size(), 2);
    EXPECT_EQ(state.table.count(), 2);
}

TEST_F(DataManagerTest, AZippedBackupMustHoldOneBackup)
{
    LocationState state;
    DataManager m(environment, state);
    m.show();
    acceptDialog(m, QStringLiteral("From zip"));
    const auto makeZip = [&](const QString &zipPath, const QList<QPair<QString, QByteArray>> &entries) {
        archive::ZipWriter zip;
        archive::ZipError error;
        ASSERT_TRUE(zip.create(zipPath, &error)) << error.text().toStdString();
        for (const auto &[name, data] : entries)
            ASSERT_TRUE(zip.addData(name, data, &error)) << error.text().toStdString();
        ASSERT_TRUE(zip.commit(&error)) << error.text().toStdString();
    };
    QDir().mkpath(dataFolder());
    makeZip(dataFolder() + QStringLiteral("/two.zip"), {{QStringLiteral("a.fbk"), "a"}, {QStringLiteral("b.fbk"), "b"}});
    makeZip(dataFolder() + QStringLiteral("/sql.zip"), {{QStringLiteral("upgrade.sql"), "select"}});
    for (const char *name : {"/two.zip", "/sql.zip"}) {
        dialogs.answerText(dataFolder() + QString::fromUtf8(name));
        m.addExistingLocation();
        EXPECT_EQ(askedTexts().last(),
                  QStringLiteral("The zip file must contain a single backup file with the gbk or fbk extension."));
    }

    // One backup, even in a folder inside the archive: extracted beside the
    // zip, restored, added.
    TestDatabase source;
    EnsureMaintenanceTables(source.connection());
    source.connection().close();
    const QString fbk = settings.path(QStringLiteral("made.fbk"));
    db::Services().backup(source.path(), fbk, {false});
    makeZip(dataFolder() + QStringLiteral("/good.zip"), {{QStringLiteral("inner/club.fbk"), ScratchSettings::read(fbk)}});
    dialogs.answerText(dataFolder() + QStringLiteral("/good.zip"));
    m.addExistingLocation();
    ASSERT_EQ(state.table.count(), 1) << askedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(state.table[1].Location, dataFolder() + QStringLiteral("/club.fdb"));
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("/club.fbk")).isFile());
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/inner")));
}

TEST_F(DataManagerTest, MakingANewDatabase)
{
    installTemplate();
    LocationState state;
    DataManager m(environment, state);
    m.show();
    acceptDialog(m, QStringLiteral("Winter comp"));
    WriteSetting(QStringLiteral("Install_Organisation"), QStringLiteral("Hills League"), QStringLiteral("S"), true, ProductKey);
    const QString folder = dataFolder() + QStringLiteral("/Winter");
    dialogs.answerText(folder, QStringLiteral("Please make a new data folder"));
    m.makeNewLocation();
    ASSERT_EQ(state.table.count(), 1);
    EXPECT_EQ(state.table[1].Location, folder + QStringLiteral("/pennant.fdb"));
    EXPECT_EQ(state.table[1].Description, QStringLiteral("Winter comp"));
    EXPECT_EQ(idctrl(state.table[1].Location, QStringLiteral("Registration_Name")), QStringLiteral("Hills League"));

    // A folder with an old database: asked before it is replaced; "pennant.fdb" written beside it.
    const QString old = dataFolder() + QStringLiteral("/Old");
    WriteTextFile(old + QStringLiteral("/pennant.gdb"), "old");
    dialogs.answerText(old).answer(Button::No, QStringLiteral("There is already a database in this location"));
    m.makeNewLocation();
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral("/pennant.fdb")));
    dialogs.answerText(old).answer(Button::Yes, QStringLiteral("There is already a database in this location"));
    m.makeNewLocation();
    EXPECT_TRUE(QFileInfo(old + QStringLiteral("/pennant.fdb")).isFile());
    EXPECT_EQ(ScratchSettings::read(old + QStringLiteral("/pennant.gdb")), QByteArray("old"));
    EXPECT_EQ(state.table.count(), 2);

    // A cancelled location dialog adds nothing and stamps nothing.
    m.locationDialog = [](const LocationDetails &d) { return DataManager::LocationDialogOutcome{false, d, {}}; };
    dialogs.answerText(dataFolder() + QStringLiteral("/Third"));
    m.makeNewLocation();
    EXPECT_EQ(state.table.count(), 2);
    EXPECT_NE(idctrl(dataFolder() + QStringLiteral("/Third/pennant.fdb"), QStringLiteral("Registration_Name")),
              QStringLiteral("Hills League"));
}

TEST_F(DataManagerTest, FullListsRefuseNewLocations)
{
    LocationState state;
    for (int n = 1; n <= LocationTable::MaxLocations; ++n)
        state.table.append(localRec(QStringLiteral("L%1").arg(n), QStringLiteral("/nowhere/%1.fdb").arg(n)));
    DataManager m(environment, state);
    m.addExistingLocation();
    m.makeNewLocation();
    EXPECT_EQ(askedTexts().filter(QStringLiteral("You may only have 500 locations")).size(), 2);
    EXPECT_EQ(state.table.count(), 500);
}

// The fallback name of a first run whose names were all refused never
// replaces a database that an earlier first run made under it.
TEST_F(DataManagerTest, TheFirstRunNeverReplacesADatabase)
{
    installTemplate();
    const QString earlier = dataFolder() + QStringLiteral("/My Organisation/pennant.fdb");
    MakeDatabaseFile(earlier);
    {
        db::Connection c;
        c.open({earlier, QStringLiteral("SYSDBA"), {}, {}, 15});
        db::Transaction tr(c);
        db::Query q(tr, QStringLiteral("update IDCtrl set Registration_Name = 'Earlier Club'"));
        q.execute();
        tr.commit();
    }
    DataManager m(environment);
    m.show();
    dialogs.answerText(QString()).answerText(QStringLiteral("&")).answerText(QStringLiteral("./"));
    EXPECT_TRUE(m.createFirstDatabase(QString()));
    EXPECT_TRUE(askedTexts().contains(
        QStringLiteral("Your Pennantry Vudorer database will be created with the name \"My Organisation 2\"")));
    EXPECT_EQ(idctrl(earlier, QStringLiteral("Registration_Name")), QStringLiteral("Earlier Club"));
    const QString made = dataFolder() + QStringLiteral("/My Organisation 2/pennant.fdb");
    ASSERT_EQ(m.table().count(), 1);
    EXPECT_EQ(m.table()[1].Location, made);
    EXPECT_EQ(m.table()[1].Description, QStringLiteral("My Organisation 2"));
    EXPECT_EQ(idctrl(made, QStringLiteral("Registration_Name")), QStringLiteral("My Organisation"));
}

TEST_F(DataManagerTest, TheUpdateCheckAndTheUpdater)
{
    const QString name = QStringLiteral("Last Update Check");
    const auto store = [&](const QString &text) {
        WriteSetting(name, text, QStringLiteral("S"), true, ProductKey);
    };
    DataManager m(environment);
    // Nothing stored reads as 1 January 2001: due.
    EXPECT_TRUE(m.updateCheckDue(name, 1));
    const QDate today = QDate::currentDate();
    struct Case {
        int daysAgo;
        int checkDays; // 0: the default of 7
        bool due;
    } cases[] = {{0, 0, false}, {6, 0, false}, {7, 0, true}, {40, 0, true}, {2, 3, false}, {3, 3, true}};
    for (const Case &c : cases) {
        if (c.checkDays)
            WriteSetting(QStringLiteral("Update Check Days"), c.checkDays, QStringLiteral("I"), true, ProductKey);
        store(today.addDays(-c.daysAgo).toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(m.updateCheckDue(name, 1), c.due) << c.daysAgo << " days ago, every " << c.checkDays;
    }
    store(QStringLiteral("last spring"));
    EXPECT_TRUE(m.updateCheckDue(name, 1));
    EXPECT_FALSE(m.updateCheckDue(name, 0));
    EXPECT_EQ(ReadSetting(name, {}, QStringLiteral("S"), true, ProductKey).toString(),
              today.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(m.updateCheckDue(name, 1)); // just recorded
    EXPECT_FALSE(m.updateCheckDue(name, 2));

    // A due check asks; the update it brings leaves the updater to start.
    store(QStringLiteral("1/1/2020"));
    QList<UpgradeRequest> requests;
    environment.upgradeNow = [&requests](const UpgradeRequest &r) {
        requests << r;
        return UpdateOutcome{true, {QStringLiteral("a.zip"), QStringLiteral("b.zip")}};
    };
    WriteSetting(QStringLiteral("Upgrade Method"), 2, QStringLiteral("I"), true, ProductKey);
    DataManager u(environment);
    u.show();
    dialogs.clear();
    dialogs.answer(Button::Yes, QStringLiteral("Would you like to check for Pennantry Vudorer updates now ?"));
    u.runUpdateCheck();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, 2);
    EXPECT_EQ(requests[0].edition, QStringLiteral("SI"));
    EXPECT_TRUE(u.updatePending());
    EXPECT_EQ(askedTexts().last(), QStringLiteral("There is an update to Pennantry Vudorer. You must not continue to "
                                                  "use the program until this update has taken place. Press OK to "
                                                  "continue."));
    EXPECT_FALSE(u.updateCheckDue(name, 1)); // the check was recorded

    // Closing starts the updater with its seven arguments.
    const QString out = settings.path(QStringLiteral("updater-arguments.txt"));
    const QString updater = programFolder() + QStringLiteral("/Renewly");
    WriteTextFile(updater, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.toUtf8() +
                               ".part\" && mv \"" + out.toUtf8() + ".part\" \"" + out.toUtf8() + "\"\n");
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    u.closing();
    for (int i = 0; i < 300 && !QFileInfo::exists(out); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(out));
    const QStringList args = QString::fromUtf8(ScratchSettings::read(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(args, (QStringList{QString::number(QCoreApplication::applicationPid()), QStringLiteral("a.zip,b.zip"),
                                 programFolder() + QLatin1Char('/'), QStringLiteral("Pennantry Vudorer"),
                                 QStringLiteral("None"), QCoreApplication::applicationFilePath(),
                                 QStringLiteral("EN")}));
}

// Selecting a location points the reports' ODBC data source at its database;
// without the driver every selection says so.
TEST_F(DataManagerTest, SelectingPointsTheOdbcDataSourceAtTheLocation)
{
    WriteTextFile(settings.path(QStringLiteral("mountinfo")), "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    sys::SystemMachineServices machine({settings.path(QStringLiteral("mountinfo")),
                                        settings.path(QStringLiteral("odbcinst.ini")),
                                        settings.path(QStringLiteral("odbc.ini")),
                                        {settings.path(QStringLiteral("no-server"))}, 3050});
    struct Restore {
        sys::MachineServices *previous;
        ~Restore() { sys::setMachineServices(previous); }
    } restore{sys::setMachineServices(&machine)};

    environment.odbcDataSourceName = QStringLiteral("Pennantry League");
    environment.odbcDriverFile = QStringLiteral("/usr/lib/odbc/libgemini.so");
    environment.databaseCredentials = [](bool) { return DatabaseCredentials{QStringLiteral("SYSDBA"), QStringLiteral("pw")}; };
    const QString north = settings.path(QStringLiteral("north/pennant.fdb"));
    const QString south = settings.path(QStringLiteral("south/pennant.fdb"));
    MakeDatabaseFile(north);
    MakeDatabaseFile(south);
    LocationState state;
    state.table.append(localRec(QStringLiteral("North"), north));
    state.table.append(localRec(QStringLiteral("South"), south));
    RefreshLocations(state.table);
    const QString driverMissing = QStringLiteral("The Gemini ODBC drivers are not installed, you will not be able to "
                                                 "access reports.\nPlease contact Kestrelby support for assistance.");
    {
        DataManager m(environment, state);
        m.show();
        m.showLocation(2);
        m.showLocation(1);
        EXPECT_EQ(askedTexts().filter(driverMissing).size(), 3);
        EXPECT_FALSE(QFileInfo::exists(settings.path(QStringLiteral("odbc.ini"))));
    }
    dialogs.clear();
    WriteTextFile(settings.path(QStringLiteral("odbcinst.ini")), "[Gemini InterBase ODBC Driver 2.0]\nDriver=x.so\n");
    DataManager m(environment, state);
    m.show();
    m.showLocation(2);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join(QLatin1Char('\n')).toStdString();
    const settings::IniDocument doc = settings::loadIniFile(settings.path(QStringLiteral("odbc.ini"))).document;
    const auto value = [&](const char *key) {
        return doc.value(QStringLiteral("Pennantry League"), QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
    };
    EXPECT_EQ(value("Database"), south);
    EXPECT_EQ(value("Server"), QString());
    EXPECT_EQ(value("Protocol"), QStringLiteral("1"));
    EXPECT_EQ(value("Driver"), environment.odbcDriverFile);
    EXPECT_EQ(value("UID"), QStringLiteral("SYSDBA"));
    EXPECT_EQ(value("Dialect"), QStringLiteral("3"));
    EXPECT_EQ(value("CharacterSet"), QStringLiteral("NONE"));
    EXPECT_EQ(value("Password"), QStringLiteral("<none>")); // never written in clear
}

// A client workstation that runs the program from the main workstation's
// folder takes over the locations published there each time the window
// becomes active, silently; from the menu the outcome is told. The import
// changes the list in memory only.
TEST_F(DataManagerTest, AClientWorkstationTakesOverThePublishedLocations)
{
    WriteTextFile(settings.path(QStringLiteral("mountinfo")),
                  "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:9 / " + programFolder().toUtf8() +
                      " rw - cifs //mainpc/pennant rw\n");
    sys::SystemMachineServices machine({settings.path(QStringLiteral("mountinfo")), {}, {}, {}, 3050});
    struct Restore {
        sys::MachineServices *previous;
        ~Restore() { sys::setMachineServices(previous); }
    } restore{sys::setMachineServices(&machine)};
    settings::setInstallationType(3);

    const QString own = settings.path(QStringLiteral("own/pennant.fdb"));
    MakeDatabaseFile(own);
    LocationState state;
    state.table.append(localRec(QStringLiteral("Own"), own));
    RefreshLocations(state.table);
    PennantRec published;
    published.Description = QStringLiteral("Main league");
    published.Location = QStringLiteral("/srv/league/pennant.fdb");
    published.Server = QStringLiteral("mainpc");
    published.ConnectionType = 1;
    published.Username = QStringLiteral("clerk");
    PublishLocation(published, 4, true);

    DataManager m(environment, state);
    m.show();
    dialogs.clear();
    m.activate();
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(state.table.count(), 2);
    EXPECT_EQ(state.table[2].Location, published.Location);
    EXPECT_EQ(state.table[2].Server, QStringLiteral("mainpc"));
    EXPECT_EQ(state.table[2].ExeFile, environment.programFile);
    EXPECT_EQ(state.current, 1); // the remembered selection
    LocationTable stored;
    LoadLocations(stored);
    EXPECT_EQ(stored.count(), 1);

    m.updateFromMainWorkstation(true);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text,
              QStringLiteral("Seach and Add complete.  No new locations were added.\r\r and no locations were updated."));
}

// Editing a location: what the dialog proposes, and what is stored after OK
// and after Cancel (the publishing choice and a browsed workstation path are
// kept even then).
TEST_F(DataManagerTest, EditingALocation)
{
    WriteSetting(QStringLiteral("Publish Locations"), 1, QStringLiteral("I"), true, ProductKey);
    LocationState state;
    PennantRec server = localRec(QStringLiteral("League"), QStringLiteral("/srv/league/pennant.fdb"));
    server.Server = QStringLiteral("dbhost");
    server.ConnectionType = 1;
    server.Protocol = 0;
    server.ExeFile = QStringLiteral("/mnt/main/pennantIB");
    state.table.append(server);
    RefreshLocations(state.table);
    DataManager m(environment, state);
    state.current = 1; // selected without connecting to it

    LocationDetails proposed;
    LocationDetails answer;
    bool ok = false;
    QString browsed;
    m.locationDialog = [&](const LocationDetails &d) {
        proposed = d;
        return DataManager::LocationDialogOutcome{ok, answer, browsed};
    };

    // Cancel, with "Publish Location" ticked and a workstation path browsed.
    answer = ProposeLocationDetails(0, &state.table[1], {}, {}, state.table);
    answer.publish = true;
    answer.description = QStringLiteral("Not kept");
    browsed = QStringLiteral("/mnt/dbhost/league/pennant.fdb");
    EXPECT_FALSE(m.editLocationDetails(0, {}, {}));
    EXPECT_EQ(proposed.description, QStringLiteral("League"));
    EXPECT_EQ(proposed.connectionType, 1);
    EXPECT_EQ(proposed.protocol, 0);
    EXPECT_EQ(proposed.exeFile, server.ExeFile);
    EXPECT_TRUE(proposed.exeVisible);
    EXPECT_TRUE(proposed.publishVisible);
    EXPECT_FALSE(proposed.publish);
    EXPECT_TRUE(proposed.testDataVisible);
    EXPECT_EQ(LocationPublishedAt(server.Location), 1);
    LocationTable stored;
    LoadLocations(stored);
    EXPECT_EQ(stored[1].Description, QStringLiteral("League"));
    EXPECT_EQ(stored[1].WorkStationPath, browsed);

    // OK as a local location without a protocol, no longer published.
    browsed.clear();
    answer = ProposeLocationDetails(0, &state.table[1], {}, {}, state.table);
    EXPECT_TRUE(answer.publish);
    answer.publish = false;
    answer.description = QStringLiteral("League (local)");
    answer.connectionType = 0;
    answer.protocol = -1;
    answer.testData = true;
    ok = true;
    EXPECT_TRUE(m.editLocationDetails(0, {}, {}));
    EXPECT_EQ(LocationPublishedAt(server.Location), 0);
    LoadLocations(stored);
    EXPECT_EQ(stored[1].Description, QStringLiteral("League (local)"));
    EXPECT_EQ(stored[1].ConnectionType, 0);
    EXPECT_EQ(stored[1].Protocol, 0);
    EXPECT_EQ(stored[1].Server, QStringLiteral("dbhost")); // the hidden box kept it
    EXPECT_EQ(stored[1].TestData, QStringLiteral("1"));
    EXPECT_EQ(stored[1].LocationType, QStringLiteral("SIN"));
    EXPECT_EQ(stored[1].WorkStationPath, QStringLiteral("/mnt/dbhost/league/pennant.fdb"));
}

} // namespace
