// The round editor's rows and saves, and a new round inserted into a draw.
#include "RoundFixture.h"

#include <core/ErrorBox.h>
#include <results/RoundEditor.h>

#include <set>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::RoundTest;

namespace {

// Edits one row, counted from 0, while records count from 1. Values are set in the order given,
// which matters: setting a home team can also fill in its number, venue and start, so a value
// meant to replace one of those must come after the team.
void setRow(TRoundEditor &e, int row, const QList<std::pair<QString, QVariant>> &values)
{
    e.Rows.setRecNo(row + 1);
    e.Rows.edit();
    for (const auto &[field, value] : values)
        e.Rows.setValue(field, value);
    e.Rows.post();
}

} // namespace

TEST_F(RoundTest, ARoundAddedAfterRoundThreeMovesTheLaterRoundsAWeek)
{
    const QStringList before = leagueRounds();
    TRoundEditor e(conn());
    // The proposal is one week after the round that the new one follows. It is just a suggestion:
    // the date passed to OpenForCompetition is the one written.
    EXPECT_EQ(e.ProposedRoundDate(League, 3), roundDate(3).addDays(7));
    const QDate chosen(2026, 3, 30);
    // The round given is the one the new round comes after, so 3 makes a new round 4. The -1
    // stands for no group.
    e.OpenForCompetition(League, 3, -1, chosen);
    ASSERT_EQ(e.Rows.recordCount(), 2);  // four teams
    setRow(e, 0, {{"TEAM_1", A}, {"TEAM_2", C}});
    setRow(e, 1, {{"TEAM_1", B}, {"TEAM_2", -1}});  // a bye
    ASSERT_TRUE(e.Save());

    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=? and ROUNDNO=4 and MATCH_DATE=? and PLAYED='F'",
                    {League, chosen}),
              2);
    // The old rounds 4-10 are now 5-11, a week later; the played rounds 1-3 stay.
    for (int round = 1; round <= 11; ++round) {
        // Round 4 is the new one and was checked above.
        if (round == 4)
            continue;
        // New number to old number: round 2 is still round 2 on its own date, while round 5 was
        // round 4 and is expected on the date of round 4 plus seven days.
        const int oldRound = round < 4 ? round : round - 1;
        const QDate expected = round < 4 ? roundDate(oldRound) : roundDate(oldRound).addDays(7);
        // The limit on MATCH_ID keeps the count to the games the fixture made, as newly added
        // games get ids from 20000 up.
        EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=? and ROUNDNO=? and MATCH_DATE=? and MATCH_ID<9100",
                        {League, round, expected}),
                  2)
            << round;
    }
    EXPECT_EQ(count("select NUM_ROUNDS from COMP where COMP_ID=?", {League}), 11);
    // Eleven rounds of two games give 22. With 22 different numbers and a highest of 22, numbering
    // from 1 has neither repeats nor gaps.
    EXPECT_EQ(count("select count(distinct MATCH_NUMBER) from MATCHES where COMP_ID=?", {League}), 22);
    EXPECT_EQ(count("select max(MATCH_NUMBER) from MATCHES where COMP_ID=?", {League}), 22);
    // Team numbers from the competitor list, the home side's venue and start; the bye has no venue or time and is not allocated.
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=? and ROUNDNO=4 and TEAM_1=? and TEAM_1_NUMBER=1 and"
                    " TEAM_2_NUMBER=3 and GROUND_ID=? and MATCH_TIME='15:30' and ENDTIME='17:00' and ALLOCATED='T' and"
                    " SEASON_ID=3",
                    {League, A, HomeVenue}),
              1);
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=? and ROUNDNO=4 and TEAM_2=-1 and GROUND_ID is null"
                    " and MATCH_TIME is null and ALLOCATED='F'",
                    {League}),
              1);
}

