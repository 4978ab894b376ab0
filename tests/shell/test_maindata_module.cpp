// The main data module's own routines: its creation (interface language, file
// names, the report data source, the image list) and destruction, the
// report-translation connection, ages, the purge of deleted rows, the court
// allocation, the default sport and the sport names.

#include "ScratchSettings.h"

#include <LogCapture.h>
#include <TestDatabase.h>
#include <TestSql.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/machine/MachineServices.h>
#include <platform/settings/IniFile.h>
#include <platform/dialogs/ScriptedDialogs.h>
#include <app/Startup.h>
#include <core/CourtAllocation.h>
#include <core/Credentials.h>
#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/ImageList.h>
#include <core/MaindataModule.h>
#include <core/OdbcDataSource.h>
#include <core/PurgeDeletedRecords.h>
#include <core/UserRights.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHostInfo>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>

#include <gtest/gtest.h>

#include <initializer_list>

namespace pennant::testing {
namespace {

using ui::Icon;
using test::LogCapture;

// Keeps the program-wide state and the default locale of one test apart from
// the others.
class GlobalsGuard
{
public:
    // Both copies are taken before the test changes anything. QLocale() without arguments is the
    // current default locale, so it records what the destructor has to set again.
    GlobalsGuard() : saved_(Globals()), locale_(QLocale()) {}
    // A destructor restores the state even when an ASSERT leaves the test body early. In the
    // fixtures the guard is declared before the module and the dialogs, so it runs after they are
    // gone and a module being destroyed still sees the test's own Globals().
    ~GlobalsGuard()
    {
        Globals() = saved_;
        QLocale::setDefault(locale_);
    }

private:
    TGlobalState saved_;
    QLocale locale_;
};

// Runs statements in a transaction of their own and commits them. With
// KeepStamps the last-updated triggers leave LastUpdated as written.
void exec(db::Connection &conn, std::initializer_list<QString> statements, bool keepStamps = false)
{
    // The whole list shares one transaction. The trigger switch below is a transaction variable,
    // so it has to be set here, ahead of the statements it is meant for.
    db::inAction(conn, [&](db::Transaction &tr) {
        // Firebird drops USER_TRANSACTION variables when the transaction ends, so the next exec
        // without keepStamps has its triggers working again.
        if (keepStamps)
            db::scalar(tr, QStringLiteral(
                               "select rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', '1') from rdb$database"));
        for (const QString &s : statements)
            db::exec(tr, s);
    });
}

// A timestamp literal Days days before now.
QString daysAgo(int days)
{
    // The quotes are part of the result, so callers put it into the SQL as it stands. The tests
    // use 31 and 29 days against a limit of 30, which leaves a day's margin for the time the test
    // itself takes.
    return QLatin1Char('\'') + QDateTime::currentDateTime().addDays(-days).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
           QLatin1Char('\'');
}

// ------------------------------------------------------------ plain routines

TEST(MaindataRoutines, AgeInYears)
{
    struct Case {
        QDate birth, asAt;
        int years;
    };
    // The rows sit on both sides of a birthday. Born 20 May 2000, a person is 9 on 19 May 2010
    // (ten calendar years less the birthday still to come) and 10 a day later. A birthday on 29
    // February counts from 1 March in a common year, and a birth after the reference date gives 0,
    // not a negative age.
    const Case cases[] = {
        {QDate(2000, 5, 20), QDate(2010, 5, 19), 9},   // the day before the birthday
        {QDate(2000, 5, 20), QDate(2010, 5, 20), 10},  // on the birthday
        {QDate(2000, 5, 20), QDate(2010, 6, 1), 10},   // a later month
        {QDate(2000, 5, 20), QDate(2010, 4, 30), 9},   // an earlier month
        {QDate(2000, 2, 29), QDate(2001, 2, 28), 0},
        {QDate(2000, 2, 29), QDate(2001, 3, 1), 1},
        {QDate(2010, 5, 20), QDate(2000, 5, 20), 0},   // born after the reference date
        {QDate(2000, 5, 20), QDate(2000, 5, 20), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMaindataModule::AgeInYears(c.birth, c.asAt), c.years)
            << c.birth.toString(Qt::ISODate).toStdString() << " " << c.asAt.toString(Qt::ISODate).toStdString();
}

TEST(MaindataRoutines, InterfaceLanguageFromSetting)
{
    // The first letters decide, whatever the case and the blanks around them: "fr_CA" and "  fr "
    // both give FR. Languages without a translation ("DEU"), a text that is too short ("f") and an
    // empty setting fall back to EN.
    const std::pair<const char *, const char *> cases[] = {
        {"", "EN"},     {"FRA", "FR"},  {"fr_CA", "FR"}, {"es", "ES"},   {"ESP", "ES"},
        {"ENU", "EN"},  {"DEU", "EN"},  {"de_DE", "EN"}, {"f", "EN"},    {"  fr ", "FR"},
    };
    for (const auto &[value, language] : cases)
        EXPECT_EQ(InterfaceLanguageFromSetting(QString::fromUtf8(value)), QString::fromUtf8(language)) << value;
}

TEST(MaindataRoutines, ImageListFileNameFollowsTheLanguage)
{
    // English is the language without a suffix in the file name; the lower-case row below shows
    // that the comparison ignores case.
    EXPECT_EQ(ImageListFileName(QStringLiteral("EN")), QStringLiteral("ImageList.iml"));
    EXPECT_EQ(ImageListFileName(QStringLiteral("en")), QStringLiteral("ImageList.iml"));
    EXPECT_EQ(ImageListFileName(QStringLiteral("FR")), QStringLiteral("ImageList_FR.iml"));
    EXPECT_EQ(ImageListFileName(QStringLiteral("ES")), QStringLiteral("ImageList_ES.iml"));
}

TEST(MaindataRoutines, BooleanGetText)
{
    // The exact letters T and F are translated. Other text, a lower-case "t" included, comes back
    // unchanged, so a value that is not a flag stays visible.
    EXPECT_EQ(TMaindataModule::BooleanGetText(QStringLiteral("T")), QStringLiteral("Yes"));
    EXPECT_EQ(TMaindataModule::BooleanGetText(QStringLiteral("F")), QStringLiteral("No"));
    EXPECT_EQ(TMaindataModule::BooleanGetText(QStringLiteral("t")), QStringLiteral("t"));
    EXPECT_EQ(TMaindataModule::BooleanGetText(QStringLiteral("Y")), QStringLiteral("Y"));
    // A QVariant without a value gives an empty text and not "No": unknown is kept apart from
    // false.
    EXPECT_EQ(TMaindataModule::BooleanGetText(QVariant()), QString());
}

TEST(MaindataRoutines, OdbcDatabaseNameSplitsAtAServerColonOnly)
{
    struct Case {
        const char *name, *server, *path;
    };
    // The colon after a server name splits the text, the colon of a drive letter does not.
    // "dbhost/3051:/data/club.fdb" keeps its port with the server, while "C:\Data\club.fdb" is
    // wholly a path with an empty server. An empty name gives two empty parts and no error.
    const Case cases[] = {
        {"dbhost:/data/club.fdb", "dbhost", "/data/club.fdb"},
        {"dbhost/3051:/data/club.fdb", "dbhost/3051", "/data/club.fdb"},
        {"C:\\Data\\club.fdb", "", "C:\\Data\\club.fdb"},
        {"/data/club.fdb", "", "/data/club.fdb"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        const OdbcDatabaseLocation l = SplitOdbcDatabaseName(QString::fromUtf8(c.name));
        EXPECT_EQ(l.server, QString::fromUtf8(c.server)) << c.name;
        EXPECT_EQ(l.path, QString::fromUtf8(c.path)) << c.name;
    }
}

// ------------------------------------------------------------ image list

class ImageListFiles : public ::testing::Test
{
protected:
    // Copies the image-list file the build made (English) into the scratch
    // program folder under Name.
    void installImageList(const QString &name)
    {
        // The build leaves its file beside the test executable, not in the scratch program folder.
        // So a test decides for itself which language's file exists, and a file it has not
        // installed is truly missing.
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ImageList.iml"));
        // An ASSERT in a helper ends the helper alone; the test body that called it still goes on.
        ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
        // QFile::copy does not overwrite, so a name can be installed once in a scratch folder; a
        // second call with the same name fails here.
        ASSERT_TRUE(QFile::copy(built, QDir(settings::programFolder()).filePath(name)));
    }

    // Being a member of the base class, it is constructed before the members and the constructor
    // body of ModuleCreation, which already needs scratch.path().
    test::ScratchSettings scratch;
};

TEST_F(ImageListFiles, GlyphsOfALoadedFileAndNoneAfterClearing)
{
    installImageList(QStringLiteral("ImageList.iml"));
    TImageList list;
    ASSERT_TRUE(list.LoadFromFile(QDir(settings::programFolder()).filePath(QStringLiteral("ImageList.iml"))));
    const QStringList names = list.Names();
    // Ten names are looked for as a sample; the file may hold more without failing the test.
    for (const char *n : {"add", "cancel", "delete", "edit", "help", "ok", "print", "refresh", "save", "search"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(n))) << n;
    // The name is found whatever its case, and the path begins with ":/" because the file's
    // contents are registered with Qt's resource system instead of being unpacked to disk.
    EXPECT_EQ(list.GlyphPath(QStringLiteral("OK")), QStringLiteral(":/imagelist/glyphs/ok.svg"));
    EXPECT_TRUE(list.GlyphPath(QStringLiteral("nothing")).isEmpty());
    // Qt draws SVG through a plugin that an installation may lack. The pixel checks are left out
    // then, while the name and path checks above still count.
    if (QImageReader::supportedImageFormats().contains("svg")) {
        const QPixmap pixmap = list.Glyph(QStringLiteral("add")).pixmap(16, 16);
        EXPECT_FALSE(pixmap.isNull());
        EXPECT_NE(pixmap.toImage().pixelColor(8, 8).alpha(), 0);  // the cross is drawn in the middle
    }

    list.Clear();
    EXPECT_FALSE(list.IsLoaded());
    // QFile::exists asks Qt's resource system and not the list, so this shows that Clear
    // unregistered the file and did not merely forget its names.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/imagelist/glyphs/ok.svg")));
    EXPECT_TRUE(list.Names().isEmpty());
}

TEST_F(ImageListFiles, AFileThatIsNoResourceFileLoadsNothing)
{
    const QString bad = QDir(settings::programFolder()).filePath(QStringLiteral("ImageList.iml"));
    // The file exists and can be read but has no resource format, which tests another path than
    // the missing file at the end. Both give false and raise nothing.
    test::ScratchSettings::write(bad, "not a resource file");
    TImageList list;
    EXPECT_FALSE(list.LoadFromFile(bad));
    EXPECT_FALSE(list.IsLoaded());
    EXPECT_FALSE(list.LoadFromFile(bad + QStringLiteral(".missing")));
}

// ------------------------------------------------------------ creation and destruction

class ModuleCreation : public ImageListFiles
{
protected:
    // The scripted dialogs stand in for message boxes from here until the fixture is destroyed, so
    // a test can count what would have been shown and nothing waits for a user.
    ModuleCreation() : useDialogs(dialogs)
    {
        // Data sources are registered in an odbc.ini inside the scratch folder, the same file
        // odbcSources() reads back, so the machine's own list is not touched.
        services.setFiles({QString(), QString(), odbcFile(), {}, 3050});
        // The call returns the services used until now; they are kept for the destructor to put
        // back.
        previousServices = sys::setMachineServices(&services);
        // An empty argument list gives a command line with its defaults, so a test starts without
        // an /odbc or /db left by another one.
        Globals().CommandLine = ParseCommandLine({});
        Globals().UseAdminCredentials = true;
    }
    // The body of a destructor runs before the members are destroyed, so the program-wide pointer
    // is turned away from services while that object still exists.
    ~ModuleCreation() override { sys::setMachineServices(previousServices); }

    QString odbcFile() const { return scratch.path(QStringLiteral("odbc.ini")); }
    // The file is loaded anew at each call, so a test sees what is on disk at that moment. A
    // document fetched earlier does not follow later changes.
    settings::IniDocument odbcSources() const { return settings::loadIniFile(odbcFile()).document; }

    // The user's language choice for this program.
    static void chooseLanguage(const QString &value)
    {
        // The value's name is the full path of the running program.
        // ChoosingALanguageStoresAndAppliesIt reads it back with the same name and key, so a
        // change here has to be made there too.
        WriteSetting(QCoreApplication::applicationFilePath(), value, QStringLiteral("S"), false,
                     QStringLiteral("Software\\Borland\\Locales"));
    }

    // The order of these members matters: the last declared goes first. useDialogs lets go of
    // dialogs before that object is destroyed, and globals is restored after both.
    GlobalsGuard globals;
    sys::SystemMachineServices services;
    sys::MachineServices *previousServices = nullptr;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

TEST_F(ModuleCreation, FrenchChosenForTheProgramGivesFrenchNamesAndImageList)
{
    // The French file is the one file installed, so a module that looked for the English name
    // would fail to load.
    installImageList(QStringLiteral("ImageList_FR.iml"));
    chooseLanguage(QStringLiteral("FRA"));
    // Set to false first, so that the true expected below can only come from the creation.
    Globals().AtProgramStart = false;
    {
        // The inner block ends the module's life before the last check, which looks at what its
        // destruction leaves behind.
        TMaindataModule module;
        CreateMainDataModule(module);
        const TGlobalState &g = Globals();
        EXPECT_EQ(g.InterfaceLanguage, QStringLiteral("FR"));
        EXPECT_EQ(g.HelpFileName, QStringLiteral("Pennantry Vantory Manual_FR.pdf"));
        // The release notes keep one name in every language tested here, unlike the manual, which
        // takes the suffix.
        EXPECT_EQ(g.ReleaseNotesFileName, QStringLiteral("PYC_Release_Notes.pdf"));
        EXPECT_TRUE(g.AtProgramStart);
        // Creation changes Qt's default locale as well as the program's own setting, which is why
        // GlobalsGuard has to restore a locale too.
        EXPECT_EQ(QLocale().language(), QLocale::French);
        EXPECT_TRUE(module.ImageList.IsLoaded());
        EXPECT_EQ(QFileInfo(module.ImageList.FileName()).fileName(), QStringLiteral("ImageList_FR.iml"));
        EXPECT_TRUE(dialogs.asked().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/imagelist/glyphs/ok.svg")));  // the module let its file go
}

// The File menus' language choice is stored for the program and applied at
// once; the next start reads the same choice.
TEST_F(ModuleCreation, ChoosingALanguageStoresAndAppliesIt)
{
    installImageList(QStringLiteral("ImageList_ES.iml"));
    TMaindataModule module;
    CreateMainDataModule(module);
    // No language was chosen before the creation, so it looked for the English file, which is not
    // installed, and reported it. That message is dropped here so that the later counts start from
    // nothing.
    dialogs.clear();
    // The answer is the position in the list of languages, counted from 0: 1 is French and 2 is
    // Spanish.
    dialogs.answerChoice(2); // Spanish
    ASSERT_TRUE(ChooseLanguageAndGlyphs());
    EXPECT_EQ(Globals().InterfaceLanguage, QStringLiteral("ES"));
    EXPECT_EQ(Globals().HelpFileName, QStringLiteral("Pennantry Vantory Manual_ES.pdf"));
    EXPECT_EQ(QFileInfo(module.ImageList.FileName()).fileName(), QStringLiteral("ImageList_ES.iml"));
    // The default passed to the read is an empty text, so "ES" can only come from the store, where
    // the next start will look.
    EXPECT_EQ(ReadSetting(QCoreApplication::applicationFilePath(), QString(), QStringLiteral("S"), false,
                          QStringLiteral("Software\\Borland\\Locales"))
                  .toString(),
              QStringLiteral("ES"));
    // Cancelling gives false and leaves the language as it was, so a caller can tell that nothing
    // needs reloading.
    dialogs.answerCancel();
    EXPECT_FALSE(ChooseInterfaceLanguage());
    EXPECT_EQ(Globals().InterfaceLanguage, QStringLiteral("ES"));

    // French without its glyph file: the language is chosen all the same and
    // the missing file is shown once.
    dialogs.clear();
    dialogs.answerChoice(1);
    ASSERT_TRUE(ChooseLanguageAndGlyphs());
    EXPECT_EQ(Globals().InterfaceLanguage, QStringLiteral("FR"));
    // The Spanish glyphs loaded before are gone as well: after a failed change the module holds no
    // list, not the one of the former language.
    EXPECT_FALSE(module.ImageList.IsLoaded());
    // Two entries: the question for the language at index 0 and the error about the file at index
    // 1.
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_TRUE(dialogs.asked().at(1).text.startsWith(QStringLiteral("The graphic file ")))
        << dialogs.asked().at(1).text.toStdString();
    EXPECT_TRUE(dialogs.asked().at(1).text.contains(QStringLiteral("ImageList_FR.iml")));
    EXPECT_EQ(dialogs.asked().at(1).icon, Icon::Error);
}

TEST_F(ModuleCreation, NoChoiceGivesEnglishAndTheMissingFileIsReportedOnce)
{
    // A leftover value from earlier shows that creation works the language out again and does not
    // keep what it finds.
    Globals().InterfaceLanguage = QStringLiteral("FR");
    TMaindataModule module;
    CreateMainDataModule(module);
    EXPECT_EQ(Globals().InterfaceLanguage, QStringLiteral("EN"));
    EXPECT_EQ(Globals().HelpFileName, QStringLiteral("Pennantry Vantory Manual.pdf"));
    EXPECT_FALSE(module.ImageList.IsLoaded());
    // The start shows it once and goes on.
    ASSERT_EQ(dialogs.asked().size(), 1);
    const QString path = QDir::toNativeSeparators(QDir(settings::programFolder()).filePath(QStringLiteral("ImageList.iml")));
    const QString title = QGuiApplication::applicationDisplayName();
    // The title fills %2 in both places, and the path is in the platform's own notation; the
    // comparison below is with the whole text, so the wording has to match exactly.
    const QString missing =
        QStringLiteral("The graphic file %1 for %2 is missing. Please upgrade %2 or contact Support for assistance.")
            .arg(path, title);
    EXPECT_EQ(dialogs.asked().at(0).text, missing);
    EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Error);

    // The module itself shows nothing: it raises.
    try {
        // LoadImageList raises the same text that the start put in a box. Showing it is left to
        // the caller, CreateMainDataModule or ChooseLanguageAndGlyphs, so a failure is not shown
        // twice.
        module.LoadImageList();
        ADD_FAILURE() << "the image list was loaded";
    } catch (const NamedFailure &e) {
        EXPECT_EQ(e.message(), missing);
        EXPECT_TRUE(e.where().isEmpty());
    }
    // Still the one box from the creation; the direct call added none.
    EXPECT_EQ(dialogs.asked().size(), 1);

    // After the file arrives (a change of language reloads it) the list loads.
    installImageList(QStringLiteral("ImageList.iml"));
    // A failed load leaves the module usable: the same object can try again, and no new creation
    // is needed.
    module.LoadImageList();
    EXPECT_TRUE(module.ImageList.IsLoaded());
    EXPECT_EQ(dialogs.asked().size(), 1);
}

TEST_F(ModuleCreation, CreationClearsTheRightsAndTheWorkingFields)
{
    installImageList(QStringLiteral("ImageList.iml"));
    UserRights().SetUserID(QStringLiteral("admin"));
    // Fifty 'T' flags are loaded so that the creation has rights to take away; with empty rights
    // beforehand the checks below would prove little.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    TMaindataModule module;
    // The working fields get values that differ from their cleared state, for the same reason.
    module.CourtVenueIDs = {4};
    module.CourtStartTimes = {QTime(14, 0)};
    module.ReportCategory = 3;
    // Called directly and not through CreateMainDataModule, so a failure would surface as an
    // exception and fail the test instead of becoming a message box.
    module.MainDataModuleCreate();
    EXPECT_FALSE(UserRights().HasRight(wkAdd));
    EXPECT_TRUE(UserRights().UserID.isEmpty());
    EXPECT_TRUE(module.CourtVenueIDs.isEmpty());
    EXPECT_TRUE(module.CourtStartTimes.isEmpty());
    EXPECT_EQ(module.ReportCategory, 0);
    // The credentials file of the administrator is there now (in the settings
    // folder: nothing is written beside the program).
    EXPECT_TRUE(QFile::exists(CredentialsFilePath(QStringLiteral("pennantry.ini"))));
    EXPECT_FALSE(QFile::exists(QDir(settings::programFolder()).filePath(QStringLiteral("pennantry.ini"))));
}

// Credentials that cannot be read do not stop the creation: every step is
// taken, then the failure is raised for the start to show.
TEST_F(ModuleCreation, CredentialsThatCannotBeReadAreRaisedAfterEveryStep)
{
    installImageList(QStringLiteral("ImageList.iml"));
    // The settings' folder is a file: no credentials file can be made in it.
    const QString blocked = scratch.path(QStringLiteral("blocked"));
    // A plain file stands where the next line expects a folder, which makes creating a file in it
    // fail on any platform and with any user's permissions.
    test::ScratchSettings::write(blocked, "not a folder");
    settings::setMachineFolder(blocked);
    UserRights().SetUserID(QStringLiteral("admin"));
    TMaindataModule module;
    module.CourtVenueIDs = {4};
    try {
        // The call is expected to throw; reaching the line after it is the failure. The checks
        // after the catch block then look at what was done in spite of the exception.
        module.MainDataModuleCreate();
        ADD_FAILURE() << "the credentials were read";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Unable to create file"))) << e.message().toStdString();
    }
    // The rights and the court fields are cleared although the call ended in an exception, so a
    // caller that catches it gets a module in its starting state and not one with leftovers.
    EXPECT_TRUE(UserRights().UserID.isEmpty());
    EXPECT_TRUE(module.CourtVenueIDs.isEmpty());
    // No box yet: MainDataModuleCreate raises, and CreateMainDataModule below is the one that
    // turns the failure into a message.
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // The start shows the failure and goes on: the glyphs are loaded.
    CreateMainDataModule(module);
    // One message and not two: the image list is installed, so the credentials are the one thing
    // to report. The same module went through its creation a second time here, which it has to
    // bear.
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().first().text.startsWith(QStringLiteral("Unable to create file")))
        << dialogs.asked().first().text.toStdString();
    EXPECT_TRUE(module.ImageList.IsLoaded());
}

TEST_F(ModuleCreation, ADataSourceOfItsOwnIsRegisteredAtStartAndRemovedAtTheEnd)
{
    installImageList(QStringLiteral("ImageList.iml"));
    // The database name is split as in the OdbcDatabaseName test above: "dbhost" becomes Server
    // and "/data/club.fdb" becomes Database. The blank in the source's name has to survive the
    // command line and the ini file.
    Globals().CommandLine = ParseCommandLine({QStringLiteral("/odbc=Club Reports"), QStringLiteral("/db=dbhost:/data/club.fdb")});
    {
        // The destructor removes the data source, so the module lives in a block of its own and
        // the file is read once before and once after its end.
        TMaindataModule module;
        module.MainDataModuleCreate();
        const settings::IniDocument ini = odbcSources();
        // A source takes two entries: this line in the list of sources, and a section of its own
        // with the details. Both have to be written, and both have to go at the end.
        EXPECT_EQ(ini.value(QStringLiteral("ODBC Data Sources"), QStringLiteral("Club Reports")), OdbcDriverDisplayName);
        const QString s = QStringLiteral("Club Reports");
        EXPECT_EQ(ini.value(s, QStringLiteral("Database")), QStringLiteral("/data/club.fdb"));
        EXPECT_EQ(ini.value(s, QStringLiteral("Server")), QStringLiteral("dbhost"));
        EXPECT_EQ(ini.value(s, QStringLiteral("Protocol")), QStringLiteral("2"));
        EXPECT_EQ(ini.value(s, QStringLiteral("Dialect")), QStringLiteral("3"));
        EXPECT_EQ(ini.value(s, QStringLiteral("Version")), QStringLiteral("6"));
        EXPECT_EQ(ini.value(s, QStringLiteral("CharacterSet")), QStringLiteral("NONE"));
        // The fixture sets UseAdminCredentials, so the user expected is the administrator's
        // default one.
        EXPECT_EQ(ini.value(s, QStringLiteral("UID")), DefaultCredentials(true).user);
        EXPECT_FALSE(ini.value(s, QStringLiteral("Password")).has_value());  // never in a plain file
    }
    // Checking both places matters, because a name left in the list without its section would
    // still be offered as a source.
    const settings::IniDocument after = odbcSources();
    EXPECT_FALSE(after.hasSection(QStringLiteral("Club Reports")));
    EXPECT_FALSE(after.value(QStringLiteral("ODBC Data Sources"), QStringLiteral("Club Reports")).has_value());
}

TEST_F(ModuleCreation, TheTwoStandardDataSourcesAreNotRegistered)
{
    installImageList(QStringLiteral("ImageList.iml"));
    // One the Data Manager wrote, and the default one from an installation.
    settings::IniDocument ini;
    // Both sources start with the same recognisable path, so a registration that overwrites either
    // of them shows as a changed Database.
    for (const QString &name : {ProgramOdbcDataSourceName, DefaultOdbcDataSourceName}) {
        ini.setValue(QStringLiteral("ODBC Data Sources"), name, OdbcDriverDisplayName);
        ini.setValue(name, QStringLiteral("Database"), QStringLiteral("/data/original.fdb"));
    }
    // saveIniFile answers with an error text; an empty one means that the file was written.
    ASSERT_TRUE(settings::saveIniFile(odbcFile(), ini).isEmpty());

    struct Case {
        QStringList arguments;
        QString name;          // OdbcDataSourceName after creation
        bool programRemoved;   // "Pennantry Vantory" is gone at the end
    };
    // Without an argument the default name is filled in, and "/odbc=Pennantry Sport" ends with
    // that name too. The program's own source is used by its name and not written at the start,
    // yet it is removed at the end.
    const Case cases[] = {
        {{}, DefaultOdbcDataSourceName, false},
        {{QStringLiteral("/odbc=Pennantry Sport")}, DefaultOdbcDataSourceName, false},
        {{QStringLiteral("/odbc=Pennantry Vantory"), QStringLiteral("/db=/data/other.fdb")}, ProgramOdbcDataSourceName,
         true},
    };
    // The rows share one odbc.ini and their order counts: the last one removes the program's
    // section, so a row placed after it would not find the path it expects.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        Globals().CommandLine = ParseCommandLine(c.arguments);
        {
            TMaindataModule module;
            module.MainDataModuleCreate();
            // Creation writes the name it settled on back into the command line, where later code
            // finds it even when no argument was given.
            EXPECT_EQ(Globals().CommandLine.OdbcDataSourceName, c.name);
            // Nothing was written at start.
            const settings::IniDocument now = odbcSources();
            // A missing key becomes an empty text, so a source that was lost shows as a failed
            // comparison and not as an exception from an empty optional.
            EXPECT_EQ(now.value(ProgramOdbcDataSourceName, QStringLiteral("Database")).value_or(QString()),
                      QStringLiteral("/data/original.fdb"));
            EXPECT_EQ(now.value(DefaultOdbcDataSourceName, QStringLiteral("Database")).value_or(QString()),
                      QStringLiteral("/data/original.fdb"));
        }
        const settings::IniDocument after = odbcSources();
        EXPECT_TRUE(after.hasSection(DefaultOdbcDataSourceName));
        // The default source stays in each of the rows; the program's own one goes in the third
        // row alone.
        EXPECT_EQ(after.hasSection(ProgramOdbcDataSourceName), !c.programRemoved);
    }
}

TEST_F(ModuleCreation, AModuleThatWasNeverCreatedRemovesNothing)
{
    // The name is set by hand to a source that exists, so the destructor would have something to
    // remove if it went by the name alone. It has to know that the creation ran.
    Globals().CommandLine.OdbcDataSourceName = QStringLiteral("Club Reports");
    settings::IniDocument ini;
    ini.setValue(QStringLiteral("Club Reports"), QStringLiteral("Database"), QStringLiteral("/data/club.fdb"));
    ASSERT_TRUE(settings::saveIniFile(odbcFile(), ini).isEmpty());
    { TMaindataModule module; }
    EXPECT_TRUE(odbcSources().hasSection(QStringLiteral("Club Reports")));
}

// ------------------------------------------------------------ report-translation database

class ReportLangConnection : public ModuleCreation
{
protected:
    void writeLangdata(const QByteArray &text)
    {
        // Langdata.ini lies in the program folder, and ReadReportLangLocation reads it at each
        // call. A test can therefore write one text after another and see each take effect without
        // a new module.
        test::ScratchSettings::write(QDir(settings::programFolder()).filePath(QStringLiteral("Langdata.ini")), text);
    }
};

TEST_F(ReportLangConnection, LocationDefaultsAndKeysWithOrWithoutTheSection)
{
    const QString folder = settings::programFolder();
    // Without a Langdata.ini the translation database is looked for beside the program, with
    // protocol 0 and this computer as the server. The database name is then the bare path: with
    // protocol 0 the server is not put in front, although it is filled in.
    TMaindataModule::ReportLangLocation d = TMaindataModule::ReadReportLangLocation();
    EXPECT_EQ(d.Location, QDir(folder).filePath(QStringLiteral("ReportTrans.fdb")));
    EXPECT_EQ(d.Protocol, 0);
    EXPECT_EQ(d.Server, QHostInfo::localHostName());
    EXPECT_EQ(d.DatabaseName(), d.Location);

    writeLangdata("[ReportTrans]\nLocation=/srv/lang/ReportTrans.fdb\nProtocol=1\nServer=dbhost\n");
    TMaindataModule::ReportLangLocation s = TMaindataModule::ReadReportLangLocation();
    // With protocol 1 the server and a colon come before the path, which makes it a remote
    // database name.
    EXPECT_EQ(s.DatabaseName(), QStringLiteral("dbhost:/srv/lang/ReportTrans.fdb"));

    // The keys are mixed on purpose: Location stands both before the sections and inside one,
    // Protocol stands before them with a text that is no number, and Server is found in the
    // section alone.
    writeLangdata("Location=/top/ReportTrans.fdb\nProtocol=x\n[ReportTrans]\nLocation=/section/ReportTrans.fdb\n"
                  "Server=dbhost\n");
    TMaindataModule::ReportLangLocation t = TMaindataModule::ReadReportLangLocation();
    EXPECT_EQ(t.Location, QStringLiteral("/top/ReportTrans.fdb"));  // the key before any section comes first
    EXPECT_EQ(t.Protocol, 0);                                       // not a number: the default
    // Each key is looked up for itself, so Server still comes from the section while Location came
    // from the top. With the protocol back at 0 the server has no effect on the name below.
    EXPECT_EQ(t.Server, QStringLiteral("dbhost"));
    EXPECT_EQ(t.DatabaseName(), QStringLiteral("/top/ReportTrans.fdb"));
}

TEST_F(ReportLangConnection, ConnectsTheLocationGivenAndFailsSilentlyOtherwise)
{
    // A blank database is enough, since the test asks for a connection and reads no translations.
    test::TestDatabase lang(test::TestDatabase::Kind::Blank);
    TMaindataModule module;
    EXPECT_FALSE(module.ConnectReportLangDatabase());  // no Langdata.ini, no ReportTrans.fdb beside the program
    EXPECT_FALSE(module.ReportLangFIBDatabase.isConnected());

    // With Location as the one key, the protocol stays 0, so the path alone is what the connection
    // opens.
    writeLangdata(QByteArray("Location=") + lang.path().toUtf8() + "\n");
    EXPECT_TRUE(module.ConnectReportLangDatabase());
    EXPECT_TRUE(module.ReportLangFIBDatabase.isConnected());
    EXPECT_EQ(module.ReportLangFIBDatabase.database(), lang.path());
    EXPECT_EQ(module.ReportLangRec.Location, lang.path());

    writeLangdata("[ReportTrans]\nLocation=/nowhere/ReportTrans.fdb\n");
    // The module is still connected to the earlier database when this call fails. It must end
    // disconnected, or reports would go on using translations from a place that is no longer
    // configured.
    EXPECT_FALSE(module.ConnectReportLangDatabase());
    EXPECT_FALSE(module.ReportLangFIBDatabase.isConnected());
    // The connection is optional for the program: the caller learns of a failure from the result,
    // and nothing is shown.
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// ------------------------------------------------------------ on a database

class ModuleOnDatabase : public ::testing::Test
{
protected:
    ModuleOnDatabase() : database(test::TestDatabase::Kind::Template), useDialogs(dialogs)
    {
        // The connection is opened directly and MainDataModuleCreate is not called, so these tests
        // need no image list or credentials. Free functions such as GetSportName work on it too:
        // in SportNames they throw once it is closed.
        module.MainFIBDatabase.open(database.params());
    }
    void exec(std::initializer_list<QString> statements, bool keepStamps = false)
    {
        // The full name is needed: inside the class a plain exec finds this member first and hides
        // the function of the namespace.
        pennant::testing::exec(module.MainFIBDatabase, statements, keepStamps);
    }
    QVariant scalar(const QString &sql) { return pennant::test::scalar(module.MainFIBDatabase, sql); }
    int count(const QString &sql) { return scalar(sql).toInt(); }

    GlobalsGuard globals;
    // Declared before the module and so destroyed after it: the module's connection has gone by
    // the time the test database is taken down.
    test::TestDatabase database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

TEST_F(ModuleOnDatabase, DefaultSportReportsAndCompetitionSports)
{
    // The setup is wrong on purpose: sports 1 and 10 are marked for reports while the default is
    // 7. The routine has to move the mark, not just add one.
    exec({QStringLiteral("update IDCTRL set Default_Sport=7"),
          QStringLiteral("update Sports set View_Reports='T' where ID in (1, 10)"),
          QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus) values (701, 'Soccer A', 10, 1)"),
          QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus) values (702, 'Cricket A', 7, 1)"),
          QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus) values (703, 'Cricket B', 7, 1)")});
    SetDefaultSportReports();
    EXPECT_EQ(Globals().DefaultSport, 7);
    EXPECT_EQ(Globals().DefaultSportKind, 7);
    // One marked sport in total, together with sport 7 being marked below, proves that the marks
    // of 1 and 10 were taken away.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sports where View_Reports='T'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select View_Reports from Sports where ID=7")).toString(), QStringLiteral("T"));
    // Sport 7 has two competitions and is listed once. The order expected is 7 before 10, which is
    // neither the order of the competition numbers nor that of the texts, where "10" would come
    // first.
    const QStringList expected = {QStringLiteral("7"), QStringLiteral("10")};
    EXPECT_EQ(Globals().CompetitionSportIDs, expected);
    // The routine must not leave the module's general transaction open, or the next user would
    // find it already started.
    EXPECT_FALSE(module.FIBGeneralTransaction.isActive());
}

TEST_F(ModuleOnDatabase, SportNames)
{
    // This one returns the name from the Sports table and gives an empty text for an unknown
    // number, where GetSportDisplayName below leaves its argument alone.
    EXPECT_EQ(GetSportName(3), QStringLiteral("Lawn Bowls"));
    EXPECT_EQ(GetSportName(99), QString());

    struct Case {
        int sport;
        const char *name;
    };
    const Case fixed[] = {{1, "Football"}, {6, "Basketball"}, {7, "Cricket"}, {12, "Touch Football"},
                          {21, "Beach Volleyball"}, {22, "Handball"}};
    for (const Case &c : fixed) {
        // The starting text shows whether the routine wrote to its argument at all; an empty start
        // could not tell "left alone" from "set to empty".
        QString name = QStringLiteral("unchanged");
        GetSportDisplayName(c.sport, name);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.sport;
    }
    // Numbers just outside the known range, and one far outside, leave the caller's text as it
    // was, so a caller has to give the variable a sensible value beforehand.
    for (int sport : {-1, 23, 100}) {
        QString name = QStringLiteral("unchanged");
        GetSportDisplayName(sport, name);
        EXPECT_EQ(name, QStringLiteral("unchanged")) << sport;
    }

    // Sport 0 is the one the user names. Its name comes from Alternate_Name, with the sport's
    // ordinary name as the fallback, and it is read again at each call: the update shows at once.
    QString own;
    GetSportDisplayName(0, own);
    EXPECT_EQ(own, QStringLiteral("User Defined Sport"));  // no name of the user's own: the sport's name
    exec({QStringLiteral("update Sports set Alternate_Name='Korfball' where ID=0")});
    GetSportDisplayName(0, own);
    EXPECT_EQ(own, QStringLiteral("Korfball"));

    // A failed read raises (it used to leave the name, as if the sport had it).
    module.MainFIBDatabase.close();
    QString kept = QStringLiteral("Korfball");
    EXPECT_ANY_THROW(GetSportDisplayName(0, kept));
    // The exception comes before the argument is touched, so the caller keeps the name it had.
    EXPECT_EQ(kept, QStringLiteral("Korfball"));
    EXPECT_ANY_THROW(GetSportName(3));
}

TEST_F(ModuleOnDatabase, ReportTitlesFromTheSettingsRow)
{
    // Both start with a text, so an empty card title below shows that the getter writes an empty
    // result too and does not leave the old one.
    QString tribunal = QStringLiteral("old"), card = QStringLiteral("old");
    module.GetTribunalReportTitle(tribunal);
    module.GetMemberCardReportTitle(card);
    // A new database names the shipped tribunal report; no member card report.
    EXPECT_EQ(tribunal, QStringLiteral("Tribunal_O.rpt"));
    EXPECT_TRUE(card.isEmpty());
    exec({QStringLiteral("update IDCTRL set Tribunal_Report_Title='Tribunal Hearings 2026', "
                         "MemberCard_Report_Title='Membership Card'")});
    // The second reading follows a change made in the database and must show it, so the titles
    // cannot be remembered from the first.
    module.GetTribunalReportTitle(tribunal);
    module.GetMemberCardReportTitle(card);
    EXPECT_EQ(tribunal, QStringLiteral("Tribunal Hearings 2026"));
    EXPECT_EQ(card, QStringLiteral("Membership Card"));
}

// ------------------------------------------------------------ purge

// Every kind of row that belongs to a member, and how to count a member's rows.
struct MemberRowKind {
    const char *table;
    const char *insert;  // %1 the member, %2 a number unique to the member
    const char *where;   // %1 the member
};
// These seventeen kinds and the member's own Playraw row come to the 18 that PurgeCutOffs expects
// of MemberStatements(). A table added to the member purge needs a row here, or rows left behind
// in it would go unnoticed. GroupMembers is counted with EntityType=4, the type it is inserted
// with, because EntityID alone does not say what kind of entity is meant.
const MemberRowKind kMemberRows[] = {
    {"GamePlayers", "insert into GamePlayers (MatchID, PlayerID, TeamID) values (%2, %1, 1)", "PlayerID=%1"},
    {"SeasonStats", "insert into SeasonStats (PlayerID, TeamID, CompID) values (%1, 1, 1)", "PlayerID=%1"},
    {"MatchUmpires", "insert into MatchUmpires (MatchID, UmpireStyle, UmpireNo, UmpireID) values (%2, 1, 1, %1)",
     "UmpireID=%1"},
    {"Coachdetails", "insert into Coachdetails (Player_ID) values (%1)", "Player_ID=%1"},
    {"GroupMembers", "insert into GroupMembers (EntityID, EntityType, CategoryID) values (%1, 4, 1)",
     "EntityID=%1 and EntityType=4"},
    {"MemberClubs", "insert into MemberClubs (MemberClub_ID, Player_ID) values (%2, %1)", "Player_ID=%1"},
    {"Officials", "insert into Officials (OfficialID, PlayerID, RecStatus) values (%2, %1, 1)", "PlayerID=%1"},
    {"Permits", "insert into Permits (PermitID, PlayerID, RecStatus) values (%2, %1, 1)", "PlayerID=%1"},
    {"Playbase", "insert into Playbase (Player_ID) values (%1)", "Player_ID=%1"},
    {"Playerdetails", "insert into Playerdetails (Player_ID) values (%1)", "Player_ID=%1"},
    {"Playerinnings", "insert into Playerinnings (Match_ID, Player_ID, Team_ID, Innings_Num) values (%2, %1, 1, 1)",
     "Player_ID=%1"},
    {"PlayerPhoto", "insert into PlayerPhoto (Player_ID) values (%1)", "Player_ID=%1"},
    {"RegPlay", "insert into RegPlay (RegPlay_ID, Player_ID, RecStatus) values (%2, %1, 1)", "Player_ID=%1"},
    {"CareerStats", "insert into CareerStats (CareerID, PlayerID) values (%2, %1)", "PlayerID=%1"},
    {"RoundStats", "insert into RoundStats (PlayerID) values (%1)", "PlayerID=%1"},
    {"Votes", "insert into Votes (Match_ID, Player_ID) values (%2, %1)", "Player_ID=%1"},
    {"Sponvote", "insert into Sponvote (Match_ID, Player_ID) values (%2, %1)", "Player_ID=%1"},
};

// A row counts as deleted when RecStatus is -1, and LastUpdated tells since when. The helpers
// build such members with a chosen age, and the tests look at what a purge with a limit of 30 days
// leaves of them.
class Purge : public ModuleOnDatabase
{
protected:
    // Text with %1 the member and %2 a number unique to the member.
    static QString fill(const char *text, int pid)
    {
        // Plain replacement is used because many of the texts hold just %1, and QString::arg would
        // complain about a missing %2. For member 9001, "values (%2, %1, 1)" becomes "values
        // (109001, 9001, 1)", so the row numbers of two members cannot meet.
        return QString::fromUtf8(text)
            .replace(QLatin1String("%1"), QString::number(pid))
            .replace(QLatin1String("%2"), QString::number(pid + 100000));
    }
    // A member marked deleted Days days ago, with one row of every kind.
    void addDeletedMember(int pid, int days)
    {
        // The stamps are kept for this row, or the trigger would replace LastUpdated and the
        // member would not look old at all.
        exec({QStringLiteral("insert into Playraw (Player_ID, Surname, First_Name, RecStatus, LastUpdated) "
                             "values (%1, 'Member', 'Deleted', -1, %2)")
                  .arg(pid)
                  .arg(daysAgo(days))},
             true);
        // The other rows are inserted without keeping stamps and carry no old date. The age of the
        // member alone must decide that they go.
        for (const MemberRowKind &k : kMemberRows)
            exec({fill(k.insert, pid)});
    }
    int memberRows(const MemberRowKind &k, int pid)
    {
        // The condition is completed first and then inserted as %2, so the member's number is
        // already in it when the statement is put together.
        return count(QStringLiteral("select count(*) from %1 where %2")
                         .arg(QString::fromUtf8(k.table), fill(k.where, pid)));
    }
    bool memberExists(int pid) { return count(QStringLiteral("select count(*) from Playraw where Player_ID=%1").arg(pid)) == 1; }

    // Makes every delete of Table fail.
    void blockDeletes(const QString &table)
    {
        // The exception is created and committed by a call of its own, because the trigger in the
        // next statement refers to it by name.
        exec({QStringLiteral("create exception E_TEST_BLOCK_%1 'deleting is blocked'").arg(table)});
        // The trigger fires for each row about to be deleted, so a delete that matches no row
        // still succeeds. The failing-member test relies on that for member 9004.
        exec({QStringLiteral("create trigger TEST_BLOCK_%1 for %1 before delete as begin exception E_TEST_BLOCK_%1; end")
                  .arg(table)});
    }
};

TEST_F(Purge, AMemberDeletedLongerAgoGoesWithAllItsRowsAYoungerOneStays)
{
    // 31 and 29 days lie on either side of the limit of 30. The third member is 400 days old but
    // active, so age without the deletion mark must not be enough.
    addDeletedMember(9001, 31);
    addDeletedMember(9002, 29);
    exec({QStringLiteral("insert into Playraw (Player_ID, Surname, RecStatus, LastUpdated) values (9003, 'Active', 1, %1)")
              .arg(daysAgo(400))},
         true);

    module.PurgeDeletedRecords(30);

    EXPECT_FALSE(memberExists(9001));
    for (const MemberRowKind &k : kMemberRows)
        EXPECT_EQ(memberRows(k, 9001), 0) << k.table;
    EXPECT_TRUE(memberExists(9002));
    // The younger member must keep its rows in the other tables too, not just its Playraw entry,
    // or it could not be restored whole.
    for (const MemberRowKind &k : kMemberRows)
        EXPECT_EQ(memberRows(k, 9002), 1) << k.table;
    EXPECT_TRUE(memberExists(9003));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(Purge, AMemberWhosePurgeFailsKeepsAllItsRowsAndTheOthersGoOn)
{
    // Deleting the member's votes, late in its statements, fails: the member
    // and all its rows stay, none orphaned. A member without votes goes whole,
    // and the other tables are purged as usual.
    addDeletedMember(9001, 31);
    addDeletedMember(9004, 35);
    // With no Votes row left, the blocked delete has nothing to fire on, and this member can be
    // purged while 9001 cannot.
    exec({QStringLiteral("delete from Votes where Player_ID=9004")});
    blockDeletes(QStringLiteral("VOTES"));
    // A second block, on one of the other tables, shows that a failing table does not keep Clubs
    // and Tribunal from being purged.
    blockDeletes(QStringLiteral("GRADES"));
    exec({QStringLiteral("insert into Grades (Grade_ID, Name, RecStatus, LastUpdated) values (601, 'Old', -1, %1)")
              .arg(daysAgo(31)),
          QStringLiteral("insert into Clubs (Club_ID, Name, RecStatus, LastUpdated) values (501, 'Gone', -1, %1)")
              .arg(daysAgo(31)),
          QStringLiteral("insert into Tribunal (Tribunal_ID, RecStatus, LastUpdated) values (401, -1, %1)")
              .arg(daysAgo(31))},
         true);

    // Capturing has to begin before the purge, whose failures go to the log and not to a dialog.
    LogCapture log("pennant.shell");
    module.PurgeDeletedRecords(30);

    // A row of each kind is still there, even in tables whose delete ran before the one on Votes:
    // the member's statements succeed or are undone together.
    EXPECT_TRUE(memberExists(9001));
    for (const MemberRowKind &k : kMemberRows)
        EXPECT_EQ(memberRows(k, 9001), 1) << k.table;
    EXPECT_FALSE(memberExists(9004));
    // Member 9004 is gone in the same run, so the members do not share one transaction: undoing
    // 9001 leaves the other's deletion in force.
    for (const MemberRowKind &k : kMemberRows)
        EXPECT_EQ(memberRows(k, 9004), 0) << k.table;
    EXPECT_TRUE(LogCapture::lines().join(QLatin1Char('\n')).contains(QLatin1String("Purge of member 9001 failed")))
        << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    // The blocked grade stays, while the club and the tribunal case below go.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Grades where Grade_ID=601")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Clubs where Club_ID=501")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Tribunal where Tribunal_ID=401")), 0);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(Purge, OtherTablesLoseOnlyDeletedRowsOlderThanTheCutOff)
{
    // The three clubs separate the two conditions: deleted and old goes (501), deleted but 29 days
    // old stays (502), old but current stays (503). The ground shows that a second table is
    // treated the same way.
    exec({QStringLiteral("insert into Clubs (Club_ID, Name, RecStatus, LastUpdated) values (501, 'Old deleted', -1, %1)")
              .arg(daysAgo(31)),
          QStringLiteral("insert into Clubs (Club_ID, Name, RecStatus, LastUpdated) values (502, 'New deleted', -1, %1)")
              .arg(daysAgo(29)),
          QStringLiteral("insert into Clubs (Club_ID, Name, RecStatus, LastUpdated) values (503, 'Old current', 1, %1)")
              .arg(daysAgo(400)),
          QStringLiteral("insert into Grounds (Ground_ID, ParentID, Name, RecStatus, LastUpdated) "
                         "values (301, 301, 'Old oval', -1, %1)")
              .arg(daysAgo(31))},
         true);
    module.PurgeDeletedRecords(30);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Clubs where Club_ID=501")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Clubs where Club_ID=502")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Clubs where Club_ID=503")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Grounds where Ground_ID=301")), 0);
}

TEST_F(Purge, CompetitionsGoThroughTheRegisteredDeletionOnly)
{
    exec({QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus, LastUpdated) "
                         "values (801, 'Old deleted', 1, -1, %1)")
              .arg(daysAgo(31)),
          QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus, LastUpdated) "
                         "values (802, 'New deleted', 1, -1, %1)")
              .arg(daysAgo(29)),
          QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus, LastUpdated) "
                         "values (803, 'Old current', 1, 1, %1)")
              .arg(daysAgo(400))},
         true);

    // Without a deletion the competitions stay, and the log says why.
    const CompetitionDeletion before = SetCompetitionDeletion({});
    {
        LogCapture log("pennant.shell");
        module.PurgeDeletedRecords(30);
        // The three stay, even 801, which is deleted and old enough: the purge does not fall back
        // on a plain delete of the Comp row.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Comp where Comp_ID in (801, 802, 803)")), 3);
        EXPECT_TRUE(LogCapture::lines().join(QLatin1Char('\n')).contains(QLatin1String("competitions were left in place")))
            << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    }

    // With one, each old deleted competition is handed to it; a failure does
    // not stop the rest of the purge.
    exec({QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus, LastUpdated) "
                         "values (804, 'Old deleted too', 1, -1, %1)")
              .arg(daysAgo(40)),
          QStringLiteral("insert into Clubs (Club_ID, Name, RecStatus, LastUpdated) values (501, 'Gone', -1, %1)")
              .arg(daysAgo(31))},
         true);
    QList<int> handed;
    // The function refers to the local list and to the fixture, so it may stay registered only
    // while both exist.
    SetCompetitionDeletion([&](int compId) {
        // Noted before the possible exception, so the list tells what was handed over and not what
        // was deleted.
        handed << compId;
        if (compId == 804)
            throw EPYCException(QStringLiteral("cannot delete"));
        // Removing the row is the registered function's own job; it does so here in a transaction
        // of its own.
        exec({QStringLiteral("delete from Comp where Comp_ID=%1").arg(compId)});
    });
    module.PurgeDeletedRecords(30);
    // The former deletion is put back before the list goes out of scope, since a later call would
    // otherwise write to a variable that no longer exists.
    SetCompetitionDeletion(before);
    // The order in which competitions are handed over is not promised, so the numbers are sorted
    // before the comparison.
    std::sort(handed.begin(), handed.end());
    // 802 is too young and 803 is current, so neither is handed over. 804 is in the list although
    // its deletion failed.
    EXPECT_EQ(handed, (QList<int>{801, 804}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Comp where Comp_ID=801")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Comp where Comp_ID in (802, 803, 804)")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Clubs where Club_ID=501")), 0);
}

