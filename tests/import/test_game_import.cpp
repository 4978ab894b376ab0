// The three imports over a real database: rows, scores, flags, the unknown
// players, the bookkeeping, and a failure leaving every table as it was.
#include "ExportTexts.h"
#include "ImportFixture.h"
#include "SavedResultRows.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/WaitProgress.h>
#include <import/GameExportImport.h>

using namespace pennant;
using namespace pennant::gameimport;
using namespace pennant::testing;

namespace {

// The choices of a test: the match (and reversal) to take, the match list
// item, the answers for unknown players; what was asked is kept.
struct Choices
{
    // The id locateMatch hands back. 0 stands for nothing chosen, which the name-keyed import
    // answers with a refusal.
    int match = 0;
    bool reverse = false;
    // The index pickImportMatch hands back, counted in the list the import offers, earliest match
    // first. With the two matches of the fixture 0 is 5001 and 1 is 5002; -1 means nothing was
    // picked.
    int item = 0;
    // The answers are used up from the front, one for each unknown player. Once they run out the
    // default choice is given, which is the one the "ignore" case expects to leave the player out.
    QList<TImportedPlayerChoice> players;
    // Match titles and player questions share this list in the order they were asked, so a test
    // may check both what was asked and how often.
    QStringList asked;
    QString select;
    QVariantList params;
    int preselect = 0;
    QStringList items;

    // The callbacks capture this object by pointer, so it has to outlive the returned choices and
    // stay where it is. They read the fields when called, not when made: a field changed later is
    // seen by choices handed out earlier.
    TImportChoices make()
    {
        TImportChoices c;
        // The match comes back as the return value and the reversal through the reference, so both
        // must be set in one call. The query, its parameters and the preselected id are kept for
        // the test to look at.
        c.locateMatch = [this](const QString &sql, const QVariantList &p, const QString &title, int pre, bool &rev) {
            select = sql;
            params = p;
            preselect = pre;
            asked << title;
            rev = reverse;
            return match;
        };
        c.pickImportMatch = [this](const QStringList &list) {
            items = list;
            return item;
        };
        // The call is flattened into one line so that a whole question compares as a single
        // string, for example "Zed|Unknown1|501|-1|00|" followed by the match date. A negative
        // club id is printed as it comes.
        c.matchImportedPlayer = [this](const TImportedPlayerCall &call) {
            asked << QString("%1|%2|%3|%4|%5|%6")
                         .arg(call.firstName, call.surname)
                         .arg(call.teamId)
                         .arg(call.clubId)
                         .arg(call.playNo, call.matchDate.toString("dd/MM/yyyy"));
            return players.isEmpty() ? TImportedPlayerChoice{} : players.takeFirst();
        };
        return c;
    }
};

// The commas on both sides make this match a whole field, not part of a longer name. Every
// occurrence is changed, so the player carries the new name in each period's lines. The text is
// taken by value and the caller's copy stays as it was.
QByteArray withName(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    return text.replace("," + from + ",", "," + to + ",");
}

} // namespace

class GameImportTest : public ImportTest
{
protected:
    // Period comes before team in the order, so the first two rows are the whole-game rows of
    // teams 501 and 502, and tests can address them by position. The fields of a row are joined
    // with bars in the order of the select.
    QStringList teamRows(int match)
    {
        return rows("select TEAMID, PERIODNO, STAT1, STAT2, STAT15, STAT21, STAT25 from TEAMSTAT where MATCHID=? "
                    "order by PERIODNO, TEAMID",
                    {match});
    }
    // One line such as "10|8|501|T|T": both scores, the winner's team id, played, imported.
    // value(0) gives an empty string for a match that isn't there, so the comparison fails instead
    // of reading past the end of the list.
    QString matchRow(int match)
    {
        return rows("select TEAM_1_SCORE, TEAM_2_SCORE, WINNER, PLAYED, IMPORTED from MATCHES where MATCH_ID=?",
                    {match})
            .value(0);
    }
};

