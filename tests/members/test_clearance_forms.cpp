// The clearance windows offscreen on a real database: the internal window's
// member chooser, checks, approval in one transaction and the repeated
// approval; the inward and outward windows' saves; Process with the method
// dialog and the message editor's answers; the clearance list's buttons,
// archive refusal and appeal.

#include "ClearanceFixture.h"
#include "TestMemberWindows.h"
#include <OnModal.h>
#include "ScratchSettings.h"

#include "core/UserRights.h"
#include "maintenance/UserLogin.h"
#include "members/Clearances.h"
#include "members/forms/EditClearanceForm.h"
#include "members/forms/InternalClearanceForm.h"
#include "members/forms/InwardClearanceForm.h"
#include "members/forms/OutwardClearanceForm.h"
#include "members/forms/SelectMethodForm.h"
#include "shell/forms/ExportGrid.h"
#include "shell/forms/FormHooks.h"

#include <platform/dialogs/Hooks.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/FilterHeader.h>
#include <platform/ui/GridFilterRow.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using members::TEditClearanceForm;
using members::TInternalClearanceForm;
using members::TInwardClearanceForm;
using members::TOutwardClearanceForm;

// Window tests run against process-wide state: the rights, the form hooks and the Globals copies.
// The constructor sets these up for each test and the destructor clears the rights and the hooks
// again, so a test must not count on anything an earlier one left there. The rows inserted here
// come on top of those ClearanceTest supplies.
class ClearanceForms : public ClearanceTest {
protected:
    // The order matters: the rights are cleared before the login, and the level is set before
    // LoadFromLevel, which is given nothing but the connection and so has to take the level from
    // UserRights. The checks are EXPECT because GoogleTest's ASSERT macros return from the
    // function and cannot be used in a constructor.
    ClearanceForms()
    {
        InstallFormHooks();
        UserRights().Clear();
        SignedInUser user;
        EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("admin"), QStringLiteral("tulivexo"), &user), LoginSignedIn);
        UserRights().SetUserID(user.userId);
        UserRights().SetLevel(user.level);
        EXPECT_TRUE(UserRights().LoadFromLevel(conn()));
        module.UserID = user.userId;
        // A fresh copy of the settings, so that a UseClearances value set by the list test does
        // not reach the next test.
        Globals().Idctrl = TIdctrlCopies{};
        // A third club that is neither the member's own club 10 nor club 11. The chooser test
        // moves the member here, so leaving one club and joining another can be told apart.
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (12, 'Box Hill', 1)");
        // The tests write these two names into REASON and REFUSALREASON, so the spelling here and
        // there must stay the same.
        exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS) values (900, -26, 1, 'Moved house', 1)");
        exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS) values (901, -27, 1, 'Fees owing', 1)");
        // The subquery must give a single value, so this statement fails if IDCTRL ever holds more
        // than one row.
        exec("update TRANSFERLEAGUES set SPORT = (select DEFAULT_SPORT from IDCTRL)");
    }
    // This body runs before the members and the base class are destroyed, so the hooks are emptied
    // while the fixture's windows helper and connection still exist.
    ~ClearanceForms() override
    {
        UserRights().Clear();
        ui::setFormSetupHook({});
        ui::setDataSetRegistrationHook({});
    }
    // The message editor, the main window's commands and the member lists.
    pennant::test::TestMemberWindows windows;
    // Gives a member's clubs as "club:status" pairs in club order. "10:1,11:0" means current in 10
    // and historical in 11. The rows are ordered in the inner select because LIST itself promises
    // no order.
    QString clubs(int playerId)
    {
        return text("select list(CLUB_ID || ':' || RECSTATUS) from (select * from MEMBERCLUBS where PLAYER_ID = ? "
                    "order by CLUB_ID)",
                    {playerId});
    }
    // Looks for part of a text in whatever the dialogs have recorded since they were last cleared.
    // It finds plain messages as well as questions, and says nothing about how often or in which
    // order they came.
    bool asked(const QString &text) const
    {
        for (const auto &q : dialogs.asked())
            if (q.text.contains(text))
                return true;
        return false;
    }

    test::ScratchSettings settings;
};

