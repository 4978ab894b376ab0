#pragma once
// Signing a program user in against table USERS.

#include <QString>

namespace pennant {

namespace db { class Connection; }

// The user who signed in (what the program's rights object takes over).
struct SignedInUser {
    QString userId;   // lower-cased
    QString password; // as typed (kept in memory only)
    int level = 0;    // Level_, the user's security level
};

enum LoginResult { LoginSignedIn = 0, LoginNoSuchUser = 1, LoginWrongPassword = 2 };

// Looks up the USERS row whose upper-cased User_ID equals the first 8
// characters of the upper-cased UserID and checks Password against its
// Password_ (PasswordHash.h: matching ignores case). 0 signed in (User, when
// given, is filled), 1 no such user, 2 wrong password. A stored old SHA-1
// digest that matches is replaced by the current form in the same sign-in; a
// failure to write it back does not stop the sign-in (the old digest stays and
// is replaced at a later sign-in). Database failures are thrown as db::DbError.
int CheckUserLogin(db::Connection &connection, const QString &userId, const QString &password,
                   SignedInUser *user = nullptr);

} // namespace pennant
