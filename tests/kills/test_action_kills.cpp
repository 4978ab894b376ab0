// The import paths killed before chosen steps, 20 times each, and the online
// results import of 40 matches, the live-scored basketball game import (with
// the players' statistics rebuilt after its commit) and the spreadsheet
// member import of 60 members 10 times more each from outside at any moment:
// after every kill, once the program has opened the database again and a
// sweep has passed, the engine's full validation finds no error and the
// rows are those before the import or those after a whole one.

#include "ActionKill.h"
#include "TestSql.h"
#include "OnlineResultsFixture.h"
#include "XmlGameSamples.h"

#include "core/MaindataModule.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace pennant;

namespace {

// Creates the file or empties an existing one before writing, so no bytes of earlier content
// remain. ASSERT_TRUE returns only from this helper: if the file can't be opened the test is
// marked failed, but the caller carries on with its next line. The QFile destructor closes and
// flushes the file on return, so the bytes are out before the import is started.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

// --- the online results import -------------------------------------------------------

class OnlineResultsKillTest : public pennant::testing::OnlineResultsTest
{
public:
    // Football matches of round 1 between teams 2m-1 and 2m, three members a
    // side; the file has every section for each of them.
    QByteArray resultsFile(int matches)
    {
        // One list entry becomes one line of the file, and each section stands between its START
        // and END markers. Match m is written as 100 + m, team t as 1000 + t and member k as 5000
        // + k, so the sections refer to each other by the same numbers: match 1 is 101, with teams
        // 1001 and 1002.
        QStringList f{"service header", "###MATCH_START###"};
        for (int m = 1; m <= matches; ++m)
            f << fields(26, {{0, QString::number(100 + m)}, {3, "Home"}, {4, "Away"}, {26, "notes<br>two"}});
        f << "###MATCH_END###" << "###SELECTED_PLAYERS_START###";
        // Numbers the members through the teams without gaps or overlaps: team 1 has 1 to 3, team
        // 2 has 4 to 6, and for 40 matches team 80 ends at 240, which is the third figure the test
        // gives to season().
        const auto member = [](int team, int k) { return (team - 1) * 3 + k; };
        for (int m = 1; m <= matches; ++m)
            for (int team : {2 * m - 1, 2 * m})
                for (int k = 1; k <= 3; ++k)
                    f << QStringList{QString::number(5000 + member(team, k)),
                                     QStringLiteral("Member %1").arg(member(team, k)), QString::number(100 + m),
                                     QString::number(1000 + team), "", QString::number(k)}
                             .join('\t');
        f << "###SELECTED_PLAYERS_END###" << "###INNING_START###";
        for (int m = 1; m <= matches; ++m)
            for (int team : {2 * m - 1, 2 * m}) {
                // Teams 2m-1 and 2m make up match m, so the odd one is the home team. Each side's
                // third figure is six times the first plus the second: 10 and 8 give 68 for the
                // home side, 5 and 4 give 34 for the other.
                const bool home = team % 2 == 1;
                f << fields(17, {{2, QString::number(100 + m)}, {3, QString::number(1000 + team)}, {9, "1"}, {10, "1"},
                                 {15, home ? "10" : "5"}, {16, home ? "8" : "4"}, {17, home ? "68" : "34"}});
            }
        f << "###INNING_END###" << "###DETAILED_PLAYERS_START###";
        // Lists the same three members a side as the selected players section, under the same
        // numbers. Only the first member of a team has texts at positions 12 and 13; for the other
        // two they are empty.
        for (int m = 1; m <= matches; ++m)
            for (int team : {2 * m - 1, 2 * m})
                for (int k = 1; k <= 3; ++k)
                    f << fields(29, {{2, QString::number(100 + m)}, {3, QString::number(1000 + team)},
                                     {4, QString::number(5000 + member(team, k))}, {11, QString::number(k)},
                                     {12, k == 1 ? "1" : ""}, {13, k == 1 ? "FB" : ""}});
        f << "###DETAILED_PLAYERS_END###" << "###PLAYER_ROLES_START###";
        // A single line per match, for the second member of the home team only. For match 1 that
        // is member 5002 of team 1001 in match 101.
        for (int m = 1; m <= matches; ++m)
            f << line({QString::number(5000 + member(2 * m - 1, 2)), "fb", "", QString::number(100 + m),
                       QString::number(1000 + 2 * m - 1)});
        f << "###PLAYER_ROLES_END###" << "###FINAL_INNING_START###";
        // Two lines per match, one for each team, with "1" at position 9 for the home team and "2"
        // for the other.
        for (int m = 1; m <= matches; ++m)
            for (int team : {2 * m - 1, 2 * m})
                f << fields(9, {{2, QString::number(100 + m)}, {3, QString::number(1000 + team)}, {4, "report"},
                                {9, team % 2 == 1 ? "1" : "2"}});
        f << "###FINAL_INNING_END###";
        // The join puts line ends between the entries only, so the file ends right after its last
        // marker with no newline.
        return f.join("\n").toUtf8();
    }
    // Holds the generated file apart from the database. It belongs to the fixture, so the path
    // passed to the kill helper stays valid for the whole test.
    test::TempDir files;
};

// The season and its matches are set up in the database first, with no results, and the file then
// brings results for exactly those matches. A state with only some matches played is what the
// kills must never leave behind.
TEST_F(OnlineResultsKillTest, AnImportOf40MatchesKilledAnywhereKeepsAllOrNothing)
{
    constexpr int kMatches = 40;
    season(1, 2 * kMatches, 2 * kMatches * 3);
    // Gives matches 101 to 140 the pairs 1 and 2, 3 and 4, up to 79 and 80. These numbers must
    // stay in step with resultsFile(), which builds its lines from the same formulas.
    for (int m = 1; m <= kMatches; ++m)
        match(100 + m, 2 * m - 1, 2 * m);
    const QString file = files.filePath("onlineresults.txt");
    writeFile(file, resultsFile(kMatches));
    // The setup has to be finished here, because from now on the database is reached by its path
    // alone. Closing the test's own connection keeps it from holding the file while the import is
    // run and killed.
    conn().close();
    // The 20 is the number of kills before chosen steps and the closing 10 the number from
    // outside. The lambda gets the path of a database and must accept both permitted outcomes,
    // since a kill may come before or after the commit.
    test::expectWholeOrNothingUnderKills(
        QStringLiteral("online-results"), database.path(), file, 20,
        [](const QString &db) {
            // The matches are the only ones in the season, so the count needs no filter by number.
            // Anything between 1 and 39 means that part of an import was kept, and the count is
            // printed with the failure.
            const int played = pennant::test::scalarInFile(db, "select count(*) from MATCHES where PLAYED='T'").toInt();
            EXPECT_TRUE(played == 0 || played == kMatches) << played;
        },
        10);
}

// --- the basketball game import -------------------------------------------------------

class DatabaseKillTest : public ::testing::Test
{
public:
    // The dialogs are scripted, so no window waits for a person during the setup. Members are
    // built in the order they are declared below, whatever the order here: the database exists
    // before its parameters are used, and the dialogs exist before useDialogs is given them.
    DatabaseKillTest() : database(test::TestDatabase::Kind::Template), useDialogs(dialogs)
    {
        module.MainFIBDatabase.open(database.params());
    }
    // This is the connection the constructor opened. Once a test has closed it, exec() has nothing
    // to work on, so each insert has to come before the close.
    db::Connection &conn() { return module.MainFIBDatabase; }
    // The values in params fill the question marks of the statement in order.
    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    // The order of these members matters. They are destroyed in reverse, so the module with its
    // connection goes before the database it was opened on, and useDialogs goes before the dialogs
    // it refers to.
    test::TestDatabase database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
    test::TempDir files;
};

TEST_F(DatabaseKillTest, AGameImportKilledAnywhereKeepsAllOrNothingAndItsStatisticsAreRebuilt)
{
    // A basketball competition (sport 6) with two teams and their match.
    exec("insert into CLUBS (CLUB_ID, NAME) values (10, 'Hawks Club')");
    exec("insert into CLUBS (CLUB_ID, NAME) values (20, 'Owls Club')");
    // Takes the points settings from the sport's own row, but sets the forfeit score to 20 and 0
    // itself. If SPORTS had no row 6, the select would insert nothing and raise no error. The last
    // value, 77, is the online number by which the sample file names this competition.
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, WIN_PTS, LOSS_PTS, DRAW_PTS,"
         " DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, RECSTATUS,"
         " SEASON_ID_NEW, ONLINEID)"
         " select 1, 'Winter League', ID, 3, 1, WIN_PTS, LOSS_PTS, DRAW_PTS, DRAW_PTS_NO_SCORE, BYE_PTS,"
         " FORFEIT_PTS, FORFEIT_PTS_AG, 20, 0, 1, 1, 77 from SPORTS where ID=6");
    // Hawks become team 101 of club 10 and Owls team 102 of club 20. The match inserted below uses
    // these two numbers and the same group, -1.
    int team = 101;
    for (const char *name : {"Hawks", "Owls"}) {
        exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, CLUB_ID) values (?, ?, ?, ?)",
             {team, name, name, team == 101 ? 10 : 20});
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (1, ?, -1, 1)", {team});
        ++team;
    }
    exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, PLAYED, FORFEIT, WASHOUT,"
         " INCLUDE_IN_STATS, RECSTATUS, MATCH_DATE) values (1, 1, -1, 1, 101, 102, 'F', 'F', 'F', 'T', 1, '2024-03-09')");
    // Only one player is registered beforehand, for team 101, while the sample asks for 10 players
    // a side.
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (9000, 'Player', 'Hawk1', 1)");
    exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, RECSTATUS) values (90001, 9000, 101, 1, '44', 1)");

    namespace samples = pennant::import::test;
    samples::LiveSample s;
    s.matchNo = 1;
    // This is the competition's ONLINEID, not its COMP_ID, which is 1.
    s.compId = 77;
    s.teams[0] = {101, 0, QStringLiteral("Hawks"), samples::SamplePlayers(10, QStringLiteral("Hawk")), false, false};
    // The Owls have 0 where the Hawks have their TEAM_ID of 101, so here the file offers the
    // team's name and not its number.
    s.teams[1] = {0, 0, QStringLiteral("Owls"), samples::SamplePlayers(10, QStringLiteral("Owl")), false, false};
    const QString file = files.filePath("game.xml");
    writeFile(file, samples::LiveSampleXml(s));
    conn().close();
    // 20 kills before chosen steps and 10 from outside at moments drawn
    // over a whole run.
    test::expectWholeOrNothingUnderKills(
        QStringLiteral("xml-basketball"), database.path(), file, 20,
        [](const QString &db) {
            // No rebuild is owed once the program has opened the database, and
            // no row waits for one: the figures shown are final.
            EXPECT_EQ(pennant::test::scalarInFile(db, "select count(*) from PENDINGSTATREBUILDS").toInt(), 0);
            EXPECT_EQ(pennant::test::scalarInFile(db, "select count(*) from SEASONSTATS where NEEDSREBUILD='T'").toInt(), 0);
        },
        10);
}

