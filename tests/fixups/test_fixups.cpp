// The database fix-ups on real database files: run by name through upgrade
// lines on a fresh database (each succeeds or finds nothing to do, a rerun
// changes nothing, an unknown name is logged), and the repairs' cases.

#include "FixupTestSupport.h"
#include "TestDatabase.h"
#include "TestSql.h"
#include "../platform_settings/ScratchSettings.h"

#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include "core/Credentials.h"
#include "core/EPYCException.h"
#include "core/UserRights.h"
#include "maintenance/SchemaMaintenance.h"
#include "ladders/StatsModule.h"
#include "maintenance/Upgrade.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "maintenance/fixups/Fixups.h"
#include "LevelLetters.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::fixups;
using ui::Button;

namespace {

using test::NoProgress;

// Keeps the texts in the order they are set, the empty ones included, so that a test can compare
// the whole sequence, such as "Game 1 of 100" first and an empty text last, instead of just the
// final state.
struct RecordedFixupProgress : FixupProgress
{
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

// GoogleTest builds a new fixture object for each test, so the rows and tables one test changes
// never reach another. The tests call the fix-ups directly on the data module's connection, or by
// name through upgrade lines, and read the result back in transactions of their own.
class FixupTest : public ::testing::Test
{
protected:
    // Opens the module's connection straight from the test database's parameters, without the
    // module's own Connect, because these tests need just an open connection and give the fix-ups
    // what else they use as arguments.
    void SetUp() override { module.MainFIBDatabase.open(database.params()); }

    // The data module's own connection, not a second one beside it: FixCodes refuses to work while
    // another connection is open, so a helper that opened its own would make that fix-up fail.
    db::Connection &conn() { return module.MainFIBDatabase; }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant value(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    // Returns the first value of the query as an integer, so the tests also use it to read an id
    // or a record status, not just a Count(*). Where a null matters it can't be used, as a null
    // becomes 0 here.
    int count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }

    // Every row of the tables the fix-ups touch, as text: equal before and
    // after a rerun when the rerun changed nothing.
    QString fingerprint()
    {
        QString all;
        for (const char *table : {"PLAYRAW", "REGPLAY", "MATCHES", "MEMBERSEASONS", "SEASONS", "PERMITS",
                                  "MEMBERCLUBS", "COMP", "LADDERTYPES", "CODES", "STATCODES", "SPORTS", "LEVELS",
                                  "KBYUPLOADER", "KBYUPLOADERMEMB", "LAYOUTS", "LAYOUTDATA", "OFFICIALPAY",
                                  "ACCREDITATIONS", "REPORTS"}) {
            // A read-only transaction for each table, opened after the fix-up has returned, so
            // that the text holds what was committed. It ends with the loop's turn, before the
            // next fix-up needs to change the table.
            db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
            // Sorting by position fits each of these tables without knowing the name of its key. A
            // table added to the list needs nothing more than its name, but must exist, or the
            // query fails.
            db::Query q(tr, QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table)));
            // A bar closes each field, so that values can't run together: the fields "ab", "c"
            // give "ab|c|", while "a", "bc" give "a|bc|". The line break after the loop does the
            // same between tables, so a row can't seem to have moved from one to the next.
            for (q.open(); !q.eof(); q.next())
                for (int i = 0; i < q.fieldCount(); ++i)
                    all += q.asString(i) + QLatin1Char('|');
            all += QLatin1Char('\n');
        }
        return all;
    }

    test::ScratchSettings settings;
    // Declared before the module, and so destroyed after it: the connection held by the module is
    // gone by the time the database and its folder are cleared away. Keep this order when adding
    // members.
    test::TestDatabase database{test::TestDatabase::Kind::Template};
    test::TempDir program;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    // Must come after the dialogs it is given, since members are built in the order of declaration
    // and destroyed in reverse; the scripted dialogs so outlive their use.
    ui::ScopedDialogs useDialogs{dialogs};
};

