// Archiving the members of a club of 5,000 members with 12,000 registrations
// (ArchiveClubMembers, under a silent wait window) against the floor of its
// work: the two set-wise updates (registrations inactive, members archived)
// in one transaction. Both run in the same process on the same embedded
// database (a copy of the database template); before each run the club is
// made current again, outside the timing. Ends with
// "ratio club-archive: <archiving / floor>".

#include "../BenchMain.h"
#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

#include <members/Archiving.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kClub = 7;
constexpr int kMembers = 5000;
// More than two per member on average, so that the registrations outweigh the member rows in the
// work measured.
constexpr int kRegistrations = 12000;
constexpr int kOtherMembers = 2000;  // of another club, never touched
Connection *g_conn = nullptr;

void enterClub(Connection &conn)
{
    Transaction tr(conn);
    Query club(tr, "insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)");
    // Clubs 7 and 8: the first is archived, the second holds the members who must stay out of it.
    for (int c : {kClub, kClub + 1}) {
        club.setParams({c, QStringLiteral("Club %1").arg(c)});
        club.run();
    }
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, CLUB_ID, RECSTATUS) values (?, ?, ?, ?, 1)");
    Query link(tr, "insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (?, ?, 1)");
    Query reg(tr, "insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, IS_ACTIVE, RECSTATUS) values (?, ?, ?, 'T', 1)");
    member.prepare();
    link.prepare();
    reg.prepare();
    for (int i = 1; i <= kMembers + kOtherMembers; ++i) {
        // Numbers 1 to 5000 go to the archived club and 5001 to 7000 to the other. makeCurrent
        // relies on this split when it picks registrations by member number alone.
        const int clubId = i <= kMembers ? kClub : kClub + 1;
        member.setParams({i, QStringLiteral("Surname %1").arg(i), QStringLiteral("First"), clubId});
        member.run();
        // The club is recorded twice, here and in the member row. The floor finds members through
        // this link and makeCurrent through the member row, so both must name the same club.
        link.setParams({i, clubId});
        link.run();
    }
    // 12,000 registrations over the club's members (two or three each).
    for (int r = 0; r < kRegistrations; ++r) {
        // The remainder picks the member and the quotient the team, so no member gets a team
        // twice. Member 1 gets r = 0, 5000 and 10000, hence teams 100, 101 and 102. The last, r =
        // 11999, is member 2000 with team 102: members 1 to 2000 have three registrations and the
        // other 3000 have two.
        reg.setParams({r % kMembers + 1, 100 + r / kMembers, 1});
        reg.run();
    }
    for (int i = kMembers + 1; i <= kMembers + kOtherMembers; ++i) {
        reg.setParams({i, 100, 1});
        reg.run();
    }
    tr.commit();
}

// Undoes an archiving by setting the two columns back instead of entering the club again. Without
// it a second run would find no current members left to archive.
void makeCurrent()
{
    Transaction tr(*g_conn);
    Query m(tr, "update PLAYRAW set RECSTATUS=1 where CLUB_ID=?");
    m.setParam(0, kClub);
    m.run();
    // Matches by number, which covers exactly the members of kClub; the other club's registrations
    // are left alone.
    Query r(tr, "update REGPLAY set IS_ACTIVE='T' where PLAYER_ID<=?");
    r.setParam(0, kMembers);
    r.run();
    tr.commit();
}

void BM_ClubArchive(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        makeCurrent();
        state.ResumeTiming();
        // The returned number is checked against the whole club, so a run that archived too few or
        // too many does not pass as a result.
        if (ArchiveClubMembers(*g_conn, kClub) != kMembers)
            state.SkipWithError("not every member was archived");
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        makeCurrent();
        state.ResumeTiming();
        Transaction tr(*g_conn);
        {
            // Has to run before the member update: it picks members whose RECSTATUS is still 1,
            // and after the archiving it would find none and leave their registrations active.
            Query regs(tr, "update REGPLAY set IS_ACTIVE='F' where PLAYER_ID in (select m.PLAYER_ID from MEMBERCLUBS m "
                           "join PLAYRAW p on p.PLAYER_ID=m.PLAYER_ID where m.CLUB_ID=? and p.RECSTATUS=1)");
            regs.setParam(0, kClub);
            regs.run();
            Query members(tr, "update PLAYRAW set RECSTATUS=0 where RECSTATUS=1 and PLAYER_ID in "
                              "(select PLAYER_ID from MEMBERCLUBS where CLUB_ID=?)");
            members.setParam(0, kClub);
            members.run();
        }
        // Both queries have ended with the inner block by now, so the commit is the last step
        // timed.
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

// One iteration per repetition, each on a club made current again; seven repetitions give the best
// time some choice.
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ClubArchive)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](Connection &conn) {
            // Runs once for the whole program; from then on makeCurrent restores the state between
            // runs.
            enterClub(conn);
        },
        [](Collector &collector) {
            const double archive = collector.best["BM_ClubArchive"];
            const double floor = collector.best["BM_Floor"];
            std::printf("club archive:                  %.1f ms (%d members, %d registrations)\n", archive * 1000,
                        kMembers, kRegistrations);
            std::printf("floor (two set-wise updates): %.1f ms\n", floor * 1000);
            // Skips the ratio when the floor has no time, which avoids dividing by zero. An
            // archiving of 150 ms over a floor of 100 ms prints 1.50.
            if (floor > 0)
                std::printf("ratio club-archive: %.2f\n", archive / floor);
        });
}
