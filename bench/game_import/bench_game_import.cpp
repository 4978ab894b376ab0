// Importing a key-carrying box-score export file (two teams of 12 players,
// four periods) against the floor of that work. The import reads and checks
// the file, finds both teams and the match, looks every player up by key and
// writes, in one transaction, the ten TEAMSTAT rows (game and periods), the 24
// GAMEPLAYERS rows, the 24 season rows' rebuild marks and the match's scores,
// winner and flags. The floor writes the same rows with the same values
// through prepared statements in one transaction, from values already in
// memory: what it leaves out is the program's own work (reading and checking
// the file, the key look-ups, the match list). Ends with
// "ratio game-export-import: <import / floor>".

#include "../BenchSql.h"
#include "../BenchMain.h"

#include <import/GameExportImport.h>
#include <ladders/StatsModule.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Team ids also seed the player keys (team * 100 + p), so kPlayers has to stay below 100 or the
// keys of 501 would run into those of 502.
constexpr int kComp = 50, kTeams[2] = {501, 502}, kMatch = 5001, kPlayers = 12, kPeriods = 4;
Connection *g_conn = nullptr;
QString g_file;

using pennant::bench::exec;

// Both exportFile and enterData take their keys from here, which is what makes the key in a player
// line match a PLAYRAW and SEASONSTATS row. Team 501, player 3 gives 50103.
int playerId(int team, int p)
{
    return team * 100 + p;
}

// Builds the tail of one line: 25 single digits and a time, joined by commas. The digits depend on
// the seed alone, so each run gets the same file. Player seed 1 gives 1,4,7,1,4,7 and so on,
// ending in 6:01; a team line ends in 00:00 whatever its seed.
QString values(int seed, bool player)
{
    QStringList v;
    for (int i = 1; i <= 25; ++i)
        v << QString::number((seed * 7 + i * 3) % 9);
    if (player)
        v << QStringLiteral("%1:%2").arg(5 + seed % 30).arg(seed % 60, 2, 10, QLatin1Char('0'));
    else
        v << QStringLiteral("00:00");
    return v.join(QLatin1Char(','));
}

// Pass 0 is the whole game and passes 1 to 4 are the periods. Each pass holds a block for either
// side: the team line, its 12 player lines and an empty line. That makes 5 x 2 x 14 = 140 lines,
// and two closing lines carry the scores.
QByteArray exportFile()
{
    QString out;
    for (int pass = 0; pass <= kPeriods; ++pass)
        for (int side = 1; side <= 2; ++side) {
            const int team = kTeams[side - 1];
            // %3 occurs twice and one arg call fills both places, so the first line starts
            // 0,1,501,99,Side 501.
            out += QStringLiteral("%1,%2,%3,99,Side %3,%4\r\n").arg(pass).arg(side).arg(team).arg(values(team + pass, false));
            for (int p = 1; p <= kPlayers; ++p)
                out += QStringLiteral("%1,%2,%3,%4,First Player%3,%5\r\n")
                           .arg(pass)
                           .arg(side)
                           .arg(playerId(team, p))
                           .arg(p)
                           .arg(values(p + pass, true));
            out += QStringLiteral("\r\n");
        }
    // The 61 to 58 result belongs together with the winner that prepareFloor writes as kTeams[0];
    // change the two in step.
    out += QStringLiteral("1,501,0,61\r\n2,502,0,58\r\n");
    return out.toUtf8();
}

void enterData(Connection &conn)
{
    Transaction tr(conn);
    exec(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS, LOSS_PTS,"
             " HASRESULTS, AUTOREBUILD, NUM_ROUNDS, RECSTATUS) values (?, 'Basketball', 6, 1, 1, 2, 1, 0, 'T', 'F', 1,"
             " 1)",
         {kComp});
    for (int team : kTeams) {
        exec(tr, "insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
             {team, QString("Side %1").arg(team), QString("Side %1").arg(team)});
        for (int p = 1; p <= kPlayers; ++p) {
            exec(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'First', ?, 1)",
                 {playerId(team, p), QString("Player%1").arg(playerId(team, p))});
            // The season row starts unmarked, and it has to exist beforehand because the floor
            // marks it with a plain Update, which would change nothing without a row.
            exec(tr, "insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, NEEDSREBUILD) values (?, ?, ?, 0,"
                     " 'F')",
                 {playerId(team, p), team, kComp});
        }
    }
    // TEAM_1 and TEAM_2 follow the order of kTeams, so side 1 of the file is the match's first
    // team.
    exec(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
             " PLAYED, RECSTATUS) values (?, ?, -1, 1, 1, ?, ?, ?, 'F', 1)",
         {kMatch, kComp, kTeams[0], kTeams[1], QDate(2026, 3, 7)});
    tr.commit();
}

