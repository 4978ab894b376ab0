// Results that come out of order: a real season entered match by match in
// date order through the result bookkeeping, with two matches played weeks
// after their rounds, then corrections of old rounds (a changed score, a
// forfeit and its undoing, a result undone). After every step each stored
// ladder round holds what a rebuild of every round from round 1 gives.
#include "PickerFixture.h"
#include "SeasonData.h"

#include <results/MatchSave.h>
#include <results/QuickEntry.h>
#include <results/ResultBookkeeping.h>

#include <QMap>

#include <algorithm>
#include "BuildPaths.h"

namespace pennant::testing {
namespace {

using namespace results;

constexpr int Comp = 7;
constexpr int Rounds = 10;  // the season's first ten rounds

class LateResults : public PickerTest
{
protected:
    struct Entry
    {
        int matchId, round;
        QDate date;
        QTime time;
        int score1, score2;
    };

    // The season's first rounds as unplayed matches; Entries gets them in the
    // order they are played, with the two rearranged matches moved.
    void enterFixtures()
    {
        const Season s = readSeason(QString::fromUtf8(PENNANT_LADDER_DATA_DIR) + "/premier-league-2014-15.csv");
        addComp(Comp, "Premier League", 10, 1, 1, Rounds);
        exec("update COMP set LADDER_ID=3, WIN_PTS=3, DRAW_PTS=1, LOSS_PTS=0 where COMP_ID=?", {Comp});
        for (auto it = s.teamIds.constBegin(); it != s.teamIds.constEnd(); ++it)
            addTeam(Comp, 700 + it.value());
        int id = 70000;
        for (const SeasonMatch &m : s.matches) {
            if (m.round > Rounds)
                continue;
            ++id;
            const int home = 700 + s.teamIds.value(m.home), away = 700 + s.teamIds.value(m.away);
            exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, MATCH_TIME,"
                 " PLAYED, FORFEIT, WASHOUT, INCLUDE_IN_STATS, RECSTATUS) values (?, ?, -1, ?, ?, ?, ?, ?, 'F', 'F',"
                 " 'F', 'T', 1)",
                 {id, Comp, m.round, home, away, m.date, m.time});
            entries.push_back({id, m.round, m.date, m.time, m.homeGoals, m.awayGoals});
        }
        // A round-3 match played after round 7, a round-5 match after round 9.
        moveAfter(3, 7);
        moveAfter(5, 9);
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return std::pair(a.date, a.time) < std::pair(b.date, b.time);
        });
    }

    void moveAfter(int round, int afterRound)
    {
        QDate last;
        for (const Entry &e : entries)
            if (e.round == afterRound)
                last = std::max(last, e.date);
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.round == round; });
        it->date = last.addDays(2);
        exec("update MATCHES set MATCH_DATE=? where MATCH_ID=?", {it->date, it->matchId});
        moved << it->matchId;
    }

    void enter(int matchId, int score1, int score2)
    {
        playMatch(matchId, score1, score2);
        runBookkeeping(matchId);
    }

    void runBookkeeping(int matchId)
    {
        TEntryOutcome o;
        o.compId = Comp;
        o.roundNo = scalar("select ROUNDNO from MATCHES where MATCH_ID=?", {matchId}).toInt();
        o.groupNo = -1;
        o.resultsChanged = true;
        (void)RunResultBookkeeping(conn(), stats, o);
    }

    // Every stored row of the competition by round, without time stamps.
    static QMap<int, QStringList> storedRows(db::Transaction &tr)
    {
        QMap<int, QStringList> rounds;
        db::Query q(tr, "select * from LADDERS2 where COMPID=? order by ROUNDNO, TEAMID");
        q.setParams({Comp});
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                if (!q.field(i).name.toUpper().contains("UPDATE"))
                    cells << q.asString(i);
            rounds[q.asInt("ROUNDNO")] << cells.join('|');
        }
        return rounds;
    }

    // Each stored round against a rebuild of rounds 1 to the last played one
    // made in a transaction that is rolled back; the stored rounds run from
    // round 1 without a gap and cover every complete round.
    void expectLaddersAsFullRebuild(const QString &after)
    {
        SCOPED_TRACE(after.toStdString());
        QMap<int, QStringList> stored, full;
        {
            db::Transaction tr(conn());
            stored = storedRows(tr);
            const int last = scalar("select max(ROUNDNO) from MATCHES where COMP_ID=? and PLAYED='T'", {Comp}).toInt();
            for (int r = 1; r <= last; ++r)
                stats.RebuildLadder(tr, Comp, r, -1, r > 1);
            full = storedRows(tr);
            tr.rollback();
        }
        const QList<int> rounds = stored.keys();
        for (int i = 0; i < rounds.size(); ++i) {
            EXPECT_EQ(rounds[i], i + 1) << "stored rounds have a gap";
            EXPECT_EQ(stored[rounds[i]], full.value(rounds[i])) << "round " << rounds[i];
        }
        for (int r = 1; r <= Rounds; ++r)
            if (count("select count(*) from MATCHES where COMP_ID=? and ROUNDNO=? and PLAYED='F'", {Comp, r}) == 0) {
                EXPECT_TRUE(stored.contains(r)) << "complete round " << r << " has no ladder";
            }
    }

    QList<Entry> entries;
    QList<int> moved;
};

TEST_F(LateResults, EveryStoredRoundEqualsAFullRebuildAfterEachEntry)
{
    enterFixtures();
    for (const Entry &e : entries) {
        enter(e.matchId, e.score1, e.score2);
        expectLaddersAsFullRebuild(QStringLiteral("match %1 of round %2").arg(e.matchId).arg(e.round));
        if (HasFailure())
            return;
    }
    // Every round complete, every round stored; the late matches count in the last round.
    ASSERT_EQ(count("select count(distinct ROUNDNO) from LADDERS2 where COMPID=?", {Comp}), Rounds);
    EXPECT_EQ(count("select sum(PLAYED) from LADDERS2 where COMPID=? and ROUNDNO=?", {Comp, Rounds}), 20 * Rounds);

    // Corrections of old rounds: a changed score, a forfeit given in quick
    // entry and undone there, a result undone in full entry and entered again.
    const int old = moved.first();
    enter(old, 0, 5);
    expectLaddersAsFullRebuild("a round-3 score changed");
    ASSERT_TRUE(ApplyForfeit(conn(), 1, moved.last(), Comp).ok);
    expectLaddersAsFullRebuild("a round-5 forfeit");
    ASSERT_TRUE(UndoForfeit(conn(), moved.last()).ok);
    expectLaddersAsFullRebuild("the round-5 forfeit undone");
    EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=? and ROUNDNO=5", {Comp}), 20);
    ASSERT_TRUE(UndoMatchResult(conn(), old, 1).isEmpty());
    expectLaddersAsFullRebuild("the round-3 result undone");
    enter(old, 2, 2);
    expectLaddersAsFullRebuild("the round-3 result entered again");
    EXPECT_EQ(count("select sum(DRAWN) from LADDERS2 where COMPID=? and ROUNDNO=?", {Comp, Rounds}),
              2 * count("select count(*) from MATCHES where COMP_ID=? and PLAYED='T' and WINNER=0", {Comp}));
}

} // namespace
} // namespace pennant::testing
