// Importing 50 football game definition texts (two teams of 22 players, the
// sixteen player statistics each, votes, both teams' statistics) in one run
// of the game importer, against the floor of that work. Per file the importer
// reads and checks the file, identifies the match, replaces the match row,
// the team statistics, the game players and the votes, revives the players'
// registrations, runs the result bookkeeping, commits once and stamps the
// file. The floor runs, per file, the same deletes and inserts through
// prepared statements in one transaction from values already in memory. The
// competition does not rebuild its players' statistics on import, so the
// rebuild (work of its own) is in neither. Ends with
// "ratio game-definition-import: <import / floor>".

#include "../BenchMain.h"

#include <import/GameImporter.h>
#include <ladders/StatsModule.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Compares the game importer with the bare writes it has to make. enterData sets up one
// competition with two teams, their registered players and one match per file; writeFiles produces
// the texts that BM_Import feeds to the importer, while BM_Floor writes the corresponding rows
// directly. Both sides take their figures from the same formulas over match, player and statistic,
// so a change to a value in definitionFile needs the same change in BM_Floor. Both work on the
// same kFiles matches and replace what an earlier pass left there.
constexpr int kComp = 71, kTeams[2] = {711, 712}, kFirstMatch = 7101, kFiles = 50, kPlayers = 22, kStats = 16;
Connection *g_conn = nullptr;
QStringList g_files;
QString g_folder;

// Team 711 gets 71101 to 71122 and team 712 gets 71201 to 71222. The ids stay distinct as long as
// kPlayers is below 100.
int playerId(int team, int p)
{
    return team * 100 + p;
}

// Repeatable values from 0 to 10, so the file and the floor agree without sharing data. The player
// here is the number 1 to kPlayers, not the id: match 7101, player 1, statistic 1 gives (21303 + 7
// + 5) % 11 = 8.
double statValue(int match, int player, int stat)
{
    return (match * 3 + player * 7 + stat * 5) % 11;
}

// Builds the text as tab-separated sections with CRLF line ends, each with a heading line whose
// column order the values below must follow. Match 7101 gets the scores 80 + 3 = 83 and 70 + 1 =
// 71.
QByteArray definitionFile(int match)
{
    QString out = QStringLiteral("###Game_Definition_START###\r\nGameID\tTeam1\tTeam2\tCompID\tGameDate\tTeam1Score\t"
                                 "Team2Score\tForfeit\tAttendance\r\n%1\t%2\t%3\t%4\t2024-05-04\t%5\t%6\t\"F\"\t800\r\n"
                                 "###Game_Definition_END###\r\n\r\n")
                      .arg(match)
                      .arg(kTeams[0])
                      .arg(kTeams[1])
                      .arg(kComp)
                      .arg(80 + match % 7)
                      .arg(70 + match % 5);
    out += QStringLiteral("###Team_Statistics_START###\r\nTeamID\tPeriod\tHighlights1\tG\tB\r\n");
    for (int team : kTeams)
        out += QStringLiteral("%1\t0\t\"Round up\"\t%2\t%3\r\n").arg(team).arg(match % 13).arg(match % 9);
    out += QStringLiteral("###Team_Statistics_END###\r\n\r\n###Player_Statistics_START###\r\n"
                          "TeamID\tPlayerID\tSurname\tFirstName\tStarted\tNumber\tGAMEVOTES");
    // There must be kStats names here, one for each value written per player. The position counts:
    // G and B are seventh and eighth, which is why BM_Floor writes the team figures to Stat7 and
    // Stat8.
    const QStringList abbrevs = {"K", "HB", "M", "V", "T", "HO", "G", "B", "D", "FF", "FA", "I50", "CLR", "CP", "R50", "SG"};
    for (const QString &a : abbrevs)
        out += QLatin1Char('\t') + a;
    out += QStringLiteral("\r\n");
    for (int team : kTeams)
        for (int p = 1; p <= kPlayers; ++p) {
            // %2 is used twice, so the surname is "Player" plus the id, the same as enterData
            // stores in PLAYRAW. The last field gives the first three players 3, 2 and 1 votes and
            // the others 0.
            out += QStringLiteral("%1\t%2\t\"Player%2\"\t\"First\"\t\"T\"\t\"%3\"\t%4")
                       .arg(team)
                       .arg(playerId(team, p))
                       .arg(p)
                       .arg(p <= 3 ? 4 - p : 0);
            for (int s = 1; s <= kStats; ++s)
                out += QLatin1Char('\t') + QString::number(statValue(match, p, s));
            out += QStringLiteral("\r\n");
        }
    out += QStringLiteral("###Player_Statistics_END###\r\n\r\n");
    return out.toUtf8();
}

// Leaves the matches unplayed and without scores, ready for the first import. The literal 50 for
// the number of rounds in COMP and COMPGROUPS goes with kFiles, because each match gets a round of
// its own.
void enterData(Connection &conn)
{
    Transaction tr(conn);
    exec(tr, "insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS,"
             " LOSS_PTS, HASRESULTS, AUTOREBUILD, NUM_ROUNDS, RECSTATUS) values (?, 'Football', 'Football', 1, 1, 1, 4,"
             " 2, 0, 'T', 'F', 50, 1)",
         {kComp});
    exec(tr, "insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, -1, 50, 0)", {kComp});
    for (int team : kTeams) {
        exec(tr, "insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
             {team, QString("Side %1").arg(team), QString("Side %1").arg(team)});
        for (int p = 1; p <= kPlayers; ++p) {
            exec(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'First', ?, 1)",
                 {playerId(team, p), QString("Player%1").arg(playerId(team, p))});
            exec(tr, "insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, IS_ACTIVE, RECSTATUS) values (?, ?, ?,"
                     " ?, 'T', 1)",
                 {playerId(team, p), team, kComp, QString::number(p)});
        }
    }
    // The teams and the date are the same in all matches; only the id and the round tell them
    // apart.
    for (int i = 0; i < kFiles; ++i)
        exec(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
                 " PLAYED, INCLUDE_IN_STATS, INCLUDE_PLAYER_STATS, RECSTATUS) values (?, ?, -1, ?, 1, ?, ?, ?, 'F',"
                 " 'T', 'T', 1)",
             {kFirstMatch + i, kComp, i + 1, kTeams[0], kTeams[1], QDate(2024, 5, 4)});
    tr.commit();
}

