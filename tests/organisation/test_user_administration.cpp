/*
 * Checks the rules for user records, password changes, user deletion and user ids already taken.
 * The first three tests work without conn(): the checks they call return an empty optional to
 * accept, or a refusal that carries a field and a message. The OrganisationTest tests run against
 * the Users table, and those that delete a user or change a password call signInAsAdmin() first,
 * because the results depend on the session held in UserRights(). The location test also replaces
 * the table inside DataLocations() and puts the earlier state back at its end.
 */
#include "OrganisationFixture.h"

#include "organisation/UserAdministration.h"

#include "core/EPYCException.h"
#include "maintenance/DataLocations.h"
#include "maintenance/PasswordHash.h"

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;

namespace {

// A null password or loaded value stands for a stored digest, which differs from "", an empty
// text. An empty refused means that the record must be accepted.
struct UserCase {
    const char *id;
    const char *password;
    const char *loaded;
    bool withLevel;
    std::optional<UserField> refused;
};

// The message is compared for refused rows only, so the accepted rows leave it empty.
struct ChangeCase {
    const char *current;
    const char *newPassword;
    const char *verify;
    std::optional<UserField> refused;
    const char *message;
};

} // namespace

TEST(UserRecordChecks, LimitsOfIdsAndPasswords)
{
    // The last row uses this one value as both the typed and the loaded password, which is how an
    // untouched password field looks to CheckUserRecord.
    const QString digest = HashPassword(QStringLiteral("Whatever1"));
    const QString legacy = LegacySha1Digest(QStringLiteral("old"));
    const UserCase cases[] = {
        {"abcdefgh", "12345678", "", true, std::nullopt},        // 8 and 8
        {"abcdefghi", "12345678", "", true, UserField::UserId},  // id of 9
        {"", "12345678", "", true, UserField::UserId},
        {"abc", "123456789", "", true, UserField::Password},     // password of 9
        {"abc", "", "", true, UserField::Password},
        {"abc", "secret", "", false, UserField::Level},
        // An untouched stored digest passes, whatever its length and form.
        {"abc", nullptr, nullptr, true, std::nullopt},
    };
    for (const UserCase &c : cases) {
        SCOPED_TRACE(c.id);
        const QString pw = c.password ? QString::fromUtf8(c.password) : digest;
        const QString loaded = c.loaded ? QString::fromUtf8(c.loaded) : digest;
        const auto refusal = CheckUserRecord(QString::fromUtf8(c.id), c.withLevel ? QVariant(3) : QVariant(), pw, loaded);
        // A mismatch ends the test here, so *c.refused below is read only when it holds a value.
        ASSERT_EQ(refusal.has_value(), c.refused.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->field, *c.refused);
        }
    }
    // Equal typed and loaded texts count as untouched, so the limit of 8 does not apply to the old
    // digest form either. One added character turns the same text into a new password, and the
    // limit applies again.
    EXPECT_FALSE(CheckUserRecord(QStringLiteral("abc"), 3, legacy, legacy).has_value());
    EXPECT_EQ(CheckUserRecord(QStringLiteral("abc"), 3, legacy + QLatin1Char('x'), legacy)->message,
              QStringLiteral("Password is blank or greater than 8 characters"));
}

TEST(UserRecordChecks, AnUntouchedPasswordKeepsItsDigestAndAChangedOneIsHashedSalted)
{
    // The old digest form is kept as it is: saving a record without touching the password does not
    // convert it to the current form.
    for (const QString &stored : {HashPassword(QStringLiteral("Secret1")), LegacySha1Digest(QStringLiteral("secret1"))}) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(StoredPassword(stored, stored), stored);
    }
    // The two arguments differ, so the first is taken as newly typed plain text and hashed in the
    // current form, even though the loaded digest was an old one.
    const QString fresh = StoredPassword(QStringLiteral("NewOne"), LegacySha1Digest(QStringLiteral("secret1")));
    EXPECT_TRUE(IsCurrentPasswordHash(fresh));
    // Verification ignores letter case: the hash was made from NewOne and NEWONE still matches.
    EXPECT_EQ(VerifyPassword(QStringLiteral("NEWONE"), fresh), PasswordCheck::Match);
    EXPECT_NE(StoredPassword(QStringLiteral("NewOne"), {}), fresh);  // a new salt each time
}

