// A full player-statistics rebuild of the real 20-team season (380 matches,
// eighteen generated game lines a side, six season statistics) against the
// floor of that work (floorRebuild: the same transactions, savepoints and
// rows written; the rows read once). Both start every repetition with no
// season rows. --counters compares the engine's counters of both and lists
// the differences with the reason. Ends with
// "ratio season-stats: <rebuild / floor>".

#include "../BenchMain.h"
#include "SeasonData.h"

#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cstdio>
#include <stdexcept>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kComp = 1;
// Has to stay below 100: member ids are team * 100 + player, and player 101 of team 1 would get
// the same id as player 1 of team 2.
constexpr int kPlayersPerSide = 18;
// The SQL in this file names STAT1 to STAT6 one by one, so another count also needs changes to the
// game line insert and to the floor's select and insert.
constexpr int kStats = 6;
Connection *g_conn = nullptr;
int g_lines = 0, g_rows = 0;

// Members, game lines and six season statistics of the competition.
void addPlayerStats(Connection &conn)
{
    Transaction tr(conn);
    {
        // The fixed seed makes the generator give the same sequence of values on each run, which
        // keeps timings of different runs comparable.
        QRandomGenerator rng(7);
        QList<int> teams;
        {
            Query q(tr, "select COMPETITORID from COMPETITORS where COMPID=?");
            q.setParams({kComp});
            for (q.open(); !q.eof(); q.next())
                teams << q.asInt(0);
        }
        Query member(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'Player', ?, 1)");
        for (int t : teams)
            for (int p = 1; p <= kPlayersPerSide; ++p) {
                // Player 7 of team 3 becomes member 307, named "No 307". The game lines below work
                // out the same ids and rely on these rows.
                member.setParams({t * 100 + p, QStringLiteral("No %1").arg(t * 100 + p)});
                member.run();
            }
        struct Match
        {
            int id, team1, team2;
        };
        // The matches are gathered first, so the cursor on MATCHES is finished with before the
        // inserts begin.
        QList<Match> matches;
        {
            Query q(tr, "select MATCH_ID, TEAM_1, TEAM_2 from MATCHES where COMP_ID=?");
            q.setParams({kComp});
            for (q.open(); !q.eof(); q.next())
                matches.push_back({q.asInt(0), q.asInt(1), q.asInt(2)});
        }
        Query line(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1, STAT2, STAT3, STAT4, STAT5, STAT6)"
                       " values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        line.prepare();
        for (const Match &m : matches)
            for (int team : {m.team1, m.team2})
                for (int p = 1; p <= kPlayersPerSide; ++p) {
                    // Nine values in the order of the insert's columns: match, player and team,
                    // then six random statistics from 0 to 19. With 380 matches and two sides of
                    // 18 this makes 13,680 lines.
                    QVariantList v{m.id, team * 100 + p, team};
                    for (int s = 0; s < kStats; ++s)
                        v << int(rng.bounded(20));
                    line.setParams(v);
                    line.run();
                }
        Query code(tr, "insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, SEASONSTATSQL,"
                       " CALCULATED) values (?, -7, ?, 10, ?, ?, ?, 'F')");
        Query active(tr, "insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) values (?, -7, ?, ?)");
        for (int s = 1; s <= kStats; ++s) {
            // The unique id, 98001 to 98006, links each definition to its ACTIVESTATS row below.
            // Statistic 3 gets the formula "Select Sum(Stat3) from LineupTemp", to be read by the
            // rebuild when it builds its statements.
            code.setParams({98000 + s, s, s, QStringLiteral("Stat %1").arg(s),
                            QStringLiteral("Select Sum(Stat%1) from LineupTemp").arg(s)});
            code.execute();
            active.setParams({kComp, 98000 + s, s});
            active.execute();
        }
    }
    // The block above has ended by now, so the queries are gone before their transaction commits.
    tr.commit();
}

