// Two workstations on one server entering results for the same match: quick
// entry's save, forfeits and undo, and the votes of the match. The later
// action, whose rows were read before the other workstation saved, is told
// that another user changed the record, writes nothing, and a reload shows
// the first save; after the reload it writes. A change the other workstation
// has not committed yet gives the same answer.
#include "FirebirdServer.h"
#include "QuickFixture.h"

#include <results/CricketMatch.h>
#include <results/MatchStatus.h>
#include <results/MatchVotes.h>
#include <results/QuickEntry.h>
#include <results/RoundEditor.h>

#include <platform/db/RecordChangedError.h>

#include <functional>

namespace pennant::testing {
namespace {

using namespace results;

const TQuickContext FootballDay{QuickSport::Football};
const TQuickContext SetsDay{QuickSport::LawnBowls, 'S'};
const TQuickContext VolleyDay{QuickSport::Volleyball};

class ResultsOnAServer : public test::WithFirebirdServer<QuickEntryTest>
{
protected:
    void SetUp() override
    {
        WithFirebirdServer::SetUp();
        if (IsSkipped())
            return;
        // Workstation A is the program's own connection, B a second one.
        module.MainFIBDatabase.close();
        params = {server->location(database.path()), server->user(), server->password(), {}, 10};
        module.MainFIBDatabase.open(params);
        b.open(params);
    }

    db::Connection &a() { return conn(); }

    TQuickRow read(db::Connection &c, const TQuickContext &ctx, int match)
    {
        for (const TQuickRow &r : LoadQuickEntryDay(c, day(), ctx, false).rows)
            if (r.matchId == match)
                return r;
        ADD_FAILURE() << "match " << match << " not listed";
        return {};
    }

    static void type(const TQuickContext &ctx, TQuickRow &row, std::initializer_list<std::pair<int, const char *>> cells)
    {
        for (const auto &[col, text] : cells) {
            row.cells[col] = QString::fromLatin1(text);
            row.changed = QuickCellEdited(ctx, row.cells, row.facts, col) || row.changed;
        }
    }

    db::ConnectionParams params;
    db::Connection b;
};

struct RowAction
{
    const char *what;
    TQuickContext ctx;
    int match;
    std::initializer_list<std::pair<int, const char *>> typedAtA;
    // B's action on the row as B read it.
    std::function<TQuickSaveResult(db::Connection &, const TQuickContext &, TQuickRow &)> atB;
    int yesAnswersPerRun = 0;   // the bowls forfeit asks before it writes
};

TEST_F(ResultsOnAServer, TheLaterQuickEntryActionIsToldAndWritesOnlyAfterAReload)
{
    const RowAction actions[] = {
        {"a typed result", FootballDay, 9001, {{4, "10"}, {5, "8"}, {11, "7"}, {12, "3"}},
         [this](db::Connection &c, const TQuickContext &ctx, TQuickRow &row) {
             type(ctx, row, {{4, "2"}, {5, "2"}, {11, "12"}, {12, "9"}});
             return SaveMatchResult(c, ctx, row);
         }},
        {"a forfeit", VolleyDay, 9401, {{4, "25"}, {11, "20"}, {5, "20"}, {12, "25"}, {6, "25"}, {13, "25"}},
         [](db::Connection &c, const TQuickContext &ctx, TQuickRow &row) { return ApplyForfeit(c, ctx, 1, row); }},
        {"an undone forfeit", FootballDay, 9101, {{4, "3"}, {5, "1"}, {11, "2"}, {12, "2"}},
         [](db::Connection &c, const TQuickContext &ctx, TQuickRow &row) { return UndoForfeit(c, ctx, row); }},
        {"a bowls double forfeit", SetsDay, 9301, {{4, "21"}, {11, "10"}, {5, "15"}, {12, "21"}, {6, "7"}, {13, "5"}},
         [](db::Connection &c, const TQuickContext &ctx, TQuickRow &row) {
             return ApplyBowlsSetsForfeit(c, ctx, 3, row);
         },
         1},
    };
    for (const RowAction &act : actions) {
        SCOPED_TRACE(act.what);
        TQuickRow atB = read(b, act.ctx, act.match);
        TQuickRow atA = read(a(), act.ctx, act.match);
        type(act.ctx, atA, act.typedAtA);
        const TQuickSaveResult first = SaveMatchResult(a(), act.ctx, atA);
        ASSERT_TRUE(first.ok) << first.error.toStdString();
        const QStringList afterA = snapshot();

        for (int i = 0; i < act.yesAnswersPerRun; ++i)
            script.answer(ui::Button::Yes);
        const TQuickSaveResult refused = act.atB(b, act.ctx, atB);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.changedByOther);
        EXPECT_TRUE(refused.error.contains(db::RecordChangedError::text())) << refused.error.toStdString();
        EXPECT_EQ(snapshot(), afterA) << "B wrote nothing";

        // Reload: B sees A's result, and B's action now writes.
        atB = read(b, act.ctx, act.match);
        const TQuickRow atANow = read(a(), act.ctx, act.match);
        EXPECT_EQ(atB.asRead, atANow.asRead);
        EXPECT_EQ(atB.cells, atANow.cells);
        for (int i = 0; i < act.yesAnswersPerRun; ++i)
            script.answer(ui::Button::Yes);
        const TQuickSaveResult again = act.atB(b, act.ctx, atB);
        EXPECT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_NE(snapshot(), afterA);
        // The state a workstation keeps after its own save lets it save again.
        atB.asRead = again.asRead;
        EXPECT_EQ(atB.asRead, read(b, act.ctx, act.match).asRead);
    }
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(ResultsOnAServer, ASaveThatMeetsAChangeNotYetCommittedIsToldTheSame)
{
    db::Connection c;
    c.open(params);
    TQuickRow row = read(c, FootballDay, 9001);
    type(FootballDay, row, {{4, "10"}, {5, "8"}, {11, "7"}, {12, "3"}});

    // A holds an uncommitted change of the match; B's lock waits, then gives up.
    db::TransactionOptions holding;
    holding.lockTimeoutSeconds = 10;
    db::Transaction open(a(), holding);
    {
        db::Query q(open, "update MATCHES set TEAM_1_SCORE=99 where MATCH_ID=9001");
        q.execute();
    }
    const QStringList before = snapshot();
    // B's transaction waits for the lock up to its time-out.
    db::TransactionOptions shortWait;
    shortWait.lockTimeoutSeconds = 1;
    {
        db::Transaction tr(c, shortWait);
        const TQuickSaveResult r = SaveMatchResult(tr, FootballDay, row);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.changedByOther) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains("concurrent"));
    }
    open.rollback();
    EXPECT_EQ(snapshot(), before) << "B wrote nothing";

