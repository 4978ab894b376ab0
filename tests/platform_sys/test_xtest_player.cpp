// The X key player under Xvfb: the started program's window gets the keys,
// another program's window none.
#include "platform/sys/Process.h"
#include "platform/sys/XTestKeyPlayer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::sys;

namespace {

// A file that cannot be opened reads as empty text, so a target that wrote nothing fails the
// comparison.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(XTestKeyPlayer, TypesIntoTheStartedProgramOnly)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "no Xvfb";
    const QByteArray before = qgetenv("DISPLAY");
    // Taken from the process number so that test runs side by side seldom meet on one display:
    // process 1234 gives 90 + 34, display :124.
    const QString display = QStringLiteral(":%1").arg(90 + QCoreApplication::applicationPid() % 200);
    QProcess server;
    server.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted());
    qputenv("DISPLAY", display.toUtf8());
    std::unique_ptr<XTestKeyMacroPlayer> player;
    // A started server process does not yet accept connections, so the player is tried every 100
    // ms, up to 50 times. DISPLAY must already name the new server here.
    for (int i = 0; i < 50 && !player; ++i) {
        QThread::msleep(100);
        player = XTestKeyMacroPlayer::create();
    }
    ASSERT_TRUE(player) << "the X server did not come up";

    QTemporaryDir dir;
    // The other program: it has the focus first and must get nothing.
    QProcess other;
    other.setProgram(QStringLiteral(KEY_TARGET));
    other.setArguments({dir.filePath("other.txt")});
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    other.setProcessEnvironment(pe);
    other.start();
    ASSERT_TRUE(other.waitForStarted());
    // Time for the other program to open its window and take the focus before the target starts.
    QThread::msleep(1500);

    // startProgram is given no environment, so the target inherits the test's own. The platform is
    // xcb just for that start, as an offscreen window would never reach the X server.
    qputenv("QT_QPA_PLATFORM", "xcb");
    ProgramHandle target = startProgram(QStringLiteral(KEY_TARGET), dir.path(), {dir.filePath("target.txt")});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(target);
    // +a is a shifted a, and ~ is Enter, which adds no text, hence HelloA.
    player->play(target.processId(), QStringLiteral("Hello+a~"));
    EXPECT_TRUE(player->lastPlayComplete());
    EXPECT_TRUE(target.waitForFinished(10000));
    EXPECT_EQ(readText(dir.filePath("target.txt")), "HelloA");

    other.kill();
    other.waitForFinished();
    EXPECT_FALSE(QFile::exists(dir.filePath("other.txt")));
    server.terminate();
    server.waitForFinished();
    if (before.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", before);
}
