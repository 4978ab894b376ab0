// The game importer over a real database: identification, the steps, one
// transaction per file, test mode, and the writers' files read back.
#include "GameDefinitionFixture.h"
#include "SavedResultRows.h"

#include "import/GameDefinitionWriter.h"
#include "fixtures/GameScoreStats.h"
#include "import/GameImporter.h"

#include <QDir>
#include <QFile>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::gameimport;
using namespace pennant::testing;

namespace {

// The columns are separated by tabs and have the order footballDefinitionLine writes its values
// in; a change to one needs the same change to the other. Tests about missing or extra columns
// pass a header of their own.
const QString DefinitionHeader = QStringLiteral("GameID\tTeam1\tTeam2\tCompID\tTeam1Score\tTeam2Score");

// Gives the tests a runner for whole files and builders for a small football file. The builders
// produce a file that imports cleanly, so a test can spoil or extend one section and know what its
// result comes from.
class GameImporterTest : public GameDefinitionTest
{
protected:
    // Imports one file as a list of one; returns the log's text.
    QString importFile(const QString &path, bool testMode = false)
    {
        // A new importer for each call, so nothing read from one file is carried over to the next.
        // TestMode has to be set before ImportFiles.
        TGameImporter importer(conn(), stats);
        importer.TestMode = testMode;
        const QString log = folder.filePath("run.log");
        // An older log is removed first, so the returned text belongs to this run and a message
        // from an earlier one can't satisfy a check.
        QFile::remove(log);
        importer.ImportFiles(path, log);
        return logText(log);
    }
    // The scores are joined on as ready text with their own tab, so a caller may pass other values
    // for the last columns. The defaults 70 and 50 make the Lions, team 1, the winner.
    QString footballDefinitionLine(const QString &scores = QStringLiteral("70\t50"))
    {
        return QStringLiteral("%1\t%2\t%3\t%4\t").arg(FootballMatch).arg(Lions).arg(Tigers).arg(Football) + scores;
    }
    // An empty definition line stands for the usual football line, which fits the default header.
    // A test that passes another header should pass a line with it, otherwise values and columns
    // no longer agree.
    QByteArray footballFile(const QStringList &teamStats, const QStringList &playerStats,
                            const QString &definitionHeader = DefinitionHeader,
                            const QString &definitionLine = QString())
    {
        return definition({{"Game_Definition",
                            {definitionHeader, definitionLine.isEmpty() ? footballDefinitionLine() : definitionLine}},
                           {"Team_Statistics", teamStats},
                           {"Player_Statistics", playerStats}});
    }
    // One player of the Lions with number 7. The text values are in quotes and the numbers are
    // not, as in the files the tests read.
    QStringList basicPlayers() const
    {
        return {QStringLiteral("TeamID\tPlayerID\tStarted\tNumber\tG\tB"),
                QStringLiteral("%1\t%2\t\"T\"\t\"7\"\t3\t1").arg(Lions).arg(player(Lions, 1))};
    }
    // One whole-game line for the Lions and none for the Tigers, which is enough for the import to
    // accept the section.
    QStringList basicTeams() const
    {
        return {QStringLiteral("TeamID\tPeriod\tG\tB"), QStringLiteral("%1\t0\t10\t10").arg(Lions)};
    }
};

// ------------------------------------------------------------ identification

TEST_F(GameImporterTest, IdentificationRefusesWhatCannotBeUsed)
{
    // The reason is the start of the expected message, not all of it: the message on an unclosed
    // section goes on with the line where that section began.
    struct Case
    {
        const char *name;
        QByteArray text;
        QString reason;
    };
    // The Tigers stand in both team columns, so the game is found by its id but team 1 doesn't
    // agree with the stored Lions.
    const QString wrongTeam = QStringLiteral("%1\t%2\t%3\t%4\t1\t2").arg(FootballMatch).arg(Tigers).arg(Tigers).arg(Football);
    // Each file lacks or spoils one thing, so the message can be traced to it. The unclosed
    // section is added to an otherwise complete file, and the last case has neither a game id nor
    // team keys and must search by names.
    const QList<Case> cases = {
        {"no definition", definition({{"Team_Statistics", basicTeams()}}), "Missing Game_Definition section"},
        {"unknown game", footballFile(basicTeams(), basicPlayers(), DefinitionHeader, "999999\t1\t2\t3\t1\t2"),
         "The Game ID does not exist in this database."},
        {"team 1 differs", footballFile(basicTeams(), basicPlayers(), DefinitionHeader, wrongTeam),
         "Inconsistent information for team 1."},
        {"no competition column",
         footballFile(basicTeams(), basicPlayers(), "GameID\tTeam1\tTeam2",
                      QStringLiteral("%1\t%2\t%3").arg(FootballMatch).arg(Lions).arg(Tigers)),
         "Insufficient information to identify teams or competition."},
        {"no team statistics",
         definition({{"Game_Definition", {DefinitionHeader, footballDefinitionLine()}},
                     {"Player_Statistics", basicPlayers()}}),
         "Missing Team_Statistics section"},
        {"unclosed section",
         footballFile(basicTeams(), basicPlayers()) + "###Game_Roles_START###\r\nTeamID\r\n",
         "The Game_Roles section that starts on line"},
        {"no match by names",
         definition({{"Game_Definition", {"Team1Name\tTeam2Name\tCompName", "Nobody\tNoone\tNothing"}}}),
         "No matching game could be found"},
    };
    for (const Case &c : cases) {
        TGameImporter importer(conn(), stats);
        importer.SetFileName(writeFile("id.txt", c.text));
        QString message;
        // Starts at -1 so that the 0 expected below proves the call has set it; starting at 0
        // would hide a refusal that leaves the caller's value alone.
        int matchId = -1;
        EXPECT_FALSE(importer.ReadGameInfo(message, matchId)) << c.name;
        EXPECT_TRUE(message.startsWith(c.reason)) << c.name << ": " << message.toStdString();
        EXPECT_EQ(matchId, 0) << c.name;
    }
    TGameImporter missing(conn(), stats);
    missing.SetFileName(folder.filePath("nothing-here.txt"));
    QString message;
    int matchId = 0;
    EXPECT_FALSE(missing.ReadGameInfo(message, matchId));
    EXPECT_EQ(message, "The file  does not exist");
}

// Tries the ways to find a match from the most exact to the loosest: the game id, the team and
// competition keys with or without a date, and last the names.
TEST_F(GameImporterTest, FindMatchCascade)
{
    addGame(6102, Football, Lions, Tigers);  // a second meeting in the same competition
    // The date sets this meeting apart from FootballMatch, which has the same teams on the same
    // sides in the same competition.
    exec("update MATCHES set MATCH_DATE='2024-06-01' where MATCH_ID=6102");
    // The same teams with sides changed. As the one meeting of Tigers against Lions in that order,
    // it shows that the order of the teams counts in the search.
    addGame(6103, Football, Tigers, Lions);
    struct Case
    {
        const char *name;
        QString header, line;
        int expected;
    };
    // Worked through: the id 6102 wins although team 1 is given as 1. Lions against Tigers fits
    // two games, so without a date the keys give 0, while Tigers against Lions fits 6103 alone.
    // Names are compared without regard to case, and by name the first game found is taken.
    const QList<Case> cases = {
        {"game id wins", "GameID\tTeam1", "6102\t1", 6102},
        {"keys and date", "Team1\tTeam2\tCompID\tGameDate",
         QStringLiteral("%1\t%2\t%3\t2024-06-01").arg(Lions).arg(Tigers).arg(Football), 6102},
        {"keys of two meetings, no date", "Team1\tTeam2\tCompID",
         QStringLiteral("%1\t%2\t%3").arg(Lions).arg(Tigers).arg(Football), 0},
        {"keys of a single meeting", "Team1\tTeam2\tCompID",
         QStringLiteral("%1\t%2\t%3").arg(Tigers).arg(Lions).arg(Football), 6103},
        {"names and date", "Team1Name\tTeam2Name\tCompName\tGameDate", "lions\tTIGERS\tpremier league\t2024-05-04",
         FootballMatch},
        {"names only, first found", "Team1Name\tTeam2Name\tCompName", "Tigers\tLions\tPremier League", 6103},
    };
    for (const Case &c : cases) {
        TGameImporter importer(conn(), stats);
        importer.SetFileName(writeFile("find.txt", definition({{"Game_Definition", {c.header, c.line}}})));
        QString message;
        int matchId = 0;
        (void)importer.ReadGameInfo(message, matchId);
        // FindMatch takes no arguments and works from the file that was set and read before. These
        // files hold a definition and no results, so whether ReadGameInfo would accept them is
        // left aside and the match found is compared.
        EXPECT_EQ(importer.FindMatch(), c.expected) << c.name;
    }
}

// --------------------------------------------------------- match definition

TEST_F(GameImporterTest, WinnerFromScoresAndResultLetters)
{
    // The winner is a variant so that it can be compared directly with the value read from the
    // database.
    struct Case
    {
        const char *name;
        QString header, values;
        QVariant winner;
    };
    // The four columns all cases share. Each case adds its own score and result columns, and the
    // values are joined on in the same order.
    const QString keys = QStringLiteral("GameID\tTeam1\tTeam2\tCompID\t");
    // At 70 to 70 the letter W makes the Lions winners. An L gives the game to the Tigers even at
    // 70 to 60. The letter X says nothing, so 50 to 60 decides for the Tigers. With one score
    // missing there is nothing to compare and the stored winner stays.
    const QList<Case> cases = {
        {"team 1 scores more", "Team1Score\tTeam2Score", "80\t50", Lions},
        {"draw by scores, result W", "Team1Score\tTeam2Score\tTeam1Result", "70\t70\t\"W\"", Lions},
        {"result L", "Team1Score\tTeam2Score\tTeam1Result", "70\t60\tL", Tigers},
        {"other letter keeps the score winner", "Team1Score\tTeam2Score\tTeam1Result", "50\t60\tX", Tigers},
        {"no team 2 score keeps the stored winner", "Team1Score", "55", 999},
    };
    for (const Case &c : cases) {
        // 999 is no team of the match, so a winner the import didn't write can be told from one it
        // did. It is set again for each case, and the lock is cleared so that no case is refused
        // for it.
        exec("update MATCHES set WINNER=999, LOCKED='F' where MATCH_ID=?", {FootballMatch});
        const QString line = QStringLiteral("%1\t%2\t%3\t%4\t").arg(FootballMatch).arg(Lions).arg(Tigers).arg(Football) +
                             c.values;
        importFile(writeFile("w.txt", footballFile(basicTeams(), basicPlayers(), keys + c.header, line)));
        EXPECT_EQ(scalar("select WINNER from MATCHES where MATCH_ID=?", {FootballMatch}), c.winner) << c.name;
        // Both flags are read as one string. The match counts as played and imported even in the
        // case where the winner is left as it was.
        EXPECT_EQ(scalar("select PLAYED||IMPORTED from MATCHES where MATCH_ID=?", {FootballMatch}).toString(), "TT")
            << c.name;
    }
}

TEST_F(GameImporterTest, ALockedGameIsRefusedAndKeepsItsRows)
{
    exec("update MATCHES set LOCKED='T' where MATCH_ID=?", {FootballMatch});
    // A row with a value the file doesn't have. If the import cleared the old statistics before
    // looking at the lock, the snapshot would show it.
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT7) values (?, ?, 0, 99)", {FootballMatch, Lions});
    const QStringList before = snapshot();
    const QString path = writeFile("locked.txt", footballFile(basicTeams(), basicPlayers()));
    const QString log = importFile(path);
    EXPECT_TRUE(log.contains("The game is locked and cannot be imported")) << log.toStdString();
    EXPECT_EQ(snapshot(), before);
    QString history;
    // Imported files get a stamp written into them, from which the history is read. An empty
    // history therefore means the refused file wasn't marked as imported.
    TGameImporter importer(conn(), stats);
    importer.SetFileName(path);
    importer.ReadImportHistory(history);
    EXPECT_TRUE(history.isEmpty());
}

