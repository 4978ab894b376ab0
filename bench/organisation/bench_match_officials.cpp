// The match official allocation window's reading over 400 matches and 300
// officials: stepping through 50 matches as the window does with the
// availability filter on (the match and its weekday, its allocations, the
// officials available that day, each into its data set with every row read)
// against the floor of that work: the same selects run by bare queries that
// read each row's columns. Both run in the same process on the same embedded
// database (a copy of the database template). Ends with
// "ratio official-allocation: <window / floor>".

#include "../BenchMain.h"
#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

#include <organisation/MatchOfficials.h>
#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTime>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;
using namespace pennant::organisation;

namespace {

// Fills a scratch database with matches, officials and allocations, then reads 50 of the matches
// in two ways. BM_Floor runs the selects as bare queries in one transaction per match and leaves
// its row count in g_expected; BM_Window goes through windowStep and its data sets and compares
// its own count with that. Both take the SQL from the same two functions with the same parameters,
// so equal counts show that they read the same amount.
constexpr int kMatches = 400;
constexpr int kOfficials = 300;
constexpr int kSteps = 50;
constexpr int kComp = 900;
// The SQL in enterSeason has the season written out as 7, for the competition and for the members'
// seasons, so the two have to change together.
constexpr int kSeason = 7;
Connection *g_conn = nullptr;
const QString kLanguage = QStringLiteral("English");

// Enters everything in one transaction, with a separate id range for each kind of row: 95001 to
// 95004 for the types, 20001 to 20040 for the teams, 300001 to 300300 for the officials and 400001
// to 400400 for the matches.
void enterSeason(Connection &conn)
{
    Transaction tr(conn);
    Query(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, SEASON_ID_NEW, GRADE, UMPIRESREQUIRED, STARTED, RECSTATUS) "
              "values (900, 'Bench League', 1, 7, 0, 3, 'T', 1)")
        .run();
    Query code(tr, "insert into CODES (UNIQUEID, CODETYPE, SPORTID, NAME, RECSTATUS) values (?, -17, 1, ?, 1)");
    for (int t = 1; t <= 4; ++t) {
        code.setParams({95000 + t, QStringLiteral("Type %1").arg(t)});
        code.run();
    }
    Query team(tr, "insert into TEAMS (TEAM_ID, NAME, RECSTATUS) values (?, ?, 1)");
    for (int t = 1; t <= 40; ++t) {
        team.setParams({20000 + t, QStringLiteral("Team %1").arg(t)});
        team.run();
    }
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, ?, 1)");
    Query season(tr, "insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, UMPIRE, RECSTATUS) "
                     "values (?, ?, 0, 7, 'T', 1)");
    Query details(tr, "insert into UMPIREDETAILS (UMPIREID, UMPIRETYPE, SATURDAY, SUNDAY) values (?, ?, ?, ?)");
    for (int i = 1; i <= kOfficials; ++i) {
        member.setParams({300000 + i, QStringLiteral("Official%1").arg(i), QStringLiteral("F%1").arg(i)});
        member.run();
        season.setParams({300000 + i, 300000 + i});
        season.run();
        // Every fifth official gets no details row, which leaves 240 with one. Saturday is T
        // unless i divides by 3, and Sunday is T for odd i: official 4 has type 95001, Saturday T
        // and Sunday F, while official 7 has type 95004 and T for both.
        if (i % 5 != 0) {
            details.setParams({300000 + i, 95001 + i % 4, i % 3 ? QStringLiteral("T") : QStringLiteral("F"),
                               i % 2 ? QStringLiteral("T") : QStringLiteral("F")});
            details.run();
        }
    }
    Query match(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, MATCH_TIME, "
                    "ENDTIME, RECSTATUS) values (?, 900, 1, ?, ?, ?, ?, ?, ?, 1)");
    Query allocation(tr, "insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID, TEAMID, CLUBID, "
                         "UMPIRETYPE, PAYRATE) values (?, 1, ?, ?, -99, -99, 95001, 40)");
    for (int m = 1; m <= kMatches; ++m) {
        // 7 March 2026 is a Saturday, so even m fall on Saturdays and odd m on Sundays, a week
        // later for every 20 matches. Match 21 is in round 2 on Sunday 15 March. The teams are 7
        // places apart in a circle of 40 and so never the same.
        const QDate day = QDate(2026, 3, 7).addDays((m / 20) * 7 + (m % 2));
        match.setParams({400000 + m, m / 20 + 1, 20001 + m % 40, 20001 + (m + 7) % 40, day,
                         QTime(9 + m % 8, 0), QTime(11 + m % 8, 0)});
        match.run();
        for (int n = 1; n <= 2; ++n) {
            // The remainder keeps the ids within the 300 officials and gives a match two different
            // ones. Match 1 gets 300004 and 300005; match 149 gets 300300 and then wraps round to
            // 300001.
            allocation.setParams({400000 + m, n, 300001 + (m * 2 + n) % kOfficials});
            allocation.run();
        }
    }
    tr.commit();
}

