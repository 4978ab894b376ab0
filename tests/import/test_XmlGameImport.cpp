// The XML game-file imports into a real database: a live-scored basketball
// game (full, play-by-play only, Tallyboard, forfeits), a baseball box score,
// and bad files that leave every table as it was.
#include "LadderFixture.h"
#include "TestSql.h"
#include "XmlGameSamples.h"
#include "import/XmlGameImport.h"

#include <QFile>

using namespace pennant;
using namespace pennant::import;
namespace samples = pennant::import::test;
using samples::LiveSample;
using samples::SampleTeam;
using samples::SamplePlayers;
using samples::SamplePoints;
using samples::SampleTeamPoints;
using samples::LiveSampleXml;
using samples::BaseballSampleTeam;
using samples::BaseballSampleXml;
using pennant::import::BoxScoreMemberPicker;

namespace {

// A file that cannot be opened reads as empty, so a following contains check fails instead of
// stopping the test program.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this function alone. If the file cannot be opened, the failure is
// recorded but the calling test carries on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Sets up one unplayed match, Hawks against Owls, with one registered member on each side. Tests
// take a sample, change what they need, import it through a file and then query the tables, the
// logs and the file itself.
class XmlGameImportTest : public pennant::testing::LadderTest
{
protected:
    void SetUp() override
    {
        // The clubs come first because the teams are pointed to them below; a member created for
        // the Hawks is later expected in club 10.
        exec("insert into CLUBS (CLUB_ID, NAME) values (10, 'Hawks Club')");
        exec("insert into CLUBS (CLUB_ID, NAME) values (20, 'Owls Club')");
        // The online id 77 is what sample() writes as the file's competition id. The forfeit
        // scores 20 and 0 are the results ForfeitsAndDefaults expects.
        addComp(1, 6, 3, "SEASON_ID_NEW=1, ONLINEID=77, FORFEIT_WIN_FOR=20, FORFEIT_WIN_AGST=0, NAME='Winter League'");
        // Competition 2 has no match of its own here. BadFilesChangeNothing names it to check that
        // a match of another competition is refused.
        addComp(2, 6, 3, "SEASON_ID_NEW=1");
        addTeam(1, 101, -1, QStringLiteral("Hawks"));
        addTeam(1, 102, -1, QStringLiteral("Owls"));
        exec("update TEAMS set CLUB_ID=10, TEAMCODE='HWK' where TEAM_ID=101");
        exec("update TEAMS set CLUB_ID=20, TEAMCODE='OWL' where TEAM_ID=102");
        // The match starts without a winner and unplayed, on the same day as the sample's
        // 09/03/2024, which is written day first.
        matchId = addMatch(1, 1, 101, 102, 0, 0,
                           {{"PLAYED", "F"}, {"WINNER", QVariant()}, {"MATCH_DATE", QDate(2024, 3, 9)}});
        // A member registered in the Hawks (found by name), one known by id.
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (9000, 'Player', 'Hawk1', 1)");
        // He is registered with number 44 while the file gives him 4, so a test can tell whether
        // his number was kept or replaced.
        exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, RECSTATUS) values (90001, 9000, 101, 1, '44', 1)");
        // This name differs from the file's "Owl1 Player", so the member can be linked by id 9001
        // but not by name.
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (9001, 'Known', 'Owl', 1)");
        exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values (90002, 9001, 102, 1, 1)");
        file = dir.filePath(QStringLiteral("game.xml"));
        logFile = dir.filePath(QStringLiteral("import.log"));
        addedLog = dir.filePath(QStringLiteral("added.log"));
    }

    LiveSample sample(const QString &app = {})
    {
        LiveSample s;
        s.app = app;
        s.matchNo = matchId;
        s.compId = 77;
        // The Hawks carry their team id. The Owls below have 0 for both ids, which leaves their
        // name to identify them.
        s.teams[0] = {101, 0, QStringLiteral("Hawks"), SamplePlayers(10, QStringLiteral("Hawk")), false, false};
        s.teams[1] = {0, 0, QStringLiteral("Owls"), SamplePlayers(10, QStringLiteral("Owl")), false, false};
        s.teams[0].players[1].oid = 555;       // an online id no member has
        s.teams[1].players[0].pycid = 9001;    // a member by id
        return s;
    }

