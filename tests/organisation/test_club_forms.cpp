/*
 * Drives the club, league, tour and club list windows directly and checks with SQL what they
 * wrote. A test inserts its rows, opens a form on an id and a table name, edits through the form's
 * record or its editors, calls the click handler and reads the tables back. Dialog answers are
 * queued before the click that asks for them, and asked() searches the recorded questions
 * afterwards. Child windows are played by function members such as showClubForm, or by handlers
 * that wait for the next modal window. Settings shared by the whole program are put back at the
 * end of the tests that change them.
 */
#include "CommandNamed.h"
#include "OrganisationFixture.h"

#include "app/ClubWindows.h"
#include "app/MainCommands.h"
#include "fixtures/CompetitionDialogs.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/OrganisationOuterWindows.h"
#include "organisation/Clubs.h"
#include "core/Pictures.h"
#include "core/Terminology.h"
#include "platform/capture/WebCamera.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "platform/ui/GridPageDesignDialog.h"
#include "organisation/forms/ClubsForm.h"
#include "organisation/forms/EditClubForm.h"
#include "organisation/forms/LeaguesForms.h"
#include "reports/forms/ParamExpertForm.h"

#include "OnModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDir>
#include <QMenu>
#include <QDoubleSpinBox>
#include <QPrintPreviewDialog>
#include <QPrinter>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;

namespace {

class ClubForms : public OrganisationTest {
protected:
    void SetUp() override
    {
        signInAsAdmin();
        // New clubs and leagues are expected to take their state and country from here. Later
        // queries look for State='VIC' on rows where the test itself set no state.
        exec("update IDCtrl set Default_State='VIC', DefaultCountry='Australia'");
        // Leagues live in two tables: League for the program's own and TransferLeagues for
        // clearances. Tests refer to these two rows by their ids, 3 and 4, and the table name
        // given to a form decides which table it works on.
        exec("insert into League (ID, Name, Sport) values (3, 'Western League', 1)");
        exec("insert into TransferLeagues (ID, Name) values (4, 'Other Association')");
    }
    // Searches every question recorded so far, so a text asked earlier in the same test matches
    // too. Where a check is about the latest step alone, the test calls dialogs.clear() before
    // that step.
    bool asked(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }
    // Writes one person into three tables: the member, the details row and the link to the club.
    // status belongs to the member and linkStatus to the link, so they can differ: 1 and 0 give a
    // current member whose link to the club is over. Playraw.Club_ID is left out, and a test that
    // needs it sets it afterwards.
    void member(int id, const char *surname, int status, int linkStatus, int club)
    {
        exec("insert into Playraw (Player_ID, Surname, First_Name, RecStatus) values (?, ?, 'X', ?)",
             {id, QString::fromLatin1(surname), status});
        exec("insert into PlayerDetails (Player_ID) values (?)", {id});
        // The member's id is also used as the key of the link, so a member written here has one
        // link, to one club.
        exec("insert into MemberClubs (MemberClub_ID, Player_ID, Club_ID, RecStatus) values (?, ?, ?, ?)",
             {id, id, club, linkStatus});
    }
};

// Reads one field from all rows by row number, in the order the data set holds them. Comparing the
// whole list with the expected one therefore checks the filter, the order and the absence of extra
// rows together. A null becomes an empty string, and an empty set an empty list.
QStringList column(db::DataSet &ds, const char *field)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.value(r, ds.fieldIndex(QString::fromLatin1(field))).toString();
    return out;
}

} // namespace

TEST_F(ClubForms, AClubAddedFromALeagueKeepsItsLeagueAndIsWrittenWithItsMethodOnOK)
{
    TLeaguesForm league(conn());
    league.OpenFormWith(3, QStringLiteral("League"));
    int clubKey = 0;
    // This runs inside AddClubClick while the club form is open, and the result it returns stands
    // for how the user closed the form. The key is carried out because the program picks the id of
    // the new club, so the checks below could not know it otherwise.
    league.showClubForm = [&](TClubsForm &f) {
        clubKey = f.club().value("CLUB_ID").toInt();
        EXPECT_EQ(f.club().value("LEAGUE_ID").toInt(), 3);
        // A club started from a league has that league fixed: the box is disabled and there is no
        // button to add another. The second opening below, from the club side, expects the box to
        // be enabled.
        EXPECT_TRUE(f.btnQuickAddLeague->isHidden());
        QWidget *leagueBox = f.editor("LEAGUE_ID");
        EXPECT_TRUE(leagueBox && !leagueBox->isEnabled());
        auto *name = qobject_cast<QLineEdit *>(f.editor("NAME"));
        EXPECT_NE(name, nullptr);
        // The name goes into the editor and not into the record, unlike the fields after it.
        // OKBtnClick has to bring the typed text over before it checks for a missing name.
        name->setText("Riverside FC");
        f.club().setValue("ABBREVIATION", "RFC");
        f.club().setValue("SUBURB", "Riverside");
        f.club().setValue("PHONE", "03 5555 1234");
        f.club().setValue("INTERNET", "club@riverside.example");
        f.club().setValue("BOND", 250.5);
        f.club().setValue("BOND_EXPIRY", QDate(2025, 6, 30));
        f.club().setValue("NOTES", "Founded by the river.");
        f.club().setValue("CLUBTYPE", 2);
        f.club().setValue("CUSTOMTF1", "Blue");
        EXPECT_TRUE(f.OKBtnClick());
        return f.result();
    };
    league.AddClubClick();
    ASSERT_GT(clubKey, 0);
    // State, Country and Incorporated were not touched in the form, so this query also checks the
    // values given to a new club.
    EXPECT_EQ(count("select count(*) from Clubs where Club_ID=? and League_ID=3 and RecStatus=1 and State='VIC' "
                    "and Country='Australia' and Incorporated='F'",
                    {clubKey}),
              1);
    EXPECT_EQ(count("select count(*) from TransferMethods where EntityID=? and EntityType=2 and LocationType='I' "
                    "and Method='E'",
                    {clubKey}),
              1);
    EXPECT_TRUE(league.clubs().locate("CLUB_ID", clubKey));

    // Opened again: every field is back, and the league may be changed now.
    TClubsForm again(conn());
    again.OpenFormWith(clubKey, QStringLiteral("Clubs"), 3);
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.editor("NAME"))->text(), QStringLiteral("Riverside FC"));
    struct Field {
        const char *name;
        QVariant value;
    } fields[] = {{"ABBREVIATION", "RFC"}, {"SUBURB", "Riverside"}, {"PHONE", "03 5555 1234"},
                  {"INTERNET", "club@riverside.example"}, {"BOND_EXPIRY", QDate(2025, 6, 30)},
                  {"NOTES", "Founded by the river."}, {"CLUBTYPE", 2}, {"CUSTOMTF1", "Blue"}, {"LEAGUE_ID", 3}};
    // Both sides are compared as text, which lets one loop cover strings, whole numbers and the
    // date. The bond is a fraction and is compared as a number after the loop.
    for (const Field &f : fields)
        EXPECT_EQ(again.club().value(f.name).toString(), f.value.toString()) << f.name;
    EXPECT_DOUBLE_EQ(again.club().value("BOND").toDouble(), 250.5);
    EXPECT_TRUE(again.editor("LEAGUE_ID")->isEnabled());
    again.reject();
}

