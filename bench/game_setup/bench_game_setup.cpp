// The live-statistics game set-up document of one match (two teams of 15
// players with season and career rows, 20 standings rows, 8 games around its
// date, referees, coaches, pictures off) against the floor of that work. The
// document reads every section in one read-only snapshot and writes it with
// the value kinds. The floor runs the same statements with the same
// parameters in one transaction, fetches every row and writes each column's
// text as an attribute with QXmlStreamWriter: what it leaves out is the
// program's own work (the value kinds, the attribute orders, the sections'
// rules). Ends with "ratio game-setup: <document / floor>".

#include "../BenchMain.h"

#include <core/Language.h>
#include <ladders/PlayerTeams.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <sync/PlaytraceGame.h>

#include <QDate>
#include <QTime>
#include <QXmlStreamWriter>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// The two teams of the match are also the first two of the 20 standings teams, which enterData
// numbers 601 to 620.
constexpr int kComp = 60, kMatch = 6001, kTeams[2] = {601, 602}, kPlayers = 15, kLadderTeams = 20;
Connection *g_conn = nullptr;

void exec(Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    Query q(tr, sql);
    q.setParams(params);
    q.execute();
}

// For 3 this gives STAT1,STAT2,STAT3. Pair it with marks of the same count, or the statement has
// more columns than values or the reverse.
QString statColumns(int count)
{
    QStringList c;
    for (int i = 1; i <= count; ++i)
        c << QStringLiteral("STAT%1").arg(i);
    return c.join(',');
}

QString marks(int count)
{
    return QStringList(count, QStringLiteral("?")).join(',');
}

