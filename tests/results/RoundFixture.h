/*
 * Adds a league, a second knockout and a pooled competition to the database that MatchTest has
 * already filled. The base constructor runs first, so the connection, dialogs and user rights are
 * ready here, and competition 80 with its matches is still present. Tests change the rounds and
 * read the league back with leagueRounds(). Ids must stay clear of those of the base fixture.
 */
#pragma once
// A round-robin league beside the football knockout of MatchFixture.h:
// competition 90 (style 1, 4 teams, 10 rounds of 2 games, a week apart from
// 7 March 2026, rounds 1 to 3 played); team 901's home is "North Oval" (91)
// with a 15:30 start. Competition 92 is a knockout of the same teams that has
// not started, 93 a pooled competition (pool 2 holds 5 teams).
#include "MatchFixture.h"

#include <QTime>

namespace pennant::testing {

class RoundTest : public MatchTest
{
protected:
    static constexpr int League = 90, Cup = 92, Pools = 93, HomeVenue = 91;
    static constexpr int A = 901, B = 902, C = 903, D = 904;

    // Round 1 gives 7 March 2026, round 3 gives 21 March and round 10 gives 9 May.
    static QDate roundDate(int round) { return QDate(2026, 3, 7).addDays(7 * (round - 1)); }

    RoundTest()
    {
        exec("insert into GROUNDS (GROUND_ID, VENUENAME, RECSTATUS) values (?, 'North Oval', 1)", {HomeVenue});
        exec("update IDCTRL set HOME_GROUND_FLAG='T'");
        int number = 0;
        // Only team A has a home ground and a preferred start; the others get nulls, so both cases
        // can be tested.
        for (int team : {A, B, C, D})
            exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, GROUND_ID, START_PREF, RECSTATUS) values"
                 " (?, ?, ?, ?, ?, 1)",
                 {team, QString("Club %1").arg(team), QString("Club %1").arg(team),
                  team == A ? QVariant(HomeVenue) : QVariant(), team == A ? QVariant(QTime(15, 30)) : QVariant()});
        // The three competitions share the same four teams. They get styles 1, 2 and 3, with 10
        // rounds for the league and 2 for the others.
        for (int comp : {League, Cup, Pools}) {
            exec("insert into COMP (COMP_ID, NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, NUM_TEAMS, NUM_ROUNDS,"
                 " MATCHDURATION, DEF_START_TIME, SEASON_ID_NEW, RECSTATUS) values (?, ?, 1, ?, 1, 4, ?, 90,"
                 " '14:00', 3, 1)",
                 {comp, QString("Comp %1").arg(comp), comp == League ? 1 : comp == Cup ? 2 : 3,
                  comp == League ? 10 : 2});
            exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, -1, ?, 0)",
                 {comp, comp == League ? 10 : 2});
            // Starts again for each competition, so A to D are numbered 1 to 4 in all three.
            number = 0;
            for (int team : {A, B, C, D})
                exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values"
                     " (?, ?, -1, ?, 1)",
                     {comp, team, ++number});
        }
        exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (?, 2, 'Pool B', 4)", {Pools});
        // Pool 2 gets ids 950 to 954, numbered 1 to 5. They have no TEAMS rows here.
        for (int i = 0; i < 5; ++i)
            exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values"
                 " (?, ?, 2, ?, 1)",
                 {Pools, 950 + i, i + 1});
        // Ids and match numbers run on across the rounds: round 1 has 9001 and 9002, round 10 has
        // 9019 and 9020, with match numbers 1 to 20.
        int id = 9000, matchNo = 0;
        for (int round = 1; round <= 10; ++round) {
            const bool played = round <= 3;
            addMatch(++id, League, round, ++matchNo, A, B, roundDate(round), played);
            addMatch(++id, League, round, ++matchNo, C, D, roundDate(round), played);
        }
        addMatch(9101, Cup, 1, 1, A, B, roundDate(1), false);
        addMatch(9102, Cup, 2, 2, C, D, roundDate(2), false);
        // Ids drawn from the generator then lie well above the fixed ones used here.
        exec("set generator GEN_MATCH_ID to 20000");
    }

    void addMatch(int id, int comp, int round, int number, int team1, int team2, const QDate &date, bool played)
    {
        // Subtracting 900 gives the competitor number, which holds for teams A to D only. Every
        // match is stored at HomeVenue and 14:00, whatever its teams prefer.
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, TEAM_1_NUMBER,"
             " TEAM_2_NUMBER, MATCH_DATE, MATCH_TIME, GROUND_ID, PLAYED, ALLOCATED, RECSTATUS) values (?, ?, -1, ?, ?,"
             " ?, ?, ?, ?, ?, '14:00', ?, ?, 'T', 1)",
             {id, comp, round, number, team1, team2, team1 - 900, team2 - 900, date, HomeVenue,
              played ? "T" : "F"});
    }

    // Dates of the league's unplayed-or-played games by round, "round:dd/mm" each.
    QStringList leagueRounds()
    {
        QStringList out;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select ROUNDNO, MATCH_DATE, MATCH_ID from MATCHES where COMP_ID=? order by MATCH_ID");
        q.setParam(0, League);
        // An entry holds the match id, the round and the date, for example "9001:1:07/03". Sorting
        // by id keeps each match in place when its round or date changes.
        for (q.open(); !q.eof(); q.next())
            out << QString("%1:%2:%3").arg(q.asInt(2)).arg(q.asInt(0)).arg(q.asDate(1).toString("dd/MM"));
        return out;
    }
};

} // namespace pennant::testing
