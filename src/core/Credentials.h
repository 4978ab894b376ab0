#pragma once
// The database server accounts of the program and their credentials files.
//
// Two INI files hold the accounts the program connects with: "pennantry.ini"
// the administrator ("sysdba"), "user.ini" the everyday user
// ("EVERYDAYUSER"). Section "Setup", keys "Access1" (user) and "Access2"
// (password), each enciphered by EncryptText. A missing file is written with
// its account's defaults; a file that cannot be read or deciphered gives the
// defaults. The default passwords are settings ("Admin Default Password",
// "User Default Password" in the machine store) whose defaults are the
// built-in values.
//
// Where the files are: a file beside the program is read (and rewritten)
// there, as an installation may put one there; otherwise the file is in the
// folder of the machine settings store, so that the program folder may be
// read-only. The program writes a file owner-only from the moment it exists,
// with the user only: the password goes to the secret store (the desktop
// keyring where one runs, else the owner-only secrets file), under the name
// CredentialsSecretName(path). A file that has an "Access2" (written by hand
// or by an older version) is read as it is.
//
// EncryptText / DecryptText: Blowfish (ECB, PKCS#7 filling of the last block)
// with a 128-bit key, the MD5 digest of the credential pass phrase (the
// machine setting "Credential Pass Phrase", by default the built-in phrase),
// written as Base64. DecryptText returns nothing for a text that is not such a
// cipher text.
//
// Services of the database server used by the start, the Data Manager and the
// upgrade: TestServerLogin and SetDatabaseDialect. A server is "host" or
// "host/port"; an empty server is the engine this program reaches for local
// databases (the embedded engine, which checks no password).

#include <QString>
#include <optional>

namespace pennant {

struct ServerCredentials {
    QString user;
    QString password;
};

QString EncryptText(const QString &text);
std::optional<QString> DecryptText(const QString &cipherText);

// The defaults of an account.
ServerCredentials DefaultCredentials(bool administrator);

// The everyday account works under the role EVERYDAYUSER, which the schema
// grants every right. Firebird 3 refuses a login that has a role's name, so
// where the account's user is "EVERYDAYUSER" the login is the user named by
// the machine setting "Everyday User Name" (default "PYCUSER", to whom the
// schema grants the role); any other user name is the login as it is. On a
// server that user must exist in the server's security database.
QString EverydayRoleName();
QString EverydayLoginName(const QString &accountUser);

// The credentials file FileName in Folder; with no folder, beside the program
// when it is there, else in the folder of the machine settings store (which is
// made when it is not there yet).
QString CredentialsFilePath(const QString &fileName, const QString &folder = {});
// The secret-store name of the password of the credentials file at Path.
QString CredentialsSecretName(const QString &path);
// Writes the credentials file at Path: the password to the secret store, then
// the file with "Access1=" + EncipheredUser, owner-only from its creation.
// EPYCException "Unable to create file <path>\r\nYou do not have sufficient
// access to this folder" when either cannot be written.
void StoreCredentialsFile(const QString &path, const QString &encipheredUser, const QString &password);

// Reads the credentials file of the account (CredentialsFilePath of its name
// and Folder). A missing file is created with the defaults
// (StoreCredentialsFile, and its EPYCException when that fails).
ServerCredentials ReadDatabaseCredentials(bool administrator, const QString &folder = {});

// Logs User and Password in to the services manager of Server. A refusal (or
// a server that cannot be reached) is thrown as a NamedFailure naming
// "testing system password" with the engine's message. The password is never
// logged or shown.
void CheckServerLogin(const QString &user, const QString &password, const QString &server = {});
// Whether they log in: the same, a refusal giving false.
bool TestServerLogin(const QString &user, const QString &password, const QString &server = {});

// Sets the SQL dialect of Database (its path as the server sees it) through
// the services manager of Server, logged in with the administrator's
// credentials (ReadDatabaseCredentials(true, CredentialsFolder)). A failure
// to reach or log in to the services manager is thrown as it is (db::DbError);
// a failure while setting as a NamedFailure naming "setting SQL dialect".
void SetDatabaseDialect(const QString &server, const QString &database, int dialect,
                        const QString &credentialsFolder = {});

} // namespace pennant
