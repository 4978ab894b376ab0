// Quick entry on a real database: the day's rows, and each saved row,
// forfeit and undo as one action with its bookkeeping.
#include "QuickFixture.h"

#include <core/EPYCException.h>
#include <fixtures/DrawDriver.h>
#include <results/MatchSave.h>
#include <results/QuickEntry.h>

#include <platform/db/DbError.h>

#include <QSet>

#include <functional>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::QuickEntryTest;

namespace {

// The letter picks the bowls style, 'R' for rinks and 'S' for sets. It decides which bowls matches
// a load lists and how their cells are read, so a bowls row must be loaded, typed and saved under
// one and the same context.
const TQuickContext FootballDay{QuickSport::Football};
const TQuickContext RinksDay{QuickSport::LawnBowls, 'R'};
const TQuickContext SetsDay{QuickSport::LawnBowls, 'S'};
const TQuickContext VolleyDay{QuickSport::Volleyball};

// Returns a copy, so typing into it leaves the loaded day alone. A match that is not listed is
// recorded as a non-fatal failure and a default row comes back, so the test runs on and its later
// checks may fail as well.
TQuickRow FindRow(const TQuickDay &d, int matchId)
{
    for (const TQuickRow &r : d.rows)
        if (r.matchId == matchId)
            return r;
    ADD_FAILURE() << "match " << matchId << " not listed";
    return {};
}

// A stored value as text: a number as the grid shows it ("2.5", "36").
QString StoredText(const QVariant &v)
{
    // Doubles go through the grid's own number text, so a stored 36.0 compares as "36". The trim
    // takes off the blanks with which the database pads fixed-length character columns.
    return v.typeId() == QMetaType::Double ? QuickNumberText(v.toDouble()) : v.toString().trimmed();
}

// Types the cells one after another as the grid does.
void Type(const TQuickContext &ctx, TQuickRow &row, std::initializer_list<std::pair<int, const char *>> cells)
{
    // The order of the cells matters: each edit works on the cells typed so far, and the derived
    // cells are final after the last one.
    for (const auto &[col, text] : cells) {
        row.cells[col] = QString::fromLatin1(text);
        // The call stands left of the || on purpose. The other way round, a row already marked as
        // changed would skip the call, and the derived cells would stay as the first change left
        // them.
        row.changed = QuickCellEdited(ctx, row.cells, row.facts, col) || row.changed;
    }
}

} // namespace

TEST_F(QuickEntryTest, TheDayListsEachSportsMatchesAndReadsOnly)
{
    const QList<QDate> dates = LoadQuickEntryDates(conn());
    EXPECT_TRUE(dates.contains(day()));
    EXPECT_TRUE(dates.contains(day().addDays(7)));

    // Gathered in a set, so neither the order of the sports nor a repeated one affects the
    // comparison.
    QSet<int> sports;
    for (const auto &s : LoadQuickEntrySports(conn(), day()))
        sports << s.first;
    EXPECT_EQ(sports, (QSet<int>{1, 3, 11}));

    // With two sets matches and one rinks match on the day, both styles are present, so the choice
    // between them is offered and starts on sets.
    const TBowlsStyleCounts styles = CountBowlsStyles(conn(), day());
    EXPECT_EQ(styles.sets, 2);
    EXPECT_EQ(styles.rinks, 1);
    EXPECT_TRUE(styles.choiceShown());
    EXPECT_EQ(styles.initialType(), QChar('S'));

    // Taken before the three day loads and compared after the last of them, so one comparison
    // covers football, rinks and sets.
    const QStringList before = snapshot();
    const TQuickDay football = LoadQuickEntryDay(conn(), day(), FootballDay, false);
    // An ASSERT, because the lines below index up to rows[2] and must not run on a shorter list.
    ASSERT_EQ(football.rows.size(), 3);
    EXPECT_EQ(football.rows[0].matchId, 9001);
    EXPECT_EQ(football.rows[1].cells[QuickCol::Team2], "Bye");
    EXPECT_EQ(football.rows[2].cells[QuickCol::Competition], "Super League");
    EXPECT_TRUE(football.superGoalsInUse);
    EXPECT_EQ(football.rows[0].cells[QuickCol::Forfeit], "No");

    const TQuickDay rinks = LoadQuickEntryDay(conn(), day(), RinksDay, false);
    ASSERT_EQ(rinks.rows.size(), 1);
    EXPECT_EQ(rinks.maxRinks, 2);
    // Home rinks start at column 4 and away rinks at column 11. With two rinks in use, the cells
    // of rinks 3 and 4 (6 and 7, 13 and 14) hold "x" to show that they take no score.
    for (int col : {6, 7, 13, 14})
        EXPECT_EQ(rinks.rows[0].cells[col], "x") << col;
    EXPECT_EQ(LoadQuickEntryDay(conn(), day(), SetsDay, false).rows.size(), 2);
    EXPECT_EQ(snapshot(), before) << "a load writes nothing";
}

TEST_F(QuickEntryTest, AChangedDayIsReadWithOneStatementPerStatisticsTable)
{
    // The cells come back from the statistics rows saved before.
    TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), VolleyDay, false), 9401);
    Type(VolleyDay, row, {{4, "25"}, {11, "20"}, {5, "20"}, {12, "25"}, {6, "25"}, {13, "25"}});
    ASSERT_TRUE(SaveMatchResult(conn(), VolleyDay, row).ok);
    // Read afresh from the database, so the comparison below is between what was stored and what
    // the typed row held in memory.
    const TQuickRow again = FindRow(LoadQuickEntryDay(conn(), day(), VolleyDay, false), 9401);
    // Columns 9 and 16 were not typed. They are worked out from the sets, and must come back equal
    // to what the typing gave.
    for (int col : {4, 5, 6, 11, 12, 13, 9, 16})
        EXPECT_EQ(again.cells[col], row.cells[col]) << col;
    // The last argument limits the list to unplayed matches. The save marked 9401 as played, so
    // the volleyball list is now empty.
    EXPECT_TRUE(LoadQuickEntryDay(conn(), day(), VolleyDay, true).rows.isEmpty()) << "unplayed only";
}

