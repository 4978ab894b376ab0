// Saving a football result with two line-ups of 22 players (each row's
// statistics changed) through the result save, against the floor of that
// work. The save writes the line-up and the match row and what follows a
// result: the group's last played round, the result texts and scorers, the
// knockout sides, the highlights, both teams' season statistics and the
// ladder points, in the transaction the result window started (one commit).
// The floor (floorSave) writes the same rows with the values the save wrote
// (read back after one save before the timing) through prepared statements in
// that one transaction, after reading once each row the save needs; what it
// leaves out is the program's own work: working the values out, the same rows
// read again in each step, and the match row and highlights written in
// several statements. The engine's counters of both are compared by
// --counters; their differences are listed in likeForLike() with the reason.
// Ends with "ratio match-save: <save / floor>".

#include "../BenchSql.h"
#include "../BestTimeReporter.h"
#include "../EngineCounters.h"
#include "../FloorRows.h"
#include "../ModuleBenchMain.h"

#include <core/MaindataModule.h>
#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <results/MatchSave.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kComp = 90, kTeam1 = 901, kTeam2 = 902, kMatch = 9001, kPlayers = 22, kStats = 10;
Connection *g_conn = nullptr;
int g_round = 0;

using pennant::bench::exec;

void seed(Connection &conn)
{
    Transaction tr(conn);
    exec(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS, LOSS_PTS,"
             " HASRESULTS, AUTOREBUILD, NUM_ROUNDS, RECSTATUS) values (?, 'Seniors', 1, 1, 1, 4, 2, 0, 'T', 'F', 1, 1)",
         {kComp});
    exec(tr, "insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS) values (?, -1, 1)", {kComp});
    for (int team : {kTeam1, kTeam2}) {
        exec(tr, "insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
             {team, QString("Side %1").arg(team), QString("Side %1").arg(team)});
        exec(tr, "insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, -1, 1)",
             {kComp, team});
        exec(tr, "insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT7, STAT8) values (?, ?, 0, 0, 0)",
             {kMatch, team});
        for (int p = 1; p <= kPlayers; ++p) {
            exec(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'P', ?, 1)",
                 {team * 100 + p, QString("No %1").arg(team * 100 + p)});
            exec(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)",
                 {kMatch, team * 100 + p, team});
        }
    }
    exec(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
             " MATCH_TIME, GROUND_ID, PLAYED, INCLUDE_IN_STATS, RECSTATUS) values (?, ?, -1, 1, 1, ?, ?, ?, '14:00',"
             " 0, 'F', 'T', 1)",
         {kMatch, kComp, kTeam1, kTeam2, QDate(2026, 3, 7)});
    tr.commit();
}

QVariant statValue(int player, int stat)
{
    return (player * 7 + stat * 3 + g_round) % 11;
}

// The line-up as the result window holds it: every row's statistics edited,
// the updates cached until the save.
struct EditedLineup
{
    DataSet lineup;
    explicit EditedLineup(Connection &conn) : lineup(conn)
    {
        lineup.setSelectSql("select * from GAMEPLAYERS where MATCHID=:M order by TEAMID, PLAYERID");
        lineup.setParam("M", kMatch);
        lineup.setUpdateTable("GAMEPLAYERS", {"MATCHID", "PLAYERID", "TEAMID"});
        lineup.setCachedUpdates(true);
        lineup.open();
        for (lineup.first(); !lineup.eof(); lineup.next()) {
            lineup.edit();
            for (int s = 1; s <= kStats; ++s)
                lineup.setValue(QString("STAT%1").arg(s), statValue(lineup.value("PLAYERID").toInt(), s));
            lineup.post();
        }
    }
    results::TMatchSaveResult save()
    {
        // The window's action: the save in its transaction, then one commit.
        results::TMatchSaveResult r = results::SaveMatchResult(
            lineup.transaction(), kMatch,
            {{"TEAM_1_SCORE", 60 + g_round % 5}, {"TEAM_2_SCORE", 50}, {"WINNER", kTeam1}, {"PLAYED", "T"}},
            [&](Transaction &) { lineup.applyUpdates(); });
        if (r.ok)
            lineup.transaction().commit();
        return r;
    }
};