// Enters the data for both benchmarks in one transaction. Rows that others refer to come first:
// the competition, the grounds and the codes before the teams, matches and people that carry their
// ids.
void enterData(Connection &conn)
{
    Transaction tr(conn);
    exec(tr, "insert into COMP (COMP_ID, NAME, SPORT_ID, PERIODS, PERIODTIME, TIMEOUTSTYLE, RECSTATUS) values (?, "
             "'Basketball', 6, 4, 10, 'Q', 1)",
         {kComp});
    exec(tr, "insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME) values (?, 1, 'Pool A')", {kComp});
    exec(tr, "insert into GROUNDS (GROUND_ID, NAME, RECSTATUS) values (60, 'Arena', 1)");
    // The court hangs below ground 60 through PARENTID, and the matches are all played on court
    // 61, so a match's ground has a parent to look up.
    exec(tr, "insert into GROUNDS (GROUND_ID, PARENTID, NAME, ABBREVIATION, ONLINEID, RECSTATUS) values (61, 60, "
             "'Court 1', 'C1', 77, 1)");
    // The ids 96001 to 96003 return further down: the first two as TYPEID of the coaches, the
    // third as STATUS of each team's first player.
    exec(tr, "insert into CODES (UNIQUEID, CODETYPE, NAME, NAME_EN, COACHINGPOSITION, RECSTATUS) values (96001, -13, "
             "'Head Coach', 'Head Coach', 'T', 1)");
    exec(tr, "insert into CODES (UNIQUEID, CODETYPE, NAME, NAME_EN, COACHINGPOSITION, RECSTATUS) values (96002, -13, "
             "'Assistant Coach', 'Assistant Coach', 'T', 1)");
    exec(tr, "insert into CODES (UNIQUEID, CODETYPE, NAME, NAME_EN, RECSTATUS) values (96003, -30, 'Captain', "
             "'Captain', 1)");
    // Round 5 and group 1 are fixed here and must agree with the matches below and with the ladder
    // parameters in BM_Floor, or the floor finds no standings.
    Query ladder(tr, "insert into LADDERS2 (COMPID, TEAMID, ROUNDNO, GROUPNO, POSN, GROUPPOSITION, PLAYED, WON, LOST,"
                     " POINTS, STREAK, INCLUDEINLADDER) values (?, ?, 5, 1, ?, ?, 5, ?, ?, ?, ?, 'T')");
    for (int t = 0; t < kLadderTeams; ++t) {
        const int team = 600 + t + 1;
        exec(tr, "insert into TEAMS (TEAM_ID, NAME, NICKNAME, ONLINEID) values (?, ?, ?, ?)",
             {team, QStringLiteral("Team %1").arg(team), QStringLiteral("T%1").arg(team), 70000 + team});
        // Won and lost add up to the 5 games played and a win gives 2 points: t = 7 has 4 won, 1
        // lost, 8 points and streak 0. The position simply follows t, so team 607 stands seventh
        // although it won all 5.
        ladder.setParams({kComp, team, t + 1, t + 1, 5 - t % 6, t % 6, 2 * (5 - t % 6), t % 3 - 1});
        ladder.execute();
    }
    // The first game is the exported match, 601 against 602 on 9 March at 18:00. The others pair
    // 604 with 605 up to 610 with 611, teams that exist in the standings, and spread over 9 to 12
    // March.
    for (int g = 0; g < 8; ++g)
        exec(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, MATCH_TIME, "
                 "GROUND_ID, PLAYED, ONLINEID, MATCH_NUMBER, RECSTATUS) values (?, ?, 1, 5, ?, ?, ?, ?, 61, 'F', ?, ?, 1)",
             {kMatch + g, kComp, g == 0 ? kTeams[0] : 603 + g, g == 0 ? kTeams[1] : 604 + g,
              QDate(2026, 3, 10).addDays(g % 4 - 1), QTime(18 + g % 3, 0), 900000 + g, g + 1});
    // Statistic columns 25 to 30 hold texts and dates: left empty.
    Query season(tr, QStringLiteral("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, TEAMGAMES, %1) "
                                    "values (?, ?, ?, ?, 5, %2)")
                         .arg(statColumns(40), marks(40)));
    // The player's id serves as CAREERID too, which is unique because each player gets one career
    // row. Four leading marks and 40 statistics make 44 parameters, the same number as for the
    // season row.
    Query career(tr, QStringLiteral("insert into CAREERSTATS (CAREERID, PLAYERID, STATUS, LEVELNO, GAMESPLAYED, %1) "
                                    "values (?, ?, 'A', ?, ?, %2)")
                         .arg(statColumns(40), marks(40)));
    // The level of the career rows is read from the database instead of being fixed here. The
    // inner block ends the query before the inserts go on.
    int level = 0;
    {
        Query q(tr, "select Comp_types from IDCtrl");
        q.open();
        level = q.asInt(0);
    }
    // Counts on across both teams, so the official ids run from 1 to 6 without a repeat.
    int official = 0;
    for (int team : kTeams) {
        for (int p = 1; p <= kPlayers; ++p) {
            // Team 601 gets players 60101 to 60115. Its coaches start at 60150 and the referees at
            // 69001, all in the same table, so kPlayers must stay below 50.
            const int player = team * 100 + p;
            exec(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, ONLINEID, HEIGHT, DATE_OF_BIRTH, RECSTATUS)"
                     " values (?, 'First', ?, ?, 190, '2001-05-04', 1)",
                 {player, QStringLiteral("Player%1").arg(player), 800000 + player});
            // Player 1 carries the captain's code as status and the others a null; without it the
            // captain query would have no such row to find.
            exec(tr, "insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, STATUS, IS_ACTIVE, "
                     "RECSTATUS) values (?, ?, ?, ?, ?, ?, 'T', 1)",
                 {player, player, team, kComp, QString::number(p), p == 1 ? QVariant(96003) : QVariant()});
            QVariantList values{player, team, kComp, 5};
            QVariantList careerValues{player, player, level, 40 + p};
            for (int s = 1; s <= 40; ++s) {
                // The values come after the four leading ones in column order, so nulls are needed
                // to hold the places of 25 to 30. Player 1 gets 10.5 in STAT1 here and 16.25 in
                // the career row. Both branches are written as QVariant because the conditional
                // needs one common type.
                values << (s >= 25 && s <= 30 ? QVariant() : QVariant(double((p * 7 + s * 3) % 40) + 0.5));
                careerValues << (s >= 25 && s <= 30 ? QVariant() : QVariant(double((p * 11 + s * 5) % 400) + 0.25));
            }
            season.setParams(values);
            season.execute();
            career.setParams(careerValues);
            career.execute();
        }
        // One head coach and two assistants per team, in line with the floor, which asks for
        // assistant 1 and assistant 2 separately.
        for (int o = 0; o < 3; ++o) {
            const int member = team * 100 + 50 + o;
            exec(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, ONLINEID, RECSTATUS) values (?, 'Coach', ?,"
                     " ?, 1)",
                 {member, QStringLiteral("Official%1").arg(member), 810000 + member});
            exec(tr, "insert into OFFICIALS (OFFICIALID, PLAYERID, ENTITYID, ENTITYTYPE, TYPEID, ISACTIVE, RECSTATUS)"
                     " values (?, ?, ?, 3, ?, 'T', 1)",
                 {++official, member, team, o == 0 ? 96001 : 96002});
        }
        // The lambda is called on the spot to build the parameters: team, competition and 42
        // statistics for 44 marks. STAT1 gets 13, and STAT8 gets 104 % 97 = 7.
        exec(tr, QStringLiteral("insert into TEAMSEASONSTATS (TEAMID, COMPID, GAMESPLAYED, %1) values (?, ?, 5, %2)")
                     .arg(statColumns(42), marks(42)),
             [&] {
                 QVariantList v{team, kComp};
                 for (int s = 1; s <= 42; ++s)
                     v << (s >= 25 && s <= 30 ? QVariant() : QVariant(double(s * 13 % 97)));
                 return v;
             }());
    }
    // The referees are tied to the exported match alone, numbered 1 to 3; the other seven games
    // have none.
    for (int u = 1; u <= 3; ++u) {
        exec(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'Ref', ?, 1)",
             {69000 + u, QStringLiteral("Referee%1").arg(u)});
        exec(tr, "insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID) values (?, 1, ?, ?)",
             {kMatch, u, 69000 + u});
    }
    tr.commit();
}

