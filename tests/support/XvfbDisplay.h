#pragma once
// A virtual X display (Xvfb) for one test: started on a display number no
// other server uses, named by DISPLAY while the object lives, stopped afterwards.
//
//     XvfbDisplay x;
//     if (!x.available()) GTEST_SKIP() << "no Xvfb";
//     ASSERT_TRUE(x.waitUntil([] { return somethingThatNeedsTheServer(); }));

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <functional>

namespace pennant::test {

class XvfbDisplay
{
public:
    XvfbDisplay() : before_(qgetenv("DISPLAY")), program_(QStandardPaths::findExecutable(QStringLiteral("Xvfb")))
    {
        if (program_.isEmpty())
            return;
        // The server picks a display number no other server uses and says which.
        // It does not reset when its last client leaves (as a desktop's
        // server, which always has its window manager): a reset would refuse
        // the next connection for a moment and forget what was set.
        server_.start(program_, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                 QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                                 QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!server_.waitForStarted())
            return;
        QByteArray said;
        for (int i = 0; i < 100 && !said.contains('\n') && server_.state() == QProcess::Running; ++i) {
            server_.waitForReadyRead(100);
            said += server_.readAllStandardOutput();
        }
        bool ok = false;
        const int number = said.trimmed().toInt(&ok);
        if (!ok)
            return;
        name_ = QStringLiteral(":%1").arg(number);
        qputenv("DISPLAY", name_.toUtf8());
    }
    ~XvfbDisplay()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished();
        }
        if (before_.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", before_);
    }
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    bool available() const { return !name_.isEmpty(); }
    QString name() const { return name_; }
    // Asks Ready every tenth of a second until it is true (the server is up), five seconds at most.
    bool waitUntil(const std::function<bool()> &ready) const
    {
        // Up to 20 s: a loaded machine (the whole suite in parallel) can take
        // seconds to start a server.
        for (int i = 0; i < 200; ++i) {
            if (ready())
                return true;
            QThread::msleep(100);
        }
        return false;
    }

private:
    QByteArray before_;
    QString program_, name_;
    QProcess server_;
};

} // namespace pennant::test
