#pragma once

// A test peer written in Python: a test's script started on 127.0.0.1 on a free
// port, and stopped (killed) with the object. The script is given the port as
// its first argument and must listen on 127.0.0.1 at that port; start() returns
// once it accepts connections. The script's error output goes to the test's
// error output, so a failing peer explains itself in the test log.
//
//     PythonPeer peer;
//     ASSERT_TRUE(peer.startScript(PEERS_DIR "/reply_peer.py", {scenarioFolder}));
//     post(peer.url("sync"), ...);

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace pennant::testing {

class PythonPeer
{
public:
    PythonPeer() = default;
    ~PythonPeer() { stop(); }
    PythonPeer(const PythonPeer &) = delete;
    PythonPeer &operator=(const PythonPeer &) = delete;

    static QString python()
    {
        // Debian's interpreter carries the Debian python packages (pyftpdlib)
        return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
    }

    // A port nobody listens on right now.
    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // python3 <script> <port> <args...>
    bool startScript(const QString &script, const QStringList &args = {})
    {
        return start([&](int port) { return QStringList{script, QString::number(port)} + args; });
    }

    // python3 -c <code> <port> <args...> (sys.argv[1] is the port)
    bool startCode(const QString &code, const QStringList &args = {})
    {
        return start([&](int port) { return QStringList{QStringLiteral("-c"), code, QString::number(port)} + args; });
    }

    // The interpreter's arguments for a port, for peers that take the port elsewhere.
    // A port taken by someone else meanwhile is tried again with another one.
    bool start(const std::function<QStringList(int port)> &arguments)
    {
        stop();
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_port = freePort();
            m_process.setStandardOutputFile(QProcess::nullDevice());
            if (m_showErrors)
                m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            else
                m_process.setStandardErrorFile(QProcess::nullDevice());
            m_process.start(python(), arguments(m_port));
            if (!m_process.waitForStarted(10000))
                return false;
            QDeadlineTimer deadline(20000);
            while (!deadline.hasExpired()) {
                // Up once the port is listened on by this peer: another test's
                // server that took the same port meanwhile does not count.
                if (listensOn(m_process.processId(), m_port))
                    return true;
                if (m_process.waitForFinished(50))
                    break;
            }
            stop();
        }
        return false;
    }

    // Whether the peer's error output reaches the test's (the default); servers that
    // log every request are quieter without.
    void setErrorsShown(bool shown) { m_showErrors = shown; }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    int port() const { return m_port; }
    QString url(const QString &path = {}) const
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
    // Whether process Pid holds a socket listening on 127.0.0.1:Port (the
    // kernel's socket table and the process's open files).
    static bool listensOn(qint64 pid, int port)
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (pid <= 0 || !table.open(QIODevice::ReadOnly))
            return false;
        const QString local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
        QStringList inodes;
        for (const QByteArray &raw : table.readAll().split('\n')) {
            const QStringList f = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '));
            // sl local_address rem_address st tx:rx tr:tm retrnsmt uid timeout inode
            if (f.size() > 9 && f.at(1) == local && f.at(3) == QLatin1String("0A"))
                inodes << QStringLiteral("socket:[%1]").arg(f.at(9));
        }
        if (inodes.isEmpty())
            return false;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (inodes.contains(fd.symLinkTarget().section(QLatin1Char('/'), -1)))
                return true;
        return false;
    }

    QProcess m_process;
    int m_port = 0;
    bool m_showErrors = true;
};

} // namespace pennant::testing
