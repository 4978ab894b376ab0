// Importing the online results file of a football season: 20 teams, 380
// matches, 18 players a side, every section (13,680 line-up and 13,680
// statistics lines), as one action, against the floor of that work: the same
// inserts and updates through prepared statements in one transaction, from
// values already in memory. Both roll back, so that every run meets the same
// rows. The floor makes every write the import makes (the line-ups, the
// statistics, the team rows, the flags, the match columns and the result
// texts and ladder points), without the reading, the savepoints and the
// bookkeeping routines. Each section's time goes to standard error.
// Ends with "ratio online-import: <import / floor>".

#include "../BenchMain.h"

#include <ladders/StatsModule.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <sync/OnlineResults.h>
#include <sync/OnlineResultsImport.h>

#include <QElapsedTimer>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Builds a season in a scratch database and the matching results text in memory, then times the
// import of that text against bare statements. enterData runs first and fills g_matches and
// g_file, which the benchmarks only read: BM_Import hands g_file to the import, while BM_Floor
// walks g_matches and computes its values in place. Both work through g_conn, each in a
// transaction of its own. The numbering from member() ties the tables, the text and the floor
// together, so it has to stay the same in all three.
constexpr int kTeams = 20, kSide = 18;
Connection *g_conn = nullptr;
// One entry for each line of the text, section markers included, in the order the sections are
// read out below.
QStringList g_file;
struct Pairing {
    int match, team1, team2;
};
// Filled in match order, so entry 0 is match 1. Its size is also the count that the import has to
// report.
QList<Pairing> g_matches;

// Gives each member a number of its own as long as k stays within 1 to kSide: team 1 has 1 to 18,
// team 2 starts at (2 - 1) * 18 + 1 = 19 and team 20 ends at 360.
int member(int team, int k)
{
    return (team - 1) * kSide + k;
}

// Walks the positions from 0 to last and takes an empty string where set has no entry, so callers
// name only the fields they fill. An index above last is dropped without notice. With last = 26
// the line has 27 fields, each followed by a tab, the final one too.
QString fieldsLine(int last, const QMap<int, QString> &set)
{
    QStringList f;
    for (int i = 0; i <= last; ++i)
        f << set.value(i);
    return f.join('\t') + '\t';
}