// Each case types a row, saves it and then reads single columns back by SQL. The cases share one
// database but each has its own match, so an earlier save does not disturb a later case.
TEST_F(QuickEntryTest, DerivedAndStoredValues)
{
    // Football counts 6 for a goal and 1 for a behind: 10.8 is 60 + 8 = 68 and 7.3 is 45. With a
    // super goal at 9, 1.10.8 is 9 + 60 + 8 = 77. Volleyball sets of 25-20, 20-25 and 25-25 give
    // one set each and half of the drawn one, so 1.5 each and winner 0, with 25 + 20 + 25 = 70
    // points on both sides.
    struct Case
    {
        const char *what;
        TQuickContext ctx;
        int match;
        std::initializer_list<std::pair<int, const char *>> typed;
        // Bowls sets of 21-10 and 15-21 with a 7-5 tie break store 2-1 in set points but 36-31 in
        // shots (21 + 15 and 10 + 21): the tie break decides the match without adding to the
        // score. On rinks, 20.5 + 12 = 32.5 loses to 18 + 15 = 33, so 922 wins although each side
        // took one rink. The unused rinks stay null, which the query turns into -1 + -1 = -2.
        std::vector<std::pair<const char *, const char *>> stored;   // select, value as text
    } cases[] = {
        {"football 10.8", FootballDay, 9001, {{4, "10"}, {5, "8"}, {11, "7"}, {12, "3"}},
         {{"select TEAM_1_SCORE from MATCHES where MATCH_ID=9001", "68"},
          {"select TEAM_2_SCORE from MATCHES where MATCH_ID=9001", "45"},
          {"select STAT44 from TEAMSTAT where MATCHID=9001 and TEAMID=901 and PERIODNO=0", "10.8-68"},
          {"select STAT7 from TEAMSTAT where MATCHID=9001 and TEAMID=901 and PERIODNO=0", "10"},
          {"select WINNER from MATCHES where MATCH_ID=9001", "901"},
          {"select PLAYED from MATCHES where MATCH_ID=9001", "T"}}},
        {"a super goal at 9", FootballDay, 9101, {{4, "10"}, {5, "8"}, {6, "1"}, {11, "2"}},
         {{"select TEAM_1_SCORE from MATCHES where MATCH_ID=9101", "77"},
          {"select STAT44 from TEAMSTAT where MATCHID=9101 and TEAMID=911 and PERIODNO=0", "1.10.8-77"},
          {"select STAT16 from TEAMSTAT where MATCHID=9101 and TEAMID=911 and PERIODNO=0", "1"},
          {"select STAT44 from TEAMSTAT where MATCHID=9101 and TEAMID=912 and PERIODNO=0", "0.2.0-12"}}},
        {"volleyball sets drawn", VolleyDay, 9401, {{4, "25"}, {11, "20"}, {5, "20"}, {12, "25"}, {6, "25"}, {13, "25"}},
         {{"select TEAM_1_SCORE from MATCHES where MATCH_ID=9401", "1.5"},
          {"select TEAM_2_SCORE from MATCHES where MATCH_ID=9401", "1.5"},
          {"select WINNER from MATCHES where MATCH_ID=9401", "0"},
          {"select STAT6 from TEAMSTAT where MATCHID=9401 and TEAMID=941 and PERIODNO=0", "70"},
          {"select STAT7 from TEAMSTAT where MATCHID=9401 and TEAMID=941 and PERIODNO=0", "70"},
          {"select count(*) from TEAMSTAT where MATCHID=9401 and STAT4 is not null", "0"}}},
        {"bowls sets", SetsDay, 9301, {{4, "21"}, {11, "10"}, {5, "15"}, {12, "21"}, {6, "7"}, {13, "5"}},
         {{"select TEAM1_POINTS from MATCHES where MATCH_ID=9301", "2"},
          {"select TEAM2_POINTS from MATCHES where MATCH_ID=9301", "1"},
          // Sets won, the tie break not counted, as the full entry stores them.
          {"select TEAM1_BOWLING_PTS from MATCHES where MATCH_ID=9301", "1"},
          {"select TEAM2_BOWLING_PTS from MATCHES where MATCH_ID=9301", "1"},
          {"select TEAM_1_SCORE from MATCHES where MATCH_ID=9301", "36"},
          {"select TEAM_2_SCORE from MATCHES where MATCH_ID=9301", "31"},
          {"select WINNER from MATCHES where MATCH_ID=9301", "931"},
          {"select STAT30 from TEAMSTAT where MATCHID=9301 and TEAMID=931 and PERIODNO=0", "7"}}},
        {"bowls rinks of 2", RinksDay, 9201, {{4, "20.5"}, {5, "12"}, {11, "18"}, {12, "15"}},
         {{"select RINK_1 from TEAMSTATBOWLS where MATCH_ID=9201 and TEAM_ID=921", "20.5"},
          {"select coalesce(RINK_3, -1) + coalesce(RINK_4, -1) from TEAMSTATBOWLS where MATCH_ID=9201 and TEAM_ID=922",
           "-2"},
          {"select AGGREGATE from TEAMSTATBOWLS where MATCH_ID=9201 and TEAM_ID=921", "32.5"},
          {"select RINKS_WON || '/' || RINKS_LOST || '/' || RINKS_TIED from TEAMSTATBOWLS where MATCH_ID=9201 and"
           " TEAM_ID=921",
           "1/1/0"},
          {"select TEAM1_TOTAL_PTS from MATCHES where MATCH_ID=9201", "2"},
          {"select TEAM2_TOTAL_PTS from MATCHES where MATCH_ID=9201", "12"},
          {"select TEAM_1_SCORE from MATCHES where MATCH_ID=9201", "32.5"},
          {"select WINNER from MATCHES where MATCH_ID=9201", "922"}}},
    };
    for (const Case &c : cases) {
        TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), c.ctx, false), c.match);
        Type(c.ctx, row, c.typed);
        EXPECT_TRUE(row.changed) << c.what;
        const TQuickSaveResult r = SaveMatchResult(conn(), c.ctx, row);
        // A refused save ends the whole test here, since the stored values below would then say
        // nothing about the derivation.
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        for (const auto &[sql, value] : c.stored)
            EXPECT_EQ(StoredText(scalar(QString::fromLatin1(sql))), QString::fromLatin1(value))
                << c.what << ": " << sql;
    }
}

