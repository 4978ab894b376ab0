// The club championship of 40 clubs of 8 teams (one team of each club in each
// of 8 competitions, 18 rounds of ladder rows each), in wins mode, against the
// floor of its work: the current clubs read, the latest ladder rows of the
// included competitors of current clubs read in one select, and the team and
// club points written through prepared updates, in one transaction
// (--counters compares the engine's counters of both). Both run in the same process on the same
// embedded database (a copy of the database template). Ends with
// "ratio club-championship: <championship / floor>".

#include "../BenchMain.h"

#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kClubs = 40;
constexpr int kComps = 8;
constexpr int kRounds = 18;
Connection *g_conn = nullptr;

// Clubs 1..40; competition c (1..8) holds team c*1000+club of every club;
// every team has a ladder row for each round.
void enterClubs(Connection &conn)
{
    Transaction tr(conn);
    Query club(tr, "insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)");
    for (int c = 1; c <= kClubs; ++c) {
        club.setParams({c, QStringLiteral("Club %1").arg(c)});
        club.run();
    }
    Query comp(tr, "insert into COMP (COMP_ID, NAME, COMPETITORTYPE, NUM_ROUNDS, RECSTATUS) values (?, ?, 1, ?, 1)");
    Query team(tr, "insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (?, ?, ?)");
    Query entrant(tr, "insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS, INCLUDEINCHAMP, POINTSPERWIN, "
                      "POINTSPERDRAW, POINTSPERLOSS, POINTSPERBYE) values (?, ?, -1, 1, 'T', 3, 1, 0.5, 2)");
    Query ladder(tr, "insert into LADDERS2 (COMPID, TEAMID, ROUNDNO, GROUPNO, PLAYED, WON, DRAWN, LOST, BYES, POINTS, "
                     "INCLUDEINLADDER) values (?, ?, ?, -1, ?, ?, ?, ?, ?, ?, 'T')");
    ladder.prepare();
    for (int k = 1; k <= kComps; ++k) {
        comp.setParams({k, QStringLiteral("Grade %1").arg(k), kRounds});
        comp.run();
        for (int c = 1; c <= kClubs; ++c) {
            const int id = k * 1000 + c;
            team.setParams({id, QStringLiteral("Team %1").arg(id), c});
            team.run();
            entrant.setParams({k, id});
            entrant.run();
            for (int r = 1; r <= kRounds; ++r) {
                const int won = (r * (c + k)) % (r + 1), drawn = r % 3 == 0 ? 1 : 0, byes = r / 9;
                ladder.setParams({k, id, r, r, won, drawn, r - won - drawn - byes, byes, 4.0 * won + drawn});
                ladder.run();
            }
        }
    }
    tr.commit();
}

void BM_ClubChampionship(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state)
        stats.CalculateClubChampionship(QStringLiteral("Wins"));
    state.SetItemsProcessed(state.iterations() * kClubs * kComps);
}

void floorChampionship()
{
    Transaction tr(*g_conn);
    tr.start();
    {
        // The current clubs (each gets its points, also none), then every
        // included competitor of a current club with its latest ladder row.
        Query clubList(tr, "select CLUB_ID from CLUBS where RECSTATUS = 1 and CLUB_ID > -1");
        QHash<int, double> clubs;
        for (clubList.open(); !clubList.eof(); clubList.next())
            clubs.insert(clubList.asInt(0), 0.0);
        Query q(tr, "select x.CLUB_ID, x.COMPID, x.COMPETITORID, x.GROUPNO, l.WON * x.POINTSPERWIN + "
                    "l.DRAWN * x.POINTSPERDRAW + l.LOST * x.POINTSPERLOSS + l.BYES * x.POINTSPERBYE "
                    "from (select t.CLUB_ID, c.COMPID, c.COMPETITORID, c.GROUPNO, c.POINTSPERWIN, c.POINTSPERDRAW, "
                    "c.POINTSPERLOSS, c.POINTSPERBYE, (select max(l2.ROUNDNO) from LADDERS2 l2 where "
                    "l2.COMPID = c.COMPID and l2.TEAMID = c.COMPETITORID and l2.GROUPNO + 0 = c.GROUPNO) as LASTROUND "
                    "from COMPETITORS c join COMP cp on cp.COMP_ID = c.COMPID and cp.RECSTATUS = 1 and "
                    "cp.COMPETITORTYPE = 1 join TEAMS t on t.TEAM_ID = c.COMPETITORID "
                    "join CLUBS cl on cl.CLUB_ID = t.CLUB_ID and cl.RECSTATUS = 1 and cl.CLUB_ID > -1 "
                    "where c.INCLUDEINCHAMP = 'T' and c.RECSTATUS = 1 and c.GROUPNO < 1000) x "
                    "join LADDERS2 l on l.COMPID = x.COMPID and l.TEAMID = x.COMPETITORID and "
                    "l.ROUNDNO = x.LASTROUND and l.GROUPNO = x.GROUPNO");
        Query team(tr, "update COMPETITORS set TEAMCHAMPPTS = ? where COMPID = ? and COMPETITORID = ? and GROUPNO = ?");
        Query club(tr, "update CLUBS set CHAMPPTS = ? where CLUB_ID = ?");
        team.prepare();
        club.prepare();
        struct Entry
        {
            int club, comp, team, group;
            double points;
        };
        QList<Entry> entries;
        for (q.open(); !q.eof(); q.next())
            entries.append({q.asInt(0), q.asInt(1), q.asInt(2), q.asInt(3), q.asDouble(4)});
        q.close();
        for (const Entry &e : entries) {
            team.setParams({e.points, e.comp, e.team, e.group});
            team.run();
            clubs[e.club] += e.points;
        }
        for (auto it = clubs.constBegin(); it != clubs.constEnd(); ++it) {
            club.setParams({it.value(), it.key()});
            club.run();
        }
    }
    tr.commit();
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state)
        floorChampionship();
    state.SetItemsProcessed(state.iterations() * kClubs * kComps);
}

bench::LikeForLike likeForLike()
{
    return {QStringLiteral("club-championship"), {},
            [] {
                TStatsModule stats(*g_conn);
                stats.CalculateClubChampionship(QStringLiteral("Wins"));
            },
            floorChampionship, {}};
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ClubChampionship)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterClubs,
        [](Collector &collector) {
            const double champ = collector.best["BM_ClubChampionship"];
            const double floor = collector.best["BM_Floor"];
            std::printf("club championship:           %.1f ms (%d clubs, %d teams, %d ladder rows)\n", champ * 1000,
                        kClubs, kClubs * kComps, kClubs * kComps * kRounds);
            std::printf("floor (one select, updates): %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio club-championship: %.2f\n", champ / floor);
        },
        likeForLike);
}
