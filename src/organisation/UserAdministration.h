#pragma once
// Program users and their passwords: the checks of the user record and of the
// signed-in user's own password change, the value stored for a password, and
// the deletions the user and level lists make.
//
// Passwords typed here are at most UserPasswordLength characters (the longer
// limit of PasswordHash.h belongs to the database location's password).
// PASSWORD_ holds HashPassword of the password (salted; matching ignores
// case); a password that was not touched keeps the stored digest, whatever
// its form (also an old SHA-1 digest, which the next sign-in replaces).

#include <QString>
#include <QVariant>

#include <optional>

namespace pennant {
namespace db { class Connection; class Transaction; }
}

namespace pennant::organisation {

inline constexpr int UserIdLength = 8;
inline constexpr int UserPasswordLength = 8;

// The user list (every column, by user id), one user's record (:UserID) and
// the level choices of the user form (LEVEL_, LEVELDESC and USERLEVEL, the
// number and description shown together).
QString UserListSql();
QString UserRecordSql();
QString UserLevelChoicesSql();

// The field a refusal is about (the form puts the focus there).
enum class UserField { UserId, Level, Password, CurrentPassword, NewPassword };

struct UserRefusal {
    UserField field;
    QString message;
};

// The checks of the user form's OK, in order: the user id (1 to 8
// characters), a level chosen, the password (not empty; at most 8 characters
// unless it is still the loaded digest). Nothing when the record may be saved.
std::optional<UserRefusal> CheckUserRecord(const QString &userId, const QVariant &level, const QString &password,
                                           const QString &loadedPassword);

// Sign-in compares user ids in upper case, so a user id may be used by one
// user only whatever its case: the refusal when another USERS row than the
// one of OwnUserId (the id the form loaded; empty for a new user) has
// UserID's upper case. Database failures pass as db::DbError.
std::optional<UserRefusal> CheckUserIdFree(db::Connection &connection, const QString &userId,
                                           const QString &ownUserId);

// What PASSWORD_ gets: the loaded value when Password is still that value,
// else HashPassword(Password).
QString StoredPassword(const QString &password, const QString &loadedPassword);

// True when UserID names the signed-in user (compared in upper case).
bool IsSignedInUser(const QString &userId);
// True when Level is the signed-in user's level.
bool IsSignedInLevel(int level);
// True when a LEVELS row has the number Level (read in the caller's transaction).
bool LevelExists(db::Transaction &tr, const QVariant &level);

// Deletes the USERS row of UserID (the id as a parameter; exact match) in a
// transaction of its own. Returns the rows deleted. The signed-in user is
// refused with EPYCException "You cannot delete the currently logged in
// user!". Database failures pass as db::DbError (nothing deleted).
int DeleteUser(db::Transaction &tr, const QString &userId);
int DeleteUser(db::Connection &connection, const QString &userId);

// The checks of the password change, in order: Current equals the password
// typed at sign-in (exactly), New equals Verify, New has at most 8
// characters, every character of New has a code from 39 (') to 122 (z).
std::optional<UserRefusal> CheckPasswordChange(const QString &current, const QString &signedInPassword,
                                               const QString &newPassword, const QString &verify);

// Stores HashPassword(NewPassword) for the USERS row whose id matches UserID
// without regard to case, in a transaction of its own, and makes NewPassword
// the one the signed-in user's rights keep; the Data Manager's kept sign-in
// of the current location follows (FollowPasswordChange). No such row: EPYCException,
// nothing changed. Database failures pass as db::DbError (nothing changed).
void ChangeOwnPassword(db::Connection &connection, const QString &userId, const QString &newPassword);

} // namespace pennant::organisation
