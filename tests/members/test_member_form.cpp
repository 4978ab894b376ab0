// The Member Details window offscreen, through the real form and database.
#include "MemberFormFixture.h"

#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "platform/sys/TypedDates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace pennant::testing {
namespace {

using ui::Button;

// Saves a new member through the window, reads it back in a second window and then checks the rows
// written to the other tables along with it.
TEST_F(MemberForm, ANewMemberIsSavedWholeAndComesBackAsEntered)
{
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Walker"), QStringLiteral("Ann"), QStringLiteral("14/03/2010"));
    ASSERT_GT(id, 0);
    // The button for saving and adding another is offered for a new member. The reopened member
    // below must not show it.
    EXPECT_TRUE(form->okPlusButton()->isVisible());
    type(*form, "TITLE", QStringLiteral("Ms."));
    type(*form, "ADDRESS_1", QStringLiteral("12 High Street"));
    type(*form, "SUBURB", QStringLiteral("Riverton"));
    type(*form, "INTERNET", QStringLiteral("ann.walker@example.org"));
    type(*form, "NOTES", QStringLiteral("First line\nSecond line"));
    form->okButton()->click();
    EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
    EXPECT_FALSE(AddAnotherFlag());

    // A second window is opened so that the values come from the database and not from editors
    // still holding what was typed.
    auto again = makeForm();
    ASSERT_EQ(again->OpenMember(id), id);
    again->show();
    EXPECT_FALSE(again->isNewMember());
    EXPECT_FALSE(again->okPlusButton()->isVisible());
    // PLAYER, COACH and SEX are not typed in this test, so their values come from how a new member
    // is set up or completed.
    const std::pair<const char *, const char *> expected[] = {
        {"TITLE", "Ms."}, {"SURNAME", "Walker"}, {"FIRST_NAME", "Ann"}, {"DATE_OF_BIRTH", "14/03/2010"},
        {"ADDRESS_1", "12 High Street"}, {"SUBURB", "Riverton"}, {"INTERNET", "ann.walker@example.org"},
        {"NOTES", "First line\nSecond line"}, {"PLAYER", "checked"}, {"COACH", "unchecked"}, {"SEX", "F"}};
    for (const auto &[field, text] : expected)
        EXPECT_EQ(shown(*again, field), QString::fromUtf8(text)) << field;
    EXPECT_EQ(shown(*again, "PLAYER_ID"), QString::number(id));
    // The two flags are joined in the order of the query, so "TF" is a junior who is not a senior,
    // matching a birth date in 2010.
    EXPECT_EQ(column("select JUNIOR || SENIOR from PLAYERDETAILS where PLAYER_ID = ?", {id}), QStringList{"TF"});
    // One registration gives two season rows, one under club 0 and one under the member's own club
    // 4.
    EXPECT_EQ(column("select CLUB_ID || ':' || PLAYER from MEMBERSEASONS where PLAYER_ID = ? and SEASON_ID = 2 "
                     "order by CLUB_ID", {id}),
              (QStringList{"0:T", "4:T"}));
    EXPECT_EQ(column("select CLUB_ID from MEMBERCLUBS where PLAYER_ID = ? and RECSTATUS = 1", {id}), QStringList{"4"});
    // A new member is logged as action 1. The editing test below gets action 2.
    EXPECT_EQ(column("select ACTION_ || ':' || LOGON from MEMACTIONS where PLAYER_ID = ?", {id}),
              QStringList{"1:admin"});
    // Read in the order of the columns, "TTP1" means uploaded to the web, active, main area P and
    // a current record.
    EXPECT_EQ(column("select UPLOADTOWEB || IS_ACTIVE || MAI || RECSTATUS from PLAYRAW where PLAYER_ID = ?", {id}),
              QStringList{"TTP1"});
}

// Without a club there is a single season row, under club 0, and no second one as for a member who
// has a club.
TEST_F(MemberForm, ANewMemberWithoutAClubIsRegisteredWithTheAssociationInTheChosenSeason)
{
    auto form = makeForm();
    // These settings have to be made before OpenMember, which builds the new record from them. A
    // ClubID of -1 means no club.
    form->NewMember.ClubID = -1;
    form->NewMember.SeasonID = 2;
    form->NewMember.IsPlayer = true;
    form->NewMember.IsUmpire = true;
    form->NewMember.MAI = QLatin1Char('P');
    // Passing -9999 asks for a new member, and the return value is the id given to it.
    const int id = form->OpenMember(-9999);
    form->show();
    type(*form, "SURNAME", QStringLiteral("Nash"));
    type(*form, "FIRST_NAME", QStringLiteral("Ivy"));
    form->okButton()->click();
    EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
    // The flags are joined as player, umpire and coach, so "TTF" shows both chosen roles carried
    // into the season row and the third left off.
    EXPECT_EQ(column("select CLUB_ID || ':' || PLAYER || UMPIRE || COACH from MEMBERSEASONS where PLAYER_ID = ? "
                     "and SEASON_ID = 2 and RECSTATUS = 1",
                     {id}),
              QStringList{"0:TTF"});
}

TEST_F(MemberForm, EditingAnExistingMemberLogsActionTwo)
{
    addMember(60, "Stone", "Bea", 1, QDate(1990, 1, 2));
    auto form = makeForm();
    form->OpenMember(60);
    form->show();
    type(*form, "MOBILE", QStringLiteral("0400 111 222"));
    form->okButton()->click();
    EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
    EXPECT_EQ(column("select MOBILE from PLAYRAW where PLAYER_ID = 60"), QStringList{"0400 111 222"});
    EXPECT_EQ(column("select ACTION_ from MEMACTIONS where PLAYER_ID = 60"), QStringList{"2"});
    // Editing the member's details does not register the member for a season.
    EXPECT_EQ(count("select count(*) from MEMBERSEASONS where PLAYER_ID = 60"), 0);
}

// "Member Record Active" shows the record's status (checked 1, unchecked 0;
// a deleted member's -1 stays unless the box is changed); "Financial" on the
// Membership Details page is the member's IS_ACTIVE, and making an archived
// member financial makes it current again.
TEST_F(MemberForm, RecordActiveIsTheRecordStatusAndFinancialReactivates)
{
    // Each row gives the stored state, the one change made in the window and the state expected
    // after OK. The box shows just on or off, while the record has three statuses, so 0 and -1
    // both appear unchecked.
    struct Case {
        const char *what;
        int status;
        const char *financial;
        const char *click; // the box clicked, none for a change elsewhere
        bool shownActive;
        const char *saved; // RECSTATUS|IS_ACTIVE
    } cases[] = {
        {"a current member archived", 1, "T", "RECSTATUS", true, "0|T"},
        {"an archived member made current", 0, "F", "RECSTATUS", false, "1|F"},
        {"a deleted member left as it was", -1, "T", nullptr, false, "-1|T"},
        {"an archived member made financial is current again", 0, "F", "IS_ACTIVE", false, "1|T"},
        {"a current member no longer financial", 1, "T", "IS_ACTIVE", true, "1|F"},
    };
    int id = 70;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own member, with ids from 71 on, so a row saved by one case cannot
        // affect the next.
        addMember(++id, "Stone", "Bea", c.status, QDate(1990, 1, 2));
        exec("update PLAYRAW set IS_ACTIVE = ? where PLAYER_ID = ?", {QString::fromLatin1(c.financial), id});
        auto form = makeForm();
        ASSERT_EQ(form->OpenMember(id), id);
        form->show();
        auto *active = qobject_cast<QCheckBox *>(form->editor(QStringLiteral("RECSTATUS")));
        auto *financial = qobject_cast<QCheckBox *>(form->editor(QStringLiteral("IS_ACTIVE")));
        ASSERT_NE(active, nullptr);
        ASSERT_NE(financial, nullptr);
        EXPECT_EQ(active->text(), "Member Record Active");
        EXPECT_EQ(active->isChecked(), c.shownActive);
        EXPECT_EQ(financial->isChecked(), QLatin1String(c.financial) == QLatin1String("T"));
        EXPECT_TRUE(financial->isEnabled());
        // The deleted member is changed through another field. That makes the save write something
        // while the status box stays untouched, and the -1 must not turn into the 0 that an
        // unchecked box would otherwise mean.
        if (c.click)
            qobject_cast<QCheckBox *>(form->editor(QString::fromLatin1(c.click)))->click();
        else
            type(*form, "MOBILE", QStringLiteral("0400 111 222"));
        form->okButton()->click();
        EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
        // Going from F to T on the financial box lifts status 0 to 1. The opposite change does not
        // archive the member: status 1 stays 1.
        EXPECT_EQ(column("select RECSTATUS || '|' || IS_ACTIVE from PLAYRAW where PLAYER_ID = ?", {id}),
                  QStringList{QString::fromLatin1(c.saved)});
    }
}

