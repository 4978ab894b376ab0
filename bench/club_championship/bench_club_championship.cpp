// The club championship of 40 clubs of 8 teams (one team of each club in each
// of 8 competitions, 18 rounds of ladder rows each), in wins mode, against the
// floor of its work: the final ladder rows of the included competitors read
// in one select and the team and club points written through prepared
// updates, in one transaction. Both run in the same process on the same
// embedded database (a copy of the database template). Ends with
// "ratio club-championship: <championship / floor>".

#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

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

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        {
            Query q(tr, "select t.CLUB_ID, c.COMPID, c.COMPETITORID, c.GROUPNO, l.WON * c.POINTSPERWIN + "
                        "l.DRAWN * c.POINTSPERDRAW + l.LOST * c.POINTSPERLOSS + l.BYES * c.POINTSPERBYE "
                        "from COMPETITORS c join TEAMS t on t.TEAM_ID = c.COMPETITORID "
                        "join COMP cp on cp.COMP_ID = c.COMPID "
                        "join LADDERS2 l on l.COMPID = c.COMPID and l.TEAMID = c.COMPETITORID "
                        "and l.GROUPNO = c.GROUPNO and l.ROUNDNO = cp.NUM_ROUNDS "
                        "where c.INCLUDEINCHAMP = 'T' and c.RECSTATUS = 1");
            Query team(tr, "update COMPETITORS set TEAMCHAMPPTS = ? where COMPID = ? and COMPETITORID = ? and GROUPNO = ?");
            Query club(tr, "update CLUBS set CHAMPPTS = ? where CLUB_ID = ?");
            team.prepare();
            club.prepare();
            QHash<int, double> clubs;
            for (q.open(); !q.eof(); q.next()) {
                team.setParams({q.asDouble(4), q.asInt(1), q.asInt(2), q.asInt(3)});
                team.run();
                clubs[q.asInt(0)] += q.asDouble(4);
            }
            for (auto it = clubs.constBegin(); it != clubs.constEnd(); ++it) {
                club.setParams({it.value(), it.key()});
                club.run();
            }
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kClubs * kComps);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClubChampionship)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = pennant::bench::CopyTemplateDatabase(dir, QStringLiteral(PENNANT_TEMPLATE_DB_PATH));
    if (path.isEmpty())
        return 1;
    try {
        Connection conn;
        conn.open({path, "SYSDBA", {}, {}, 15});
        enterClubs(conn);
        g_conn = &conn;
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        g_conn = nullptr;
        conn.close();
        const double champ = collector.best["BM_ClubChampionship"];
        const double floor = collector.best["BM_Floor"];
        std::printf("club championship:           %.1f ms (%d clubs, %d teams, %d ladder rows)\n", champ * 1000, kClubs,
                    kClubs * kComps, kClubs * kComps * kRounds);
        std::printf("floor (one select, updates): %.1f ms\n", floor * 1000);
        if (floor > 0)
            std::printf("ratio club-championship: %.2f\n", champ / floor);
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
