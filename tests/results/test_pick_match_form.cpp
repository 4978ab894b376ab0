// The match picker, the round description and the vote entry windows offscreen.
#include "PickerFixture.h"
#include "TestResultWindows.h"
#include "LevelLetters.h"

#include <core/EPYCException.h>
#include <results/forms/CricketResultsForm.h>
#include <results/forms/GeneralResultsForm.h>
#include <results/forms/PickMatchForm.h>
#include <results/forms/RoundDescForm.h>
#include <results/forms/VotingForm.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>

#include <functional>

namespace pennant::testing {
namespace {

using namespace results;
using ui::Button;

class PickerFormTest : public PickerTest
{
protected:
    // Tests put their own function into its playtraceExport and tavrix3x3Export members to catch
    // the match ids that would be written to a file.
    TestResultWindows windows;
    static constexpr int Cricket = 97;

    // A four-team cricket competition, rounds 1 and 2 of two matches each, on
    // the scorecard's result template, with a runs round statistic.
    void cricketComp()
    {
        addComp(Cricket, "Cricket A", 7, 1, 1);
        exec("update COMP set BATTING_BONUS_PTS=1, BATTING_PTS_RUNS=50, BOWLING_BONUS_PTS=1, BOWLING_PTS_WKTS=3,"
             " PENALTY_POINTS=1.5, BONUS_PTS_INNINGS_SEP='F', BONUS_PTS_SECOND_INNINGS='F' where COMP_ID=?",
             {Cricket});
        // The ids are built from one another: team 970 + 3 = 973 has players 973 * 100 + 1 = 97301
        // and 97302. Expected rows further down name these players, so a change of the formula has
        // to be carried through there too.
        for (int t = 1; t <= 4; ++t) {
            const int team = 970 + t;
            addTeam(Cricket, team);
            for (int i = 1; i <= 2; ++i) {
                const int player = team * 100 + i;
                exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, ?, ?, 1)",
                     {player, QString("First%1").arg(player), QString("Sur%1").arg(player)});
                exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, IS_ACTIVE, RECSTATUS)"
                     " values (?, ?, ?, ?, 'T', 1)",
                     {player, player, team, Cricket});
            }
        }
        // Round 1 is 9701 and 9702, round 2 is 9703 and 9704. The last digit matters as well,
        // because enterScorecard() derives the runs from it.
        addMatch(9701, Cricket, 1, -1, 971, 972);
        addMatch(9702, Cricket, 1, -1, 973, 974);
        addMatch(9703, Cricket, 2, -1, 971, 973);
        addMatch(9704, Cricket, 2, -1, 972, 974);
        // STATNAME repeats the column that enterScorecard() fills in the player innings, and 99701
        // ties this code to the ACTIVESTATS row below, which switches it on for the competition.
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, FIELDSIZE, STATNAME)"
             " values (99701, -6, 1, 7, 1, 'Most Runs', 0, 'RUNS_SCORED')");
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, DISPLAYORDER, DISPLAYNO) values (?, -6, 99701, 1, 1)",
             {Cricket});
    }

    // The scorecard as a person fills it: two players a side, runs for the
    // first, side 1 wins outright.
    TPickMatchForm::EntryResult enterScorecard(int matchId)
    {
        TCricketResultsForm form(conn(), matchId);
        // Picks the first two rows of each side's list, which is the whole list after
        // cricketComp(), as it registers two players a team. A fixture with fewer players would
        // leave an invalid index here.
        for (int team : {1, 2}) {
            QTableView *list = form.registeredPlayers(team);
            for (int r = 0; r < 2; ++r)
                list->selectionModel()->select(list->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            form.AddSelectedPlayers(team);
        }
        db::DataSet &innings = form.playerInningsData(1, 1);
        // Record numbers start at 1, so this is the first player of the innings, unlike the list
        // rows above, which start at 0.
        innings.setRecNo(1);
        innings.edit();
        // The runs depend on the match, so that the round has one clear top scorer: 9701 gives 40
        // + 1 = 41 and 9702 gives 40 + 2 = 42.
        innings.setValue("RUNS_SCORED", 40 + matchId % 10);
        EXPECT_TRUE(form.PostPlayerInnings());
        form.inningsData(1, 1).setValue("SCORE", 245);
        form.inningsData(1, 1).setValue("WKTS", 6);
        form.inningsData(1, 2).setValue("SCORE", 120);
        form.inningsData(1, 2).setValue("WKTS", 3);
        form.inningsData(2, 1).setValue("SCORE", 200);
        form.inningsData(2, 1).setValue("WKTS", 10);
        form.matchData().setValue("TEAM1_RESULT_TYPE", 6);
        form.Save();
        // Counts the scorecards opened, whether or not the save was accepted; the outcome goes
        // back to the picker in the returned pair.
        ++scorecards;
        return {form.result() == QDialog::Accepted, form.ResultsChanged};
    }

    // Builds a picker in the state a caller would leave it in and shows it. The tag, competition,
    // style, show-all box and handlers are in place before FormShow(), because tests read the
    // round, labels and rows as soon as this returns. The competition must already be stored,
    // since its style is read from COMP.
    std::unique_ptr<TPickMatchForm> picker(int comp, int mode = 0, bool showAll = false)
    {
        auto form = std::make_unique<TPickMatchForm>(conn());
        form->Tag = mode;
        form->CompID = comp;
        form->CompStyle = scalar("select COMPSTYLE from COMP where COMP_ID=?", {comp}).toInt();
        form->showAllCheck()->setChecked(showAll);
        form->OpenCricketEntry = [this](int id) { return enterScorecard(id); };
        form->OpenGeneralEntry = [this](int id, int gameType) {
            general << QString("%1/%2").arg(id).arg(gameType);
            // Read when the entry opens, not when the picker is built, so a test may change the
            // answer for a picker it already holds.
            return generalAnswer;
        };
        // The mode here is the one the picker passes to the voting window and hides the parameter
        // of picker(). They differ: picker mode 3 arrives as 1, picker mode 4 as 2.
        form->OpenVoting = [this](int id, int mode) { votings << QString("%1/%2").arg(id).arg(mode); };
        form->FormShow();
        return form;
    }

    // Focuses (and selects) the rows of the matches given.
    void focus(TPickMatchForm &form, QList<int> matchIds)
    {
        QTableView *grid = form.grid();
        grid->selectionModel()->clearSelection();
        for (int id : matchIds) {
            // A failed ASSERT leaves focus() but not the calling test, which then goes on with
            // whatever was selected so far. The id in the message tells which match was not in the
            // list.
            ASSERT_TRUE(form.matches().locate("MATCH_ID", id)) << id;
            // The dataset counts records from 1 and the model counts rows from 0, hence the minus
            // one here and in the click below.
            const int row = form.matches().recNo() - 1;
            grid->selectionModel()->select(form.model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // The loop leaves the dataset on the last match, so it is moved back to the first one
        // given: with {9003, 9001} both rows are selected and 9003 is the one clicked. The list
        // must not be empty.
        ASSERT_TRUE(form.matches().locate("MATCH_ID", matchIds.first()));
        form.ClickRow(form.matches().recNo() - 1);
    }

    // Texts of the boxes shown since the last script.clear(), in order. Plain messages are in it
    // as well as questions, so a confirmed action usually gives two entries.
    QStringList askedTexts() const
    {
        QStringList t;
        for (const auto &q : script.asked())
            t << q.text;
        return t;
    }

    int scorecards = 0;
    // Cancel is the default, so a test that does not set it sees the picker's handling of an
    // abandoned entry.
    int generalAnswer = TGeneralResultsForm::mrCancel;
    // Each opening is noted as one string, the match id first: "9001/1" is match 9001 with game
    // type 1 in general, or with voting mode 1 in votings.
    QStringList general, votings;
};

// Round 1 has two matches. The first result must leave the ladder empty, and the second completes
// the round and makes the picker build it. The rows are then compared with those of a direct
// RebuildLadder(), so the picker's way and the plain rebuild have to agree.
TEST_F(PickerFormTest, SecondResultOfARoundRebuildsItThroughTheScorecard)
{
    cricketComp();
    auto form = picker(Cricket);
    EXPECT_EQ(form->currentRound(), 1);
    EXPECT_EQ(form->countLabel()->text(), "2 Games");

    focus(*form, {9701});
    form->Select();
    EXPECT_EQ(scorecards, 1);
    // Already 1 after one of two results, while the ladder has no rows yet. The column therefore
    // does not tell that the ladder of that round has been built.
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {Cricket}).toInt(), 1);
    EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=?", {Cricket}), 0);

    focus(*form, {9702});
    form->Select();
    EXPECT_EQ(scorecards, 2);
    const QStringList viaPicker = ladderRows(Cricket, 1);
    EXPECT_EQ(viaPicker.size(), 4);
    EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=? and ROUNDNO<>1", {Cricket}), 0);
    // One row for two matches: the 42 runs from 9702 beat the 41 from 9701, and just the leader of
    // the round is stored.
    EXPECT_EQ(rows("select PLAYERID, STATVALUE from ROUNDSTATS where COMPID=? and ROUNDNO=1", {Cricket}),
              QStringList{"97301|42"});
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {Cricket}).toInt(), 1);
    // Clearing the table first makes sure the comparison reads freshly built rows and not those
    // the picker left behind.
    exec("delete from LADDERS2");
    stats.RebuildLadder(Cricket, 1, -1, true);
    EXPECT_EQ(ladderRows(Cricket, 1), viaPicker);

    // A new picker starts at round 2.
    auto again = picker(Cricket);
    EXPECT_EQ(again->currentRound(), 2);
    EXPECT_EQ(again->roundSelector()->value(), 2);
}

