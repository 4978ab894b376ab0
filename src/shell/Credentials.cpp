/*
 * Encrypts and decrypts short texts with Blowfish, keeps a database login in an ini file, and uses
 * such a login with a Firebird services manager. EncryptText and DecryptText share one key, so a
 * text reads back only under the pass phrase it was written with. ReadDatabaseCredentials builds
 * on both and falls back to DefaultCredentials. ServiceSession holds one attachment:
 * TestServerLogin merely opens it, SetDatabaseDialect also runs a task through it. The define must
 * stand before the OpenSSL header, which marks the BF_ functions as deprecated.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "shell/Credentials.h"

#include "shell/EPYCException.h"
#include "shell/services/ErrorBox.h"

#include <platform/db/DbError.h>

#include <platform/settings/IniFile.h>
#include <platform/settings/SettingsStore.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/blowfish.h>

#include <firebird/Interface.h>

#include <functional>

namespace pennant {

namespace {
const QString BuiltInPassPhrase = QStringLiteral("583920174655810293746");

// The key is the 16-byte MD5 digest of the phrase's UTF-8 bytes. The setting is read at every
// call, so changing it makes texts already stored undecipherable.
QByteArray cipherKey()
{
    const QString phrase =
        ReadSetting(QStringLiteral("Credential Pass Phrase"), BuiltInPassPhrase, QStringLiteral("S"), true, ProductKey)
            .toString();
    return QCryptographicHash::hash(phrase.toUtf8(), QCryptographicHash::Md5);
}

// Works block by block (ECB), each 8 bytes on their own. A tail shorter than 8 bytes would come
// out as zeros, so the input must be a multiple of 8: EncryptText pads to that and DecryptText
// checks it.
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
    // Pads with 1 to 8 bytes, each holding the count: 5 bytes of text get three bytes of value 3,
    // and 8 bytes get eight more of value 8. A full block still gets padding, so the last byte can
    // be relied on to tell how much to strip.
    const int fill = 8 - plain.size() % 8;
    plain.append(QByteArray(fill, char(fill)));
    return QString::fromLatin1(blowfish(plain, true).toBase64());
}

// Gives nullopt for text that is not strict Base64, not whole blocks, or wrongly padded after
// deciphering. An encrypted empty text is one block of padding and comes back as an empty string,
// which is not a failure.
std::optional<QString> DecryptText(const QString &cipherText)
{
    const auto decoded = QByteArray::fromBase64Encoding(cipherText.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 8 != 0)
        return std::nullopt;
    QByteArray plain = blowfish(decoded.decoded, false);
    const int fill = static_cast<unsigned char>(plain.back());
    // The range is checked before the loop because fill sets where it starts: plain has at least 8
    // bytes here, so a fill of at most 8 keeps the index from going negative.
    if (fill < 1 || fill > 8)
        return std::nullopt;
    for (int i = plain.size() - fill; i < plain.size(); ++i)
        if (plain.at(i) != char(fill))
            return std::nullopt;
    plain.chop(fill);
    return QString::fromUtf8(plain);
}

// Only the password can be replaced by a setting; the user name is fixed for each of the two
// roles.
ServerCredentials DefaultCredentials(bool administrator)
{
    if (administrator)
        return {QStringLiteral("sysdba"),
                ReadSetting(QStringLiteral("Admin Default Password"), QStringLiteral("bramod"), QStringLiteral("S"),
                            true, ProductKey)
                    .toString()};
    return {QStringLiteral("EVERYDAYUSER"),
            ReadSetting(QStringLiteral("User Default Password"), QStringLiteral("tulivexo"), QStringLiteral("S"), true,
                        ProductKey)
                .toString()};
}

// Throws only when the file is absent and cannot be created. A file that exists but cannot be
// opened gives the defaults without a message.
ServerCredentials ReadDatabaseCredentials(bool administrator, const QString &folder)
{
    const QString dir = folder.isEmpty() ? settings::programFolder() : folder;
    const QString path =
        QDir(dir).filePath(administrator ? QStringLiteral("pennantry.ini") : QStringLiteral("user.ini"));
    const ServerCredentials defaults = DefaultCredentials(administrator);
    if (!QFileInfo::exists(path)) {
        // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
        // file that the next call would take for an existing one.
        QSaveFile f(path);
        bool ok = f.open(QIODevice::WriteOnly);
        if (ok) {
            f.write("[Setup]\r\nAccess1=" + EncryptText(defaults.user).toLatin1() + "\r\nAccess2=" +
                    EncryptText(defaults.password).toLatin1() + "\r\n");
            ok = f.commit();
        }
        if (!ok)
            throw EPYCException(QStringLiteral("Unable to create file ") + path +
                                QStringLiteral("\r\nYou do not have sufficient access to this folder"));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return defaults;
    }
    // A missing key reads as a fixed text that does not decipher: the defaults.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return defaults;
    QString user, password;
    bool inSetup = false;
    // Splitting at the line feed leaves the carriage return, which trimmed() removes. The value is
    // everything after the 8 characters of the key and its equals sign, not a split at '=', since
    // Base64 may itself end in '='. If a key is repeated, the last one wins.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSetup = line.compare(QStringLiteral("[Setup]"), Qt::CaseInsensitive) == 0;
        else if (inSetup && line.startsWith(QStringLiteral("Access1="), Qt::CaseInsensitive))
            user = line.mid(8);
        else if (inSetup && line.startsWith(QStringLiteral("Access2="), Qt::CaseInsensitive))
            password = line.mid(8);
    }
    // The space in the fixed text is no Base64 character, so strict decoding rejects it. The two
    // values stand or fall together: if either fails to decipher, both defaults are used, never a
    // stored name with a default password.
    const auto u = DecryptText(user.isEmpty() ? QStringLiteral("dolmex qit") : user);
    const auto p = DecryptText(password.isEmpty() ? QStringLiteral("dolmex qit") : password);
    if (!u || !p)
        return defaults;
    return {*u, *p};
}

namespace {

using namespace Firebird;

// The engine's message of a failed call.
QString engineMessage(IUtil *util, const FbException &e)
{
    char text[1024];
    util->formatStatus(text, sizeof text, e.getStatus());
    return QString::fromUtf8(text).trimmed();
}

// A session with a services manager: attached in the constructor (DbError
// when the server cannot be reached or refuses the login), detached when it
// goes.
class ServiceSession
{
public:
    ServiceSession(const QString &server, const QString &user, const QString &password)
        : m_master(fb_get_master_interface()), m_util(m_master->getUtilInterface()),
          m_provider(m_master->getDispatcher())
    {
        ThrowStatusWrapper st(m_master->getStatus());
        IXpbBuilder *spb = nullptr;
        try {
            spb = m_util->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
            if (!user.isEmpty())
                spb->insertString(&st, isc_spb_user_name, user.toUtf8().constData());
            if (!password.isEmpty())
                spb->insertString(&st, isc_spb_password, password.toUtf8().constData());
            // Declares the strings of this block as UTF-8, matching the toUtf8() conversions.
            spb->insertTag(&st, isc_spb_utf8_filename);
            // An empty server means the local manager, "service_mgr"; a server "host" gives
            // "host:service_mgr".
            const QByteArray name =
                (server.isEmpty() ? QStringLiteral("service_mgr") : server + QStringLiteral(":service_mgr")).toUtf8();
            m_service = m_provider->attachServiceManager(&st, name.constData(), spb->getBufferLength(&st),
                                                         spb->getBuffer(&st));
            spb->dispose();
        } catch (const FbException &e) {
            const QString message = engineMessage(m_util, e);
            if (spb)
                spb->dispose();
            // The destructor does not run for an object whose constructor throws, so the status
            // and the provider are let go here.
            st.dispose();
            m_provider->release();
            throw db::DbError(message);
        }
        st.dispose();
    }
    // No exception may leave the destructor. A successful detach also gives up the service object;
    // after a failed one its reference is released by hand. The provider goes last.
    ~ServiceSession()
    {
        if (m_service) {
            ThrowStatusWrapper st(m_master->getStatus());
            try {
                m_service->detach(&st);
            } catch (const FbException &) {
                m_service->release();
            }
            st.dispose();
        }
        m_provider->release();
    }
    ServiceSession(const ServiceSession &) = delete;
    ServiceSession &operator=(const ServiceSession &) = delete;

    // Runs one task to its end; DbError with the engine's message on failure.
    void run(const std::function<void(IXpbBuilder *, ThrowStatusWrapper &)> &fill)
    {
        ThrowStatusWrapper st(m_master->getStatus());
        IXpbBuilder *spb = nullptr;
        try {
            spb = m_util->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
            fill(spb, st);
            // start() returns once the task is launched, not when it is done; the loop below does
            // the waiting.
            m_service->start(&st, spb->getBufferLength(&st), spb->getBuffer(&st));
            // The task has ended when the manager has no more lines to give.
            const unsigned char receive[] = {isc_info_svc_line};
            unsigned char buf[1024];
            for (;;) {
                m_service->query(&st, 0, nullptr, sizeof receive, receive, sizeof buf, buf);
                if (buf[0] != isc_info_svc_line)
                    break;
                // A reply is a tag byte, a two-byte length with the low byte first, then the text:
                // bytes 5 and 1 mean 5 + 256 = 261. Only the length matters here, zero being the
                // end; the text is dropped.
                const unsigned len = unsigned(buf[1]) | (unsigned(buf[2]) << 8);
                if (len == 0)
                    break;
            }
            spb->dispose();
        } catch (const FbException &e) {
            const QString message = engineMessage(m_util, e);
            if (spb)
                spb->dispose();
            st.dispose();
            throw db::DbError(message);
        }
        st.dispose();
    }

private:
    IMaster *m_master;
    IUtil *m_util;
    IProvider *m_provider;
    IService *m_service = nullptr;
};

} // namespace

// Attaching is the whole test: the session detaches again as the function returns.
bool TestServerLogin(const QString &user, const QString &password, bool showError, const QString &server)
{
    try {
        ServiceSession session(server, user, password);
        return true;
    } catch (const db::DbError &e) {
        if (showError)
            ShowErrorMessage(e.message(), QStringLiteral("testing system password"));
        return false;
    }
}

// False means the task itself failed, which has been shown to the user. Trouble before that, in
// reading the administrator's login or attaching, is thrown instead, so callers must handle both.
bool SetDatabaseDialect(const QString &server, const QString &database, int dialect, const QString &credentialsFolder)
{
    const ServerCredentials admin = ReadDatabaseCredentials(true, credentialsFolder);
    ServiceSession session(server, admin.user, admin.password); // a failure here goes to the caller
    try {
        session.run([&](IXpbBuilder *spb, ThrowStatusWrapper &st) {
            // The action tag must come first, as the items after it are read as its arguments.
            spb->insertTag(&st, isc_action_svc_properties);
            spb->insertString(&st, isc_spb_dbname, database.toUtf8().constData());
            spb->insertInt(&st, isc_spb_prp_set_sql_dialect, dialect);
        });
        return true;
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("setting SQL dialect"));
        return false;
    }
}

} // namespace pennant