TEST_F(RoundTest, ARoundAddedBeforeAnyPlayIsRoundOneDatedTodayAndPlayedDatesStay)
{
    exec("update MATCHES set PLAYED='T' where MATCH_ID=9102");  // a played game keeps its date
    TRoundEditor e(conn());
    // Round 0 means that the new round goes in front of the first one. There is no earlier round
    // to add a week to, so today is proposed.
    const QDate proposed = e.ProposedRoundDate(Cup, 0);
    EXPECT_EQ(proposed, QDate::currentDate());
    e.OpenForCompetition(Cup, 0, -1, proposed);
    setRow(e, 0, {{"TEAM_1", A}, {"TEAM_2", D}});
    setRow(e, 1, {{"TEAM_1", B}, {"TEAM_2", C}});
    ASSERT_TRUE(e.Save());
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=? and ROUNDNO=1 and MATCH_DATE=?",
                    {Cup, QDate::currentDate()}),
              2);
    // The unplayed game moves from round 1 to 2 and a week later. The played game 9102 below also
    // moves on a round, from 2 to 3, but keeps its date.
    EXPECT_EQ(scalar("select ROUNDNO from MATCHES where MATCH_ID=9101").toInt(), 2);
    EXPECT_EQ(scalar("select MATCH_DATE from MATCHES where MATCH_ID=9101").toDate(), roundDate(1).addDays(7));
    EXPECT_EQ(scalar("select ROUNDNO from MATCHES where MATCH_ID=9102").toInt(), 3);
    EXPECT_EQ(scalar("select MATCH_DATE from MATCHES where MATCH_ID=9102").toDate(), roundDate(2));
    // A knockout keeps its round count.
    EXPECT_EQ(count("select NUM_ROUNDS from COMP where COMP_ID=?", {Cup}), 2);
}

TEST_F(RoundTest, ANewRoundHasOneGameForEveryTwoCompetitors)
{
    struct Case { int comp, groupNo, numTeams, games; };
    // Seven teams give 7 / 2 = 3 games, with one team left over, and four teams give 2. The pool
    // case has NUM_TEAMS at 0 and still expects 2 games, so for a group the number has to come
    // from somewhere other than that column.
    for (const Case &c : {Case{League, -1, 7, 3}, Case{League, -1, 4, 2}, Case{Pools, 2, 0, 2}}) {
        exec("update COMP set NUM_TEAMS=? where COMP_ID=?", {c.numTeams, c.comp});
        TRoundEditor e(conn());
        EXPECT_EQ(e.NewRoundGameCount(c.comp, c.groupNo), c.games) << c.comp << " " << c.numTeams;
        e.OpenForCompetition(c.comp, 1, c.groupNo, QDate(2026, 5, 1));
        EXPECT_EQ(e.Rows.recordCount(), c.games);
        // The rows of a new round start with a time of 14:00 before a team is chosen.
        EXPECT_EQ(e.Rows.value("MATCH_TIME").toTime(), QTime(14, 0));
    }
}

