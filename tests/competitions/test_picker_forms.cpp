/*
 * Runs the competition picker, the tournament bracket window and the finals wizard against the
 * fixture's database. Tests insert their own competitions, teams and matches, open a form, call
 * its handlers directly, then check the form's public state and the rows left in the tables. Modal
 * windows are caught by OnModal handlers, which note what opened and reject it so that the blocked
 * call returns. Message boxes go through `dialogs`, which records what was asked and hands out
 * answers queued beforehand. User rights and the last choices are shared by all forms, so set-up
 * puts both into a known state before each test.
 */
#include "CompFixture.h"
#include "LevelLetters.h"
#include "TestFixtureWindows.h"

#include <competitions/PickerActions.h>
#include <competitions/forms/CompsForm.h>
#include <competitions/forms/PickCompForm.h>
#include <competitions/forms/SelectDoubleUpForm.h>
#include <competitions/forms/TournamentGridForm.h>
#include <competitions/forms/WizardFinalsForm.h>
#include <core/Rights.h>
#include <core/UserRights.h>
#include <core/WorkstationSettings.h>
#include <fixtures/DrawDriver.h>
#include <fixtures/GameTexts.h>
#include <fixtures/forms/EditFixturesForm.h>
#include <ladders/StatsModule.h>
#include <ladders/forms/RoundStatsForms.h>
#include <ladders/forms/ViewStatsForm.h>
#include <reports/forms/ParamExpertForm.h>

#include <OnModal.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;
using ui::Button;

namespace {

class PickerFormTest : public CompTest
{
protected:
    void SetUp() override
    {
        // Starts from a level string of fifty 'T' characters. A test that needs a refusal loads
        // another string with one position turned off.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        // A picker opens on the competition remembered in LastChoices, so a value left by an
        // earlier test would change the row that this one starts on.
        LastChoices() = TLastChoices{};
    }
    void TearDown() override { UserRights().Clear(); }

    // Returns a picker that is already shown and filled, owned by the caller. A picker reads its
    // competitions when it opens, so tests insert or change rows first and open a new picker to
    // see them.
    std::unique_ptr<TPickCompForm> open(int mode, int tag)
    {
        auto form = std::make_unique<TPickCompForm>(conn());
        // Mode and Tag go in before show(), because callers read the list, caption and buttons as
        // soon as this returns.
        form->Mode = mode;
        form->Tag = tag;
        form->setRemembersPosition(false);
        form->show();
        return form;
    }
    // Adds a started competition with four teams and one of its three rounds played. DISPLAYORDER
    // equals the id, so lists come out in id order, which the row checks rely on.
    void normal(int id, const QVariantMap &more = {})
    {
        QVariantMap cols{{"STARTED", "T"}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 4}, {"NUM_ROUNDS", 3},
                         {"LAST_ROUND_PLAYED", 1}, {"FINALS_DRAWN_UP", "F"}, {"DISPLAYORDER", id},
                         {"COMPETITORTYPE", 1}, {"LADDER_NAME", QStringLiteral("Ladder %1").arg(id)}};
        // QVariantMap::insert replaces the value of an existing key, so `more` overrides a default
        // as well as adding columns. With {"NUM_TEAMS", 6} the row gets 6 instead of 4.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        addComp(id, cols);
    }
};

// Progress that turns to cancelled by itself once the reported position reaches a limit, so a long
// run can be stopped at a known point without a user. With a limit of 1 it is not cancelled at
// position 0 and is cancelled from position 1 on.
class CancelAfter : public WaitProgress
{
public:
    explicit CancelAfter(int items) : items_(items) {}
    void setLine(int, const QString &) override {}
    void setRange(int) override {}
    // The position is absolute, so it replaces the stored value and is not added to it.
    void setPosition(int position) override { done_ = position; }
    void setCancellable(const QString &) override {}
    bool cancelled() const override { return done_ >= items_; }

private:
    int items_;
    int done_ = 0;
};

