// Importing a live-scored basketball game (2 x 12 players, 400 play-by-play
// actions, box score with 4 periods) into its match, against the floor of
// that work. Each import is a full one (the match is set back to unplayed
// between runs, outside the timing); its players are registered by the first
// import before the timing, so each run finds them by name. The import reads
// and parses the file, resolves teams and players, replaces line-ups, period
// and team statistics and the play-by-play, writes the result and runs the
// result bookkeeping (texts, knockout sides, team season rows, ladder points,
// last played rounds) in one transaction, then rebuilds the players' season
// statistics and stamps the file. The floor (floorImport) writes the same
// line-up, statistics, play-by-play and match rows with prepared statements
// in one transaction from values computed beforehand; it leaves out the
// file, the lookups, the bookkeeping and the season-statistics rebuild,
// which are the import's own work. Ends with
// "ratio basketball-xml-import: <import / floor>".

#include "../BenchSql.h"
#include "../BestTimeReporter.h"
#include "../ModuleBenchMain.h"
#include "XmlGameSamples.h"

#include <import/XmlGameImport.h>
#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;
namespace samples = pennant::import::test;

namespace {

constexpr int kComp = 91, kTeam1 = 911, kTeam2 = 912, kMatch = 9101, kPlayers = 12, kPeriods = 4, kActions = 400;
Connection *g_conn = nullptr;
QTemporaryDir g_dir;
QString g_file;
QByteArray g_bytes;

using pennant::bench::exec;

void seed(Connection &conn)
{
    Transaction tr(conn);
    exec(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS, LOSS_PTS,"
             " HASRESULTS, AUTOREBUILD, NUM_ROUNDS, SEASON_ID_NEW, RECSTATUS) values (?, 'Winter', 6, 1, 1, 2, 1, 0,"
             " 'T', 'F', 1, 1, 1)",
         {kComp});
    pennant::bench::addTwoSides(tr, kComp, kTeam1, kTeam2);
    exec(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
             " MATCH_TIME, GROUND_ID, PLAYED, INCLUDE_IN_STATS, RECSTATUS) values (?, ?, -1, 1, 1, ?, ?, ?, '19:00',"
             " 0, 'F', 'T', 1)",
         {kMatch, kComp, kTeam1, kTeam2, QDate(2024, 3, 9)});
    tr.commit();

    samples::LiveSample s;
    s.matchNo = kMatch;
    s.teams[0] = {kTeam1, 0, QStringLiteral("Side 911"), samples::SamplePlayers(kPlayers, QStringLiteral("Home")), false, false};
    s.teams[1] = {kTeam2, 0, QStringLiteral("Side 912"), samples::SamplePlayers(kPlayers, QStringLiteral("Away")), false, false};
    s.periods = kActions / 10; // ten actions a period
    s.boxPeriods = kPeriods;
    s.scoreboard = false;
    g_bytes = samples::LiveSampleXml(s);
    g_file = g_dir.filePath(QStringLiteral("game.xml"));
}

void resetMatch()
{
    Transaction tr(*g_conn);
    exec(tr, "update MATCHES set PLAYED='F', IMPORTED2='F' where MATCH_ID=?", {kMatch});
    tr.commit();
    QFile f(g_file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(g_bytes) != g_bytes.size())
        throw std::runtime_error("the game file cannot be written");
}

void importOnce()
{
    if (!import::ImportBasketballXmlGame(*g_conn, StatsModule(), g_file, {}, {}, false))
        throw std::runtime_error("the import failed");
}

void BM_Import(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        resetMatch();
        state.ResumeTiming();
        importOnce();
    }
}

// What the import wrote, read back after the first import: the rows the
// floor writes again.
struct Rows
{
    QList<QVariantList> lineups, periods, teamLines, actions;
    QVariantList match;
};
Rows g_rows;

QList<QVariantList> readRows(const QString &sql, int columns)
{
    Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
    Query q(tr, sql);
    q.setParams({kMatch});
    QList<QVariantList> rows;
    for (q.open(); !q.eof(); q.next()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << q.asVariant(i);
        rows << row;
    }
    return rows;
}

QString statList(int from, int to)
{
    QStringList s;
    for (int i = from; i <= to; ++i)
        s << QStringLiteral("STAT%1").arg(i);
    return s.join(',');
}

QString marks(int n)
{
    return QStringList(n, QStringLiteral("?")).join(',');
}