// The other match of this round in competition 90 is the bye 9002. Saving 9001 processes that bye
// in the same action, which completes the round and sets off the rebuild.
TEST_F(QuickEntryTest, ARoundsLastResultRunsTheBookkeepingAndRebuildsTheRoundOnce)
{
    TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), FootballDay, false), 9001);
    Type(FootballDay, row, {{4, "10"}, {5, "8"}, {11, "7"}, {12, "3"}});
    int waits = 0;
    // The save calls this function when it wants a progress display. Counting the calls shows that
    // the round was rebuilt once, not once for the match and again for the bye.
    const TQuickSaveResult r = SaveMatchResult(conn(), FootballDay, row, [&] {
        ++waits;
        return std::make_unique<NullWaitProgress>();
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.roundRebuilt);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(r.byesProcessed, 1);
    // The two columns are joined: PLAYED 'T' followed by the description "Processed". A null in
    // either would make the whole text null and fail the check.
    EXPECT_EQ(scalar("select PLAYED || RESULTDESC1 from MATCHES where MATCH_ID=9002").toString(), "TProcessed");
    EXPECT_FALSE(scalar("select RESULTDESC1 from MATCHES where MATCH_ID=9001").toString().isEmpty());
    // Compared with the competition's own WIN_PTS rather than a fixed number, so the check holds
    // whatever the fixture sets there.
    EXPECT_EQ(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=9001").toDouble(),
              scalar("select WIN_PTS from COMP where COMP_ID=90").toDouble());
    EXPECT_EQ(scalar("select count(*) from TEAMSEASONSTATS where COMPID=90 and TEAMID in (901, 902)").toInt(), 2);
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=90").toInt(), 1);
    EXPECT_EQ(scalar("select LASTROUNDPLAYED from COMPGROUPS where COMPID=90 and GROUPNO=-1").toInt(), 1);

    // The stored round is what a direct rebuild of it gives.
    const QStringList saved = ladder(Football, 1);
    // Without this check, two empty ladders would compare equal below and the test would prove
    // nothing.
    EXPECT_FALSE(saved.isEmpty());
    // The saved ladder rows are removed first, so that what is read back afterwards can come from
    // the direct rebuild alone.
    exec("delete from LADDERS2 where COMPID=90");
    stats.RebuildLadder(Football, 1, -1, true);
    EXPECT_EQ(ladder(Football, 1), saved);
}

// Three reasons for a save to succeed without rebuilding the round. The save itself must be ok in
// each case; roundRebuilt alone tells the difference.
TEST_F(QuickEntryTest, NoRebuildForAKnockoutOrARoundBeyondTheLastOrAnIncompleteRound)
{
    struct Case
    {
        const char *what;
        // SQL run before the case, or null when the fixture already fits. The changes pile up: the
        // second case reuses competition 94 and so has to replace the knockout style set by the
        // first. Its NUM_ROUNDS=0 puts the match's round past the last one. The third needs no
        // setup, because 9302 in the same round is still unplayed.
        const char *setup;
        int match;
    } cases[] = {
        {"knockout", "update COMP set COMPSTYLE=2 where COMP_ID=94", 9401},
        {"beyond Num_Rounds", "update COMP set COMPSTYLE=1, NUM_ROUNDS=0 where COMP_ID=94", 9401},
        {"another match unplayed", nullptr, 9301},
    };
    for (const Case &c : cases) {
        if (c.setup)
            exec(QString::fromLatin1(c.setup));
        const TQuickContext ctx = c.match == 9301 ? SetsDay : VolleyDay;
        TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), ctx, false), c.match);
        // Two straight sets, 21-10 and 21-3, give a clear result in bowls sets and in volleyball,
        // so one set of cells serves all the cases.
        Type(ctx, row, {{4, "21"}, {11, "10"}, {5, "21"}, {12, "3"}});
        const TQuickSaveResult r = SaveMatchResult(conn(), ctx, row);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        EXPECT_FALSE(r.roundRebuilt) << c.what;
        // Marks the match as unplayed again, because the second case saves 9401 once more.
        exec("update MATCHES set PLAYED='F' where MATCH_ID=?", {c.match});
    }
}

