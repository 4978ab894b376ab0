#pragma once

// Real servers for tests, started on 127.0.0.1 on a free port and stopped with the object:
// an HTTP server (python3 -m http.server) serving a folder, and an FTP server (Debian's
// python3-pyftpdlib) with a list of users.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

namespace pennant::testing {

class LocalServer
{
public:
    ~LocalServer() { stop(); }

    static QString python()
    {
        // Debian's interpreter carries the Debian python packages (pyftpdlib)
        return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
    }

    static bool hasFtpServer()
    {
        return QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}) == 0;
    }

    // A port nobody listens on right now.
    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool startHttp(const QString &root)
    {
        return start([&](int port) {
            return QStringList{QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                               QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), root,
                               QString::number(port)};
        });
    }

    // users: (name, password) pairs, each with full rights on `root`.
    bool startFtp(const QString &root, const QList<std::pair<QString, QString>> &users)
    {
        QString script = QStringLiteral("import sys\n"
                                        "from pyftpdlib.authorizers import DummyAuthorizer\n"
                                        "from pyftpdlib.handlers import FTPHandler\n"
                                        "from pyftpdlib.servers import FTPServer\n"
                                        "a = DummyAuthorizer()\n"
                                        "args = sys.argv[3:]\n"
                                        "for i in range(0, len(args), 2):\n"
                                        "    a.add_user(args[i], args[i + 1], sys.argv[2], perm='elradfmw')\n"
                                        "h = FTPHandler\n"
                                        "h.authorizer = a\n"
                                        "FTPServer(('127.0.0.1', int(sys.argv[1])), h).serve_forever()\n");
        return start([&](int port) {
            QStringList args{QStringLiteral("-c"), script, QString::number(port), root};
            for (const auto &[name, password] : users)
                args << name << password;
            return args;
        });
    }

    int port() const { return m_port; }
    QString httpUrl(const QString &path = {}) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    template <typename Args>
    bool start(Args args)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_port = freePort();
            m_process.setStandardOutputFile(QProcess::nullDevice());
            m_process.setStandardErrorFile(QProcess::nullDevice());
            m_process.start(python(), args(m_port));
            if (!m_process.waitForStarted(10000))
                return false;
            // wait until it accepts connections, or has died (the port was taken meanwhile)
            QDeadlineTimer deadline(20000);
            while (!deadline.hasExpired()) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
                if (probe.waitForConnected(200))
                    return true;
                if (m_process.waitForFinished(50))
                    break;
            }
            stop();
        }
        return false;
    }

    QProcess m_process;
    int m_port = 0;
};

} // namespace pennant::testing
