#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace pennant::net {

// An FTP proxy of the user-and-password kind: the client connects to the proxy and logs in as
// "user@proxyuser@host" with the password "password@proxypassword".
struct FtpProxy
{
    QString host;
    int port = 21;
    QString user;
    QString password;
};

struct FtpLogin
{
    QString host;     // a host name or address; an "ftp://" prefix and a ":port" suffix are accepted
    int port = 21;
    QString user;
    QString password;
    bool passive = true;
    std::optional<FtpProxy> proxy;
    int timeoutMs = 30000;
};

// Where a login really goes and with what credentials, the proxy taken into account.
struct FtpEndpoint
{
    QString url; // "ftp://host:port/"
    QString user;
    QString password;
};

// "ftp://host:port/" for a host as FtpLogin accepts it; IPv6 addresses are bracketed.
QString ftpUrl(const QString &host, int port);
FtpEndpoint ftpEndpoint(const FtpLogin &login);

// One FTP connection: open() connects and logs in (binary transfer type); the connection stays
// open until close() or destruction, which says goodbye to the server.
class FtpSession
{
public:
    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession &) = delete;
    FtpSession &operator=(const FtpSession &) = delete;

    // On failure `error` holds the reason (the server's or the network's own words).
    bool open(const FtpLogin &login, QString *error);
    void close();
    bool isOpen() const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

} // namespace pennant::net