// ------------------------------------------------------------- the steps

TEST_F(GameImporterTest, TeamStatisticsPeriodsBySport)
{
    // Five lines, two of which are stored. An empty period counts as 0, period 1 is refused for
    // football, the second line for the Tigers in period 0 doesn't replace the first, and team 55
    // isn't in the game. The text "1.2.14" has to arrive as text in STAT41.
    const QStringList teams = {QStringLiteral("TeamID\tPeriod\tHighlights1\tG\tQ1"),
                               QStringLiteral("%1\t\t\"Fast start\"\t10\t\"1.2.14\"").arg(Lions),
                               QStringLiteral("%1\t1\t\t4\t").arg(Lions),
                               QStringLiteral("%1\t0\t\t6\t").arg(Tigers),
                               QStringLiteral("%1\t0\t\t\t").arg(Tigers),
                               QStringLiteral("55\t0\t\t1\t")};
    const QString log = importFile(writeFile("teams.txt", footballFile(teams, basicPlayers())));
    EXPECT_EQ(rows("select TEAMID, PERIODNO, HIGHLIGHTS, STAT7, STAT41 from TEAMSTAT where MATCHID=? order by 1,2",
                   {FootballMatch}),
              QStringList({QStringLiteral("%1|0|Fast start|10|1.2.14").arg(Lions), QStringLiteral("%1|0||6|").arg(Tigers)}));
    // The messages name the cause of the lines left out. The rest of the section is still
    // imported, so one bad line doesn't cost the others.
    EXPECT_TRUE(log.contains("Error - Invalid period no in the line")) << log.toStdString();
    EXPECT_TRUE(log.contains("Error - Invalid team in the line 55")) << log.toStdString();

    // Basketball keeps periods up to 9.
    exec("update COMP set SPORT_ID=6 where COMP_ID=?", {Football});
    // The limits of the range for this sport: 9 is stored and 10 is refused.
    const QStringList basketball = {QStringLiteral("TeamID\tPeriod"), QStringLiteral("%1\t9").arg(Lions),
                                    QStringLiteral("%1\t10").arg(Lions)};
    importFile(writeFile("bb.txt", footballFile(basketball, basicPlayers())));
    // The single row also shows that the football rows from the import before are gone: a new
    // import replaces the team statistics of the match and doesn't add to them.
    EXPECT_EQ(rows("select PERIODNO from TEAMSTAT where MATCHID=?", {FootballMatch}), QStringList({"9"}));
}