TEST(PurgeCutOffs, MembersFromMidnightOtherTablesToTheSecond)
{
    // Thirty days before 15 March 2026 is 13 February. For members the time is cut to midnight,
    // for other tables it stays at 10:20:30 without the milliseconds. So a member deleted at 09:00
    // on 13 February is still kept at this moment, while a club deleted at the same time is past
    // its limit.
    const QDateTime now(QDate(2026, 3, 15), QTime(10, 20, 30, 456));
    EXPECT_EQ(purge::MemberCutOff(30, now), QDateTime(QDate(2026, 2, 13), QTime(0, 0)));
    EXPECT_EQ(purge::OtherTablesCutOff(30, now), QDateTime(QDate(2026, 2, 13), QTime(10, 20, 30)));
    // The sizes are fixed here so that a statement or table added or lost in the purge is noticed;
    // the change has to be made in both places.
    EXPECT_EQ(purge::MemberStatements().size(), 18);
    EXPECT_EQ(purge::OtherTables().size(), 14);
}

// ------------------------------------------------------------ court allocation

// The dialog's stand-in: answers as a user would, remembers what it was handed.
class FakeCourtAllocationDialog : public TCourtAllocationDialog
{
public:
    // The answers live outside the dialog, so a test can change them between two calls of the same
    // dialog and read the request afterwards.
    struct Script {
        bool ok = true;
        int count = 0;
        QStringList venues, times;
        TCourtAllocationRequest handed;
    };
    explicit FakeCourtAllocationDialog(Script &script) : script_(script) {}
    bool Execute(const TCourtAllocationRequest &request) override
    {
        // The request is noted before the answer is given, so it can be looked at after a
        // cancelled dialog too.
        script_.handed = request;
        return script_.ok;
    }
    // This is the number the user left in the dialog, which may differ from the one in the
    // request.
    int VenuesRequired() const override { return script_.count; }
    QStringList VenueLines() const override { return script_.venues; }
    QStringList TimeLines() const override { return script_.times; }

private:
    // Held by reference, so the script has to outlive the dialog; the fixture declares it first
    // for that reason.
    Script &script_;
};

