/*
 * Drives the level, user and password dialogs against the fixture's database and checks both what
 * they store and how sign-in and rights checks respond. A test locates a row in a list form,
 * queues answers in dialogs for the questions to come, then clicks a button. Where the click opens
 * an edit form, a callback set on the list fills that form, presses its OK and returns the dialog
 * result. Answers and callbacks must therefore be in place before the click. Outcomes are read
 * back with SQL, from the count label and from the recorded questions.
 */
#include "OrganisationFixture.h"

#include "core/Rights.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/ChangePasswordForm.h"
#include "organisation/forms/LevelsForms.h"
#include "organisation/forms/UsersForms.h"

#include "core/EPYCException.h"
#include "maintenance/PasswordHash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;
using ui::Button;

namespace {

// Goes through the form's binding, so field is a column name, not a widget name. The ASSERT needs
// a void function and leaves only this helper: after a failure the calling test runs on with the
// field unchanged.
void type(ui::FieldBindings *fields, const char *field, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(fields->editor(QString::fromLatin1(field)));
    ASSERT_NE(line, nullptr) << field;
    line->setText(text);
}

// Selects by the item's data, the level number, since the position in the box may differ from it.
// setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal is
// sent by hand for handlers that listen to it.
void chooseLevel(TUsersForm &form, int level)
{
    auto *combo = qobject_cast<QComboBox *>(form.fields()->editor(QStringLiteral("LEVEL_")));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(level);
    ASSERT_GE(index, 0) << level;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Turns the outcome of OKBtnClick into the code a modal run would return. The saved argument is
// evaluated before the body, so form.result() is read after the OK handler has finished.
int result(QDialog &form, bool saved) { return saved ? QDialog::Accepted : form.result(); }

class SecurityForms : public OrganisationTest {
protected:
    // The list form has no data set of its own here: it works on this shared one, so moving its
    // current row decides which level the form's buttons act on.
    db::DataSet &levels() { return module.Shared.FIBLevelsQuery; }
    // Reads the stored string from the database, past whatever the shared data set holds. Right
    // number p stands at index p - 1.
    QString levelStr(int level)
    {
        return scalar(QStringLiteral("select LevelStr from Levels where Level_=:L"), {level}).toString();
    }
    // Searches the questions recorded so far, not just the latest, and matches a part of the text.
    // Refusals and notices are found here as well as real questions.
    bool questionAsked(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }
};

} // namespace

TEST_F(SecurityForms, ATeamManagerLevelAndItsUserSignInAndAreRefusedSecurity)
{
    signInAsAdmin();
    TEditLevelsForm list;
    list.show();
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("5 levels"));

    // The level 5 of the new database makes way: No keeps it, Yes deletes it.
    ASSERT_TRUE(levels().locate(QStringLiteral("LEVEL_"), 5));
    // The question comes up inside click(), so its answer has to be queued first. The second
    // argument ties the answer to the expected wording.
    dialogs.answer(Button::No, QStringLiteral("delete this security level"));
    list.btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Levels where Level_=5")), 1);
    // Located anew, so that the second click does not depend on where the refused deletion left
    // the current row.
    ASSERT_TRUE(levels().locate(QStringLiteral("LEVEL_"), 5));
    dialogs.answer(Button::Yes, QStringLiteral("delete this security level"));
    list.btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Levels where Level_=5")), 0);
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("4 levels"));

    const QList<int> ticked = {1, 2, 4, 9, 12};  // Add, Edit, Members, Teams, Results
    // Takes the place of the modal run when btnAdd is clicked. It captures by reference, so ticked
    // must outlive the click.
    list.showLevelForm = [&](TLevelsForm &f) {
        f.show();
        type(f.fields(), "LEVEL_", QStringLiteral("5"));
        type(f.fields(), "LEVELDESC", QStringLiteral("Team Manager"));
        for (int p : ticked)
            f.box(p)->setChecked(true);
        return result(f, f.OKBtnClick());
    };
    list.btnAdd->click();
    const QString s = levelStr(5);
    // Guards the loop below, which would read past the end of a shorter string. Position 12 is
    // read at index 11 and must be 'T'; position 3 at index 2 was not ticked and must be 'F'.
    ASSERT_EQ(s.size(), 50);
    for (int p = 1; p <= 50; ++p)
        EXPECT_EQ(s.at(p - 1), ticked.contains(p) ? QLatin1Char('T') : QLatin1Char('F')) << "position " << p;
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("5 levels"));
    // After the save the shared data set has to stand on the new level, not on the row that was
    // current before.
    EXPECT_EQ(levels().value(QStringLiteral("LEVEL_")).toInt(), 5);

    TEditUserForm users(conn());
    users.show();
    users.showUserForm = [&](TUsersForm &f) {
        f.show();
        type(f.fields(), "USER_ID", QStringLiteral("manager1"));
        type(f.fields(), "PASSWORD_", QStringLiteral("Secret1"));
        chooseLevel(f, 5);
        return result(f, f.OKBtnClick());
    };
    users.btnAdd->click();
    EXPECT_EQ(scalar(QStringLiteral("select Description from Users where User_ID='manager1'")).toString(),
              QStringLiteral("Team Manager"));  // taken from the level
    EXPECT_EQ(users.lblCount->text(), QStringLiteral("2 users"));

    SignedInUser manager;
    // The password was entered as "Secret1" and is accepted as "SECRET1": sign-in ignores its
    // case.
    ASSERT_EQ(CheckUserLogin(conn(), QStringLiteral("manager1"), QStringLiteral("SECRET1"), &manager), LoginSignedIn);
    TUserRights rights;
    // LoadFromLevel takes only the connection, so the level must be set before it is called.
    rights.SetLevel(manager.level);
    ASSERT_TRUE(rights.LoadFromLevel(conn()));
    for (TRightArea area : {raPlayers, raTeams, raResults})
        EXPECT_TRUE(rights.HasRight(area)) << area;
    EXPECT_TRUE(rights.HasRight(wkAdd));
    EXPECT_TRUE(rights.HasRight(wkEdit));
    // Delete was not among the ticked positions, so the user's rights really come from the new
    // level and are not simply granted in full.
    EXPECT_FALSE(rights.HasRight(wkDelete));
    EXPECT_THROW(CheckWrite(rights, raSecurity), EPYCException);
}