// Runs all fix-ups in one go, as lines of an upgrade list, where the other tests call them one at
// a time. It catches a fix-up that fails on a database with nothing to repair, and one that goes
// on changing rows each time it is run.
TEST_F(FixupTest, EveryFixupRunsByNameOnAFreshDatabaseAndAgainWithoutChange)
{
    TStatsModule stats(conn());
    RecordedFixupProgress progress;
    TUserRights rights;
    // Fifty letters T give the user every right in the level text, which is fifty letters long.
    // Without them UpdatePlayersOnPermit would return at once with nothing done, and its line
    // would prove little.
    rights.LoadFromLevelStr(QString(50, QLatin1Char('T')));
    maintenance::NamedRoutines routines;
    // The function captures by reference, so the statistics module, the progress and the rights
    // must live as long as the routines can be run. They are declared in this test before the
    // upgrade runs and stay until its end.
    PublishFixups(routines, [&] {
        FixupContext c;
        c.connection = &conn();
        c.stats = &stats;
        c.progress = &progress;
        c.rights = &rights;
        // The temporary program folder also takes the credentials file that GrantNewRights writes,
        // which keeps the run away from the folder of an installed program.
        c.credentialsFolder = program.path();
        return c;
    });
    // Catches a fix-up that is in the built list but was not published, which would otherwise show
    // up later as a line with an unknown name.
    ASSERT_EQ(routines.names().size(), BuiltFixups().size());

    QStringList lines;
    // The number is raised before use, so the first line is 501, one above the level of 500 set
    // before each run. With the 44 fix-ups the names test lists, they take 501 to 544 and the
    // unknown name gets 545.
    int lineNo = 500;
    for (const Fixup &f : BuiltFixups())
        lines << QStringLiteral("%1,R,%2").arg(++lineNo).arg(f.name);
    // The level expected at the end. The line after it fails, and a failed line is not counted as
    // built, so the level stops at 544 and not at 545.
    const int lastBuilt = lineNo;
    lines << QStringLiteral("%1,R,nope").arg(++lineNo);
    {
        // The file object lives in its own block so that it is closed, and its text written out,
        // before the upgrade reads the list.
        QFile list(program.filePath(QStringLiteral("primerlistIB.cfg")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    NoProgress wait;
    maintenance::UpgradeOptions o;
    o.programFolder = program.path();
    o.bootstrapFolder = database.folder();
    o.applicationTitle = QStringLiteral("Pennant");
    o.progress = &wait;
    o.routines = &routines;
    o.supportAddress = QStringLiteral("support@example.org");

    auto runAll = [&] {
        // Puts the level back below the first line. Without this the second run would find the
        // lines already built and skip them, and comparing the fingerprints would show nothing.
        exec(QStringLiteral("Update VERSIONIB Set BUILT_TO=500"));
        exec(QStringLiteral("Update IDCtrl Set Upgrading='F'"));
        dialogs.answer(Button::Yes);
        // The answer is tied to the text "1 line(s) had errors", which fits a run where the
        // unknown name alone has failed. A second failing line would change the number and so the
        // question.
        dialogs.answer(Button::No, QStringLiteral("1 line(s) had errors"));
        // The upgrade reports success although its last line failed: a line that can't be run is
        // logged and asked about, and does not make the whole run a failure.
        EXPECT_TRUE(maintenance::UpgradeRunner(o).UpgradeDatabase());
        EXPECT_EQ(maintenance::ReadBuiltTo(), lastBuilt);
        // After the loop over the fix-ups, lineNo holds the number of the unknown name's line.
        // Errors are looked for on all other lines, so a fix-up that failed is found even if the
        // run went on.
        EXPECT_EQ(count(QStringLiteral("Select Count(*) from UpgradeErrors where LineNo<>:N"), {lineNo}), 0);
        EXPECT_EQ(value(QStringLiteral("Select First 1 ErrorMessage from UpgradeErrors where LineNo=:N"), {lineNo}).toString(),
                  QStringLiteral("Cannot find procedure nope"));
    };
    runAll();
    // Taken after the first run and not before it, since the first run may rightly change the
    // template's rows. What must hold is that the second run leaves them as the first did.
    const QString after = fingerprint();
    runAll();
    EXPECT_EQ(fingerprint(), after);
    // A fix-up that shows progress has to clear its text when it ends; otherwise the last message
    // would stay on show. No text at all is accepted too, as there may be nothing to report on a
    // fresh database.
    EXPECT_TRUE(progress.texts.isEmpty() || progress.texts.last().isEmpty());
}

// Upgrade lines refer to fix-ups by these exact names, so renaming one breaks the lines that use
// it: they would log "Cannot find procedure". A new fix-up has to be added to this list as well.
TEST_F(FixupTest, EveryNameUpgradeLinesUseIsBuiltOnce)
{
    const QStringList names = {
        "UpdateCodes", "FixCodes", "AddRoles", "AddPlayerNoToStats", "AddRoundStats", "AddUserDefinedSport",
        "UpdateAccreditationTypes", "FixSQL", "GrantNewRights", "UpdateLevels", "UpdateKBYMembProfile",
        "UpdateLayoutData", "ResetMemberGrid", "RemoveDudReports", "UpdateActiveReports", "AddActiveCompParam",
        "UpgradeDBDialect", "UpdateMemberTable", "UpdateOtherFields", "UpdateCompFields", "UpdateExtraFields",
        "UpdateVenueFields", "ExtraBooleanFields", "FixAllDates", "CleanOldStatsTables", "MergeArchive",
        "MergeClubArchive", "MergeClearanceArchive", "MergeTribunalArchive", "MergeTeamArchive", "MergeCompArchive",
        "MergeDuplicateOnlineIDs", "FixDuplicateSeasons", "UpdateTeamPlayers", "UpdateMemberClubs",
        "UpdatePlayersOnPermit", "UpdatePlayerSeasons", "UpdateDeletedMatches", "UpdateLadderPts", "UpdateResultDescs",
        "UpdateAllMatchNumbers", "UpdateLadderTemplates", "UpdateHighlights", "ConvertPayRates"};
    QStringList built;
    for (const Fixup &f : BuiltFixups())
        built << f.name;
    // The equal sizes and the count of one for each name work together: the size catches a fix-up
    // that is built but not listed here, the count one that is missing or built twice.
    EXPECT_EQ(built.size(), names.size());
    for (const QString &name : names)
        EXPECT_EQ(built.count(name), 1) << qPrintable(name);
}

// Fixes the order in which the rules decide which of two registrations goes. Record status comes
// before the time of change, and so does the online id; the time and then the higher id settle
// what is left.
TEST_F(FixupTest, TheRegistrationThatGoesOfADuplicatePair)
{
    const QDateTime early(QDate(2024, 1, 1), QTime(10, 0)), late(QDate(2024, 2, 1), QTime(10, 0));
    struct Case
    {
        // The values of a row are its registration id, online id, record status and time of the
        // last change. A status of 1 is current, 0 historical and -1 deleted.
        RegistrationRow a, b;
        bool aGoes;
    };
    // The times are chosen against the rule under test, to show which one wins. In the fourth case
    // row 1 is newer but historical, and still goes because row 2 is current; in the fifth, row 1
    // is newer but has online id 0, and goes for that.
    const Case cases[] = {
        {{1, 5, -1, late}, {2, 5, 1, early}, true},     // a deleted one goes first
        {{1, 5, 1, early}, {2, 5, -1, late}, false},
        {{1, 5, 1, early}, {2, 5, 0, late}, false},     // current before historical
        {{1, 5, 0, late}, {2, 5, 1, early}, true},
        {{1, 0, 1, late}, {2, 5, 1, early}, true},      // one without an online id goes
        {{1, 5, 1, early}, {2, 0, 1, late}, false},
        {{1, 5, 1, early}, {2, 5, 1, late}, true},      // the newer stays
        {{1, 5, 1, late}, {2, 5, 1, early}, false},
        {{1, 0, 1, early}, {2, 0, 1, early}, false},    // a full tie: the higher id goes, either way round
        {{2, 0, 1, early}, {1, 0, 1, early}, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DuplicateRegistrationLoser(c.a, c.b), c.aGoes) << c.a.regPlayId << " vs " << c.b.regPlayId;
        // Swapping the two must turn the answer round. If both orders gave true, each of the pair
        // would be thought the loser and the member could lose both registrations; if both gave
        // false, the duplicate would stay.
        EXPECT_EQ(DuplicateRegistrationLoser(c.b, c.a), !c.aGoes) << c.b.regPlayId << " vs " << c.a.regPlayId;
    }
}

TEST_F(FixupTest, DuplicateRegistrationsKeepOneAndTheConstraintReturns)
{
    // The constraint has to go first, as it would refuse the duplicates this test needs.
    // UpdateTeamPlayers is expected to put it back once they are gone.
    exec(QStringLiteral("ALTER TABLE REGPLAY DROP CONSTRAINT UNQ1_REGPLAY"));
    // Two tied registrations (no online id, same time), and three of another member.
    for (const auto &[id, player, online, status] :
         {std::tuple{1, 7, 0, 1}, {2, 7, 0, 1}, {3, 8, 0, 1}, {4, 8, 9, 1}, {5, 8, 9, -1}})
        exec(QStringLiteral("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, ONLINEID, RECSTATUS, LASTUPDATED)"
                            " values (?, ?, 10, 100, ?, ?, '2024-01-01 10:00:00')"),
             {id, player, online, status});
    // Of member 7's rows 1 and 2, equal in all the rules look at, the lower id stays. Of member
    // 8's, row 3 goes for having no online id and row 5 for being deleted, which leaves row 4.
    UpdateTeamPlayers(conn());
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Regplay where Player_ID=7")), 1);
    // Reads the id itself: the registration left is number 1, not just any one of the two.
    EXPECT_EQ(count(QStringLiteral("Select Regplay_ID from Regplay where Player_ID=7")), 1);
    EXPECT_EQ(count(QStringLiteral("Select Regplay_ID from Regplay where Player_ID=8")), 4);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from RDB$RELATION_CONSTRAINTS where Trim(RDB$CONSTRAINT_NAME)="
                                   "'UNQ1_REGPLAY'")),
              1);
    // A constraint of the right name could still cover the wrong columns, so a second registration
    // of member 7 in the same team and competition is tried and has to be refused.
    EXPECT_THROW(exec(QStringLiteral("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID) values (9, 7, 10, 100)")),
                 db::DbError);
}

