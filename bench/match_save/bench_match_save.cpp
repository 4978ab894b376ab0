// Saving a football result with two line-ups of 22 players (each row's
// statistics changed) through the result save, against the floor of that
// work: the same 44 line-up rows and the match row written by prepared
// statements in one transaction. The save also writes what follows a result
// (last played round, descriptions, knockout sides, highlights, both teams'
// season statistics, ladder points). Ends with "ratio match-save: <save / floor>".

#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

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

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kComp = 90, kTeam1 = 901, kTeam2 = 902, kMatch = 9001, kPlayers = 22, kStats = 10;
Connection *g_conn = nullptr;
int g_round = 0;

void exec(Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    Query q(tr, sql);
    q.setParams(params);
    q.execute();
}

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

void BM_MatchSave(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++g_round;
        DataSet lineup(*g_conn);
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
        state.ResumeTiming();
        const results::TMatchSaveResult r = results::SaveMatchResult(
            lineup.transaction(), kMatch,
            {{"TEAM_1_SCORE", 60 + g_round % 5}, {"TEAM_2_SCORE", 50}, {"WINNER", kTeam1}, {"PLAYED", "T"}},
            [&](Transaction &) { lineup.applyUpdates(); });
        if (!r.ok)
            state.SkipWithError(qPrintable(r.error));
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        ++g_round;
        Transaction tr(*g_conn);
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
        exec(tr, "update MATCHES set TEAM_1_SCORE=?, TEAM_2_SCORE=50, WINNER=?, PLAYED='T' where MATCH_ID=?",
             {60 + g_round % 5, kTeam1, kMatch});
        tr.commit();
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchSave)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = pennant::bench::CopyTemplateDatabase(dir, QStringLiteral(PENNANT_TEMPLATE_DB_PATH));
    if (path.isEmpty())
        return 1;
    try {
        TMaindataModule module;
        module.MainFIBDatabase.open({path, "SYSDBA", {}, {}, 15});
        Connection &conn = module.MainFIBDatabase;
        seed(conn);
        TStatsModule stats(conn);
        g_conn = &conn;
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        g_conn = nullptr;
        const double save = collector.best["BM_MatchSave"];
        const double floor = collector.best["BM_Floor"];
        std::printf("match save:              %.2f ms (%d line-up rows, %d statistics each)\n", save * 1000,
                    2 * kPlayers, kStats);
        std::printf("floor (prepared writes): %.2f ms\n", floor * 1000);
        if (floor > 0)
            std::printf("ratio match-save: %.2f\n", save / floor);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
