// Merging 200 pairs of duplicate members (a MemberMerger run, soft deletion,
// one action per pair; no statistics module, so no rebuild) against the floor of
// the same moves: per pair one transaction in which the kept record is
// filled by one update, every member table is moved by one set-wise update
// (preceded by one delete or one marking update where the kept member may
// hold the same row), the merge recorded and the merged record marked
// deleted, every statement prepared once for all pairs. Each pair shares a
// registration, a game, a group and a club and has its own registration,
// game lines, votes, a tribunal record and a permit. Before each run the
// pairs are entered afresh, outside the timing. Ends with
// "ratio member-merge: <merge / floor>".

#include "../BenchMain.h"
#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

#include <members/MemberMerge.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <vector>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Kept members are numbered 1 to 200 and merged ones 10001 to 10200. The ranges stay apart as long
// as kPairs does not exceed kMergedBase.
constexpr int kPairs = 200;
constexpr int kMergedBase = 10000; // member i is kept, kMergedBase + i merged into it
Connection *g_conn = nullptr;

// For statements without parameters that run once; the query is gone when the function returns,
// while the transaction stays open for the caller.
void run(Transaction &tr, const char *sql)
{
    Query q(tr, QString::fromLatin1(sql));
    q.run();
}

// The pairs as a fresh start: every row of the merged members back with them.
void enterPairs()
{
    // Clearing and filling share one transaction, so a failure halfway leaves no half-entered
    // pairs committed.
    Transaction tr(*g_conn);
    // A merge leaves rows under the kept number as well as the merged one, so the tables are
    // emptied rather than repaired. The list covers the tables filled below and MERGEDMEMBERS,
    // which the merging itself fills; a table added to the filling belongs here too. The ">= 1"
    // conditions spare rows numbered zero or lower.
    for (const char *sql : {"delete from PLAYRAW where PLAYER_ID >= 1", "delete from REGPLAY", "delete from GAMEPLAYERS",
                            "delete from GROUPMEMBERS", "delete from MEMBERCLUBS where MEMBERCLUB_ID >= 1",
                            "delete from VOTES", "delete from TRIBUNAL", "delete from PERMITS", "delete from MERGEDMEMBERS"})
        run(tr, sql);
    // The parameters are the number, the notes, the birth date and the telephone; the name is the
    // same for all, as fits duplicates.
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, NOTES, DATE_OF_BIRTH, TELEPHONE)"
                     " values (?, 'Smith', 'John', 1, ?, ?, ?)");
    Query reg(tr, "insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, IS_ACTIVE, RECSTATUS) values (?, ?, 1, 'T', 1)");
    Query game(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (?, ?, 10, 1)");
    Query group(tr, "insert into GROUPMEMBERS (ENTITYID, ENTITYTYPE, CATEGORYID) values (?, 4, ?)");
    Query club(tr, "insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (?, 30, 1)");
    Query vote(tr, "insert into VOTES (MATCH_ID, PLAYER_ID) values (?, ?)");
    Query tribunal(tr, "insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID) values (?, ?)");
    Query permit(tr, "insert into PERMITS (PERMITID, PLAYERID, CLUBID) values (?, ?, 30)");
    for (int i = 1; i <= kPairs; ++i) {
        const int m = kMergedBase + i;
        // The kept record has no birth date or telephone and the merged one has both, so the merge
        // has fields to fill. Both have notes, which the floor joins with a line feed: "kept",
        // then "merged".
        member.setParams({i, QStringLiteral("kept"), QVariant(), QVariant()});
        member.run();
        member.setParams({m, QStringLiteral("merged"), QDate(1990, 1, 1), QStringLiteral("555 1234")});
        member.run();
        // Team 10 is held by both members and team 11 by the merged one alone. In the floor the
        // row for team 11 moves to the kept member, while the merged member's row for team 10
        // stays and is marked -1.
        for (const auto &[player, team] : {std::pair{i, 10}, {m, 10}, {m, 11}}) {
            reg.setParams({player, team});
            reg.run();
        }
        // Match 1 is the shared game: the floor deletes the merged member's line for it and moves
        // those for matches 2 and 3, which leaves the kept member with three lines.
        for (const auto &[match, player] : {std::pair{1, i}, {1, m}, {2, m}, {3, m}}) {
            game.setParams({match, player});
            game.run();
        }
        // Category 5 is shared and 6 is the merged member's own, so one row is dropped and one
        // moved. The insert's entity type 4 is the one the floor's group statements ask for.
        for (const auto &[player, category] : {std::pair{i, 5}, {m, 5}, {m, 6}}) {
            group.setParams({player, category});
            group.run();
        }
        // Both belong to club 30 with the same status, so the floor moves nothing here and only
        // marks the merged member's row.
        for (int player : {i, m}) {
            club.setParam(0, player);
            club.run();
        }
        // Votes exist for the merged member alone: the floor's delete of doubles finds nothing and
        // its update moves both rows.
        for (int match : {2, 3}) {
            vote.setParams({match, m});
            vote.run();
        }
        // The pair number i is the record's own key and m its member, so keys stay unique over the
        // pairs. The permit below is built the same way.
        tribunal.setParams({i, m});
        tribunal.run();
        permit.setParams({i, m});
        permit.run();
    }
    // Must come before the timing resumes: the merges work in transactions of their own and would
    // not see uncommitted rows.
    tr.commit();
}

