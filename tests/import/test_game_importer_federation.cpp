// The game importer with the federation's result file over a real database:
// the result, the period scores, the box score with its totals, the
// refusals that leave everything as it was, test mode, a failure rolled
// back while the list goes on, and what follows the commit.
#include "ImportFixture.h"

#include "import/GameImporter.h"
#include "import/TavrixGameFile.h"

#include <QDir>
#include <QFile>

using namespace pennant;
using namespace pennant::gameimport;
using namespace pennant::testing;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A statistic line: id;number;surname;first name, then fields 5 to 18.
QByteArray statLine(const QByteArray &head, const QList<int> &figures)
{
    QByteArray line = head;
    for (int f : figures)
        line += ';' + QByteArray::number(f);
    return line;
}

class FederationImportTest : public ImportTest
{
protected:
    FederationImportTest()
    {
        exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"H01", Hawks});
        exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"V02", Vipers});
        exec("update PLAYRAW set EXTRAID1=70000+PLAYER_ID");
        exec("update MATCHES set MATCH_DATE=? where MATCH_ID=?", {QDate(2010, 3, 7), Match});
        exec("update MATCHES set MATCH_DATE=? where MATCH_ID=?", {QDate(2010, 3, 14), Later});
    }

    // A genuine file: its sections, then the checksum of every line before.
    static QByteArray file(const QByteArray &results, const QList<QByteArray> &teamA, const QList<QByteArray> &teamB,
                           const QByteArray &date = "2010/03/07", const QByteArray &sideA = "H01;Harbour Hawks",
                           const QByteArray &sideB = "V02;Valley Vipers")
    {
        QList<QByteArray> lines = {"[TavrixGameContext]", date, sideA, sideB, "", "[TavrixGameResults]", results, "",
                                   "[TavrixStatisticTeamA]"};
        lines << teamA << "" << "" << "[TavrixStatisticTeamB]" << teamB << "" << "";
        return import::JoinGameFileLines(lines) + import::GameFileChecksum(lines).toLatin1();
    }

    // Hawks 42 - Vipers 30 over four periods and one extra period, 350 there.
    static QByteArray results(const QByteArray &extra = "1")
    {
        return "42;30;10;8;10;8;10;7;10;7;" + extra + ";2;0;;;;;350;;";
    }

    // Hawks: two members (John Paul Smith 1001 and Ann Lee 1002), the team's
    // own row and a federation number nobody has; Vipers: Gus Ace (2001).
    static QList<QByteArray> hawks()
    {
        return {statLine("71001;4;Paul Smith;John", {30, 10, 20, 3, 6, 5, 8, 4, 6, 2, 3, 1, 2, 1}),
                statLine("71002;00;Lee;Ann", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1}),
                statLine("5;;Team;Hawks", {5, 1, 1, 0, 0, 0, 0, 2, 1}),
                statLine("99999;22;Who;Ever", {40, 9, 9})};
    }
    static QList<QByteArray> vipers() { return {statLine("72001;07;Ace;Gus", {40, 12, 20, 2, 4})}; }

    // Imports the files (one path a line) as one list; returns the log.
    QString importFiles(const QString &paths, bool testMode = false, const QString &client = QString())
    {
        TGameImporter importer(conn(), stats);
        importer.TestMode = testMode;
        importer.ClientID = client;
        const QString log = folder.filePath("federation.log");
        QFile::remove(log);
        importer.ImportFiles(paths, log);
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

TEST_F(FederationImportTest, ResultPeriodScoresAndBoxScore)
{
    exec("update REGPLAY set RECSTATUS=0 where PLAYER_ID=1002");
    exec("delete from REGPLAY where PLAYER_ID=2001");
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT21) values (?, ?, 9, 99)", {Match, Hawks});
    const QString path = writeFile("game.Tavrix", file(results("2").replace(";;;;;350", ";5;4;3;3;350"), hawks(),
                                                       vipers()));
    const QByteArray bytes = readAll(path);
    const QString log = importFiles(path);

    EXPECT_EQ(rows("select TEAM_1_SCORE, TEAM_2_SCORE, WINNER, ATTENDANCE, PLAYED, IMPORTED from MATCHES where "
                   "MATCH_ID=?",
                   {Match}),
              QStringList{QStringLiteral("42|30|%1|350|T|T").arg(Hawks)});
    // Periods 0 to 4 + 2 for both sides; the extra periods from fields 12 to
    // 15. Period 0 carries the box score's points, not the final score.
    EXPECT_EQ(rows("select PERIODNO, STAT21 from TEAMSTAT where MATCHID=? and TEAMID=? order by 1", {Match, Hawks})
                  .join(' '),
              "0|36 1|10 2|10 3|10 4|10 5|2 6|5");
    EXPECT_EQ(rows("select PERIODNO, STAT21 from TEAMSTAT where MATCHID=? and TEAMID=? order by 1", {Match, Vipers})
                  .join(' '),
              "0|30 1|8 2|8 3|7 4|7 5|0 6|4");

    // One row a line with a known member, the team's own as -999; the
    // playing number as written on either side; started by the minutes.
    EXPECT_EQ(rows("select TEAMID, PLAYERID, PLAYNO, STARTED, STAT20, STAT2, STAT1, STAT3, STAT21, STAT24, STAT28 "
                   "from GAMEPLAYERS where MATCHID=? order by 1, 2",
                   {Match})
                  .join(' '),
              QStringLiteral("%1|-999||T|5|1|1|100|2|3|5 %1|1001|4|T|30|10|20|50|34|10|32 %1|1002|00|F|0|0|0|0|0|1|0 "
                             "%2|2001|07|T|40|12|20|60|30|0|20")
                  .arg(Hawks)
                  .arg(Vipers));
    // The side's totals: every row summed, the minutes those of its players;
    // a percentage as the real division.
    EXPECT_EQ(rows("select STAT20, STAT2, STAT1, cast(STAT3 * 1000 as integer), STAT13, STAT24 from TEAMSTAT where "
                   "MATCHID=? and TEAMID=? and PERIODNO=0",
                   {Match, Hawks}),
              QStringList{"30|11|21|52381|7|14"});
    // Registrations: revived, added with the number; none for the team's row.
    EXPECT_EQ(rows("select PLAYER_ID, RECSTATUS, PLAYNO from REGPLAY where PLAYER_ID in (1002, 2001) order by 1")
                  .join(' '),
              "1002|1|00 2001|1|07");
    EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID=-999"), 0);

    for (const char *said : {"Preparing to update game data", "Game data has been updated",
                             "Preparing to process player statistics", "Removing existing players from Team A",
                             "Adding John Paul Smith to Harbour Hawks", "Adding Hawks Team to Harbour Hawks",
                             "Removing existing players from Team B", "Adding Gus Ace to Valley Vipers"})
        EXPECT_TRUE(log.contains(QLatin1String(said))) << said << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains("Who")) << log.toStdString();
    // The federation's file is never stamped.
    EXPECT_EQ(readAll(path), bytes);
}

