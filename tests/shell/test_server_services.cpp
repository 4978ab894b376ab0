// The services of the database server: the login test of an account and the
// SQL dialect of a database, against the embedded engine and a real server on
// 127.0.0.1.

#include "FirebirdServer.h"
#include "ClosedPort.h"
#include "ScratchSettings.h"
#include "TestDatabase.h"

#include "core/Credentials.h"
#include "core/ErrorBox.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::test;
using namespace pennant::ui;

namespace {

// Connects anew on each call, so the answer is what a new attachment sees, not what a connection
// held open during the change might still report. MON$DATABASE has one row, for the attached
// database, hence no loop.
int dialectOf(const db::ConnectionParams &params)
{
    db::Connection c;
    c.open(params);
    db::Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, QStringLiteral("select MON$SQL_DIALECT from MON$DATABASE"));
    q.open();
    const int dialect = q.asInt(QStringLiteral("MON$SQL_DIALECT"));
    tr.commit();
    return dialect;
}

// Replaces the whole file, so a second call swaps the stored account instead of adding to it. The
// ASSERT leaves only this helper; the calling test carries on with the failure recorded.
void writeAdminCredentials(const QString &folder, const QString &user, const QString &password)
{
    QFile f(QDir(folder).filePath(QStringLiteral("pennantry.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Setup]\r\nAccess1=" + EncryptText(user).toLatin1() + "\r\nAccess2=" + EncryptText(password).toLatin1() +
            "\r\n");
}

TEST(ServerServices, DialectOfAnEmbeddedDatabase)
{
    ScratchSettings settings;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    TestDatabase database;
    // The fixture's own connection is closed so that it is not attached while the dialect is
    // switched.
    database.connection().close();
    // Starting from 3 makes the first switch to 1 a real change.
    ASSERT_EQ(dialectOf(database.params()), 3);

    SetDatabaseDialect({}, database.path(), 1);
    EXPECT_EQ(dialectOf(database.params()), 1);
    SetDatabaseDialect({}, database.path(), 3);
    EXPECT_EQ(dialectOf(database.params()), 3);

    // A database that is not there: the setting fails, named by the work.
    try {
        SetDatabaseDialect({}, database.folder() + QStringLiteral("/none.fdb"), 3);
        // Reached only when nothing was thrown. An exception of another type passes the catch
        // below and fails the test as well.
        ADD_FAILURE() << "a database that is not there was set";
    } catch (const NamedFailure &f) {
        EXPECT_EQ(f.where(), QStringLiteral("setting SQL dialect"));
        EXPECT_FALSE(f.message().isEmpty());
    }
    // The failure travels as an exception alone; no dialog was opened on the way.
    EXPECT_TRUE(d.asked().isEmpty());
}

using ServerServicesOnAServer = WithFirebirdServer<>;

TEST_F(ServerServicesOnAServer, LoginTestTellsRightFromWrongPasswords)
{
    ScratchSettings settings;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    // The two entry points differ in how they answer: TestServerLogin returns a bool,
    // CheckServerLogin throws.
    EXPECT_TRUE(TestServerLogin(server->user(), server->password(), server->host()));
    EXPECT_NO_THROW(CheckServerLogin(server->user(), server->password(), server->host()));
    EXPECT_FALSE(TestServerLogin(server->user(), server->password() + QStringLiteral("x"), server->host()));
    // A server nobody listens on.
    const pennant::testing::ClosedPort closed;
    // An unreachable server gives the same plain false as a wrong password. The host/port form
    // sends the login to the closed port.
    EXPECT_FALSE(
        TestServerLogin(server->user(), server->password(), QStringLiteral("127.0.0.1/%1").arg(closed.port())));
    EXPECT_TRUE(d.asked().isEmpty());

    // The refusal as the login window shows it: named, the password never shown.
    EXPECT_FALSE(RunCommand(
        [&] { CheckServerLogin(QStringLiteral("nobody"), QStringLiteral("secret"), server->host()); }));
    ASSERT_EQ(d.asked().size(), 1);
    const QString shown = d.asked().at(0).text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("An error has occurred in testing system password")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("secret")));
}

TEST_F(ServerServicesOnAServer, DialectThroughTheServerWithTheAdministratorsCredentials)
{
    ScratchSettings settings;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("league.fdb"));
    {
        db::Connection c;
        // The database is made through the server and closed again at once, so this connection is
        // gone before the dialect is changed.
        c.create({server->location(file), server->user(), server->password(), {}, 15});
        c.close();
    }
    const db::ConnectionParams params{server->location(file), server->user(), server->password(), {}, 15};

    // SetDatabaseDialect takes only a host and a file. The account comes from this file, which
    // therefore has to be written before the call.
    writeAdminCredentials(settings.path(QStringLiteral("program")), server->user(), server->password());
    SetDatabaseDialect(server->host(), file, 1);
    EXPECT_EQ(dialectOf(params), 1);
    EXPECT_TRUE(d.asked().isEmpty());

    // Stored credentials the server refuses: the failure reaches the caller.
    writeAdminCredentials(settings.path(QStringLiteral("program")), server->user(), QStringLiteral("wrong"));
    EXPECT_THROW(SetDatabaseDialect(server->host(), file, 3), db::DbError);  // only the throw is looked at
    // Still 1, so the refused call changed nothing. This read logs in with the right password from
    // params, not with the stored one.
    EXPECT_EQ(dialectOf(params), 1);
}

} // namespace
