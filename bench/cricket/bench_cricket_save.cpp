// Saving a cricket scorecard (two innings a side, recalculated points)
// through the scorecard's save, against the floor of that work. The save
// writes the four innings rows and the match row with its points and winner,
// then the knockout links, the result texts, both teams' season statistics
// and the ladder points, in one transaction (one commit). The floor
// (floorSave) writes the same rows with the values the save wrote (read back
// after one save before the timing) through prepared statements in one
// started transaction, after reading once each row the save needs: the
// competition's bonus settings and points, the match, each team's played
// matches; what it leaves out is the program's own work: the points worked
// out, the same rows read again in each step, the match row written in
// several statements. --counters compares the engine's counters of both and
// lists the differences with the reason. Ends with
// "ratio cricket-save: <save / floor>".

#include "../BenchSql.h"
#include "../BestTimeReporter.h"
#include "../EngineCounters.h"
#include "../FloorRows.h"
#include "../ModuleBenchMain.h"

#include <core/MaindataModule.h>
#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <results/CricketMatch.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;
using namespace pennant::results;

namespace {

constexpr int kComp = 70, kTeam1 = 701, kTeam2 = 702, kMatch = 7001;
Connection *g_conn = nullptr;
int g_round = 0;

using pennant::bench::exec;

void seed(Connection &conn)
{
    Transaction tr(conn);
    exec(tr, "insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, RESULT_TYPE_NUMBER, BATTING_BONUS_PTS,"
             " BATTING_PTS_RUNS, BOWLING_BONUS_PTS, BOWLING_PTS_WKTS, PENALTY_POINTS, BONUS_PTS_INNINGS_SEP,"
             " BONUS_PTS_SECOND_INNINGS, AUTOREBUILD, COMPSTYLE, RECSTATUS)"
             " values (?, 'Cricket A', 'Cricket A', 7, 2, 1, 50, 1, 3, 1.5, 'F', 'F', 'F', 1, 1)",
         {kComp});
    pennant::bench::addTwoSides(tr, kComp, kTeam1, kTeam2);
    exec(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, PLAYED,"
             " RECSTATUS) values (?, ?, -1, 1, ?, ?, '2026-01-10', 'F', 1)",
         {kMatch, kComp, kTeam1, kTeam2});
    tr.commit();
}

// The scorecard as the window holds it when Save is pressed: read, with both
// sides' innings typed (team 1 wins on the first innings).
TCricketMatch typedCard()
{
    TCricketMatch m = ReadCricketMatch(*g_conn, kMatch);
    const QList<TResultType> types = ReadResultTypes(*g_conn, m.resultTemplate);
    const int runs[2][2] = {{245 + g_round % 7, 120}, {200, 90}};
    const int wickets[2][2] = {{6, 3}, {10, 4}};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i) {
            TInningsEntry &e = m.card.innings[t][i];
            e.score = runs[t][i];
            e.wickets = wickets[t][i];
            e.overs = 40 + i * 10;
            e.byes = 2;
            e.completion = CompletionCode(e.wickets, e.completion);
        }
    ChooseResultType(m.card, types, 1, 6);
    return m;
}

void save(TCricketMatch &m)
{
    const TCricketSaveResult r = SaveCricketMatch(*g_conn, m, {true, false, true});
    if (!r.ok)
        throw std::runtime_error(r.error.toStdString());
}

// What the save wrote, read back after one save before the timing.
bench::FloorRows g_innings, g_match, g_seasonRows;

void captureSaved()
{
    g_innings = bench::ReadFloorRows(*g_conn, "select * from TEAMINNINGS where MATCH_ID=?", {kMatch});
    g_match = bench::ReadFloorRows(
        *g_conn, "select PLAYED, WINNER, WASHOUT, FORFEIT, TEAM1_POINTS, TEAM2_POINTS, TEAM1_BATTING_PTS,"
                 " TEAM2_BATTING_PTS, TEAM1_BOWLING_PTS, TEAM2_BOWLING_PTS, TEAM1_OVERSPENALTIES,"
                 " TEAM2_OVERSPENALTIES, TEAM1_TOTAL_PTS, TEAM2_TOTAL_PTS, TEAM1_RESULT_TYPE, TEAM2_RESULT_TYPE,"
                 " RESULTDESC1, RESULTDESC2, HOME_SCORER, AWAY_SCORER, TEAM_1_LADDER_PTS, TEAM_2_LADDER_PTS"
                 " from MATCHES where MATCH_ID=?",
        {kMatch});
    g_seasonRows = bench::ReadFloorRows(*g_conn, "select * from TEAMSEASONSTATS where COMPID=?", {kComp});
}

