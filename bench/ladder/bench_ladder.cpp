// The ladder rebuild against the floors of its work, all in one process on one
// embedded database (a copy of the database template):
//
//   - the full rebuild of a real 20-team season (38 rounds, 380 matches, 760
//     ladder rows), in one transaction, against the SQL floor: the same
//     rows written by the same number of statements per row, in plain SQL
//     round by round (SqlLadderRound), with the ladder's definition, the
//     competitors and the form guide read ("ratio ladder-rebuild-sql");
//   - the rebuild of 30 competitions flagged stale (the season's last round
//     of each, with round leaders), against its floor (flaggedFloor: the
//     flags, the SQL floor of that round, the round statistics' definitions,
//     one select of its game lines, its leader rows through one prepared
//     insert, the flags marked and the last played rounds refreshed)
//     ("ratio flagged-rebuild");
//   - the stored ladders after a late result: every round of the season
//     stored, a result of round 5 comes in and rounds 5 to 38 are rebuilt,
//     each on top of the one before, in one transaction, against the SQL
//     floor of those rounds (their rows deleted by one statement, then
//     SqlLadderRound round by round) ("ratio ladder-late-result").
//
// --counters runs each once and compares the engine's counters of the path
// and its floor; the differences are listed there with the reason.
//
// Every repetition of every path starts from the same state: no ladder or
// leader rows, the deleted ones collected before the timer starts.

#include "../BestTimeReporter.h"
#include "../EngineCounters.h"
#include "BenchSeason.h"
#include "../ScratchDatabase.h"

#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kComp = 1;
constexpr int kFloorComp = 2;
constexpr int kFirstFlagged = 101;  // competitions 101..130 are copies of the season
constexpr int kFlagged = 30;
constexpr int kLateRound = 5;  // the round of the late result
Connection *g_conn = nullptr;
int g_rounds = 0;
int g_teams = 0;
// The leader rows of each flagged competition's last round, as the rebuild writes them.
QList<QVariantList> g_flaggedLeaders;

void clear(benchmark::State &state)
{
    state.PauseTiming();
    bench::clearRebuiltRows(*g_conn);
    state.ResumeTiming();
}

void BM_LadderRebuild(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state) {
        clear(state);
        stats.RebuildLadderRounds(kComp, g_rounds, -1);
    }
    state.SetItemsProcessed(state.iterations() * g_rounds * g_teams);
}

// A ladder round in plain SQL, the floor of the rebuild's work, which goes
// round by round from the round before as the rebuild does: the
// competition's points (one read per round), its competitors with their
// names, the round's matches added to the rows of the round before into the
// round's rows with their points and percentage (one INSERT ... SELECT; every
// team of this season plays each round), the goal difference (one update)
// and the positions with the form guide (results record, last five, streak)
// carried from the round before (one MERGE). The ladder's
// definition (type, structure, fields) is read once per rebuild (readLadder).
const char *const kFromRoundBefore =
    "insert into LADDERS2 (TEAMID,COMPID,ROUNDNO,GROUPNO,PLAYED,WON,LOST,DRAWN,FOR_,AGAINST,POINTS,"
    "PERCENTAGE,INCLUDEINLADDER) select s.TEAM, :C, :R, -1, max(coalesce(p.PLAYED, 0)) + count(*),"
    " max(coalesce(p.WON, 0)) + sum(s.W), max(coalesce(p.LOST, 0)) + sum(s.L),"
    " max(coalesce(p.DRAWN, 0)) + sum(s.D), max(coalesce(p.FOR_, 0)) + sum(s.F),"
    " max(coalesce(p.AGAINST, 0)) + sum(s.A),"
    " max(coalesce(p.POINTS, 0)) + sum(s.W)*:WP + sum(s.D)*:DP + sum(s.L)*:LP,"
    " iif(max(coalesce(p.AGAINST, 0)) + sum(s.A) = 0, 0, (max(coalesce(p.FOR_, 0)) + sum(s.F))"
    " * 100.0 / (max(coalesce(p.AGAINST, 0)) + sum(s.A))), 'T' from ("
    " select TEAM_1 as TEAM, TEAM_1_SCORE as F, TEAM_2_SCORE as A, iif(WINNER=TEAM_1,1,0) as W,"
    " iif(WINNER=TEAM_2,1,0) as L, iif(WINNER=0,1,0) as D from MATCHES where COMP_ID=:C and GROUPNO=-1"
    " and ROUNDNO=:R and PLAYED='T' and RECSTATUS=1 and INCLUDE_IN_STATS='T'"
    " union all select TEAM_2, TEAM_2_SCORE, TEAM_1_SCORE, iif(WINNER=TEAM_2,1,0),"
    " iif(WINNER=TEAM_1,1,0), iif(WINNER=0,1,0) from MATCHES where COMP_ID=:C and GROUPNO=-1"
    " and ROUNDNO=:R and PLAYED='T' and RECSTATUS=1 and INCLUDE_IN_STATS='T') s left join LADDERS2 p"
    " on p.COMPID=:C and p.ROUNDNO=:R-1 and p.GROUPNO=-1 and p.TEAMID=s.TEAM group by s.TEAM";

