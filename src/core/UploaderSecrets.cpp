/*
 * Names, stores and reads the credentials of uploader profiles, and moves values still in the
 * profile row to the secret store. A load reads the row, writes the store, empties the columns
 * whose write succeeded and then reads the store back; in this order a refused write loses
 * nothing. Storing and reading build the name with the same functions, so both reach the same
 * entry. A store that cannot be read shows up as a missing credential, while database errors reach
 * the caller.
 */
#include "core/UploaderSecrets.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SecretStore.h"

namespace pennant {

namespace {

// The database's location as part of a secret's name: characters that would
// end or split a settings line become '_'.
QString databaseTag(const QString &database)
{
    QString tag = database.trimmed();
    for (QChar &c : tag)
        if (c == u'=' || c == u'[' || c == u']' || c == u';' || c == u'\n' || c == u'\r')
            c = u'_';
    return tag;
}

// Turns a store failure into "no value", so a load still returns and reports the credential as
// missing.
std::optional<QString> readSecret(const QString &name)
{
    try {
        return settings::SecretStore::read(name);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void storeOrForget(const QString &name, const QString &value)
{
    if (value.isEmpty())
        settings::SecretStore::remove(name);
    else
        settings::SecretStore::write(name, value);
}

} // namespace

QString UploaderPasswordSecretName(const QString &database, int profileId)
{
    // The number goes in before the database tag, so a "%1" inside a path is not taken for a place
    // marker. Changing this text would leave secrets stored under the old name unfound.
    return QStringLiteral("Uploader Password %1 %2").arg(profileId).arg(databaseTag(database));
}

QString UploaderApiKeySecretName(const QString &database, int profileId)
{
    return QStringLiteral("Uploader API Key %1 %2").arg(profileId).arg(databaseTag(database));
}

void StoreUploaderPassword(const QString &database, int profileId, const QString &password)
{
    storeOrForget(UploaderPasswordSecretName(database, profileId), password);
}

void StoreUploaderApiKey(const QString &database, int profileId, const QString &apiKey)
{
    storeOrForget(UploaderApiKeySecretName(database, profileId), apiKey);
}

TUploaderCredentials ReadUploaderCredentials(db::Connection &connection, int profileId, bool withApiKey)
{
    const QString database = connection.database();
    const QString passwordName = UploaderPasswordSecretName(database, profileId);
    const QString apiKeyName = UploaderApiKeySecretName(database, profileId);
    TUploaderCredentials out;

    // Values an older program left in the row move to the store first.
    QString clearPassword, clearApiKey;
    db::readOnly(connection, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select KBYPassword, KBYUserName from KBYUploaderProfiles where ProfileID=:PID"));
        q.setParam(QStringLiteral("PID"), profileId);
        q.open();
        if (!q.eof()) {
            clearPassword = q.asString(0);
            // Without withApiKey the column is not looked at, so clearApiKey stays empty and
            // KBYUserName is left as it is.
            if (withApiKey)
                clearApiKey = q.asString(1);
        }
        q.close();
    });
    // True means the store is the place to read from. An empty column starts as true because there
    // is nothing to move; a filled one becomes true once its write succeeds.
    bool passwordStored = clearPassword.isEmpty(), apiKeyStored = clearApiKey.isEmpty();
    if (!clearPassword.isEmpty()) {
        try {
            settings::SecretStore::write(passwordName, clearPassword);
            passwordStored = true;
        } catch (const std::exception &) {
            out.Password = clearPassword; // kept in the row; serves this load
        }
    }
    if (!clearApiKey.isEmpty()) {
        try {
            settings::SecretStore::write(apiKeyName, clearApiKey);
            apiKeyStored = true;
        } catch (const std::exception &) {
            out.ApiKey = clearApiKey;
        }
    }
    const bool movePassword = !clearPassword.isEmpty() && passwordStored;
    const bool moveApiKey = !clearApiKey.isEmpty() && apiKeyStored;
    if (movePassword || moveApiKey) {
        QString sql = QStringLiteral("Update KBYUploaderProfiles set ");
        if (movePassword)
            sql += QStringLiteral("KBYPassword=null");
        if (moveApiKey)
            sql += QString(movePassword ? QStringLiteral(", ") : QString()) + QStringLiteral("KBYUserName=null");
        // Should this update fail, the row still holds the value and the next load writes it to
        // the store again.
        db::inAction(connection, [&](db::Transaction &tr) {
            db::Query q(tr, sql + QStringLiteral(" where ProfileID=:PID"));
            q.setParam(QStringLiteral("PID"), profileId);
            q.execute();
        });
        out.Moved = true;
    }

    // Skipped after a refused write, so that the value taken from the row is not replaced by what
    // the store holds.
    if (passwordStored) {
        out.Password = readSecret(passwordName).value_or(QString());
    }
    out.PasswordMissing = out.Password.isEmpty();
    // When the key was not asked for, ApiKeyMissing stays false, which then says nothing about the
    // store.
    if (withApiKey) {
        if (apiKeyStored)
            out.ApiKey = readSecret(apiKeyName).value_or(QString());
        out.ApiKeyMissing = out.ApiKey.isEmpty();
    }
    return out;
}

} // namespace pennant
