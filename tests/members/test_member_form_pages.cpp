// The Member Details window's pages with data of their own, offscreen through
// the real form and database: membership terms, club and seasons,
// baseball/softball; the name exits, the title list and the quick-edit buttons.
#include "MemberFormFixture.h"
#include <OnModal.h>

#include "core/Rights.h"
#include "core/Terminology.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "ladders/StatsModule.h"
#include "members/MemberServices.h"
#include "members/forms/EditMemberTypeForm.h"
#include "members/forms/MemberForm.h"
#include "members/forms/MemberSeasonForm.h"
#include "shell/forms/PreviewForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QFile>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using ui::Button;

using OnSeasonDialog = OnModal<TMemberSeasonForm>;

// Fixture shared by the tests of this file: MemberForm plus a second club, two seasons and two
// helpers. GoogleTest builds a new fixture object for each test, so the constructor runs before
// each test body and its rows and globals are there when the first window is made.
class MemberPages : public MemberForm {
protected:
    // The tests refer to these rows by number: seasons 2 and 3, and club 5 as Club B.
    // AddingAClubSeasonAsksForTheSeason expects exactly these two seasons in its choice list, so
    // another active season added here changes that test. Club A, number 4, is used as well but
    // does not come from this constructor.
    MemberPages()
    {
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (2, 'Winter 2024', 1)");
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (3, 'Summer 2025', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (5, 'Club B', 1)");
        // Registration season and current season are both 3. Season 2 is therefore the one that
        // tests use for a record outside the current season, and a member with no row for season 3
        // is reported as not current.
        Globals().Idctrl.NewRegSeasonID = 3;
        Globals().Idctrl.NewRegSeasonName = QStringLiteral("Summer 2025");
        Globals().Idctrl.CurrentSeasonID = 3;
    }
    // Brings one outer page to the front, which is also what makes the window read or create that
    // page's rows. The argument is the page's own name, such as tabSeasons, and not the text on
    // the tab, so it still works when the terminology changes the text.
    void showPage(TMemberForm &form, const char *caption)
    {
        QWidget *p = form.page(QString::fromLatin1(caption));
        // A fatal assertion leaves only this helper, not the test that called it. The failure is
        // recorded and the null page is never passed to the tab widget, but the caller carries on
        // with whatever page was current.
        ASSERT_NE(p, nullptr) << caption;
        form.pages()->setCurrentWidget(p);
    }
    // Saves through the OK button and expects the window to close with result 1. The collected
    // errors are joined into the failure message. The check is not fatal, so the database checks
    // after it still run and show what was stored.
    void ok(TMemberForm &form)
    {
        form.okButton()->click();
        EXPECT_EQ(form.result(), 1) << errors().join(" | ").toStdString();
    }
};

// Types the raw terms and checks the three values derived from them after a save: the balance of
// the fees, the balance after payment and the end date of the registration.
TEST_F(MemberPages, MembershipTermsFollowTheFeesAndTheDurationAndAreSaved)
{
    addMember(80, "Fee", "Payer", 1, QDate(1980, 5, 5));
    auto form = makeForm();
    form->OpenMember(80);
    form->show();
    showPage(*form, "tabMembershipDetails");
    type(*form, "JOINING_FEE", QStringLiteral("10"));
    type(*form, "FEE", QStringLiteral("20.005"));
    type(*form, "PAID", QStringLiteral("5"));
    // Dates are typed day first: this is 1 March 2024. Two weeks later is 15 March, the end date
    // expected below; read month first it would be 3 January and end on the 17th.
    type(*form, "LAST_REGISTERED", QStringLiteral("01/03/2024"));
    type(*form, "DURATION", QStringLiteral("2"));
    // The editor comes back as a general widget, and the cast gives null if the unit is not a
    // combo box. The assertion then stops the test before the pointer is used.
    auto *unit = qobject_cast<QComboBox *>(form->editor(QStringLiteral("DURATIONTYPE")));
    ASSERT_NE(unit, nullptr);
    // findText gives -1 for a text that is not in the list, which would clear the choice instead
    // of failing here. A missing weeks entry would show up only in the end date.
    unit->setCurrentIndex(unit->findText(QStringLiteral("weeks")));
    ok(*form);
    // 10 + 20.005 = 30.005, which is expected as 30.0100, rounded up to two decimals. Less the 5
    // paid it is 25.005, and this total keeps its third decimal. Rounding the fee first would give
    // 25.0100 and fail the test.
    EXPECT_EQ(column("select FINANCIAL_BALANCE || ' ' || TOTAL_FINANCIAL_BALANCE || ' ' || REG_UNTIL_DATE "
                     "from PLAYRAW where PLAYER_ID = 80"),
              QStringList{"30.0100 25.0050 2024-03-15"});
}

// Runs the same choice twice, first cancelled and then saved. The order matters: the first pass
// expects the member without a package and without log entries, which holds only while nothing has
// been stored.
TEST_F(MemberPages, ChoosingAPackageAppliesItsTermsAndLogsWithTheSave)
{
    // Package 7 is active and has every term filled in, so each copied value can be recognised.
    // Package 8 below is inactive and exists only to prove that such packages are left out of the
    // list.
    exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, JOININGFEE, FEE, DURATION, DURATIONTYPE, "
         "STARTDATE, ENDDATE) values (7, 'Family', 'T', 5, 95, 1, 'years', '2024-01-01', '2024-12-31')");
    exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, FEE) values (8, 'Retired', 'F', 1)");
    addMember(81, "Pack", "Age", 1, QDate(1980, 5, 5));
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        dialogs.clear();
        auto form = makeForm();
        form->OpenMember(81);
        form->show();
        showPage(*form, "tabMembershipDetails");
        auto *combo = qobject_cast<QComboBox *>(form->editor(QStringLiteral("MEMBERTYPEID")));
        ASSERT_NE(combo, nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_TRUE(items.contains(QStringLiteral("Family")));
        EXPECT_TRUE(items.contains(QStringLiteral("<NONE>")));
        EXPECT_FALSE(items.contains(QStringLiteral("Retired")));
        // The answer is queued before the call that raises the question. The text beside it names
        // the question it is meant for.
        dialogs.answer(Button::Yes, QStringLiteral("Do you wish to apply the financial details in this package to the member?"));
        // The handler is called directly with the package number, as if the list had just closed
        // on that choice. No popup has to be opened offscreen.
        form->DB_MembershipPackageCloseUp(7);
        EXPECT_EQ(form->ShownPackageID, 7);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Family"));
        if (save)
            ok(*form);
        else
            form->cancelButton()->click();
        // Joining with a null gives null for the whole string in SQL, so each column that may be
        // empty gets a default first. Cancelled, the member reads as 0, 0.0000 and an empty date.
        // Saved, it has package 7, its fee of 95 and the package's own end date, 2024-12-31.
        EXPECT_EQ(column("select coalesce(MEMBERTYPEID, 0) || ' ' || coalesce(FEE, 0) || ' ' || "
                         "coalesce(cast(REG_UNTIL_DATE as varchar(10)), '') from PLAYRAW where PLAYER_ID = 81"),
                  QStringList{save ? "7 95.0000 2024-12-31" : "0 0.0000 "});
        // The log entries must wait for the save as well: a cancelled window leaves none for this
        // member, a saved one leaves exactly two.
        EXPECT_EQ(column("select ACTION_ from MEMACTIONS where PLAYER_ID = 81 order by ACTION_"),
                  save ? QStringList({"2", "9"}) : QStringList());
    }
}