// A birth date typed with a two-digit year is never in the future; the
// other dates of the window keep the one rule for two-digit years.
TEST_F(MemberForm, ABirthDateWithATwoDigitYearIsInThePast)
{
    addMember(80, "Stone", "Bea", 1, QDate(1990, 1, 2));
    auto form = makeForm();
    ASSERT_EQ(form->OpenMember(80), 80);
    form->show();
    auto *age = form->findChild<QLabel *>(QStringLiteral("Age_Calc"));
    ASSERT_NE(age, nullptr);
    // The expected age is worked out from today's date, so the test keeps holding as time passes.
    EXPECT_EQ(age->text(), QStringLiteral("Age: %1").arg(TMaindataModule::AgeInYears(QDate(1990, 1, 2), QDate::currentDate())));
    // The same text goes into both date fields to show the difference. Day comes before month, so
    // the birth date becomes 1970-03-05, while the year of the due date follows the general rule.
    type(*form, "DATE_OF_BIRTH", QStringLiteral("05/03/70"));
    type(*form, "DUE_DATE", QStringLiteral("05/03/70"));
    form->okButton()->click();
    EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
    EXPECT_EQ(column("select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID = 80"), QStringList{"1970-03-05"});
    // The expected year is asked from the general rule and not written out, so the test does not
    // fix which century that rule picks.
    EXPECT_EQ(column("select extract(year from DUE_DATE) from PLAYRAW where PLAYER_ID = 80"),
              QStringList{QString::number(sys::ExpandTwoDigitYear(70))});
}

