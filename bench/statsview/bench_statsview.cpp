// Opening the player statistics view of a competition of 2,000 season rows
// and 20 active statistics (the select built from the active statistics, the
// grid laid out, the first player's games fetched) against the floor: the bare
// select of the same rows and columns read whole, and the games select of one
// player. Ends with "ratio stats-view: <view / floor>".

#include "../WindowBenchMain.h"

#include <ladders/StatsModule.h>
#include <ladders/StatsViewSQL.h>
#include <ladders/forms/ViewStatsForm.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Fills a database with one competition, then times a statistics window being opened on it against
// plain reads of the same rows. The data is committed before timing starts, and both benchmarks
// reach it through g_conn. The window also needs g_stats, which is valid only while the callback
// in main is running, so measuring has to happen inside that callback. The callback then turns the
// best time of each benchmark into the ratio.
constexpr int kComp = 1;
constexpr int kSport = 1;
constexpr int kTeams = 20;
constexpr int kRows = 2000;
constexpr int kStats = 20;
Connection *g_conn = nullptr;
TStatsModule *g_stats = nullptr;

void fill(Connection &conn)
{
    Transaction tr(conn);
    // The fixed seed gives the same statistic values on each run, so timings stay comparable.
    QRandomGenerator rng(11);
    auto exec = [&](const QString &sql, const QVariantList &params = {}) {
        Query q(tr, sql);
        q.setParams(params);
        q.execute();
    };
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, RECSTATUS) values (?, 'Bench League', ?, 1)", {kComp, kSport});
    for (int t = 1; t <= kTeams; ++t) {
        exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
             {t, QStringLiteral("Team %1").arg(t), QStringLiteral("T%1").arg(t)});
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, -1, 1)", {kComp, t});
    }
    // Pairs neighbouring teams: match 1 is team 1 against 2, match 10 is team 19 against 20. The
    // GAMEPLAYERS rows below work out their match from this pairing.
    for (int m = 1; m <= kTeams / 2; ++m)
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, PLAYED, RECSTATUS, MATCH_DATE) "
             "values (?, ?, -1, 1, ?, ?, 'T', 1, '2024-04-01')",
             {m, kComp, 2 * m - 1, 2 * m});
    // Clears the sport's existing codes of this type first, so that it ends up with just the
    // kStats codes inserted below.
    exec("delete from STATCODES where SPORTID=? and CODETYPE=-7", {kSport});
    for (int s = 1; s <= kStats; ++s) {
        const int stat = s <= 24 ? s : s + 6;
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, ABBREV, DATATYPE, FIELDSIZE) "
             "values (?, -7, ?, ?, ?, ?, ?, 'N', 1)",
             {98000 + s, s, kSport, stat, QStringLiteral("Stat %1").arg(stat), QStringLiteral("S%1").arg(stat)});
        // UNIQUEID and CODEID must repeat the STATCODES row just written: s = 3 gives 98003 and 3
        // in both tables.
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYORDER) values (?, -7, ?, ?, ?)",
             {kComp, 98000 + s, s, s});
    }
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'Player', ?, 1)");
    // Works whether or not the player already has a details row. The floor's inner join would drop
    // a player without one.
    Query details(tr, "update or insert into PLAYERDETAILS (PLAYER_ID) values (?) matching (PLAYER_ID)");
    QStringList cols, marks;
    for (int s = 1; s <= kStats; ++s) {
        cols << QStringLiteral("STAT%1").arg(s);
        marks << QStringLiteral("?");
    }
    // Takes 25 parameters, five fixed ones and then kStats statistics, in the order in which v is
    // filled below.
    Query season(tr, "insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD, GAMESPLAYED, TEAMGAMES, "
                     "FINALSGAMESPLAYED, LASTPLAYEDDATE, " + cols.join(',') + ") values (?, ?, ?, 'F', ?, ?, 0, "
                     "'2024-04-01', " + marks.join(',') + ")");
    Query line(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (?, ?, ?, ?)");
    for (int p = 1; p <= kRows; ++p) {
        // Deals the players out in turn: player 20 goes to team 20, player 21 to team 1 again,
        // which makes 100 players a team.
        const int team = (p - 1) % kTeams + 1;
        member.setParams({p, QStringLiteral("No %1").arg(p)});
        member.run();
        details.setParams({p});
        details.run();
        QVariantList v{p, team, kComp, 1, 1};
        // One decimal place, from 0.0 to 9.9.
        for (int s = 1; s <= kStats; ++s)
            v << double(rng.bounded(100)) / 10;
        season.setParams(v);
        season.run();
        // Integer division finds the team's match: teams 1 and 2 give 1, teams 19 and 20 give 10.
        line.setParams({(team + 1) / 2, p, team, 1});
        line.run();
    }
    tr.commit();
}

void BM_StatsView(benchmark::State &state)
{
    for (auto _ : state) {
        // The form is local to the iteration, so building and destroying it are both timed, and no
        // iteration reuses an earlier window.
        TViewStatsForm form(*g_conn, *g_stats);
        form.SetStatsKind(kComp, QStringLiteral("Player"));
        form.show();
        benchmark::DoNotOptimize(form.FIBStatsQuery.recordCount());
    }
}

void BM_Floor(benchmark::State &state)
{
    QStringList cols;
    for (int s = 1; s <= kStats; ++s)
        cols << QStringLiteral("s.STAT%1").arg(s);
    for (auto _ : state) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        // Column 3, the sort key, is the surname; moving the columns would change the order. With
        // 20 statistics a row has 31 fields.
        Query q(tr, "select s.TEAMID, s.PLAYERID, p.SURNAME, t.NAME, s.GAMESPLAYED, s.TEAMGAMES, s.FINALSGAMESPLAYED, "
                    "s.LASTPLAYEDDATE, " + cols.join(',') + ", s.NEEDSREBUILD, d.CAREERGAMES, p.DATE_OF_BIRTH from "
                    "SEASONSTATS s join PLAYRAW p on p.PLAYER_ID=s.PLAYERID join PLAYERDETAILS d on "
                    "d.PLAYER_ID=s.PLAYERID join TEAMS t on t.TEAM_ID=s.TEAMID where s.COMPID=? order by 3");
        q.setParams({kComp});
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            // Fetches each field as a value, so the floor pays for converting the data as well as
            // for stepping through the rows.
            for (int i = 0; i < q.fieldCount(); ++i)
                benchmark::DoNotOptimize(q.asVariant(i));
            ++n;
        }
        // Player 1 was given a single GAMEPLAYERS row, for team 1 in match 1.
        Query games(tr, PlayerGamesSQL(false, true));
        games.setParams({kComp, 1, 1});
        for (games.open(); !games.eof(); games.next())
            benchmark::DoNotOptimize(games.asVariant(0));
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_StatsView)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunWindowBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, fill,
        [](Connection &conn, const pennant::bench::Measure &measure) {
            // Must outlive measure(), because the forms opened there use it through g_stats. The
            // pointer is cleared before the module goes out of scope.
            TStatsModule stats(conn);
            g_stats = &stats;
            auto collector = measure();
            g_stats = nullptr;
            // The keys must match the names of the registered functions. Times are in seconds,
            // hence the factor of 1000 below.
            const double view = collector.best["BM_StatsView"];
            const double floor = collector.best["BM_Floor"];
            std::printf("statistics view opened: %.1f ms (%d season rows, %d statistics)\n", view * 1000, kRows,
                        kStats);
            std::printf("floor (select + games):  %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio stats-view: %.2f\n", view / floor);
        });
}