TEST_F(ClubForms, CancelWritesNeitherTheClubNorItsMethod)
{
    TClubsForm form(conn());
    // An id without a row opens the form on a new club that will get this id. The 0 means that no
    // league is given, so the button for adding one stays in view.
    form.OpenFormWith(777, QStringLiteral("Clubs"), 0);
    EXPECT_FALSE(form.btnQuickAddLeague->isHidden());
    form.club().setValue("NAME", "Never Saved");
    form.btnCancel->click();
    EXPECT_EQ(count("select count(*) from Clubs where Club_ID=777"), 0);
    EXPECT_EQ(count("select count(*) from TransferMethods where EntityID=777"), 0);
}

TEST_F(ClubForms, ANamelessClubIsRefusedAndTheFormStaysOpen)
{
    TClubsForm form(conn());
    form.OpenFormWith(778, QStringLiteral("Clubs"), 0);
    // The refused OK must leave the form usable. The same object is given a name further down and
    // then saves, so the refusal may neither close the form nor drop its record.
    EXPECT_FALSE(form.OKBtnClick());
    EXPECT_TRUE(asked("You must enter a name for the club"));
    EXPECT_EQ(form.pages()->currentIndex(), 0);
    EXPECT_EQ(count("select count(*) from Clubs where Club_ID=778"), 0);
    form.club().setValue("NAME", "Named Now");
    EXPECT_TRUE(form.OKBtnClick());
    EXPECT_EQ(count("select count(*) from Clubs where Club_ID=778"), 1);
}

TEST_F(ClubForms, AFailedSaveWritesNothingAndKeepsTheFormOpen)
{
    exec("create exception E_NO_METHODS 'methods are closed'");
    // The trigger blocks the insert into TransferMethods and leaves Clubs alone. A club row found
    // after the failed save would mean that the two inserts were not undone together.
    exec("create trigger T_NO_METHODS for TransferMethods before insert as begin exception E_NO_METHODS; end");
    TClubsForm form(conn());
    form.OpenFormWith(779, QStringLiteral("Clubs"), 0);
    form.club().setValue("NAME", "Half Club");
    EXPECT_FALSE(form.OKBtnClick());
    EXPECT_TRUE(asked("updating club data"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from Clubs where Club_ID=779"), 0);  // not half written
    // Once the trigger is gone, OK is pressed again on the same form. The counts of exactly one
    // club and one method show that the failed attempt neither lost the record nor left a row that
    // is now doubled.
    exec("drop trigger T_NO_METHODS");
    EXPECT_TRUE(form.OKBtnClick());
    EXPECT_EQ(count("select count(*) from Clubs where Club_ID=779"), 1);
    EXPECT_EQ(count("select count(*) from TransferMethods where EntityID=779 and LocationType='I'"), 1);
}

TEST_F(ClubForms, AClearanceClubShowsOnlyItsGeneralAndNotesPagesAndIsAnExternalEntity)
{
    TClubsForm form(conn());
    // The table name turns the same form into the one for clearance clubs: fewer pages, its own
    // title, and the row goes to TransferClubs.
    form.OpenFormWith(12, QStringLiteral("TransferClubs"), 0);
    QStringList pages;
    // Hidden tabs still count in a tab widget, so the visible ones have to be picked out before
    // the list is compared.
    for (int i = 0; i < form.pages()->count(); ++i)
        if (form.pages()->isTabVisible(i))
            pages << form.pages()->tabText(i);
    EXPECT_EQ(pages, (QStringList{"General", "Notes"}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Clubs for Transfer Administration"));
    EXPECT_EQ(form.lblLogo, nullptr);
    EXPECT_NE(form.editor("SECRETARY"), nullptr);
    // Editors that this kind of club does not have are null, not hidden. Code that works on both
    // kinds has to test the pointer before using it.
    EXPECT_EQ(form.editor("CONTACT2NAME"), nullptr);
    EXPECT_EQ(form.editor("CUSTOMTF1"), nullptr);
    EXPECT_EQ(form.editor("BOND"), nullptr);
    form.club().setValue("NAME", "Visitors FC");
    form.club().setValue("LEAGUE_ID", 4);
    // F replaces the default E, so the query below proves that the choice was saved and not just
    // the default.
    form.method().setValue("METHOD", "F");
    ASSERT_TRUE(form.OKBtnClick());
    EXPECT_EQ(count("select count(*) from TransferClubs where Club_ID=12 and League_ID=4 and State='VIC'"), 1);
    EXPECT_EQ(count("select count(*) from TransferMethods where EntityID=12 and EntityType=2 and LocationType='E' "
                    "and Method='F'"),
              1);
    EXPECT_EQ(count("select count(*) from Clubs where Club_ID=12"), 0);
}

TEST_F(ClubForms, MembersPagesListByTheCurrentClubLink)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (60, 'Members Club', 1)");
    // The four rows vary one thing at a time. Active has member status 1 and link status 1,
    // Archived has 0 and 1, Historic has 1 and 0, and Elsewhere is linked to club 61. Active and
    // Archived each belong on one page, while Historic and Elsewhere must show on neither.
    member(9001, "Active", 1, 1, 60);
    member(9002, "Archived", 0, 1, 60);
    member(9003, "Historic", 1, 0, 60);
    member(9004, "Elsewhere", 1, 1, 61);
    TClubsForm form(conn());
    form.OpenFormWith(60, QStringLiteral("Clubs"), 0);
    // Both pages are brought to the front before their lists are read, since a page may fill its
    // list when it is first shown.
    form.pages()->setCurrentWidget(form.page("tabActiveMembers"));
    form.pages()->setCurrentWidget(form.page("tabInactiveMembers"));
    EXPECT_EQ(column(form.activeMembers(), "SURNAME"), QStringList{"Active"});
    EXPECT_EQ(column(form.inactiveMembers(), "SURNAME"), QStringList{"Archived"});
    EXPECT_EQ(form.lblActiveCount->text(), QStringLiteral("1 member"));
    form.reject();
}

TEST_F(ClubForms, EveryListPageLoadsUnderTheCustomersWords)
{
    // The tabs show the customer's words; the window still knows its pages.
    const QStringList saved = TerminologyList();
    // The words belong to the whole program and not to one form. The old list is kept first and
    // installed again at the end, or later tests in the same run would find Society where they
    // look for Club.
    InstallTerminology({QStringLiteral("Competition=Event"), QStringLiteral("Official=Steward"),
                        QStringLiteral("Player=Athlete"), QStringLiteral("Team=Squad"), QStringLiteral("Club=Society"),
                        QStringLiteral("Member=Person")});
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (62, 'Worded Club', 1)");
    member(9011, "Active", 1, 1, 62);
    member(9012, "Archived", 0, 1, 62);
    exec("insert into Playraw (Player_ID, Surname, First_Name, RecStatus) values (9111, 'Smith', 'Sam', 1)");
    exec("insert into Codes (UniqueID, CodeType, SportID, Name, RecStatus) values (91002, -14, -1, 'Secretary', 1)");
    exec("insert into Teams (Team_ID, Name, Club_ID, RecStatus) values (6201, 'Worded Firsts', 62, 1)");
    {
        // The inner block makes the form go away before the old words come back, so the form lives
        // under one set of words from start to end.
        TClubsForm form(conn());
        form.OpenFormWith(62, QStringLiteral("Clubs"), 0);
        form.show();
        // Added after the window opened: only the page's own reading shows it.
        exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, IsActive, RecStatus) "
             "values (951, 9111, 62, 2, 91002, -14, 'T', 1)");
        const struct {
            const char *name, *shown;
        } pages[] = {{"tabActiveMembers", "Active Persons"},
                     {"tabInactiveMembers", "Inactive Persons"},
                     {"tabOfficials", "Stewards"},
                     {"tabClubTeams", "Society Squads"}};
        // Each page is found by its fixed name, while its tab carries the customer's words. For
        // tabClubTeams two words change at once and the tab reads "Society Squads". Code that
        // looked for a page by its tab text would miss all four here.
        for (const auto &p : pages) {
            SCOPED_TRACE(p.name);
            QWidget *page = form.page(QString::fromLatin1(p.name));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(form.pages()->tabText(form.pages()->indexOf(page)), QString::fromLatin1(p.shown));
            // Changing to the page is what makes it read its rows. The official inserted after the
            // opening can be found below for this reason alone.
            form.pages()->setCurrentWidget(page);
        }
        EXPECT_EQ(column(form.activeMembers(), "SURNAME"), QStringList{"Active"});
        EXPECT_EQ(column(form.inactiveMembers(), "SURNAME"), QStringList{"Archived"});
        EXPECT_EQ(form.officials().recordCount(), 1);
        EXPECT_EQ(column(form.teams(), "TEAMNAME"), QStringList{"Worded Firsts"});
        form.reject();
    }
    InstallTerminology(saved);
}

TEST_F(ClubForms, ClubOfficialsAreAddedThroughTheOfficialsFormAndSoftDeleted)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (61, 'Officials Club', 1)");
    exec("insert into Playraw (Player_ID, Surname, First_Name, RecStatus) values (9101, 'Smith', 'Sam', 1)");
    exec("insert into Codes (UniqueID, CodeType, SportID, Name, RecStatus) values (91001, -14, -1, 'Secretary', 1)");
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, IsActive, RecStatus) "
         "values (950, 9101, 61, 2, 91001, -14, 'T', 1)");
    TClubsForm form(conn());
    form.OpenFormWith(61, QStringLiteral("Clubs"), 0);
    ASSERT_EQ(form.officials().recordCount(), 1);
    EXPECT_TRUE(form.officialsPage().btnDelete->isEnabled());
    // The answer fits a question that names the person and the position. The Officials row holds
    // just the ids 9101 and 91001, so the page must have looked up Sam Smith and Secretary before
    // asking.
    dialogs.answer(ui::Button::Yes, "Sam Smith from the position Secretary");
    form.officialsPage().deleteClick();
    // count() turns the first value of the result into a number, whatever it is. Here that is the
    // status itself: the row is still there with -1, while the list no longer shows it.
    EXPECT_EQ(count("select RecStatus from Officials where OfficialID=950"), -1);
    EXPECT_EQ(form.officials().recordCount(), 0);
    EXPECT_FALSE(form.officialsPage().btnEdit->isEnabled());
    form.reject();
}

