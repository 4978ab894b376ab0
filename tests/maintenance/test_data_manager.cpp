// The Data Manager's logic on real database files: the first database of a
// new installation, launching, adding, making and removing locations, and
// what bad input gives.

#include "MaintenanceFixture.h"
#include "TestSql.h"

#include "maintenance/DataManager.h"
#include "maintenance/MachineSetup.h"
#include "maintenance/PasswordHash.h"
#include "maintenance/PublishedLocations.h"
#include "maintenance/Version.h"
#include "maintenance/forms/frmpnylaunch.h"
#include "platform/archive/Zip.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "platform/machine/MachineServices.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>

#include <functional>

using namespace pennant;
using namespace pennant::test;
using ui::Button;

namespace {

QString firstValue(const QString &file, const QString &sql) { return pennant::test::scalarInFile(file, sql).toString(); }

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
    // The blank template and the script list beside the program, as the
    // build installs them.
    void installTemplate() { MakeTemplateDatabaseFile(programFolder() + QStringLiteral("/pennant.fdb")); }
    void installScriptList()
    {
        QFile::remove(programFolder() + QStringLiteral("/primerlistIB.cfg"));
        ASSERT_TRUE(QFile::copy(ShippedScriptList(), programFolder() + QStringLiteral("/primerlistIB.cfg")));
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
    InstallDataManagerQuestions(m);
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
    // Stamped: the start-up wizard is due and the organisation named as typed
    // (the placeholder of the installation does not stay).
    EXPECT_EQ(idctrl(file, QStringLiteral("RunSetupWizard")), QStringLiteral("T"));
    EXPECT_EQ(idctrl(file, QStringLiteral("Registration_Name")), QStringLiteral("North & District. Club"));
    EXPECT_EQ(idctrl(file, QStringLiteral("Real_Registration_Name")), QStringLiteral("North & District. Club"));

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
        InstallDataManagerQuestions(m);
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
        InstallDataManagerQuestions(m);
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
        InstallDataManagerQuestions(m);
        m.show();
        dialogs.answerText(QStringLiteral("Second"));
        bool made = true;
        EXPECT_FALSE(RunCommand([&] { made = m.createFirstDatabase(QStringLiteral("Club")); }));
        EXPECT_TRUE(made);
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("The blank database to be copied was not found.")));
        EXPECT_EQ(ReadSetting(QStringLiteral("First Time Run"), 9, QStringLiteral("I"), true, ProductKey).toInt(), 0);
        EXPECT_EQ(m.table().count(), 1);
    }
}