// The header depends on how many clubs the member has. One row in MEMBERCLUBS gives that club's
// name, two rows give the fixed text for several clubs, and the number -9999, for which no member
// was added, takes the club from NewMember.
TEST_F(MemberPages, TheClubOfTheHeader)
{
    addMember(82, "One", "Club", 1, QDate());
    addMember(83, "Two", "Clubs", 1, QDate());
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (82, 4, 1)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (83, 4, 1)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (83, 5, 1)");
    struct Case {
        int id;
        const char *expected;
    } cases[] = {{82, "Club A"}, {83, "Multiple Clubs Selected"}, {-9999, "Club B"}};
    for (const Case &c : cases) {
        auto form = makeForm();
        // Set for all three cases and before the member is opened. For member 82 it also proves
        // that the preset is ignored: the header must read Club A, not the Club B of the preset.
        form->NewMember.ClubID = 5;
        form->OpenMember(c.id);
        form->show();
        EXPECT_EQ(form->clubText(), QString::fromLatin1(c.expected)) << c.id;
        form->cancelButton()->click();
    }
}

// The member's club stands only in PLAYRAW, with no row in MEMBERCLUBS. Nothing is edited in the
// window, so pressing OK alone has to add the missing row.
TEST_F(MemberPages, AMemberWithoutAClubRowGetsOneForItsClubWithTheSave)
{
    addMember(84, "No", "Row", 1, QDate());
    exec("update PLAYRAW set CLUB_ID = 5 where PLAYER_ID = 84");
    auto form = makeForm();
    form->OpenMember(84);
    form->show();
    ok(*form);
    // The whole list is compared, so a second active row for the member fails the test just as a
    // missing one does.
    EXPECT_EQ(column("select CLUB_ID from MEMBERCLUBS where PLAYER_ID = 84 and RECSTATUS = 1"), QStringList{"5"});
}

// Follows the button in the not-current warning from the dialog to the stored rows. The new season
// rows must show in the window at once but reach the database only with OK. The cancelled pass
// runs first because the warning is gone once the rows are stored.
TEST_F(MemberPages, TheWarningsAddRegistersTheMemberInTheRegistrationSeason)
{
    addMember(85, "Late", "Comer", 1, QDate(2000, 2, 2));
    // Club and Player flag are set on the member because the new season rows take them over.
    exec("update PLAYRAW set CLUB_ID = 4, PLAYER = 'T' where PLAYER_ID = 85");
    // The birth date 2 February 2000 lies between the two limits, so the club row is expected to
    // get age group 11.
    exec("insert into AGEGROUPS (AGEGROUP_ID, NAME, DOBSTART, DOBEND) values (11, 'Open', '1990-01-01', '2005-12-31')");
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        auto form = makeForm();
        form->OpenMember(85);
        form->show();
        // This stops the test if the warning is missing, since the button pressed below belongs to
        // it.
        ASSERT_TRUE(form->notCurrentBox()->isVisible());
        QString shownName, shownClub;
        bool clubChoice = false;
        // The handler must be in place before the button is clicked, because it works the modal
        // dialog while that click is still running, and it must close the dialog or the click
        // would not return. What it reads is copied out for the checks that follow.
        OnSeasonDialog onDialog([&](TMemberSeasonForm &d) {
            shownName = d.memberNameLabel()->text();
            // isHidden asks only whether the field itself was hidden. isVisible would also depend
            // on the windows around it.
            clubChoice = !d.editor(QStringLiteral("CLUB_ID"))->isHidden();
            qobject_cast<QCheckBox *>(d.editor(QStringLiteral("PLAYERFINANCIAL")))->setChecked(true);
            d.okButton()->click();
        });
        form->findChild<QPushButton *>(QStringLiteral("btnAddtoCurrentSeason"))->click();
        EXPECT_EQ(onDialog.count, 1);
        EXPECT_EQ(shownName, QStringLiteral("Comer Late"));
        EXPECT_TRUE(clubChoice);
        // These three checks come before OK or Cancel: the warning disappears and both lists have
        // their new row while the member window is still open.
        EXPECT_FALSE(form->notCurrentBox()->isVisible());
        EXPECT_EQ(form->clubSeasonQuery().recordCount(), 1);
        EXPECT_EQ(form->leagueSeasonQuery().recordCount(), 1);
        if (save)
            ok(*form);
        else
            form->cancelButton()->click();
        // The club row: the member's Player flag, the financial box ticked, the age group of the birth date.
        EXPECT_EQ(column("select CLUB_ID || ' ' || PLAYER || PLAYERFINANCIAL || ' ' || coalesce(AGE_GROUP_ID, 0) "
                         "from MEMBERSEASONS where PLAYER_ID = 85 and SEASON_ID = 3 order by CLUB_ID"),
                  save ? QStringList({"0 TF 0", "4 TT 11"}) : QStringList());
    }
}

// Ticking Coach on a league season must reach the member's own Coach flag, make the coach page
// visible at once and store both with the save.
TEST_F(MemberPages, EditingALeagueSeasonRecomputesTheRoles)
{
    addMember(86, "Season", "Edit", 1, QDate());
    exec("update PLAYRAW set PLAYER = 'T', COACH = 'F' where PLAYER_ID = 86");
    // Club 0 marks a league season, so row 501 appears in the league list. Row 502 below has club
    // 4 and appears in the club list.
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, COACH, RECSTATUS) "
         "values (501, 86, 0, 2, 'T', 'F', 1)");
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, COACH, RECSTATUS) "
         "values (502, 86, 4, 2, 'T', 'F', 0)");
    auto form = makeForm();
    form->OpenMember(86);
    form->show();
    showPage(*form, "tabSeasons");
    EXPECT_EQ(form->clubSeasonQuery().recordCount(), 1);
    EXPECT_EQ(form->clubSeasonQuery().value(QStringLiteral("STATUS")).toString().trimmed(), QStringLiteral("Historical"));
    ASSERT_EQ(form->leagueSeasonQuery().recordCount(), 1);
    // The page is asked for through its tab, since a page that is merely not in front would not be
    // visible either. It starts hidden because the member is no coach yet.
    EXPECT_FALSE(form->pages()->isTabVisible(form->pages()->indexOf(form->page(QStringLiteral("tabCoach")))));
    // A league season has no club to choose: the field is hidden and the label reads League. In
    // the dialog of the not-current warning the club field is offered instead.
    OnSeasonDialog onDialog([](TMemberSeasonForm &d) {
        EXPECT_TRUE(d.editor(QStringLiteral("CLUB_ID"))->isHidden());
        EXPECT_EQ(d.clubLabel()->text(), QStringLiteral("League"));
        qobject_cast<QCheckBox *>(d.editor(QStringLiteral("COACH")))->setChecked(true);
        d.okButton()->click();
    });
    form->findChild<QPushButton *>(QStringLiteral("btnSmallEditLeagueSeason"))->click();
    EXPECT_EQ(onDialog.count, 1);
    // Checked before the member is saved: the flag has already changed in the window's own member
    // record, and the coach tab follows it.
    EXPECT_EQ(form->memberQuery().value(QStringLiteral("COACH")).toString(), QStringLiteral("T"));
    EXPECT_TRUE(form->pages()->isTabVisible(form->pages()->indexOf(form->page(QStringLiteral("tabCoach")))));
    ok(*form);
    // The season row and the member row are stored by the same OK, so both tables are read back.
    EXPECT_EQ(column("select COACH from MEMBERSEASONS where MEMBERSEASON_ID = 501"), QStringList{"T"});
    EXPECT_EQ(column("select COACH from PLAYRAW where PLAYER_ID = 86"), QStringList{"T"});
}

