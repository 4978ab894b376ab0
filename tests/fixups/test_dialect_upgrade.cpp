// A database of SQL dialect 1, made by the engine's own tool as older
// versions made them, raised to dialect 3 by its upgrade line as the program
// runs it: the data module lets the database go and opens it again, the line
// is recorded as done, and the rows are as they were. A second run does
// nothing. The same on a server.

#include "FirebirdServer.h"
#include "FixupTestSupport.h"
#include "TestDatabase.h"
#include "TestSql.h"
#include "../platform_settings/ScratchSettings.h"

#include "core/Credentials.h"
#include "core/MaindataModule.h"
#include "maintenance/Upgrade.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "maintenance/fixups/Fixups.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace pennant;
using ui::Button;

namespace {

using test::NoProgress;

// The tables the upgrade of an older database reads and writes, and a table
// of data, in dialect 1: a DATE holds a time too, a NUMERIC is kept as a
// double, and a text in double quotes is a string.
QString dialectOneScript(const QString &database)
{
    return QStringLiteral(
               "SET SQL DIALECT 1;\n"
               "CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
               "CREATE TABLE VERSIONIB (BUILT_TO INTEGER DEFAULT 0 NOT NULL);\n"
               "CREATE TABLE IDCTRL (UPGRADING CHAR(1) DEFAULT 'F');\n"
               "CREATE TABLE UPGRADEERRORS (LINENO INTEGER, UPGRADEDATETIME DATE, SQLTEXT VARCHAR(8191),"
               " ERRORMESSAGE VARCHAR(4000), LINECODE CHAR(1));\n"
               "CREATE TABLE CLUBS (CLUB_ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), INC_DATE DATE,"
               " FEES NUMERIC(15,2));\n"
               "INSERT INTO VERSIONIB VALUES (700);\n"
               "INSERT INTO IDCTRL VALUES ('F');\n"
               "INSERT INTO CLUBS VALUES (1, \"Rovers\", '14-MAR-1990 10:30:00', 1234.56);\n"
               "INSERT INTO CLUBS VALUES (2, 'St. Kilda''s', NULL, NULL);\n"
               "COMMIT;\n")
        .arg(database);
}

class DialectUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty())
            GTEST_SKIP() << "the engine's tool isql-fb is not installed";
        database = folder.filePath(QStringLiteral("old.fdb"));
        QProcess p;
        p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b")});
        ASSERT_TRUE(p.waitForStarted());
        p.write(dialectOneScript(database).toUtf8());
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(QFile::exists(database));
    }

    QVariant value(const QString &sql) { return pennant::test::scalar(module.MainFIBDatabase, sql); }

    QString clubs()
    {
        QStringList rows;
        db::Transaction tr(module.MainFIBDatabase, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("Select CLUB_ID, NAME, INC_DATE, FEES from CLUBS order by CLUB_ID"));
        for (q.open(); !q.eof(); q.next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(q.asInt(0))
                        .arg(q.asString(1), q.asVariant(2).toDateTime().toString(Qt::ISODate))
                        .arg(q.isNull(3) ? QStringLiteral("-") : QString::number(q.asDouble(3), 'f', 2));
        return rows.join(QLatin1Char('\n'));
    }

    // Connects the data module to the database at Location, a database of
    // dialect 1 with its rows.
    void connectTo(const QString &location)
    {
        module.SetDatabaseName(location);
        ASSERT_NO_THROW(module.Connect(true));
        ASSERT_EQ(dialect(), 1);
        ASSERT_EQ(clubs(), rows);
        ASSERT_EQ(maintenance::ReadBuiltTo(), 700);
    }

    int dialect() { return value(QStringLiteral("Select MON$SQL_DIALECT from MON$DATABASE")).toInt(); }
    int attachment() { return value(QStringLiteral("Select CURRENT_CONNECTION from RDB$DATABASE")).toInt(); }

    // The line as the program runs it: the fix-ups published by name, the
    // upgrade over the data module's connection, which stays connected.
    // Returns the questions asked besides the one to go on.
    QStringList runTheLine()
    {
        maintenance::NamedRoutines routines;
        fixups::PublishFixups(routines, [&] {
            fixups::FixupContext c;
            c.connection = &module.MainFIBDatabase;
            return c;
        });
        QFile list(program.filePath(QStringLiteral("primerlistIB.cfg")));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("701,R,UpgradeDBDialect\n");
        list.close();
        NoProgress wait;
        maintenance::UpgradeOptions o;
        o.programFolder = program.path();
        o.bootstrapFolder = folder.path();
        o.applicationTitle = QStringLiteral("Pennant");
        o.progress = &wait;
        o.routines = &routines;
        o.supportAddress = QStringLiteral("support@example.org");
        o.setSweep = false;
        dialogs.clear();
        dialogs.answer(Button::Yes, QStringLiteral("is about to be updated now"));
        dialogs.answer(Button::No, QStringLiteral("had errors"));
        EXPECT_TRUE(maintenance::UpgradeRunner(o).UpgradeDatabase());
        EXPECT_TRUE(module.MainFIBDatabase.isConnected());
        QStringList others;
        for (const ui::Question &q : dialogs.asked())
            if (!q.text.contains(QStringLiteral("is about to be updated now")))
                others << q.text;
        return others;
    }

    // Raises the dialect of the database at Location by its line, and runs
    // the line again.
    void raiseByItsLine(const QString &location)
    {
        connectTo(location);
        const int firstAttachment = attachment();
        EXPECT_EQ(runTheLine(), QStringList());
        EXPECT_EQ(dialect(), 3);
        EXPECT_EQ(maintenance::ReadBuiltTo(), 701);
        EXPECT_EQ(value(QStringLiteral("Select Count(*) from UPGRADEERRORS")).toInt(), 0);
        EXPECT_EQ(clubs(), rows);
        // The database was let go and opened again.
        const int secondAttachment = attachment();
        EXPECT_NE(secondAttachment, firstAttachment);

        // The line again: there is nothing to do, and the connection stays.
        {
            db::Transaction tr(module.MainFIBDatabase);
            db::Query q(tr, QStringLiteral("Update VERSIONIB Set BUILT_TO=700"));
            q.execute();
            tr.commit();
        }
        EXPECT_EQ(runTheLine(), QStringList());
        EXPECT_EQ(dialect(), 3);
        EXPECT_EQ(maintenance::ReadBuiltTo(), 701);
        EXPECT_EQ(clubs(), rows);
        EXPECT_EQ(attachment(), secondAttachment);
        EXPECT_FALSE(fixups::UpgradeDBDialect(module.MainFIBDatabase));
    }

    const QString rows = QStringLiteral("1|Rovers|1990-03-14T10:30:00|1234.56\n2|St. Kilda's||-");

    test::ScratchSettings settings;
    test::TempDir folder, program;
    QString database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
};