void BM_Import(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    gameimport::TImportChoices choices;
    // Answers the choice of a match with the first entry of the list, so that the run needs nobody
    // to pick; the check on matchId below catches a wrong one.
    choices.pickImportMatch = [](const QStringList &) { return 0; };
    for (auto _ : state) {
        // An import that stopped early would otherwise count as a fast one. SkipWithError does not
        // leave a range-based loop by itself, hence the break.
        if (gameimport::ImportGameExportFileV2(*g_conn, stats, g_file, choices).matchId != kMatch) {
            state.SkipWithError("the import did not reach the match");
            break;
        }
    }
}

// The rows the import writes, as values in memory.
struct Row
{
    // Also the key under which BM_Floor shares one prepared statement among rows, so rows that
    // differ only in their values must have identical text.
    QString sql;
    QVariantList params;
};
// Filled once by prepareFloor and then only read, so that building texts and values stays out of
// the floor's time.
QList<Row> g_rows;

// Takes the statistics from the export file itself, so g_file must be written and closed before
// this runs.
void prepareFloor()
{
    const gameimport::TGameExport g =
        gameimport::ReadGameExportFile(gameimport::ExportLayout::KeyCarrying, g_file);
    // Columns and parameters come in by value because each call extends its own copies. They grow
    // in step, which keeps the question marks in the order of the values: three key columns and a
    // statistic with key 7 end in STAT7 and give four marks.
    const auto upsert = [](const QString &table, const QString &keys, QVariantList params, QStringList columns,
                           const gameimport::TStatValues &stats) {
        for (auto it = stats.cbegin(); it != stats.cend(); ++it) {
            columns << QStringLiteral("STAT%1").arg(it.key());
            params << it.value();
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        g_rows.append({QStringLiteral("Update or Insert into %1 (%2) Values (%3) matching (%4)")
                           .arg(table, columns.join(','), marks.join(','), keys),
                       params});
    };
    for (const auto &t : g.teams)
        upsert("TeamStat", "MatchID,TeamID,PeriodNo", {kMatch, t.key, t.pass}, {"MatchID", "TeamID", "PeriodNo"},
               t.stats);
    for (const auto &p : g.players) {
        // The file counts sides from 1 and the array from 0; a side other than 1 or 2 would index
        // outside kTeams.
        const int team = kTeams[p.side - 1];
        upsert("GamePlayers", "MatchID,TeamID,PlayerID", {kMatch, team, p.key, p.playNo, p.surname + ", " + p.firstName},
               {"MatchID", "TeamID", "PlayerID", "PlayNo", "PlayerName"}, p.stats);
        g_rows.append({"Update Seasonstats Set NeedsRebuild='T' where PlayerID=? and TeamID=? and CompID=?",
                       {p.key, team, kComp}});
    }
    g_rows.append({"Update Matches Set Winner=?,Team_1_Score=?,Team_2_Score=?,Played='T',Imported='T' where "
                   "Match_ID=?",
                   {kTeams[0], g.closingScore[0], g.closingScore[1], kMatch}});
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        // The statements belong to this iteration's transaction, so they are prepared anew each
        // time and that cost is part of the floor. Declared after tr, the map is destroyed before
        // it.
        QHash<QString, std::shared_ptr<Query>> prepared;
        for (const Row &r : g_rows) {
            // Looking up an unknown text inserts a null pointer, which marks the first use; later
            // rows with that text only set new parameters.
            std::shared_ptr<Query> &q = prepared[r.sql];
            if (!q) {
                q = std::make_shared<Query>(tr, r.sql);
                q->prepare();
            }
            q->setParams(r.params);
            q->execute();
        }
        tr.commit();
    }
}

// Process CPU time counts the work of all threads in the process, not just the one running the
// loop. The function names are the keys under which main finds the times.
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Repetitions(5)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Repetitions(5)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    // The directory is deleted with this object, so it has to live until the benchmarks are
    // through, as BM_Import reads the file in each iteration.
    QTemporaryDir files;
    g_file = files.filePath("game.exp");
    QFile f(g_file);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(exportFile());
    f.close();
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](Connection &conn) {
            enterData(conn);
            prepareFloor();
        },
        [](bench::BestTimeReporter &times) {
            // The times are in seconds, hence the factor 1000 for the printed milliseconds. The
            // ratio is left out when the floor has no time, which avoids a division by zero.
            const double path = times.best["BM_Import"], floor = times.best["BM_Floor"];
            std::printf("import of a 2 x %d-player, %d-period file: %.2f ms; the same writes prepared: %.2f ms\n",
                        kPlayers, kPeriods, path * 1000, floor * 1000);
            if (floor > 0)
                std::printf("ratio game-export-import: %.2f\n", path / floor);
        });
}
