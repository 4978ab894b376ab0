// The competition form's drawing and dating commands offscreen, with the real
// fixture wizard answered by script; the autofill and insert-team dialogs.
#include "CompFixture.h"
#include "TestFixtureWindows.h"

#include <competitions/forms/AutofillForm.h>
#include <competitions/forms/CompsForm.h>
#include <competitions/forms/CompsFormDraw.h>
#include <competitions/forms/CompsFormOfficials.h>
#include <competitions/forms/InsertTeamForm.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <platform/dialogs/Hooks.h>
#include <shell/forms/FormHooks.h>
#include <fixtures/DrawDriver.h>
#include <fixtures/forms/FixtureWizardForm.h>
#include <OnModal.h>

#include <OnModal.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// Drives the competition form's draw, date and officials tabs, and the autofill and insert-team
// dialogs, by clicking their buttons and reading the database afterwards. A test writes its
// competition first and then calls open(), which loads the form from those rows. When a row is
// changed behind the form, the form is opened again to see the change. The fixture wizard is
// answered by the hook wizard, which either cancels or accepts according to cancelWizard, and
// message questions take their answers from the queue in dialogs.
class CompDrawFormsTest : public CompTest
{
protected:
    void SetUp() override
    {
        // Grants the rights before a form is built. TearDown() clears them again so that they do
        // not carry over into other tests.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        // The view settings are static members of the form class and outlive a form, so each test
        // starts by setting them to the same values.
        TCompsForm::ViewStage = QLatin1Char('N');
        TCompsForm::ViewLevel = 0;
    }
    void TearDown() override
    {
        UserRights().Clear();
    }
    // A twelve-team round robin of 18 rounds on the 12-team template.
    void twelveTeams(int registered)
    {
        addComp(1, {{"NUM_TEAMS", 12}, {"TEAMS_REGISTERED", registered}, {"NUM_ROUNDS", 18}, {"FIXTURE_ID", 11},
                    {"STARTED", "F"}, {"LAST_ROUND_PLAYED", 0}, {"COMPETITORTYPE", 1}, {"USEROUNDDATES", "F"},
                    {"DEF_START_TIME", QTime(14, 0)}, {"MATCHDURATION", 90}, {"ABBREVIATION", "TG"}});
        // The teams get the ids 101, 102 and so on. The count matches TEAMS_REGISTERED, so the
        // number stored and the competitor rows agree.
        for (int k = 1; k <= registered; ++k)
            addCompetitor(1, 100 + k, -1, k, k);
    }
    // The id, style and mode are set before FormShow(), which loads the form from them. The style
    // is read from the competition's row, so the two cannot differ.
    std::unique_ptr<TCompsForm> open(int compId)
    {
        auto form = std::make_unique<TCompsForm>(conn());
        form->CompID = compId;
        form->CompStyle = scalar("select CompStyle from Comp where Comp_ID=?", {compId}).toInt();
        form->FormMode = 2;
        form->FormShow();
        return form;
    }
    // The result is dereferenced at once, so the form must already have its draw tabs. The
    // reference is good only as long as that form lives.
    static TCompDrawTabs &draw(TCompsForm &form) { return *form.findChild<TCompDrawTabs *>(); }

    pennant::testing::TestFixtureWindows fixtureWindows;
    bool cancelWizard = false;
    // The fixture wizard the draw opens: cancelled, or OK on manual allocation.
    test::OnModal<TFixtureWizardForm> wizard{[this](TFixtureWizardForm &form) {
        // The hook runs while the wizard is open inside the click on GenerateButton. It reads
        // cancelWizard at that moment, so a test sets the flag before clicking.
        if (cancelWizard) {
            form.reject();
            return;
        }
        form.ManualAllocationItem->setChecked(true);
        form.OKBtnClick();
    }};
};

