// The federation's game files over a real database: the checks, the export
// (golden file, the command's questions and outcomes), and the import back
// into the match with its refusals, each leaving every table as it was.
#include "ImportFixture.h"
#include "SavedResultRows.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <import/TavrixGame.h>
#include <results/MatchSave.h>
#include "TestResultWindows.h"

#include <QDir>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::import;
using namespace pennant::testing;

namespace {

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, so an absent golden file shows up as a mismatch
    // with the exported bytes and not as an error of its own.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file's lines given a genuine trailer again.
QByteArray resigned(const QList<QByteArray> &lines)
{
    // The lines must come without their old trailer, because the checksum is computed over exactly
    // what is passed in. Callers drop the last line of the split file first, edit the rest, and
    // get a file whose checksum holds, so a refusal then comes from the content.
    return JoinGameFileLines(lines) + GameFileChecksum(lines).toLatin1();
}

} // namespace

// Each test gets a fresh instance, so the identifiers set in the constructor are there before its
// body runs, while the played game is there only after seedGame. The usual path is seedGame,
// exported, clearGame, import; a test that leaves out clearGame has to answer the already-played
// question.
class TavrixGameTest : public ImportTest
{
protected:
    TavrixGameTest()
    {
        // The federation's identifiers are what ties a file to the database: teams by
        // ALTERNATE_ID, members by EXTRAID1. An id the file carries but no team has, such as X99,
        // is refused.
        exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"H01", Hawks});
        exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"V02", Vipers});
        // Gives each member a distinct number that can be worked out from the id: player 2001
        // becomes 72001, which is the line ImportDetails looks for in the file.
        exec("update PLAYRAW set EXTRAID1=70000+PLAYER_ID");
        // The import looks for the match by its date as well as its teams; this one reappears as
        // 07/03/2010 in the refusal for swapped teams.
        exec("update MATCHES set MATCH_DATE=? where MATCH_ID=?", {QDate(2010, 3, 7), Match});
    }

    // A played game with one extra period that passes every check: five
    // players a side at 41 minutes (205), Hawks 42 (a team-total row holds
    // 2 of them), Vipers 30.
    void seedGame()
    {
        // The three places that hold points must agree: the match scores here, the period rows and
        // the player rows. Changing one of them alone makes the points check fail.
        exec("update MATCHES set TEAM_1_SCORE=42, TEAM_2_SCORE=30, ATTENDANCE=350, PLAYED='T', WINNER=? where"
             " MATCH_ID=?",
             {Hawks, Match});
        // The periods add up to the scores: 10+10+10+10+2 = 42 and 8+8+7+7+0 = 30. The fifth entry
        // is the extra period, which raises the limits of the playing time check.
        const int hawkPeriods[] = {10, 10, 10, 10, 2}, viperPeriods[] = {8, 8, 7, 7, 0};
        for (int p = 1; p <= 5; ++p) {
            exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT21) values (?, ?, ?, ?)",
                 {Match, Hawks, p, hawkPeriods[p - 1]});
            exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT21) values (?, ?, ?, ?)",
                 {Match, Vipers, p, viperPeriods[p - 1]});
        }
        // The numbers lie between 4 and 19 and are unique within a side, though 5 and 07 occur on
        // both sides. The leading zero is deliberate input: the import tests look at how it comes
        // back.
        const QStringList hawkNumbers = {"4", "12", "5", "07", "9"}, viperNumbers = {"07", "5", "6", "8", "10"};
        for (int i = 0; i < 5; ++i) {
            // Five Hawks with 4 twos make 40 points, and the team-total row adds the other 2. Five
            // Vipers with 3 twos make the full 30.
            player(Hawks, 1001 + i, hawkNumbers.at(i), 41, 4, 0, 0);
            player(Vipers, 2001 + i, viperNumbers.at(i), 41, 3, 0, 0);
        }
        // Values that show what the round trip does to them: halves that must be rounded, two
        // counts (2 and 1) that come back as one, and 7 attempts against 4 made for the
        // percentage.
        exec("update GAMEPLAYERS set STAT7=2, STAT8=1, STAT13=0.5, STAT14=1.5, STAT9=2.5, STAT1=7, STAT5=0 where"
             " MATCHID=? and PLAYERID=1001",
             {Match});
        player(Hawks, -999, "", 5, 0, 0, 2);  // its minutes are no player's
    }

    // Points are derived from the shots, so a row agrees with itself: 4 twos give 8, and the
    // team-total row's 2 frees give 2. The id -999 marks a team-total row, which has no player
    // number.
    void player(int team, int id, const QString &number, double minutes, double twos, double threes, double frees)
    {
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO, STAT20, STAT2, STAT5, STAT16, STAT21)"
             " values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {Match, id, team, number, minutes, twos, threes, frees, 2 * twos + 3 * threes + frees});
    }

    // The match as if it had never been played.
    void clearGame()
    {
        exec("delete from GAMEPLAYERS where MATCHID=?", {Match});
        exec("delete from TEAMSTAT where MATCHID=?", {Match});
        // PLAYED='F' is what keeps the already-played question from coming up in the import that
        // follows. Registrations and season rows are left alone.
        exec("update MATCHES set TEAM_1_SCORE=null, TEAM_2_SCORE=null, WINNER=null, ATTENDANCE=null, PLAYED='F'"
             " where MATCH_ID=?",
             {Match});
    }

    QString exported()
    {
        return ExportTavrixGameFile(conn(), Match, folder.path());
    }

    // The import, its questions put as the picker's command puts them (the
    // already-played one through the dialogs); what the points check found
    // is kept in Problems.
    int import(const QString &path, int confirmWith = -1)
    {
        // Only the titles are emptied for each run. Captions, rows and problems keep their last
        // values when a run ends before setting them, so read them only after a run that got that
        // far.
        confirmTitles.clear();
        const TavrixImported imported = ImportTavrixGameFile(
            conn(), stats, path,
            [&](const QString &select, const QVariantList &params, const QString &captions, const QString &title) {
                confirmTitles << title;
                confirmCaptions = captions;
                // Runs the query handed to the picker, so the tests see the very rows a user would
                // choose from.
                confirmRows = rows(select, params);
                // With no override the answer is the query's first parameter, which must therefore
                // be the id of the match found. An override of 0 stands for a cancelled picker.
                return confirmWith < 0 ? params.value(0).toInt() : confirmWith;
            },
            [](const QString &question) { return ui::dialogs().confirm(question, ui::Icon::Warning); }, folder.path());
        // Reached only when the import returns; if it throws, foundProblems still holds the result
        // of an earlier run.
        foundProblems = imported.problems;
        return imported.matchId;
    }
    // The same run as the picker's command runs it: a refusal or failure
    // shown; -1 when it failed.
    int importShown(const QString &path, int confirmWith = -1)
    {
        // The value stays -1 when the lambda throws, since RunCommand reports the failure and the
        // assignment never happens. A declined question returns normally with 0, so the two
        // endings can be told apart.
        int imported = -1;
        (void)RunCommand(EveryFailureIn("importing the Tavrix game file"), [&] { imported = import(path, confirmWith); });
        return imported;
    }

    QStringList problems(int checks)
    {
        // The result is put in one list, verdict first, then errors, then warnings, so that a case
        // compares all three at once. Warnings do not change the verdict: a game can be valid with
        // a warning text.
        QString errors, warnings;
        const bool ok = ValidateTavrixGame(conn(), Match, errors, warnings, checks);
        return {ok ? "valid" : "invalid", errors, warnings};
    }

    QStringList confirmTitles, confirmRows;
    QString confirmCaptions, foundProblems;
};