// Changes the level the signed-in administrator holds and expects the running session to follow
// without a new sign-in.
TEST_F(SecurityForms, ClearingSecurityOnTheOwnLevelRefusesItAtOnce)
{
    signInAsAdmin();
    // Shows that the right was there before, so the refusal at the end can only come from the
    // edit.
    ASSERT_TRUE(MayWrite(raSecurity));
    TEditLevelsForm list;
    list.show();
    ASSERT_TRUE(levels().locate(QStringLiteral("LEVEL_"), 1));
    list.showLevelForm = [&](TLevelsForm &f) {
        f.show();
        EXPECT_TRUE(f.box(34)->isChecked());
        f.box(34)->setChecked(false);
        return result(f, f.OKBtnClick());
    };
    list.btnEdit->click();
    // Box 34 is index 33 of the string.
    EXPECT_EQ(levelStr(1).at(33), QLatin1Char('F'));
    EXPECT_EQ(levelStr(1).at(34), QLatin1Char('F'));  // position 35 has no box: written 'F'
    EXPECT_FALSE(MayWrite(raSecurity));
    EXPECT_THROW(CheckWrite(raSecurity), EPYCException);
    // Another area is still writable, so the edit took away one right and not the whole level.
    EXPECT_TRUE(MayWrite(raSports));
}