    // Writes the sample over the game file first, so the stamp of an earlier import in the same
    // test is gone. Whether a second import is a full one then depends on the match in the
    // database, not on the file.
    bool importLive(const LiveSample &s, bool pbpOnly = false)
    {
        WriteBytes(file, LiveSampleXml(s));
        return ImportBasketballXmlGame(conn(), stats, file, logFile, addedLog, pbpOnly);
    }

    // The condition is pasted into the statement as it stands, so callers must quote their own
    // text values.
    int count(const QString &table, const QString &where = {})
    {
        return scalar("select count(*) from " + table + (where.isEmpty() ? QString() : " where " + where)).toInt();
    }

    // Reads the result columns as one map, so a test can check single values or compare the whole
    // row before and after an import.
    QVariantMap matchRow()
    {
        return pennant::test::record(conn(),
                            "select TEAM_1_SCORE, TEAM_2_SCORE, WINNER, FORFEIT, PLAYED, IMPORTED2, TEAM_1_LADDER_PTS,"
                            " TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=?",
                            {matchId});
    }

    // Row counts of every table an import writes.
    QList<int> counts()
    {
        // Row counts notice added and removed rows but not changed values, which is why
        // BadFilesChangeNothing compares matchRow() as well.
        QList<int> list;
        for (const char *t : {"PLAYRAW", "REGPLAY", "MEMBERCLUBS", "PLAYERDETAILS", "MEMBERSEASONS", "SEASONSTATS",
                              "GAMEPLAYERS", "GAMEPERIODPLAYERS", "TEAMSTAT", "MATCHACTIONS", "GAMEACTIONS",
                              "MATCHUMPIRES", "GAMEPLAYERROLES"})
            list << count(QString::fromLatin1(t));
        // The import updates an existing match instead of adding one, so played matches are
        // counted here rather than rows.
        list << count("MATCHES", "PLAYED='T'");
        return list;
    }

    pennant::test::TempDir dir;
    QString file, logFile, addedLog;
    int matchId = 0;
};

} // namespace

