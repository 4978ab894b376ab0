/*
 * Drives the competition window the way a user does: the tests open it on prepared rows, type into
 * its editors or call its button handlers, then read back the tables, the form's data and the
 * questions asked. Answers are queued with dialogs.answer before the click that raises the
 * question. Typed values such as the name reach the database only through Save & Close, while
 * inserted teams, knockout positions and the tournament type are stored at once and outlast a
 * Cancel. Editors hand their text to the form's data through submitEditors or a save, and settle()
 * then lets dependent fields follow.
 */
#include "CompFixture.h"

#include <competitions/forms/CompsForm.h>
#include <competitions/forms/CompsFormKnockout.h>
#include <competitions/forms/CompsFormTeams.h>
#include <core/UserRights.h>
#include <platform/settings/SettingsStore.h>
#include <platform/ui/FormPosition.h>
#include <fixtures/CompetitionDialogs.h>
#include <fixtures/forms/CompetitorNumberForms.h>
#include <organisation/forms/TeamsForm.h>

#include <OnModal.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

class CompsFormTest : public CompTest
{
protected:
    // The rights live outside the test object, so they are loaded before each test and cleared
    // after it; otherwise they would carry over into the next one.
    void SetUp() override { UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T'))); }
    void TearDown() override { UserRights().Clear(); }

    // Loads the form without putting it on screen: FormShow is called directly, after the
    // competition and mode are set. A test that looks at isVisible() or at real sizes has to call
    // show() itself.
    std::unique_ptr<TCompsForm> open(int compId)
    {
        auto form = std::make_unique<TCompsForm>(conn());
        form->CompID = compId;
        form->FormMode = 2;
        form->FormShow();
        return form;
    }

    // Types Input into the editor of Field as a person would.
    void type(TCompsForm &form, const QString &field, const QString &input)
    {
        // Editors are found by column name. A fatal assertion in this helper returns only from the
        // helper, so the calling test carries on after the failure.
        QWidget *e = form.editor(field);
        ASSERT_NE(e, nullptr) << field.toStdString();
        if (auto *line = qobject_cast<QLineEdit *>(e)) {
            // setText emits textChanged but not textEdited, so an editor that listened only to
            // textEdited would miss this input.
            line->setText(input);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(e)) {
            memo->setPlainText(input);
        } else if (auto *box = qobject_cast<QCheckBox *>(e)) {
            // Anything but "T" clears the box. Setting the state it already has emits no signal.
            box->setChecked(input == "T");
        } else if (auto *combo = qobject_cast<QComboBox *>(e)) {
            // findText matches the whole text and its case, and gives -1 when there is no such
            // choice. The assertion stops there, since setCurrentIndex(-1) would silently clear
            // the box.
            const int i = combo->findText(input);
            ASSERT_GE(i, 0) << field.toStdString() << ": no choice " << input.toStdString();
            combo->setCurrentIndex(i);
        } else {
            FAIL() << "unknown editor for " << field.toStdString();
        }
    }
    QString stored(int compId, const QString &column)
    {
        const QStringList r = rows("select " + column + " from COMP where COMP_ID=?", {compId});
        return r.isEmpty() ? QString("<none>") : r.first();
    }
    // Runs the events waiting in the queue, so that work the form has put off is done before a
    // test looks at the result.
    void settle() { QCoreApplication::processEvents(); }
};

// All columns go through one form and one save, so a column that overwrites another one shows up
// as well as a column that is not saved.
TEST_F(CompsFormTest, EveryEditableColumnGoesBackAsEntered)
{
    // The lookup rows must exist before the form opens, as their names are the choices typed
    // below. The competition stores the ids: "Northern League" becomes 7, "A Grade" 3 and "Under
    // 12" 4.
    insertRow("LEAGUE", {{"ID", 7}, {"NAME", "Northern League"}});
    insertRow("GRADES", {{"GRADE_ID", 3}, {"NAME", "A Grade"}, {"RECSTATUS", 1}});
    insertRow("AGEGROUPS", {{"AGEGROUP_ID", 4}, {"NAME", "Under 12"}, {"RECSTATUS", 1}});
    addComp(1, {{"NAME", "Spring"}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}});
    struct Case
    {
        const char *column;
        const char *input;    // what is typed or chosen
        const char *stored;   // the column as read back
    };
    // Input and stored text differ where the form converts: dates are typed day first, so
    // 05/04/2025 is stored as 2025-04-05, choices are stored as codes ("Doubles" as D), and 1.5
    // comes back as 1.5000 from a column with four decimals. NUM_TEAMS 10 agrees with 2 groups of
    // 5, so the rule that raises it to fill the pools leaves it alone.
    const QList<Case> cases{
        {"NAME", "Winter Cup", "Winter Cup"},
        {"ABBREVIATION", "WC", "WC"},
        {"LADDER_NAME", "Winter", "Winter"},
        {"LEAGUE_ID", "Northern League", "7"},
        {"GRADE", "A Grade", "3"},
        {"AGE_GROUP", "Under 12", "4"},
        {"PLAYERS_IN_A_SIDE", "11", "11"},
        {"FINALS_QUALS", "3", "3"},
        {"DISPLAYORDER", "5", "5"},
        {"USESUPERGOALS", "T", "T"},
        {"SUPERGOALPTS", "6", "6"},
        {"ONLINEGROUP", "North", "North"},
        {"COMPAGELEVEL", "Junior", "J"},
        {"SEX", "Women", "Women"},
        {"AUTOADDPLAYERS", "T", "T"},
        {"AUTOREBUILD", "F", "F"},
        {"USEPLAYERPOSN", "F", "F"},
        {"UPLOADTOWEB", "F", "F"},
        {"POINTSPERWIN", "3", "3"},
        {"POINTSPERDRAW", "2", "2"},
        {"POINTSPERLOSS", "1", "1"},
        {"POINTSPERBYE", "2", "2"},
        {"INCLUDEINCHAMP", "T", "T"},
        {"B_F_TITLE", "Best Player", "Best Player"},
        {"SPONSOR_AWARD_TITLE", "Sponsor's Pick", "Sponsor's Pick"},
        {"VOTEAFTERGAME", "F", "F"},
        {"SPONSORVOTEAFTERGAME", "T", "T"},
        {"COMPETITORTYPE", "Player", "2"},
        {"SINGLESORDOUBLES", "Doubles", "D"},
        {"NUM_TEAMS", "10", "10"},
        {"NUM_ROUNDS", "14", "14"},
        {"NUMGROUPS", "2", "2"},
        {"TEAMSPERGROUP", "5", "5"},
        {"ROUNDROBINBYES", "F", "F"},
        {"POOLFIXTURESTYLE", "All Pools together", "M"},
        {"FINALSCOMPTYPE", "Round Robin", "3"},
        {"USESEEDS", "T", "T"},
        {"SETSPERMATCH", "3", "3"},
        {"WINNINGSCORE", "21", "21"},
        {"START_DATE", "05/04/2025", "2025-04-05"},
        {"DEF_START_TIME", "13:30", "13:30:00"},
        {"UMPIRESREQUIRED", "2", "2"},
        {"MATCHDURATION", "90", "90"},
        {"IGNORECLASHES", "T", "T"},
        {"USEROUNDDATES", "Round Dates", "T"},
        {"SATURDAY", "T", "T"},
        {"SUNDAY", "T", "T"},
        {"WEDNESDAY", "T", "T"},
        {"REPRESENTATION", "Country", "0"},
        {"STREAKTYPE", "Winning", "W"},
        {"WIN_PTS", "4", "4"},
        {"LOSS_PTS", "1", "1"},
        {"BYE_PTS", "4", "4"},
        {"DRAW_PTS", "2", "2"},
        {"DRAW_PTS_NO_SCORE", "1", "1"},
        {"FORFEIT_PTS", "4", "4"},
        {"FORFEIT_PTS_AG", "0", "0"},
        {"FORFEIT_WIN_FOR", "60", "60"},
        {"FORFEIT_WIN_AGST", "0", "0"},
        {"SCORE_FOR_BYE", "10", "10"},
        {"SCORE_AG_BYE", "5", "5"},
        {"BYES_TO_PLAYED", "F", "F"},
        {"FWINSTOPLAYED", "F", "F"},
        {"FLOSSESTOPLAYED", "T", "T"},
        {"WASHOUTS_TO_PLAYED", "F", "F"},
        {"USETEAMLADDERPTS", "T", "T"},
        {"BONUS_PTS_INNINGS_SEP", "T", "T"},
        {"SCORESTYLE", "Bonus Pts", "B"},
        {"BONUS1", "2", "2"},
        {"BONUS2", "1", "1"},
        {"YELLOWPTS", "2", "2"},
        {"REDPTS", "5", "5"},
        {"MIN_AGE", "10", "10"},
        {"MIN_AGE_DATE", "01/01/2025", "2025-01-01"},
        {"MIN_AGE_COMPULSORY", "T", "T"},
        {"MAX_AGE", "18", "18"},
        {"MAX_AGE_DATE", "31/12/2025", "2025-12-31"},
        {"JUNIOR_AGE", "12", "12"},
        {"JUNIOR_DATE", "01/07/2025", "2025-07-01"},
        {"BATTING_BONUS_PTS", "1.5", "1.5000"},
        {"BATTING_PTS_RUNS", "25", "25"},
        {"BOWLING_BONUS_PTS", "1", "1.0000"},
        {"BOWLING_PTS_WKTS", "2", "2"},
        {"PENALTY_POINTS", "0.5", "0.5"},
        {"BONUS_PTS_SECOND_INNINGS", "F", "F"},
        {"FIXTURENOTES", "Bring the nets", "Bring the nets"},
        {"HASRESULTS", "F", "F"},
        {"OFF_SEASON", "T", "T"},
        {"IS_LADDER_PRINTED", "F", "F"},
        {"LAST_ROUND_PLAYED", "2", "2"},
        {"NUM_RINKS", "4", "4"},
        {"RINK_WIN_PTS", "2", "2"},
        {"PERIODS", "4", "4"},
        {"PERIODTIME", "10", "10"},
        {"SINBIN", "T", "T"},
        {"SINBINTIME", "2", "2"},
        {"USEOVERTIME", "T", "T"},
        {"OTLENGTH", "5", "5"},
        {"FOULSBEFOREBONUS", "5", "5"},
        {"MAXPLAYERFOULS", "6", "6"},
        {"DUTYTEAMUMPIRES", "T", "T"},
        {"TIMEOUTSTYLE", "Quarter", "Q"},
        {"TIMEOUTQ1", "1", "1"},
        {"TIMEOUTOT", "1", "1"},
        {"PUBLISHDATE", "02/02/2025", "2025-02-02"},
        {"FEE", "12.5", "12.5000"},
        {"FEECURRENCY", "NZD", "NZD"},
        {"PRIZE", "A trophy", "A trophy"},
        {"TEAMLIMIT", "16", "16"},
        {"REGISTRATIONTYPE", "Invite", "Invite"},
        {"UPLOADTO3X3", "T", "T"},
    };
    {
        // The form lives only in this block, so the values checked afterwards can come only from
        // the database.
        auto form = open(1);
        for (const Case &c : cases)
            type(*form, c.column, c.input);
        // On failure the last message shown by the form is printed. The list is tested first
        // because last() must not be called on an empty list.
        ASSERT_TRUE(form->SaveCloseButtonClick()) << (dialogs.asked().isEmpty() ? std::string()
                                                                                 : dialogs.asked().last().text.toStdString());
        settle();
    }
    for (const Case &c : cases)
        EXPECT_EQ(stored(1, c.column), c.stored) << c.column;
    // Reopened, the editors show them again.
    auto again = open(1);
    EXPECT_EQ(qobject_cast<QLineEdit *>(again->editor("NAME"))->text(), "Winter Cup");
    EXPECT_EQ(qobject_cast<QComboBox *>(again->editor("COMPAGELEVEL"))->currentText(), "Junior");
    EXPECT_EQ(qobject_cast<QLineEdit *>(again->editor("START_DATE"))->text(), "05/04/2025");
    EXPECT_TRUE(qobject_cast<QCheckBox *>(again->editor("SATURDAY"))->isChecked());
    again->CloseButtonClick();
}

