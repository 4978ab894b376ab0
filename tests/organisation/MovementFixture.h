/*
 * Gives regrading tests two half-played draws and the means to see what a move did to them. SetUp
 * calls roundRobin for each competition, which writes the competition, its group, teams,
 * competitors and matches in one go; tests may call it again for further competitions or pools.
 * Afterwards sidesOf() shows where a team stands in the draw, and snapshot() taken before and
 * after proves that a refused move wrote nothing. The number dialog is answered from pickedRound.
 */
#pragma once
// Regrading tests: a started 10-team round robin (competition 1, teams
// 101-110, 4 of 9 rounds played) and an 8-place one whose eighth place is
// bye 1 (competition 2, teams 201-207, 4 of 7 rounds played), drawn by the
// circle method straight into MATCHES.

#include "TeamFixture.h"

#include "TestFixtureWindows.h"
#include "fixtures/CompetitionDialogs.h"

#include <QStringList>

namespace pennant::organisation::test {

class MovementTest : public TeamTest {
protected:
    void SetUp() override
    {
        TeamTest::SetUp();
        fixtureWindows.onPickNumber = picker();
        QList<int> first, second;
        for (int i = 1; i <= 10; ++i)
            first << 100 + i;
        for (int i = 1; i <= 7; ++i)
            second << 200 + i;
        // The eighth side is bye 1, written as -1; it fills the place that makes the number of
        // sides even.
        second << -1;
        roundRobin(1, "Division 1", first, 4, 1);
        roundRobin(2, "Division 2", second, 4, 2);
    }

    // A started round robin of the given sides (a negative side is a bye)
    // with Played rounds played; Match_ID = comp*1000 + round*10 + k.
    void roundRobin(int compId, const char *name, const QList<int> &sides, int played, int displayOrder,
                    int groupNo = -1, int style = 1)
    {
        // Byes count as places here, and the total has to be even: with an odd count the middle
        // side of the ring would be left without a match. Competition 2 gives 8 places, 7 teams, 7
        // rounds and 1 bye.
        const int n = int(sides.size());
        int teams = 0;
        for (int s : sides)
            teams += s > 0 ? 1 : 0;
        // With a group number, the competition row is written for the first pool only, and later
        // calls add pools to it; its team and round counts stay those of the first pool. Without a
        // group number the row is inserted every time, so the id has to be new.
        if (groupNo == -1 || !scalar("select Comp_ID from Comp where Comp_ID=?", {compId}).isValid()) {
            exec("insert into Comp (Comp_ID, Name, Abbreviation, Sport_ID, Sex, CompStyle, CompetitorType, Num_Teams, "
                 "Teams_Registered, Num_Rounds, Last_Round_Played, Num_Byes, Started, Finals_Drawn_Up, DisplayOrder, "
                 "RecStatus) values (?, ?, 'X', 1, 'Men', ?, 1, ?, ?, ?, ?, ?, 'T', 'F', ?, 1)",
                 {compId, QString::fromLatin1(name), style, n, teams, n - 1, played, n - teams, displayOrder});
        }
        exec("insert into CompGroups (CompID, GroupNo, Started, LastRoundPlayed, NumRounds, GroupName) "
             "values (?, ?, 'T', ?, ?, ?)",
             {compId, groupNo, played, n - 1, groupNo == -1 ? QVariant() : QVariant(QStringLiteral("Pool %1").arg(groupNo))});
        // A bye gets no team and no competitor row, but its place still counts, so sides after it
        // keep their position as number.
        for (int i = 0; i < n; ++i) {
            if (sides[i] < 0)
                continue;
            // An existing team is reused, which lets one team enter several competitions.
            if (!scalar("select Team_ID from Teams where Team_ID=?", {sides[i]}).isValid())
                team(sides[i], QStringLiteral("Team %1").arg(sides[i]));
            // In a pool the competitor number carries the group: the third side of pool 2 gets
            // 203, with 3 as its number within the group. Without pools these are 3 and -1.
            exec("insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, GroupCompetitorNo, RecStatus) "
                 "values (?, ?, ?, ?, ?, 1)",
                 {compId, sides[i], groupNo, groupNo == -1 ? i + 1 : 100 * groupNo + i + 1,
                  groupNo == -1 ? -1 : i + 1});
        }
        // The first side stays put while the last one moves to second place after each round.
        // Sides 1 2 3 4 play 1-4 and 2-3, then as 1 4 2 3 play 1-3 and 4-2, then as 1 3 4 2 play
        // 1-2 and 3-4, so each pair meets once.
        QList<int> ring = sides;
        for (int round = 1; round < n; ++round) {
            for (int k = 0; k < n / 2; ++k) {
                const int a = ring[k], b = ring[n - 1 - k];
                // Round 5, second match of competition 2 is 2051; a pool adds 100 times its
                // number. The last digit is k, so a draw may have at most 20 sides before ids of
                // neighbouring rounds collide.
                const int id = compId * 1000 + (groupNo == -1 ? 0 : 100 * groupNo) + round * 10 + k;
                // Played matches all end 60 to 40 for the first side, those against a bye
                // included; unplayed ones have null scores.
                const bool done = round <= played;
                exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Team_1_Number, "
                     "Team_2_Number, Played, Team_1_Score, Team_2_Score, RecStatus) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, 1)",
                     {id, compId, groupNo, round, a, b, number(sides, a), number(sides, b),
                      done ? QStringLiteral("T") : QStringLiteral("F"), done ? QVariant(60) : QVariant(),
                      done ? QVariant(40) : QVariant()});
            }
            ring.insert(1, ring.takeLast());
        }
    }
    // A team's number is its position counted from 1, while byes run downwards from 0: -1 gives 0
    // and -2 gives -1, so the two never share a number.
    static int number(const QList<int> &sides, int side) { return side < 0 ? 1 + side : int(sides.indexOf(side)) + 1; }