// A round rebuilt alone (a flagged round, its earlier rounds not rebuilt):
// every match up to the round.
const char *const kEveryRound =
    "insert into LADDERS2 (TEAMID,COMPID,ROUNDNO,GROUPNO,PLAYED,WON,LOST,DRAWN,FOR_,AGAINST,POINTS,"
    "PERCENTAGE,INCLUDEINLADDER) select s.TEAM, :C, :R, -1, count(*), sum(s.W), sum(s.L), sum(s.D),"
    " sum(s.F), sum(s.A), sum(s.W)*:WP + sum(s.D)*:DP + sum(s.L)*:LP,"
    " iif(sum(s.A)=0, 0, sum(s.F)*100.0/sum(s.A)), 'T' from ("
    " select TEAM_1 as TEAM, TEAM_1_SCORE as F, TEAM_2_SCORE as A, iif(WINNER=TEAM_1,1,0) as W,"
    " iif(WINNER=TEAM_2,1,0) as L, iif(WINNER=0,1,0) as D from MATCHES where COMP_ID=:C and GROUPNO=-1"
    " and ROUNDNO<=:R and PLAYED='T' and RECSTATUS=1 and INCLUDE_IN_STATS='T'"
    " union all select TEAM_2, TEAM_2_SCORE, TEAM_1_SCORE, iif(WINNER=TEAM_2,1,0),"
    " iif(WINNER=TEAM_1,1,0), iif(WINNER=0,1,0) from MATCHES where COMP_ID=:C and GROUPNO=-1"
    " and ROUNDNO<=:R and PLAYED='T' and RECSTATUS=1 and INCLUDE_IN_STATS='T') s group by s.TEAM";

