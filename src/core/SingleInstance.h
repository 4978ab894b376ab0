#pragma once
// One running copy per user and workstation.
//
// The running copy listens on a local socket named after its main window's
// class, "PennantryVantory.Kestrelby" (with the user's name appended, so that
// two users of one machine do not meet), in the user's own runtime folder
// ($XDG_RUNTIME_DIR), where no other user can put a socket of that name to
// catch the arguments (they may hold a password). The environment variable
// PENNANT_INSTANCE_NAME replaces the whole name, for tests; a name without a
// folder is in the temporary folder. A second start connects and hands its
// arguments over in the copy-data block, then ends:
//
//   frame  := type (uint32 LE) , length (uint32 LE) , data
//   type 0x4A (copy data): data = dwData (uint32 LE, 0xDE1F1DAC) , the block:
//             every argument as 8-bit text followed by NUL, then one more NUL
//             (cbData, the block's length, is the frame length minus 4)
//             reply: uint32 LE, 1 when accepted
//   type 1025 (show yourself): no data, no reply
//
// The receiver refuses a block with another dwData ("Invalid data structure
// passed in WM_COPYDATA", reply 0) and otherwise brings the program to the
// front once per argument up to the first empty one; the arguments are never
// acted on. A start without arguments sends only the second frame.
//
// Two starts at the same moment: each start finds the running copy or becomes
// it while it holds a lock file beside the socket (name + ".lock"), so that
// exactly one of them listens and the other hands over to it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace pennant {

inline constexpr quint32 CopyDataMagic = 0xDE1F1DACu;
inline constexpr quint32 CopyDataFrame = 0x4A;
inline constexpr quint32 ShowYourselfFrame = 1025;

QString SingleInstanceName();

// The block of the copy-data message.
QByteArray BuildCommandLineBlock(const QStringList &arguments);
// The texts of a block up to its first empty one.
QStringList ReadCommandLineBlock(const QByteArray &block);

enum class HandOverResult { NoRunningCopy, Accepted, Refused };

// Hands Arguments to the running copy (when there is one). Waits at most
// TimeoutMs for its reply.
HandOverResult ActivateRunningInstance(const QStringList &arguments, const QString &name = SingleInstanceName(),
                                       int timeoutMs = 60000);
// True when this start is to go on (no copy runs, or it refused the block).
bool CheckSingleInstance(const QStringList &arguments, const QString &name = SingleInstanceName());

class SingleInstanceServer;
// The start's decision, under the lock: hands Arguments to the running copy
// and returns false (this start ends), or makes Server listen on Name and
// returns true (this start goes on, as the running copy when Server listens).
bool StartSingleInstance(const QStringList &arguments, SingleInstanceServer &server,
                         const QString &name = SingleInstanceName());
// The lock file of Name.
QString SingleInstanceLockFile(const QString &name);

// The running copy's end of the socket.
class SingleInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceServer(QObject *parent = nullptr);
    ~SingleInstanceServer() override;
    // Starts listening. A socket left by a copy that died is removed first;
    // one on which a copy answers is left alone (false).
    bool listen(const QString &name = SingleInstanceName());
    bool isListening() const;

    // Called once per handed-over argument and for "show yourself".
    std::function<void()> bringProgramToFront;
    // Called with the message of a refused block.
    std::function<void(const QString &)> reportError;

    int receivedBlocks() const { return receivedBlocks_; }
    QStringList lastArguments() const { return lastArguments_; }

signals:
    void handedOver(const QStringList &arguments);

private:
    void serve(QLocalSocket *socket);
    QLocalServer *server_ = nullptr;
    int receivedBlocks_ = 0;
    QStringList lastArguments_;
};

} // namespace pennant