// ------------------------------------------------------------------ checks

TEST_F(TavrixGameTest, ChecksOfAValidGameFindNothing)
{
    seedGame();
    EXPECT_EQ(problems(TavrixAllChecks), (QStringList{"valid", "", ""}));
}

TEST_F(TavrixGameTest, ChecksReportEachProblemInItsList)
{
    // The statements spell out 5001, 501 and 502, which must stay equal to Match, Hawks and
    // Vipers. Some traces: dropping 1005 leaves 4 Hawks, and 8 additions make 13 Vipers; period
    // points of 9+10+10+10+2 give 41 against 42; two Hawks at 46 and three at 41 give 215 minutes,
    // the team total's 5 not counted.
    const struct
    {
        const char *what;
        QStringList statements;
        // A mask of the checks to run, joined with |. Keeping it narrow stops a case's changes
        // from setting off checks it is not about, such as added players without playing time.
        int checks;
        // Verdict, errors and warnings in the order problems() returns them. Several messages of
        // one kind are separated by a line break, with none after the last.
        QStringList expected;
    } cases[] = {
        {"4 players against 13",
         {"delete from GAMEPLAYERS where TEAMID=501 and PLAYERID=1005",
          "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) select 5001, 3000+n, 502, 11 from"
          " (select 1 n from rdb$database union all select 2 from rdb$database union all select 3 from rdb$database"
          " union all select 4 from rdb$database union all select 5 from rdb$database union all select 6 from"
          " rdb$database union all select 7 from rdb$database union all select 8 from rdb$database)"},
         TavrixPlayerCount,
         {"invalid",
          "There must be 5-12 players in  the team Harbour Hawks and there are 4\n"
          "There must be 5-12 players in  the team Valley Vipers and there are 13",
          ""}},
        // The team-total row is no player: five players still count as five.
        {"twelve and five", {"insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) select 5001, 3000+n, 501, 11"
                             " from (select 1 n from rdb$database union all select 2 from rdb$database union all"
                             " select 3 from rdb$database union all select 4 from rdb$database union all select 5"
                             " from rdb$database union all select 6 from rdb$database union all select 7 from"
                             " rdb$database)"},
         TavrixPlayerCount, {"valid", "", ""}},
        {"a member without a federation number", {"update PLAYRAW set EXTRAID1='' where PLAYER_ID in (1001, 2002)"},
         TavrixFederationNumbers, {"invalid", "There are 2 players in the game who do not have a FNA Number", ""}},
        {"numbers outside 4 to 19, the team total's not counted",
         {"update GAMEPLAYERS set PLAYNO='3' where PLAYERID=1001"}, TavrixPlayNumbers,
         {"invalid", "There are players in the game whose player number is not between 4 and 19", ""}},
        {"an unreadable number ends the duplicate check without a message",
         {"update GAMEPLAYERS set PLAYNO='X' where PLAYERID=1001", "update GAMEPLAYERS set PLAYNO='9' where"
                                                                  " PLAYERID=1002"},
         TavrixPlayNumbers | TavrixDuplicateNumbers,
         {"invalid", "There are players in the game whose player number is invalid", ""}},
        // Team 2's 7 comes before team 1's 9.
        {"duplicates in both teams",
         {"update GAMEPLAYERS set PLAYNO='9' where PLAYERID=1001", "update GAMEPLAYERS set PLAYNO='7' where"
                                                                  " PLAYERID=2002"},
         TavrixDuplicateNumbers, {"invalid", "There are duplicate player numbers in Valley Vipers", ""}},
        {"team 2's team-total row counts for duplicates",
         {"insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (5001, -999, 502, '10')"},
         TavrixDuplicateNumbers, {"invalid", "There are duplicate player numbers in Valley Vipers", ""}},
        {"points that do not add up",
         {"update TEAMSTAT set STAT21=9 where TEAMID=501 and PERIODNO=1",
          "update GAMEPLAYERS set STAT21=null where PLAYERID=-999"},
         TavrixPoints,
         {"invalid",
          "The sum of points for each period(41) does not equal the total(42) for Harbour Hawks\n"
          "The sum of player points (40) does not equal the total(42) for Harbour Hawks",
          ""}},
        // One extra period: 200 to 210 minutes, 45 a player.
        {"playing time",
         {"update GAMEPLAYERS set STAT20=46 where PLAYERID in (1001, 1002)",
          "update GAMEPLAYERS set STAT20=45 where PLAYERID=2001"},
         TavrixPlayingTime,
         {"invalid", "There are 2 players in Harbour Hawks who have more than 45 minutes game time",
          "Total time for Harbour Hawks is 215 minutes which is outside the range(200 -210)"}},
        {"warnings alone pass", {"update GAMEPLAYERS set STAT20=45 where TEAMID=502 and PLAYERID>0"},
         TavrixAllChecks, {"valid", "", "Total time for Valley Vipers is 225 minutes which is outside the range(200 -210)"}},
        {"one player over the limit", {"update GAMEPLAYERS set STAT20=50, STAT21=STAT21 where PLAYERID=2001",
                                       "update GAMEPLAYERS set STAT20=32 where PLAYERID=2002"},
         TavrixPlayingTime, {"invalid", "There is 1 player in Valley Vipers who has more than 45 minutes game time", ""}},
    };
    for (const auto &c : cases) {
        // Each case starts from the plain valid game. The rows must go first because seedGame
        // inserts them anew, and the federation numbers are put back because one case blanks them
        // and seedGame does not set them.
        exec("delete from GAMEPLAYERS");
        exec("delete from TEAMSTAT");
        exec("update PLAYRAW set EXTRAID1=70000+PLAYER_ID");
        seedGame();
        for (const QString &sql : c.statements)
            exec(sql);
        EXPECT_EQ(problems(c.checks), c.expected) << c.what;
    }
}