TEST_F(CompsFormTest, CancelWithoutTheExpectedFixtureIsConfirmed)
{
    addComp(1, {{"NAME", "Summer League"}});
    // Opened to draw a fixture: No keeps the form open, Yes closes it.
    auto form = std::make_unique<TCompsForm>(conn());
    form->CompID = 1;
    form->FormMode = 2;
    form->ExpectFixture = true;
    form->FormShow();
    // Needed for the checks below: a form that was never shown reports isVisible() as false
    // whatever Cancel did.
    form->show();
    dialogs.answer(ui::Button::No, "Are you sure that you wish to cancel without generating a fixture?");
    form->CloseButtonClick();
    EXPECT_TRUE(form->isVisible());
    // Only part of the question is given here. The same click as before now closes the form,
    // because the answer is Yes.
    dialogs.answer(ui::Button::Yes, "without generating a fixture");
    form->CloseButtonClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // Opened for anything else, or once the fixture is drawn, Cancel just closes.
    dialogs.clear();
    auto plain = open(1);
    plain->show();
    plain->CloseButtonClick();
    // Assigning the new form destroys the first one, which is closed already.
    form = open(1);
    form->ExpectFixture = true;
    // The fixture has been drawn, so ExpectFixture alone no longer causes the question.
    form->FixtureGenerated = true;
    form->show();
    form->CloseButtonClick();
    // The record was cleared before these two closes, so an empty list means that neither of them
    // asked anything.
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(CompsFormTest, SportAndStyleDecideTabsAndBoxes)
{
    using T = TCompsForm;
    // A tab or box named in neither list is not checked for that case, such as the age tab for
    // sport 6.
    struct Case
    {
        int sport;
        int style;
        QList<T::Tab> shown;
        QList<T::Tab> hidden;
        QStringList boxes;
        QStringList noBoxes;
    };
    // In these cases the knockout tab goes with style 2 and the pool settings with style 3, while
    // the sport brings in tabs of its own, such as cricket for 7 and lawn bowls for 3.
    const QList<Case> cases{
        {1, 1, {T::GeneralTab, T::AgeTab, T::TeamsTab, T::LadderPointsTab},
         {T::TournamentTab, T::CricketTab, T::LawnBowlsTab, T::KnockoutTab, T::BasketballTab},
         {"Super Goals", "Finals System", "Uploaded"}, {"Seeds", "Pool Settings", "Scoring Template"}},
        {3, 2, {T::LawnBowlsTab, T::TournamentTab, T::KnockoutTab}, {T::AgeTab, T::CricketTab, T::BasketballTab},
         {"Seeds", "Scoring System"}, {"Super Goals", "Finals System", "Uploaded", "Pool Settings"}},
        {7, 3, {T::CricketTab, T::AgeTab, T::TournamentTab}, {T::LawnBowlsTab, T::KnockoutTab},
         {"Scoring Template", "Pool Settings", "Finals Fixture", "Uploaded"},
         {"Ladder Points Allocation", "Default Scores", "Seeds"}},
        {6, 1, {T::BasketballTab}, {T::CricketTab, T::TournamentTab}, {"Extra Match Details"}, {"Fair Play Options"}},
        {10, 3, {T::TournamentTab}, {T::BasketballTab}, {"Fair Play Options"}, {"Game/Set Options"}},
        {13, 2, {T::KnockoutTab}, {T::BasketballTab}, {"Game/Set Options"}, {}},
    };
    int id = 0;
    for (const Case &c : cases) {
        // All cases get groups and teams per group, so a hidden "Pool Settings" box follows from
        // the sport and style and not from missing values.
        addComp(++id, {{"SPORT_ID", c.sport}, {"COMPSTYLE", c.style}, {"NUMGROUPS", 2}, {"TEAMSPERGROUP", 4}});
        auto form = open(id);
        for (T::Tab t : c.shown)
            EXPECT_TRUE(form->isTabShown(t)) << c.sport << "/" << c.style << " tab " << t;
        for (T::Tab t : c.hidden)
            EXPECT_FALSE(form->isTabShown(t)) << c.sport << "/" << c.style << " tab " << t;
        for (const QString &b : c.boxes)
            EXPECT_TRUE(form->isBoxShown(b)) << c.sport << "/" << c.style << " " << b.toStdString();
        for (const QString &b : c.noBoxes)
            EXPECT_FALSE(form->isBoxShown(b)) << c.sport << "/" << c.style << " " << b.toStdString();
        // The caption of this tab is checked for sport 6 only, where the tab is shown.
        if (c.sport == 6) {
            EXPECT_EQ(form->pages()->tabText(T::BasketballTab), "Basketball");
        }
        form->CloseButtonClick();
    }
}

// The window opens at the size its pages and tabs need, as far as the screen
// has room: each shown page whole (no scrolling) and every tab in sight,
// unless the window already takes the whole room that way. A size kept from
// an earlier opening (an older version's 530x450, or the width a bowls
// competition needed) never makes it smaller than that.
TEST_F(CompsFormTest, OpensWithItsPagesWholeAndItsTabsInSight)
{
    using T = TCompsForm;
    const QList<QPair<int, int>> kinds{{1, 1}, {3, 2}, {7, 3}, {6, 1}, {10, 3}};
    // A default QSize is invalid, and isValid() below uses that to tell the case with nothing kept
    // from the two with a stored size.
    const QList<QSize> keptSizes{QSize(), QSize(530, 450), QSize(736, 560)};
    int id = 100;
    for (const auto &[sport, style] : kinds) {
        addComp(++id, {{"SPORT_ID", sport}, {"COMPSTYLE", style}, {"NUMGROUPS", 2}, {"TEAMSPERGROUP", 4}});
        for (const QSize &kept : keptSizes) {
            SCOPED_TRACE(kept.isValid() ? QStringLiteral("kept %1x%2").arg(kept.width()).arg(kept.height()).toStdString()
                                        : std::string("nothing kept"));
            {
                // All five values are deleted first, so a size or position kept from the previous
                // round cannot decide this one. The block ends, with the changes committed, before
                // the form opens and reads them.
                settings::SettingsEditor store(false);
                for (const char *value : {"Width", "Height", "Left", "Top", "Maximised"})
                    store.deleteValue(QStringLiteral("CompsForm\\") + QLatin1String(value), ProductKey);
                if (kept.isValid()) {
                    store.write(QStringLiteral("CompsForm\\Width"), kept.width(), QStringLiteral("I"), ProductKey);
                    store.write(QStringLiteral("CompsForm\\Height"), kept.height(), QStringLiteral("I"), ProductKey);
                }
                store.commit();
            }
            auto form = open(id);
            const QSize room = ui::roomOnScreen(form.get());
            form->show();
            settle();
            // A form that fills the room in one direction is excused from fitting its content that
            // way. With 800 of room, a form 800 wide may hold a page of 900, but a form of 736
            // with that page fails.
            const bool wholeWidth = form->width() >= room.width(), wholeHeight = form->height() >= room.height();
            QTabBar *tabs = form->pages()->tabBar();
            EXPECT_TRUE(tabs->width() >= tabs->sizeHint().width() || wholeWidth)
                << sport << "/" << style << ": tabs " << tabs->width() << " of " << tabs->sizeHint().width();
            int shown = 0;
            for (int i = 0; i < form->pages()->count(); ++i) {
                if (!form->isTabShown(T::Tab(i)))
                    continue;
                ++shown;
                // A page gets its real size only once it is the current one and laid out, so each
                // is brought to the front and events are run before measuring.
                form->pages()->setCurrentIndex(i);
                settle();
                auto *area = qobject_cast<QScrollArea *>(form->pages()->widget(i));
                ASSERT_NE(area, nullptr);
                const QSize page = area->widget()->sizeHint();
                // Whole across: a page taller than the room scrolls down beside
                // its bar, never sideways.
                const int bar = area->verticalScrollBar()->isVisible() ? area->verticalScrollBar()->width() : 0;
                EXPECT_TRUE(area->viewport()->width() + bar >= page.width() || wholeWidth)
                    << sport << "/" << style << " " << form->pages()->tabText(i).toStdString() << ": "
                    << area->viewport()->width() << " of " << page.width();
                EXPECT_TRUE(area->viewport()->height() >= page.height() || wholeHeight)
                    << sport << "/" << style << " " << form->pages()->tabText(i).toStdString() << ": "
                    << area->viewport()->height() << " of " << page.height();
            }
            // Guards the loop itself: with no page shown, none of the checks inside it would run
            // and the test would pass without testing anything.
            EXPECT_GT(shown, 2);
            form->CloseButtonClick();
        }
    }
}

TEST_F(CompsFormTest, SavingFillsAbbreviationsAndRefusesWhatItMust)
{
    // Three competitions with the same name are saved one after another, so the second and third
    // find the short form already in use.
    for (int id = 1; id <= 3; ++id) {
        addComp(id, {{"NAME", "ABC Cup"}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}});
        auto form = open(id);
        ASSERT_TRUE(form->SaveCloseButtonClick());
    }
    // The abbreviation is the first three letters of the name, with a counter once that is taken:
    // ABC, ABC1, ABC2. LADDER_NAME takes the whole name and may repeat.
    EXPECT_EQ(rows("select ABBREVIATION, LADDER_NAME from COMP order by COMP_ID"),
              (QStringList{"ABC/ABC Cup", "ABC1/ABC Cup", "ABC2/ABC Cup"}));

    // An empty name: refused, the form stays open, nothing written.
    addComp(4, {{"NAME", "Old"}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}});
    {
        auto form = open(4);
        type(*form, "NAME", "");
        type(*form, "ONLINEGROUP", "Changed");
        EXPECT_FALSE(form->SaveCloseButtonClick());
        EXPECT_EQ(dialogs.asked().last().text, "Please enter a name for the competition.");
        // The result is 0 until the dialog is accepted, so this shows that the failed save did not
        // accept it.
        EXPECT_EQ(form->result(), 0);
        form->CloseButtonClick();
    }
    // ONLINEGROUP was valid but must not be saved without the name. The null abbreviation shows
    // that the automatic fill did not reach the table either.
    EXPECT_EQ(rows("select NAME, ONLINEGROUP, ABBREVIATION from COMP where COMP_ID=4"), QStringList{"Old/null/null"});

    // A knockout saves without a ladder type.
    addComp(5, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"LADDER_ID", QVariant()}, {"NUM_TEAMS", 8}});
    {
        auto form = open(5);
        EXPECT_TRUE(form->SaveCloseButtonClick());
    }
    EXPECT_EQ(stored(5, "ABBREVIATION"), "Kno");

    // Rounds of a drawn competition: error box, the old number back, the form open.
    addComp(6, {{"NAME", "Drawn"}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}, {"NUM_ROUNDS", 10}, {"STARTED", "T"}});
    {
        auto form = open(6);
        // Changes the form's data directly and leaves the editor out, so that the check made on
        // saving is the one that has to refuse.
        form->compData().setValue("NUM_ROUNDS", 12);
        EXPECT_FALSE(form->SaveCloseButtonClick());
        EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
        EXPECT_TRUE(dialogs.asked().last().text.startsWith("A fixture has been drawn up for this competition."));
        // The refusal also takes back the 12 in the open form, so a second save would not run into
        // it again.
        EXPECT_EQ(form->compData().value("NUM_ROUNDS").toInt(), 10);
        form->CloseButtonClick();
    }
    EXPECT_EQ(stored(6, "NUM_ROUNDS"), "10");

    // Pools 4 x 5: 18 teams required becomes 20, 22 stays.
    addComp(7, {{"NAME", "Pools A"}, {"COMPSTYLE", 3}, {"NUMGROUPS", 4}, {"TEAMSPERGROUP", 5}, {"NUM_TEAMS", 18}});
    addComp(8, {{"NAME", "Pools B"}, {"COMPSTYLE", 3}, {"NUMGROUPS", 4}, {"TEAMSPERGROUP", 5}, {"NUM_TEAMS", 22}});
    for (int id : {7, 8}) {
        auto form = open(id);
        EXPECT_TRUE(form->SaveCloseButtonClick());
    }
    // Four pools of five need 4 * 5 = 20 teams. 18 is too few and is raised to that; 22 is above
    // it and is left as entered.
    EXPECT_EQ(stored(7, "NUM_TEAMS"), "20");
    EXPECT_EQ(stored(8, "NUM_TEAMS"), "22");
    // The test inserts no group rows itself; the form has made one for each of the four pools.
    EXPECT_EQ(count("select count(*) from COMPGROUPS where COMPID=7 and GROUPNO between 1 and 4"), 4);

    // Finals eligibility 3 re-flags the registrations.
    addComp(9, {{"NAME", "Quals"}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}, {"FINALS_QUALS", 0}});
    // Four registrations with FINALSQUAL 1 to 4, all marked T, so the save has to change some of
    // them and leave the others.
    for (int i = 1; i <= 4; ++i)
        insertRow("REGPLAY", {{"REGPLAY_ID", i}, {"PLAYER_ID", i}, {"TEAM_ID", 1}, {"COMP_ID", 9}, {"FINALSQUAL", i},
                              {"FINALS", "T"}});
    {
        auto form = open(9);
        type(*form, "FINALS_QUALS", "3");
        EXPECT_TRUE(form->SaveCloseButtonClick());
    }
    // With 3 required, 1 and 2 fall short and become F, while 3 and 4 stay T: reaching the number
    // exactly is enough.
    EXPECT_EQ(rows("select FINALS from REGPLAY where COMP_ID=9 order by FINALSQUAL").join('/'), "F/F/T/T");
}