TEST_F(ClubForms, TheOfficialsPageOpensTheOfficialsWindowOnItsEntityInTheClubAndTheLeagueWindow)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (62, 'Page Club', 1)");
    exec("insert into League (ID, Name, Sport) values (62, 'Page League', 1)");
    exec("insert into Playraw (Player_ID, Surname, First_Name, RecStatus) values (9102, 'Jones', 'Jo', 1)");
    exec("insert into Codes (UniqueID, CodeType, SportID, Name, RecStatus) values (91002, -14, -1, 'President', 1)");
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, IsActive, RecStatus) "
         "values (951, 9102, 62, 2, 91002, -14, 'T', 1)");
    // The club and the league share the id 62, and both rows name the same person. EntityType
    // alone separates them, 2 for the club and 1 for the league, so a page that filtered by id
    // only would list two officials.
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, IsActive, RecStatus) "
         "values (952, 9102, 62, 1, 91002, -14, 'T', 1)");
    // What the official's window was opened on: a new row (member chosen
    // first, "show all" offered only inside a club) or the listed row.
    struct Opened {
        bool selection = false, showAllOffered = false;
        int officialId = 0;
    };
    // Sets the form's hook to note how the official's window was opened and then to cancel it, so
    // neither click changes a row. The note is held by reference, which is why added and edited
    // are declared before the form that writes to them.
    const auto watch = [](TTabbedRecordForm &form, Opened &opened) {
        form.showOfficialForm = [&opened](TEditOfficialForm &f) {
            opened.selection = f.selectionShown();
            opened.showAllOffered = !f.chkShowAll->isHidden();
            // A window opened for a new official has no record yet and is noted as 0. One opened
            // on a listed row gives that row's own id, such as 951.
            opened.officialId = f.official().isEmpty() ? 0 : f.official().value("OFFICIALID").toInt();
            return int(QDialog::Rejected);
        };
    };
    struct Case {
        const char *window;
        bool showAllOffered;
        int listed;
    };
    for (const Case c : {Case{"club", true, 951}, Case{"league", false, 952}}) {
        SCOPED_TRACE(c.window);
        Opened added, edited;
        // The hook is set again between the two clicks, so that adding and editing fill separate
        // notes. Both window kinds go through this one function, since the officials page behaves
        // the same way in each.
        const auto work = [&](TTabbedRecordForm &form, TOfficialsPage &page) {
            watch(form, added);
            page.addClick();
            watch(form, edited);
            page.editClick();
        };
        if (QLatin1String(c.window) == QLatin1String("club")) {
            TClubsForm form(conn());
            form.OpenFormWith(62, QStringLiteral("Clubs"), 0);
            work(form, form.officialsPage());
            EXPECT_EQ(form.officials().recordCount(), 1);
            form.reject();
        } else {
            TLeaguesForm form(conn());
            form.OpenFormWith(62, QStringLiteral("League"));
            work(form, form.officialsPage());
            EXPECT_EQ(form.officials().recordCount(), 1);
            form.reject();
        }
        EXPECT_TRUE(added.selection);
        EXPECT_EQ(added.showAllOffered, c.showAllOffered);
        EXPECT_EQ(added.officialId, 0);
        EXPECT_FALSE(edited.selection);
        EXPECT_EQ(edited.officialId, c.listed);
    }
}

// ---------------------------------------------------------------- leagues

TEST_F(ClubForms, TheSportFilterStartsAtTheDefaultSportAndAllSportsDropsTheCondition)
{
    // Sport 1 is the sport of the league from SetUp, and the new Netball League has sport 2. The
    // default filter must therefore show the first and hide the second.
    exec("update IDCtrl set Default_Sport=1");
    exec("insert into League (ID, Name, Sport) values (5, 'Netball League', 2)");
    TEditLeaguesForm list(conn());
    list.OpenFormWith(QStringLiteral("League"));
    EXPECT_EQ(list.cbSport->itemText(0), QStringLiteral(" All Sports"));
    EXPECT_EQ(list.cbSport->currentData().toInt(), 1);
    // The template may bring leagues of its own, so the expected number is counted and not written
    // down. The label uses the singular for exactly one, and the check picks its wording from the
    // same number.
    const int football = count("select count(*) from League where Sport=1");
    EXPECT_TRUE(column(list.leagues(), "NAME").contains("Western League"));
    EXPECT_FALSE(column(list.leagues(), "NAME").contains("Netball League"));
    EXPECT_EQ(list.lblCount->text(), QString::fromLatin1(football == 1 ? "%1 league" : "%1 leagues").arg(football));
    // Entry 0 stands for all sports. The test moves the box and then calls SportChosen() itself,
    // as the choice of a user would, to have the list read again.
    list.cbSport->setCurrentIndex(0);
    list.SportChosen();
    EXPECT_TRUE(column(list.leagues(), "NAME").contains("Netball League"));
    EXPECT_EQ(list.leagues().recordCount(), count("select count(*) from League"));
    // Searching moves to the row that fits and leaves the list as it is. "west" in small letters
    // must find Western League, id 3, so the case of the letters does not matter.
    list.edtSearch->setText("west");
    EXPECT_EQ(list.leagues().value("ID").toInt(), 3);
}