// --- the spreadsheet member import ------------------------------------------------------

TEST_F(DatabaseKillTest, AMemberImportKilledAnywhereKeepsNoneOfItsRows)
{
    // Works whether or not the database already has season 1: the row is updated if it exists and
    // inserted if not, where a plain insert could fail on a duplicate key.
    exec("update or insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (1, '2024', 1) matching (SEASON_ID)");
    // 60 members, each row with the 24 columns of the member fields.
    QStringList lines{QStringList(24, QStringLiteral("h")).join(',')};
    for (int i = 1; i <= 60; ++i) {
        // Starts with 24 empty cells, so the join gives 23 commas whichever cells are filled, and
        // the columns keep their places. Only cells 0, 2, 6 and 9 get a value.
        QStringList cells(24);
        cells[0] = QStringLiteral("First%1").arg(i);
        cells[2] = QStringLiteral("Surname%1").arg(i);
        // The day runs from 01 to 28, so it is valid in any month, and is padded to two digits:
        // row 1 gives 02, row 28 gives 01 and row 60 gives 05.
        cells[6] = QStringLiteral("%1/03/1990").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        cells[9] = QStringLiteral("Kew");
        lines << cells.join(',');
    }
    const QString file = files.filePath("members.csv");
    // The join leaves the last row without a line end, so one is added.
    writeFile(file, lines.join("\r\n").toUtf8() + "\r\n");
    conn().close();
    test::expectWholeOrNothingUnderKills(QStringLiteral("member-import"), database.path(), file, 20,
                                         [](const QString &db) {
                                             // The prefix picks out the imported members by the
                                             // first names given above, so other players in the
                                             // table don't disturb the count as long as their
                                             // names don't begin that way.
                                             const int n = pennant::test::scalarInFile(db, "select count(*) from PLAYRAW where FIRST_NAME starting with 'First'").toInt();
                                             EXPECT_TRUE(n == 0 || n == 60) << n;
                                         },
                                         10);
}

