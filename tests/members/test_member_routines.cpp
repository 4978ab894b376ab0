// The member routines that work on the database: duplicates, postal codes,
// the text of a team's players, roles from seasons, season rows, tags, title
// case of a column, the lookup-code and team windows, and the expiry of
// officials and accreditations.

#include "TestMemberWindows.h"
#include "MemberFixture.h"
#include "LevelLetters.h"

#include <core/EPYCException.h>
#include <core/UserRights.h>
#include <core/WaitProgress.h>
#include <members/MemberRecord.h>
#include <members/MemberServices.h>
#include <platform/db/DbError.h>

#include <QBuffer>
#include <QImage>

namespace pennant::testing {
namespace {

// Runs the member routines against the fixture's database and checks both what they return and
// what they leave in the tables. A test seeds rows with exec, addMember or addRegistration, calls
// a routine on conn() or inside a transaction it opens itself, then reads the rows back with
// column or scalar. Many out parameters start with a wrong value on purpose, so a routine that
// forgets to write its result fails instead of passing by luck. The lookup-code test also depends
// on which member windows are installed, and the title case test on a recorded progress object.
class MemberRoutines : public MemberTest {};

// Names are matched without regard to letter case and the birth date must be equal. Members 10, 11
// and 12 share all three but differ in record status (1, 0 and -1): status 0 is found and flagged
// as archived, while -1 is never reported.
TEST_F(MemberRoutines, DuplicateMembers)
{
    const QDate born(2005, 2, 1);
    addMember(10, "Smith", "John", 1, born);
    addMember(11, "SMITH", "john", 0, born);
    addMember(12, "Smith", "John", -1, born);
    addMember(13, "Smith", "John", -1, QDate(2005, 2, 2));  // only a deleted one with this date
    const struct {
        QString surname, first;
        int exclude;
        QDate dob;
        int expected;
        bool archived;
    } cases[] = {
        {"smith", "JOHN", 10, born, 11, true},
        {"Smith", "John", 11, born, 10, false},
        {"Smith", "John", 0, QDate(2005, 2, 2), 0, false},
        {"Smith", "Jon", 0, born, 0, false},
        {"Smith", "John", 0, QDate(2006, 2, 1), 0, false},
    };
    // With 10 excluded the answer is 11, and with 11 excluded it is 10; the deleted 12 fits both
    // times and is passed over.
    for (const auto &c : cases) {
        // Starts as the opposite of the expected flag, so the routine has to set it on every path.
        // A search without a match must turn true into false.
        bool archived = !c.archived;
        EXPECT_EQ(FindDuplicateMember(conn(), c.surname, c.first, c.exclude, c.dob, archived), c.expected)
            << c.exclude << " " << c.dob.toString().toStdString();
        EXPECT_EQ(archived, c.archived) << c.exclude;
    }
}

// The suburb is looked up first, in any letter case. A single row settles the code whatever the
// state says; with several rows the state decides, or the default state when none is given.
TEST_F(MemberRoutines, PostalCodes)
{
    exec("insert into POSTCODE (NO_, NAME, POSTCODE, STATE) values (1, 'Springfield', '2000', 'NSW')");
    exec("insert into POSTCODE (NO_, NAME, POSTCODE, STATE) values (2, 'SPRINGFIELD', '3000', 'VIC')");
    exec("insert into POSTCODE (NO_, NAME, POSTCODE, STATE) values (3, 'Shelbyville', '4000', 'QLD')");
    const struct {
        const char *defaultState, *suburb, *state, *given, *expected;
    } cases[] = {
        {"VIC", "springfield", "nsw", "9999", "2000"},  // a state prefix in any case matches
        {"VIC", "Springfield", "V", "9999", "3000"},
        {"VIC", "Springfield", "WA", "9999", "9999"},   // no match keeps the caller's code
        {"VIC", "Springfield", "", "9999", "3000"},     // no state: Default_State
        {"", "Springfield", "", "9999", "2000"},        // no state at all: the first row
        {"VIC", "Shelbyville", "NSW", "9999", "4000"},  // one row: its code
        {"VIC", "Nowhere", "NSW", "9999", ""},          // no row: empty
        {"", "Nowhere", "", "9999", ""},
    };
    for (const auto &c : cases) {
        // Changed before every lookup, so the routine must use the current default. With VIC still
        // in force, the case with no state at all would give 3000 instead of 2000.
        exec("update IDCTRL set DEFAULT_STATE=?", {QString::fromLatin1(c.defaultState)});
        QString code = QString::fromLatin1(c.given);
        // The code goes in as the fallback and comes out as the result. 9999 survives only where
        // the suburb has several rows and the given state fits none; an unknown suburb clears it.
        LookupPostcode(conn(), QString::fromLatin1(c.suburb), QString::fromLatin1(c.state), code);
        EXPECT_EQ(code, QString::fromLatin1(c.expected)) << c.suburb << "/" << c.state << "/" << c.defaultState;
    }
}

// The text may hold 50 characters. Team 1 needs 76 with full first names but 45 with initials.
// Team 2 needs 61 with initials but 49 with surnames alone. Team 3 needs 61 even with surnames, so
// it is cut.
TEST_F(MemberRoutines, TeamPlayersFallBackToInitialsSurnamesThenFiftyCharacters)
{
    // Team 1: initials fit. Team 2: surnames fit. Team 3: even surnames are too long.
    const struct {
        int team;
        const char *names[4][2];
    } teams[] = {
        {1, {{"Anderson", "Katherine"}, {"Bellamy", "Jonathan"}, {"Carter", "Elizabeth"}, {"Dawson", "Alexander"}}},
        {2, {{"Worthington", "Alexandra"}, {"Featherstone", "Bartholomew"}, {"Montgomery", "Christopher"},
             {"Fitzgerald", "Dominique"}}},
        {3, {{"Worthington-Smythe", "Alexandra"}, {"Featherstonehaugh", "Bartholomew"}, {"Montgomery", "Christopher"},
             {"Fitzgerald", "Dominique"}}},
    };
    int id = 100;
    for (const auto &t : teams)
        for (int i = 0; i < 4; ++i) {
            addMember(++id, t.names[i][0], t.names[i][1]);
            // The playing numbers 1 to 4 fix the order of the names, which the expected texts rely
            // on.
            addRegistration(id, t.team, 5, QString::number(i + 1));
        }
    // Not counted: an inactive, an archived and a deleted registration, and another competition.
    addMember(200, "Zed", "Inactive");
    // If one of these extra players leaked into team 1, the text would change its form too:
    // another " ;Zed, I" takes 45 characters to 53, which forces the surnames-only form.
    addRegistration(200, 1, 5, "5", 1, "F");
    addMember(201, "Zed", "Archived");
    addRegistration(201, 1, 5, "6", 0);
    addMember(202, "Zed", "Deleted");
    addRegistration(202, 1, 5, "7", -1);
    addMember(203, "Other", "Comp");
    addRegistration(203, 1, 6, "8");

    const struct {
        int team;
        const char *expected;
    } cases[] = {
        {1, "Anderson, K ;Bellamy, J ;Carter, E ;Dawson, A"},
        {2, "Worthington ;Featherstone ;Montgomery ;Fitzgerald"},
        {3, "Worthington-Smythe ;Featherstonehaugh ;Montgomery "},
        {4, ""},  // no active registered player
    };
    for (const auto &c : cases) {
        // Old content must be replaced, also for team 4, where no player is found and the text has
        // to end up empty.
        QString text = QStringLiteral("old");
        TeamPlayersText(conn(), c.team, 5, QLatin1Char(';'), false, false, text);
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.team;
        // For team 3 the cut falls right after the space that follows Montgomery, at exactly 50
        // characters, so the expected text ends in that space and has no separator.
        EXPECT_LE(text.size(), 50);
    }
    // Without a competition every competition counts; the playing number orders.
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME) values (300, 'Ng', 'Al')");
    // Numbers 10 and 2 tell numeric order from text order: sorted as text, "10" would come before
    // "2" and Ng before Other.
    addRegistration(300, 9, 5, "10");
    addRegistration(203, 9, 6, "2");
    addMember(301, "Li", "Bo");
    addRegistration(301, 9, 7);  // no number: last
    QString text;
    // Competition 0 means no restriction, so registrations in competitions 5, 6 and 7 all appear.
    // The three full names take 27 characters, so nothing is shortened.
    TeamPlayersText(conn(), 9, 0, QLatin1Char(';'), false, false, text);
    EXPECT_EQ(text, QStringLiteral("Other, Comp ;Ng, Al ;Li, Bo"));
}

// The member's own role columns are rewritten from the season rows with status 1. The member
// starts as T, F, T and the one current row says F, T, F, so all three must flip.
TEST_F(MemberRoutines, RolesFollowTheCurrentSeasonRows)
{
    addMember(20, "Coach", "Only");
    exec("update PLAYRAW set PLAYER='T', COACH='F', UMPIRE='T' where PLAYER_ID=20");
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, COACH, UMPIRE, RECSTATUS)"
         " values (1, 20, 3, 1, 'F', 'T', 'F', 1)");
    // An archived row that repeats the member's old roles. If it were counted along with the
    // current one, player and umpire would stay true.
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, COACH, UMPIRE, RECSTATUS)"
         " values (2, 20, 3, 0, 'T', 'F', 'T', 0)");
    // The routine works inside the caller's transaction, so the new roles last only once the
    // caller commits.
    db::Transaction tr(conn());
    const MemberSeasonRoles roles = UpdateRolesFromSeasons(tr, 20);
    tr.commit();
    EXPECT_FALSE(roles.Player);
    EXPECT_TRUE(roles.Coach);
    EXPECT_FALSE(roles.Umpire);
    // The returned roles are not enough: the same values must have been stored in the member's
    // row.
    EXPECT_EQ(column("select PLAYER||COACH||UMPIRE from PLAYRAW where PLAYER_ID=20"), QStringList{"FTF"});
}