TEST_F(ClubForms, DeletingALeagueTakesItsOfficialsAndLeavesItsClubsWithoutALeague)
{
    exec("insert into Clubs (Club_ID, Name, League_ID, RecStatus) values (70, 'Member Club', 3, 1)");
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, RecStatus) "
         "values (960, 1, 3, 1, 1, -14, 1)");
    // Both officials have the entity id 3, but 960 is an official of the league and 961 one of a
    // club that happens to have the same number. Deleting by id without the type would take both.
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, RecStatus) "
         "values (961, 1, 3, 2, 1, -14, 1)");
    TEditLeaguesForm list(conn());
    list.OpenFormWith(QStringLiteral("League"));
    list.cbSport->setCurrentIndex(0);
    list.SportChosen();
    // DeleteClick works on the current row, so the list has to stand on league 3 first. The Assert
    // stops the test before a different league could be deleted.
    ASSERT_TRUE(list.leagues().locate("ID", 3));
    // Only Yes deletes.
    dialogs.answer(ui::Button::No, "delete this league");
    list.DeleteClick();
    EXPECT_EQ(count("select count(*) from League where ID=3"), 1);
    EXPECT_EQ(count("select count(*) from Officials where OfficialID=960"), 1);
    // The question offers Help: it opens the help and deletes nothing.
    int helpShown = 0;
    // The hook is shared by the program. The earlier one is kept and put back right after the
    // click, so later help requests do not reach a counter that no longer exists.
    const ui::HelpHook beforeHelp = ui::setHelpHook([&] { ++helpShown; });
    dialogs.answer(ui::Button::Help, "delete this league");
    list.DeleteClick();
    ui::setHelpHook(beforeHelp);
    EXPECT_TRUE(dialogs.asked().last().buttons.testFlag(ui::Button::Help));
    EXPECT_EQ(helpShown, 1);
    EXPECT_EQ(count("select count(*) from League where ID=3"), 1);
    dialogs.answer(ui::Button::Yes, "delete this league");
    list.DeleteClick();
    EXPECT_EQ(count("select count(*) from League where ID=3"), 0);
    EXPECT_EQ(count("select count(*) from Officials where OfficialID=960"), 0);
    EXPECT_EQ(count("select count(*) from Officials where OfficialID=961"), 1);  // a club's official stays
    // The club itself stays and only its League_ID becomes null. A number left there would point
    // to a league that is gone.
    EXPECT_TRUE(scalar("select League_ID from Clubs where Club_ID=70").isNull());
}

TEST_F(ClubForms, DeletingAClearanceLeagueKeepsOfficialsAndClearsItsClearanceClubs)
{
    exec("insert into TransferClubs (Club_ID, Name, League_ID) values (71, 'Away Club', 4)");
    // This official has the id 4 and type 1, the same pattern that the delete of an ordinary
    // league removes. For a league from TransferLeagues the row must stay, so the delete has to
    // look at which table it works on.
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, RecStatus) "
         "values (962, 1, 4, 1, 1, -14, 1)");
    TEditLeaguesForm list(conn());
    list.OpenFormWith(QStringLiteral("TransferLeagues"));
    list.cbSport->setCurrentIndex(0);
    list.SportChosen();
    ASSERT_TRUE(list.leagues().locate("ID", 4));
    dialogs.answer(ui::Button::Yes, "delete this league");
    list.DeleteClick();
    EXPECT_EQ(count("select count(*) from TransferLeagues where ID=4"), 0);
    EXPECT_EQ(count("select count(*) from Officials where OfficialID=962"), 1);
    EXPECT_TRUE(scalar("select League_ID from TransferClubs where Club_ID=71").isNull());
}

TEST_F(ClubForms, ALeagueAndItsClearanceMethodAreSavedTogether)
{
    TLeaguesForm form(conn());
    form.OpenFormWith(40, QStringLiteral("TransferLeagues"));
    EXPECT_FALSE(form.pageShown("tabOfficials"));
    EXPECT_FALSE(form.pageShown("tabTournament"));
    EXPECT_TRUE(form.pageShown("tabClubs"));
    // OK without a name comes first and must be refused. The same form then gets its name and
    // saves, which covers the refusal and the retry in one go.
    EXPECT_FALSE(form.OKBtnClick());
    EXPECT_TRUE(asked("Please enter a League Name"));
    form.league().setValue("NAME", "Far Association");
    ASSERT_TRUE(form.OKBtnClick());
    // Just the name was entered, so the two F values and the state are what the form gives a new
    // league. The method row checked next is written by the same OK, with EntityType 1 for a
    // league and E for a clearance table.
    EXPECT_EQ(count("select count(*) from TransferLeagues where ID=40 and Incorporated='F' and WorkingDays='F' "
                    "and State='VIC'"),
              1);
    EXPECT_EQ(count("select count(*) from TransferMethods where EntityID=40 and EntityType=1 and LocationType='E' "
                    "and Method='E'"),
              1);

    TLeaguesForm own(conn());
    own.OpenFormWith(41, QStringLiteral("League"));
    EXPECT_TRUE(own.pageShown("tabLeague"));
    EXPECT_TRUE(own.pageShown("tabTournament"));  // 3x3 not enabled: both pages
    EXPECT_TRUE(own.pageShown("tabOfficials"));
    // The id 41 was free when the form opened. Leaving by reject must not leave a row under it.
    own.reject();
    EXPECT_EQ(count("select count(*) from League where ID=41"), 0);
}

TEST_F(ClubForms, TheSeasonQuickAddWritesNoCodeIntoTheLeague)
{
    exec("insert into Seasons (Season_ID, SeasonName, RecStatus) values (301, 'Winter 2025', 1)");
    TLeaguesForm form(conn());
    form.OpenFormWith(3, QStringLiteral("League"));
    // Plays the season window: while the league form waits, another season appears in the table.
    // The form must read its seasons again afterwards, or 302 would not be found.
    form.showSeasonWindow = [this] {
        exec("insert into Seasons (Season_ID, SeasonName, RecStatus) values (302, 'Summer 2026', 1)");
    };
    form.QuickAddSeasonClick();
    EXPECT_TRUE(form.seasons().locate("SEASON_ID", 302));
    // The new season is offered but not chosen for the user. The field stays null until the test
    // sets 302, and that value is what OK stores.
    EXPECT_TRUE(form.league().value("SEASON").isNull());
    form.league().setValue("SEASON", 302);
    ASSERT_TRUE(form.OKBtnClick());
    EXPECT_EQ(count("select Season from League where ID=3"), 302);
}

// ---------------------------------------------------------------- tours