TEST_F(CompsFormTest, CancelKeepsWhatTheTabsCommitted)
{
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 4}});
    addTeamRow(201, "Hawks");
    addTeamRow(202, "Eagles");
    auto form = open(1);
    type(*form, "ONLINEGROUP", "Typed");
    form->submitEditors();
    // Insert the first available team.
    TCompTeamsTab &teams = form->teamsPage();
    ASSERT_EQ(teams.availableData().recordCount(), 2);
    // The Rows flag selects the row in all its columns. Qt's selectedRows() leaves out a row of
    // which only one cell is selected.
    teams.availableGrid()->selectionModel()->select(teams.availableGrid()->model()->index(0, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    teams.InsertButtonClick();
    EXPECT_EQ(teams.competitorData().recordCount(), 1);
    // Typed after the insert, which has stored its work already, so Cancel has something to drop
    // and something to keep.
    type(*form, "NAME", "Not kept");
    form->CloseButtonClick();
    settle();
    // The competitor and the raised counter outlast the Cancel, while the name typed afterwards is
    // gone.
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=1 and RECSTATUS=1"), 1);
    EXPECT_EQ(stored(1, "TEAMS_REGISTERED"), "1");
    EXPECT_EQ(stored(1, "NAME"), "Knock");
}

// A team inserted where the next number is held already: the user is told,
// the number picker opens as a window of its own on the free numbers, and the
// team takes the number picked.
TEST_F(CompsFormTest, AnInsertOverAHeldNumberTakesTheFreeNumberPicked)
{
    // One team is registered, so the next number would be 2, and that is the number team 201
    // holds.
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 1}, {"STARTED", "F"}});
    addCompetitor(1, 201, -1, 2);
    addTeamRow(202, "Eagles");
    auto form = open(1);
    TCompTeamsTab &teams = form->teamsPage();
    ASSERT_EQ(teams.availableData().recordCount(), 1);
    teams.availableGrid()->selectionModel()->select(teams.availableGrid()->model()->index(0, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList offered;
    bool topLevel = false;
    // Has to be set up before the click: InsertButtonClick does not return while the modal picker
    // is open, so the choice is made from inside this handler.
    test::OnModal<TPickTeamNumberForm> picker([&](TPickTeamNumberForm &p) {
        for (int i = 0; i < p.NumberList->count(); ++i)
            offered << p.NumberList->item(i)->text();
        topLevel = QApplication::topLevelWidgets().contains(&p) && p.isVisible();
        // If 3 were not offered, indexOf would give -1 and no row would be current, and the check
        // on the stored number would then fail.
        p.NumberList->setCurrentRow(int(offered.indexOf("3")));
        p.OKBtnClick();
    });
    teams.InsertButtonClick();
    EXPECT_EQ(picker.count, 1);
    EXPECT_TRUE(topLevel);
    // A draw of four places without the held number 2 leaves 1, 3 and 4.
    EXPECT_EQ(offered, (QStringList{"1", "3", "4"}));
    EXPECT_EQ(count("select COMPETITORNO from COMPETITORS where COMPID=1 and COMPETITORID=202"), 3);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    // The notice is looked for as the first message, because the user has to be told before being
    // asked to pick.
    EXPECT_TRUE(dialogs.asked().first().text.startsWith("Your competitor number is already taken"))
        << dialogs.asked().first().text.toStdString();
    form->CloseButtonClick();
}

TEST_F(CompsFormTest, ClosingByTheTitleBarWithChangesAsksAndNoKeepsThem)
{
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 4}});
    auto form = open(1);
    form->show();
    settle();
    form->close();  // nothing typed: closes without a question
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.asked().isEmpty());

    form = open(1);
    form->show();
    settle();
    // The text is not submitted, so the close has to notice what is still only in the editor.
    type(*form, "NAME", "Typed");
    dialogs.answer(ui::Button::No, "without saving");
    // close() sends a close event, as the title bar does. Answering No makes the form ignore that
    // event and stay open.
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->editor("NAME"))->text(), "Typed");
    dialogs.answer(ui::Button::Yes, "without saving");
    form->close();
    settle();
    EXPECT_FALSE(form->isVisible());
    // Yes throws the typed name away, and the row still holds the old one.
    EXPECT_EQ(stored(1, "NAME"), "Knock");
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(CompsFormTest, KnockoutDropsOnlyOnAByeAndAddOpensTheTeamWindow)
{
    // Position 1 is taken by team 201. The other two teams hold number 0, which puts them in the
    // list of unplaced teams.
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 3}});
    addCompetitor(1, 201, -1, 1);
    addCompetitor(1, 202, -1, 0);
    addCompetitor(1, 203, -1, 0);
    auto form = open(1);
    EXPECT_EQ(form->knockoutPage().unplacedList()->count(), 2);
    // Position 1 already has a team, so the drop is refused. Position 3 is a bye and takes the
    // team.
    EXPECT_FALSE(form->knockoutPage().DropOnPosition(202, 1));
    EXPECT_TRUE(form->knockoutPage().DropOnPosition(202, 3));
    EXPECT_EQ(rows("select COMPETITORID, COMPETITORNO from COMPETITORS where COMPID=1 order by COMPETITORID"),
              (QStringList{"201/1", "202/3", "203/0"}));
    EXPECT_EQ(form->knockoutPage().unplacedList()->count(), 1);
    form->knockoutPage().PlaceUnplaced(203);
    EXPECT_EQ(stored(1, "COMP_ID"), "1");
    // Positions 1 and 3 are taken by now, so team 203 gets 2, the lower of the two that are free.
    EXPECT_EQ(count("select COMPETITORNO from COMPETITORS where COMPID=1 and COMPETITORID=203"), 2);

    // The add button opens the team window on a new team of the competition,
    // with the competition's record status; Cancel ends the adding.
    QStringList opened;
    // The handler notes how the window was opened and then rejects it. Without that the modal
    // window would stay open and AddButtonClick would not return.
    test::OnModal<organisation::TTeamsForm> teamWindow([&](organisation::TTeamsForm &team) {
        opened << QStringLiteral("%1|%2|%3").arg(team.OpenMode).arg(team.CompID).arg(team.NewRecStatus);
        team.reject();
    });
    form->teamsPage().AddButtonClick();
    // A historical competition's new teams are historical too.
    exec("update COMP set RECSTATUS=0 where COMP_ID=1");
    // The status was changed in the database while the form stayed open, so this click has to use
    // the new value and not the one from opening.
    form->teamsPage().AddButtonClick();
    EXPECT_EQ(opened, (QStringList{"3|1|1", "3|1|0"}));  // insert mode, competition 1, record status
    form->CloseButtonClick();
}

} // namespace

