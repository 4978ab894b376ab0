/*
 * Drives the competition wizard TWizardComp as a user would, from a freshly added COMP row to the
 * saved competition. A test creates the row, builds the wizard on its id, sets fields in w.comp()
 * or types in the editors, and moves with next(), back() or goToPage(). What is entered stays in
 * the data set until something such as finish() or ActivateStatsProfile() writes it. Answers to
 * questions are queued in dialogs before the call that asks, and asked() keeps the messages shown.
 * finish() clears Unfinished itself; several tests that stop earlier set it to false before the
 * wizard goes out of scope.
 */
#include "CompFixture.h"

#include <competitions/CompetitionList.h>
#include <competitions/forms/WizardComp.h>
#include <core/UserRights.h>
#include <ladders/forms/LadderDesignForms.h>
#include <members/MemberServices.h>
#include <organisation/forms/CodesForms.h>
#include <organisation/forms/LeaguesForms.h>
#include <OnModal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QApplication>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;
using ui::Button;

namespace {

// Sport 12 has no statistics profile of its own, so the statistics page asks nothing.
constexpr int QuietSport = 12;

// Gives the tests full rights, an empty COMP table and a sport without statistics, so that no
// competition to duplicate and no statistics question turns up unless a test arranges it.
class WizardCompTest : public CompTest
{
protected:
    void SetUp() override
    {
        // A string of 50 'T's grants the rights the quick buttons ask for. The rights outlive the
        // test object, hence the Clear() in TearDown.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        exec("delete from COMP");
        // The definitions go first: they are found through the STATPROFILE rows that the next
        // statement deletes.
        exec("delete from STATDEFINITION where PROFILEID in (select PROFILEID from STATPROFILE where SPORTID=?)",
             {QuietSport});
        exec("delete from STATPROFILE where SPORTID=?", {QuietSport});
    }
    void TearDown() override { UserRights().Clear(); }

    // The returned COMP_ID belongs to a row that is already in the table before a wizard opens,
    // with RECSTATUS 1 and no name. Cancelling therefore has to mark it deleted.
    int newRow() { return AddDefaultCompetition(conn(), QuietSport, {0, -1, true}); }