// The file texts written afresh, so that no run reads the stamps of the last.
void writeFiles()
{
    // Without this the list would grow by kFiles names on every iteration.
    g_files.clear();
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QDir(g_folder).filePath(QStringLiteral("game%1.txt").arg(i));
        // The file is closed when f goes out of scope at the end of each pass, so its text is
        // written out before the importer opens it.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(definitionFile(kFirstMatch + i));
        g_files << path;
    }
}

// Writing the files is kept out of the timing. The importer is made anew for each iteration, while
// the statistics module is built once before the loop. The importer takes the whole list as one
// string, with a path on each line.
void BM_Import(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state) {
        state.PauseTiming();
        writeFiles();
        state.ResumeTiming();
        gameimport::TGameImporter importer(*g_conn, stats);
        importer.ExportPath = g_folder;
        importer.ImportFiles(g_files.join(QLatin1Char('\n')), QDir(g_folder).filePath(QStringLiteral("run.log")));
    }
}

// One iteration covers all kFiles matches, as in BM_Import, with one transaction and one commit
// per match. The statements belong to that transaction, so they are built again for each match and
// reused only within it.
void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            const int match = kFirstMatch + i;
            Transaction tr(*g_conn);
            Query matchRow(tr, "Update Matches Set Forfeit=?,Team_1_Score=?,Team_2_Score=?,Winner=?,Attendance=?,"
                               "Played='T',Imported='T' where Match_ID=?");
            // The first team can be the fixed winner because its score is at least 80 and the
            // other's at most 74.
            matchRow.setParams({"F", 80 + match % 7, 70 + match % 5, kTeams[0], 800, match});
            matchRow.execute();
            // Clears the rows of an earlier pass over this match, from either benchmark, so that
            // the inserts below do not add a second set.
            for (const char *del : {"Delete from TeamStat Where MatchID=?", "Delete from Votes where Match_ID=?",
                                    "Delete from GamePlayers where MatchID=?"}) {
                Query d(tr, QString::fromLatin1(del));
                d.setParams({match});
                d.execute();
            }
            Query team(tr, "Insert into TeamStat (MatchID,TeamID,PeriodNo,Highlights,Stat7,Stat8) Values (?,?,0,?,?,?)");
            for (int t : kTeams) {
                team.setParams({match, t, "Round up", match % 13, match % 9});
                team.execute();
            }
            // Each piece starts with a comma because it is appended after PlayNo and its mark.
            // With kStats at 16 the insert ends up with 5 + 16 = 21 parameters.
            QString columns, marks;
            for (int s = 1; s <= kStats; ++s) {
                columns += QStringLiteral(",Stat%1").arg(s);
                marks += QStringLiteral(",?");
            }
            Query player(tr, "Insert into GamePlayers (MatchID,TeamID,PlayerID,Started,PlayNo" + columns +
                                 ") Values (?,?,?,?,?" + marks + ")");
            Query vote(tr, "Insert into Votes (Match_ID,Player_ID,Team_ID,Comp_ID,Votes) Values (?,?,?,?,?)");
            Query reg(tr, "Update Regplay Set RecStatus=1,Is_Active='T' where Player_ID=? and Team_ID=? and Comp_ID=?");
            for (int t : kTeams)
                for (int p = 1; p <= kPlayers; ++p) {
                    // The five fixed values come first and the statistics follow in the order of
                    // the columns built above.
                    QVariantList params = {match, t, playerId(t, p), "T", QString::number(p)};
                    for (int s = 1; s <= kStats; ++s)
                        params << statValue(match, p, s);
                    player.setParams(params);
                    player.execute();
                    // Only players with votes get a row: 4 - p gives 3, 2 and 1, as in the file
                    // text.
                    if (p <= 3) {
                        vote.setParams({match, playerId(t, p), t, kComp, 4 - p});
                        vote.execute();
                    }
                    reg.setParams({playerId(t, p), t, kComp});
                    reg.execute();
                }
            tr.commit();
        }
    }
}

// No iteration count is fixed here, so the benchmark library chooses one.
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Repetitions(5)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Repetitions(5)->MeasureProcessCPUTime();

} // namespace

// The folder for the texts is made before the run because BM_Import reads g_folder, and it lives
// until main returns, when QTemporaryDir removes it.
int main(int argc, char **argv)
{
    QTemporaryDir files;
    g_folder = files.path();
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterData(conn); },
        [](bench::BestTimeReporter &times) {
            // Both times are for one iteration, which is all kFiles files and not a single one.
            const double path = times.best["BM_Import"], floor = times.best["BM_Floor"];
            std::printf("import of %d football files (2 x %d players): %.1f ms; the same writes prepared: %.1f ms\n",
                        kFiles, kPlayers, path * 1000, floor * 1000);
            if (floor > 0)
                std::printf("ratio game-definition-import: %.2f\n", path / floor);
        });
}