TEST_F(ClubForms, ToursAreListedSoftDeletedAndNamed)
{
    exec("insert into Tour (TourID, Name, RecStatus) values (11, 'Spring Tour', 1)");
    exec("insert into Tour (TourID, Name, RecStatus) values (12, 'Old Tour', -1)");
    // The list fills itself in its constructor, without a separate call to open it. The tour with
    // status -1 counts as deleted, which leaves one tour and the singular wording.
    TEditTourForm list(conn());
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("1 tour"));
    // Plays the tour window for AddClick. The first OK fails for lack of a name, and the second
    // succeeds on the same form, so result() reports acceptance to the list.
    list.showTourForm = [this](TToursForm &f) {
        EXPECT_FALSE(f.OKBtnClick());
        EXPECT_TRUE(asked("You must enter a name for this tour"));
        f.tour().setValue("NAME", "Autumn Tour");
        EXPECT_TRUE(f.OKBtnClick());
        return f.result();
    };
    list.AddClick();
    EXPECT_EQ(count("select count(*) from Tour where Name='Autumn Tour' and RecStatus=1"), 1);
    EXPECT_EQ(list.tours().recordCount(), 2);

    // The tour choice of a tournament offers " No Tour" first.
    TLeaguesForm league(conn());
    league.OpenFormWith(3, QStringLiteral("League"));
    league.tours().first();
    EXPECT_EQ(league.tours().value("NAME").toString(), QStringLiteral(" No Tour"));
    // The three rows are Spring Tour, the Autumn Tour just added, and the entry for no tour. The
    // deleted Old Tour is left out here as well.
    EXPECT_EQ(league.tours().recordCount(), 3);
    league.reject();

    // DeleteClick acts on the current row, so the list is placed on tour 11 first. Cancel must
    // leave the status at 1 and Yes must set it to -1, after which one tour is left in the list.
    ASSERT_TRUE(list.tours().locate("TOURID", 11));
    dialogs.answer(ui::Button::Cancel, "delete this tour");
    list.DeleteClick();
    EXPECT_EQ(count("select RecStatus from Tour where TourID=11"), 1);
    dialogs.answer(ui::Button::Yes, "delete this tour");
    list.DeleteClick();
    EXPECT_EQ(count("select RecStatus from Tour where TourID=11"), -1);
    EXPECT_EQ(list.tours().recordCount(), 1);
}

// ---------------------------------------------------------------- club list

TEST_F(ClubForms, TheClubListFiltersByLeagueAndDeletesAsItsKindSays)
{
    exec("insert into Clubs (Club_ID, Name, League_ID, RecStatus) values (80, 'Alpha', 3, 1)");
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (81, 'Bravo', 1)");
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (82, 'Charlie', 0)");
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, RecStatus) "
         "values (970, 1, 81, 2, 1, -14, 1)");
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("Clubs"));
    EXPECT_EQ(list.cbLeague->itemText(0), QStringLiteral(" All Leagues"));
    // The full list is kept for comparison, because the template may hold clubs of its own. After
    // the filter on league 3 and back, the same names must appear in the same order.
    const QStringList all = column(list.clubs(), "NAME");
    EXPECT_TRUE(all.contains("Alpha") && all.contains("Bravo") && !all.contains("Charlie"));
    // The league's id is stored as the data of its entry, so it is found by 3 and not by its
    // position or name.
    list.cbLeague->setCurrentIndex(list.cbLeague->findData(3));
    list.LeagueChosen();
    EXPECT_EQ(column(list.clubs(), "NAME"), QStringList{"Alpha"});
    list.cbLeague->setCurrentIndex(0);
    list.LeagueChosen();
    EXPECT_EQ(column(list.clubs(), "NAME"), all);

    ASSERT_TRUE(list.clubs().locate("CLUB_ID", 81));
    dialogs.answer(ui::Button::Yes, "delete this club");
    list.DeleteClick();
    // A club of the program's own is not removed but marked with -1, and its official is marked
    // the same way. The clearance clubs are handled differently and lose their row.
    EXPECT_EQ(count("select RecStatus from Clubs where Club_ID=81"), -1);
    EXPECT_EQ(count("select RecStatus from Officials where OfficialID=970"), -1);

    // The archive list is for status 0. Bravo has just been given -1, so Charlie must stand there
    // alone: deleted and archived are two different states.
    list.chkArchived->click();
    EXPECT_EQ(column(list.archived(), "NAME"), QStringList{"Charlie"});
}

TEST_F(ClubForms, AClubWithMembersOrTheUnassignedClubIsNotDeleted)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (83, 'Busy', 1)");
    member(9201, "Linked", 1, 0, 83);  // a historical link still counts
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("Clubs"));
    ASSERT_TRUE(list.clubs().locate("CLUB_ID", 83));
    dialogs.answer(ui::Button::Yes, "delete this club");
    // The link with status 0 is the one thing that ties the member to this club. It is enough to
    // stop the delete, and the message counts it as 1.
    list.DeleteClick();
    EXPECT_TRUE(asked("This club has 1 registered players"));
    EXPECT_EQ(count("select RecStatus from Clubs where Club_ID=83"), 1);
    // The club with id -1 takes the members who have no club of their own. It is tested when the
    // list offers it. The earlier questions are cleared first, so that the check sees what this
    // delete asked.
    if (list.clubs().locate("CLUB_ID", -1)) {
        dialogs.clear();
        list.DeleteClick();
        EXPECT_TRUE(asked("You cannot delete the generic unassigned club record"));
        EXPECT_EQ(count("select count(*) from Clubs where Club_ID=-1"), 1);
    }
}

TEST_F(ClubForms, TheClearanceClubListRemovesItsClubsForGood)
{
    exec("insert into TransferClubs (Club_ID, Name, League_ID) values (90, 'Gone Away', 4)");
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("TransferClubs"));
    EXPECT_TRUE(list.chkArchived->isHidden());
    // Clearance clubs have no team level at all: the grid is null and not merely hidden. Code
    // shared by both lists has to test it before use.
    EXPECT_EQ(list.teamsGrid(), nullptr);
    ASSERT_TRUE(list.clubs().locate("CLUB_ID", 90));
    // The inserted row holds the league's id 4 and no name. The list has to fetch the name from
    // TransferLeagues, since League has no such row from this fixture.
    EXPECT_EQ(list.clubs().value("LEAGUENAME").toString(), QStringLiteral("Other Association"));
    dialogs.answer(ui::Button::Yes, "delete this club");
    list.DeleteClick();
    EXPECT_EQ(count("select count(*) from TransferClubs where Club_ID=90"), 0);
}

TEST_F(ClubForms, TheClubAndLeagueCommandsHaveTheirWindows)
{
    // With nothing installed beforehand, OuterWindows() can find its windows only if
    // InstallClubWindows() put them there. The earlier pointer goes back as soon as that is
    // checked.
    OrganisationOuterWindows *const outerBefore = InstallOrganisationOuterWindows(nullptr);
    InstallClubWindows();
    EXPECT_NO_THROW(OuterWindows());
    InstallOrganisationOuterWindows(outerBefore);
    for (const char *command : {"Clubs1Click", "ClubsforClearances1Click", "Leagues1Click", "Associations1Click"}) {
        const TMainCommand *c = MainCommands().find(pennant::test::CommandNamed(QString::fromLatin1(command)).value());
        ASSERT_NE(c, nullptr) << command;
        EXPECT_TRUE(bool(c->handler)) << command;
        // The table of commands is shared by the program, so each handler is emptied again after
        // its check and does not reach into later tests.
        MainCommands().SetHandler(pennant::test::CommandNamed(QString::fromLatin1(command)).value(), {});
    }
}