// Imports the same file twice. The first run is checked table by table, the second against a
// snapshot, so rows added a second time or changed by the repeat would show.
TEST_F(GameImportTest, KeyCarryingFileWritesRowsAndTakesTheClosingScores)
{
    const QString file = writeFile("game.exp", CourtdumpSample());
    Choices choices;
    const auto c = choices.make();
    ASSERT_EQ(ImportGameExportFileV2(conn(), stats, file, c).matchId, Match);
    // Every match between the two teams, earliest first.
    ASSERT_EQ(choices.items.size(), 2);
    // The date is worked out from today because the fixture places its matches relative to the
    // current date. The label is compared by its start, which leaves the text after the flag free.
    EXPECT_TRUE(choices.items.at(0).startsWith(QString("5001, %1 Round:1 Harbour Hawks vs Valley Vipers Imported :F")
                                                   .arg(QDate::currentDate().addDays(-7).toString("dd/MM/yyyy"))))
        << choices.items.at(0).toStdString();

    EXPECT_EQ(count("select count(*) from TEAMSTAT where MATCHID=?", {Match}), 10);  // 2 teams x 5 passes
    // Read as team 501, period 0, then STAT1=4, STAT2=3, STAT15=2, STAT21=10 and STAT25=5.
    EXPECT_EQ(teamRows(Match).first(), "501|0|4|3|2|10|5");
    EXPECT_EQ(teamRows(Match).at(1), "502|0|3|2|2|6|4");
    // Scores from the closing lines although the team lines give 6 points.
    EXPECT_EQ(matchRow(Match), "10|8|501|T|T");
    // Every player of pass 0, also the one without minutes; the file's names.
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match}), 12);
    EXPECT_EQ(rows("select PLAYERNAME, PLAYNO, STAT21 from GAMEPLAYERS where MATCHID=? and PLAYERID=1001", {Match}),
              QStringList{"Paul Smith, John|4|2"});
    // Time played is stored in minutes with the seconds as a fraction: 23 minutes 55 seconds
    // become about 23.917. The divisor is 60.0 because 55 / 60 in whole numbers would be 0.
    EXPECT_DOUBLE_EQ(scalar("select STAT20 from GAMEPLAYERS where MATCHID=? and PLAYERID=1001", {Match}).toDouble(),
                     23 + 55 / 60.0);
    EXPECT_EQ(scalar("select STAT20 from GAMEPLAYERS where MATCHID=? and PLAYERID=2006", {Match}).toDouble(), 0);
    // This import leaves the season rows flagged instead of rebuilding them: one for each of the
    // 12 players. The rebuild is a separate step, RebuildFlaggedPlayerStats.
    EXPECT_EQ(count("select count(*) from SEASONSTATS where NEEDSREBUILD='T'"), 12);
    EXPECT_EQ(count("select count(*) from REGPLAY where IS_ACTIVE='T'"), 0);  // registrations untouched

    // Again: the same rows.
    const QStringList before = snapshot();
    ASSERT_EQ(ImportGameExportFileV2(conn(), stats, file, c).matchId, Match);
    EXPECT_EQ(snapshot(), before);
}

// The file names the Hawks first, but match 5002 has them as side 2. The scores must follow the
// team and not the position, so 10 to 8 in the file becomes 8 to 10 in the match while the winner
// stays 501.
TEST_F(GameImportTest, KeyCarryingScoresGoToEachTeamsSideOfTheMatch)
{
    const QString file = writeFile("game.exp", CourtdumpSample());
    Choices choices;
    choices.item = 1;  // 5002: the Vipers are its side 1
    const auto c = choices.make();
    ASSERT_EQ(ImportGameExportFileV2(conn(), stats, file, c).matchId, Later);
    EXPECT_EQ(matchRow(Later), "8|10|501|T|T");
    // The other meeting of the same two teams was on offer too and must stay unplayed.
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "F");
}