// Writes the rows first and the text afterwards, because the text is made from the pairings that
// the match loop collects. The rows are committed, so the rollbacks in the benchmarks come back to
// them. Both lists are appended to, so a second call would double them.
void enterData(Connection &conn)
{
    Transaction tr(conn);
    Query(tr, "update IDCtrl set Default_Sport=1").execute();
    Query(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, RECSTATUS, NUM_ROUNDS) "
              "values (1, 'Seniors', 1, 3, 1, 1, 38)").execute();
    Query(tr, "insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (1, -1, 'Normal Season', 38)").execute();
    Query team(tr, "insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, ONLINEID) values (?, ?, ?, ?)");
    Query competitor(tr, "insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (1, ?, -1, 1)");
    Query person(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, ONLINEID) values (?, 'Pat', ?, ?)");
    for (int t = 1; t <= kTeams; ++t) {
        // The ONLINEID values, 1000 + t here and 50000 + member(t, k) below, are the ones the text
        // uses for teams and members. Matches appear there under their own MATCH_ID.
        team.setParams({t, QString("Team %1").arg(t), QString("Team %1").arg(t), 1000 + t});
        team.execute();
        competitor.setParams({t});
        competitor.execute();
        for (int k = 1; k <= kSide; ++k) {
            person.setParams({member(t, k), QString("Member%1").arg(member(t, k)), 50000 + member(t, k)});
            person.execute();
        }
    }
    // A double round robin: 38 rounds of 10 matches.
    Query game(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, PLAYED, RECSTATUS,"
                   " MATCH_DATE, LOCKED, FORFEIT, INCLUDE_IN_STATS) values (?, 1, -1, ?, ?, ?, 'F', 1, ?, 'F', 'F', 'T')");
    // Team 1 stays in place while the other 19 rotate, and position i meets position 19 - i. Round
    // 1 pairs 1 with 20, 2 with 19 and so on to 10 with 11; after one rotation round 2 opens with
    // 1 against 19 and 20 against 18.
    QList<int> ring;
    for (int t = 2; t <= kTeams; ++t)
        ring << t;
    int id = 0;
    for (int round = 1; round <= 2 * (kTeams - 1); ++round) {
        QList<int> order{1};
        order += ring;
        for (int i = 0; i < kTeams / 2; ++i) {
            int a = order[i], b = order[kTeams - 1 - i];
            // After 19 rotations the ring is back where it began, so rounds 20 to 38 repeat the
            // pairings. The swap turns them into return matches: round 20 opens with 20 against 1.
            if (round > kTeams - 1)
                std::swap(a, b);
            game.setParams({++id, round, a, b, QDate(2024, 4, 1).addDays(7 * round)});
            game.execute();
            g_matches << Pairing{id, a, b};
        }
        ring.prepend(ring.takeLast());
    }
    tr.commit();

    g_file << "###MATCH_START###";
    for (const Pairing &p : g_matches)
        g_file << fieldsLine(26, {{0, QString::number(p.match)}, {3, "Home"}, {4, "Away"}, {26, "notes"}});
    g_file << "###MATCH_END###" << "###SELECTED_PLAYERS_START###";
    // These lines have six fields and no closing tab, unlike those from fieldsLine. The first one,
    // for match 1, holds 50001, Member1, 1, 1001, an empty field and 1.
    for (const Pairing &p : g_matches)
        for (int t : {p.team1, p.team2})
            for (int k = 1; k <= kSide; ++k)
                g_file << QStringList{QString::number(50000 + member(t, k)), QString("Member%1").arg(member(t, k)),
                                      QString::number(p.match), QString::number(1000 + t), "", QString::number(k)}
                              .join('\t');
    g_file << "###SELECTED_PLAYERS_END###" << "###INNING_START###";
    // Two lines a match, 760 in all. The team named first gets the 77 and the other the 53, so the
    // order within a pairing settles every result.
    for (const Pairing &p : g_matches)
        for (int t : {p.team1, p.team2})
            g_file << fieldsLine(17, {{2, QString::number(p.match)}, {3, QString::number(1000 + t)}, {9, "3"},
                                      {10, "2"}, {15, t == p.team1 ? "12" : "8"}, {16, "5"},
                                      {17, t == p.team1 ? "77" : "53"}});
    g_file << "###INNING_END###" << "###DETAILED_PLAYERS_START###";
    // The remainders vary the figures within a side: k = 1 gives 1 and 1, k = 18 gives 18 % 4 = 2
    // and 18 % 3 = 0. BM_Floor writes the same values for the same k.
    for (const Pairing &p : g_matches)
        for (int t : {p.team1, p.team2})
            for (int k = 1; k <= kSide; ++k)
                g_file << fieldsLine(29, {{2, QString::number(p.match)}, {3, QString::number(1000 + t)},
                                          {4, QString::number(50000 + member(t, k))}, {11, QString::number(k % 4)},
                                          {12, QString::number(k % 3)}, {17, "4"}, {18, "2"}});
    g_file << "###DETAILED_PLAYERS_END###" << "###FINAL_INNING_START###";
    for (const Pairing &p : g_matches) {
        g_file << fieldsLine(9, {{2, QString::number(p.match)}, {3, QString::number(1000 + p.team1)}, {9, "1"}});
        g_file << fieldsLine(9, {{2, QString::number(p.match)}, {3, QString::number(1000 + p.team2)}, {9, "2"}});
    }
    g_file << "###FINAL_INNING_END###";
}