// Cancelling removes what was started for the member but does not give the number back.
TEST_F(MemberForm, CancelOfANewMemberLeavesNothingAndTheIdIsNotReused)
{
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Gone"), QStringLiteral("Soon"));
    form->cancelButton()->click();
    EXPECT_EQ(form->result(), 2);
    EXPECT_EQ(memberRows(id), 0);
    auto next = makeForm();
    // The next new member must get a higher id, although no row with the earlier one exists.
    EXPECT_GT(next->OpenMember(-9999), id);
}

// Both ways of saving end with result 1, so the flag alone tells the caller to start another
// member.
TEST_F(MemberForm, OkPlusAsksForAnotherAndEscapeCancels)
{
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Plus"), QStringLiteral("One"));
    form->okPlusButton()->click();
    EXPECT_EQ(form->result(), 1);
    EXPECT_TRUE(AddAnotherFlag());
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID = ?", {id}), 1);

    auto second = makeForm();
    const int other = startNew(*second, QStringLiteral("Escape"), QStringLiteral("Key"));
    // The key is sent to a field inside the window and not to the window itself, as it would be
    // for a user who is typing.
    QTest::keyClick(second->editor(QStringLiteral("SURNAME")), Qt::Key_Escape);
    EXPECT_EQ(second->result(), 2);
    // The flag was still set from the first window, so this also shows that an earlier request for
    // another member does not outlive a cancelled one.
    EXPECT_FALSE(AddAnotherFlag());
    EXPECT_EQ(memberRows(other), 0);
}

