#pragma once
// A seeded cricket match on a fresh copy of the database template: a
// competition of sport 7 on result template 2 with batting points 1 per 50
// runs and bowling points 1 per 3 wickets, two teams of eleven registered
// players each, and one unplayed match between them.
#include <TestDatabase.h>
#include <TestSql.h>
#include <core/MaindataModule.h>
#include <core/UserRights.h>
#include <ladders/StatsModule.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <gtest/gtest.h>

namespace pennant::testing {

// The blank template the build makes from schema/: the test main names it in
// PENNANT_TEMPLATE_DB unless the environment already names one.
inline test::TestDatabase::Kind cricketTemplate()
{
    return test::TestDatabase::Kind::Template;
}

class CricketTest : public ::testing::Test
{
protected:
    static constexpr int Comp = 70, Team1 = 701, Team2 = 702, Match = 7001;

    CricketTest()
    {
        module.MainFIBDatabase.open(database.params());
        previousDialogs = ui::setDialogs(&script);
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, RESULT_TYPE_NUMBER, BATTING_BONUS_PTS,"
             " BATTING_PTS_RUNS, BOWLING_BONUS_PTS, BOWLING_PTS_WKTS, PENALTY_POINTS, BONUS_PTS_INNINGS_SEP,"
             " BONUS_PTS_SECOND_INNINGS, AUTOREBUILD, COMPSTYLE, RECSTATUS)"
             " values (?, 'Cricket A', 'Cricket A', 7, 2, 1, 50, 1, 3, 1.5, 'F', 'F', 'F', 1, 1)",
             {Comp});
        for (int team : {Team1, Team2}) {
            exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
                 {team, QString("Side %1").arg(team), QString("Side %1").arg(team)});
            exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, -1, 1)",
                 {Comp, team});
            for (int i = 1; i <= 11; ++i) {
                const int player = team * 100 + i;
                exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME) values (?, ?, ?)",
                     {player, QString("First%1").arg(player), QString("Sur%1").arg(player)});
                exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID) values (?, ?, ?, ?)",
                     {player, player, team, Comp});
            }
        }
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, PLAYED,"
             " RECSTATUS) values (?, ?, -1, 1, ?, ?, '2024-01-06', 'F', 1)",
             {Match, Comp, Team1, Team2});
    }
    ~CricketTest() override
    {
        ui::setDialogs(previousDialogs);
        UserRights().Clear();
    }

    db::Connection &conn() { return module.MainFIBDatabase; }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }

    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }

    // Every row of the tables the scorecard writes, as text, for before/after comparisons.
    QStringList snapshot()
    {
        QStringList rows;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        for (const char *sql : {"select * from MATCHES order by MATCH_ID", "select * from TEAMINNINGS order by 1,2,3",
                                "select * from PLAYERINNINGS order by 1,2,3,4",
                                "select * from SEASONSTATS order by 1,2,3",
                                "select * from TEAMSEASONSTATS order by 1,2"}) {
            db::Query q(tr, sql);
            for (q.open(); !q.eof(); q.next()) {
                QStringList cells;
                for (int i = 0; i < q.fieldCount(); ++i)
                    if (q.field(i).name.toUpper() != "LASTUPDATED")
                        cells << q.asString(i);
                rows << cells.join('|');
            }
        }
        return rows;
    }

    test::TestDatabase database{cricketTemplate()};
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    ui::ScriptedDialogs script;
    ui::Dialogs *previousDialogs = nullptr;
};

} // namespace pennant::testing
