/*
 * Lets one copy of the program listen on a local socket and makes later starts pass their
 * arguments to it and end. StartSingleInstance leads: under a lock file it tries
 * ActivateRunningInstance first, and when no copy takes the arguments it has the
 * SingleInstanceServer listen. The sender blocks on its socket and needs no event loop, while the
 * server works from Qt signals and needs one. Both ends share the framing, so a change to frame or
 * the block functions must also be made in serve.
 */
#include "core/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtEndian>

namespace {
Q_LOGGING_CATEGORY(lcInstance, "pennant.instance")
}

namespace pennant {

namespace {
// Eight header bytes, the type and then the data length, tell the receiver where a frame ends. A
// ShowYourselfFrame without data is the bytes 01 04 00 00 00 00 00 00, as 1025 is 0x401.
QByteArray frame(quint32 type, const QByteArray &data)
{
    QByteArray out(8, '\0');
    qToLittleEndian<quint32>(type, out.data());
    qToLittleEndian<quint32>(quint32(data.size()), out.data() + 4);
    return out + data;
}
} // namespace

QString SingleInstanceName()
{
    const QString forced = qEnvironmentVariable("PENNANT_INSTANCE_NAME");
    if (!forced.isEmpty())
        return forced;
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    const QString name = QStringLiteral("PennantryVantory.Kestrelby-") + user;
#ifdef Q_OS_UNIX
    // The runtime folder is made when it is missing. If there is none or it cannot be made, the
    // bare name is used, which Qt places in the temporary folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty() && QDir().mkpath(folder))
        return QDir(folder).filePath(name);
#endif
    return name;
}

QString SingleInstanceLockFile(const QString &name)
{
    if (QFileInfo(name).isAbsolute())
        return name + QStringLiteral(".lock");
    return QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
}

// The arguments "a" and "bc" become a, NUL, b, c, NUL, NUL. An empty argument puts its NUL where
// the end mark would be, so ReadCommandLineBlock stops there.
QByteArray BuildCommandLineBlock(const QStringList &arguments)
{
    QByteArray block;
    for (const QString &a : arguments) {
        block += a.toLocal8Bit();
        block += '\0';
    }
    block += '\0';
    return block;
}

QStringList ReadCommandLineBlock(const QByteArray &block)
{
    QStringList out;
    int pos = 0;
    while (pos < block.size()) {
        const int end = block.indexOf('\0', pos);
        const QByteArray text = block.mid(pos, end < 0 ? -1 : end - pos);
        if (text.isEmpty())
            break;
        out << QString::fromLocal8Bit(text);
        if (end < 0)
            break;
        pos = end + 1;
    }
    return out;
}

HandOverResult ActivateRunningInstance(const QStringList &arguments, const QString &name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return HandOverResult::NoRunningCopy;
    bool accepted = true;
    if (!arguments.isEmpty()) {
        QByteArray data(4, '\0');
        qToLittleEndian<quint32>(CopyDataMagic, data.data());
        socket.write(frame(CopyDataFrame, data + BuildCommandLineBlock(arguments)));
        socket.flush();
        QByteArray reply;
        // The reply may arrive in pieces, so the loop gathers until it has four bytes. A timeout
        // or a closed connection leaves it short, which counts as a refusal.
        while (reply.size() < 4 && socket.waitForReadyRead(timeoutMs))
            reply += socket.readAll();
        accepted = reply.size() >= 4 && qFromLittleEndian<quint32>(reply.constData()) == 1;
    }
    if (accepted) {
        socket.write(frame(ShowYourselfFrame, {}));
        socket.flush();
        // This process may end right after the call, so the last frame is pushed out before the
        // connection is closed.
        socket.waitForBytesWritten(1000);
    }
    socket.disconnectFromServer();
    return accepted ? HandOverResult::Accepted : HandOverResult::Refused;
}

bool CheckSingleInstance(const QStringList &arguments, const QString &name)
{
    return ActivateRunningInstance(arguments, name) != HandOverResult::Accepted;
}

bool StartSingleInstance(const QStringList &arguments, SingleInstanceServer &server, const QString &name)
{
    // Between finding no running copy and listening, another start must not
    // do the same: both would run. Each start holds the lock for that step
    // only; a lock left by a start that died is taken over.
    QLockFile lock(SingleInstanceLockFile(name));
    lock.setStaleLockTime(0); // stale only when its process is gone
    // Once taken, the lock is held until this function returns, so listening has begun before the
    // next start looks for a running copy.
    const bool locked = lock.tryLock(30000);
    if (!locked)
        qCWarning(lcInstance).noquote() << "The start lock" << SingleInstanceLockFile(name)
                                        << "could not be taken; starting without it";
    if (!CheckSingleInstance(arguments, name))
        return false;
    // After a refused block a copy still answers on this name, so listen returns false and this
    // start runs without the socket.
    if (!server.listen(name))
        qCWarning(lcInstance).noquote() << "Another copy listens on" << name << "; this one starts without listening";
    return true;
}

SingleInstanceServer::SingleInstanceServer(QObject *parent) : QObject(parent), server_(new QLocalServer(this))
{
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = server_->nextPendingConnection())
            serve(s);
    });
}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::listen(const QString &name)
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(name))
        return true;
    {
        // The first attempt also fails when a dead copy left its socket file behind. Connecting
        // tells the two cases apart: removing the socket of a living copy would cut it off from
        // later starts.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) {
            probe.abort();
            return false; // a copy runs and answers there
        }
    }
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

bool SingleInstanceServer::isListening() const { return server_->isListening(); }

void SingleInstanceServer::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The buffer belongs to this one connection and lives as long as the handler; it keeps a
    // partial frame until the next readyRead.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        while (buffer->size() >= 8) {
            const quint32 type = qFromLittleEndian<quint32>(buffer->constData());
            const quint32 length = qFromLittleEndian<quint32>(buffer->constData() + 4);
            // Tested before the length is added to 8: with 0xFFFFFFFF the 32-bit sum would wrap
            // round to 7 and pass as a complete frame.
            if (length > 1u << 20) { // no command line is that long
                socket->abort();
                return;
            }
            if (quint32(buffer->size()) < 8 + length)
                return;
            const QByteArray data = buffer->mid(8, int(length));
            buffer->remove(0, int(8 + length));
            if (type == CopyDataFrame) {
                quint32 reply = 0;
                if (data.size() >= 4 && qFromLittleEndian<quint32>(data.constData()) == CopyDataMagic) {
                    const QStringList args = ReadCommandLineBlock(data.mid(4));
                    for (int i = 0; i < args.size(); ++i)
                        if (bringProgramToFront)
                            bringProgramToFront();
                    ++receivedBlocks_;
                    lastArguments_ = args;
                    emit handedOver(args);
                    reply = 1;
                }
                QByteArray r(4, '\0');
                qToLittleEndian<quint32>(reply, r.data());
                socket->write(r);
                socket->flush();
                // The refusal is answered first and shown afterwards, outside
                // this handler: the error box waits for the person, and the
                // second start goes on meanwhile.
                if (reply != 1 && reportError)
                    QMetaObject::invokeMethod(
                        this, [this] { reportError(QStringLiteral("Invalid data structure passed in WM_COPYDATA")); },
                        Qt::QueuedConnection);
            }
            // ShowYourselfFrame: accepted, nothing else happens.
        }
    });
}

} // namespace pennant