// --- the fixture and postal code imports ------------------------------------------------

TEST_F(DatabaseKillTest, AFixtureImportKilledAnywhereKeepsNoneOfItsCompetitions)
{
    // Two new competitions with their teams and venues, 24 games.
    QStringList lines{QStringLiteral("Competition,Round,Match,Team 1,Team 2,Venue,Date,Time,Pool,Desc,Round desc,Pool name")};
    // Both competitions use these same four names, so the second one meets teams that the first
    // has already named within the same import.
    const QStringList teams = {"Ants", "Bees", "Cats", "Dogs"};
    // Makes 2 x 6 x 2 = 24 games. In each round the two games take four different teams: in round
    // 1, game 0 has indexes 1 and 2 (Bees and Cats) and game 1 has 3 and 0 (Dogs and Ants). The
    // rounds lie a week apart.
    for (const char *comp : {"Spring Cup", "Winter Shield"})
        for (int round = 1; round <= 6; ++round)
            for (int game = 0; game < 2; ++game)
                lines << QStringList{comp, QString::number(round), QString::number(game + 1),
                                     teams.at((game * 2 + round) % 4), teams.at((game * 2 + round + 1) % 4),
                                     game == 0 ? "Park A" : "Park B",
                                     QDate(2031, 4, 3).addDays(7 * round).toString("dd/MM/yyyy"), "09:00", "", "", "", ""}
                             .join(',');
    const QString file = files.filePath("fixture.csv");
    writeFile(file, lines.join("\r\n").toUtf8() + "\r\n");
    conn().close();
    // No count of outside kills is passed here, unlike in the three tests above, so this import
    // gets only the 20 kills before chosen steps.
    test::expectWholeOrNothingUnderKills(QStringLiteral("fixture-import"), database.path(), file, 20,
                                         [](const QString &db) {
                                             // Counts just the two competitions by name. One of
                                             // them alone would mean that the import had been
                                             // committed in pieces.
                                             const int n = pennant::test::scalarInFile(db, "select count(*) from COMP where NAME in ('Spring Cup', 'Winter Shield')").toInt();
                                             EXPECT_TRUE(n == 0 || n == 2) << n;
                                         });
}