    // Everything the pages of Style ask for.
    void fillIn(TWizardComp &w, int style)
    {
        db::DataSet &c = w.comp();
        c.setValue("COMPSTYLE", style);
        c.setValue("COMPETITORTYPE", 1);
        c.setValue("NAME", "Grade A");
        c.setValue("START_DATE", QDate(2026, 4, 4));
        c.setValue("COMPLEVEL", 327);
        // Teams and rounds are set before the template on purpose. A template fills in numbers
        // that are blank or 0, so the 18 rounds stay, although template 9 by itself would give 9.
        if (style == 1) {
            c.setValue("NUM_TEAMS", 10);
            c.setValue("NUM_ROUNDS", 18);
            c.setValue("FIXTURE_ID", 9);
        } else if (style == 2) {
            // No template is set for a knockout, so a test that wants to leave the tournament page
            // must choose one there.
            c.setValue("NUM_TEAMS", 16);
        } else {
            // Four pools of four make 16 teams, with one team from each pool to progress.
            c.setValue("NUMGROUPS", 4);
            c.setValue("TEAMSPERGROUP", 4);
            c.setValue("NUM_ROUNDS", 3);
            c.setValue("TEAMSTOPROGRESS", 4);
            c.setValue("FIXTURE_ID", 3);
        }
    }
    QString title(TWizardComp &w) { return w.lblTitle->text(); }
    // A competition of rounds on the fixture page, with neither a template nor
    // a number of teams or rounds yet (a new competition holds 0).
    void blankFixturePage(TWizardComp &w)
    {
        w.show();
        fillIn(w, 1);
        // These three undo what fillIn just set (template 9, 10 teams, 18 rounds) and keep the
        // rest, so the earlier pages stay complete.
        w.comp().setValue("FIXTURE_ID", QVariant());
        w.comp().setValue("NUM_TEAMS", 0);
        w.comp().setValue("NUM_ROUNDS", 0);
        w.goToPage(TWizardComp::FixturePage);
    }
};

// Walks each style forward, back and forward again and then finishes. The page order must be the
// same in both directions, and the COMPGROUPS rows must match the style.
TEST_F(WizardCompTest, PagesFollowTheStyleBothWaysAndFinishWritesTheGroups)
{
    struct Case
    {
        int style;
        QStringList pages;
        QStringList groups;
    };
    // A group string reads number, name, status, started, template, last round played, rounds.
    // Styles 1 and 2 write one group numbered -1; style 3 writes one per pool, numbered from 1.
    // The knockout has 4 rounds because 16 teams halve to 8, 4, 2 and 1. It also has no ladder
    // page.
    const Case cases[] = {
        {1,
         {"Select Competition Type", "Competition Details", "Fixture Details", "Competition Details",
          "Ladder Preferences", "Statistics", "Notes"},
         {"-1/Normal Season/N/F/9/0/18"}},
        {2,
         {"Select Competition Type", "Competition Details", "Tournament Options", "Competition Details", "Statistics",
          "Notes"},
         {"-1/Normal Season/N/F/26/0/4"}},
        {3,
         {"Select Competition Type", "Competition Details", "Tournament Options", "Competition Details",
          "Ladder Preferences", "Statistics", "Notes"},
         {"1/Pool 1/I/F/3/0/3", "2/Pool 2/I/F/3/0/3", "3/Pool 3/I/F/3/0/3", "4/Pool 4/I/F/3/0/3"}},
    };
    for (const Case &c : cases) {
        // Clears away the competition of the previous style. If it stayed, the wizard would open
        // on the duplication page, and the first title and the Back button would be different.
        exec("delete from COMPGROUPS");
        exec("delete from COMP");
        const int id = newRow();
        TWizardComp w(conn(), id);
        w.show();
        EXPECT_FALSE(w.hasOtherCompetitions());
        EXPECT_FALSE(w.btnBack->isEnabled()) << "no duplication page without other competitions";
        fillIn(w, c.style);
        QStringList forward{title(w)};
        // Next is disabled on the last page, which ends the walk.
        while (w.btnNext->isEnabled()) {
            if (w.currentPage() == TWizardComp::TournamentPage && c.style == 2)
                w.comp().setValue("FIXTURE_ID", 26);   // the template gives the rounds
            // The text of the last dialog goes into the failure message, so that a refused page
            // says why it was refused.
            ASSERT_TRUE(w.next()) << c.style << " " << title(w).toStdString()
                                  << (dialogs.asked().isEmpty() ? "" : dialogs.asked().last().text.toStdString());
            forward << title(w);
        }
        EXPECT_EQ(forward, c.pages) << c.style;
        QStringList backward{title(w)};
        while (w.btnBack->isEnabled()) {
            ASSERT_TRUE(w.back());
            // Prepending turns the walk back into reading order, so it can be compared with the
            // same list as the walk forward.
            backward.prepend(title(w));
        }
        EXPECT_EQ(backward, c.pages) << c.style;
        // The walk back ended on the first page, and Finish has to be enabled again, so the wizard
        // returns to the last one.
        while (w.btnNext->isEnabled())
            ASSERT_TRUE(w.next());
        EXPECT_TRUE(w.btnFinish->isEnabled());
        // No still creates the competition and just declines to open it for editing, hence
        // EditAfterCreate is false. Cancel is the answer that stops the creation.
        dialogs.answer(Button::No, "about to be created");
        ASSERT_TRUE(w.finish());
        EXPECT_FALSE(w.Unfinished);
        EXPECT_EQ(w.ResultCompStyle, c.style);
        EXPECT_FALSE(w.EditAfterCreate);
        // The ladder name was not entered by fillIn; it followed the name.
        EXPECT_EQ(rows("select NAME, LADDER_NAME, COMPSTYLE, RECSTATUS from COMP where COMP_ID=?", {id}),
                  QStringList{QStringLiteral("Grade A/Grade A/%1/1").arg(c.style)});
        EXPECT_EQ(rows("select GROUPNO, GROUPNAME, STATUS, STARTED, FIXTUREID, LASTROUNDPLAYED, NUMROUNDS from "
                       "COMPGROUPS where COMPID=? order by GROUPNO",
                       {id}),
                  c.groups)
            << c.style;
    }
}

// Starts each case from a page filled in correctly and spoils one field, so the message can come
// from that field alone.
TEST_F(WizardCompTest, EachCheckKeepsItsPageWithItsMessage)
{
    struct Case
    {
        int style;
        int page;
        const char *field;
        QVariant value;
        // Null stands for templateMessage, which is put in its place at the comparison.
        const char *message;
    };
    const QString templateMessage = "You must enter a fixture template. Only templates with competitors equal to and "
                                    "slightly above the number of competitors required will appear.";
    // Blank, 0 and negative numbers get the same "Please enter" message, while a number above the
    // limit is quoted back. The last case breaks no limit on a field of its own: 4 pools of 300
    // make 1200 teams, above 1000. For a knockout without teams the message is about the teams,
    // although fillIn chose no template either, so the teams are checked first.
    const Case cases[] = {
        {1, TWizardComp::TypePage, "COMPSTYLE", {}, "Please select a competition type."},
        {2, TWizardComp::TypePage, "COMPETITORTYPE", {}, "Please select a competitor type."},
        {1, TWizardComp::DetailsPage, "NAME", "  ", "Please enter a name for the competition."},
        {1, TWizardComp::DetailsPage, "START_DATE", {}, "Please enter a start date for this competition."},
        {1, TWizardComp::DetailsPage, "LADDER_NAME", "", "Please enter a ladder name for this competition."},
        {1, TWizardComp::DetailsPage, "COMPLEVEL", 0, "Please select a level for this competition."},
        {1, TWizardComp::FixturePage, "NUM_TEAMS", {}, "Please enter the number of teams required."},
        {1, TWizardComp::FixturePage, "NUM_ROUNDS", {}, "Please enter the number of rounds to play."},
        {1, TWizardComp::FixturePage, "NUM_ROUNDS", 0, "Please enter the number of rounds to play."},
        {1, TWizardComp::FixturePage, "NUM_ROUNDS", -3, "Please enter the number of rounds to play."},
        {1, TWizardComp::FixturePage, "NUM_TEAMS", 0, "Please enter the number of teams required."},
        {1, TWizardComp::FixturePage, "FIXTURE_ID", {}, nullptr},
        {2, TWizardComp::TournamentPage, "NUM_TEAMS", {}, "Please enter the number of teams required."},
        {2, TWizardComp::TournamentPage, "FIXTURE_ID", {}, nullptr},
        {3, TWizardComp::TournamentPage, "NUM_ROUNDS", {}, "Please enter the number of rounds to play."},
        {3, TWizardComp::TournamentPage, "NUM_ROUNDS", 0, "Please enter the number of rounds to play."},
        {3, TWizardComp::TournamentPage, "NUM_ROUNDS", -3, "Please enter the number of rounds to play."},
        {3, TWizardComp::TournamentPage, "NUMGROUPS", 0, "Please enter the number of pools for this competition."},
        {3, TWizardComp::TournamentPage, "TEAMSPERGROUP", {},
         "Please enter the number of  teams per pool in this competition."},
        {3, TWizardComp::TournamentPage, "TEAMSTOPROGRESS", {}, "Please enter the teams to progress for this competition."},
        // Below one, or more than a draw can sensibly make, saying the limit.
        {1, TWizardComp::FixturePage, "NUM_TEAMS", -3, "Please enter the number of teams required."},
        {1, TWizardComp::FixturePage, "NUM_TEAMS", 1001, "A competition takes at most 1000 teams; 1001 were entered."},
        {1, TWizardComp::FixturePage, "NUM_ROUNDS", 9999,
         "A competition is drawn over at most 104 rounds (two years of weekly rounds); 9999 were entered."},
        {2, TWizardComp::TournamentPage, "NUM_TEAMS", -3, "Please enter the number of teams required."},
        {3, TWizardComp::TournamentPage, "NUM_ROUNDS", 105,
         "A competition is drawn over at most 104 rounds (two years of weekly rounds); 105 were entered."},
        {3, TWizardComp::TournamentPage, "NUMGROUPS", -3, "Please enter the number of pools for this competition."},
        {3, TWizardComp::TournamentPage, "NUMGROUPS", 100, "A competition takes at most 99 pools; 100 were entered."},
        {3, TWizardComp::TournamentPage, "TEAMSPERGROUP", -3,
         "Please enter the number of  teams per pool in this competition."},
        {3, TWizardComp::TournamentPage, "TEAMSPERGROUP", 300,
         "A competition takes at most 1000 teams; 1200 were entered."},
    };
    for (const Case &c : cases) {
        const int id = newRow();
        TWizardComp w(conn(), id);
        w.show();
        fillIn(w, c.style);
        w.goToPage(c.page);
        // Set after goToPage, because entering a page can change fields by itself, as
        // RulesBetweenFields shows for the competitor type.
        w.comp().setValue(c.field, c.value);
        dialogs.clear();
        EXPECT_FALSE(w.next()) << c.field;
        EXPECT_EQ(w.currentPage(), c.page) << c.field;
        // Exactly one message: a page stops at its first failing check and does not go on to
        // report others.
        ASSERT_EQ(dialogs.asked().size(), 1) << c.field;
        EXPECT_EQ(dialogs.asked().at(0).text, c.message ? QString(c.message) : templateMessage) << c.field;
        w.Unfinished = false;
    }
    // None of the refused wizards may have left a group behind.
    EXPECT_EQ(count("select count(*) from COMPGROUPS"), 0);
}

// A new competition holds 0 rounds: with the number of teams typed before the
// template is chosen, the rounds still come from the template, and the page
// goes on only with a number of rounds above 0.
TEST_F(WizardCompTest, TeamsTypedBeforeTheTemplateStillTakeItsRounds)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    blankFixturePage(w);
    w.comp().setValue("NUM_TEAMS", 10);
    // Template 9 is for 10 teams over 9 rounds. The teams match what was typed, and the 0 rounds
    // count as not entered, so they become 9.
    w.comp().setValue("FIXTURE_ID", 9);
    EXPECT_EQ(w.comp().value("NUM_TEAMS").toInt(), 10);
    EXPECT_EQ(w.comp().value("NUM_ROUNDS").toInt(), 9);
    // Rounds typed first are kept.
    w.comp().setValue("FIXTURE_ID", QVariant());
    w.comp().setValue("NUM_ROUNDS", 20);
    w.comp().setValue("FIXTURE_ID", 9);
    EXPECT_EQ(w.comp().value("NUM_ROUNDS").toInt(), 20);
    dialogs.clear();
    EXPECT_TRUE(w.next());
    EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().value(0).text.toStdString();
    // The successful next() left the fixture page, so the wizard has to be brought back before the
    // rounds are spoilt.
    w.goToPage(TWizardComp::FixturePage);
    w.comp().setValue("NUM_ROUNDS", 0);
    EXPECT_FALSE(w.next());
    EXPECT_EQ(w.currentPage(), TWizardComp::FixturePage);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, "Please enter the number of rounds to play.");
    w.Unfinished = false;
}

