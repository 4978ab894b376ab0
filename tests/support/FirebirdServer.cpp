#include "FirebirdServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace pennant::test {

namespace {
const char *kServer = "/usr/sbin/firebird";
const char *kPasswordFile = "/etc/firebird/3.0/SYSDBA.password";
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

int FirebirdServer::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

bool FirebirdServer::start(int timeoutMs)
{
    if (!QFileInfo(QString::fromLatin1(kServer)).isExecutable()) {
        m_error = QStringLiteral("no Firebird server at %1").arg(QString::fromLatin1(kServer));
        return false;
    }
    QFile pw(QString::fromLatin1(kPasswordFile));
    if (!pw.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1 (the server's SYSDBA password)").arg(QString::fromLatin1(kPasswordFile));
        return false;
    }
    static const QRegularExpression re(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?"),
                                       QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromUtf8(pw.readAll()));
    if (!m.hasMatch()) {
        m_error = QStringLiteral("no ISC_PASSWORD in %1").arg(QString::fromLatin1(kPasswordFile));
        return false;
    }
    m_password = m.captured(1);

    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("pennant-firebird-server.lock")));
    m_lock->setStaleLockTime(0); // held as long as a server runs; only a dead holder's lock is stale
    if (!m_lock->tryLock(300000)) {
        m_error = QStringLiteral("another test's Firebird server kept running for 5 minutes");
        m_lock.reset();
        return false;
    }

    m_port = freePort();
    if (!m_port) {
        m_error = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }
    m_process.setProgram(QString::fromLatin1(kServer));
    m_process.setArguments({QStringLiteral("-p"), QString::number(m_port)});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("the server did not start: %1").arg(m_process.errorString());
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("the server ended at once (exit code %1): %2")
                          .arg(m_process.exitCode())
                          .arg(QString::fromLocal8Bit(m_process.readAll()).trimmed());
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(500)) {
            socket.disconnectFromHost();
            return true;
        }
        QThread::msleep(100);
    }
    m_error = QStringLiteral("the server did not accept connections on port %1 within %2 ms")
                  .arg(m_port).arg(timeoutMs);
    stop();
    return false;
}

void FirebirdServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    m_lock.reset(); // the next test program's server may start
}

} // namespace pennant::test