// ------------------------------------------------------------------ export and import

TEST_F(TavrixGameTest, ExportsTheGoldenFileAndImportsItBack)
{
    seedGame();
    const QString path = exported();
    EXPECT_EQ(QFileInfo(path).fileName(), "5001 Harbour Hawks vs Valley Vipers.txt");
    const QByteArray written = readAll(path);
    // Compared byte for byte, so a change of field order, line breaks or number format in the
    // export shows here.
    EXPECT_EQ(written, readAll(QStringLiteral(TAVRIX_GOLDEN_DIR "/tavrix_game.txt")));
    // The checksum is the very end of the file. The import refuses a file with as much as a blank
    // after it.
    EXPECT_FALSE(written.endsWith('\n'));

    // Prepares both registration paths: 1001 is registered but inactive under another number, and
    // 2005 is not registered at all. Both are in the exported game.
    exec("update REGPLAY set RECSTATUS=0, PLAYNO='99' where PLAYER_ID=1001");
    exec("delete from REGPLAY where PLAYER_ID=2005");
    clearGame();
    // The new name holds neither match number nor teams, so the match can only be found from the
    // content of the file.
    const QString renamed = folder.filePath("game.Tavrix");
    ASSERT_TRUE(QFile::rename(path, renamed));
    ASSERT_EQ(import(renamed), Match);
    EXPECT_EQ(confirmTitles, QStringList{"Please confirm the match to be imported"});
    EXPECT_EQ(confirmCaptions.split('\n').size(), 10);
    ASSERT_EQ(confirmRows.size(), 1);
    EXPECT_TRUE(confirmRows.at(0).startsWith("5001|Harbour Hawks vs Valley Vipers|1|Basketball League|"));
    EXPECT_TRUE(script.asked().isEmpty()) << script.asked().at(0).text.toStdString();  // nothing to report

    // The winner and the ladder points, 2 for the win and 0 for the loss, are worked out by the
    // import, as clearGame emptied the winner.
    EXPECT_EQ(rows("select TEAM_1_SCORE, TEAM_2_SCORE, WINNER, PLAYED, IMPORTED, ATTENDANCE, TEAM_1_LADDER_PTS,"
                   " TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=?",
                   {Match}),
              QStringList{"42|30|501|T|T|350|2|0"});
    // Periods 0 to 5 of both sides; period 0 holds the box-score totals.
    EXPECT_EQ(rows("select TEAMID, PERIODNO, STAT21 from TEAMSTAT where MATCHID=? and PERIODNO>0 order by 2, 1",
                   {Match}),
              (QStringList{"501|1|10", "502|1|8", "501|2|10", "502|2|8", "501|3|10", "502|3|7", "501|4|10", "502|4|7",
                           "501|5|2", "502|5|0"}));
    // Hawks' minutes are 5 x 41 = 205, without the team-total row's 5, while the 42 points do
    // include its 2. STAT7 is 3 because 1001's seeded 2 and 1 come back added together.
    EXPECT_EQ(rows("select TEAMID, STAT20, STAT21, STAT2, STAT7, STAT25, STAT26 from TEAMSTAT where MATCHID=? and"
                   " PERIODNO=0 order by 1",
                   {Match}),
              (QStringList{"501|205|42|20|3|7|20", "502|205|30|15|0|0|15"}));
    // For 1001, STAT7 is 2+1 = 3 and STAT8 comes back empty. Halves go to the even neighbour: 0.5
    // becomes 0, 1.5 becomes 2 and 2.5 becomes 2. STAT3 is 4 of 7 as a percentage. The number 07
    // keeps its zero for Hawks' 1004 but is 7 for Vipers' 2001.
    EXPECT_EQ(rows("select TEAMID, PLAYERID, PLAYNO, STARTED, STAT20, STAT7, STAT8, STAT13, STAT14, STAT9, STAT1,"
                   " STAT3, STAT21 from GAMEPLAYERS where MATCHID=? and PLAYERID in (-999, 1001, 1004, 2001)"
                   " order by 1, 2",
                   {Match}),
              (QStringList{"501|-999||T|5|0||0|0|0|0|0|2", "501|1001|4|T|41|3||0|2|2|7|57.142857142857146|8",
                           "501|1004|07|T|41|0||0|0|0|0|0|8", "502|2001|7|T|41|0||0|0|0|0|0|6"}));
    // Registrations: reactivated keeping their number, or added with the file's.
    EXPECT_EQ(rows("select PLAYER_ID, PLAYNO, RECSTATUS from REGPLAY where PLAYER_ID in (1001, 2005)"),
              (QStringList{"1001|99|1", "2005|10|1"}));
    // The rebuild that follows counts the game for every player of it.
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=? and GAMESPLAYED=1 and NEEDSREBUILD='F'", {Comp}),
              10);

    // The same file again: the already-played question first, then the same rows.
    const QStringList before = snapshot();
    // The match now counts as played, so the question must come. The empty pending list below
    // shows that the answer was really used.
    script.answer(ui::Button::Yes, "already been flagged as played");
    ASSERT_EQ(import(renamed), Match);
    EXPECT_EQ(script.pending(), 0);
    // Importing twice must replace rows and not add to them, so every table in the snapshot has to
    // be the same as after the first run.
    EXPECT_EQ(snapshot(), before);
}