// A late result entered through the picker and the full match entry: the
// entry's save counts it on the ladder (the round it completes and the stored
// rounds after it rebuilt), and the picker does not do it again. The rows are
// those of a rebuild from scratch; each ladder row is written once.
TEST_F(PickerFormTest, ALateResultIsCountedOnTheLadderOnce)
{
    exec("insert into GROUNDS (GROUND_ID, VENUENAME, RECSTATUS) values (91, 'Oval', 1)");
    exec("update MATCHES set GROUND_ID=91");
    exec("update COMP set LADDER_ID=2 where COMP_ID=?", {League});
    // 9001 is left out, so round 1 lacks one result while round 2 is complete. That makes 9001 the
    // late result.
    for (int m : {9002, 9003, 9004})
        playMatch(m);
    stats.RebuildLadder(League, 1, -1, true);
    stats.RebuildLadder(League, 2, -1, true);
    exec("update COMP set LAST_ROUND_PLAYED=2 where COMP_ID=?", {League});
    // Four sides in two rounds give 4 * 2 = 8 rows. The counter check further down expects the
    // same 8, so the test stops here if the starting point is different.
    ASSERT_EQ(count("select count(*) from LADDERS2 where COMPID=?", {League}), 8);
    // Every ladder row written from here on is counted.
    exec("create sequence LADDER_ROWS_WRITTEN");
    // Created after the two rebuilds above, so their rows are not counted. A Firebird sequence is
    // not rolled back with a transaction, so rows written and then undone would still show up in
    // the count. The context variable N merely gives gen_id a call to run in; nothing here reads
    // it.
    exec("create trigger LADDER_ROWS_COUNT for LADDERS2 after insert as begin"
         " rdb$set_context('USER_TRANSACTION', 'N', gen_id(LADDER_ROWS_WRITTEN, 1)); end");

    // Show-all is on so that 9001 of round 1 is among the rows even though the competition has
    // already been played up to round 2.
    auto form = picker(League, 0, true);
    // Replaces the recording handler from picker() with the real entry form, because the save
    // itself is what updates the ladder here. The form's result goes back to the picker just as
    // the real window's would.
    form->OpenGeneralEntry = [this](int id, int) {
        TGeneralResultsForm entry(conn());
        entry.MatchID = id;
        entry.CompetitorKind = 1;
        entry.FormShow();
        entry.teamStats(1).setValue("STAT7", 9);
        entry.teamStats(2).setValue("STAT7", 4);
        EXPECT_TRUE(entry.Save()) << (script.asked().isEmpty() ? "" : script.asked().last().text.toStdString());
        return entry.result();
    };
    focus(*form, {9001});
    form->Select();
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9001").toString(), "T");
    // A step of 0 reads the sequence without moving it. If the picker rebuilt the two rounds again
    // after the entry's save, the count would be 16.
    EXPECT_EQ(scalar("select gen_id(LADDER_ROWS_WRITTEN, 0) from rdb$database").toInt(), 8);  // rounds 1 and 2, once
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {League}).toInt(), 2);
    const QStringList viaPicker = ladderRows(League, 1) + ladderRows(League, 2);
    exec("delete from LADDERS2");
    stats.RebuildLadder(League, 1, -1, true);
    stats.RebuildLadder(League, 2, -1, true);
    EXPECT_EQ(ladderRows(League, 1) + ladderRows(League, 2), viaPicker);
}