TEST_F(QuickEntryTest, AFailureInTheBookkeepingLeavesTheRowAsItWas)
{
    exec("create exception E_NO_LADDER 'ladder points refused'");
    // The trigger lets an update of the scores pass and fails the one that changes the ladder
    // points, so the error comes from the bookkeeping. "is distinct from" counts null as a value,
    // so going from null to a number fires it, where a plain <> would not.
    exec("create trigger T_NO_LADDER for MATCHES before update as begin"
         " if (new.TEAM_1_LADDER_PTS is distinct from old.TEAM_1_LADDER_PTS) then exception E_NO_LADDER; end");
    TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), FootballDay, false), 9001);
    Type(FootballDay, row, {{4, "10"}, {5, "8"}, {11, "7"}, {12, "3"}});
    const QStringList before = snapshot();
    const TQuickSaveResult r = SaveMatchResult(conn(), FootballDay, row);
    EXPECT_FALSE(r.ok);
    // The message has to name the match by its teams and also carry the database's own words, so
    // the user learns which row failed and why.
    EXPECT_TRUE(r.error.contains("Team 901 v Team 902")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("ladder points refused")) << r.error.toStdString();
    // The result and its bookkeeping share one transaction: when the ladder points fail, the
    // scores go back with them.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(QuickEntryTest, ABowlsRowWithoutItsAggregateOrSetPointsIsRefusedBeforeAnyWrite)
{
    struct Case
    {
        const char *what;
        TQuickContext ctx;
        int match;
        // The column cleared before saving: 15 is the away aggregate on rinks, 8 the home set
        // points on sets. Both are derived cells, normally filled by typing.
        int emptied;
        const char *words;
    } cases[] = {
        {"rinks, away aggregate", RinksDay, 9201, 15, "aggregate for Team 922"},
        {"sets, home set points", SetsDay, 9301, 8, "set points for Team 931"},
    };
    for (const Case &c : cases) {
        TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), c.ctx, false), c.match);
        Type(c.ctx, row, {{4, "21"}, {11, "10"}, {5, "15"}, {12, "21"}});
        // Cleared after the typing, since another edit would work the cell out again. The save
        // does not fill it in from the rinks or sets; it refuses the row.
        row.cells[c.emptied].clear();
        const QStringList before = snapshot();
        const TQuickSaveResult r = SaveMatchResult(conn(), c.ctx, row);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(c.words)) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

// One match goes through three forfeits in turn, so each undo has to leave it fit for the next.
// The forfeit is checked together with its bookkeeping, and the undo is checked to take both back.
TEST_F(QuickEntryTest, ForfeitsAndTheirUndo)
{
    struct Case
    {
        const char *what;
        // 1 means the home side forfeits, 2 the away side and 0 both. The side that did not
        // forfeit gets 10-0 and the win; a double forfeit stores 0-0 with winner 0.
        int kind;
        const char *scores;   // score1/score2/winner
    } cases[] = {
        {"home forfeits", 1, "0/10/902"},
        {"away forfeits", 2, "10/0/901"},
        {"double forfeit", 0, "0/0/0"},
    };
    for (const Case &c : cases) {
        const TQuickSaveResult r = ApplyForfeit(conn(), c.kind, 9001, Football);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        // The casts drop the decimals, so the text reads "10" whatever the scale of the column. A
        // null score or winner would make the whole text null and fail the comparison.
        EXPECT_EQ(scalar("select cast(TEAM_1_SCORE as integer) || '/' || cast(TEAM_2_SCORE as integer) || '/' ||"
                         " WINNER from MATCHES where MATCH_ID=9001")
                      .toString(),
                  QString::fromLatin1(c.scores))
            << c.what;
        TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), FootballDay, false), 9001);
        EXPECT_EQ(row.cells[QuickCol::Forfeit], "Yes") << c.what;
        // The forfeit counts as the match's result, so it completes round 1 just as a saved score
        // does. The undo below takes the last round back to 0.
        EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=90").toInt(), 1) << c.what;
        EXPECT_FALSE(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=9001").isNull()) << c.what;

        ASSERT_TRUE(UndoForfeit(conn(), 9001).ok) << c.what;
        // FORFEIT and PLAYED joined, both 'F': the match is neither forfeited nor played.
        EXPECT_EQ(scalar("select FORFEIT || PLAYED from MATCHES where MATCH_ID=9001").toString(), "FF") << c.what;
        // Null, not 0: a winner of 0 stands for a match without a winner, such as the double
        // forfeit, while null means there is no result yet.
        EXPECT_TRUE(scalar("select WINNER from MATCHES where MATCH_ID=9001").isNull()) << c.what;
        EXPECT_TRUE(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=9001").isNull()) << c.what;
        EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=90").toInt(), 0) << c.what;
        // The sum over no rows is null, which coalesce turns into 0. The check therefore passes
        // whether the undo removes the season rows or sets their games to 0.
        EXPECT_EQ(scalar("select coalesce(sum(GAMESPLAYED), 0) from TEAMSEASONSTATS where COMPID=90").toInt(), 0)
            << c.what;
        row = FindRow(LoadQuickEntryDay(conn(), day(), FootballDay, false), 9001);
        EXPECT_EQ(row.cells[QuickCol::Forfeit], "No") << c.what;
    }
}