void floorSave()
{
    Transaction tr(*g_conn);
    tr.start();
    int n = 0;
    const auto readAll = [&](const QString &sql, const QVariantList &params) {
        Query q(tr, sql);
        q.setParams(params);
        for (q.open(); !q.eof(); q.next())
            n += q.fieldCount();
    };
    readAll("select BATTING_BONUS_PTS, BATTING_PTS_RUNS, BOWLING_BONUS_PTS, BOWLING_PTS_WKTS, PENALTY_POINTS,"
            " WIN_PTS, DRAW_PTS, LOSS_PTS, SPORT_ID from COMP where COMP_ID=?",
            {kComp});
    readAll("select TEAM_1, TEAM_2, GROUPNO, ROUNDNO from MATCHES where MATCH_ID=?", {kMatch});
    {
        Query ins(tr, "update or insert into TEAMINNINGS (" + g_innings.columns.join(',') + ") values (" +
                          QString("?,").repeated(int(g_innings.columns.size()) - 1) +
                          "?) matching (MATCH_ID, TEAM_ID, INNINGS_NUM)");
        ins.prepare();
        for (const QVariantList &row : g_innings.rows) {
            ins.setParams(row);
            ins.run();
        }
    }
    exec(tr, "update MATCHES set PLAYED=?, WINNER=?, WASHOUT=?, FORFEIT=?, TEAM1_POINTS=?, TEAM2_POINTS=?,"
             " TEAM1_BATTING_PTS=?, TEAM2_BATTING_PTS=?, TEAM1_BOWLING_PTS=?, TEAM2_BOWLING_PTS=?,"
             " TEAM1_OVERSPENALTIES=?, TEAM2_OVERSPENALTIES=?, TEAM1_TOTAL_PTS=?, TEAM2_TOTAL_PTS=?,"
             " TEAM1_RESULT_TYPE=?, TEAM2_RESULT_TYPE=?, RESULTDESC1=?, RESULTDESC2=?, HOME_SCORER=?, AWAY_SCORER=?,"
             " TEAM_1_LADDER_PTS=?, TEAM_2_LADDER_PTS=? where MATCH_ID=?",
         g_match.rows.value(0) + QVariantList{kMatch});
    {
        Query games(tr, "select count(*), max(MATCH_DATE) from MATCHES where COMP_ID=? and (TEAM_1=? or TEAM_2=?)"
                        " and PLAYED='T' and RECSTATUS=1");
        Query del(tr, "delete from TEAMSEASONSTATS where TEAMID=? and COMPID=?");
        Query ins(tr, g_seasonRows.insertSql("TEAMSEASONSTATS"));
        ins.prepare();
        const int teamColumn = int(g_seasonRows.columns.indexOf("TEAMID"));
        for (int team : {kTeam1, kTeam2}) {
            games.setParams({kComp, team, team});
            games.open();
            n += games.asInt(0);
            games.close();
            del.setParams({team, kComp});
            del.run();
            for (const QVariantList &row : g_seasonRows.rows)
                if (row[teamColumn].toInt() == team) {
                    ins.setParams(row);
                    ins.run();
                }
        }
    }
    {
        // The group's last round played follows the saved result.
        Query group(tr, "select GROUPNO from MATCHES where MATCH_ID=?");
        group.setParams({kMatch});
        group.open();
        const int groupNo = group.asInt(0);
        group.close();
        Query last(tr, "select max(ROUNDNO) from MATCHES where COMP_ID=? and GROUPNO=? and PLAYED='T'");
        last.setParams({kComp, groupNo});
        last.open();
        const QVariant round = last.asVariant(0);
        last.close();
        exec(tr, "update COMPGROUPS set LASTROUNDPLAYED=? where COMPID=? and GROUPNO=?", {round, kComp, groupNo});
    }
    benchmark::DoNotOptimize(n);
    tr.commit();
}

void BM_CricketSave(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++g_round;
        TCricketMatch m = typedCard();
        state.ResumeTiming();
        const TCricketSaveResult r = SaveCricketMatch(*g_conn, m, {true, false, true});
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.error));
            break;
        }
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        ++g_round;
        floorSave();
    }
}

bench::LikeForLike likeForLike()
{
    auto card = std::make_shared<TCricketMatch>();
    return {QStringLiteral("cricket-save"),
            [card] {
                ++g_round;
                *card = typedCard();
            },
            [card] { save(*card); }, floorSave,
            {{"MATCHES", "updates", "the save writes the match row in four statements (points and winner, result"
                                    " texts, scorers, ladder points); the floor once with the final values"},
             {"MATCHES", "reads", "the save reads the match row again in each step; the floor once"},
             {"COMP", "reads", "the save reads the competition row in each step; the floor once"},
             {"COMPETITORS", "reads", "the save reads both competitor rows for the knockout step, which does"
                                      " nothing in a season match"},
             {"TEAMINNINGS", "reads", "the save reads the innings rows again for the result texts"},
             {"KBYUPLOADERPROFILES", "reads", "the upload trigger runs once per update: the save updates more often"}}};
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CricketSave)->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunModuleBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        {[](Connection &conn) {
             seed(conn);
             PrepareCricketMatch(conn, kMatch);
         },
         [] {
             TCricketMatch m = typedCard();
             save(m);
             captureSaved();
         },
         likeForLike,
         [](bench::BestTimeReporter &collector) {
             const double saved = collector.best["BM_CricketSave"];
             const double floor = collector.best["BM_Floor"];
             std::printf("cricket scorecard save:  %.2f ms (4 innings rows, points, texts, season rows, ladder points)\n",
                         saved * 1000);
             std::printf("floor (prepared writes): %.2f ms\n", floor * 1000);
             if (floor > 0)
                 std::printf("ratio cricket-save: %.2f\n", saved / floor);
         }});
}