// Exports the same match in each iteration; the data is not changed between runs, so the runs do
// equal work. DoNotOptimize keeps the text from being treated as unused.
void BM_Document(benchmark::State &state)
{
    QString text;
    for (auto _ : state) {
        sync::ExportPlaytraceGameXml(*g_conn, kMatch, false, text);
        benchmark::DoNotOptimize(text);
    }
}

// Every row of the statement as one element of attributes.
void writeRows(QXmlStreamWriter &xml, Query &q, const QString &element)
{
    // Leaves the query closed, so a caller can set new parameters and pass the same one again, as
    // BM_Floor does for its two teams. A statement without rows writes no element.
    for (q.open(); !q.eof(); q.next()) {
        xml.writeStartElement(element);
        // Goes by the columns the statement returns, so a column added to the shared SQL is also
        // fetched and written here without a change.
        for (int i = 0; i < q.fieldCount(); ++i)
            xml.writeAttribute(q.field(i).name.toLower(), q.asString(i));
        xml.writeEndElement();
    }
    q.close();
}

// Runs the statements in sections: those of the match first, then a block for each team. The SQL
// comes from the functions of the sync module, so a changed statement reaches the floor as well; a
// changed parameter list has to be followed here by hand.
void BM_Floor(benchmark::State &state)
{
    QString text;
    for (auto _ : state) {
        // The writer appends to the string it is given, so without this each iteration would add
        // to the document of the one before.
        text.clear();
        // A snapshot gives all the statements one and the same state of the data, as in the
        // document being compared.
        TransactionOptions options = TransactionOptions::snapshot();
        options.readOnly = true;
        Transaction tr(*g_conn, options);
        QXmlStreamWriter xml(&text);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("ptxg%1").arg(kMatch));
        // Makes a new query per call, which suits a statement that runs once. The two declared
        // before the team loop are kept and opened again for the second team instead.
        const auto run = [&](const QString &sql, const QVariantList &params, const QString &element) {
            Query q(tr, sql);
            q.setParams(params);
            writeRows(xml, q, element);
        };
        run(sync::PlaytraceMatchRowSql(), {kMatch}, "game");
        run(sync::PlaytraceRefereesSql(), {kMatch}, "referee");
        run(sync::PlaytraceCommissionerSql(), {kMatch}, "commissioner");
        run(sync::PlaytraceStandingsSql(), {kMatch}, "team");
        // Each word selects the leaders statement and also names the elements its rows become.
        for (const char *list : {"points", "assists", "rebounds"})
            run(sync::PlaytraceLeadersSql(QString::fromLatin1(list)), {kMatch}, QString::fromLatin1(list));
        // The statement has three parameter places, and the match's id goes into each of them.
        run(sync::PlaytraceScheduleSql(), {kMatch, kMatch, kMatch}, "game");
        Query ladder(tr, sync::PlaytraceTeamLadderSql());
        Query officials(tr, sync::PlaytraceTeamOfficialsSql());
        for (int team : kTeams) {
            xml.writeStartElement(QStringLiteral("team"));
            run(sync::PlaytraceTeamLadderRoundSql(), {team, kComp, 1}, "round");
            // Group 1 and round 5 are known from enterData; the round read just above is written
            // out but not used to fill these parameters.
            ladder.setParams({team, kComp, 1, 5});
            writeRows(xml, ladder, "standings");
            xml.writeAttribute("L10", LastTenRecord(tr, team));
            run(sync::PlaytraceTeamSeasonStatsSql(), {team, kComp}, "seasonstats");
            run(sync::PlaytraceCaptainSql(), {kComp, team}, "captain");
            run(sync::PlaytraceHeadCoachSql(), {team}, "coach");
            // The argument chooses between the first and the second assistant, so the two calls
            // are different statements with the same parameter.
            run(sync::PlaytraceAssistantCoachSql(1), {team}, "assistant");
            run(sync::PlaytraceAssistantCoachSql(2), {team}, "assistant");
            officials.setParams({team});
            writeRows(xml, officials, "official");
            run(sync::PlaytracePlayersSql(InterfaceLanguageCode()), {team, kComp}, "player");
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        tr.commit();
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_Document)->Unit(benchmark::kMillisecond)->Repetitions(5)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Repetitions(5)->MeasureProcessCPUTime();

} // namespace

// enterData already has the form of the set-up step and is passed as it is; the last function
// prints the times once they are there.
int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterData, [](bench::BestTimeReporter &times) {
            const double path = times.best["BM_Document"], floor = times.best["BM_Floor"];
            std::printf("set-up document of a match with 2 x %d players and %d standings rows: %.2f ms; the same "
                        "selects written directly: %.2f ms\n",
                        kPlayers, kLadderTeams, path * 1000, floor * 1000);
            // Without a floor time, for example when a filter leaves BM_Floor out, no ratio is
            // printed rather than one divided by zero.
            if (floor > 0)
                std::printf("ratio game-setup: %.2f\n", path / floor);
        });
}
