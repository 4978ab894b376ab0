/*
 * Gives each test its own database copy with a small league in it, and lets the test add whatever
 * else its case needs. The constructor opens the connection held by module, puts the scripted
 * dialogs in place, loads the user rights and then writes the league through the same add helpers
 * that tests call. A test then uses playMatch() to store scores and rows(), count() or
 * ladderRows() to look at the outcome. The dialogs, user rights and RollingResults live outside
 * the fixture, so the destructor restores or resets them.
 */
#pragma once
// Competitions for the match picker on a fresh copy of the database template:
// a football league (comp 90, four teams, rounds 1 and 2 of two matches each)
// and helpers to add other competitions, matches and byes.
#include <TestDatabase.h>
#include <TestSql.h>
#include <core/GlobalState.h>
#include <core/MaindataModule.h>
#include <core/UserRights.h>
#include <ladders/StatsModule.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QDate>

#include <gtest/gtest.h>

namespace pennant::testing {

// The blank template the build makes from schema/: the test main names it in
// PENNANT_TEMPLATE_DB unless the environment already names one.
inline test::TestDatabase::Kind pickerTemplate()
{
    return test::TestDatabase::Kind::Template;
}

class PickerTest : public ::testing::Test
{
protected:
    static constexpr int League = 90;

    PickerTest()
    {
        // stats was built on this same connection before the constructor body ran, so nothing may
        // be asked of it until this open is done.
        module.MainFIBDatabase.open(database.params());
        previousDialogs = ui::setDialogs(&script);
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        // A global that a test may turn on. It is reset here and again in the destructor, so one
        // test's setting does not reach the next.
        Globals().Idctrl.RollingResults = false;
        addComp(League, "Senior League", 1, 1, 1);
        for (int t = 1; t <= 4; ++t)
            addTeam(League, 900 + t);
        addMatch(9001, League, 1, -1, 901, 902);
        addMatch(9002, League, 1, -1, 903, 904);
        addMatch(9003, League, 2, -1, 901, 903);
        addMatch(9004, League, 2, -1, 902, 904);
    }
    ~PickerTest() override
    {
        // script is a member and is destroyed after this body, so the pointer to it has to be
        // taken out first.
        ui::setDialogs(previousDialogs);
        UserRights().Clear();
        Globals().Idctrl.RollingResults = false;
    }

    db::Connection &conn() { return module.MainFIBDatabase; }

    // Writes the competition and its group -1 row with the same number of rounds and no round
    // played. Other groups get no COMPGROUPS row here, so a test with pools inserts those itself.
    void addComp(int id, const QString &name, int sport, int style, int competitorType, int numRounds = 2)
    {
        exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS,"
             " LOSS_PTS, HASRESULTS, AUTOREBUILD, NUM_ROUNDS, LAST_ROUND_PLAYED, FINALS_DRAWN_UP, RECSTATUS,"
             " RESULT_TYPE_NUMBER)"
             " values (?, ?, ?, ?, ?, ?, 4, 2, 0, 'T', 'F', ?, 0, 'F', 1, 2)",
             {id, name, name, sport, style, competitorType, numRounds});
        exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, -1, ?, 0)",
             {id, numRounds});
    }
    void addTeam(int comp, int team, int groupNo = -1)
    {
        // The same team may enter several competitions: its TEAMS row is written once, its
        // COMPETITORS row on every call.
        if (count("select count(*) from TEAMS where TEAM_ID=?", {team}) == 0)
            exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
                 {team, QString("Side %1").arg(team), QString("Side %1").arg(team)});
        // The competitor number is the last two digits of the id, so 901 becomes 1. Ids that are
        // 100 apart would share a number.
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values (?, ?, ?, ?, 1)",
             {comp, team, groupNo, team % 100});
    }
    // Match numbers follow the match ids within a competition.
    void addMatch(int id, int comp, int round, int groupNo, int team1, int team2, bool played = false)
    {
        // Match 9003 gets number 3. Round 1 falls on 13 April 2024 and round 2 on 20 April. The
        // played argument sets the PLAYED flag only and writes no score or winner.
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
             " MATCH_TIME, PLAYED, INCLUDE_IN_STATS, INCLUDE_PLAYER_STATS, RECSTATUS) values (?, ?, ?, ?, ?, ?, ?, ?,"
             " '14:00', ?, 'T', 'T', 1)",
             {id, comp, groupNo, round, id % 100, team1, team2, QDate(2024, 4, 6).addDays(7 * round),
              played ? "T" : "F"});
    }
    // A result written straight into the match (side 1 wins by default).
    void playMatch(int id, int score1 = 10, int score2 = 5)
    {
        // This is a column name or a literal 0, not a value, so it goes into the SQL text and
        // WINNER takes the team id from the row itself. With 10 to 5 it is TEAM_1; equal scores
        // give 0.
        const char *winner = score1 > score2 ? "TEAM_1" : score1 < score2 ? "TEAM_2" : "0";
        exec(QString("update MATCHES set PLAYED='T', TEAM_1_SCORE=?, TEAM_2_SCORE=?, WINNER=%1 where MATCH_ID=?")
                 .arg(winner),
             {score1, score2, id});
    }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    QStringList rows(const QString &sql, const QVariantList &params = {}) { return pennant::test::rowTexts(conn(), sql, params); }
    // The ladder rows of a round, without the time stamp columns.
    QStringList ladderRows(int comp, int round)
    {
        QStringList out;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select * from LADDERS2 where COMPID=? and ROUNDNO=? order by TEAMID, GROUPNO");
        q.setParams({comp, round});
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            // Time stamps would make two otherwise equal ladders differ, so columns with UPDATE in
            // their name are skipped.
            for (int i = 0; i < q.fieldCount(); ++i)
                if (!q.field(i).name.toUpper().contains("UPDATE"))
                    cells << q.asString(i);
            out << cells.join('|');
        }
        return out;
    }

    // The order of these members matters: stats needs module's connection, and database must
    // outlive the module that is connected to it.
    test::TestDatabase database{pickerTemplate()};
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    ui::ScriptedDialogs script;
    ui::Dialogs *previousDialogs = nullptr;
};

} // namespace pennant::testing