TEST_F(FixupTest, MembersSharingAnOnlineIdJoinTheLowestAndSeasonsTheFirst)
{
    // Members 10 and 12 share online id 55 and are one person, so 12 goes into 10. An online id of
    // 0 means none, and members 20 and 21 must stay apart though they share it; three of the four
    // rows are left.
    for (const auto &[id, online] : {std::pair{10, 55}, {12, 55}, {20, 0}, {21, 0}})
        exec(QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, ONLINEID) values (?, 'Smith', ?)"), {id, online});
    EXPECT_EQ(MergeDuplicateOnlineIDs(conn()), 1);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Playraw where Player_ID in (10,12,20,21)")), 3);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Playraw where Player_ID=12")), 0);
    EXPECT_EQ(MergeDuplicateOnlineIDs(conn()), 0);

    // Season 5 has the lowest id but is historical, so the first current one, 9, is kept and 5 and
    // 11 give way to it. Picking simply the lowest id would leave the club with a historical
    // season.
    for (const auto &[id, status] : {std::pair{5, 0}, {9, 1}, {11, 1}})
        exec(QStringLiteral("insert into SEASONS (SEASON_ID, ONLINEID, RECSTATUS) values (?, 7, ?)"), {id, status});
    // Hangs on season 11, one of those that go, to show that the member's season is moved to 9 and
    // does not stay with a deleted season.
    exec(QStringLiteral("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, RECSTATUS)"
                        " values (1, 10, 3, 11, 1)"));
    EXPECT_EQ(FixDuplicateSeasons(conn()), 2);
    // Seasons that give way are marked with status -1 and their rows stay, unlike the members
    // above, whose duplicate row is removed.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Seasons where Season_ID in (5,11) and Recstatus=-1")), 2);
    EXPECT_EQ(count(QStringLiteral("Select Recstatus from Seasons where Season_ID=9")), 1);
    EXPECT_EQ(count(QStringLiteral("Select Season_ID from MemberSeasons where MemberSeason_ID=1")), 9);
    // The seasons marked deleted still hold online id 7, and must not count as duplicates again.
    EXPECT_EQ(FixDuplicateSeasons(conn()), 0);
}

// One member plays on permit for two clubs, and the permit of just one has run out. The test
// follows what ends with that permit and what has to survive because of the other.
TEST_F(FixupTest, AnExpiredPermitEndsOnlyForAUserWithTheRights)
{
    // The end dates are reckoned from today, one day back and one month ahead, so the test doesn't
    // start to fail as time passes.
    const QDate today = QDate::currentDate();
    exec(QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, ON_PERMIT) values (1, 'Jones', 'T')"));
    for (int club : {30, 31})
        exec(QStringLiteral("insert into CLUBS (CLUB_ID, NAME) values (?, 'Club')"), {club});
    exec(QStringLiteral("insert into TEAMS (TEAM_ID, CLUB_ID, RECSTATUS) values (300, 30, 1)"));
    exec(QStringLiteral("insert into TEAMS (TEAM_ID, CLUB_ID, RECSTATUS) values (310, 31, 1)"));
    exec(QStringLiteral("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID) values (1, 1, 300, 100)"));
    exec(QStringLiteral("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID) values (2, 1, 310, 100)"));
    exec(QStringLiteral("insert into PERMITS (PERMITID, PLAYERID, CLUBID, ENDDATE, RECSTATUS) values (1, 1, 30, ?, 1)"),
         {today.addDays(-1)});
    exec(QStringLiteral("insert into PERMITS (PERMITID, PLAYERID, CLUBID, ENDDATE, RECSTATUS) values (2, 1, 31, ?, 1)"),
         {today.addMonths(1)});

    // Without the delete right or the members area nothing changes.
    for (const QString &level : {test::LevelWithout(wkDelete), test::LevelWithout(raPlayers)}) {
        EXPECT_EQ(UpdatePlayersOnPermit(conn(), test::RightsOf(level)), 0) << level.toStdString();
        EXPECT_EQ(value(QStringLiteral("Select IsActive from Permits where PermitID=1")).toString(), QStringLiteral("T"));
    }

    TUserRights all;
    all.LoadFromLevelStr(QString(50, QLatin1Char('T')));
    EXPECT_EQ(UpdatePlayersOnPermit(conn(), all), 1);
    // The two columns are read as one text: "F0" is a permit no longer active and made historical.
    // The permit is not deleted.
    EXPECT_EQ(value(QStringLiteral("Select IsActive||Recstatus from Permits where PermitID=1")).toString(),
              QStringLiteral("F0"));
    // Registration 1 is in team 300 of club 30, whose permit ran out, and is marked deleted.
    // Registration 2 is in club 31's team and stays current, so the registrations are chosen by
    // the club of their team.
    EXPECT_EQ(count(QStringLiteral("Select Recstatus from Regplay where Regplay_ID=1")), -1);
    EXPECT_EQ(count(QStringLiteral("Select Recstatus from Regplay where Regplay_ID=2")), 1);
    // The member still has a permit for club 31, so the flag must stay. Clearing it along with the
    // first permit that ends would be wrong for anyone with several.
    EXPECT_EQ(value(QStringLiteral("Select On_Permit from Playraw where Player_ID=1")).toString(), QStringLiteral("T"));
    EXPECT_EQ(UpdatePlayersOnPermit(conn(), all), 0);
}

TEST_F(FixupTest, TheUndecidedMemberAndDeletedMatchesAndOrphanClubRows)
{
    EnsureUndecidedMember(conn());
    // The second call must find the member that the first one made; the counts below would
    // otherwise be 2, or the insert would fail on its key.
    EnsureUndecidedMember(conn());
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Playraw where Player_ID=0 and Surname='Undecided'")), 1);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from MemberClubs where Player_ID=0 and Club_ID=-1")), 1);

    // Match 1 is deleted and has no upload flag set, so its row can go. Match 2 is deleted too,
    // but its UPLOADTOTYX is still T and the row is kept; match 3 is current.
    for (const auto &[id, status, tyx] : {std::tuple{1, -1, "F"}, {2, -1, "T"}, {3, 1, "F"}})
        exec(QStringLiteral("insert into MATCHES (MATCH_ID, RECSTATUS, UPLOADTOTYX, UPLOADTOPTX) values (?, ?, ?, 'F')"),
             {id, status, QString::fromLatin1(tyx)});
    EXPECT_EQ(UpdateDeletedMatches(conn()), 1);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Matches where Match_ID in (2,3)")), 2);

    // No member 999 exists, so this row has nobody to belong to and is removed. The row of member
    // 0 has to stay, since EnsureUndecidedMember has given it a member, even though its club is
    // -1.
    exec(QStringLiteral("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID) values (999, 3)"));
    UpdateMemberClubs(conn());
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from MemberClubs where Player_ID=999")), 0);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from MemberClubs where Player_ID=0")), 1);
}

TEST_F(FixupTest, TheActiveCompetitionsParameterJoinsListsWithTen)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("3\r\n10\r\n"), QStringLiteral("27\r\n3\r\n10\r\n")},
        {QStringLiteral("10\r\n27\r\n"), QStringLiteral("10\r\n27\r\n")},  // already there
        {QStringLiteral("3\r\n100\r\n"), QStringLiteral("3\r\n100\r\n")},  // no 10
        {QStringLiteral("10"), QStringLiteral("27\r\n10")},
    };
    for (const auto &[before, after] : cases)
        EXPECT_EQ(WithActiveCompParam(before), after) << qPrintable(before);
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, PARAM_DETAILS) values (9001, ?)"), {QStringLiteral("10\r\n")});
    const int changed = AddActiveCompParam(conn());
    // At least one and not exactly one, since reports of the template may have a 10 in their lists
    // too. The second call has to return 0, as by then each such list has its 27.
    EXPECT_GE(changed, 1);
    EXPECT_EQ(value(QStringLiteral("Select Param_Details from Reports where Report_ID=9001")).toString(),
              QStringLiteral("27\r\n10\r\n"));
    EXPECT_EQ(AddActiveCompParam(conn()), 0);
}