// One call for club 4 makes two rows, one for the club and one with CLUB_ID 0 for the league. A
// repeated call finds both, reports them as existing and returns the same ids.
TEST_F(MemberRoutines, SeasonRowsForAClubAndItsLeague)
{
    addMember(30, "Season", "Member");
    const MemberSeasonResult first = UpdateMemberSeasonRecord(conn(), 30, 4, 2);
    EXPECT_FALSE(first.ClubAlreadyExists);
    EXPECT_FALSE(first.LeagueAlreadyExists);
    EXPECT_NE(first.MemberSeasonIDClub, first.MemberSeasonIDLeague);
    const MemberSeasonResult again = UpdateMemberSeasonRecord(conn(), 30, 4, 2);
    EXPECT_TRUE(again.ClubAlreadyExists);
    EXPECT_TRUE(again.LeagueAlreadyExists);
    EXPECT_EQ(again.MemberSeasonIDClub, first.MemberSeasonIDClub);
    EXPECT_EQ(again.MemberSeasonIDLeague, first.MemberSeasonIDLeague);
    // Exactly two rows after two calls shows that the second call inserted nothing.
    EXPECT_EQ(column("select CLUB_ID from MEMBERSEASONS where PLAYER_ID=30 order by CLUB_ID"),
              (QStringList{"0", "4"}));
}

