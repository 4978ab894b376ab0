// The Tavrix 3on3 season file of a season of 40 competitions (4 leagues of
// 10, 8 teams each, 2,000 games with three starting players a side) against
// the floor of that work. The path builds the document and writes the file.
// The floor runs the same statements in the same pattern (the lists once,
// the team members and officials per team, the competitions per league, the
// rounds per competition, the games per round and the starting players per
// side), prepared once each, reads every column of every row and writes each
// row as an element with its columns as attributes through the same XML
// writer, then saves the text the same way (one read-only snapshot
// transaction). Ends with "ratio tavrix-simple: <path / floor>".

#include "../BenchMain.h"

#include <core/GlobalState.h>
#include <sync/Tavrix3x3Files.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Fills a scratch database with one generated season, times the real export and a bare replay of
// its queries over those rows, and prints how the two times compare. main owns the temporary
// folder and hands RunOnScratchDatabase the filling step and the closing report. Both benchmarks
// reach the database through g_conn and the folder through g_folder, so both pointers must be set
// before either one runs. The floor nests its queries through writeRows, where each parent row
// supplies the parameters of its child queries.
constexpr int kSeason = 70, kLeagues = 4, kCompsPerLeague = 10, kTeamsPerComp = 8, kGamesPerComp = 50;
Connection *g_conn = nullptr;
QTemporaryDir *g_folder = nullptr;

// Ids are built by arithmetic instead of being read back, so rows entered later can name earlier
// ones. Parents go in before the rows that refer to them.
void enterData(Connection &conn)
{
    Transaction tr(conn);
    // Makes a new Query per call, which suits the few one-off rows. The statements repeated in the
    // loops below are each held in one Query and only given new parameters.
    const auto run = [&](const QString &sql, const QVariantList &params) {
        Query q(tr, sql);
        q.setParams(params);
        q.run();
    };
    run("insert into SEASONS (SEASON_ID, SEASONNAME, CLEARANCESTART, CLEARANCEEND) values (?, ?, ?, ?)",
        {kSeason, "Summer 3x3", QDate(2025, 1, 1), QDate(2025, 12, 31)});
    // The venue names itself as its parent; the four courts, 9001 to 9004, name 9000.
    run("insert into GROUNDS (GROUND_ID, PARENTID, NAME, ONLINEID, RECSTATUS) values (9000, 9000, 'Courts', 1, 1)", {});
    for (int c = 1; c <= 4; ++c)
        run("insert into GROUNDS (GROUND_ID, PARENTID, NAME, ABBREVIATION, ONLINEID, RECSTATUS) values (?, 9000, ?, ?, ?, 1)",
            {9000 + c, QString("Court %1").arg(c), QString("C%1").arg(c), 4400 + c});
    Query comp(tr, "insert into COMP (COMP_ID, NAME, ABBREVIATION, SPORT_ID, COMPSTYLE, SEASON_ID_NEW, LEAGUE_ID, ONLINEID, "
                   "RECSTATUS) values (?, ?, ?, 6, 1, ?, ?, ?, 1)");
    Query group(tr, "insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME) values (?, 1, 'Pool A')");
    Query team(tr, "insert into TEAMS (TEAM_ID, NAME, ONLINEID, RECSTATUS) values (?, ?, ?, 1)");
    Query competitor(tr, "insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, 1, 1)");
    Query player(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, SEX, DATE_OF_BIRTH, ONLINEID, RECSTATUS) "
                     "values (?, 'Given', ?, 'F', '2001-02-03', ?, 1)");
    Query reg(tr, "insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, IS_ACTIVE, RECSTATUS) "
                  "values (?, ?, ?, ?, ?, 'T', 1)");
    Query match(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, MATCH_TIME, "
                    "GROUND_ID, PLAYED, WINNER, TEAM_1_SCORE, TEAM_2_SCORE, RECSTATUS) "
                    "values (?, ?, 1, ?, ?, ?, ?, '10:00', ?, 'T', ?, 21, 15, 1)");
    Query gp(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO, STARTED) values (?, ?, ?, ?, 'T')");
    // Both counters are raised before use, so the first match and the first registration are each
    // 100001.
    int matchId = 100000, regId = 100000;
    for (int l = 1; l <= kLeagues; ++l) {
        run("insert into LEAGUE (ID, NAME, RECSTATUS) values (?, ?, 1)", {9000 + l, QString("League %1").arg(l)});
        for (int k = 1; k <= kCompsPerLeague; ++k) {
            // League 2, competition 3 gives 9203; its team 5 is 92035 and that team's player 1 is
            // 920351. Team and player numbers get one decimal digit each, so more than 9 teams per
            // competition would make ids collide.
            const int compId = 9000 + l * 100 + k;
            comp.setParams({compId, QString("Comp %1").arg(compId), QString("C%1").arg(compId), kSeason, 9000 + l, compId});
            comp.run();
            group.setParams({compId});
            group.run();
            for (int t = 1; t <= kTeamsPerComp; ++t) {
                const int teamId = compId * 10 + t;
                team.setParams({teamId, QString("Team %1").arg(teamId), teamId});
                team.run();
                competitor.setParams({compId, teamId});
                competitor.run();
                for (int p = 1; p <= 3; ++p) {
                    const int playerId = teamId * 10 + p;
                    player.setParams({playerId, QString("Player %1").arg(playerId), playerId});
                    player.run();
                    reg.setParams({++regId, playerId, teamId, compId, QString::number(p)});
                    reg.run();
                }
            }
            for (int g = 0; g < kGamesPerComp; ++g) {
                // The offset of 3 is not a multiple of 8, so a team never meets itself. For g = 6
                // in competition 9101 the sides are 91017 and 91012.
                const int t1 = compId * 10 + 1 + g % kTeamsPerComp, t2 = compId * 10 + 1 + (g + 3) % kTeamsPerComp;
                // Four games share a round, each on its own court: g = 0 to 3 is round 1, and g =
                // 48 and 49 are round 13 with only two games. Dates run one day per game from 1
                // February to 22 March, inside the season's dates. Team 1 is entered as winner to
                // agree with the fixed 21 to 15 score.
                match.setParams({++matchId, compId, 1 + g / 4, t1, t2, QDate(2025, 2, 1).addDays(g), 9001 + g % 4, t1});
                match.run();
                for (int side : {t1, t2})
                    for (int p = 1; p <= 3; ++p) {
                        // Rebuilds the player ids made in the team loop, so both formulas must
                        // change together. matchId still holds the number of the match just
                        // entered.
                        gp.setParams({matchId, side * 10 + p, side, QString::number(p)});
                        gp.run();
                    }
            }
        }
    }
    // The floor reads in a transaction of its own, which sees these rows only once they are
    // committed.
    tr.commit();
}