TEST_F(CompDrawFormsTest, TwelveOfTwelveTeamsGenerateAndUndoFollowsThePlayedRounds)
{
    twelveTeams(12);
    auto form = open(1);
    TCompDrawTabs &d = draw(*form);
    EXPECT_TRUE(d.GenerateButton->isEnabled());
    EXPECT_FALSE(d.UndoButton->isEnabled());

    // The wizard cancelled: nothing drawn, FixtureGenerated unchanged.
    cancelWizard = true;
    d.GenerateButton->click();
    EXPECT_FALSE(form->FixtureGenerated);
    EXPECT_EQ(count("select count(*) from Matches where Comp_ID=1"), 0);

    cancelWizard = false;
    d.GenerateButton->click();
    EXPECT_TRUE(form->FixtureGenerated);
    // Twelve teams make six matches a round, and 18 rounds of them give 108 rows.
    EXPECT_EQ(count("select count(*) from Matches where Comp_ID=1 and Recstatus=1"), 6 * 18);
    // The drawn matches are shown (the picker is another part's window).
    EXPECT_EQ(fixtureWindows.opened.last(), "match picker");
    EXPECT_EQ(scalar("select Started from Comp where Comp_ID=1").toString(), "T");
    EXPECT_TRUE(d.UndoButton->isEnabled());
    EXPECT_TRUE(d.KnockoutUndoButton->isEnabled());

    exec("Update Comp set Last_Round_Played=1 where Comp_ID=1");
    // Last_Round_Played was changed in the database, so a new form is opened to read it. The
    // reference d belonged to the form replaced here, which is why draw() is called again.
    form = open(1);
    EXPECT_FALSE(draw(*form).UndoButton->isEnabled());
    exec("Update Comp set Last_Round_Played=0 where Comp_ID=1");
    form = open(1);
    // Two answers are needed: one for the question and one for the notice "Fixture has been
    // undone." that follows it.
    dialogs.answer(ui::Button::Yes, "Are you sure you wish to undo this fixture?").answer(ui::Button::Yes);
    draw(*form).UndoButton->click();
    EXPECT_EQ(count("select count(*) from Matches where Comp_ID=1 and Recstatus=1"), 0);
    EXPECT_TRUE(dialogs.asked().last().text == "Fixture has been undone.");
}

TEST_F(CompDrawFormsTest, TheDateChoicesKeepTheirMeaningUnderTheCustomersWords)
{
    // The customer's words on every caption and choice ("Finals" reads
    // "Playoffs", "Round Dates" reads "Match Dates"): each choice still
    // picks what it stands for.
    const QStringList saved = TerminologyList();
    // The words are given in the singular, yet the plural follows: "Finals" is expected as
    // "Playoffs" and "Round Dates" as "Match Dates". The list in saved puts the former words back
    // at the end.
    InstallTerminology({QStringLiteral("Competition=Event"), QStringLiteral("Official=Steward"),
                        QStringLiteral("Player=Athlete"), QStringLiteral("Team=Squad"), QStringLiteral("Club=Society"),
                        QStringLiteral("Member=Person"), QStringLiteral("Final=Playoff"), QStringLiteral("Round=Match")});
    InstallFormHooks();
    twelveTeams(12);
    {
        // The form lives in this inner block so that it is gone before the hook and the customer's
        // words are taken away.
        auto form = open(1);
        form->show();
        TCompDrawTabs &d = draw(*form);
        auto *type = qobject_cast<QComboBox *>(form->editor(QStringLiteral("USEROUNDDATES")));
        ASSERT_NE(type, nullptr);
        // The choice is looked up by its stored value "T" and not by its caption, because the
        // caption is what the terminology changes.
        const int roundDates = type->findData(QStringLiteral("T"));
        ASSERT_GE(roundDates, 0);
        EXPECT_EQ(type->itemText(roundDates), QStringLiteral("Match Dates"));
        EXPECT_TRUE(d.RoundDatesBox->isHidden());
        emit type->activated(roundDates);
        // isHidden() tells whether the box itself was hidden. isVisible() would also depend on its
        // parents, such as a tab page that is not in front.
        EXPECT_FALSE(d.RoundDatesBox->isHidden());
        EXPECT_TRUE(d.ExceptionDatesBox->isHidden());

        const int finals = d.DateGroup->findData(1001);
        ASSERT_GE(finals, 0);
        EXPECT_EQ(d.DateGroup->itemText(finals), QStringLiteral("Playoffs"));
        d.DateGroup->setCurrentIndex(finals);
        // Setting the index in code does not emit activated(), which Qt keeps for a choice by the
        // user, so the test emits it itself.
        emit d.DateGroup->activated(finals);
        EXPECT_EQ(form->RoundDateGroupNo, 1001);
        // The scoring template's and the statistics' buttons stand in their boxes.
        ASSERT_NE(d.ScoringTemplateButton, nullptr);
        // The box is asked for by its untranslated name although the words on screen have changed.
        EXPECT_EQ(d.ScoringTemplateButton->parentWidget(), form->box(QStringLiteral("Scoring Template")));
        auto &o = *form->findChild<TCompOfficialsTabs *>();
        ASSERT_EQ(o.StatButtons.size(), 5);
        EXPECT_EQ(o.StatButtons.at(0)->parentWidget(), form->box(QStringLiteral("Statistics")));
        form->close();
    }
    ui::setFormSetupHook({});
    InstallTerminology(saved);
}

