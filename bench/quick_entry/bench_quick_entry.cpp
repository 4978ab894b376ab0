// A day of quick entry: 75 football and 75 volleyball matches loaded into
// grid rows and every row saved (each its own action: the match row, both
// sides' statistics and the bookkeeping that follows a result, the last
// played round and, for the last match of each round, the round's ladder).
// The floor does the same work by hand: one select of the matches and their
// statistics rows, then per match the match row, the statistics, the result
// texts, the ladder points, both teams' season rows and the last played
// round through prepared statements, committed per match.
// Ends with "ratio quick-entry: <path / floor>".

#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

#include <core/MaindataModule.h>
#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <results/QuickEntry.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>

using namespace pennant;
using namespace pennant::db;
using namespace pennant::results;

namespace {

constexpr int kFootball = 90, kVolley = 94, kPerSport = 75;
const QDate kDay(2026, 5, 2);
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
    int match = 10000;
    for (int comp : {kFootball, kVolley}) {
        exec(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS,"
                 " LOSS_PTS, HASRESULTS, AUTOREBUILD, NUM_ROUNDS, USESUPERGOALS, RECSTATUS) values (?, ?, ?, 1, 1, 1,"
                 " 4, 2, 0, 'T', 'F', 1, 'F', 1)",
             {comp, QString("Comp %1").arg(comp), comp == kFootball ? 1 : 11});
        exec(tr, "insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS) values (?, -1, 1)", {comp});
        for (int i = 0; i < kPerSport; ++i) {
            const int t1 = comp * 1000 + 2 * i + 1, t2 = t1 + 1;
            for (int team : {t1, t2}) {
                exec(tr, "insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
                     {team, QString("Side %1").arg(team), QString("Side %1").arg(team)});
                exec(tr, "insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, -1, 1)",
                     {comp, team});
                exec(tr, "insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO) values (?, ?, 0)", {match, team});
            }
            exec(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2,"
                     " MATCH_DATE, MATCH_TIME, PLAYED, FORFEIT, INCLUDE_IN_STATS, RECSTATUS) values (?, ?, -1, 1, ?,"
                     " ?, ?, ?, '14:00', 'F', 'F', 'T', 1)",
                 {match, comp, i + 1, t1, t2, kDay});
            ++match;
        }
    }
    tr.commit();
}

void reopenDay()
{
    Transaction tr(*g_conn);
    exec(tr, "update MATCHES set PLAYED='F', WINNER=null where MATCH_DATE=?", {kDay});
    exec(tr, "delete from LADDERS2");
    tr.commit();
}

// What a person types: goals and behinds, or three sets.
void typeRow(const TQuickContext &ctx, TQuickRow &row, int i)
{
    const auto put = [&](int col, int value) {
        row.cells[col] = QString::number(value);
        QuickCellEdited(ctx, row.cells, row.facts, col);
    };
    if (ctx.sport == QuickSport::Football) {
        put(4, 10 + (i + g_round) % 5);
        put(5, 8);
        put(11, 9);
        put(12, 7 + i % 3);
    } else {
        put(4, 25);
        put(11, 20 + i % 4);
        put(5, 18);
        put(12, 25);
        put(6, 25);
        put(13, 15 + g_round % 5);
    }
}

void BM_QuickEntry(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++g_round;
        reopenDay();
        state.ResumeTiming();
        for (const TQuickContext ctx : {TQuickContext{QuickSport::Football}, TQuickContext{QuickSport::Volleyball}}) {
            TQuickDay day = LoadQuickEntryDay(*g_conn, kDay, ctx, false);
            for (int i = 0; i < day.rows.size(); ++i) {
                typeRow(ctx, day.rows[i], i);
                const TQuickSaveResult r = SaveMatchResult(*g_conn, ctx, day.rows[i]);
                if (!r.ok) {
                    state.SkipWithError(qPrintable(r.error));
                    return;
                }
            }
        }
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++g_round;
        reopenDay();
        state.ResumeTiming();
        struct Row
        {
            int match, comp, team1, team2;
        };
        QList<Row> rows;
        {
            Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
            Query q(tr, "Select m.Match_ID, m.Comp_ID, m.Team_1, m.Team_2, s1.Stat7, s1.Stat8, s2.Stat7, s2.Stat8"
                        " from Matches m join Comp c on c.Comp_ID=m.Comp_ID left join TeamStat s1 on"
                        " s1.MatchID=m.Match_ID and s1.TeamID=m.Team_1 and s1.PeriodNo=0 left join TeamStat s2 on"
                        " s2.MatchID=m.Match_ID and s2.TeamID=m.Team_2 and s2.PeriodNo=0 where m.Match_Date=?"
                        " order by c.DisplayOrder, m.Comp_ID, m.Match_Number");
            q.setParams({kDay});
            for (q.open(); !q.eof(); q.next())
                rows.push_back({q.asInt(0), q.asInt(1), q.asInt(2), q.asInt(3)});
        }
        for (int i = 0; i < rows.size(); ++i) {
            const Row &r = rows[i];
            Transaction tr(*g_conn);
            Query match(tr, "update MATCHES set TEAM_1_SCORE=?, TEAM_2_SCORE=?, WINNER=?, PLAYED='T', IMPORTED='F'"
                            " where MATCH_ID=?");
            match.setParams({68 + i % 5, 60, r.team1, r.match});
            match.execute();
            Query stat(tr, "update TEAMSTAT set STAT7=?, STAT8=?, STAT44=? where MATCHID=? and TEAMID=? and"
                           " PERIODNO=0");
            stat.prepare();
            for (int team : {r.team1, r.team2}) {
                stat.setParams({10, 8, "10.8-68", r.match, team});
                stat.run();
            }
            Query texts(tr, "update MATCHES set RESULTDESC1=?, RESULTDESC2=?, HOME_SCORER=?, AWAY_SCORER=?,"
                            " TEAM_1_LADDER_PTS=?, TEAM_2_LADDER_PTS=? where MATCH_ID=?");
            texts.setParams({"Won", "Lost", "10.8-68", "9.6-60", 4, 0, r.match});
            texts.execute();
            Query season(tr, "update or insert into TEAMSEASONSTATS (TEAMID, COMPID, GAMESPLAYED) values (?, ?, 1)"
                             " matching (TEAMID, COMPID)");
            season.prepare();
            for (int team : {r.team1, r.team2}) {
                season.setParams({team, r.comp});
                season.run();
            }
            Query last(tr, "update COMP set LAST_ROUND_PLAYED=1 where COMP_ID=?");
            last.setParams({r.comp});
            last.execute();
            Query group(tr, "update COMPGROUPS set LASTROUNDPLAYED=1 where COMPID=? and GROUPNO=-1");
            group.setParams({r.comp});
            group.execute();
            tr.commit();
        }
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickEntry)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        const double path = collector.best["BM_QuickEntry"];
        const double floor = collector.best["BM_Floor"];
        std::printf("quick entry:             %.1f ms (%d matches loaded and saved)\n", path * 1000, 2 * kPerSport);
        std::printf("floor (prepared writes): %.1f ms\n", floor * 1000);
        if (floor > 0)
            std::printf("ratio quick-entry: %.2f\n", path / floor);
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