// An imported game leaves the season and career rows the same result entered
// through the program's save leaves, and those of a full rebuild: the
// import's rebuild takes the members of both sides who sat the game out (Ed
// Roe and Lu Fry, who played the later game) with the game's players.
TEST_F(TavrixGameTest, AnImportedGameLeavesTheRowsOfTheProgramsSave)
{
    exec("update IDCTRL set DOCAREER='T', COUNTBYES='F', ALLGAMESFORFINALS='F'");
    seedGame();
    const QString path = exported();
    clearGame();
    // A second played match of the season gives the import something to keep: its figures must
    // still be in the season and career rows afterwards.
    exec("update MATCHES set PLAYED='T', WINNER=?, TEAM_1_SCORE=50, TEAM_2_SCORE=40 where MATCH_ID=?", {Vipers, Later});
    for (const auto &[player, team] : {std::pair{1006, Hawks}, {2006, Vipers}, {1001, Hawks}})
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT20, STAT21) values (?, ?, ?, 30, 12)",
             {Later, player, team});
    // Builds the rows from the later game alone, so that the import starts from existing season
    // rows which it has to bring up to date.
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = Comp, .career = true, .rebuildAll = true}));

    ASSERT_EQ(import(path), Match);
    // Taken before the comparisons below, which write the season and career rows again by other
    // routes.
    const QStringList imported = SeasonAndCareerRows(conn(), Comp, 6);
    // 1006 and 2006 played only the later game, yet their team has now played two. The count is 2
    // only if the import's rebuild also takes members who are not in the file.
    EXPECT_EQ(count("select TEAMGAMES from SEASONSTATS where PLAYERID=1006"), 2);
    EXPECT_EQ(count("select TEAMGAMES from SEASONSTATS where PLAYERID=2006"), 2);
    EXPECT_EQ(count("select GAMESPLAYED from SEASONSTATS where PLAYERID=1001"), 2);
    // First comparison: the same result put in through the program's own save. Rows are compared
    // as text so that a difference can be read in the output.
    EXPECT_EQ(RowsText(imported), RowsText(RowsOfTheProgramsSave(conn(), stats, Match, 6)));
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = Comp, .career = true, .rebuildAll = true}));
    EXPECT_EQ(RowsText(imported), RowsText(SeasonAndCareerRows(conn(), Comp, 6)));
    EXPECT_TRUE(script.asked().isEmpty()) << script.asked().first().text.toStdString();
}