TEST_F(PickerFormTest, AnEmptyListTurnsTheButtonsOff)
{
    auto form = open(5, 6);  // no competition has its finals drawn
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_EQ(form->LabelRecNum->text(), "0 competitions");
    EXPECT_FALSE(form->btnSelect->isEnabled());
    // Calling the handler directly goes past the disabled button, so SelectClick itself has to
    // cope with having no current row, and do so without a message box.
    form->SelectClick();
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // The season list: " No Season Filter" first, then the seasons.
    EXPECT_EQ(form->DBLookupComboSeason->itemText(0), " No Season Filter");

    // The first picker was filled before this row existed, so a second one is opened to see it.
    // One row also checks the singular "competition" in the label.
    normal(1);
    auto ladders = open(6, 8);
    EXPECT_EQ(ladders->LabelRecNum->text(), "1 competition");
    EXPECT_TRUE(ladders->btnRebuild->isVisibleTo(ladders.get()));
    EXPECT_TRUE(ladders->btnRebuild->isEnabled());
    EXPECT_EQ(ladders->windowTitle(), "Ladder Administration");
}

TEST_F(PickerFormTest, FiltersAndTheRememberedCompetition)
{
    normal(1);
    normal(2);
    // RECSTATUS 0 moves competition 3 out of the current list and into the historical one, so each
    // list has something the other must not show.
    normal(3, {{"RECSTATUS", 0}});
    // Competition 2 is the second row, so landing on it proves that the remembered id was used and
    // not just the first row.
    LastChoices().LastCompID = 2;
    auto form = open(0, 2);
    EXPECT_EQ(form->ListedIds(), (QList<int>{1, 2}));
    EXPECT_EQ(form->CurrentRow().compId, 2);
    form->SetHistorical(true);
    EXPECT_EQ(form->ListedIds(), QList<int>{3});
    EXPECT_EQ(form->ListStatus, 2);
    form->SetHistorical(false);
    // Neither current competition matches day 1, so the filter empties the list and the label has
    // to follow.
    form->SetDayFilter(1);
    EXPECT_TRUE(form->ListedIds().isEmpty());
    EXPECT_EQ(form->LabelRecNum->text(), "0 competitions");
}