// A template chosen in its list shows its rounds in the rounds box at once,
// while the list still has the focus; a number typed below one is refused.
TEST_F(WizardCompTest, AChosenTemplateShowsItsRoundsAtOnceAndRoundsBelowOneAreRefused)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    blankFixturePage(w);
    // editor() gives the widget bound to a field. The cast yields null if the field is shown by
    // another kind of widget, and the ASSERTs stop the test before such a pointer is used.
    auto *templates = qobject_cast<QComboBox *>(w.editor("FIXTURE_ID"));
    auto *rounds = qobject_cast<QLineEdit *>(w.editor("NUM_ROUNDS"));
    ASSERT_NE(templates, nullptr);
    ASSERT_NE(rounds, nullptr);
    EXPECT_EQ(rounds->text(), "0");
    // The items carry the template id as their data, so the row is looked up by id; findData gives
    // -1 when the template is not offered.
    const int at = templates->findData(9);
    ASSERT_GE(at, 0);
    templates->setCurrentIndex(at);
    // Qt sends activated() when a user picks an item, not when code calls setCurrentIndex(), so
    // the test sends it itself to set off what a real choice would.
    emit templates->activated(at);
    EXPECT_EQ(w.comp().value("NUM_ROUNDS").toInt(), 9);
    EXPECT_EQ(rounds->text(), "9");
    // Rounds typed as a person types them: below one stays on the page.
    for (const char *typed : {"-3", "0", ""}) {
        // No focus change is sent after the text is set, yet next() must judge the number now in
        // the box. The "4" further down likewise has to end up in NUM_ROUNDS.
        rounds->setText(QString::fromLatin1(typed));
        dialogs.clear();
        EXPECT_FALSE(w.next()) << typed;
        EXPECT_EQ(w.currentPage(), TWizardComp::FixturePage) << typed;
        ASSERT_EQ(dialogs.asked().size(), 1) << typed;
        EXPECT_EQ(dialogs.asked().at(0).text, "Please enter the number of rounds to play.") << typed;
    }
    rounds->setText("4");
    dialogs.clear();
    EXPECT_TRUE(w.next());
    EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().value(0).text.toStdString();
    EXPECT_EQ(w.comp().value("NUM_ROUNDS").toInt(), 4);
    w.Unfinished = false;
}