TEST_F(SecurityForms, ANewLevelThatExistsOrHasNoNumberIsRefusedAndTheFormStaysOpen)
{
    signInAsAdmin();
    TEditLevelsForm list;
    list.show();
    // Counts the runs of the callback. Without it the checks inside would pass unnoticed if the
    // form never opened.
    int asked = 0;
    list.showLevelForm = [&](TLevelsForm &f) {
        f.show();
        type(f.fields(), "LEVEL_", QStringLiteral("3"));
        EXPECT_FALSE(f.OKBtnClick());
        EXPECT_TRUE(f.isVisible());
        type(f.fields(), "LEVEL_", QString());
        EXPECT_FALSE(f.OKBtnClick());
        ++asked;
        // Neither attempt closed the form, so it is closed here to give the list a rejected
        // result.
        f.reject();
        return f.result();
    };
    list.btnAdd->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(questionAsked(QStringLiteral("This level already exists, please enter a new value.")));
    EXPECT_TRUE(questionAsked(QStringLiteral("You must enter a level.")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Levels")), 5);
}

TEST_F(SecurityForms, TheOwnUserAndLevelAreNeverDeletedAndOnlyYesDeletes)
{
    // The two names differ only by the apostrophe. Deleting o'brien must cope with the quote in
    // SQL and must leave obrien alone.
    for (const char *id : {"o'brien", "obrien"})
        exec(QStringLiteral("insert into Users (User_ID, Password_, Level_) values (:ID, 'x', 3)"),
             {QString::fromUtf8(id)});
    signInAsAdmin();

    TEditLevelsForm levelList;
    levelList.show();
    ASSERT_TRUE(levels().locate(QStringLiteral("LEVEL_"), 1));
    // No answer is queued: the own level is refused with a message and there is nothing to
    // confirm.
    levelList.btnDelete->click();
    EXPECT_TRUE(questionAsked(QStringLiteral("You cannot delete your current security level.")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Levels where Level_=1")), 1);

    TEditUserForm list(conn());
    list.show();
    ASSERT_TRUE(list.users().locate(QStringLiteral("USER_ID"), QStringLiteral("admin")));
    list.btnDelete->click();
    EXPECT_TRUE(questionAsked(QStringLiteral("You cannot delete the currently logged in user!")));
    // The administrator and the two inserted users make 3; the confirmed deletion further down
    // leaves 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Users")), 3);

    // No deletes nothing (the question offers Yes and No only; a box closed otherwise answers No).
    ASSERT_TRUE(list.users().locate(QStringLiteral("USER_ID"), QStringLiteral("o'brien")));
    dialogs.answer(Button::No, QStringLiteral("delete the user o'brien"));
    list.btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Users")), 3);

    ASSERT_TRUE(list.users().locate(QStringLiteral("USER_ID"), QStringLiteral("o'brien")));
    dialogs.answer(Button::Yes, QStringLiteral("delete the user o'brien"));
    list.btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Users where User_ID='o''brien'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Users")), 2);
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("2 users"));
    // No answer is left over, so both deletions did ask, in the expected words.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(SecurityForms, EditingAUserWithoutTouchingThePasswordKeepsItsDigest)
{
    signInAsAdmin();
    // One digest in the current form and one in the legacy form, the latter made from the
    // lower-case password. Both must survive the edit and both must accept "KEEPER12".
    const QString digests[] = {HashPassword(QStringLiteral("Keeper12")), LegacySha1Digest(QStringLiteral("keeper12"))};
    for (const QString &digest : digests) {
        SCOPED_TRACE(digest.toStdString());
        // Removes the user of the previous pass, so the insert does not meet an existing user of
        // that name.
        exec(QStringLiteral("delete from Users where User_ID='keeper'"));
        exec(QStringLiteral("insert into Users (User_ID, Password_, Level_, Description) values ('keeper', :PW, 3, 'x')"),
             {digest});
        TEditUserForm list(conn());
        list.show();
        ASSERT_TRUE(list.users().locate(QStringLiteral("USER_ID"), QStringLiteral("keeper")));
        list.showUserForm = [&](TUsersForm &f) {
            f.show();
            type(f.fields(), "DESCRIPTION", QStringLiteral("Gate keeper"));
            return result(f, f.OKBtnClick());
        };
        list.btnEdit->click();
        EXPECT_EQ(scalar(QStringLiteral("select Description from Users where User_ID='keeper'")).toString(),
                  QStringLiteral("Gate keeper"));
        // Compared before the sign-in below, so the result speaks for the form's save alone.
        EXPECT_EQ(scalar(QStringLiteral("select Password_ from Users where User_ID='keeper'")).toString(), digest);
        EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("keeper"), QStringLiteral("KEEPER12")), LoginSignedIn);
    }
}

TEST_F(SecurityForms, AUserWithALongPasswordIsRefusedAndTheFormStaysOpen)
{
    signInAsAdmin();
    TEditUserForm list(conn());
    list.show();
    list.showUserForm = [&](TUsersForm &f) {
        f.show();
        type(f.fields(), "USER_ID", QStringLiteral("longpw"));
        // Nine characters, one above the limit; the second try with eight is the longest that is
        // accepted.
        type(f.fields(), "PASSWORD_", QStringLiteral("123456789"));
        chooseLevel(f, 3);
        EXPECT_FALSE(f.OKBtnClick());
        EXPECT_TRUE(f.isVisible());
        // The refusal must not reveal the password in the box that stays open.
        EXPECT_EQ(f.editor(QStringLiteral("PASSWORD_"))->echoMode(), QLineEdit::Password);
        type(f.fields(), "PASSWORD_", QStringLiteral("12345678"));
        return result(f, f.OKBtnClick());
    };
    list.btnAdd->click();
    EXPECT_TRUE(questionAsked(QStringLiteral("Password is blank or greater than 8 characters")));
    // The user was stored as "longpw": the case of the name does not matter either.
    EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("LONGPW"), QStringLiteral("12345678")), LoginSignedIn);
}

TEST_F(SecurityForms, TheOwnPasswordIsChangedAfterItsChecks)
{
    signInAsAdmin();
    TChangePasswordForm form(conn());
    form.show();
    EXPECT_EQ(form.lblUserID->text(), QStringLiteral("admin"));
    // This form compares the current password exactly, unlike sign-in, so the upper-case spelling
    // is refused.
    form.edtCurrent->setText(QStringLiteral("TULIVEXO"));  // not as typed at sign-in
    form.edtNew->setText(QStringLiteral("o'brien"));
    form.edtVerify->setText(QStringLiteral("o'brien"));
    EXPECT_FALSE(form.OKBtnClick());
    EXPECT_TRUE(questionAsked(QStringLiteral("Your current password does not match the one on the system")));
    EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("admin"), QStringLiteral("tulivexo")), LoginSignedIn);

    // Only this box is filled again; the new password and its repetition still stand from the
    // refused attempt.
    form.edtCurrent->setText(QStringLiteral("tulivexo"));
    EXPECT_TRUE(form.OKBtnClick());
    EXPECT_TRUE(questionAsked(QStringLiteral("Password successfully changed")));
    EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("admin"), QStringLiteral("O'BRIEN")), LoginSignedIn);
    // The session's own copy must follow the change, and it keeps the password as typed.
    EXPECT_EQ(UserRights().Password, QStringLiteral("o'brien"));
}