namespace {

TEST_F(CompsFormTest, ChoicesThatReconfigureOrFillOtherFields)
{
    // The two lookup rows carry the values that the choices are to bring along: a CODEID of 7, and
    // a finals system for 6 competitors with style 4.
    insertRow("CODES", {{"UNIQUEID", 9001}, {"CODETYPE", -36}, {"CODEID", 7}, {"NAME", "Sevens"}});
    insertRow("FIXTURES", {{"FIXTUREID", 9101}, {"NAME", "Top Six"}, {"COMPETITORNUMBER", 6}, {"COMPSTYLE", 4}});
    addComp(1, {{"NAME", "Season"}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}});
    {
        auto form = open(1);
        type(*form, "COMP_TYPE_ID", "Sevens");
        type(*form, "FINALS_SYSTEM", "Top Six");
        // Typing alone leaves the text in the editors. It has to be submitted and the events run
        // before the dependent fields are filled.
        ASSERT_TRUE(form->submitEditors());
        settle();
        // "Sevens" gives 7 players a side. "Top Six" gives 6 teams to progress and passes on its
        // style 4 as the type of the finals.
        EXPECT_EQ(form->compData().value("PLAYERS_IN_A_SIDE").toInt(), 7);
        EXPECT_EQ(form->compData().value("TEAMSTOPROGRESS").toInt(), 6);
        EXPECT_EQ(form->compData().value("FINALSCOMPTYPE").toInt(), 4);
        // The maximum age's hint follows the age and its date.
        EXPECT_EQ(form->editor("MAX_AGE")->toolTip(),
                  "Competitors must be less than or equal to this age at the maximum age date.");
        type(*form, "MAX_AGE_DATE", "31/12/2025");
        ASSERT_TRUE(form->submitEditors());
        settle();
        // Only the date is known yet, so the hint names the date and still says "this age".
        EXPECT_EQ(form->editor("MAX_AGE")->toolTip(), "Competitors must be less than or equal to this age at 31/12/2025");
        type(*form, "MAX_AGE", "18");
        ASSERT_TRUE(form->submitEditors());
        settle();
        EXPECT_EQ(form->editor("MAX_AGE")->toolTip(), "Competitors must be less than or equal to 18 at 31/12/2025");
        form->CloseButtonClick();
    }
    // The 7 was filled in only in the form's data and went with the Cancel.
    EXPECT_EQ(stored(1, "PLAYERS_IN_A_SIDE"), "null");