TEST_F(FixupTest, LeftOverStatisticsTablesGoAndNothingElse)
{
    // Two names of the kind that is cleared away, and one that merely contains LINEUPTEMP.
    // Matching anywhere in the name instead of at its start would drop the third table.
    for (const char *table : {"LINEUPTEMP12", "TEMPCSTATS5", "KEEPLINEUPTEMP"})
        exec(QStringLiteral("create table %1 (N integer)").arg(QLatin1String(table)));
    // A view whose name is close to that of a statistics table. It reads from KEEPLINEUPTEMP, so
    // both have to be there afterwards.
    exec(QStringLiteral("create view TEMPCSTATVIEW as select N from KEEPLINEUPTEMP"));
    EXPECT_EQ(CleanOldStatsTables(conn()), 2);
    // The engine's own tables keep names padded with blanks, so the name is trimmed before it is
    // compared.
    const auto exists = [this](const char *name) {
        return count(QStringLiteral("Select Count(*) from RDB$RELATIONS where Trim(RDB$RELATION_NAME)=:N"),
                     {QString::fromLatin1(name)}) == 1;
    };
    EXPECT_FALSE(exists("LINEUPTEMP12"));
    EXPECT_FALSE(exists("TEMPCSTATS5"));
    EXPECT_TRUE(exists("KEEPLINEUPTEMP"));
    EXPECT_TRUE(exists("TEMPCSTATVIEW"));
    EXPECT_TRUE(exists("MATCHES"));
    EXPECT_EQ(CleanOldStatsTables(conn()), 0);
}

TEST_F(FixupTest, LadderPointsCountGamesOfCurrentMatchesOnly)
{
    exec(QStringLiteral("insert into COMP (COMP_ID, RECSTATUS) values (1, 1)"));
    {
        // One transaction and one statement serve all 120 rows. They must be committed before
        // UpdateLadderPts runs, or its own transactions would not see them.
        db::Transaction tr(conn());
        db::Query q(tr, QStringLiteral("insert into MATCHES (MATCH_ID, COMP_ID, RECSTATUS) values (?, 1, ?)"));
        for (int i = 1; i <= 120; ++i) {
            // Matches 1 to 100 are current and 101 to 120 historical. The progress texts further
            // down must therefore count to 100 and not to 120.
            q.setParams({i, i <= 100 ? 1 : 0});
            q.execute();
        }
        tr.commit();
    }
    // A played match gets its points from the competition's rules; one locked by hand keeps its own.
    exec(QStringLiteral("Update Comp Set Win_Pts=4,Loss_Pts=1,Draw_Pts=2 where Comp_ID=1"));
    // Team 12 is the winner and stands second in both matches. Match 1 so gets the loss point for
    // its first team and the win points for its second, "1/4"; a mix-up of the two sides would
    // give "4/1".
    exec(QStringLiteral("Update Matches Set Played='T',Team_1=11,Team_2=12,Winner=12 where Match_ID in (1,2)"));
    // The 9 fits none of the competition's rules, which give 4, 1 or 2, so it can have survived
    // only if the locked match was passed over.
    exec(QStringLiteral("Update Matches Set Ladder_Pts_Locked='T',Team_1_Ladder_Pts=9 where Match_ID=2"));
    RecordedFixupProgress progress;
    UpdateLadderPts(conn(), &progress);
    EXPECT_EQ(value(QStringLiteral("Select Cast(Team_1_Ladder_Pts as Integer)||'/'||Cast(Team_2_Ladder_Pts as Integer)"
                                   " from Matches where Match_ID=1")).toString(),
              QStringLiteral("1/4"));
    EXPECT_EQ(count(QStringLiteral("Select Team_1_Ladder_Pts from Matches where Match_ID=2")), 9);
    // One text for each of the 100 current matches and an empty one at the end, which clears the
    // display. The locked match 2 is counted in the progress as well.
    ASSERT_EQ(progress.texts.size(), 101);
    EXPECT_EQ(progress.texts.first(), QStringLiteral("Game 1 of 100"));
    EXPECT_EQ(progress.texts.at(99), QStringLiteral("Game 100 of 100"));
    EXPECT_TRUE(progress.texts.last().isEmpty());
}

TEST_F(FixupTest, ArchiveRowsMergeBackKeepingWhenTheyChanged)
{
    struct Case
    {
        // The merges share one signature, so the same steps and checks can run over all of them.
        // What differs is the pair of tables, the key column and the record status of the copied
        // row.
        void (*merge)(db::Connection &);
        const char *live, *archive, *key;
        int mergedStatus;   // the copied row's record status
    };
    // MergeArchive brings members back as current, status 1, while the others bring their rows
    // back as historical, status 0. The archived rows all hold 1, so the 0 is set by the merge and
    // is not copied.
    const Case cases[] = {
        {MergeArchive, "PLAYRAW", "ARCHPRAW", "PLAYER_ID", 1},
        {MergeClubArchive, "CLUBS", "ARCHCLUB", "CLUB_ID", 0},
        {MergeClearanceArchive, "CLEARANC", "ARCHCLEA", "ID", 0},
        {MergeTribunalArchive, "TRIBUNAL", "ARCHTRIB", "TRIBUNAL_ID", 0},
        {MergeTeamArchive, "TEAMS", "ARCHTEAM", "TEAM_ID", 0},
        {MergeCompArchive, "COMP", "ARCHCOMP", "COMP_ID", 0},
    };
    const QString stamp = QStringLiteral("2020-05-06 07:08:09");
    for (const Case &c : cases) {
        const QString live = QLatin1String(c.live), archive = QLatin1String(c.archive), key = QLatin1String(c.key);
        SCOPED_TRACE(c.live);
        // Key 9001 is live and archived (the live row wins), 9002 only archived.
        exec(QStringLiteral("insert into %1 (%2, RECSTATUS) values (9001, 1)").arg(live, key));
        for (int id : {9001, 9002})
            exec(QStringLiteral("insert into %1 (%2, RECSTATUS, LASTUPDATED) values (?, 1, ?)").arg(archive, key),
                 {id, stamp});
        // Afterwards the live table has both keys. The archive has lost 9001, which was live
        // already, and still has 9002, the row that was copied.
        c.merge(conn());
        EXPECT_EQ(count(QStringLiteral("Select Count(*) from %1 where %2 in (9001,9002)").arg(live, key)), 2);
        // The cast adds fractions of a second to the text. Its first 19 characters are the date
        // and time, as long as "2020-05-06 07:08:09". The time of the merge in their place would
        // make old rows look newly changed.
        EXPECT_EQ(value(QStringLiteral("Select Cast(LastUpdated as Varchar(24)) from %1 where %2=9002").arg(live, key))
                      .toString()
                      .left(19),
                  stamp);
        EXPECT_EQ(count(QStringLiteral("Select RecStatus from %1 where %2=9002").arg(live, key)), c.mergedStatus);
        EXPECT_EQ(count(QStringLiteral("Select Count(*) from %1 where %2=9001").arg(archive, key)), 0);
        EXPECT_EQ(count(QStringLiteral("Select Count(*) from %1 where %2=9002").arg(archive, key)), 1);
    }
    // The merged keys are behind the clearances' and tribunal's counters.
    EXPECT_GE(count(QStringLiteral("Select Clearances from IDCtrl")), 9002);
    // Adding 0 to a generator reads it without moving it on, so the check itself uses up no key.
    EXPECT_GE(count(QStringLiteral("Select Gen_ID(GEN_TRIBUNAL_ID,0) from RDB$DATABASE")), 9002);
    // Run again with nothing new to copy, the merge must not move the counter further, or each run
    // would leave a gap in the keys.
    const int clearances = count(QStringLiteral("Select Clearances from IDCtrl"));
    MergeClearanceArchive(conn());
    EXPECT_EQ(count(QStringLiteral("Select Clearances from IDCtrl")), clearances);

    // Registrations come back with their teams, unless the member is already
    // registered in that team and competition.
    exec(QStringLiteral("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID) values (9101, 1, 9002, 5)"));
    exec(QStringLiteral("insert into ARCHRPLA (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values"
                        " (9102, 1, 9002, 5, 1)"));
    exec(QStringLiteral("insert into ARCHRPLA (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values"
                        " (9103, 2, 9002, 5, 1)"));
    MergeTeamArchive(conn());
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Regplay where Regplay_ID=9102")), 0);
    EXPECT_EQ(count(QStringLiteral("Select RecStatus from Regplay where Regplay_ID=9103")), 0);
}

