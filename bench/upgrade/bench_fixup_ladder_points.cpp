// The fix-up that recomputes the ladder points of every current match
// (UpdateLadderPts, as an upgrade line runs it by name) over 20,000 played
// matches of 20 competitions, against the floor of its work: the one select
// of the matches with their competitions' points rules, and the same 20,000
// updates of the two ladder-point columns through one prepared statement, in
// one transaction. Both run in the same process on the same embedded database
// (a copy of the database template). Ends with
// "ratio fixup-ladder-points: <fix-up / floor>".

#include "../BenchMain.h"
#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <maintenance/fixups/Fixups.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kComps = 20;
constexpr int kMatches = 20000;
Connection *g_conn = nullptr;

void enterMatches(Connection &conn)
{
    Transaction tr(conn);
    Query comp(tr, "insert into COMP (COMP_ID, SPORT_ID, WIN_PTS, LOSS_PTS, DRAW_PTS, RECSTATUS) values (?, 2, 4, 0, 2, 1)");
    for (int c = 1; c <= kComps; ++c) {
        comp.setParams({c});
        comp.run();
    }
    Query match(tr, "insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, WINNER, PLAYED, FORFEIT, RECSTATUS)"
                    " values (?, ?, ?, ?, ?, 'T', 'F', 1)");
    match.prepare();
    for (int m = 1; m <= kMatches; ++m) {
        const int team1 = 100 + m % 40, team2 = 200 + m % 40;
        match.setParams({m, 1 + m % kComps, team1, team2, m % 3 == 0 ? QVariant() : QVariant(m % 2 ? team1 : team2)});
        match.run();
    }
    tr.commit();
}

void BM_FixupLadderPoints(benchmark::State &state)
{
    for (auto _ : state)
        fixups::UpdateLadderPts(*g_conn, nullptr);
    state.SetItemsProcessed(state.iterations() * kMatches);
}

// The same rows read by one select, the same points (win, loss or draw
// points of the competition) and the same updates by one prepared statement.
void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        struct Row
        {
            int id;
            double p1, p2;
        };
        std::vector<Row> rows;
        {
            Query q(tr, "Select m.Match_ID,m.Team_1,m.Team_2,m.Winner,c.Win_Pts,c.Loss_Pts,c.Draw_Pts from Matches m"
                        " left join Comp c on c.Comp_ID=m.Comp_ID where m.RecStatus=1 and m.Comp_ID in"
                        " (Select Comp_ID from Comp where Recstatus in (0,1))");
            for (q.open(); !q.eof(); q.next()) {
                const bool hasWinner = !q.isNull(3);
                const int winner = q.asInt(3);
                Row r{q.asInt(0), q.asDouble(6), q.asDouble(6)};
                if (hasWinner && winner == q.asInt(1))
                    r = {r.id, q.asDouble(4), q.asDouble(5)};
                else if (hasWinner && winner == q.asInt(2))
                    r = {r.id, q.asDouble(5), q.asDouble(4)};
                rows.push_back(r);
            }
        }
        Query upd(tr, "Update Matches Set Team_1_Ladder_Pts=?,Team_2_Ladder_Pts=? where Match_ID=?");
        upd.prepare();
        for (const Row &r : rows) {
            upd.setParams({r.p1, r.p2, r.id});
            upd.run();
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kMatches);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FixupLadderPoints)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterMatches(conn); },
        [](Collector &collector) {
            const double fixup = collector.best["BM_FixupLadderPoints"];
            const double floor = collector.best["BM_Floor"];
            std::printf("UpdateLadderPts:                          %.1f ms (%d matches)\n", fixup * 1000, kMatches);
            std::printf("floor (one select, one prepared update): %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio fixup-ladder-points: %.2f\n", fixup / floor);
        });
}