void BM_MatchSave(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++g_round;
        EditedLineup edited(*g_conn);
        state.ResumeTiming();
        const results::TMatchSaveResult r = edited.save();
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.error));
            break;
        }
    }
}

// What the save wrote, read back after one save before the timing: the match
// row's texts and ladder points, both teams' highlights and season rows.
bench::FloorRows g_matchTexts, g_highlights, g_seasonRows;

void captureSaved()
{
    g_matchTexts = bench::ReadFloorRows(*g_conn, "select RESULTDESC1, RESULTDESC2, HOME_SCORER, AWAY_SCORER,"
                                                 " TEAM_1_LADDER_PTS, TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=?",
                                        {kMatch});
    g_highlights = bench::ReadFloorRows(
        *g_conn, "select HIGHLIGHTS, HIGHLIGHTS2, TEAMID from TEAMSTAT where MATCHID=? and PERIODNO=0 order by TEAMID",
        {kMatch});
    g_seasonRows = bench::ReadFloorRows(*g_conn, "select * from TEAMSEASONSTATS where COMPID=? order by TEAMID",
                                        {kComp});
}

// The floor of the save, in the transaction the window started when it read
// the line-up (started here too, before the timing): the 44 line-up rows
// through one prepared update; the rows the result's bookkeeping needs, read
// once: the competition's points, the line-up with the players' names (best
// players and scorers), the last played round, each team's played matches and
// statistics rows (season row); then the match row once with scores, result
// texts, scorers and ladder points, both teams' highlights, the group's last
// played round and both teams' season rows (deleted and inserted, as the
// save does); one commit.
void floorSave(Transaction &tr)
{
    QString sql = "update GAMEPLAYERS set ";
    for (int s = 1; s <= kStats; ++s)
        sql += QString("STAT%1=?%2").arg(s).arg(s < kStats ? "," : "");
    sql += " where MATCHID=? and PLAYERID=? and TEAMID=?";
    Query upd(tr, sql);
    upd.prepare();
    for (int team : {kTeam1, kTeam2})
        for (int p = 1; p <= kPlayers; ++p) {
            QVariantList v;
            for (int s = 1; s <= kStats; ++s)
                v << statValue(team * 100 + p, s);
            v << kMatch << team * 100 + p << team;
            upd.setParams(v);
            upd.run();
        }
    int n = 0;
    const auto readAll = [&](const QString &select, const QVariantList &params) {
        Query q(tr, select);
        q.setParams(params);
        for (q.open(); !q.eof(); q.next())
            n += q.fieldCount();
    };
    readAll("select WIN_PTS, DRAW_PTS, LOSS_PTS, SPORT_ID from COMP where COMP_ID=?", {kComp});
    readAll("select g.TEAMID, g.STAT1, g.STAT2, p.FIRST_NAME, p.SURNAME from GAMEPLAYERS g join PLAYRAW p on"
            " p.PLAYER_ID=g.PLAYERID where g.MATCHID=?",
            {kMatch});
    readAll("select max(ROUNDNO) from MATCHES where COMP_ID=? and GROUPNO=-1 and PLAYED='T'", {kComp});
    {
        Query games(tr, "select count(*), max(MATCH_DATE) from MATCHES where COMP_ID=? and (TEAM_1=? or TEAM_2=?)"
                        " and PLAYED='T' and RECSTATUS=1");
        Query stats(tr, "select sum(STAT7), sum(STAT8) from TEAMSTAT where TEAMID=? and PERIODNO=0");
        for (int team : {kTeam1, kTeam2}) {
            games.setParams({kComp, team, team});
            games.open();
            n += games.asInt(0);
            games.close();
            stats.setParams({team});
            stats.open();
            n += stats.asInt(0);
            stats.close();
        }
    }
    benchmark::DoNotOptimize(n);
    const QVariantList &texts = g_matchTexts.rows.value(0);
    exec(tr, "update MATCHES set TEAM_1_SCORE=?, TEAM_2_SCORE=50, WINNER=?, PLAYED='T', RESULTDESC1=?,"
             " RESULTDESC2=?, HOME_SCORER=?, AWAY_SCORER=?, TEAM_1_LADDER_PTS=?, TEAM_2_LADDER_PTS=? where MATCH_ID=?",
         QVariantList{60 + g_round % 5, kTeam1} + texts + QVariantList{kMatch});
    {
        Query h(tr, "update TEAMSTAT set HIGHLIGHTS=?, HIGHLIGHTS2=? where MATCHID=? and TEAMID=? and PERIODNO=0");
        h.prepare();
        for (const QVariantList &row : g_highlights.rows) {
            h.setParams({row[0], row[1], kMatch, row[2]});
            h.run();
        }
    }
    exec(tr, "update COMPGROUPS set LASTROUNDPLAYED=1 where COMPID=? and GROUPNO=-1", {kComp});
    {
        Query del(tr, "delete from TEAMSEASONSTATS where TEAMID=? and COMPID=?");
        Query ins(tr, g_seasonRows.insertSql("TEAMSEASONSTATS"));
        del.prepare();
        ins.prepare();
        const int teamColumn = int(g_seasonRows.columns.indexOf("TEAMID"));
        for (const QVariantList &row : g_seasonRows.rows) {
            del.setParams({row[teamColumn], kComp});
            del.run();
            ins.setParams(row);
            ins.run();
        }
    }
    tr.commit();
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++g_round;
        Transaction tr(*g_conn);
        tr.start();
        state.ResumeTiming();
        floorSave(tr);
    }
}