    // The tournament type is saved at once and the form set up for it; Cancel keeps it.
    addComp(2, {{"NAME", "Cup"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 8}, {"NUMGROUPS", 2}, {"TEAMSPERGROUP", 4}});
    auto form = open(2);
    EXPECT_TRUE(form->isTabShown(TCompsForm::KnockoutTab));
    EXPECT_FALSE(form->isBoxShown("Pool Settings"));
    type(*form, "COMPSTYLE", "Round Robin");
    ASSERT_TRUE(form->submitEditors());
    settle();
    // Read while the form is still open and nothing has been saved by hand, so the choice itself
    // wrote the 3.
    EXPECT_EQ(stored(2, "COMPSTYLE"), "3");
    EXPECT_FALSE(form->isTabShown(TCompsForm::KnockoutTab));
    EXPECT_TRUE(form->isBoxShown("Pool Settings"));
    form->CloseButtonClick();
    EXPECT_EQ(stored(2, "COMPSTYLE"), "3");
}

TEST_F(CompsFormTest, PoolButtonsAssignMoveAndSwap)
{
    // Two pools of two. The four teams start outside any pool, in group -1, with competitor
    // numbers 1 to 4.
    addComp(1, {{"NAME", "Pools"}, {"COMPSTYLE", 3}, {"NUMGROUPS", 2}, {"TEAMSPERGROUP", 2}, {"NUM_TEAMS", 4}});
    for (int i = 1; i <= 4; ++i)
        addCompetitor(1, 200 + i, -1, i);
    auto form = open(1);
    // ViewStage is a static member shared by all forms, so this makes sure that no other test has
    // left it on another stage.
    ASSERT_EQ(TCompsForm::ViewStage, QChar('I'));
    dialogs.answer(ui::Button::Yes, "This will assign the teams to 2 groups of 2 teams.");
    form->teamsPage().AssignPoolsClick();
    // The pools fill in the order of the competitor numbers: 1 and 2 go to pool 1, 3 and 4 to pool
    // 2.
    EXPECT_EQ(rows("select COMPETITORID, GROUPNO, GROUPCOMPETITORNO from COMPETITORS where COMPID=1 order by 1"),
              (QStringList{"201/1/1", "202/1/2", "203/2/1", "204/2/2"}));
    // Two rows selected: a swap, after the question.
    auto *grid = form->teamsPage().competitorGrid();
    // Rows 0 and 3 are teams 201 and 204, one from each pool, so the swap has to cross pools.
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs.answer(ui::Button::Yes, "Would you like to switch the positions of");
    form->teamsPage().MoveButtonClick();
    // A swap exchanges the pool, the competitor number and the place in the pool together: 201
    // goes from 1/1/1 to 2/4/2 and 204 the other way. Teams 202 and 203 stay as they were.
    EXPECT_EQ(rows("select COMPETITORID, GROUPNO, COMPETITORNO, GROUPCOMPETITORNO from COMPETITORS where COMPID=1 "
                   "order by 1"),
              (QStringList{"201/2/4/2", "202/1/2/2", "203/2/3/1", "204/1/1/1"}));
    EXPECT_EQ(dialogs.pending(), 0);
    // A drawn fixture refuses the pool button.
    exec("update COMP set STARTED='T' where COMP_ID=1");
    form->CloseButtonClick();
    // The competition is marked as started before this form opens, so the form loads it as drawn.
    auto drawn = open(1);
    drawn->teamsPage().AssignPoolsClick();
    EXPECT_EQ(dialogs.asked().last().text,
              "Competition already has a fixture. You must undo this before re-assigning teams to groups.");
    drawn->CloseButtonClick();
}