TEST_F(PickerFormTest, SelectHandsTheCompetitionToItsAction)
{
    normal(1);
    addComp(2, {{"COMPSTYLE", 2}, {"STARTED", "F"}, {"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 8}, {"DISPLAYORDER", 2}});
    QStringList opened;
    test::OnModal<TCompsForm> competitionForm([&](TCompsForm &form) {
        // Recorded as "competition/ExpectFixture". Generating for competition 2 must open its form
        // with the flag set, which gives "2/1".
        opened << QStringLiteral("%1/%2").arg(form.CompID).arg(int(form.ExpectFixture));
        // Access is checked on the static type, so the call goes through QDialog, where reject()
        // is public. It is virtual, so an override in the form still runs.
        static_cast<QDialog &>(form).reject();
    });
    QList<int> pickers;
    pennant::testing::TestFixtureWindows pickerWindows;
    // Packs competition and mode into one number: competition 1 opened in mode 1 gives 11.
    pickerWindows.onMatchPicker = [&](const fixtures::MatchPickerCall &c) { pickers << c.compId * 10 + c.mode; };

    auto generate = open(1, 1);
    EXPECT_EQ(generate->windowTitle(), "Fixture Generation");
    ASSERT_TRUE(generate->MoveTo(2));
    generate->SelectClick();
    EXPECT_EQ(opened, QStringList{"2/1"});
    // Select also stores the competition as the last choice, which is where the next picker will
    // start.
    EXPECT_EQ(LastChoices().LastCompID, 2);

    auto finalsResults = open(8, 6);
    EXPECT_EQ(finalsResults->RowCount(), 0);
    auto results = open(3, 7);
    ASSERT_TRUE(results->MoveTo(1));
    results->SelectClick();
    EXPECT_EQ(pickers, QList<int>{11});

    // A ladder view with no played round refuses with the error box.
    exec("update COMP set LAST_ROUND_PLAYED=0 where COMP_ID=1");
    auto ladder = open(6, 8);
    ASSERT_TRUE(ladder->MoveTo(1));
    ladder->SelectClick();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, "No Rounds have been played in this Competition");

}

TEST_F(PickerFormTest, ClickingARowAndMoveToSelectTheRowShown)
{
    // One row: clicking it then Select works the first time.
    normal(1);
    auto one = open(6, 8);
    ASSERT_EQ(one->RowCount(), 1);
    const QModelIndex only = one->cxCompGrid->model()->index(0, 2);
    // select() changes the selection but leaves the current index alone, and no mouse event takes
    // place, so clicked is emitted by hand. The picker has to take its current record from that
    // click.
    one->cxCompGrid->selectionModel()->select(only, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit one->cxCompGrid->clicked(only);
    EXPECT_EQ(one->CurrentRow().compId, 1);

    // Three rows: the clicked row is the current record, MoveTo selects the row of its competition.
    normal(2);
    normal(3);
    auto three = open(6, 8);
    ASSERT_EQ(three->ListedIds(), (QList<int>{1, 2, 3}));
    // Ids run in display order, so row 0 holds competition 1 and row 2 holds competition 3, hence
    // row + 1.
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = three->cxCompGrid->model()->index(row, 2);
        three->cxCompGrid->selectionModel()->select(index,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        emit three->cxCompGrid->clicked(index);
        EXPECT_EQ(three->CurrentRow().compId, row + 1) << row;
    }
    // The reverse direction: MoveTo gets a competition id and has to move both the grid's current
    // index and the current record. If only one moved, Select would act on a different row from
    // the one highlighted.
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(three->MoveTo(id));
        EXPECT_EQ(three->cxCompGrid->currentIndex().row(), id - 1) << id;
        EXPECT_EQ(three->CurrentRow().compId, id) << id;
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(PickerFormTest, TheStatisticsModesOpenTheirViewsForTheCompetition)
{
    normal(1, {{"NAME", "Winter League"}});
    TStatsModule stats(conn());
    // Each view as it opens: its kind, competition and caption, then closed.
    QStringList opened;
    // Registered for QDialog, so one handler catches all the views and tells them apart by
    // qobject_cast. The last branch records the class name, so an unexpected window shows up by
    // name in the failed comparison.
    test::OnModal<QDialog> view([&](QDialog &window) {
        if (auto *s = qobject_cast<TViewStatsForm *>(&window))
            opened << QStringLiteral("Statistics|%1|%2|%3|%4")
                          .arg(s->CompID)
                          .arg(s->StatsKind == PlayerSeasonStatsKind ? "Player" : "TeamStats")
                          .arg(s->windowTitle())
                          .arg(s->SportID);
        else if (auto *v = qobject_cast<TViewVotingForm *>(&window))
            opened << QStringLiteral("Voting Tally|%1|%2").arg(v->CompID).arg(v->FTag);
        else if (auto *r = qobject_cast<TViewRoundStatsForm *>(&window))
            opened << QStringLiteral("Round Statistics|%1").arg(r->compName());
        else
            opened << QString::fromLatin1(window.metaObject()->className());
        window.reject();
    });
    // Modes 14 and 15 open the same voting window and differ only in its FTag, 0 or 1. Modes 7 and
    // 18 share the statistics window and differ in StatsKind and caption.
    const struct
    {
        int mode, tag;
        const char *expected;
    } cases[] = {
        {7, 10, "Statistics|1|Player|Player Statistics - Winter League|1"},
        {18, 12, "Statistics|1|TeamStats|Team Statistics - Winter League|1"},
        {14, 2, "Voting Tally|1|0"},
        {15, 2, "Voting Tally|1|1"},
        {17, 11, "Round Statistics|Winter League"},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so the comparison with a one-item list fails both when nothing
        // opens and when a second window appears.
        opened.clear();
        auto form = open(c.mode, c.tag);
        ASSERT_TRUE(form->MoveTo(1)) << c.mode;
        form->SelectClick();
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.expected)}) << c.mode;
    }
}

// The analyses open the pick list as a window of its own over the focused
// competition: the fair-play mode on Select, home and away and the double
// ups (through their settings window) from the pop-up menu.
TEST_F(PickerFormTest, TheAnalysesOpenThePickListOverTheCompetition)
{
    normal(1, {{"NAME", "Winter League"}, {"SPORT_ID", 10}});  // the sport the fair-play mode lists
    QStringList opened;
    test::OnModal<TParamExpertForm> pickList([&](TParamExpertForm &list) {
        // The suffix is added when the list is not a visible top-level window. The text then no
        // longer equals the expected caption, so one comparison covers both caption and
        // visibility.
        opened << list.windowTitle() +
                      (QApplication::topLevelWidgets().contains(&list) && list.isVisible() ? "" : " (not shown)");
        list.reject();
    });
    // Accepts the settings as they stand through OKClick, then closes the window. The count
    // checked at the end shows that only one of the three cases came this way.
    test::OnModal<TSelectDoubleUpForm> doubleUps([&](TSelectDoubleUpForm &settings) {
        settings.OKClick();
        settings.reject();
    });
    const struct
    {
        int mode;
        // A pointer to member lets the table name an action before any form exists. It is applied
        // to the picker opened for that case.
        QAction *TPickCompForm::*action;  // null: Select
        const char *expected;
    } cases[] = {
        {19, nullptr, "Fair Play Points for Winter League"},
        {1, &TPickCompForm::HomeAway, "Home/Away Analysis for Winter League"},
        {1, &TPickCompForm::DoubleUpSelected, "Double Ups"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        opened.clear();
        auto form = open(c.mode, 0);
        ASSERT_TRUE(form->MoveTo(1));
        if (c.action)
            ((*form).*(c.action))->trigger();
        else
            form->SelectClick();
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.expected)});
    }
    EXPECT_EQ(doubleUps.count, 1);
    EXPECT_EQ(dialogs.pending(), 0);
}

