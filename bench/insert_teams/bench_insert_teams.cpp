// Entering 40 teams of 25 registered players each into a competition through
// the insert routine (numbers, counts, competitor rows, registrations copied),
// against the floor of its work: the competition row, each team with its club,
// its current competition and its registrations read; the same COMPETITORS,
// team number and REGPLAY rows written through prepared statements and the
// competition's count once, in one transaction (--counters compares the
// engine's counters of both). Ends with
// "ratio insert-teams: <insert / floor>".
//
// Needs the blank database template (the build's pennant.fdb, or the file
// named by PENNANT_TEMPLATE_DB).

#include "../BenchSql.h"
#include "../BenchMain.h"
#include "competitions/InsertTeams.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::competitions;

namespace {

constexpr int kTeams = 40;
constexpr int kPlayers = 25;
constexpr int kFirstTeam = 800001;
db::Connection *g_conn = nullptr;
int g_nextComp = 900000;

using pennant::bench::exec;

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

// The competition goes again with its competitors and registrations, so that
// the next run finds the teams in none, in a database holding no more rows
// than the run before found (the entry looks up each team's competitions and
// would read more of them with every competition left behind); the tables
// are read once so that the engine clears the removed rows now, not in a
// later run.
void releaseTeams(int compId)
{
    {
        db::Transaction tr(*g_conn);
        exec(tr, "delete from RegPlay where Comp_ID=?", {compId});
        exec(tr, "delete from Competitors where CompID=?", {compId});
        exec(tr, "delete from Comp where Comp_ID=?", {compId});
        tr.commit();
    }
    db::Transaction tr(*g_conn);
    for (const char *table : {"RegPlay", "Competitors", "Comp"}) {
        db::Query rows(tr, QStringLiteral("select count(*) from ") + QLatin1String(table));
        rows.open();
    }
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

void floorInsert(int comp)
{
    db::Transaction tr(*g_conn);
    tr.start();
    db::Query compRow(tr, "Select Abbreviation, Finals_Quals, Started, Num_Teams, Teams_Registered, CompStyle from Comp"
                          " where Comp_ID=?");
    compRow.setParams({comp});
    compRow.open();
    const QString abbreviation = compRow.asString(0).trimmed();
    const int registered = compRow.isNull(4) ? 0 : compRow.asInt(4);
    compRow.close();
    db::Query team(tr, "Select t.Name, c.Abbreviation from Teams t left join Clubs c on c.Club_ID=t.Club_ID"
                       " where t.Team_ID=?");
    db::Query other(tr, "Select c1.CompID from Competitors c1 join Comp c2 on c1.CompID=c2.Comp_ID where"
                        " c1.Recstatus=1 and c2.Recstatus in (0,1) and c2.CompetitorType=1 and c1.CompetitorID=?");
    db::Query players(tr, "Select Player_ID, PlayNo from RegPlay where Team_ID=? and Comp_ID=0");
    db::Query competitor(tr, "Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,GroupCompetitorNo,"
                             "Alternate_ID,RecStatus) values (?,?,?,-1,-1,?,1)");
    db::Query number(tr, "Update Teams set Team_Number=? where Team_ID=?");
    db::Query reg(tr, "Insert into RegPlay (Player_ID,Team_ID,Comp_ID,PlayNo,PlayPos,Status,Is_Active,FinalsQual,"
                      "RecStatus,Finals) values (?,?,?,?,0,0,'T',0,1,'T')");
    for (int t = 0; t < kTeams; ++t) {
        const int teamId = kFirstTeam + t;
        team.setParams({teamId});
        team.open();
        const QString club = team.asString(1).trimmed();
        team.close();
        other.setParams({teamId});
        other.open();
        benchmark::DoNotOptimize(other.eof());
        other.close();
        competitor.setParams({comp, teamId, t + 1, (club + abbreviation).left(20)});
        competitor.run();
        number.setParams({t + 1, teamId});
        number.run();
        QList<QVariantList> rows;
        players.setParams({teamId});
        for (players.open(); !players.eof(); players.next())
            rows << QVariantList{players.asVariant(0), players.asVariant(1)};
        players.close();
        for (const QVariantList &r : rows) {
            reg.setParams({r[0], teamId, comp, r[1]});
            reg.run();
        }
    }
    db::Query count(tr, "Update Comp set Teams_Registered=? where Comp_ID=?");
    count.setParams({registered + kTeams, comp});
    count.run();
    tr.commit();
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const int comp = newComp();
        state.ResumeTiming();
        floorInsert(comp);
        state.PauseTiming();
        releaseTeams(comp);
        state.ResumeTiming();
    }
}

int g_countedComp = 0;

bench::LikeForLike likeForLike()
{
    return {QStringLiteral("insert-teams"),
            [] {
                if (g_countedComp)
                    releaseTeams(g_countedComp);
                g_countedComp = newComp();
            },
            [] {
                const TInsertTeamsResult r = InsertTeams(*g_conn, g_countedComp, allTeams(), true);
                if (r.inserted.size() != kTeams)
                    throw std::runtime_error("not every team was inserted");
            },
            [] { floorInsert(g_countedComp); },
            {{"COMPETITORS", "reads", "the insert finds each team's first free number by reading the competitors"
                                      " entered so far (0 + 1 + ... + 39 rows); the floor numbers them in order"},
             {"COMP", "updates", "the insert counts each team into the competition as it enters; the floor writes"
                                 " the count once"},
             {"COMP", "reads", "the insert reads the competition row again for each team (size, style, count)"},
             {"KBYUPLOADERPROFILES", "reads", "the upload trigger reads its profiles once per written competition row:"
                                             " the insert writes it once per team"}}};
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_InsertTeams)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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
        },
        likeForLike);
}
