#pragma once
// The data the ladder and round-statistics benchmarks work on: the real
// 20-team season (SeasonData.h) as competition 1, with generated game lines
// for both sides of every match (eleven players a side, two statistics:
// goals, mostly 0, and possessions 0-30), two round statistics and the
// season's group row; and copies of that competition under other ids.
#include "SeasonData.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QRandomGenerator>

namespace pennant::bench {

constexpr int kPlayersPerSide = 11;

// Game lines, round statistics and the group row of competition CompID.
inline void addGameLines(db::Connection &conn, int compId, int rounds)
{
    db::Transaction tr(conn);
    {
        QRandomGenerator rng(compId);  // the same lines on every run
        struct Match
        {
            int id, team1, team2;
        };
        QList<Match> matches;
        {
            db::Query q(tr, "select MATCH_ID, TEAM_1, TEAM_2 from MATCHES where COMP_ID=? order by MATCH_ID");
            q.setParams({compId});
            for (q.open(); !q.eof(); q.next())
                matches.push_back({q.asInt(0), q.asInt(1), q.asInt(2)});
        }
        db::Query ins(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1, STAT2) values (?, ?, ?, ?, ?)");
        ins.prepare();
        for (const Match &m : matches)
            for (int team : {m.team1, m.team2})
                for (int p = 1; p <= kPlayersPerSide; ++p) {
                    const int goals = rng.bounded(10) < 8 ? 0 : 1 + int(rng.bounded(3));
                    ins.setParams({m.id, team * 100 + p, team, goals, int(rng.bounded(31))});
                    ins.run();
                }
        db::Query stat(tr, "insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, DISPLAYORDER, DISPLAYNO) values (?, -6, ?, ?, 5)");
        stat.setParams({compId, 4, 1});
        stat.execute();
        stat.setParams({compId, 8, 2});
        stat.execute();
        db::Query group(tr, "insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (?, -1, 'Normal Season', ?)");
        group.setParams({compId, rounds});
        group.execute();
    }
    tr.commit();
}

// A copy of competition From (its row, competitors, matches, game lines,
// round statistics and group row) as competition To; match ids To*1000+n.
inline void copyCompetition(db::Connection &conn, int from, int to)
{
    db::Transaction tr(conn);
    auto exec = [&](const char *sql) {
        db::Query q(tr, QString::fromLatin1(sql));
        q.setParams({to, from});
        q.execute();
    };
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, NUM_ROUNDS, WIN_PTS, LOSS_PTS, DRAW_PTS,"
         " DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, RECSTATUS) select ?, NAME, SPORT_ID, LADDER_ID,"
         " COMPSTYLE, NUM_ROUNDS, WIN_PTS, LOSS_PTS, DRAW_PTS, DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG,"
         " RECSTATUS from COMP where COMP_ID=?");
    exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) select ?, COMPETITORID, GROUPNO, RECSTATUS"
         " from COMPETITORS where COMPID=?");
    {
        db::Query q(tr, "insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, MATCH_TIME,"
                        " PLAYED, WINNER, TEAM_1_SCORE, TEAM_2_SCORE, FORFEIT, WASHOUT, INCLUDE_IN_STATS, RECSTATUS)"
                        " select :To*1000 + mod(MATCH_ID, 1000), :To, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE,"
                        " MATCH_TIME, PLAYED, WINNER, TEAM_1_SCORE, TEAM_2_SCORE, FORFEIT, WASHOUT, INCLUDE_IN_STATS,"
                        " RECSTATUS from MATCHES where COMP_ID=:From");
        q.setParam("To", to);
        q.setParam("From", from);
        q.execute();
        db::Query g(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1, STAT2) select :To*1000 +"
                        " mod(g.MATCHID, 1000), g.PLAYERID, g.TEAMID, g.STAT1, g.STAT2 from GAMEPLAYERS g join MATCHES m"
                        " on m.MATCH_ID=g.MATCHID where m.COMP_ID=:From");
        g.setParam("To", to);
        g.setParam("From", from);
        g.execute();
    }
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, DISPLAYORDER, DISPLAYNO) select ?, CODETYPE, UNIQUEID,"
         " DISPLAYORDER, DISPLAYNO from ACTIVESTATS where COMPID=?");
    exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) select ?, GROUPNO, GROUPNAME, NUMROUNDS from"
         " COMPGROUPS where COMPID=?");
    tr.commit();
}

// Deletes the rows a rebuild writes (of every competition) and reads the
// tables once, so that the garbage is collected before the next timed run.
inline void clearRebuiltRows(db::Connection &conn)
{
    {
        db::Transaction tr(conn);
        for (const char *sql : {"delete from LADDERS2", "delete from ROUNDSTATS"}) {
            db::Query q(tr, QString::fromLatin1(sql));
            q.execute();
        }
        tr.commit();
    }
    db::Transaction tr(conn);
    for (const char *sql : {"select count(*) from LADDERS2", "select count(*) from ROUNDSTATS"}) {
        db::Query q(tr, QString::fromLatin1(sql));
        q.open();
    }
    tr.commit();
}

} // namespace pennant::bench