class SqlLadderRound
{
public:
    SqlLadderRound(Transaction &tr, bool fromRoundBefore)
        : points_(tr, "select WIN_PTS, DRAW_PTS, LOSS_PTS from COMP where COMP_ID=?"),
          competitors_(tr, "select c.COMPETITORID, t.NAME from COMPETITORS c join TEAMS t on"
                           " t.TEAM_ID=c.COMPETITORID where c.COMPID=? and c.RECSTATUS=1"),
          insert_(tr, fromRoundBefore ? kFromRoundBefore : kEveryRound),
          difference_(tr, "update LADDERS2 set CALC1=FOR_-AGAINST where COMPID=:C and ROUNDNO=:R and GROUPNO=-1"),
          positions_(tr, "merge into LADDERS2 l using (select x.TEAMID, row_number() over (order by x.POINTS desc,"
                         " x.CALC1 desc, x.FOR_ desc, x.TEAMID) as RN, coalesce(p.WDLRECORD, '') as PW,"
                         " coalesce(p.STREAK, 0) as PS, iif(x.WON > coalesce(p.WON, 0), 'W', iif(x.DRAWN >"
                         " coalesce(p.DRAWN, 0), 'D', iif(x.PLAYED > coalesce(p.PLAYED, 0), 'L', null))) as RES"
                         " from LADDERS2 x left join"
                         " LADDERS2 p on p.COMPID=:C and p.ROUNDNO=:R-1 and p.GROUPNO=-1 and p.TEAMID=x.TEAMID"
                         " where x.COMPID=:C and x.ROUNDNO=:R and x.GROUPNO=-1) s on l.COMPID=:C and l.ROUNDNO=:R"
                         " and l.GROUPNO=-1 and l.TEAMID=s.TEAMID when matched then update set l.POSN=s.RN,"
                         " l.WDLRECORD=s.PW || coalesce(s.RES, ''), l.LAST5=right(s.PW || coalesce(s.RES, ''), 5),"
                         " l.STREAK=iif(s.RES is not null and right(s.PW, 1)=s.RES, s.PS + 1, 1)")
    {
        for (Query *q : {&points_, &competitors_, &insert_, &difference_, &positions_})
            q->prepare();
    }
    void run(int compId, int roundNo)
    {
        points_.close();
        points_.setParams({compId});
        points_.open();
        const QVariantList points{points_.asVariant(0), points_.asVariant(1), points_.asVariant(2)};
        points_.close();
        competitors_.close();
        competitors_.setParams({compId});
        int n = 0;
        for (competitors_.open(); !competitors_.eof(); competitors_.next())
            n += competitors_.asInt(0);
        competitors_.close();
        benchmark::DoNotOptimize(n);
        insert_.setParam("WP", points[0]);
        insert_.setParam("DP", points[1]);
        insert_.setParam("LP", points[2]);
        for (Query *q : {&insert_, &difference_, &positions_}) {
            q->setParam("C", compId);
            q->setParam("R", roundNo);
            q->run();
        }
    }

private:
    Query points_, competitors_, insert_, difference_, positions_;
};

// The ladder's definition, as the rebuild reads it before its rounds.
void readLadder(Transaction &tr, int compId)
{
    Query q(tr, "select t.DESCRIPTION, s.FIELD_ORDER, s.SORT_FIELD, s.SORT_ORDER, s.SORT_DIRECTION, f.NAME from"
                " LADDERTYPES t join LADDERSTRUCT s on s.LADDER_ID=t.LADDER_ID join LADDERFIELDS f on"
                " f.FIELD_ID=s.FIELD_ID where t.LADDER_ID=(select LADDER_ID from COMP where COMP_ID=?)");
    q.setParams({compId});
    int n = 0;
    for (q.open(); !q.eof(); q.next())
        n += q.asInt(1);
    benchmark::DoNotOptimize(n);
}

void sqlFloor()
{
    {
        Transaction tr(*g_conn);
        tr.start();
        {
            readLadder(tr, kComp);
            SqlLadderRound round(tr, true);
            for (int r = 1; r <= g_rounds; ++r)
                round.run(kComp, r);
        }
        tr.commit();
    }
}

void BM_SqlFloor(benchmark::State &state)
{
    for (auto _ : state) {
        clear(state);
        sqlFloor();
    }
    state.SetItemsProcessed(state.iterations() * g_rounds * g_teams);
}

void flagAll()
{
    Transaction tr(*g_conn);
    {
        Query del(tr, "delete from LADDERSTATUS");
        del.execute();
        Query ins(tr, "insert into LADDERSTATUS (LOG_ID, COMP_ID, ROUNDNO, GROUPNO, REBUILT) values (1, ?, ?, -1, 'F')");
        for (int c = kFirstFlagged; c < kFirstFlagged + kFlagged; ++c) {
            ins.setParams({c, g_rounds});
            ins.execute();
        }
    }
    tr.commit();
}

