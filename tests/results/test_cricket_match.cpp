// The scorecard's routines on a real database: first open, save, undo, players.
#include "CricketFixture.h"

#include <core/EPYCException.h>
#include <results/CricketMatch.h>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::CricketTest;

namespace {

// 6/245 & 3/120 against 10/200, "Won Outright" for team 1.
void EnterWin(TCricketMatch &m, const QList<TResultType> &types)
{
    // The indexes count from 0, team first and innings second: [0][1] is team 1's second innings.
    // [1][1] is left as it was read.
    m.card.innings[0][0].score = 245;
    m.card.innings[0][0].wickets = 6;
    m.card.innings[0][1].score = 120;
    m.card.innings[0][1].wickets = 3;
    m.card.innings[1][0].score = 200;
    m.card.innings[1][0].wickets = 10;
    // Nothing reacts to values put straight into the card, so the completion codes have to be
    // worked out here. The present code is passed along with the wickets: 10 wickets become A/O,
    // while the innings not entered stays N/I.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i)
            m.card.innings[t][i].completion =
                CompletionCode(m.card.innings[t][i].wickets, m.card.innings[t][i].completion);
    // The team is counted from 1 here, unlike the indexes above. The call also fills in the other
    // side's result type, and the points.
    ChooseResultType(m.card, types, 1, 6);  // Won Outright
}

} // namespace

TEST_F(CricketTest, FirstOpenMakesFourInningsRowsAndZeroedPointsOnce)
{
    // True tells that rows had to be made; the second call below returns false and must leave the
    // database untouched.
    EXPECT_TRUE(PrepareCricketMatch(conn(), Match));
    EXPECT_EQ(count("select count(*) from TEAMINNINGS where MATCH_ID=? and SCORE=0 and WKTS=0"
                    " and FINALISATION_CODE='N/I'",
                    {Match}),
              4);
    EXPECT_EQ(count("select count(*) from MATCHES where MATCH_ID=? and TEAM1_POINTS=0 and TEAM2_POINTS=0"
                    " and TEAM1_RESULT_TYPE=0 and TEAM2_RESULT_TYPE=0 and TEAM1_OVERSPENALTIES=0",
                    {Match}),
              1);
    const QStringList before = snapshot();
    EXPECT_FALSE(PrepareCricketMatch(conn(), Match));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CricketTest, SaveStoresPointsWinnerTextsAndLadderPoints)
{
    PrepareCricketMatch(conn(), Match);
    AddPlayersToMatch(conn(), Match, Team1, {Team1 * 100 + 1, Team1 * 100 + 2});
    TCricketMatch m = ReadCricketMatch(conn(), Match);
    // The result types depend on the template the match uses, so the match has to be read first.
    const QList<TResultType> types = ReadResultTypes(conn(), m.resultTemplate);
    EnterWin(m, types);
    // Byes and penalties pull in opposite directions: 4 - 5 gives the EXTRAS of -1 checked below.
    m.card.innings[1][0].byes = 4;
    m.card.innings[1][0].penalties = 5;
    const TCricketSaveResult r = SaveCricketMatch(conn(), m, {true, false, true});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.resultsChanged);

    // A transaction of its own, begun after the save, so it sees what the save has committed.
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // The numbers used below are positions in this column list, from PLAYED at 0 to FORFEIT at 14.
    // A column put in between shifts those after it.
    db::Query q(tr, "select PLAYED, WINNER, TEAM1_POINTS, TEAM2_POINTS, TEAM1_BATTING_PTS, TEAM1_BOWLING_PTS,"
                    " TEAM2_BATTING_PTS, TEAM2_BOWLING_PTS, TEAM1_TOTAL_PTS, TEAM2_TOTAL_PTS, TEAM_1_LADDER_PTS,"
                    " TEAM_2_LADDER_PTS, RESULTDESC1, TEAM2_RESULT_TYPE, FORFEIT from MATCHES where MATCH_ID=?");
    q.setParams({Match});
    q.open();
    EXPECT_EQ(q.asString(0), "T");
    EXPECT_EQ(q.asInt(1), Team1);
    EXPECT_DOUBLE_EQ(q.asDouble(2), 10);
    EXPECT_DOUBLE_EQ(q.asDouble(3), 0);
    EXPECT_DOUBLE_EQ(q.asDouble(4), 4);     // 245 runs: 4 blocks of 50, first innings only
    EXPECT_DOUBLE_EQ(q.asDouble(5), 3.33);  // team 2 all out: 10 wickets at 1 per 3
    // 200 runs are 4 full blocks of 50.
    EXPECT_DOUBLE_EQ(q.asDouble(6), 4);
    // 6 / 3 = 2. The 3 wickets of the second innings do not count, or this would be 3.
    EXPECT_DOUBLE_EQ(q.asDouble(7), 2);     // 6 wickets
    // 10 + 4 + 3.33.
    EXPECT_DOUBLE_EQ(q.asDouble(8), 17.33);
    // 0 + 4 + 2.
    EXPECT_DOUBLE_EQ(q.asDouble(9), 6);
    EXPECT_DOUBLE_EQ(q.asDouble(10), 17.33);  // ladder points are the totals
    EXPECT_DOUBLE_EQ(q.asDouble(11), 6);
    EXPECT_EQ(q.asString(12).trimmed(), "6/245 & 3/120 to 10/200 & N/I");
    // The card was given type 6 for team 1 alone; 7 is its counterpart.
    EXPECT_EQ(q.asInt(13), 7);
    EXPECT_EQ(q.asString(14), "F");
    q.close();
    EXPECT_EQ(count("select EXTRAS from TEAMINNINGS where MATCH_ID=? and TEAM_ID=? and INNINGS_NUM=1", {Match, Team2}),
              -1);
    EXPECT_EQ(scalar("select FINALISATION_CODE from TEAMINNINGS where MATCH_ID=? and TEAM_ID=? and INNINGS_NUM=1",
                     {Match, Team2})
                  .toString()
                  .trimmed(),
              "A/O");
    // One row per team, and the match counted once in each.
    EXPECT_EQ(count("select count(*) from TEAMSEASONSTATS where COMPID=? and GAMESPLAYED=1", {Comp}), 2);
}