void BM_MemberMerge(benchmark::State &state)
{
    for (auto _ : state) {
        // Entering the pairs writes far more rows than one merge does, so the clock stands still
        // meanwhile. It has to be repeated for each iteration, as merged pairs cannot be merged
        // again.
        state.PauseTiming();
        enterPairs();
        state.ResumeTiming();
        // The run's statements prepared once for all pairs, as the floor's are.
        members::MemberMerger merger(*g_conn);
        // An exception from any pair marks the benchmark as failed with its text and ends the
        // function, so a run that merged only some of the pairs gives no result.
        try {
            // The kept member is passed first and the merged one second: pair 1 is merge(1, 10001,
            // false).
            for (int i = 1; i <= kPairs; ++i)
                merger.merge(i, kMergedBase + i, false);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    // One iteration handles 200 pairs, so the items per second reported are pairs per second.
    state.SetItemsProcessed(state.iterations() * kPairs);
}

// The floor's statements, :K the kept member, :M the merged one.
const char *const kFloorStatements[] = {
    "update PLAYRAW k set DATE_OF_BIRTH=coalesce(k.DATE_OF_BIRTH,(select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID=:M)),"
    " TELEPHONE=coalesce(k.TELEPHONE,(select TELEPHONE from PLAYRAW where PLAYER_ID=:M)),"
    " NOTES=coalesce(k.NOTES,'') || ascii_char(10) || coalesce((select NOTES from PLAYRAW where PLAYER_ID=:M),'')"
    " where k.PLAYER_ID=:K",
    "delete from GAMEPLAYERS t where t.PLAYERID=:M and exists (select 1 from GAMEPLAYERS k where k.PLAYERID=:K"
    " and k.MATCHID=t.MATCHID and k.TEAMID=t.TEAMID)",
    "update GAMEPLAYERS set PLAYERID=:K where PLAYERID=:M",
    "delete from PLAYERINNINGS t where t.PLAYER_ID=:M and exists (select 1 from PLAYERINNINGS k where"
    " k.PLAYER_ID=:K and k.MATCH_ID=t.MATCH_ID and k.TEAM_ID=t.TEAM_ID)",
    "update PLAYERINNINGS set PLAYER_ID=:K where PLAYER_ID=:M",
    "update CONTRACTS set PLAYER_ID=:K where PLAYER_ID=:M",
    "update REGPLAY t set PLAYER_ID=:K where PLAYER_ID=:M and not exists (select 1 from REGPLAY k where"
    " k.PLAYER_ID=:K and k.TEAM_ID=t.TEAM_ID and k.COMP_ID=t.COMP_ID)",
    "update REGPLAY set RECSTATUS=-1 where PLAYER_ID=:M",
    "delete from VOTES t where t.PLAYER_ID=:M and exists (select 1 from VOTES k where k.PLAYER_ID=:K"
    " and k.MATCH_ID=t.MATCH_ID)",
    "update VOTES set PLAYER_ID=:K where PLAYER_ID=:M",
    "delete from SPONVOTE t where t.PLAYER_ID=:M and exists (select 1 from SPONVOTE k where k.PLAYER_ID=:K"
    " and k.MATCH_ID=t.MATCH_ID)",
    "update SPONVOTE set PLAYER_ID=:K where PLAYER_ID=:M",
    "update TRIBUNAL set PLAYER_ID=:K where PLAYER_ID=:M",
    "update ARCHTRIB set PLAYER_ID=:K where PLAYER_ID=:M",
    "update ACCREDITATIONS set PLAYERID=:K where PLAYERID=:M",
    "update ARCHACCREDITATIONS set PLAYERID=:K where PLAYERID=:M",
    "update CLEARANC set PLAYER_ID=:K where PLAYER_ID=:M",
    "update ARCHCLEA set PLAYER_ID=:K where PLAYER_ID=:M",
    "delete from GAMEPLAYERROLES t where t.PLAYERID=:M and exists (select 1 from GAMEPLAYERROLES k where"
    " k.PLAYERID=:K and k.MATCHID=t.MATCHID and k.TEAMID=t.TEAMID and k.UNIQUEID=t.UNIQUEID)",
    "update GAMEPLAYERROLES set PLAYERID=:K where PLAYERID=:M",
    "delete from GROUPMEMBERS t where t.ENTITYID=:M and t.ENTITYTYPE=4 and exists (select 1 from GROUPMEMBERS k"
    " where k.ENTITYID=:K and k.ENTITYTYPE=4 and k.CATEGORYID=t.CATEGORYID)",
    "update GROUPMEMBERS set ENTITYID=:K where ENTITYID=:M and ENTITYTYPE=4",
    "delete from MATCHUMPIRES t where t.UMPIREID=:M and exists (select 1 from MATCHUMPIRES k where"
    " k.UMPIREID=:K and k.MATCHID=t.MATCHID)",
    "update MATCHUMPIRES set UMPIREID=:K where UMPIREID=:M",
    "delete from ARCHMATCHUMPIRES t where t.UMPIREID=:M and exists (select 1 from ARCHMATCHUMPIRES k where"
    " k.UMPIREID=:K and k.MATCHID=t.MATCHID)",
    "update ARCHMATCHUMPIRES set UMPIREID=:K where UMPIREID=:M",
    "update UMPIREPAYMENTS set UMPIREID=:K where UMPIREID=:M",
    "update ARCHUMPIREPAYMENTS set UMPIREID=:K where UMPIREID=:M",
    "update MEMACTIONS set PLAYER_ID=:K where PLAYER_ID=:M",
    "update OFFICIALS set PLAYERID=:K where PLAYERID=:M",
    "update ARCHOFFICIALS set PLAYERID=:K where PLAYERID=:M",
    "delete from PLAYBASE where PLAYER_ID=:M",
    "delete from PLAYERPHOTO where PLAYER_ID=:M",
    "delete from SEASONSTATS where PLAYERID=:M",
    "delete from CAREERSTATS where PLAYERID=:M and STATUS='A'",
    "update CAREERSTATS set PLAYERID=:K where PLAYERID=:M",
    "delete from ARCHSEASONSTATS t where t.PLAYERID=:M and exists (select 1 from ARCHSEASONSTATS k where"
    " k.PLAYERID=:K and k.TEAMID=t.TEAMID and k.COMPID=t.COMPID)",
    "update ARCHSEASONSTATS set PLAYERID=:K where PLAYERID=:M",
    "update PERMITHI set PLAYER_ID=:K where PLAYER_ID=:M",
    "update MATCHSCORES set P1T1=:K where P1T1=:M",
    "update MATCHSCORES set P2T1=:K where P2T1=:M",
    "update MATCHSCORES set P1T2=:K where P1T2=:M",
    "update MATCHSCORES set P2T2=:K where P2T2=:M",
    "update PERMITS set PLAYERID=:K where PLAYERID=:M",
    "update UMPIREDETAILS t set UMPIREID=:K where UMPIREID=:M and not exists (select 1 from UMPIREDETAILS k"
    " where k.UMPIREID=:K)",
    "update UMPIREDETAILS set RECSTATUS=-1 where UMPIREID=:M",
    "update PLAYERDETAILS t set PLAYER_ID=:K where PLAYER_ID=:M and not exists (select 1 from PLAYERDETAILS k"
    " where k.PLAYER_ID=:K)",
    "update PLAYERDETAILS set RECSTATUS=-1 where PLAYER_ID=:M",
    "update COACHDETAILS t set PLAYER_ID=:K where PLAYER_ID=:M and not exists (select 1 from COACHDETAILS k"
    " where k.PLAYER_ID=:K)",
    "update COACHDETAILS set RECSTATUS=-1 where PLAYER_ID=:M",
    "update MEMBERCLUBS t set PLAYER_ID=:K where PLAYER_ID=:M and not exists (select 1 from MEMBERCLUBS k where"
    " k.PLAYER_ID=:K and k.CLUB_ID=t.CLUB_ID and k.RECSTATUS=t.RECSTATUS)",
    "update MEMBERCLUBS set RECSTATUS=-1 where PLAYER_ID=:M",
    "insert into MERGEDMEMBERS (ONLINEIDFROM, ONLINEIDTO, PLAYERIDFROM, PLAYERIDTO) select"
    " (select nullif(ONLINEID, 0) from PLAYRAW where PLAYER_ID=:M), (select nullif(ONLINEID, 0) from PLAYRAW where"
    " PLAYER_ID=:K), :M, :K from RDB$DATABASE",
    "update PLAYRAW set RECSTATUS=-1 where PLAYER_ID=:M",
};

// Runs the array from top to bottom for each pair, and that order matters. Deleting the merged
// member's doubles precedes the plain update, which would otherwise carry them over to the kept
// member. A move guarded by "not exists" precedes the marking with -1, or the moved rows would
// arrive marked as deleted. The merged record is read for the filling first and marked last.
void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        enterPairs();
        state.ResumeTiming();
        // Declared before the statements, so it is destroyed after them; the queries refer to it.
        Transaction tr(*g_conn);
        // Held by pointer, so each query keeps its address while the vector grows.
        std::vector<std::unique_ptr<Query>> statements;
        for (const char *sql : kFloorStatements) {
            statements.push_back(std::make_unique<Query>(tr, QString::fromLatin1(sql)));
            // Preparing is inside the timing but happens once per iteration, so its cost is spread
            // over 200 pairs.
            statements.back()->prepare();
        }
        for (int i = 1; i <= kPairs; ++i) {
            for (auto &q : statements) {
                // Some statements, such as the delete from PLAYBASE, name only :M, so each name is
                // looked up before it is set. Setting by name also covers statements in which :M
                // occurs several times.
                if (q->paramIndex(QStringLiteral("K")) >= 0)
                    q->setParam(QStringLiteral("K"), i);
                if (q->paramIndex(QStringLiteral("M")) >= 0)
                    q->setParam(QStringLiteral("M"), kMergedBase + i);
                q->run();
            }
            // Inside the pair loop, so there are 200 commits, one per pair. The same transaction
            // object and its prepared statements carry on with the next pair afterwards.
            tr.commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

// A single iteration per repetition, since each one needs freshly entered pairs; the best of the
// five repetitions is what main compares.
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemberMerge)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // The function for filling the database is empty because both benchmarks enter the pairs
    // themselves before each iteration.
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &) {},
        [](Collector &collector) {
            // Looked up by the name of the registered function, in seconds; the printing below
            // turns it into milliseconds.
            const double merge = collector.best["BM_MemberMerge"];
            const double floor = collector.best["BM_Floor"];
            std::printf("member merge:                       %.1f ms (%d pairs, one action each)\n", merge * 1000,
                        kPairs);
            std::printf("floor (set-wise moves per pair):    %.1f ms\n", floor * 1000);
            // Guards the division. A merge of 900 ms over a floor of 600 ms prints 1.50, and lower
            // is better.
            if (floor > 0)
                std::printf("ratio member-merge: %.2f\n", merge / floor);
        });
}
