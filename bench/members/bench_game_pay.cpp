// Game pay of 10 played matches of 30 contracted players each (15 a side),
// written by UpdateGamePayments in one transaction, beside the floor of that
// work: the same reads of each game line through statements prepared once
// and one prepared update per line, committed once. Ends with
// "ratio game-pay: <updating / floor>".

#include "../BenchMain.h"

#include <members/GamePayments.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// One pass covers kMatches * kPlayers = 300 game lines, the total that both benchmarks check their
// count against and report as items processed.
constexpr int kMatches = 10;
constexpr int kPlayers = 30;
// This one value ties three tables together: it is the CODES row's UNIQUEID, the competition's
// COMPLEVEL and the LEVELNO of every contract's details. If they differed, the level or contract
// lookup in BM_Floor would find no row.
constexpr int kLevel = 9001;
// The benchmark functions receive only their State, so they reach the scratch database through
// this pointer, which main hands to RunOnScratchDatabase.
Connection *g_conn = nullptr;

// Enters everything in one transaction. The rows are chosen so that every game line can be paid:
// all matches are played, all fall inside the contracts' dates, and each player has a contract
// with details at the competition's level.
void enterWorld(Connection &conn)
{
    Transaction tr(conn);
    // Builds a new Query on each call, which suits the few single rows. The loops further down
    // reuse one Query per table instead.
    auto run = [&](const QString &sql, const QVariantList &params = {}) {
        Query q(tr, sql);
        q.setParams(params);
        q.run();
    };
    run("insert into CODES (UNIQUEID, CODETYPE, CODEID, SPORTID, NAME, IS_ACTIVE, RECSTATUS)"
        " values (?, -21, 91, -1, 'Firsts', 'T', 1)",
        {kLevel});
    run("insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS, COMPLEVEL)"
        " values (31, 'Spring Cup', 1, '2025-03-01', 'M', 1, ?)",
        {kLevel});
    run("insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (41, 'Home', 4)");
    run("insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (42, 'Away', 4)");
    Query player(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, 'P', 1)");
    Query contract(tr, "insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, PARENT_ID, STARTDATE, ENDDATE, ISACTIVE)"
                       " values (?, ?, ?, '2025-03-01', '2025-09-30', 'T')");
    // Two base games count before the first match. Games 1 to 5 pay 100 for a win and 50 for a
    // loss, games 6 to 1000 pay 150 and 70. A player's first three matches are therefore games 3,
    // 4 and 5, and the fourth is already in the second range, so both ranges are used.
    Query details(tr, "insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES, GAMESTART1, GAMEEND1, WINPAY1,"
                      " LOSSPAY1, GAMESTART2, GAMEEND2, WINPAY2, LOSSPAY2) values (?, ?, 2, 1, 5, 100, 50, 6, 1000, 150, 70)");
    for (int p = 1; p <= kPlayers; ++p) {
        const int id = 1000 + p;
        player.setParams({id, QStringLiteral("Player %1").arg(p)});
        player.run();
        contract.setParams({id, id, id});
        contract.run();
        details.setParams({id, kLevel});
        details.run();
    }
    Query match(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED,"
                    " WINNER, RECSTATUS) values (?, 31, -1, 41, 42, ?, ?, 'T', ?, 1)");
    Query line(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)");
    for (int m = 0; m < kMatches; ++m) {
        // Matches are a week apart, from 8 March to 10 May 2025, within the contracts' March to
        // September. Matches 0, 3, 6 and 9 get winner 0, which BM_Floor's query counts as won for
        // either side; team 41 wins the others.
        match.setParams({500 + m, QDate(2025, 3, 8).addDays(7 * m), m + 1, m % 3 == 0 ? 0 : 41});
        match.run();
        for (int p = 1; p <= kPlayers; ++p) {
            // Players 1001 to 1015 play for team 41 and 1016 to 1030 for team 42, in every match.
            line.setParams({500 + m, 1000 + p, p <= kPlayers / 2 ? 41 : 42});
            line.run();
        }
    }
    tr.commit();
}

void BM_GamePay(benchmark::State &state)
{
    for (auto _ : state) {
        // The transaction and its commit are inside the timed loop, as in BM_Floor. Since the work
        // is committed, later repetitions write over payments that are already there, and the
        // number of lines stays the same.
        Transaction tr(*g_conn);
        int written = 0;
        for (int m = 0; m < kMatches; ++m)
            written += UpdateGamePayments(tr, 500 + m, -1, -1);
        tr.commit();
        if (written != kMatches * kPlayers)
            state.SkipWithError("not every game line was paid");
    }
    state.SetItemsProcessed(state.iterations() * kMatches * kPlayers);
}