TEST_F(DatabaseKillTest, APostalCodeImportKilledAnywhereKeepsNoneOfItsRows)
{
    QStringList lines{QStringLiteral("Name,Postcode,State,Region,Abbrev")};
    // The first arg() fills both places marked %1, so town 1 becomes "Town 1,3001,VIC,Region
    // 1,T1". The remainder by 4 spreads the 40 towns over Region 0 to Region 3, so regions repeat
    // while names and codes don't.
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("Town %1,%2,VIC,Region %3,T%1").arg(i).arg(3000 + i).arg(i % 4);
    const QString file = files.filePath("postcodes.csv");
    writeFile(file, lines.join("\r\n").toUtf8() + "\r\n");
    conn().close();
    // Without a check of its own, this test relies wholly on what the helper verifies after each
    // kill.
    test::expectWholeOrNothingUnderKills(QStringLiteral("postcode-import"), database.path(), file, 20);
}

// --- the baseball box score ---------------------------------------------------------------

TEST_F(DatabaseKillTest, ABoxScoreImportKilledAnywhereKeepsAllOrNothingAndItsStatisticsAreRebuilt)
{
    // As in the basketball test, the settings come from the sport's row, here with the forfeit
    // score as well, and nothing is inserted if that row is absent.
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, WIN_PTS, LOSS_PTS, DRAW_PTS,"
         " DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, RECSTATUS,"
         " SEASON_ID_NEW) select 3, 'Diamond League', ID, 3, 1, WIN_PTS, LOSS_PTS, DRAW_PTS, DRAW_PTS_NO_SCORE, BYE_PTS,"
         " FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, 1, 1 from SPORTS where ID=2");
    int team = 201;
    // The code also serves as the team's name. It is stored in capitals, while the box score below
    // writes hwk9 and owl9 in small letters, so the import has to find the teams in spite of the
    // difference in case.
    for (const char *code : {"HWK9", "OWL9"}) {
        exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, TEAMCODE, RECSTATUS) values (?, ?, ?, ?, 1)",
             {team, code, code, code});
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (3, ?, -1, 1)", {team});
        ++team;
    }
    exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, PLAYED, FORFEIT, WASHOUT,"
         " INCLUDE_IN_STATS, RECSTATUS, MATCH_DATE) values (1, 3, -1, 1, 201, 202, 'F', 'F', 'F', 'T', 1, '2024-03-09')");
    namespace samples = pennant::import::test;
    samples::BaseballSampleTeam home{QStringLiteral("hwk9"), 5, {}}, visitors{QStringLiteral("OWL9"), 3, {}};
    // Registers nine players a side: 9201 to 9209 for team 201 and, 100 higher, 9301 to 9309 for
    // team 202. The registrations run from 90001 and from 90101, so the two sides never share a
    // key.
    for (int i = 1; i <= 9; ++i) {
        const int id = 9200 + i;
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, 'Hawk', 1)",
             {id, QStringLiteral("Batter%1").arg(i)});
        exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values (?, ?, 201, 3, 1)",
             {90000 + i, id});
        // The file has the surname first: "Batter1 Hawk" is the player stored with surname Batter1
        // and first name Hawk. Changing either the insert or this text alone would break the match
        // between them.
        home.players << std::pair{QStringLiteral("Batter%1 Hawk").arg(i), QString::number(i)};
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, 'Owl', 1)",
             {id + 100, QStringLiteral("Pitcher%1").arg(i)});
        exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values (?, ?, 202, 3, 1)",
             {90100 + i, id + 100});
        visitors.players << std::pair{QStringLiteral("Pitcher%1 Owl").arg(i), QString::number(i)};
    }
    const QString file = files.filePath("boxscore.xml");
    // The date in the file is written month first and names the same day as the MATCHES row above,
    // which has it year first.
    writeFile(file, samples::BaseballSampleXml(QStringLiteral("hwk9"), QStringLiteral("owl9"), QStringLiteral("03/09/2024"),
                                               home, visitors));
    conn().close();
    test::expectWholeOrNothingUnderKills(
        QStringLiteral("xml-baseball"), database.path(), file, 20, [](const QString &db) {
            // Both counts must be 0 after an import that left nothing as well as after a whole
            // one, so they hold for each outcome. They show that no rebuild is still owed; they
            // don't tell which of the two outcomes it was.
            EXPECT_EQ(pennant::test::scalarInFile(db, "select count(*) from PENDINGSTATREBUILDS").toInt(), 0);
            EXPECT_EQ(pennant::test::scalarInFile(db, "select count(*) from SEASONSTATS where NEEDSREBUILD='T'").toInt(), 0);
        });
}