// Prints how long each section took.
class SectionClock : public sync::UploaderStatusSink
{
public:
    // The arrival of a text also ends the section before it: restart() returns the milliseconds
    // since the previous text and begins the next measurement. While current is empty there is
    // nothing to print, so the timer is only started.
    void AddStatusLine(bool, bool, const QString &text, int) override
    {
        if (!current.isEmpty())
            std::fprintf(stderr, "  %s: %lld ms\n", qPrintable(current), timer.restart());
        else
            timer.start();
        current = text;
    }
    QString current;
    QElapsedTimer timer;
};

// The module is made before the loop and stays out of the measured time; the transaction, the
// import and the rollback are in it.
void BM_Import(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state) {
        Transaction tr(*g_conn);
        sync::OnlineImportRun run(tr, stats);
        run.sport = 1;
        run.options.Scores = run.options.Players = true;
        run.options.RebuildLadderOption = 1;
        // A new clock for each pass, so that its first text starts the timer instead of closing a
        // section of the pass before.
        SectionClock clock;
        run.status = &clock;
        int count = 0;
        // An import that returned true but took fewer matches would be less work in less time, so
        // the count has to equal the 380 pairings as well.
        if (!sync::ImportOnlineResultsSections(run, g_file, count) || count != int(g_matches.size())) {
            state.SkipWithError("the import did not take every match");
            break;
        }
        tr.rollback();
    }
}