TEST_F(RoundTest, AnUndecidedGameOrAFailedWriteLeavesTheDrawAsItWas)
{
    const QStringList before = snapshot();
    {
        TRoundEditor e(conn());
        e.OpenForCompetition(League, 3, -1, QDate(2026, 3, 30));
        setRow(e, 0, {{"TEAM_1", A}, {"TEAM_2", C}});  // the second game stays "Undecided"
        EXPECT_EQ(e.ValidateRows(), "Please select both teams for this game.");
        try {
            (void)e.Save();
            // Reached when Save returns without throwing. Without this line a save that wrongly
            // went through would pass unnoticed.
            ADD_FAILURE() << "the undecided game was saved";
        } catch (const NamedFailure &f) {
            // An empty where() marks a broken rule. A write that fails carries the name of the
            // step instead, as the second half of this test expects.
            EXPECT_EQ(f.where(), "");
            EXPECT_EQ(f.message(), "Please select both teams for this game.");
        }
        // The window's command shows the rule's words in an error box.
        script.clear();
        // RunCommand catches the failure, shows it and returns false. The box has the Error icon,
        // not the Warning passed as refusalIcon.
        EXPECT_FALSE(RunCommand({.shows = CommandShows::Everything, .refusalIcon = ui::Icon::Warning},
                                [&] { (void)e.Save(); }));
        ASSERT_EQ(script.asked().size(), 1);
        EXPECT_EQ(script.asked().last().text, "Please select both teams for this game.");
        EXPECT_EQ(script.asked().last().icon, ui::Icon::Error);
    }
    EXPECT_EQ(snapshot(), before);

    exec("create exception E_NO_NEW_GAME 'new games refused'");
    // The trigger acts on inserts of new games, whose ids start at 20000. Updates of the existing
    // games are not stopped by it, so rounds already moved within the same save have to be undone
    // as well.
    exec("create trigger T_NO_NEW_GAME for MATCHES before insert as begin"
         " if (new.MATCH_ID >= 20000) then exception E_NO_NEW_GAME; end");
    // A fresh picture of the draw, taken with the trigger in place, to compare with after the
    // failed save.
    const QStringList guarded = snapshot();
    TRoundEditor e(conn());
    e.OpenForCompetition(League, 3, -1, QDate(2026, 3, 30));
    setRow(e, 0, {{"TEAM_1", A}, {"TEAM_2", C}});
    setRow(e, 1, {{"TEAM_1", B}, {"TEAM_2", D}});
    script.clear();
    try {
        (void)e.Save();
        ADD_FAILURE() << "the refused write did not leave the save";
    } catch (const NamedFailure &f) {
        EXPECT_EQ(f.where(), "updating match data");
        EXPECT_TRUE(f.message().contains("new games refused")) << f.message().toStdString();
    }
    // Save throws and opens no dialog of its own. Showing the failure is left to the caller, as
    // RunCommand does above.
    EXPECT_TRUE(script.asked().isEmpty()) << "the window shows the failure";
    EXPECT_EQ(snapshot(), guarded);
    EXPECT_EQ(e.ChangedCount(), 2) << "the edits stay to be saved again";
}

TEST_F(RoundTest, SavedRowsFollowTheAllocationRules)
{
    struct Case
    {
        const char *what;
        QList<std::pair<QString, QVariant>> change;
        // Venue and time expected in the database after the save; an empty QVariant stands for
        // null.
        QVariant ground, time;
        const char *allocated;
    };
    // Midnight counts as no time, so such a game keeps its venue but is not marked allocated. A
    // venue of 0 is stored as null. The edited bye expects the mark "T", while a bye in a newly
    // added round is written with "F".
    const QList<Case> cases = {
        {"a bye loses venue and time", {{"TEAM_1", -1}}, QVariant(), QVariant(), "T"},
        {"a venue at midnight", {{"MATCH_TIME", QTime(0, 0)}}, HomeVenue, QTime(0, 0), "F"},
        {"no venue", {{"GROUND_ID", 0}}, QVariant(), QTime(14, 0), "F"},
        {"a venue and a time", {{"MATCH_TIME", QTime(10, 15)}}, HomeVenue, QTime(10, 15), "T"},
    };
    for (const Case &c : cases) {
        // Stored the other way, so that the save must set the mark.
        exec("update MATCHES set TEAM_1=?, TEAM_2=?, GROUND_ID=?, MATCH_TIME='14:00', ALLOCATED=? where MATCH_ID=9007",
             {A, B, HomeVenue, QString(c.allocated) == "T" ? "F" : "T"});
        TRoundEditor e(conn());
        e.OpenForRound(League, 4, -1, 1, -1, -1);
        ASSERT_EQ(e.Rows.recordCount(), 2);
        ASSERT_TRUE(e.Rows.locate("MATCH_ID", 9007));
        e.Rows.edit();
        for (const auto &[field, value] : c.change)
            e.Rows.setValue(field, value);
        e.Rows.post();
        // One of the two loaded rows was edited, so one is counted as changed and the other is
        // left out of the save.
        EXPECT_EQ(e.ChangedCount(), 1);
        ASSERT_TRUE(e.Save()) << c.what;
        EXPECT_EQ(scalar("select GROUND_ID from MATCHES where MATCH_ID=9007"), c.ground) << c.what;
        // Both sides are turned into a QTime, so a null in the database and an empty expected
        // value become the same invalid time and compare equal.
        EXPECT_EQ(scalar("select MATCH_TIME from MATCHES where MATCH_ID=9007").toTime(), c.time.toTime()) << c.what;
        EXPECT_EQ(scalar("select ALLOCATED from MATCHES where MATCH_ID=9007").toString(), c.allocated) << c.what;
    }
    // The unchanged game of the round was not written.
    EXPECT_EQ(scalar("select ALLOCATED from MATCHES where MATCH_ID=9008").toString(), "T");
}

