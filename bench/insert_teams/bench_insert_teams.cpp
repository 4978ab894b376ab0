// Entering 40 teams of 25 registered players each into a competition through
// the insert routine (numbers, counts, competitor rows, registrations copied),
// against the floor of its work: the same COMPETITORS and REGPLAY rows through
// two prepared inserts in one transaction. Ends with
// "ratio insert-teams: <insert / floor>".
//
// Needs the blank database template (the build's pennant.fdb, or the file
// named by PENNANT_TEMPLATE_DB).

#include "../BenchMain.h"
#include "competitions/InsertTeams.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

using namespace pennant;
using namespace pennant::competitions;

namespace {

constexpr int kTeams = 40;
constexpr int kPlayers = 25;
constexpr int kFirstTeam = 800001;
db::Connection *g_conn = nullptr;
int g_nextComp = 900000;

void exec(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    db::Query q(tr, sql);
    q.setParams(params);
    q.execute();
}

void enterTeams(db::Connection &conn)
{
    db::Transaction tr(conn);
    exec(tr, "Insert into Clubs (Club_ID,Name,Abbreviation,Recstatus) values (77,'Harbour','HB',1)");
    db::Query player(tr, "Insert into Playraw (Player_ID,Surname) values (?,?)");
    db::Query reg(tr, "Insert into RegPlay (Player_ID,Team_ID,Comp_ID,PlayNo,Status,Recstatus) values (?,?,0,?,0,1)");
    for (int t = 0; t < kTeams; ++t) {
        exec(tr, "Insert into Teams (Team_ID,Name,Club_ID,Recstatus,TeamIsPlayer) values (?,?,77,1,'F')",
             {kFirstTeam + t, QStringLiteral("Team %1").arg(t + 1)});
        for (int p = 0; p < kPlayers; ++p) {
            const int id = 600000 + t * kPlayers + p;
            player.setParams({id, QStringLiteral("Player %1").arg(id)});
            player.execute();
            reg.setParams({id, kFirstTeam + t, QString::number(p + 1)});
            reg.execute();
        }
    }
    tr.commit();
}

// A fresh competition with room for every team.
int newComp()
{
    const int id = ++g_nextComp;
    db::Transaction tr(*g_conn);
    exec(tr, "Insert into Comp (Comp_ID,Name,Abbreviation,Sport_ID,Num_Teams,Teams_Registered,CompStyle,CompetitorType,"
             "Started,Recstatus) values (?,'Bench','BN',1,?,0,1,1,'F',1)",
         {id, kTeams});
    tr.commit();
    return id;
}

// The teams leave the competition again, so that the next run finds them in none.
void releaseTeams(int compId)
{
    db::Transaction tr(*g_conn);
    exec(tr, "Update Competitors set Recstatus=-1 where CompID=?", {compId});
    tr.commit();
}

QList<int> allTeams()
{
    QList<int> teams;
    for (int t = 0; t < kTeams; ++t)
        teams << kFirstTeam + t;
    return teams;
}

void BM_InsertTeams(benchmark::State &state)
{
    const QList<int> teams = allTeams();
    for (auto _ : state) {
        state.PauseTiming();
        const int comp = newComp();
        state.ResumeTiming();
        const TInsertTeamsResult r = InsertTeams(*g_conn, comp, teams, true);
        state.PauseTiming();
        releaseTeams(comp);
        state.ResumeTiming();
        if (r.inserted.size() != kTeams)
            state.SkipWithError("not every team was inserted");
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const int comp = newComp();
        state.ResumeTiming();
        db::Transaction tr(*g_conn);
        db::Query competitor(tr, "Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,GroupCompetitorNo,"
                                 "Alternate_ID,RecStatus) values (?,?,?,-1,-1,'HBBN',1)");
        db::Query reg(tr, "Insert into RegPlay (Player_ID,Team_ID,Comp_ID,PlayNo,PlayPos,Status,Is_Active,FinalsQual,"
                          "RecStatus,Finals) values (?,?,?,?,0,0,'T',0,1,'T')");
        for (int t = 0; t < kTeams; ++t) {
            competitor.setParams({comp, kFirstTeam + t, t + 1});
            competitor.execute();
            for (int p = 0; p < kPlayers; ++p) {
                reg.setParams({600000 + t * kPlayers + p, kFirstTeam + t, comp, QString::number(p + 1)});
                reg.execute();
            }
        }
        tr.commit();
        state.PauseTiming();
        releaseTeams(comp);
        state.ResumeTiming();
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertTeams)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](db::Connection &conn) { enterTeams(conn); },
        [](Collector &collector) {
            const double insert = collector.best["BM_InsertTeams"];
            const double floor = collector.best["BM_Floor"];
            std::printf("insert teams:                 %.1f ms (%d teams, %d registered players each)\n", insert * 1000,
                        kTeams, kPlayers);
            std::printf("floor (two prepared inserts): %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio insert-teams: %.2f\n", insert / floor);
        });
}