TEST_F(CompsFormTest, RandomDrawAndSeedsFromTheKnockoutTab)
{
    // Existing seeding systems are removed first, so the rows below are the only ones the draw can
    // use.
    clearSeedingSystems();
    insertRow("SEEDINGSYSTEMS", {{"ID", 1}, {"NAME", "Eight"}, {"NUMCOMPETITORS", 8}, {"NUMSEEDS", 2}});
    // Seed 1 belongs at position 1 and seed 2 at position 8, the two ends of the draw.
    insertRow("SEEDSTRUCT", {{"STRUCTID", 1}, {"ID", 1}, {"SEEDNO", 1}, {"DRAWPOS", 1}});
    insertRow("SEEDSTRUCT", {{"STRUCTID", 2}, {"ID", 1}, {"SEEDNO", 2}, {"DRAWPOS", 8}});
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 5}, {"USESEEDS", "T"},
                {"SEEDID", 1}});
    for (int i = 1; i <= 5; ++i)
        addCompetitor(1, 200 + i, -1, 0);
    auto form = open(1);
    ASSERT_TRUE(form->isTabShown(TCompsForm::KnockoutTab));
    QList<int> offered;
    // Stands in for the number dialog: it notes the numbers offered and takes the last one, so the
    // first call picks seed 2.
    form->PickNumberDialog = [&](const TPickNumberRequest &r) {
        offered = r.Numbers;
        return TPickNumberResult{true, r.Numbers.last()};
    };
    form->knockoutPage().AssignSeedClick(201);   // offered 1 and 2, takes 2
    form->knockoutPage().AssignSeedClick(202);   // only 1 left
    EXPECT_EQ(offered, QList<int>{1});
    // Both seeds are given out, so the third team gets a message.
    form->knockoutPage().AssignSeedClick(203);
    EXPECT_EQ(dialogs.asked().last().text, "All seeds are currently assigned.");
    dialogs.answer(ui::Button::Yes, "re-assign all competitor positions randomly");
    form->knockoutPage().RandomAssignClick();
    // Team 201 holds seed 2 and goes to 8, team 202 holds seed 1 and goes to 1. The random draw
    // moves only the unseeded teams.
    EXPECT_EQ(rows("select COMPETITORNO from COMPETITORS where COMPID=1 and COMPETITORID in (201, 202) order by COMPETITORID"),
              (QStringList{"8", "1"}));
    // Five teams in eight places leave three byes. Two of them must fall on 2 and 7, the opponents
    // of the seeds at 1 and 8; the third may be anywhere from 3 to 6.
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=1 and COMPETITORNO in (2, 7)"), 0);
    EXPECT_EQ(form->knockoutPage().unplacedList()->count(), 0);
    // The grid shows the seeds' positions and the byes.
    EXPECT_TRUE(form->knockoutPage().knockoutGrid()->item(0, 3)->text().endsWith("(1)"));
    EXPECT_EQ(form->knockoutPage().knockoutGrid()->item(1, 3)->text(), "Bye");
    form->CloseButtonClick();
}

