// Opening one member in the Member Details window (OpenMember on a window
// built outside the timing) in a database of 50,000 members, beside the floor
// of the same selects run directly: the member row, its photo and player
// details rows, the club text of the header, and the pick lists the opening
// reads again (clubs, grades, state and national teams, the ten custom lookup
// lists). Ends with
// "ratio member-open: <opening / floor>".

#include "../WindowBenchMain.h"

#include <members/forms/MemberForm.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kMembers = 50000;
constexpr int kMember = 31415;
Connection *g_conn = nullptr;
TMemberForm *g_form = nullptr;

void enterMembers(Connection &conn)
{
    Transaction tr(conn);
    Query club(tr, "insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)");
    for (int c = 1; c <= 40; ++c) {
        club.setParams({c, QStringLiteral("Club %1").arg(c)});
        club.run();
    }
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, CLUB_ID, SUBURB, INTERNET, RECSTATUS) "
                     "values (?, ?, ?, ?, ?, ?, 1)");
    Query details(tr, "insert into PLAYERDETAILS (PLAYER_ID, PLAYER_ACTIVE, JUNIOR, SENIOR) values (?, 'T', 'F', 'T')");
    Query memberClub(tr, "insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (?, ?, 1)");
    member.prepare();
    details.prepare();
    memberClub.prepare();
    for (int i = 1; i <= kMembers; ++i) {
        member.setParams({i, QStringLiteral("Surname %1").arg(i), QStringLiteral("First %1").arg(i % 97), i % 40 + 1,
                          QStringLiteral("Town %1").arg(i % 300), QStringLiteral("m%1@example.org").arg(i)});
        member.run();
        details.setParams({i});
        details.run();
        memberClub.setParams({i, i % 40 + 1});
        memberClub.run();
    }
    tr.commit();
}

void BM_MemberOpen(benchmark::State &state)
{
    for (auto _ : state)
        if (g_form->OpenMember(kMember) != kMember)
            state.SkipWithError("the member was not found");
}

// The statements of one opening: the member's rows (parameter: the member)
// and the pick lists.
QStringList memberSelects()
{
    return {"select * from PLAYRAW where PLAYER_ID = ?", "select * from PLAYERPHOTO where PLAYER_ID = ?",
            "select mc.CLUB_ID, c.NAME from MEMBERCLUBS mc join CLUBS c on c.CLUB_ID = mc.CLUB_ID "
            "and c.RECSTATUS in (0, 1) where mc.PLAYER_ID = ? and mc.RECSTATUS = 1",
            "select * from PLAYERDETAILS where PLAYER_ID = ?"};
}

QStringList listSelects()
{
    QStringList out{"select CLUB_ID, NAME from CLUBS union all select cast(null as integer), '' from RDB$DATABASE order by 2",
                    "select GRADE_ID, NAME from GRADES where RECSTATUS = 1 union all select cast(null as integer), '' "
                    "from RDB$DATABASE order by 2"};
    // The state and national team lists and the ten custom lookup lists.
    for (int type : {-33, -34, -50, -51, -52, -57, -58, -59, -60, -61, -62, -63})
        out << QStringLiteral("select UNIQUEID, NAME from CODES where CODETYPE = %1 order by NAME").arg(type);
    return out;
}

void runSelects(std::vector<std::unique_ptr<Query>> &member, std::vector<std::unique_ptr<Query>> &lists)
{
    for (auto &q : member) {
        q->setParam(0, kMember);
        for (q->open(); !q->eof(); q->next())
            benchmark::DoNotOptimize(q->asVariant(0));
        q->close();
    }
    for (auto &q : lists) {
        for (q->open(); !q->eof(); q->next())
            benchmark::DoNotOptimize(q->asVariant(1));
        q->close();
    }
}

// The floor: each statement prepared once, as the window keeps its own; one
// read-only transaction per opening.
void BM_Floor(benchmark::State &state)
{
    Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
    std::vector<std::unique_ptr<Query>> member, lists;
    for (const QString &sql : memberSelects())
        member.push_back(std::make_unique<Query>(tr, sql));
    for (const QString &sql : listSelects())
        lists.push_back(std::make_unique<Query>(tr, sql));
    for (auto _ : state) {
        runSelects(member, lists);
        tr.commit();
    }
}

// The same selects prepared anew for every opening (shown beside the floor).
void BM_FloorPreparing(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        std::vector<std::unique_ptr<Query>> member, lists;
        for (const QString &sql : memberSelects())
            member.push_back(std::make_unique<Query>(tr, sql));
        for (const QString &sql : listSelects())
            lists.push_back(std::make_unique<Query>(tr, sql));
        runSelects(member, lists);
        tr.commit();
    }
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(20)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FloorPreparing)->Iterations(20)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemberOpen)->Iterations(20)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunWindowBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterMembers,
        [](Connection &, const pennant::bench::Measure &measure) {
            TMemberForm form;
            g_form = &form;
            auto collector = measure();
            g_form = nullptr;
            const double open = collector.best["BM_MemberOpen"];
            const double floor = collector.best["BM_Floor"];
            std::printf("member open:                  %.3f ms (one of %d members)\n", open * 1000, kMembers);
            std::printf("floor (the same selects):     %.3f ms\n", floor * 1000);
            std::printf("the selects prepared anew:    %.3f ms\n", collector.best["BM_FloorPreparing"] * 1000);
            if (floor > 0)
                std::printf("ratio member-open: %.2f\n", open / floor);
        });
}
