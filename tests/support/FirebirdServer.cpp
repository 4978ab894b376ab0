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
// Machine-wide, as the security database the servers share: not under TMPDIR,
// which a test run may point elsewhere.
const char *kLockFile = "/tmp/pennant-firebird-server.lock";

// The inodes of the sockets listening on Port (from the kernel's tables).
QStringList listeningInodes(int port)
{
    QStringList inodes;
    const QString hexPort = QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            if (fields.size() < 10 || fields[3] != "0A")
                continue;
            if (QString::fromLatin1(fields[1]).section(QLatin1Char(':'), 1).toUpper() == hexPort)
                inodes << QString::fromLatin1(fields[9]);
        }
    }
    return inodes;
}

// Whether process Pid holds a socket listening on Port: a connection to the
// port may otherwise reach whatever took it between choosing it and the
// server binding it.
bool listensOn(qint64 pid, int port)
{
    const QStringList inodes = listeningInodes(port);
    if (inodes.isEmpty())
        return false;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget().isEmpty() ? QFile::symLinkTarget(fd.filePath()) : fd.symLinkTarget();
        for (const QString &inode : inodes)
            if (target.endsWith(QStringLiteral("socket:[%1]").arg(inode)))
                return true;
    }
    return false;
}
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

    m_lock = std::make_unique<QLockFile>(QString::fromLatin1(kLockFile));
    m_lock->setStaleLockTime(0); // held as long as a server runs; only a dead holder's lock is stale
    if (!m_lock->tryLock(300000)) {
        m_error = QStringLiteral("another test's Firebird server kept running for 5 minutes");
        m_lock.reset();
        return false;
    }

    // A port chosen free may be taken by another program before the server
    // binds it: then the server ends or never listens, and another port is
    // tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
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
        bool ended = false;
        while (timer.elapsed() < timeoutMs) {
            if (m_process.state() != QProcess::Running) {
                m_error = QStringLiteral("the server ended at once (exit code %1): %2")
                              .arg(m_process.exitCode())
                              .arg(QString::fromLocal8Bit(m_process.readAll()).trimmed());
                ended = true;
                break;
            }
            if (listensOn(m_process.processId(), m_port)) {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
                if (socket.waitForConnected(500)) {
                    socket.disconnectFromHost();
                    return true;
                }
            }
            QThread::msleep(100);
        }
        if (!ended)
            m_error = QStringLiteral("the server did not accept connections on port %1 within %2 ms")
                          .arg(m_port)
                          .arg(timeoutMs);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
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