TEST_F(CompDrawFormsTest, ElevenOfTwelveCannotGenerate)
{
    // One team short of NUM_TEAMS is enough to keep the button disabled.
    twelveTeams(11);
    auto form = open(1);
    EXPECT_FALSE(draw(*form).GenerateButton->isEnabled());
}

TEST_F(CompDrawFormsTest, TheDateTypeChoosesTheListAndAddsGoToTheShownGroup)
{
    twelveTeams(12);
    // Competition 0 makes this a shared exception date, so the list of competition 1 shows it too.
    insertRow("EXDATE", {{"EXCEPTION_DATE", QDate(2025, 4, 2)}, {"COMP_ID", 0}, {"REASON", "Holiday"}});
    exec("Update Comp set UseRoundDates='T' where Comp_ID=1");
    auto form = open(1);
    TCompDrawTabs &d = draw(*form);
    EXPECT_FALSE(d.RoundDatesBox->isHidden());
    EXPECT_TRUE(d.ExceptionDatesBox->isHidden());
    EXPECT_EQ(d.DateGroup->currentText(), "Normal Season");
    // Replaces the date dialog of the tab and gives 8 March whatever was proposed. The round
    // number stays as proposed.
    d.roundDateDialog = [](TRoundDateEntry &e) {
        e.date = QDate(2025, 3, 8);
        return true;
    };
    d.AddRoundDateButton->click();
    d.ChooseDateGroup(1001);
    EXPECT_EQ(form->RoundDateGroupNo, 1001);
    d.AddRoundDateButton->click();
    // Both rows have round 1: the finals group counts its rounds separately from the normal
    // season.
    EXPECT_EQ(rows("select GroupNo, RoundNo, RoundDate from CompDates where CompID=1 order by GroupNo"),
              (QStringList{"-1/1/2025-03-08", "1001/1/2025-03-08"}));
    // The grid shows the finals group at this point, so one of the two stored rows is listed.
    EXPECT_EQ(d.RoundDates.recordCount(), 1);
    EXPECT_EQ(d.RoundDatesGrid->model()->index(0, 4).data().toString(), "Saturday");
    // Edit and delete work on the row chosen in the grid.
    d.ChooseDateGroup(-1);
    d.AddRoundDateButton->click();  // round 2 (the dialog answers 8 March again)
    // The second row is round 2. The edit changes its games and leaves the date, and the delete
    // then takes round 1 from the first row, so "2/2025-03-08/5" remains.
    d.RoundDatesGrid->setCurrentIndex(d.RoundDatesGrid->model()->index(1, 0));
    d.roundDateDialog = [](TRoundDateEntry &e) {
        e.games = 5;
        return true;
    };
    d.EditRoundDateClick();
    d.RoundDatesGrid->setCurrentIndex(d.RoundDatesGrid->model()->index(0, 0));
    dialogs.answer(ui::Button::Yes, "Are you sure you wish to delete this round date?");
    d.DeleteRoundDateButton->click();
    EXPECT_EQ(rows("select RoundNo, RoundDate, Games from CompDates where CompID=1 and GroupNo=-1"),
              QStringList{"2/2025-03-08/5"});

    d.ChooseDateType(false);
    EXPECT_TRUE(d.RoundDatesBox->isHidden());
    EXPECT_EQ(d.ExceptionDates.recordCount(), 1);
    EXPECT_EQ(d.ExceptionDatesGrid->model()->index(0, 3).data().toString(), "Wednesday");
}

TEST_F(CompDrawFormsTest, AutofillDialogShowsAndReturnsItsValues)
{
    struct Case
    {
        int frequency;
        QString shown;
        int returned;
    };
    for (const Case &c : {Case{7, "Weekly", 7}, Case{1, "Daily", 1}}) {
        TAutofillForm form;
        // The first two values are the round range. The 300 lies above the limit of the box and is
        // cut to 256 when shown.
        form.OpenFormWith({3, 300, QDate(2025, 3, 1), c.frequency, 0, false});
        EXPECT_EQ(form.FrequencyCombo->currentText(), c.shown);
        EXPECT_EQ(form.FromEdit->value(), 3);
        EXPECT_EQ(form.ToEdit->value(), 256);  // the boxes take 1 to 256
        // A frequency of 7 days is shown as every 1 "Weekly" and returned as 7 again, while 1 day
        // is shown as every 1 "Daily".
        EXPECT_EQ(form.EveryEdit->value(), 1);
        form.NoExceptionDates->setChecked(true);
        ASSERT_TRUE(form.OkClick());
        EXPECT_EQ(form.Params.Frequency, c.returned);
        EXPECT_EQ(form.Params.StartDate, QDate(2025, 3, 1));
        EXPECT_TRUE(form.Params.NoExceptionDates);
    }
    TAutofillForm form;
    form.OpenFormWith({1, 10, QDate(2025, 3, 1), 7, 1, true});
    // February has no 31st, so OK is refused: the dialog keeps its result 0 and Params keeps the
    // start date it was opened with.
    form.StartingEdit->setText("31/02/2025");
    EXPECT_FALSE(form.OkClick());
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(form.Params.StartDate, QDate(2025, 3, 1));
}