TEST_F(GameImporterTest, PlayerStatisticsRegistrationsVotesAndRejections)
{
    // The two registrations differ in the number: player 2 has none and can take the file's 21,
    // while player 3 keeps his 9 although the file gives 22.
    exec("update REGPLAY set IS_ACTIVE='F', RECSTATUS=0, PLAYNO='' where PLAYER_ID=?", {player(Lions, 2)});
    exec("update REGPLAY set IS_ACTIVE='F', RECSTATUS=0 where PLAYER_ID=?", {player(Lions, 3)});
    // A vote from an earlier result for a player the file gives no votes to. It has to go when the
    // votes are written again.
    exec("insert into VOTES (MATCH_ID, PLAYER_ID, VOTES, COMP_ID, TEAM_ID) values (?, ?, 3, ?, ?)",
         {FootballMatch, player(Tigers, 1), Football, Tigers});
    // Six lines, three stored: two by member id, one found by the names "Lane" and "una" without
    // regard to case. The other three repeat a player already read, name a team that isn't
    // playing, and name somebody who doesn't exist.
    const QStringList players = {
        QStringLiteral("TeamID\tPlayerID\tSurname\tFirstName\tStarted\tNumber\tGAMEVOTES\tG"),
        QStringLiteral("%1\t%2\t\t\t\"T\"\t\"21\"\t3\t2").arg(Lions).arg(player(Lions, 2)),
        QStringLiteral("%1\t%2\t\t\t\"F\"\t\"22\"\t0\t1").arg(Lions).arg(player(Lions, 3)),
        QStringLiteral("%1\t\t\"Lane\"\t\"una\"\t\"T\"\t\"\"\t\t").arg(Tigers),
        QStringLiteral("%1\t%2\t\t\t\"T\"\t\"\"\t1\t").arg(Lions).arg(player(Lions, 2)),
        QStringLiteral("%1\t%2\t\t\t\"T\"\t\"\"\t\t").arg(Aces).arg(player(Aces, 1)),
        QStringLiteral("%1\t\t\"Nobody\"\t\"Here\"\t\t\t\t").arg(Tigers),
    };
    const QString log = importFile(writeFile("players.txt", footballFile(basicTeams(), players)));
    // The repeated line for player 2 left no trace: number 21 and STAT7=2 are from his first line.
    // The player of the Tigers has no number and no goals in the file, so both stay empty.
    EXPECT_EQ(rows("select TEAMID, PLAYERID, STARTED, PLAYNO, STAT7 from GAMEPLAYERS where MATCHID=? order by 2",
                   {FootballMatch}),
              QStringList({QStringLiteral("%1|%2|T|21|2").arg(Lions).arg(player(Lions, 2)),
                           QStringLiteral("%1|%2|F|22|1").arg(Lions).arg(player(Lions, 3)),
                           QStringLiteral("%1|%2|T||").arg(Tigers).arg(player(Tigers, 1))}));
    // Only the votes above 0 come back; the earlier vote of the match is gone.
    EXPECT_EQ(rows("select PLAYER_ID, VOTES from VOTES where MATCH_ID=?", {FootballMatch}),
              QStringList({QStringLiteral("%1|3").arg(player(Lions, 2))}));
    // Inactive registrations revived; the number filled only where it was empty.
    EXPECT_EQ(rows("select PLAYER_ID, RECSTATUS, IS_ACTIVE, PLAYNO from REGPLAY where PLAYER_ID in (?, ?) order by 1",
                   {player(Lions, 2), player(Lions, 3)}),
              QStringList({QStringLiteral("%1|1|T|21").arg(player(Lions, 2)),
                           QStringLiteral("%1|1|T|9").arg(player(Lions, 3))}));
    // Each refused line leaves its own message. The checks look for parts of the log, so its other
    // lines and their order are free.
    EXPECT_TRUE(log.contains("Error - player stats seem to be present already")) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Error - Team ID %1 is not a valid team id in this game").arg(Aces)));
    EXPECT_TRUE(log.contains("Error - No valid member could be found in this line"));
    EXPECT_TRUE(log.contains(QString::fromUtf8("Sam Ray has been registered to Lions in the game")));
}

TEST_F(GameImporterTest, ThePlayersSeasonStatisticsCountTheImportedGame)
{
    // Members without a season row yet, one whose row was built before this
    // game (and so is not flagged), and one who drops out of the game on the
    // second import.
    exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, NEEDSREBUILD) values (?, ?, ?, 0, 'F')",
         {player(Lions, 2), Lions, Football});
    // Member ids in the fixture are the team id times ten plus the player's number, so id / 10
    // gives the team. This holds for numbers up to 9.
    const auto playersOf = [&](const QList<int> &ids) {
        QStringList lines = {QStringLiteral("TeamID\tPlayerID\tStarted\tG")};
        for (int id : ids)
            lines << QStringLiteral("%1\t%2\t\"T\"\t1").arg(id / 10).arg(id);
        return lines;
    };
    const QString seasons = "select PLAYERID, TEAMID, GAMESPLAYED, NEEDSREBUILD from SEASONSTATS where COMPID=? "
                            "order by 1";
    // Three players with different beginnings: Lions 2 has a season row with 0 games that isn't
    // flagged for a rebuild, the other two have no row at all.
    importFile(writeFile("first.txt",
                         footballFile(basicTeams(), playersOf({player(Lions, 1), player(Lions, 2), player(Tigers, 1)}))));
    // All three stand at one game with no rebuild outstanding. The row that wasn't flagged went
    // from 0 to 1, so the import must pick the members to rebuild by the game and not by the flag.
    EXPECT_EQ(rows(seasons, {Football}).join(' '),
              QStringLiteral("%1|%2|1|F %3|%2|1|F %4|%5|1|F")
                  .arg(player(Lions, 1)).arg(Lions).arg(player(Lions, 2)).arg(player(Tigers, 1)).arg(Tigers));

    // Imported again without the Tigers' player: his row goes with his only game.
    importFile(writeFile("second.txt", footballFile(basicTeams(), playersOf({player(Lions, 1), player(Lions, 2)}))));
    EXPECT_EQ(rows(seasons, {Football}).join(' '),
              QStringLiteral("%1|%2|1|F %3|%2|1|F").arg(player(Lions, 1)).arg(Lions).arg(player(Lions, 2)));
}