// The finals wizard opens over the picker and the window behind it: neither
// is minimised (minimising the picker took its owner, the main window, with
// it and left an empty desktop behind the wizard).
TEST_F(PickerFormTest, TheFinalsWizardOpensWithTheWindowsBehindItShown)
{
    normal(1, {{"NAME", "Winter League"}});
    // Declared before the form so that it is destroyed after it. A QWidget deletes its children,
    // so the other order would delete the picker twice, once here and once by the unique_ptr.
    QWidget owner;
    owner.show();
    // Built by hand instead of with open(), because this picker needs an owner window.
    auto form = std::make_unique<TPickCompForm>(conn(), &owner);
    form->Mode = 4;
    form->Tag = 0;
    form->setRemembersPosition(false);
    form->show();
    ASSERT_TRUE(form->MoveTo(1));
    TStatsModule stats(conn());
    // The flags are read inside the handler, the only time the wizard is up. They start as false,
    // so a wizard that never opens fails the test too.
    bool opened = false, pickerShown = false, ownerShown = false;
    test::OnModal<TWizardFinalsForm> wizard([&](TWizardFinalsForm &w) {
        opened = w.CompID == 1;
        pickerShown = form->isVisible() && !form->isMinimized();
        ownerShown = owner.isVisible() && !owner.isMinimized();
        // Queued before reject(), because closing the wizard asks this question during that call.
        dialogs.answer(Button::Yes, "cancel the creation of finals matches");
        w.reject();
    });
    form->SelectClick();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(pickerShown);
    EXPECT_TRUE(ownerShown);
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(PickerFormTest, CancellingTheAllLaddersRebuildBringsTheListBack)
{
    for (int id = 1; id <= 3; ++id)
        normal(id);
    TStatsModule stats(conn());
    // Starts on the last row, so that a list which merely returned to its first row after the
    // rebuild would be noticed.
    LastChoices().LastCompID = 3;
    auto form = open(6, 8);
    ASSERT_EQ(form->CurrentRow().compId, 3);
    // Cancels at position 1 with three ladders to rebuild, so the run stops partway and the
    // message about unfinished ladders is due.
    CancelAfter progress(1);
    form->ProgressOverride = &progress;
    form->BuildAllClick();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, "Rebuilding cancelled, not all ladders have been rebuilt");
    EXPECT_EQ(form->CurrentRow().compId, 3);
    // A picker left busy refuses to close, so the flag has to be cleared on the cancelled path as
    // well.
    EXPECT_FALSE(form->Busy);
}

