// A program that ends on the termination signals itself, signalled at once
// after its first attachment (before it has taken the signals back from the
// database engine):
//   end_signal_helper <database> <signal number> keep|give
// Watches the signals (sys::TerminationSignal), with "keep" refuses the
// engine's shutdown on a signal (db::KeepConnectionsOnEndSignals), opens the
// database, sends itself the signal and waits for it in its event loop.
// Writes "received <signal name>" when it arrived, then "the connection works"
// when queries still run on the connection for a while, else "the connection
// failed: <engine message>". Exit code 0 when the signal arrived.

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/TerminationSignal.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace pennant;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: end_signal_helper <database> <signal number> keep|give\n";
        return 2;
    }
    sys::TerminationSignal termination;
    if (args[3] == QLatin1String("keep"))
        db::KeepConnectionsOnEndSignals();
    int arrived = 0;
    QObject::connect(&termination, &sys::TerminationSignal::received, &app, [&arrived](int signalNumber) {
        arrived = signalNumber;
        QCoreApplication::exit(0);
    });
    db::Connection conn;
    try {
        conn.open({args[1], QStringLiteral("SYSDBA"), {}, {}, 15});
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    ::kill(::getpid(), args[2].toInt());
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(1); });
    app.exec();
    if (arrived == 0)
        return 1;
    std::printf("received %s\n", qPrintable(sys::TerminationSignal::signalName(arrived)));
    // The engine's shutdown, when it is not refused, runs in a thread of its
    // own and takes its time on a busy machine: the connection is tried until
    // it fails, for 3 seconds where the shutdown is refused (long enough for
    // one to have come) and up to 30 where it is not.
    const int tries = args[3] == QLatin1String("keep") ? 30 : 300;
    for (int i = 0; i < tries; ++i) {
        try {
            db::Transaction tr(conn);
            db::Query q(tr, QStringLiteral("select count(*) from rdb$relations"));
            q.open();
        } catch (const std::exception &e) {
            std::printf("the connection failed: %s\n", e.what());
            return 0;
        }
        ::usleep(100 * 1000);
    }
    std::printf("the connection works\n");
    return 0;
}
