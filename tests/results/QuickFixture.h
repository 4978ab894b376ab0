/*
 * Sets up five small competitions that differ in sport and scoring, so that a test can enter
 * results for any of them and compare the stored rows before and after. The constructor opens the
 * connection, installs the scripted dialogs and the user rights, then writes each competition
 * before its teams and its teams before their matches. The add helpers and scalar() go through the
 * one connection in module. snapshot() and ladder() read back over that connection in a
 * transaction of their own and return plain text, which makes whole tables comparable with a
 * single equality check.
 */
#pragma once
// One Saturday of results on a fresh copy of the database template:
//   90 "Senior Football" (football, 2 rounds): round 1 has 9001 (901 v 902)
//      and the bye 9002 (903 v bye), round 2 has 9003 (901 v 903);
//      forfeits give 10 to the winner and 0 to the forfeiting side.
//   91 "Super League" (football with super goals worth 9): 9101 (911 v 912).
//   92 "Bowls Pennant" (lawn bowls by rinks, 2 rinks; rink 2/0/1, match
//      10/0/5): 9201 (921 v 922).
//   93 "Bowls Sets" (lawn bowls by sets): 9301 (931 v 932) and 9302
//      (933 v 934).
//   94 "Volley League" (volleyball): 9401 (941 v 942).
#include <TestDatabase.h>
#include <TestSql.h>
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
inline test::TestDatabase::Kind quickTemplate()
{
    return test::TestDatabase::Kind::Template;
}

// Every test gets a new object and so a new database, which means a test may change or delete any
// row without affecting the others.
class QuickEntryTest : public ::testing::Test
{
protected:
    static constexpr int Football = 90, Super = 91, Rinks = 92, Sets = 93, Volley = 94;
    // The default date of addMatch(). It is fixed, not taken from the clock, so stored dates are
    // the same on every run.
    static QDate day() { return QDate(2026, 5, 2); }

    QuickEntryTest()
    {
        // The connection has to be open before the add helpers below, since each of them writes to
        // it at once.
        module.MainFIBDatabase.open(database.params());
        previousDialogs = ui::setDialogs(&script);
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        // The last argument replaces values that addComp() has just copied from the sport, here
        // the score given for a forfeit.
        addComp(Football, 1, "Senior Football", 1, "FORFEIT_WIN_FOR=10, FORFEIT_WIN_AGST=0, USESUPERGOALS='F'");
        addComp(Super, 1, "Super League", 2, "USESUPERGOALS='T', SUPERGOALPTS=9");
        addComp(Rinks, 3, "Bowls Pennant", 3,
                "SCORESTYLE='R', NUM_RINKS=2, RINK_WIN_PTS=2, RINK_LOSS_PTS=0, RINK_TIE_PTS=1, WIN_PTS=10,"
                " LOSS_PTS=0, DRAW_PTS=5");
        addComp(Sets, 3, "Bowls Sets", 4, "SCORESTYLE='S'");
        addComp(Volley, 11, "Volley League", 5);
        for (int team : {901, 902, 903})
            addTeam(Football, team);
        addMatch(9001, Football, 1, 901, 902);
        // The -1 in place of a second team marks the bye; no COMPETITORS row is written for it.
        addMatch(9002, Football, 1, 903, -1);
        // Round 2 is a week later, on 9 May 2026, while the other matches keep the default date.
        addMatch(9003, Football, 2, 901, 903, day().addDays(7));
        addTeam(Super, 911);
        addTeam(Super, 912);
        addMatch(9101, Super, 1, 911, 912);
        addTeam(Rinks, 921);
        addTeam(Rinks, 922);
        addMatch(9201, Rinks, 1, 921, 922);
        for (int team : {931, 932, 933, 934})
            addTeam(Sets, team);
        addMatch(9301, Sets, 1, 931, 932);
        addMatch(9302, Sets, 1, 933, 934);
        addTeam(Volley, 941);
        addTeam(Volley, 942);
        addMatch(9401, Volley, 1, 941, 942);
    }
    ~QuickEntryTest() override
    {
        // The scripted dialogs are a member of this object, so they must be uninstalled before the
        // members are destroyed.
        ui::setDialogs(previousDialogs);
        UserRights().Clear();
    }

    db::Connection &conn() { return module.MainFIBDatabase; }