// Return must stay a line break in the notes while it acts as OK in a single-line field.
TEST_F(MemberForm, EnterSavesExceptInTheNotes)
{
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Enter"), QStringLiteral("Key"));
    QWidget *notes = form->notesEditor();
    ASSERT_NE(notes, nullptr);
    // The notes are on the contact page, which has to be the current one before the editor can
    // take the focus.
    form->pages()->setCurrentWidget(form->page(QStringLiteral("tabContactDetails")));
    form->activateWindow();
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    // The window is still open and nothing is stored, so the key did not reach the OK button.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(memberRows(id), 0);
    QTest::keyClick(form->editor(QStringLiteral("SURNAME")), Qt::Key_Return);
    EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID = ?", {id}), 1);
}

// Follows the questions asked when a new member matches member 70. The first asks whether to add
// the member anyway. After a No, the second offers to edit the existing one, and a further No
// closes the window.
TEST_F(MemberForm, DuplicateBranches)
{
    const QDate dob(2001, 5, 6);
    struct Case {
        const char *name;
        int recStatus;                 // of the member already there (70)
        QList<Button> answers;
        int result;                    // 0: still open
        int loaded;                    // the member the window holds afterwards, 0: none
        int newRows;                   // PLAYRAW rows of the new id
        int existingStatus;            // RECSTATUS of member 70 afterwards
    } cases[] = {
        {"current, continue", 1, {Button::Yes}, 1, 0, 1, 1},
        {"current, edit it", 1, {Button::No, Button::Yes}, 0, 70, 0, 1},
        {"current, close", 1, {Button::No, Button::No}, 2, 0, 0, 1},
        {"archived, continue", 0, {Button::Yes}, 1, 0, 1, 0},
        {"archived, unarchive", 0, {Button::No, Button::Yes}, 0, 70, 0, 1},
        {"archived, close", 0, {Button::No, Button::No}, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both member 70 and a twin saved by an earlier case. Otherwise id 70 would be
        // inserted twice, and the saved twin would be one more possible duplicate.
        exec("delete from PLAYRAW where UPPERSURNAME = 'TWIN'");
        addMember(70, "Twin", "Sam", c.recStatus, dob);
        dialogs.clear();
        // The answers are queued in the order of the questions. A case with a single Yes therefore
        // also states that no second question follows.
        for (Button b : c.answers)
            dialogs.answer(b);
        auto form = makeForm();
        // The name is typed in another case than the stored "Twin" and "Sam", with the same birth
        // date, so the match has to ignore case.
        const int id = startNew(*form, QStringLiteral("TWIN"), QStringLiteral("sam"), dob.toString("dd/MM/yyyy"));
        form->okButton()->click();
        EXPECT_EQ(form->result(), c.result);
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().at(0).text,
                  QStringLiteral("This appears to be a duplicate of Member Number #70%1\nDo you wish to continue with "
                                 "adding this member?")
                      .arg(c.recStatus == 0 ? QStringLiteral(" from the archive.") : QString()));
        if (c.answers.size() > 1) {
            EXPECT_EQ(dialogs.asked().at(1).text,
                      c.recStatus == 0
                          ? QStringLiteral("Do you wish to unarchive and then edit the existing member with these details?")
                          : QStringLiteral("Do you wish to edit the existing member with these details?"));
        }
        // The window stays open and switches from the new member to member 70. The surname shown
        // is the stored "Twin" and not the typed "TWIN".
        if (c.loaded) {
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->memberQuery().value(QStringLiteral("PLAYER_ID")).toInt(), c.loaded);
            EXPECT_EQ(shown(*form, "SURNAME"), QStringLiteral("Twin"));
        }
        EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID = ?", {id}), c.newRows);
        // When the new member is given up, no rows may remain under its id, whereas the check
        // before this one looks at PLAYRAW alone.
        if (c.newRows == 0) {
            EXPECT_EQ(memberRows(id), 0);
        }
        // In the unarchive case the status is already 1 here, although the window is still open
        // and OK has not been pressed again.
        EXPECT_EQ(scalar("select RECSTATUS from PLAYRAW where PLAYER_ID = 70").toInt(), c.existingStatus);
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

// Each case must bring exactly one message, leave the result at 0 and write nothing under the new
// id.
TEST_F(MemberForm, RefusalsWriteNothingAndKeepTheWindowOpen)
{
    struct Case {
        const char *name;
        const char *surname, *first, *dob;
        // A value other than 0 puts the first name above the surname. The message must name the
        // field that is empty, wherever it stands in the window.
        int nameOrder;
        const char *clientId;
        const char *message;
    } cases[] = {
        {"empty surname", "", "Al", "", 0, "", "Please enter a surname."},
        {"empty first name", "Lee", "", "", 0, "", "Please enter a first name."},
        {"empty first name, names swapped", "Lee", "", "", 1, "", "Please enter a first name."},
        {"empty surname, names swapped", "", "Al", "", 1, "", "Please enter a surname."},
        {"birth date under 0002", "Lee", "Al", "", 0, "0002", "DOB: is a compulsory field and must be entered"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are global, so each case sets both, or a value from the case before would
        // still apply.
        Globals().Idctrl.NameOrder = c.nameOrder;
        Globals().ClientID = QString::fromLatin1(c.clientId);
        dialogs.clear();
        auto form = makeForm();
        const int id = startNew(*form, QString::fromUtf8(c.surname), QString::fromUtf8(c.first), QString::fromUtf8(c.dob));
        if (c.nameOrder != 0) {
            // The upper edit holds the first name and says so.
            EXPECT_LT(form->editor(QStringLiteral("FIRST_NAME"))->y(), form->editor(QStringLiteral("SURNAME"))->y());
            EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("lblFIRST_NAME"))->text(), QStringLiteral("First Name"));
        }
        form->okButton()->click();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->result(), 0);
        ASSERT_EQ(dialogs.asked().size(), 1);
        // For client 0002 the birth date is compulsory without being configured, and the message
        // names the field as "DOB:".
        EXPECT_EQ(dialogs.asked().at(0).text, QString::fromUtf8(c.message));
        EXPECT_EQ(memberRows(id), 0);
    }
}