void BM_Flagged(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state) {
        state.PauseTiming();
        bench::clearRebuiltRows(*g_conn);
        flagAll();
        state.ResumeTiming();
        stats.RebuildFlaggedLadders(true);
    }
    state.SetItemsProcessed(state.iterations() * kFlagged);
}

// The floor of the flagged rebuild, in one transaction as the rebuild: the
// flagged rows with their competitions (one select), the ladder's definition,
// then per competition its round as a round alone (SqlLadderRound), its round
// statistics' definitions, the round's game lines (one select) and its
// leader rows (one prepared insert), and its flag marked rebuilt; last, the
// competitions' and groups' last played rounds refreshed by the rebuild's
// own three statements.
void flaggedFloor()
{
    {
        Transaction tr(*g_conn);
        tr.start();
        {
            int n = 0;
            {
                Query flags(tr, "select l.LOG_ID, l.COMP_ID, l.ROUNDNO, l.GROUPNO, c.COMPSTYLE, c.NAME from LADDERSTATUS"
                                " l join COMP c on l.COMP_ID=c.COMP_ID where REBUILT='F'");
                for (flags.open(); !flags.eof(); flags.next())
                    n += flags.asInt(1);
            }
            readLadder(tr, kFirstFlagged);
            SqlLadderRound round(tr, false);
            Query stats(tr, "select a.UNIQUEID, a.DISPLAYORDER, a.DISPLAYNO, s.NAME, s.STATID from ACTIVESTATS a join"
                            " STATCODES s on s.UNIQUEID=a.UNIQUEID where a.COMPID=? and a.CODETYPE=-6");
            Query lines(tr, "select g.PLAYERID, g.TEAMID, g.MATCHID, g.STAT1, g.STAT2 from GAMEPLAYERS g join MATCHES m"
                            " on m.MATCH_ID+0=g.MATCHID where m.COMP_ID=? and m.GROUPNO=-1 and m.ROUNDNO=?");
            Query ins(tr, "insert into ROUNDSTATS (COMPID,GROUPNO,ROUNDNO,STATID,POSN,PLAYERID,TEAMID,MATCHID,STATVALUE,"
                          "DISPLAYVALUE) values (?,?,?,?,?,?,?,?,?,?)");
            Query mark(tr, "update LADDERSTATUS set REBUILT='T' where LOG_ID=1 and COMP_ID=? and ROUNDNO=? and"
                           " GROUPNO=-1");
            for (Query *q : {&stats, &lines, &ins, &mark})
                q->prepare();
            for (int c = kFirstFlagged; c < kFirstFlagged + kFlagged; ++c) {
                round.run(c, g_rounds);
                stats.close();
                stats.setParams({c});
                for (stats.open(); !stats.eof(); stats.next())
                    n += stats.asInt(0);
                lines.close();
                lines.setParams({c, g_rounds});
                for (lines.open(); !lines.eof(); lines.next())
                    n += lines.asInt(0) > 0;
                for (const QVariantList &row : g_flaggedLeaders) {
                    if (row[0].toInt() != c)
                        continue;
                    ins.setParams(row);
                    ins.run();
                }
                mark.setParams({c, g_rounds});
                mark.run();
            }
            benchmark::DoNotOptimize(n);
            for (const char *sql :
                 {"Update Comp c Set c.Last_Round_Played=(Select Max(m.RoundNo) from matches m where m.Recstatus=1"
                  " and m.Comp_ID=c.Comp_ID and m.GroupNo=-1 and m.Played='T') where c.CompStyle=1",
                  "Update Comp c Set c.Last_Round_Played=(Select Max(m.RoundNo) from matches m where m.Recstatus=1"
                  " and m.Comp_ID=c.Comp_ID and m.GroupNo between 1 and 99 and m.Played='T') where c.CompStyle=3",
                  "Update CompGroups c Set LastRoundPlayed=(Select max(m.Roundno) from matches m  where"
                  " m.Recstatus=1 and m.GroupNo=c.GroupNo and m.Comp_ID=c.CompID and m.Played='T')"}) {
                Query q(tr, QString::fromLatin1(sql));
                q.run();
            }
        }
        tr.commit();
    }
}