// Changing a stored season record needs the level's edit right: without it OK
// is refused with the right named, the dialog stays open and nothing changes.
TEST_F(MemberPages, ChangingASeasonRecordNeedsTheEditRight)
{
    addMember(88, "Season", "Refused", 1, QDate());
    exec("update PLAYRAW set PLAYER = 'T', COACH = 'F' where PLAYER_ID = 88");
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, COACH, RECSTATUS) "
         "values (511, 88, 0, 2, 'T', 'F', 1)");
    for (const bool editRight : {false, true}) {
        SCOPED_TRACE(editRight ? "with the edit right" : "without the edit right");
        QString rights(50, QLatin1Char('T'));
        // The level string holds one letter per right, T for granted and F for refused.
        // RightPosition counts from 1 and the string from 0, hence the minus one.
        rights[RightPosition(wkEdit) - 1] = editRight ? QLatin1Char('T') : QLatin1Char('F');
        auto form = makeForm();
        form->OpenMember(88);
        form->show();
        showPage(*form, "tabSeasons");
        // Questions raised while the window was opened are dropped, so the first one recorded
        // afterwards is the refusal.
        dialogs.clear();
        bool stayedOpen = false;
        OnSeasonDialog onDialog([&](TMemberSeasonForm &d) {
            qobject_cast<QCheckBox *>(d.editor(QStringLiteral("COACH")))->setChecked(true);
            // The right is taken away only once the dialog is open. The window and its edit button
            // have worked with full rights until then, so the refusal must come from the dialog's
            // OK.
            UserRights().LoadFromLevelStr(rights);
            d.okButton()->click();
            // After a refused OK the dialog is still visible. It then has to be closed by Cancel,
            // or the click that opened it would never return.
            stayedOpen = d.isVisible();
            if (stayedOpen)
                d.cancelButton()->click();
        });
        form->findChild<QPushButton *>(QStringLiteral("btnSmallEditLeagueSeason"))->click();
        EXPECT_EQ(onDialog.count, 1);
        EXPECT_EQ(stayedOpen, !editRight);
        // The rights are shared by the whole process, so full rights are put back before the
        // member window is saved. Otherwise that save would run under the reduced level.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        ok(*form);
        if (editRight) {
            EXPECT_EQ(column("select COACH from MEMBERSEASONS where MEMBERSEASON_ID = 511"), QStringList{"T"});
        } else {
            // The list must not be empty before its first entry is read.
            ASSERT_FALSE(dialogs.asked().isEmpty());
            EXPECT_EQ(dialogs.asked().first().text, QStringLiteral("You do not have access rights to edit data"));
            EXPECT_EQ(column("select COACH from MEMBERSEASONS where MEMBERSEASON_ID = 511"), QStringList{"F"});
        }
    }
}

// Adding from the seasons page asks for the season first and opens the season dialog afterwards,
// unlike the button in the warning, which goes to the registration season.
TEST_F(MemberPages, AddingAClubSeasonAsksForTheSeason)
{
    addMember(87, "Pick", "Season", 1, QDate());
    exec("update PLAYRAW set CLUB_ID = 5, UMPIRE = 'T' where PLAYER_ID = 87");
    auto form = makeForm();
    form->OpenMember(87);
    form->show();
    showPage(*form, "tabSeasons");
    // Choice 0 is the first line offered, 2 Winter 2024, so the new rows are expected in season 2.
    dialogs.answerChoice(0, QStringLiteral("Please select a season"));
    // Only the dialog's own changes are given up by this Cancel. The rows for the chosen season
    // stay in the window and are saved by OK, as the last check shows.
    OnSeasonDialog onDialog([](TMemberSeasonForm &d) { d.cancelButton()->click(); });
    form->findChild<QPushButton *>(QStringLiteral("btnSmallAddClubSeason"))->click();
    EXPECT_EQ(onDialog.count, 1);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    // The additional parentheses are needed because the preprocessor does not treat braces as
    // grouping: without them the comma in the list would split the macro's arguments.
    EXPECT_EQ(dialogs.asked().first().items, (QStringList{"2 Winter 2024", "3 Summer 2025"}));
    ok(*form);
    // One row for the league, club 0, and one for the member's club 5. Both carry the member's
    // Umpire flag.
    EXPECT_EQ(column("select CLUB_ID || UMPIRE from MEMBERSEASONS where PLAYER_ID = 87 and SEASON_ID = 2 order by CLUB_ID"),
              (QStringList{"0T", "5T"}));
}

