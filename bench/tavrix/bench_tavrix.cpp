// The 3x3 event document against the floor of its work, in one process on one
// database: one flagged competition of 64 teams with 2,000 games in eight
// pools (two starters a side), 320 registered athletes and their team
// officials.
//
//   BM_Document  TTavrix3on3Upload with full data: every statement prepared
//                once, the nested ones run per parent row, the document written.
//   BM_Floor     the same tables read with one select each in one read-only
//                transaction, every row written as one element with its
//                values as attributes by the same XML writer.
//
// Prints both times and "ratio tavrix-upload: <document / floor>".

#include "BenchMain.h"

#include <core/GlobalState.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <sync/Tavrix3on3Upload.h>

#include <QXmlStreamWriter>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;

namespace {

// Builds a 3x3 competition, then times the upload document made from it against a flat dump of the
// same tables. enterData commits the whole event first; BM_Document and floor() then each read it
// through g_conn. The keys follow fixed arithmetic, so games and starters can be derived without
// looking anything up: teams start at 101, players at 1000, matches at 10000. Competition 70,
// league 7 and ground 60 are written out in the SQL of both enterData and floor(), and must be
// changed together.
constexpr int kComp = 70, kTeams = 64, kGames = 2000, kPools = 8, kPerTeam = 5;
db::Connection *g_conn = nullptr;
// Length of the last document built, kept for the report in main.
qsizetype g_size = 0;

void enterData(db::Connection &conn)
{
    db::Transaction tr(conn);
    const auto run = [&tr](const QString &sql, const QVariantList &params = {}) {
        db::Query q(tr, sql);
        q.setParams(params);
        q.execute();
    };
    run("insert into League (ID, Name) values (7, 'Summer 3x3')");
    run("insert into Comp (Comp_ID, Name, League_ID, Uploadto3x3, CompStyle, Recstatus) "
        "values (70, 'Open', 7, 'T', 1, 1)");
    run("insert into Grounds (Ground_ID, Name, VenueName) values (60, 'Hall', 'Hall')");
    for (int g = 1; g <= kPools; ++g)
        run("insert into CompGroups (CompID, GroupNo, GroupName) values (70, ?, ?)", {g, QStringLiteral("Pool %1").arg(g)});
    // Runs on across the teams, so team 100 + t owns the five keys from 1000 + (t - 1) * 5: team
    // 101 has 1000 to 1004, team 109 has 1040 to 1044. The starters below rely on this.
    int player = 1000;
    for (int t = 1; t <= kTeams; ++t) {
        const int team = 100 + t;
        run("insert into Teams (Team_ID, Name, Club_ID, Recstatus) values (?, ?, 1, 1)", {team, QStringLiteral("Team %1").arg(t)});
        // Deals the teams out over the pools: teams 101, 109, 117 and so on fall in pool 1, eight
        // teams to a pool.
        run("insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, Recstatus) values (70, ?, ?, ?, 1)",
            {team, (t - 1) % kPools + 1, t});
        for (int p = 0; p < kPerTeam; ++p, ++player) {
            run("insert into Playraw (Player_ID, First_Name, Surname, Sex, Date_of_Birth) values (?, 'Ann', ?, 'F', "
                "'2000-01-01')",
                {player, QStringLiteral("Player %1").arg(player)});
            run("insert into RegPlay (Player_ID, Team_ID, Comp_ID, PlayNo, Recstatus) values (?, ?, 70, ?, 1)",
                {player, team, QString::number(p + 1)});
        }
        // The loop has already moved player past this team, so player - 1 is its fifth athlete,
        // who doubles as the official. EntityType 3 is what floor() selects on.
        run("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, IsActive, Recstatus) "
            "values (?, ?, ?, 3, 1, 'T', 1)",
            {team, player - 1, team});
    }
    const QDate start(2026, 1, 1);
    for (int m = 0; m < kGames; ++m) {
        const int pool = m % kPools + 1;
        // Picks a team from the game's own pool, moving on one team each round. Game 0 is 101
        // against 109 in pool 1; game 56 is 157 against 101, where the modulo wraps round. This
        // needs kTeams to be a multiple of kPools, with at least two teams a pool, or a side would
        // meet itself.
        const int a = 100 + pool + kPools * (m / kPools % (kTeams / kPools));
        const int b = 100 + pool + kPools * ((m / kPools + 1) % (kTeams / kPools));
        // A round is one game in each pool, so 2,000 games make 250 rounds. At 40 games a day they
        // cover 50 days. The first team wins each game 21 to 15.
        run("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, Match_Time, "
            "Ground_ID, Played, Winner, Team_1_Score, Team_2_Score, Recstatus) values (?, 70, ?, ?, ?, ?, ?, '10:00', "
            "60, 'T', ?, 21, 15, 1)",
            {10000 + m, pool, m / kPools + 1, a, b, start.addDays(m / 40), a});
        // Enters the first two athletes of each side, with the shirt numbers they have in RegPlay:
        // side 109 gives players 1040 and 1041. That is four rows a game, 8,000 in all.
        for (int side : {a, b})
            for (int s = 0; s < 2; ++s)
                run("insert into GamePlayers (MatchID, PlayerID, TeamID, PlayNo, Started) values (?, ?, ?, ?, 'T')",
                    {10000 + m, 1000 + (side - 101) * kPerTeam + s, side, QString::number(s + 1)});
    }
    tr.commit();
}

void BM_Document(benchmark::State &state)
{
    for (auto _ : state) {
        // The constructor does all the work being timed; the document is complete as soon as it
        // returns.
        sync::TTavrix3on3Upload upload(*g_conn, "club", QDateTime(QDate(2020, 1, 1), QTime()), "pw", true);
        g_size = upload.Document.size();
    }
}

void floor()
{
    db::Transaction tr(*g_conn, db::TransactionOptions::readOnlyCommitted());
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ImportData"));
    // Joins stand in for the nested statements of the document, so each select runs once however
    // many parent rows there are. RegPlay is read twice, once for the athletes and once for their
    // team registrations.
    for (const char *sql : {
             "select p.Player_ID, p.First_Name, p.Surname, p.TavrixID, p.Date_of_Birth, p.Height, p.Weight, p.Sex, "
             "r.Recstatus, p.LastUpdated, r.LastUpdated from RegPlay r join Playraw p on p.Player_ID=r.Player_ID "
             "where r.Comp_ID=70",
             "select o.PlayerID, p.First_Name, p.Surname, p.Sex, o.Recstatus from Officials o "
             "join Playraw p on p.Player_ID=o.PlayerID where o.EntityType=3",
             "select Ground_ID, TavrixID, VenueName, Suburb, State, Address1, PostCode from Grounds",
             "select ID, Name, TavrixID, StartDate, EndDate from League where ID=7",
             "select Comp_ID, Name, TavrixID, Fee, Min_Age, Max_Age from Comp where Comp_ID=70",
             "select t.Team_ID, t.Name, t.TavrixID, k.Recstatus from Competitors k join Teams t on t.Team_ID=k.CompetitorID "
             "where k.CompID=70",
             "select r.Player_ID, r.Team_ID, r.TavrixID, r.Recstatus from RegPlay r where r.Comp_ID=70",
             "select GroupNo, GroupName, TavrixID from CompGroups where CompID=70",
             "select m.Match_ID, m.GroupNo, m.Team_1, m.Team_2, m.Winner, m.Team_1_Score, m.Team_2_Score, m.Match_Date, "
             "m.Match_Time, m.Endtime, m.Played, m.Forfeit, m.TavrixID from Matches m where m.Comp_ID=70",
             "select g.MatchID, g.TeamID, g.PlayerID, g.PlayNo from GamePlayers g join Matches m on m.Match_ID=g.MatchID "
             "where m.Comp_ID=70 and g.Started='T'"}) {
        db::Query q(tr, QString::fromLatin1(sql));
        for (q.open(); !q.eof(); q.next()) {
            xml.writeStartElement(QStringLiteral("Row"));
            // Attributes are named by column position, F0, F1 and so on, which lets one loop write
            // the rows of selects with different columns.
            for (int c = 0; c < q.fieldCount(); ++c)
                xml.writeAttribute(QStringLiteral("F%1").arg(c), q.asString(c));
            xml.writeEndElement();
        }
    }
    // Also closes the ImportData element, which is still open here.
    xml.writeEndDocument();
    tr.commit();
    // Keeps the compiler from treating the written text as unused.
    benchmark::DoNotOptimize(text);
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state)
        floor();
}

} // namespace

// Benchmarks run in the order they are registered, so the floor's five repetitions come before the
// document's.
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Document)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Global state, so it is set before the runner enters data or times anything.
    Globals().InterfaceLanguage = QStringLiteral("EN");
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterData, [](bench::BestTimeReporter &c) {
            const double document = c.best["BM_Document"], floorTime = c.best["BM_Floor"];
            // The cast is needed because the width of qsizetype depends on the platform, while
            // %lld expects a long long.
            std::printf("3x3 document of %d games, %d teams, %d athletes (%lld characters): %.2f ms\n", kGames, kTeams,
                        kTeams * kPerTeam, static_cast<long long>(g_size), document * 1000);
            std::printf("the same tables read once each and written by the same XML writer: %.2f ms\n",
                        floorTime * 1000);
            // Prints 0.00 when there is no floor time, which avoids dividing by zero and still
            // gives a ratio line.
            std::printf("ratio tavrix-upload: %.2f\n", floorTime > 0 ? document / floorTime : 0.0);
        });
}