// Each refusal raises before anything is written; the window that runs the
// import (its RunCommand) shows it in the words the user has always seen.
TEST_F(GameImportTest, KeyCarryingRefusalsWriteNothing)
{
    const QStringList before = snapshot();
    Choices choices;
    // The refused pick stays in force for all the cases. The unknown team is still reported as a
    // missing team, which shows that the teams are settled before a match is asked for.
    choices.item = -1;
    const auto c = choices.make();
    QByteArray unknown = CourtdumpSample();
    // The commas and the 99 limit the change to the lines where team 502 is followed by 99. No
    // player line of that team is touched.
    unknown.replace(",502,99,", ",999,99,");
    const struct {
        const char *what;
        QString file;
        QString shown;
    } cases[] = {
        {"no file", folder.filePath("none.exp"), QString("The import file %1 does not exist.").arg(folder.filePath("none.exp"))},
        {"no match chosen", writeFile("game.exp", CourtdumpSample()), "No Match could be found for this import file."},
        // A team key not in the database and no team chosen.
        {"unknown team", writeFile("unknown.exp", unknown), "Import has been aborted, no matching team found."},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // The script gathers the boxes shown, so it is emptied for each case; the count of one
        // further down would otherwise include the boxes of the cases before.
        script.clear();
        // Each case runs twice: directly, where the exception has to reach the caller without a
        // box, and then inside RunCommand, which turns the same exception into one error box and
        // returns false.
        EXPECT_THROW((void)ImportGameExportFileV2(conn(), stats, k.file, c), EPYCException);
        EXPECT_TRUE(script.asked().isEmpty());  // the import itself shows nothing
        EXPECT_FALSE(RunCommand(EveryFailureIn("courtwise import"),
                                [&] { (void)ImportGameExportFileV2(conn(), stats, k.file, c); }));
        // An assertion that ends the test, because the two lines after it read the first box.
        ASSERT_EQ(script.asked().size(), 1);
        EXPECT_EQ(script.asked().at(0).text, k.shown);
        EXPECT_EQ(script.asked().at(0).icon, ui::Icon::Error);
    }
    // One snapshot taken before the loop covers both runs of all three cases.
    EXPECT_EQ(snapshot(), before);
}