TEST_F(ClearanceForms, InternalChooserListsEachCurrentClubAndApprovalMovesTheMember)
{
    // The member is now current in clubs 10 and 11 at once, so the list has to show two rows and
    // the choice between them decides the source.
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (100, 11, 1)");
    TInternalClearanceForm form(conn());
    // Clearance 1 is not stored yet, so this starts a new one. The 0 asks for no particular
    // member; the next test passes 100 and gets that member at once.
    form.Prepare(1, 0);
    db::DataSet &members = form.memberList();
    int rows = 0;
    // The comparison adds 1 for each row of member 100. The walk ends past the last row, which is
    // why the wanted row is located afterwards.
    for (members.first(); !members.eof(); members.next())
        rows += members.value("PLAYER_ID").toInt() == 100;
    EXPECT_EQ(rows, 2) << "once per current club";
    // Both columns are needed. PLAYER_ID alone fits two rows and could stop at club 10, which
    // would make the wrong club the source.
    ASSERT_TRUE(members.locate(QStringList{"PLAYER_ID", "CLUB_ID"}, {100, 11}));
    ASSERT_TRUE(form.SelectMember());
    EXPECT_EQ(form.clearance().value("SOURCE").toInt(), 11) << "the chosen row's club is the source";
    EXPECT_EQ(form.SourceClubLabel->text(), "Ryde Rovers");
    EXPECT_EQ(form.clearance().value("TIME_LIMIT_DATE").toDate(), AddWorkingDays(10, QDate::currentDate()));
    form.clearance().setValue("DESTINATION", 12);
    form.clearance().setValue("REASON", "Moved house");
    form.clearance().setValue("CSTATUS", 1);
    // The open member lists are told once the approval is committed.
    QString clubsWhenTold;
    // The clubs are read inside the callback, so the string holds what the database showed at that
    // moment. A call made too early would record the old clubs, and a call never made would leave
    // it empty.
    form.MemberListsChanged = [&] { clubsWhenTold = clubs(100); };
    const bool saved = form.save();
    ASSERT_TRUE(saved) << errorTexts().toStdString();
    // Club 11 was the chosen source and ends, club 12 begins, and club 10 is untouched although
    // the member is current there too.
    EXPECT_EQ(clubsWhenTold, "10:1,11:0,12:1");
    EXPECT_EQ(clubs(100), "10:1,11:0,12:1");
    // Team 21 goes with the source club 11, so that registration ends while the one for team 20 in
    // club 10 goes on.
    EXPECT_EQ(text("select list(TEAM_ID || ':' || IS_ACTIVE) from (select * from REGPLAY where PLAYER_ID = 100 "
                   "order by TEAM_ID)"),
              "20:T,21:F");
    // In SQL a null part makes the whole joined text null, so a match also proves that none of
    // these columns was left empty. QString::arg fills both %1 marks, because the two dates must
    // be the same day.
    EXPECT_EQ(text("select CTYPE || '/' || CSTATUS || '/' || STATUS || '/' || FINALISATION_DATE || '/' || "
                   "DATE_OF_LAST_ACTION || '/' || SUPERSEDED from CLEARANC where ID = 1"),
              QStringLiteral("0/1/1st Application/%1/%1/F").arg(QDate::currentDate().toString(Qt::ISODate)));
}

// A failed check must leave the window usable: the same form object is refused once, corrected and
// then saved.
TEST_F(ClearanceForms, InternalRefusedCheckKeepsTheWindowAndWritesNothing)
{
    TInternalClearanceForm form(conn());
    form.Prepare(1, 100);
    ASSERT_EQ(form.clearance().value("PLAYER_ID").toInt(), 100) << "the member asked for is taken at once";
    // Club 10 is the member's only club and therefore the source, so choosing it as the
    // destination breaks the rule that the two must differ.
    form.clearance().setValue("DESTINATION", 10);
    form.clearance().setValue("REASON", "Moved house");
    EXPECT_FALSE(form.save());
    EXPECT_TRUE(asked("The source and destination clubs must be different."));
    // A QDialog's result becomes Accepted only when it is closed that way, so this shows that the
    // refused save did not close the window.
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Preparing a new clearance stores nothing yet. A row left here after a refusal would be a
    // half-entered clearance.
    EXPECT_EQ(scalar("select count(*) from CLEARANC").toInt(), 0);
    form.clearance().setValue("DESTINATION", 11);
    EXPECT_TRUE(form.save()) << "mended, the same window saves";
}