// Imports a complete game once and follows it through members, line-ups, statistics, result,
// actions, stamp and log. The expected values come from the formulas of the sample writer.
TEST_F(XmlGameImportTest, PlaytraceGameBecomesTheResult)
{
    // The file has 20 players, two of whom are already members, so 18 more are expected on top of
    // whatever was there before.
    const int membersBefore = count("PLAYRAW");
    const LiveSample s = sample();
    ASSERT_TRUE(importLive(s));

    // Hawk1 found by name, Owl1 by id, everybody else created (also Hawk2,
    // whose online id matches nobody).
    EXPECT_EQ(count("PLAYRAW"), membersBefore + 18);
    const int hawk2 = scalar("select PLAYER_ID from PLAYRAW where FIRST_NAME='Hawk2'").toInt();
    // A missing row would read as 0, so this proves that Hawk2 exists before his id is used in the
    // checks below.
    EXPECT_GT(hawk2, 0);
    EXPECT_NE(hawk2, 9000);
    EXPECT_EQ(count("MEMBERCLUBS", QStringLiteral("PLAYER_ID=%1 and CLUB_ID=10").arg(hawk2)), 1);
    EXPECT_EQ(count("PLAYERDETAILS", QStringLiteral("PLAYER_ID=%1").arg(hawk2)), 1);
    EXPECT_EQ(count("MEMBERSEASONS", QStringLiteral("PLAYER_ID=%1 and SEASON_ID=1 and PLAYER='T'").arg(hawk2)), 2);
    // Hawk2 is at index 1: his shirt number is 1 + 4 = 5 and his scoring id is his position from
    // 1, which is 2.
    EXPECT_EQ(scalar("select PLAYNO || '/' || TYXID from REGPLAY where PLAYER_ID=? and TEAM_ID=101", {hawk2}).toString(),
              QStringLiteral("5/2"));
    // The registered member keeps his number and gets the scoring id.
    EXPECT_EQ(scalar("select PLAYNO || '/' || TYXID from REGPLAY where PLAYER_ID=9000").toString(), QStringLiteral("44/1"));
    // The log of added members puts surname, first name, team, competition and date on lines of
    // their own.
    EXPECT_TRUE(ReadBytes(addedLog).contains(QStringLiteral("\nPlayer\nHawk2\nHawks\nWinter League\n09/03/2024").toUtf8()));

    // Line-ups and statistics by the column table.
    EXPECT_EQ(count("GAMEPLAYERS", QStringLiteral("MATCHID=%1").arg(matchId)), 20);
    // The first five players of a team are active in the sample, which makes ten starters.
    EXPECT_EQ(count("GAMEPLAYERS", QStringLiteral("MATCHID=%1 and STARTED='T'").arg(matchId)), 10);
    // Index 0 of side 2 has 0 + 2 * 2 = 4 points.
    EXPECT_EQ(scalar("select STAT21 from GAMEPLAYERS where PLAYERID=9001").toInt(), SamplePoints(2, 0));
    // The playing time "10:30" is stored as decimal minutes, hence 10.5.
    EXPECT_DOUBLE_EQ(scalar("select STAT20 from GAMEPLAYERS where PLAYERID=9000").toDouble(), 10.5);
    EXPECT_DOUBLE_EQ(scalar("select STAT3 from GAMEPLAYERS where PLAYERID=9000").toDouble(), 57.1);
    // 20 players with a line for each of four periods make 80.
    EXPECT_EQ(count("GAMEPERIODPLAYERS", QStringLiteral("MATCHID=%1").arg(matchId)), 80);
    // Each team has four period lines and one for the whole game under period 0, so two teams make
    // 10.
    EXPECT_EQ(count("TEAMSTAT", QStringLiteral("MATCHID=%1").arg(matchId)), 10);
    EXPECT_EQ(scalar("select STAT21 from TEAMSTAT where TEAMID=102 and PERIODNO=0").toInt(), SampleTeamPoints(s, 2));
    // The sample's team points for period 3 are 3 * 10 = 30.
    EXPECT_EQ(scalar("select STAT21 from TEAMSTAT where TEAMID=101 and PERIODNO=3").toInt(), 30);
    // The value 8 is the "fbp" figure, which the sample writes in the totals and not in the
    // periods.
    EXPECT_EQ(scalar("select STAT34 from TEAMSTAT where TEAMID=101 and PERIODNO=0").toInt(), 8);

    // The result, with its ladder points.
    const QVariantMap m = matchRow();
    // The score is the sum of the box score, 65 to 85. The sample's running score ends 8-8 and its
    // scoreboard adds up to 104-108, so a result taken from either of those would fail here.
    EXPECT_EQ(m["TEAM_1_SCORE"].toInt(), SampleTeamPoints(s, 1));
    EXPECT_EQ(m["TEAM_2_SCORE"].toInt(), SampleTeamPoints(s, 2));
    EXPECT_EQ(m["WINNER"].toInt(), 102);
    EXPECT_EQ(m["PLAYED"].toString(), QStringLiteral("T"));
    EXPECT_EQ(m["IMPORTED2"].toString(), QStringLiteral("T"));
    EXPECT_GT(m["TEAM_2_LADDER_PTS"].toDouble(), m["TEAM_1_LADDER_PTS"].toDouble());

    // The play-by-play, in universal time, with its free-throw runs.
    EXPECT_EQ(count("MATCHACTIONS", QStringLiteral("MATCHID=%1").arg(matchId)), 40);
    // In period 1 the free throws are actions 4 and 5, then 7 to 9 after the foul. The inner
    // select sorts them before list() joins them, and the two runs must be numbered separately.
    EXPECT_EQ(scalar("select list(SUBTYPE, ',') from (select SUBTYPE from MATCHACTIONS where MATCHID=? and"
                     " ACTIONTYPE='freethrow' and ACTIONNO<=10 order by ACTIONNO)",
                     {matchId})
                  .toString(),
              QStringLiteral("1of2,2of2,1of3,2of3,3of3"));
    // The file says 19:00:01 +1000 for action 1, which is 09:00:01 in universal time.
    EXPECT_EQ(scalar("select ACTUALTIME from MATCHACTIONS where MATCHID=? and ACTIONNO=1", {matchId}).toDateTime(),
              QDateTime(QDate(2024, 3, 9), QTime(9, 0, 1)));
    // Action 2 is the first shot of period 1 by position 1 of the Hawks. Its x of 10 * 1 = 10
    // comes from the shot chart, joined by action number.
    EXPECT_EQ(scalar("select PLAYERID || '/' || XPOS || '/' || SIDE || '/' || SUCCESS from MATCHACTIONS where"
                     " MATCHID=? and ACTIONNO=2",
                     {matchId})
                  .toString(),
              QStringLiteral("9000/10/1/T"));

    // Stamped last in the document element.
    EXPECT_TRUE(ReadBytes(file).contains("importtype=\"full game\"/></livegame>"));
    const QByteArray log = ReadBytes(logFile);
    EXPECT_TRUE(log.contains("Game between Hawks and Owls in competition Winter League"));
    EXPECT_TRUE(log.contains(" completed"));
}

