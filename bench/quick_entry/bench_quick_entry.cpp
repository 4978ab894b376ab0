// A day of quick entry: 75 football and 75 volleyball matches loaded into
// grid rows and every row saved (each its own action: the match row, both
// sides' statistics and the bookkeeping that follows a result, the last
// played round and, for the last match of each round, the round's ladder).
// The floor (floorDay) does the same database work through prepared
// statements, committed per match as the saves are; the engine's counters of
// both are compared by --counters, their differences listed with the reason
// in likeForLike().
// Ends with "ratio quick-entry: <path / floor>".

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
#include <results/QuickEntry.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;
using namespace pennant::results;
namespace bench = pennant::bench;

namespace {

// Besides telling the two sports apart, the competition ids are the base of the team ids (id *
// 1000 plus a running number), so the two ranges stay apart: 90001 to 90150 and 94001 to 94150.
constexpr int kFootball = 90, kVolley = 94, kPerSport = 75;
const QDate kDay(2026, 5, 2);
Connection *g_conn = nullptr;
// Counts the days prepared, by path and floor alike, and is not the competition's round, which
// stays 1. typeRow mixes it into the typed values, so consecutive days differ; the values repeat
// after five days.
int g_round = 0;

using pennant::bench::exec;

// Fills both competitions in one transaction with unplayed matches of a single round, all on kDay.
// The sides' statistics rows are created here too, because floorDay only updates them and would
// change nothing if they were absent.
void seed(Connection &conn)
{
    Transaction tr(conn);
    int match = 10000;
    for (int comp : {kFootball, kVolley}) {
        exec(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS,"
                 " LOSS_PTS, HASRESULTS, AUTOREBUILD, NUM_ROUNDS, USESUPERGOALS, RECSTATUS) values (?, ?, ?, 1, 1, 1,"
                 " 4, 2, 0, 'T', 'F', 1, 'F', 1)",
             {comp, QString("Comp %1").arg(comp), comp == kFootball ? 1 : 11});
        // Group -1 is the competition's one group. The competitors and matches below carry the
        // same number, and the floor's group update and ladder select look for it, so it has to
        // agree in all of these places.
        exec(tr, "insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS) values (?, -1, 1)", {comp});
        for (int i = 0; i < kPerSport; ++i) {
            // Every match gets two teams of its own: in competition 90, i = 0 gives 90001 and
            // 90002, and i = 74 gives 90149 and 90150. No team plays twice, so each has one game
            // behind its season row.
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
            // The match number runs on across the competitions, so football takes 10000 to 10074
            // and volleyball 10075 to 10149. MATCH_NUMBER, by contrast, starts again at 1 in each.
            ++match;
        }
    }
    tr.commit();
}

// Puts the day back to unplayed before each run of the path or the floor. Scores, texts and
// statistics rows keep their old values, as both sides overwrite them. The ladder rows have to go
// because floorDay inserts them without deleting first, so a second run would meet those of the
// run before.
void reopenDay()
{
    Transaction tr(*g_conn);
    // The floor's queries for the last played round and for a team's games filter on PLAYED='T';
    // with the flags left set they would count matches that the current run has not reached yet.
    exec(tr, "update MATCHES set PLAYED='F', WINNER=null where MATCH_DATE=?", {kDay});
    exec(tr, "delete from LADDERS2");
    exec(tr, "delete from TEAMSEASONSTATS");
    tr.commit();
}

// What a person types: goals and behinds, or three sets.
void typeRow(const TQuickContext &ctx, TQuickRow &row, int i)
{
    // Stores the text first and then reports the edit, because QuickCellEdited is handed the row's
    // cells along with the column that changed. It runs once per typed cell, as it would for a
    // person.
    const auto put = [&](int col, int value) {
        row.cells[col] = QString::number(value);
        QuickCellEdited(ctx, row.cells, row.facts, col);
    };
    if (ctx.sport == QuickSport::Football) {
        // Columns 4 and 5 hold one side and 11 and 12 the other, seven further on. In round 1, row
        // 0 gets 11 goals 8 against 9 goals 7. At six points a goal the first side has at least 68
        // and the second at most 63, so no row becomes a draw.
        put(4, 10 + (i + g_round) % 5);
        put(5, 8);
        put(11, 9);
        put(12, 7 + i % 3);
    } else {
        // The sets are typed in pairs, 4 with 11, 5 with 12 and 6 with 13. Row 3 in round 1 reads
        // 25-23, 18-25, 25-16, and the first side wins by two sets to one in every row. Only the
        // third set changes with g_round.
        put(4, 25);
        put(11, 20 + i % 4);
        put(5, 18);
        put(12, 25);
        put(6, 25);
        put(13, 15 + g_round % 5);
    }
}

// The day loaded for each sport and every row typed and saved; the first
// failure's message, or empty.
QString enterDay()
{
    for (const TQuickContext ctx : {TQuickContext{QuickSport::Football}, TQuickContext{QuickSport::Volleyball}}) {
        // The grid is loaded once per sport and its rows are then typed and saved in place, so the
        // load is part of the measured path, as the floor's first select is of the floor.
        TQuickDay day = LoadQuickEntryDay(*g_conn, kDay, ctx, false);
        for (int i = 0; i < day.rows.size(); ++i) {
            typeRow(ctx, day.rows[i], i);
            // Rows are saved one at a time, so a failure ends the day with the earlier rows
            // already saved. The next run is unaffected, since reopenDay resets the whole date.
            const TQuickSaveResult r = SaveMatchResult(*g_conn, ctx, day.rows[i]);
            if (!r.ok)
                return r.error;
        }
    }
    return {};
}

// Times whole days of entry. Reopening the day happens while the clock is paused, so that only
// loading, typing and saving count. SkipWithError does not leave the loop by itself, hence the
// break.
void BM_QuickEntry(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++g_round;
        reopenDay();
        state.ResumeTiming();
        const QString error = enterDay();
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
}

// What the day's saves wrote, read back after one entered day before the
// timing: the match rows' results and texts, the sides' statistics rows, the
// teams' season rows and the round ladders.
bench::FloorRows g_matches, g_teamStats, g_seasonRows, g_ladders;

// Needs a day that has just been entered, since floorDay takes all of its values and its list of
// matches from these four sets. They are held in memory and not refreshed, so the floor writes the
// same values in every run.
void captureDay()
{
    // The column order is a contract with floorDay: four ids first, then the ten values in the
    // order of its update of MATCHES. The sort order matters too, as it keeps a competition's
    // matches together, which is how the floor recognises the last one of a round.
    g_matches = bench::ReadFloorRows(
        *g_conn, "select m.MATCH_ID, m.COMP_ID, m.TEAM_1, m.TEAM_2, m.TEAM_1_SCORE, m.TEAM_2_SCORE, m.WINNER,"
                 " m.IMPORTED, m.RESULTDESC1, m.RESULTDESC2, m.HOME_SCORER, m.AWAY_SCORER, m.TEAM_1_LADDER_PTS,"
                 " m.TEAM_2_LADDER_PTS from MATCHES m join COMP c on c.COMP_ID=m.COMP_ID where m.MATCH_DATE=?"
                 " order by c.DISPLAYORDER, m.COMP_ID, m.MATCH_NUMBER",
        {kDay});
    // Selecting every column lets the floor build its statements from the names that come back, so
    // it follows the table's layout without a column list of its own.
    g_teamStats = bench::ReadFloorRows(*g_conn, "select * from TEAMSTAT where PERIODNO=0 and MATCHID in (select"
                                                " MATCH_ID from MATCHES where MATCH_DATE=?)",
                                       {kDay});
    g_seasonRows = bench::ReadFloorRows(*g_conn, "select * from TEAMSEASONSTATS where COMPID in (?, ?)",
                                        {kFootball, kVolley});
    g_ladders = bench::ReadFloorRows(*g_conn, "select * from LADDERS2 where COMPID in (?, ?)", {kFootball, kVolley});
}

// The floor of the day: per sport one read-only transaction reading the day's
// matches with both sides' statistics rows (the grid); then per match, in a
// transaction of its own started before its statements are prepared, what
// the save reads and writes: the match with its competition, the match row
// once with the result, texts, scorers and ladder points the save wrote, both
// sides' statistics rows, the competition's and the group's last played
// round, both teams' played matches and season rows (deleted and inserted, as
// the save does) and, after the last match of a competition's round, the
// round's matches and the round's ladder rows. The values are those the save
// wrote (read back once before the timing); left out is the program's own
// work of working them out.
void floorDay()
{
    for (int comp : {kFootball, kVolley}) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        // Starting the transaction before the query is prepared spares the engine a short extra
        // transaction for the preparation, the cost that likeForLike lists for the grid loads.
        tr.start();
        Query q(tr, "Select m.Match_ID, m.Comp_ID, m.Team_1, m.Team_2, s1.Stat7, s1.Stat8, s2.Stat7, s2.Stat8"
                    " from Matches m join Comp c on c.Comp_ID=m.Comp_ID left join TeamStat s1 on"
                    " s1.MatchID=m.Match_ID and s1.TeamID=m.Team_1 and s1.PeriodNo=0 left join TeamStat s2 on"
                    " s2.MatchID=m.Match_ID and s2.TeamID=m.Team_2 and s2.PeriodNo=0 where m.Match_Date=?"
                    " and c.Comp_ID=? order by c.DisplayOrder, m.Comp_ID, m.Match_Number");
        q.setParams({kDay, comp});
        int n = 0;
        for (q.open(); !q.eof(); q.next())
            n += q.asInt(0);
        benchmark::DoNotOptimize(n);
        tr.commit();
    }
    // Builds the assignments of the statistics update, one "NAME=?" for each column except the
    // three that identify the row. The values bound further down are filtered by the same test, so
    // that placeholders and values stay in step.
    QStringList statColumns;
    for (const QString &c : g_teamStats.columns)
        if (c != "MATCHID" && c != "TEAMID" && c != "PERIODNO")
            statColumns << c + "=?";
    // The key columns are looked up by name because the sets were read with "select *", which
    // promises no fixed positions.
    const int statMatch = int(g_teamStats.columns.indexOf("MATCHID"));
    const int seasonTeam = int(g_seasonRows.columns.indexOf("TEAMID"));
    const int seasonComp = int(g_seasonRows.columns.indexOf("COMPID"));
    const int ladderComp = int(g_ladders.columns.indexOf("COMPID"));
    for (int i = 0; i < g_matches.rows.size(); ++i) {
        const QVariantList &m = g_matches.rows[i];
        const int match = m[0].toInt(), comp = m[1].toInt(), team1 = m[2].toInt(), team2 = m[3].toInt();
        // A match is the last of its round when the list ends or the next row belongs to another
        // competition: index 74, followed by the first volleyball match, and index 149. The size
        // test comes first, so the row past the end is not read. This holds only while each
        // competition has a single round.
        const bool lastOfRound = i + 1 == g_matches.rows.size() || g_matches.rows[i + 1][1].toInt() != comp;
        Transaction tr(*g_conn);
        tr.start();
        int n = 0;
        {
            Query facts(tr, "select m.GROUPNO, m.ROUNDNO, c.SPORT_ID, c.WIN_PTS, c.DRAW_PTS, c.LOSS_PTS from MATCHES m"
                            " join COMP c on c.COMP_ID=m.COMP_ID where m.MATCH_ID=?");
            facts.setParams({match});
            facts.open();
            n += facts.asInt(0);
        }
        // mid(4) drops the four leading ids and leaves the ten values for the ten assignments; the
        // match id is appended for the where clause.
        exec(tr, "update MATCHES set TEAM_1_SCORE=?, TEAM_2_SCORE=?, WINNER=?, PLAYED='T', IMPORTED=?, RESULTDESC1=?,"
                 " RESULTDESC2=?, HOME_SCORER=?, AWAY_SCORER=?, TEAM_1_LADDER_PTS=?, TEAM_2_LADDER_PTS=?"
                 " where MATCH_ID=?",
             m.mid(4) + QVariantList{match});
        {
            Query stat(tr, "update TEAMSTAT set " + statColumns.join(',') +
                               " where MATCHID=? and TEAMID=? and PERIODNO=0");
            stat.prepare();
            // Goes through the captured rows of the whole day, 300 of them, and writes the two
            // that belong to this match with the one prepared statement.
            for (const QVariantList &row : g_teamStats.rows) {
                if (row[statMatch].toInt() != match)
                    continue;
                QVariantList v;
                for (int c = 0; c < row.size(); ++c)
                    if (g_teamStats.columns[c] != "MATCHID" && g_teamStats.columns[c] != "TEAMID" &&
                        g_teamStats.columns[c] != "PERIODNO")
                        v << row[c];
                // The ids come last because the where clause follows the assignments in the
                // statement.
                v << match << row[g_teamStats.columns.indexOf("TEAMID")];
                stat.setParams(v);
                stat.run();
            }
        }
        {
            Query last(tr, "select max(ROUNDNO) from MATCHES where COMP_ID=? and PLAYED='T' and RECSTATUS=1");
            last.setParams({comp});
            last.open();
            n += last.asInt(0);
        }
        // The round is written as a constant, since all seeded matches are in round 1. The select
        // above is still run because the save has to read that value.
        exec(tr, "update COMP set LAST_ROUND_PLAYED=1 where COMP_ID=?", {comp});
        exec(tr, "update COMPGROUPS set LASTROUNDPLAYED=1 where COMPID=? and GROUPNO=-1", {comp});
        {
            // Both teams share these three statements, so each is set up once per match and
            // rebound for the second team.
            Query games(tr, "select count(*), max(MATCH_DATE) from MATCHES where COMP_ID=? and (TEAM_1=? or TEAM_2=?)"
                            " and PLAYED='T' and RECSTATUS=1");
            Query del(tr, "delete from TEAMSEASONSTATS where TEAMID=? and COMPID=?");
            Query ins(tr, g_seasonRows.insertSql("TEAMSEASONSTATS"));
            ins.prepare();
            for (int team : {team1, team2}) {
                games.setParams({comp, team, team});
                games.open();
                n += games.asInt(0);
                // Closes the finished result before the query is given the next team's parameters
                // and opened again.
                games.close();
                // After reopenDay this finds no rows, because each team plays once a day. It is
                // run all the same, as the floor has to issue the statements that the save does.
                del.setParams({team, comp});
                del.run();
                for (const QVariantList &row : g_seasonRows.rows)
                    if (row[seasonTeam].toInt() == team && row[seasonComp].toInt() == comp) {
                        ins.setParams(row);
                        ins.run();
                    }
            }
        }
        // Runs twice a day, once per competition, inside the transaction of the match that
        // completes the round, so the result and the ladder are committed together.
        if (lastOfRound) {
            Query round(tr, "select TEAM_1, TEAM_2, TEAM_1_SCORE, TEAM_2_SCORE, WINNER, PLAYED from MATCHES where"
                            " COMP_ID=? and GROUPNO=-1 and ROUNDNO<=1 and RECSTATUS=1");
            round.setParams({comp});
            for (round.open(); !round.eof(); round.next())
                n += round.asInt(0);
            // Plain inserts with no delete before them: they rely on reopenDay having emptied
            // LADDERS2.
            Query ins(tr, g_ladders.insertSql("LADDERS2"));
            ins.prepare();
            for (const QVariantList &row : g_ladders.rows)
                if (row[ladderComp].toInt() == comp) {
                    ins.setParams(row);
                    ins.run();
                }
        }
        // The sum has no meaning of its own; it gives the values read above a use, so that the
        // compiler cannot drop the reads.
        benchmark::DoNotOptimize(n);
        tr.commit();
    }
}