// The approval changes several tables. An error in one of them must take back the others,
// including the clearance's own new status.
TEST_F(ClearanceForms, AFailedApprovalRollsBackTheClearanceAndTheMember)
{
    // Stored as pending beforehand, so there is an old status 0 for the rollback to return to.
    addClearance(1, ctInternal, 0, 100, 10, 11);
    // Approval ends the member's registrations with an update of REGPLAY, so this trigger makes it
    // fail part of the way. Position 99 puts it behind triggers with lower positions on the same
    // event.
    exec("create exception TEST_FAILURE 'injected failure'");
    exec("create trigger TEST_FAIL_REGPLAY for REGPLAY active before update position 99 as "
         "begin exception TEST_FAILURE; end");
    TInternalClearanceForm form(conn());
    form.Prepare(1, 0);
    form.clearance().setValue("CSTATUS", 1);
    EXPECT_FALSE(form.save());
    EXPECT_TRUE(asked("injected failure"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(clubs(100), "10:1");
    // The stored row and the open window now differ: 0 in the table, 1 in the form. The user can
    // therefore try again without entering the decision a second time.
    EXPECT_EQ(scalar("select CSTATUS from CLEARANC where ID = 1").toInt(), 0);
    EXPECT_EQ(form.clearance().value("CSTATUS").toInt(), 1) << "the window keeps what was chosen";
}

// Saving an already approved clearance must not move the member again unasked. Answering No skips
// the member's part but still saves the clearance's own fields.
TEST_F(ClearanceForms, RepeatedApprovalAsksFirstAndNoLeavesTheMember)
{
    addClearance(1, ctInternal, 1, 100, 10, 11);
    // A status of approved together with a finalisation date is what an earlier, completed
    // approval leaves in the row.
    exec("update CLEARANC set FINALISATION_DATE = ? where ID = 1", {QDate::currentDate()});
    TInternalClearanceForm form(conn());
    form.Prepare(1, 0);
    EXPECT_FALSE(form.fieldEditor("DESTINATION")->isEnabled()) << "a decided clearance keeps its destination";
    form.clearance().setValue("CLEARANCE_NOTES", "checked again");
    // The answer has to be queued before save, since the question comes up inside that call. The
    // second argument is part of the question's text.
    dialogs.answer(ui::Button::No, "previously processed");
    ASSERT_TRUE(form.save());
    // Still only club 10. Had the approval run again, club 11 would be listed here.
    EXPECT_EQ(clubs(100), "10:1");
    EXPECT_EQ(text("select CLEARANCE_NOTES from CLEARANC where ID = 1"), "checked again");
    // No answer left over proves the question was really put. Without this check, a save that
    // silently skipped both question and approval would pass.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(ClearanceForms, InwardApprovalOfANewPersonCreatesTheMember)
{
    TInwardClearanceForm form(conn());
    // Number 7 is not stored, so a new clearance begins. It has PLAYER_ID -1, meaning that the
    // person is not yet a member.
    form.Prepare(7);
    db::DataSet &c = form.clearance();
    EXPECT_EQ(c.value("PLAYER_ID").toInt(), -1);
    c.setValue("FIRST_NAME", "Tom");
    c.setValue("SURNAME", "Young");
    c.setValue("DATE_OF_BIRTH", QDate(2010, 1, 1));
    c.setValue("DESTINATION", 11);
    // Setting the association is what works out the time limit. Association 50 allows 5 working
    // days, where internal clearances in this data get 10.
    c.setValue("TOFROM", 50);
    c.setValue("TOFROMCLUB", 60);
    c.setValue("REASON", "Moved house");
    EXPECT_EQ(c.value("TIME_LIMIT_DATE").toDate(), AddWorkingDays(5, QDate::currentDate()))
        << "the association's limit as soon as it is chosen";
    c.setValue("CSTATUS", 1);
    ASSERT_TRUE(form.save()) << errorTexts().toStdString();
    // The save writes the newly drawn member number back into the clearance, so it is read from
    // there and then used to find the person's other rows.
    const int pid = scalar("select PLAYER_ID from CLEARANC where ID = 7").toInt();
    ASSERT_GT(pid, 0) << "a member number drawn for the new person";
    EXPECT_EQ(text("select FIRST_NAME || ' ' || SURNAME from PLAYRAW where PLAYER_ID = ?", {pid}), "Tom Young");
    // The form was given only the numbers 50 and 60. The save looks up both names and stores them
    // beside the numbers.
    EXPECT_EQ(text("select SOURCECLUBNAME || '/' || SOURCELEAGUENAME from CLEARANC where ID = 7"),
              "Seaside/Coastal League");
    EXPECT_EQ(text("select JUNIOR from PLAYERDETAILS where PLAYER_ID = ?", {pid}), "T");
    EXPECT_EQ(clubs(pid), "11:1");
}

TEST_F(ClearanceForms, InwardSurnameTypedFindsTheMemberASecondLater)
{
    // With the fixture's own member the surnames run Adams, Citizen, Citrine, Young. Two of them
    // share "Cit", so each further letter typed can change which one is found.
    for (const auto &[id, surname] : {std::pair{101, "Adams"}, std::pair{102, "Citrine"}, std::pair{103, "Young"}}) {
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, 'Sam', 1)", {id, surname});
        exec("insert into PLAYERDETAILS (PLAYER_ID) values (?)", {id});
        exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (?, 11, 1)", {id});
    }
    addClearance(1, ctInward, 0, 100, {}, 11, 50);
    const auto current = [](TInwardClearanceForm &f) { return f.memberList().value("SURNAME").toString(); };
    TInwardClearanceForm form(conn());
    form.Prepare(7);
    // The cast gives null if the surname's editor is not a line edit, and the assertion below then
    // stops the test before the pointer is used.
    auto *surname = qobject_cast<QLineEdit *>(form.fieldEditor("SURNAME"));
    ASSERT_NE(surname, nullptr);
    ASSERT_EQ(current(form), "Adams");
    // Typing starts the one-second timer; the list moves when it runs out, not before.
    QTest::keyClicks(surname, "ci");
    EXPECT_TRUE(form.SurnameTimer->isActive());
    EXPECT_EQ(form.SurnameTimer->interval(), 1000);
    EXPECT_EQ(current(form), "Adams");
    // The timer can only fire while events are processed, which qWaitFor does. The 5000 ms is an
    // upper limit, not a fixed delay; the wait ends as soon as the timer stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.SurnameTimer->isActive(); }, 5000));
    EXPECT_EQ(current(form), "Citizen") << "the first surname beginning with the text, case ignored";
    // The keys are added to what is already typed, so the search text is now "citr". The tick is
    // called directly to spare another second of waiting.
    QTest::keyClicks(surname, "tr");
    form.SurnameTimerTick();
    EXPECT_EQ(current(form), "Citrine");
    // Text nobody's surname begins with leaves the list where it is.
    QTest::keyClicks(surname, "xx");
    form.SurnameTimerTick();
    EXPECT_EQ(current(form), "Citrine");
    // A member taken from the list copies the surname without a search.
    ASSERT_TRUE(form.memberList().locate("SURNAME", "Young"));
    EXPECT_TRUE(form.SelectMember());
    EXPECT_EQ(surname->text(), "Young");
    // Taking a member fills the surname editor from code. That change must not start the timer, or
    // a search would follow and could move the list away from the chosen row.
    EXPECT_FALSE(form.SurnameTimer->isActive());

    // An existing clearance has no member list to search.
    TInwardClearanceForm existing(conn());
    existing.Prepare(1);
    auto *existingSurname = qobject_cast<QLineEdit *>(existing.fieldEditor("SURNAME"));
    ASSERT_NE(existingSurname, nullptr);
    // Emptied first, so that "Ad" is the whole text. In a new clearance it would find Adams.
    existingSurname->clear();
    QTest::keyClicks(existingSurname, "Ad");
    // The record number is read only if the list is open, with -1 standing for a closed one. The
    // comparison below then holds in either state, provided the tick changes nothing.
    const int before = existing.memberList().isOpen() ? existing.memberList().recNo() : -1;
    existing.SurnameTimerTick();
    EXPECT_EQ(existing.memberList().isOpen() ? existing.memberList().recNo() : -1, before);
}

TEST_F(ClearanceForms, InwardDestinationClubsFollowTheLeagueChosenAndStartWithAllLeagues)
{
    // The numbers run against the alphabet: Southern has 71 and Northern 72. A list sorted by name
    // would therefore put them the other way round from one sorted by id.
    exec("insert into LEAGUE (ID, NAME) values (72, 'Northern League')");
    exec("insert into LEAGUE (ID, NAME) values (71, 'Southern League')");
    exec("update CLUBS set LEAGUE_ID = 72 where CLUB_ID = 10");
    exec("update CLUBS set LEAGUE_ID = 71 where CLUB_ID in (11, 12)");
    // Collects the club numbers offered as one text. They are sorted here because the test is
    // about which clubs appear, not their order. The walk leaves the list past its last row.
    const auto offered = [](TInwardClearanceForm &f) {
        QStringList ids;
        for (f.clubList().first(); !f.clubList().eof(); f.clubList().next())
            ids << f.clubList().value("CLUB_ID").toString();
        ids.sort();
        return ids.join(',');
    };
    TInwardClearanceForm form(conn());
    form.Prepare(7);
    ASSERT_NE(form.LeagueFilter, nullptr);
    ASSERT_TRUE(form.clubList().isOpen()) << errorTexts().toStdString();
    QStringList leagues;
    for (int i = 0; i < form.LeagueFilter->count(); ++i)
        leagues << form.LeagueFilter->itemText(i);
    // The expected names are read from LEAGUE, so leagues that were there before this test do not
    // upset the comparison.
    EXPECT_EQ(leagues.join('|'), "All Leagues|" + text("select list(NAME, '|') from (select NAME from LEAGUE order by ID)"))
        << "all leagues first, then by id";
    EXPECT_TRUE(leagues.join('|').endsWith("Southern League|Northern League"));
    EXPECT_EQ(form.LeagueFilter->currentData().toInt(), 0);
    EXPECT_TRUE(form.LeagueFilter->isEnabled());
    const QString all = offered(form);
    // Checked by containment, since the full list may hold further clubs. It is kept in a variable
    // to compare with the list after the filter is taken off again.
    EXPECT_TRUE(all.contains("10") && all.contains("11") && all.contains("12")) << all.toStdString();
    // Choosing a league offers its clubs only; the destination already chosen stays in the clearance.
    form.clearance().setValue("DESTINATION", 11);
    // In Qt, setCurrentIndex from code does not send activated; only a user's choice does. The
    // test therefore sends the signal itself, and without it the form would not react as it does
    // to a click.
    form.LeagueFilter->setCurrentIndex(form.LeagueFilter->findData(71));
    emit form.LeagueFilter->activated(form.LeagueFilter->currentIndex());
    ASSERT_TRUE(form.clubList().isOpen()) << errorTexts().toStdString();
    EXPECT_EQ(offered(form), "11,12");
    EXPECT_EQ(form.clearance().value("DESTINATION").toInt(), 11);
    form.LeagueFilter->setCurrentIndex(form.LeagueFilter->findData(72));
    emit form.LeagueFilter->activated(form.LeagueFilter->currentIndex());
    // Club 11, still the clearance's destination, is no longer among the clubs offered. The filter
    // limits the choice and does not alter what was chosen.
    EXPECT_EQ(offered(form), "10");
    form.LeagueFilter->setCurrentIndex(0);
    emit form.LeagueFilter->activated(0);
    EXPECT_EQ(offered(form), all);

    // A decided clearance keeps its destination, the filter with it.
    addClearance(1, ctInward, 1, 100, {}, 11, 50);
    TInwardClearanceForm decided(conn());
    decided.Prepare(1);
    // Status 1 is already decided. A usable filter beside a locked destination would suggest that
    // the club could still be changed.
    EXPECT_FALSE(decided.LeagueFilter->isEnabled());
    EXPECT_FALSE(decided.fieldEditor("DESTINATION")->isEnabled());
}

TEST_F(ClearanceForms, OutwardRefusalWritesOnlyContactDetailsAndApprovalNeedsAMember)
{
    addClearance(1, ctOutward, 0, 100, 10, {}, 50);
    // A number the member's record does not have yet, so that copying it can be seen afterwards.
    exec("update CLEARANC set MOBILE = '0499 000 111' where ID = 1");
    {
        TOutwardClearanceForm form(conn());
        form.Prepare(1);
        // isHidden is used because the form is never shown. isVisible would be false for every
        // child of an unshown window, whatever state the panel was in.
        EXPECT_TRUE(form.RefusalPanel->isHidden());
        // Setting the decision is enough to bring up the panel; no save or refresh is needed.
        form.clearance().setValue("CSTATUS", 2);
        EXPECT_FALSE(form.RefusalPanel->isHidden()) << "the refusal fields while refused";
        form.clearance().setValue("REFUSALREASON", "Fees owing");
        ASSERT_TRUE(form.save()) << errorTexts().toStdString();
    }
    // The mobile number is copied although the clearance was refused, while the member stays
    // current and active and keeps the club.
    EXPECT_EQ(text("select MOBILE || '/' || RECSTATUS || IS_ACTIVE from PLAYRAW where PLAYER_ID = 100"),
              "0499 000 111/1T");
    EXPECT_EQ(clubs(100), "10:1");
    TOutwardClearanceForm form(conn());
    // A new clearance filled in with names only. That is enough for an inward one, but an outward
    // approval has to know which stored member is leaving.
    form.Prepare(2);
    form.clearance().setValue("TOFROM", 50);
    form.clearance().setValue("FIRST_NAME", "Ann");
    form.clearance().setValue("SURNAME", "Other");
    form.clearance().setValue("REASON", "Moved house");
    form.clearance().setValue("CSTATUS", 1);
    EXPECT_FALSE(form.save());
    EXPECT_TRUE(asked("Please select the member this clearance is for."));
}

TEST_F(ClearanceForms, ProcessLogsWhatTheMessageEditorDid)
{
    addClearance(1, ctInternal, 0, 100, 10, 11);
    // Result 2 logs nothing, 6 logs a row with PROCESSED F, and 1 logs a row with T. The log is
    // not emptied between the passes, so the third case expects the second one's row as well.
    // "0EF" reads status 0, method E, processed F.
    struct Case {
        int editorResult;
        const char *log;
    } cases[] = {{2, ""}, {6, "0EF"}, {1, "0EF,0ET"}};
    for (const Case &c : cases) {
        // Set up before ProcessClick, because the modal dialog opens inside that call and holds it
        // until answered. A new one is made in each pass, so its count starts from zero.
        OnModal<members::TSelectMethodForm> chooser([](members::TSelectMethodForm &d) {
            EXPECT_TRUE(d.ListBoxEmail->isVisibleTo(&d)) << "both club addresses offered";
            // Row 1 is the second of the source club's two addresses. Choosing it shows that the
            // selection is used and not just the first entry.
            d.ListBoxEmail->setCurrentRow(1);
            d.btnOK->click();
        });
        TInternalClearanceForm form(conn());
        members::ClearanceMessage sent;
        // Stands in for the message editor: it keeps the message for the checks below and returns
        // the result that the case wants to try.
        form.WriteClearanceMessage = [&](const members::ClearanceMessage &m) {
            sent = m;
            return c.editorResult;
        };
        form.Prepare(1, 0);
        form.ProcessClick();
        EXPECT_EQ(chooser.count, 1);
        EXPECT_EQ(sent.To, "sec@kew.example") << "the source club of a pending clearance, the address chosen";
        EXPECT_EQ(sent.Cc, "office@metro.example");
        EXPECT_EQ(sent.Subject, "Clearance Form - Metro Netball (Jane Citizen)");
        EXPECT_TRUE(sent.Body.startsWith("Metro Netball\r\n"));
        // LIST over no rows gives null, so coalesce turns an empty log into the empty text of the
        // first case.
        EXPECT_EQ(text("select coalesce(list(CSTATUS || METHOD || PROCESSED), '') from (select * from CLEARANCELOG "
                       "order by LOGID)"),
                  c.log)
            << c.editorResult;
        // The window closes as accepted after each of the three editor results, even the one that
        // logs nothing.
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
}

TEST_F(ClearanceForms, ProcessWithoutAnAddressSaysSoAndLogsNothing)
{
    // Club 10 is the source of the pending clearance and so the one to be written to. Both address
    // columns must be empty, since either of them would be offered.
    exec("update CLUBS set INTERNET = null, EMAIL2 = null where CLUB_ID = 10");
    addClearance(1, ctInternal, 0, 100, 10, 11);
    OnModal<members::TSelectMethodForm> chooser([](members::TSelectMethodForm &d) { d.btnOK->click(); });
    TInternalClearanceForm form(conn());
    // The flag shows whether the process went on to the editor. The lambda returns 1, which would
    // have logged a row, so the empty log below is a real result.
    bool editorOpened = false;
    form.WriteClearanceMessage = [&](const members::ClearanceMessage &) {
        editorOpened = true;
        return 1;
    };
    form.Prepare(1, 0);
    form.ProcessClick();
    EXPECT_TRUE(asked("This club does not have an email address."));
    EXPECT_FALSE(editorOpened);
    EXPECT_EQ(scalar("select count(*) from CLEARANCELOG").toInt(), 0);
}

TEST_F(ClearanceForms, ListButtonsFollowTheModeAndPendingClearancesAreNotArchived)
{
    addClearance(1, ctInternal, 0, 100, 10, 11);
    // Set before the window is made, because the buttons are checked straight after construction.
    // The block closes this window before the setting changes.
    Globals().Idctrl.UseClearances = 1;
    {
        TEditClearanceForm list(conn());
        EXPECT_FALSE(list.btnAdd->isEnabled());
        EXPECT_FALSE(list.btnDelete->isEnabled());
        EXPECT_TRUE(list.btnEdit->isEnabled());
    }
    Globals().Idctrl.UseClearances = 0;
    TEditClearanceForm list(conn());
    EXPECT_TRUE(list.btnAdd->isEnabled());
    EXPECT_EQ(list.LabelClearanceNumber->text(), "1 clearance");
    // Acts on the list's current row, here the single pending clearance. The refusal is a message,
    // and the row keeps RECSTATUS 1.
    list.ArchiveClick();
    EXPECT_TRUE(asked("You may not archive a clearance until it has been finalised."));
    EXPECT_EQ(scalar("select RECSTATUS from CLEARANC where ID = 1").toInt(), 1);
}

TEST_F(ClearanceForms, TheListAndTheMemberChoosersFilterInTheirGridsAndCountWhatTheyShow)
{
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, IS_ACTIVE) values (101, 'Brown', 'Sam', 1, 'T')");
    exec("insert into PLAYERDETAILS (PLAYER_ID) values (101)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (101, 11, 1)");
    // Clearances 2 and 3 have Ryde Rovers as source, and of these only 3 is refused. The two
    // filters together must therefore leave exactly that row.
    addClearance(1, ctInternal, 1, 100, 10, 11);
    addClearance(2, ctInternal, 1, 101, 11, 10);
    addClearance(3, ctInternal, 2, 101, 11, 12);
    // Finds a column by its heading, so the test does not depend on the column order. It gives -1
    // if no heading matches.
    const auto column = [](QTableView *grid, const QString &caption) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    };
    {
        TEditClearanceForm list(conn());
        list.show();
        ASSERT_NE(list.ClearanceFilters, nullptr);
        EXPECT_EQ(list.LabelClearanceNumber->text(), "3 clearances");
        const int source = column(list.ClearanceGrid, QStringLiteral("Source Club"));
        ASSERT_GE(source, 0);
        // Typed in lower case and only in part, to show that the filter ignores case and accepts a
        // piece of the name.
        list.ClearanceFilters->header()->confirmFilterText(source, QStringLiteral("ryde"));
        EXPECT_EQ(list.LabelClearanceNumber->text(), "2 clearances");
        // The list read again keeps its filter and its count.
        list.RefreshGrid();
        EXPECT_EQ(list.LabelClearanceNumber->text(), "2 clearances");
        // This adds to the club filter and does not replace it: two rows from Ryde Rovers, of
        // which one is refused.
        list.ClearanceFilters->header()->confirmFilterText(column(list.ClearanceGrid, QStringLiteral("Result")),
                                                           QStringLiteral("refused"));
        EXPECT_EQ(list.LabelClearanceNumber->text(), "1 clearance");
        // Buttons such as Edit work on the current row, so after filtering it must be one the user
        // can see.
        EXPECT_EQ(list.list().value("ID").toInt(), 3) << "the row shown is current";
        list.ClearanceFilters->header()->clearFilters();
        EXPECT_EQ(list.LabelClearanceNumber->text(), "3 clearances");
        list.close();
    }
    // The internal and outward member choosers.
    const auto chooser = [&](members::TClearanceForm &form) {
        // Takes the base class, so the same checks serve both kinds of form. A failed ASSERT in
        // here leaves only the lambda, and the test itself goes on.
        form.show();
        ASSERT_NE(form.MemberFilters, nullptr);
        EXPECT_EQ(form.PlayerLabel->text(), "2 members");
        form.MemberFilters->header()->confirmFilterText(column(form.MemberGrid, QStringLiteral("Club Name")),
                                                        QStringLiteral("kew"));
        EXPECT_EQ(form.PlayerLabel->text(), "1 member");
        EXPECT_EQ(form.memberList().value("PLAYER_ID").toInt(), 100);
    };
    {
        TInternalClearanceForm form(conn());
        // Numbers 10 and 11 are not stored clearances, so both windows begin new ones and have a
        // member list to filter.
        form.Prepare(10, 0);
        chooser(form);
    }
    {
        TOutwardClearanceForm form(conn());
        form.Prepare(11);
        chooser(form);
    }
}

TEST_F(ClearanceForms, TheArchiveGridExportsToFilesAndTheClipboard)
{
    addClearance(1, ctInternal, 1, 100, 10, 11);
    addClearance(2, ctInternal, 2, 100, 11, 10);
    // Only clearance 2 goes to the archive, and it gets its own surname. In the exported text
    // "Archer" then stands for the archived row and "Citizen" for the current one.
    exec("update CLEARANC set RECSTATUS = 0, SURNAME = 'Archer' where ID = 2");
    QTemporaryDir folder;
    Globals().ExportFolder = folder.path();
    TEditClearanceForm list(conn());
    list.CheckBoxArchive->setChecked(true);
    ASSERT_FALSE(list.ArchiveGrid->isHidden());
    ASSERT_EQ(list.archive().recordCount(), 1);
    QMenu *exports = nullptr;
    // Looks for an entry that has a submenu as well as the right text, so a plain action called
    // Export would not be taken for it.
    for (QAction *a : list.ArchiveMenu->actions())
        if (a->menu() && a->text() == "Export")
            exports = a->menu();
    ASSERT_NE(exports, nullptr);
    QStringList captions;
    for (QAction *a : exports->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Excel Format", "HTML Web Page", "CSV File", "Clipboard"}));
    // Does nothing if no entry has this caption, so what follows each call has to prove that the
    // export took place.
    const auto trigger = [&](const char *caption) {
        for (QAction *a : exports->actions())
            if (a->text() == QLatin1String(caption))
                a->trigger();
    };
    // A file: proposed under the archive's name in the export folder; the archived rows only.
    const QString file = folder.filePath("archive.txt");
    dialogs.answerText(file);
    // The second answer declines opening the file, so the test starts no outside program. Both
    // answers must be used up, which the pending count confirms.
    dialogs.answer(ui::Button::No, "Would you like to open the file now?");
    trigger("CSV File");
    EXPECT_EQ(dialogs.pending(), 0) << errorTexts().toStdString();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    // The proposed name differs from the one answered, and the file is then read under the
    // answered name. The proposal is therefore only a suggestion.
    EXPECT_EQ(dialogs.asked().first().initial, folder.filePath(ExportGridFileName(3, "Archived Clearances")));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // From here on this local variable hides the fixture's text() helper, so a query with that
    // helper has to come earlier in the test.
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains("Archer"));
    EXPECT_FALSE(text.contains("Citizen"));
    // The clipboard: no question.
    dialogs.clear();
    trigger("Clipboard");
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Archer"));
}

TEST_F(ClearanceForms, AppealFromTheListCopiesTheRefusedClearance)
{
    addClearance(1, ctInternal, 2, 100, 10, 11);
    exec("update CLEARANC set REFUSALREASON = 'Fees owing', REASONEXP = 'Work' where ID = 1");
    TEditClearanceForm list(conn());
    dialogs.answer(ui::Button::Yes, "refused 1st Application");
    // Must exist before EditClick, which opens the appeal as a modal window and waits for it. The
    // save in here also ends that window, so that EditClick can return.
    OnModal<TInternalClearanceForm> appeal([](TInternalClearanceForm &f) {
        EXPECT_EQ(f.clearance().value("STATUS").toString(), "1st Appeal");
        EXPECT_FALSE(f.fieldEditor("DESTINATION")->isEnabled());
        f.save();
    });
    list.EditClick();
    EXPECT_EQ(appeal.count, 1) << errorTexts().toStdString();
    // The appeal's number is drawn by the program, so it is read back as the highest ID. The
    // refused clearance keeps status 2, and the copy starts again as pending with the same
    // explanation.
    EXPECT_EQ(text("select list(ID || ':' || CSTATUS || ':' || STATUS || ':' || coalesce(REASONEXP, '')) from "
                   "(select * from CLEARANC order by ID)"),
              "1:2:1st Application:Work," + QString::number(scalar("select max(ID) from CLEARANC").toInt())
                  + ":0:1st Appeal:Work");
    // The count went from one to two without the test asking for it, so the list is read again
    // after the appeal is saved.
    EXPECT_EQ(list.LabelClearanceNumber->text(), "2 clearances");
}

} // namespace
} // namespace pennant::testing