// An imported game leaves the season and career rows the same result entered
// through the program's save leaves, and those of a full rebuild, with the
// competition's automatic rebuild and with the rebuild of the flagged rows
// that follows an import without it: the teammates who sat the game out
// count it.
TEST_F(GameImporterTest, AnImportedGameLeavesTheRowsOfTheProgramsSave)
{
    // Fixed before any row is built, so that the import, the program's save and the full rebuild
    // are compared under the same settings.
    exec("update IDCTRL set DOCAREER='T', COUNTBYES='F', ALLGAMESFORFINALS='F'");
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) select ?, -7, UNIQUEID, CODEID from STATCODES"
         " where UNIQUEID=169",
         {Football});  // the kicks
    // 6100 is the game played before the imports, with the sides changed. 6102 waits for the
    // second import.
    addGame(6100, Football, Tigers, Lions);
    addGame(6102, Football, Lions, Tigers);
    exec("update MATCHES set PLAYED='T', WINNER=?, TEAM_1_SCORE=40, TEAM_2_SCORE=30 where MATCH_ID=6100", {Tigers});
    // Five members get a row in the earlier game, so those who later sit out already have season
    // rows whose team games must go up.
    for (int member : {player(Lions, 1), player(Lions, 2), player(Lions, 3), player(Tigers, 1), player(Tigers, 2)})
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (6100, ?, ?, 4)", {member, member / 10});
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = Football, .career = true, .rebuildAll = true}));

    // Team games run 2 and then 3: the earlier game plus one for each import. Lions 2 plays in the
    // first import and sits out the second, so his own games stay at 2 while his team's go on.
    const struct {
        bool automatic;
        int match;
        QList<int> members;
        int teamGames, gamesOfLions2;
    } imports[] = {{true, FootballMatch, {player(Lions, 1), player(Lions, 2), player(Tigers, 1)}, 2, 2},
                   {false, 6102, {player(Lions, 1), player(Tigers, 1)}, 3, 2}};
    for (const auto &i : imports) {
        SCOPED_TRACE(i.automatic ? "automatic rebuild" : "rebuild of the flagged rows");
        // Decides who does the rebuild: with 'T' the import itself, with 'F' the call further down
        // for the flagged rows. Both ways must end in the same rows.
        exec("update COMP set AUTOREBUILD=? where COMP_ID=?", {i.automatic ? "T" : "F", Football});
        QStringList lines = {QStringLiteral("TeamID\tPlayerID\tStarted\tK")};
        // The kicks depend on the player's number, 6 for player 1 and 7 for player 2, so figures
        // given to the wrong member would change the rows.
        for (int id : i.members)
            lines << QStringLiteral("%1\t%2\t\"T\"\t%3").arg(id / 10).arg(id).arg(id % 10 + 5);
        importFile(writeFile("game.txt", footballFile(basicTeams(), lines, DefinitionHeader,
                                                      QStringLiteral("%1\t%2\t%3\t%4\t70\t50")
                                                          .arg(i.match)
                                                          .arg(Lions)
                                                          .arg(Tigers)
                                                          .arg(Football))));
        if (!i.automatic) {
            ASSERT_TRUE(RebuildFlaggedPlayerStats(stats));
        }
        // Read before the comparisons, as both the program's save and the full rebuild write these
        // tables.
        const QStringList imported = SeasonAndCareerRows(conn(), Football, 1);
        // Lions 3 and Tigers 2 are in neither file. Their team games show that teammates without a
        // line are rebuilt too.
        EXPECT_EQ(count("select TEAMGAMES from SEASONSTATS where PLAYERID=?", {player(Lions, 3)}), i.teamGames);
        EXPECT_EQ(count("select TEAMGAMES from SEASONSTATS where PLAYERID=?", {player(Tigers, 2)}), i.teamGames);
        EXPECT_EQ(count("select GAMESPLAYED from SEASONSTATS where PLAYERID=?", {player(Lions, 2)}), i.gamesOfLions2);
        EXPECT_EQ(RowsText(imported), RowsText(RowsOfTheProgramsSave(conn(), stats, i.match, 1)));
        // The full rebuild comes last and also leaves correct rows for the second import to start
        // from.
        ASSERT_TRUE(stats.RebuildPlayerStats({.compId = Football, .career = true, .rebuildAll = true}));
        EXPECT_EQ(RowsText(imported), RowsText(SeasonAndCareerRows(conn(), Football, 1)));
    }
}

TEST_F(GameImporterTest, TheRebuildAfterTheImportBringsItsMembersCareerDetailsUpToDate)
{
    // The career details read the aggregate career rows: they follow them.
    exec("update IDCTRL set DOCAREER='T', DEFAULT_SPORT=1, COMP_TYPES=326");  // goals of the overall level
    // Gives the statistic one query for the season and one for the career, each a plain sum, so
    // the expected career figure is simply the total of the game rows.
    exec("update STATCODES set SEASONSTATSQL='Select Sum(Stat1) from LineupTemp', CAREERSTAT='T', CAREERSTATSQL="
         "'Select Sum(Stat1) from TempCStats' where SPORTID=1 and CODETYPE=-7 and STATID=1");
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) select ?, -7, UNIQUEID, CODEID from STATCODES"
         " where SPORTID=1 and CODETYPE=-7 and STATID=1",
         {Football});
    // A single player with 12 in one game. As he has no other game, season, career and details
    // must all come to 12.
    const QStringList players = {QStringLiteral("TeamID\tPlayerID\tStarted\tK"),
                                 QStringLiteral("%1\t%2\t\"T\"\t12").arg(Lions).arg(player(Lions, 1))};
    const QString log = importFile(writeFile("details.txt", footballFile(basicTeams(), players)));
    const QVariantList member = {player(Lions, 1)};
    // The date is that of the match in the file, not the day of the import, and reaches the
    // details without a separate rebuild.
    EXPECT_EQ(scalar("select LAST_RECD_GAME from PLAYERDETAILS where PLAYER_ID=?", member).toDate(), QDate(2024, 5, 4))
        << log.toStdString();
    // The level is read from IDCTRL as the setup stored it. The sum is compared with 12 first and
    // then with the details, so a failure tells whether the career rows or the details are behind.
    const int aggregate =
        scalar("select sum(STAT1) from CAREERSTATS where STATUS='A' and PLAYERID=? and LEVELNO=(select COMP_TYPES from"
               " IDCTRL)",
               member)
            .toInt();
    EXPECT_EQ(aggregate, 12);
    EXPECT_EQ(scalar("select CAREERGOALS from PLAYERDETAILS where PLAYER_ID=?", member).toInt(), aggregate);
    // Nothing may be left waiting: the import has done the rebuild to its end and not just put it
    // in the queue.
    EXPECT_EQ(scalar("select count(*) from PENDINGSTATREBUILDS").toInt(), 0);
}