TEST_F(MemberRoutines, ASeasonRowFailureGoesToTheCallerAndKeepsNothing)
{
    addMember(31, "Season", "Failure");
    // The exception has to exist before the trigger that raises it can be created.
    exec(QStringLiteral("create exception TEST_FAILURE 'injected failure'"));
    // The trigger fails only rows with a real club, so the league row with CLUB_ID 0 gets in and
    // the club row then breaks the call halfway. That is what puts the rollback to the test.
    exec(QStringLiteral("create trigger TEST_FAIL_MS for MEMBERSEASONS active before insert position 99 as "
                        "begin if (new.CLUB_ID <> 0) then exception TEST_FAILURE; end"));
    EXPECT_THROW(UpdateMemberSeasonRecord(conn(), 31, 4, 2), db::DbError);
    // The league row made before the failure went with it.
    EXPECT_EQ(scalar("select count(*) from MEMBERSEASONS where PLAYER_ID=31").toInt(), 0);
}

TEST_F(MemberRoutines, TagsAreGivenOnceAndRemovedSoftly)
{
    addMember(40, "Tag", "Member");
    addMember(41, "Tag", "Other");
    // TAGID is the tag and TAG_ID the key of the row that gives it. The later check for "-1"
    // before "1" relies on a newer row having the higher key.
    const auto rows = [this] { return column("select RECSTATUS from TAGS where ENTITYID=40 and TAGID=7 order by TAG_ID"); };
    ASSERT_TRUE(AddMemberTag(conn(), 40, 1, 7));
    ASSERT_TRUE(AddMemberTag(conn(), 40, 1, 7));  // held already: nothing changes
    // Member 41 keeps the tag throughout, so the count going from 2 to 1 and back to 2 shows that
    // removal touches member 40 alone.
    ASSERT_TRUE(AddMemberTag(conn(), 41, 1, 7));
    EXPECT_EQ(rows(), QStringList{"1"});
    EXPECT_EQ(CountTagUses(conn(), 7), 2);

    // Removal keeps the row and sets its status to -1; the use count leaves such rows out.
    RemoveMemberTag(conn(), 40, 1, 7);
    EXPECT_EQ(rows(), QStringList{"-1"});
    EXPECT_EQ(CountTagUses(conn(), 7), 1);

    ASSERT_TRUE(AddMemberTag(conn(), 40, 1, 7));  // a new row; the removed one stays removed
    ASSERT_TRUE(AddMemberTag(conn(), 40, 1, 7));
    EXPECT_EQ(rows(), (QStringList{"-1", "1"}));
    EXPECT_EQ(CountTagUses(conn(), 7), 2);  // each member once
}