// Typed as a person types them: the template list shows the templates for
// the number of teams typed and a few above, as its refusal says; teams below
// one and more than a draw can sensibly make are refused in words, and the
// page goes on within the limits.
TEST_F(WizardCompTest, TypedTeamsFilterTheTemplatesAndSizesBeyondADrawAreRefused)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    blankFixturePage(w);
    auto *teams = qobject_cast<QLineEdit *>(w.editor("NUM_TEAMS"));
    auto *rounds = qobject_cast<QLineEdit *>(w.editor("NUM_ROUNDS"));
    auto *templates = qobject_cast<QComboBox *>(w.editor("FIXTURE_ID"));
    ASSERT_NE(teams, nullptr);
    ASSERT_NE(rounds, nullptr);
    ASSERT_NE(templates, nullptr);
    // Delivers the focus-out event straight to the editor, so what was typed is taken over as on
    // pressing Tab, without depending on which window really has the focus. sendEvent() returns
    // after the event has been handled, so an event on the stack will do.
    const auto leave = [](QWidget *editor) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(editor, &out);
    };
    // The offered sizes must include the number typed and go no further than three above it: 4 to
    // 7 for 4, and 9 to 12 for 9.
    for (int typed : {4, 9}) {
        teams->setText(QString::number(typed));
        leave(teams);
        EXPECT_EQ(w.comp().value("NUM_TEAMS").toInt(), typed);
        db::DataSet &t = w.fixtureTemplates();
        ASSERT_FALSE(t.isEmpty()) << typed;
        QList<int> offered;
        for (int i = 0; i < t.recordCount(); ++i)
            offered << t.value(i, t.fieldIndex("COMPETITORNUMBER")).toInt();
        EXPECT_TRUE(offered.contains(typed)) << typed;
        for (int n : offered)
            EXPECT_TRUE(n >= typed && n <= typed + 3) << typed << ": a template for " << n;
        // The list may also hold an entry without data, such as a blank line. Counting just the
        // items with data makes the number comparable with the records of the template set.
        int items = 0;
        for (int i = 0; i < templates->count(); ++i)
            items += templates->itemData(i).isValid() && !templates->itemData(i).isNull() ? 1 : 0;
        EXPECT_EQ(items, t.recordCount()) << typed;
    }
    teams->setText("4");
    leave(teams);
    // The position in the list of template 3, which is offered once the list is filtered for four
    // teams. With teams and template in place, the cases below can fail only on the number they
    // type.
    const int four = templates->findData(3);
    ASSERT_GE(four, 0);
    templates->setCurrentIndex(four);
    emit templates->activated(four);
    const struct
    {
        QLineEdit *editor;
        const char *typed;
        const char *message;
    } cases[] = {
        {teams, "-3", "Please enter the number of teams required."},
        {teams, "0", "Please enter the number of teams required."},
        {teams, "5000", "A competition takes at most 1000 teams; 5000 were entered."},
        {rounds, "9999", "A competition is drawn over at most 104 rounds (two years of weekly rounds); 9999 were entered."},
        {rounds, "105", "A competition is drawn over at most 104 rounds (two years of weekly rounds); 105 were entered."},
    };
    // Both boxes get good numbers first, so the bad one of the previous case does not linger in
    // the other editor.
    for (const auto &c : cases) {
        teams->setText("4");
        rounds->setText("3");
        c.editor->setText(QString::fromLatin1(c.typed));
        dialogs.clear();
        EXPECT_FALSE(w.next()) << c.typed;
        EXPECT_EQ(w.currentPage(), TWizardComp::FixturePage) << c.typed;
        ASSERT_EQ(dialogs.asked().size(), 1) << c.typed;
        EXPECT_EQ(dialogs.asked().at(0).text, c.message) << c.typed;
    }
    teams->setText("4");
    // 104 is the highest number of rounds still accepted; 105 was refused just above.
    rounds->setText("104");
    dialogs.clear();
    EXPECT_TRUE(w.next());
    EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().value(0).text.toStdString();
    EXPECT_EQ(w.comp().value("NUM_TEAMS").toInt(), 4);
    EXPECT_EQ(w.comp().value("NUM_ROUNDS").toInt(), 104);
    w.Unfinished = false;
}

// Unlike the page checks that refuse, this is a question: No keeps the wizard on the page and Yes
// lets the same numbers through.
TEST_F(WizardCompTest, FewerToProgressThanPoolsIsAskedAbout)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 3);
    // Fewer pools than fillIn set: 3 pools with 2 teams to progress means at least one pool sends
    // nobody on. The pools keep 4 teams each, which gives the 12 checked at the end.
    w.comp().setValue("NUMGROUPS", 3);
    w.comp().setValue("TEAMSTOPROGRESS", 2);
    w.goToPage(TWizardComp::TournamentPage);
    dialogs.answer(Button::No, "You have 2 to progress from 3 group(s). Is this correct?");
    EXPECT_FALSE(w.next());
    EXPECT_EQ(w.currentPage(), int(TWizardComp::TournamentPage));
    dialogs.answer(Button::Yes, "Is this correct?");
    EXPECT_TRUE(w.next());
    EXPECT_EQ(w.currentPage(), int(TWizardComp::LeaguePage));
    // Nothing is left in the queue, so both questions were really asked.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(w.comp().value("NUM_TEAMS").toInt(), 12) << "pools times teams per pool";
    w.Unfinished = false;
}

// A refused cancel must leave the window open and the row current; a confirmed one closes it as
// Rejected and turns RECSTATUS from 1 to -1.
TEST_F(WizardCompTest, CancelAsksAndMarksTheRowDeleted)
{
    const int id = newRow();
    {
        // The inner block destroys the wizard before the last check, so that check sees the row as
        // it stays once the window is gone.
        TWizardComp w(conn(), id);
        w.show();
        dialogs.answer(Button::No, "This competition will not be saved, continue?");
        w.reject();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(count("select RECSTATUS from COMP where COMP_ID=?", {id}), 1);
        dialogs.answer(Button::Yes, "will not be saved");
        w.reject();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), int(QDialog::Rejected));
    }
    EXPECT_EQ(count("select RECSTATUS from COMP where COMP_ID=?", {id}), -1);
}

// Cancel at the question leaves the wizard usable, so the same wizard can be finished with Yes
// afterwards.
TEST_F(WizardCompTest, CancelAtTheFinishQuestionSavesNothing)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 1);
    while (w.btnNext->isEnabled())
        ASSERT_TRUE(w.next());
    dialogs.answer(Button::Cancel, "about to be created");
    EXPECT_FALSE(w.finish());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Unfinished);
    // The name is still null in the table although it was entered and all pages were passed:
    // moving between the pages does not save it.
    EXPECT_EQ(rows("select NAME from COMP where COMP_ID=?", {id}), QStringList{"null"});
    EXPECT_EQ(count("select count(*) from COMPGROUPS where COMPID=?", {id}), 0);
    // Yes: saved, and the competition form is wanted.
    dialogs.answer(Button::Yes, "about to be created");
    EXPECT_TRUE(w.finish());
    EXPECT_TRUE(w.EditAfterCreate);
    EXPECT_EQ(rows("select NAME from COMP where COMP_ID=?", {id}), QStringList{"Grade A"});
}