TEST_F(GameImporterTest, ACalculatedStatisticGivenInTheFileIsKept)
{
    // Makes STAT16 a calculated statistic with the formula STAT7 * 6 + STAT8, so the import has
    // something to work out when the file leaves the column empty.
    exec("update STATCODES set CALCULATED='T', SEASONSTATSQL='STAT7*6+STAT8' where SPORTID=1 and CODETYPE=-4 and "
         "STATID=16");
    // Both players have 2 and 3 in the file. The first has no SG and gets 2 * 6 + 3 = 15, the
    // second gives 99, which must win over the formula.
    const QStringList players = {QStringLiteral("TeamID\tPlayerID\tG\tB\tSG"),
                                 QStringLiteral("%1\t%2\t2\t3\t").arg(Lions).arg(player(Lions, 1)),
                                 QStringLiteral("%1\t%2\t2\t3\t99").arg(Lions).arg(player(Lions, 2))};
    importFile(writeFile("calc.txt", footballFile(basicTeams(), players)));
    EXPECT_EQ(rows("select PLAYERID, STAT16 from GAMEPLAYERS where MATCHID=? order by 1", {FootballMatch}),
              QStringList({QStringLiteral("%1|15").arg(player(Lions, 1)), QStringLiteral("%1|99").arg(player(Lions, 2))}));
}

TEST_F(GameImporterTest, RolesAndOfficials)
{
    // A member who exists but isn't marked as an official. He separates an unknown member from one
    // who may not be used here.
    exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, UMPIRE, RECSTATUS) values (9002, 'Not', 'Official', "
         "'F', 1)");
    // Marked as an official and referred to in the file by name alone, with different case, to
    // test the search by names.
    exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, UMPIRE, RECSTATUS) values (9003, 'Rita', 'Ref', 'T', 1)");
    // The role lines take a small "r" and the word "captain" as well as the short forms. The other
    // three are left out: a player without a line in the player statistics, an empty type, and a
    // type that is neither R nor P.
    const QByteArray text = definition(
        {{"Game_Definition", {DefinitionHeader, footballDefinitionLine()}},
         {"Team_Statistics", basicTeams()},
         {"Player_Statistics", basicPlayers()},
         {"Game_Roles",
          {"TeamID\tPlayerID\tSurname\tFirstName\tType\tRole",
           QStringLiteral("%1\t%2\t\t\t\"r\"\t\"captain\"").arg(Lions).arg(player(Lions, 1)),
           QStringLiteral("%1\t%2\t\t\t\"R\"\t\"C\"").arg(Tigers).arg(player(Tigers, 1)),  // not in the game
           QStringLiteral("%1\t%2\t\t\t\"\"\t\"C\"").arg(Lions).arg(player(Lions, 1)),
           QStringLiteral("%1\t%2\t\t\t\"Q\"\t\"C\"").arg(Lions).arg(player(Lions, 1))}},
         {"Game_Officials",
          {"MemberID\tSurname\tFirstName\tOfficialType\tOfficialDesc",
           QStringLiteral("%1\t\t\t%2\t").arg(Umpire).arg(UmpireType),
           QStringLiteral("9002\t\t\t%1\t").arg(UmpireType),
           QStringLiteral("\t\"ref\"\t\"RITA\"\t\t\"referee\""),
           QStringLiteral("%1\t\t\t%2\t").arg(Umpire).arg(UmpireType)}}});
    const QString log = importFile(writeFile("roles.txt", text));
    // Of four role lines one is stored. The last two name the same player as the first, so a
    // refused line must not change or repeat his row.
    EXPECT_EQ(rows("select TEAMID, PLAYERID, UNIQUEID from GAMEPLAYERROLES where MATCHID=?", {FootballMatch}),
              QStringList({QStringLiteral("%1|%2|%3").arg(Lions).arg(player(Lions, 1)).arg(Captain)}));
    EXPECT_TRUE(log.contains("No valid type identifier information in this line of data, need R or P"));
    EXPECT_TRUE(log.contains("No valid role/position information in this line of data"));
    // Numbered by record: the second is refused (no number 2), the third found by
    // names and type description, the fourth the first official again.
    EXPECT_EQ(rows("select UMPIRENO, UMPIREID, UMPIRETYPE, TEAMID from MATCHUMPIRES where MATCHID=? order by 1",
                   {FootballMatch}),
              QStringList({QStringLiteral("1|%1|%2|-99").arg(Umpire).arg(UmpireType), QStringLiteral("3|9003|257|-99")}));
    EXPECT_TRUE(log.contains("No Match official with ID 9002 exists in the database"));
}