// Autofill of the round dates opens the dialog as a window of its own, on
// every round from the competition's start date, and fills the rounds it
// returns.
TEST_F(CompDrawFormsTest, AutofillOpensTheDialogAndFillsTheRoundsItReturns)
{
    twelveTeams(12);
    exec("update COMP set START_DATE=? where COMP_ID=1", {QDate(2025, 3, 1)});
    auto form = open(1);
    QStringList offered;
    bool topLevel = false;
    pennant::test::OnModal<TAutofillForm> dialog([&](TAutofillForm &f) {
        // The offered values are noted before the hook changes them. The hook then acts as the
        // user would, with a first round, a start date and a click on OK.
        offered << QStringLiteral("%1-%2 from %3").arg(f.FromEdit->value()).arg(f.ToEdit->value()).arg(f.StartingEdit->text());
        topLevel = QApplication::topLevelWidgets().contains(&f) && f.isVisible();
        f.FromEdit->setValue(17);
        f.StartingEdit->setText("05/04/2025");
        f.btnOK->click();
    });
    // The call returns after the dialog has closed, so the hook has already run when the checks
    // below begin.
    draw(*form).AutoFillClick();
    EXPECT_EQ(dialog.count, 1);
    EXPECT_TRUE(topLevel);
    EXPECT_EQ(offered, QStringList{"1-18 from 01/03/2025"});
    // The last round was left at 18, so two rounds are filled: 17 on 5 April and 18 a week later.
    // Rounds 1 to 16 get no rows.
    EXPECT_EQ(rows("select ROUNDNO, ROUNDDATE from COMPDATES where COMPID=1 and GROUPNO=-1 order by 1"),
              (QStringList{"17/2025-04-05", "18/2025-04-12"}));
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(CompDrawFormsTest, InsertTeamFormEntersTheSelectedTeams)
{
    addComp(1, {{"NUM_TEAMS", 6}, {"TEAMS_REGISTERED", 0}, {"COMPETITORTYPE", 1}, {"STARTED", "F"}});
    for (int t = 11; t <= 13; ++t)
        addTeamRow(t);
    TInsertTeamForm form(conn());
    form.CompID = 1;
    form.FormShow();
    ASSERT_EQ(form.FIBTeamQuery.recordCount(), 3);
    // OK with nothing selected closes and writes nothing.
    form.InsertTeamsClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from Competitors where CompID=1"), 0);

    // The result is reset because the first click already left it at Accepted. Without this the
    // check after the second click would prove nothing.
    form.setResult(0);
    form.selectTeams({11, 13});
    EXPECT_EQ(form.SelectionStatus->text(), "2 team(s) selected");
    form.IncludePlayers->setChecked(false);
    form.InsertTeamsClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Numbers are given in sequence to the teams entered, so skipping team 12 leaves no gap: 11
    // gets 1 and 13 gets 2.
    EXPECT_EQ(rows("select CompetitorID, CompetitorNo from Competitors where CompID=1 order by 1"),
              (QStringList{"11/1", "13/2"}));
    // Historical teams on request.
    exec("Update Teams set Recstatus=0 where Team_ID=12");
    form.RefreshTeamList();
    // Teams 11 and 13 are entered by now and no longer offered, and team 12 has just become
    // historical, so the list is empty. The second filter choice brings team 12 back.
    EXPECT_EQ(form.FIBTeamQuery.recordCount(), 0);
    form.StatusFilter->setCurrentIndex(1);
    EXPECT_EQ(form.FIBTeamQuery.recordCount(), 1);
}

} // namespace