TEST_F(DialectUpgradeTest, ItsUpgradeLineRaisesTheDialectAndKeepsTheRows)
{
    raiseByItsLine(database);
}

// The same database on a server: the engine there changes the dialect.
using DialectUpgradeOnAServerTest = test::WithFirebirdServer<DialectUpgradeTest>;

TEST_F(DialectUpgradeOnAServerTest, ItsUpgradeLineRaisesTheDialectAndKeepsTheRows)
{
    // The data module logs in with the administrator's credentials, its
    // password lower-cased.
    if (server->password() != server->password().toLower())
        GTEST_SKIP() << "the server's administrator password is not in lower case";
    StoreCredentialsFile(CredentialsFilePath(QStringLiteral("pennantry.ini")), EncryptText(server->user()),
                         server->password());
    raiseByItsLine(server->location(database));
}

// A server that refuses the change (here its services manager refuses the
// stored password, which the data module's login lower-cases): the line
// fails and is recorded, the database is connected again as it was, and the
// next run raises it.
TEST_F(DialectUpgradeOnAServerTest, ARefusedChangeFailsTheLineAndTheNextRunDoesIt)
{
    const QString password = server->password();
    if (password != password.toLower() || password == password.toUpper())
        GTEST_SKIP() << "the server's administrator password has no letters, or capitals";
    const QString credentials = CredentialsFilePath(QStringLiteral("pennantry.ini"));
    StoreCredentialsFile(credentials, EncryptText(server->user()), password.toUpper());
    connectTo(server->location(database));

    const QStringList shown = runTheLine();
    EXPECT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.value(0).contains(QStringLiteral("1 line(s) had errors"))) << shown.value(0).toStdString();
    EXPECT_EQ(dialect(), 1);
    EXPECT_EQ(maintenance::ReadBuiltTo(), 700);
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from UPGRADEERRORS where LINENO=701")).toInt(), 1);
    EXPECT_EQ(clubs(), rows);

    StoreCredentialsFile(credentials, EncryptText(server->user()), password);
    EXPECT_EQ(runTheLine(), QStringList());
    EXPECT_EQ(dialect(), 3);
    EXPECT_EQ(maintenance::ReadBuiltTo(), 701);
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from UPGRADEERRORS")).toInt(), 0);
    EXPECT_EQ(clubs(), rows);
}

} // namespace
