#pragma once
// A football knockout on a fresh copy of the database template: competition
// 80 (sport 1, CompStyle 2, win 4 / draw 2 / loss 0) with two teams of three
// registered players; the semi-final 8001 (round 1, today, 14:00, venue 1)
// sends its winner to side 1 of the final 8002 and gives the winner place 1
// and the loser place 2 of the tournament.
#include <TestDatabase.h>
#include <TestSql.h>
#include <core/MaindataModule.h>
#include <core/UserRights.h>
#include <ladders/StatsModule.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QDate>

#include <initializer_list>

#include <gtest/gtest.h>

namespace pennant::testing {

// The blank template the build makes from schema/: the test main names it in
// PENNANT_TEMPLATE_DB unless the environment already names one.
inline test::TestDatabase::Kind matchTemplate()
{
    return test::TestDatabase::Kind::Template;
}

class MatchTest : public ::testing::Test
{
protected:
    static constexpr int Comp = 80, Team1 = 801, Team2 = 802, Third = 803, Match = 8001, Final = 8002, Venue = 81;

    MatchTest()
    {
        module.MainFIBDatabase.open(database.params());
        previousDialogs = ui::setDialogs(&script);
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS,"
             " LOSS_PTS, HASRESULTS, AUTOREBUILD, NUM_ROUNDS, USESUPERGOALS, SUPERGOALPTS, SETSPERMATCH, RECSTATUS)"
             " values (?, 'Senior Cup', 'Senior Cup', 1, 2, 1, 4, 2, 0, 'T', 'F', 2, 'F', 9, 3, 1)",
             {Comp});
        exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, -1, 2, 0)", {Comp});
        exec("insert into GROUNDS (GROUND_ID, VENUENAME, RECSTATUS) values (?, 'Park Oval', 1)", {Venue});
        int number = 0;
        for (int team : {Team1, Team2, Third}) {
            ++number;
            exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
                 {team, QString("Side %1").arg(team), QString("Side %1").arg(team)});
            exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS, TOURNFINPOS)"
                 " values (?, ?, -1, ?, 1, 0)",
                 {Comp, team, number});
            for (int i = 1; i <= 3; ++i) {
                const int player = team * 100 + i;
                exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, ?, ?, 1)",
                     {player, QString("First%1").arg(player), QString("Sur%1").arg(player)});
                exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, IS_ACTIVE, RECSTATUS)"
                     " values (?, ?, ?, ?, 'T', 1)",
                     {player, player, team, Comp});
            }
        }
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, TEAM_1_NUMBER,"
             " TEAM_2_NUMBER, MATCH_DATE, MATCH_TIME, GROUND_ID, PLAYED, WINNERTO, WINNERPOS, TOURNWINNERPOS,"
             " TOURNLOSERPOS, INCLUDE_IN_STATS, RECSTATUS) values (?, ?, -1, 1, 1, ?, ?, 1, 2, ?, '14:00', ?, 'F',"
             " ?, 1, 1, 2, 'T', 1)",
             {Match, Comp, Team1, Team2, QDate::currentDate(), Venue, Final});
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, TEAM_2_NUMBER,"
             " MATCH_DATE, PLAYED, TEAM1FROM, TEAM1HOWTHERE, RECSTATUS) values (?, ?, -1, 2, 2, 0, ?, 3, ?, 'F', ?,"
             " 'W', 1)",
             {Final, Comp, Third, QDate::currentDate().addDays(7), Match});
    }
    ~MatchTest() override
    {
        ui::setDialogs(previousDialogs);
        UserRights().Clear();
    }

    db::Connection &conn() { return module.MainFIBDatabase; }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }

    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }

    // Every row of the tables a save or an undo writes, as text.
    QStringList snapshot()
    {
        return rowsOf({"select * from MATCHES order by MATCH_ID", "select * from GAMEPLAYERS order by 1,2,3",
                       "select * from TEAMSTAT order by 1,2,3", "select * from SEASONSTATS order by 1,2,3",
                       "select * from TEAMSEASONSTATS order by 1,2", "select * from COMPETITORS order by 1,2,3",
                       "select * from COMPGROUPS order by 1,2", "select * from LADDERS2 order by 1,2,3,4"});
    }

    // The rows the selects read, as text (times of the last change left out).
    QStringList rowsOf(std::initializer_list<const char *> selects)
    {
        QStringList rows;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        for (const char *sql : selects) {
            db::Query q(tr, sql);
            for (q.open(); !q.eof(); q.next()) {
                QStringList cells;
                for (int i = 0; i < q.fieldCount(); ++i)
                    if (q.field(i).name.toUpper() != "LASTUPDATED" && q.field(i).name.toUpper() != "UPDATETIME")
                        cells << q.asString(i);
                rows << cells.join('|');
            }
        }
        return rows;
    }

    // Makes the ladder-points step of a save fail (a real database error).
    void breakLadderStep()
    {
        exec("create exception E_NO_LADDER 'ladder points refused'");
        exec("create trigger T_NO_LADDER for MATCHES before update as begin"
             " if (new.TEAM_1_LADDER_PTS is distinct from old.TEAM_1_LADDER_PTS) then exception E_NO_LADDER; end");
    }

    test::TestDatabase database{matchTemplate()};
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    ui::ScriptedDialogs script;
    ui::Dialogs *previousDialogs = nullptr;
};

} // namespace pennant::testing