class CourtAllocation : public ModuleOnDatabase
{
protected:
    CourtAllocation()
    {
        // The module is given the number 701 alone and looks the competition's name up for the
        // request, so the row has to exist.
        exec({QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus) values (701, 'Div 1 Volleyball', 11, 1)")});
    }

    FakeCourtAllocationDialog::Script script;
    FakeCourtAllocationDialog dialog{script};
};

TEST_F(CourtAllocation, OkReadsTheChangedCountAndTheLines)
{
    // The user lowers the count from 3 to 2, while the dialog still holds three lines in each
    // list. The third line of both has to be ignored.
    script.count = 2;
    script.venues = {QStringLiteral("12, C1 (Court 1 (Vudorer Stadium))"), QStringLiteral("7, C2 (Court 2)"),
                     QStringLiteral("9, C3 (Court 3)")};
    script.times = {QStringLiteral("14:00:00"), QStringLiteral("3:30 PM"), QStringLiteral("16:00")};
    int count = 3;
    const QDateTime start(QDate(1899, 12, 30), QTime(14, 0));
    // The count goes both ways: the dialog is opened with 3, and on OK the variable receives the
    // user's 2.
    ASSERT_TRUE(module.ChooseCourtAllocation(dialog, count, 701, start, 2));
    EXPECT_EQ(count, 2);
    // A venue line begins with its number, and the text after the first comma is for display: "12,
    // C1 (Court 1 (Vudorer Stadium))" gives 12, with its further brackets ignored.
    EXPECT_EQ(module.CourtVenueIDs, (QList<int>{12, 7}));
    EXPECT_EQ(module.CourtStartTimes, (QList<QTime>{QTime(14, 0), QTime(15, 30)}));
    EXPECT_EQ(script.handed.CompetitionName, QStringLiteral("Div 1 Volleyball"));
    EXPECT_EQ(script.handed.CountCaption, QStringLiteral("venues required"));
    // The dialog was handed the number as it was before the change, not the one it returned.
    EXPECT_EQ(script.handed.VenuesRequired, 3);
    EXPECT_EQ(script.handed.DefaultStartTime, start);
    EXPECT_EQ(script.handed.CompID, 701);
    EXPECT_EQ(script.handed.GroupNo, 2);
}

TEST_F(CourtAllocation, CancelAndBadLinesLeaveTheLastAllocation)
{
    module.CourtVenueIDs = {4};
    module.CourtStartTimes = {QTime(9, 0)};
    int count = 1;
    // The script still has its default count of 0, so a count read in spite of the cancel would
    // show as a change from 1.
    script.ok = false;
    EXPECT_FALSE(module.ChooseCourtAllocation(dialog, count, 701, {}, -1));
    EXPECT_EQ(count, 1);

    script.ok = true;
    struct Case {
        int count;
        QStringList venues, times;
        const char *named;  // what the error names
    };
    // In turn: a time that cannot be read, a venue line without a leading number, fewer lines than
    // the count asks for, and an hour outside the day. The messages count lines from 1 and quote
    // the text, so the user can find the line at fault.
    const Case cases[] = {
        {1, {QStringLiteral("12, C1")}, {QStringLiteral("half past two")}, "\"half past two\""},
        {2, {QStringLiteral("12, C1"), QStringLiteral("C2, Court 2")}, {QStringLiteral("14:00"), QStringLiteral("15:00")},
         "Line 2 of the allocated venues (\"C2, Court 2\")"},
        {2, {QStringLiteral("12, C1")}, {QStringLiteral("14:00")}, "2 are required"},
        {1, {QStringLiteral("12, C1")}, {QStringLiteral("25:00")}, "Line 1 of the allocated times"},
    };
    for (const Case &c : cases) {
        script.count = c.count;
        script.venues = c.venues;
        script.times = c.times;
        int n = 1;
        try {
            module.ChooseCourtAllocation(dialog, n, 701, {}, -1);
            ADD_FAILURE() << "no error for " << c.named;
        } catch (const EPYCException &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << e.message().toStdString();
        }
        EXPECT_EQ(n, 1);
        // In the first row the venue 12 is good and only the time is bad, yet the old venue 4 must
        // remain. The fields may therefore be set only after both lists have been read without
        // error.
        EXPECT_EQ(module.CourtVenueIDs, (QList<int>{4}));
        EXPECT_EQ(module.CourtStartTimes, (QList<QTime>{QTime(9, 0)}));
    }
}

TEST(CourtAllocationLines, TimesInTheFormsTheDialogWrites)
{
    // The text is held in a variable of its own because the table below keeps a bare pointer into
    // it. 17:10 has no seconds, so the locale's short format loses nothing on the way.
    const QByteArray localShort = QLocale().toString(QTime(17, 10), QLocale::ShortFormat).toUtf8();
    // Times with and without seconds, in 24 hours or with AM and PM in either case, and with
    // blanks around them. "12:15 AM" is a quarter past midnight, so 12 must turn into 0 there.
    const std::pair<const char *, QTime> cases[] = {
        {"14:00:00", QTime(14, 0)}, {"9:05", QTime(9, 5)},       {"2:00 PM", QTime(14, 0)},
        {"2:00:30 pm", QTime(14, 0, 30)}, {"12:15 AM", QTime(0, 15)}, {" 08:45 ", QTime(8, 45)},
        {localShort.constData(), QTime(17, 10)},
    };
    for (const auto &[text, time] : cases)
        EXPECT_EQ(ParseCourtTime(QString::fromUtf8(text)), time) << text;
    // A bare hour, digits without a colon and a minute of 60 are refused. The answer is an invalid
    // QTime and no exception; naming the line is left to the code that reads the whole list.
    for (const char *bad : {"", "noon", "14", "14:60", "1400"})
        EXPECT_FALSE(ParseCourtTime(QString::fromUtf8(bad)).isValid()) << bad;

    // A line without a comma is a number as a whole, and blanks around the number do not matter: "
    // 5 , B" gives 5.
    const TCourtAllocation a = ParseCourtAllocation(2, {QStringLiteral("31"), QStringLiteral(" 5 , B")},
                                                    {QStringLiteral("10:00"), QStringLiteral("11:00")});
    EXPECT_EQ(a.VenueIDs, (QList<int>{31, 5}));
    // A count of 0 with empty lists is a valid allocation of nothing, not an error about missing
    // lines.
    EXPECT_TRUE(ParseCourtAllocation(0, {}, {}).VenueIDs.isEmpty());
}

} // namespace
} // namespace pennant::testing
