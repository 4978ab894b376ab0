// A program that ends on the termination signals as the administration
// program does, in the middle of a run of posts to a peer:
//   end_signal_transfer_helper <address> <count>
// Watches SIGTERM, SIGINT and SIGHUP (sys::TerminationSignal); on one it
// stops the transfers (net::EndTransfers) and leaves its event loops. From
// its event loop it posts <count> requests one after the other to
// <address>1, <address>2, ..., each beside the loop (net::runBeside) as the
// program's runs do, and writes "request N: answered", "request N: stopped"
// or "request N: failed <error>" for each, then "the run recorded N
// delivered". After its event loop it writes "received <signal name>" (when
// one arrived) and "ended". Exit code 0 when a signal ended it.

#include "platform/net/Beside.h"
#include "platform/net/Http.h"
#include "platform/sys/TerminationSignal.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace pennant;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: end_signal_transfer_helper <address> <count>\n";
        return 2;
    }
    sys::TerminationSignal termination;
    int arrived = 0;
    QObject::connect(&termination, &sys::TerminationSignal::received, &app, [&arrived](int signalNumber) {
        if (arrived)
            return;
        arrived = signalNumber;
        net::EndTransfers();
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, &app, [&] {
        int delivered = 0;
        for (int i = 1; i <= args[2].toInt(); ++i) {
            net::HttpPost request;
            request.body = QByteArray("request ") + QByteArray::number(i);
            request.contentType = QStringLiteral("text/plain");
            QByteArray reply;
            const net::TransferResult r = net::runBeside<net::TransferResult>(
                [&](const std::atomic_bool &stop) {
                    return net::post(args[1] + QString::number(i), request, &reply, {},
                                     [&stop](const net::PostProgress &) { return !stop; });
                },
                [] { return false; }); // no Cancel: only the end signal stops it
            if (r.stopped) {
                say(QStringLiteral("request %1: stopped").arg(i));
            } else if (r.ok) {
                ++delivered;
                say(QStringLiteral("request %1: answered").arg(i));
            } else {
                say(QStringLiteral("request %1: failed %2").arg(i).arg(r.error));
            }
        }
        say(QStringLiteral("the run recorded %1 delivered").arg(delivered));
        if (!arrived)
            QCoreApplication::exit(1);
    });
    const int code = app.exec();
    if (arrived)
        say(QStringLiteral("received ") + sys::TerminationSignal::signalName(arrived));
    say(QStringLiteral("ended"));
    return arrived ? 0 : (code ? code : 1);
}