TEST_F(CricketTest, WinnerFromMatchPoints)
{
    // A winner of 0 stands for equal points. A null p1 or p2 stands for an empty box.
    struct Case { const char *what; QVariant p1, p2; const char *played; QVariant winner; };
    const Case cases[] = {
        {"equal points", 4.0, 4.0, "T", 0},
        {"team 2 ahead", 0.0, 6.0, "T", Team2},
        // not comparable: unplayed, and the winner of the case before is left as it was
        {"an empty points box", QVariant(), 6.0, "F", Team2},
    };
    // The cases share one match and build on each other, so their order is part of the test: the
    // last expects the winner stored by the one before.
    for (const Case &c : cases) {
        PrepareCricketMatch(conn(), Match);
        TCricketMatch m = ReadCricketMatch(conn(), Match);
        m.card.side[0].points = c.p1.isNull() ? std::nullopt : std::optional<double>(c.p1.toDouble());
        m.card.side[1].points = c.p2.isNull() ? std::nullopt : std::optional<double>(c.p2.toDouble());
        ASSERT_TRUE(SaveCricketMatch(conn(), m, {}).ok) << c.what;
        EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), c.played) << c.what;
        const QVariant winner = scalar("select WINNER from MATCHES where MATCH_ID=?", {Match});
        EXPECT_EQ(winner.isNull(), c.winner.isNull()) << c.what;
        if (!c.winner.isNull()) {
            EXPECT_EQ(winner.toInt(), c.winner.toInt()) << c.what;
        }
    }
}