// A configured name that matches no column is skipped. If it counted as a compulsory field, the
// user would have no way to fill it in and save.
TEST_F(MemberForm, AnUnknownCompulsoryNameIsIgnored)
{
    exec("update IDCTRL set MEMBERFIELDS = 'NO_SUCH_COLUMN'");
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Known"), QStringLiteral("Only"));
    form->okButton()->click();
    EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID = ?", {id}), 1);
}

// One question with three outcomes: Cancel goes back to the window with nothing stored, No saves
// the member without the address, and Yes saves the address as typed.
TEST_F(MemberForm, AnInvalidEmailAddress)
{
    struct Case {
        const char *name;
        Button answer;
        int result;
        // A null pointer means that no row may exist, while "<null>" is the text that the column
        // helper gives for a row whose INTERNET is null.
        const char *stored;  // INTERNET afterwards; nullptr: no row
    } cases[] = {
        {"cancel", Button::Cancel, 0, nullptr},
        {"no", Button::No, 1, "<null>"},
        {"yes", Button::Yes, 1, "not an address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        dialogs.answer(c.answer);
        auto form = makeForm();
        const int id = startNew(*form, QStringLiteral("Mail"), QStringLiteral("Less"));
        type(*form, "INTERNET", QStringLiteral("not an address"));
        form->okButton()->click();
        EXPECT_EQ(form->result(), c.result);
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().at(0).text,
                  QStringLiteral("This member does not appear to have a valid email address. Do you wish to save it anyway?"));
        if (c.stored) {
            EXPECT_EQ(column("select INTERNET from PLAYRAW where PLAYER_ID = ?", {id}), QStringList{c.stored});
        } else {
            EXPECT_EQ(memberRows(id), 0);
        }
        EXPECT_EQ(form->isVisible(), c.result == 0);
    }
}