    // Takes the points for wins, losses, draws, byes and forfeits from the SPORTS row of the
    // template, so the competition starts with that sport's own defaults. If SPORTS has no row
    // with this id, the insert adds no competition and nothing here reports it.
    void addComp(int comp, int sport, const QString &name, int order, const QString &set = {})
    {
        exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, LADDER_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS,"
             " LOSS_PTS, DRAW_PTS, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST,"
             " HASRESULTS, AUTOREBUILD, NUM_ROUNDS, DISPLAYORDER, RECSTATUS)"
             " select ?, ?, ?, ID, 1, 1, 1, WIN_PTS, LOSS_PTS, DRAW_PTS, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG,"
             " FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, 'T', 'F', 2, ?, 1 from SPORTS where ID=?",
             {comp, name, name, order, sport});
        // set is pasted into the statement as it stands, so it must be a valid list of assignments
        // such as "USESUPERGOALS='T', SUPERGOALPTS=9". It runs after the insert because it changes
        // the copied row.
        if (!set.isEmpty())
            exec("update COMP set " + set + " where COMP_ID=?", {comp});
        exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, -1, 2, 0)", {comp});
    }

    // Writes the TEAMS row without looking for an existing one, so call it once per team; a team
    // here belongs to one competition.
    void addTeam(int comp, int team)
    {
        exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
             {team, QString("Team %1").arg(team), QString("Team %1").arg(team)});
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, -1, 1)", {comp, team});
    }

    void addMatch(int match, int comp, int round, int team1, int team2, const QDate &date = day())
    {
        // The match number is the last two digits of the id: 9302 becomes match 2 of its
        // competition. The match starts unplayed, with no forfeit or washout.
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
             " MATCH_TIME, PLAYED, FORFEIT, WASHOUT, INCLUDE_IN_STATS, RECSTATUS) values (?, ?, -1, ?, ?, ?, ?, ?,"
             " '14:00', 'F', 'F', 'F', 'T', 1)",
             {match, comp, round, match % 100, team1, team2, date});
    }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }

    // Every row of the tables a save writes, as text.
    QStringList snapshot()
    {
        QStringList rows;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // Each select has a fixed order, so equal tables give equal lists. The rows of all the
        // tables follow one another in one list, so a row added to one table shifts the rows of
        // the tables after it.
        for (const char *sql :
             {"select * from MATCHES order by MATCH_ID", "select * from TEAMSTAT order by 1,2,3",
              "select * from TEAMSTATBOWLS order by 1,2", "select * from TEAMSEASONSTATS order by 1,2",
              "select * from COMP order by COMP_ID", "select * from COMPGROUPS order by 1,2",
              "select * from LADDERS2 order by 1,2,3,4", "select * from ROUNDDESC order by 1,2,3",
              "select * from EXDATE order by 1,2"}) {
            db::Query q(tr, sql);
            for (q.open(); !q.eof(); q.next()) {
                QStringList cells;
                // A save may touch the change times even when the data stays the same, so these
                // two columns are left out.
                for (int i = 0; i < q.fieldCount(); ++i)
                    if (q.field(i).name.toUpper() != "LASTUPDATED" && q.field(i).name.toUpper() != "UPDATETIME")
                        cells << q.asString(i);
                rows << cells.join('|');
            }
        }
        return rows;
    }

    // Every LADDERS2 row of a competition's round, as text.
    QStringList ladder(int comp, int round)
    {
        QStringList rows;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select * from LADDERS2 where COMPID=? and ROUNDNO=? order by TEAMID");
        // The parameters follow the order of the question marks, competition first and then round.
        q.setParams({comp, round});
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            // Cells are written as NAME=value, unlike those of snapshot(), so a test can look for
            // one column by name without knowing its position.
            for (int i = 0; i < q.fieldCount(); ++i)
                if (q.field(i).name.toUpper() != "LASTUPDATED")
                    cells << q.field(i).name + "=" + q.asString(i);
            rows << cells.join(' ');
        }
        return rows;
    }

    // Members are built in this order and destroyed in reverse: the database copy comes first and
    // goes last, and module comes before stats, which is given its connection.
    test::TestDatabase database{quickTemplate()};
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    ui::ScriptedDialogs script;
    ui::Dialogs *previousDialogs = nullptr;
};

} // namespace pennant::testing