TEST_F(MemberPages, EveryPageLoadsItsRowsUnderTheCustomersWords)
{
    // The tabs show the customer's words ("Player" reads "Athlete"); the
    // window still knows its pages and reads each one's rows when it is shown.
    const QStringList saved = TerminologyList();
    // The words are installed for the whole process, so the list saved above goes back at the end.
    // They have to be in place before the window is made, as its tab texts depend on them.
    InstallTerminology({QStringLiteral("Competition=Event"), QStringLiteral("Official=Steward"),
                        QStringLiteral("Player=Athlete"), QStringLiteral("Team=Squad"), QStringLiteral("Club=Society"),
                        QStringLiteral("Member=Person")});
    // Sport kind 2 is one of the two for which the baseball page is shown, and that page is
    // visited below.
    Globals().DefaultSportKind = 2;
    TStatsModule stats{conn()};  // the career lists are built by it
    addMember(94, "Worded", "Wendy", 1, QDate());
    // The Player and Umpire flags belong to the two role pages this test visits. The inserts that
    // follow give each list exactly one row, so a count of 1 proves that it was read.
    exec("update PLAYRAW set PLAYER = 'T', UMPIRE = 'T' where PLAYER_ID = 94");
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS) values (36, 'Worded Cup', 1, "
         "'2024-09-01', 'M', 1)");
    exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (46, 'Club A Words', 4)");
    exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS, IS_ACTIVE) values (94, 46, 36, 1, 'T')");
    exec("insert into PERMITS (PERMITID, PLAYERID, CLUBID, DESCRIPTION, STARTDATE, ENDDATE, RECSTATUS) "
         "values (62, 94, 5, 'Loan', '2024-01-01', '2024-06-30', 1)");
    exec("insert into CLEARANC (ID, PLAYER_ID, CTYPE, CSTATUS, SOURCE, DESTINATION, SOURCECLUBNAME, "
         "DESTINATIONCLUBNAME, APPLICATION_DATE, RECSTATUS) values (85, 94, 0, 1, 4, 5, 'Club A', 'Club B', "
         "'2024-01-05', 1)");
    exec("insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID, CHARGE_DATE, OFFENCE, RECSTATUS) values (4, 94, "
         "'2023-05-01', 'Striking', 1)");
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, RECSTATUS) "
         "values (503, 94, 4, 2, 'T', 1)");
    {
        // The inner block ends the window's life before the old words come back, and before the
        // statistics module declared outside it goes.
        auto form = makeForm();
        // Set before the member is opened, because it decides which page the window starts on.
        form->OpenOnUmpireTab = true;
        form->OpenMember(94);
        form->show();
        QTabWidget *pages = form->pages();
        const auto shown = [](QTabWidget *tabs, QWidget *page) { return tabs->tabText(tabs->indexOf(page)); };
        // Opened for its match official, on that page.
        ASSERT_NE(form->page(QStringLiteral("tabMatchOfficial")), nullptr);
        EXPECT_EQ(pages->currentWidget(), form->page(QStringLiteral("tabMatchOfficial")));
        EXPECT_EQ(shown(pages, pages->currentWidget()), QStringLiteral("Match Steward"));

        const struct {
            // Words are replaced inside longer ones too: with Member=Person, Membership becomes
            // Personship. Seasons and Baseball/Softball contain none of the replaced words and
            // stay as they are.
            const char *name, *shown;
        } outer[] = {{"tabMembershipDetails", "Personship Details"}, {"tabSeasons", "Seasons"},
                     {"tabBaseballSoftball", "Baseball/Softball"}, {"tabPlayer", "Athlete"}};
        for (const auto &p : outer) {
            SCOPED_TRACE(p.name);
            QWidget *page = form->page(QString::fromLatin1(p.name));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(shown(pages, page), QString::fromLatin1(p.shown));
            // Bringing the page to the front is what reads its rows. The three checks after the
            // loop look at the queries behind these pages.
            pages->setCurrentWidget(page);
        }
        EXPECT_TRUE(form->memberTypeQuery().isOpen());
        EXPECT_EQ(form->clubSeasonQuery().recordCount(), 1);
        EXPECT_TRUE(form->playbaseQuery().isOpen());

        QTabWidget *inner = form->playerInfo();
        const struct {
            const char *name, *shown;
        } player[] = {{"TabSheetSeasonGames", "Event Games"}, {"TabSheetClearances", "Clearances"},
                      {"TabSheetTribunal", "Tribunal"}, {"TabSheetPermits", "Permits"},
                      {"TabSheetCareerStats", "Career Stats"}};
        for (const auto &p : player) {
            SCOPED_TRACE(p.name);
            // The inner pages are looked up by object name among the children of the inner tab
            // widget, again independent of the words shown.
            auto *page = inner->findChild<QWidget *>(QString::fromLatin1(p.name));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(shown(inner, page), QString::fromLatin1(p.shown));
            inner->setCurrentWidget(page);
            // Rebuild stands beside the games and the career statistics.
            EXPECT_EQ(form->rebuildButton()->isVisibleTo(form.get()),
                      p.name == std::string("TabSheetSeasonGames") || p.name == std::string("TabSheetCareerStats"));
        }
        EXPECT_EQ(form->teamsGrid()->model()->rowCount(), 1);
        EXPECT_EQ(form->clearancesGrid()->model()->rowCount(), 1);
        EXPECT_EQ(form->tribunalGrid()->model()->rowCount(), 1);
        EXPECT_EQ(form->permitsGrid()->model()->rowCount(), 1);
        EXPECT_TRUE(form->careerQuery(QLatin1Char('B')).isOpen());
        form->cancelButton()->click();
    }
    // Puts the previous words back for the tests that run later in the same process.
    InstallTerminology(saved);
}

// Kinds 2 and 4 show the page, 1 and 7 stand for the other sports. The kind is a global and is set
// before each window is made.
TEST_F(MemberPages, TheBaseballPageShowsOnlyForBaseballAndSoftball)
{
    for (const int kind : {2, 4, 1, 7}) {
        Globals().DefaultSportKind = kind;
        auto form = makeForm();
        form->OpenMember(-9999);
        form->show();
        EXPECT_EQ(form->pages()->isTabVisible(form->pages()->indexOf(form->page(QStringLiteral("tabBaseballSoftball")))),
                  kind == 2 || kind == 4)
            << kind;
        form->cancelButton()->click();
    }
}

// The row in PLAYBASE does not exist until its page is shown, then waits in the insert state, and
// is stored or dropped together with the new member.
TEST_F(MemberPages, TheBaseballRowIsMadeWhenShownAndSavedWithTheMember)
{
    Globals().DefaultSportKind = 4;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        auto form = makeForm();
        const int id = startNew(*form, QStringLiteral("Pitch"), QStringLiteral("Er"));
        // The row count is asked for only if the query is open. Either a closed query or an empty
        // one proves that no row was made before the page was visited.
        EXPECT_FALSE(form->playbaseQuery().isOpen() && form->playbaseQuery().recordCount() > 0);
        showPage(*form, "tabBaseballSoftball");
        ASSERT_EQ(form->playbaseQuery().state(), db::DataSetState::Insert);
        // A real click rather than setChecked, so the clicked signal is sent as it would be for a
        // user.
        qobject_cast<QCheckBox *>(form->editor(QStringLiteral("LH_PITCHER")))->click();
        form->MainRoleClick(QLatin1Char('S'));
        form->MainRoleClick(QLatin1Char('A'));
        // The two roles also reach the member record: its Official flag is set before anything is
        // saved.
        EXPECT_EQ(form->memberQuery().value(QStringLiteral("OFFICIAL")).toString(), QStringLiteral("T"));
        if (save)
            ok(*form);
        else
            form->cancelButton()->click();
        // TTF reads left to right: left-handed pitcher ticked, scorer set through the roles,
        // T-ball never touched. After Cancel there is no row for this number.
        EXPECT_EQ(column("select LH_PITCHER || PARTICIPATING_IN_SCORER || TBALL from PLAYBASE where PLAYER_ID = ?", {id}),
                  save ? QStringList{"TTF"} : QStringList());
    }
}

// First the answer Yes, which keeps the new member, then the answer No, which leads to the
// existing one. Counting the questions shows that an answer is remembered for the same names and
// birth date.
TEST_F(MemberPages, LeavingTheNamesRunsTheDuplicateCheckOnce)
{
    addMember(88, "Twin", "Sam", 1, QDate(2001, 1, 1));
    auto form = makeForm();
    // The names are typed in a different letter case from the stored ones, so the duplicate is
    // found only if the comparison ignores case.
    const int id = startNew(*form, QStringLiteral("twin"), QStringLiteral("SAM"), QStringLiteral("01/01/2001"));
    dialogs.answer(Button::Yes, QStringLiteral("This appears to be a duplicate of Member Number #88"));
    auto *surname = qobject_cast<QLineEdit *>(form->editor(QStringLiteral("SURNAME")));
    // The signal is sent by hand, which stands for leaving the field without having to move the
    // keyboard focus offscreen.
    emit surname->editingFinished();
    EXPECT_EQ(dialogs.asked().size(), 1);
    // OK does not ask again about the same names and birth date.
    ok(*form);
    EXPECT_EQ(dialogs.asked().size(), 1);
    // The new member is stored in spite of the duplicate, since the user said Yes.
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID = ?", {id}), 1);

    // "No" and then editing the existing member loads it into the window.
    auto again = makeForm();
    startNew(*again, QStringLiteral("Twin"), QStringLiteral("Sam"), QStringLiteral("01/01/2001"));
    // Cleared after the names are entered, so that the two answers queued next meet the two
    // questions in order: No to the duplicate, Yes to editing the existing member.
    dialogs.clear();
    dialogs.answer(Button::No).answer(Button::Yes, QStringLiteral("Do you wish to edit the existing member"));
    // The birth date field starts the check as well as the surname.
    emit qobject_cast<QLineEdit *>(again->editor(QStringLiteral("DATE_OF_BIRTH")))->editingFinished();
    EXPECT_FALSE(again->isNewMember());
    // By now two members share these names and this birth date, 88 and the one saved above. The
    // window must load 88.
    EXPECT_EQ(again->memberQuery().value(QStringLiteral("PLAYER_ID")).toInt(), 88);
}

