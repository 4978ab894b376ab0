// A season-rollover copy (the same teams with their registered players) of a
// 20-team competition with 500 registrations, against the floor of its work:
// the source competition, its groups, competitors and registrations read, and
// the same competition, group, competitor and registration rows inserted by
// prepared statements, in one transaction (--counters compares the engine's
// counters of both). Ends with
// "ratio comp-duplicate: <copy / floor>".
//
// Needs the blank database template (the build's pennant.fdb, or the file
// named by PENNANT_TEMPLATE_DB).

#include "../BenchSql.h"
#include "../BenchMain.h"
#include "competitions/CompetitionList.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::competitions;

namespace {

// Times DuplicateComp on a seeded competition against floorCopy, which moves the same kinds of
// rows with plain reads and prepared inserts. prepareDatabase enters the source once, and both
// sides only read it afterwards through kSource. Each timed copy gets a competition id of its own,
// which removeCopy then uses to delete it with the clock stopped, so the next repetition starts
// from the same tables. likeForLike hands the same two copies to the counter comparison without
// that removal.
constexpr int kSource = 900001;
constexpr int kTeams = 20;
constexpr int kRegistrations = 500;
db::Connection *g_conn = nullptr;
// Raised before each floor copy, so the first one is 950001. After floorCopy returns it still
// names the copy just made, which is how BM_Floor knows what to remove.
int g_floorComp = 950000;

using pennant::bench::exec;

void prepareDatabase()
{
    db::Transaction tr(*g_conn);
    exec(tr, "Insert into Comp (Comp_ID,Name,Sport_ID,Num_Teams,CompStyle,CompetitorType,NumGroups,Recstatus) "
             "values (?,'Bench',1,20,3,1,2,1)",
         {kSource});
    for (int g = 1; g <= 2; ++g)
        exec(tr, "Insert into CompGroups (CompID,GroupNo,Status,GroupName) values (?,?,'I',?)",
             {kSource, g, QStringLiteral("Pool %1").arg(g)});
    // Odd teams go to group 2 and even ones to group 1, numbered 1 to 10 within each: team 1 is
    // number 1 of group 2, team 2 number 1 of group 1, team 20 number 10 of group 1.
    for (int t = 1; t <= kTeams; ++t) {
        exec(tr, "Insert into Teams (Team_ID,Name,Recstatus,TeamIsPlayer) values (?,?,1,'F')",
             {800000 + t, QStringLiteral("Team %1").arg(t)});
        exec(tr, "Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,GroupCompetitorNo,Recstatus) "
                 "values (?,?,?,?,?,1)",
             {kSource, 800000 + t, t, 1 + t % 2, (t + 1) / 2});
    }
    // Registrations go round the teams, 25 to each: r = 1 falls to team 800002 and r = 20 to
    // 800001. PlayNo repeats within a team (800002 gets 1, 21, 1, 21 and so on), so it can't serve
    // to identify a registration.
    for (int r = 1; r <= kRegistrations; ++r)
        exec(tr, "Insert into RegPlay (Regplay_ID,Player_ID,Team_ID,Comp_ID,PlayNo,Status,Recstatus) "
                 "values (?,?,?,?,?,0,1)",
             {700000 + r, 600000 + r, 800000 + 1 + r % kTeams, kSource, r % 40});
    tr.commit();
}

TDuplicateOptions duplicateOptions()
{
    // The timed copy and the counter comparison both take their options from here, so a change
    // reaches both. The floor doesn't read them: an option that copies more rows needs matching
    // inserts in floorCopy.
    TDuplicateOptions o;
    o.duplicateTeams = true;
    o.teamMode = 2;
    o.duplicateRegisteredPlayers = true;
    o.duplicateRoundDates = true;
    return o;
}

// Outside the timing: removes the copy Comp a repetition made and reads the
// tables once, so that the engine clears the removed rows now. Each
// repetition of either side then copies into the same database, not one
// holding every copy made before it (the copy reads the registrations, and
// more of them with each copy left behind).
void removeCopy(benchmark::State &state, int comp)
{
    state.PauseTiming();
    {
        db::Transaction tr(*g_conn);
        // The rows that carry the competition's id go first and its own row last, so none is left
        // pointing at a competition already gone.
        exec(tr, "delete from RegPlay where Comp_ID=?", {comp});
        exec(tr, "delete from Competitors where CompID=?", {comp});
        exec(tr, "delete from CompGroups where CompID=?", {comp});
        exec(tr, "delete from Comp where Comp_ID=?", {comp});
        tr.commit();
    }
    // A second transaction, begun after the deletes are committed: until then the engine has to
    // keep the deleted rows and could clear nothing.
    db::Transaction tr(*g_conn);
    for (const char *table : {"RegPlay", "Competitors", "CompGroups", "Comp"}) {
        // Counting without a condition makes the engine visit the whole table, and the single
        // result row is ready only after that, so no fetch loop is needed. The table name is
        // joined into the text because a parameter can stand only for a value.
        db::Query rows(tr, QStringLiteral("select count(*) from ") + QLatin1String(table));
        rows.open();
    }
    tr.commit();
    state.ResumeTiming();
}

void BM_Duplicate(benchmark::State &state)
{
    const TDuplicateOptions o = duplicateOptions();
    for (auto _ : state) {
        const int copy = DuplicateComp(*g_conn, kSource, o);
        benchmark::DoNotOptimize(copy);
        removeCopy(state, copy);
    }
}

// Reads Sql's rows for the source competition, one list of values a row.
QList<QVariantList> readSource(db::Transaction &tr, const char *sql)
{
    QList<QVariantList> rows;
    db::Query q(tr, sql);
    // The source id is the one parameter bound, so Sql must hold exactly one placeholder. The
    // values keep the order of the select list, and floorCopy picks them by that position.
    q.setParams({kSource});
    for (q.open(); !q.eof(); q.next()) {
        QVariantList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.asVariant(i);
        rows << row;
    }
    return rows;
}

void floorCopy()
{
    const int comp = ++g_floorComp;
    db::Transaction tr(*g_conn);
    // Reads and writes share this one transaction, so the copy costs a single commit and an
    // exception on the way leaves before it.
    tr.start();
    const QList<QVariantList> source =
        readSource(tr, "select Name, Sport_ID, Num_Teams, CompStyle, CompetitorType, NumGroups from Comp where Comp_ID=?");
    const QList<QVariantList> groupRows = readSource(tr, "select GroupNo, Status, GroupName from CompGroups where CompID=?");
    const QList<QVariantList> competitors = readSource(
        tr, "select CompetitorID, CompetitorNo, GroupNo, GroupCompetitorNo from Competitors where CompID=? and Recstatus=1");
    const QList<QVariantList> registrations =
        readSource(tr, "select Player_ID, Team_ID, PlayNo from RegPlay where Comp_ID=? and Recstatus=1");
    // Checked before source[0] is used below, which would be out of range on an empty list.
    if (source.isEmpty())
        throw std::runtime_error("the source competition is missing");
    exec(tr, "Insert into Comp (Comp_ID,Name,Sport_ID,Num_Teams,CompStyle,CompetitorType,NumGroups,Recstatus) "
             "values (?,?,?,?,?,?,?,1)",
         {comp, QStringLiteral("Copy of ") + source[0][0].toString(), source[0][1], source[0][2], source[0][3],
          source[0][4], source[0][5]});
    db::Query groups(tr, "Insert into CompGroups (CompID,GroupNo,Status,GroupName) values (?,?,?,?)");
    // Prepared once and run for each row, here and for the two statements below. With the
    // competition row that makes 1 + 2 + 20 + 500 = 523 inserts.
    groups.prepare();
    for (const QVariantList &g : groupRows) {
        groups.setParams({comp, g[0], g[1], g[2]});
        groups.run();
    }
    db::Query comps(tr, "Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,GroupCompetitorNo,"
                        "Recstatus) values (?,?,?,?,?,1)");
    comps.prepare();
    for (const QVariantList &c : competitors) {
        comps.setParams({comp, c[0], c[1], c[2], c[3]});
        comps.run();
    }
    // Regplay_ID is not given, unlike in prepareDatabase, which sets its own from 700001 up; the
    // key is left to the database.
    db::Query regs(tr, "Insert into RegPlay (Player_ID,Team_ID,Comp_ID,PlayNo,Status,Recstatus) values (?,?,?,?,0,1)");
    regs.prepare();
    for (const QVariantList &r : registrations) {
        regs.setParams({r[0], r[1], comp, r[2]});
        regs.run();
    }
    tr.commit();
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        floorCopy();
        removeCopy(state, g_floorComp);
    }
}