TEST_F(MemberRoutines, GroupCountsAndAddresses)
{
    // The club has no INTERNET address, only EMAIL2, and the result must still include it, so the
    // second column serves as a fallback.
    exec("insert into CLUBS (CLUB_ID, NAME, INTERNET, EMAIL2) values (501, 'Club', null, 'club@example.org')");
    exec("insert into TEAMS (TEAM_ID, NAME, INTERNET) values (502, 'Team', '')");
    addMember(503, "Group", "Member");
    exec("update PLAYRAW set INTERNET='member@example.org' where PLAYER_ID=503");
    // The entity type tells which table the id belongs to: 2 for clubs, 3 for teams and 4 for
    // members.
    for (const auto &[entity, type] : {std::pair{501, 2}, {502, 3}, {503, 4}})
        exec("insert into GROUPMEMBERS (ENTITYID, ENTITYTYPE, CATEGORYID) values (?, ?, 8)", {entity, type});
    // The count includes the team although it has no address, so it can be higher than the number
    // of addresses.
    EXPECT_EQ(GroupMemberCount(conn(), 8), 3);
    QString emails = QStringLiteral("old");
    GroupMemberEmails(conn(), 8, emails);
    // Sorted because the order of the addresses is not part of what is checked. An empty entry for
    // the team would show up here as an extra item.
    QStringList list = emails.split(QLatin1Char(','));
    list.sort();
    EXPECT_EQ(list, (QStringList{"club@example.org", "member@example.org"}));
}

TEST_F(MemberRoutines, TitleCaseOfAColumn)
{
    addMember(60, "o'BRIEN-SMITH", "JOHN");
    addMember(61, "MACDONALD", "mary");
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME) values (62, null)");
    struct Recorder : NullWaitProgress {
        QStringList lines;
        // A row count is never negative, so -1 cannot match by chance if the range is never set.
        int range = -1;
        void setLine(int line, const QString &text) override { lines << QString::number(line) + ":" + text; }
        void setRange(int maximum) override { range = maximum; }
    } progress;
    // Table and column names are accepted in any letter case. The result counts the two surnames
    // rewritten and not the null one.
    const int rows = TitleCaseColumn(conn(), "playraw", "Surname", "Player_ID", &progress);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(column("select coalesce(SURNAME, '-') || '/' || UPPERSURNAME from PLAYRAW where PLAYER_ID in (60,61)"
                     " order by PLAYER_ID"),
              (QStringList{"O'Brien-Smith/O'BRIEN-SMITH", "MacDonald/MACDONALD"}));
    // A null must stay null and not become an empty string.
    EXPECT_TRUE(scalar("select SURNAME from PLAYRAW where PLAYER_ID=62").isNull());
    EXPECT_EQ(column("select FIRST_NAME from PLAYRAW where PLAYER_ID=60"), QStringList{"JOHN"});
    // The progress range covers every row of the table, including those that are not changed, so
    // it is larger than the returned count.
    EXPECT_EQ(progress.range, scalar("select count(*) from PLAYRAW").toInt());
    ASSERT_FALSE(progress.lines.isEmpty());
    EXPECT_EQ(progress.lines.first(), QStringLiteral("0:Updating data, please wait.."));
    EXPECT_TRUE(progress.lines.last().startsWith(QStringLiteral("1:"))) << progress.lines.last().toStdString();
    EXPECT_TRUE(progress.lines.last().endsWith(QStringLiteral(" of %1").arg(progress.range)));

    // Names that are not the schema's are refused before anything runs.
    for (const auto &[table, col, key] :
         {std::tuple{"NOPE", "SURNAME", "PLAYER_ID"}, {"PLAYRAW", "SURNAME=1;", "PLAYER_ID"},
          {"PLAYRAW", "SURNAME", "PLAYER_ID or 1=1"}, {"PLAYRAW\" --", "SURNAME", "PLAYER_ID"}})
        EXPECT_THROW(TitleCaseColumn(conn(), table, col, key), EPYCException) << table << col << key;
}

