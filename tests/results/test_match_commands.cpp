// The match duration command, the previous match of a side and sets to win.
#include "MatchFixture.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <results/MatchCommands.h>

#include <platform/db/DataSet.h>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

// Runs the match commands against the fixture's database and checks both the stored rows and the
// data set handed in. ChangeMatchDuration asks for a number of minutes, which script answers, and
// then has to bring COMP, the open match and the competition's other matches into step, or leave
// them as they were. PreviousMatchID and SetsToWin only compute a result, so they are checked by
// return value. Answers are queued before the command is called, because the command asks while it
// runs.
TEST_F(MatchTest, TheMatchDurationMovesTheEndTimesOfTheCompetition)
{
    exec("update MATCHES set MATCH_TIME='14:30' where MATCH_ID=?", {Match});
    exec("update MATCHES set MATCH_TIME='10:00' where MATCH_ID=?", {Final});
    struct Case { const char *typed; bool cancel; bool stored; QTime endTime; };
    // The accepted entry comes last because it stores 90 and the end times; the refused ones
    // before it expect ENDTIME to be still null.
    const Case cases[] = {
        {"abc", false, false, QTime()},
        {"", false, false, QTime()},
        {"", true, false, QTime()},
        {"90", false, true, QTime(16, 0)},
    };
    for (const Case &c : cases) {
        db::DataSet match(conn());
        match.setSelectSql("select * from MATCHES where MATCH_ID=:M");
        match.setCachedUpdates(true);
        match.setParam("M", Match);
        match.open();
        const QVariant before = scalar("select MATCHDURATION from COMP where COMP_ID=?", {Comp});
        // An empty text that is confirmed and a cancelled prompt are separate cases, though both
        // must store nothing.
        if (c.cancel)
            script.answerCancel("Duration(mins)of matches in this competition.");
        else
            script.answerText(c.typed, "Duration(mins)of matches in this competition.");
        EXPECT_EQ(ChangeMatchDuration(conn(), Comp, match), c.stored) << c.typed;
        if (!c.stored) {
            EXPECT_EQ(scalar("select MATCHDURATION from COMP where COMP_ID=?", {Comp}), before) << c.typed;
            EXPECT_TRUE(match.value("ENDTIME").isNull()) << c.typed;
            continue;
        }
        EXPECT_EQ(count("select MATCHDURATION from COMP where COMP_ID=?", {Comp}), 90);
        // 14:30 plus 90 minutes is 16:00 for the open match; the final, starting at 10:00, gets
        // 11:30.
        EXPECT_EQ(match.value("ENDTIME").toTime(), c.endTime);
        // The other matches of the competition follow.
        EXPECT_EQ(scalar("select ENDTIME from MATCHES where MATCH_ID=?", {Final}).toTime(), QTime(11, 30));
    }
    // Nothing left pending shows that the prompt came up once for each case, the refused ones
    // included.
    EXPECT_EQ(script.pending(), 0);
}

// The end times cannot follow: the duration is not kept either, the match
// keeps its end time, and the failure leaves named for the window's box.
TEST_F(MatchTest, AMatchDurationWhoseEndTimesFailKeepsNothing)
{
    exec("update MATCHES set MATCH_TIME='14:30' where MATCH_ID=?", {Match});
    exec("create exception E_NO_END 'end times refused'");
    // ENDTIME starts as null, and a plain <> against null is never true in SQL, so "is distinct
    // from" is needed for the trigger to fire.
    exec("create trigger T_NO_END for MATCHES before update as begin"
         " if (new.ENDTIME is distinct from old.ENDTIME) then exception E_NO_END; end");
    db::DataSet match(conn());
    match.setSelectSql("select * from MATCHES where MATCH_ID=:M");
    match.setCachedUpdates(true);
    match.setParam("M", Match);
    match.open();
    const QStringList before = snapshot();
    const QVariant duration = scalar("select MATCHDURATION from COMP where COMP_ID=?", {Comp});
    script.answerText("90", "Duration(mins)of matches in this competition.");
    try {
        (void)ChangeMatchDuration(conn(), Comp, match);
        // Reached only when the command returns normally, which would otherwise let the test pass
        // without checking the failure.
        ADD_FAILURE() << "the refused end times did not leave the command";
    } catch (const NamedFailure &e) {
        EXPECT_EQ(e.where(), "updating the match duration");
        EXPECT_TRUE(e.message().contains("end times refused")) << e.message().toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(scalar("select MATCHDURATION from COMP where COMP_ID=?", {Comp}), duration);
    EXPECT_TRUE(match.value("ENDTIME").isNull());
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(MatchTest, TheMatchDurationNeedsTheCompetitionEditRight)
{
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    db::DataSet match(conn());
    match.setSelectSql("select * from MATCHES where MATCH_ID=:M");
    match.setParam("M", Match);
    match.open();
    EXPECT_THROW(ChangeMatchDuration(conn(), Comp, match), EPYCException);
    // The right is checked before the prompt, so the user is not asked for a value that would be
    // refused.
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(MatchTest, ThePreviousMatchIsTheLatestPlayedOneBeforeThisDate)
{
    const QDate today = QDate::currentDate();
    EXPECT_EQ(PreviousMatchID(conn(), Comp, Team1, today), 0);
    struct Row { int id; int daysBefore; const char *played; };
    // Team1 stands in TEAM_2 here, so the search must look at both sides. Of the matches 0, 3, 7
    // and 14 days back, only the last two are both played and earlier, and 7 days is the later
    // one: 8103.
    for (const Row &r : {Row{8101, 0, "T"}, Row{8102, 3, "F"}, Row{8103, 7, "T"}, Row{8104, 14, "T"}})
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, PLAYED, RECSTATUS)"
             " values (?, ?, -1, 1, ?, ?, ?, ?, 1)",
             {r.id, Comp, Team2, Team1, today.addDays(-r.daysBefore), r.played});
    // The same date and the unplayed match are passed over.
    EXPECT_EQ(PreviousMatchID(conn(), Comp, Team1, today), 8103);
    // The third side is in none of the inserted rows, and 0 is the result for no match found.
    EXPECT_EQ(PreviousMatchID(conn(), Comp, Third, today), 0);
}

TEST(SetsToWin, IsTheMajorityOfTheSets)
{
    // The expected values follow (sets + 1) / 2 in whole numbers: 5 gives 3, 3 gives 2, and an
    // even 4 gives 2.
    struct Case { int sets, toWin; };
    for (const Case &c : {Case{5, 3}, Case{4, 2}, Case{3, 2}, Case{1, 1}})
        EXPECT_EQ(SetsToWin(c.sets), c.toWin) << c.sets;
}