// An official's new rate for a grade is the rate of the type plus the grade's addition, and the
// type also gets a rate for no grade. The fix-up fills in what is missing and leaves rates that
// are already there.
TEST_F(FixupTest, PayRatesPerGradeAddTheTypeAndTheGrade)
{
    exec(QStringLiteral("insert into UMPIREPAY (UMPIRETYPE, ACCREDITATIONLEVEL, PAYRATE) values (901, 0, 10)"));
    exec(QStringLiteral("insert into UMPIREPAY (UMPIRETYPE, ACCREDITATIONLEVEL, PAYRATE) values (0, 902, 99)"));
    exec(QStringLiteral("insert into GRADES (GRADE_ID, UMPIREPAYRATE) values (9101, 2.5)"));
    exec(QStringLiteral("insert into GRADES (GRADE_ID, UMPIREPAYRATE) values (9102, null)"));
    exec(QStringLiteral("insert into GRADES (GRADE_ID, UMPIREPAYRATE) values (9103, 1)"));
    exec(QStringLiteral("insert into OFFICIALPAY (UMPIRETYPE, GRADEID, PAYRATE) values (901, 9103, 50)"));
    EXPECT_GE(ConvertPayRates(conn()), 3);
    // With a type rate of 10: grade 0 takes it as it is, 9101 makes 10 + 2.5 = 12.5, and 9102,
    // whose addition is null, counts it as nothing and stays at 10. Grade 9103 would make 11, but
    // the 50 already entered is kept.
    const std::pair<int, double> rates[] = {{0, 10}, {9101, 12.5}, {9102, 10}, {9103, 50}};
    for (const auto &[grade, rate] : rates)
        EXPECT_DOUBLE_EQ(value(QStringLiteral("Select Payrate from OfficialPay where UmpireType=901 and GradeID=?"),
                               {grade})
                             .toDouble(),
                         rate)
            << grade;
    // Neither type 0 nor 902, which is an accreditation level and no type, may end up as an
    // official's type in the new table.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from OfficialPay where UmpireType in (0,902)")), 0);
    EXPECT_EQ(ConvertPayRates(conn()), 0);
}

TEST_F(FixupTest, KeyCountersAndGeneratorsGoPastTheKeysInUse)
{
    // An empty table is the edge case here: with no highest key to go by, the counter has to
    // become 1. For the clubs the highest key is 5000, so the counter becomes 5001.
    exec(QStringLiteral("Delete from Tribunal"));
    exec(QStringLiteral("insert into CLUBS (CLUB_ID, NAME) values (5000, 'Club')"));
    FixCodes(conn());
    EXPECT_EQ(count(QStringLiteral("Select Tribunal from IDCtrl")), 1);
    EXPECT_GE(count(QStringLiteral("Select Gen_ID(GEN_TRIBUNAL_ID,0) from RDB$DATABASE")), 1);
    EXPECT_EQ(count(QStringLiteral("Select Clubs from IDCtrl")), 5001);
    EXPECT_GE(count(QStringLiteral("Select Gen_ID(GEN_CLUB_ID,0) from RDB$DATABASE")), 5001);
    EXPECT_EQ(FixCodes(conn()), 0);

    // Refused while another workstation works on the database.
    exec(QStringLiteral("Update IDCtrl Set Clubs=1"));
    // Just being connected is enough for the refusal. The counter was set to 1 first, so there is
    // something to correct, and its staying at 1 shows that the refusal came before any change.
    db::Connection other;
    other.open(database.params());
    EXPECT_THROW(FixCodes(conn()), EPYCException);
    EXPECT_EQ(count(QStringLiteral("Select Clubs from IDCtrl")), 1);
}

TEST_F(FixupTest, StatisticsCodesOfEverySportStayRightWhenRunAgain)
{
    // Sport 7 has lost its player number, sport 8 has it twice.
    exec(QStringLiteral("Delete from StatCodes where CodeType=-4 and CodeID=0 and SportID=7"));
    exec(QStringLiteral("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, NAME, ABBREV, STATID)"
                        " values (90002, -4, 0, 8, 'Player Number', 'PlayNo', 0)"));
    // One row is added for sport 7 and one is taken away for sport 8. Both count as changes, which
    // makes 2.
    EXPECT_EQ(AddPlayerNoToStats(conn()), 2);
    for (int run = 0; run < 2; ++run) {
        AddPlayerNoToStats(conn());
        for (int sport = 1; sport <= 21; ++sport) {
            if (sport == 13 || sport == 15 || sport == 16 || sport == 17)
                continue;
            // "Is distinct from" also counts rows whose CnvCode is null. With "<>" the comparison
            // would be unknown for those, and they would be left out of the count.
            EXPECT_EQ(count(QStringLiteral("Select Count(*) from StatCodes where CodeType=-4 and CodeID=0 and"
                                           " SportID=? and CnvCode is distinct from 'CWZ'"), {sport}), 1) << sport;
            // Sport 6 has a second row for code 0, told apart by its CnvCode 'CWZ'. It is no
            // duplicate and must survive the clearing, and no other sport may get one.
            EXPECT_EQ(count(QStringLiteral("Select Count(*) from StatCodes where CodeType=-4 and CodeID=0 and"
                                           " SportID=? and CnvCode='CWZ'"), {sport}), sport == 6 ? 1 : 0) << sport;
        }
    }
    EXPECT_EQ(AddPlayerNoToStats(conn()), 0);

    // A round statistic copies its player statistic's texts as they stand.
    exec(QStringLiteral("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, NAME, ABBREV, STATID)"
                        " values (90001, -4, 77, 19, 'O''Brien''s \"tackles\"', 'OB''T', 77)"));
    // For each player statistic, CodeType -4, there is to be a round statistic, -6, with the same
    // code. A name with single and double quotes would break a statement put together from the
    // text, or come out changed.
    AddRoundStats(conn());
    EXPECT_EQ(value(QStringLiteral("Select Name||'|'||Abbrev from StatCodes where CodeType=-6 and CodeID=77 and"
                                   " SportID=19")).toString(),
              QStringLiteral("O'Brien's \"tackles\"|OB'T"));
    EXPECT_EQ(AddRoundStats(conn()), 0);
    // Code 0 is the player number, which is no statistic to add up by round, so it gets no round
    // counterpart.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from StatCodes where CodeType=-6 and CodeID=0")), 0);

    // Double quotes in stored statements become single ones.
    exec(QStringLiteral("Update StatCodes Set SeasonStatSQL='Select \"x\" from Y' where UniqueID=90001"));
    EXPECT_GE(FixSQL(conn()), 1);
    EXPECT_EQ(value(QStringLiteral("Select SeasonStatSQL from StatCodes where UniqueID=90001")).toString(),
              QStringLiteral("Select 'x' from Y"));
    EXPECT_EQ(FixSQL(conn()), 0);
}