// Imports the same match twice with hand-made changes in between. The second import must replace
// the actions and leave members and statistics alone, although the file again holds a full game.
TEST_F(XmlGameImportTest, AnImportedGameOnlyGetsItsPlayByPlayAgain)
{
    ASSERT_TRUE(importLive(sample()));
    // The file gives this player 0 + 1 * 2 = 2 points, so a 99 that survives shows that the
    // statistics were not written again.
    exec("update GAMEPLAYERS set STAT21=99 where PLAYERID=9000");
    exec("update MATCHACTIONS set ACTIONTYPE='edited' where MATCHID=?", {matchId});
    // Action 500 is not in the file, so it must be gone after the second import.
    exec("insert into MATCHACTIONS (MATCHID, ACTIONNO) values (?, 500)", {matchId});
    const int members = count("PLAYRAW");

    LiveSample again = sample();
    // The last of eleven generated players is Late11, a name no member has. A full import would
    // create him.
    again.teams[0].players << SamplePlayers(11, QStringLiteral("Late")).last();
    ASSERT_TRUE(importLive(again));
    EXPECT_EQ(count("PLAYRAW"), members); // nobody created in this mode
    EXPECT_EQ(scalar("select STAT21 from GAMEPLAYERS where PLAYERID=9000").toInt(), 99);
    // Exactly 40 shows that the old actions were removed first: neither doubled nor joined by
    // action 500.
    EXPECT_EQ(count("MATCHACTIONS", QStringLiteral("MATCHID=%1").arg(matchId)), 40);
    EXPECT_EQ(count("MATCHACTIONS", "ACTIONTYPE='edited'"), 0);
    EXPECT_TRUE(ReadBytes(file).contains("importtype=\"play by play only\"/></livegame>"));
    EXPECT_TRUE(ReadBytes(logFile).contains(" - doing play by play only"));
}

TEST_F(XmlGameImportTest, TallyboardFileKeepsOtherOfficialsAndUpsertsActions)
{
    // The referee is found through online id 901, and his type 3 comes from UMPIREDETAILS, not
    // from the file.
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, ONLINEID, RECSTATUS) values (9100, 'Ref', 'One', 901, 1)");
    exec("insert into UMPIREDETAILS (UMPIREID, UMPIRETYPE) values (9100, 3)");
    // Two officials are there beforehand. The one of style 2 must stay, while the one of style 1
    // gives way to the file's referee.
    exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID) values (?, 2, 1, 9001)", {matchId});
    exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID) values (?, 1, 7, 9001)", {matchId});
    // Action 2 is also in the file and must be overwritten; action 900 is not and must stay.
    exec("insert into GAMEACTIONS (MATCHID, ACTIONNO, ACTIONDESC) values (?, 2, 'old')", {matchId});
    exec("insert into GAMEACTIONS (MATCHID, ACTIONNO, ACTIONDESC) values (?, 900, 'kept')", {matchId});

    LiveSample s = sample(QStringLiteral("TYX"));
    // Online id 999 belongs to no member, so this official must add no row.
    s.officials = {{901, QStringLiteral("2")}, {999, QString()}};
    ASSERT_TRUE(importLive(s));

    EXPECT_EQ(count("MATCHUMPIRES", "UMPIRESTYLE=2"), 1);
    EXPECT_EQ(count("MATCHUMPIRES", "UMPIRESTYLE=1"), 1);
    // Member 9100 stands for online id 901, the 2 is the file's "no" and the 3 is his stored type.
    EXPECT_EQ(scalar("select UMPIREID || '/' || UMPIRENO || '/' || UMPIRETYPE || '/' || TEAMID from MATCHUMPIRES where"
                     " UMPIRESTYLE=1")
                  .toString(),
              QStringLiteral("9100/2/3/-99"));
    // Only the active players.
    EXPECT_EQ(count("GAMEPLAYERS", QStringLiteral("MATCHID=%1").arg(matchId)), 10);
    // Hawk1 of the database has no birth date: not the file's Hawk1, who is created.
    EXPECT_EQ(count("GAMEPLAYERS", QStringLiteral("MATCHID=%1 and PLAYERID=9000").arg(matchId)), 0);
    EXPECT_EQ(scalar("select min(STAT8) from GAMEPLAYERS where MATCHID=?", {matchId}).toInt(), 1);
    // Actions with a player or a report, by number; others kept.
    EXPECT_EQ(scalar("select ACTIONDESC from GAMEACTIONS where MATCHID=? and ACTIONNO=2", {matchId}).toString(),
              QStringLiteral("shot 2pt made"));
    EXPECT_EQ(count("GAMEACTIONS", "ACTIONDESC='kept'"), 1);
    // The foul is the sixth action of period 1, after the start, two shots and two free throws,
    // and it is the kind of action the sample gives a report.
    EXPECT_EQ(scalar("select REPORT from GAMEACTIONS where MATCHID=? and ACTIONNO=6", {matchId}).toString(),
              QStringLiteral("Reported for striking"));
    EXPECT_EQ(count("GAMEACTIONS", QStringLiteral("MATCHID=%1 and ACTIONNO=1").arg(matchId)), 0); // no player, no report
    EXPECT_TRUE(ReadBytes(logFile).contains("FOUL PERSONAL 2FTA"));
}