// --- the 3x3 platform's answer ----------------------------------------------------------------

TEST_F(DatabaseKillTest, A3x3DownloadKilledAnywhereKeepsAllOrNothing)
{
    exec("insert into Tour (TourID, Name, StartDate, EndDate, Status, TavrixID) "
         "values (2, 'World Tour', '2019-10-01', '2020-03-01', 'Open', 'T-2')");
    exec("insert into League (ID, Name, TourID) values (7, 'Summer 3x3', 2)");
    // The stored DIV-70 differs from the DIV-70b that the reply gives for this competition's
    // division.
    exec("insert into Comp (Comp_ID, Name, League_ID, Uploadto3x3, CompStyle, Status, TavrixID, Recstatus) values "
         "(70, 'Women U18', 7, 'T', 1, 'Open', 'DIV-70', 1)");
    exec("insert into CompGroups (CompID, GroupNo, GroupName) values (70, 1, 'Pool A')");
    exec("insert into Grounds (Ground_ID, Name, VenueName) values (60, 'Hall', 'Town Hall')");
    QByteArray athletes, teams;
    // Puts three players in each team: (i + 2) / 3 in whole numbers gives 1 for players 1 to 3 and
    // 4 for players 10 to 12, so the teams are 81 to 84. Their own rows follow in the next loop.
    for (int i = 1; i <= 12; ++i) {
        const int id = 500 + i;
        exec("insert into Playraw (Player_ID, First_Name, Surname, Sex) values (?, ?, 'Player', 'F')",
             {id, QStringLiteral("Ana%1").arg(i)});
        exec("insert into RegPlay (RegPlay_ID, Player_ID, Team_ID, Comp_ID, PlayNo, Recstatus) values (?, ?, ?, 70, ?, 1)",
             {9000 + i, id, 80 + (i + 2) / 3, QString::number(i)});
        // The last digit of the birth date comes from 1 + i % 9, which stays between 1 and 9, so
        // the date keeps its eight digits. Player 1 gets code 501 and the identifier A-501.
        athletes += QStringLiteral("<Athlete ImportType=\"UPDATE\" Code=\"%1\" Tavrix_ID=\"A-%1\" GivenName=\"Ana%2\" "
                                   "FamilyName=\"Player\" Gender=\"F\" BirthDate=\"2001020%3\" City=\"Northfield\"/>\n")
                        .arg(id).arg(i).arg(1 + i % 9)
                        .toUtf8();
    }
    for (int t = 1; t <= 4; ++t) {
        exec("insert into Teams (Team_ID, Name, Club_ID, Recstatus) values (?, ?, 1, 1)", {80 + t, QStringLiteral("Team %1").arg(t)});
        exec("insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, Recstatus) values (70, ?, 1, ?, 1)",
             {80 + t, t});
        teams += QStringLiteral("<Team Code=\"%1\" Tavrix_ID=\"TM-%1\" Name=\"Team %2\"/>\n").arg(80 + t).arg(t).toUtf8();
    }
    // This team has -1 for a code, as no row in the database belongs to it yet. Its two members
    // are 501 and 502, who are already registered with team 81.
    teams += "<Team Code=\"-1\" Tavrix_ID=\"TM-NEW\" Name=\"Brand New Shooters\"><TeamMembers>"
             "<Athlete Code=\"501\" Tavrix_ID=\"R-501\"/><Athlete Code=\"502\" Tavrix_ID=\"R-502\"/></TeamMembers></Team>\n";
    // Adds a thirteenth athlete, also with the code -1, to the twelve known ones. The court,
    // tournament and category codes 60, 7 and 70 are the keys inserted above.
    const QByteArray reply = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ImportData>\n<AthleteList>\n" + athletes +
                             "<Athlete Code=\"-1\" Tavrix_ID=\"A-NEW\" GivenName=\"New\" FamilyName=\"Player\" BirthDate=\"20050607\"/>\n"
                             "</AthleteList>\n<CourtList><Court Code=\"60\" Tavrix_ID=\"C-60\"/></CourtList>\n<TourList/>\n"
                             "<TournamentList><Tournament Code=\"7\" Name=\"Summer 3x3\" Tavrix_ID=\"L-7\" Status=\"Official\">"
                             "<Category Code=\"70\" Name=\"Women U18\" Tavrix_ID=\"CAT-70\"><Division Tavrix_ID=\"DIV-70b\">"
                             "<TeamList>\n" + teams + "</TeamList></Division></Category></Tournament></TournamentList>\n</ImportData>\n";
    const QString file = files.filePath("reply.xml");
    writeFile(file, reply);
    conn().close();
    test::expectWholeOrNothingUnderKills(QStringLiteral("3x3-download"), database.path(), file, 20,
                                         [](const QString &db) {
                                             // The setup stores no TavrixID for any player, so the
                                             // count starts at 0. A whole download gives 13: A-501
                                             // to A-512 for the known players and A-NEW for the
                                             // added one.
                                             const int n = pennant::test::scalarInFile(db, "select count(*) from Playraw where TavrixID starting with 'A-'").toInt();
                                             EXPECT_TRUE(n == 0 || n == 13) << n;
                                         });
}

