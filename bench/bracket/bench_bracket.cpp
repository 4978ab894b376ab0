// The bracket of a 128-team knockout with a third-place play-off (the group's
// matches read once and their links followed in memory, the grid laid out)
// beside the floor of its work: the one select of its matches, rows fetched. Ends with
// "ratio bracket-build: <bracket / select>".
//
// Needs the blank database template (the build's pennant.fdb, or the file
// named by PENNANT_TEMPLATE_DB).
#include "../BenchMain.h"

#include "competitions/Bracket.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::competitions;

namespace {

// Enters one knockout draw, then times turning its match rows into a bracket against merely
// fetching those rows. main hands enterDraw to the scratch-database runner, and both benchmarks
// read what it entered through g_conn. They ask for the same competition and group, so the ratio
// shows what the bracket costs beyond its select. The reporter then gives main each best time
// under the benchmark's function name.
constexpr int kComp = 900100;
constexpr int kTeams = 128;
db::Connection *g_conn = nullptr;

void enterDraw(db::Connection &conn)
{
    db::Transaction tr(conn);
    db::Query(tr, QStringLiteral("Insert into Comp (Comp_ID,Name,Sport_ID,Num_Teams,CompStyle,CompetitorType,"
                                 "Started,Recstatus) values (900100,'Bench Knockout',1,128,2,1,'T',1)"))
        .execute();
    db::Query team(tr, QStringLiteral("Insert into Teams (Team_ID,Name,Recstatus,TeamIsPlayer) values (?,?,1,'F')"));
    db::Query competitor(tr, QStringLiteral("Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,"
                                            "GroupCompetitorNo,SeedNo,Recstatus) values (?,?,?,-1,-1,?,1)"));
    for (int t = 1; t <= kTeams; ++t) {
        team.setParams({800000 + t, QStringLiteral("Team %1").arg(t)});
        team.execute();
        // Teams 1 to 8 are seeded; the others get a null SeedNo, not 0.
        competitor.setParams({kComp, 800000 + t, t, t <= 8 ? QVariant(t) : QVariant()});
        competitor.execute();
    }
    db::Query match(tr, QStringLiteral("Insert into Matches (Match_ID,Comp_ID,GroupNo,RoundNo,Match_Number,Team_1,"
                                       "Team_2,Winnerto,Loserto,Team1From,Team2From,Team1HowThere,Team2HowThere,"
                                       "Played,ResultDesc1,Recstatus) values (?,?,-1,?,?,?,?,?,?,?,?,?,?,'F',"
                                       "'Unplayed',1)"));
    // Rounds of 64, 32, ... 1 matches; the semi-finals' losers meet in a play-off.
    int id = 500000, number = 0, first = 0, inRound = kTeams / 2;
    QList<int> previous;
    int round = 1;
    // Has to match kTeams (128 is 2 to the 7th): the loop halves down to the final by itself, but
    // the links to the final and the play-off are chosen by this number.
    const int rounds = 7;
    int playOff = 600000;
    while (inRound >= 1) {
        QList<int> current;
        for (int j = 0; j < inRound; ++j)
            current << id + first + j;
        for (int j = 0; j < inRound; ++j) {
            const int matchId = current.at(j);
            // Ids run on from round to round, so two neighbouring matches share one target. In
            // round 1, j = 4 and j = 5 both give 500000 + 0 + 64 + 2 = 500066. The final gets 0,
            // as no match follows it.
            const int next = round < rounds ? id + first + inRound + j / 2 : 0;
            const int loser = round == rounds - 1 ? playOff : 0;
            const bool r1 = round == 1;
            // Round 1 alone names teams; later matches hold 0 and name their two feeders, the
            // reverse of Winnerto: 500066 is j = 2 of round 2 and comes from 500004 and 500005.
            match.setParams({matchId, kComp, round, ++number, r1 ? 800001 + 2 * j : 0, r1 ? 800002 + 2 * j : 0,
                             next, loser, r1 ? 0 : previous.at(2 * j), r1 ? 0 : previous.at(2 * j + 1),
                             r1 ? QString() : QStringLiteral("W"), r1 ? QString() : QStringLiteral("W")});
            match.execute();
        }
        first += inRound;
        previous = current;
        inRound /= 2;
        ++round;
    }
    // The play-off shares round 7 with the final. Its from fields are 0, so only Loserto of the
    // semi-finals 500124 and 500125 ties it to them.
    match.setParams({playOff, kComp, rounds, ++number, 0, 0, 0, 0, 0, 0, QStringLiteral("L"), QStringLiteral("L")});
    match.execute();
    tr.commit();
}

void BM_Bracket(benchmark::State &state)
{
    for (auto _ : state) {
        const TBracket b = BuildBracket(ReadBracketMatches(*g_conn, kComp, -1, 1), false);
        benchmark::DoNotOptimize(b.cells.size());
    }
}

void BM_Select(benchmark::State &state)
{
    for (auto _ : state) {
        db::Transaction tr(*g_conn, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, BracketMatchesSql(1));
        q.setParams({kComp, -1});
        int rows = 0;
        // Every row is fetched, since opening the query alone would leave most of the floor's work
        // undone.
        for (q.open(); !q.eof(); q.next())
            rows += q.asInt(0) != 0;
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace

BENCHMARK(BM_Bracket)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Select)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterDraw, [](bench::BestTimeReporter &c) {
            const double bracket = c.best["BM_Bracket"], select = c.best["BM_Select"];
            std::printf("bracket of a %d-team knockout with a play-off: %.2f ms\n", kTeams, bracket * 1000);
            std::printf("one select of its matches: %.2f ms\n", select * 1000);
            std::printf("ratio bracket-build: %.2f\n", select > 0 ? bracket / select : 0.0);
        });
}