TEST_F(TavrixGameTest, ImportRefusalsWriteNothing)
{
    seedGame();
    const QByteArray good = readAll(exported());
    QList<QByteArray> lines = SplitGameFileLines(good);
    // Drops the checksum line, leaving the content that edited() changes and signs again.
    lines.removeLast();
    // Works on a copy, so each case differs from the good file in one line only. The index counts
    // from 0: 0 is the context heading, 2 and 3 the teams, 5 the results heading, 6 the results
    // and 8 team A's heading.
    const auto edited = [&lines](int index, const QByteArray &text) {
        QList<QByteArray> l = lines;
        l[index] = text;
        return resigned(l);
    };
    const QByteArray results = lines.at(6);
    QByteArray digitChanged = good;
    // The last byte is a digit of the checksum. Choosing 2 when it is 1, and 1 otherwise, makes
    // sure that it really changes.
    digitChanged[digitChanged.size() - 1] = digitChanged.endsWith('1') ? '2' : '1';
    QList<QByteArray> swapped = lines;
    // Both teams exist, so the file gets past the team check and fails only on finding a match
    // with the sides this way round.
    swapped.swapItemsAt(2, 3);
    const QString trailer = GameFileChecksum(lines);

    const struct
    {
        const char *what;
        QByteArray file;
        QString message;     // empty: nothing said
        bool locked = false;
        int confirm = -1;    // the match confirmed; -1 the one found
        // Answers No to the already-played question, which must end the import without a message
        // and with 0.
        bool playedNo = false;
    } cases[] = {
        {"one digit changed", digitChanged, "Invalid Checksum, file cannot be imported"},
        {"leading zero", JoinGameFileLines(lines) + "0" + trailer.toLatin1(), "Invalid Checksum, file cannot be imported"},
        {"a blank", good + " ", "Invalid Checksum, file cannot be imported"},
        {"a break and an empty line", good + "\r\n\r\n", "Invalid Checksum, file cannot be imported"},
        {"empty", QByteArray(), "Invalid Checksum, file cannot be imported"},
        {"no results", edited(5, "[Results]"), "Invalid file, missing TavrixGameResults section"},
        {"no team A", edited(8, "[A]"), "Invalid file, missing TavrixStatisticTeamA section"},
        {"no team B", edited(lines.indexOf("[TavrixStatisticTeamB]"), "[B]"),
         "Invalid file, missing TavrixStatisticTeamB section"},
        {"no context", edited(0, "[Context]"), "Invalid file, missing TavrixGameContext section"},
        {"unknown team", edited(3, "X99;Nobody"), "Invalid file, team ids do not match existing teams"},
        {"swapped teams", resigned(swapped), "No game between these two teams can be found on 07/03/2010"},
        {"five extra periods", edited(6, QByteArray(results).replace(";1;", ";5;")), "Invalid number of extra periods."},
        {"minus one extra periods", edited(6, QByteArray(results).replace(";1;", ";-1;")),
         "Invalid number of extra periods."},
        {"no valid score", edited(6, "-999" + results.mid(results.indexOf(';'))),
         "Valid team scores are not present for this game"},
        {"confirmation cancelled", good, "", false, 0},
        {"already played answered No", good, "", false, -1, true},
        {"locked", good, "The game is locked and cannot be imported", true},
    };
    // One snapshot serves all the cases. A case that leaves anything behind therefore fails its
    // own comparison and those after it.
    const QStringList before = snapshot();
    for (const auto &c : cases) {
        exec("update MATCHES set LOCKED=? where MATCH_ID=?", {c.locked ? "T" : "F", Match});
        script.clear();
        // The wording of a case steers this: those with "extra" or "score" in their name are
        // refused only after the already-played question, so they need a Yes to get there. A new
        // case refused that late needs one of these words too.
        if (c.playedNo)
            script.answer(ui::Button::No, "already been flagged as played");
        else if (QString(c.what).contains("extra") || QString(c.what).contains("score"))
            script.answer(ui::Button::Yes, "already been flagged as played");
        // Raised, and shown by the picker's command; a question declined ends it quietly.
        EXPECT_EQ(importShown(writeFile("refused.Tavrix", c.file), c.confirm), c.message.isEmpty() ? 0 : -1) << c.what;
        // A queued answer left over would mean the import stopped before asking the question the
        // case relies on.
        EXPECT_EQ(script.pending(), 0) << c.what;
        // Collects what was said apart from the already-played question, so that a refusal can be
        // held to exactly one message.
        QStringList said;
        for (const auto &q : script.asked())
            if (!q.text.contains("already been flagged"))
                said << q.text;
        if (c.message.isEmpty())
            EXPECT_TRUE(said.isEmpty()) << c.what << ": " << said.join(" / ").toStdString();
        else
            EXPECT_TRUE(said.size() == 1 && said.at(0).startsWith(c.message))
                << c.what << ": " << said.join(" / ").toStdString();
        // The lock is the test's own change, so it is taken off before the tables are compared
        // with the snapshot.
        exec("update MATCHES set LOCKED='F' where MATCH_ID=?", {Match});
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    // A refusal about a line says which.
    script.clear();
    // The import itself only throws and shows nothing. The message box comes from the command
    // around it, which the next call goes through, so the user is told once.
    EXPECT_THROW(import(writeFile("refused.Tavrix", edited(3, "X99;Nobody"))), EPYCException);
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_EQ(importShown(writeFile("refused.Tavrix", edited(3, "X99;Nobody"))), -1);
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked().at(0).icon, ui::Icon::Error);
    EXPECT_TRUE(script.asked().at(0).text.contains("Line 4 of")) << script.asked().at(0).text.toStdString();
}