TEST_F(QuickEntryTest, BowlsSetsForfeitsUseTheRoundsAverageWinningScore)
{
    // Refused while 9302 is unplayed, except a double forfeit.
    TQuickSaveResult r = ApplyBowlsSetsForfeit(conn(), 1, 9301);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Not all games in this round are complete, no forfeit score can be allocated");
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9301").toString(), "F");

    // Queues the answer to the question containing these words. An answer has to be queued before
    // the call that asks, and pending() at the end shows whether one was left unused.
    script.answer(ui::Button::Yes, "average winning score");
    bool asked = false;
    // In this function kind 3 is the double forfeit, where ApplyForfeit takes 0. It needs no
    // average, so it goes through while 9302 is still unplayed.
    r = ApplyBowlsSetsForfeit(conn(), 3, 9301, &asked);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(asked);
    EXPECT_EQ(scalar("select cast(TEAM1_POINTS as integer) || '/' || cast(TEAM2_POINTS as integer) || '/' || WINNER"
                     " from MATCHES where MATCH_ID=9301")
                  .toString(),
              "0/0/0");

    // 9302 played with 27 set points to the winner: the average is 27.
    TQuickRow other = FindRow(LoadQuickEntryDay(conn(), day(), SetsDay, false), 9302);
    // Sets of 14-5 and 13-6: the winner has 14 + 13 = 27 and the loser 11. 9301 holds the double
    // forfeit by now, so the round is complete, and its zeros do not pull the average below 27.
    Type(SetsDay, other, {{4, "14"}, {11, "5"}, {5, "13"}, {12, "6"}});
    ASSERT_TRUE(SaveMatchResult(conn(), SetsDay, other).ok);

    script.answer(ui::Button::No, "average winning score");
    // Answering No is not an error: the result is ok, nothing is allocated, and the flag comes
    // back false so the caller can tell it from a forfeit carried out.
    r = ApplyBowlsSetsForfeit(conn(), 2, 9301, &asked);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(asked);
    EXPECT_EQ(scalar("select TEAM1_POINTS from MATCHES where MATCH_ID=9301").toInt(), 0);

    script.answer(ui::Button::Yes, "average winning score");
    r = ApplyBowlsSetsForfeit(conn(), 2, 9301, &asked);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The average of 27 is odd, so it is split into whole set scores of 13 and 14. The tie break
    // stays null, shown as -1, because two sets already decide the match.
    EXPECT_EQ(scalar("select cast(STAT28 as integer) || '/' || cast(STAT29 as integer) || '/' ||"
                     " cast(coalesce(STAT30, -1) as integer) from TEAMSTAT where MATCHID=9301 and TEAMID=931 and PERIODNO=0")
                  .toString(),
              "13/14/-1");
    EXPECT_EQ(scalar("select cast(STAT28 as integer) || '/' || cast(STAT29 as integer) from TEAMSTAT where"
                     " MATCHID=9301 and TEAMID=932 and PERIODNO=0")
                  .toString(),
              "0/0");
    // Two set points for the two sets won, 13 + 14 = 27 as the score, and 931 as the winner.
    EXPECT_EQ(scalar("select cast(TEAM1_POINTS as integer) || '/' || cast(TEAM_1_SCORE as integer) || '/' || WINNER"
                     " from MATCHES where MATCH_ID=9301")
                  .toString(),
              "2/27/931");
    // The sets won, as the full entry's forfeit stores them for the ladder.
    EXPECT_EQ(scalar("select cast(TEAM1_BOWLING_PTS as integer) || '/' || cast(TEAM2_BOWLING_PTS as integer)"
                     " from MATCHES where MATCH_ID=9301")
                  .toString(),
              "2/0");
    // Both Yes answers and the No were used, so the question was put once in each of the three
    // calls that followed an answer.
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(QuickEntryTest, RoundRobinsOfPlayersShowThePlayersNames)
{
    addComp(95, 1, "Singles", 6);
    // With these settings the competitors are players, so the team ids of the match below are
    // looked up as player ids.
    exec("update COMP set COMPETITORTYPE=2, COMPSTYLE=3 where COMP_ID=95");
    for (int p : {951, 952})
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, ?, ?, 1)",
             {p, QString("Pat%1").arg(p), QString("Lee%1").arg(p)});
    addMatch(9501, 95, 1, 951, 952);
    const TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), FootballDay, false), 9501);
    // The name is put together as surname, comma, first name, the reverse of the order in which
    // the insert gives them.
    EXPECT_EQ(row.cells[QuickCol::Team1], "Lee951, Pat951");
    EXPECT_EQ(row.cells[QuickCol::Team2], "Lee952, Pat952");
}

namespace {

// Stops the draw at its wizard: reaching it means the rights let the draw through.
class CancellingWizard : public fixtures::FixtureWizard
{
public:
    // Returning false is the user's cancel. The choice is left unfilled, so an allowed draw stops
    // here.
    bool Execute(const fixtures::FixtureWizardSetup &, fixtures::FixtureWizardChoice &) override
    {
        ++shown;
        return false;
    }
    // Compared before and after an action, to show that a refused draw did not even reach the
    // wizard.
    int shown = 0;
};

} // namespace