TEST_F(FixupTest, TheUserDefinedSportAndRolesAndAccreditationTypes)
{
    // Takes the sport and its statistics away so that the fix-up has to build both again, and not
    // just find them there.
    exec(QStringLiteral("Delete from StatCodes where SportID=0"));
    exec(QStringLiteral("Delete from Sports where ID=0"));
    EXPECT_GT(AddUserDefinedSport(conn()), 0);
    EXPECT_EQ(value(QStringLiteral("Select Cast(Forfeit_Pts as Integer)||'/'||Cast(Forfeit_Pts_Ag as Integer) from Sports where ID=0")).toString(),
              QStringLiteral("4/0"));
    EXPECT_EQ(UserDefinedSportStats().size(), 121);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from StatCodes where SportID=0")), UserDefinedSportStats().size());
    // The number in the statement follows the code: code 30 reads column Stat30. One row is enough
    // to show that the number is put in.
    EXPECT_EQ(value(QStringLiteral("Select CareerStatSQL from StatCodes where SportID=0 and CodeType=-7 and CodeID=30"))
                  .toString(),
              QStringLiteral("Select max(Stat30) from TempCStats"));
    EXPECT_EQ(AddUserDefinedSport(conn()), 0);

    exec(QStringLiteral("Delete from Codes where CodeType=-30 and SportID in (6,7)"));
    // Both sports have lost their roles, yet just two rows come back, Captain and Vice Captain of
    // sport 7. A role given to sport 6 as well would raise the number.
    EXPECT_EQ(AddRoles(conn()), 2);
    EXPECT_EQ(AddRoles(conn()), 0);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Codes where CodeType=-30 and SportID=7 and CodeID=1 and Name in"
                                   " ('Captain','Vice Captain')")),
              2);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Codes where CodeType=-30 and SportID=6 and Name='Captain'"
                                   " and CodeID=1")),
              0);

    exec(QStringLiteral("insert into CODES (UNIQUEID, CODETYPE, NAME, ABBREV, IS_ACTIVE) values (6900, -12,"
                        " 'Level ''A''', 'L''A', 'T')"));
    // An accreditation that still points at a type of the old kind, -12. The fix-up has to make a
    // code of kind -35 with the same name and point the accreditation at it; the old code stays in
    // place for whatever else uses it.
    exec(QStringLiteral("insert into ACCREDITATIONS (ACCREDITATIONID, TYPEID) values (9001, 6900)"));
    EXPECT_GE(UpdateAccreditationTypes(conn()), 1);
    const int moved = count(QStringLiteral("Select TypeID from Accreditations where AccreditationID=9001"));
    EXPECT_NE(moved, 6900);
    EXPECT_EQ(value(QStringLiteral("Select CodeType||Name from Codes where UniqueID=?"), {moved}).toString(),
              QStringLiteral("-35Level 'A'"));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Codes where UniqueID=6900")), 1);
    EXPECT_EQ(UpdateAccreditationTypes(conn()), 0);
}

TEST_F(FixupTest, RightsAndUploadTextsOfTheOldColumns)
{
    const QString f20(20, QLatin1Char('F'));
    QList<QVariant> thirty;
    QString letters;
    for (int i = 0; i < 30; ++i) {
        // Every third letter is F, beginning with the first: "FTTFTT" and so on. A pattern that is
        // not all alike shows when columns are read in the wrong order or one is left out.
        const QString letter = i % 3 ? QStringLiteral("T") : QStringLiteral("F");
        thirty << letter;
        letters += letter;
    }
    // The text is always fifty letters: the 30 rights take the first places and F fills the other
    // 20. A null counts as F, so T, null, T gives "TFT" and 47 more, and of 60 values the last ten
    // are cut off.
    EXPECT_EQ(LevelRightsText(thirty), letters + f20);
    EXPECT_EQ(LevelRightsText({QStringLiteral("T"), QVariant(), QStringLiteral("T")}),
              QStringLiteral("TFT") + QString(47, QLatin1Char('F')));
    EXPECT_EQ(LevelRightsText(QList<QVariant>(60, QStringLiteral("T"))), QString(50, QLatin1Char('T')));
    // Here the text has 100 places, five read and 95 filled with F. Words are taken as well as
    // letters, in either case: "yes", "True" and "t" become T, while "no" and null become F.
    EXPECT_EQ(UploadFieldsText({QStringLiteral("yes"), QStringLiteral("True"), QStringLiteral("no"), QVariant(),
                                QStringLiteral("t")}),
              QStringLiteral("TTFFT") + QString(95, QLatin1Char('F')));

    // Levels and profiles in the present shape keep what they hold.
    const QString before = fingerprint();
    EXPECT_EQ(UpdateLevels(conn()), 0);
    EXPECT_EQ(UpdateKBYMembProfile(conn()), 0);
    EXPECT_EQ(fingerprint(), before);

    // A table of levels still with a column per right.
    QStringList add;
    // The columns are named with two digits, R01 to R30, and added in that order, as their place
    // decides which letter of the text each one gives.
    for (int i = 1; i <= 30; ++i)
        add << QStringLiteral("Add R%1 Char(1)").arg(i, 2, 10, QLatin1Char('0'));
    exec(QStringLiteral("Alter Table Levels Drop LevelStr"));
    exec(QStringLiteral("Alter Table Levels ") + add.join(QLatin1Char(',')));
    exec(QStringLiteral("insert into LEVELS (LEVEL_, LEVELDESC) values (901, 'Club secretary')"));
    // R07 is left null, which has to come out as F in the seventh place of the level text.
    for (int i = 1; i <= 30; ++i)
        exec(QStringLiteral("Update Levels Set R%1=? where Level_=901").arg(i, 2, 10, QLatin1Char('0')),
             {i == 7 ? QVariant() : thirty[i - 1]});
    EXPECT_GE(UpdateLevels(conn()), 1);
    QString expected = letters + f20;
    expected[6] = QLatin1Char('F');
    EXPECT_EQ(value(QStringLiteral("Select LevelStr from Levels where Level_=901")).toString(), expected);
    EXPECT_EQ(value(QStringLiteral("Select LevelDesc from Levels where Level_=901")).toString(),
              QStringLiteral("Club secretary"));
    EXPECT_EQ(UpdateLevels(conn()), 0);

    // A member-upload profile still with a column per field (between two
    // leading and two trailing columns).
    exec(QStringLiteral("Alter Table KBYUploaderMemb Add F1 Varchar(5), Add F2 Varchar(5), Add F3 Varchar(5),"
                        " Add TRAIL1 Integer, Add TRAIL2 Integer"));
    exec(QStringLiteral("insert into KBYUPLOADERMEMB (PROFILEID, F1, F2, F3) values (901, 'Yes', 'no', 'T')"));
    EXPECT_GE(UpdateKBYMembProfile(conn()), 1);
    EXPECT_EQ(value(QStringLiteral("Select UploadFields from KBYUploaderMemb where ProfileID=901")).toString(),
              QStringLiteral("TFT") + QString(97, QLatin1Char('F')));
    // The old columns said which fields are uploaded but nothing of the rights to them, so each of
    // the 100 places is filled with T.
    EXPECT_EQ(value(QStringLiteral("Select UploadFieldRights from KBYUploaderMemb where ProfileID=901")).toString(),
              QString(100, QLatin1Char('T')));
    EXPECT_EQ(UpdateKBYMembProfile(conn()), 0);
}