// Unlike the key-carrying import, this one is given the match and the competition, and it also
// does the work that follows a result: ladder points, last round, result texts and season
// statistics.
TEST_F(GameImportTest, NameKeyedFileRunsTheBookkeeping)
{
    const QString file = writeFile("game.exp", NameKeyedSample());
    Choices choices;
    const auto c = choices.make();
    ASSERT_EQ(ImportGameExportFile(conn(), stats, file, Match, Comp, c).matchId, Match);
    EXPECT_EQ(count("select count(*) from TEAMSTAT where MATCHID=?", {Match}), 10);
    EXPECT_EQ(teamRows(Match).at(1), "502|0|3|2|2|6|4");
    // Scores from the team lines of pass 0.
    EXPECT_EQ(matchRow(Match), "10|6|501|T|T");
    // "00:00": no row for Lu Fry and his registration left alone.
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match}), 11);
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where PLAYERID=2006"), 0);
    // The pair of checks shows that playing time decides: the registration of the player with
    // minutes is activated, that of the player with "00:00" is not.
    EXPECT_EQ(scalar("select IS_ACTIVE from REGPLAY where PLAYER_ID=2006").toString(), "F");
    EXPECT_EQ(scalar("select IS_ACTIVE from REGPLAY where PLAYER_ID=1001").toString(), "T");
    // The member's stored name replaces the file's.
    EXPECT_EQ(scalar("select PLAYERNAME from GAMEPLAYERS where PLAYERID=1001").toString(), "Paul Smith, John");
    // Bookkeeping: ladder points, last round, result texts, team season statistics.
    EXPECT_EQ(rows("select TEAM_1_LADDER_PTS, TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=?", {Match}),
              QStringList{"2|0"});
    // count() returns the first value of the query as a number, so this reads the round itself, 1,
    // and doesn't count rows.
    EXPECT_EQ(count("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {Comp}), 1);
    EXPECT_FALSE(scalar("select RESULTDESC1 from MATCHES where MATCH_ID=?", {Match}).toString().isEmpty());
    EXPECT_EQ(count("select count(*) from TEAMSEASONSTATS where COMPID=?", {Comp}), 2);
    // The players' statistics were rebuilt after the commit.
    EXPECT_EQ(scalar("select GAMESPLAYED from SEASONSTATS where PLAYERID=1001").toInt(), 1);

    // The snapshot is taken after the bookkeeping, so the repeat also proves that ladder points
    // and season figures are not added a second time.
    const QStringList before = snapshot();
    ASSERT_EQ(ImportGameExportFile(conn(), stats, file, Match, Comp, c).matchId, Match);
    EXPECT_EQ(snapshot(), before);
}

// An imported box score leaves the season and career rows the same result
// entered through the program's save leaves, and those of a full rebuild: the
// key-carrying import flags the rows of members who have none yet, and the
// name-keyed import's own rebuild takes the teammates who sat the game out
// (Lu Fry, "00:00") with the game's players.
TEST_F(GameImportTest, AnImportedResultLeavesTheRowsOfTheProgramsSave)
{
    // The settings that bear on season and career rows are fixed first, so that the import, the
    // program's save and the full rebuild all work under the same ones.
    exec("update IDCTRL set DOCAREER='T', COUNTBYES='F', ALLGAMESFORFINALS='F'");
    // An older match a week before 5001. It gives some members rows from an earlier game and moves
    // the two fixture matches one place down the import's list.
    addMatch(5000, 1, Hawks, Vipers, QDate::currentDate().addDays(-14));
    exec("update MATCHES set PLAYED='T', WINNER=?, TEAM_1_SCORE=60, TEAM_2_SCORE=50 where MATCH_ID=5000", {Hawks});
    // One player a side, so after the rebuild exactly two season rows exist and the other members
    // start with none.
    for (const auto &[player, team] : {std::pair{1001, Hawks}, {2006, Vipers}})
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT20, STAT21) values (5000, ?, ?, 20, 10)",
             {player, team});
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = Comp, .career = true, .rebuildAll = true}));
    ASSERT_EQ(count("select count(*) from SEASONSTATS where COMPID=?", {Comp}), 2);
    // The imported rows are read first because both comparisons that follow write the same tables:
    // one goes through the program's save, the other through a full rebuild.
    const auto expectTheProgramsRows = [&](int match) {
        const QStringList imported = SeasonAndCareerRows(conn(), Comp, 6);
        EXPECT_EQ(RowsText(imported), RowsText(RowsOfTheProgramsSave(conn(), stats, match, 6)));
        ASSERT_TRUE(stats.RebuildPlayerStats({.compId = Comp, .career = true, .rebuildAll = true}));
        EXPECT_EQ(RowsText(imported), RowsText(SeasonAndCareerRows(conn(), Comp, 6)));
    };

    Choices choices;
    choices.item = 2;  // 5000, 5001, 5002 by date
    ASSERT_EQ(ImportGameExportFileV2(conn(), stats, writeFile("keyed.exp", CourtdumpSample()), choices.make()).matchId, Later);
    // The key-carrying import leaves flagged rows, so this rebuild has to run before the rows can
    // be compared.
    ASSERT_TRUE(RebuildFlaggedPlayerStats(stats));
    EXPECT_EQ(count("select GAMESPLAYED from SEASONSTATS where PLAYERID=1002"), 1);
    expectTheProgramsRows(Later);

    // Match 5001 is imported after the later 5002, so the rows must also come out right when
    // results arrive out of date order.
    ASSERT_EQ(ImportGameExportFile(conn(), stats, writeFile("named.exp", NameKeyedSample()), Match, Comp,
                                   choices.make()).matchId,
              Match);
    // Three team games are 5000, 5002 and 5001. The last one counts although his "00:00" gives him
    // no player row in it.
    EXPECT_EQ(count("select TEAMGAMES from SEASONSTATS where PLAYERID=2006"), 3);
    // Member 1002 wasn't given a row in 5000, so his games are the two imported ones.
    EXPECT_EQ(count("select GAMESPLAYED from SEASONSTATS where PLAYERID=1002"), 2);
    expectTheProgramsRows(Match);
    EXPECT_TRUE(script.asked().isEmpty()) << script.asked().first().text.toStdString();
}

// STAT28 is worked out with STAT22 and STAT23, which may already be stored in the match's row. The
// import has to keep these two and use them, although it writes the row anew.
TEST_F(GameImportTest, NameKeyedStat28TakesTheStoredStat22And23)
{
    const QString file = writeFile("game.exp", NameKeyedSample());
    Choices choices;
    const auto c = choices.make();
    ASSERT_EQ(ImportGameExportFile(conn(), stats, file, Match, Comp, c).matchId, Match);
    // The first import gives the value without the stored figures. The second must give that value
    // + 5 - 2, three more than before.
    const double fresh = scalar("select STAT28 from TEAMSTAT where MATCHID=? and TEAMID=? and PERIODNO=0",
                                {Match, Hawks}).toDouble();
    exec("update TEAMSTAT set STAT22=5, STAT23=2 where MATCHID=? and TEAMID=? and PERIODNO=0", {Match, Hawks});
    ASSERT_EQ(ImportGameExportFile(conn(), stats, file, Match, Comp, c).matchId, Match);
    EXPECT_EQ(rows("select STAT22, STAT23, STAT28 from TEAMSTAT where MATCHID=? and TEAMID=? and PERIODNO=0",
                   {Match, Hawks}),
              QStringList{QString("5|2|%1").arg(fresh + 5 - 2)});
}