// The same reads per game line, prepared once, and one prepared update each.
void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        {
            // The inner block ends the life of the statements before the commit. They are built
            // inside the timed loop, so their setup counts towards the floor once per pass.
            Query lines(tr, "Select MatchID, TeamID, PlayerID from GamePlayers where MatchID=?");
            Query match(tr, "Select Played, Match_Date from Matches where Match_ID=?");
            Query level(tr, "Select Coalesce(c.CompLevel,0) from Comp c join Matches m on m.Comp_ID=c.Comp_ID"
                            " join Codes c2 on c.CompLevel=c2.UniqueID and c2.CodeType=-21 where m.Match_ID=?");
            // Only the presence of a row matters: it comes back when the team won or when Winner
            // is 0.
            Query won(tr, "Select Match_ID from Matches where (Winner=0 or Winner=?) and Match_ID=?");
            // The newest contract covering the match date wins, with the higher Contract_ID
            // breaking ties. The values are read by position below, so the column order must stay
            // as it is.
            Query contract(tr, "Select first 1 d.BaseGames, c.StartDate, d.GameStart1, d.GameEnd1, d.WinPay1,"
                               " d.LossPay1, d.GameStart2, d.GameEnd2, d.WinPay2, d.LossPay2, d.GameStart3,"
                               " d.GameEnd3, d.WinPay3, d.LossPay3 from Contracts c join ContractDetails d"
                               " on c.Contract_ID=d.Contract_ID and d.LevelNo=? where c.IsActive='T' and"
                               " c.Player_ID=? and Cast(? as Date) between c.StartDate and c.EndDate"
                               " order by c.StartDate desc, c.Contract_ID desc");
            // Both date bounds are inclusive, so the match being paid is itself counted.
            Query games(tr, "Select count(g.MatchID) from GamePlayers g join Matches m on g.MatchID=m.Match_ID"
                            " join Comp c on c.Comp_ID=m.Comp_ID where m.Played='T' and m.Match_Date between ?"
                            " and ? and c.CompLevel=? and g.PlayerID=?");
            Query update(tr, "Update GamePlayers set Payment=? where MatchID=? and TeamID=? and PlayerID=?");
            int n = 0;
            for (int m = 0; m < kMatches; ++m) {
                // The lines are copied out and the cursor closed before any update, because the
                // updates write to the same GamePlayers rows that the cursor reads.
                struct Line { int match, team, player; };
                QList<Line> todo;
                lines.setParams({500 + m});
                for (lines.open(); !lines.eof(); lines.next())
                    todo.append({lines.asInt(0), lines.asInt(1), lines.asInt(2)});
                lines.close();
                for (const Line &l : todo) {
                    match.setParams({l.match});
                    match.open();
                    const QDate date = match.asDate(1);
                    match.close();
                    level.setParams({l.match});
                    level.open();
                    const int lv = level.asInt(0);
                    level.close();
                    won.setParams({l.team, l.match});
                    won.open();
                    const bool w = !won.eof();
                    won.close();
                    contract.setParams({lv, l.player, date});
                    contract.open();
                    const int base = contract.asInt(0);
                    const QDate start = contract.asDate(1);
                    // The first index is the range of games, the second is 0 for a win and 1 for a
                    // loss. The values are copied here, before the contract query is closed.
                    const double pays[2][2] = {{contract.asDouble(4), contract.asDouble(5)},
                                               {contract.asDouble(8), contract.asDouble(9)}};
                    const int end1 = contract.asInt(3);
                    contract.close();
                    games.setParams({start, date, lv, l.player});
                    games.open();
                    const int g = base + games.asInt(0);
                    games.close();
                    // For match 500, g = 2 + 1 = 3 and the winner is 0, so both sides get 100. For
                    // match 504, g = 2 + 5 = 7 is past end1 = 5 and team 41 won, so a player of
                    // team 42 gets pays[1][1] = 70. Two ranges suffice because the second runs to
                    // 1000.
                    const double pay = pays[g <= end1 ? 0 : 1][w ? 0 : 1];
                    update.setParams({pay, l.match, l.team, l.player});
                    update.run();
                    ++n;
                }
            }
            if (n != kMatches * kPlayers)
                state.SkipWithError("not every game line was read");
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kMatches * kPlayers);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

// Each repetition is a single pass. Benchmarks run in the order they are registered, so the floor
// is the first to fill in the payments.
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GamePay)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterWorld(conn); },
        [](Collector &collector) {
            // The keys must match the names of the registered functions. The times are in seconds,
            // hence the factor of 1000 for milliseconds.
            const double pay = collector.best["BM_GamePay"];
            const double floor = collector.best["BM_Floor"];
            std::printf("game pay of %d matches of %d players: %.1f ms\n", kMatches, kPlayers, pay * 1000);
            std::printf("floor (same reads prepared once):    %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio game-pay: %.2f\n", pay / floor);
        });
}
