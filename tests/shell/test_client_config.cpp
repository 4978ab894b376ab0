// The client configuration file: the container reader against any bytes, the
// text helpers, and a configuration applied by a real opening of a template
// database.

#include "StartupFixture.h"

#include "core/ClientConfig.h"
#include "core/EPYCException.h"
#include "core/WorkstationSettings.h"
#include "app/MainForm.h"
#include "app/DatabaseOpening.h"
#include "app/Startup.h"

#include <platform/settings/SettingsStore.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

namespace pennant::test {
namespace {

// The other client's item comes first, so a reader that simply took the first item would return
// SPORT 18 instead of the wanted text.
QByteArray ContainerFor(const QString &clientId, const QString &text)
{
    return WriteSllContainer({TSllItem{QStringLiteral("0001"), 1, false, QByteArray("SPORT 18\r\n")},
                              TSllItem{clientId, 2, false, text.toUtf8()}});
}

// ExtractConfigBlock both returns the body and removes the section from the caller's list. The
// name matches in any case, the body lines come back with CRLF endings, and the three CODES lines
// go, leaving five of the eight.
TEST(ClientConfigText, SectionsAreTakenOutOnlyWhenClosedAndNotEmpty)
{
    QStringList lines{"a", "<### CODES", "CODETYPE=-8", "###>", "<### HIDDEN", "###>", "<### SPORT", "SPORT 1"};
    EXPECT_EQ(ExtractConfigBlock(lines, "codes"), "CODETYPE=-8\r\n");
    EXPECT_EQ(lines, (QStringList{"a", "<### HIDDEN", "###>", "<### SPORT", "SPORT 1"}));
    EXPECT_EQ(ExtractConfigBlock(lines, "HIDDEN"), ""); // empty: stays
    EXPECT_EQ(ExtractConfigBlock(lines, "SPORT"), "");  // no end marker: stays
    EXPECT_EQ(lines.size(), 5);
    EXPECT_EQ(ExtractConfigBlock(lines, "MISSING"), "");
}

// The name looked up by ReadConfigValue is case-sensitive but may stand after other text on its
// line, as X does here, and the value is trimmed. The terminology keyword, in contrast, matches in
// any case.
TEST(ClientConfigText, ValuesSportTerminologyAndCodeTypes)
{
    const QString text = "SPORT 1,6\r\nX WINDOWTITLE: Hockey Manager \r\n<### TERMINOLOGY\r\n"
                         "REPLACETEXT:Club=Team\r\nReplaceText,ES:Club=Equipo\r\nREPLACETEXT,FR:Club=Equipe\r\n###>\r\n";
    EXPECT_EQ(ReadConfigValue("WINDOWTITLE", text), "Hockey Manager");
    EXPECT_EQ(ReadConfigValue("windowtitle", text), "");
    EXPECT_EQ(ReadClientSport(text), 0); // a list is not a whole number
    // The line whose value is a whole number decides, so the list after it does no harm.
    EXPECT_EQ(ReadClientSport("SPORT 8\r\nSPORT 1,6"), 8);
    EXPECT_EQ(ReadClientTerminology(text, "EN"), "Club=Team");
    // Replacements without a language apply to every language and come first; those marked for
    // another language, here FR, are left out.
    EXPECT_EQ(ReadClientTerminology(text, "ES"), "Club=Team\nClub=Equipo");
    const struct {
        const char *line;
        int codeType;
    } cases[] = {{"CODETYPE=-8", -8}, {"codetype = 12", 12}, {"CODETYPE=-8,Y", 0}, {"TYPE=-8", 0}, {"CODETYPE", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ParseCodeTypeLine(c.line), c.codeType) << c.line;
}

// Logo names match in any case and allow spaces around the colon. A name with no value, such as
// ICON, leaves its field empty.
TEST(ClientConfigText, ImagesFillTheLogosAndTheDisplayMode)
{
    TClientLogo logo;
    int mode = 1;
    LoadClientLogos("LOGO1: l1.png\r\nnavlogo:nav.png\r\nDISPLAYLOGO=2\r\nICON:\r\nSPLASH : s.png\r\n", logo, mode);
    EXPECT_EQ(logo.Logo1, "l1.png");
    EXPECT_EQ(logo.NavLogo, "nav.png");
    EXPECT_EQ(logo.Splash, "s.png");
    EXPECT_EQ(logo.Icon, "");
    EXPECT_EQ(mode, 2);
    // An unreadable mode does not keep the 2 read just before; it falls back to 1.
    LoadClientLogos("DISPLAYLOGO=x", logo, mode);
    EXPECT_EQ(mode, 1);
}

TEST(ClientConfigContainer, ItemsAreReadBackAndChosenByExactName)
{
    const QByteArray bytes = ContainerFor("0042", "SPORT 5");
    EXPECT_EQ(ClientTextFromContainer(bytes, "0042"), std::optional<QString>("SPORT 5"));
    EXPECT_EQ(ClientTextFromContainer(bytes, "0001"), std::optional<QString>("SPORT 18\r\n"));
    EXPECT_FALSE(ClientTextFromContainer(bytes, "042").has_value());
}

// Hostile containers: each refused with a message naming the fault.
struct Hostile {
    const char *name;
    QByteArray bytes;
    // A fragment that the refusal's message must contain, so that a container refused for a
    // different reason fails the test.
    const char *says;
};

// Builds each bad container by damaging a well-formed one, so that only the named fault stands in
// the reader's way. The last case has a readable item for 0042, yet it is refused because a
// compressed item comes before it.
std::vector<Hostile> HostileContainers()
{
    const QByteArray good = ContainerFor("0042", "SPORT 5");
    QByteArray huge = good;
    // The item count is a little-endian 32-bit number at byte 9. Calling data() detaches the copy,
    // so good stays intact for the cases built from it below.
    qToLittleEndian(qint32(2000000000), huge.data() + 9);
    QByteArray negativeLength = WriteSllContainer({TSllItem{"0042", 0, false, QByteArray(8, 'x')}});
    // The text is the last thing in the container and its length stands right before it: 8 bytes
    // of text and 4 of length put the length field 12 bytes from the end.
    qToLittleEndian(qint32(-5), negativeLength.data() + negativeLength.size() - 12);
    return {
        {"bad signature", QByteArray("LMDSLL29") + good.mid(9), "signature"},
        {"empty", QByteArray(), "signature"},
        {"count 2,000,000,000", huge, "claims 2000000000 items"},
        {"truncated", good.left(good.size() - 3), "ends at byte"},
        {"negative text length", negativeLength, "negative text length"},
        {"compressed", WriteSllContainer({TSllItem{"0042", 0, true, {}}}), "compressed"},
        {"compressed before", WriteSllContainer({TSllItem{"0009", 0, true, {}}, TSllItem{"0042", 0, false, "x"}}),
         "compressed item \"0009\""},
    };
}

TEST(ClientConfigContainer, HostileContainersAreRefusedWithWhatAndWhere)
{
    for (const Hostile &h : HostileContainers()) {
        try {
            // The return value does not matter: reaching the next line means that nothing was
            // thrown. An exception of another type is not caught here and fails the test.
            ClientTextFromContainer(h.bytes, "0042");
            ADD_FAILURE() << h.name << " was accepted";
        } catch (const EPYCException &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(h.says))) << h.name << ": " << e.message().toStdString();
        }
    }
}

// ------------------------------------------------------------ a real opening

const char *const Client42 =
    "WINDOWTITLE: Club Desk\r\n"
    "SPORT 7\r\n"
    "<### IMAGES\r\nLOGO2: logo-two.png\r\nDISPLAYLOGO=2\r\n###>\r\n"
    "<### NEWDBDEFAULTS\r\nDEFAULTCOUNTRY=au\r\nUSECLUBSASUMPIRES=N\r\n###>\r\n"
    "<### Codes\r\nCODETYPE=-8\r\nADD=Y\r\nEDIT=N\r\nDELETE\r\n"
    "7001,ON,O'Neil Park,3,1\r\n7002,NB,North Bank,4,bad\r\n###>\r\n"
    "<### Codes\r\nCODETYPE=-9,Y\r\n9001,XX,Never,1\r\n###>\r\n"
    "<### StatCodes\r\nSPORT=1\r\nTYPE=GEN\r\nCODETYPE=-7\r\n"
    "8801;3;4;Goal kicks;GK;N;4;F;F;F\r\n8802;0;0;Skipped;SK\r\n###>\r\n"
    "<### StatProfile\r\nPROFILE=901\r\nSPORT=1\r\nNAME=Kicking\r\nTYPE=GEN\r\nAUTOREBUILD=T\r\nDEFAULTSORT=3\r\n"
    "SORTDIR=2\r\n-7,F3,4\r\n-7,x\r\n###>\r\n"
    "<### SPORTDEFAULTS\r\nSPORT=1\r\nWIN=4\r\nDRAW=x\r\nBYE=2\r\n###>\r\n"
    "<### CUSTOMIDS\r\nNUMBER=5\r\nNAME=Five\r\n###>\r\n"
    "<### CUSTOMIDS\r\nNUMBER=2\r\nNAME=Licence number\r\n###>\r\n"
    "<### COMPULSORY\r\nSURNAME\r\nDOB\r\n###>\r\n"
    "<### MEMBERRIGHTS\r\nDELETE=N\r\n###>\r\n"
    "<### CUSTOMFIELDS\r\n1,Shirt size,1\r\n2,_BLANK_,0\r\n###>\r\n"
    "<### SPORT\r\nSPORT 1,6\r\nDEFAULT 6\r\n###>\r\n"
    "<### TERMINOLOGY\r\nREPLACETEXT,ES:Club=Equipo\r\nDEFAULTREPORTHEADERTEXT: Season report\r\n###>\r\n"
    "<### REPORTS\r\nmembers.rpt\r\n###>\r\n"
    "<### MEMBERTYPEACTIVE\r\nCoach main\r\n###>\r\n"
    "<### LADDERFIELDS\r\nALLOFF\r\nON=1,x,2\r\n###>\r\n"
    "<### SYSTEMDEFAULTS\r\nCLUBABBREV=Short name\r\n###>\r\n"
    "<### HIDDEN\r\nNEVER CLOSED\r\n";

// Runs the opening through a real main window with only the client configuration step left real;
// the other hooks are stubs. A test calls prepare(), then writeConfig(), then open(), and drops
// the window and disconnects the module before it reads results with value(), which opens a
// connection of its own.
class ClientConfigOpening : public StartupTest {
protected:
    // Opens the test database as "tester" with the real client configuration
    // step; true when it opened.
    bool open()
    {
        OpeningHooks hooks;
        hooks.chooseDatabase = []() -> std::optional<DataManagerResult> { return std::nullopt; };
        // Only this hook is taken from the defaults, so the configuration is applied by the
        // program's own code while no other step can bring up a window.
        hooks.applyClientConfig = DefaultOpeningHooks(nullptr).applyClientConfig;
        hooks.showNavCentre = [] {};
        hooks.offerReleaseNotes = [] {};
        hooks.startupWizard = [this] { ++wizardShown; };
        ApplyCommandLine({"/db=" + database.path(), "/u=tester", "/p=Secret1", "/clientid=0042"});
        window = std::make_unique<TPennantryMainForm>(module, std::move(hooks));
        window->opening().timer().setInterval(20);
        // Both signals end the wait, but only this one sets opened. A failure and a timeout
        // therefore both make open() return false.
        QObject::connect(&window->opening(), &TDatabaseOpening::opened, [this] { opened = done = true; });
        QObject::connect(&window->opening(), &TDatabaseOpening::failed, [this] { done = true; });
        // Cleared on every call, because the hostile-file test opens repeatedly with the same
        // fixture; a done left over from the last case would end the wait at once.
        opened = done = false;
        window->show();
        waitFor([&] { return done; });
        // A failed window is destroyed here. A successful one stays alive, and the caller must
        // reset it before reading the database.
        if (!opened)
            window.reset();
        return opened;
    }
    // Replaces any earlier file, and the QFile closes it on return, before the opening reads it.
    // The ASSERT leaves only this helper, not the test that called it.
    void writeConfig(const QByteArray &bytes)
    {
        QFile f(QDir(settings::programFolder()).filePath("config.sll"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Seeds rows the configuration must change next to rows it must leave alone, so that both
    // effects can be checked. It ends by releasing the helper connection; a later exec() would
    // need that connection open again.
    void prepare(const QString &runWizard = "F")
    {
        addUser("tester", "Secret1", 1);
        // Pack_Tables stands for the user's own report choice. Its name differs in case from the
        // Clubs.rpt row below, so the match must ignore case.
        exec("update IDCtrl set RunSetupWizard=:W, Pack_Tables=:P", {{"W", runWizard}, {"P", "CLUBS.RPT\r\n"}});
        exec("delete from Codes where CodeType=-8 and UniqueID>=7000");
        exec("update or insert into Codes (UniqueID, CodeType, Name) values (-8, 0, 'Grounds') matching (UniqueID)");
        // Number 6900 lies below the client range that starts at 7000 and must survive; 7500 lies
        // inside it, is not in the configuration, and must go.
        exec("update or insert into Codes (UniqueID, CodeType, SportID, Name) values (6900, -8, -1, 'Kept')"
             " matching (UniqueID)");
        exec("update or insert into Codes (UniqueID, CodeType, SportID, Name) values (7500, -8, -1, 'Gone')"
             " matching (UniqueID)");
        exec("insert into Reports (Report_ID, Name_EN, FileName, ShowonMenu) values (9101, 'M', 'MEMBERS.RPT', 'F')");
        exec("insert into Reports (Report_ID, Name_EN, FileName, ShowonMenu) values (9102, 'C', 'Clubs.rpt', 'F')");
        exec("insert into Reports (Report_ID, Name_EN, FileName, ShowonMenu) values (9103, 'O', 'OTHER.RPT', 'T')");
        exec("update or insert into CustomFields (FieldID, CustomName, Locked) values (1, 'x', 'F') matching (FieldID)");
        exec("update or insert into CustomFields (FieldID, CustomName, Locked) values (2, 'Kept name', 'T')"
             " matching (FieldID)");
        exec("update or insert into LadderFields (Field_ID, Name, IsActive) values (1, 'P', 'F') matching (Field_ID)");
        exec("update or insert into LadderFields (Field_ID, Name, IsActive) values (2, 'W', 'F') matching (Field_ID)");
        exec("update or insert into LadderFields (Field_ID, Name, IsActive) values (3, 'L', 'T') matching (Field_ID)");
        release();
    }
    // Gives an invalid QVariant both for no row and for a null column, so a test cannot tell the
    // two apart. Each call opens and closes its own connection and therefore sees only committed
    // data.
    QVariant value(const QString &sql)
    {
        db::Connection c;
        c.open(database.params());
        db::Transaction tr(c);
        db::Query q(tr, sql);
        q.open();
        return q.eof() || q.isNull(0) ? QVariant() : q.asVariant(0);
    }
    bool done = false, opened = false;
    int wizardShown = 0;
    // Being a member of the derived class, the window is destroyed before the fixture's module,
    // which it was constructed with.
    std::unique_ptr<TPennantryMainForm> window;
};

// Traces each section of Client42 to the table or global it fills. The bad lines mixed into the
// sections show that one unreadable line is skipped without losing its neighbours.
TEST_F(ClientConfigOpening, AClientsSectionsReachTheDatabaseAndTheProgramState)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    prepare();
    writeConfig(ContainerFor("0042", Client42));
    ASSERT_TRUE(open());
    // The window and then the module's connection must go first, so that value() can open the
    // database file itself.
    window.reset();
    module.Disconnect();
    const TGlobalState &g = Globals();
    // Codes: the type's own codes from 7000 replaced, O'Neil intact; the bad line skipped.
    EXPECT_EQ(value("select Name from Codes where UniqueID=7001").toString(), "O'Neil Park");
    EXPECT_EQ(value("select SportID from Codes where UniqueID=7001").toInt(), 1);
    EXPECT_EQ(value("select CodeID from Codes where UniqueID=7001").toInt(), 3);
    EXPECT_EQ(value("select count(*) from Codes where UniqueID in (7002, 7500)").toInt(), 0);
    EXPECT_EQ(value("select Name from Codes where UniqueID=6900").toString(), "Kept");
    // ADD=Y gives T and EDIT=N gives F; DELETE has no value and counts as not allowed, hence TFF.
    EXPECT_EQ(value("select AllowAdd||AllowEdit||AllowDelete from Codes where UniqueID=-8").toString(), "TFF");
    EXPECT_EQ(value("select count(*) from Codes where UniqueID=9001").toInt(), 0); // "-9,Y" is no code type
    // Statistic codes and the profile built on them.
    EXPECT_EQ(value("select Name from StatCodes where UniqueID=8801").toString(), "Goal kicks");
    EXPECT_EQ(value("select CnvCode from StatCodes where UniqueID=8801").toString(), "GEN"); // TYPE before CODETYPE
    // This line has five fields where the accepted 8801 line has ten.
    EXPECT_EQ(value("select count(*) from StatCodes where UniqueID=8802").toInt(), 0);
    EXPECT_EQ(value("select Name from StatProfile where ProfileID=901").toString(), "Kicking");
    // The profile line -7,F3,4 makes the row with CodeID 3. DEFAULTSORT=3 marks it as the default
    // sort, SORTDIR=2 gives the direction, and the upload flag is off: T, 2, F.
    EXPECT_EQ(value("select DefaultSort||SortDir||UploadToWeb from StatDefinition where ProfileID=901 and CodeID=3")
                  .toString(),
              "T2F");
    // Points: DRAW=x leaves the column alone.
    EXPECT_EQ(value("select Win_pts from Sports where ID=1").toDouble(), 4.0);
    EXPECT_EQ(value("select Bye_pts from Sports where ID=1").toDouble(), 2.0);
    // Custom fields, member fields, report menu, member types, ladder fields.
    EXPECT_EQ(value("select CustomName||Locked from CustomFields where FieldID=1").toString(), "Shirt sizeT");
    // The name _BLANK_ keeps the stored name, while the 0 after it still unlocks the field.
    EXPECT_EQ(value("select CustomName||Locked from CustomFields where FieldID=2").toString(), "Kept nameF");
    EXPECT_EQ(value("select MemberFields from IDCtrl").toString(), "SURNAME\r\nDOB\r\n");
    EXPECT_EQ(value("select ShowonMenu from Reports where Report_ID=9101").toString(), "T");
    EXPECT_EQ(value("select ShowonMenu from Reports where Report_ID=9102").toString(), "T"); // the user's own
    // Neither the REPORTS section nor the user's own list names this report, so its initial T is
    // cleared.
    EXPECT_EQ(value("select ShowonMenu from Reports where Report_ID=9103").toString(), "F");
    EXPECT_EQ(value("select CoachByDefault||MaiDefault from IDCtrl").toString(), "TC");
    // ALLOFF runs before ON=1,x,2, so field 3 loses its T, fields 1 and 2 are switched on, and the
    // x is passed over.
    EXPECT_EQ(value("select list(Field_ID||IsActive) from (select * from LadderFields where Field_ID<=3 order by 1)")
                  .toString(),
              "1T,2T,3F");
    // The DEFAULT 6 inside the SPORT section decides the stored default, not the loose SPORT 7
    // line near the top.
    EXPECT_EQ(value("select Default_Sport from IDCtrl").toInt(), 6);
    // The hidden section never closed: nothing stored.
    EXPECT_TRUE(value("select HiddenFields from IDCtrl").isNull());
    // Memory.
    EXPECT_EQ(g.ClientSportFilter, "where (ID=1 or ID=6)");
    EXPECT_TRUE(g.CustomIDs[2].ReadOnly); // no READONLY line: stays read-only
    EXPECT_TRUE(g.CustomIDs[2].Visible);
    EXPECT_EQ(g.CustomIDs[2].Name, "LICENCE NUMBER");
    // Numbers the configuration does not name are hidden, and the section for NUMBER=5 makes none
    // of these visible.
    for (int n : {1, 3, 4})
        EXPECT_FALSE(g.CustomIDs[n].Visible) << n;
    EXPECT_FALSE(g.ClientMemberRights.CanDelete);
    EXPECT_TRUE(g.ClientMemberRights.CanAdd);
    EXPECT_EQ(g.ClubAbbrevCaption, "Short name");
    EXPECT_EQ(g.ClientLogo.Logo2, "logo-two.png");
    EXPECT_EQ(g.DisplayLogoMode, 2);
    EXPECT_EQ(g.NewDBDefaultCountry, "AU");
    EXPECT_FALSE(g.NewDBUseClubsAsUmpires);
    EXPECT_EQ(g.DefaultReportHeaderText, "Season report");
    // The failing lines were named by the opening's error box, the rest committed.
    bool named = false;
    // Line numbers count from the line after the section's marker: the 7002 line is the sixth in
    // Codes and -7,x the ninth in StatProfile. One box must report both, so a first failure may
    // not stop the later sections.
    for (const auto &q : dialogs.asked())
        named = named || (q.icon == ui::Icon::Error && q.text.contains("Codes, line 6") && q.text.contains("SportID \"bad\"") &&
                          q.text.contains("StatProfile, line 9"));
    EXPECT_TRUE(named);
}

TEST_F(ClientConfigOpening, TheDatabasesWizardFlagOpensTheWizard)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    prepare("T");
    writeConfig(ContainerFor("0042", "SPORT 1"));
    ASSERT_TRUE(open());
    EXPECT_EQ(wizardShown, 1);
}

// Needs no template database, since the function is called directly and works on the file and the
// globals. The client ID has to be set first, because it selects the item.
TEST_F(ClientConfigOpening, TerminologyFollowsTheInterfaceLanguageAtTheMainWindow)
{
    writeConfig(ContainerFor("0042", Client42));
    Globals().ClientID = "0042";
    Globals().InterfaceLanguage = "EN";
    ApplyClientConfigAtMainWindow({});
    // Client42 has a replacement for ES only, so English gets none, while the title and the sport
    // apply in any language.
    EXPECT_TRUE(TerminologyList().isEmpty());
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Club Desk");
    EXPECT_EQ(Globals().DefaultSport, 7);
    Globals().InterfaceLanguage = "ES";
    ApplyClientConfigAtMainWindow({});
    EXPECT_EQ(TerminologyList(), QStringList{"Club=Equipo"});
}

// The client's window title names the crash reports too.
TEST_F(ClientConfigOpening, TheWindowTitleIsInTheCrashReportsSubject)
{
    writeConfig(ContainerFor("0042", Client42));
    WriteSetting("ClientID", "0042", "S", true, LauncherKey);
    WriteSetting("Registration_Name", "Riverside Netball", "S", true, LauncherKey);
    // The display name belongs to the application and the fixture does not reset it. Without this
    // line a Club Desk left by an earlier test would satisfy the check below.
    QGuiApplication::setApplicationDisplayName("Pennantry Vantory");
    // With the globals empty, the client ID has to come from the settings written above.
    Globals() = TGlobalState{};
    ReadWorkstationSettings();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Club Desk");
    EXPECT_EQ(WorkstationValues().CrashReportSubject, "Club Desk Error Log from Riverside Netball");
}

TEST_F(ClientConfigOpening, HostileOrMissingFilesFailTheOpeningAndWriteNothing)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    prepare();
    // The seeded 7500 is in this list and would vanish if any of the sections were applied, so an
    // unchanged list shows that the codes were not touched.
    const QVariant before = value("select list(UniqueID) from Codes where CodeType=-8");
    struct Case {
        const char *name;
        std::optional<QByteArray> bytes;
        const char *says;
    };
    std::vector<Case> cases;
    for (const Hostile &h : HostileContainers())
        cases.push_back({h.name, h.bytes, h.says});
    // A well-formed container whose only fault is that it holds no item for client 0042.
    cases.push_back({"no item", ContainerFor("0041", Client42), "doesn't seem to contain"});
    cases.push_back({"no file", std::nullopt, "missing the client configuration file"});
    for (const Case &c : cases) {
        // Removes the previous case's file; otherwise the no-file case would read it and fail for
        // the wrong reason.
        QFile::remove(QDir(settings::programFolder()).filePath("config.sll"));
        if (c.bytes)
            writeConfig(*c.bytes);
        // Forgets the earlier questions, so that a message from the previous case cannot count for
        // this one.
        dialogs.clear();
        EXPECT_FALSE(open()) << c.name;
        bool said = false;
        for (const auto &q : dialogs.asked())
            said = said || q.text.contains(QLatin1String(c.says));
        EXPECT_TRUE(said) << c.name;
        // After a failed opening the window is already gone; this matters when a case opened
        // unexpectedly, so that the next one still starts clean.
        window.reset();
        module.Disconnect();
    }
    EXPECT_EQ(value("select list(UniqueID) from Codes where CodeType=-8"), before);
}

} // namespace
} // namespace pennant::test