    // The unplayed matches of a team (or bye) in a competition, as "round:side".
    QStringList sidesOf(int compId, int team, bool played = false)
    {
        QStringList out;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("select RoundNo, iif(Team_1=:T, 1, 2), iif(Team_1=:T, Team_1_Number, "
                                       "Team_2_Number) from Matches where Comp_ID=:C and (Team_1=:T or Team_2=:T) "
                                       "and Played=:P order by RoundNo, Match_ID"));
        q.setParam(QStringLiteral("T"), team);
        q.setParam(QStringLiteral("C"), compId);
        q.setParam(QStringLiteral("P"), played ? QStringLiteral("T") : QStringLiteral("F"));
        // Each entry also ends in the side's number. Team 101 heads the ring in every round, so
        // its unplayed matches read "5:1#1" to "9:1#1".
        for (q.open(); !q.eof(); q.next())
            out << QStringLiteral("%1:%2#%3").arg(q.asInt(0)).arg(q.asInt(1)).arg(q.asInt(2));
        return out;
    }
    // Every row of the tables a move writes, as text, for "nothing changed".
    QString snapshot()
    {
        QStringList rows;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // Each query has a fixed order, so equal contents give equal text. Scores and the played
        // flag are not among the columns, so a change to those goes unnoticed.
        for (const char *sql :
             {"select Comp_ID, Name, Num_Teams, Teams_Registered, Num_Byes, Num_Rounds, Fixture_ID from Comp order by 1",
              "select CompID, CompetitorID, GroupNo, CompetitorNo, GroupCompetitorNo, RecStatus from Competitors "
              "order by 1, 2, 3",
              "select Match_ID, Team_1, Team_2, Team_1_Number, Team_2_Number, Ground_ID, Match_Time from Matches "
              "order by 1",
              "select Player_ID, Team_ID, Comp_ID, RecStatus from RegPlay order by 1, 2, 3",
              "select Team_ID, Comp_ID, GroupNo, Points from LaddAdj order by 1, 2, 3",
              "select MatchID, UmpireNo from MatchUmpires order by 1, 2",
              "select CompID, GroupNo, NumRounds, FixtureID from CompGroups order by 1, 2"}) {
            db::Query q(tr, QString::fromLatin1(sql));
            for (q.open(); !q.eof(); q.next()) {
                QStringList cells;
                for (int i = 0; i < q.fieldCount(); ++i)
                    cells << q.asVariant(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
        }
        return rows.join(QLatin1Char('\n'));
    }

    // "Pick Competitor Number" answering PickedRound (cancelled when it is not
    // positive), each request kept.
    std::function<TPickNumberResult(const TPickNumberRequest &)> picker()
    {
        // The answer is read when the dialog is called, so a test can still change pickedRound
        // after SetUp.
        return [this](const TPickNumberRequest &r) {
            pickRequests.append(r);
            return pickedRound > 0 ? TPickNumberResult{true, pickedRound} : TPickNumberResult{};
        };
    }

    // Round 5 is the first unplayed round of both competitions.
    int pickedRound = 5;
    QList<TPickNumberRequest> pickRequests;
    // Declared last and therefore destroyed first, so the callback it holds goes away before the
    // members that callback uses.
    pennant::testing::TestFixtureWindows fixtureWindows;
};

} // namespace pennant::organisation::test
