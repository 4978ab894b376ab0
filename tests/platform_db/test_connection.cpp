// Connections: create, open, versions, bad locations, and a real server.

#include "DbFixture.h"
#include "ClosedPort.h"

#include <FirebirdServer.h>
#include <platform/db/Services.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include "BuildPaths.h"

#include <csignal>
#include <memory>
#include <vector>

namespace pennant::db::testing {
namespace {

TEST(Connection, CreateMakesADialect3Utf8DatabaseWithASensiblePageSize)
{
    test::TempDir dir;
    Connection c;
    const ConnectionParams p{dir.filePath("new.fdb"), QStringLiteral("SYSDBA"), {}, {}, 15};
    c.create(p, CreateOptions{1024});  // raised to 4096
    EXPECT_TRUE(c.isConnected());
    EXPECT_EQ(c.database(), p.database);
    EXPECT_TRUE(c.serverVersion().contains(QLatin1String("Firebird 3"))) << c.serverVersion().toStdString();
    EXPECT_EQ(Connection::clientVersion(), QStringLiteral("3.0"));
    {
        Transaction tr(c);
        Query q(tr, "select mon$page_size, mon$sql_dialect, trim(rdb$character_set_name)"
                    " from mon$database cross join rdb$database");
        q.open();
        EXPECT_EQ(q.asInt(0), 4096);
        EXPECT_EQ(q.asInt(1), 3);
        EXPECT_EQ(q.asString(2), QStringLiteral("UTF8"));
    }
    c.close();
    EXPECT_FALSE(c.isConnected());
    EXPECT_THROW(c.serverVersion(), DbError);

    // Creating over an existing file is refused; the file is untouched.
    const qint64 size = QFile(p.database).size();
    EXPECT_THROW(c.create(p), DbError);
    EXPECT_EQ(QFile(p.database).size(), size);
    EXPECT_FALSE(c.isConnected());
}

TEST(Connection, BadLocationsFailWithTheEngineText)
{
    test::TempDir dir;
    const pennant::testing::ClosedPort closed;
    const int closedPort = closed.port();
    struct Case
    {
        QString location;
        const char *expected;
    };
    const Case cases[] = {
        {dir.filePath("missing.fdb"), "missing.fdb"},
        {QString(), "No database location"},
        {QStringLiteral("127.0.0.1/%1:/tmp/x.fdb").arg(closedPort), "network"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        Connection conn;
        QElapsedTimer timer;
        timer.start();
        try {
            conn.open({c.location, QStringLiteral("SYSDBA"), QStringLiteral("x"), {}, 5});
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expected), Qt::CaseInsensitive)) << e.what();
        }
        EXPECT_FALSE(conn.isConnected());
        // A transaction on a closed connection cannot start, and none is left behind.
        Transaction tr(conn);
        EXPECT_THROW(tr.start(), DbError);
        EXPECT_FALSE(tr.isActive());
    }
}

TEST(Connection, ADatabaseHeldByAnotherProgramSaysSo)
{
    test::TestDatabase db(test::TestDatabase::Kind::Blank);
    QProcess holder;
    holder.start(QString::fromUtf8(DB_HOLDER_HELPER), {db.path()});
    ASSERT_TRUE(holder.waitForStarted(10000));
    while (!holder.canReadLine() && holder.state() == QProcess::Running)
        holder.waitForReadyRead(1000);
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("open")) << holder.readAllStandardError().toStdString();

    Connection c;
    try {
        c.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
        ADD_FAILURE() << "opened a database another process holds";
    } catch (const DbError &e) {
        const QStringList lines = e.message().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), QStringLiteral("The database is open in another program: ") + db.path()) << e.what();
        // The engine's own text follows.
        EXPECT_TRUE(lines.mid(1).join(QLatin1Char('\n')).contains(QLatin1String("lock"))) << e.what();
        EXPECT_TRUE(e.isFromEngine());
    }
    EXPECT_FALSE(c.isConnected());

    // Once the other program has let go, the database opens.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    c.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
    EXPECT_TRUE(c.isConnected());
}