// Every round of the season stored, as before a late result (untimed).
void storeEveryRound(benchmark::State &state)
{
    state.PauseTiming();
    bench::clearRebuiltRows(*g_conn);
    TStatsModule(*g_conn).RebuildLadderRounds(kComp, g_rounds, -1);
    state.ResumeTiming();
}

void lateResult()
{
    TStatsModule stats(*g_conn);
    Transaction tr(*g_conn);
    stats.RebuildLadderOnward(tr, kComp, kLateRound, -1);
    tr.commit();
}

void BM_LateResult(benchmark::State &state)
{
    for (auto _ : state) {
        storeEveryRound(state);
        lateResult();
    }
    state.SetItemsProcessed(state.iterations() * (g_rounds - kLateRound + 1) * g_teams);
}

// The floor of the late result: the rows of its round and every later one
// deleted by one statement, then those rounds in plain SQL, one transaction.
void lateFloor()
{
    Transaction tr(*g_conn);
    tr.start();
    {
        readLadder(tr, kComp);
        Query del(tr, "delete from LADDERS2 where COMPID=? and GROUPNO=-1 and ROUNDNO>=?");
        del.setParams({kComp, kLateRound});
        del.execute();
        SqlLadderRound round(tr, true);
        for (int r = kLateRound; r <= g_rounds; ++r)
            round.run(kComp, r);
    }
    tr.commit();
}

void BM_LateFloor(benchmark::State &state)
{
    for (auto _ : state) {
        storeEveryRound(state);
        lateFloor();
    }
    state.SetItemsProcessed(state.iterations() * (g_rounds - kLateRound + 1) * g_teams);
}