// The title can be taken from a menu that fills the edit field.
TEST_F(MemberPages, TheTitleIsTypedOrPicked)
{
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Title"), QStringLiteral("Pick"));
    auto *menu = form->findChild<QMenu *>(QStringLiteral("DB_TitleList"));
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction *a : menu->actions())
        titles << a->text();
    // The order is part of the check, because the next step picks by position: entry 4, counted
    // from 0, is Dr.
    EXPECT_EQ(titles, (QStringList{"Mr.", "Mrs.", "Ms.", "Miss", "Dr.", "Other"}));
    menu->actions().at(4)->trigger();
    EXPECT_EQ(shown(*form, "TITLE"), QStringLiteral("Dr."));
    ok(*form);
    EXPECT_EQ(column("select TITLE from PLAYRAW where PLAYER_ID = ?", {id}), QStringList{"Dr."});
}

// Records what each quick-edit button opens instead of letting the real lists run: code lists go
// to one recorder, commands of the main window to another.
TEST_F(MemberPages, QuickEditButtonsOpenTheirListsAndCommands)
{
    QList<int> codeTypes;
    windows.codes = [&](const EditCodesRequest &r) {
        codeTypes << r.CodeType;
        return 0;
    };
    QStringList commands;
    windows.command = [&](const QString &name) { commands << name; };
    // The packages are this folder's own window, opened directly.
    OnModal<TEditMemberTypeForm> packages([&](TEditMemberTypeForm &w) {
        commands << QStringLiteral("packages window");
        w.reject();
    });
    auto form = makeForm();
    form->OpenMember(-9999);
    form->show();
    // The order of the buttons fixes both lists below: the two favourite teams ask for code types
    // -33 and -34, then come the packages window and the command for the grades.
    for (const char *button : {"btnQuickEditFAVTEAM1", "btnQuickEditFAVTEAM2", "btnQuickEditPackages", "btnGrades"}) {
        auto *b = form->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    EXPECT_EQ(codeTypes, (QList<int>{-33, -34}));
    EXPECT_EQ(commands, (QStringList{"packages window", "Grades1Click"}));
    // The package list needs the membership-package right.
    UserRights().Clear();
    // With all rights cleared the click must do nothing: the list keeps its two entries.
    form->findChild<QPushButton *>(QStringLiteral("btnQuickEditPackages"))->click();
    EXPECT_EQ(commands.size(), 2);
}

// Loading and removing a photo are each tried with Cancel and with OK. The second loop relies on
// the first having ended with a saved photo.
TEST_F(MemberPages, APhotoLoadedFromAFileIsSavedWithTheMember)
{
    QTemporaryDir dir;
    QImage picture(60, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = dir.filePath(QStringLiteral("face.jpg"));
    ASSERT_TRUE(picture.save(file, "JPG"));
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    {
        // The block closes the file, so its text is on disk before the window tries to read it as
        // a picture.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    addMember(89, "Photo", "Graph", 1, QDate());
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        dialogs.clear();
        auto form = makeForm();
        form->OpenMember(89);
        form->show();
        EXPECT_FALSE(form->HasPhoto);
        // Nothing to clear: no question.
        form->ClearPhoto1Click();
        EXPECT_TRUE(dialogs.asked().isEmpty());
        // The answer stands for the file the user picks. The unreadable file leads to two entries,
        // the question for the file and the message about it, and must not leave the window with a
        // photo.
        dialogs.answerText(broken);
        form->LoadPhotoClick();
        ASSERT_EQ(dialogs.asked().size(), 2);
        EXPECT_TRUE(dialogs.asked().at(1).text.startsWith(QStringLiteral("Image file is corrupted.")));
        EXPECT_FALSE(form->HasPhoto);
        dialogs.answerText(file);
        // A readable picture is shown in a preview first, and it is taken over when the preview is
        // accepted.
        OnModal<TPreviewForm> preview([](TPreviewForm &p) { p.OKBtn->click(); });
        form->LoadPhotoClick();
        EXPECT_EQ(preview.count, 1);
        EXPECT_TRUE(form->HasPhoto);
        // The picture was drawn 60 by 90, so this also shows that the photo keeps its size on
        // loading. The same size is expected when it is read back from the database.
        EXPECT_EQ(form->photo().size(), QSize(60, 90));
        if (save)
            ok(*form);
        else
            form->cancelButton()->click();
        EXPECT_EQ(column("select IMAGETYPE from PLAYERPHOTO where PLAYER_ID = 89"),
                  save ? QStringList{"4"} : QStringList());
    }
    // Opened again the photo shows; removing it is kept only with OK.
    for (const bool save : {false, true}) {
        dialogs.clear();
        auto form = makeForm();
        form->OpenMember(89);
        form->show();
        ASSERT_TRUE(form->HasPhoto);
        EXPECT_EQ(form->photo().size(), QSize(60, 90));
        dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to remove this photo?"));
        form->ClearPhoto1Click();
        EXPECT_FALSE(form->HasPhoto);
        if (save)
            ok(*form);
        else
            form->cancelButton()->click();
        // Removing a photo keeps the row but empties it: the image type becomes 0 and no bytes
        // remain. The length of a null is null, hence coalesce, and trim drops any padding the
        // shorter of the two words may get. Cancelled, the row still reads 4:photo.
        EXPECT_EQ(column("select IMAGETYPE || ':' || trim(iif(coalesce(octet_length(PHOTO), 0) > 0, 'photo', 'none')) "
                         "from PLAYERPHOTO where PLAYER_ID = 89"),
                  QStringList{save ? "0:none" : "4:photo"});
    }
}

TEST_F(MemberPages, CustomFieldsShowUnderTheirCaptionsWhenInUse)
{
    // Only the rows below: the fields without one keep their design state.
    exec("delete from CUSTOMFIELDS");
    exec("delete from NATCUSTOMFIELDS");
    // Table and field names are given in mixed case here and in the next row on purpose: playraw,
    // PlayRaw and custom3 must still find the member's fields.
    exec("insert into CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD) values "
         "(0, 'playraw', 'NATIONALID', 'Federation No.', 'T')");
    // Y counts as shown just like T. The N of the next row hides CUSTOM5, though its caption is
    // set all the same.
    exec("insert into CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD) values "
         "(3, 'PlayRaw', 'custom3', 'Shirt Size', 'Y')");
    exec("insert into CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD) values "
         "(5, 'PLAYRAW', 'CUSTOM5', 'Unused', 'N')");
    exec("insert into CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD) values "
         "(20, 'PLAYRAW', 'CUSTOMBF2', 'Has Car', 'T')");
    // The same field name but of another table. CUSTOM7 on the member window must stay visible
    // under its design caption.
    exec("insert into CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD) values "
         "(21, 'TEAMS', 'CUSTOM7', 'Team thing', 'N')");
    exec("insert into NATCUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME) values (1, 'PLAYRAW', 'NATCUSTOM1', 'Region')");
    // An empty caption means the national field is not in use, so NATCUSTOM2 is expected to be
    // hidden.
    exec("insert into NATCUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME) values (2, 'PLAYRAW', 'NATCUSTOM2', '')");
    // The extra numbers are set up through globals and not through a table. Entry 1 has both
    // switches on and is expected visible and read-only, entry 2 has both off and is expected
    // hidden.
    Globals().CustomIDs[1] = TCustomIDSetting{1, QStringLiteral("Licence"), true, true};
    Globals().CustomIDs[2] = TCustomIDSetting{2, QStringLiteral("Badge"), false, false};
    for (const bool national : {false, true}) {
        SCOPED_TRACE(national ? "national fields in use" : "no national fields");
        // Set before the window is made, since it decides whether the page of national fields has
        // a visible tab.
        Globals().HasNationalCustomFields = national;
        auto form = makeForm();
        form->OpenMember(-9999);
        form->show();
        // A check box carries its own caption, while any other field has a separate label named
        // lbl plus the field name. If there is no label a marker text is returned, so the
        // comparison fails with a readable value and no null pointer is used.
        auto caption = [&](const char *field) {
            const QString f = QString::fromLatin1(field);
            if (auto *check = qobject_cast<QCheckBox *>(form->editor(f)))
                return check->text();
            auto *l = form->findChild<QLabel *>(QStringLiteral("lbl") + f);
            return l ? l->text() : QStringLiteral("<no label>");
        };
        // CUSTOM4 and CUSTOM6 have no row at all and show the design state: one visible, one
        // hidden, both with their built-in captions.
        struct Case {
            const char *field;
            bool shown;
            const char *caption;
        } cases[] = {{"CUSTOM3", true, "Shirt Size"},      {"CUSTOM5", false, "Unused"},
                     {"CUSTOM4", true, "Custom Text Field 4"}, {"CUSTOM6", false, "Custom Text Field 6"},
                     {"CUSTOM7", true, "Custom Number Field 1"}, {"CUSTOMBF2", true, "Has Car"},
                     {"EXTRAID1", true, "Licence"},        {"EXTRAID2", false, "Badge"}};
        for (const Case &c : cases) {
            // isHidden is used because the fields lie on pages that are not in front, where
            // isVisible would be false for all of them.
            EXPECT_EQ(!form->editor(QString::fromLatin1(c.field))->isHidden(), c.shown) << c.field;
            EXPECT_EQ(caption(c.field), QString::fromLatin1(c.caption)) << c.field;
        }
        EXPECT_TRUE(qobject_cast<QLineEdit *>(form->editor(QStringLiteral("EXTRAID1")))->isReadOnly());
        EXPECT_EQ(caption("NATIONALID"), QStringLiteral("Federation No."));
        QWidget *nat = form->page(QStringLiteral("tabNationalCustomFields"));
        ASSERT_NE(nat, nullptr);
        EXPECT_EQ(form->pages()->isTabVisible(form->pages()->indexOf(nat)), national);
        if (national) {
            EXPECT_FALSE(form->editor(QStringLiteral("NATCUSTOM1"))->isHidden());
            EXPECT_EQ(caption("NATCUSTOM1"), QStringLiteral("Region"));
            EXPECT_TRUE(form->editor(QStringLiteral("NATCUSTOM2"))->isHidden());
        }
        form->cancelButton()->click();
    }
    // The switch is a process-wide global and is turned off again for the tests that follow.
    Globals().HasNationalCustomFields = false;
}

TEST_F(MemberPages, ACustomFieldIsSavedWithTheMember)
{
    // The list of CUSTOM13 is filled from the codes of type -50, so this row provides the entry
    // Gold chosen below.
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME) values (9001, -50, 'Gold')");
    exec("delete from CUSTOMFIELDS");
    exec("insert into CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD) values "
         "(1, 'PLAYRAW', 'CUSTOM13', 'Level', 'T')");
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Custom"), QStringLiteral("Field"));
    type(*form, "CUSTOM1", QStringLiteral("XL"));
    type(*form, "CUSTOM11", QStringLiteral("02/03/2024"));
    auto *level = qobject_cast<QComboBox *>(form->editor(QStringLiteral("CUSTOM13")));
    ASSERT_NE(level, nullptr);
    level->setCurrentIndex(level->findText(QStringLiteral("Gold")));
    ok(*form);
    // One field of each sort is read back: the text as typed, the date 02/03/2024 as 2 March, and
    // for the list the code's number 9001 instead of its name.
    EXPECT_EQ(column("select CUSTOM1 || ' ' || CUSTOM11 || ' ' || CUSTOM13 from PLAYRAW where PLAYER_ID = ?", {id}),
              QStringList{"XL 2024-03-02 9001"});
}

// Covers the three linked lists of the player page: teams, the games of the selected team, and
// permits. In COMP a record status of 1 reads as Current and 0 as Historical, and a competition
// with -1 is left out.
TEST_F(MemberPages, ThePlayerPageListsTeamsGamesAndPermits)
{
    addMember(90, "Team", "Player", 1, QDate());
    exec("update PLAYRAW set PLAYER = 'T' where PLAYER_ID = 90");
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS) values (31, 'Spring Cup', 1, '2024-09-01', 'M', 1)");
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS) values (32, 'Old League', 1, '2020-03-01', 'M', 0)");
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS) values (33, 'Gone', 1, '2021-03-01', 'M', -1)");
    exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (41, 'Club A Firsts', 4)");
    exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (42, 'Club B Reserves', 5)");
    exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (43, 'Club A Colts', 4)");
    // Each registration is active in itself. Club A Colts is missing from the list only because
    // its competition is deleted.
    for (const auto &[team, comp] : std::vector<std::pair<int, int>>{{41, 31}, {42, 32}, {43, 33}})
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS, IS_ACTIVE) values (90, ?, ?, 1, 'T')", {team, comp});
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED) values (501, 31, 41, 42, '2024-09-07', 1, 'T')");
    // This match has not been played. It is listed all the same, as round 2 ahead of round 1.
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED) values (502, 31, 42, 41, '2024-09-14', 2, 'F')");
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED) values (503, 32, 42, 41, '2020-03-14', 1, 'T')");
    for (const auto &[match, team] : std::vector<std::pair<int, int>>{{501, 41}, {502, 41}, {503, 42}})
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 90, ?)", {match, team});
    exec("insert into PERMITS (PERMITID, PLAYERID, CLUBID, DESCRIPTION, STARTDATE, ENDDATE, RECSTATUS) "
         "values (61, 90, 5, 'Loan', '2024-01-01', '2024-06-30', 1)");
    // An entry of the older permit history. The permits list is expected to show Loan alone, so
    // this row must not appear in it.
    exec("insert into PERMITHI (PLAYER_ID, CLUB_NAME, PERMIT_DATE, DESCRIPTION) values (90, 'Old Club', '2010-01-01', 'Old loan')");
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        dialogs.clear();
        auto form = makeForm();
        form->OpenMember(90);
        form->show();
        showPage(*form, "tabPlayer");
        auto rows = [](QTableView *grid, int column) {
            QStringList out;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                out << grid->model()->index(r, column).data().toString().trimmed();
            return out;
        };
        // Latest competition first; the deleted competition is not listed.
        EXPECT_EQ(rows(form->teamsGrid(), 0), (QStringList{"Spring Cup", "Old League"}));
        EXPECT_EQ(rows(form->teamsGrid(), 6), (QStringList{"Current", "Historical"}));
        // Rounds in descending order for the first team, which is selected without any click.
        // Round 2 is on 14 September, round 1 on 7 September.
        EXPECT_EQ(rows(form->gamesGrid(), 2), (QStringList{"2", "1"}));
        // Selecting the other team must read its games anew: the one match of Old League, on 14
        // March 2020.
        form->teamsGrid()->setCurrentIndex(form->teamsGrid()->model()->index(1, 0));
        EXPECT_EQ(rows(form->gamesGrid(), 0), QStringList{"14/03/2020"});

        form->playerInfo()->setCurrentIndex(3);
        // Confirms that index 3 really is the permits page, so a change in the order of the tabs
        // is reported here and not by the list checks below.
        ASSERT_EQ(form->playerInfo()->tabText(3), QStringLiteral("Permits"));
        EXPECT_EQ(rows(form->permitsGrid(), 4), QStringList{"Loan"});
        dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to delete this permit record?"));
        form->findChild<QPushButton *>(QStringLiteral("btnSmallDeletePermit"))->click();
        // The row leaves the list at once, and with nothing left to delete the button is disabled.
        EXPECT_EQ(form->permitsGrid()->model()->rowCount(), 0);
        EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("btnSmallDeletePermit"))->isEnabled());
        if (save)
            ok(*form);
        else
            form->cancelButton()->click();
        // Deleting marks the permit with -1 and keeps the row, and even the mark is written only
        // with OK.
        EXPECT_EQ(column("select RECSTATUS from PERMITS where PERMITID = 61"), QStringList{save ? "-1" : "1"});
    }
}