// Sets up each statement once per pass and then changes only its parameters. The loops keep the
// order that the rows need: old line-ups go before new ones are inserted, the players' figures
// update rows from the line-up loop, and the highlights update the TEAMSTAT row with PERIODNO 0.
void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        Query notes(tr, "update MATCHES set MATCH_NOTES=? where MATCH_ID=?");
        Query clearPlayers(tr, "delete from GAMEPLAYERS where MATCHID=?");
        Query clearRoles(tr, "delete from GAMEPLAYERROLES where MATCHID=?");
        Query clearStat(tr, "delete from TEAMSTAT where MATCHID=? and TEAMID=?");
        Query teamStat(tr, "insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT1, STAT2, STAT3, STAT4, STAT5, STAT6,"
                           " STAT7, STAT8, STAT41, STAT42, STAT43, STAT44) values (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                           " ?, ?)");
        Query score(tr, "update MATCHES set TEAM_1_SCORE=?, PLAYED='T' where MATCH_ID=?");
        Query lastRound(tr, "update COMP set LAST_ROUND_PLAYED=? where COMP_ID=1");
        // Runs 760 times with the same key. The matching clause lets the later runs update the row
        // that is already there, where a plain insert would try to add another.
        Query flag(tr, "update or insert into LADDERSTATUS (LOG_ID, COMP_ID, ROUNDNO, GROUPNO, REBUILT)"
                       " values (1, 1, ?, -1, 'F') matching (LOG_ID, COMP_ID, ROUNDNO, GROUPNO)");
        Query reg(tr, "insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, FINALS, RECSTATUS, IS_ACTIVE)"
                      " values (?, ?, 1, ?, 'F', 1, 'T')");
        Query season(tr, "insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD) values (?, ?, 1, 'T')");
        Query player(tr, "insert into GAMEPLAYERS (MATCHID, TEAMID, PLAYERID, PLAYERNAME, PLAYNO) values (?, ?, ?, ?, ?)");
        // The parameters follow the order of the columns here, which is not numerical: the 4 and
        // the 2 passed below go to STAT8 and STAT9. The last three pick the row.
        Query stats(tr, "update GAMEPLAYERS set STAT1=?, STAT3=?, STAT8=?, STAT9=?, STAT10=?, STAT11=?, STAT12=?,"
                        " STAT6=?, STAT13=?, STAT14=?, STAT15=?, STAT16=?, STAT2=?, STAT18=?, STAT19=? where MATCHID=?"
                        " and PLAYERID=? and TEAMID=?");
        Query highlights(tr, "update TEAMSTAT set HIGHLIGHTS=?, HIGHLIGHTS2=?, HIGHLIGHTS3=? where MATCHID=? and"
                             " TEAMID=? and PERIODNO=0");
        Query final(tr, "update MATCHES set MATCHREPORT1=?, WINNER=?, IMPORTED='T', PLAYED='T', IMPORTTIME=? where"
                        " MATCH_ID=?");
        Query desc(tr, "update MATCHES set RESULTDESC1=?, HOME_SCORER=?, RESULTDESC2=?, AWAY_SCORER=? where MATCH_ID=?");
        Query ladderPoints(tr, "update MATCHES set TEAM_1_LADDER_PTS=?, TEAM_2_LADDER_PTS=? where MATCH_ID=?");
        QSet<qint64> registered;
        const auto run = [](Query &q, const QVariantList &params) {
            q.setParams(params);
            q.execute();
        };
        for (const Pairing &p : g_matches) {
            run(notes, {QStringLiteral("notes"), p.match});
            run(clearPlayers, {p.match});
            run(clearRoles, {p.match});
        }
        for (const Pairing &p : g_matches)
            for (int t : {p.team1, p.team2})
                for (int k = 1; k <= kSide; ++k) {
                    const int m = member(t, k);
                    // A member is registered once for the season, not for each of the 38 matches,
                    // which makes 360 registrations beside the 13,680 line-up rows. The key can
                    // hold both numbers because t stays below 100: member 19 in team 2 gives 1902.
                    if (!registered.contains(qint64(m) * 100 + t)) {
                        registered.insert(qint64(m) * 100 + t);
                        run(reg, {m, t, QString::number(k)});
                        run(season, {m, t});
                    }
                    run(player, {p.match, t, m, QString("Member%1").arg(m), QString::number(k)});
                }
        for (const Pairing &p : g_matches)
            for (int t : {p.team1, p.team2}) {
                // Cleared first, so that a match and team end up with only the row inserted next.
                run(clearStat, {p.match, t});
                run(teamStat, {p.match, t, 3, 2, 0, 0, 0, 0, 12, 5, QStringLiteral("3.2"), QStringLiteral("0.0"),
                               QStringLiteral("0.0"), QStringLiteral("12.5-77")});
                run(score, {77, p.match});
                run(lastRound, {1});
                run(flag, {1});
            }
        for (const Pairing &p : g_matches)
            for (int t : {p.team1, p.team2})
                for (int k = 1; k <= kSide; ++k)
                    run(stats, {k % 4, k % 3, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, p.match, member(t, k), t});
        for (const Pairing &p : g_matches) {
            // These two run once for each side, the two after the loop once for each match.
            for (int t : {p.team1, p.team2}) {
                run(highlights, {QString(), QString(), QString(), p.match, t});
                run(final, {QStringLiteral("report"), p.team1, QDateTime::currentDateTime(), p.match});
            }
            run(desc, {QStringLiteral("Team 1 defeated Team 2"), QStringLiteral("77"),
                       QStringLiteral("Team 2 lost to Team 1"), QStringLiteral("53"), p.match});
            run(ladderPoints, {4, 0, p.match});
        }
        tr.rollback();
    }
}

// A single iteration is already a whole season's work; the report uses the best of the three
// repetitions.
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](Connection &conn) { enterData(conn); },
        [](bench::BestTimeReporter &times) {
            // The keys are the names of the benchmark functions and have to follow them if they
            // change. The values are in seconds, hence the factor of 1000.
            const double path = times.best["BM_Import"], floor = times.best["BM_Floor"];
            std::printf("import of a %d-match season file: %.0f ms; the same writes prepared: %.0f ms\n",
                        int(g_matches.size()), path * 1000, floor * 1000);
            if (floor > 0)
                std::printf("ratio online-import: %.2f\n", path / floor);
        });
}