TEST_F(FederationImportTest, TheResultsLine)
{
    struct Case
    {
        const char *what;
        QByteArray results;
        QString refusal;       // empty: imported
        QString scores;        // Team_1_Score|Team_2_Score|Winner when imported
        int periods = 5;       // TeamStat rows a side
    };
    const QList<Case> cases = {
        {"no team 2 score", "42;;10;8", {}, QStringLiteral("42|0|%1").arg(Hawks)},
        {"equal scores", "30;30", {}, "30|30|0"},
        {"team 2 ahead", "20;30", {}, QStringLiteral("20|30|%1").arg(Vipers)},
        {"one field", "42", "Valid team scores are not present for this game", {}},
        {"no valid score", "-999;30", "Valid team scores are not present for this game", {}},
        {"five extra periods", results("5"), "Invalid number of extra periods.", {}},
        {"minus one extra period", results("-1"), "Invalid number of extra periods.", {}},
        // The fourth extra period has no fields of its own: field 18 is the
        // attendance and is no period's points.
        {"four extra periods", results("4"), {}, QStringLiteral("42|30|%1").arg(Hawks), 9},
    };
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT21) values (?, ?, 3, 77)", {Match, Hawks});
    for (const Case &c : cases) {
        const QStringList before = snapshot();
        const QString log = importFiles(writeFile("r.Tavrix", file(c.results, hawks(), vipers())));
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(log.contains(c.refusal)) << c.what << "\n" << log.toStdString();
            EXPECT_EQ(snapshot(), before) << c.what;
            continue;
        }
        EXPECT_EQ(rows("select TEAM_1_SCORE, TEAM_2_SCORE, WINNER from MATCHES where MATCH_ID=?", {Match}),
                  QStringList{c.scores})
            << c.what << "\n" << log.toStdString();
        EXPECT_EQ(count("select count(*) from TEAMSTAT where MATCHID=? and TEAMID=?", {Match, Vipers}), c.periods)
            << c.what;
        if (c.periods == 9) {
            EXPECT_EQ(scalar("select STAT21 from TEAMSTAT where MATCHID=? and TEAMID=? and PERIODNO=8", {Match, Hawks})
                          .toInt(),
                      0);
        }
    }
}