// Tennis results come as single games, and the match's players are derived from them, so this file
// has no team or player sections.
TEST_F(GameImporterTest, TennisGameScores)
{
    // P1 and P2 are the first and second player of a side, T1 and T2 the side. S1T1 and S1T2 hold
    // the first set's score for each side.
    const QString header = QStringLiteral("GameNo\tGameType\tP1T1\tP1T2\tP2T1\tP2T2\tRESULT\tS1T1\tS1T2");
    const auto line = [](const QString &rest) { return rest; };
    // Five games, two stored. An empty second player becomes -1, and so does the unknown 77777,
    // whose game is kept. An unknown first player, 88888, costs the whole game, as do a number
    // already used and a result letter that isn't known.
    const QByteArray text = definition(
        {{"Game_Definition", {DefinitionHeader, QStringLiteral("%1\t%2\t%3\t%4\t2\t1").arg(TennisMatch).arg(Aces).arg(Volleys).arg(Tennis)}},
         {"Game_Scores",
          {header,
           line(QStringLiteral("1\t\"S\"\t%1\t%2\t\t\t\"D\"\t6\t3").arg(player(Aces, 1)).arg(player(Volleys, 1))),
           line(QStringLiteral("2\t\"D\"\t%1\t%2\t%3\t77777\t\"L\"\t4\t6")
                    .arg(player(Aces, 1))
                    .arg(player(Volleys, 1))
                    .arg(player(Aces, 2))),
           line(QStringLiteral("2\t\"S\"\t%1\t%2\t\t\t\"D\"\t6\t0").arg(player(Aces, 2)).arg(player(Volleys, 2))),
           line(QStringLiteral("3\t\"S\"\t%1\t%2\t\t\t\"Z\"\t6\t0").arg(player(Aces, 2)).arg(player(Volleys, 2))),
           line(QStringLiteral("4\t\"S\"\t88888\t%1\t\t\t\"D\"\t6\t0").arg(player(Volleys, 2)))}}});
    const QString log = importFile(writeFile("tennis.txt", text));
    // Game 2 is the doubles game from the second line. The later line with the same number didn't
    // replace it.
    EXPECT_EQ(rows("select GAMENO, GAMETYPE, P1T1, P2T1, P2T2, MATCHSTATUS, S1T1, S1T2 from MATCHSCORES where "
                   "MATCHID=? order by 1",
                   {TennisMatch}),
              QStringList({QStringLiteral("1|S|%1|-1|-1|D|6|3").arg(player(Aces, 1)),
                           QStringLiteral("2|D|%1|%2|-1|L|4|6").arg(player(Aces, 1)).arg(player(Aces, 2))}));
    EXPECT_TRUE(log.contains("Error - Game No 2 seems to already exist")) << log.toStdString();
    EXPECT_TRUE(log.contains("Error - no valid result type was found"));
    EXPECT_TRUE(log.contains("Error - Member ID 88888 is not a valid member number"));
    // The game players come from the games.
    EXPECT_GT(count("select count(*) from GAMEPLAYERS where MATCHID=?", {TennisMatch}), 0);
    // The duplicate is refused in test mode as well, where nothing is kept.
    exec("delete from MATCHSCORES where MATCHID=?", {TennisMatch});
    // The same file is read again, still in the folder from the import above. With the stored
    // games deleted, the message about game 2 can come only from the file itself.
    const QString tested = importFile(folder.filePath("tennis.txt"), true);
    EXPECT_TRUE(tested.contains("Error - Game No 2 seems to already exist")) << tested.toStdString();
    EXPECT_EQ(count("select count(*) from MATCHSCORES where MATCHID=?", {TennisMatch}), 0);
}

// --------------------------------------------------- one file, one action

TEST_F(GameImporterTest, AFailedSaveRollsTheFileBackAndTheListGoesOn)
{
    // A second file for the tennis match beside the football one.
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT7) values (?, ?, 0, 99)", {FootballMatch, Lions});
    // A player of the Tigers the file doesn't mention. The row disappears if the old rows are
    // cleared and not brought back.
    exec("insert into GAMEPLAYERS (MATCHID, TEAMID, PLAYERID, STAT7) values (?, ?, ?, 5)",
         {FootballMatch, Tigers, player(Tigers, 2)});
    exec("create exception NO_PLAYERS 'no players today'");
    // The trigger refuses one member, the single player of basicPlayers, so the football file
    // fails while its players are saved and the tennis file in the same list can still store its
    // own.
    exec("create trigger GAMEPLAYERS_REFUSE for GAMEPLAYERS before insert as begin if (new.PLAYERID = " +
         QString::number(player(Lions, 1)) + ") then exception NO_PLAYERS; end");
    // Whole rows of the three tables, not chosen columns, so that any change left behind by the
    // failed file shows.
    const QStringList football = rows("select * from TEAMSTAT where MATCHID=?", {FootballMatch}) +
                                 rows("select * from GAMEPLAYERS where MATCHID=?", {FootballMatch}) +
                                 rows("select * from MATCHES where MATCH_ID=?", {FootballMatch});
    const QString first = writeFile("a.txt", footballFile(basicTeams(), basicPlayers()));
    const QString second = writeFile(
        "b.txt", definition({{"Game_Definition",
                              {DefinitionHeader,
                               QStringLiteral("%1\t%2\t%3\t%4\t2\t0").arg(TennisMatch).arg(Aces).arg(Volleys).arg(Tennis)}},
                             {"Game_Scores",
                              {"GameNo\tGameType\tP1T1\tP1T2\tRESULT",
                               QStringLiteral("1\tS\t%1\t%2\tD").arg(player(Aces, 1)).arg(player(Volleys, 1))}}}));
    // The paths are separated by line breaks: one file that fails, one that doesn't exist and one
    // that is good. The good one stands last, so it is reached only if neither of the others ends
    // the run.
    const QString log = importFile(first + "\n" + folder.filePath("missing.txt") + "\n" + second);
    // The import is undone as a whole: the earlier statistics are there again and the match has
    // its former score and flags.
    EXPECT_EQ(rows("select * from TEAMSTAT where MATCHID=?", {FootballMatch}) +
                  rows("select * from GAMEPLAYERS where MATCHID=?", {FootballMatch}) +
                  rows("select * from MATCHES where MATCH_ID=?", {FootballMatch}),
              football);
    EXPECT_TRUE(log.contains("Error -  Player Statistics update failed, the error message was")) << log.toStdString();
    EXPECT_TRUE(log.contains("has been rolled back"));
    EXPECT_TRUE(log.contains("The file  does not exist"));
    // The tennis match has been saved, so the rollback covered the football file alone.
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {TennisMatch}).toString(), "T");
    QFile a(first);
    a.open(QIODevice::ReadOnly);
    // The stamp belongs to a finished import. A file that was rolled back doesn't get one and so
    // doesn't look imported.
    EXPECT_FALSE(a.readAll().contains("GAME_IMPORT"));
}

TEST_F(GameImporterTest, TestModeChangesNothingAndDescribesItself)
{
    const QStringList before = snapshot();
    const QString path = writeFile("t.txt", footballFile(basicTeams(), basicPlayers()));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // The file's bytes are kept because an import writes into the file as well as the database;
    // both must be the same after a test run.
    const QByteArray bytes = f.readAll();
    f.close();
    const QString log = importFile(path, true);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(log.contains("(Running in test mode only)"));
    // The log reports the registration as a real run would, although nothing of it was kept.
    EXPECT_TRUE(log.contains("has been registered to Lions"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), bytes);
}