// --- the game importer -------------------------------------------------------------------------

TEST_F(DatabaseKillTest, AGameDefinitionImportKilledAnywhereKeepsAllOrNothingAndItsStatisticsAreRebuilt)
{
    // A football competition that rebuilds its statistics after each import,
    // two teams of 12 registered players and their match.
    exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS,"
         " LOSS_PTS, HASRESULTS, AUTOREBUILD, NUM_ROUNDS, LAST_ROUND_PLAYED, FINALS_DRAWN_UP, RECSTATUS)"
         " values (61, 'Premier League', 'Premier League', 1, 1, 1, 4, 2, 0, 'T', 'T', 2, 0, 'F', 1)");
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (61, -1, 2, 0)");
    // The header line comes first, and the loop below must append its values in this same column
    // order.
    QStringList players{QStringLiteral("TeamID\tPlayerID\tStarted\tNumber\tG\tB")};
    for (int team : {611, 612}) {
        exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, NICKNAME) values (?, ?, ?, 'Nick')",
             {team, team == 611 ? "Lions" : "Tigers", team == 611 ? "Lions" : "Tigers"});
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values (61, ?, -1, ?, 1)",
             {team, team % 10});
        for (int n = 1; n <= 12; ++n) {
            // Joins team and number into one key, such as 61105 for number 5 of team 611. With 12
            // players a side the two teams can't overlap, and the same key serves for the
            // registration.
            const int id = team * 100 + n;
            exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'Player', ?, 1)",
                 {id, QStringLiteral("Number%1").arg(id)});
            exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, IS_ACTIVE, RECSTATUS)"
                 " values (?, ?, ?, 61, ?, 'T', 1)",
                 {id, id, team, QString::number(n)});
            // Player 5 of team 611 gives 611, 61105, "T", "5", 1 and 2, since 5 % 4 is 1 and 5 % 3
            // is 2. The third and fourth values are quoted in the file, the rest are not.
            players << QStringLiteral("%1\t%2\t\"T\"\t\"%3\"\t%4\t%5").arg(team).arg(id).arg(n).arg(n % 4).arg(n % 3);
        }
    }
    exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
         " MATCH_TIME, PLAYED, INCLUDE_IN_STATS, INCLUDE_PLAYER_STATS, RECSTATUS) values (6101, 61, -1, 1, 1, 611, 612,"
         " '2024-05-04', '14:00', 'F', 'T', 'T', 1)");
    QByteArray text;
    // The figures agree across the sections: 10 and 10 for team 611 make 6 x 10 + 10 = 70, and 7
    // and 8 for team 612 make 50, the scores in the first section. GameID 6101 and CompID 61 are
    // the rows inserted above.
    const QList<QPair<QString, QStringList>> sections = {
        {"Game_Definition", {"GameID\tTeam1\tTeam2\tCompID\tTeam1Score\tTeam2Score", "6101\t611\t612\t61\t70\t50"}},
        {"Team_Statistics", {"TeamID\tPeriod\tG\tB", "611\t0\t10\t10", "612\t0\t7\t8"}},
        {"Player_Statistics", players},
    };
    // Wraps each section in markers made from its name, such as ###Game_Definition_START###, and
    // leaves an empty line after it. A list keeps the sections in the order written above, which a
    // map would not.
    for (const auto &section : sections) {
        text += "###" + section.first.toUtf8() + "_START###\r\n";
        for (const QString &line : section.second)
            text += line.toUtf8() + "\r\n";
        text += "###" + section.first.toUtf8() + "_END###\r\n\r\n";
    }
    const QString file = files.filePath("game.txt");
    writeFile(file, text);
    conn().close();
    test::expectWholeOrNothingUnderKills(
        QStringLiteral("game-importer"), database.path(), file, 20, [](const QString &db) {
            EXPECT_EQ(pennant::test::scalarInFile(db, "select count(*) from PENDINGSTATREBUILDS").toInt(), 0);
            const int played = pennant::test::scalarInFile(db, "select count(*) from MATCHES where MATCH_ID=6101 and PLAYED='T'").toInt();
            const int lines = pennant::test::scalarInFile(db, "select count(*) from GAMEPLAYERS where MATCHID=6101").toInt();
            // The two counts are judged together: 24 is two teams of 12, and a match marked as
            // played without its players' lines fails just as a partial set of lines does.
            EXPECT_TRUE((played == 0 && lines == 0) || (played == 1 && lines == 24)) << played << " " << lines;
        });
}

