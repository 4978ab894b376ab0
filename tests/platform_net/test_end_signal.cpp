// A program that ends on SIGTERM, SIGINT or SIGHUP during a run of requests
// to a slow peer (one that answers each post 15 seconds after it came): the
// request under way is stopped as Close stops it, the requests after it are
// stopped too instead of being sent and waited for, and the program ends.
// The signal is sent once the peer holds the run's first request.

#include "PythonPeer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include "BuildPaths.h"

using pennant::testing::PythonPeer;

namespace {

// python3 -c <code> <port> <log file>: every post is written to the log
// ("received <path>") and answered 15 seconds later.
const char *kSlowPeer = R"(
import sys, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
log = sys.argv[2]
class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_POST(self):
        self.rfile.read(int(self.headers.get('Content-Length') or 0))
        with open(log, 'a') as f:
            f.write('received ' + self.path + '\n')
        time.sleep(15)
        try:
            self.send_response(200)
            self.send_header('Content-Length', '2')
            self.end_headers()
            self.wfile.write(b'ok')
        except OSError:
            pass
ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
)";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(EndSignal, StopsTheTransferUnderWayAndTheRestOfTheRun)
{
    const struct Case {
        int signalNumber;
        const char *name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("peer.log"));
        PythonPeer peer;
        ASSERT_TRUE(peer.startCode(QString::fromUtf8(kSlowPeer), {log}));

        QProcess helper;
        helper.setProcessChannelMode(QProcess::MergedChannels);
        helper.start(QStringLiteral(END_SIGNAL_TRANSFER_HELPER), {peer.url(QStringLiteral("run/")), QStringLiteral("3")});
        ASSERT_TRUE(helper.waitForStarted(10000));
        // The signal comes while the peer holds the first request.
        QDeadlineTimer guard(60000);
        while (!readFile(log).contains("received /run/1") && helper.state() == QProcess::Running && !guard.hasExpired())
            helper.waitForFinished(50);
        ASSERT_TRUE(readFile(log).contains("received /run/1")) << helper.readAll().constData();
        ASSERT_EQ(::kill(pid_t(helper.processId()), c.signalNumber), 0);
        const bool ended = helper.waitForFinished(120000);
        const QByteArray out = helper.readAll();
        if (!ended)
            helper.kill();
        ASSERT_TRUE(ended) << out.constData();
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << out.constData();
        EXPECT_EQ(helper.exitCode(), 0) << out.constData();
        // Not one request was waited for to its answer.
        for (const char *line : {"request 1: stopped", "request 2: stopped", "request 3: stopped",
                                 "the run recorded 0 delivered", "ended"})
            EXPECT_TRUE(out.contains(line)) << line << "\n" << out.constData();
        EXPECT_TRUE(out.contains(QByteArray("received ") + c.name)) << out.constData();
        EXPECT_FALSE(out.contains("answered")) << out.constData();
    }
}

} // namespace