// Walks through the views one after another on the same data: a single round, all rounds, the
// finals, and mode 6. Later parts build on the updates made by earlier ones, so their order
// matters.
TEST_F(PickerFormTest, ViewsAndColumns)
{
    auto form = picker(League);
    for (const char *hidden : {"TEAM_1", "TEAM_2", "WINNER", "GROUPNO", "WINNERPOS", "LOSERPOS"})
        EXPECT_TRUE(form->columnHidden(hidden)) << hidden;
    EXPECT_FALSE(form->columnHidden("TEAM1NAME"));
    // isVisibleTo() asks whether the group would show if the form did. Plain isVisible() is false
    // for a child of a window that is not on screen and would prove nothing here.
    EXPECT_FALSE(form->viewGroup()->isVisibleTo(form.get()));
    EXPECT_EQ(form->compLabel()->text(), "Senior League");
    // Looks at the ninth line of the query, so a change in how the SQL is laid out in lines fails
    // this check even if the query still means the same. value() gives an empty string when there
    // are fewer lines, where an index would go out of range.
    EXPECT_EQ(form->matches().selectSql().split('\n').value(8), "and m.RoundNo=1 and m.GroupNo=-1");

    // Two rounds of two matches make the 4 games, and with all of them listed there is no round
    // left to choose.
    form->SetShowAllRounds(true);
    EXPECT_EQ(form->countLabel()->text(), "4 Games");
    EXPECT_FALSE(form->roundSelector()->isEnabled());

    // The finals of a normal competition: one round, selector disabled.
    exec("update COMP set FINALS_DRAWN_UP='T' where COMP_ID=?", {League});
    // Pool number 1001 is what makes this a finals match; the picker opened in mode 2 has to land
    // on that pool.
    addMatch(9011, League, 1, 1001, 901, 902);
    auto finals = picker(League, 2);
    EXPECT_EQ(finals->currentPool(), 1001);
    EXPECT_FALSE(finals->roundSelector()->isEnabled());
    EXPECT_EQ(finals->radioItems(), (QStringList{"Initial Matches", "Finals Matches"}));
    EXPECT_EQ(finals->radioValue(), 1);
    // Back to the initial matches. The finals match is also in round 1 but is not counted, so the
    // label shows 2 games again.
    finals->ChooseRadioItem(0);
    EXPECT_EQ(finals->currentPool(), -1);
    EXPECT_EQ(finals->countLabel()->text(), "2 Games");

    // Mode 6 starts at the ladder view's round.
    playMatch(9001);
    playMatch(9002);
    exec("update COMP set LAST_ROUND_PLAYED=1, FINALS_DRAWN_UP='F' where COMP_ID=?", {League});
    // Built by hand because PresetRound has to be set before FormShow(), and picker() already
    // shows the form before returning it.
    auto ladder = std::make_unique<TPickMatchForm>(conn());
    ladder->Tag = 6;
    ladder->CompID = League;
    ladder->PresetRound = 1;
    ladder->showAllCheck()->setChecked(false);
    ladder->FormShow();
    EXPECT_EQ(ladder->currentRound(), 1);
    EXPECT_TRUE(ladder->columnHidden("GROUPNO"));
    // The control for the mode 6 case: with the same data an ordinary picker starts at round 2,
    // after the last round played, so the 1 above comes from the preset.
    EXPECT_EQ(picker(League)->currentRound(), 2);
}

TEST_F(PickerFormTest, PooledCompetitionShowsItsPoolsAndPoolColumn)
{
    constexpr int Pools = 95;
    addComp(Pools, "Pooled Cup", 1, 3, 1, 3);
    exec("update COMP set NUMGROUPS=2 where COMP_ID=?", {Pools});
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, GROUPNAME) values (?, 1, 3, 'Pool A')", {Pools});
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, GROUPNAME) values (?, 2, 3, 'Pool B')", {Pools});
    // Teams 951 and 952 go into pool 1, 953 and 954 into pool 2, and each pool gets one match.
    // That is why the count falls from 2 to 1 when pool 2 is chosen.
    for (int t = 1; t <= 4; ++t)
        addTeam(Pools, 950 + t, t <= 2 ? 1 : 2);
    addMatch(9501, Pools, 1, 1, 951, 952);
    addMatch(9502, Pools, 1, 2, 953, 954);
    auto form = picker(Pools);
    EXPECT_FALSE(form->columnHidden("GROUPNO"));
    EXPECT_TRUE(form->poolSelector()->isVisibleTo(form.get()));
    EXPECT_EQ(form->groupLabel()->text(), "All Pools");
    EXPECT_EQ(form->countLabel()->text(), "2 Games");
    EXPECT_EQ(form->radioItems(), (QStringList{"Initial Matches", "Finals Matches"}));
    form->SetPool(2);
    EXPECT_EQ(form->groupLabel()->text(), "Pool B");
    // The label keeps its plural for a single match.
    EXPECT_EQ(form->countLabel()->text(), "1 Games");
}

TEST_F(PickerFormTest, ByeRowsOnlyAskAndSideZeroIsRefused)
{
    addTeam(League, 905);
    // A side of -1 marks a bye, while a side of 0 in the next row is a team not yet known. The
    // picker treats them differently: the first can be processed, the second is refused without a
    // question.
    addMatch(9005, League, 1, -1, 905, -1);
    addMatch(9006, League, 1, -1, 0, 904);
    auto form = picker(League);

    focus(*form, {9006});
    form->Select();
    EXPECT_EQ(askedTexts(), QStringList{"This match cannot be processed until a previous match is completed"});
    EXPECT_TRUE(general.isEmpty());

    script.clear();
    // The scripted text is a part of the expected question, not the whole of it. The message that
    // follows the work needs no scripted answer.
    script.answer(Button::Yes, "process this bye");
    focus(*form, {9005});
    form->Select();
    EXPECT_EQ(askedTexts(), (QStringList{"Do you want to process this bye?", "Bye has been processed"}));
    EXPECT_TRUE(general.isEmpty());
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9005").toString(), "T");

    // The same command on the same row now runs the other way, because the bye is marked as
    // played. The last check shows that undoing sets PLAYED back to F.
    script.clear();
    script.answer(Button::Yes, "undo the processing");
    focus(*form, {9005});
    form->Select();
    EXPECT_EQ(askedTexts(), (QStringList{"Do you want to undo the processing of this bye?", "Bye has been undone"}));
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9005").toString(), "F");
}