// --- the membership synchronisation's apply ----------------------------------------------------

TEST_F(DatabaseKillTest, AMembershipSyncApplyKilledAnywhereKeepsAllOrNothing)
{
    exec("insert into Clubs (Club_ID, Name, OnlineID) values (601, 'Eastern', 5)");
    // The file names clubs by OnlineID: 5 + i % 2 gives 6, Western, for odd members and 5,
    // Eastern, for even ones.
    exec("insert into Clubs (Club_ID, Name, OnlineID) values (602, 'Western', 6)");
    QStringList lines{"###Members_START###",
                      "##Format: OnlineID, TimeStamp, Surname, FirstName, NationalID, Club, DateOfBirth"};
    for (int i = 1; i <= 40; ++i) {
        // Only the first ten members exist beforehand, so one apply has both rows to update and 30
        // to add. They carry the same OnlineID as their lines in the file, and their LastUpdated
        // is older than the time stamp there.
        if (i <= 10)
            exec("insert into Playraw (Player_ID, Surname, First_Name, OnlineID, LastUpdated) values (?, ?, 'Old', ?,"
                 " '2025-01-01 10:00:00')",
                 {700 + i, QStringLiteral("Member%1").arg(i), 9000 + i});
        lines << QStringLiteral("%1\t20260301120000\t\"Member%2\"\t\"First%2\"\t\"N%2\"\t%3\t1999-12-%4")
                     .arg(9000 + i).arg(i).arg(5 + i % 2).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    }
    lines << "###Members_END###";
    const QString file = files.filePath("MemberSync.txt");
    writeFile(file, lines.join("\r\n").toUtf8() + "\r\n");
    conn().close();
    test::expectWholeOrNothingUnderKills(QStringLiteral("sync-apply"), database.path(), file, 20,
                                         [](const QString &db) {
                                             // The ten existing members start with the first name
                                             // 'Old', so they count only once they have been
                                             // updated. A whole apply gives 10 updated and 30
                                             // added members, 40 in all; 10 or 30 alone would be a
                                             // partial one.
                                             const int n = pennant::test::scalarInFile(db, "select count(*) from Playraw where First_Name starting with 'First'").toInt();
                                             EXPECT_TRUE(n == 0 || n == 40) << n;
                                         });
}

} // namespace