TEST_F(RoundTest, ANewTeamBringsItsNumberAndHomeVenue)
{
    // Venue and time start out different from the home team's, so that both can be seen to change.
    exec("update MATCHES set GROUND_ID=null, MATCH_TIME='12:00' where MATCH_ID=9008");
    TRoundEditor e(conn());
    e.OpenForRound(League, 4, -1, 1, -1, -1);
    ASSERT_TRUE(e.Rows.locate("MATCH_ID", 9008));  // C v D
    e.Rows.edit();
    // The number, venue and start follow as soon as the team is set; the checks below run before
    // post.
    e.Rows.setValue("TEAM_1", A);
    EXPECT_EQ(e.Rows.value("TEAM_1_NUMBER").toInt(), 1);
    EXPECT_EQ(e.Rows.value("GROUND_ID").toInt(), HomeVenue);
    EXPECT_EQ(e.Rows.value("MATCH_TIME").toTime(), QTime(15, 30));
    e.Rows.post();
    EXPECT_EQ(e.Rows.value("CHANGED").toString(), "T");
    // Undo goes back to the stored game.
    ASSERT_TRUE(e.CanUndoRow());
    e.UndoRow();
    EXPECT_EQ(e.Rows.value("TEAM_1").toInt(), C);
    EXPECT_TRUE(e.Rows.value("GROUND_ID").isNull());
    EXPECT_EQ(e.Rows.value("CHANGED").toString(), "F");
    EXPECT_FALSE(e.CanUndoRow());
    // Without the home-venue switch only the number follows.
    exec("update IDCTRL set HOME_GROUND_FLAG='F'");
    // A new editor is opened after the switch has been turned off in the database, and the stored
    // game still has no venue, since the first editor never saved.
    TRoundEditor off(conn());
    off.OpenForRound(League, 4, -1, 1, -1, -1);
    ASSERT_TRUE(off.Rows.locate("MATCH_ID", 9008));
    off.Rows.edit();
    off.Rows.setValue("TEAM_1", A);
    EXPECT_EQ(off.Rows.value("TEAM_1_NUMBER").toInt(), 1);
    EXPECT_TRUE(off.Rows.value("GROUND_ID").isNull());
}

TEST_F(RoundTest, AGameAddedInTheEditorIsWrittenAndTheCompetitionRenumbered)
{
    TRoundEditor e(conn());
    e.OpenForRound(League, 4, -1, 1, -1, -1);
    script.answer(ui::Button::Yes, "Add a new game to round 4?");
    ASSERT_TRUE(e.AddGame());
    EXPECT_TRUE(e.gamesAdded());
    // AddGame leaves the new game as the current row, with its id already given before anything is
    // saved.
    const int id = e.Rows.value("MATCH_ID").toInt();
    EXPECT_GE(id, 20000);
    e.Rows.edit();
    e.Rows.setValue("TEAM_1", A);
    e.Rows.setValue("TEAM_2", D);
    e.Rows.post();
    ASSERT_TRUE(e.Save());
    // The game takes the round and its date from the round being edited; the test sets neither.
    EXPECT_EQ(count("select count(*) from MATCHES where MATCH_ID=? and ROUNDNO=4 and TEAM_1=? and TEAM_2=? and"
                    " MATCH_DATE=? and RESULTDESC1='Unplayed'",
                    {id, A, D, roundDate(4)}),
              1);
    // Ten rounds of two games make 20, and the added game makes 21, numbered again without
    // repeats.
    EXPECT_EQ(count("select count(distinct MATCH_NUMBER) from MATCHES where COMP_ID=?", {League}), 21);
    EXPECT_EQ(count("select max(MATCH_NUMBER) from MATCHES where COMP_ID=?", {League}), 21);
}