void captureImported()
{
    const QString stats = statList(1, 34);
    g_rows.lineups = readRows("select MATCHID, TEAMID, PLAYERID, PLAYNO, STARTED, " + stats +
                                  " from GAMEPLAYERS where MATCHID=?",
                              5 + 34);
    g_rows.periods = readRows("select MATCHID, TEAMID, PLAYERID, PERIODNO, " + stats +
                                  " from GAMEPERIODPLAYERS where MATCHID=?",
                              4 + 34);
    g_rows.teamLines = readRows("select MATCHID, TEAMID, PERIODNO, " + stats + " from TEAMSTAT where MATCHID=?", 3 + 34);
    g_rows.actions = readRows("select MATCHID, ACTIONNO, PERIODNO, PERIODTIME, ACTUALTIME, TEAMID, PLAYERID, XPOS, YPOS,"
                              " SIDE, AREA, SCORE1, SCORE2, ACTIONTYPE, SUBTYPE, QUALIFIER, PREVACTION, SUCCESS from"
                              " MATCHACTIONS where MATCHID=?",
                              18);
    g_rows.match = readRows("select TEAM_1_SCORE, TEAM_2_SCORE, WINNER from MATCHES where MATCH_ID=?", 3).value(0);
    if (g_rows.actions.size() != kActions || g_rows.lineups.size() != 2 * kPlayers)
        throw std::runtime_error("the first import did not write the game");
}

void floorImport(Transaction &tr)
{
    const QString stats = statList(1, 34);
    for (int team : {kTeam1, kTeam2}) {
        exec(tr, "delete from GAMEPLAYERS where MATCHID=? and TEAMID=?", {kMatch, team});
        exec(tr, "delete from TEAMSTAT where MATCHID=? and TEAMID=?", {kMatch, team});
        exec(tr, "delete from GAMEPERIODPLAYERS where MATCHID=? and TEAMID=?", {kMatch, team});
    }
    const auto insertAll = [&tr](const QString &sql, const QList<QVariantList> &rows) {
        Query q(tr, sql);
        q.prepare();
        for (const QVariantList &row : rows) {
            q.setParams(row);
            q.run();
        }
    };
    insertAll("insert into GAMEPLAYERS (MATCHID, TEAMID, PLAYERID, PLAYNO, STARTED, " + stats + ") values (" +
                  marks(5 + 34) + ")",
              g_rows.lineups);
    {
        Query q(tr, "update REGPLAY set TYXID=? where PLAYER_ID=? and TEAM_ID=? and COMP_ID=? and RECSTATUS=1");
        Query s(tr, "update or insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD) values (?, ?, ?, 'T')");
        q.prepare();
        s.prepare();
        int n = 0;
        for (const QVariantList &row : g_rows.lineups) {
            q.setParams({QString::number(++n), row[2], row[1], kComp});
            q.run();
            s.setParams({row[2], row[1], kComp});
            s.run();
        }
    }
    insertAll("insert into GAMEPERIODPLAYERS (MATCHID, TEAMID, PLAYERID, PERIODNO, " + stats + ") values (" +
                  marks(4 + 34) + ")",
              g_rows.periods);
    insertAll("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, " + stats + ") values (" + marks(3 + 34) + ")",
              g_rows.teamLines);
    exec(tr, "delete from MATCHACTIONS where MATCHID=?", {kMatch});
    insertAll("insert into MATCHACTIONS (MATCHID, ACTIONNO, PERIODNO, PERIODTIME, ACTUALTIME, TEAMID, PLAYERID, XPOS,"
              " YPOS, SIDE, AREA, SCORE1, SCORE2, ACTIONTYPE, SUBTYPE, QUALIFIER, PREVACTION, SUCCESS) values (" +
                  marks(18) + ")",
              g_rows.actions);
    exec(tr, "update MATCHES set TEAM_1_SCORE=?, TEAM_2_SCORE=?, WINNER=?, PLAYED='T', IMPORTED2='T' where MATCH_ID=?",
         {g_rows.match.value(0), g_rows.match.value(1), g_rows.match.value(2), kMatch});
    tr.commit();
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        resetMatch();
        Transaction tr(*g_conn);
        tr.start();
        state.ResumeTiming();
        floorImport(tr);
    }
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(10)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Import)->Iterations(1)->Repetitions(10)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunModuleBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        {seed,
         [] {
             resetMatch();
             importOnce();
             captureImported();
         },
         []() -> bench::LikeForLike {
             throw std::runtime_error("this benchmark's floor is not compared by the engine's counters");
         },
         [](bench::BestTimeReporter &collector) {
             const double path = collector.best["BM_Import"];
             const double floor = collector.best["BM_Floor"];
             std::printf("basketball XML import:   %.2f ms (%d players, %d actions, %d periods)\n", path * 1000,
                         2 * kPlayers, kActions, kPeriods);
             std::printf("floor (prepared writes): %.2f ms\n", floor * 1000);
             if (floor > 0)
                 std::printf("ratio basketball-xml-import: %.2f\n", path / floor);
         }});
}
