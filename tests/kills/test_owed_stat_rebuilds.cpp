// The paths that write a game and rebuild its players' statistics once the
// game has committed, each killed as soon as that commit has happened: the
// rebuild it owes was noted with the game, the next opening finishes it, and
// the rows are then those an uninterrupted run leaves, its statistics those
// of a full rebuild. An uninterrupted run leaves no rebuild owed.

#include "ActionKill.h"
#include "ExportTexts.h"
#include "ImportFixture.h"
#include "SeasonRows.h"

#include <platform/db/Connection.h>
#include <results/CricketMatch.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace pennant;

namespace {

class OwedStatRebuildKillTest : public pennant::testing::ImportTest
{
protected:
    OwedStatRebuildKillTest()
    {
        // Career rows kept; the competition rebuilds its players' statistics
        // after each result entered in the match entry window.
        exec("update IDCTRL set DOCAREER='T', COUNTBYES='F', ALLGAMESFORFINALS='F'");
        exec("update COMP set AUTOREBUILD='T' where COMP_ID=?", {Comp});
        // The federation's codes of the teams and members and the date of the
        // match, as the federation's sample game file carries them.
        exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"H01", Hawks});
        exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"V02", Vipers});
        exec("update PLAYRAW set EXTRAID1=70000+PLAYER_ID");
        exec("update MATCHES set MATCH_DATE=? where MATCH_ID=?", {QDate(2010, 3, 7), Match});

        // A cricket competition of the same two sides, rebuilding its players'
        // statistics after each scorecard saved, with cricket's statistics: a
        // match played (one Hawk and one Viper in it, their rows rebuilt) and
        // the scorecard's match, its innings entered (three Hawks, two Vipers)
        // and not yet saved.
        exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, RESULT_TYPE_NUMBER, BATTING_BONUS_PTS,"
             " BATTING_PTS_RUNS, BOWLING_BONUS_PTS, BOWLING_PTS_WKTS, PENALTY_POINTS, BONUS_PTS_INNINGS_SEP,"
             " BONUS_PTS_SECOND_INNINGS, AUTOREBUILD, COMPSTYLE, RECSTATUS)"
             " values (?, 'Cricket A', 'Cricket A', 7, 2, 1, 50, 1, 3, 1.5, 'F', 'F', 'T', 1, 1)",
             {CricketComp});
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) select ?, -7, UNIQUEID, CODEID from"
             " STATCODES where SPORTID=7 and CODETYPE=-7",
             {CricketComp});
        for (const int team : {Hawks, Vipers})
            exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, -1, 1)",
                 {CricketComp, team});
        const auto cricketMatch = [&](int match, const QDate &date, const QString &played,
                                      const QList<QPair<int, QList<int>>> &sides) {
            exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, PLAYED,"
                 " INCLUDE_IN_STATS, INCLUDE_PLAYER_STATS, RECSTATUS) values (?, ?, -1, 1, ?, ?, ?, ?, 'T', 'T', 1)",
                 {match, CricketComp, Hawks, Vipers, date, played});
            results::PrepareCricketMatch(conn(), match);
            for (const auto &[team, members] : sides)
                results::AddPlayersToMatch(conn(), match, team, members);
            exec("update PLAYERINNINGS set BATTED='T', HOW_OUT_ID='B', RUNS_SCORED=mod(PLAYER_ID, 7)*9+INNINGS_NUM,"
                 " BOWLED='T', OVERS=4, RUNS_CONCEDED=mod(PLAYER_ID, 5)*6, WKTS=mod(PLAYER_ID, 3) where MATCH_ID=?",
                 {match});
        };
        cricketMatch(CricketPlayed, QDate(2010, 2, 28), QStringLiteral("T"), {{Hawks, {1004}}, {Vipers, {2003}}});
        EXPECT_TRUE(stats.RebuildPlayerStats({.compId = CricketComp, .career = true, .rebuildAll = true}));
        cricketMatch(CricketMatch, QDate(2010, 3, 7), QStringLiteral("F"),
                     {{Hawks, {1001, 1002, 1003}}, {Vipers, {2001, 2002}}});
    }

    static constexpr int CricketComp = 57, CricketPlayed = 5701, CricketMatch = 5702;

    QString copyOfTheGoldenGameFile()
    {
        QFile golden(QStringLiteral(TAVRIX_GOLDEN_DIR "/tavrix_game.txt"));
        EXPECT_TRUE(golden.open(QIODevice::ReadOnly));
        return writeFile(QStringLiteral("game.Tavrix"), golden.readAll());
    }
};