namespace {

TEST_F(CompDrawFormsTest, OfficialsTabListsAndRemovesAndCricketPointsSaveWithTheForm)
{
    // The tables are emptied so that the rows below are the only ones. The last check reads
    // ResultCtrl without a condition and relies on this.
    exec("delete from ResultCtrl");
    exec("delete from ResultTemplates");
    exec("delete from ResultTypes");
    insertRow("RESULTTYPES", {{"RESULT_TYPE_ID", 1}, {"NAME", "Outright Win"}});
    insertRow("RESULTTEMPLATES", {{"RESULT_ID", 5}, {"NAME", "Cricket"}});
    insertRow("RESULTCTRL", {{"RESULT_ID", 5}, {"RESULT_TYPE_ID", 1}, {"POINTS", 6}});
    // RESULT_TYPE_NUMBER 5 ties the competition to the template with RESULT_ID 5, and through it
    // to the one result type worth 6 points.
    addComp(1, {{"SPORT_ID", 7}, {"RESULT_TYPE_NUMBER", 5}, {"COMPETITORTYPE", 1}});
    insertRow("PLAYRAW", {{"PLAYER_ID", 70}, {"FIRST_NAME", "Ann"}, {"SURNAME", "Lee"}});
    insertRow("CODES", {{"UNIQUEID", 9001}, {"CODETYPE", -14}, {"SPORTID", -1}, {"NAME", "Umpire"}});
    // The name and position in the delete question come through these ids: player 70 is Ann Lee,
    // and code 9001 is Umpire.
    insertRow("OFFICIALS", {{"OFFICIALID", 1}, {"PLAYERID", 70}, {"TYPEID", 9001}, {"ENTITYTYPE", 4},
                            {"ENTITYID", 1}, {"RECSTATUS", 1}});
    auto form = open(1);
    auto &o = *form->findChild<TCompOfficialsTabs *>();
    ASSERT_EQ(o.Officials.recordCount(), 1);
    EXPECT_EQ(o.OfficialsGrid->model()->index(0, 0).data().toString(), "Ann Lee");
    EXPECT_TRUE(o.btnDeleteOfficial->isEnabled());
    dialogs.answer(ui::Button::Yes, "Are you sure you wish to delete Ann Lee from the position Umpire?");
    o.btnDeleteOfficial->click();
    EXPECT_EQ(o.Officials.recordCount(), 0);
    EXPECT_FALSE(o.btnEditOfficial->isEnabled());
    // The row is not removed from the table. Deleting marks it with RecStatus -1, and the list
    // leaves it out.
    EXPECT_EQ(count("select RecStatus from Officials where OfficialID=1"), -1);

    // Cricket: the template's result types, points saved with the competition.
    EXPECT_TRUE(o.StatButtons.at(0)->isHidden());
    ASSERT_EQ(o.CricketTypes.recordCount(), 1);
    // Column 2 holds the points. The value is changed in the grid here, and the database is read
    // after the form has been saved.
    ASSERT_TRUE(o.CricketGrid->model()->setData(o.CricketGrid->model()->index(0, 2), 7.5));
    EXPECT_TRUE(form->SaveCloseButtonClick());
    EXPECT_EQ(rows("select Points from ResultCtrl"), QStringList{"7.5"});
}

} // namespace

namespace {

TEST_F(CompDrawFormsTest, PoolTemplateChoicesFollowTheFixtureStyle)
{
    // With style "S" the choices follow the size of one pool, four teams here, so the template for
    // all twelve is not offered.
    addComp(1, {{"COMPSTYLE", 3}, {"NUMGROUPS", 3}, {"TEAMSPERGROUP", 4}, {"NUM_TEAMS", 12},
                {"POOLFIXTURESTYLE", "S"}, {"COMPETITORTYPE", 1}});
    auto form = open(1);
    auto *choice = qobject_cast<QComboBox *>(form->editor("FIXTURE_ID"));
    ASSERT_NE(choice, nullptr);
    EXPECT_GE(choice->findText("4 Teams Round Robin"), 0);
    EXPECT_GE(choice->findText("7 Teams Round Robin"), 0);
    EXPECT_LT(choice->findText("12 Teams Round Robin"), 0);
    // All pools together: from NUM_TEAMS - 4 up to six more.
    exec("Update Comp set PoolFixtureStyle='M' where Comp_ID=1");
    form = open(1);
    choice = qobject_cast<QComboBox *>(form->editor("FIXTURE_ID"));
    // Twelve teams less four gives 8 as the smallest, and six more gives 14 as the largest, so the
    // four-team template drops out.
    EXPECT_GE(choice->findText("8 Teams Round Robin"), 0);
    EXPECT_GE(choice->findText("14 Teams Round Robin"), 0);
    EXPECT_LT(choice->findText("4 Teams Round Robin"), 0);
}

} // namespace
