/*
 * Finds, reads, creates and uses the accounts with which the program logs in to the database
 * server. ReadDatabaseCredentials picks the file, deciphers the user and takes the password from
 * the file or the secret store, falling back to DefaultCredentials when either is missing or
 * unreadable. The login functions hand such a pair to the services manager, and EverydayLoginName
 * gives the login that stands for the everyday role. The define must precede the OpenSSL header,
 * whose Blowfish functions are marked deprecated.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "core/Credentials.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <platform/db/DbError.h>
#include <platform/db/Services.h>

#include <platform/settings/IniFile.h>
#include <platform/settings/SecretStore.h>
#include <platform/settings/SettingsStore.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/blowfish.h>

#include <functional>

namespace pennant {

namespace {
const QString BuiltInPassPhrase = QStringLiteral("583920174655810293746");

// The phrase is read afresh at each use. After a change of the setting, texts enciphered earlier
// will normally no longer decipher, and ReadDatabaseCredentials then returns the defaults.
QByteArray cipherKey()
{
    const QString phrase =
        ReadSetting(QStringLiteral("Credential Pass Phrase"), BuiltInPassPhrase, QStringLiteral("S"), true, ProductKey)
            .toString();
    return QCryptographicHash::hash(phrase.toUtf8(), QCryptographicHash::Md5);
}

// Works on whole blocks of 8 bytes; a shorter tail would come out as zero bytes. Both callers
// prevent that: EncryptText fills the last block and DecryptText refuses other lengths.
QByteArray blowfish(const QByteArray &data, bool encrypt)
{
    const QByteArray key = cipherKey();
    BF_KEY bf;
    BF_set_key(&bf, key.size(), reinterpret_cast<const unsigned char *>(key.constData()));
    QByteArray out(data.size(), '\0');
    for (int i = 0; i + 8 <= data.size(); i += 8)
        BF_ecb_encrypt(reinterpret_cast<const unsigned char *>(data.constData() + i),
                       reinterpret_cast<unsigned char *>(out.data() + i), &bf, encrypt ? BF_ENCRYPT : BF_DECRYPT);
    return out;
}
} // namespace

QString EncryptText(const QString &text)
{
    QByteArray plain = text.toUtf8();
    // The fill is 1 to 8 bytes, each holding the fill's length: 6 bytes of text get two bytes of
    // value 2, and 8 bytes get a whole extra block of 8s. There is always a fill, so DecryptText
    // can rely on the last byte.
    const int fill = 8 - plain.size() % 8;
    plain.append(QByteArray(fill, char(fill)));
    return QString::fromLatin1(blowfish(plain, true).toBase64());
}

std::optional<QString> DecryptText(const QString &cipherText)
{
    // A character outside the Base64 alphabet ends the decoding with nothing, where Qt's default
    // would skip it and decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(cipherText.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 8 != 0)
        return std::nullopt;
    QByteArray plain = blowfish(decoded.decoded, false);
    // The unsigned cast keeps bytes above 127 from turning negative where char is signed. The
    // range test also keeps the loop below from starting before the text, which holds at least 8
    // bytes here.
    const int fill = static_cast<unsigned char>(plain.back());
    if (fill < 1 || fill > 8)
        return std::nullopt;
    // Every fill byte must repeat the length. This is what usually exposes a text enciphered with
    // another key.
    for (int i = plain.size() - fill; i < plain.size(); ++i)
        if (plain.at(i) != char(fill))
            return std::nullopt;
    plain.chop(fill);
    return QString::fromUtf8(plain);
}

ServerCredentials DefaultCredentials(bool administrator)
{
    if (administrator)
        return {QStringLiteral("sysdba"),
                ReadSetting(QStringLiteral("Admin Default Password"), QStringLiteral("bramod"), QStringLiteral("S"),
                            true, ProductKey)
                    .toString()};
    // The user name is fixed for each account; only the password can be replaced by a setting.
    return {QStringLiteral("EVERYDAYUSER"),
            ReadSetting(QStringLiteral("User Default Password"), QStringLiteral("tulivexo"), QStringLiteral("S"), true,
                        ProductKey)
                .toString()};
}

QString CredentialsFilePath(const QString &fileName, const QString &folder)
{
    if (!folder.isEmpty())
        return QDir(folder).filePath(fileName);
    // A file beside the program wins even when the settings folder holds one too. The path
    // returned at the end need not exist yet, which is how ReadDatabaseCredentials learns that it
    // must create the file.
    const QString beside = QDir(settings::programFolder()).filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    const QString folderOfSettings = QFileInfo(settings::storeFile(true)).absolutePath();
    QDir().mkpath(folderOfSettings); // the settings store's own folder, made on first use
    return QDir(folderOfSettings).filePath(fileName);
}

QString CredentialsSecretName(const QString &path)
{
    // The absolute, cleaned path makes different spellings of one path share a secret. It also
    // ties the password to the place: a file moved elsewhere no longer finds it.
    return QStringLiteral("Database Credentials ") + QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void StoreCredentialsFile(const QString &path, const QString &encipheredUser, const QString &password)
{
    const auto failure = [&] {
        return EPYCException(QStringLiteral("Unable to create file ") + QDir::toNativeSeparators(path) +
                             QStringLiteral("\r\nYou do not have sufficient access to this folder"));
    };
    // The folder first: a secret is not stored for a file that cannot be made.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw failure();
    // The secret goes before the file. In the other order, a failing secret store would leave a
    // file without a password, and later reads would find it and quietly use the defaults instead
    // of trying to create it again.
    try {
        settings::SecretStore::write(CredentialsSecretName(path), password);
    } catch (const std::exception &) {
        throw failure();
    }
    // The user arrives enciphered as Base64, so Latin-1 loses nothing.
    const QByteArray text = "[Setup]\r\nAccess1=" + encipheredUser.toLatin1() + "\r\n";
    // An empty result means success here, so a text that is not empty becomes the failure.
    if (!settings::writeFileAtomically(path, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner).isEmpty())
        throw failure();
}

QString EverydayRoleName()
{
    return QStringLiteral("EVERYDAYUSER");
}

QString EverydayLoginName(const QString &accountUser)
{
    // Compared trimmed and without regard to case, so "everydayuser " is mapped as well; "sysdba"
    // passes through unchanged.
    if (accountUser.trimmed().compare(EverydayRoleName(), Qt::CaseInsensitive) != 0)
        return accountUser;
    return ReadSetting(QStringLiteral("Everyday User Name"), QStringLiteral("PYCUSER"), QStringLiteral("S"), true,
                       ProductKey)
        .toString();
}

ServerCredentials ReadDatabaseCredentials(bool administrator, const QString &folder)
{
    const QString path =
        CredentialsFilePath(administrator ? QStringLiteral("pennantry.ini") : QStringLiteral("user.ini"), folder);
    const ServerCredentials defaults = DefaultCredentials(administrator);
    if (!QFileInfo::exists(path)) {
        // The defaults are returned directly after the file is made; later calls take the user
        // from the file and the password from the secret store.
        StoreCredentialsFile(path, EncryptText(defaults.user), defaults.password);
        return defaults;
    }
    // A missing key reads as a fixed text that does not decipher: the defaults.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return defaults;
    QString user, password;
    bool inSetup = false, hasPassword = false;
    // Keys count only inside "[Setup]", and any other section header ends it. With a repeated key
    // the last one wins. Trimming removes the CR left over from the split at LF.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSetup = line.compare(QStringLiteral("[Setup]"), Qt::CaseInsensitive) == 0;
        else if (inSetup && line.startsWith(QStringLiteral("Access1="), Qt::CaseInsensitive))
            user = line.mid(8);
        else if (inSetup && line.startsWith(QStringLiteral("Access2="), Qt::CaseInsensitive)) {
            // The flag separates an "Access2=" with no value, which leads to the defaults, from a
            // file with no such line, whose password is looked up in the secret store.
            password = line.mid(8);
            hasPassword = true;
        }
    }
    // The space in the fixed text is no Base64 character, so DecryptText returns nothing for it.
    const auto u = DecryptText(user.isEmpty() ? QStringLiteral("dolmex qit") : user);
    std::optional<QString> p;
    if (hasPassword)
        p = DecryptText(password.isEmpty() ? QStringLiteral("dolmex qit") : password);
    else if (const auto secret = settings::SecretStore::read(CredentialsSecretName(path)))
        p = *secret;
    // User and password are taken together or not at all, so a user from the file is never paired
    // with a default password.
    if (!u || !p)
        return defaults;
    return {*u, *p};
}

void CheckServerLogin(const QString &user, const QString &password, const QString &server)
{
    NamingFailures(QStringLiteral("testing system password"),
                   [&] { db::Services(db::ServiceParams{server, user, password}).checkLogin(); });
}

bool TestServerLogin(const QString &user, const QString &password, const QString &server)
{
    try {
        CheckServerLogin(user, password, server);
        return true;
    } catch (const NamedFailure &) {
        // Only a NamedFailure counts as a refused login; an exception of another type still
        // reaches the caller.
        return false;
    }
}

void SetDatabaseDialect(const QString &server, const QString &database, int dialect, const QString &credentialsFolder)
{
    // Reading the credentials can create a missing administrator file, so its EPYCException may
    // also come from here.
    const ServerCredentials admin = ReadDatabaseCredentials(true, credentialsFolder);
    db::Services services(db::ServiceParams{server, admin.user, admin.password});
    // Logging in as a step of its own keeps a connection or login failure apart from a failure to
    // set the dialect, which alone gets the step's name.
    services.checkLogin(); // a failure here goes to the caller as it is
    NamingFailures(QStringLiteral("setting SQL dialect"), [&] { services.setSqlDialect(database, dialect); });
}

} // namespace pennant