TEST(PasswordChangeChecks, TheChecksInOrder)
{
    // A refused row breaks a single rule, so its message shows which check caught it. The last
    // accepted characters matter too: z is 0x7A and { is 0x7B, so zzz and ab{cd pin the upper edge
    // of what is allowed. An empty new password passes here, although CheckUserRecord refuses one.
    const ChangeCase cases[] = {
        {"Secret1", "abcdefgh", "abcdefgh", std::nullopt, ""},
        {"Secret1", "abcdefghi", "abcdefghi", UserField::NewPassword, "Passwords are a maximum of 8 characters long"},
        {"secret1", "abc", "abc", UserField::CurrentPassword,
         "Your current password does not match the one on the system"},
        {"Secret1", "abc", "abd", UserField::NewPassword,
         "Your new password and the verified new password are not the same"},
        {"Secret1", "ab cd", "ab cd", UserField::NewPassword, "Illegal characters in password"},
        {"Secret1", "ab!cd", "ab!cd", UserField::NewPassword, "Illegal characters in password"},
        {"Secret1", "ab{cd", "ab{cd", UserField::NewPassword, "Illegal characters in password"},
        {"Secret1", "ab~cd", "ab~cd", UserField::NewPassword, "Illegal characters in password"},
        {"Secret1", "o'brien", "o'brien", std::nullopt, ""},
        {"Secret1", "zzz", "zzz", std::nullopt, ""},
        {"Secret1", "", "", std::nullopt, ""},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.newPassword);
        // The second argument is the password on the system in plain text. It is compared with its
        // case, so secret1 is refused against Secret1, unlike in VerifyPassword.
        const auto refusal = CheckPasswordChange(QString::fromUtf8(c.current), QStringLiteral("Secret1"),
                                                 QString::fromUtf8(c.newPassword), QString::fromUtf8(c.verify));
        ASSERT_EQ(refusal.has_value(), c.refused.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->field, *c.refused);
            EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        }
    }
}

TEST_F(OrganisationTest, DeletingAUserTakesOnlyThatUserAndNeverTheSignedInOne)
{
    // The ids differ from one another by one character, a quote or the last letter, so a delete
    // that matched loosely or mishandled the quote would change the counts below.
    for (const char *id : {"o'brien", "obrien", "o'brie"})
        exec(QStringLiteral("insert into Users (User_ID, Password_, Level_) values (:ID, 'x', 3)"),
             {QString::fromUtf8(id)});
    // DeleteUser can only recognise the signed-in user once there is a session.
    signInAsAdmin();
    // The result is the number of rows deleted: 1 here, and 0 for an id that matches nothing.
    EXPECT_EQ(DeleteUser(conn(), QStringLiteral("o'brien")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Users where User_ID='o''brien'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Users where User_ID in ('obrien', 'o''brie', 'admin')")), 3);
    // A text that would widen a pasted condition is only an id that matches nothing.
    EXPECT_EQ(DeleteUser(conn(), QStringLiteral("x' or 'x")), 0);
    // This text has 12 characters, while the one before has 8 and so fits the length limit of an
    // id. Pasted between quotes, either would turn the condition into an "or".
    EXPECT_EQ(DeleteUser(conn(), QStringLiteral("x' or '1'='1")), 0);  // longer than any id
    EXPECT_EQ(count(QStringLiteral("select count(*) from Users")), 3);
    // The row is spelled admin, so the refusal must compare without regard to case. It is an
    // exception, not a count of 0, which would look like an unknown id.
    EXPECT_THROW(DeleteUser(conn(), QStringLiteral("ADMIN")), EPYCException);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Users where User_ID='admin'")), 1);
}

// Sign-in compares ids in upper case: a second "clerk" in another case could
// never sign in, so it is refused; the user's own row does not count.
TEST_F(OrganisationTest, AUserIdIsTakenWhateverItsCase)
{
    exec(QStringLiteral("insert into Users (User_ID, Password_, Level_) values ('clerk', 'x', 3)"));
    // The field own holds the id the edited record already has, and is empty for a new record.
    // That is why CLERK is free for the user clerk but taken for anyone else. Blanks around the
    // typed id do not make it a different one.
    struct Case {
        const char *id, *own;
        bool refused;
    } cases[] = {{"CLERK", "", true}, {"Clerk", "", true}, {"clerk", "", true}, {" clerk ", "", true},
                 {"clerk2", "", false}, {"CLERK", "clerk", false}, {"clerk", "clerk", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.own);
        const auto refusal = CheckUserIdFree(conn(), QString::fromUtf8(c.id), QString::fromUtf8(c.own));
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->field, UserField::UserId);
            // The message shows clerk for each refused spelling, CLERK included, and only its
            // beginning is fixed here.
            EXPECT_TRUE(refusal->message.startsWith(QStringLiteral("The user clerk already exists")));
        }
    }
}