// The Data Manager's logic shows no error box of its own: a refusal is
// raised in the words the user reads (the window shows it), and the first
// run's refusal of a name typed goes to the window's name question.
TEST_F(DataManagerTest, RefusalsAreRaisedForTheWindow)
{
    installTemplate();
    LocationState state;
    DataManager m(environment, state);
    m.show();
    const auto refusalOf = [&](const std::function<void()> &command) {
        try {
            command();
        } catch (const EPYCException &e) {
            return e.message();
        }
        return QString();
    };
    WriteTextFile(settings.path(QStringLiteral("notes.txt")), "x");
    dialogs.answerText(settings.path(QStringLiteral("notes.txt")));
    EXPECT_EQ(refusalOf([&] { m.addExistingLocation(); }), QStringLiteral("You have not selected a valid database file."));
    m.locationDialog = [&](const LocationDetails &proposal) {
        DataManager::LocationDialogOutcome out{true, proposal, {}};
        out.details.location = settings.path(QStringLiteral("gone/pennant.fdb"));
        return out;
    };
    EXPECT_TRUE(refusalOf([&] { (void)m.editLocationDetails(1, {}, {}); })
                    .startsWith(QStringLiteral("The data location ") +
                                QDir::toNativeSeparators(settings.path(QStringLiteral("gone/pennant.fdb"))) +
                                QStringLiteral(" cannot be opened, so it was not added. The error message was\n")));
    EXPECT_EQ(state.table.count(), 0);

    QList<LocationNameQuestion> questions;
    m.locationName = [&](const LocationNameQuestion &q) -> std::optional<QString> {
        questions << q;
        if (!q.ask)
            return std::nullopt;
        return questions.size() == 1 ? QStringLiteral("./&") : QStringLiteral("Valley");
    };
    dialogs.clear();
    EXPECT_TRUE(m.createFirstDatabase(QStringLiteral("Valley Club")));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.at(0).refusal, QString());
    EXPECT_EQ(questions.at(1).refusal, QStringLiteral("Please enter your organisation name."));
    EXPECT_TRUE(questions.at(1).ask);
    EXPECT_EQ(questions.at(1).caption, QStringLiteral("New Pennantry Vudorer Location"));
    EXPECT_EQ(questions.at(1).prompt, QStringLiteral("Enter location name for your organisation's data"));
    for (const auto &q : dialogs.asked())
        EXPECT_NE(q.icon, ui::Icon::Error) << q.text.toStdString();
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
    installScriptList();
    using namespace version;
    struct Case {
        int builtTo;
        std::optional<Button> answer; // to the compact question
        bool launched;
        const char *message;
    } cases[] = {
        {SchemaLevel, std::nullopt, true, nullptr},
        {MinimumBuild - 1, std::nullopt, false, "This database is from an older version which cannot be upgraded directly"},
        {MinimumBuild, Button::Cancel, false, "you must compact (back up and then restore)"},
        {CompactBelowBuild - 1, Button::Cancel, false, "you must compact (back up and then restore)"},
        {CompactBelowBuild, Button::No, true, "it is advisable to compact"},
        {SchemaLevel - 1, Button::Cancel, false, "it is advisable to compact"},
        {SchemaLevel + 1, Button::Yes, true, "You appear to have data which is more recent"},
        {SchemaLevel + 1, Button::No, false, "You appear to have data which is more recent"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.builtTo);
        dialogs.clear();
        LocationState state;
        const QString file = settings.path(QStringLiteral("db%1/pennant.fdb").arg(++n));
        MakeTemplateDatabaseFile(file, c.builtTo);
        PennantRec r = localRec(QStringLiteral("Club"), file);
        r.TestData = QStringLiteral("1");
        state.table.append(r);
        RefreshLocations(state.table);
        DataManager m(environment, state);
        InstallDataManagerQuestions(m);
        ASSERT_EQ(m.show(), 1);
        if (c.answer)
            dialogs.answer(*c.answer, QString::fromUtf8(c.message));
        // As the window runs it: a refusal raised ends in its box.
        std::optional<DataManagerResult> result;
        RunCommand([&] { result = m.launch(); });
        EXPECT_EQ(result.has_value(), c.launched);
        if (c.message) {
            EXPECT_TRUE(askedTexts().join(QLatin1Char('\n')).contains(QString::fromUtf8(c.message)))
                << askedTexts().join(QLatin1Char('\n')).toStdString();
        }
        // A question, not an error: the window asks it with the warning icon.
        for (const auto &q : dialogs.asked()) {
            if (q.text.contains(QStringLiteral("more recent"))) {
                EXPECT_EQ(q.icon, ui::Icon::Warning);
            }
        }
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
    MakeTemplateDatabaseFile(file);
    state.table.append(localRec(QStringLiteral("Club"), file));
    RefreshLocations(state.table);
    DataManager m(environment, state);
    m.show();
    // No script list beside the program; a type no longer supported. Raised
    // in the words the window shows, no box of the logic's own.
    const auto refusal = [&] {
        try {
            (void)m.launch();
        } catch (const EPYCException &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_TRUE(refusal().startsWith(QStringLiteral("You are missing the configuration file primerlistib.cfg")));
    installScriptList();
    state.table[1].LocationType = QStringLiteral("SPX");
    EXPECT_TRUE(refusal().startsWith(QStringLiteral("This is now an unsupported database type.")));
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join(QLatin1Char('\n')).toStdString();

    // An edition whose default sport is not the database's asks first.
    state.table[1].LocationType = QStringLiteral("SIN");
    environment.clientId = QStringLiteral("0003");
    DataManager basketball(environment, state);
    basketball.show();
    dialogs.answer(Button::No, QStringLiteral("is not basketball"));
    EXPECT_FALSE(basketball.launch().has_value());
    dialogs.answer(Button::Yes, QStringLiteral("is not basketball"));
    EXPECT_TRUE(basketball.launch().has_value());

    // A database whose level cannot be read is not taken for a very old one:
    // the failed read is shown and nothing is launched.
    {
        db::Connection c;
        db::ConnectionParams params;
        params.database = file;
        c.open(params);
        db::Transaction tr(c);
        db::Query drop(tr, QStringLiteral("drop table VersionIB"));
        drop.execute();
        tr.commit();
    }
    dialogs.clear();
    std::optional<DataManagerResult> launched;
    EXPECT_FALSE(RunCommand([&] { launched = basketball.launch(); }));
    EXPECT_FALSE(launched.has_value());
    ASSERT_EQ(dialogs.asked().size(), 1);
    const QString shown = askedTexts().join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("An error has occurred in reading the version of the database"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("VERSIONIB"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("older version"))) << shown.toStdString();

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
    // As the window runs them: what the Data Manager raises ends in the error box.
    const auto launch = [&] {
        std::optional<DataManagerResult> result;
        EXPECT_FALSE(RunCommand([&] { result = m.launch(); }));
        return result.has_value();
    };
    EXPECT_FALSE(RunCommand([&] { m.show(); })); // connecting fails; the location stays selected
    EXPECT_EQ(state.current, 1);
    EXPECT_TRUE(m.view().launchEnabled);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(
        QStringLiteral("An error has occurred in connecting to database. The error message was\n")));
    EXPECT_FALSE(launch());
    EXPECT_FALSE(RunCommand([&] { m.showLocation(2); }));
    EXPECT_FALSE(launch());
    EXPECT_EQ(dialogs.asked().size(), 4);
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
}

TEST_F(DataManagerTest, RemovingRenumbersTheRest)
{
    LocationState state;
    for (int n = 1; n <= 4; ++n)
        state.table.append(localRec(QStringLiteral("Club %1").arg(n), settings.path(QStringLiteral("%1.fdb").arg(n))));
    RefreshLocations(state.table);
    DataManager m(environment, state);
    // The databases are not there: each selection raises its failure, which
    // the window shows, as here.
    RunCommand([&] { m.show(); });
    RunCommand([&] { m.showLocation(2); });
    dialogs.answer(Button::No, QStringLiteral("Are you sure you wish to remove \"Club 2\" from the list?"));
    RunCommand([&] { m.removeLocation(); });
    EXPECT_EQ(state.table.count(), 4);
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to remove \"Club 2\" from the list?"));
    RunCommand([&] { m.removeLocation(); });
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
    MakeTemplateDatabaseFile(file);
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
              QString::number(version::SchemaLevel));

    // Not a database file at all; a file that is not there.
    // Refused as the window runs the command: the refusal ends in its box.
    dialogs.answerText(settings.path(QStringLiteral("notes.txt")));
    WriteTextFile(settings.path(QStringLiteral("notes.txt")), "x");
    EXPECT_FALSE(RunCommand([&] { m.addExistingLocation(); }));
    dialogs.answerText(settings.path(QStringLiteral("gone.fdb")));
    EXPECT_FALSE(RunCommand([&] { m.addExistingLocation(); }));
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
        EXPECT_FALSE(RunCommand([&] { m.addExistingLocation(); }));
        EXPECT_EQ(askedTexts().last(),
                  QStringLiteral("The zip file must contain a single backup file with the gbk or fbk extension."));
    }

    // One backup, even in a folder inside the archive, in a zip kept
    // elsewhere: restored into a folder of its own in the data folder and
    // added; nothing is unpacked beside the zip, nothing left behind.
    TestDatabase source(TestDatabase::Kind::Template);
    source.connection().close();
    const QString fbk = settings.path(QStringLiteral("made.fbk"));
    db::Services().backup(source.path(), fbk, {false});
    const QString downloads = settings.path(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    makeZip(downloads + QStringLiteral("/good.zip"), {{QStringLiteral("inner/club.fbk"), ScratchSettings::read(fbk)}});
    dialogs.answerText(downloads + QStringLiteral("/good.zip"));
    m.addExistingLocation();
    ASSERT_EQ(state.table.count(), 1) << askedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(state.table[1].Location, dataFolder() + QStringLiteral("/club/pennant.fdb"));
    EXPECT_EQ(firstValue(state.table[1].Location, QStringLiteral("select Built_to from VersionIB")),
              QString::number(version::SchemaLevel));
    EXPECT_EQ(QDir(downloads).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("good.zip")});
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              (QStringList{QStringLiteral("club"), QStringLiteral("sql.zip"), QStringLiteral("two.zip")}));

    // The same backup again: a folder of its own beside the first, which
    // stays as it is. Cancelled, what it restored goes again.
    m.locationDialog = [](const LocationDetails &d) { return DataManager::LocationDialogOutcome{false, d, {}}; };
    dialogs.answerText(downloads + QStringLiteral("/good.zip"));
    m.addExistingLocation();
    EXPECT_EQ(state.table.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/club 2")));
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("/club/pennant.fdb")).isFile());
    LocationTable stored;
    LoadLocations(stored);
    EXPECT_EQ(stored.count(), 1);
    acceptDialog(m, QStringLiteral("Second club"));
    dialogs.answerText(downloads + QStringLiteral("/good.zip"));
    m.addExistingLocation();
    ASSERT_EQ(state.table.count(), 2);
    EXPECT_EQ(state.table[2].Location, dataFolder() + QStringLiteral("/club 2/pennant.fdb"));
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

    // A cancelled location dialog adds nothing, stamps nothing and leaves
    // the folder as it was: a new folder goes again, an old database stays.
    m.locationDialog = [](const LocationDetails &d) { return DataManager::LocationDialogOutcome{false, d, {}}; };
    dialogs.answerText(dataFolder() + QStringLiteral("/Third"));
    m.makeNewLocation();
    EXPECT_EQ(state.table.count(), 2);
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Third")));
    {
        db::Connection c;
        c.open({old + QStringLiteral("/pennant.fdb"), QStringLiteral("SYSDBA"), {}, {}, 15});
        db::Transaction tr(c);
        db::Query q(tr, QStringLiteral("update IDCtrl set Registration_Name = 'Kept Club'"));
        q.execute();
        tr.commit();
    }
    dialogs.answerText(old).answer(Button::Yes, QStringLiteral("There is already a database in this location"));
    m.makeNewLocation();
    EXPECT_EQ(idctrl(old + QStringLiteral("/pennant.fdb"), QStringLiteral("Registration_Name")), QStringLiteral("Kept Club"));
    EXPECT_EQ(QDir(old).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("pennant.fdb"), QStringLiteral("pennant.gdb")}));
    EXPECT_EQ(state.table.count(), 2);
}

