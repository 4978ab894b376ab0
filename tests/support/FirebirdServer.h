#pragma once
// Starts a Firebird server (/usr/sbin/firebird) for a test on a free port of
// 127.0.0.1 and stops it when the object goes. The server uses the machine's
// installation and its SYSDBA password (/etc/firebird/3.0/SYSDBA.password).
// Servers of one installation share its security database, which a running
// server keeps locked: a second one started beside it refuses every login.
// So one server runs at a time on the machine; start() waits for the one of
// another test program to stop (a lock file, /tmp/pennant-firebird-server.lock,
// whatever TMPDIR says). It checks that the port it chose is held by its own
// server before it says the server is up.
//
//     FirebirdServer server;
//     if (!server.start())
//         GTEST_SKIP() << server.error();
//     params.database = server.location("/tmp/x.fdb");   // "127.0.0.1/<port>:/tmp/x.fdb"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QProcess>
#include <QString>

#include <memory>

namespace pennant::test {

class FirebirdServer
{
public:
    FirebirdServer() = default;
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Starts and waits (up to timeoutMs) until the port accepts connections.
    // False, with error() saying why, when it cannot run here.
    bool start(int timeoutMs = 15000);
    void stop();

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }
    QString location(const QString &path) const { return host() + QLatin1Char(':') + path; }
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return m_password; }
    QString error() const { return m_error; }

    // A TCP port on 127.0.0.1 that nothing listens on right now.
    static int freePort();

private:
    QProcess m_process;
    std::unique_ptr<QLockFile> m_lock;
    int m_port = 0;
    QString m_password;
    QString m_error;
};

// A test suite whose tests share one server: started before the first test,
// stopped after the last. When no server can run here every test is skipped,
// saying why; a derived SetUp calls this one first and returns when
// IsSkipped().
template <class Base = ::testing::Test>
class WithFirebirdServer : public Base
{
protected:
    static void SetUpTestSuite()
    {
        skipReason.clear();
        server = new FirebirdServer;
        if (!server->start())
            skipReason = server->error();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        Base::SetUp();
        if (!skipReason.isEmpty())
            GTEST_SKIP() << "no Firebird server can run here: " << skipReason.toStdString();
    }
    static inline FirebirdServer *server = nullptr;
    static inline QString skipReason;
};

} // namespace pennant::test