TEST_F(GameImportTest, LocatedAndReversedMatchTakesTheFirstTeamAsSideTwo)
{
    const QString file = writeFile("game.exp", NameKeyedSample());
    Choices choices;
    choices.match = Match;
    choices.reverse = true;
    const auto c = choices.make();
    // Match id 0 makes the import ask locateMatch; the id it answers with is the one that gets the
    // rows.
    ASSERT_EQ(ImportGameExportFile(conn(), stats, file, 0, Comp, c).matchId, Match);
    EXPECT_EQ(choices.asked.first(), "Locating match Harbour Hawks vs Valley Vipers");
    // The search is limited to a competition when one is passed. The later call passes 0 and its
    // query then has no such parameter.
    EXPECT_TRUE(choices.select.contains("m.Comp_ID=:CompID"));
    EXPECT_EQ(choices.params, QVariantList{Comp});
    // The file's first team (Hawks' lines) is stored as the match's Team_2.
    EXPECT_EQ(teamRows(Match).first(), "501|0|3|2|2|6|4");
    // The lines that belong to 501 in the unreversed import now sit under 502, so score and winner
    // change sides as well: 6 to 10, won by 502.
    EXPECT_EQ(teamRows(Match).at(1), "502|0|4|3|2|10|5");
    EXPECT_EQ(matchRow(Match), "6|10|502|T|T");

    // Nothing chosen: refused for the window to show, nothing written.
    const QStringList before = snapshot();
    choices.match = 0;
    const auto none = choices.make();
    EXPECT_FALSE(RunCommand(EveryFailureIn("courtwise import"),
                            [&] { (void)ImportGameExportFile(conn(), stats, file, 0, 0, none); }));
    EXPECT_FALSE(choices.select.contains(":CompID"));
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked().last().text, "No game could be found for this import file. Import will be cancelled.");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GameImportTest, UnknownPlayerIsMatchedAddedOrIgnored)
{
    // A member the question can be answered with. His registration with the Hawks is inactive, and
    // no name in the files leads to him.
    exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (1099, 'Extra', 'Man', 1)");
    exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, IS_ACTIVE, RECSTATUS) values (1099, 1099, ?, ?,"
         " 'F', 1)",
         {Hawks, Comp});
    // Two flags tell the four outcomes apart. A match answered with player 0, as from an empty
    // list, counts as leaving the player out, the same as the default choice.
    const struct {
        const char *what;
        TImportedPlayerChoice choice;
        bool matched;    // the line went to member 1099
        bool newMember;
    } cases[] = {
        {"match", {TImportedPlayerChoice::Match, 1099}, true, false},
        {"match on an empty list", {TImportedPlayerChoice::Match, 0}, false, false},
        {"add as new", {TImportedPlayerChoice::AddNew, 0}, false, true},
        {"ignore", {}, false, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own for each case: a member added by one is found by the next.
        const QByteArray surname = "Unknown" + QByteArray::number(++n);
        const QString file = writeFile("game.exp", withName(NameKeyedSample(), "Ann Lee", "Zed " + surname));
        // The rows are cleared so that the counts below belong to this case alone; a row of member
        // 1099 from the first case would otherwise still be there.
        exec("delete from GAMEPLAYERS");
        script.clear();
        Choices choices;
        choices.players = {c.choice};
        const auto made = choices.make();
        const TImportedGame imported = ImportGameExportFile(conn(), stats, file, Match, Comp, made);
        ASSERT_EQ(imported.matchId, Match);
        // The import shows nothing itself: a player left out is handed back.
        EXPECT_TRUE(script.asked().isEmpty()) << script.asked().first().text.toStdString();
        const QString date = QDate::currentDate().addDays(-7).toString("dd/MM/yyyy");
        EXPECT_EQ(choices.asked, QStringList{QString("Zed|%1|501|-1|00|%2").arg(QString::fromLatin1(surname), date)});
        // Gives the new member's id, or 0 when no such member was made, so the same value serves
        // as the test for existence and as the key for the checks below.
        const int newId = count("select PLAYER_ID from PLAYRAW where SURNAME=?", {QString::fromLatin1(surname)});
        EXPECT_EQ(newId != 0, c.newMember);
        if (c.newMember) {
            // The date of first registration is the match date seven days ago, not the day of the
            // import.
            EXPECT_EQ(rows("select FIRST_NAME, FIRST_REGISTERED from PLAYRAW where PLAYER_ID=?", {newId}),
                      QStringList{"Zed|" + QDate::currentDate().addDays(-7).toString(Qt::ISODate)});
            EXPECT_EQ(rows("select TEAM_ID, COMP_ID, PLAYNO, IS_ACTIVE from REGPLAY where PLAYER_ID=?", {newId}),
                      QStringList{"501|50|00|T"});
            // The club is the -1 that was passed in the question, stored as it came.
            EXPECT_EQ(count("select count(*) from MEMBERCLUBS where PLAYER_ID=? and CLUB_ID=-1", {newId}), 1);
            EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID=? and TEAMID=?", {newId, Hawks}), 1);
            EXPECT_EQ(count("select count(*) from GAMEPLAYERS where PLAYERID=?", {newId}), 1);
        } else if (c.matched) {
            EXPECT_EQ(count("select count(*) from GAMEPLAYERS where PLAYERID=1099"), 1);
        } else {
            EXPECT_EQ(imported.notImported, QStringList{"Zed " + QString::fromLatin1(surname)});
            EXPECT_EQ(NotImportedText(imported.notImported),
                      "Zed " + QString::fromLatin1(surname) + " has not had his/her data imported. You will need to do this at a later stage.");
            // One fewer than the 11 rows this file gives when all its players are known.
            EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match}), 10);
        }
        if (c.matched || c.newMember)
            EXPECT_TRUE(imported.notImported.isEmpty());
    }
}