// Every action that writes asks the level's add, edit or delete right as well
// as its area: over the five shipped levels and one with the add right only.
TEST_F(QuickEntryTest, WriteActionsFollowTheLevelsAddEditAndDeleteRights)
{
    // The first three letters are the add, edit and delete rights: add is granted, the other two
    // are not. The remaining 47 are 'T', which makes 50 in all and leaves the areas open, so a
    // refusal at this level comes from those three rights.
    exec("insert into LEVELS (LEVEL_, LEVELDESC, LEVELSTR) values (6, 'Add Only', ?)",
         {QStringLiteral("TFF") + QString(47, QLatin1Char('T'))});
    const QString all(50, QLatin1Char('T'));
    // Loads the row again at each call, because the actions before it in the loop may have saved,
    // forfeited or undone match 9001.
    const auto typed = [&] {
        TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), FootballDay, false), 9001);
        Type(FootballDay, row, {{4, "10"}, {5, "8"}, {11, "7"}, {12, "3"}});
        return row;
    };
    // Each action: its preparation (done with every right), then the action under the level; the
    // refusal it gives when refused.
    struct Action {
        const char *name;
        std::function<void()> prepare;
        std::function<QString()> run;   // the refusal, empty when it went ahead
        // The words naming the missing right. Null for the redraw, where only the general refusal
        // text is checked, not which right it names.
        const char *refusal;
    };
    CancellingWizard wizard;
    // Some actions report a refusal in their result and others throw it. This turns the thrown
    // kind into text, so one loop can check both.
    const auto thrown = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const EPYCException &e) {
            return e.message();
        }
        return QString();
    };
    // An undo needs something to take back, so those two actions first store a forfeit or a
    // result. The ASSERT in a preparation leaves just that lambda, which must return void for it
    // to compile; the loop itself goes on.
    const Action actions[] = {
        {"quick entry save", [] {}, [&] { return SaveMatchResult(conn(), FootballDay, typed()).error; }, "edit data"},
        {"forfeit", [] {}, [&] { return ApplyForfeit(conn(), 1, 9101, Super).error; }, "edit data"},
        {"undo forfeit", [&] { ASSERT_TRUE(ApplyForfeit(conn(), 1, 9401, Volley).ok); },
         [&] { return UndoForfeit(conn(), 9401).error; }, "edit data"},
        {"undo result", [&] { ASSERT_TRUE(SaveMatchResult(conn(), FootballDay, typed()).ok); },
         [&] { return thrown([&] { (void)UndoMatchResult(conn(), 9001, 1); }); }, "edit data"},
        {"new draw", [] {},
         [&] { return thrown([&] { fixtures::CreateFixture(conn(), Football, -1, fixtures::DrawMode::NewDraw, 1, wizard); }); },
         "add data"},
        {"redraw", [] {},
         [&] { return thrown([&] { fixtures::CreateFixture(conn(), Football, -1, fixtures::DrawMode::Redraw, 1, wizard); }); },
         nullptr},
    };
    // Allowed actions per level, in the order above.
    const struct {
        int level;
        // One letter per action, in the order of the actions array, 'Y' for allowed. Adding or
        // moving an action means changing the letters in each row.
        const char *allowed;
    } levels[] = {
        {1, "YYYYYY"}, // Administrator
        {2, "YYYYYY"}, // Competition Manager
        {3, "YYYYYY"}, // Registrar
        {4, "YYYYNN"}, // Results Entry: results yes, draws no
        {5, "NNNNNN"}, // Read Only
        {6, "NNNNYN"}, // Add Only: a new draw, but no redraw (it deletes) and no results
    };
    for (const auto &l : levels) {
        for (size_t a = 0; a < std::size(actions); ++a) {
            const Action &act = actions[a];
            SCOPED_TRACE(QStringLiteral("level %1, %2").arg(l.level).arg(QLatin1String(act.name)).toStdString());
            // The step before left its own level's rights in force. Without full rights here, the
            // preparation for a level such as Read Only would itself be refused.
            UserRights().LoadFromLevelStr(all);
            act.prepare();
            UserRights().SetLevel(l.level);
            ASSERT_TRUE(UserRights().LoadFromLevel(conn()));
            // Taken after the preparation, so the rows it stored are not mistaken for writes of
            // the refused action.
            const QStringList before = snapshot();
            const int shownBefore = wizard.shown;
            script.clear();
            const QString refusal = act.run();
            if (l.allowed[a] == 'Y') {
                // Allowed means not refused for lack of rights. Another message may still come
                // back, for instance from a draw cancelled at its wizard, so the text is not
                // required to be empty.
                EXPECT_FALSE(refusal.contains("You do not have")) << refusal.toStdString();
            } else {
                EXPECT_TRUE(refusal.contains("You do not have access rights to")) << refusal.toStdString();
                if (act.refusal) {
                    EXPECT_TRUE(refusal.contains(QLatin1String(act.refusal))) << refusal.toStdString();
                }
                EXPECT_EQ(snapshot(), before);
                EXPECT_EQ(wizard.shown, shownBefore);
            }
        }
    }
}

TEST_F(QuickEntryTest, QuickActionsInACallersActionCommitOnceOrNotAtAll)
{
    exec("create exception E_NO_FORFEIT 'forfeit refused'");
    // Fires for the forfeit of 9003 alone, so the forfeit of 9001 before it succeeds and there is
    // work to be rolled back.
    exec("create trigger T_NO_FORFEIT for MATCHES before update as begin"
         " if (new.MATCH_ID = 9003 and new.FORFEIT = 'T') then exception E_NO_FORFEIT; end");
    const QStringList before = snapshot();
    {
        db::Transaction tr(conn());
        db::TransactionGuard action(tr);
        // Given the caller's transaction instead of the connection, the forfeit joins that action.
        // Its ok means the step worked, not that it is committed.
        const TQuickSaveResult first = ApplyForfeit(tr, 1, 9001, Football);
        ASSERT_TRUE(first.ok) << first.error.toStdString();
        const TQuickSaveResult last = ApplyForfeit(tr, 2, 9003, Football);
        EXPECT_FALSE(last.ok);
        EXPECT_TRUE(last.error.contains("forfeit refused")) << last.error.toStdString();
        // The failed step marked the whole action failed: the first forfeit goes too.
        EXPECT_THROW(action.commit(), db::DbError);
    }
    // Checked outside the block, when the guard and the transaction have ended and the rollback is
    // complete.
    EXPECT_EQ(snapshot(), before);

    // With the trigger gone, the same two forfeits succeed and the caller's single commit keeps
    // both.
    exec("drop trigger T_NO_FORFEIT");
    {
        db::Transaction tr(conn());
        db::TransactionGuard action(tr);
        ASSERT_TRUE(ApplyForfeit(tr, 1, 9001, Football).ok);
        ASSERT_TRUE(ApplyForfeit(tr, 2, 9003, Football).ok);
        action.commit();
    }
    EXPECT_EQ(scalar("select count(*) from MATCHES where MATCH_ID in (9001, 9003) and FORFEIT='T'").toInt(), 2);
}