// After a failed save the wizard must neither close nor lose its data, and a second finish() with
// the fault corrected must succeed.
TEST_F(WizardCompTest, AFailedFinishStaysOpenWithTheError)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 1);
    while (w.btnNext->isEnabled())
        ASSERT_TRUE(w.next());
    // A name the column cannot hold: refused by its caption before anything is written.
    w.comp().setValue("NAME", QString(400, QLatin1Char('x')));
    dialogs.answer(Button::No, "about to be created");
    EXPECT_FALSE(w.finish());
    EXPECT_TRUE(w.Unfinished);
    EXPECT_TRUE(w.isVisible());
    // The message opens with the caption of the field, so the user can tell which entry was too
    // long. Only its start is compared, which leaves the rest of the wording free.
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("Name: The text is longer than"))
        << dialogs.asked().last().text.toStdString();
    EXPECT_EQ(count("select count(*) from COMPGROUPS where COMPID=?", {id}), 0);
    EXPECT_EQ(w.comp().value("FIXTURE_ID").toInt(), 9) << "what was entered stays";
    w.comp().setValue("NAME", "Grade B");
    dialogs.answer(Button::No, "about to be created");
    EXPECT_TRUE(w.finish());
    EXPECT_EQ(rows("select NAME, FIXTURE_ID from COMP where COMP_ID=?", {id}), QStringList{"Grade B/9"});
    // A single group: the failed attempt left none behind that the second one would have doubled.
    EXPECT_EQ(count("select count(*) from COMPGROUPS where COMPID=?", {id}), 1);
}

// With another competition present the wizard opens on the duplication page. Choosing to duplicate
// makes that page the last one, so Next and Finish swap their enabled states.
TEST_F(WizardCompTest, DuplicationFinishesOnTheFirstPage)
{
    // Added before the wizard is built, since the test expects it in others() from the start. It
    // has started, so the copy can show that this is not taken over.
    addComp(40, {{"NAME", "Grade A"}, {"NUM_ROUNDS", 14}, {"STARTED", "T"}});
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    EXPECT_TRUE(w.hasOtherCompetitions());
    EXPECT_EQ(w.currentPage(), int(TWizardComp::DuplicatePage));
    EXPECT_FALSE(w.btnBack->isEnabled());
    EXPECT_TRUE(w.btnNext->isEnabled());
    EXPECT_FALSE(w.btnFinish->isEnabled());
    EXPECT_EQ(w.others().recordCount(), 1);
    w.rbDuplicateYes->setChecked(true);
    EXPECT_TRUE(w.gbDuplication->isVisible());
    EXPECT_FALSE(w.btnNext->isEnabled());
    EXPECT_TRUE(w.btnFinish->isEnabled());
    w.cbDuplicateTeams->setChecked(true);
    EXPECT_TRUE(w.cbTeamDuplication->isEnabled());
    // Players can be duplicated with just one of the two ways tried here of duplicating teams: the
    // box appears at index 1 and is hidden at 0.
    EXPECT_FALSE(w.cbDuplicatePlayers->isVisible());
    w.cbTeamDuplication->setCurrentIndex(1);
    EXPECT_TRUE(w.cbDuplicatePlayers->isVisible());
    w.cbTeamDuplication->setCurrentIndex(0);
    w.cbDuplicateTeams->setChecked(false);

    // No row is selected in the grid yet, so finish() refuses with a message and returns false.
    EXPECT_FALSE(w.finish());
    EXPECT_EQ(dialogs.asked().last().text, "Please select a competition to duplicate.");
    w.gridOthers->setCurrentIndex(w.gridOthers->model()->index(0, 0));
    dialogs.answer(Button::No, "about to be created");
    ASSERT_TRUE(w.finish());
    // This is the notice after the copy was made, so it comes later than the question answered
    // above. It says "without any teams" because the box for the teams was unticked again.
    EXPECT_EQ(dialogs.asked().last().text,
              "Competition duplicated without any teams.\nYou may need to edit the competition details before drawing "
              "a fixture.");
    // The rounds are copied, the name gets "Copy of " in front, and the copy starts as not
    // started.
    EXPECT_EQ(rows("select NAME, NUM_ROUNDS, STARTED from COMP where COMP_ID=?", {id}),
              QStringList{"Copy of Grade A/14/F"});
}

// Covers fields that change because another field or the page changed. One wizard goes through all
// the rules in turn, so each block starts from what the one before it left.
TEST_F(WizardCompTest, RulesBetweenFields)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    // The ladder name follows the name until a key is pressed in it.
    w.comp().setValue("NAME", "Grade C");
    EXPECT_EQ(w.comp().value("LADDER_NAME").toString(), "Grade C");
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // The key press is what ends the following. The ladder name stays at "Grade C", the last name
    // it took over, while the name moves on to "Grade D".
    QCoreApplication::sendEvent(w.editor("LADDER_NAME"), &key);
    w.comp().setValue("NAME", "Grade D");
    EXPECT_EQ(w.comp().value("LADDER_NAME").toString(), "Grade C");

    // A normal competition plays teams; a knockout size reads "9-16".
    w.comp().setValue("COMPSTYLE", 1);
    w.comp().setValue("COMPETITORTYPE", 2);
    // The type is corrected when the page is entered: 2 turns back into 1 for a competition of
    // style 1.
    w.goToPage(TWizardComp::TypePage);
    EXPECT_EQ(w.comp().value("COMPETITORTYPE").toInt(), 1);
    db::DataSet &sizes = w.knockoutSizes();
    // A knockout size covers the entries above the next smaller one: 16 places serve 9 to 16
    // competitors, since 8 would fit the smaller draw.
    ASSERT_TRUE(sizes.locate(QStringList{"COMPETITORNUMBER"}, QVariantList{16}));
    EXPECT_EQ(sizes.value("DESCRIPTION").toString(), "9-16");

    // Days: the start date's weekday is ticked unless all seven are.
    struct DayCase
    {
        QStringList ticked;
        QStringList expected;
    };
    const QStringList all{"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    const DayCase days[] = {{{"MONDAY"}, {"MONDAY", "SATURDAY"}}, {all, all}, {{}, {"SATURDAY"}}};
    for (const DayCase &d : days) {
        // The flags are written before the date and the page change, because those later steps add
        // the weekday to them.
        for (const QString &day : all)
            w.comp().setValue(day, d.ticked.contains(day) ? "T" : "F");
        w.comp().setValue("START_DATE", QDate(2026, 4, 4));   // a Saturday
        w.goToPage(TWizardComp::FixturePage);
        QStringList on;
        for (const QString &day : all)
            if (w.comp().value(day).toString() == "T")
                on << day;
        EXPECT_EQ(on, d.expected);
    }

    // Choosing a template while the number of teams is blank fills it in.
    w.comp().setValue("NUM_TEAMS", QVariant());
    w.comp().setValue("NUM_ROUNDS", QVariant());
    w.comp().setValue("FIXTURE_ID", 9);
    EXPECT_EQ(w.comp().value("NUM_TEAMS").toInt(), 10);
    EXPECT_EQ(w.comp().value("NUM_ROUNDS").toInt(), 9);
    EXPECT_TRUE(w.fixtureTemplates().locate(QStringList{"FIXTUREID"}, QVariantList{9}));
    // A new competition holds 0 teams and rounds: blank as well.
    w.comp().setValue("FIXTURE_ID", QVariant());
    w.comp().setValue("NUM_TEAMS", 0);
    w.comp().setValue("NUM_ROUNDS", 0);
    w.comp().setValue("FIXTURE_ID", 9);
    EXPECT_EQ(w.comp().value("NUM_TEAMS").toInt(), 10);
    EXPECT_EQ(w.comp().value("NUM_ROUNDS").toInt(), 9);

    // Round robin templates by pool style.
    struct PoolCase
    {
        const char *style;
        int teams, perPool;
        int low, high;
    };
    // Both cases make four pools, 12 / 3 and 16 / 4. For "S" the templates start at the pool size,
    // 4 to 7. For "M" they run from 8 to 14, around the 12 teams as a whole rather than the 3 in a
    // pool.
    const PoolCase pools[] = {{"M", 12, 3, 8, 14}, {"S", 16, 4, 4, 7}};
    w.comp().setValue("COMPSTYLE", 3);
    for (const PoolCase &p : pools) {
        w.comp().setValue("POOLFIXTURESTYLE", p.style);
        w.comp().setValue("NUMGROUPS", p.teams / p.perPool);
        w.comp().setValue("TEAMSPERGROUP", p.perPool);
        w.goToPage(TWizardComp::TournamentPage);
        db::DataSet &t = w.fixtureTemplates();
        ASSERT_FALSE(t.isEmpty()) << p.style;
        // The start values lie outside the expected sizes, so the first template replaces both;
        // the set was checked above not to be empty.
        int low = 1000, high = 0;
        for (int i = 0; i < t.recordCount(); ++i) {
            const int n = t.value(i, t.fieldIndex("COMPETITORNUMBER")).toInt();
            EXPECT_EQ(t.value(i, t.fieldIndex("COMPSTYLE")).toInt(), 1);
            low = std::min(low, n);
            high = std::max(high, n);
        }
        EXPECT_EQ(low, p.low) << p.style;
        EXPECT_EQ(high, p.high) << p.style;
    }
    // The total follows the last case, 4 pools of 4 teams.
    EXPECT_EQ(w.comp().value("NUM_TEAMS").toInt(), 16);
    w.Unfinished = false;
}

