// The Player page's lists of the Member Details window (the teams the member
// was registered in and the games under them, LoadTeamHistory on a window
// with the member open, built outside the timing) in a database of 200,000
// game lines, beside the floor of the same selects run directly. Ends with
// "ratio member-history: <loading / floor>".
//
// Then the Match Official's "Games Officiated" page (UmpireGamesQueryRefresh:
// the matches officiated, the payments and the three sums of the summary) for
// a member among 50,000 appointments, beside the floor of the same four
// selects and the payments' select run directly in one read-only
// transaction. Ends with "ratio member-officiated: <loading / floor>".

#include "../WindowBenchMain.h"

#include <core/Language.h>
#include <members/forms/MemberForm.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QDate>

#include <cstdio>
#include <memory>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kMembers = 5000;
constexpr int kMatches = 10000;
constexpr int kPerSide = 10;  // players a team fields: 20 game lines a match
constexpr int kTeams = 40;
constexpr int kComps = 8;
constexpr int kMember = 1234;
Connection *g_conn = nullptr;
TMemberForm *g_form = nullptr;

// Teams t play in competition t % kComps; member m plays for team m % kTeams.
void enterGames(Connection &conn)
{
    Transaction tr(conn);
    Query club(tr, "insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)");
    for (int c = 1; c <= kTeams; ++c) {
        club.setParams({c, QStringLiteral("Club %1").arg(c)});
        club.run();
    }
    Query comp(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS) values (?, ?, 1, ?, 'M', ?)");
    for (int c = 0; c < kComps; ++c) {
        comp.setParams({c + 1, QStringLiteral("Competition %1").arg(c + 1), QDate(2018 + c, 3, 1), c == kComps - 1 ? 1 : 0});
        comp.run();
    }
    Query team(tr, "insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (?, ?, ?)");
    for (int t = 1; t <= kTeams; ++t) {
        team.setParams({t, QStringLiteral("Team %1").arg(t), t});
        team.run();
    }
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, PLAYER, RECSTATUS) values (?, ?, ?, 'T', 1)");
    Query reg(tr, "insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS, IS_ACTIVE) values (?, ?, ?, 1, 'T')");
    member.prepare();
    reg.prepare();
    for (int m = 1; m <= kMembers; ++m) {
        member.setParams({m, QStringLiteral("Surname %1").arg(m), QStringLiteral("First %1").arg(m % 97)});
        member.run();
        const int t = m % kTeams + 1;
        reg.setParams({m, t, t % kComps + 1});
        reg.run();
    }
    // The member also played for three more teams.
    for (int extra = 1; extra <= 3; ++extra) {
        const int t = (kMember + extra * 7) % kTeams + 1;
        reg.setParams({kMember, t, t % kComps + 1});
        reg.run();
    }
    Query match(tr, "insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED) "
                    "values (?, ?, ?, ?, ?, ?, 'T')");
    Query line(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)");
    match.prepare();
    line.prepare();
    for (int id = 1; id <= kMatches; ++id) {
        // Two teams of the same competition.
        const int c = id % kComps;
        const int t1 = (id / kComps) % (kTeams / kComps) * kComps + (c + kComps - 1) % kComps + 1;
        const int t2 = ((id / kComps) + 1) % (kTeams / kComps) * kComps + (c + kComps - 1) % kComps + 1;
        match.setParams({id, c + 1, t1, t2, QDate(2018, 1, 1).addDays(id % 3000), id % 22 + 1});
        match.run();
        for (int side : {t1, t2})
            for (int p = 0; p < kPerSide; ++p) {
                // Members of the team, in turn; the member in every match of his team.
                int m = ((id * kPerSide + p) % (kMembers / kTeams)) * kTeams + side - 1;
                if (p == 0 && kMember % kTeams + 1 == side)
                    m = kMember;
                else if (m == kMember || m < 1)
                    m = side;
                line.setParams({id, m, side});
                line.run();
            }
    }
    tr.commit();
}

constexpr int kAppointments = 50000;