TEST_F(DataManagerTest, FullListsRefuseNewLocations)
{
    LocationState state;
    for (int n = 1; n <= LocationTable::MaxLocations; ++n)
        state.table.append(localRec(QStringLiteral("L%1").arg(n), QStringLiteral("/nowhere/%1.fdb").arg(n)));
    DataManager m(environment, state);
    // Run as the window runs them: selecting a location that is not there raises.
    RunCommand([&] { m.addExistingLocation(); });
    RunCommand([&] { m.makeNewLocation(); });
    EXPECT_EQ(askedTexts().filter(QStringLiteral("You may only have 500 locations")).size(), 2);
    EXPECT_EQ(state.table.count(), 500);
}

// The fallback name of a first run whose names were all refused never
// replaces a database that an earlier first run made under it.
TEST_F(DataManagerTest, TheFirstRunNeverReplacesADatabase)
{
    installTemplate();
    const QString earlier = dataFolder() + QStringLiteral("/My Organisation/pennant.fdb");
    MakeTemplateDatabaseFile(earlier);
    {
        db::Connection c;
        c.open({earlier, QStringLiteral("SYSDBA"), {}, {}, 15});
        db::Transaction tr(c);
        db::Query q(tr, QStringLiteral("update IDCtrl set Registration_Name = 'Earlier Club'"));
        q.execute();
        tr.commit();
    }
    DataManager m(environment);
    InstallDataManagerQuestions(m);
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
    MakeTemplateDatabaseFile(north);
    MakeTemplateDatabaseFile(south);
    LocationState state;
    state.table.append(localRec(QStringLiteral("North"), north));
    state.table.append(localRec(QStringLiteral("South"), south));
    RefreshLocations(state.table);
    const QString driverMissing = QStringLiteral("The Gemini ODBC drivers are not installed, you will not be able to "
                                                 "access reports.\nPlease contact Kestrelby support for assistance.");
    {
        // Raised once the selection is done; the window shows the words alone.
        DataManager m(environment, state);
        EXPECT_FALSE(RunCommand([&] { m.show(); }));
        EXPECT_FALSE(RunCommand([&] { m.showLocation(2); }));
        EXPECT_EQ(state.current, 2);
        EXPECT_FALSE(RunCommand([&] { m.showLocation(1); }));
        EXPECT_EQ(askedTexts(), QStringList(3, driverMissing));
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

    // A data source that cannot be written does not undo the selection: the
    // location is remembered, and the failure comes once, as the window
    // shows what the selection raised.
    QFile::remove(settings.path(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(QDir().mkpath(settings.path(QStringLiteral("odbc.ini"))));
    DataManager unwritable(environment, state);
    RunCommand([&] { unwritable.show(); }); // South, remembered, fails the same way
    dialogs.clear();
    EXPECT_FALSE(RunCommand([&] { unwritable.showLocation(1); }));
    ASSERT_EQ(dialogs.asked().size(), 1) << askedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
        QStringLiteral("An error has occurred in updating the ODBC driver information in the registry.")))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_EQ(GetSelectedLocation(), QStringLiteral("1"));
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(unwritable.view().dataLocation, north + QStringLiteral(" (Local)"));
}

// Back in the Data Manager after a database was closed, the backup reminder
// (and the backup it offers) is about the database that was open, not the
// location selected in the list: one of the list, or one given with /db=.
TEST_F(DataManagerTest, TheBackupReminderIsAboutTheDatabaseThatWasOpen)
{
    const QString first = settings.path(QStringLiteral("first/pennant.fdb"));
    const QString second = settings.path(QStringLiteral("second/pennant.fdb"));
    MakeTemplateDatabaseFile(first);
    MakeTemplateDatabaseFile(second);
    LocationState state;
    state.table.append(localRec(QStringLiteral("First"), first));
    state.table.append(localRec(QStringLiteral("Second"), second));
    RefreshLocations(state.table);
    QList<PennantRec> reminded;
    environment.backupReminder = [&](PennantRec &rec) {
        reminded << rec;
        rec.BackupFile = QStringLiteral("backed-up.fbk");
    };
    struct Case {
        const char *what;
        QString inUse;
        int number; // of the location reminded of; 0: none of the list
        QString server, location;
    } cases[] = {
        {"the second location of the list", second, 2, {}, second},
        {"a server database given with /db=", QStringLiteral("dbhost/3051:/srv/league/pennant.fdb"), 0,
         QStringLiteral("dbhost/3051"), QStringLiteral("/srv/league/pennant.fdb")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DataManager m(environment, state);
        ASSERT_EQ(m.show(), 1); // the first location is the one selected
        reminded.clear();
        StartUpFlag() = false;
        state.inUse = c.inUse;
        m.activate();
        ASSERT_EQ(reminded.size(), 1);
        EXPECT_EQ(reminded.at(0).Number, c.number);
        EXPECT_EQ(reminded.at(0).Server, c.server);
        EXPECT_EQ(reminded.at(0).Location, c.location);
        EXPECT_EQ(reminded.at(0).ConnectionType, c.server.isEmpty() ? 0 : 1);
        EXPECT_EQ(ConnectString(reminded.at(0)), c.inUse);
        // The backup is recorded on that location only.
        EXPECT_EQ(state.table[1].BackupFile, QString());
        EXPECT_EQ(state.table[2].BackupFile, c.number == 2 ? QStringLiteral("backed-up.fbk") : QString());
        state.table[2].BackupFile.clear();
        RefreshLocations(state.table);
    }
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
    MakeTemplateDatabaseFile(own);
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
    // (the way to the database changed: here it is taken as opening)
    EXPECT_TRUE(m.editLocationDetails(0, {}, {}, [](const PennantRec &) { return true; }));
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

// The template, the script list and the launch count on one scale: a new
// database is at the list's level, above every level the launch refuses or
// compacts, and launches without a question.
TEST_F(DataManagerTest, TheTemplateTheListAndTheLaunchShareOneScale)
{
    EXPECT_EQ(ReadScriptListLevel(ShippedScriptList()), version::SchemaLevel);
    QFile list(ShippedScriptList());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(list.readLine()).section(QLatin1Char(','), 0, 0).toInt(), version::SchemaFirstLine);
    EXPECT_GE(version::SchemaFirstLine, version::CompactBelowBuild);
    EXPECT_GT(version::SchemaFirstLine, version::MinimumBuild);

    installScriptList();
    const QString file = settings.path(QStringLiteral("fresh/pennant.fdb"));
    MakeTemplateDatabaseFile(file);
    EXPECT_EQ(firstValue(file, QStringLiteral("select Built_to from VersionIB")), QString::number(version::SchemaLevel));
    LocationState state;
    state.table.append(localRec(QStringLiteral("Fresh"), file));
    RefreshLocations(state.table);
    DataManager m(environment, state);
    m.show();
    EXPECT_TRUE(m.launch().has_value()) << askedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join(QLatin1Char('\n')).toStdString();
}

// A new database is set up in one transaction before it is listed: a set-up
// that fails is reported, keeps nothing, and leaves no location to launch.
TEST_F(DataManagerTest, ASetUpThatFailsLeavesNoLocationToLaunch)
{
    installTemplate();
    installScriptList();
    const QString tooLong = QString(150, QLatin1Char('N')); // the name columns hold 100
    NewDatabaseDefaults badDefaults;
    badDefaults.defaultState = QString(60, QLatin1Char('S')); // the column holds 50
    struct Case {
        const char *name;
        bool firstRun;               // else "Make New Database"
        QString organisation;        // the organisation's name held by the program
        std::optional<NewDatabaseDefaults> defaults;
        QString folder;              // the folder typed or chosen
    } cases[] = {
        {"first run, a name too long", true, tooLong, std::nullopt, QStringLiteral("Long Club")},
        {"first run, a client default too long", true, QStringLiteral("Hills"), badDefaults, QStringLiteral("Hills")},
        {"new database, a name too long", false, tooLong, std::nullopt, QStringLiteral("Winter")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        DeleteLocationKeys();
        environment.clientDefaults = c.defaults;
        WriteSetting(QStringLiteral("Install_Organisation"), c.organisation, QStringLiteral("S"), true, ProductKey);
        LocationState state;
        DataManager m(environment, state);
        InstallDataManagerQuestions(m);
        m.show();
        const QString folder = dataFolder() + QLatin1Char('/') + c.folder;
        // Run as the window runs them: the failure raised ends in the error box.
        if (c.firstRun) {
            dialogs.answerText(c.folder, QStringLiteral("Enter location name"));
            EXPECT_FALSE(RunCommand([&] { (void)m.createFirstDatabase(c.organisation); }));
            EXPECT_FALSE(m.launchRequested());
        } else {
            m.locationDialog = [](const LocationDetails &d) { return DataManager::LocationDialogOutcome{true, d, {}}; };
            dialogs.answerText(folder, QStringLiteral("Please make a new data folder"));
            EXPECT_FALSE(RunCommand([&] { m.makeNewLocation(); }));
        }
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(askedTexts().filter(QStringLiteral("An error has occurred in setting up the new database")).size(), 1)
            << askedTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(state.table.count(), 0);
        EXPECT_EQ(state.current, 0);
        EXPECT_FALSE(m.launch().has_value());
        LocationTable stored;
        LoadLocations(stored);
        EXPECT_EQ(stored.count(), 0);
        EXPECT_FALSE(QFileInfo::exists(folder)); // made for the database, removed with it
    }
}

// The update question comes once per "Update Check Days" (7 unless set):
// "No" counts like a check, and a showing that offers the first database
// asks nothing else.
TEST_F(DataManagerTest, TheUpdateQuestionsSchedule)
{
    const QString name = QStringLiteral("Last Update Check");
    const QDate today = QDate::currentDate();
    const auto stored = [&] { return ReadSetting(name, QString(), QStringLiteral("S"), true, ProductKey).toString(); };
    int checks = 0;
    environment.upgradeNow = [&checks](const UpgradeRequest &) {
        ++checks;
        return UpdateOutcome{};
    };
    {
        // The first start: the first database is offered, the update check waits.
        LocationState empty;
        DataManager first(environment, empty);
        first.show();
        EXPECT_TRUE(first.firstRunDue());
        EXPECT_FALSE(first.updateCheckWanted());
    }
    LocationState state;
    state.table.append(localRec(QStringLiteral("Club"), settings.path(QStringLiteral("club/pennant.fdb"))));
    RefreshLocations(state.table);
    struct Step {
        const char *when;
        std::optional<int> lastCheckDaysAgo; // stored before the step; nothing: as the step before left it
        std::optional<Button> answer;        // the question asked, and its answer; nothing: not asked
        int checksAfter;
        int recordedDaysAgo;                 // the date stored afterwards
    } steps[] = {
        {"first time, nothing stored", -1, Button::No, 0, 0},
        {"the same day, after No", std::nullopt, std::nullopt, 0, 0},
        {"a day later", 1, std::nullopt, 0, 1},
        {"six days later", 6, std::nullopt, 0, 6},
        {"the interval passed", 7, Button::Yes, 1, 0},
        {"the same day, after a check", std::nullopt, std::nullopt, 1, 0},
        {"long after, No", 40, Button::No, 1, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.when);
        dialogs.clear();
        if (s.lastCheckDaysAgo)
            WriteSetting(name, *s.lastCheckDaysAgo < 0 ? QString() : today.addDays(-*s.lastCheckDaysAgo).toString(QStringLiteral("dd/MM/yyyy")),
                         QStringLiteral("S"), true, ProductKey);
        DataManager m(environment, state);
        RunCommand([&] { m.show(); }); // the club's database is not there: said, as the window says it
        EXPECT_TRUE(m.updateCheckWanted());
        if (s.answer)
            dialogs.answer(*s.answer, QStringLiteral("Would you like to check for Pennantry Vudorer updates now ?"));
        m.runUpdateCheck();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(askedTexts().filter(QStringLiteral("Would you like to check")).size(), s.answer ? 1 : 0);
        EXPECT_EQ(checks, s.checksAfter);
        EXPECT_EQ(stored(), today.addDays(-s.recordedDaysAgo).toString(QStringLiteral("dd/MM/yyyy")));
    }
}

// A location to add whose database does not open is not added: nothing is
// stored for it, nothing written to the machine settings, and the message
// names the location before the engine's text.
TEST_F(DataManagerTest, ALocationThatDoesNotOpenIsNotAdded)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close(); // nobody listens there now
    QDir().mkpath(settings.path(QStringLiteral("afolder")));
    struct Case {
        const char *name;
        QString location;
        QString server;
    } cases[] = {
        {"a missing file", settings.path(QStringLiteral("gone/pennant.fdb")), {}},
        {"a folder", settings.path(QStringLiteral("afolder")), {}},
        {"an unreachable server", QStringLiteral("/data/club.fdb"), QStringLiteral("127.0.0.1/%1").arg(closedPort)},
    };
    const auto machineValue = [](const char *value) {
        return ReadSetting(QString::fromLatin1(value), QStringLiteral("<none>"), QStringLiteral("S"), true, ProductKey)
            .toString();
    };
    LocationState state;
    DataManager m(environment, state);
    m.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        m.locationDialog = [&c](const LocationDetails &proposal) {
            DataManager::LocationDialogOutcome out{true, proposal, {}};
            out.details.description = QStringLiteral("Bad");
            out.details.location = c.location;
            out.details.server = c.server;
            out.details.connectionType = c.server.isEmpty() ? 0 : 1;
            return out;
        };
        // As the window runs it: the refusal ends in its box.
        EXPECT_FALSE(RunCommand([&] { (void)m.editLocationDetails(1, c.location, {}); }));
        EXPECT_EQ(state.table.count(), 0);
        LocationTable stored;
        LoadLocations(stored);
        EXPECT_EQ(stored.count(), 0);
        EXPECT_EQ(machineValue("IBServer"), QStringLiteral("<none>"));
        EXPECT_EQ(machineValue("Database Type"), QStringLiteral("<none>"));
        const QString where = c.server.isEmpty() ? c.location : c.server + QLatin1Char(':') + c.location;
        ASSERT_EQ(dialogs.asked().size(), 1);
        const QString text = dialogs.asked().at(0).text;
        EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Error);
        EXPECT_TRUE(text.startsWith(QStringLiteral("The data location ") + QDir::toNativeSeparators(where) +
                                    QStringLiteral(" cannot be opened")))
            << text.toStdString();
        const QString engine = text.section(QStringLiteral("The error message was\n"), 1);
        EXPECT_FALSE(engine.trimmed().isEmpty()) << text.toStdString();
    }

    // A database that opens is added, selected and named in the machine settings.
    const QString good = settings.path(QStringLiteral("good/pennant.fdb"));
    MakeTemplateDatabaseFile(good);
    dialogs.clear();
    acceptDialog(m, QStringLiteral("Good"));
    EXPECT_TRUE(m.editLocationDetails(1, good, {}));
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(state.table.count(), 1);
    EXPECT_EQ(machineValue("IBServer"), good);
    EXPECT_EQ(machineValue("Database Type"), QStringLiteral("SIN"));

    // Editing it checks as adding does: a new way that does not open is not
    // kept; a new description alone needs no check.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        m.locationDialog = [&c](const LocationDetails &proposal) {
            DataManager::LocationDialogOutcome out{true, proposal, {}};
            out.details.location = c.location;
            out.details.server = c.server;
            out.details.connectionType = c.server.isEmpty() ? 0 : 1;
            return out;
        };
        EXPECT_FALSE(RunCommand([&] { (void)m.editLocationDetails(0, {}, {}); }));
        EXPECT_EQ(state.table[state.current].Location, good);
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(QStringLiteral("The data location ")));
    }
    dialogs.clear();
    acceptDialog(m, QStringLiteral("Good, renamed"));
    EXPECT_TRUE(m.editLocationDetails(0, {}, {}));
    EXPECT_EQ(state.table[state.current].Description, QStringLiteral("Good, renamed"));
}

// Dates in the Data Manager read dd/mm/yyyy.
TEST_F(DataManagerTest, DatesReadDayMonthYear)
{
    LocationState state;
    PennantRec r = localRec(QStringLiteral("Club"), settings.path(QStringLiteral("none/pennant.fdb")));
    r.LastBackupDate = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
    r.LastVerifyDate = QDateTime(QDate(2023, 11, 1), QTime());
    state.table.append(r);
    RefreshLocations(state.table);
    DataManager m(environment, state);
    RunCommand([&] { m.show(); }); // the missing database is reported; the dates are shown all the same
    EXPECT_EQ(m.view().lastBackup, QStringLiteral("05/03/2024"));
    EXPECT_EQ(m.view().lastVerification, QStringLiteral("01/11/2023"));
}

} // namespace
