// Password digests and the sign-in check against table USERS.

#include "MaintenanceFixture.h"

#include "maintenance/PasswordHash.h"
#include "maintenance/UserLogin.h"

using namespace pennant;
using namespace pennant::test;

namespace {

// A digest cannot be checked by making a second one and comparing the strings, because the salt
// makes them differ. Stored values go through VerifyPassword, which has to take the salt from the
// digest itself.
TEST(PasswordHash, DigestsAreSaltedAndMatchWithoutRegardToCase)
{
    const QString a = HashPassword(QStringLiteral("Tulivexo"));
    const QString b = HashPassword(QStringLiteral("tulivexo"));
    EXPECT_NE(a, b); // a new salt each time
    EXPECT_TRUE(IsCurrentPasswordHash(a));
    EXPECT_TRUE(a.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_LE(a.size(), 128);
    EXPECT_FALSE(a.contains(QStringLiteral("tulivexo"), Qt::CaseInsensitive));
    // Digest a was made from "Tulivexo" and is checked with "TULIVEXO", so case is dropped both
    // when hashing and when verifying. Dropping it on one side alone would break this line.
    EXPECT_EQ(VerifyPassword(QStringLiteral("TULIVEXO"), a), PasswordCheck::Match);
    EXPECT_EQ(VerifyPassword(QStringLiteral("tulivexo"), b), PasswordCheck::Match);
    EXPECT_EQ(VerifyPassword(QStringLiteral("tulivex"), a), PasswordCheck::Wrong);
    // A null password is an ordinary wrong answer here, with no result value of its own.
    EXPECT_EQ(VerifyPassword(QString(), a), PasswordCheck::Wrong);
}

TEST(PasswordHash, OldDigestsAndDamagedValues)
{
    // SHA-1 of the lower-cased password, 40 upper-case hexadecimal digits.
    EXPECT_EQ(LegacySha1Digest(QStringLiteral("abc")), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    const QString legacy = LegacySha1Digest(QStringLiteral("secret"));
    // LegacyMatch is kept apart from Match so that a caller can tell that the password is right
    // but the stored form is due for replacement, as the last test here shows for CheckUserLogin.
    EXPECT_EQ(VerifyPassword(QStringLiteral("SeCrEt"), legacy), PasswordCheck::LegacyMatch);
    EXPECT_EQ(VerifyPassword(QStringLiteral("secret"), legacy.toLower()), PasswordCheck::LegacyMatch);
    EXPECT_EQ(VerifyPassword(QStringLiteral("secrets"), legacy), PasswordCheck::Wrong);
    // Values that fit neither form count as Wrong and must not raise: empty text, the plain
    // password itself, a number field of 0, fields that are not Base64, a number too large for 32
    // bits, and 39 hexadecimal digits where the old form has 40.
    for (const char *stored : {"", "secret", "PBKDF2-SHA256$0$AAAA$AAAA", "PBKDF2-SHA256$1000$!!$!!",
                               "PBKDF2-SHA256$99999999999$YQ==$YQ==", "E5E9FA1BA31ECD1AE84F75CAAA474F3A663F05F"})
        EXPECT_EQ(VerifyPassword(QStringLiteral("secret"), QString::fromUtf8(stored)), PasswordCheck::Wrong)
            << stored;
}

class LoginTest : public MaintenanceTest {
protected:
    LoginTest()
    {
        EnsureMaintenanceTables(database.connection());
    }
    TestDatabase database;
};

TEST_F(LoginTest, GoodAndWrongPasswordsAndUnknownUsers)
{
    db::Connection &c = database.connection();
    AddUser(c, QStringLiteral("CLERK"), HashPassword(QStringLiteral("Pass Word")), 4);

    SignedInUser user;
    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("clerk"), QStringLiteral("PASS WORD"), &user), LoginSignedIn);
    EXPECT_EQ(user.userId, QStringLiteral("clerk"));
    EXPECT_EQ(user.level, 4);
    EXPECT_EQ(user.password, QStringLiteral("PASS WORD"));

    SignedInUser untouched;
    // Case is ignored but the space counts: "password" is not "Pass Word". The failed call also
    // leaves the caller's SignedInUser as it was.
    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("clerk"), QStringLiteral("password"), &untouched), LoginWrongPassword);
    EXPECT_TRUE(untouched.userId.isEmpty());
    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("nobody"), QStringLiteral("x")), LoginNoSuchUser);
    // Only the first 8 characters of the id count.
    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("clerkxyz9"), QStringLiteral("x")), LoginNoSuchUser);
    AddUser(c, QStringLiteral("LONGUSER"), HashPassword(QStringLiteral("pw")), 1);
    // "longusername" is cut to "longuser" and finds LONGUSER, while "clerkxyz9" above becomes
    // "clerkxyz", which is not CLERK.
    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("longusername"), QStringLiteral("pw")), LoginSignedIn);
    // A value that is no digest never signs in.
    AddUser(c, QStringLiteral("PLAIN"), QStringLiteral("pw"), 1);
    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("plain"), QStringLiteral("pw")), LoginWrongPassword);
}

TEST_F(LoginTest, AnOldDigestIsReplacedAtTheFirstSignIn)
{
    db::Connection &c = database.connection();
    AddUser(c, QStringLiteral("OLDHAND"), LegacySha1Digest(QStringLiteral("tulivexo")), 1);

    // A wrong password changes nothing.
    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("oldhand"), QStringLiteral("wrong")), LoginWrongPassword);
    EXPECT_EQ(StoredPassword(c, QStringLiteral("OLDHAND")), LegacySha1Digest(QStringLiteral("tulivexo")));

    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("OldHand"), QStringLiteral("TuliVexo")), LoginSignedIn);
    const QString now = StoredPassword(c, QStringLiteral("OLDHAND"));
    EXPECT_TRUE(IsCurrentPasswordHash(now)) << now.toStdString();
    EXPECT_EQ(VerifyPassword(QStringLiteral("tulivexo"), now), PasswordCheck::Match);
    // And the new form signs in from then on.
    EXPECT_EQ(CheckUserLogin(c, QStringLiteral("oldhand"), QStringLiteral("tulivexo")), LoginSignedIn);
    // Equality proves that a current digest is not written again, since a fresh hash of the same
    // password would carry another salt.
    EXPECT_EQ(StoredPassword(c, QStringLiteral("OLDHAND")), now);
}

} // namespace