// While an unknown player is asked about, the wait window behind the question
// names the whole game the player lines belong to, not the last period read.
TEST_F(GameImportTest, WaitWindowNamesTheWholeGameWhileAPlayerIsAsked)
{
    // Stands in for the wait window and keeps the last text of each line, so a callback can see
    // what is on show at the moment it is called.
    struct Lines : WaitProgress
    {
        QString line[3];
        void setLine(int i, const QString &text) override { line[i] = text; }
        void setRange(int) override {}
        void setPosition(int) override {}
        void setCancellable(const QString &) override {}
        // The import is not cancelled from here, so each case runs to its end.
        bool cancelled() const override { return false; }
    };
    QByteArray keyed = CourtdumpSample();
    // Key and name are both changed: 9999 belongs to no member and the name can't lead back to Ann
    // Lee.
    keyed.replace(",1002,00,Ann Lee,", ",9999,00,Zed Unknown,");
    const struct {
        const char *what;
        bool nameKeyed;
        QByteArray text;
    } cases[] = {
        {"name-keyed", true, withName(NameKeyedSample(), "Ann Lee", "Zed Unknown")},
        {"key-carrying", false, keyed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Lines wait;
        QStringList shownWhileAsked;
        Choices choices;
        choices.item = 0;
        TImportChoices made = choices.make();
        // The two imports ask through different callbacks, matchImportedPlayer and pickPlayer.
        // Both record into the same list, so one entry means one question whichever import ran.
        // Both answers leave the player out.
        made.matchImportedPlayer = [&](const TImportedPlayerCall &) {
            shownWhileAsked << wait.line[0] + "|" + wait.line[1];
            return TImportedPlayerChoice{};
        };
        made.pickPlayer = [&](const QString &, const QString &) {
            shownWhileAsked << wait.line[0] + "|" + wait.line[1];
            return 0;
        };
        const QString file = writeFile("game.exp", c.text);
        if (c.nameKeyed)
            ASSERT_EQ(ImportGameExportFile(conn(), stats, file, Match, Comp, made, &wait).matchId, Match);
        else
            ASSERT_EQ(ImportGameExportFileV2(conn(), stats, file, made, &wait).matchId, Match);
        ASSERT_EQ(shownWhileAsked.size(), 1);
        EXPECT_TRUE(shownWhileAsked.first().startsWith("Importing "));
        // Period 0 is the pass for the whole game, to which the player lines belong.
        EXPECT_TRUE(shownWhileAsked.first().endsWith("|Importing Period 0"));
    }
}

TEST_F(GameImportTest, FailureInTheBookkeepingLeavesEveryTableAsItWas)
{
    exec("create exception IMPORT_TEST_FAULT 'injected'");
    // The bookkeeping updates COMP when it stores the last round, so the import fails late, with
    // match rows, player rows and a new member already written.
    exec("create trigger COMP_IMPORT_FAULT for COMP before update as begin exception IMPORT_TEST_FAULT; end");
    // Taken after the exception and the trigger are made, so the comparison at the end sees just
    // what the import did.
    const QStringList before = snapshot();
    Choices choices;
    choices.players = {{TImportedPlayerChoice::AddNew, 0}};
    const auto c = choices.make();
    const QString file = writeFile("game.exp", withName(NameKeyedSample(), "Ann Lee", "Zed Unknown"));
    EXPECT_ANY_THROW(ImportGameExportFile(conn(), stats, file, Match, Comp, c));
    EXPECT_EQ(choices.asked.size(), 1);  // the new member was made, and is gone again
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GameImportTest, BadFileIsRefusedBeforeAnythingIsWritten)
{
    const QStringList before = snapshot();
    QByteArray text = NameKeyedSample();
    // Spoils the period number of one player line; the rest of the file stays readable, so a check
    // made line by line while writing would leave rows behind.
    text.replace("0,1,4,John Paul Smith,", "x,1,4,John Paul Smith,");
    Choices choices;
    const auto c = choices.make();
    try {
        ImportGameExportFile(conn(), stats, writeFile("bad.exp", text), Match, Comp, c);
        // Reached when no exception came, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const ExportFileError &e) {
        EXPECT_EQ(e.line(), 2);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GameImportTest, LiveStatisticsFilePreselectsItsMatchAndStoresItsColumns)
{
    QStringList values;
    // Gives 25 columns that repeat 1, 2, 3, 4, 5. Neighbouring columns differ, so a value stored
    // from the column next to it shows.
    for (int p = 0; p <= 24; ++p)
        values << QString::number(p % 5 + 1);
    const QString v = values.join(',');
    // One call to arg fills all six places marked %1. The stray blanks in John Paul Smith's name
    // must not keep him from being found, and Gus Ace with "00:00" gets no player row.
    const QByteArray text = QString("0,1,99,Harbour Hawks,%1,40:00\r\n0,1,4, John  Paul Smith ,%1,20:00\r\n"
                                    "0,2,99,Valley Vipers,%1,40:00\r\n0,2,5,Gus Ace,%1,00:00\r\n"
                                    "1,1,99,Harbour Hawks,%1,10:00\r\n1,2,99,Valley Vipers,%1,10:00\r\n")
                                .arg(v)
                                .toUtf8();
    Choices choices;
    choices.match = Match;
    const auto c = choices.make();
    ASSERT_EQ(ImportPlaytraceExportFile(conn(), stats, writeFile("ptxg5001.exp", text), c).matchId, Match);
    // The 5001 in the file name is what the import offers as the preselected match.
    EXPECT_EQ(choices.preselect, Match);
    EXPECT_TRUE(choices.select.contains("t1.NickName"));
    EXPECT_FALSE(choices.select.contains(":CompID"));
    // STAT22=1, STAT23=5, STAT34=2 and 40 minutes. STAT8 stays empty, as this file gives it no
    // value.
    EXPECT_EQ(rows("select STAT22, STAT23, STAT34, STAT20, STAT8 from TEAMSTAT where MATCHID=? and TEAMID=? and "
                   "PERIODNO=0",
                   {Match, Hawks}),
              QStringList{"1|5|2|40|"});
    // Two teams in the whole-game pass and in period 1.
    EXPECT_EQ(count("select count(*) from TEAMSTAT where MATCHID=?", {Match}), 4);
    // STAT34 is filled for the team but left empty for the player, although both lines carry the
    // same columns.
    EXPECT_EQ(rows("select PLAYERID, STAT20, STAT34 from GAMEPLAYERS where MATCHID=?", {Match}),
              QStringList{"1001|20|"});
    EXPECT_EQ(count("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {Comp}), 1);
    EXPECT_EQ(matchRow(Match), "22|22|0|T|T");  // equal scores: no winner
}
