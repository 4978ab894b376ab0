/*
 * Signs a user in with a read and, at times, a write. The lookup copies the row's values into
 * locals, so the password check works on those copies. A second action on the connection runs only
 * when an old digest matched. The caller's record is filled only on success.
 */
#include "maintenance/UserLogin.h"

#include "maintenance/PasswordHash.h"
#include <platform/db/Statements.h>
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDebug>

namespace pennant {

int CheckUserLogin(db::Connection &connection, const QString &userId, const QString &password,
                   SignedInUser *user)
{
    // Upper-casing comes before the cut because it can lengthen a text (ß becomes SS); the key
    // still fits. Typing "administrator" looks for "ADMINIST".
    const QString key = userId.toUpper().left(MaxUserIdLength);
    QString storedId;
    QString stored;
    int level = 0;
    const bool found = db::readOnly(connection, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select User_ID, Password_, Level_ from Users where UPPER(User_ID)=:UserID"));
        q.setParam(QStringLiteral("UserID"), key);
        q.open();
        if (q.eof())
            return false;
        storedId = q.asString(QStringLiteral("User_ID"));
        stored = q.asString(QStringLiteral("Password_"));
        level = q.asInt(QStringLiteral("Level_"));
        return true;
    });
    if (!found)
        return LoginNoSuchUser;

    const PasswordCheck check = VerifyPassword(password, stored);
    if (check == PasswordCheck::Wrong)
        return LoginWrongPassword;

    // The typed password is at hand only now, so this is the moment to make a new digest from it.
    if (check == PasswordCheck::LegacyMatch) {
        try {
            db::inAction(connection, [&](db::Transaction &tr) {
                db::Query u(tr, QStringLiteral("Update Users set Password_=:Password where User_ID=:UserID"));
                u.setParam(QStringLiteral("Password"), HashPassword(password));
                // The spelling read from the table is used, not the typed one, because this
                // comparison is exact.
                u.setParam(QStringLiteral("UserID"), storedId);
                u.execute();
            });
        } catch (const db::DbError &e) {
            qWarning().noquote() << "The password digest of user" << storedId
                                 << "could not be brought up to date:" << e.message();
        }
    }

    if (user) {
        user->userId = userId.toLower();
        user->password = password;
        user->level = level;
    }
    return LoginSignedIn;
}

} // namespace pennant