// Prepared just like BM_QuickEntry, with the reopening outside the clock, so both start from the
// same unplayed day. Raising g_round does not change what the floor writes; it only moves on the
// values typed by the next entered day.
void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++g_round;
        reopenDay();
        state.ResumeTiming();
        floorDay();
    }
}

// Hands over the day's preparation, the path, the floor and the accepted differences. An entry
// names a table, a counter and the reason; the one on transactions leaves the table empty, as it
// belongs to none. Whoever changes floorDay or the saves has to keep these reasons true.
bench::LikeForLike likeForLike()
{
    return {QStringLiteral("quick-entry"), [] {
                ++g_round;
                reopenDay();
            },
            [] {
                // There is no benchmark state to report to here, so a failed save is raised as an
                // exception and cannot pass as a cheap, half-entered day.
                const QString error = enterDay();
                if (!error.isEmpty())
                    throw std::runtime_error(error.toStdString());
            },
            floorDay,
            {{"MATCHES", "reads", "each save scans the competition's matches several times (facts, last played"
                                  " round, byes left, round complete, season counts); the floor reads each row it"
                                  " needs through an index"},
             {"MATCHES", "updates", "each save writes the match row in four statements (result, texts, scorers,"
                                    " ladder points); the floor once with the final values"},
             {"COMPGROUPS", "updates", "each save writes the group's last played round twice; the floor once"},
             {"COMPGROUPS", "reads", "each save reads the group row once more"},
             {"COMP", "reads", "each save reads the competition row in each step; the floor once"},
             {"COMPETITORS", "reads", "each save reads both competitor rows for the knockout and tournament steps,"
                                      " which do nothing in a season match"},
             {"TEAMS", "reads", "the grid and each save read the teams' names; the floor needs none"},
             {"PLAYRAW", "reads", "each save looks for the match's players for highlights; the floor needs none"},
             {"TEAMSTAT", "reads", "each save checks that both statistics rows exist before writing them"},
             {"LADDERS2", "reads", "the ladder rebuild reads its rows back for positions and last results"},
             {"LADDERS2", "updates", "the ladder rebuild inserts each row and then updates it three times"
                                     " (calculated fields, positions, last results); the floor inserts the final rows"},
             {"LADDERFIELDS", "reads", "the ladder rebuild reads the ladder's definition; the floor writes its result"},
             {"LADDERSTRUCT", "reads", "the ladder rebuild reads the ladder's definition; the floor writes its result"},
             {"LADDERTYPES", "reads", "the ladder rebuild reads the ladder's definition; the floor writes its result"},
             {"KBYUPLOADERPROFILES", "reads", "the upload trigger runs once per update: the saves update more often"},
             {"", "transactions", "each grid load prepares its first statement before its transaction is started,"
                                  " which costs the engine a short transaction of its own (two loads)"}}};
}


} // namespace

// One iteration is a whole day of 150 matches. Process CPU time is measured so that work done by
// the embedded engine on other threads of this process counts as well.
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_QuickEntry)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // The callbacks depend on each other: seed supplies the matches, the next one enters a day and
    // captures it, and only then does floorDay have anything to write. With empty captured sets
    // its loop over the matches would not run at all.
    return bench::RunModuleBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        {seed,
         [] {
             ++g_round;
             reopenDay();
             const QString error = enterDay();
             if (!error.isEmpty())
                 throw std::runtime_error(error.toStdString());
             captureDay();
         },
         likeForLike,
         [](bench::BestTimeReporter &collector) {
             const double path = collector.best["BM_QuickEntry"];
             const double floor = collector.best["BM_Floor"];
             std::printf("quick entry:             %.1f ms (%d matches loaded and saved)\n", path * 1000, 2 * kPerSport);
             std::printf("floor (prepared writes): %.1f ms\n", floor * 1000);
             // Without a floor time there is nothing to divide by, so the ratio line is left out.
             if (floor > 0)
                 std::printf("ratio quick-entry: %.2f\n", path / floor);
         }});
}