TEST_F(ClubForms, EnterInTheNotesSavesAnExistingClubUnchanged)
{
    // Incorporated is left null on purpose. Saving must turn it into F, while the method F from
    // the next insert must not fall back to the default E for new clubs.
    exec("insert into Clubs (Club_ID, Name, RecStatus, Incorporated, KbyUserName, KbyPassword) "
         "values (62, 'Quiet Club', 1, null, 'quiet', 'k3pt-secret')");
    exec("insert into TransferMethods (EntityID, EntityType, LocationType, Method) values (62, 2, 'I', 'F')");
    TClubsForm form(conn());
    form.OpenFormWith(62, QStringLiteral("Clubs"), 0);
    EXPECT_FALSE(form.btnQuickAddLeague->isHidden());
    form.show();
    QWidget *notes = form.editor("NOTES");
    ASSERT_NE(notes, nullptr);
    // The key goes straight to the notes editor and is handled before sendEvent returns, so the
    // result can be read at once. The form is expected to take Return there as OK.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(notes, &enter);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select Incorporated from Clubs where Club_ID=62").toString(), QStringLiteral("F"));
    EXPECT_EQ(scalar("select Method from TransferMethods where EntityID=62").toString(), QStringLiteral("F"));
    // The online account is carried unchanged and shown nowhere.
    EXPECT_EQ(scalar("select KbyPassword from Clubs where Club_ID=62").toString(), QStringLiteral("k3pt-secret"));
    EXPECT_EQ(form.editor("KBYPASSWORD"), nullptr);
    EXPECT_EQ(form.editor("KBYUSERNAME"), nullptr);
    // Asking editor() covers fields that are known by name. This loop goes through every line edit
    // in the window, so the stored text would also be found in one that has no field name.
    for (QLineEdit *line : form.findChildren<QLineEdit *>())
        EXPECT_NE(line->text(), QStringLiteral("k3pt-secret"));
}

TEST_F(ClubForms, ClosingWithATypedChangeAsksAndNoKeepsTheClubWindowOpen)
{
    TClubsForm form(conn());
    form.OpenFormWith(781, QStringLiteral("Clubs"), 0);
    form.show();
    auto *name = qobject_cast<QLineEdit *>(form.editor("NAME"));
    ASSERT_NE(name, nullptr);
    // The text is put into the editor and nothing else is done, so the record may not know of it
    // yet. Closing must still see it as a change and ask.
    name->setText(QStringLiteral("Typed Only"));
    dialogs.answer(ui::Button::No, "without saving");
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Typed Only"));
    dialogs.answer(ui::Button::Yes, "without saving");
    form.close();
    EXPECT_FALSE(form.isVisible());
    // Both answers have been used up, which proves that each of the two closings asked its
    // question. The window could otherwise have closed without asking and passed the visibility
    // check.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(count("select count(*) from Clubs where Club_ID=781"), 0);
    EXPECT_EQ(count("select count(*) from TransferMethods where EntityID=781"), 0);
}

TEST_F(ClubForms, CustomFieldCaptionsAndVisibilityFollowTheirDefinitions)
{
    // The three statements set up three cases before the form opens: a field shown with its own
    // caption, one that is defined but switched off, and one with no definition at all.
    exec("update CustomFields set CustomName='Colours', ShowField='T' "
         "where Upper(TableName)='CLUBS' and FieldName='CUSTOMTF2'");
    exec("update CustomFields set CustomName='Hidden Number', ShowField='F' "
         "where Upper(TableName)='CLUBS' and FieldName='CUSTOMNF1'");
    exec("delete from CustomFields where Upper(TableName)='CLUBS' and FieldName='CUSTOMTF1'");
    TClubsForm form(conn());
    form.OpenFormWith(64, QStringLiteral("Clubs"), 0);
    QWidget *page = form.page("tabCustomFields");
    ASSERT_NE(page, nullptr);
    QStringList labels;
    // isHidden() tells whether the label itself was hidden. isVisible() would also need the whole
    // window to be on the screen, and this test does not show it.
    for (QLabel *l : page->findChildren<QLabel *>())
        if (!l->isHidden())
            labels << l->text();
    EXPECT_TRUE(labels.contains("Colours"));
    EXPECT_TRUE(labels.contains("Custom Text Field 1"));  // no definition: the design caption
    EXPECT_FALSE(labels.contains("Hidden Number"));
    EXPECT_TRUE(form.editor("CUSTOMNF1")->isHidden());
    form.reject();
}

TEST_F(ClubForms, ArchivingAClubAsksAboutItsMembers)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (84, 'Old Boys', 1)");
    member(9301, "Keeper", 1, 1, 84);
    // member() writes the link but leaves the club in the member's own row empty. It is filled
    // here so that both places name club 84.
    exec("update Playraw set Club_ID=84 where Player_ID=9301");
    exec("insert into Comp (Comp_ID, Name, RecStatus) values (401, 'Old Comp', 0)");
    exec("insert into Regplay (Player_ID, Team_ID, Comp_ID, RecStatus) values (9301, 1, 401, 1)");
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("Clubs"));
    ASSERT_TRUE(list.clubs().locate("CLUB_ID", 84));

    // Cancel on the members question archives nothing.
    dialogs.answer(ui::Button::Yes, "archive Old Boys").answerCancel("archive them as well");
    // Two questions follow each other, first about the club and then about its members. The club
    // must not be archived after the first Yes alone, because the second question can still end
    // the action.
    list.ArchiveClubClick();
    EXPECT_TRUE(asked("Archiving cancelled"));
    EXPECT_EQ(count("select RecStatus from Clubs where Club_ID=84"), 1);

    // Players only in an archived competition do not stop the archiving.
    ASSERT_TRUE(list.clubs().locate("CLUB_ID", 84));
    dialogs.answer(ui::Button::Yes, "archive Old Boys").answer(ui::Button::No, "archive them as well");
    // No to the second question archives the club without its members. The club goes to status 0,
    // member 9301 keeps 1, and the club drops out of the current list.
    list.ArchiveClubClick();
    EXPECT_EQ(count("select RecStatus from Clubs where Club_ID=84"), 0);
    EXPECT_EQ(count("select RecStatus from Playraw where Player_ID=9301"), 1);
    EXPECT_FALSE(list.clubs().locate("CLUB_ID", 84));
}

// The members and the club are archived as one action: when the club's row
// is refused (the last step), the members stay current too, and the message
// says why.
TEST_F(ClubForms, ArchivingTheClubAndItsMembersIsOneAction)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (86, 'Stuck Boys', 1)");
    member(9501, "Keeper", 1, 1, 86);
    member(9502, "Striker", 1, 1, 86);
    exec("create exception E_REFUSED 'refused by the database'");
    // The trigger acts on updates, so the insert above is not affected, and it names club 86, so
    // other clubs can still be changed. The members can be updated freely, which lets the action
    // get as far as the club before it fails.
    exec("create trigger T_REFUSE for Clubs before update as begin"
         " if (new.Club_ID = 86) then exception E_REFUSED; end");
    // Takes a picture of the three tables as text: the club's status, the members with theirs,
    // such as 9501:1,9502:1, and the number of registrations made inactive. Comparing it before
    // and after shows any step that was kept.
    const auto tables = [this] {
        QStringList t;
        for (const char *sql : {"select RecStatus from Clubs where Club_ID=86",
                                "select list(Player_ID||':'||RecStatus) from Playraw where Player_ID in (9501, 9502)",
                                "select count(*) from RegPlay where Is_Active='F'"})
            t << scalar(sql).toString();
        return t;
    };
    const QStringList before = tables();
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("Clubs"));
    ASSERT_TRUE(list.clubs().locate("CLUB_ID", 86));
    dialogs.answer(ui::Button::Yes, "archive Stuck Boys").answer(ui::Button::Yes, "archive them as well");
    list.ArchiveClubClick();
    EXPECT_TRUE(asked("refused by the database"));
    EXPECT_EQ(tables(), before);
    EXPECT_TRUE(list.clubs().locate("CLUB_ID", 86));
}