// Runs several endings of a game against the same match, which is put back to unplayed before each
// one.
TEST_F(XmlGameImportTest, ForfeitsAndDefaults)
{
    struct Case
    {
        const char *name;
        QString status;
        // 0 means that neither team is flagged; 1 and 2 name the side that gets the flag.
        int forfeitSide, defaultSide;
        int score1, score2, winner;
        const char *forfeit;
    };
    // The status is written in different letter cases on purpose, since its case must not matter.
    // A forfeit with a winner takes the competition's 20 and 0 instead of the box score, and
    // without a winner it ends 0-0.
    const Case cases[] = {
        {"forfeit, no winner", QStringLiteral("forfeit"), 0, 0, 0, 0, 0, "T"},
        {"forfeit won by the second team", QStringLiteral("FORFEIT"), 2, 0, 0, 20, 102, "T"},
        {"forfeit won by the first team", QStringLiteral("Forfeit"), 1, 0, 20, 0, 101, "T"},
        {"default on equal scores", QStringLiteral("DEFAULT"), 0, 1, 0, 0, 101, "F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // PLAYED and IMPORTED2 must be cleared, or the next case would be taken for an already
        // imported game and get its play-by-play only. The scores of 5 make sure that an expected
        // 0 was really written.
        exec("update MATCHES set PLAYED='F', IMPORTED2='F', WINNER=null, FORFEIT='F', TEAM_1_SCORE=5, TEAM_2_SCORE=5"
             " where MATCH_ID=?",
             {matchId});
        LiveSample s = sample();
        s.status = c.status;
        if (c.forfeitSide)
            s.teams[c.forfeitSide - 1].forfeitWinner = true;
        // The winner of a default is wanted on equal scores, so the players are removed and both
        // box scores add up to 0.
        if (c.defaultSide) {
            s.teams[c.defaultSide - 1].defaultWinner = true;
            for (SampleTeam &t : s.teams)
                t.players = t.players.mid(0, 0); // no players: both totals 0
        }
        ASSERT_TRUE(importLive(s));
        const QVariantMap m = matchRow();
        EXPECT_EQ(m["TEAM_1_SCORE"].toInt(), c.score1);
        EXPECT_EQ(m["TEAM_2_SCORE"].toInt(), c.score2);
        // An empty WINNER reads as 0, which is how the case without a winner is matched.
        EXPECT_EQ(m["WINNER"].toInt(), c.winner);
        EXPECT_EQ(m["FORFEIT"].toString(), QLatin1String(c.forfeit));
        EXPECT_EQ(m["PLAYED"].toString(), QStringLiteral("T"));
    }
}

TEST_F(XmlGameImportTest, BadFilesChangeNothing)
{
    // A failure in the middle of the box score (a trigger refusing a team line).
    exec("create exception XMLGAME_REFUSED 'refused'");
    // The trigger lets the period lines through, because they have no "fbp" figure, and refuses
    // the line of the game totals, where it is 8. The import then has to undo what it wrote before
    // that point.
    exec("create trigger XMLGAME_REFUSE for TEAMSTAT before insert as begin if (new.STAT34 = 8) then exception"
         " XMLGAME_REFUSED; end");
    LiveSample unknownMatch = sample();
    unknownMatch.matchNo = 4242;
    LiveSample otherComp = sample();
    otherComp.compId = 2; // not an online id: Comp_ID 2, which the match is not of
    // The play-by-play and scoreboard are still there, but a full import has to refuse a file
    // without a box score.
    LiveSample noBoxScore = sample();
    noBoxScore.boxScore = false;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *logged;
    };
    const Case cases[] = {
        {"not well-formed", "<?xml version=\"1.0\"?>\n<livegame>\n<msg>\n</livegame>\n", "game.xml: line 4"},
        {"no msg", "<?xml version=\"1.0\"?>\n<livegame><other/></livegame>\n", "\"msg\""},
        {"unknown match", LiveSampleXml(unknownMatch), "invalid match id -4242"},
        {"match of another competition", LiveSampleXml(otherComp), "invalid match id"},
        {"no box score", LiveSampleXml(noBoxScore), "no \"boxscore\""},
        {"statement failing in the box score", LiveSampleXml(sample()), "XMLGAME_REFUSED"},
    };
    // Taken once before the loop, so a change left behind by one case would also show up in the
    // cases after it.
    const QList<int> before = counts();
    const QVariantMap matchBefore = matchRow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message from an earlier case could satisfy the check of the log below.
        QFile::remove(logFile);
        WriteBytes(file, c.bytes);
        EXPECT_FALSE(ImportBasketballXmlGame(conn(), stats, file, logFile, addedLog, false));
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(matchRow(), matchBefore);
        EXPECT_EQ(ReadBytes(file), c.bytes); // not stamped
        EXPECT_TRUE(ReadBytes(logFile).contains(c.logged)) << ReadBytes(logFile).constData();
    }
    EXPECT_FALSE(ImportBasketballXmlGame(conn(), stats, dir.filePath("none.xml"), logFile, addedLog, false));
    EXPECT_FALSE(ImportBaseballXmlGame(conn(), stats, dir.filePath("none.xml"), logFile));
}