TEST_F(CricketTest, SwitchOffStoresPointsAsTypedButStillRecomputesExtras)
{
    PrepareCricketMatch(conn(), Match);
    TCricketMatch m = ReadCricketMatch(conn(), Match);
    // 300 runs would earn batting points if recalculation were on; the 1.25 set below must be
    // stored instead.
    m.card.innings[0][0].score = 300;
    m.card.innings[0][0].byes = 3;
    m.card.side[0].points = 6;
    m.card.side[1].points = 0;
    m.card.side[0].batting = 1.25;
    // Deliberately not the sum of the parts, 6 + 1.25, so a total worked out anew could not be
    // mistaken for the typed one.
    m.card.side[0].total = 99;
    // The first flag turns recalculation off.
    ASSERT_TRUE(SaveCricketMatch(conn(), m, {false, false, false}).ok);
    EXPECT_DOUBLE_EQ(scalar("select TEAM1_BATTING_PTS from MATCHES where MATCH_ID=?", {Match}).toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(scalar("select TEAM1_TOTAL_PTS from MATCHES where MATCH_ID=?", {Match}).toDouble(), 99);
    // EXTRAS was never set here: the 3 comes from the byes.
    EXPECT_EQ(count("select EXTRAS from TEAMINNINGS where MATCH_ID=? and TEAM_ID=? and INNINGS_NUM=1", {Match, Team1}),
              3);
}

TEST_F(CricketTest, FailureInTheSaveKeepsEveryTable)
{
    PrepareCricketMatch(conn(), Match);
    AddPlayersToMatch(conn(), Match, Team1, {Team1 * 100 + 1});
    exec("create exception E_REFUSED 'match row refused'");
    // Refuses the match row only when it is to be marked as played, which is what the save below
    // does.
    exec("create trigger REFUSE_MATCH for MATCHES before update as begin"
         " if (new.PLAYED = 'T') then exception E_REFUSED; end");
    TCricketMatch m = ReadCricketMatch(conn(), Match);
    EnterWin(m, ReadResultTypes(conn(), m.resultTemplate));
    // Together with the second flag of the save, which asks for the players' rows to be deleted,
    // this puts PLAYERINNINGS at stake too: its rows have to survive the failure.
    m.washout = true;
    const QStringList before = snapshot();
    const TCricketSaveResult r = SaveCricketMatch(conn(), m, {true, true, true});
    EXPECT_FALSE(r.ok);
    // The message names the step that failed, and the next check wants the engine's own words in
    // it as well.
    EXPECT_TRUE(r.error.contains("updating match data")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("match row refused")) << r.error.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The teams' season statistics are part of the save and of Undo: when they
// cannot be written, the match, its innings and every statistic stay as they were.
TEST_F(CricketTest, TeamStatisticsFailingUndoesTheSaveAndTheUndo)
{
    PrepareCricketMatch(conn(), Match);
    AddPlayersToMatch(conn(), Match, Team1, {Team1 * 100 + 1});
    exec("create exception E_REFUSED 'team row refused'");
    // The trigger looks at a variable of the database session, so refusal can be switched on and
    // off without changing the trigger. The variable belongs to one connection: it has to be set
    // on the one that saves.
    exec("create trigger REFUSE_TEAM_ROW for TEAMSEASONSTATS before insert as begin"
         " if (rdb$get_context('USER_SESSION', 'REFUSE') = '1') then exception E_REFUSED; end");
    const auto refuse = [&](bool on) {
        // A block is used because rdb$set_context is a function: its result is taken into n, and
        // the statement returns no row.
        exec(QStringLiteral("execute block as declare n integer; begin n = rdb$set_context('USER_SESSION', 'REFUSE', '%1'); end")
                 .arg(on ? 1 : 0));
    };
    TCricketMatch m = ReadCricketMatch(conn(), Match);
    EnterWin(m, ReadResultTypes(conn(), m.resultTemplate));

    refuse(true);
    // Taken after the switch is set and before the save, so the comparison covers the save alone.
    QStringList before = snapshot();
    TCricketSaveResult r = SaveCricketMatch(conn(), m, {true, false, true});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("updating stats")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("team row refused")) << r.error.toStdString();
    EXPECT_EQ(snapshot(), before);

    refuse(false);
    // The same card is saved again, so the failed attempt must not have spoiled it.
    r = SaveCricketMatch(conn(), m, {true, false, true});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(count("select count(*) from TEAMSEASONSTATS where COMPID=? and GAMESPLAYED=1", {Comp}), 2);

    // Both team rows exist by now, yet the trigger fires on inserts alone. The undo therefore has
    // to insert team rows afresh to be refused here.
    refuse(true);
    // Read again, so that the undo works from the match as it was saved.
    m = ReadCricketMatch(conn(), Match);
    before = snapshot();
    const QString error = UndoCricketMatch(conn(), m);
    EXPECT_TRUE(error.contains("updating stats")) << error.toStdString();
    EXPECT_TRUE(error.contains("team row refused")) << error.toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CricketTest, Washout)
{
    struct Case { const char *what; bool deleteRows; int rowsLeft; };
    // Two players with two innings each make the 4 rows; each pass adds them again if they are
    // gone.
    const Case cases[] = {{"Yes", true, 0}, {"No", false, 4}};
    for (const Case &c : cases) {
        PrepareCricketMatch(conn(), Match);
        AddPlayersToMatch(conn(), Match, Team1, {Team1 * 100 + 1, Team1 * 100 + 2});
        TCricketMatch m = ReadCricketMatch(conn(), Match);
        m.washout = true;
        // The second flag carries the user's answer about deleting the players' rows. The washout
        // itself is stored either way.
        ASSERT_TRUE(SaveCricketMatch(conn(), m, {true, c.deleteRows, false}).ok) << c.what;
        EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=?", {Match}), c.rowsLeft) << c.what;
        EXPECT_EQ(scalar("select WASHOUT from MATCHES where MATCH_ID=?", {Match}).toString(), "T") << c.what;
    }
}

TEST_F(CricketTest, PlayersAddedOnceAndRemovedWithTheirOnlySeasonRow)
{
    const int p1 = Team1 * 100 + 1, p2 = Team1 * 100 + 2, p3 = Team1 * 100 + 3;
    EXPECT_EQ(AddPlayersToMatch(conn(), Match, Team1, {p1}).added, 1);
    // The player already in the match stands in the middle, so the one after him shows that the
    // routine goes on past a duplicate.
    const AddedPlayers again = AddPlayersToMatch(conn(), Match, Team1, {p2, p1, p3});
    EXPECT_EQ(again.added, 2);
    EXPECT_EQ(again.already, QStringList{QString("First%1 Sur%1").arg(p1)});
    // The routine reports duplicates in its result and asks nothing itself; telling the user is
    // left to the caller.
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=? and TEAM_ID=?", {Match, Team1}), 6);
    // All 6 new rows start with code 'D' and as not being not out.
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=? and HOW_OUT_ID='D' and NOT_OUT='F'", {Match}),
              6);

    // p2 also played another match of the competition: his season row stays.
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, RECSTATUS) values (7002, ?, ?, ?, 1)",
         {Comp, Team1, Team2});
    exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (7002, ?, ?, 1)", {p2, Team1});
    for (int p : {p1, p2})
        exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID) values (?, ?, ?)", {p, Team1, Comp});
    // p1 has no other match in the competition, so his season row goes with him. For p2 the row in
    // match 7002 keeps it.
    RemovePlayerFromMatch(conn(), Match, Team1, Comp, p1);
    RemovePlayerFromMatch(conn(), Match, Team1, Comp, p2);
    EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID=?", {p1}), 0);
    EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID=?", {p2}), 1);
    // 6 rows less 2 for each of the two removed players leaves p3's pair.
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=?", {Match}), 2);
}