// A bye the database refuses: the box names the work and the bye stays as
// it was.
TEST_F(PickerFormTest, ARefusedByeIsShownAndChangesNothing)
{
    addTeam(League, 905);
    addMatch(9005, League, 1, -1, 905, -1);
    exec("create exception E_NO_BYE 'byes are frozen'");
    // The trigger refuses updates of the bye's row and lets other matches through, so the error
    // can come just from the processing under test.
    exec("create trigger T_NO_BYE for MATCHES before update as begin"
         " if (new.MATCH_ID = 9005) then exception E_NO_BYE; end");
    auto form = picker(League);
    script.answer(Button::Yes, "process this bye");
    focus(*form, {9005});
    form->Select();
    const QStringList asked = askedTexts();
    // Stops the test if the error box is missing, since the lines below read the second entry by
    // index.
    ASSERT_EQ(asked.size(), 2) << asked.join(" / ").toStdString();
    EXPECT_TRUE(asked[1].startsWith("An error has occurred in processing the bye. The error message was\n"))
        << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains("byes are frozen"));
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9005").toString(), "F");
}

// One selected row: cancelling ends the command quietly. Two selected rows: cancelling the first
// raises the question whether to leave, and Yes means the second match is not opened.
TEST_F(PickerFormTest, CancellingTheEntryAsksOnlyWithSeveralRowsOrRollingResults)
{
    auto form = picker(League);
    focus(*form, {9001});
    form->Select();
    EXPECT_EQ(general, QStringList{"9001/1"});
    EXPECT_TRUE(script.asked().isEmpty());

    general.clear();
    script.answer(Button::Yes, "Exit results processing?");
    focus(*form, {9001, 9002});
    form->Select();
    EXPECT_EQ(general, QStringList{"9001/1"});
    EXPECT_EQ(askedTexts(), QStringList{"Exit results processing?"});
    // Nothing left pending shows that the scripted answer was used up by the question.
    EXPECT_EQ(script.pending(), 0);

    // The scorecard asks only with rolling results.
    cricketComp();
    auto cricket = picker(Cricket);
    // An empty result stands for a scorecard closed without being accepted.
    cricket->OpenCricketEntry = [](int) { return TPickMatchForm::EntryResult{}; };
    script.clear();
    focus(*cricket, {9701});
    cricket->Select();
    EXPECT_TRUE(script.asked().isEmpty());
    // Set after the picker was built and shown, and the next Select() already goes by it. Nothing
    // else changes between the two calls, so the question comes from this flag alone.
    Globals().Idctrl.RollingResults = true;
    script.answer(Button::Yes, "Exit results processing?");
    cricket->Select();
    EXPECT_EQ(askedTexts(), QStringList{"Exit results processing?"});
}

// With rolling results a single selected match starts a walk: on to the next match number of the
// round, then to the next competition in the list that has the same sport. The handler records
// each step, so the expected lists show the order of the walk.
TEST_F(PickerFormTest, RollingResultsWalkMatchNumbersThenTheCompetitionList)
{
    Globals().Idctrl.RollingResults = true;
    constexpr int Second = 91, OtherSport = 92;
    // Sport 5 stands between two competitions of sport 1 in the list given below. Its match 9201
    // must be passed over, which its absence from the recorded entries proves.
    addComp(OtherSport, "Netball", 5, 1, 1);
    addComp(Second, "Reserves", 1, 1, 1);
    for (int t = 1; t <= 2; ++t) {
        addTeam(Second, 900 + t);
        addTeam(OtherSport, 900 + t);
    }
    addMatch(9101, Second, 1, -1, 901, 902);
    addMatch(9201, OtherSport, 1, -1, 901, 902);
    // The walk goes on only while entries are accepted, so the default Cancel would end it at
    // 9001.
    generalAnswer = TGeneralResultsForm::mrOk;
    auto form = picker(League);
    form->CompList = {League, OtherSport, Second};
    form->CompListRow = 0;
    focus(*form, {9001});
    form->Select();
    // 9001, then match number 2 of round 1, then the next competition of the same sport.
    EXPECT_EQ(general, (QStringList{"9001/1", "9002/1", "9101/1"}));
    EXPECT_EQ(form->CompID, Second);
    EXPECT_EQ(form->compLabel()->text(), "Reserves");

    // Without a list the loop stops at the end of the competition.
    general.clear();
    exec("update MATCHES set PLAYED='F'");
    auto alone = picker(League);
    focus(*alone, {9001});
    alone->Select();
    // Round 2 has matches too, but they are not opened: the walk follows the match numbers within
    // the round it started in.
    EXPECT_EQ(general, (QStringList{"9001/1", "9002/1"}));
}

TEST_F(PickerFormTest, PlayerKnockoutGetsGameRowsOnlyWhenUnplayedOrMissing)
{
    constexpr int Singles = 93;
    addComp(Singles, "Singles Cup", 4, 2, 2);
    // In this competition the sides of a match are players, so the ids of these two go where team
    // ids stand elsewhere, and the column heading reads "Player 1 Name".
    for (int p : {93001, 93002})
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'P', ?, 1)",
             {p, QString("Sur%1").arg(p)});
    addMatch(9301, Singles, 1, -1, 93001, 93002);
    auto form = picker(Singles);
    EXPECT_EQ(form->model()->headerData(form->model()->columnOf("TEAM1NAME"), Qt::Horizontal).toString(),
              "Player 1 Name");
    // Select() has to make sure a match has at least one game row before the entry opens. The
    // first two cases start with none and end with 1; the third starts with 2 and must keep them.
    struct Case
    {
        const char *what;
        const char *played;
        bool scoresBefore;
        int gamesAfter;
    } cases[] = {
        {"unplayed", "F", false, 1},
        {"played without game rows", "T", false, 1},
        {"played with its game rows", "T", true, 2},
    };
    for (const Case &c : cases) {
        exec("delete from MATCHSCORES");
        if (c.scoresBefore) {
            // Two rows rather than one, so that the outcomes can be told apart: 2 means left
            // alone, 1 would mean replaced, 3 would mean added to.
            exec("insert into MATCHSCORES (MATCHID, GAMENO, P1T1, P1T2) values (9301, 1, 93001, 93002)");
            exec("insert into MATCHSCORES (MATCHID, GAMENO, P1T1, P1T2) values (9301, 2, 93001, 93002)");
        }
        exec("update MATCHES set PLAYED=? where MATCH_ID=9301", {c.played});
        general.clear();
        // The form is shared by the cases, so it has to read the list again to see the new PLAYED
        // value before the match is focused.
        form->LoadMatches();
        focus(*form, {9301});
        form->Select();
        EXPECT_EQ(general, QStringList{"9301/2"}) << c.what;
        EXPECT_EQ(count("select count(*) from MATCHSCORES where MATCHID=9301"), c.gamesAfter) << c.what;
    }
}