// The path and its floor once each, from the same state, for --counters.
pennant::bench::LikeForLike likeForLike()
{
    auto edited = std::make_shared<std::unique_ptr<EditedLineup>>();
    auto floorTr = std::make_shared<std::unique_ptr<Transaction>>();
    return {QStringLiteral("match-save"),
            [edited, floorTr] {
                ++g_round;
                edited->reset();
                *edited = std::make_unique<EditedLineup>(*g_conn);
                *floorTr = std::make_unique<Transaction>(*g_conn);
                (*floorTr)->start();
            },
            [edited] {
                const results::TMatchSaveResult r = (*edited)->save();
                if (!r.ok)
                    throw std::runtime_error(r.error.toStdString());
            },
            [floorTr] { floorSave(**floorTr); },
            {{"MATCHES", "updates", "the save updates the match row in four statements (scores, result texts,"
                                    " scorers, ladder points); the floor writes the final values once"},
             {"TEAMSTAT", "updates", "the save updates each team's highlights once per text (scorers, best"
                                     " players); the floor writes both once per team"},
             {"MATCHES", "reads", "the save reads the match row again in each step; the floor once"},
             {"GAMEPLAYERS", "reads", "the save reads the line-up for each highlight text and each team; the floor once"},
             {"PLAYRAW", "reads", "the save reads the players' names for each highlight text; the floor once"},
             {"COMP", "reads", "the save reads the competition row in each step; the floor once"},
             {"COMPETITORS", "reads", "the save reads both competitor rows for the knockout and tournament steps,"
                                      " which do nothing in a season match"},
             {"COMPGROUPS", "reads", "the save reads the group row before writing it"},
             {"TEAMSTAT", "reads", "the save reads the statistics rows for the highlights and each season row"},
             {"KBYUPLOADERPROFILES", "reads", "the upload trigger runs once per update: the save updates more often"}}};
}


} // namespace

BENCHMARK(BM_Floor)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MatchSave)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunModuleBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        {seed,
         [] {
             ++g_round;
             EditedLineup edited(*g_conn);
             const results::TMatchSaveResult r = edited.save();
             if (!r.ok)
                 throw std::runtime_error(r.error.toStdString());
             captureSaved();
         },
         likeForLike,
         [](bench::BestTimeReporter &collector) {
             const double save = collector.best["BM_MatchSave"];
             const double floor = collector.best["BM_Floor"];
             std::printf("match save:              %.2f ms (%d line-up rows, %d statistics each)\n", save * 1000,
                         2 * kPlayers, kStats);
             std::printf("floor (prepared writes): %.2f ms\n", floor * 1000);
             if (floor > 0)
                 std::printf("ratio match-save: %.2f\n", save / floor);
         }});
}
