/*
 * Supplies the queries for users and levels, checks what is entered for a user, deletes users and
 * changes a user's own password. The Check functions write nothing: they return the first refusal
 * with its field, or nothing, and the caller must act on that before saving. The Users table takes
 * a hash, which StoredPassword makes from a newly typed password. Who is signed in comes from
 * UserRights, which the delete consults and the password change updates.
 */
#include "organisation/UserAdministration.h"

#include "core/EPYCException.h"
#include "core/UserRights.h"
#include "maintenance/DataLocations.h"
#include "maintenance/PasswordHash.h"

#include <platform/db/Statements.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant::organisation {

QString UserListSql() { return QStringLiteral("Select * from Users\norder by User_ID"); }

QString UserRecordSql() { return QStringLiteral("Select * From Users U Where U.User_ID = :UserID"); }

QString UserLevelChoicesSql()
{
    return QStringLiteral("Select Level_,LevelDesc,Cast(Level_ as VarChar(5)) ||': '||LevelDesc as "
                          "UserLevel from Levels\norder by Level_");
}

std::optional<UserRefusal> CheckUserRecord(const QString &userId, const QVariant &level, const QString &password,
                                           const QString &loadedPassword)
{
    if (userId.isEmpty() || userId.size() > UserIdLength)
        return UserRefusal{UserField::UserId, QStringLiteral("User ID is blank or greater than 8 characters")};
    if (level.isNull() || level.toString().trimmed().isEmpty())
        return UserRefusal{UserField::Level, QStringLiteral("You must select a level for the user")};
    // An untouched field still holds the loaded value, a hash that may be longer than a typed
    // password can be, so the length limit applies only to a changed one.
    if (password.isEmpty() || (password.size() > UserPasswordLength && password != loadedPassword))
        return UserRefusal{UserField::Password, QStringLiteral("Password is blank or greater than 8 characters")};
    return std::nullopt;
}

QString StoredPassword(const QString &password, const QString &loadedPassword)
{
    // A password equal to the loaded one is already hashed; hashing it again would store a value
    // that the user's real password no longer gives.
    if (!loadedPassword.isEmpty() && password == loadedPassword)
        return loadedPassword;
    return HashPassword(password);
}

bool IsSignedInUser(const QString &userId)
{
    const QString own = UserRights().UserID;
    // With nobody signed in the own ID is empty, and the first test keeps an empty userId from
    // counting as the signed-in user.
    return !own.isEmpty() && userId.toUpper() == own.toUpper();
}

bool IsSignedInLevel(int level)
{
    return !UserRights().UserID.isEmpty() && level == UserRights().Level;
}

bool LevelExists(db::Transaction &tr, const QVariant &level)
{
    db::Query q(tr, QStringLiteral("Select Count(*) from Levels where Level_=:Level"));
    q.setParam(QStringLiteral("Level"), level);
    q.open();
    const int count = q.asInt(0);
    q.close();
    return count > 0;
}

std::optional<UserRefusal> CheckUserIdFree(db::Connection &connection, const QString &userId,
                                           const QString &ownUserId)
{
    const QString other = db::readOnly(connection, [&](db::Transaction &tr) {
        // Upper case on both sides finds "BOB" when "bob" is entered. The record's own ID is left
        // out by its exact spelling, so that saving an existing user is not refused because of
        // itself.
        db::Query q(tr, QStringLiteral("Select First 1 User_ID from Users where Upper(User_ID)=:UserID and "
                                       "User_ID<>:OwnID"));
        q.setParam(QStringLiteral("UserID"), userId.trimmed().toUpper());
        q.setParam(QStringLiteral("OwnID"), ownUserId);
        q.open();
        return q.eof() ? QString() : q.asString(0).trimmed();
    });
    if (other.isEmpty())
        return std::nullopt;
    return UserRefusal{UserField::UserId,
                       QStringLiteral("The user %1 already exists. User names are not case sensitive: choose "
                                      "another name.")
                           .arg(other)};
}

int DeleteUser(db::Connection &connection, const QString &userId)
{
    return db::inAction(connection, [&](db::Transaction &tr) { return DeleteUser(tr, userId); });
}

int DeleteUser(db::Transaction &tr, const QString &userId)
{
    // This test ignores case, though the delete below matches the ID as given, and it comes first
    // so that nothing is deleted before the refusal.
    if (IsSignedInUser(userId))
        throw EPYCException(QStringLiteral("You cannot delete the currently logged in user!"));
    if (userId.isEmpty() || userId.size() > UserIdLength)
        return 0;  // no user has such an id
    db::Query q(tr, QStringLiteral("Delete from Users\nWhere User_ID=:UserID"));
    q.setParam(QStringLiteral("UserID"), userId);
    const qint64 rows = q.execute();
    return int(rows);
}

std::optional<UserRefusal> CheckPasswordChange(const QString &current, const QString &signedInPassword,
                                               const QString &newPassword, const QString &verify)
{
    if (current != signedInPassword)
        return UserRefusal{UserField::CurrentPassword,
                           QStringLiteral("Your current password does not match the one on the system")};
    if (newPassword != verify)
        return UserRefusal{UserField::NewPassword,
                           QStringLiteral("Your new password and the verified new password are not the same")};
    if (newPassword.size() > UserPasswordLength)
        return UserRefusal{UserField::NewPassword, QStringLiteral("Passwords are a maximum of %1 characters long")
                                                       .arg(UserPasswordLength)};
    // Codes 39 to 122 run from the apostrophe to the small z: "a" (97) passes, while a space (32)
    // or an opening brace (123) is refused.
    for (const QChar c : newPassword)
        if (c.unicode() < 39 || c.unicode() > 122)
            return UserRefusal{UserField::NewPassword, QStringLiteral("Illegal characters in password")};
    return std::nullopt;
}

void ChangeOwnPassword(db::Connection &connection, const QString &userId, const QString &newPassword)
{
    db::inAction(connection, [&](db::Transaction &tr) {
        const qint64 rows =
            db::exec(tr, QStringLiteral("Update Users set Password_=:Password where Upper(User_ID)=:UserID"),
                     {HashPassword(newPassword), userId.toUpper()});
        // Throwing here leaves the whole function, so neither the session nor the kept sign-in
        // takes a password that the table did not accept.
        if (rows != 1)
            throw EPYCException(QStringLiteral("The user ID %1 is not in the list of users, so the password was not "
                                               "changed. Please contact your system administrator.")
                                    .arg(userId));
    });
    // The session follows only once the action has returned, and it takes the password as typed,
    // where the table holds the hash.
    UserRights().SetPassword(newPassword);
    // The Data Manager's kept sign-in follows, so the next start signs in.
    try {
        FollowPasswordChange(userId, newPassword);
    } catch (const std::exception &e) {
        // The password is already changed by now, so a failure here is logged and not raised;
        // raising it would look like a failed change.
        qWarning("The kept sign-in of the data location could not follow the new password: %s", e.what());
    }
}

} // namespace pennant::organisation