TEST_F(CricketTest, RightsComeFirst)
{
    PrepareCricketMatch(conn(), Match);
    AddPlayersToMatch(conn(), Match, Team1, {Team1 * 100 + 1});
    TCricketMatch m = ReadCricketMatch(conn(), Match);
    // Saved while the rights are still there, so that the undo below has a real result it could
    // take away.
    ASSERT_TRUE(SaveCricketMatch(conn(), m, {}).ok);
    const QStringList before = snapshot();
    // Takes all rights away. The three calls must throw before they write, which the unchanged
    // snapshot confirms.
    UserRights().Clear();
    EXPECT_THROW(AddPlayersToMatch(conn(), Match, Team1, {Team1 * 100 + 2}), EPYCException);
    EXPECT_THROW(RemovePlayerFromMatch(conn(), Match, Team1, Comp, Team1 * 100 + 1), EPYCException);
    EXPECT_THROW(UndoCricketMatch(conn(), m), EPYCException);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CricketTest, UndoRemovesInningsAndRevertsKnockoutLinks)
{
    // The next match of the knockout, with 0 for a team not yet known. It names this match as the
    // source of its first team; the update below sets the link the other way, to position 1.
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, TEAM1FROM, TEAM1HOWTHERE, RECSTATUS)"
         " values (7010, ?, 0, 0, ?, 'W', 1)",
         {Comp, Match});
    exec("update MATCHES set WINNERTO=7010, WINNERPOS=1 where MATCH_ID=?", {Match});
    PrepareCricketMatch(conn(), Match);
    AddPlayersToMatch(conn(), Match, Team1, {Team1 * 100 + 1});
    exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD) values (?, ?, ?, 'F')",
         {Team1 * 100 + 1, Team1, Comp});
    TCricketMatch m = ReadCricketMatch(conn(), Match);
    EnterWin(m, ReadResultTypes(conn(), m.resultTemplate));
    ASSERT_TRUE(SaveCricketMatch(conn(), m, {}).ok);
    // An ASSERT, because the 0 expected after the undo proves nothing unless the winner was first
    // carried over.
    ASSERT_EQ(count("select TEAM_1 from MATCHES where MATCH_ID=7010"), Team1);

    m = ReadCricketMatch(conn(), Match);
    // An empty string means success; on failure the text of the error comes back.
    EXPECT_TRUE(UndoCricketMatch(conn(), m).isEmpty());
    EXPECT_EQ(count("select TEAM_1 from MATCHES where MATCH_ID=7010"), 0);
    EXPECT_EQ(count("select count(*) from TEAMINNINGS where MATCH_ID=?", {Match}), 0);
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=?", {Match}), 0);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "F");
    EXPECT_EQ(scalar("select RESULTDESC1 from MATCHES where MATCH_ID=?", {Match}).toString(), "Unplayed");
    EXPECT_EQ(scalar("select NEEDSREBUILD from SEASONSTATS where PLAYERID=?", {Team1 * 100 + 1}).toString(), "T");
    // The team rows are kept by the undo and rebuilt with no games, not deleted.
    EXPECT_EQ(count("select count(*) from TEAMSEASONSTATS where COMPID=? and GAMESPLAYED=0", {Comp}), 2);
}

TEST_F(CricketTest, WonGivesTheOtherSideLostInEveryTemplate)
{
    for (int templ : {1, 2, 3}) {
        const QList<TResultType> types = ReadResultTypes(conn(), templ);
        // An empty card is enough: choosing a result needs no match.
        TCricketPoints card;
        ChooseResultType(card, types, 1, 1);  // Won
        EXPECT_EQ(card.side[1].resultType, 2) << templ;
        // Guards the dereference below. It also tells a set 0 from no points at all, which would
        // leave the match unplayed when saved.
        ASSERT_TRUE(card.side[1].points.has_value());
        EXPECT_DOUBLE_EQ(*card.side[1].points, 0) << templ;
        ASSERT_EQ(types.first().name, "Won");
        EXPECT_EQ(types[1].name, "Lost");
    }
    // The pairing is held in the table: type 1 names 2 as the other team's result. count() again
    // returns the value itself.
    EXPECT_EQ(count("select OTHERTEAM from RESULTTYPES where RESULT_TYPE_ID=1"), 2);
}