TEST_F(MemberRoutines, LookupCodesWindow)
{
    // NAME and NAME_EN differ so that the captions show which one is used: they say "Member Tags".
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, NAME_EN) values (-9024, 0, 'Tags', 'Member Tags')");
    // A program that installed no windows is faulty: the routine says so to the developer.
    {
        // Installing returns the windows that were there before, and they are put back afterwards.
        // EXPECT_THROW does not leave the test when it fails, so the restoring line is reached
        // either way.
        MemberOuterWindows *before = InstallMemberOuterWindows(nullptr);
        EXPECT_THROW(EditCodesDialog(conn(), -9024, true, false), std::logic_error);
        InstallMemberOuterWindows(before);
    }
    EditCodesRequest seen;
    pennant::test::TestMemberWindows windows;
    windows.codes = [&seen](const EditCodesRequest &r) {
        seen = r;
        return 77;
    };
    EXPECT_EQ(EditCodesDialog(conn(), -9024, true, true), 77);
    EXPECT_EQ(seen.Caption, QStringLiteral("Please select from the list of Member Tags (Coaching Positions)"));
    EXPECT_EQ(seen.NameLabel, QStringLiteral("Selecting Member Tags"));
    EXPECT_FALSE(seen.CodeTypeChooserVisible);
    // The window still answers 77 here, but outside select mode the routine drops that answer.
    EXPECT_EQ(EditCodesDialog(conn(), -9024, false, false), 0);  // not in select mode: 0
    EXPECT_EQ(seen.Caption, QStringLiteral("Editing Member Tags"));
    EXPECT_TRUE(seen.NameLabel.isEmpty());

    TUserRights rights;
    // Freshly made rights do not include raConfig, so the editor is refused with an exception
    // before a window opens.
    EXPECT_THROW(ShowAreaCodesEditor("Members", rights), EPYCException);
    QString levelStr(50, QLatin1Char('F'));
    // RightPosition counts from 1 and QString from 0, hence the minus one. Only this right is
    // granted; the other 49 letters stay F.
    levelStr[RightPosition(raConfig) - 1] = QLatin1Char('T');
    rights.LoadFromLevelStr(levelStr);
    ShowAreaCodesEditor("Teams", rights);
    EXPECT_EQ(seen.CodeType, -71);
    EXPECT_EQ(seen.AreaRestriction.size(), 10);
    EXPECT_EQ(AreaCodesEditorRequest("Members").AreaRestriction,
              (QList<int>{-50, -51, -52, -57, -58, -59, -60, -61, -62, -63}));
    EXPECT_EQ(AreaCodesEditorRequest("Clubs").CodeType, -81);
    // An unknown area name is no error: it gives an empty restriction and code type 0.
    EXPECT_TRUE(AreaCodesEditorRequest("Other").AreaRestriction.isEmpty());
    EXPECT_EQ(AreaCodesEditorRequest("Other").CodeType, 0);
    // Three openings: two from EditCodesDialog and one from the permitted area editor. The refused
    // editor and the calls that merely build a request open nothing.
    EXPECT_EQ(windows.opened, QStringList({"codes", "codes", "codes"}));
}