// The stamps add up while the rows do not: two imports leave two lines of history in the file but
// one player row in the match.
TEST_F(GameImporterTest, ImportedTwiceKeepsTwoStamps)
{
    const QString path = writeFile("twice.txt", footballFile(basicTeams(), basicPlayers()));
    importFile(path);
    importFile(path);
    // A new importer that hasn't imported anything, so the history it returns must have been read
    // from the file.
    TGameImporter importer(conn(), stats);
    importer.ComputerName = "x";
    importer.SetFileName(path);
    QString history;
    importer.ReadImportHistory(history);
    const QStringList lines = history.split('\n');
    // Ends the test if the count is wrong, as the next check reads the first line.
    ASSERT_EQ(lines.size(), 2) << history.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith("Imported at ")) << lines.at(0).toStdString();
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {FootballMatch}), 1);
    // The result bookkeeping ran with the import: both teams' season rows.
    EXPECT_EQ(count("select count(*) from TEAMSEASONSTATS where COMPID=?", {Football}), 2);
}

// --------------------------------------------------------------- round trip

class RoundTripTest : public GameImporterTest
{
protected:
    // Gathers a result from all the tables a sport may use; a table without rows for the match
    // adds nothing. The lists are ordered by their keys, so rows compare equal whatever order they
    // were stored in. The officials' numbers are not selected and may differ after an import.
    QStringList resultRows(int matchId)
    {
        QStringList out;
        for (const char *sql :
             {"select TEAM_1_SCORE, TEAM_2_SCORE, WINNER, FORFEIT, WASHOUT, ATTENDANCE, MATCH_NOTES, MATCHREPORT1, "
              "PLAYED from MATCHES where MATCH_ID=?",
              "select TEAMID, PERIODNO, HIGHLIGHTS, STAT7, STAT8, STAT41 from TEAMSTAT where MATCHID=? order by 1,2",
              "select TEAMID, PLAYERID, STARTED, PLAYNO, STAT1, STAT7 from GAMEPLAYERS where MATCHID=? order by 1,2",
              "select PLAYER_ID, VOTES from VOTES where MATCH_ID=? order by 1",
              "select TEAMID, PLAYERID, UNIQUEID from GAMEPLAYERROLES where MATCHID=? order by 1,2",
              "select UMPIREID, UMPIRETYPE from MATCHUMPIRES where MATCHID=? order by 1",
              "select GAMENO, GAMETYPE, P1T1, P1T2, P2T1, P2T2, MATCHSTATUS, S1T1, S1T2, S2T1, S2T2 from MATCHSCORES "
              "where MATCHID=? order by 1",
              "select TEAM_ID, INNINGS_NUM, SCORE, WKTS, HIGHLIGHTS from TEAMINNINGS where MATCH_ID=? order by 1,2",
              "select TEAM_ID, PLAYER_ID, INNINGS_NUM, RUNS_SCORED, WKTS from PLAYERINNINGS where MATCH_ID=? order by "
              "1,2,3"})
            out << rows(QString::fromLatin1(sql), {matchId});
        return out;
    }
    // Clears the tables resultRows reads and empties the match's scores, winner, notes, report and
    // attendance, so that what is found there after an import has come from the file. The match
    // itself stays, as the import has to find it.
    void clearResult(int matchId)
    {
        for (const char *sql :
             {"delete from TEAMSTAT where MATCHID=?", "delete from GAMEPLAYERS where MATCHID=?",
              "delete from VOTES where MATCH_ID=?", "delete from GAMEPLAYERROLES where MATCHID=?",
              "delete from MATCHUMPIRES where MATCHID=?", "delete from MATCHSCORES where MATCHID=?",
              "delete from TEAMINNINGS where MATCH_ID=?", "delete from PLAYERINNINGS where MATCH_ID=?",
              "update MATCHES set TEAM_1_SCORE=null, TEAM_2_SCORE=null, WINNER=null, PLAYED='F', ATTENDANCE=null, "
              "MATCH_NOTES=null, MATCHREPORT1=null where MATCH_ID=?"})
            exec(QString::fromLatin1(sql), {matchId});
    }
    // A result that touches each football section. The scores agree with the statistics by the
    // formula of goals times six plus behinds: 12 * 6 + 10 = 82 and 9 * 6 + 10 = 64.
    void footballResult()
    {
        // The notes contain a line break. The file is made of lines and tabs, so the break has to
        // be written in another form and turned back on import.
        exec("update MATCHES set TEAM_1_SCORE=82, TEAM_2_SCORE=64, WINNER=?, PLAYED='T', ATTENDANCE=1200, "
             "MATCH_NOTES=?, MATCHREPORT1='Lions by 18' where MATCH_ID=?",
             {Lions, QStringLiteral("Wet day\nLate start"), FootballMatch});
        exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, HIGHLIGHTS, STAT7, STAT8, STAT41) values (?, ?, 0, "
             "'Strong finish', 12, 10, '3.2.20')",
             {FootballMatch, Lions});
        // The Tigers have no highlights and no STAT41, so the trip is tested for empty columns
        // beside the filled ones of the Lions.
        exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT7, STAT8) values (?, ?, 0, 9, 10)",
             {FootballMatch, Tigers});
        // Numbers 7 to 9, STAT1 from 11 to 13 and STAT7 from 1 to 3: each player has his own
        // values, so exchanged lines or columns can't pass.
        for (int n = 1; n <= 3; ++n)
            exec("insert into GAMEPLAYERS (MATCHID, TEAMID, PLAYERID, STARTED, PLAYNO, STAT1, STAT7) values (?, ?, ?, "
                 "'T', ?, ?, ?)",
                 {FootballMatch, Lions, player(Lions, n), QString::number(n + 6), 10 + n, n});
        // The one player who didn't start, so both values of STARTED make the trip.
        exec("insert into GAMEPLAYERS (MATCHID, TEAMID, PLAYERID, STARTED, PLAYNO, STAT1, STAT7) values (?, ?, ?, 'F', "
             "'3', 8, 2)",
             {FootballMatch, Tigers, player(Tigers, 1)});
        exec("insert into VOTES (MATCH_ID, PLAYER_ID, VOTES, COMP_ID, TEAM_ID) values (?, ?, 3, ?, ?)",
             {FootballMatch, player(Lions, 1), Football, Lions});
        exec("insert into GAMEPLAYERROLES (MATCHID, TEAMID, PLAYERID, UNIQUEID) values (?, ?, ?, ?)",
             {FootballMatch, Lions, player(Lions, 1), Captain});
        // The -99 for team and club is what the importer itself stores for an official who belongs
        // to neither.
        exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID, TEAMID, CLUBID, UMPIRETYPE) values "
             "(?, 1, 1, ?, -99, -99, ?)",
             {FootballMatch, Umpire, UmpireType});
    }
    // One singles and one doubles game, one won by each side, which gives the drawn match with
    // winner 0.
    void tennisResult()
    {
        exec("update MATCHES set TEAM_1_SCORE=1, TEAM_2_SCORE=1, WINNER=0, PLAYED='T', ATTENDANCE=40 where MATCH_ID=?", {TennisMatch});
        // The -1 for the second players is the form in which the importer stores a singles game;
        // with an empty value the rows before and after would differ.
        exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P1T2, P2T1, P2T2, MATCHSTATUS, S1T1, S1T2, "
             "S2T1, S2T2) values (?, 1, 'S', ?, ?, -1, -1, 'D', 6, 4, 6, 2)",
             {TennisMatch, player(Aces, 1), player(Volleys, 1)});
        exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P1T2, P2T1, P2T2, MATCHSTATUS, S1T1, S1T2, "
             "S2T1, S2T2) values (?, 2, 'D', ?, ?, ?, ?, 'L', 3, 6, 4, 6)",
             {TennisMatch, player(Aces, 1), player(Volleys, 1), player(Aces, 2), player(Volleys, 2)});
        // As a save of the games leaves it: the game players and statistics derived from them.
        EXPECT_NO_THROW(fixtures::AddGamePlayersFromGameScores(conn(), TennisMatch));
        // The player rows are made first because the last call fills in their statistics. All
        // three must have run before the rows are read, as the import derives them too.
        EXPECT_NO_THROW(fixtures::UpdateTeamStatsFromGameScores(conn(), TennisMatch));
        EXPECT_NO_THROW(fixtures::UpdateGamePlayerStatsFromGameScores(conn(), TennisMatch));
    }
    // Two innings for each team and different figures in each: 105 and 110 for the Openers, 91 and
    // 92 for the Spinners. An innings stored under the wrong number or team therefore shows.
    // Highlights are given for one team and left empty for the other.
    void cricketResult()
    {
        exec("update MATCHES set TEAM_1_SCORE=210, TEAM_2_SCORE=180, WINNER=?, PLAYED='T', ATTENDANCE=300 where MATCH_ID=?",
             {Openers, CricketMatch});
        for (int innings = 1; innings <= 2; ++innings) {
            exec("insert into TEAMINNINGS (MATCH_ID, TEAM_ID, INNINGS_NUM, SCORE, WKTS, HIGHLIGHTS) values (?, ?, ?, ?, "
                 "?, ?)",
                 {CricketMatch, Openers, innings, 100 + innings * 5, 10, QStringLiteral("Innings %1").arg(innings)});
            exec("insert into TEAMINNINGS (MATCH_ID, TEAM_ID, INNINGS_NUM, SCORE, WKTS) values (?, ?, ?, ?, 10)",
                 {CricketMatch, Spinners, innings, 90 + innings});
            // One batsman with 41 and 42 runs and with 1 and 2 wickets, so his two innings can be
            // told apart as well.
            exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM, RUNS_SCORED, WKTS) values (?, ?, "
                 "?, ?, ?, ?)",
                 {CricketMatch, player(Openers, 1), Openers, innings, 40 + innings, innings});
        }
    }
    // Compares byte by byte, which includes line ends, quotes and the order of columns. A failed
    // assertion in here leaves this function only; the calling test goes on.
    void checkGolden(const QString &file, const QString &golden)
    {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        QByteArray bytes = written.readAll();
        const QString goldenPath = QStringLiteral(GAMEDEF_GOLDEN_DIR "/") + golden;
        // With this variable set, the golden file is replaced by what was just written and the
        // comparison below then agrees with itself. It is meant for accepting an intended change
        // of the format; such a run tests nothing about the content.
        if (qEnvironmentVariableIsSet("PENNANT_UPDATE_GOLDEN")) {
            // Declared inside the block so that it is closed, and its content on disk, before the
            // same path is opened for reading below.
            QFile out(goldenPath);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
        QFile expected(goldenPath);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << goldenPath.toStdString();
        EXPECT_EQ(bytes, expected.readAll()) << golden.toStdString();
    }
};

