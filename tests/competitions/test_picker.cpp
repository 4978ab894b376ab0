/*
 * Checks what the competition picker lists, offers and does. Statement tests compare generated SQL
 * text, then run it over six stored competitions whose states differ, so a mode's list can be
 * judged by its ids. Action tests read a picker row, hand it to an action together with callbacks
 * in place of the forms and draw windows, and compare what was noted, what was asked and what the
 * tables hold afterwards; answers must be queued before the action runs. The rest covers rebuild
 * rights and cancelling, the bracket grid, match analyses and the finals wizard with its
 * candidates per connection.
 */
#include "CompFixture.h"
#include "TestFixtureWindows.h"
#include "LevelLetters.h"
#include <core/Rights.h>

#include <algorithm>

#include <competitions/Bracket.h>
#include <competitions/CompetitionPicker.h>
#include <competitions/FinalsWizard.h>
#include <competitions/PickerActions.h>
#include <competitions/PickerAnalyses.h>
#include <competitions/PickerRebuilds.h>
#include <core/EPYCException.h>
#include <core/UserRights.h>
#include <fixtures/DrawDriver.h>
#include <fixtures/GameTexts.h>
#include <fixtures/CompetitionDialogs.h>
#include <ladders/StatsModule.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;
using ui::Button;

namespace {

// ------------------------------------------------------------------ where clauses

TEST(PickerWhere, ModeClausesWithTheFilters)
{
    struct Case
    {
        int mode;
        TPickFilters filters;
        const char *where;
        int params;
    };
    // The filters are day, historical and season. The whole text is compared, double spaces
    // included. A season above 0 adds a placeholder and one parameter, while 0 and -1 add neither;
    // day 0 adds no day clause.
    const Case cases[] = {
        {0, {}, " where c.Started='T'  and c.RecStatus=1", 0},
        {2, {0, true, -1}, " where (c.Started='T' and c.CompStyle=1)  and c.RecStatus=0", 0},
        {6, {1, false, -1}, " where (c.Started='T' and c.CompStyle<>2) and Sunday='T'  and c.RecStatus=1", 0},
        {19, {7, true, 4}, " where c.Started='T' and c.Sport_ID=10 and Saturday='T'  and c.RecStatus=0"
                           " and (Season_ID_New=?)", 1},
        {16, {0, false, 0}, " where c.Started='T' and (c.Last_Round_Played<c.Num_Rounds and c.CompStyle in (1,3)) "
                            "  and c.RecStatus=1", 0},
        {10, {3, false, 9}, " where (c.Started='T' and ((c.Last_Round_Played=0) or (c.Last_Round_Played=c.Num_Rounds"
                            " and c.Finals_Drawn_Up='T')) and c.CompStyle=1) and Tuesday='T'  and c.RecStatus=1"
                            " and (Season_ID_New=?)", 1},
    };
    for (const Case &c : cases) {
        QVariantList params;
        EXPECT_EQ(PickWherePart(c.mode, c.filters, params), QString::fromLatin1(c.where)) << c.mode;
        EXPECT_EQ(params.size(), c.params) << c.mode;
    }
    // The mode numbers 20 and -1 give an empty clause rather than a failure.
    EXPECT_TRUE(PickModeWhere(20).isEmpty());
    EXPECT_TRUE(PickModeWhere(-1).isEmpty());
    EXPECT_EQ(PickDayFilter(4), "Wednesday='T'");
    EXPECT_TRUE(PickDayFilter(0).isEmpty());
}

TEST(PickerWhere, StyleWordsAreQuotedAsLiterals)
{
    // The first three words are for styles 1 to 3, so the quote sits in the word for 2 and must
    // come out doubled inside the literal. The fourth word is what a competition without a ladder
    // type shows.
    const QString sql = PickSelectPart({"Normal", "Knock'out", "Round Robin", "No ladder type"});
    EXPECT_TRUE(sql.contains("when 2 then 'Knock''out'"));
    EXPECT_TRUE(sql.contains("Coalesce(l.Description,'No ladder type') LadderType"));
}

// Stores the six competitions on request and lists ids by running the real statement. The six
// differ in being started, in style, in rounds played and in their finals, so a clause lost from a
// mode changes the ids it lists.
class PickerTest : public CompTest
{
protected:
    // Six competitions in known states:
    // 1 normal, not drawn, short of teams       2 normal, drawn, round 2 of 6 played
    // 3 knockout, not drawn                     4 pools, drawn, finals not drawn
    // 5 normal, drawn, all played, finals drawn 6 normal, drawn, nothing played, historical, soccer
    void addSix()
    {
        addComp(1, {{"STARTED", "F"}, {"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 6}, {"NUM_ROUNDS", 7},
                    {"LAST_ROUND_PLAYED", 0}, {"FINALS_DRAWN_UP", "F"}, {"DISPLAYORDER", 1}, {"COMPETITORTYPE", 1}});
        addComp(2, {{"STARTED", "T"}, {"NUM_TEAMS", 6}, {"TEAMS_REGISTERED", 6}, {"NUM_ROUNDS", 6},
                    {"LAST_ROUND_PLAYED", 2}, {"FINALS_DRAWN_UP", "F"}, {"DISPLAYORDER", 2}, {"COMPETITORTYPE", 1}});
        addComp(3, {{"COMPSTYLE", 2}, {"STARTED", "F"}, {"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 8},
                    {"NUM_ROUNDS", 3}, {"LAST_ROUND_PLAYED", 0}, {"FINALS_DRAWN_UP", "F"}, {"DISPLAYORDER", 3},
                    {"COMPETITORTYPE", 1}});
        addComp(4, {{"COMPSTYLE", 3}, {"STARTED", "T"}, {"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 8},
                    {"NUM_ROUNDS", 3}, {"LAST_ROUND_PLAYED", 1}, {"FINALS_DRAWN_UP", "F"}, {"DISPLAYORDER", 4},
                    {"COMPETITORTYPE", 2}});
        addComp(5, {{"STARTED", "T"}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 4}, {"NUM_ROUNDS", 3},
                    {"LAST_ROUND_PLAYED", 3}, {"FINALS_DRAWN_UP", "T"}, {"DISPLAYORDER", 5}, {"COMPETITORTYPE", 1}});
        addComp(6, {{"STARTED", "T"}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 4}, {"NUM_ROUNDS", 3},
                    {"LAST_ROUND_PLAYED", 0}, {"FINALS_DRAWN_UP", "F"}, {"DISPLAYORDER", 6}, {"RECSTATUS", 0},
                    {"SPORT_ID", 10}, {"COMPETITORTYPE", 1}});
    }

    // Gives ids in the statement's own order, which the expectations compare too; for these rows
    // DISPLAYORDER and id run alike.
    QList<int> listed(int mode, const TPickFilters &filters = {})
    {
        const TPickStatement s = PickListStatement(mode, filters, {"Normal", "Knockout", "Round Robin", "None"});
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, s.sql);
        q.setParams(s.params);
        QList<int> ids;
        for (q.open(); !q.eof(); q.next())
            ids << q.asInt("COMP_ID");
        return ids;
    }
};

TEST_F(PickerTest, EachModeListsTheCompetitionsItActsOn)
{
    addSix();
    struct Case
    {
        int mode;
        QList<int> current;
        QList<int> historical;
    };
    // Mode 16 shows how to read an entry: 2 has played 2 of 6 and 4 has played 1 of 3, so both are
    // listed, 5 is at 3 of 3 and drops out, and 1 and 3 are not started. Mode 19 wants sport 10,
    // which of the six only the historical 6 is given, so its current list is empty.
    const QList<Case> cases = {
        {0, {2, 4, 5}, {6}},   {1, {1, 2, 3, 4}, {6}},   {2, {2, 5}, {6}},       {3, {2, 4, 5}, {6}},
        {4, {2, 4, 5}, {6}},   {5, {5}, {}},         {6, {2, 4, 5}, {6}},    {8, {5}, {}},
        {9, {1, 2, 3, 4, 5}, {6}}, {10, {5}, {6}},   {11, {1, 2, 4, 5}, {6}}, {12, {2, 5}, {6}},
        {16, {2, 4}, {6}},     {19, {}, {6}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(listed(c.mode), c.current) << "mode " << c.mode;
        EXPECT_EQ(listed(c.mode, {0, true, -1}), c.historical) << "mode " << c.mode << " historical";
    }
}

TEST_F(PickerTest, TheSeasonFilterIsBoundAndTheDayFilterNarrows)
{
    addSix();
    exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (77, 'Winter', 1)");
    // 2 and 5 share the season and Monday, so either filter alone must leave just these two of the
    // started 2, 4 and 5.
    exec("update COMP set SEASON_ID_NEW=77, MONDAY='T' where COMP_ID in (2, 5)");
    EXPECT_EQ(listed(0, {0, false, 77}), (QList<int>{2, 5}));
    EXPECT_EQ(listed(0, {2, false, -1}), (QList<int>{2, 5}));
    // Day 3 is Tuesday, which none of them has been given, and season 0 in the next line means no
    // season filter.
    EXPECT_EQ(listed(0, {3, false, -1}), QList<int>{});
    EXPECT_EQ(listed(0, {0, false, 0}), (QList<int>{2, 4, 5}));
}

TEST(PickerSetup, TagsShowTheirButtonsAndCaptions)
{
    struct Case
    {
        int tag;
        const char *caption;
        bool rebuild, buildAll, adjust, print, multi;
    };
    // The flags stand in the order rebuild, build all, adjust, print, multiple selection. Tag 8 is
    // the one here with all five; 12 gets two buttons but no caption, and 7 gets neither.
    const Case cases[] = {
        {1, "Fixture Generation", false, false, false, false, false},
        {3, "Undoing Fixture", false, false, false, false, false},
        {8, "Ladder Administration", true, true, true, true, true},
        {10, "Player Statistics Administration", true, true, false, false, false},
        {11, "Player Round Statistics Administration", true, true, false, false, false},
        {12, "", true, true, false, false, false},
        {7, "", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        const TPickerTagSetup s = PickerSetupForTag(c.tag, false);
        EXPECT_EQ(s.caption, QString::fromLatin1(c.caption)) << c.tag;
        EXPECT_EQ(s.showRebuild, c.rebuild) << c.tag;
        EXPECT_EQ(s.showBuildAll, c.buildAll) << c.tag;
        EXPECT_EQ(s.showAdjust, c.adjust) << c.tag;
        EXPECT_EQ(s.showPrint, c.print) << c.tag;
        EXPECT_EQ(s.multiSelect, c.multi) << c.tag;
    }
    // The second argument changes the hint for tag 8: all rounds when set, otherwise the last
    // played round.
    EXPECT_TRUE(PickerSetupForTag(8, true).rebuildHint.startsWith("Rebuild ladders for all rounds"));
    EXPECT_TRUE(PickerSetupForTag(8, false).rebuildHint.startsWith("Rebuild ladder for the last played round"));
}

TEST(PickerSetup, BracketButtonOnlyForKnockoutDraws)
{
    TPickerRow knockout;
    knockout.compStyle = 2;
    // Pools qualify through their finals: once these are drawn up, finals style 4 shows the
    // bracket and style 1 does not. The tag matters as well, since 3 shows no bracket even for a
    // knockout.
    TPickerRow pools;
    pools.compStyle = 3;
    pools.finalsDrawnUp = true;
    pools.finalsCompStyle = 4;
    TPickerRow poolsRoundRobinFinals = pools;
    poolsRoundRobinFinals.finalsCompStyle = 1;
    EXPECT_TRUE(PickerShowsBracket(0, knockout));
    EXPECT_TRUE(PickerShowsBracket(8, pools));
    EXPECT_FALSE(PickerShowsBracket(8, poolsRoundRobinFinals));
    EXPECT_FALSE(PickerShowsBracket(3, knockout));
}

// ------------------------------------------------------------------ fixture actions

class PickerActionTest : public PickerTest
{
protected:
    // Answers the fixture windows for the life of the test object. A pickNumber above 0 is
    // confirmed as the chosen number; the initial 0 counts as cancelled.
    PickerActionTest()
    {
        fixtureWindows.onPickNumber = [this](const TPickNumberRequest &r) {
            // Keeps the numbers put to the user, so a test can check what was on offer; a list
            // still empty means the question did not come.
            offered = r.Numbers;
            TPickNumberResult res;
            res.Ok = pickNumber > 0;
            res.Tag = pickNumber;
            return res;
        };
        fixtureWindows.onMatchPicker = [this](const fixtures::MatchPickerCall &c) { matchPickers << c.compId; };
    }
    // The competition form the picker hands its actions: noted as
    // "<competition>/<style>", then what the test has it do.
    PickerCompetitionForm competitionForm()
    {
        return [this](int compId, int compStyle) {
            forms << QStringLiteral("%1/%2").arg(compId).arg(compStyle);
            if (onCompetitionForm)
                onCompetitionForm();
        };
    }
    // The windows the picker's window hands its actions: the draw noted as
    // "<competition>/<pool>/<mode>/<competitor type>", answering DrawResult;
    // the pickers those of the fixture windows the test answers.
    PickerWindows pickerWindows()
    {
        return {.draw =
                    [this](int compId, int group, int mode, int type) {
                        draws << QStringLiteral("%1/%2/%3/%4").arg(compId).arg(group).arg(mode).arg(type);
                        return drawResult;
                    },
                .pickNumber = [](const TPickNumberRequest &r) { return fixtures::OuterWindows().pickNumber(r); },
                .pickFromList = [](const TPickListRequest &r) { return fixtures::OuterWindows().pickFromList(r); }};
    }
    // Notes the competition and returns its row read again, so an action that goes on with the
    // result sees what a form or draw has written since.
    PickerReopen reopen()
    {
        return [this](int compId) {
            reopened << compId;
            return ReadPickerRow(conn(), compId);
        };
    }

    QStringList draws, forms;
    std::function<void()> onCompetitionForm;
    QList<int> reopened, offered, matchPickers;
    // 1 stands for a finished draw and 2 for one that was not carried out; with 2, no message
    // about a redraw follows.
    int drawResult = 1;
    int pickNumber = 0;
    pennant::testing::TestFixtureWindows fixtureWindows;
};

TEST_F(PickerActionTest, GenerateShortOfTeamsAnsweredNoDoesNothing)
{
    addSix();
    // Competition 1 has 6 of its 8 teams, which brings up the question; after No neither form nor
    // draw may be reached.
    dialogs.answer(Button::No, "required number of teams");
    PickerGenerateFixture(conn(), ReadPickerRow(conn(), 1), reopen(), competitionForm(), pickerWindows());
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_TRUE(forms.isEmpty());
    EXPECT_TRUE(reopened.isEmpty());
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(PickerActionTest, GenerateShortOfTeamsAnsweredYesDrawsOnlyOnceTheTeamsAreThere)
{
    addSix();
    // Yes, but the teams are still missing after the form: no draw, no message.
    dialogs.answer(Button::Yes, "required number of teams");
    PickerGenerateFixture(conn(), ReadPickerRow(conn(), 1), reopen(), competitionForm(), pickerWindows());
    EXPECT_EQ(forms, QStringList{"1/1"});
    EXPECT_TRUE(draws.isEmpty());

    // The form registers the missing teams: the new draw runs, then the clash question.
    onCompetitionForm = [this] { exec("update COMP set TEAMS_REGISTERED=8 where COMP_ID=1"); };
    // The form callback now raises the count to 8, so the row read again after the form passes the
    // check. The clash question comes after the draw, hence the order of the answers.
    dialogs.answer(Button::Yes, "required number of teams").answer(Button::No, "venue clashes");
    PickerGenerateFixture(conn(), ReadPickerRow(conn(), 1), reopen(), competitionForm(), pickerWindows());
    // Competition 1, no pool, mode 0 for a first draw, competitor type 1; a redraw has mode 1 in
    // that place, as for competition 2 in the next test.
    EXPECT_EQ(draws, QStringList{"1/-1/0/1"});
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(PickerActionTest, GenerateOnAStartedCompetitionRedrawsAndAKnockoutOpensTheForm)
{
    addSix();
    dialogs.answer(Button::No, "venue clashes");
    PickerGenerateFixture(conn(), ReadPickerRow(conn(), 2), reopen(), competitionForm(), pickerWindows());
    EXPECT_EQ(draws, QStringList{"2/-1/1/1"});
    EXPECT_EQ(reopened, QList<int>{2});

    // A knockout is sent to the competition form, which notes 3/2 for competition 3 of style 2.
    // The draw count stays at 1, from the redraw of competition 2.
    PickerGenerateFixture(conn(), ReadPickerRow(conn(), 3), reopen(), competitionForm(), pickerWindows());
    EXPECT_EQ(forms, QStringList{"3/2"});
    EXPECT_EQ(draws.size(), 1);
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(PickerActionTest, RedrawTellsOnlyWhenDrawn)
{
    addSix();
    PickerRedrawFixture(conn(), ReadPickerRow(conn(), 2), pickerWindows());
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, "Fixture has been re-drawn");
    drawResult = 2;
    PickerRedrawFixture(conn(), ReadPickerRow(conn(), 2), pickerWindows());
    EXPECT_EQ(dialogs.asked().size(), 1);
}

TEST_F(PickerActionTest, DeletionOffersOnlyTheRoundsAfterTheLastPlayedOne)
{
    addSix();
    TPickerRow row = ReadPickerRow(conn(), 2);  // rounds 1..6, 2 played
    // With the last argument set, the list starts after the last played round, giving 3 to 6;
    // without it, round 2 itself is included.
    EXPECT_EQ(PickerRoundNumbers(conn(), row, -1, true), (QList<int>{3, 4, 5, 6}));
    EXPECT_EQ(PickerRoundNumbers(conn(), row, -1, false), (QList<int>{2, 3, 4, 5, 6}));
    row.lastRoundPlayed = 0;
    EXPECT_EQ(PickerRoundNumbers(conn(), row, -1, false), (QList<int>{1, 2, 3, 4, 5, 6}));

    exec("insert into COMPGROUPS (COMPID, GROUPNO, STATUS, STARTED, LASTROUNDPLAYED, NUMROUNDS) "
         "values (4, 1, 'I', 'T', 0, 3)");
    // For a pool with nothing played the list starts at 0, where the competition as a whole above
    // started at 1.
    EXPECT_EQ(PickerRoundNumbers(conn(), ReadPickerRow(conn(), 4), 1, false), (QList<int>{0, 1, 2, 3}));
}

TEST_F(PickerActionTest, DeletingRoundThreeOfSixMovesTheLaterRoundsDown)
{
    addSix();
    // With nothing played, all six rounds are offered, so round 3 can be taken from the middle.
    exec("update COMP set LAST_ROUND_PLAYED=0 where COMP_ID=2");
    for (int round = 1; round <= 6; ++round)
        addMatch(2, -1, round, false);
    pickNumber = 3;
    // The answers are queued in the order of the questions: confirmation, what happens to the
    // later rounds, dates. Choice 1 to the second renumbers, so 4, 5 and 6 become 3, 4 and 5.
    dialogs.answer(Button::Yes, "delete round 3 from Comp 2")
        .answerChoice(1, "Your options for deleting this round are")
        .answerChoice(0, "Fixture Date Handling");
    PickerDeleteRound(conn(), ReadPickerRow(conn(), 2), reopen(), pickerWindows());
    EXPECT_EQ(offered, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rows("select distinct ROUNDNO from MATCHES where COMP_ID=2 and RECSTATUS=1 order by 1"),
              (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(scalar("select NUM_ROUNDS from COMP where COMP_ID=2").toInt(), 5);
    EXPECT_EQ(reopened, QList<int>{2});
    EXPECT_EQ(matchPickers, QList<int>{2});
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(PickerActionTest, DeletingTheLastRoundAsksOnlyAboutDates)
{
    addSix();
    for (int round = 1; round <= 6; ++round)
        addMatch(2, -1, round, round <= 2);
    pickNumber = 6;
    // Nothing follows round 6, so no answer is queued for the later rounds, and the loop at the
    // end makes sure that this question was not asked.
    dialogs.answer(Button::Yes, "delete round 6").answerChoice(0, "Fixture Date Handling");
    PickerDeleteRound(conn(), ReadPickerRow(conn(), 2), reopen(), pickerWindows());
    EXPECT_EQ(offered, (QList<int>{3, 4, 5, 6}));
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=2 and RECSTATUS=1"), 5);
    EXPECT_EQ(dialogs.pending(), 0);
    for (const ui::Question &q : dialogs.asked())
        EXPECT_FALSE(q.text.contains("options for deleting")) << q.text.toStdString();
}

TEST_F(PickerActionTest, DeclinedDeletionChangesNothing)
{
    addSix();
    for (int round = 1; round <= 6; ++round)
        addMatch(2, -1, round, false);
    pickNumber = 4;
    // Even after the confirmation, choice 2 in the options calls the deletion off, so all six
    // matches stay and the competition is not reopened.
    dialogs.answer(Button::Yes, "delete round 4").answerChoice(2, "Your options");
    PickerDeleteRound(conn(), ReadPickerRow(conn(), 2), reopen(), pickerWindows());
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=2 and RECSTATUS=1"), 6);
    EXPECT_TRUE(reopened.isEmpty());
}

TEST_F(PickerActionTest, PoolRoundsWithAPlayedMatchAreNotOffered)
{
    addSix();
    exec("insert into COMPGROUPS (COMPID, GROUPNO, STATUS, STARTED, LASTROUNDPLAYED, NUMROUNDS, GROUPNAME) "
         "values (4, 1, 'I', 'T', 1, 3, 'Pool A')");
    addMatch(4, 1, 1, true);
    addMatch(4, 1, 1, false);  // round 1 is partly played: not offered
    addMatch(4, 1, 2, false);
    addMatch(4, 1, 3, false);
    // Group 1001 holds the finals; its unplayed match must not show up among the pool rounds.
    addMatch(4, 1001, 4, false);
    EXPECT_EQ(rows(DeletablePoolRoundsSql() + " order by 1,3", {4}), (QStringList{"1/Pool A/2", "1/Pool A/3"}));
}

TEST_F(PickerActionTest, APoolRoundIsChosenFromTheListAndDeletedFromItsPool)
{
    addSix();
    exec("insert into COMPGROUPS (COMPID, GROUPNO, STATUS, STARTED, LASTROUNDPLAYED, NUMROUNDS, GROUPNAME) "
         "values (4, 1, 'I', 'T', 1, 3, 'Pool A')");
    for (int round = 1; round <= 3; ++round)
        addMatch(4, 1, round, round == 1);
    TPickListRequest asked;
    pennant::testing::TestFixtureWindows windows;
    windows.onPickList = [&](const TPickListRequest &r) {
        asked = r;
        TPickListResult result;
        result.Ok = true;
        // The row is pool number, pool name and round, the same columns the statement for
        // deletable pool rounds gives.
        result.Row = {1, QStringLiteral("Pool A"), 2};
        result.Result = 1;
        return result;
    };
    dialogs.answer(Button::Yes, "delete round 2 from Pool A of Comp 4")
        .answerChoice(0, "Your options for deleting this round are")
        .answerChoice(0, "Fixture Date Handling");
    PickerDeleteRound(conn(), ReadPickerRow(conn(), 4), reopen(), pickerWindows());
    EXPECT_TRUE(asked.WholeRow);
    EXPECT_EQ(asked.Params, QVariantList{4});
    EXPECT_EQ(asked.Caption, "Select the pool and round to be deleted.");
    // Choice 0 for the later rounds leaves them alone: round 3 keeps its number, and the gap at 2
    // stays.
    EXPECT_EQ(rows("select ROUNDNO from MATCHES where COMP_ID=4 and RECSTATUS=1 order by 1"), (QStringList{"1", "3"}));
    EXPECT_EQ(reopened, QList<int>{4});
    EXPECT_TRUE(matchPickers.isEmpty());
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(PickerActionTest, EachDrawActionAsksTheLevelsAddOrDeleteRight)
{
    addSix();
    // Fifty flags: T, F, F and then 47 T. By the table below, this level may add a round and is
    // refused the four actions that delete.
    exec("insert into LEVELS (LEVEL_, LEVELDESC, LEVELSTR) values (6, 'Add Only', ?)",
         {QStringLiteral("TFF") + QString(47, QLatin1Char('T'))});
    for (int round = 1; round <= 4; ++round)
        addMatch(2, -1, round, round <= 2);
    drawResult = 2;  // the draw handler reached, nothing more asked
    // generate (a redraw here: competition 2 is drawn), redraw, undo, delete a round, add a round
    const int modes[] = {1, 2, 10, 16, 11};
    const struct {
        int level;
        // One letter per entry of modes, in the same order: NNNNY allows mode 11 and refuses 1, 2,
        // 10 and 16.
        const char *allowed;
    } levels[] = {
        {1, "YYYYY"}, {2, "YYYYY"}, {3, "YYYYY"},
        {4, "NNNNN"},  // Results Entry: edit only
        {5, "NNNNN"},  // Read Only
        {6, "NNNNY"},  // Add Only: adding a round, nothing that deletes
    };
    for (const auto &l : levels) {
        // The actions take no rights argument and consult this shared object, so each level is
        // loaded into it here, and it is cleared after the loops to keep the last level from
        // reaching later tests.
        UserRights().SetLevel(l.level);
        ASSERT_TRUE(UserRights().LoadFromLevel(conn()));
        for (size_t m = 0; m < std::size(modes); ++m) {
            SCOPED_TRACE(QStringLiteral("level %1, mode %2").arg(l.level).arg(modes[m]).toStdString());
            draws.clear();
            dialogs.clear();
            const QStringList before = rows("select MATCH_ID || '/' || RECSTATUS from MATCHES order by 1");
            // A refusal is raised for the window to show.
            QString refusal;
            try {
                EXPECT_TRUE(RunPickerFixtureAction(conn(), modes[m], ReadPickerRow(conn(), 2), reopen(),
                                                   competitionForm(), pickerWindows()));
            } catch (const EPYCException &e) {
                refusal = e.message();
            }
            // Only this wording counts as a refusal by rights. An action that is let in may still
            // raise something else, and that is not taken for one.
            const bool refused = refusal.startsWith("You do not have access rights to");
            EXPECT_EQ(refused, l.allowed[m] == 'N');
            if (refused) {
                EXPECT_TRUE(dialogs.asked().isEmpty());
                EXPECT_TRUE(draws.isEmpty());
                // The rights are asked first: no question, no draw and no change to a match may
                // come before the refusal.
                EXPECT_EQ(rows("select MATCH_ID || '/' || RECSTATUS from MATCHES order by 1"), before);
            } else if (modes[m] <= 2) {
                EXPECT_EQ(draws.size(), 1);
            }
        }
    }
    UserRights().Clear();
}

TEST_F(PickerActionTest, UndoTheFinalsRefusedWhenPlayedAndAskedOtherwise)
{
    addSix();
    addMatch(5, 1001, 4, true);
    try {
        PickerUndoFixture(conn(), ReadPickerRow(conn(), 5), reopen());
        ADD_FAILURE() << "the undo was not refused";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().startsWith("Finals matches have been played"));
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());

    exec("update MATCHES set PLAYED='F' where COMP_ID=5");
    dialogs.clear();
    dialogs.answer(Button::No, "remove the finals series");
    PickerUndoFixture(conn(), ReadPickerRow(conn(), 5), reopen());
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=5 and RECSTATUS=1"), 1);
    EXPECT_TRUE(reopened.isEmpty());
}

TEST_F(PickerActionTest, AddingARoundNeedsAStartedPool)
{
    addSix();
    // Competition 4 has no COMPGROUPS row at this point, so there is no started pool and the
    // action ends with the message.
    PickerAddRound(conn(), ReadPickerRow(conn(), 4), pickerWindows());
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, "There are no available pools to add a round to.");

    // A normal competition not yet drawn: no round question, the round editor for round 1.
    QVariantList editorArgs;
    outerWindows.answers["Round Editor"] = [&](const QVariantList &args) {
        editorArgs = args;
        return true;
    };
    PickerAddRound(conn(), ReadPickerRow(conn(), 1), pickerWindows());
    EXPECT_TRUE(offered.isEmpty());
    ASSERT_EQ(editorArgs.size(), 4);
    EXPECT_EQ(editorArgs.at(1).toInt(), 0);
    EXPECT_EQ(editorArgs.at(3).toString(), "Adding Round 1 to Comp 1");
}

TEST_F(PickerActionTest, SavingTheDrawAsATemplateNeedsTheAddRight)
{
    addSix();
    // With no level loaded there is no add right, and the action raises before asking anything.
    UserRights().Clear();
    EXPECT_THROW(SaveFixtureAsTemplate(conn(), ReadPickerRow(conn(), 2)), EPYCException);
    EXPECT_EQ(dialogs.asked().size(), 0);
}

// ------------------------------------------------------------------ rebuilds and ladder print

TEST(PickerRebuildRights, AreaAndAllThreeDataRightsAreNeeded)
{
    using test::LevelWithout, test::RightsOf;
    EXPECT_TRUE(MayWrite(RightsOf(test::LevelRefusing({})), raLadders, wkAll));
    // Taking away the area or any one of the three data rights is enough to refuse, while the line
    // above has a level that refuses nothing.
    for (const QString &level :
         {LevelWithout(raLadders), LevelWithout(wkAdd), LevelWithout(wkEdit), LevelWithout(wkDelete)})
        EXPECT_FALSE(MayWrite(RightsOf(level), raLadders, wkAll)) << level.toStdString();
    try {
        CheckWrite(RightsOf(LevelWithout(wkEdit)), raPlayerStats, wkAll, StatsRightsRefusal);
        FAIL() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), StatsRightsRefusal);
    }
}

// Keeps the progress lines and the cancel question for checking, and lets a test decide when the
// user appears to cancel.
class RecordingProgress : public WaitProgress
{
public:
    void setLine(int line, const QString &text) override { lines << QStringLiteral("%1:%2").arg(line).arg(text); }
    void setRange(int) override {}
    void setPosition(int) override {}
    void setCancellable(const QString &q) override { question = q; }
    // -1 never cancels. Otherwise the count must exceed the limit: with 1, seen at 1 goes on and
    // seen at 2 stops.
    bool cancelled() const override { return cancelAfter >= 0 && seen > cancelAfter; }
    void processEvents() override {}
    QStringList lines;
    QString question;
    int cancelAfter = -1;
    int seen = 0;
};

TEST_F(PickerTest, SelectedRebuildWarnsOfAPoolCompetition)
{
    addSix();
    TStatsModule stats(conn());
    RecordingProgress progress;
    // The pool competition counts as selected but not as rebuilt, so the warning about it is
    // followed by 0 of 1.
    const TLadderRebuildCount n = RebuildSelectedLadders(stats, {ReadPickerRow(conn(), 4)}, false, progress);
    EXPECT_EQ(n.rebuilt, 0);
    EXPECT_EQ(n.selected, 1);
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("Comp 4 is a round robin competition,"));
    EXPECT_EQ(dialogs.asked().at(1).text, "0 of 1 selected ladder(s) rebuilt");

    dialogs.clear();
    // An empty selection still ends with the summary.
    RebuildSelectedLadders(stats, {}, true, progress);
    EXPECT_EQ(dialogs.asked().at(0).text, "0 of 0 selected ladder(s) rebuilt");
}

TEST_F(PickerTest, CancellingTheAllLaddersRebuildStopsBetweenCompetitions)
{
    addSix();
    TStatsModule stats(conn());
    RecordingProgress progress;
    progress.cancelAfter = 1;
    QList<int> visited;
    const QList<TPickerRow> rows{ReadPickerRow(conn(), 1), ReadPickerRow(conn(), 2), ReadPickerRow(conn(), 5)};
    // The callback sets seen to the number of competitions visited so far. After index 0 it is 1,
    // not above cancelAfter; after index 1 it is 2, so the rebuild stops and index 2 is not
    // visited.
    const bool done = RebuildAllLadders(stats, rows, false, progress, [&](int index) {
        visited << index;
        progress.seen = int(visited.size());
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(visited, (QList<int>{0, 1}));
    EXPECT_EQ(progress.question, "Do you wish to stop the ladder rebuild?");
    EXPECT_EQ(dialogs.asked().last().text, "Rebuilding cancelled, not all ladders have been rebuilt");

    progress.cancelAfter = -1;
    dialogs.clear();
    EXPECT_TRUE(RebuildAllLadders(stats, rows, false, progress));
    EXPECT_EQ(dialogs.asked().last().text, "All ladders rebuilt");
}

// ------------------------------------------------------------------ bracket

QList<TBracketMatch> eightTeamDraw(bool withPlayOff)
{
    // Round 1: matches 1-4 (ids 11-14); semis 5, 6 (ids 21, 22); final 7 (id 31), play-off 8 (id 32).
    QList<TBracketMatch> ms;
    const auto add = [&](int id, int round, int number, int t1, int t2, int winnerTo, int loserTo) {
        TBracketMatch m;
        m.matchId = id;
        m.roundNo = round;
        m.matchNumber = number;
        m.team1 = t1;
        m.team2 = t2;
        m.winnerTo = winnerTo;
        m.loserTo = loserTo;
        m.side1Name = t1 > 0 ? QStringLiteral("Team %1").arg(t1) : QString();
        m.side2Name = t2 > 0 ? QStringLiteral("Team %1").arg(t2) : QString();
        m.roundName = QStringLiteral("Round %1").arg(round);
        m.resultDesc1 = QStringLiteral("Unplayed");
        m.numTeams = 8;
        ms << m;
        // The pointer is into the list, so it must be used before the next add, which may move the
        // elements.
        return &ms.last();
    };
    add(11, 1, 1, 1, 2, 21, 0)->seed1 = 1;
    add(12, 1, 2, 3, 4, 21, 0);
    // Side -1 is a bye and 0 a side not yet decided; both have an empty name, so only the number
    // tells them apart.
    add(13, 1, 3, 5, -1, 22, 0);
    add(14, 1, 4, 7, 8, 22, 0);
    add(21, 2, 5, 0, 0, 31, withPlayOff ? 32 : 0);
    add(22, 2, 6, 0, 0, 31, withPlayOff ? 32 : 0);
    TBracketMatch *f = add(31, 3, 7, 0, 0, 0, 0);
    f->team1From = 21;
    f->team2From = 22;
    f->team1HowThere = f->team2HowThere = QStringLiteral("W");
    if (withPlayOff) {
        TBracketMatch *p = add(32, 3, 8, 0, 0, 0, 0);
        p->team1From = 21;
        p->team2From = 22;
        p->team1HowThere = p->team2HowThere = QStringLiteral("L");
    }
    // The feeds of the semi-finals.
    for (TBracketMatch &m : ms) {
        if (m.matchId == 21) {
            m.team1From = 11;
            m.team2From = 12;
            m.team1HowThere = m.team2HowThere = QStringLiteral("W");
        } else if (m.matchId == 22) {
            m.team1From = 13;
            m.team2From = 14;
            m.team1HowThere = m.team2HowThere = QStringLiteral("W");
        }
    }
    // The play-off listed before the final in the data: the order must not depend on it.
    std::reverse(ms.begin(), ms.end());
    return ms;
}

TEST(BracketGrid, EightTeamsPlaceMatchesAndConnectors)
{
    const TBracket b = BuildBracket(eightTeamDraw(true), false);
    // One column more than the three rounds, and two rows for each of the four first-round matches
    // plus one.
    EXPECT_EQ(b.columns, 4);
    EXPECT_EQ(b.rows, 9);
    struct Place
    {
        int column, row, matchId;
    };
    // A match sits midway between the two that feed it: rows 1 and 3 lead to 2, 5 and 7 to 6, and
    // 2 and 6 to the final at 4. The play-off stands below the final, at 8.
    const Place places[] = {{1, 1, 11}, {1, 3, 12}, {1, 5, 13}, {1, 7, 14}, {2, 2, 21},
                            {2, 6, 22}, {3, 4, 31}, {3, 8, 32}};
    ASSERT_EQ(b.cells.size(), 8);
    for (const Place &p : places) {
        const TBracketCell *c = b.cellAt(p.column, p.row);
        ASSERT_NE(c, nullptr) << p.column << "," << p.row;
        EXPECT_EQ(c->matchId, p.matchId);
    }
    // Column 2 needs rows 3 to 5 to join its matches at 2 and 6; first-round neighbours have just
    // one row between them and get no connector.
    EXPECT_EQ(b.connectors, (QList<QPair<int, int>>{{2, 3}, {2, 4}, {2, 5}}));
    EXPECT_EQ(b.firstRoundNumbers.value(5), 3);
    EXPECT_EQ(b.roundNames.value(3), "Round 3");

    const TBracketCell *final = b.cellAt(3, 4);
    // Undecided sides go by the number of the feeding match and not by its id: W5 for the winner
    // of match 5, whose id is 21, and L5 for its loser.
    EXPECT_TRUE(final->text.startsWith("7. W5 vs W6\r")) << final->text.toStdString();
    EXPECT_FALSE(final->bothKnown);
    EXPECT_TRUE(b.cellAt(3, 8)->text.startsWith("8. L5 vs L6"));
    EXPECT_TRUE(b.cellAt(1, 1)->text.startsWith("1. Team 1(1) vs Team 2\r"));
    EXPECT_TRUE(b.cellAt(1, 5)->bye);
    EXPECT_TRUE(b.cellAt(1, 5)->text.startsWith("3. Team 5 vs Bye"));
    EXPECT_TRUE(BracketCellUnplayed(b.cellAt(1, 1)->text));
}

TEST(BracketGrid, PathsAndEmptyDraws)
{
    EXPECT_EQ(CountBracketRounds(eightTeamDraw(false), false), 3);
    // No round-1 loser goes on: the losers' path is one column and its choice is not offered.
    EXPECT_EQ(CountBracketRounds(eightTeamDraw(true), true), 1);
    const TBracket none = BuildBracket({}, false);
    EXPECT_EQ(none.columns, 1);
    EXPECT_TRUE(none.cells.isEmpty());
    struct Case
    {
        int column, row, columns;
        bool connector;
    };
    // In column 3 matches sit at rows 4 and 12, so 6 and 11 lie on the line between them and 13
    // lies past it. In column 2, row 7 falls between the pairs 2 to 6 and 10 to 14. Row 8 of
    // column 4 and row 64 of column 7 are match cells themselves.
    const Case cases[] = {{1, 2, 5, false}, {2, 3, 5, true}, {2, 7, 5, false}, {3, 6, 5, true},
                          {3, 11, 5, true}, {3, 13, 5, false}, {4, 8, 5, false}, {7, 64, 9, false}};
    for (const Case &c : cases)
        EXPECT_EQ(BracketConnectorAt(c.column, c.row, c.columns), c.connector) << c.column << "," << c.row;
}

TEST_F(PickerTest, BracketReadsTheGroupOnceWithNamesAndResults)
{
    addSix();
    for (int t = 1; t <= 4; ++t)
        addCompetitor(3, t);
    exec("update COMPETITORS set SEEDNO=2 where COMPID=3 and COMPETITORID=3");
    insertRow("MATCHES", {{"MATCH_ID", 901}, {"COMP_ID", 3}, {"GROUPNO", -1}, {"ROUNDNO", 1}, {"MATCH_NUMBER", 1},
                          {"TEAM_1", 1}, {"TEAM_2", 2}, {"WINNER", 2}, {"PLAYED", "T"}, {"WINNERTO", 903},
                          {"RESULTDESC1", "lost 1-2"}, {"RESULTDESC2", "won 2-1"}, {"RECSTATUS", 1}});
    insertRow("MATCHES", {{"MATCH_ID", 902}, {"COMP_ID", 3}, {"GROUPNO", -1}, {"ROUNDNO", 1}, {"MATCH_NUMBER", 2},
                          {"TEAM_1", 3}, {"TEAM_2", 4}, {"PLAYED", "F"}, {"WINNERTO", 903}, {"RECSTATUS", 1}});
    // The winner of 901 is entered while the other side still waits for 902: the text shows Team
    // 2(W1), with where it came from, and W2 for the open side.
    insertRow("MATCHES", {{"MATCH_ID", 903}, {"COMP_ID", 3}, {"GROUPNO", -1}, {"ROUNDNO", 2}, {"MATCH_NUMBER", 3},
                          {"TEAM_1", 2}, {"TEAM_2", 0}, {"TEAM1FROM", 901}, {"TEAM2FROM", 902},
                          {"TEAM1HOWTHERE", "W"}, {"TEAM2HOWTHERE", "W"}, {"PLAYED", "F"}, {"RECSTATUS", 1}});
    // A match of an undone earlier draw stays out.
    insertRow("MATCHES", {{"MATCH_ID", 904}, {"COMP_ID", 3}, {"GROUPNO", -1}, {"ROUNDNO", 1}, {"MATCH_NUMBER", 9},
                          {"TEAM_1", 1}, {"TEAM_2", 4}, {"RECSTATUS", -1}});
    const TBracket b = BuildBracket(ReadBracketMatches(conn(), 3, -1, 1), false);
    EXPECT_EQ(b.columns, 3);
    EXPECT_EQ(b.rows, 5);
    ASSERT_EQ(b.cells.size(), 3);
    // The result comes from the winner's description, RESULTDESC2, though the text begins with
    // team 1, which lost.
    EXPECT_EQ(b.cellAt(1, 1)->text, "1. Team 1 Lost to Team 2\rwon 2-1");
    EXPECT_EQ(b.cellAt(1, 3)->text, "2. Team 3(2) vs Team 4\r");
    EXPECT_EQ(b.cellAt(2, 2)->text, "3. Team 2(W1) vs W2\r");
}

// ------------------------------------------------------------------ analyses

TEST_F(PickerTest, HomeAwayCountsPlaceholdersAsByesAndUndecidedSidesNowhere)
{
    addSix();
    for (int t = 1; t <= 3; ++t)
        addCompetitor(2, t);
    const auto match = [&](int t1, int t2, int recStatus = 1) {
        insertRow("MATCHES", {{"MATCH_ID", ++lastMatchId}, {"COMP_ID", 2}, {"GROUPNO", -1}, {"ROUNDNO", 1},
                              {"TEAM_1", t1}, {"TEAM_2", t2}, {"RECSTATUS", recStatus}});
    };
    // The result columns are team, home, away and byes. Teams 1 and 2 meet once each way; 3 has
    // its match against -1 counted as a bye and nothing from the match against 0 or the removed
    // one.
    match(1, 2);
    match(2, 1);
    match(3, -1);
    match(0, 3);   // undecided side: neither home nor away
    match(1, 3, -1); // removed
    EXPECT_EQ(rows(HomeAwayAnalysisSql() + " order by 1", {2}),
              (QStringList{"Team 1/1/1/0", "Team 2/1/1/0", "Team 3/0/0/1"}));
}

TEST_F(PickerTest, DoubleUpsWithAndWithoutByes)
{
    addSix();
    for (int t = 1; t <= 3; ++t)
        addCompetitor(2, t);
    int round = 0;
    const auto match = [&](int t1, int t2) {
        // Each match gets a round of its own, so teams 1 and 2 meet in rounds 1 and 3 and team 3
        // has byes in 2 and 4.
        ++round;
        insertRow("MATCHES", {{"MATCH_ID", ++lastMatchId}, {"COMP_ID", 2}, {"GROUPNO", -1}, {"ROUNDNO", round},
                              {"MATCH_NUMBER", round}, {"TEAM_1", t1}, {"TEAM_2", t2}, {"RECSTATUS", 1}});
    };
    match(1, 2);
    match(3, -1);
    match(2, 1);  // teams 1 and 2 again after one round
    match(-1, 3); // the bye again
    QVariantList without, with;
    const QString a = DoubleUpSql(2, 1, 2, false, without);
    const QString b = DoubleUpSql(2, 1, 2, true, with);
    EXPECT_EQ(without, (QVariantList{2, 1, 2}));
    const QStringList real = rows(a, without);
    const QStringList all = rows(b, with);
    ASSERT_EQ(real.size(), 1);
    // The repeat is reported at round 3 with the sides of the later match, so turning home and
    // away round does not hide it.
    EXPECT_TRUE(real.first().contains("/3/Team 2/Team 1/")) << real.first().toStdString();
    EXPECT_EQ(all.size(), 2);
    QVariantList allComps;
    DoubleUpSql(0, 1, 0, true, allComps);
    EXPECT_EQ(allComps, (QVariantList{0, 1}));
}

// ------------------------------------------------------------------ finals wizard rules

TEST(FinalsWizardRules, PagesAndButtons)
{
    struct Case
    {
        int page, state, action;
        bool back, next, finish;
    };
    // Page, state and action go in; back, next and finish come out. On page 1 with state 5, action
    // 4 leads on with Next and action 0 ends there with Finish. In these cases back is off on page
    // 0 only.
    const Case cases[] = {
        {0, 4, 6, false, false, true}, {0, 5, 4, false, true, false}, {0, 3, 3, false, false, true},
        {1, 5, 4, true, true, false},  {1, 5, 0, true, false, true},  {1, 0, 0, true, false, true},
        {3, 5, 4, true, false, true},
    };
    for (const Case &c : cases) {
        const TFinalsButtons b = FinalsPageButtons(c.page, c.state, c.action);
        EXPECT_EQ(b.back, c.back) << c.page << "/" << c.state << "/" << c.action;
        EXPECT_EQ(b.next, c.next) << c.page << "/" << c.state << "/" << c.action;
        EXPECT_EQ(b.finish, c.finish) << c.page << "/" << c.state << "/" << c.action;
    }
    // A last argument of 3 skips page 2 in both directions, while 5 goes from page 1 to page 2.
    EXPECT_EQ(FinalsNextPage(1, true, 3), 3);
    EXPECT_EQ(FinalsNextPage(3, false, 3), 1);
    EXPECT_EQ(FinalsNextPage(1, true, 5), 2);
    struct Count
    {
        int selected, required, check;
    };
    // 0 is acceptable, 1 too few, 2 too many. Too few means half or less: 3 of 4 and 5 of 8 pass,
    // 2 of 4 and 4 of 8 do not.
    const Count counts[] = {{4, 4, 0}, {3, 4, 0}, {2, 4, 1}, {5, 4, 2}, {5, 8, 0}, {4, 8, 1}};
    for (const Count &c : counts)
        EXPECT_EQ(FinalistsCheck(c.selected, c.required), c.check) << c.selected << "/" << c.required;
    // The second option depends on the style: 2 offers the knockout editor, 1 the renumbering of
    // teams.
    EXPECT_EQ(FinalsCompletionOptions(2).at(1), "Run the Knockout Fixture editor to finish the fixture");
    EXPECT_EQ(FinalsCompletionOptions(1).at(1), "Renumber the teams before drawing the fixture");
}

TEST_F(PickerTest, TemporaryFinalistsBelongToTheirConnection)
{
    addSix();
    // A second connection to the same database, so that both hold candidates for competition 2 at
    // once.
    db::Connection other;
    other.open(database.params());
    StoreSelectedCandidates(conn(), 2, {11, 12, 13});
    StoreSelectedCandidates(other, 2, {21});
    // Numbering starts at 1 per connection, so 21 is first in its own list even though the other
    // has three.
    EXPECT_EQ(TemporaryFinalists(conn(), 2), (QList<QPair<int, int>>{{1, 11}, {2, 12}, {3, 13}}));
    EXPECT_EQ(TemporaryFinalists(other, 2), (QList<QPair<int, int>>{{1, 21}}));
    other.close();
    EXPECT_EQ(TemporaryFinalists(conn(), 2).size(), 3);
}

TEST_F(PickerTest, AFailedFinalsDrawLeavesNoFinalists)
{
    addSix();
    for (int t = 1; t <= 4; ++t)
        addCompetitor(2, t);
    // Stored once before the loop: the second pass writes four finalists again, so a failed draw
    // must clear the competitor rows and leave the candidates.
    StoreSelectedCandidates(conn(), 2, {1, 2, 3, 4});
    // A draw cancelled and one that raises: either way the finalists go again.
    for (const bool raises : {false, true}) {
        SCOPED_TRACE(raises ? "raises" : "cancelled");
        WriteFinalists(conn(), 2, false);
        EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=2 and GROUPNO=1001"), 4);
        QList<QList<int>> draws;
        const TCreateFixture draw = [&](int compId, int group, int mode, int type) {
            draws.append({compId, group, mode, type});
            if (raises)
                throw EPYCException("the draw failed");
            // 2 is the result of a draw that was not carried out; DrawFinals hands it on to its
            // caller, with the finalists' rows gone by then.
            return 2;
        };
        if (raises)
            EXPECT_THROW(DrawFinals(conn(), 2, 1, draw), EPYCException);
        else
            EXPECT_EQ(DrawFinals(conn(), 2, 1, draw), 2);
        EXPECT_EQ(draws, (QList<QList<int>>{{2, FinalsGroupNo, 2, 1}}));
        EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=2 and GROUPNO=1001"), 0);
    }
}

} // namespace