TEST_F(OwedStatRebuildKillTest, AKillAfterTheGamesCommitLeavesTheRebuildOwedAndTheOpeningFinishesIt)
{
    const struct
    {
        QString action, input, memberDetails;
        int match = Match, comp = Comp, sport = 6;
    } paths[] = {
        // The full match entry's save (the result, then three Hawks and two
        // Vipers with their points).
        {QStringLiteral("match-save"),
         writeFile(QStringLiteral("%1.txt").arg(Match),
                   QStringLiteral("WINNER=%1\tTEAM_1_SCORE=10\tTEAM_2_SCORE=6\tPLAYED=T\n"
                                  "1001\t%1\t4\n1002\t%1\t4\n1003\t%1\t2\n2001\t%2\t5\n2002\t%2\t1\n")
                       .arg(Hawks)
                       .arg(Vipers)
                       .toUtf8()),
         QStringLiteral("F")},
        // The federation's game file.
        {QStringLiteral("tavrix-game"), copyOfTheGoldenGameFile(), QStringLiteral("F")},
        // The name-keyed box-score export, whose rebuild brings the members'
        // career details up to date too.
        {QStringLiteral("game-export"),
         writeFile(QStringLiteral("%1.exp").arg(Match), pennant::testing::NameKeyedSample()), QStringLiteral("T")},
        // The cricket scorecard's save (6/245 & 3/120 against 10/200), whose
        // rebuild of the competition's flagged rows brings the members'
        // career details up to date; both sides' rows are flagged by the
        // save, the Hawk and the Viper who sit this match out among them.
        {QStringLiteral("cricket-scorecard"),
         writeFile(QStringLiteral("%1.txt").arg(CricketMatch), "1\t1\t245\t6\n1\t2\t120\t3\n2\t1\t200\t10\n"),
         QStringLiteral("T"), CricketMatch, CricketComp, 7},
    };
    const QString prepared = database.path();
    conn().close();
    test::writeThroughTheCache(prepared);
    test::TempDir work;
    const QString scratch = work.filePath(QStringLiteral("files"));
    QDir().mkpath(scratch);
    const auto owed = [](const QString &database) {
        db::Connection c;
        c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
        return test::rowsOf(c, QStringLiteral("select MATCHID, MEMBERDETAILS from PENDINGSTATREBUILDS"))
            .join(QLatin1Char(' '))
            .toStdString();
    };

    for (const auto &path : paths) {
        SCOPED_TRACE(path.action.toStdString());
        // Uninterrupted: nothing is owed once the path has returned.
        const QString whole = test::copyDatabase(prepared, work.filePath(QStringLiteral("whole.fdb")));
        const test::ActionRun run = test::runActionHelper({path.action, whole, path.input, scratch});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
        EXPECT_EQ(owed(whole), "");
        const QStringList after = test::killTestRows(whole);

        // Killed once the game has committed, before its rebuild.
        const QString killed = test::copyDatabase(prepared, work.filePath(QStringLiteral("killed.fdb")));
        const test::ActionRun cut =
            test::runActionHelper({path.action, killed, path.input, scratch, QStringLiteral("kill-after-write")});
        ASSERT_TRUE(cut.killed && cut.out.contains(QLatin1String("killed after the commit of the game's write")))
            << cut.out.toStdString() << cut.errors.toStdString();
        EXPECT_EQ(owed(killed), QStringLiteral("%1|%2").arg(path.match).arg(path.memberDetails).toStdString());
        EXPECT_NE(test::killTestRows(killed), after) << "the kill came after the rebuild";

        // The opening finishes the rebuild: the rows of the uninterrupted run.
        EXPECT_TRUE(test::openAsTheProgramDoes(killed).contains(
            QLatin1String("statistics rebuilds finished for 1 match(es)")));
        test::expectSameRows(QStringLiteral("rows after the opening"), test::killTestRows(killed), after,
                             "the uninterrupted run");

        // Its statistics are those of the competition's full rebuild.
        conn().open({killed, QStringLiteral("SYSDBA"), {}, {}, 15});
        const QStringList finished = pennant::testing::SeasonAndCareerRows(conn(), path.comp, path.sport);
        ASSERT_TRUE(stats.RebuildPlayerStats({.compId = path.comp, .career = true, .rebuildAll = true}));
        test::expectSameRows(QStringLiteral("season and career rows"),
                             pennant::testing::SeasonAndCareerRows(conn(), path.comp, path.sport), finished,
                             "the finished rebuild");
        conn().close();
        EXPECT_FALSE(finished.isEmpty());
    }
}

} // namespace