TEST_F(MemberRoutines, OneValueQueries)
{
    // The venue types ship with one for tribunal hearings.
    const int venue = scalar("select UNIQUEID from CODES where CODETYPE=-3 and upper(NAME)='TRIBUNAL VENUE'").toInt();
    EXPECT_GT(venue, 0);
    EXPECT_EQ(GetTribunalVenueCodeID(conn()), venue);
    exec("delete from CODES where UNIQUEID=?", {venue});
    EXPECT_EQ(GetTribunalVenueCodeID(conn()), 0);
    // The pay rate is stored by official type and grade, but the lookup is given the match. Match
    // 71 leads to competition 70, whose grade 3 selects the rate.
    exec("insert into COMP (COMP_ID, NAME, GRADE, RECSTATUS) values (70, 'Graded', 3, 1)");
    exec("insert into MATCHES (MATCH_ID, COMP_ID, RECSTATUS) values (71, 70, 1)");
    exec("insert into OFFICIALPAY (UMPIRETYPE, GRADEID, PAYRATE) values (2, 3, 45.125)");
    OfficialPayRecord pay;
    LookupOfficialPayRate(conn(), 2, 0, 71, pay);
    EXPECT_DOUBLE_EQ(pay.PayRate, 45.125);
    // The same record still holds 45.125 from the call before, so the expected 0 proves that a
    // missing rate overwrites it.
    LookupOfficialPayRate(conn(), 9, 0, 71, pay);
    EXPECT_DOUBLE_EQ(pay.PayRate, 0.0);
    exec("insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID, MATCH_ID, RESULT, RECSTATUS) values (72, 5, 71, 'Send Off', 1)");
    EXPECT_EQ(GetSendOffTribunalID(conn(), 71, 5), 72);
    EXPECT_EQ(GetSendOffTribunalID(conn(), 71, 6), 0);
    exec("update TRIBUNAL set RECSTATUS = -1 where TRIBUNAL_ID = 72"); // deleted: no send off recorded
    EXPECT_EQ(GetSendOffTribunalID(conn(), 71, 5), 0);
    // The value is above 2147483647, so a result squeezed through 32 bits would be wrong.
    EXPECT_EQ(GetSQLInt64(conn(), "select 12345678901 from RDB$DATABASE"), 12345678901LL);
    EXPECT_EQ(GetSQLInt64(conn(), "select null from RDB$DATABASE"), 0);
    // A statement that fails gives 0, just like a null, so callers cannot tell either from a real
    // zero.
    EXPECT_EQ(GetSQLInt64(conn(), "select nonsense from nowhere"), 0);
    addMember(73, "Season", "Check");
    UpdateMemberSeasonRecord(conn(), 73, 0, 4);
    EXPECT_TRUE(IsInRegistrationSeason(conn(), 73, 4));
    EXPECT_FALSE(IsInRegistrationSeason(conn(), 73, 5));
    EXPECT_FALSE(HasPlayerPhoto(conn(), 73));
}

// Rows whose end date has passed are made inactive only if the user has both the players area and
// the edit right. With just one of the two, nothing changes.
TEST_F(MemberRoutines, OfficialsAndAccreditationsExpireWithPlayersAndEditRights)
{
    const QDate yesterday = QDate::currentDate().addDays(-1), tomorrow = QDate::currentDate().addDays(1);
    // Expiry changes the rows, so each case needs them fresh; otherwise the F left by the first
    // case would show up in the next two.
    const auto reset = [&] {
        exec("delete from OFFICIALS");
        exec("delete from ACCREDITATIONS");
        exec("insert into OFFICIALS (OFFICIALID, ISACTIVE, ENDDATE) values (1, 'T', ?)", {yesterday});
        exec("insert into OFFICIALS (OFFICIALID, ISACTIVE, ENDDATE) values (2, 'T', ?)", {tomorrow});
        exec("insert into ACCREDITATIONS (ACCREDITATIONID, ISACTIVE, ENDDATE) values (1, 'T', ?)", {yesterday});
        exec("insert into ACCREDITATIONS (ACCREDITATIONID, ISACTIVE, ENDDATE) values (2, 'T', ?)", {tomorrow});
    };
    const auto rights = [](const QList<TRightArea> &areas, unsigned kinds = wkNone) {
        return test::RightsOf(test::LevelGranting(areas, kinds));
    };
    const struct {
        TUserRights rights;
        const char *expected;
    } cases[] = {
        {rights({raPlayers}, wkEdit), "FT"},
        {rights({}, wkEdit), "TT"},
        {rights({raPlayers}), "TT"},
    };
    for (const auto &c : cases) {
        reset();
        ExpireOfficialsAndAccreditations(conn(), c.rights);
        // The flags are joined in id order: "FT" means the row that ended yesterday was switched
        // off and the one ending tomorrow was kept.
        EXPECT_EQ(column("select ISACTIVE from OFFICIALS order by OFFICIALID").join(""), c.expected);
        EXPECT_EQ(column("select ISACTIVE from ACCREDITATIONS order by ACCREDITATIONID").join(""), c.expected);
    }
}