TEST_F(OrganisationTest, ChangingTheOwnPasswordStoresItsDigestAndTheSignInTakesIt)
{
    signInAsAdmin();
    // The plain password goes into the session, while the row receives only a salted hash. Both
    // sides are checked below.
    ChangeOwnPassword(conn(), UserRights().UserID, QStringLiteral("NewPass1"));
    EXPECT_EQ(UserRights().Password, QStringLiteral("NewPass1"));
    const QString stored = scalar(QStringLiteral("select Password_ from Users where User_ID='admin'")).toString();
    EXPECT_TRUE(IsCurrentPasswordHash(stored));
    // Neither the id nor the password is given in the case it was stored with, and the sign-in
    // still succeeds.
    EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("ADMIN"), QStringLiteral("newpass1")), LoginSignedIn);
    EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("admin"), QStringLiteral("tulivexo")), LoginWrongPassword);
}

// The Data Manager keeps the sign-in with the location: after the change the
// next start signs in with the new password. Other users' and other
// databases' kept sign-ins, and a location keeping no password, stay.
TEST_F(OrganisationTest, APasswordChangeReachesTheKeptSignInOfTheLocation)
{
    signInAsAdmin();
    LocationTable table;
    const auto add = [&](const char *file, const char *user, const char *password) {
        PennantRec r;
        r.Location = QString::fromUtf8(file);
        r.Description = r.Location;
        r.Username = QString::fromUtf8(user);
        r.Password = QString::fromUtf8(password);
        table.append(r);
    };
    // Rows are addressed from 1 in this order. Row 2 differs from row 1 in the user, row 3 in the
    // database, and row 4 only in letter case and in keeping no password.
    add("/data/league/pennant.fdb", "admin", "tulivexo");
    add("/data/league/pennant.fdb", "clerk", "clerkpw");
    add("/data/other/pennant.fdb", "admin", "tulivexo");
    add("/DATA/league/pennant.fdb", "ADMIN", "");
    // The table has to be stored first, since LoadLocations below reads it back into the shared
    // state.
    RefreshLocations(table);
    LocationState &state = DataLocations();
    // A copy is needed because state is a reference to the object that DataLocations() hands out,
    // which the next lines change.
    const LocationState before = state;
    LoadLocations(state.table);
    // Makes row 1 the location in use, the one whose kept password must follow the change.
    state.current = 1;
    ChangeOwnPassword(conn(), UserRights().UserID, QStringLiteral("NewPass1"));
    LocationTable stored;
    // Reading into a new table shows what was really stored; the check on state.table further down
    // covers the copy in memory.
    LoadLocations(stored);
    ASSERT_EQ(stored.count(), 4);
    EXPECT_EQ(stored[1].Password, QStringLiteral("NewPass1"));
    EXPECT_EQ(stored[2].Password, QStringLiteral("clerkpw"));
    EXPECT_EQ(stored[3].Password, QStringLiteral("tulivexo"));
    // Row 4 must not gain a password through the change. QString() compares equal to an empty
    // string, so null and empty both pass.
    EXPECT_EQ(stored[4].Password, QString());
    EXPECT_EQ(state.table[1].Password, QStringLiteral("NewPass1"));
    state = before;
}

TEST_F(OrganisationTest, ChangingThePasswordOfAUserWithoutARowIsAClearErrorAndChangesNothing)
{
    signInAsAdmin();
    const QVariant before = scalar(QStringLiteral("select Password_ from Users where User_ID='admin'"));
    // The session still names admin while its row is gone, so the update finds nothing to change.
    exec(QStringLiteral("delete from Users where User_ID='admin'"));
    // An update that lost its condition would hit this row, and its password would no longer be x.
    exec(QStringLiteral("insert into Users (User_ID, Password_, Level_) values ('other', 'x', 1)"));
    try {
        ChangeOwnPassword(conn(), QStringLiteral("admin"), QStringLiteral("NewPass1"));
        // Reached only when nothing was thrown.
        FAIL() << "no error";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("admin"))) << e.message().toStdString();
    }
    // The session must keep the old password after the failure, or it would hold one that no row
    // has.
    EXPECT_EQ(UserRights().Password, QStringLiteral("tulivexo"));
    EXPECT_EQ(scalar(QStringLiteral("select Password_ from Users where User_ID='other'")).toString(),
              QStringLiteral("x"));
    Q_UNUSED(before);
}