void BM_SeasonFile(benchmark::State &state)
{
    Globals().ExportFolder = g_folder->path();
    // A fixed time and offset give every run the same clock.
    const sync::TavrixClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 8, 7)), QStringLiteral("+10:00")};
    for (auto _ : state)
        sync::ExportTavrix3on3Simple(*g_conn, kSeason, clock);
}

// Every row of the statement as one element with its columns as attributes.
int writeRows(Query &q, QXmlStreamWriter &w, const char *element, const QVariantList &params,
              const std::function<void(Query &)> &inside = {})
{
    // Closing first lets one prepared query be run again for each parent row. The callback must
    // not pass the same query back in, since that would close the cursor this loop is still
    // reading.
    q.close();
    q.setParams(params);
    int rows = 0;
    for (q.open(); !q.eof(); q.next(), ++rows) {
        w.writeStartElement(QString::fromLatin1(element));
        // Attributes have to be written before the callback adds child elements, because the XML
        // writer accepts them only right after the start tag. A null column becomes an empty
        // attribute, so every row carries all its columns.
        for (int i = 0; i < q.fieldCount(); ++i)
            w.writeAttribute(q.field(i).name, q.isNull(i) ? QString() : q.asString(i));
        if (inside)
            inside(q);
        w.writeEndElement();
    }
    q.close();
    return rows;
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        TransactionOptions o = TransactionOptions::snapshot();
        o.readOnly = true;
        // Made inside the timed loop, so starting the transaction and preparing the statements
        // count towards the floor. The queries are declared after it and are therefore destroyed
        // before it.
        Transaction tr(*g_conn, o);
        QString text;
        QXmlStreamWriter w(&text);
        Query players(tr, sync::Tavrix3on3PlayersSql()), officials(tr, sync::Tavrix3on3OfficialsSql()),
            teams(tr, sync::Tavrix3on3TeamsSql()), teamPlayers(tr, sync::Tavrix3on3TeamPlayersSql()),
            teamOfficials(tr, sync::Tavrix3on3TeamOfficialsSql()), courts(tr, sync::Tavrix3on3CourtsSql()),
            season(tr, sync::Tavrix3on3SeasonSql()), leagues(tr, sync::Tavrix3on3LeaguesSql()),
            comps(tr, sync::Tavrix3on3CompetitionsSql()), rounds(tr, sync::Tavrix3on3RoundsSql()),
            games(tr, sync::Tavrix3on3GamesSql(QStringLiteral("EN"), true)),
            gamePlayers(tr, sync::Tavrix3on3GamePlayersSql());
        w.writeStartElement("ImportData");
        writeRows(players, w, "Athlete", {kSeason});
        writeRows(officials, w, "Official", {kSeason});
        writeRows(teams, w, "Team", {kSeason}, [&](Query &t) {
            // Child parameters are taken from the parent row by column position, here and in the
            // nested calls below. Reordering the columns of one of these shared selects would
            // silently fetch the wrong children.
            writeRows(teamPlayers, w, "Athlete", {t.asInt(1), kSeason});
            writeRows(teamOfficials, w, "Official", {t.asInt(1)});
        });
        writeRows(courts, w, "Court", {});
        writeRows(season, w, "Tour", {kSeason}, [&](Query &) {
            writeRows(leagues, w, "Competition", {kSeason}, [&](Query &l) {
                writeRows(comps, w, "Bracket", {l.asInt(0), kSeason}, [&](Query &c) {
                    writeRows(rounds, w, "Round", {c.asInt(0), c.asInt(0)}, [&](Query &r) {
                        writeRows(games, w, "Game", {r.asInt(0), r.asInt(2)}, [&](Query &g) {
                            // One query serves both sides in turn, with column 2 of the game for
                            // home and column 3 for away. The first call has closed it before the
                            // second begins.
                            writeRows(gamePlayers, w, "TeamHome", {g.asInt(0), g.asInt(2)});
                            writeRows(gamePlayers, w, "TeamAway", {g.asInt(0), g.asInt(3)});
                        });
                    });
                });
            });
        });
        // Also closes the ImportData element, which is still open here.
        w.writeEndDocument();
        QSaveFile file(QDir(g_folder->path()).filePath("floor.xml"));
        const QByteArray bytes = text.toUtf8();
        // The length is compared in UTF-8 bytes, not characters. QSaveFile puts the file in place
        // only at commit, so a failed write leaves no partial floor.xml.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            state.SkipWithError("the floor's file could not be written");
            break;
        }
    }
}

// Each repetition is a single pass, and process CPU time also counts work done on other threads of
// this process.
BENCHMARK(BM_SeasonFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir folder;
    // The folder lives on main's stack, so it outlasts the benchmark run and is removed with its
    // files on return.
    g_folder = &folder;
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterData(conn); },
        [](bench::BestTimeReporter &times) {
            // The keys must match the benchmark function names. Times are in seconds, hence the
            // factor of 1000 below.
            const double path = times.best["BM_SeasonFile"], floor = times.best["BM_Floor"];
            std::printf("season file of %d competitions and %d games: %.0f ms; its statements fetched and written: "
                        "%.0f ms\n",
                        kLeagues * kCompsPerLeague, kLeagues * kCompsPerLeague * kGamesPerComp, path * 1000,
                        floor * 1000);
            // Avoids dividing by zero when no floor time was recorded.
            if (floor > 0)
                std::printf("ratio tavrix-simple: %.2f\n", path / floor);
        });
}