// Competition types are kept per sport: the list offers the sport's own
// types, each once, and follows a change of sport.
TEST_F(WizardCompTest, TheCompetitionTypesAreTheSportsOwn)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    // Asks for the editor and reads its items on each call, because the list changes with the
    // sport. A blank entry is skipped. If the field had no combo box the result would be empty and
    // fail against the expected names.
    const auto offered = [&] {
        QStringList names;
        if (auto *box = qobject_cast<QComboBox *>(w.editor("COMP_TYPE_ID")))
            for (int i = 0; i < box->count(); ++i)
                if (!box->itemText(i).isEmpty())
                    names << box->itemText(i);
        return names;
    };
    for (int sport : {5, 15}) {
        SCOPED_TRACE(sport);
        w.comp().setValue("SPORT_ID", sport);
        const QStringList names = offered();
        // The expected names come from the database as one text joined with '|', because scalar()
        // returns a single value. The inner query sorts them, and the comparison includes that
        // order.
        const QStringList expected =
            scalar("select list(Name, '|') from (select Name from Codes where CodeType=-36 and Recstatus=1 and "
                  "SportID=? order by Name)",
                  {sport})
                .toString()
                .split('|', Qt::SkipEmptyParts);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(names, expected);
        // removeDuplicates() changes the list and returns how many entries it dropped, so it works
        // on a copy and 0 means that each name occurs once.
        QStringList once = names;
        EXPECT_EQ(once.removeDuplicates(), 0);
    }
}

// HelpText is static and is first checked without a window. The rest checks that lblHelp follows
// the page and the field.
TEST_F(WizardCompTest, HelpTextsByTopic)
{
    EXPECT_EQ(TWizardComp::HelpText(0), "Move the cursor over a control to get help");
    EXPECT_EQ(TWizardComp::HelpText(12), "Start Date\n\nWhen will this competition start?");
    EXPECT_EQ(TWizardComp::HelpText(48), "The number of minutes a game goes for");
    EXPECT_TRUE(TWizardComp::HelpText(30, false).startsWith("Teams per Group\n\nThe maximum number of Teams in"));
    EXPECT_EQ(TWizardComp::HelpText(7, false), "Competitor Type\n\n");
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 1);
    // Every page opens with help beside it, not a blank panel: the details
    // with the name's, where the focus goes; a later page with its first control's.
    for (int page = TWizardComp::DetailsPage; page < TWizardComp::PageTotal; ++page) {
        w.goToPage(page);
        // goToPage may not land on a page that does not belong to the style; such a page is passed
        // over.
        if (w.currentPage() == page) {
            EXPECT_FALSE(w.lblHelp->text().isEmpty()) << "page " << page;
        }
    }
    w.goToPage(TWizardComp::FixturePage);
    EXPECT_EQ(w.lblHelp->text(), TWizardComp::HelpText(45));
    w.goToPage(TWizardComp::DetailsPage);
    EXPECT_EQ(w.lblHelp->text(), TWizardComp::HelpText(8));
    // Saves a picture of the page when the environment variable names a folder. Without it nothing
    // is written, and the result of saving is not checked.
    if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/competition-wizard-details.png"));
    w.comp().setValue("NAME", "");
    EXPECT_FALSE(w.next());
    // A refusal also moves the help to the field at fault: topic 8 is the one shown for the name
    // when the page opens.
    EXPECT_EQ(w.HelpTopic, 8);
    EXPECT_EQ(w.lblHelp->text(), TWizardComp::HelpText(8));
    w.Unfinished = false;
}