// The floor's row count, or -1 as long as the floor has not run, in which case the window has
// nothing to compare with.
int g_expected = -1;

// The window's reading of one match: the match, its allocations, the
// available officials, each in its data set.
int windowStep(int matchId)
{
    // Read first because the weekday of the match is a parameter of the officials' select below.
    // The match itself is not part of the count returned, and the floor leaves it out as well.
    const OfficialMatch m = ReadOfficialMatch(*g_conn, matchId);
    DataSet allocations(*g_conn, TransactionOptions::readOnlyCommitted());
    allocations.setSelectSql(MatchAllocationsSql(kLanguage));
    allocations.setUpdateMode(UpdateMode::ReadOnly);
    allocations.setParam(QStringLiteral("MatchID"), matchId);
    allocations.open();
    DataSet members(*g_conn, TransactionOptions::readOnlyCommitted());
    members.setSelectSql(OfficialCandidatesSql(OfficialMember, true, kLanguage));
    members.setUpdateMode(UpdateMode::ReadOnly);
    members.setParam(QStringLiteral("SportID"), 1);
    members.setParam(QStringLiteral("SeasonID"), kSeason);
    members.setParam(QStringLiteral("Weekday"), m.weekday);
    members.open();
    return allocations.recordCount() + members.recordCount();
}

// Fetches each column of each row and returns the number of rows. DoNotOptimize keeps the compiler
// from dropping values that nothing else uses.
int readAll(Query &q)
{
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        for (int c = 0; c < q.fieldCount(); ++c)
            benchmark::DoNotOptimize(q.asVariant(c));
        ++n;
    }
    q.close();
    return n;
}

void BM_Window(benchmark::State &state)
{
    for (auto _ : state) {
        int rows = 0;
        // The stride is 400 / 50 = 8, so the matches run from 400001 to 400393. An even stride
        // from match 1 meets only odd numbers, which all fall on Sundays; the floor has to step in
        // the same way.
        for (int s = 0; s < kSteps; ++s)
            rows += windowStep(400001 + s * (kMatches / kSteps));
        if (g_expected >= 0 && rows != g_expected)
            state.SkipWithError("the window read other rows than the floor");
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        int rows = 0;
        for (int s = 0; s < kSteps; ++s) {
            const int matchId = 400001 + s * (kMatches / kSteps);
            // One transaction serves all three selects of a match, where each data set in
            // windowStep is given its own options and connection.
            Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
            Query m(tr, "Select Match_ID, Comp_ID, Match_Date, Match_Time, EndTime, Extract(Weekday from "
                        "Match_Date)+1 from Matches where Match_ID=:MID");
            m.setParams({matchId});
            m.open();
            // Column 5 is the sixth one, counted from 0. Extract gives 0 for Sunday, so with the 1
            // added the week runs from 1 for Sunday to 7 for Saturday. It has to be read before
            // the query is closed.
            const int weekday = m.asInt(5);
            m.close();
            Query allocations(tr, MatchAllocationsSql(kLanguage));
            allocations.setParams({matchId});
            rows += readAll(allocations);
            Query members(tr, OfficialCandidatesSql(OfficialMember, true, kLanguage));
            members.setParam(QStringLiteral("SportID"), 1);
            members.setParam(QStringLiteral("SeasonID"), kSeason);
            members.setParam(QStringLiteral("Weekday"), weekday);
            rows += readAll(members);
        }
        g_expected = rows;
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

// Registered ahead of the window, so that g_expected is normally set by the time the window checks
// its rows.
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Window)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterSeason(conn); },
        [](Collector &collector) {
            // The row count printed with the window's time is the floor's, which the window's own
            // count was checked against.
            const double window = collector.best["BM_Window"];
            const double floor = collector.best["BM_Floor"];
            std::printf("allocation window (%d of %d matches, %d officials, availability filter): %.1f ms (%d rows)\n",
                        kSteps, kMatches, kOfficials, window * 1000, g_expected);
            std::printf("floor (the same selects, every row read): %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio official-allocation: %.2f\n", window / floor);
        });
}