TEST_F(ClubForms, AClubWithPlayersInACurrentCompetitionIsNotArchived)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (85, 'Busy Boys', 1)");
    member(9401, "Player", 1, 1, 85);
    exec("update Playraw set Club_ID=85 where Player_ID=9401");
    // The rows match those of the test where archiving succeeds, apart from status 1 in place of 0
    // for the competition. That one value decides whether a registration stops the archiving.
    exec("insert into Comp (Comp_ID, Name, RecStatus) values (402, 'Live Comp', 1)");
    exec("insert into Regplay (Player_ID, Team_ID, Comp_ID, RecStatus) values (9401, 1, 402, 1)");
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("Clubs"));
    ASSERT_TRUE(list.clubs().locate("CLUB_ID", 85));
    dialogs.answer(ui::Button::Yes, "archive Busy Boys");
    list.ArchiveClubClick();
    EXPECT_TRUE(asked("There are 1 player(s) registered for competitions belonging to this club."));
    EXPECT_EQ(count("select RecStatus from Clubs where Club_ID=85"), 1);
}

TEST_F(ClubForms, TheLogoIsStoredFromAFileAndCleared)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (63, 'Logo Club', 1)");
    QTemporaryDir dir;
    const QString good = dir.filePath("logo.jpg"), bad = dir.filePath("bad.jpg");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(good, "JPG"));
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file has the right ending but holds plain text, so it can be refused only by trying to
    // read it as a picture.
    junk.write("not a picture");
    junk.close();

    TClubsForm form(conn());
    form.OpenFormWith(63, QStringLiteral("Clubs"), 0);
    EXPECT_FALSE(form.hasLogo());
    int previews = 0;
    // Takes the place of the preview window. Returning true accepts the logo, and *accepted names
    // the file to store. The counter shows whether a load got this far, and for the broken file it
    // must stay at 0.
    form.previewLogo = [&](const QString &file, QString *accepted) {
        ++previews;
        *accepted = file;
        return true;
    };
    dialogs.answerText(bad);
    form.LoadLogoClick();
    EXPECT_TRUE(asked("Image file is corrupted"));
    EXPECT_EQ(previews, 0);
    // The query asks for a filled Photo and not just for a row. Clearing a logo may keep the row
    // and empty the picture, and the same query is used after ClearLogoClick.
    EXPECT_EQ(count("select count(*) from ClubPhoto where Club_ID=63 and Photo is not null"), 0);

    dialogs.answerText(good);
    form.LoadLogoClick();
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(form.hasLogo());
    EXPECT_EQ(count("select ImageType from ClubPhoto where Club_ID=63"), 4);

    dialogs.answer(ui::Button::Yes, "delete this logo");
    form.ClearLogoClick();
    EXPECT_FALSE(form.hasLogo());
    EXPECT_EQ(count("select count(*) from ClubPhoto where Club_ID=63 and Photo is not null"), 0);
    form.reject();
}

TEST_F(ClubForms, TheCameraLogoIsStoredForTheClub)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (64, 'Camera Club', 1)");
    // The second club is there so that a logo stored for the wrong club would have a row to go to.
    // The check near the end looks for pictures under any id other than 64.
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (65, 'Other Club', 1)");
    QTemporaryDir dir;
    const QString good = dir.filePath("badge.jpg");
    QImage picture(48, 24, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(good, "JPG"));
    // The camera object is shared by the program, so what is set here is used by the form's own
    // camera button. The source chosen reads files, and the scripted dialog gives the file that
    // counts as the shot.
    capture::TWebCamera &camera = capture::WebCamera();
    // The function holds the temporary folder by reference. It is emptied before the test ends,
    // because the camera lives on after the folder object is gone.
    camera.ExportFolder = [&dir] { return dir.filePath("export"); };
    camera.AlwaysSelectSource = false;
    camera.SourceName = capture::FileSourceManager::SourceName;

    TClubsForm form(conn());
    form.OpenFormWith(64, QStringLiteral("Clubs"), 0);
    int previews = 0;
    form.previewLogo = [&](const QString &file, QString *accepted) {
        ++previews;
        *accepted = file;
        return previews > 1;  // the first preview is cancelled
    };
    // No picture chosen, then the preview cancelled: nothing stored.
    dialogs.answerCancel();
    form.CameraLogoClick();
    EXPECT_EQ(previews, 0);
    dialogs.answerText(good);
    form.CameraLogoClick();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(count("select count(*) from ClubPhoto where Photo is not null"), 0);

    dialogs.answerText(good);
    form.CameraLogoClick();
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(form.hasLogo());
    EXPECT_EQ(count("select ImageType from ClubPhoto where Club_ID=64"), 4);
    EXPECT_EQ(count("select count(*) from ClubPhoto where Club_ID<>64 and Photo is not null"), 0);
    // Reads the stored picture back and compares its size. 48 by 24 is the size of the file, so
    // the picture arrived whole and was not scaled on the way.
    EXPECT_EQ(LoadPictureFromBlob(conn(), ClubPhotoSlot(64)).size(), QSize(48, 24));
    camera.ExportFolder = nullptr;
    form.reject();
}

TEST_F(ClubForms, TheChampionshipViewShowsThePointsInThePickList)
{
    // The pick list opens as a window of its own over the championship table.
    QString caption;
    QStringList headers;
    bool topLevel = false;
    // The handler has to be in place before the click, because the click does not return while the
    // pick list is open. It notes what the window shows and closes it, or the test would wait
    // there.
    pennant::test::OnModal<TParamExpertForm> pickList([&](TParamExpertForm &d) {
        caption = d.windowTitle();
        for (int c = 0; c < d.Grid()->model()->columnCount(); ++c)
            headers << d.Grid()->model()->headerData(c, Qt::Horizontal).toString();
        topLevel = QApplication::topLevelWidgets().contains(&d) && d.isVisible();
        d.reject();
    });
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("Clubs"));
    list.ClubChampionshipClick(QString());
    // The count shows that the window opened exactly once. Without it, an empty header list could
    // not be told apart from a window that never came.
    EXPECT_EQ(pickList.count, 1);
    EXPECT_TRUE(topLevel);
    EXPECT_EQ(caption, QStringLiteral("Current Club Championship Points"));
    EXPECT_TRUE(headers.contains(QStringLiteral("Club Name"))) << headers.join('|').toStdString();
    EXPECT_EQ(headers.last(), QStringLiteral("Championship Points"));
}