// The day the date choice starts on: the results due next. Three Saturdays,
// newest first, with their unplayed matches, and the day it is.
TEST(QuickEntryDayChoice, TheNextDayWithUnplayedMatchesFromToday)
{
    const QDate d1(2026, 6, 6), d2(2026, 6, 13), d3(2026, 6, 20);
    // Takes the unplayed counts oldest day first but lists the days newest first, as the function
    // expects them. days(0, 2, 3) thus means 6 June entered, 2 matches open on 13 June and 3 on 20
    // June.
    const auto days = [&](int u1, int u2, int u3) {
        return QList<TMatchDayCount>{{d3, 3, u3}, {d2, 3, u2}, {d1, 3, u1}};
    };
    struct Case {
        const char *what;
        QList<TMatchDayCount> days;
        QDate today;
        // An index into the list, newest first: 0 is 20 June, 1 is 13 June, 2 is 6 June, and -1
        // means there is no day to choose.
        int chosen;
    } cases[] = {
        {"a season still to start: its first day", days(3, 3, 3), QDate(2026, 5, 1), 2},
        {"the first round entered ahead of time: the second", days(0, 3, 3), QDate(2026, 5, 1), 1},
        {"the last day entered: the next one", days(0, 3, 3), QDate(2026, 6, 10), 1},
        {"the last day not all entered: that day", days(1, 3, 3), QDate(2026, 6, 10), 2},
        {"today a match day", days(0, 2, 3), d2, 1},
        {"an old day left unplayed is passed over", days(1, 0, 3), QDate(2026, 6, 15), 0},
        {"everything played: the nearest day before today", days(0, 0, 0), QDate(2026, 6, 15), 1},
        {"everything played and still to come: the first day", days(0, 0, 0), QDate(2026, 5, 1), 2},
        {"no days", {}, QDate(2026, 5, 1), -1},
    };
    // The nearest day before today comes first if it still has open matches: on 10 June with
    // days(1, 3, 3) that is 6 June, index 2. On 15 June with days(1, 0, 3) the nearest earlier
    // day, 13 June, is complete, so the choice moves on to 20 June, index 0, and the match open
    // since 6 June does not hold it back.
    for (const Case &c : cases)
        EXPECT_EQ(QuickEntryDayToChoose(c.days, c.today), c.chosen) << c.what;
}

namespace {

// Basketball by quarters: "Hoops" (95) with 9501 (951 v 952) on the day.
class QuartersTest : public QuickEntryTest
{
protected:
    TQuickContext addQuartersMatch()
    {
        addComp(95, 6, "Hoops", 6);
        addTeam(95, 951);
        addTeam(95, 952);
        addMatch(9501, 95, 1, 951, 952);
        // The braces fill the context in order, so the bowls letter has to be given to reach the
        // last value, which turns on entry by quarters.
        return {QuickSport::Basketball, 'R', true};
    }
};

} // namespace

// What a saved row stores is what its cells hold, and the sets and scores
// derived from them are counted on those same figures: reloaded, the row's
// cells work out to the stored sets and score again.
TEST_F(QuartersTest, StoredSetsAndPeriodsAreWhatTheCellsHold)
{
    const TQuickContext quarters = addQuartersMatch();
    struct Case
    {
        const char *what;
        TQuickContext ctx;
        int match;
        std::initializer_list<std::pair<int, const char *>> typed;
        // Editing this column with its value unchanged makes the grid's own calculation run on the
        // reloaded cells.
        int recount;   // a detail column whose edit works the derived cells out again
        // Sets of 11-10, 10-21 and 7-5 give 2-1 on the tie break, so 931 wins although its shots
        // are 11 + 10 = 21 against 31. The quarters add up to 10 + 12 + 8 + 20 = 50 against 4 x 9
        // = 36.
        std::vector<std::pair<const char *, const char *>> stored;
    } cases[] = {
        {"bowls sets won 2-1 on the tie break", SetsDay, 9301,
         {{4, "11"}, {11, "10"}, {5, "10"}, {12, "21"}, {6, "7"}, {13, "5"}}, 4,
         {{"select STAT28 from TEAMSTAT where MATCHID=9301 and TEAMID=931 and PERIODNO=0", "11"},
          {"select cast(TEAM1_POINTS as integer)||'/'||cast(TEAM2_POINTS as integer) from MATCHES where"
           " MATCH_ID=9301",
           "2/1"},
          {"select cast(TEAM1_BOWLING_PTS as integer)||'/'||cast(TEAM2_BOWLING_PTS as integer) from MATCHES where"
           " MATCH_ID=9301",
           "1/1"},
          {"select TEAM_1_SCORE from MATCHES where MATCH_ID=9301", "21"},
          {"select WINNER from MATCHES where MATCH_ID=9301", "931"}}},
        {"quarters", quarters, 9501, {{4, "10"}, {5, "12"}, {6, "8"}, {7, "20"}, {11, "9"}, {12, "9"}, {13, "9"},
                                      {14, "9"}},
         4,
         {{"select sum(STAT21) from TEAMSTAT where MATCHID=9501 and TEAMID=951 and PERIODNO between 1 and 4", "50"},
          {"select cast(TEAM_1_SCORE as integer)||'/'||cast(TEAM_2_SCORE as integer) from MATCHES where"
           " MATCH_ID=9501",
           "50/36"},
          {"select WINNER from MATCHES where MATCH_ID=9501", "951"}}},
    };
    for (const Case &c : cases) {
        TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), c.ctx, false), c.match);
        Type(c.ctx, row, c.typed);
        const TQuickSaveResult r = SaveMatchResult(conn(), c.ctx, row);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        for (const auto &[sql, value] : c.stored)
            EXPECT_EQ(StoredText(scalar(QString::fromLatin1(sql))), QString::fromLatin1(value))
                << c.what << ": " << sql;
        TQuickRow again = FindRow(LoadQuickEntryDay(conn(), day(), c.ctx, false), c.match);
        // A copy, so the cells as loaded stay at hand for comparison with the ones worked out
        // again.
        TQuickCells worked = again.cells;
        QuickCellEdited(c.ctx, worked, again.facts, c.recount);
        // The derived cells, two for the home side (8 and 9) and two for the away side (15 and
        // 16). They are compared as numbers, so a different way of writing the same value does not
        // count.
        for (int column : {8, 9, 15, 16})
            EXPECT_EQ(QuickDecimal(worked[column]), QuickDecimal(again.cells[column]))
                << c.what << " column " << column;
    }
}