bench::LikeForLike likeForLike()
{
    // The empty second entry means there is nothing to prepare before a run. The closing list
    // names a table, a counter and the reason why the two sides differ there; it needs updating
    // when either side starts or stops reading one of these tables.
    return {QStringLiteral("comp-duplicate"), {},
            [] { benchmark::DoNotOptimize(DuplicateComp(*g_conn, kSource, duplicateOptions())); }, floorCopy,
            {{"REGPLAY", "reads", "the copy also looks for a registration of the new competition that already holds"
                                  " the player and team (it may copy into an existing one) and for the highest key,"
                                  " to keep the generator ahead; the floor, writing into a new competition, needs"
                                  " neither"},
             {"COMPETITORS", "reads", "the copy reads its competitors once more to see whether two share a number"
                                     " or one has none (a draw would leave such a team out); the floor copies"
                                     " without looking"},
             {"KBYUPLOADERPROFILES", "reads", "the copy writes the competition row with the upload triggers switched off"
                                             " (it is no change a user made); the floor's insert fires them"}}};
}

} // namespace

BENCHMARK(BM_Duplicate)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](db::Connection &conn) {
            // prepareDatabase takes no connection and works through g_conn, so the pointer has to
            // be set first.
            g_conn = &conn;
            prepareDatabase();
        },
        [](bench::BestTimeReporter &collector) {
            // Times are in seconds, hence the factor 1000 for milliseconds. The ratio line is left
            // out if the floor has no time, which avoids dividing by zero.
            const double copy = collector.best["BM_Duplicate"], floor = collector.best["BM_Floor"];
            std::printf("season-rollover copy, %d teams, %d registrations: %.1f ms\n", kTeams, kRegistrations,
                        copy * 1000);
            std::printf("the same rows by prepared inserts:                 %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio comp-duplicate: %.2f\n", copy / floor);
        },
        likeForLike);
}