// The quick buttons are looked up by caption, '@' and a number. Each opens a modal window, so what
// is to be done in that window must be arranged before the click.
TEST_F(WizardCompTest, QuickAddButtons)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 1);
    w.goToPage(TWizardComp::LeaguePage);
    {
        // The league window on a new league; Cancel leaves the competition's league as it was.
        const QVariant league = w.comp().value("LEAGUE_ID");
        QList<int> leagues;
        // Must exist before click(), which does not return until the league window is closed; the
        // handler closes it with reject().
        pennant::test::OnModal<organisation::TLeaguesForm> leagueWindow([&](organisation::TLeaguesForm &l) {
            leagues << l.league().value("ID").toInt();
            l.reject();
        });
        w.quickButtons.value("Add/Edit Leagues@5")->click();
        ASSERT_EQ(leagues.size(), 1);
        EXPECT_GT(leagues[0], 0);
        // The new league already had a number above 0 in the window, but after Cancel no row with
        // that number may exist.
        EXPECT_EQ(count("select count(*) from LEAGUE where ID=?", {leagues[0]}), 0);
        EXPECT_EQ(w.comp().value("LEAGUE_ID"), league);
    }
    // A level chosen in the code list ("Reserves") becomes the competition's level.
    int askedType = 0;
    QString caption;
    {
        pennant::test::OnModal<organisation::TEditCodesForm> codeList([&](organisation::TEditCodesForm &list) {
            askedType = list.CodeType;
            caption = list.windowTitle();
            // Level 328 differs from the 327 set by fillIn, so finding it in the competition
            // afterwards proves the choice was taken over. If the code is missing the list is
            // closed unchanged, so the click still returns.
            if (list.codes().locate("UNIQUEID", 328))
                list.OKBtnClick();
            else
                list.reject();
        });
        w.goToPage(TWizardComp::DetailsPage);
        w.quickButtons.value("Add/Edit Competition Levels@2")->click();
        EXPECT_EQ(codeList.count, 1);
    }
    EXPECT_EQ(askedType, -21);
    EXPECT_EQ(caption, "Please select from the list of Competition Level");
    EXPECT_EQ(w.comp().value("COMPLEVEL").toInt(), 328);
    // Without the add right nothing opens.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    dialogs.clear();
    w.quickButtons.value("Add/Edit Voting Systems@7")->click();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.contains("access rights")) << dialogs.asked().at(0).text.toStdString();
    w.Unfinished = false;
}

// The template last opened in the list becomes the competition's ladder, provided it belongs to
// its sport. Template 85 is linked to the test's sport and 86 to sport 999, so the second choice
// must leave 85 in place.
TEST_F(WizardCompTest, LadderTypesTakesTheTemplateChosenInTheTemplateList)
{
    exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION, LOCKED) values (85, 'Quiet ladder', 'F')");
    exec("insert into LADDERSPORTS (LADDERID, SPORTID) values (85, ?)", {QuietSport});
    exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION, LOCKED) values (86, 'Elsewhere', 'F')");
    exec("insert into LADDERSPORTS (LADDERID, SPORTID) values (86, 999)");
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 1);
    w.goToPage(TWizardComp::LeaguePage);
    const auto chooseIn = [](int ladderId) {
        // The timer fires in the event loop that the modal list runs, so chooseIn has to be called
        // before the click that opens the list. The id is captured by value, as the lambda runs
        // after chooseIn has returned.
        QTimer::singleShot(0, [ladderId] {
            auto *list = qobject_cast<TLadderTemplates *>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            list->SetSportFilter(-1);
            list->OpenTemplates(ladderId);
            // The list is closed with reject() and the template opened in it is taken all the
            // same; this window has no separate confirmation in the test.
            list->reject();
        });
    };
    chooseIn(85);
    w.quickButtons.value("Add/Edit Ladder Types@5")->click();
    EXPECT_EQ(w.comp().value("LADDER_ID").toInt(), 85);
    // A template not offered for the competition's sport leaves the choice as it was.
    chooseIn(86);
    w.quickButtons.value("Add/Edit Ladder Types@5")->click();
    EXPECT_EQ(w.comp().value("LADDER_ID").toInt(), 85);
    w.Unfinished = false;
}

TEST_F(WizardCompTest, StatisticsActivation)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 1);
    // Moves the competition from the sport without statistics to one that has a profile, and
    // STATPROFILEID follows the change.
    w.comp().setValue("SPORT_ID", 1);
    ASSERT_EQ(w.comp().value("STATPROFILEID").toInt(), 2) << "the sport's first profile";
    // Entering the page offers the profile while the competition has no statistics.
    dialogs.answer(Button::No, "activate the default Statistics profile \"Standard Football\"");
    w.goToPage(TWizardComp::StatisticsPage);
    EXPECT_EQ(dialogs.pending(), 0);
    // Declining the offer must leave the competition without statistics, so the counts below start
    // from nothing.
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where COMPID=?", {id}), 0);
    // Secure votes: everything but the vote statistics.
    w.cbVoteStyle->setCurrentIndex(0);
    w.ActivateAllStats();
    EXPECT_EQ(dialogs.asked().last().text, "All stats for this competition except for votes are now active.");
    EXPECT_GT(count("select count(*) from ACTIVESTATS where COMPID=?", {id}), 0);
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where COMPID=? and ((CODETYPE=-4 and CODEID=4) or (CODETYPE=-7 "
                    "and CODEID=3))",
                    {id}),
              0);
    w.cbVoteStyle->setCurrentIndex(1);
    w.ActivateAllStats();
    EXPECT_EQ(dialogs.asked().last().text, "All stats for this competition are now active.");
    // The profile: the row is saved first, the wizard goes on with it.
    dialogs.answer(Button::Yes, "activate all statistics in this profile");
    w.ActivateStatsProfile(true);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("Stats Profile has been applied"));
    EXPECT_EQ(rows("select NAME, SPORT_ID from COMP where COMP_ID=?", {id}), QStringList{"Grade A/1"});
    // After saving the row the data set must be in edit state again, otherwise the name could not
    // be changed below and finish() would have nothing further to write.
    EXPECT_EQ(w.comp().state(), db::DataSetState::Edit);
    w.comp().setValue("NAME", "Grade E");
    w.goToPage(TWizardComp::NotesPage);
    dialogs.answer(Button::No, "about to be created");
    EXPECT_TRUE(w.finish());
    EXPECT_EQ(rows("select NAME from COMP where COMP_ID=?", {id}), QStringList{"Grade E"});
}