// Makes the database refuse one of the later writes of a save, to show that the save succeeds or
// fails as a whole.
TEST_F(MemberForm, AFailureWritingThePlayerDetailsSavesNothingAndKeepsTheWindow)
{
    // The exception has to be created before the trigger that raises it.
    exec("create exception TEST_FAILURE 'injected failure'");
    // Firebird runs triggers in the order of their position, so 99 places this one after those
    // with lower numbers.
    exec("create trigger TEST_FAIL_PD for PLAYERDETAILS active before insert position 99 as "
         "begin exception TEST_FAILURE; end");
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Broken"), QStringLiteral("Save"), QStringLiteral("01/02/2003"));
    type(*form, "SUBURB", QStringLiteral("Kept Town"));
    form->okButton()->click();
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(form->isVisible());
    // The failing insert is the one into PLAYERDETAILS, yet nothing else written for this id may
    // remain either.
    EXPECT_EQ(memberRows(id), 0);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.contains(QStringLiteral("injected failure")))
        << dialogs.asked().last().text.toStdString();
    // What was typed is still there, and the save goes through once the fault is gone.
    EXPECT_EQ(shown(*form, "SUBURB"), QStringLiteral("Kept Town"));
    exec("drop trigger TEST_FAIL_PD");
    // The same window saves again under the same id. One row in each table afterwards shows that
    // the failed attempt left nothing behind to clash or be doubled.
    form->okButton()->click();
    EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
    EXPECT_EQ(column("select SUBURB from PLAYRAW where PLAYER_ID = ?", {id}), QStringList{"Kept Town"});
    EXPECT_EQ(count("select count(*) from PLAYERDETAILS where PLAYER_ID = ?", {id}), 1);
    EXPECT_EQ(count("select count(*) from MEMACTIONS where PLAYER_ID = ?", {id}), 1);
}

// Without rights the text fields become read-only, while the role box is disabled.
TEST_F(MemberForm, WithoutTheEditRightEveryMemberFieldIsReadOnly)
{
    addMember(61, "Read", "Only", 1, QDate());
    // The rights are cleared before the window is made, so it opens without them.
    UserRights().Clear();
    auto form = makeForm();
    form->OpenMember(61);
    form->show();
    for (const char *field : {"SURNAME", "FIRST_NAME", "SUBURB", "DATE_OF_BIRTH"}) {
        auto *e = qobject_cast<QLineEdit *>(form->editor(QString::fromLatin1(field)));
        ASSERT_NE(e, nullptr) << field;
        EXPECT_TRUE(e->isReadOnly()) << field;
    }
    EXPECT_FALSE(form->roleBox(MemberRole::Official)->isEnabled());
}

// Follows the main area through two clicks: the first finds none and sets it, the second finds one
// and leaves it alone.
TEST_F(MemberForm, CheckingOtherOneWithoutAMainAreaMakesItTheMainArea)
{
    // The settings are changed before the window is made. The configured name then labels both the
    // role box and its page.
    exec("update IDCTRL set USEOTHER1 = 'T', OTHER1NAME = 'Trainer'");
    auto form = makeForm();
    form->NewMember.IsPlayer = true;
    form->OpenMember(-9999);
    form->show();
    EXPECT_EQ(form->roleBox(MemberRole::Other1)->text(), QStringLiteral("Trainer"));
    QWidget *other1 = form->page(QStringLiteral("tabOther1"));
    ASSERT_NE(other1, nullptr);
    EXPECT_EQ(form->pages()->tabText(form->pages()->indexOf(other1)), QStringLiteral("Trainer"));
    // The main area is emptied by hand, because the rule tested here applies just when there is
    // none.
    form->memberQuery().setValue(QStringLiteral("MAI"), QVariant());
    form->roleBox(MemberRole::Other1)->click();
    EXPECT_EQ(form->memberQuery().value(QStringLiteral("MAI")).toString(), QStringLiteral("1"));
    EXPECT_EQ(form->memberQuery().value(QStringLiteral("OTHER1")).toString(), QStringLiteral("T"));
    form->roleBox(MemberRole::Official)->click();
    // Official is checked too, but the main area is already 1 and stays so. The click still brings
    // up the page for officials.
    EXPECT_EQ(form->memberQuery().value(QStringLiteral("MAI")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(form->pages()->isTabVisible(form->pages()->indexOf(form->page(QStringLiteral("tabOfficial")))));
}

} // namespace
} // namespace pennant::testing