TEST_F(TavrixGameTest, ImportDetails)
{
    seedGame();
    QList<QByteArray> lines = SplitGameFileLines(readAll(exported()));
    lines.removeLast();
    clearGame();
    // Three extra periods, equal empty scores, a member nobody has.
    lines[6] = ";;1;1;;;;;;;3;;;;;;;0;;";
    // The seeded federation numbers are 70000 plus the player id, so 123456 belongs to nobody. The
    // line must be passed over without stopping the import and without leaving a row for player 0.
    lines.insert(lines.indexOf("[TavrixStatisticTeamB]") + 1, "123456;4;Who;Ever;40;9");
    // Blanks the player number of Vipers' 2001, which the import must store as 0.
    for (QByteArray &line : lines)
        if (line.startsWith("72001;07;"))
            line.replace(";07;", ";;");
    QFile::remove(folder.filePath("5001.sql"));
    // A file with the match's number in the import folder is left there on purpose; the import has
    // to clear it away.
    writeFile("5001.sql", "left over");
    ASSERT_EQ(import(writeFile("g.Tavrix", resigned(lines))), Match);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("5001.sql")));
    // Empty scores are stored as 0, and since they are equal the winner is 0 and neither team.
    EXPECT_EQ(rows("select TEAM_1_SCORE, TEAM_2_SCORE, WINNER from MATCHES where MATCH_ID=?", {Match}),
              QStringList{"0|0|0"});
    // Four regular and three extra periods make 7, the totals in period 0 make 8, and two sides
    // make 16.
    EXPECT_EQ(count("select count(*) from TEAMSTAT where MATCHID=?", {Match}), 16);  // periods 0 to 7, both sides
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=? and PLAYERID=0", {Match}), 0);
    EXPECT_EQ(rows("select PLAYNO from GAMEPLAYERS where MATCHID=? and PLAYERID=2001", {Match}), QStringList{"0"});
    // The points check runs on what was imported; what it found is handed
    // back for the window to tell after the commit.
    EXPECT_TRUE(script.asked().isEmpty()) << script.asked().at(0).text.toStdString();
    // One period point remains in the edited results row while Hawks' empty total reads as 0,
    // hence 1 against 0. The import still succeeds: the points check informs and does not refuse.
    EXPECT_TRUE(foundProblems.startsWith("The following problems have been found with this game :\n"
                                         "The sum of points for each period(1) does not equal the total(0)"
                                         " for Harbour Hawks"))
        << foundProblems.toStdString();
}

