#pragma once
// A main data module and a statistics module over a fresh copy of the
// database template per test, with helpers that enter competitions, teams and
// results and read ladder rows back.
#include <TestDatabase.h>
#include <TestSql.h>
#include <ladders/StatsModule.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <core/MaindataModule.h>

#include <gtest/gtest.h>

#include <QVariantMap>

#include <string>
#include <vector>

namespace pennant::testing {

// The blank template the build makes from schema/: the test main names it in
// PENNANT_TEMPLATE_DB unless the environment already names one.
inline test::TestDatabase::Kind useSchemaTemplate()
{
    return test::TestDatabase::Kind::Template;
}

class LadderTest : public ::testing::Test
{
protected:
    LadderTest() { module.MainFIBDatabase.open(database.params()); }

    db::Connection &conn() { return module.MainFIBDatabase; }

    // Runs one statement in a transaction of its own and commits it.
    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }

    // A competition of a sport with the sport's points rules, and the template.
    // Set: further "Column=value" assignments for the COMP row.
    void addComp(int compId, int sport, int ladderId, const QString &set = {})
    {
        exec("insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, WIN_PTS, LOSS_PTS, DRAW_PTS,"
             " DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, RECSTATUS)"
             " select ?, 'Test competition', ID, ?, 1, WIN_PTS, LOSS_PTS, DRAW_PTS, DRAW_PTS_NO_SCORE, BYE_PTS,"
             " FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, 1 from SPORTS where ID=?",
             {compId, ladderId, sport});
        if (!set.isEmpty())
            exec("update COMP set " + set + " where COMP_ID=?", {compId});
    }

    void addTeam(int compId, int teamId, int groupNo = -1, const QString &name = {})
    {
        const QString n = name.isEmpty() ? QStringLiteral("Team %1").arg(teamId) : name;
        if (scalar("select count(*) from TEAMS where TEAM_ID=?", {teamId}).toInt() == 0)
            exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)", {teamId, n, n.left(30)});
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, ?, 1)",
             {compId, teamId, groupNo});
    }

    // A played match; the winner follows the scores unless Extra names one.
    // Extra: further columns of the MATCHES row.
    int addMatch(int compId, int round, int team1, int team2, double score1, double score2,
                 const QVariantMap &extra = {}, int groupNo = -1)
    {
        QVariantMap cols{{"COMP_ID", compId},
                         {"GROUPNO", groupNo},
                         {"ROUNDNO", round},
                         {"TEAM_1", team1},
                         {"TEAM_2", team2},
                         {"TEAM_1_SCORE", score1},
                         {"TEAM_2_SCORE", score2},
                         {"PLAYED", "T"},
                         {"FORFEIT", "F"},
                         {"WASHOUT", "F"},
                         {"INCLUDE_IN_STATS", "T"},
                         {"RECSTATUS", 1},
                         {"MATCH_DATE", QDate(2024, 1, 1).addDays(7 * round)},
                         {"WINNER", score1 > score2 ? team1 : score2 > score1 ? team2 : 0}};
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        const int id = ++lastMatchId;
        cols.insert("MATCH_ID", id);
        pennant::test::insertRow(conn(), "MATCHES", cols);
        return id;
    }

    // The LADDERS2 row, every column by its upper-case name; empty when none.
    QVariantMap row(int compId, int round, int team, int groupNo = -1)
    {
        return pennant::test::record(conn(), "select * from LADDERS2 where COMPID=? and ROUNDNO=? and TEAMID=? and GROUPNO=?",
                            {compId, round, team, groupNo});
    }

    // Every row of a round, ordered by team, as text for whole-table comparisons.
    std::vector<std::string> roundRows(int compId, int round, int groupNo = -1)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select * from LADDERS2 where COMPID=? and ROUNDNO=? and GROUPNO=? order by TEAMID");
        q.setParams({compId, round, groupNo});
        std::vector<std::string> out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.field(i).name + "=" + q.asString(i);
            out.push_back(cells.join(' ').toStdString());
        }
        return out;
    }

    test::TestDatabase database{useSchemaTemplate()};
    TMaindataModule module;  // after the database: goes before its file
    TStatsModule stats{module.MainFIBDatabase};
    int lastMatchId = 1000;
};

// Expects every named column of Row to hold the value given (numbers compared as numbers).
inline void expectColumns(const QVariantMap &row, const QVariantMap &expected, const char *what)
{
    SCOPED_TRACE(what);
    ASSERT_FALSE(row.isEmpty()) << "no ladder row";
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QVariant actual = row.value(it.key());
        if (it.value().typeId() == QMetaType::QString)
            EXPECT_EQ(actual.toString().trimmed(), it.value().toString()) << it.key().toStdString();
        else
            EXPECT_DOUBLE_EQ(actual.toDouble(), it.value().toDouble()) << it.key().toStdString();
    }
}

} // namespace pennant::testing
