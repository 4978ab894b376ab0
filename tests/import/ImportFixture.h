/*
 * Seeds a small league database for tests that import game files and controls the dialogs and user
 * rights they run under. The constructor opens the module's connection, installs a scripted dialog
 * object, loads the rights, then inserts competition, group, teams with players, and matches. The
 * SQL helpers use that same connection. A test can take a snapshot before and after an import and
 * compare the two lists. The destructor puts the previous dialogs back and clears the rights.
 */
#pragma once
// A basketball league on a fresh copy of the database template: competition
// 50 (sport 6, win 2 / loss 0) with the two teams of the exporters' sample
// game, "Harbour Hawks" (501) and "Valley Vipers" (502), their players
// registered under the keys and names the sample game carries, and the match
// 5001 between them (round 1, a week ago), plus a later one, 5002.
#include <TestDatabase.h>
#include <TestSql.h>
#include <core/MaindataModule.h>
#include <core/UserRights.h>
#include <ladders/StatsModule.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

namespace pennant::testing {

class ImportTest : public ::testing::Test
{
protected:
    static constexpr int Comp = 50, Hawks = 501, Vipers = 502, Match = 5001, Later = 5002;

    ImportTest()
    {
        // The connection must be open before the first exec below, because exec runs on conn(),
        // which is this same connection.
        module.MainFIBDatabase.open(database.params());
        previousDialogs = ui::setDialogs(&script);
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS,"
             " LOSS_PTS, HASRESULTS, AUTOREBUILD, NUM_ROUNDS, LAST_ROUND_PLAYED, FINALS_DRAWN_UP, RECSTATUS)"
             " values (?, 'Basketball League', 'Basketball League', 6, 1, 1, 2, 1, 0, 'T', 'F', 2, 0, 'F', 1)",
             {Comp});
        exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, -1, 2, 0)", {Comp});
        // The first text of a list is the team's name, the others are players as first name,
        // surname and playing number. Numbers stay text, so "00" keeps both digits and "Lu|Fry|"
        // gives a player with an empty number.
        const QList<QPair<int, QStringList>> teams = {
            {Hawks, {"Harbour Hawks", "John|Paul Smith|4", "Ann|Lee|00", "Bo|Diaz|12", "Cy|Fox|7", "Di|Ng|9",
                     "Ed|Roe|15"}},
            {Vipers, {"Valley Vipers", "Gus|Ace|5", "Hal|Bay|6", "Ivy|Cole|8", "Jo|Dunn|10", "Kim|Eck|11",
                      "Lu|Fry|"}}};
        for (const auto &team : teams) {
            exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, NICKNAME) values (?, ?, ?, 'Nick')",
                 {team.first, team.second.first(), team.second.first()});
            exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values (?, ?, -1, ?, 1)",
                 {Comp, team.first, team.first % 10});
            for (int i = 1; i < team.second.size(); ++i) {
                const QStringList p = team.second.at(i).split('|');
                // Player ids follow from the team: the first Hawk is (501 - 500) * 1000 + 1 =
                // 1001, the first Viper 2001. Index 0 holds the team name, so players count from
                // 1.
                const int player = (team.first - 500) * 1000 + i;
                exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, ?, ?, 1)",
                     {player, p.at(0), p.at(1)});
                exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, IS_ACTIVE, RECSTATUS)"
                     " values (?, ?, ?, ?, ?, 'F', 1)",
                     {player, player, team.first, Comp, p.at(2)});
                exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, NEEDSREBUILD) values (?, ?, ?, 0, 'F')",
                     {player, team.first, Comp});
            }
        }
        // Dates relative to today keep both matches in the past whenever the tests run. The later
        // match swaps the two sides.
        addMatch(Match, 1, Hawks, Vipers, QDate::currentDate().addDays(-7));
        addMatch(Later, 2, Vipers, Hawks, QDate::currentDate().addDays(-1));
    }
    ~ImportTest() override
    {
        // script is a member and is destroyed after this body, so the dialogs must stop pointing
        // to it here.
        ui::setDialogs(previousDialogs);
        UserRights().Clear();
    }

    db::Connection &conn() { return module.MainFIBDatabase; }

    void addMatch(int id, int round, int team1, int team2, const QDate &date)
    {
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
             " MATCH_TIME, PLAYED, INCLUDE_IN_STATS, INCLUDE_PLAYER_STATS, RECSTATUS) values (?, ?, -1, ?, ?, ?, ?, ?,"
             " '14:00', 'F', 'T', 'T', 1)",
             {id, Comp, round, id % 100, team1, team2, date});
    }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    QStringList rows(const QString &sql, const QVariantList &params = {}) { return pennant::test::rowTexts(conn(), sql, params); }
    // Every row of the tables an import writes, as text.
    QStringList snapshot()
    {
        QStringList out;
        // The order by clauses give the rows a repeatable order, so two snapshots can be compared
        // as plain lists.
        for (const char *sql :
             {"select * from MATCHES order by MATCH_ID", "select * from GAMEPLAYERS order by 1,2,3",
              "select * from TEAMSTAT order by 1,2,3", "select * from SEASONSTATS order by 1,2,3",
              "select * from TEAMSEASONSTATS order by 1,2", "select * from REGPLAY order by 1",
              "select * from PLAYRAW order by 1", "select * from MEMBERCLUBS order by 1",
              "select * from COMP order by 1", "select * from COMPGROUPS order by 1,2"}) {
            db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
            db::Query q(tr, sql);
            for (q.open(); !q.eof(); q.next()) {
                QStringList cells;
                // Columns with UPDATE in their name are left out, so two snapshots still match
                // when nothing but those columns differs.
                for (int i = 0; i < q.fieldCount(); ++i)
                    if (!q.field(i).name.toUpper().contains("UPDATE"))
                        cells << q.asString(i);
                out << cells.join('|');
            }
        }
        return out;
    }

    QString writeFile(const QString &name, const QByteArray &text)
    {
        // The file is closed when f goes out of scope, so the bytes are written out before the
        // caller uses the path.
        const QString path = folder.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

    // Members are destroyed in reverse order, so the module with its connection goes before the
    // database. stats is built from the module's connection and must stay declared after it.
    test::TestDatabase database{test::TestDatabase::Kind::Template};
    test::TempDir folder;
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    ui::ScriptedDialogs script;
    ui::Dialogs *previousDialogs = nullptr;
};

} // namespace pennant::testing