TEST_F(PickerFormTest, VoteModesRefuseByesAndUnplayedMatches)
{
    addTeam(League, 905);
    addMatch(9005, League, 1, -1, 905, -1);
    // Just 9001 is played; 9002 stays unplayed for the refusal below.
    playMatch(9001);
    auto form = picker(League, 3);
    // An empty text means that nothing was shown or that no window was opened. Joining the lists
    // lets one comparison cover both "none" and "exactly this one".
    struct Case
    {
        int match;
        const char *told;
        const char *opened;
    } cases[] = {{9005, "Cannot enter votes for a bye.", ""},
                 {9002, "Cannot enter votes for a game that hasn't been played.", ""},
                 {9001, "", "9001/1"}};
    for (const Case &c : cases) {
        script.clear();
        votings.clear();
        focus(*form, {c.match});
        form->Select();
        EXPECT_EQ(askedTexts().join(""), c.told);
        EXPECT_EQ(votings.join(""), c.opened);
    }
    // The sponsor vote uses the same checks but opens the window with 2 instead of 1.
    auto sponsor = picker(League, 4);
    votings.clear();
    focus(*sponsor, {9001});
    sponsor->Select();
    EXPECT_EQ(votings, QStringList{"9001/2"});
}

TEST_F(PickerFormTest, RoundEditorGetsTheRoundsAndPoolsShown)
{
    QList<TRoundEditorCall> calls;
    // When one round is shown the editor gets that round and -1 as the last one; with all rounds
    // shown it gets the real range, 1 to 2.
    struct Case
    {
        bool showAll;
        int firstRound, lastRound;
    } cases[] = {{false, 1, -1}, {true, 1, 2}};
    for (const Case &c : cases) {
        auto form = picker(League, 1, c.showAll);
        script.clear();
        focus(*form, {9002});
        // picker() sets no handler for the round editor, so it has to be in place before Select().
        form->OpenRoundEditor = [&](const TRoundEditorCall &call) { calls << call; };
        form->Select();
        EXPECT_TRUE(askedTexts().isEmpty());
        ASSERT_EQ(calls.size(), 1);
        // Taking the call out empties the list, so the size check holds for the second case too.
        const TRoundEditorCall call = calls.takeFirst();
        EXPECT_EQ(call.compId, League);
        EXPECT_EQ(call.firstRound, c.firstRound);
        EXPECT_EQ(call.lastRound, c.lastRound);
        EXPECT_EQ(call.firstPool, -1);
        EXPECT_EQ(call.lastPool, -1);
        EXPECT_EQ(call.competitorKind, 1);
        EXPECT_EQ(form->currentMatch(), 9002);
    }
}

// Three calls: one match with the window cancelled, two matches selected, then one match with the
// window accepted. The answer variable is captured by reference, so switching it later changes
// what the handler returns.
TEST_F(PickerFormTest, MatchStatusGetsTheFocusedMatchOrTheSelection)
{
    auto form = picker(League, 0, true);
    script.clear();
    focus(*form, {9002});
    QList<TMatchStatusCall> calls;
    bool answer = false;
    form->OpenMatchStatus = [&](const TMatchStatusCall &call) {
        calls << call;
        // Writes the change that the window itself would have made, so that the reloaded list has
        // something new to show.
        if (answer)
            exec("update MATCHES set LOCKED='T' where MATCH_ID=9002");
        return answer;
    };
    focus(*form, {9002});
    form->EditMatchStatus();
    focus(*form, {9003, 9001});
    form->EditMatchStatus();
    answer = true;
    focus(*form, {9002});
    form->EditMatchStatus();
    EXPECT_TRUE(askedTexts().isEmpty());
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].matchId, 9002);
    EXPECT_EQ(calls[0].team1Name, "Side 903");
    EXPECT_EQ(calls[0].team2Name, "Side 904");
    // With several rows selected the match id is 0 and the ids travel in selectedIds. They come in
    // the order of the list, 9001 before 9003, although 9003 was selected first.
    EXPECT_EQ(calls[1].matchId, 0);
    EXPECT_EQ(calls[1].selectedIds, (QList<int>{9001, 9003}));
    EXPECT_EQ(calls[1].team1Name, "Side 901");
    // After OK the list is read again and stays on the match.
    EXPECT_EQ(form->currentMatch(), 9002);
    EXPECT_EQ(form->matches().value("LOCKED").toString(), "T");
}

TEST_F(PickerFormTest, RoundDescriptionCommandNeedsTheAddAndEditRights)
{
    auto form = picker(League);
    // Takes away one right at a time. A refusal in both rounds of the loop shows that having just
    // one of the two is not enough.
    for (TWriteKind kind : {wkAdd, wkEdit}) {
        UserRights().LoadFromLevelStr(test::LevelWithout(kind));
        EXPECT_THROW(form->EditRoundDescription(), EPYCException) << kind;
    }
    EXPECT_EQ(count("select count(*) from ROUNDDESC"), 0);
}

TEST_F(PickerFormTest, NonCompetitiveProcessingOfTheSelectedRealMatches)
{
    addTeam(League, 905);
    addMatch(9005, League, 1, -1, 905, -1);
    auto form = picker(League);
    focus(*form, {9001});
    QAction *action = nullptr;
    // The action is found by its menu text, so a changed caption ends the test at the assertion
    // below.
    for (QAction *a : form->popupMenu()->actions())
        if (a->text() == "Process as Non-Competitive")
            action = a;
    ASSERT_NE(action, nullptr);
    // The menu is not opened here, so the signal it would send is sent by hand; the visibility of
    // its items is worked out in response to it.
    emit form->popupMenu()->aboutToShow();
    EXPECT_FALSE(action->isVisible());

    exec("update COMP set HASRESULTS='F' where COMP_ID=?", {League});
    // The competition's setting has changed in the database, so the list is read again before the
    // menu is asked.
    form->LoadMatches();
    focus(*form, {9001, 9002, 9005});
    emit form->popupMenu()->aboutToShow();
    EXPECT_TRUE(action->isVisible());
    // The question counts the selected rows, 3 with the bye, although only the two real matches
    // are processed. The trailing space belongs to the text.
    script.answer(Button::No, "Process the 3 games as Non-competitive? ");
    form->ProcessNonCompetitive();
    EXPECT_EQ(count("select count(*) from MATCHES where PLAYED='T'"), 0);
    focus(*form, {9001, 9002, 9005});
    script.answer(Button::Yes, "Process the 3 games as Non-competitive? ");
    form->ProcessNonCompetitive();
    // The bye 9005 was selected as well but keeps F and an empty description.
    EXPECT_EQ(rows("select MATCH_ID, PLAYED, RESULTDESC1 from MATCHES where COMP_ID=? and ROUNDNO=1 order by 1",
                   {League}),
              (QStringList{"9001|T|Played", "9002|T|Played", "9005|F|"}));

    // A failure on one of them leaves every one as it was.
    exec("update MATCHES set PLAYED='F', RESULTDESC1=null");
    exec("create exception E_NO_PLAY 'refused'");
    // Refuses 9002 alone. An update of 9001 would pass, so a count of zero played matches
    // afterwards shows that the two are written together or not at all.
    exec("create trigger T_NO_PLAY for MATCHES before update as begin"
         " if (new.MATCH_ID = 9002 and new.PLAYED = 'T') then exception E_NO_PLAY; end");
    form->LoadMatches();
    focus(*form, {9001, 9002});
    script.clear();
    script.answer(Button::Yes, "Process the 2 games as Non-competitive? ");
    form->ProcessNonCompetitive();
    EXPECT_EQ(count("select count(*) from MATCHES where PLAYED='T'"), 0);
    // The question and the error message.
    EXPECT_EQ(script.asked().size(), 2);
}