TEST_F(PickerFormTest, RebuildsNeedTheirRightsAndBusyKeepsThePickerOpen)
{
    normal(1);
    TStatsModule stats(conn());
    auto form = open(6, 8);
    QString level(50, QLatin1Char('T'));
    // RightPosition counts from 1 and QString from 0, hence the - 1. The string is loaded after
    // the picker has opened, so the refusal shows that the right is checked at the click.
    level[RightPosition(wkDelete) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(level);
    form->RebuildClick();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, AreaRightsRefusal);

    // While Busy is set, close() must leave the window visible. Once it is cleared, the same call
    // closes it.
    form->Busy = true;
    form->close();
    EXPECT_TRUE(form->isVisible());
    form->Busy = false;
    form->close();
    EXPECT_FALSE(form->isVisible());
}

// ------------------------------------------------------------------ bracket window

TEST_F(PickerFormTest, ByeProcessedAndUndoneByDoubleClicks)
{
    // Three competitors in a bracket for four leave one side empty, which makes the bye.
    addComp(7, {{"COMPSTYLE", 2}, {"STARTED", "T"}, {"NUM_TEAMS", 4}, {"DISPLAYORDER", 7}});
    for (int t = 1; t <= 3; ++t)
        addCompetitor(7, t);
    // WINNERTO and WINNERPOS say which match and which side the winner moves on to. A 0 in both,
    // as in match 703, means that there is no further match.
    const auto match = [&](int id, int round, int number, int t1, int t2, int winnerTo, int winnerPos) {
        insertRow("MATCHES", {{"MATCH_ID", id}, {"COMP_ID", 7}, {"GROUPNO", -1}, {"ROUNDNO", round},
                              {"MATCH_NUMBER", number}, {"TEAM_1", t1}, {"TEAM_2", t2}, {"PLAYED", "F"},
                              {"WINNERTO", winnerTo}, {"WINNERPOS", winnerPos}, {"RESULTDESC1", "Unplayed"},
                              {"RESULTDESC2", "Unplayed"}, {"RECSTATUS", 1}});
    };
    match(701, 1, 1, 1, 2, 703, 1);
    // Team 3 against -1 is the bye. Its winner goes to side 2 of match 703, whose teams are both 0
    // until they are known.
    match(702, 1, 2, 3, -1, 703, 2);
    match(703, 2, 3, 0, 0, 0, 0);
    // The same links seen from the final: each side names the match it comes from, with 'W' for
    // its winner.
    exec("update MATCHES set TEAM1FROM=701, TEAM2FROM=702, TEAM1HOWTHERE='W', TEAM2HOWTHERE='W' where MATCH_ID=703");

    TTournamentGridForm grid(conn());
    grid.CompID = 7;
    grid.BracketGroupNo = -1;
    grid.setRemembersPosition(false);
    grid.show();
    EXPECT_EQ(grid.TournamentGrid->columnCount(), 3);
    EXPECT_EQ(grid.TournamentGrid->rowCount(), 5);
    EXPECT_EQ(grid.MatchLabelCount, 3);
    EXPECT_FALSE(grid.PathGroup->isVisibleTo(&grid));

    // The arguments are row, then column, while cellAt takes column first, so cellAt(1, 3) below
    // is this same cell. The first-round matches sit in rows 1 and 3, and the final between them
    // in row 2 of the next column.
    grid.CellDoubleClicked(3, 1);  // the bye
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=702").toString(), "T");
    EXPECT_EQ(scalar("select TEAM_2 from MATCHES where MATCH_ID=703").toInt(), 3);
    // Side 1 still waits for the winner of match 1 and shows as W1, while side 2 now shows the
    // team together with where it came from.
    EXPECT_TRUE(grid.Bracket().cellAt(2, 2)->text.startsWith("3. W1 vs Team 3(W2)"));

    grid.CellDoubleClicked(3, 1);  // played now: undone
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=702").toString(), "F");
    // Undoing has to take the team back out of the final as well as reset the bye. Otherwise the
    // final would keep a finalist from an unplayed match.
    EXPECT_EQ(scalar("select TEAM_2 from MATCHES where MATCH_ID=703").toInt(), 0);
    EXPECT_TRUE(BracketCellUnplayed(grid.Bracket().cellAt(1, 3)->text));

    // Both sides known: the match entry of the first match, for the grid's kind of competitor.
    grid.CellDoubleClicked(1, 1);
    ASSERT_EQ(outerWindows.opened.size(), 1);
    EXPECT_TRUE(outerWindows.opened[0].startsWith("Full Match Entry|")) << outerWindows.opened[0].toStdString();
}