TEST_F(ClubForms, TheClubListIsPrintedExportedAndItsTeamLevelExpandedOrCollapsed)
{
    exec("insert into Clubs (Club_ID, Name, Abbreviation, RecStatus) values (80, 'Alpha', 'ALP', 1)");
    QTemporaryDir dir;
    // The export folder belongs to the global state and decides the path proposed for each file.
    // It points to the temporary folder here and is cleared again at the end.
    Globals().ExportFolder = dir.path();
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("Clubs"));
    QStringList items;
    for (QAction *a : list.popupMenu()->actions())
        items << a->text();
    for (const char *item : {"Print", "Print Preview", "Print Design", "Microsoft Word", "Excel Format", "HTML Web Page",
                             "CSV File", "XML", "Clipboard", "Expand All", "Collapse All"})
        EXPECT_TRUE(items.contains(item)) << item;
    // What is printed: the captions, then the rows.
    const QStringList printed = list.ListText().split('\n');
    // The text has one line for each row and tabs between the columns. The first line holds the
    // captions, so two lines are the least for a list with one club.
    ASSERT_GE(printed.size(), 2);
    EXPECT_TRUE(printed.first().startsWith("Club ID\tClub Name\t"));
    EXPECT_TRUE(list.ListText().contains("80\tAlpha\tALP")) << list.ListText().toStdString();

    // Each export proposes its file in the export folder.
    struct Case
    {
        int format;
        const char *proposed;
    };
    for (const Case &c : QList<Case>{{0, "Clubs.rtf"}, {1, "Clubs.xlsx"}, {3, "Clubs.txt"}}) {
        SCOPED_TRACE(c.format);
        // Each round starts with an empty record, so the first question found below is the file
        // question of this format and not one from the round before.
        dialogs.clear();
        const QString path = dir.filePath(QStringLiteral("out%1").arg(c.format));
        // The first answer is the file to write, the second declines what is offered after the
        // export. The chosen name differs from the proposed one: format 1 proposes Clubs.xlsx but
        // is written to out1.
        dialogs.answerText(path).answer(ui::Button::No, "has been exported");
        list.ExportClick(c.format);
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().first().initial, QDir(dir.path()).filePath(c.proposed));
        // A document named without its extension is saved with ".rtf".
        QFile f(c.format == 0 ? path + QStringLiteral(".rtf") : path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A workbook is a zip archive, which begins with the letters PK, and its text is packed
        // and cannot be searched. The other two formats hold the club's name in plain text.
        EXPECT_TRUE(f.readAll().contains(c.format == 1 ? "PK" : "Alpha"));
    }

    // The team level.
    ASSERT_NE(list.teamsGrid(), nullptr);
    list.ExpandAll(false);
    EXPECT_TRUE(list.teamsGrid()->isHidden());
    list.ExpandAll(true);
    EXPECT_FALSE(list.teamsGrid()->isHidden());
    Globals().ExportFolder.clear();
}

TEST_F(ClubForms, PrintDesignShapesThePagesThatPrintAndPreviewShow)
{
    exec("insert into Clubs (Club_ID, Name, Abbreviation, RecStatus) values (80, 'Alpha', 'ALP', 1)");
    // The design is kept for all club lists and not for one window. It is set to its default here
    // and again at the end, so that no test depends on what another one left.
    TEditClubForm::PageDesign() = ui::GridPageDesign{};
    TEditClubForm list(conn());
    list.SetUpClubList(QStringLiteral("Clubs"));
    QAction *design = nullptr, *preview = nullptr;
    for (QAction *a : list.popupMenu()->actions()) {
        if (a->text() == "Print Design")
            design = a;
        if (a->text() == "Print Preview")
            preview = a;
    }
    ASSERT_NE(design, nullptr);
    ASSERT_NE(preview, nullptr);

    // Cancelled, nothing is kept; the list's caption is offered as its title.
    QString offered;
    // The handler waits on a timer, because trigger() stays inside the dialog until it is closed.
    // The changed title is there to show that Cancel drops it.
    pennant::organisation::test::onNextModal<ui::GridPageDesignDialog>([&](ui::GridPageDesignDialog &d) {
        offered = d.TitleEdit->text();
        d.TitleEdit->setText("never kept");
        d.CancelButton->click();
    });
    design->trigger();
    EXPECT_EQ(offered, list.windowTitle());
    EXPECT_EQ(TEditClubForm::PageDesign(), ui::GridPageDesign{});

    // Chosen and kept, also for the next club list.
    pennant::organisation::test::onNextModal<ui::GridPageDesignDialog>([](ui::GridPageDesignDialog &d) {
        d.TitleEdit->setText("Clubs 2025");
        d.FooterEdit->setText("Metro Netball");
        // Entry 1 is landscape, as the check of the kept design shows. The order of the entries
        // therefore matters to this test.
        d.OrientationBox->setCurrentIndex(1);
        d.LeftMargin->setValue(25);
        d.OkButton->click();
    });
    design->trigger();
    EXPECT_EQ(TEditClubForm::PageDesign().title, "Clubs 2025");
    EXPECT_EQ(TEditClubForm::PageDesign().footerText, "Metro Netball");
    EXPECT_EQ(TEditClubForm::PageDesign().orientation, QPageLayout::Landscape);
    // The text after the check is worked out only when the check fails, so first() is not called
    // on an empty list.
    EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().first().text.toStdString();

    // The preview shows the list on the design's pages.
    QString previewTitle;
    QPageLayout layout;
    pennant::organisation::test::onNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog &d) {
        previewTitle = d.windowTitle();
        // The printer belongs to the preview, so its page layout is copied out while the window is
        // still open and compared after it has closed.
        layout = d.printer()->pageLayout();
        d.reject();
    });
    // A second list is opened and asked for the preview without going through the design dialog.
    // The title, the landscape pages and the margin of 25 can reach it only through the shared
    // design.
    TEditClubForm next(conn());
    next.SetUpClubList(QStringLiteral("Clubs"));
    next.PrintClick(true);
    EXPECT_EQ(previewTitle, "Clubs 2025");
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).left(), 25, 0.01);
    TEditClubForm::PageDesign() = ui::GridPageDesign{};
}

namespace {

// The club list's teams name the team competitions each team is entered in:
// a doubles competition enters teams (pairs), a triples knockout player-teams,
// a singles knockout enters members, and member 70 is no entry of Team 70.
TEST_F(ClubForms, AClubsTeamsNameTheirTeamCompetitionsOnly)
{
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (63, 'Entry Club', 1)");
    exec("insert into Teams (Team_ID, Name, Club_ID, RecStatus, TeamisPlayer) values (70, 'Entry Team', 63, 1, 'F')");
    exec("insert into Comp (Comp_ID, Name, Sport_ID, CompetitorType, CompStyle, RecStatus) "
         "values (71, 'Pennant', 1, 1, 1, 1)");
    // Competitions 72 and 74 agree in CompetitorType and CompStyle, and just S against T separates
    // them. The first must be left out and the second named, so the query cannot decide without
    // SinglesorDoubles.
    exec("insert into Comp (Comp_ID, Name, Sport_ID, CompetitorType, CompStyle, SinglesorDoubles, RecStatus) "
         "values (72, 'Singles Championship', 1, 2, 2, 'S', 1)");
    exec("insert into Comp (Comp_ID, Name, Sport_ID, CompetitorType, CompStyle, SinglesorDoubles, RecStatus) "
         "values (73, 'Doubles Cup', 1, 2, 1, 'D', 1)");
    exec("insert into Comp (Comp_ID, Name, Sport_ID, CompetitorType, CompStyle, SinglesorDoubles, RecStatus) "
         "values (74, 'Triples Knockout', 1, 2, 2, 'T', 1)");
    // All four entries carry the number 70, and nothing in the Competitors row says whether it
    // means a team or a member. That has to come from the competition.
    for (int comp : {71, 72, 73, 74})
        exec("insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, RecStatus) values (?, 70, -1, 1, 1)",
             {comp});
    // The two statements are run directly, without a window, in one transaction that only reads.
    // Both are the program's own SQL, so the test fails if either of them changes its rule alone.
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, ClubListTeamsSql());
    q.setParam(QStringLiteral("ClubID"), 63);
    QStringList competitions;
    for (q.open(); !q.eof(); q.next())
        competitions << q.asString(QStringLiteral("COMPETITION"));
    // The names are sorted because the order is not what is tested. Repeated names would still
    // show, as the list would then be longer than three.
    competitions.sort();
    EXPECT_EQ(competitions, (QStringList{"Doubles Cup", "Pennant", "Triples Knockout"}));
    // The team's own list of competitions the same.
    db::Query own(tr, TeamCompetitionsSql());
    own.setParam(QStringLiteral("TeamID"), 70);
    QStringList entered;
    for (own.open(); !own.eof(); own.next())
        entered << own.asString(QStringLiteral("NAME"));
    entered.sort();
    EXPECT_EQ(entered, competitions);
}

} // namespace