TEST_F(FixupTest, StandardLayoutsReturnAsTheSeedWritesThem)
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString before = fingerprint();
    EXPECT_EQ(UpdateLayoutData(conn(), folder), 0);
    // Three ways a standard layout can differ: a changed width, a changed name and a column too
    // many. Each is put right and counted, which makes the 3, and the tables' text must then be
    // the same as before.
    exec(QStringLiteral("Update LayoutData Set Width=5 where LayoutID=2 and FieldNo=0"));
    exec(QStringLiteral("Update Layouts Set Name='Mine' where LayoutID=3"));
    exec(QStringLiteral("insert into LAYOUTDATA values (1, 99, 99, 10)"));
    EXPECT_EQ(UpdateLayoutData(conn(), folder), 3);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(FixupTest, ReportFilesNoLongerShippedMoveOnlyWithAGoodList)
{
    test::TempDir reports;
    const QDir dir(reports.path());
    // The files may be empty, since just their names matter here. Old_O is the one report missing
    // from the list; Mine.rpt is missing too, but lacks the _O ending and stays where it is.
    for (const char *name : {"Keep_O.rpt", "Keep_O.cfg", "Old_O.rpt", "Old_O.cfg", "Mine.rpt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The first name differs from the file's in its capitals, and Keep_O.rpt still has to be
    // recognised. Other_O.rpt has no file, which must do no harm.
    const QByteArray lines = "keep_o.rpt\r\nOther_O.rpt\r\n";
    const QString listPath = program.filePath(QStringLiteral("Active Reports.txt"));
    // The list ends with a line holding the checksum of all the text before it as a decimal
    // number. The caller gives the number, so the same names can be written with a right or a
    // wrong one.
    const auto writeList = [&](quint16 crc) {
        QFile f(listPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines + QByteArray::number(crc) + "\r\n");
    };
    // One more than the right checksum. The cast back to 16 bits makes 65535 turn into 0, so the
    // number is in range and still always wrong.
    writeList(quint16(maintenance::Crc16Arc(lines) + 1));
    const QByteArray bad = test::ScratchSettings::read(listPath);
    // With a wrong checksum the list can't be relied on, for one cut short would make reports in
    // use look dropped. Nothing is moved, no folder is made and the list itself is left as it was.
    EXPECT_EQ(UpdateActiveReports(program.path(), reports.path()), 0);
    EXPECT_EQ(test::ScratchSettings::read(listPath), bad);
    EXPECT_TRUE(dir.exists(QStringLiteral("Old_O.rpt")));
    EXPECT_FALSE(dir.exists(QStringLiteral("Deleted")));

    writeList(maintenance::Crc16Arc(lines));
    // The return value counts reports and not files: Old_O.rpt and its Old_O.cfg both move to the
    // folder Deleted and count as one.
    EXPECT_EQ(UpdateActiveReports(program.path(), reports.path()), 1);
    // The checksum line is taken off once it has been checked, so just the names are left in the
    // file.
    EXPECT_EQ(test::ScratchSettings::read(listPath), lines);
    for (const char *name : {"Keep_O.rpt", "Keep_O.cfg", "Mine.rpt", "Deleted/Old_O.rpt", "Deleted/Old_O.cfg"})
        EXPECT_TRUE(dir.exists(QLatin1String(name))) << name;
    EXPECT_FALSE(dir.exists(QStringLiteral("Old_O.rpt")));
    EXPECT_EQ(UpdateActiveReports(program.path(), reports.path()), 0);

    // Report list entries whose file is missing go with what hangs on them.
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, FILENAME, ISCUSTOM) values (9001, 'Keep_O.rpt', 'F')"));
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, FILENAME, ISCUSTOM) values (9002, 'Old_O.rpt', 'F')"));
    exec(QStringLiteral("insert into REPORTSPORTS (REPORTID, SPORTID) values (9002, 1)"));
    // Old_O.rpt now lies in the folder Deleted, so its entry has no file any more. The second
    // folder does not exist, which must neither fail nor count as having the report. Keep_O.rpt is
    // found in the first and keeps its entry.
    RemoveDudReports(conn(), reports.path(), program.filePath(QStringLiteral("nowhere")));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Reports where Report_ID=9001")), 1);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from Reports where Report_ID=9002")), 0);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from ReportSports where ReportID=9002")), 0);
}

TEST_F(FixupTest, TheEverydayUsersFileIsWrittenEvenWhenTheGrantsFail)
{
    test::TempDir credentials, empty;
    // The empty folder has nothing to grant from, so the call fails. The user's file must have
    // been written by then, which fixes the order of the two steps inside GrantNewRights.
    EXPECT_ANY_THROW(GrantNewRights(conn(), empty.path(), credentials.path()));
    EXPECT_TRUE(QFileInfo::exists(QDir(credentials.path()).filePath(QStringLiteral("user.ini"))));
    EXPECT_EQ(ReadDatabaseCredentials(false, credentials.path()).password, DefaultCredentials(false).password);
}