// Imports a baseball box score, first with a visitors' code that matches no team and then with the
// right one. Teams are matched by code and date, players by name.
TEST_F(XmlGameImportTest, BaseballBoxScore)
{
    addComp(3, 2, 3, "SEASON_ID_NEW=1");
    addTeam(3, 201, -1, QStringLiteral("Hawks Nine"));
    addTeam(3, 202, -1, QStringLiteral("Owls Nine"));
    // The file writes this code as "hwk9", so the match also shows that letter case is ignored.
    exec("update TEAMS set TEAMCODE='HWK9', RECSTATUS=1 where TEAM_ID=201");
    exec("update TEAMS set TEAMCODE='OWL9', RECSTATUS=1 where TEAM_ID=202");
    // The date is the one the file gives as 03/09/2024. The baseball file puts the month first,
    // unlike the basketball file.
    const int game = addMatch(3, 1, 201, 202, 0, 0, {{"PLAYED", "F"}, {"WINNER", QVariant()}, {"MATCH_DATE", QDate(2024, 3, 9)}});
    // A surname of three words with two first names tests the splitting of "VAN DER BERG Jan
    // Piet", where the surname comes first and in capitals.
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (9200, 'van der Berg', 'Jan Piet', 1)");
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (9201, 'Lee', 'Ann', 1)");
    exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values (90020, 9200, 201, 3, 1)");
    exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values (90021, 9201, 201, 3, 1)");

    const BaseballSampleTeam home{QStringLiteral("hwk9"), 5, {{QStringLiteral("VAN DER BERG Jan Piet"), QStringLiteral("12")},
                                                            {QStringLiteral("Lee Ann"), QStringLiteral("3")}}};
    // Ng Cy has no member record. No picker is passed in this test, so his line must be skipped
    // and logged.
    const BaseballSampleTeam visitors{QStringLiteral("OWL9"), 3, {{QStringLiteral("Ng Cy"), QStringLiteral("8")}}};
    const QByteArray bytes =
        BaseballSampleXml(QStringLiteral("hwk9"), QStringLiteral("vis"), QStringLiteral("03/09/2024"), home, visitors);
    WriteBytes(file, bytes);
    // "vis" names no team of the day: nothing found.
    EXPECT_FALSE(ImportBaseballXmlGame(conn(), stats, file, logFile));
    EXPECT_TRUE(ReadBytes(logFile).contains("cancelled because no matching game could be found"));

    WriteBytes(file, BaseballSampleXml(QStringLiteral("hwk9"), QStringLiteral("owl9"), QStringLiteral("03/09/2024"),
                                       home, visitors));
    ASSERT_TRUE(ImportBaseballXmlGame(conn(), stats, file, logFile));
    // 5 runs to 3 make the home team 201 the winner. The sample's line score has nine entries, and
    // the 9 agrees with that.
    EXPECT_EQ(scalar("select cast(TEAM_1_SCORE as integer) || '/' || cast(TEAM_2_SCORE as integer) || '/' || WINNER"
                     " || '/' || PLAYED || '/' || cast(INNINGS_2 as integer) from MATCHES where MATCH_ID=?",
                     {game})
                  .toString(),
              QStringLiteral("5/3/201/T/9"));
    // Both home players matched by their name patterns; the visitor is not registered.
    EXPECT_EQ(count("GAMEPLAYERS", QStringLiteral("MATCHID=%1").arg(game)), 2);
    // He is first in the list, so he has the pitching line whose "2-1" is split into the two
    // values 2 and 1, and his number 12 comes from "uni".
    EXPECT_EQ(scalar("select cast(STAT35 as integer) || '/' || cast(STAT36 as integer) || '/' || STARTED || '/' || PLAYNO from GAMEPLAYERS where"
                     " PLAYERID=9200")
                  .toString(),
              QStringLiteral("2/1/T/12"));
    // The second player has no at-bats, so his average must be 0 and not a division by zero. The
    // first has 1 hit in 4, which is 0.25.
    EXPECT_DOUBLE_EQ(scalar("select STAT14 from GAMEPLAYERS where PLAYERID=9201").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(scalar("select STAT14 from GAMEPLAYERS where PLAYERID=9200").toDouble(), 0.25);
    EXPECT_EQ(count("GAMEPLAYERROLES", QStringLiteral("MATCHID=%1 and PLAYERID=9200 and UNIQUEID=15").arg(game)), 1);
    EXPECT_EQ(scalar("select cast(STAT3 as integer) || '/' || cast(STAT26 as integer) || '/' || HIGHLIGHTS from TEAMSTAT where TEAMID=201 and PERIODNO=0")
                  .toString(),
              QStringLiteral("3/3/0,1,0,2,0,0,1,0,x"));
    EXPECT_TRUE(ReadBytes(logFile).contains("Data for Ng Cy was not imported"));
    EXPECT_TRUE(ReadBytes(file).contains("<imported importdate="));
}

// Asks for the play-by-play alone on a match that was never imported. A missing play-by-play
// element and an empty one must be treated differently.
TEST_F(XmlGameImportTest, PlayByPlayOnlyAskedForReplacesOnlyWhatTheFileHas)
{
    // Serves as a marker: it must survive the first import and be gone after the second.
    exec("insert into MATCHACTIONS (MATCHID, ACTIONNO) values (?, 500)", {matchId});
    // Without a play-by-play the match's actions stay; the match stays unplayed.
    LiveSample none = sample();
    none.playByPlay = false;
    ASSERT_TRUE(importLive(none, true));
    EXPECT_EQ(count("MATCHACTIONS", QStringLiteral("MATCHID=%1").arg(matchId)), 1);
    EXPECT_EQ(matchRow()["PLAYED"].toString(), QStringLiteral("F"));
    // The sample still has a full box score, so an empty table shows that it was passed over.
    EXPECT_EQ(count("GAMEPLAYERS"), 0);

    // An empty play-by-play empties them.
    WriteBytes(file, "<livegame><msg><gameinfo><game no=\"" + QByteArray::number(matchId) +
                         "\"/><comp id=\"77\"/></gameinfo><playbyplay/></msg></livegame>");
    // Empty log paths are passed here, and the import must still succeed.
    ASSERT_TRUE(ImportBasketballXmlGame(conn(), stats, file, {}, {}, true));
    EXPECT_EQ(count("MATCHACTIONS", QStringLiteral("MATCHID=%1").arg(matchId)), 0);
    // Stamped although nothing was logged (no log files given).
    EXPECT_TRUE(ReadBytes(file).contains("importtype=\"play by play only\"/></livegame>\r\n"));
}

TEST_F(XmlGameImportTest, PlayingNumbersAndWindows1252Names)
{
    LiveSample s = sample();
    s.teams[0].players[0].updateNumber = true;  // Hawk1: 44 becomes 4
    s.teams[0].players[2].fname = QStringLiteral("Ren\u00e9");
    // The sample is UTF-8, where the accented letter takes two bytes. The next statement cuts off
    // the declaration, which is the first line, and puts the single byte E9 in its place, which is
    // not valid UTF-8 there.
    QByteArray bytes = LiveSampleXml(s);
    // The same file as a scoring system without UTF-8 writes it: no declaration, Windows-1252.
    bytes = bytes.mid(bytes.indexOf('\n') + 1).replace("Ren\xC3\xA9", "Ren\xE9");
    WriteBytes(file, bytes);
    ASSERT_TRUE(ImportBasketballXmlGame(conn(), stats, file, logFile, addedLog, false));
    // The file asks for the team number to be updated, so 44 gives way to the shirt number 4;
    // without that flag it would stay 44.
    EXPECT_EQ(scalar("select PLAYNO from REGPLAY where PLAYER_ID=9000").toString(), QStringLiteral("4"));
    // Finding the name with its accent shows that the byte was decoded as Windows-1252 before it
    // was stored.
    EXPECT_EQ(count("PLAYRAW", QString::fromUtf8("FIRST_NAME='Ren\u00e9'")), 1);
    EXPECT_TRUE(ReadBytes(file).startsWith("<?xml version=\"1.0\" encoding=\"WINDOWS-1252\"?>\r\n<livegame>"));
}

// A player whose name matches nobody in his team is handed to a callback, which picks the member.
// The test records what the callback was asked and offered.
TEST_F(XmlGameImportTest, BaseballPlayerNotFoundByNameIsPicked)
{
    addComp(3, 4, 3, "SEASON_ID_NEW=1");
    addTeam(3, 201, -1, QStringLiteral("Hawks Nine"));
    addTeam(3, 202, -1, QStringLiteral("Owls Nine"));
    exec("update TEAMS set TEAMCODE='HWK9', RECSTATUS=1 where TEAM_ID=201");
    exec("update TEAMS set TEAMCODE='OWL9', RECSTATUS=1 where TEAM_ID=202");
    const int game = addMatch(3, 1, 201, 202, 0, 0, {{"PLAYED", "F"}, {"WINNER", QVariant()}, {"MATCH_DATE", QDate(2024, 3, 9)}});
    // "Nguyen Cyrus" is registered with the visitors but does not match the file's "Ng Cy", so the
    // picker has to be asked.
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (9300, 'Nguyen', 'Cyrus', 1)");
    exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values (90030, 9300, 202, 3, 1)");
    // The home team has no players and both teams have 2 runs, so the picker is needed for one
    // player and the match ends level.
    WriteBytes(file, BaseballSampleXml(QStringLiteral("HWK9"), QStringLiteral("OWL9"), QStringLiteral("03/09/2024"),
                                       {QStringLiteral("HWK9"), 2, {}}, {QStringLiteral("OWL9"), 2, {{QStringLiteral("Ng Cy"), QStringLiteral("8")}}}));
    QStringList titles;
    QList<int> offered;
    // Stands in for the user: it runs the query it is given, notes the ids in the first column and
    // returns the first. With no rows, value(0) gives 0.
    const BoxScoreMemberPicker pick = [&](const QString &sql, const QString &title) {
        titles << title;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        for (q.open(); !q.eof(); q.next())
            offered << q.asVariant(0).toInt();
        return offered.value(0);
    };
    ASSERT_TRUE(ImportBaseballXmlGame(conn(), stats, file, logFile, pick));
    // A single title also shows that the sample's "Empty Line" players, who have no statistics,
    // were not asked about.
    EXPECT_EQ(titles, QStringList{QStringLiteral("Locating Ng Cy")});
    // The database holds other members too, so the query must have narrowed the choice to this
    // one.
    EXPECT_EQ(offered, QList<int>{9300});
    EXPECT_EQ(count("GAMEPLAYERS", QStringLiteral("MATCHID=%1 and PLAYERID=9300 and PLAYNO='8'").arg(game)), 1);
    EXPECT_EQ(scalar("select WINNER from MATCHES where MATCH_ID=?", {game}).toInt(), 0); // equal runs
}