TEST_F(CompsFormTest, ClubChampionshipApplyNeedsAllFourValues)
{
    addComp(1, {{"NAME", "Season"}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}});
    addCompetitor(1, 201, -1, 1);
    auto form = open(1);
    // The win points alone are not enough, so the first click is refused and changes no
    // competitor.
    type(*form, "POINTSPERWIN", "3");
    form->ApplyChampionshipClick();
    EXPECT_EQ(dialogs.asked().last().text,
              "You must define values for win, draw, loss and bye points before appplying this option.");
    type(*form, "POINTSPERDRAW", "2");
    type(*form, "POINTSPERLOSS", "1");
    type(*form, "POINTSPERBYE", "2");
    type(*form, "INCLUDEINCHAMP", "T");
    dialogs.answer(ui::Button::Yes, "Update all teams in this competition to have 3 win points");
    form->ApplyChampionshipClick();
    // Applying writes the points to the competitors at once. The values were typed but the form
    // itself has not been saved.
    EXPECT_EQ(rows("select INCLUDEINCHAMP, POINTSPERWIN, POINTSPERDRAW, POINTSPERLOSS, POINTSPERBYE from COMPETITORS"),
              QStringList{"T/3/2/1/2"});
    form->CloseButtonClick();
}

} // namespace

namespace {

TEST_F(CompsFormTest, TheFocusedCompetitorDrivesPoolNameAndRemoval)
{
    addComp(1, {{"NAME", "Pools"}, {"COMPSTYLE", 3}, {"NUMGROUPS", 2}, {"TEAMSPERGROUP", 2}, {"NUM_TEAMS", 4},
                {"TEAMS_REGISTERED", 3}, {"LADDER_ID", 2}});
    // One competitor for each situation: 201 outside the pools, 202 in pool 1 and 203 in pool 2,
    // shown in that order in the grid.
    addCompetitor(1, 201, -1, 1);
    addCompetitor(1, 202, 1, 2, 1);
    addCompetitor(1, 203, 2, 3, 1);
    auto form = open(1);
    auto *grid = form->teamsPage().competitorGrid();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_FALSE(form->isBoxShown("Pool Name"));   // an unplaced competitor has no pool
    // The current row decides which pool is shown, so moving to 203 brings up pool 2, and the name
    // typed next belongs to that pool.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    ASSERT_TRUE(form->isBoxShown("Pool Name"));
    type(*form, "GROUPNAME", "Blue Pool");
    // Removing the focused competitor (group 1, 202) after the question.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    dialogs.answer(ui::Button::Yes, "Are you sure you want to delete");
    // The focus has moved to pool 1 before the save, so the name typed for pool 2 has to survive
    // both the move and the removal.
    form->teamsPage().DeleteButtonClick();
    EXPECT_EQ(rows("select COMPETITORID from COMPETITORS where COMPID=1 and RECSTATUS=1 order by 1"),
              (QStringList{"201", "203"}));
    EXPECT_EQ(stored(1, "TEAMS_REGISTERED"), "2");
    ASSERT_TRUE(form->SaveCloseButtonClick());
    // The name is stored under pool 2, where it was typed, and not under the pool focused last.
    EXPECT_EQ(rows("select GROUPNAME from COMPGROUPS where COMPID=1 and GROUPNO=2"), QStringList{"Blue Pool"});
}

TEST_F(CompsFormTest, AvailableTeamsFilterBySex)
{
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 4}});
    // The rows are written directly because the filter needs the SEX column filled, with one team
    // for each value.
    exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS, TEAMISPLAYER, SEX) values (301, 'Lions', 1, 'F', 'Men')");
    exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS, TEAMISPLAYER, SEX) values (302, 'Swans', 1, 'F', 'Women')");
    auto form = open(1);
    EXPECT_EQ(form->teamsPage().availableData().recordCount(), 2);
    form->teamsPage().FilterBySex("Women");
    ASSERT_EQ(form->teamsPage().availableData().recordCount(), 1);
    EXPECT_EQ(form->teamsPage().availableData().value("TEAM_NAME").toString(), "Swans");
    // "All" lifts the filter, and the team hidden before is listed again.
    form->teamsPage().FilterBySex("All");
    EXPECT_EQ(form->teamsPage().availableData().recordCount(), 2);
    form->CloseButtonClick();
}

} // namespace