// Empties SEASONSTATS in one transaction and counts it in a second. Firebird leaves deleted row
// versions in place until a later transaction comes across them, so the count takes on that
// cleaning up, which could otherwise fall into the timed work. It has to follow the commit, as the
// versions can't be removed before it.
void clearRows()
{
    {
        Transaction tr(*g_conn);
        Query q(tr, "delete from SEASONSTATS");
        q.execute();
        tr.commit();
    }
    Transaction tr(*g_conn);
    Query q(tr, "select count(*) from SEASONSTATS");
    q.open();
    tr.commit();
}

// The same with the clock stopped, for use inside a benchmark loop.
void clearRows(benchmark::State &state)
{
    state.PauseTiming();
    clearRows();
    state.ResumeTiming();
}

void BM_SeasonStats(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state) {
        clearRows(state);
        // A failed rebuild would give a meaninglessly short time, so it is reported as an error
        // and the run ends.
        if (!stats.RebuildPlayerStats({.compId = kComp, .rebuildAll = true})) {
            state.SkipWithError("the season statistics rebuild failed");
            return;
        }
    }
}

// The floor of the rebuild: as the rebuild, the reads in a read-only
// transaction and the rows written in one write transaction committed with
// the competition, each row under a savepoint of its own (a failing row
// undoes itself alone), both transactions started before their statements
// are prepared; the member rows with their names (one select), every game
// line aggregated per player and team (one select), the same SEASONSTATS
// rows through one prepared insert.
void floorRebuild()
{
    // Two transactions, so that the cursor on the game lines stays open in the reading one while
    // the rows are written in the other.
    Transaction rtr(*g_conn, TransactionOptions::readOnlyCommitted());
    Transaction wtr(*g_conn);
    rtr.start();
    wtr.start();
    {
        // Reduces the game lines to distinct player and team pairs before joining the names. The
        // rows aren't used further: the sum in n only makes sure that they are fetched.
        Query members(rtr, "select d.PLAYERID, d.TEAMID, p.SURNAME, t.NAME, c.NAME from (select distinct g.PLAYERID,"
                           " g.TEAMID, m.COMP_ID from GAMEPLAYERS g join MATCHES m on m.MATCH_ID=g.MATCHID where"
                           " m.COMP_ID=? and m.PLAYED='T' and m.RECSTATUS=1) d join PLAYRAW p on p.PLAYER_ID=d.PLAYERID"
                           " join TEAMS t on t.TEAM_ID=d.TEAMID join COMP c on c.COMP_ID=d.COMP_ID");
        members.setParams({kComp});
        int n = 0;
        for (members.open(); !members.eof(); members.next())
            n += members.asInt(0);
        benchmark::DoNotOptimize(n);
        // Grouped by columns 1 and 2, player and team, which gives one row for each SEASONSTATS
        // row. A player with a line in all 38 rounds is counted as 38 games. The conditions on the
        // matches are the same as in the member select above and have to stay so.
        Query sel(rtr, "select g.PLAYERID, g.TEAMID, count(*), max(m.MATCH_DATE), sum(g.STAT1), sum(g.STAT2),"
                       " sum(g.STAT3), sum(g.STAT4), sum(g.STAT5), sum(g.STAT6) from GAMEPLAYERS g join MATCHES m on"
                       " m.MATCH_ID=g.MATCHID where m.COMP_ID=? and m.PLAYED='T' and m.RECSTATUS=1 group by 1, 2");
        sel.setParams({kComp});
        // Twelve columns but eleven parameters, since NEEDSREBUILD is the literal 'F'. The
        // competition id goes in third, so the select's columns 2 to 9 land in GAMESPLAYED,
        // LASTPLAYEDDATE and STAT1 to STAT6.
        Query ins(wtr, "insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD, GAMESPLAYED,"
                       " LASTPLAYEDDATE, STAT1, STAT2, STAT3, STAT4, STAT5, STAT6) values (?, ?, ?, 'F', ?, ?, ?,"
                       " ?, ?, ?, ?, ?)");
        Query rowSave(wtr, "SAVEPOINT MEMBER_ROW");
        // Releasing the savepoint keeps the row as part of the transaction and frees the name,
        // which is set again for the next row.
        Query rowDone(wtr, "RELEASE SAVEPOINT MEMBER_ROW ONLY");
        ins.prepare();
        for (sel.open(); !sel.eof(); sel.next()) {
            rowSave.run();
            ins.setParams({sel.asVariant(0), sel.asVariant(1), kComp, sel.asVariant(2), sel.asVariant(3),
                           sel.asVariant(4), sel.asVariant(5), sel.asVariant(6), sel.asVariant(7), sel.asVariant(8),
                           sel.asVariant(9)});
            ins.run();
            rowDone.run();
        }
    }
    // Both commits come after the block, when the cursor and the prepared statements have been
    // destroyed.
    rtr.commit();
    wtr.commit();
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        clearRows(state);
        floorRebuild();
    }
}