    // A gave its change up: the match holds what B read, and B's save writes.
    const TQuickSaveResult r = SaveMatchResult(c, FootballDay, row);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(scalar("select TEAM_1_SCORE from MATCHES where MATCH_ID=9001").toInt(), 68);
}

// The round editor at B writes a game's fixture over what B read; A moved the
// game's start meanwhile.
TEST_F(ResultsOnAServer, TheRoundEditorKeepsAGameAnotherUserChanged)
{
    TRoundEditor editor(b);
    editor.OpenForRound(Football, 1, -1, 1, -1, -1);
    exec("update MATCHES set MATCH_TIME='15:30' where MATCH_ID=9001");
    const auto moveADay = [&] {
        ASSERT_TRUE(editor.Rows.locate("MATCH_ID", 9001));
        editor.Rows.edit();
        editor.Rows.setValue("MATCH_DATE", day().addDays(1));
        editor.Rows.post();
    };
    const QString stored = "select MATCH_DATE || ' ' || MATCH_TIME from MATCHES where MATCH_ID=9001";
    const QString afterA = scalar(stored).toString();
    moveADay();
    script.answer(ui::Button::No, "changed or deleted this record");
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(scalar(stored).toString(), afterA) << "nothing written";
    EXPECT_EQ(editor.ChangedCount(), 1) << "the edit stays without a reload";

    script.answer(ui::Button::Yes, "changed or deleted this record");
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(editor.ChangedCount(), 0);
    ASSERT_TRUE(editor.Rows.locate("MATCH_ID", 9001));
    EXPECT_EQ(editor.Rows.value("MATCH_TIME").toTime(), QTime(15, 30)) << "the reload shows A's change";
    moveADay();
    EXPECT_TRUE(editor.Save());
    EXPECT_EQ(scalar("select MATCH_DATE from MATCHES where MATCH_ID=9001").toDate(), day().addDays(1));
    EXPECT_EQ(scalar("select MATCH_TIME from MATCHES where MATCH_ID=9001").toTime(), QTime(15, 30));
    EXPECT_EQ(script.pending(), 0);
}