// ---------------------------------------------------------------- game-file and exchange commands

TEST_F(PickerFormTest, ExchangeItemsShowAsSportClientAndRowSay)
{
    addComp(60, "Basketball A", 6, 1, 1);
    addTeam(60, 601);
    addTeam(60, 602);
    addMatch(6001, 60, 1, -1, 601, 602);
    // Lists what a person would see in the menu, in menu order and without separators and
    // submenus. Greyed items are marked, so one comparison covers visibility, enabled state and
    // order.
    const auto items = [](TPickMatchForm &form) {
        QStringList shown;
        for (QAction *a : form.popupMenu()->actions())
            if (a->isVisible() && !a->isSeparator() && !a->menu())
                shown << a->text() + (a->isEnabled() ? "" : " (disabled)");
        return shown;
    };
    const QStringList always = {"Edit/Add Round Description", "Edit Match Status", "Print Match Report"};
    const QStringList files = {"Make a Match Import File", "Make a Match Export File"};
    // The file items appear in all cases; what comes before them depends on three inputs. The
    // sport of the competition brings the Courtwise items, the default sport brings Playtrace and
    // 3x3, and client 0003 brings the game file items, where creating a file also needs a played
    // match.
    const struct {
        const char *what;
        int comp;
        int defaultSport;
        const char *client;
        bool played;
        QStringList exchange;
    } cases[] = {
        {"football league", League, 1, "0001", false, files},
        {"basketball competition", 60, 1, "0001", false,
         QStringList{"Export Match to Courtwise", "Import Match From Courtwise"} + files},
        {"basketball by default", League, 6, "0001", false,
         QStringList{"Make a Playtrace export file", "Import Match from Playtrace", "Make a Tavrix 3x3 Match Export"} +
             files},
        {"federation, unplayed", League, 1, "0003", false,
         QStringList{"Create a Tavrix Game File  (disabled)", "Import a Tavrix Game File"} + files},
        {"federation, played", League, 1, "0003", true,
         QStringList{"Create a Tavrix Game File ", "Import a Tavrix Game File"} + files},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The globals and the PLAYED column are set before the picker is built, so the form and
        // its menu see the values of this case from the start.
        Globals().DefaultSport = c.defaultSport;
        Globals().ClientID = c.client;
        exec("update MATCHES set PLAYED=?", {c.played ? "T" : "F"});
        auto form = picker(c.comp);
        focus(*form, {c.comp == League ? 9001 : 6001});
        emit form->popupMenu()->aboutToShow();
        EXPECT_EQ(items(*form), always + c.exchange);
    }
    // These globals outlive the form, so they are put back for whatever runs next in the same
    // process.
    Globals().DefaultSport = 0;
    Globals().ClientID.clear();
}

TEST_F(PickerFormTest, PlaytraceExportWalksTheSelectionAndStopsAtAMatchWithoutVenue)
{
    QList<int> written;
    windows.playtraceExport = [&](int id) { written << id; };
    exec("insert into GROUNDS (GROUND_ID, VENUENAME, RECSTATUS) values (91, 'Hall', 1)");
    exec("update MATCHES set GROUND_ID=91 where COMP_ID=?", {League});
    addMatch(9005, League, 1, -1, 901, -1);   // a bye
    addMatch(9006, League, 1, -1, 0, 902);    // an undecided side
    auto form = picker(League);
    focus(*form, {9001, 9005, 9006, 9002});
    // The question counts all four rows, yet two files are written: the bye and the undecided side
    // are passed over without stopping the loop.
    script.answer(Button::Yes, "Make Playtrace export files from the 4 selected file(s)");
    form->MakeaPlaytraceexportfile1Click();
    EXPECT_EQ(written, (QList<int>{9001, 9002}));
    EXPECT_EQ(script.asked().last().text, "Playtrace export completed");

    // A row without venue stops the loop there, without the completion message.
    written.clear();
    script.clear();
    // 9001 comes first in the walk and is still exported; the loop ends at 9002. A row without a
    // venue thus stops the export, unlike a bye, and files written before it stay.
    exec("update MATCHES set GROUND_ID=null where MATCH_ID=9002");
    form->LoadMatches();
    focus(*form, {9001, 9002});
    script.answer(Button::Yes, "Make Playtrace export files from the 2 selected file(s)");
    form->MakeaPlaytraceexportfile1Click();
    EXPECT_EQ(written, QList<int>{9001});
    EXPECT_EQ(script.asked().last().text,
              "The game between Side 903 and Side 904 has no valid venue, no export file can be created until a venue "
              "is assigned");

    // No: nothing written. The 3x3 export walks the selection the same way.
    written.clear();
    script.clear();
    script.answer(Button::No);
    form->MakeaPlaytraceexportfile1Click();
    EXPECT_TRUE(written.isEmpty());
    QList<int> written3x3;
    windows.tavrix3x3Export = [&](int id) { written3x3 << id; };
    focus(*form, {9001});
    script.answer(Button::Yes, "Make Tavrix 3on3 export files from the 1 selected file(s)");
    form->MakeaTavrix3x3MatchExport1Click();
    EXPECT_EQ(written3x3, QList<int>{9001});
    EXPECT_EQ(script.asked().last().text, "Tavrix 3on3 export completed");
}