namespace {

TEST_F(CompsFormTest, KnockoutInsertRefusesAFullDraw)
{
    // Two places and two teams, so the draw is full before either button is pressed.
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 2}, {"TEAMS_REGISTERED", 2}});
    addCompetitor(1, 201, -1, 1);
    addCompetitor(1, 202, -1, 2);
    auto form = open(1);
    form->knockoutPage().KnockoutInsertClick();
    EXPECT_EQ(dialogs.asked().last().text, "You have already allocated sufficient competitors to this competition.");
    // Insert and Add refuse for the same reason but with their own texts. This one is the message
    // that CheckCanAddCompetitors gives for a full knockout.
    form->knockoutPage().KnockoutAddClick();
    EXPECT_EQ(dialogs.asked().last().text, "The competition already has the required number of teams.");
    form->CloseButtonClick();
}

} // namespace

// Save & Close is one action: the competition row, the pool row, the groups,
// the matches' end times (the last step). When a step fails, every table is as
// it was and the window stays open with the message and what was typed.
TEST_F(CompsFormTest, AFailingStepOfSaveAndCloseWritesNothing)
{
    // Each trigger makes the database refuse the writes of one step, so the failure comes in the
    // middle of the save and not from a check made before it.
    struct Case
    {
        const char *name;
        const char *trigger;  // makes one step fail
    } cases[] = {
        {"the end times of the matches (the last step)",
         "create trigger T_REFUSE for MATCHES before update as begin exception E_REFUSED; end"},
        // The groups already exist: the step brings each up to date from its matches.
        {"the competition's groups",
         "create trigger T_REFUSE for COMPGROUPS before insert or update as begin exception E_REFUSED; end"},
    };
    // The triggers raise this exception by name, so it has to exist before they are created.
    exec("create exception E_REFUSED 'refused by the database'");
    addComp(1, {{"NAME", "Pools"}, {"COMPSTYLE", 3}, {"NUMGROUPS", 2}, {"TEAMSPERGROUP", 4}, {"NUM_TEAMS", 8},
                {"STARTED", "T"}, {"MATCHDURATION", 60}});
    // The match starts at 10:00, so its end time depends on the duration: 90 minutes must give
    // 11:30.
    exec("update MATCHES set MATCH_TIME='10:00' where MATCH_ID=?", {addMatch(1, 1, 1, false)});
    // Takes whole rows of the competition and its groups together with the end times, so a change
    // left behind by any step shows in the comparison.
    const auto tables = [this] {
        return rows("select * from COMP where COMP_ID=1") + rows("select * from COMPGROUPS order by 1,2") +
               rows("select * from COMPGROUPLEVELS order by 1,2") +
               rows("select MATCH_ID, ENDTIME from MATCHES order by 1");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Opening brings the groups and levels up to date as an action of
            // its own; the refusal meets the save only.
            auto form = open(1);
            const QStringList before = tables();
            // The trigger is created after the snapshot and after the form has opened; earlier, it
            // would already refuse the writes that opening makes.
            exec(c.trigger);
            type(*form, "NAME", "Pools Renamed");
            type(*form, "MATCHDURATION", "90");
            dialogs.clear();
            // A changed duration makes the save ask about the matches. Only after a Yes does it go
            // on to write their end times, the step that the first trigger refuses.
            dialogs.answer(ui::Button::Yes, "update all matches");
            EXPECT_FALSE(form->SaveCloseButtonClick());
            EXPECT_EQ(form->result(), 0);  // still open
            ASSERT_FALSE(dialogs.asked().isEmpty());
            EXPECT_TRUE(dialogs.asked().last().text.contains("refused by the database"))
                << dialogs.asked().last().text.toStdString();
            EXPECT_EQ(tables(), before);
            // The tables were rolled back but the form was not: the typed name is still there, so
            // the user can try again.
            EXPECT_EQ(form->compData().value("NAME").toString(), "Pools Renamed");
            form->CloseButtonClick();
        }
        // Dropped once the form is gone, so that the next case can create its own trigger under
        // the same name and the last save meets none.
        exec("drop trigger T_REFUSE");
    }
    // Without the refusal the same save goes through whole.
    auto form = open(1);
    type(*form, "NAME", "Pools Renamed");
    type(*form, "MATCHDURATION", "90");
    dialogs.clear();
    dialogs.answer(ui::Button::Yes, "update all matches");
    EXPECT_TRUE(form->SaveCloseButtonClick());
    EXPECT_EQ(stored(1, "NAME"), "Pools Renamed");
    // 10:00 plus the new 90 minutes is 11:30; the old 60 would have given 11:00.
    EXPECT_EQ(count("select count(*) from MATCHES where ENDTIME='11:30'"), 1);
}