// Covers what the previous test leaves open: cricket games are found in another table than
// football games, and joins with several permits or innings must not repeat a row.
TEST_F(MemberPages, EachTeamsGamesFollowItsSportAndARegistrationIsListedOnce)
{
    addMember(91, "Two", "Sports", 1, QDate());
    exec("update PLAYRAW set PLAYER = 'T' where PLAYER_ID = 91");
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (6, 'Club C', 1)");
    // Football: current, historical, one in a deleted competition, and a
    // deleted registration that two permits explain; the latest is cricket.
    for (const auto &[comp, name, sport, start, status] : std::vector<std::tuple<int, const char *, int, const char *, int>>{
             {31, "Spring Cup", 1, "2024-09-01", 1}, {32, "Old League", 1, "2020-03-01", 0},
             {33, "Gone", 1, "2021-03-01", -1}, {34, "Loan League", 1, "2022-03-01", 1},
             {35, "Summer Bash", 7, "2025-01-01", 1}})
        exec("insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS) values (?, ?, ?, ?, 'M', ?)",
             {comp, QString::fromLatin1(name), sport, QString::fromLatin1(start), status});
    // Team 44 belongs to club 6, the club of both permits below. That link is what keeps its
    // deleted registration in the list.
    for (const auto &[team, name, club] : std::vector<std::tuple<int, const char *, int>>{
             {41, "Club A Firsts", 4}, {42, "Club B Reserves", 5}, {43, "Club A Colts", 4}, {44, "Club C Loan", 6},
             {45, "Club A Cricket", 4}})
        exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (?, ?, ?)", {team, QString::fromLatin1(name), club});
    // Registration 44 is itself deleted but still listed because of the permits. Registration 43
    // is active but not listed, because its competition is deleted.
    for (const auto &[team, comp, status] : std::vector<std::tuple<int, int, int>>{
             {41, 31, 1}, {42, 32, 0}, {43, 33, 1}, {44, 34, -1}, {45, 35, 1}})
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS, IS_ACTIVE) values (91, ?, ?, ?, 'T')",
             {team, comp, status});
    exec("insert into PERMITS (PERMITID, PLAYERID, CLUBID, DESCRIPTION, STARTDATE, ENDDATE, RECSTATUS) "
         "values (71, 91, 6, 'First', '2022-01-01', '2022-06-30', 1)");
    exec("insert into PERMITS (PERMITID, PLAYERID, CLUBID, DESCRIPTION, STARTDATE, ENDDATE, RECSTATUS) "
         "values (72, 91, 6, 'Second', '2022-07-01', '2022-12-31', 1)");
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED) values (501, 31, 41, 42, '2024-09-07', 1, 'T')");
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED) values (503, 32, 42, 41, '2020-03-14', 1, 'T')");
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED) values (504, 35, 45, 41, '2025-01-11', 1, 'T')");
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED) values (505, 35, 41, 45, '2025-01-18', 2, 'T')");
    // Match 505 has no entry here. It can be found only through the innings inserted next.
    for (const auto &[match, team] : std::vector<std::pair<int, int>>{{501, 41}, {503, 42}, {504, 45}})
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 91, ?)", {match, team});
    // Both innings of the first cricket match, the first of the second.
    for (const auto &[match, innings] : std::vector<std::pair<int, int>>{{504, 1}, {504, 2}, {505, 1}})
        exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (?, 91, 45, ?)", {match, innings});

    auto form = makeForm();
    form->OpenMember(91);
    form->show();
    showPage(*form, "tabPlayer");
    auto table = [](QTableView *grid, std::initializer_list<int> columns) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c : columns)
                cells << grid->model()->index(r, c).data().toString().trimmed();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    // Sorted by the start of the competition: January 2025, September 2024, March 2022, March
    // 2020. Loan League has two permits and still takes one line.
    EXPECT_EQ(table(form->teamsGrid(), {0, 2, 6}),
              (QStringList{"Summer Bash|Club A Cricket|Current", "Spring Cup|Club A Firsts|Current",
                           "Loan League|Club C Loan|Current", "Old League|Club B Reserves|Historical"}));
    // The loop below reads one expected entry per row, so the test stops here if the number of
    // rows differs.
    ASSERT_TRUE(form->teamsGrid()->model()->rowCount() == 4);
    // The first entry is the cricket team: two innings in match 504 give one line, and 505 comes
    // from its innings alone. The third team has no matches and must show an empty list, not the
    // games of the row selected before.
    const QStringList games[] = {{"18/01/2025|2", "11/01/2025|1"}, {"07/09/2024|1"}, {}, {"14/03/2020|1"}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        form->teamsGrid()->setCurrentIndex(form->teamsGrid()->model()->index(row, 0));
        EXPECT_EQ(table(form->gamesGrid(), {0, 2}), games[row]);
    }
    // The deleted registration keeps the later of its two permits.
    QStringList permitRows;
    // The query is read directly. A team without a permit gives F and an empty date; for the
    // deleted registration the permit ending 2022-12-31 wins over the one ending 2022-06-30.
    for (form->playerTeamsQuery().first(); !form->playerTeamsQuery().eof(); form->playerTeamsQuery().next())
        permitRows << form->playerTeamsQuery().value(QStringLiteral("ONPERMIT")).toString() + QLatin1Char('|')
                          + form->playerTeamsQuery().value(QStringLiteral("ENDDATE")).toDate().toString(Qt::ISODate);
    EXPECT_EQ(permitRows, (QStringList{"F|", "F|", "T|2022-12-31", "F|"}));

    // The games shown are exported: every row to the clipboard, XML to a file.
    form->teamsGrid()->setCurrentIndex(form->teamsGrid()->model()->index(0, 0));
    QApplication::clipboard()->clear();
    // With 0 as the last argument the rows go to the clipboard as tab-separated text; with 4, used
    // further down, they are written to a file as XML.
    form->ExportMemberGrid(form->gamesGrid(), QStringLiteral("Games played by"), 0);
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // One heading line plus two games makes three, so there is no line break after the last row
    // either.
    ASSERT_EQ(copied.size(), 3);
    EXPECT_TRUE(copied.at(0).startsWith(QLatin1String("Date\tTime\tRound"))) << copied.at(0).toStdString();
    EXPECT_TRUE(copied.at(2).startsWith(QLatin1String("11/01/2025"))) << copied.at(2).toStdString();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("games.xml"));
    dialogs.clear();
    // Two answers in order: the path for the file, then No to the question that follows the
    // export.
    dialogs.answerText(path).answer(Button::No, QStringLiteral("has been exported"));
    form->ExportMemberGrid(form->gamesGrid(), QStringLiteral("Games played by"), 4);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    // The proposed file name is made of the title and the member's name. Either order of the two
    // names is accepted.
    EXPECT_TRUE(dialogs.asked().first().initial.endsWith(QLatin1String("Games played by Sports Two.xml"))
                || dialogs.asked().first().initial.endsWith(QLatin1String("Games played by Two Sports.xml")))
        << dialogs.asked().first().initial.toStdString();
    QFile xml(path);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().contains("18/01/2025"));
}