TEST_F(MemberRoutines, PhotosThatHoldAPicture)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Encodes the small image in memory, so the rows hold genuine picture data. Qt reads and
    // writes JPEG through an image format plugin; without it the data would stay empty and the
    // JPEG checks would fail.
    const auto encoded = [&image](const char *format) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return data;
    };
    addMember(80, "Photo", "Jpeg");
    addMember(81, "Photo", "Bitmap");
    addMember(82, "Photo", "Broken");
    addMember(83, "Photo", "Untyped");
    exec("insert into PLAYERPHOTO (PLAYER_ID, PHOTO, IMAGETYPE) values (80, ?, 4)", {encoded("JPG")});
    exec("insert into PLAYERPHOTO (PLAYER_ID, PHOTO, IMAGETYPE) values (81, ?, 1)", {encoded("BMP")});
    // Has a valid picture type but unreadable data, the reverse of member 83, whose data is good
    // but whose type is null. Both must count as no photo.
    exec("insert into PLAYERPHOTO (PLAYER_ID, PHOTO, IMAGETYPE) values (82, ?, 4)", {QByteArray("not a picture")});
    exec("insert into PLAYERPHOTO (PLAYER_ID, PHOTO, IMAGETYPE) values (83, ?, null)", {encoded("JPG")});
    exec("insert into CLUBS (CLUB_ID, NAME) values (84, 'Club')");
    exec("insert into CLUBPHOTO (CLUB_ID, PHOTO, IMAGETYPE) values (84, ?, 4)", {encoded("JPG")});
    EXPECT_TRUE(HasPlayerPhoto(conn(), 80));
    EXPECT_TRUE(HasPlayerPhoto(conn(), 81));
    EXPECT_FALSE(HasPlayerPhoto(conn(), 82));
    EXPECT_FALSE(HasPlayerPhoto(conn(), 83));  // no picture type
    EXPECT_FALSE(HasPlayerPhoto(conn(), 85));
    EXPECT_TRUE(HasClubPhoto(conn(), 84));
    // Member and club photos live in separate tables, so the photo of member 80 says nothing about
    // a club with that id.
    EXPECT_FALSE(HasClubPhoto(conn(), 80));
}

TEST_F(MemberRoutines, SettingsOfNewMembersAndJuniors)
{
    exec("update IDCTRL set PLAYERBYDEFAULT='F', COACHBYDEFAULT='T', OTHER2BYDEFAULT='T', MAIDEFAULT='C',"
         " JUNIORAGE=18, JUNIORDATE='2024-06-30'");
    db::Transaction tr(conn());
    NewMemberSettings s;
    // Set beforehand to show that reading the defaults leaves this field alone.
    s.RegistrationSeasonID = 3;
    ReadNewMemberSettings(tr, s);
    EXPECT_FALSE(s.PlayerbyDefault);
    EXPECT_TRUE(s.CoachbyDefault);
    EXPECT_TRUE(s.Other2byDefault);
    EXPECT_EQ(s.MAIDefault, "C");
    EXPECT_EQ(s.RegistrationSeasonID, 3);
    const JuniorRule rule = ReadJuniorRule(tr);
    EXPECT_EQ(rule.JuniorAge, 18);
    EXPECT_EQ(rule.JuniorDate, QDate(2024, 6, 30));
    // Born on 30 June 2006, the player turns exactly 18 on the rule's date and still counts as a
    // junior, so the age limit is inclusive.
    EXPECT_EQ(NewPlayerDetailsAgeFlags(QDate(2006, 6, 30), rule).Junior, "T");
    tr.rollback();
    exec("update IDCTRL set JUNIORAGE=null");
    // A new transaction begun after the update, so the read does not depend on what the earlier
    // one could see.
    db::Transaction tr2(conn());
    // A null age comes back as no value rather than 0, which keeps "no junior age set" apart from
    // an age of zero.
    EXPECT_FALSE(ReadJuniorRule(tr2).JuniorAge.has_value());
}

} // namespace
} // namespace pennant::testing
