#pragma once

// Real servers for tests, started on 127.0.0.1 on a free port and stopped with the object
// (by the Python peer launcher): an HTTP server (python3 -m http.server) serving a folder,
// and an FTP server (Debian's python3-pyftpdlib) with a list of users.

#include "PythonPeer.h"

#include <QProcess>

#include <utility>

namespace pennant::testing {

class LocalServer
{
public:
    static QString python() { return PythonPeer::python(); }

    static bool hasFtpServer()
    {
        return QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}) == 0;
    }

    // A port nobody listens on right now.
    static int freePort() { return PythonPeer::freePort(); }

    LocalServer() { m_peer.setErrorsShown(false); }

    bool startHttp(const QString &root)
    {
        return m_peer.start([&](int port) {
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
        QStringList args{root};
        for (const auto &[name, password] : users)
            args << name << password;
        return m_peer.startCode(script, args);
    }

    int port() const { return m_peer.port(); }
    QString httpUrl(const QString &path = {}) const { return m_peer.url(path); }

    void stop() { m_peer.stop(); }

private:
    PythonPeer m_peer;
};

} // namespace pennant::testing