TEST_F(FixupTest, SchemaConversionsFindNothingToDoOnTheirOwnShape)
{
    const QString before = fingerprint();
    const std::pair<const char *, int (*)(db::Connection &)> conversions[] = {
        {"UpdateOtherFields", UpdateOtherFields}, {"UpdateCompFields", UpdateCompFields},
        {"UpdateExtraFields", UpdateExtraFields}, {"UpdateVenueFields", UpdateVenueFields},
        {"ExtraBooleanFields", ExtraBooleanFields}, {"FixAllDates", FixAllDates},
    };
    for (const auto &[name, run] : conversions)
        EXPECT_EQ(run(conn()), 0) << name;
    // Called apart from the table because it takes a second argument, which a pointer of the
    // table's type can't stand for even when it has a default. UpgradeDBDialect is apart as its
    // answer is true or false and not a number of changes.
    EXPECT_EQ(UpdateMemberTable(conn()), 0);
    EXPECT_FALSE(UpgradeDBDialect(conn()));
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(FixupTest, OldFlagsAndDateColumnsTakeThePresentShape)
{
    // Gives the column's domain and its default as one text, "TF_BOOLEAN|Default 'T'". The default
    // is made an empty text when null, because joining a null would make the whole result null.
    const auto domain = [this](const char *table, const char *column) {
        return value(QStringLiteral("Select Trim(RDB$FIELD_SOURCE)||'|'||Coalesce(Trim(RDB$DEFAULT_SOURCE),'')"
                                    " from RDB$RELATION_FIELDS where Trim(RDB$RELATION_NAME)=? and"
                                    " Trim(RDB$FIELD_NAME)=?"),
                     {QLatin1String(table), QLatin1String(column)})
            .toString();
    };
    // Gives the engine's number for the column's type, where 12 is a DATE without a time, 13 a
    // TIME and 35 a TIMESTAMP.
    const auto type = [this](const char *table, const char *column) {
        return count(QStringLiteral("Select f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS r join RDB$FIELDS f on"
                                    " f.RDB$FIELD_NAME=r.RDB$FIELD_SOURCE where Trim(r.RDB$RELATION_NAME)=? and"
                                    " Trim(r.RDB$FIELD_NAME)=?"),
                     {QLatin1String(table), QLatin1String(column)});
    };
    // The old shape: plain one-letter flags with nulls, dates with times.
    for (const char *table : {"MATCHES", "ARCHMATC"}) {
        exec(QStringLiteral("Alter Table %1 Alter INCLUDE_IN_STATS Drop Default").arg(QLatin1String(table)));
        exec(QStringLiteral("Alter Table %1 Alter INCLUDE_IN_STATS Type Char(1)").arg(QLatin1String(table)));
    }
    exec(QStringLiteral("Alter Table ARCHMATC Alter MATCH_DATE Type Timestamp"));
    // An index on the column to be converted: the conversion has to leave an index of the same
    // name behind.
    exec(QStringLiteral("Create Index ARCHMATC_ONDATE on ARCHMATC (MATCH_DATE)"));
    exec(QStringLiteral("Alter Table ARCHMATC Add ENTRYTIMESTAMP Timestamp"));
    exec(QStringLiteral("insert into MATCHES (MATCH_ID, PLAYED) values (9001, 'T')"));
    // The day 1899-12-30 stands for an empty date. It is put in a plain date, in a column with
    // TIMESTAMP in its name and in the time of the last change, as FixAllDates must treat the
    // three differently. INCLUDE_IN_STATS is left out and so is null.
    exec(QStringLiteral("insert into ARCHMATC (MATCH_ID, MATCH_DATE, DATE2, ENTRYTIMESTAMP, LASTUPDATED) values"
                        " (9001, '2019-04-05 00:00:00', '1899-12-30', '1899-12-30', '1899-12-30')"));
    EXPECT_EQ(domain("MATCHES", "INCLUDE_IN_STATS").section(QLatin1Char('|'), 1), QString());

    // At least the two flags and ARCHMATC's MATCH_DATE have to be converted, which makes the 3.
    EXPECT_GE(UpdateOtherFields(conn()), 3);
    EXPECT_EQ(domain("MATCHES", "INCLUDE_IN_STATS").toUpper(), QStringLiteral("TF_BOOLEAN|DEFAULT 'T'"));
    EXPECT_EQ(domain("ARCHMATC", "INCLUDE_IN_STATS"), QStringLiteral("TF_BOOLEAN|"));
    // The null flag is filled in differently in the two tables: T in MATCHES, which also gets T as
    // its default, and F in ARCHMATC, which gets no default.
    EXPECT_EQ(value(QStringLiteral("Select INCLUDE_IN_STATS from MATCHES where MATCH_ID=9001")).toString(),
              QStringLiteral("T"));
    EXPECT_EQ(value(QStringLiteral("Select INCLUDE_IN_STATS from ARCHMATC where MATCH_ID=9001")).toString(),
              QStringLiteral("F"));
    EXPECT_EQ(type("ARCHMATC", "MATCH_DATE"), 12);
    EXPECT_EQ(value(QStringLiteral("Select MATCH_DATE from ARCHMATC where MATCH_ID=9001")).toDate(), QDate(2019, 4, 5));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from RDB$INDICES where Trim(RDB$INDEX_NAME)='ARCHMATC_ONDATE'")), 1);
    EXPECT_EQ(UpdateOtherFields(conn()), 0);

    // A run cut off after the old column went and before the copy took its
    // name is finished by the next.
    exec(QStringLiteral("Alter Table ARCHMATC Alter DATE3 To CNV$DATE3"));
    EXPECT_EQ(UpdateOtherFields(conn()), 1);
    EXPECT_EQ(type("ARCHMATC", "DATE3"), 12);
    EXPECT_EQ(UpdateOtherFields(conn()), 0);

    // Empty dates: cleared, except the last change and a column named for a time.
    EXPECT_GE(FixAllDates(conn()), 1);
    EXPECT_TRUE(value(QStringLiteral("Select DATE2 from ARCHMATC where MATCH_ID=9001")).isNull());
    EXPECT_EQ(value(QStringLiteral("Select Cast(ENTRYTIMESTAMP as Date) from ARCHMATC where MATCH_ID=9001")).toDate(),
              QDate(1899, 12, 30));
    EXPECT_EQ(value(QStringLiteral("Select Cast(LASTUPDATED as Date) from ARCHMATC where MATCH_ID=9001")).toDate(),
              QDate(1899, 12, 30));
    // The two empty dates that were kept on purpose must not count as work still to be done.
    EXPECT_EQ(FixAllDates(conn()), 0);
}

TEST_F(FixupTest, MemberDetailsLeavePlayrawOnlyOnceTheCopyIsChecked)
{
    test::MakeOldMemberDetails(conn());
    // Member 9001 is a coach with details of both kinds, 9002 is no coach. Both get a row in
    // PLAYERDETAILS, but just the first gets one in COACHDETAILS.
    exec(QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, COACH, PLAYER_ACTIVE, SUSPENDED_UNTIL, CAREER_GAMES,"
                        " COACH_REGNO) values (9001, 'Ng', 'T', 'T', '2024-03-02 00:00:00', 150, 'C-1')"));
    exec(QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, COACH, CAREER_GAMES) values (9002, 'Ho', 'F', 3)"));
    const auto oldColumns = [this] {
        return count(QStringLiteral("Select Count(*) from RDB$RELATION_FIELDS where Trim(RDB$RELATION_NAME)='PLAYRAW'"
                                    " and Trim(RDB$FIELD_NAME) in ('PLAYER_ACTIVE','CAREER_GAMES','COACH_REGNO')"));
    };

    // A copy that fails leaves PLAYRAW whole.
    bool dropped = false;
    // The function passed in is called before the old columns are dropped, and throwing from it
    // stands for a run cut off at that moment. The flag shows that the work really got that far
    // and did not fail earlier for another reason.
    EXPECT_ANY_THROW(UpdateMemberTable(conn(), [&] {
        dropped = true;
        throw std::runtime_error("cut off");
    }));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(oldColumns(), 3);
    // The run again finishes the work.
    EXPECT_EQ(UpdateMemberTable(conn()), 2);
    EXPECT_EQ(oldColumns(), 0);
    // A null in any of the four would make the joined text null, so this also shows that JUNIOR,
    // which was never given, has become F. The suspension has lost its time of day, and the rest
    // is as it was entered.
    EXPECT_EQ(value(QStringLiteral("Select PLAYER_ACTIVE||'|'||SUSPENDED_UNTIL||'|'||CAREER_GAMES||'|'||JUNIOR"
                                   " from PLAYERDETAILS where PLAYER_ID=9001")).toString(),
              QStringLiteral("T|2024-03-02|150|F"));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from PLAYERDETAILS where PLAYER_ID=9002")), 1);
    EXPECT_EQ(value(QStringLiteral("Select COACH_REGNO||COACH_ACTIVE from COACHDETAILS where PLAYER_ID=9001")).toString(),
              QStringLiteral("C-1F"));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from COACHDETAILS where PLAYER_ID=9002")), 0);
    EXPECT_EQ(UpdateMemberTable(conn()), 0);
}

} // namespace