TEST_F(FederationImportTest, RefusedFilesChangeNothing)
{
    const QByteArray good = file(results(), hawks(), vipers());
    QByteArray changed = good;
    changed.replace("Paul Smith", "Paul Smyth");
    const struct
    {
        const char *what;
        QByteArray text;
        QString message;
        bool locked = false;
    } cases[] = {
        {"changed after signing", changed, "Invalid Checksum, file cannot be imported"},
        {"no checksum", good.left(good.lastIndexOf('\n') + 1), "Invalid Checksum, file cannot be imported"},
        {"unknown team", file(results(), hawks(), vipers(), "2010/03/07", "X99;Nobody"),
         "No matching game could be found"},
        {"another day", file(results(), hawks(), vipers(), "2010/03/08"), "No matching game could be found"},
        {"locked", good, "The game is locked and cannot be imported", true},
    };
    const QStringList before = snapshot();
    for (const auto &c : cases) {
        exec("update MATCHES set LOCKED=? where MATCH_ID=?", {c.locked ? "T" : "F", Match});
        const QString log = importFiles(writeFile("bad.Tavrix", c.text));
        EXPECT_TRUE(log.contains(c.message)) << c.what << "\n" << log.toStdString();
        exec("update MATCHES set LOCKED='F' where MATCH_ID=?", {Match});
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    // A section missing from a genuine file is named.
    QList<QByteArray> lines = import::SplitGameFileLines(good);
    lines.removeLast();
    lines.replace(lines.indexOf("[TavrixStatisticTeamB]"), "[TeamB]");
    const QString log =
        importFiles(writeFile("nob.Tavrix", import::JoinGameFileLines(lines) + import::GameFileChecksum(lines).toLatin1()));
    EXPECT_TRUE(log.contains("Invalid file, missing TavrixStatisticTeamB section")) << log.toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FederationImportTest, TestModeAndAFailedSave)
{
    const QString first = writeFile("first.Tavrix", file(results(), hawks(), vipers()));
    const QString later = writeFile("later.Tavrix", file("55;50", {statLine("72002;6;Bay;Hal", {20, 1, 2})},
                                                         {statLine("71003;12;Diaz;Bo", {25, 2, 2})}, "2010/03/14",
                                                         "V02;Valley Vipers", "H01;Harbour Hawks"));
    const QStringList before = snapshot();
    const QString testLog = importFiles(first + '\n' + later, true);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(testLog.contains("(Running in test mode only)")) << testLog.toStdString();
    EXPECT_TRUE(testLog.contains("Adding John Paul Smith to Harbour Hawks"));
    EXPECT_EQ(testLog.count("Running in test mode only - nothing has been saved"), 2) << testLog.toStdString();

    // A statement that fails midway rolls its file back whole; the next file is imported.
    exec("create exception NO_ACE 'no aces today'");
    exec("create trigger GAMEPLAYERS_NO_ACE for GAMEPLAYERS before insert as begin if (new.PLAYERID = 2001) then "
         "exception NO_ACE; end");
    const QString log = importFiles(first + '\n' + later);
    EXPECT_TRUE(log.contains("no aces today")) << log.toStdString();
    EXPECT_TRUE(log.contains("has been rolled back"));
    EXPECT_EQ(rows("select PLAYED, TEAM_1_SCORE from MATCHES where MATCH_ID=?", {Match}), QStringList{"F|"});
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match}), 0);
    EXPECT_EQ(count("select count(*) from TEAMSTAT where MATCHID=?", {Match}), 0);
    EXPECT_EQ(rows("select PLAYED, TEAM_1_SCORE, WINNER from MATCHES where MATCH_ID=?", {Later}),
              QStringList{QStringLiteral("T|55|%1").arg(Vipers)});
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Later}), 2);
}

TEST_F(FederationImportTest, AfterTheCommitTheSeasonStatisticsAndTheFederationsCheck)
{
    exec("update COMP set AUTOREBUILD='T' where COMP_ID=?", {Comp});
    // The period points of the Hawks add up to 40, not their 42.
    const QString path = writeFile("game.Tavrix", file(QByteArray(results()).replace("42;30;10;8", "42;30;8;8"),
                                                       hawks(), vipers()));
    const QString log = importFiles(path, false, "0003");
    EXPECT_EQ(rows("select PLAYERID, GAMESPLAYED from SEASONSTATS where COMPID=? and GAMESPLAYED>0 order by 1", {Comp})
                  .join(' '),
              "1001|1 1002|1 2001|1");
    EXPECT_TRUE(log.contains("The following problems have been found with this game :")) << log.toStdString();
    EXPECT_TRUE(log.contains("Harbour Hawks")) << log.toStdString();

    // Another client runs no federation check.
    const QString other = importFiles(path, false, "0001");
    EXPECT_FALSE(other.contains("The following problems")) << other.toStdString();
}

} // namespace
