/*
 * Turns a login as typed into an address and credentials, then logs in to that FTP server through
 * libcurl and keeps the connection. open() asks ftpEndpoint() where to go, which builds its URL
 * with ftpUrl(); both use splitHost() to separate a port from the host text. A session counts as
 * open while m_handle is set, and open() sets it only after the login succeeded.
 */
#include "platform/net/Ftp.h"

#include "platform/net/Curl.h"

namespace pennant::net {

using detail::Easy;

namespace {

// Splits "ftp://host:port/path" or "host:port" into host and port; a bare IPv6 address stays whole.
void splitHost(const QString &text, QString *host, int *port)
{
    QString h = text.trimmed();
    if (const qsizetype scheme = h.indexOf(QLatin1String("://")); scheme >= 0)
        h = h.mid(scheme + 3);
    if (const qsizetype slash = h.indexOf(QLatin1Char('/')); slash >= 0)
        h = h.left(slash);
    if (h.startsWith(QLatin1Char('['))) {
        // For "[::1]:2121" the bracket closes at index 4, so the port text starts at 6 and the
        // host becomes "::1".
        const qsizetype close = h.indexOf(QLatin1Char(']'));
        if (close > 0) {
            bool ok = false;
            const int p = h.mid(close + 2).toInt(&ok);
            if (ok && h.mid(close + 1, 1) == QLatin1String(":"))
                *port = p;
            h = h.mid(1, close - 1);
        }
    } else if (h.count(QLatin1Char(':')) == 1) {
        // Text after the colon that is no number leaves the caller's port as it was, but is still
        // cut from the host.
        bool ok = false;
        const int p = h.section(QLatin1Char(':'), 1).toInt(&ok);
        if (ok)
            *port = p;
        h = h.section(QLatin1Char(':'), 0, 0);
    }
    *host = h;
}

} // namespace

QString ftpUrl(const QString &hostText, int port)
{
    QString host;
    // A port written in the host text replaces the argument: "files:2121" with port 21 ends up as
    // host "files", port 2121.
    splitHost(hostText, &host, &port);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("ftp://%1:%2/").arg(host).arg(port);
}

FtpEndpoint ftpEndpoint(const FtpLogin &login)
{
    if (!login.proxy)
        return {ftpUrl(login.host, login.port), login.user, login.password};
    QString host;
    int port = login.port;
    splitHost(login.host, &host, &port);
    // The URL names the proxy, so the real server's port travels in the user name: "u", proxy user
    // "p" and "files:2121" make "u@p@files:2121".
    if (port != 21)
        host += QLatin1Char(':') + QString::number(port);
    return {ftpUrl(login.proxy->host, login.proxy->port),
            login.user + QLatin1Char('@') + login.proxy->user + QLatin1Char('@') + host,
            login.password + QLatin1Char('@') + login.proxy->password};
}

struct FtpSession::Handle
{
    Easy easy;
};

FtpSession::FtpSession() = default;

FtpSession::~FtpSession()
{
    close();
}

bool FtpSession::isOpen() const
{
    return m_handle != nullptr;
}

void FtpSession::close()
{
    m_handle.reset(); // cleaning the handle up sends QUIT on the cached connection
}

bool FtpSession::open(const FtpLogin &login, QString *error)
{
    // The earlier connection is dropped first, so a failed open() leaves the session closed.
    close();
    auto handle = std::make_unique<Handle>();
    CURL *c = handle->easy.get();
    if (!c) {
        if (error)
            *error = QStringLiteral("Cannot start a transfer");
        return false;
    }
    const FtpEndpoint ep = ftpEndpoint(login);
    const QByteArray url = ep.url.toUtf8();
    const QByteArray user = ep.user.toUtf8();
    const QByteArray password = ep.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L); // log in, transfer nothing
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(login.timeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(login.timeoutMs));
    if (!login.passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        if (error)
            *error = handle->easy.errorText(code);
        return false;
    }
    // Only the pointer moves; Easy stays in place, and with it the error buffer whose address
    // libcurl holds.
    m_handle = std::move(handle);
    return true;
}

} // namespace pennant::net