TEST_F(PickerFormTest, ImportsNeedTheAddEditAndDeleteRights)
{
    auto form = picker(League);
    // 4 + 46 = 50 characters, as long as the all-T and all-F strings used for the votes, here with
    // the third and fourth switched off.
    UserRights().LoadFromLevelStr("TTFF" + QString(46, QLatin1Char('T')));
    for (auto handler : {&TPickMatchForm::HoopImportExecute, &TPickMatchForm::ImportMatchfromPlaytrace1Click}) {
        // Caught by hand instead of with EXPECT_THROW because the wording of the message is
        // checked as well.
        try {
            (form.get()->*handler)();
            ADD_FAILURE() << "no refusal";
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), "You must have add, edit and delete rights to import data");
        }
    }
    // The refusal comes as an exception before any box or file question is shown.
    EXPECT_TRUE(script.asked().isEmpty());
}

// ---------------------------------------------------------------- round description

TEST_F(PickerFormTest, RoundDescriptionInsertsThenReopensLocked)
{
    {
        // The inner block ends this form before the next one opens, so the second form has to read
        // the row from the database.
        TRoundDescForm form(conn());
        form.OpenFormWith(League, 2, -1);
        EXPECT_TRUE(form.isNewRow());
        EXPECT_EQ(form.windowTitle(), "Edit Round Description");
        form.roundDesc().setValue("ROUNDNAME", "Anzac Round");
        // A missing field throws, but the form stays usable: once the abbreviation is filled in,
        // the same row is saved.
        try {
            form.Save();
            ADD_FAILURE() << "saved without an abbreviation";
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), "You must enter an abbreviation");
        }
        form.roundDesc().setValue("ABBREV", "ANZ");
        EXPECT_TRUE(form.Save());
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(rows("select COMPID, ROUNDNO, GROUPNO, ABBREV, ROUNDNAME from ROUNDDESC"),
              QStringList{"90|2|-1|ANZ|Anzac Round"});

    TRoundDescForm form(conn());
    form.OpenFormWith(League, 2, -1);
    EXPECT_FALSE(form.isNewRow());
    EXPECT_FALSE(form.fields().editor("ABBREV")->property("readOnly").toBool());
    // The three columns identify the row, so they must not change once it is stored. Either way of
    // locking counts: read-only in the model or a disabled editor.
    for (const char *locked : {"COMPID", "ROUNDNO", "GROUPNO"})
        EXPECT_TRUE(form.fields().model()->isReadOnly(form.fields().model()->columnOf(locked)) ||
                    !form.fields().editor(locked)->isEnabled())
            << locked;
    form.roundDesc().setValue("ROUNDNAME", "");
    // The name is required on an existing row too, and the refused save does not get in the way of
    // the next one.
    EXPECT_THROW(form.Save(), EPYCException);
    form.roundDesc().setValue("ROUNDNAME", "Heritage Round");
    EXPECT_TRUE(form.Save());
    EXPECT_EQ(rows("select ABBREV, ROUNDNAME from ROUNDDESC"), QStringList{"ANZ|Heritage Round"});
}

TEST_F(PickerFormTest, RoundDescriptionWithoutCompetitionChoosesOneAndAFailedSaveWritesNothing)
{
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, GROUPNAME) values (?, 1, 2, 'Pool A')", {League});
    TRoundDescForm form(conn());
    // Competition 0 means none is given, so the column stays open for a choice, while round 3 is
    // already filled in.
    form.OpenFormWith(0, 3, -1);
    EXPECT_TRUE(form.isNewRow());
    EXPECT_FALSE(form.fields().model()->isReadOnly(form.fields().model()->columnOf("COMPID")));
    // Choosing the competition has to load its pools, which is why Pool A can be found straight
    // after this line.
    form.roundDesc().setValue("COMPID", League);
    EXPECT_TRUE(form.pools().locate("GROUPNAME", "Pool A"));
    form.roundDesc().setValue("GROUPNO", 1);
    form.roundDesc().setValue("ABBREV", "R3");
    form.roundDesc().setValue("ROUNDNAME", "Round Three");

    exec("create exception E_NO_DESC 'descriptions refused'");
    exec("create trigger T_NO_DESC for ROUNDDESC before insert as begin exception E_NO_DESC; end");
    // A refusal by the database is shown in a box and returned as false, whereas a missing field
    // throws. Callers have to deal with both.
    EXPECT_FALSE(form.Save());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(askedTexts().join("").startsWith(
        "An error has occurred in saving the round description, the error message is "));
    EXPECT_EQ(count("select count(*) from ROUNDDESC"), 0);

    exec("drop trigger T_NO_DESC");
    // The same form saves once the trigger is gone, without anything being typed again, so the
    // failed attempt kept the values entered.
    EXPECT_TRUE(form.Save());
    EXPECT_EQ(rows("select COMPID, ROUNDNO, GROUPNO, ABBREV from ROUNDDESC"), QStringList{"90|3|1|R3"});
}

// ---------------------------------------------------------------- votes

class VotingFormTest : public PickerFormTest
{
protected:
    // The data is written in the constructor, which GoogleTest runs before SetUp(). The base
    // fixtures must therefore have the connection ready in their own constructors.
    VotingFormTest()
    {
        // METHOD holds one vote value per line, divided by carriage return and line feed, so the
        // system reads 3, 2, 1. ascii_char is used because the control characters cannot be
        // written readably in the SQL text.
        exec("insert into VOTESYS (ID, NAME, NUMBER_OF_VOTES, METHOD) values (901, '3-2-1', 3, '3' || ascii_char(13) ||"
             " ascii_char(10) || '2' || ascii_char(13) || ascii_char(10) || '1')");
        exec("insert into VOTESYS (ID, NAME, NUMBER_OF_VOTES, METHOD) values (902, 'Best on ground', 1, '1')");
        exec("update COMP set VOTING_SYSTEM_ID=901, SPONSOR_VOTE_SYSTEM_ID=902 where COMP_ID=?", {League});
        playMatch(9001);
        // Four players: 77001 and 77002 for side 901, 77003 and 77004 for side 902. The tests
        // address them by row, counted from 0.
        for (int i = 1; i <= 4; ++i) {
            const int player = 77000 + i;
            exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'P', ?, 1)",
                 {player, QString("Sur%1").arg(i)});
            exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (9001, ?, ?)",
                 {player, i <= 2 ? 901 : 902});
        }
    }
    void give(TVotingForm &form, int row, const QString &answer)
    {
        // The answer is queued first because GiveVotes() asks for the number while it runs.
        script.answerText(answer);
        form.GiveVotes(row);
    }
};