// Takes each sport through the whole circle: read the rows, write the file, delete the result,
// import the file, read the rows again.
TEST_F(RoundTripTest, WrittenFilesImportEveryRowBack)
{
    footballResult();
    tennisResult();
    cricketResult();
    struct Case
    {
        int match;
        const char *golden;
    };
    for (const Case &c : {Case{FootballMatch, "football.txt"}, Case{TennisMatch, "tennis.txt"},
                          Case{CricketMatch, "cricket.txt"}}) {
        // Read before the export and the clearing; this is what the import must bring back.
        const QStringList before = resultRows(c.match);
        QString file;
        // The path of the written file comes back in file. The same variable is printed when the
        // export fails.
        ASSERT_TRUE(ExportMatchImportFile(conn(), c.match, file, folder.filePath("import"), folder.path()))
            << file.toStdString();
        // Must come before the import, which adds its stamp to the file and would make it differ
        // from the golden one.
        checkGolden(file, QString::fromLatin1(c.golden));
        clearResult(c.match);
        const QString log = importFile(file);
        // The log is printed with a difference, as it names the lines the import refused.
        EXPECT_EQ(resultRows(c.match), before) << c.golden << "\n" << log.toStdString();
        QFile stamped(file);
        stamped.open(QIODevice::ReadOnly);
        // The counterpart of the rolled-back file: after a successful import the stamp is in the
        // file.
        EXPECT_TRUE(stamped.readAll().contains("###GAME_IMPORT_START###")) << c.golden;
    }
    QString file;
    // Written once more to check the name, which is built from the match id, the two teams and the
    // competition.
    ASSERT_TRUE(ExportMatchImportFile(conn(), FootballMatch, file, folder.filePath("import"), folder.path()));
    EXPECT_EQ(QFileInfo(file).fileName(), "6101 - Lions vs Tigers (Premier League).txt");
}

TEST_F(RoundTripTest, DetailsFileListsTheCurrentPlayers)
{
    // A match without a time has to be written too, with the column left empty or absent as the
    // golden file has it.
    exec("update MATCHES set MATCH_TIME=null where MATCH_ID=?", {FootballMatch});
    // The slash and the colon can't stand in a file name on Windows. They are dropped, not
    // replaced, so "Lions/Cubs: A" becomes "LionsCubs A".
    exec("update TEAMS set NAME='Lions/Cubs: A' where TEAM_ID=?", {Lions});
    QString file;
    ASSERT_TRUE(ExportMatchDetailsFile(conn(), FootballMatch, file, false, QString(), folder.filePath("export"),
                                       folder.path()))
        << file.toStdString();
    EXPECT_EQ(QFileInfo(file).fileName(), "6101 - LionsCubs A vs Tigers (Premier League).txt");
    checkGolden(file, QStringLiteral("details.txt"));
}

} // namespace