// Each match gets five appointments of members in turn; the member is the
// first official of every 40th match, and holds 30 payments.
void enterAppointments(Connection &conn)
{
    Transaction tr(conn);
    Query appoint(tr, "insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID, UMPIRETYPE, PAYRATE) "
                      "values (?, 1, ?, ?, 0, ?)");
    appoint.prepare();
    for (int a = 0; a < kAppointments; ++a) {
        const int match = a / 5 + 1, no = a % 5 + 1;
        int umpire = (a * 7) % kMembers + 1;
        if (no == 1 && match % 40 == 0)
            umpire = kMember;
        else if (umpire == kMember)
            umpire = 1;
        appoint.setParams({match, no, umpire, 25.5 + no});
        appoint.run();
    }
    Query pay(tr, "insert into UMPIREPAYMENTS (RECEIPTID, UMPIREID, AMOUNT, PAYMENTDATE) values (?, ?, ?, ?)");
    pay.prepare();
    for (int p = 1; p <= 3000; ++p) {
        pay.setParams({p, p % 100 == 0 || p <= 30 ? kMember : p % kMembers + 1, 50, QDate(2020, 1, 1).addDays(p % 900)});
        pay.run();
    }
    tr.commit();
}

void BM_Officiated(benchmark::State &state)
{
    for (auto _ : state)
        g_form->UmpireGamesQueryRefresh();
}

// The floor: the matches' select, the payments' select and the three sums,
// prepared once, one read-only transaction a loading.
void BM_OfficiatedFloor(benchmark::State &state)
{
    Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
    Query games(tr, UmpireGamesSql(InterfaceLanguageCode()));
    Query payments(tr, QStringLiteral("Select * from UmpirePayments where UmpireID = :UID order by PaymentDate, ReceiptID"));
    const QString fees = QStringLiteral("Select sum(u.PayRate) from MatchUmpires u join Matches m on u.MatchID = m.Match_ID "
                                        "join Comp c on m.Comp_ID = c.Comp_ID and c.RecStatus = %1 where u.UmpireID = :UID");
    Query current(tr, fees.arg(1)), historical(tr, fees.arg(0));
    Query paid(tr, QStringLiteral("Select sum(u.Amount) from UmpirePayments u where u.UmpireID = :UID"));
    for (auto _ : state) {
        games.setParam(QStringLiteral("MemberID"), kMember);
        for (games.open(); !games.eof(); games.next())
            benchmark::DoNotOptimize(games.asVariant(0));
        games.close();
        for (Query *q : {&payments, &current, &historical, &paid}) {
            q->setParam(QStringLiteral("UID"), kMember);
            for (q->open(); !q->eof(); q->next())
                benchmark::DoNotOptimize(q->asVariant(0));
            q->close();
        }
        tr.commit();
    }
}

void BM_History(benchmark::State &state)
{
    for (auto _ : state)
        g_form->LoadTeamHistory();
}

// The floor: the two selects prepared once, one read-only transaction a loading.
void BM_Floor(benchmark::State &state)
{
    Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
    Query teams(tr, PlayerTeamsSql());
    Query games(tr, PlayerGamesSql());
    for (auto _ : state) {
        for (Query *q : {&teams, &games}) {
            q->setParam(QStringLiteral("PlayerID"), kMember);
            for (q->open(); !q->eof(); q->next())
                benchmark::DoNotOptimize(q->asVariant(0));
            q->close();
        }
        tr.commit();
    }
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(20)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_History)->Iterations(20)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OfficiatedFloor)->Iterations(20)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Officiated)->Iterations(20)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunWindowBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](Connection &conn) {
            enterGames(conn);
            enterAppointments(conn);
        },
        [](Connection &, const pennant::bench::Measure &measure) {
            TMemberForm form;
            form.OpenMember(kMember);
            g_form = &form;
            form.LoadTeamHistory();
            form.UmpireGamesQueryRefresh();
            const int officiated = form.umpireGamesQuery().recordCount();
            const int teams = form.playerTeamsQuery().recordCount();
            auto collector = measure();
            g_form = nullptr;
            const double history = collector.best["BM_History"];
            const double floor = collector.best["BM_Floor"];
            std::printf("member history:               %.3f ms (%d teams, %d game lines)\n", history * 1000, teams,
                        kMatches * 2 * kPerSide);
            std::printf("floor (the same selects):     %.3f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio member-history: %.2f\n", history / floor);
            const double officiatedTime = collector.best["BM_Officiated"];
            const double officiatedFloor = collector.best["BM_OfficiatedFloor"];
            std::printf("games officiated:             %.3f ms (%d matches among %d appointments)\n",
                        officiatedTime * 1000, officiated, kAppointments);
            std::printf("floor (the same selects):     %.3f ms\n", officiatedFloor * 1000);
            if (officiatedFloor > 0)
                std::printf("ratio member-officiated: %.2f\n", officiatedTime / officiatedFloor);
        });
}