TEST_F(VotingFormTest, AllocationsAgainstAThreeTwoOneSystem)
{
    // Warnings are listed in the order they must appear. Two players fail twice: the number of
    // sets is 2 instead of 3, and the values do not match 3, 2, 1. The case 3,3,1 has the right
    // number and fails on the values alone.
    struct Case
    {
        const char *what;
        QStringList given;
        QStringList warnings;
    } cases[] = {
        {"3,2,1", {"3", "2", "1"}, {}},
        {"3,3,1", {"3", "3", "1"}, {"You have not allocated the votes correctly."}},
        {"two players", {"3", "2"}, {"You have to allocate 3 sets of votes but you have allocated 2.",
                                     "You have not allocated the votes correctly."}},
    };
    for (const Case &c : cases) {
        exec("delete from VOTES");
        script.clear();
        TVotingForm form(conn());
        form.MatchID = 9001;
        form.FormShow();
        EXPECT_EQ(form.players().recordCount(), 4);
        for (int i = 0; i < c.given.size(); ++i)
            give(form, i, c.given[i]);
        EXPECT_EQ(form.votes().recordCount(), c.given.size()) << c.what;
        for (int i = 0; i < c.warnings.size(); ++i)
            script.answer(Button::Yes, c.warnings[i]);
        EXPECT_TRUE(form.Finish()) << c.what;
        // Also catches a warning that did not come, since its answer would still be waiting.
        EXPECT_EQ(script.pending(), 0) << c.what;
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.what;
    }
    // No keeps the window open (two players hold votes now).
    TVotingForm form(conn());
    form.MatchID = 9001;
    form.FormShow();
    script.clear();
    script.answer(Button::No, "You have to allocate 3 sets of votes but you have allocated 2.");
    EXPECT_FALSE(form.Finish());
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(VotingFormTest, RefusedCountsDuplicatesAndRights)
{
    TVotingForm form(conn());
    form.MatchID = 9001;
    form.FormShow();
    // One entry that is no number and one that is a number but not positive; both get the same
    // message.
    for (const char *bad : {"x", "0"}) {
        script.clear();
        give(form, 0, bad);
        EXPECT_EQ(askedTexts().last(), "You must enter a positive whole number") << bad;
    }
    give(form, 0, "3");
    script.clear();
    // No answer is queued: a player who already has votes is refused before the number is asked
    // for.
    form.GiveVotes(0);   // asks nothing more than the refusal
    EXPECT_EQ(askedTexts(), QStringList{"This player already has votes in this match."});
    EXPECT_EQ(count("select count(*) from VOTES"), 1);

    // Without any rights neither giving nor taking may touch the table; the one row with 3 votes
    // has to survive both calls.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    give(form, 1, "2");
    form.TakeVotes(0);
    EXPECT_EQ(rows("select PLAYER_ID, VOTES from VOTES"), QStringList{"77001|3"});

    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    form.TakeVotes(0);
    EXPECT_EQ(count("select count(*) from VOTES"), 0);
}

// Votes the database refuses to give or take: one box names the work and
// carries the engine's words, and the votes stay as stored.
TEST_F(VotingFormTest, RefusedVotesSayWhatWasBeingDone)
{
    exec("create exception E_NO_VOTES 'votes are frozen'");
    // Each case names the trigger's moment, the action that sets it off and the words expected in
    // the box. std::function is needed because the first lambda captures the fixture.
    struct Case
    {
        const char *trigger;
        std::function<void(TVotingForm &)> act;
        const char *where;
    } cases[] = {
        {"before insert", [&](TVotingForm &f) { give(f, 1, "2"); }, "saving voting data"},
        {"before delete", [](TVotingForm &f) { f.TakeVotes(0); }, "deleting this data"},
    };
    for (const Case &c : cases) {
        exec("delete from VOTES");
        // Stored before the trigger exists, so it is not refused itself. It belongs to the player
        // in row 0; the insert case gives votes to row 1 and so does not run into the duplicate
        // refusal.
        exec("insert into VOTES (MATCH_ID, PLAYER_ID, VOTES, COMP_ID, TEAM_ID) values (9001, 77001, 3, ?, 901)",
             {League});
        exec(QString("create trigger T_NO_VOTES for VOTES %1 as begin exception E_NO_VOTES; end").arg(c.trigger));
        TVotingForm form(conn());
        form.MatchID = 9001;
        form.FormShow();
        script.clear();
        c.act(form);
        // Keeps the error boxes and drops other prompts, such as the one for the number of votes.
        const QStringList boxes = askedTexts().filter("An error has occurred");
        ASSERT_EQ(boxes.size(), 1) << c.where << ": " << askedTexts().join(" / ").toStdString();
        EXPECT_TRUE(boxes.first().startsWith(QString("An error has occurred in %1. The error message was\n").arg(c.where)))
            << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().contains("votes are frozen")) << c.where;
        EXPECT_EQ(rows("select PLAYER_ID, VOTES from VOTES"), QStringList{"77001|3"}) << c.where;
        // The form's own list has to agree with the table: no row added by the refused insert,
        // none lost by the refused delete.
        EXPECT_EQ(form.votes().recordCount(), 1) << c.where;
        exec("drop trigger T_NO_VOTES");
    }
}

TEST_F(VotingFormTest, SponsorVotesAndCricketPlayers)
{
    TVotingForm sponsor(conn());
    sponsor.MatchID = 9001;
    sponsor.Kind = VoteKind::Sponsor;
    sponsor.FormShow();
    EXPECT_EQ(sponsor.system().name, "Best on ground");
    // Row 2 is player 77003 of side 902. One vote satisfies the sponsor system, so Finish() needs
    // no scripted answer, and the row goes to SPONVOTE while VOTES stays empty.
    give(sponsor, 2, "1");
    EXPECT_TRUE(sponsor.Finish());
    EXPECT_EQ(rows("select MATCH_ID, PLAYER_ID, VOTES, COMP_ID, TEAM_ID from SPONVOTE"),
              QStringList{"9001|77003|1|90|902"});
    EXPECT_EQ(count("select count(*) from VOTES"), 0);

    cricketComp();
    // No GAMEPLAYERS rows are added for 9701, so the players of a cricket match come from the
    // innings. Of these two just the one with innings number 1 is listed.
    exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (9701, 97101, 971, 1)");
    exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (9701, 97201, 972, 2)");
    TVotingForm cricket(conn());
    cricket.MatchID = 9701;
    cricket.FormShow();
    EXPECT_EQ(cricket.players().recordCount(), 1);
    EXPECT_EQ(cricket.players().value("PLAYER_ID").toInt(), 97101);
}

} // namespace
} // namespace pennant::testing