// Hands over the reset, the rebuild and the floor as plain calls without a benchmark state, then
// the expected differences as table, counter and reason. The entry with an empty table name
// concerns the transactions as a whole. The reasons describe how the two sides read today, so a
// change to floorRebuild may make some of them untrue.
pennant::bench::LikeForLike likeForLike()
{
    return {QStringLiteral("season-stats"),
            [] { clearRows(); },
            [] { (void)TStatsModule(*g_conn).RebuildPlayerStats({.compId = kComp, .rebuildAll = true}); },
            floorRebuild,
            {{"GAMEPLAYERS", "reads",
              "the rebuild reads each member's game lines once per statistic snippet and for"
              " the member list; the floor once and for the list"},
             {"MATCHES", "reads",
              "the rebuild reads the matches again with each member's lines; the floor with the"
              " aggregate and the list"},
             {"COMP", "reads", "the rebuild reads the competition row for each member row"},
             {"PLAYRAW", "reads", "the rebuild reads each member's name twice (list and row)"},
             {"TEAMS", "reads", "the rebuild reads each team's name twice per member row"},
             {"SEASONSTATS", "reads",
              "the rebuild looks up each member's old row before writing it; the floor starts"
              " from none, as the rebuild does here"},
             {"ACTIVESTATS", "reads",
              "the rebuild reads the competition's statistics to build its statements; the"
              " floor's statements are written out"},
             {"STATCODES", "reads", "the rebuild reads the statistics' formulas to build its statements"},
             {"SPORTS", "reads", "the rebuild reads the sports to rebuild"},
             {"IDCTRL", "reads", "the rebuild reads its settings"},
             {"", "transactions",
              "the rebuild prepares statements before their transaction is started, each costing"
              " the engine a short transaction of its own"}}};
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SeasonStats)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](Connection &conn) {
            const testing::Season season =
                testing::readSeason(QStringLiteral(PENNANT_LADDER_DATA_DIR "/premier-league-2014-15.csv"));
            // The season goes in first, because addPlayerStats reads its teams from COMPETITORS
            // and its games from MATCHES.
            testing::enterSeason(conn, season, kComp);
            addPlayerStats(conn);
            g_conn = &conn;
            TStatsModule stats(conn);
            // An untimed rebuild that supplies the row count printed at the end and stops the
            // program early if the rebuild doesn't work.
            if (!stats.RebuildPlayerStats({.compId = kComp, .rebuildAll = true}))
                throw std::runtime_error("the season statistics rebuild failed");
            Transaction tr(conn, TransactionOptions::readOnlyCommitted());
            // rdb$database always holds exactly one row in Firebird, so both counts come back in a
            // single record. It runs after the rebuild, so the second count is the number of rows
            // that the rebuild left.
            Query n(tr, "select (select count(*) from GAMEPLAYERS), (select count(*) from SEASONSTATS) from rdb$database");
            n.open();
            g_lines = n.asInt(0);
            g_rows = n.asInt(1);
        },
        [](pennant::bench::BestTimeReporter &collector) {
            const double rebuild = collector.best["BM_SeasonStats"];
            const double floor = collector.best["BM_Floor"];
            std::printf("season statistics rebuild: %.1f ms (%d game lines, %d season rows, %d statistics)\n",
                        rebuild * 1000, g_lines, g_rows, kStats);
            std::printf("floor (select + insert):   %.1f ms\n", floor * 1000);
            // Without a floor time there is nothing to divide by, and the ratio line is left out.
            if (floor > 0)
                std::printf("ratio season-stats: %.2f\n", rebuild / floor);
        },
        likeForLike);
}