TEST_F(TavrixGameTest, AFailureMidImportChangesNothing)
{
    seedGame();
    const QString path = exported();
    // The game stays in the tables here, so the import has existing rows to replace. An equal
    // snapshot afterwards means that they were all brought back.
    const QStringList before = snapshot();
    // The object is not passed to the import: creating it is what makes the payments step throw.
    // The error text is unique, so the last assertion can tell that this failure was the one
    // shown.
    results::TestGamePayments payments([](db::Transaction &, int) { throw std::runtime_error("payments failed"); });
    script.answer(ui::Button::Yes, "already been flagged as played");
    // Raised, and shown by the picker's command as the error of the import.
    EXPECT_FALSE(RunCommand(EveryFailureIn("importing the Tavrix game file"), [&] { (void)import(path); }));
    EXPECT_EQ(snapshot(), before);
    ASSERT_FALSE(script.asked().isEmpty());
    // The already-played question is recorded as well, so the error is looked for as the last
    // entry.
    EXPECT_TRUE(script.asked().last().text.startsWith("An error has occurred in importing the Tavrix game file"))
        << script.asked().last().text.toStdString();
    EXPECT_TRUE(script.asked().last().text.contains("payments failed"));
}

// ------------------------------------------------------------------ the export command

TEST_F(TavrixGameTest, ExportCommandAsksChecksAndTells)
{
    seedGame();
    QStringList clipboard, opened;
    TavrixExportCommand command;
    command.exportFolder = folder.path();
    // The clipboard and the opening of an address are replaced by lists, so nothing outside the
    // test is touched and each call can be counted.
    command.copyToClipboard = [&](const QString &t) { clipboard << t; };
    command.openAddress = [&](const QString &a) { opened << a; };
    command.acknowledgeWarnings = [](const QString &q) { return ui::dialogs().confirm(q, ui::Icon::Warning); };
    // Runs the creation as the picker's command does, with failures shown. It gives false when the
    // creation threw.
    const auto createShown = [&] {
        return RunCommand(EveryFailureIn("creating the Tavrix game file"),
                          [&] { (void)CreateTavrixGameFile(conn(), Match, command); });
    };
    const QString expectedName = QDir::toNativeSeparators(folder.filePath("5001 Harbour Hawks vs Valley Vipers.txt"));

    // Without the Export right: refused, nothing written.
    QString noExport(LevelStrLength, 'T');
    // The rights string has one character for each right. RightPosition counts from 1 and the
    // string from 0, hence the minus one.
    noExport[RightPosition(raExport) - 1] = 'F';
    UserRights().LoadFromLevelStr(noExport);
    // Raised for the picker's command, which shows it.
    EXPECT_FALSE(RunCommand(EveryFailureIn("creating the Tavrix game file"),
                            [&] { (void)CreateTavrixGameFile(conn(), Match, command); }));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_TRUE(script.asked().at(0).text.contains("access rights"));
    // The rights are shared by the whole program, so they are given back before the next step;
    // otherwise the steps below would also be refused.
    UserRights().LoadFromLevelStr(QString(50, 'T'));

    // Warnings asked; No writes nothing.
    exec("update GAMEPLAYERS set STAT20=45 where TEAMID=502 and PLAYERID>0");
    script.clear();
    script.answer(ui::Button::No, "Do you acknowledge the following warning(s) before creating the file?\n\n"
                                  "Total time for Valley Vipers");
    // Declining the warnings is no failure: nothing is thrown, and an empty path says that no file
    // was made.
    EXPECT_TRUE(CreateTavrixGameFile(conn(), Match, command).isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(clipboard.isEmpty());

    // Errors refuse it, raised and shown by the picker's command with the
    // warnings, no file.
    exec("update GAMEPLAYERS set PLAYNO='3' where PLAYERID=1001");
    script.clear();
    // Errors cannot be acknowledged, so no question is asked and the function throws. The 45
    // minutes set above are still in place, which is why the warning appears beside the error.
    EXPECT_THROW((void)CreateTavrixGameFile(conn(), Match, command), EPYCException);
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_FALSE(createShown());
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked().at(0).icon, ui::Icon::Error);
    EXPECT_EQ(script.asked().at(0).text,
              "The game may not be exported until the following errors and warnings are attended to:\n\n"
              "There are players in the game whose player number is not between 4 and 19\n"
              "Total time for Valley Vipers is 225 minutes which is outside the range(200 -210)");
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // Takes back both changes so that the upload site cases start from a game with neither errors
    // nor warnings.
    exec("update GAMEPLAYERS set PLAYNO='4' where PLAYERID=1001");
    exec("update GAMEPLAYERS set STAT20=41 where TEAMID=502 and PLAYERID>0");

    // The upload site: an https address is opened, anything else is not (the
    // file made all the same, its name on the clipboard, and the command
    // refused in the words the user has always seen).
    const struct
    {
        QString site;
        // True for both https and http addresses. A file or javascript address, an empty text and
        // a host without a scheme are not opened.
        bool opens;
    } sites[] = {{"https://upload.example.org/games", true}, {"http://upload.example.org", true},
                 {"file:///etc/passwd", false}, {"", false}, {"upload.example.org", false},
                 {"javascript:alert(1)", false}};
    for (const auto &s : sites) {
        script.clear();
        clipboard.clear();
        opened.clear();
        command.uploadSite = s.site;
        // Removes the file of the round before, so that finding it afterwards shows this round
        // wrote it.
        QFile::remove(expectedName);
        QString made;
        EXPECT_EQ(RunCommand(EveryFailureIn("creating the Tavrix game file"),
                             [&] { made = CreateTavrixGameFile(conn(), Match, command); }),
                  s.opens)
            << s.site.toStdString();
        if (s.opens) {
            EXPECT_EQ(QDir::toNativeSeparators(made), expectedName);
        }
        // The file and its clipboard name are expected whether or not the site is opened, so both
        // must be done before the address is refused.
        EXPECT_TRUE(QFileInfo::exists(expectedName));
        EXPECT_EQ(clipboard, QStringList{expectedName});
        EXPECT_EQ(opened, s.opens ? QStringList{s.site} : QStringList{}) << s.site.toStdString();
        ASSERT_EQ(script.asked().size(), 1);
        EXPECT_EQ(script.asked().at(0).text.startsWith("Tavrix game file has been created at " + expectedName), s.opens);
        // When the site opens, the text is compared with itself, so this line pins only the
        // refusal's wording; the check above covers the other message.
        EXPECT_EQ(script.asked().at(0).text,
                  s.opens ? script.asked().at(0).text
                          : "No Tavrix website has been configured for uploading these files to, please do this from "
                            "Workstation Configuration -->  Paths. The path and name of the created match file has "
                            "been added to the clipboard for pasting in the Tavrix Upload site");
        EXPECT_EQ(script.asked().at(0).icon, s.opens ? ui::Icon::Information : ui::Icon::Error);
    }
    // The last case left an address that is refused, so a usable one is set before the calls
    // below.
    command.uploadSite = "https://upload.example.org/games";

    // Characters a file name cannot hold are left out.
    exec("update TEAMS set NAME='A/B' where TEAM_ID=?", {Hawks});
    exec("update TEAMS set NAME='C:D' where TEAM_ID=?", {Vipers});
    script.clear();
    // The slash and the colon are dropped without a replacement, so A/B becomes AB.
    EXPECT_EQ(QFileInfo(CreateTavrixGameFile(conn(), Match, command)).fileName(), "5001 AB vs CD.txt");

    // A folder that does not exist: the error (raised, shown by the picker's
    // command), no name on the clipboard.
    clipboard.clear();
    script.clear();
    // The folder does not exist, so writing fails. The empty clipboard shows that the name is
    // copied only after the file has been written.
    command.exportFolder = folder.filePath("missing");
    EXPECT_FALSE(RunCommand(EveryFailureIn("creating the Tavrix game file"),
                            [&] { (void)CreateTavrixGameFile(conn(), Match, command); }));
    EXPECT_TRUE(clipboard.isEmpty());
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked().at(0).icon, ui::Icon::Error);
}

// Needs no database, so it is a plain test outside the fixture. Besides the characters a file
// system forbids, the apostrophe and the line break are dropped too: a\b'|c with a break at its
// end becomes abc.
TEST(TavrixGameNames, FileNamesAndUploadAddresses)
{
    EXPECT_EQ(TavrixGameFileName(12, "A/B", "C:D"), "12 AB vs CD.txt");
    EXPECT_EQ(TavrixGameFileName(7, "Q?\"<x>*", "a\\b'|c\n"), "7 Qx vs abc.txt");
}
