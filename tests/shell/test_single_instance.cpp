// One running copy: the hand-over block, and a second start of the real
// program handing its arguments to a running copy.

#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pennant;

namespace {

QString uniqueName(const char *what)
{
    return QStringLiteral("pennant-test-%1-%2").arg(QString::fromLatin1(what)).arg(QCoreApplication::applicationPid());
}

TEST(SingleInstance, BlockLayout)
{
    const QByteArray block = BuildCommandLineBlock({"/db=a.fdb", "x", "es"});
    // cbData: the sum of (length + 1) over the arguments, plus 1.
    EXPECT_EQ(block.size(), (9 + 1) + (1 + 1) + (2 + 1) + 1);
    EXPECT_EQ(block, QByteArray("/db=a.fdb\0x\0es\0\0", 16));
    EXPECT_EQ(ReadCommandLineBlock(block), (QStringList{"/db=a.fdb", "x", "es"}));
    // An empty argument in the middle ends the walk there.
    EXPECT_EQ(ReadCommandLineBlock(BuildCommandLineBlock({"one", "", "three"})), QStringList{"one"});
    EXPECT_EQ(BuildCommandLineBlock({}), QByteArray(1, '\0'));
}

// Starts the real program as a second start against the copy listening on
// Name, serving that copy's events until the second start has ended.
void runSecondStart(QProcess &second, const QString &name, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PENNANT_INSTANCE_NAME", name);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("pennantIB");
    ASSERT_TRUE(QFileInfo::exists(program));
    second.start(program, arguments);
    ASSERT_TRUE(second.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    while (second.state() != QProcess::NotRunning && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.waitForFinished(20);
    }
}

TEST(SingleInstance, SecondStartOfTheProgramHandsOverThreeArgumentsAndEnds)
{
    const QString name = uniqueName("handover");
    SingleInstanceServer server;
    int fronts = 0;
    server.bringProgramToFront = [&] { ++fronts; };
    ASSERT_TRUE(server.listen(name));

    QProcess second;
    runSecondStart(second, name, {"/db=club.fdb", "/u=admin", "/p=secret"});
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(server.receivedBlocks(), 1);
    EXPECT_EQ(server.lastArguments(), (QStringList{"/db=club.fdb", "/u=admin", "/p=secret"}));
    EXPECT_EQ(fronts, 3); // once per argument; the arguments themselves are not acted on
}

TEST(SingleInstance, ReplyIsOneAndAWrongMarkerIsRefused)
{
    const QString name = uniqueName("reply");
    SingleInstanceServer server;
    QStringList errors;
    server.reportError = [&](const QString &m) { errors << m; };
    ASSERT_TRUE(server.listen(name));

    auto exchange = [&](quint32 magic) -> QByteArray {
        QLocalSocket s;
        s.connectToServer(name);
        EXPECT_TRUE(s.waitForConnected(2000));
        QByteArray data(4, '\0');
        qToLittleEndian<quint32>(magic, data.data());
        data += BuildCommandLineBlock({"a", "b", "c"});
        QByteArray frame(8, '\0');
        qToLittleEndian<quint32>(CopyDataFrame, frame.data());
        qToLittleEndian<quint32>(quint32(data.size()), frame.data() + 4);
        s.write(frame + data);
        s.flush();
        QByteArray reply;
        QElapsedTimer t;
        t.start();
        while (reply.size() < 4 && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            s.waitForReadyRead(10);
            reply += s.readAll();
        }
        return reply;
    };
    const QByteArray good = exchange(CopyDataMagic);
    ASSERT_EQ(good.size(), 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(good.constData()), 1u);
    const QByteArray bad = exchange(0x12345678);
    ASSERT_EQ(bad.size(), 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(bad.constData()), 0u);
    // The refusal is answered before it is shown.
    QElapsedTimer t;
    t.start();
    while (errors.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(errors, QStringList{"Invalid data structure passed in WM_COPYDATA"});
    EXPECT_EQ(server.receivedBlocks(), 1);
}

TEST(SingleInstance, ASecondStartWithoutArgumentsOnlyAsksTheRunningCopyToShowItself)
{
    const QString name = uniqueName("noargs");
    SingleInstanceServer server;
    int fronts = 0;
    server.bringProgramToFront = [&] { ++fronts; };
    ASSERT_TRUE(server.listen(name));
    QProcess second;
    runSecondStart(second, name, {});
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 0);
    // Let the running copy read what reached it.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(server.receivedBlocks(), 0); // no copy-data block
    EXPECT_EQ(fronts, 0);                  // "show yourself" changes nothing visible
}

TEST(SingleInstance, NoRunningCopyMeansStartNormally)
{
    EXPECT_EQ(ActivateRunningInstance({"x"}, uniqueName("nobody"), 500), HandOverResult::NoRunningCopy);
    EXPECT_TRUE(CheckSingleInstance({"x"}, uniqueName("nobody")));
}

} // namespace