namespace pennant::testing {
namespace {

// Covers the path from the button through the postal code window and the question about the suburb
// to the two fields.
TEST_F(MemberForm, ThePostalCodePickFillsCodeAndSuburb)
{
    QString askedSuburb;
    // Takes the place of the postal code window. It records the suburb passed in, to show that the
    // search starts from what was typed, and always returns the same pick.
    windows.postcode = [&](const QString &suburb, const QString &, const QString &) {
        askedSuburb = suburb;
        return std::optional<PostcodePick>(PostcodePick{QStringLiteral("3999"), QStringLiteral("Riverton")});
    };
    auto form = makeForm();
    startNew(*form, QStringLiteral("Post"), QStringLiteral("Code"));
    type(*form, "SUBURB", QStringLiteral("river"));
    // "river" and "Riverton" differ by more than case, so the replace question comes up and needs
    // its answer queued before the click.
    dialogs.answer(Button::Yes, QStringLiteral("Would you like to replace suburb \"river\" with \"Riverton\"?"));
    form->findChild<QPushButton *>(QStringLiteral("btnQuickAddPostCode"))->click();
    EXPECT_EQ(askedSuburb, QStringLiteral("river"));
    EXPECT_EQ(shown(*form, "POSTCODE"), QStringLiteral("3999"));
    EXPECT_EQ(shown(*form, "SUBURB"), QStringLiteral("Riverton"));
}

// The counter goes up when a code list is really opened, so an unchanged count after the second
// click means that it was refused.
TEST_F(MemberForm, TheEyeColourListNeedsTheConfigurationRight)
{
    int opened = 0;
    windows.codes = [&](const EditCodesRequest &) {
        ++opened;
        return 0;
    };
    auto form = makeForm();
    form->OpenMember(-9999);
    form->show();
    form->findChild<QPushButton *>(QStringLiteral("btnQuickEditOCCUPATIONID"))->click();
    EXPECT_EQ(opened, 1);
    // The rights are taken away while the window is already open, so the check has to happen at
    // the click and not when the window is made.
    UserRights().Clear();
    form->findChild<QPushButton *>(QStringLiteral("btnQuickEditEYECOLOURID"))->click();
    EXPECT_EQ(opened, 1);
    // The refusal must also be told to the user. A button that silently does nothing would fail
    // here.
    ASSERT_FALSE(dialogs.asked().isEmpty());
}

} // namespace
} // namespace pennant::testing

namespace pennant::testing {
namespace {

// The hidden names are separated by line feeds, and lower case is accepted, as "pager" and
// "suburb" show.
TEST_F(MemberForm, HiddenAndReadOnlyColumnsFromTheSettings)
{
    exec("update IDCTRL set HIDDENFIELDS = 'pager' || ascii_char(10) || 'DATE_OF_BIRTH' || ascii_char(10) || "
         "'ETHNICITYID' || ascii_char(10) || 'MISC', READONLYFIELDS = 'suburb'");
    auto form = makeForm();
    startNew(*form, QStringLiteral("Hidden"), QStringLiteral("Fields"));
    struct Case {
        const char *field;
        bool hidden;
    } cases[] = {{"PAGER", true}, {"MISC", true}, {"DATE_OF_BIRTH", false}, {"ETHNICITYID", false}, {"MOBILE", false}};
    for (const Case &c : cases)
        EXPECT_EQ(form->editor(QString::fromLatin1(c.field))->isHidden(), c.hidden) << c.field;
    // The label goes with its field, so that no caption is left without an editor.
    EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("lblPAGER"))->isHidden());
    EXPECT_TRUE(qobject_cast<QLineEdit *>(form->editor(QStringLiteral("SUBURB")))->isReadOnly());
    EXPECT_FALSE(qobject_cast<QLineEdit *>(form->editor(QStringLiteral("MOBILE")))->isReadOnly());
}

} // namespace
} // namespace pennant::testing