// ------------------------------------------------------------------ finals wizard

class FinalsWizardTest : public PickerFormTest
{
protected:
    // A normal competition of six teams whose one round is played, ladder
    // positions 1..6 in team order, 4 teams to progress.
    void readyCompetition()
    {
        normal(9, {{"NUM_TEAMS", 6}, {"TEAMS_REGISTERED", 6}, {"NUM_ROUNDS", 1}, {"LAST_ROUND_PLAYED", 1},
                   {"TEAMSTOPROGRESS", 4}, {"FINALS_SYSTEM", 29}});
        for (int t = 1; t <= 6; ++t) {
            addCompetitor(9, t, -1, t);
            exec("insert into LADDERS2 (COMPID, TEAMID, ROUNDNO, GROUPNO, POSN) values (9, ?, 1, -1, ?)", {t, t});
        }
        insertRow("MATCHES", {{"MATCH_ID", 990}, {"COMP_ID", 9}, {"GROUPNO", -1}, {"ROUNDNO", 1},
                              {"TEAM_1", 1}, {"TEAM_2", 2}, {"PLAYED", "T"}, {"RECSTATUS", 1}});
    }
    // Counts competitor rows in group 1001, the group number that the finals matches also carry.
    int finalists() { return count("select count(*) from COMPETITORS where COMPID=9 and GROUPNO=1001"); }
};

TEST_F(FinalsWizardTest, StartedFinalsOfferOnlyTheNoActionLine)
{
    readyCompetition();
    // One played match in group 1001 is enough for the finals to count as started: state 4 here,
    // against 5 for the same competition without it.
    insertRow("MATCHES", {{"MATCH_ID", 991}, {"COMP_ID", 9}, {"GROUPNO", 1001}, {"ROUNDNO", 2}, {"TEAM_1", 1},
                          {"TEAM_2", 2}, {"PLAYED", "T"}, {"RECSTATUS", 1}});
    TWizardFinalsForm wizard(conn());
    wizard.setRemembersPosition(false);
    wizard.OpenForCompetition(9);
    wizard.show();
    EXPECT_EQ(wizard.FinalsState, 4);
    ASSERT_EQ(wizard.ActionLines.size(), 1);
    EXPECT_EQ(wizard.ChosenAction(), 6);
    EXPECT_TRUE(wizard.btnFinish->isEnabled());
    EXPECT_FALSE(wizard.btnNext->isEnabled());
    wizard.FinishClick();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // Finishing with this action must leave the existing finals match in place.
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=9 and GROUPNO=1001 and RECSTATUS=1"), 1);
}