// Match status at B writes a side's ladder points over those B read; A set
// them meanwhile.
TEST_F(ResultsOnAServer, MatchStatusKeepsLadderPointsAnotherUserSet)
{
    const TMatchStatus atB = ReadMatchStatus(b, 9001);
    exec("update MATCHES set TEAM_1_LADDER_PTS=3 where MATCH_ID=9001");
    TMatchStatusChange change;
    change.team1Points = QStringLiteral("4");
    change.team1PointsRead = atB.team1Points;
    EXPECT_THROW(UpdateMatchStatus(b, {9001}, change), db::RecordChangedError);
    EXPECT_EQ(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=9001").toDouble(), 3);
    change.team1PointsRead = ReadMatchStatus(b, 9001).team1Points;
    UpdateMatchStatus(b, {9001}, change);
    EXPECT_EQ(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=9001").toDouble(), 4);
}

// The scorecard at B saved over A's save of the same cricket match.
TEST_F(ResultsOnAServer, TheLaterCricketScorecardIsToldAndWritesOnlyAfterAReload)
{
    exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, RESULT_TYPE_NUMBER, AUTOREBUILD, COMPSTYLE,"
         " RECSTATUS) values (95, 'Cricket A', 'Cricket A', 7, 2, 'F', 1, 1)");
    addTeam(95, 951);
    addTeam(95, 952);
    addMatch(9501, 95, 1, 951, 952);
    ASSERT_TRUE(PrepareCricketMatch(a(), 9501));
    TCricketMatch atB = ReadCricketMatch(b, 9501);
    TCricketMatch atA = ReadCricketMatch(a(), 9501);
    atA.card.innings[0][0].score = 245;
    atA.card.innings[0][0].wickets = 6;
    ASSERT_TRUE(SaveCricketMatch(a(), atA, {false, false, true}).ok);
    const QStringList afterA = snapshot();
    const QString innings = "select SCORE || '/' || WKTS from TEAMINNINGS where MATCH_ID=9501 and TEAM_ID=951 and"
                            " INNINGS_NUM=1";

    atB.card.innings[0][0].score = 180;
    atB.card.innings[0][0].wickets = 9;
    const TCricketSaveResult refused = SaveCricketMatch(b, atB, {false, false, true});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.changedByOther);
    EXPECT_EQ(refused.error, db::RecordChangedError::text());
    EXPECT_EQ(snapshot(), afterA);
    EXPECT_EQ(scalar(innings).toString(), "245/6");

    atB = ReadCricketMatch(b, 9501);
    EXPECT_EQ(atB.card.innings[0][0].score, 245) << "the reload shows A's save";
    atB.card.innings[0][0].score = 180;
    atB.card.innings[0][0].wickets = 9;
    const TCricketSaveResult again = SaveCricketMatch(b, atB, {false, false, true});
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(scalar(innings).toString(), "180/9");
    // B's own save is B's new starting point.
    atB.card.innings[0][0].wickets = 10;
    EXPECT_TRUE(SaveCricketMatch(b, atB, {false, false, true}).ok);
}

class VotesOnAServer : public ResultsOnAServer
{
protected:
    void SetUp() override
    {
        ResultsOnAServer::SetUp();
        if (IsSkipped())
            return;
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (77, 'Ann', 'Lee', 1)");
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (9001, 77, 901)");
    }
    QString votes() { return scalar("select VOTES from VOTES where MATCH_ID=9001 and PLAYER_ID=77").toString(); }
};

TEST_F(VotesOnAServer, TheLaterVotesAreToldAndWriteOnlyAfterAReload)
{
    TMatchVotes atA(a()), atB(b);
    atA.Open(9001, Football);
    atB.Open(9001, Football);

    // Both list Ann without votes; A gives her 3, then B gives her 1.
    ASSERT_TRUE(atA.Candidates.locate("PLAYERID", 77));
    ASSERT_TRUE(atB.Candidates.locate("PLAYERID", 77));
    script.answerText("3");
    ASSERT_TRUE(atA.GiveVotes());
    script.answerText("1");
    script.answer(ui::Button::No, "changed or deleted this record");
    EXPECT_FALSE(atB.GiveVotes());
    EXPECT_EQ(votes(), "3");
    EXPECT_EQ(script.asked().last().text, db::RecordChangedError::text() + "\n\nReload the record now?");
    EXPECT_TRUE(atB.Assigned.isEmpty()) << "B's lists stay as they were without a reload";

    // Both list her 3 votes; A changes them to 2, then B (having read 3) to 1.
    atB.Refresh();
    ASSERT_TRUE(atB.Assigned.locate("PLAYER_ID", 77));
    ASSERT_TRUE(atA.Assigned.locate("PLAYER_ID", 77));
    script.answerText("2");
    ASSERT_TRUE(atA.ChangeVotes());
    script.answerText("1");
    script.answer(ui::Button::Yes, "changed or deleted this record");
    EXPECT_FALSE(atB.ChangeVotes());
    EXPECT_EQ(votes(), "2");
    // Reload: B shows A's 2, and B's change now writes.
    ASSERT_TRUE(atB.Assigned.locate("PLAYER_ID", 77));
    EXPECT_EQ(atB.Assigned.value("VOTES").toInt(), 2);
    script.answerText("1");
    EXPECT_TRUE(atB.ChangeVotes());
    EXPECT_EQ(votes(), "1");
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
} // namespace pennant::testing
