// A program that ends on the termination signals itself, signalled at once
// after its first attachment (before it has taken the signals back from the
// database engine):
//   end_signal_helper <database> <signal number> keep|give
// Watches the signals (sys::TerminationSignal), with "keep" refuses the
// engine's shutdown on a signal (db::KeepConnectionsOnEndSignals), opens the
// database, sends itself the signal and waits for it in its event loop.
// Writes "received <signal name>" when it arrived. Then it waits on what the
// engine's shutdown does, not on a clock: with "keep" until the engine has
// asked whether to shut down (and been refused), then writes "the
// connection works" when queries still run on the connection for a while;
// with "give" until the engine's shutdown has shut the connections down,
// then tries the connection once. "the connection failed: <engine message>"
// when a query failed; "the engine did not ask to shut down" when the
// engine never acted on the signal (see below), "the engine did not shut
// down" when its shutdown was asked but never came. Exit code 0 when the
// signal arrived.
//
// The engine starts the thread that acts on its signals at the first
// attachment, and that thread, when it starts, forgets a signal that came
// before it waited: a signal sent at once can be lost on a busy machine.
// The helper gives the thread a moment and says so when it happened; a run
// in which the engine never acted proves nothing either way.

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/TerminationSignal.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <ibase.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace pennant;

namespace {

// The engine's shutdown on a signal, seen as it goes: asked (every callback
// is asked; one refusal stops it) and done (the connections are shut down).
std::atomic_bool shutdownAsked{false}, shutdownDone{false};

int observeShutdown(int reason, int mask, void *)
{
    if (reason == fb_shutrsn_signal) {
        if (mask & fb_shut_confirmation)
            shutdownAsked = true;
        if (mask & (fb_shut_postproviders | fb_shut_finish))
            shutdownDone = true;
    }
    return 0; // this observer never refuses
}

// Tries the connection: empty when a query runs, else the engine's message.
QString tryConnection(db::Connection &conn)
{
    try {
        db::Transaction tr(conn);
        db::Query q(tr, QStringLiteral("select count(*) from rdb$relations"));
        q.open();
        return {};
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

} // namespace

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
    {
        ISC_STATUS_ARRAY status{};
        if (fb_shutdown_callback(status, observeShutdown, fb_shut_confirmation | fb_shut_postproviders | fb_shut_finish,
                                 nullptr) != 0) {
            QTextStream(stderr) << "the engine's shutdown cannot be observed\n";
            return 1;
        }
    }
    db::Connection conn;
    try {
        conn.open({args[1], QStringLiteral("SYSDBA"), {}, {}, 15});
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    // A query first, then a moment for the engine's signal thread to wait.
    if (const QString failure = tryConnection(conn); !failure.isEmpty()) {
        QTextStream(stderr) << failure << '\n';
        return 1;
    }
    ::usleep(300 * 1000);
    ::kill(::getpid(), args[2].toInt());
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(1); });
    app.exec();
    if (arrived == 0)
        return 1;
    std::printf("received %s\n", qPrintable(sys::TerminationSignal::signalName(arrived)));
    // The engine's shutdown runs in a thread of its own, and on a busy
    // machine it takes its time: the helper waits for its steps (the minutes
    // are a guard against a hang only). Asking comes first and at once when
    // the engine took the signal.
    // SIGHUP is not the engine's: nothing of it runs then.
    const bool keep = args[3] == QLatin1String("keep");
    const bool enginesSignal = arrived == SIGTERM || arrived == SIGINT;
    const auto awaitStep = [enginesSignal](const std::atomic_bool &step, int tenths) {
        for (int i = 0; enginesSignal && i < tenths && !step; ++i)
            ::usleep(100 * 1000);
        return !enginesSignal || step;
    };
    if (!awaitStep(shutdownAsked, 300)) {
        std::printf("the engine did not ask to shut down\n");
        return 0;
    }
    if (!keep && !awaitStep(shutdownDone, 1200)) {
        std::printf("the engine did not shut down\n");
        return 0;
    }
    // Refused, the shutdown leaves the connection alone for good: it is
    // tried for a while. Given, the shutdown has ended it.
    for (int i = 0, tries = keep ? 30 : 1; i < tries; ++i) {
        const QString failure = tryConnection(conn);
        if (!failure.isEmpty()) {
            std::printf("the connection failed: %s\n", qPrintable(failure));
            return 0;
        }
        if (i + 1 < tries)
            ::usleep(100 * 1000);
    }
    std::printf("the connection works\n");
    return 0;
}