// The templates button opens the finals systems for an administrator with
// the Finals Systems area; without it the refusal names the area and nothing
// opens.
TEST_F(FinalsWizardTest, TheTemplatesButtonNeedsTheFinalsSystemsArea)
{
    readyCompetition();
    int opened = 0;
    test::OnModal<TEditFixturesForm> close([&](TEditFixturesForm &f) {
        ++opened;
        f.reject();
    });
    TWizardFinalsForm wizard(conn());
    wizard.setRemembersPosition(false);
    wizard.OpenForCompetition(9);
    wizard.show();
    wizard.btnEditTemplates->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // The rights change while the wizard is open. click() does nothing on a disabled button, so
    // the box that follows shows that the button stays enabled and its handler makes the check.
    UserRights().LoadFromLevelStr(test::LevelWithout(raFinalsSystems));
    wizard.btnEditTemplates->click();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().last().text, AreaRefusalText());
}

TEST_F(FinalsWizardTest, ReadyFinalsPreselectTheTopTeamsAndCheckTheCount)
{
    readyCompetition();
    TWizardFinalsForm wizard(conn());
    wizard.setRemembersPosition(false);
    wizard.OpenForCompetition(9);
    wizard.show();
    EXPECT_EQ(wizard.FinalsState, 5);
    wizard.ChooseAction(0);  // "Draw up the finals fixture"
    EXPECT_EQ(wizard.ChosenAction(), 4);
    wizard.NextClick();
    ASSERT_EQ(wizard.currentPage(), 1);
    wizard.ChooseTemplate(29);  // top 4
    EXPECT_EQ(wizard.TeamsRequired, 4);
    wizard.NextClick();
    ASSERT_EQ(wizard.currentPage(), 2);
    // Entering the page already selects four of the six teams, matching the count that the
    // template requires.
    EXPECT_EQ(wizard.SelectedCandidateCount(), 4);

    struct Case
    {
        int selected;
        bool warned, refused, passes;
    };
    // Four teams are required. Five are refused outright, two bring up a question that is answered
    // No here, and three pass without a box. The passing case comes last because the stored
    // finalists are read after the loop.
    const Case cases[] = {{5, false, true, false}, {2, true, false, false}, {3, false, false, true}};
    for (const Case &c : cases) {
        // Cleared so that the box count belongs to this case alone.
        dialogs.clear();
        if (c.warned)
            dialogs.answer(Button::No, "You have selected 2 competitors");
        wizard.SelectCandidates(c.selected);
        EXPECT_EQ(wizard.ValidatePage(2), c.passes) << c.selected;
        EXPECT_EQ(dialogs.asked().size(), (c.warned || c.refused) ? 1 : 0) << c.selected;
        EXPECT_EQ(dialogs.pending(), 0);
    }
    // Three stored in the connection's temporary table, numbered in list order.
    EXPECT_EQ(TemporaryFinalists(conn(), 9), (QList<QPair<int, int>>{{1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(FinalsWizardTest, TheCandidateGridShowsEachTeamsLadderFigures)
{
    readyCompetition();
    // Only team 1 gets figures. The percentage has three decimals so that the rounding to "123.46"
    // can be seen.
    exec("update LADDERS2 set WON=3, LOST=1, DRAWN=0, PERCENTAGE=123.456, POINTS=12 where COMPID=9 and TEAMID=1");
    TWizardFinalsForm wizard(conn());
    wizard.setRemembersPosition(false);
    wizard.OpenForCompetition(9);
    wizard.show();
    QTableWidget *grid = wizard.CandidateGrid;
    QStringList captions;
    for (int c = 0; c < grid->columnCount(); ++c)
        captions << grid->horizontalHeaderItem(c)->text();
    // A normal competition: no group column, the ladder position under "Posn".
    EXPECT_EQ(captions, (QStringList{"Team Name", "Group No", "Posn", "Rnd", "Won", "Lost", "Drawn", "Perc", "Pts"}));
    EXPECT_TRUE(grid->isColumnHidden(1));
    ASSERT_EQ(grid->rowCount(), 6);
    QStringList first;
    for (int c = 0; c < grid->columnCount(); ++c)
        first << grid->item(0, c)->text();
    EXPECT_EQ(first, (QStringList{"Team 1", "-1", "1", "1", "3", "1", "0", "123.46", "12"}));
    // Row 5 holding position 6 shows that the rows follow the ladder order.
    EXPECT_EQ(grid->item(5, 2)->text(), "6");
}

TEST_F(FinalsWizardTest, TheRealGeneratorDrawsTheFinalistsIntoTheFinalsGroup)
{
    readyCompetition();
    // Answers the generator's questions in place of its window, choosing template 29 and keeping
    // the range of rounds it was offered.
    class ChooseTemplate : public fixtures::FixtureWizard
    {
    public:
        bool Execute(const fixtures::FixtureWizardSetup &s, fixtures::FixtureWizardChoice &c) override
        {
            c.fixtureId = 29;
            c.startRound = s.startRound;
            c.endRound = s.endRound;
            return true;
        }
    } fixtureWizard;
    pennant::testing::TestFixtureWindows windows;  // the drawn finals go to the match picker
    TWizardFinalsForm wizard(conn());
    // Hands the wizard the real generator. The lambda captures fixtureWizard by reference, which
    // holds because that object is declared before the wizard and so outlives it.
    wizard.DrawFixture = [&](int compId, int group, int mode, int type) {
        return fixtures::CreateFixture(conn(), compId, group, fixtures::DrawMode(mode), type, fixtureWizard);
    };
    wizard.setRemembersPosition(false);
    wizard.OpenForCompetition(9);
    wizard.show();
    wizard.ChooseAction(0);
    wizard.NextClick();
    wizard.ChooseTemplate(29);
    wizard.NextClick();
    // Leaves the candidate page with the four preselected teams, which is the required number, so
    // no question comes up on the way to the last page.
    wizard.NextClick();
    ASSERT_EQ(wizard.currentPage(), 3);
    EXPECT_TRUE(wizard.btnFinish->isEnabled());
    dialogs.setStrictMessages(false);
    wizard.FinishClick();
    // If the wizard did not accept, the failure text carries the last message box, which usually
    // tells why.
    EXPECT_EQ(wizard.result(), QDialog::Accepted) << (dialogs.asked().isEmpty() ? std::string()
                                                                               : dialogs.asked().last().text.toStdString());
    EXPECT_EQ(finalists(), 4);
    EXPECT_GT(count("select count(*) from MATCHES where COMP_ID=9 and GROUPNO=1001 and RECSTATUS=1"), 0);
    EXPECT_EQ(windows.opened, QStringList{"match picker"});
}

TEST_F(FinalsWizardTest, AFailedDrawIsShownKeepsTheWizardOpenAndLeavesNoFinalists)
{
    readyCompetition();
    TWizardFinalsForm wizard(conn());
    // Returns 2 without drawing anything, which the wizard has to treat as a failed draw.
    wizard.DrawFixture = [](int, int, int, int) { return 2; };
    wizard.setRemembersPosition(false);
    wizard.OpenForCompetition(9);
    wizard.show();
    wizard.ChooseAction(0);
    wizard.NextClick();
    wizard.ChooseTemplate(29);
    wizard.NextClick();
    wizard.NextClick();
    wizard.FinishClick();
    EXPECT_TRUE(wizard.isVisible());
    // A successful draw leaves four rows here, so finalists entered for the attempt must not
    // remain once it has failed.
    EXPECT_EQ(finalists(), 0);
}

} // namespace