// Checks which names a clearance shows, that deleted records are left out, and that the report
// behind each list is held back first by the user's right and then by its missing file.
TEST_F(MemberPages, ClearancesAndTribunalRecordsAreListedWithTheirReports)
{
    addMember(92, "Moved", "On", 1, QDate());
    exec("update PLAYRAW set PLAYER = 'T' where PLAYER_ID = 92");
    exec("update IDCTRL set REAL_REGISTRATION_NAME = 'Home Association'");
    // The only outside club on record is number 7. The inward clearance refers to 99, which does
    // not exist, and so has to fall back on the name stored with it.
    exec("insert into TRANSFERCLUBS (CLUB_ID, NAME) values (7, 'Faraway Rovers')");
    // Internal from a known club without a source association; inward from an
    // outside club that is gone; of an unknown kind; one deleted.
    for (const auto &[id, type, status, source, toFromClub, sourceName, recStatus] :
         std::vector<std::tuple<int, int, int, QVariant, QVariant, const char *, int>>{
             {81, 0, 1, 4, QVariant(), "Stored A", 1},
             {82, 1, 0, QVariant(), 99, "Stored Outside", 0},
             {83, 5, 2, 4, 7, "Stored Odd", 1},
             {84, 2, 3, 4, 7, "Deleted", -1}})
        exec("insert into CLEARANC (ID, PLAYER_ID, CTYPE, CSTATUS, SOURCE, DESTINATION, TOFROMCLUB, SOURCECLUBNAME, "
             "DESTINATIONCLUBNAME, APPLICATION_DATE, RECSTATUS) values (?, 92, ?, ?, ?, 5, ?, ?, 'Stored B', ?, ?)",
             {id, type, status, source, toFromClub, QString::fromLatin1(sourceName),
              QDate(2024, 1, id - 80), recStatus});
    for (const auto &[id, date, offence, recStatus] : std::vector<std::tuple<int, const char *, const char *, int>>{
             {1, "2023-05-01", "Striking", 1}, {2, "2024-02-01", "Abuse", 0}, {3, "2024-03-01", "Deleted", -1}})
        exec("insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID, CHARGE_DATE, OFFENCE, RECSTATUS) values (?, 92, ?, ?, ?)",
             {id, QString::fromLatin1(date), QString::fromLatin1(offence), recStatus});

    auto form = makeForm();
    form->OpenMember(92);
    form->show();
    showPage(*form, "tabPlayer");
    auto table = [](QTableView *grid, std::initializer_list<int> columns) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c : columns)
                cells << grid->model()->index(r, c).data().toString().trimmed();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    // Finds an inner page by the text on its tab. If no tab has it the current page stays, and the
    // assertion reports the difference.
    auto showTab = [&](const char *caption) {
        for (int i = 0; i < form->playerInfo()->count(); ++i)
            if (form->playerInfo()->tabText(i) == QLatin1String(caption))
                form->playerInfo()->setCurrentIndex(i);
        ASSERT_EQ(form->playerInfo()->tabText(form->playerInfo()->currentIndex()), QLatin1String(caption));
    };
    showTab("Clearances");
    QStringList clearances = table(form->clearancesGrid(), {0, 3, 4, 5, 6, 7});
    // Sorted here because the order of the clearances is not part of this check.
    clearances.sort();
    // Known clubs are shown by their present names, Club A and not Stored A. The outside club that
    // is gone keeps its stored name, with no association. The unknown kind, type 5, has a blank
    // kind and uses both stored names, although its club numbers exist.
    EXPECT_EQ(clearances, (QStringList{"Internal|Approved|Club A|Club B|Home Association|Home Association",
                                       "Inward|Pending|Stored Outside|Club B||Home Association",
                                       "|Refused|Stored Odd|Stored B||"}));
    showTab("Tribunal");
    // The latest charge comes first. Status 1 reads as active and 0 as inactive, and the record
    // with -1 is not listed.
    EXPECT_EQ(table(form->tribunalGrid(), {0, 2, 7}),
              (QStringList{"01/02/2024|Abuse|Record Inactive", "01/05/2023|Striking|Record Active"}));

    // Each list offers only its own report.
    auto actionTexts = [](QTableView *grid) {
        QStringList out;
        for (QAction *a : grid->actions())
            out << a->text();
        return out;
    };
    EXPECT_EQ(actionTexts(form->clearancesGrid()), QStringList{"Clearance Report"});
    EXPECT_EQ(actionTexts(form->tribunalGrid()), QStringList{"Tribunal Report"});

    // The clearance report needs the reports right, then its file.
    QTemporaryDir reports;
    // The report folder is new and empty, so with the right granted the report can only end in a
    // message that names the file it did not find.
    Globals().ReportDir = reports.path();
    QString levelStr(50, QLatin1Char('T'));
    levelStr[RightPosition(raReports) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(levelStr);
    // Makes sure the changed letter really took the reports right away, so that the refusal below
    // is tested for the right reason.
    ASSERT_FALSE(MayWrite(raReports));
    dialogs.clear();
    form->clearancesGrid()->actions().first()->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1);
    // The message must not mention the file: the right is checked before the report is looked for.
    EXPECT_FALSE(dialogs.asked().first().text.contains(QLatin1String("Clearances_O.rpt")));
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    dialogs.clear();
    form->clearancesGrid()->actions().first()->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1);
    // With full rights the same action gets past the first check and stops at the file, whose name
    // is in the message.
    EXPECT_TRUE(dialogs.asked().first().text.contains(QLatin1String("Clearances_O.rpt")));
}

} // namespace
} // namespace pennant::testing