void BM_FlaggedFloor(benchmark::State &state)
{
    for (auto _ : state) {
        clear(state);
        flaggedFloor();
    }
    state.SetItemsProcessed(state.iterations() * kFlagged);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_SqlFloor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LadderRebuild)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FlaggedFloor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Flagged)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LateFloor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LateResult)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool counters = pennant::bench::TakeCountersOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = pennant::bench::CopyTemplateDatabase(dir, QStringLiteral(PENNANT_TEMPLATE_DB_PATH));
    if (path.isEmpty())
        return 1;
    try {
        const testing::Season season =
            testing::readSeason(QStringLiteral(PENNANT_LADDER_DATA_DIR "/premier-league-2014-15.csv"));
        g_rounds = season.rounds;
        g_teams = season.teamIds.size();
        Connection conn;
        conn.open({path, "SYSDBA", {}, {}, 15});
        testing::enterSeason(conn, season, kComp);
        bench::addGameLines(conn, kComp, g_rounds);
        for (int c = kFirstFlagged; c < kFirstFlagged + kFlagged; ++c)
            bench::copyCompetition(conn, kComp, c);
        g_conn = &conn;
        {
            // The leader rows the flagged floor writes: those of the path.
            TStatsModule stats(conn);
            flagAll();
            stats.RebuildFlaggedLadders(true);
            Transaction tr(conn, TransactionOptions::readOnlyCommitted());
            Query q(tr, "select COMPID,GROUPNO,ROUNDNO,STATID,POSN,PLAYERID,TEAMID,MATCHID,STATVALUE,DISPLAYVALUE"
                        " from ROUNDSTATS");
            for (q.open(); !q.eof(); q.next()) {
                QVariantList row;
                for (int i = 0; i < q.fieldCount(); ++i)
                    row << q.asVariant(i);
                g_flaggedLeaders << row;
            }
        }
        if (counters)
            return pennant::bench::CompareCounters(
                conn, {{QStringLiteral("ladder-rebuild-sql"), [] { bench::clearRebuiltRows(*g_conn); },
                        [] { TStatsModule(*g_conn).RebuildLadderRounds(kComp, g_rounds, -1); }, sqlFloor,
                        {{"LADDERTYPES", "reads", "the rebuild reads the ladder's definition twice; the floor once"},
                        {"LADDERSTRUCT", "reads", "the rebuild reads the ladder's structure for its columns and again"
                                                  " for its order; the floor once, with the fields"},
                        {"LADDERFIELDS", "reads", "the rebuild reads each field of the structure; the floor the"
                                                  " fields the structure names"},
                        {"COMP", "reads", "the rebuild reads the competition row twice a round; the floor once"},
                         {"LADDERS2", "reads", "the rebuild reads the first round's rows back for its positions;"
                                               " the floor reads the round before's rows only"},
                         {"MATCHES", "reads", "the rebuild reads each round's matches for the teams that play in it and"
                                              " again for their results; the floor once"}}},
                       {QStringLiteral("flagged-rebuild"),
                        [] {
                            bench::clearRebuiltRows(*g_conn);
                            flagAll();
                        },
                        [] { TStatsModule(*g_conn).RebuildFlaggedLadders(true); }, flaggedFloor,
                        {{"LADDERTYPES", "reads", "the rebuild reads the ladder's definition twice; the floor once"},
                        {"LADDERSTRUCT", "reads", "the rebuild reads the ladder's structure for its columns and again"
                                                  " for its order; the floor once, with the fields"},
                        {"LADDERFIELDS", "reads", "the rebuild reads each field of the structure; the floor the"
                                                  " fields the structure names"},
                        {"COMP", "reads", "the rebuild reads the competition row twice a round; the floor once"},
                         {"COMPGROUPS", "reads", "the rebuild reads each competition's group row for its rounds"},
                         {"GAMEPLAYERS", "reads", "the rebuild reads the round's game lines once per round statistic;"
                                                  " the floor once"},
                         {"LADDERS2", "reads", "the rebuild reads each competition's rows back for the form guide"},
                         {"MATCHES", "reads", "the rebuild reads the round's matches once more with the game lines"}}}});
        Collector collector;
        pennant::bench::RunInRounds(&collector);
        g_conn = nullptr;
        conn.close();
        const double rebuild = collector.best["BM_LadderRebuild"];
        const double sqlFloor = collector.best["BM_SqlFloor"];
        const double flagged = collector.best["BM_Flagged"];
        const double flaggedFloor = collector.best["BM_FlaggedFloor"];
        const double late = collector.best["BM_LateResult"];
        const double lateFloorTime = collector.best["BM_LateFloor"];
        const int rows = g_rounds * g_teams;
        std::printf("full ladder rebuild:      %.1f ms (%d rounds, %d matches, %d rows)\n", rebuild * 1000, g_rounds,
                    int(season.matches.size()), rows);
        std::printf("floor (plain SQL):        %.1f ms for %d rounds\n", sqlFloor * 1000, g_rounds);
        std::printf("flagged rebuild:          %.1f ms (%d competitions, round %d, %d leader rows)\n", flagged * 1000,
                    kFlagged, g_rounds, int(g_flaggedLeaders.size()));
        std::printf("flagged floors (sum):     %.1f ms\n", flaggedFloor * 1000);
        std::printf("late result of round %d: %.1f ms (rounds %d to %d rebuilt)\n", kLateRound, late * 1000,
                    kLateRound, g_rounds);
        std::printf("floor (plain SQL):        %.1f ms for those rounds\n", lateFloorTime * 1000);
        if (sqlFloor > 0)
            std::printf("ratio ladder-rebuild-sql: %.2f\n", rebuild / sqlFloor);
        if (flaggedFloor > 0)
            std::printf("ratio flagged-rebuild: %.2f\n", flagged / flaggedFloor);
        if (lateFloorTime > 0)
            std::printf("ratio ladder-late-result: %.2f\n", late / lateFloorTime);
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