// A fraction stored in a whole-number cell (a quarter or a bowls set of 10.5) is shown as
// it is and never saved back cut down: saving the row for another cell is
// refused in words naming that cell, and nothing is written; the whole
// number typed there saves the row, whose score adds up its quarters.
TEST_F(QuartersTest, AStoredFractionInAWholeNumberCellIsRefusedNotCutDown)
{
    const TQuickContext quarters = addQuartersMatch();
    // The first quarter holds the fraction: 10.5 + 12 + 8 + 20 = 50.5, the score stored below,
    // against 36.
    const double q1[4] = {10.5, 12, 8, 20}, q2[4] = {9, 9, 9, 9};
    for (int p = 1; p <= 4; ++p)
        for (int team : {951, 952})
            exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT21) values (9501, ?, ?, ?)",
                 {team, p, team == 951 ? q1[p - 1] : q2[p - 1]});
    exec("update MATCHES set TEAM_1_SCORE=50.5, TEAM_2_SCORE=36, PLAYED='T', WINNER=951 where MATCH_ID=9501");
    // Updates the row if match, team and period already exist and inserts it otherwise, so the
    // setup does not depend on what the fixture stored.
    exec("update or insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT7, STAT8) values (9001, 901, 0, 10.5, 2)"
         " matching (MATCHID, TEAMID, PERIODNO)");
    exec("update or insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT1) values (9401, 942, 0, 25.5)"
         " matching (MATCHID, TEAMID, PERIODNO)");
    // Written as 10.0 so that both pairs have the same type; an int in the second would keep the
    // list from compiling.
    for (const auto &[team, set1] : {std::pair{931, 10.5}, std::pair{932, 10.0}})
        exec("update or insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT28, STAT29, STAT30) values"
             " (9301, ?, 0, ?, 12, null) matching (MATCHID, TEAMID, PERIODNO)",
             {team, set1});
    struct Case
    {
        const char *what;
        TQuickContext ctx;
        int match;
        int shownColumn;
        const char *shown;
        // Cells other than the one with the fraction, so the row counts as edited while the
        // fraction stays as it was loaded.
        std::initializer_list<std::pair<int, const char *>> typed;
        const char *words;
    } cases[] = {
        {"a quarter", quarters, 9501, 4, "10.5", {{12, "10"}}, "Qtr 1 of Team 951 holds 10.5"},
        {"goals", FootballDay, 9001, 4, "10.5", {{11, "3"}}, "Goals of Team 901 holds 10.5"},
        {"a volleyball set", VolleyDay, 9401, 11, "25.5", {{4, "25"}}, "Set 1 of Team 942 holds 25.5"},
        // Only the other side's tie break typed: the half shot is neither read as 0 nor saved back.
        {"a bowls set", SetsDay, 9301, 4, "10.5", {{13, "2"}}, "Set 1 of Team 931 holds 10.5"},
    };
    for (const Case &c : cases) {
        TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), c.ctx, false), c.match);
        // Checked before the typing: the grid has to show the stored 10.5 itself, neither rounded
        // nor blank.
        EXPECT_EQ(row.cells[c.shownColumn], QString::fromLatin1(c.shown)) << c.what;
        Type(c.ctx, row, c.typed);
        const QStringList before = snapshot();
        const TQuickSaveResult r = SaveMatchResult(conn(), c.ctx, row);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.words))) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    // The whole number typed over the fraction: saved, and the score is its quarters.
    TQuickRow row = FindRow(LoadQuickEntryDay(conn(), day(), quarters, false), 9501);
    // Typing 11 over the 10.5 removes the reason for the refusal. The scores become 11 + 12 + 8 +
    // 20 = 51 and, with 10 in place of the first 9, 10 + 27 = 37.
    Type(quarters, row, {{12, "10"}, {4, "11"}});
    const TQuickSaveResult r = SaveMatchResult(conn(), quarters, row);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(scalar("select sum(STAT21) from TEAMSTAT where MATCHID=9501 and TEAMID=951 and PERIODNO between 1 and 4")
                  .toDouble(),
              51);
    EXPECT_EQ(scalar("select TEAM_1_SCORE from MATCHES where MATCH_ID=9501").toDouble(), 51);
    EXPECT_EQ(scalar("select TEAM_2_SCORE from MATCHES where MATCH_ID=9501").toDouble(), 37);
}
