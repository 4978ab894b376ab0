/*
 * Checks how FTP addresses and proxy logins are put together, and how a session opens, fails and
 * closes against a running server. The address test works on text alone, while each fixture test
 * starts its own server over a temporary folder. Logins built by loginTo go both to ftpEndpoint
 * and to FtpSession::open, so the combined proxy login is checked once as text and once by a
 * server that knows it as an account.
 */
#include "LocalServer.h"
#include "ClosedPort.h"
#include "platform/net/Ftp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pennant::net;
using pennant::testing::LocalServer;

namespace {

FtpLogin loginTo(const QString &host, int port, const QString &user, const QString &password, bool passive = true)
{
    FtpLogin login;
    login.host = host;
    login.port = port;
    login.user = user;
    login.password = password;
    login.passive = passive;
    return login;
}

} // namespace

TEST(FtpAddress, UrlsAndProxyLogins)
{
    // The second argument is a default: a port inside the address wins, as 2121 does over 21. A
    // path such as /pub/ is dropped, and a bare IPv6 address gets brackets so that its colons are
    // not read as a port.
    EXPECT_EQ(ftpUrl("ftp.example.org", 21), "ftp://ftp.example.org:21/");
    EXPECT_EQ(ftpUrl("ftp://ftp.example.org/pub/", 21), "ftp://ftp.example.org:21/");
    EXPECT_EQ(ftpUrl("ftp.example.org:2121", 21), "ftp://ftp.example.org:2121/");
    EXPECT_EQ(ftpUrl("::1", 21), "ftp://[::1]:21/");
    EXPECT_EQ(ftpUrl("[::1]:990", 21), "ftp://[::1]:990/");

    FtpLogin login = loginTo("ftp.example.org", 21, "anonymous", "me@example.org");
    FtpEndpoint ep = ftpEndpoint(login);
    EXPECT_EQ(ep.url, "ftp://ftp.example.org:21/");
    EXPECT_EQ(ep.user, "anonymous");
    EXPECT_EQ(ep.password, "me@example.org");

    // Behind a proxy the URL names the proxy alone; the real host travels at the end of the user
    // name, and the proxy's password follows the login's own.
    login.proxy = FtpProxy{"proxy.local", 80, "puser", "ppass"};
    ep = ftpEndpoint(login);
    EXPECT_EQ(ep.url, "ftp://proxy.local:80/");
    EXPECT_EQ(ep.user, "anonymous@puser@ftp.example.org");
    EXPECT_EQ(ep.password, "me@example.org@ppass");
}

class Ftp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LocalServer::hasFtpServer()) << "python3-pyftpdlib is missing: run scripts/setup.sh";
        // The second account is the combined form that the proxy test's login turns into.
        ASSERT_TRUE(server.startFtp(root.path(), {{"beta", "secret"}, {"beta@puser@updates.example", "secret@ppass"}}));
    }
    QTemporaryDir root;
    LocalServer server;
};

TEST_F(Ftp, LogsInAndStaysConnectedUntilClosed)
{
    for (bool passive : {true, false}) {
        FtpSession session;
        QString error;
        const FtpLogin login = loginTo("127.0.0.1", server.port(), "beta", "secret", passive);
        ASSERT_TRUE(session.open(login, &error)) << error.toStdString();
        EXPECT_TRUE(session.isOpen());
        session.close();
        EXPECT_FALSE(session.isOpen());
    }
}

TEST_F(Ftp, ARefusedLoginGivesTheServersAnswer)
{
    FtpSession session;
    QString error;
    EXPECT_FALSE(session.open(loginTo("127.0.0.1", server.port(), "beta", "wrong"), &error));
    EXPECT_FALSE(session.isOpen());
    EXPECT_TRUE(error.contains("530")) << error.toStdString();

    const pennant::testing::ClosedPort closed;
    EXPECT_FALSE(session.open(loginTo("127.0.0.1", closed.port(), "beta", "secret"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The proxy is a plain FTP server that receives the combined login.
TEST_F(Ftp, UserAndPasswordProxyLogin)
{
    FtpSession session;
    QString error;
    FtpLogin login = loginTo("updates.example", 21, "beta", "secret");
    login.proxy = FtpProxy{"127.0.0.1", server.port(), "puser", "ppass"};
    ASSERT_TRUE(session.open(login, &error)) << error.toStdString();
    // The combined password becomes secret@nope, which matches no account.
    login.proxy->password = "nope";
    EXPECT_FALSE(session.open(login, &error));
}