// The row and the profile's statistics are one action: when applying the
// profile fails, the row is not saved either and the wizard keeps what was
// entered.
TEST_F(WizardCompTest, AFailingProfileKeepsTheRowUnsaved)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 1);
    w.comp().setValue("SPORT_ID", 1);
    ASSERT_EQ(w.comp().value("STATPROFILEID").toInt(), 2);
    exec("create exception E_REFUSED 'refused by the database'");
    // Makes each insert into ACTIVESTATS fail. Saving the COMP row is not hindered by it, so an
    // unchanged row shows that the save was undone together with the statistics.
    exec("create trigger T_REFUSE for ACTIVESTATS before insert as begin exception E_REFUSED; end");
    // Taken before the new name is entered. All columns are compared, so any field that slipped
    // into the table would show, not just the name.
    const QStringList before = rows("select * from COMP where COMP_ID=?", {id}) +
                               rows("select count(*) from ACTIVESTATS where COMPID=?", {id});
    w.comp().setValue("NAME", "Grade Z");
    dialogs.clear();
    dialogs.answer(Button::Yes, "activate all statistics in this profile");
    w.ActivateStatsProfile(true);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.contains("refused by the database"))
        << dialogs.asked().last().text.toStdString();
    EXPECT_EQ(rows("select * from COMP where COMP_ID=?", {id}) +
                  rows("select count(*) from ACTIVESTATS where COMPID=?", {id}),
              before);
    EXPECT_EQ(w.comp().state(), db::DataSetState::Edit);
    EXPECT_EQ(w.comp().value("NAME").toString(), "Grade Z");
    w.Unfinished = false;
}

// Opening a level writes its row with zeros at once; the numbers entered afterwards are in the
// table after next().
TEST_F(WizardCompTest, AnIntermediateLevelIsWrittenWhenChosen)
{
    const int id = newRow();
    TWizardComp w(conn(), id);
    w.show();
    fillIn(w, 3);
    w.comp().setValue("INTERMEDIATELEVELS", 1);
    w.goToPage(TWizardComp::TournamentPage);
    EXPECT_TRUE(w.gbIntermediate->isVisible());
    ASSERT_EQ(w.cbLevelSelector->count(), 1);
    // Levels are numbered from 1, while the selector counts its entries from 0, so level 1 is
    // entry 0.
    w.OpenLevel(1);
    EXPECT_EQ(rows("select LEVELNO, NUMGROUPS, TEAMSTOPROGRESS, NUMTEAMS from COMPGROUPLEVELS where COMPID=?", {id}),
              QStringList{"1/0/0/0"});
    w.levels().setValue("NUMGROUPS", 2);
    w.levels().setValue("TEAMSTOPROGRESS", 4);
    w.cbLevelSelector->setCurrentIndex(0);
    EXPECT_TRUE(w.next());
    EXPECT_EQ(rows("select LEVELNO, NUMGROUPS, TEAMSTOPROGRESS from COMPGROUPLEVELS where COMPID=?", {id}),
              QStringList{"1/2/4"});
    w.Unfinished = false;
}

} // namespace

// A new competition starts from its sport's ladder points and forfeit scores,
// and the wizard's "Ladder Preferences" shows them: a forfeit in the new
// competition gives the sport's scores, not 0-0.
TEST_F(WizardCompTest, ANewCompetitionShowsItsSportsForfeitScores)
{
    // Comes before newRow(), because the scores are copied from the sport when the row is created;
    // the query right after it finds them before any wizard exists.
    exec("update SPORTS set FORFEIT_PTS=2, FORFEIT_PTS_AG=1, FORFEIT_WIN_FOR=20, FORFEIT_WIN_AGST=3 where ID=?",
         {QuietSport});
    const int id = newRow();
    EXPECT_EQ(rows("select FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST from COMP where COMP_ID=?",
                   {id}),
              QStringList{"2/1/20/3"});
    TWizardComp w(conn(), id);
    w.show();
    // The first element names std::pair so that the type of the list can be deduced; the bare
    // braces after it are then converted to that pair.
    for (const auto &[field, shown] : {std::pair{"FORFEIT_WIN_FOR", "20"}, {"FORFEIT_WIN_AGST", "3"},
                                       {"FORFEIT_PTS_AG", "1"}}) {
        auto *edit = qobject_cast<QLineEdit *>(w.editor(field));
        ASSERT_NE(edit, nullptr) << field;
        EXPECT_EQ(edit->text(), shown) << field;
    }
}

// Every page fits a 1366x768 screen under a title bar, whichever style, sport
// or page: the least height the pages need (the tallest page's, which decides
// whether the window scrolls) and the height they ask for are within the 768
// less the 40 the window keeps for a title bar and borders; the quick buttons
// say what they do.
TEST_F(WizardCompTest, EveryPageFitsTheSmallScreenAndTheButtonsSayWhatTheyDo)
{
    constexpr int Room = 768 - 40;
    // Football, lawn bowls, basketball (its period details), soccer (fair
    // play), volleyball and table tennis (scoring, game fixture), and others.
    for (const int sport : {1, 3, 6, 9, 10, 11, 13, 19, QuietSport}) {
        for (const int style : {1, 2, 3}) {
            SCOPED_TRACE(QStringLiteral("sport %1 style %2").arg(sport).arg(style).toStdString());
            exec("delete from COMP");
            // Calls the function itself because newRow() is tied to the quiet sport.
            const int id = AddDefaultCompetition(conn(), sport, {0, -1, true});
            TWizardComp w(conn(), id);
            fillIn(w, style);
            w.comp().setValue("SPORT_ID", sport);
            w.comp().setValue("INTERMEDIATELEVELS", 1);
            // The window is not shown and no page is entered, so the box is switched by hand. A
            // hidden widget takes no room in a layout, and the tall case of style 3 would go
            // unmeasured.
            w.gbIntermediate->setVisible(style == 3);
            EXPECT_LE(w.layout()->totalMinimumSize().height(), Room);
            // The window is as tall as its tallest page needs.
            const QSize wanted = w.layout()->totalSizeHint();
            EXPECT_LE(wanted.height(), Room);
            EXPECT_LE(wanted.width(), 1366);
            // The part of the key before '@' must be the button's caption: "Add/Edit Leagues@5"
            // belongs to a button that reads "Add/Edit Leagues".
            for (auto it = w.quickButtons.cbegin(); it != w.quickButtons.cend(); ++it)
                EXPECT_EQ(it.value()->text(), it.key().section(QLatin1Char('@'), 0, 0));
            w.Unfinished = false;
        }
    }
}