// A program that ends on SIGTERM, SIGINT and SIGHUP itself, signalled right
// after its first attachment, while the engine's own handler (taken over
// then for SIGTERM and SIGINT) is still in place: the program receives the
// signal, and with the engine's shutdown refused its connection still works
// after the engine asked. Without the refusal the engine shuts the
// connection down under it (judged once its shutdown has run, however long
// a busy machine makes it take).
TEST(Connection, AProgramThatEndsOnSignalsKeepsItsConnectionForItsClosingSteps)
{
    test::TestDatabase db(test::TestDatabase::Kind::Blank);
    db.connection().close();
    struct Case {
        int signalNumber;
        const char *name;
        const char *refusal;
        const char *connection;
    } cases[] = {{SIGTERM, "SIGTERM", "keep", "the connection works"},
                 {SIGINT, "SIGINT", "keep", "the connection works"},
                 {SIGHUP, "SIGHUP", "keep", "the connection works"},
                 {SIGINT, "SIGINT", "give", "the connection failed"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.refusal);
        // A run in which the engine lost the signal in its own start-up
        // (the helper says so) is run again.
        QProcess helper;
        QByteArray out;
        for (int run = 0; run < 4; ++run) {
            helper.start(QString::fromUtf8(END_SIGNAL_HELPER),
                         {db.path(), QString::number(c.signalNumber), QLatin1String(c.refusal)});
            ASSERT_TRUE(helper.waitForStarted(10000));
            ASSERT_TRUE(helper.waitForFinished(240000));
            out = helper.readAllStandardOutput();
            if (!out.contains("the engine did not ask to shut down"))
                break;
        }
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << out.constData();
        EXPECT_EQ(helper.exitCode(), 0) << out.constData() << helper.readAllStandardError().constData();
        EXPECT_TRUE(out.contains(QByteArray("received ") + c.name)) << out.constData();
        EXPECT_TRUE(out.contains(c.connection)) << out.constData();
    }
}

// A program whose connection an administrator ended (deleted from
// MON$ATTACHMENTS) ends soon after. The engine ends the attachment in a
// thread of its own, which may still be running when the engine shuts down
// at the end of the process: the program ends cleanly all the same. The race
// is narrow, so the program runs many times, four at a time (each on a
// database of its own), with pauses before its end about as long as that
// thread takes.
TEST(Connection, AProgramWhoseConnectionWasEndedElsewhereEndsCleanly)
{
    constexpr int together = 4;
    std::vector<std::unique_ptr<test::TestDatabase>> databases;
    for (int i = 0; i < together; ++i) {
        databases.push_back(std::make_unique<test::TestDatabase>(test::TestDatabase::Kind::Blank));
        databases.back()->connection().close();
    }
    const int pausesMs[] = {0, 1, 3, 10, 30};
    for (const int pause : pausesMs) {
        SCOPED_TRACE("pause of " + std::to_string(pause) + " ms before the end");
        for (int round = 0; round < 3; ++round) {
            QProcess programs[together];
            for (int i = 0; i < together; ++i)
                programs[i].start(QString::fromUtf8(ENDED_ATTACHMENT_HELPER),
                                  {databases[i]->path(), QString::number(pause)});
            for (QProcess &program : programs) {
                ASSERT_TRUE(program.waitForFinished(120000));
                const QByteArray out = program.readAllStandardOutput();
                EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << out.constData();
                EXPECT_EQ(program.exitCode(), 0) << out.constData() << program.readAllStandardError().constData();
                EXPECT_TRUE(out.contains("the connection was ended")) << out.constData();
            }
        }
    }
}

TEST(Connection, ServerLocation)
{
    test::FirebirdServer server;
    if (!server.start())
        GTEST_SKIP() << "no Firebird server can run here: " << server.error().toStdString();

    test::TestDatabase db(test::TestDatabase::Kind::Blank);
    const QString location = server.location(db.path());
    Connection c;
    c.open({location, server.user(), server.password(), {}, 10});
    EXPECT_EQ(c.database(), location);
    EXPECT_TRUE(c.serverVersion().contains(QLatin1String("Firebird 3"))) << c.serverVersion().toStdString();
    {
        Transaction tr(c);
        Query ddl(tr, "create table S (ID integer, TXT varchar(10))");
        ddl.execute();
        tr.commit();
        Query ins(tr, "insert into S values (:ID, :T)");
        for (int i = 0; i < 50; ++i) {
            ins.setParams({i, QStringLiteral("ü%1").arg(i)});
            ins.run();
        }
        Query q(tr, "select count(*), max(TXT), trim(mon$remote_protocol) from S cross join mon$attachments"
                    " where mon$attachment_id = current_connection group by 3");
        q.open();
        EXPECT_EQ(q.asInt(0), 50);
        EXPECT_EQ(q.asString(1), QStringLiteral("ü9"));
        EXPECT_EQ(q.asString(2), QStringLiteral("TCPv4"));
        tr.commit();
    }
    c.close();

    // The services manager of the server.
    Services svc(ServiceParams{server.host(), server.user(), server.password(), 10});
    const ServiceResult stats = svc.statistics(db.path());
    EXPECT_FALSE(stats.lines.isEmpty());

    // A wrong password is refused with the engine's message.
    try {
        c.open({location, server.user(), QStringLiteral("wrong"), {}, 10});
        ADD_FAILURE() << "opened with a wrong password";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("password"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_FALSE(c.isConnected());
}

} // namespace
} // namespace pennant::db::testing
