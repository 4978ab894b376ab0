#pragma once
// The credentials of uploader profiles, kept in the workstation's secret store
// (settings::SecretStore: the desktop keyring, else the owner-only file), never
// in the profile row. Each is named by the database and the profile:
//
//   "Uploader Password <profile> <database>"   the account password (KBYPASSWORD)
//   "Uploader API Key <profile> <database>"    type 6: the warehouse API key (KBYUSERNAME)
//
// A value still found in the profile's column (written there by an older
// program) moves to the store at its first load: stored, then the column
// emptied in one transaction of its own. Should the store refuse it, the column
// keeps it and the value serves the caller this once.
//
//   TUploaderCredentials c = ReadUploaderCredentials(conn, 1, false);
//   if (c.PasswordMissing) ... offer the set-up
//   StoreUploaderPassword(conn.database(), 1, typed);   // the set-up and the start-up wizard

#include <QString>

namespace pennant {

namespace db {
class Connection;
}

QString UploaderPasswordSecretName(const QString &database, int profileId);
QString UploaderApiKeySecretName(const QString &database, int profileId);

struct TUploaderCredentials {
    QString Password;
    QString ApiKey;               // only read for the warehouse profile (WithApiKey)
    bool PasswordMissing = false; // nothing stored for this profile on this workstation
    bool ApiKeyMissing = false;
    bool Moved = false;           // a value was moved out of the profile row now
};

// The stored credentials of ProfileID of the connection's database, moving a
// value still in the row there first. WithApiKey: the API key too (from
// KBYUSERNAME). Database errors pass to the caller (nothing is half moved).
TUploaderCredentials ReadUploaderCredentials(db::Connection &connection, int profileId, bool withApiKey);

// Stores (an empty value: forgets) the password or API key of a profile.
// EInOutError when the store cannot be written.
void StoreUploaderPassword(const QString &database, int profileId, const QString &password);
void StoreUploaderApiKey(const QString &database, int profileId, const QString &apiKey);

} // namespace pennant
