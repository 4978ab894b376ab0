// A database saved once from a kill of the online results import of 40
// matches, half-way through its matches (data/online_import_killed.zip): the
// killed transaction had new record versions of MATCHES on data pages whose
// pointer page never got them, and the engine's full validation reports
// "Data page N is not in PP" (2 pointer page errors) until those versions
// are collected. A sweep collects them; so does the program's next opening,
// which validates and then sweeps, so that the opening after it has nothing
// to do.

#include "ActionKill.h"

#include "../support/FirebirdServer.h"
#include "../support/ZippedDatabase.h"

#include "core/MaindataModule.h"
#include "maintenance/SchemaMaintenance.h"
#include "maintenance/Upgrade.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <platform/db/Services.h>

#include <TestSql.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using namespace pennant;

TEST(UncleanEnd, PointerPageErrorsAKilledImportLeftAreGoneOnceTheProgramHasOpenedTheDatabase)
{
    test::TempDir work;
    const QString database =
        test::unzipDatabase(QDir(QStringLiteral(KILLS_DATA_DIR)).filePath(QStringLiteral("online_import_killed.zip")),
                            work.filePath(QStringLiteral("online_import_killed.fdb")));
    const QString left = test::validationErrors(database);
    EXPECT_TRUE(left.contains(QLatin1String("Number of pointer page errors : 2"))) << left.toStdString();

    // What they are: the killed transaction's leftovers, which a sweep clears.
    const QString swept = test::copyDatabase(database, work.filePath(QStringLiteral("swept.fdb")));
    EXPECT_EQ(test::gfixSweep(swept).toStdString(), std::string());
    EXPECT_EQ(test::validationErrors(swept).toStdString(), std::string());

    // The program's opening finds them, collects them and sweeps.
    const QString opening = test::openAsTheProgramDoes(database);
    EXPECT_TRUE(opening.contains(QLatin1String("the last user did not end cleanly"))) << opening.toStdString();
    EXPECT_TRUE(opening.contains(QLatin1String("validated and swept"))) << opening.toStdString();
    EXPECT_EQ(test::validationErrors(database).toStdString(), std::string());
    // Nothing of the killed import is there, and the next opening has
    // nothing to do.
    {
        db::Connection c;
        c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
        EXPECT_EQ(test::rowsOf(c, QStringLiteral("select count(*) from MATCHES where PLAYED='T'")), QStringList{"0"});
        EXPECT_EQ(test::rowsOf(c, QStringLiteral("select count(*) from IMPORTLOG")), QStringList{"0"});
    }
    const QString again = test::openAsTheProgramDoes(database);
    EXPECT_FALSE(again.contains(QLatin1String("did not end cleanly"))) << again.toStdString();
    EXPECT_EQ(test::validationErrors(database).toStdString(), std::string());
}

// --- an engine's task ended in an error ----------------------------------------------------

namespace {

// Cuts the database file's last quarter off (whole pages): the pages its
// tables use there lie past the file's end, and reading them is an
// input/output error of the engine.
bool cutTheLastPagesOff(const QString &database, int pageSize)
{
    QFile f(database);
    return f.resize(f.size() * 3 / 4 / pageSize * pageSize);
}

// The attachments to Database other than the look's own.
int otherAttachments(const QString &database)
{
    db::Connection c;
    c.open(maintenance::BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15}));
    return test::rowsOf(c, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                          "current_connection and MON$SYSTEM_FLAG = 0"))
        .value(0)
        .toInt();
}

} // namespace

// The opening's tidy whose validation, or whose sweep, the engine ends in an
// input/output error (the file cut short right before that step): the tidy
// says it failed, and the engine's own attachment of that task is ended with
// it, so that in the same process nothing holds the database: a restore over
// it runs at once, and the restored database validates clean.
TEST(UncleanEnd, AnInputOutputErrorInTheTidyLeavesNoAttachmentBehind)
{
    test::TempDir work;
    for (const char *step : {"validating", "sweeping"}) {
        SCOPED_TRACE(step);
        const QString database = test::unzipDatabase(
            QDir(QStringLiteral(MAINTENANCE_DATA_DIR)).filePath(QStringLiteral("opening_after_killed_upgrade.zip")),
            work.filePath(QStringLiteral("cut at %1.fdb").arg(QLatin1String(step))));
        const QString backup = work.filePath(QStringLiteral("before %1.fbk").arg(QLatin1String(step)));
        db::Services().backup(database, backup);
        int pageSize = 0;
        {
            db::Connection c;
            c.open(maintenance::BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15}));
            pageSize = test::rowsOf(c, QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE")).value(0).toInt();
        }
        ASSERT_GE(pageSize, 1024);

        maintenance::UncleanEndTidy tidy;
        {
            db::Connection connection;
            connection.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
            maintenance::UncleanEndTidyHooks hooks;
            hooks.atStep = [&](const QString &at) {
                if (at == QLatin1String(step)) {
                    EXPECT_TRUE(cutTheLastPagesOff(database, pageSize));
                }
            };
            tidy = maintenance::TidyAfterUncleanEnd(connection, {}, hooks);
        }
        EXPECT_TRUE(tidy.found);
        // Validated when the sweep met the error.
        EXPECT_EQ(tidy.mended, QLatin1String(step) == QLatin1String("sweeping")) << tidy.failure.toStdString();
        EXPECT_FALSE(tidy.swept);
        EXPECT_FALSE(tidy.failure.isEmpty());
        EXPECT_EQ(otherAttachments(database), 0);

        db::RestoreOptions replace;
        replace.replace = true;
        EXPECT_NO_THROW(db::Services().restore(backup, database, replace));
        EXPECT_EQ(test::validationErrors(database).toStdString(), std::string());
    }
}

// --- on a server --------------------------------------------------------------------------

namespace {

class UncleanEndOnAServer : public test::WithFirebirdServer<::testing::Test>
{
protected:
    void SetUp() override
    {
        WithFirebirdServer::SetUp();
        if (IsSkipped())
            return;
        location = server->location(database.path());
        writeList(program.filePath(QStringLiteral("primerlistIB.cfg")));
        module.MainFIBDatabase.open(admin());
    }
    db::ConnectionParams admin() const { return {location, server->user(), server->password(), {}, 15}; }
    db::ServiceParams service() const { return {{}, server->user(), server->password(), 15}; }

    // A list that the database's level already covers: an upgrade run only
    // sets the sweep interval at its end.
    static void writeList(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,Y,select 1 from rdb$database\n");
    }

    // A dead transaction (test::leaveADeadTransaction) that added a club.
    void leaveADeadTransaction(const QString &name)
    {
        test::leaveADeadTransaction(admin(), QStringLiteral("insert into CLUBS (CLUB_ID, NAME) values (9901, '%1')").arg(name));
    }

    QStringList clubs() { return test::rowsOf(module.MainFIBDatabase, QStringLiteral("select NAME from CLUBS where CLUB_ID = 9901")); }
    bool left() { return maintenance::UncleanEndLeftoversRemain(module.MainFIBDatabase); }
    int sweepInterval() { return maintenance::DatabaseSweepInterval(module.MainFIBDatabase); }
    void upgradeRun()
    {
        maintenance::UpgradeOptions options;
        options.programFolder = program.path();
        options.bootstrapFolder = program.path();
        options.interactive = false;
        options.sweepService = service();
        options.hooks.processEvents = [] {};
        EXPECT_TRUE(maintenance::UpgradeRunner(options).UpgradeDatabase());
    }

    test::TestDatabase database{test::TestDatabase::Kind::Template};
    test::TempDir program;
    QString location;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    TMaindataModule module;
};

} // namespace

// The dead transaction keeps the engine's oldest interesting transaction
// down (more transactions do not move it); the tidy, the only workstation
// on the database, validates through the server's services manager with the
// database's path as the server knows it, sweeps, and the next opening has
// nothing to do. The upgrade's sweep interval reaches the server as well.
TEST_F(UncleanEndOnAServer, AnOpeningAloneMendsAndSweepsOnce)
{
    leaveADeadTransaction(QStringLiteral("Never committed"));
    for (int i = 0; i < 3; ++i)
        (void)test::rowsOf(module.MainFIBDatabase, QStringLiteral("select count(*) from CLUBS"));
    ASSERT_TRUE(left());
    EXPECT_EQ(clubs(), QStringList());

    const maintenance::UncleanEndTidy tidy = maintenance::TidyAfterUncleanEnd(module.MainFIBDatabase, service());
    EXPECT_TRUE(tidy.found);
    EXPECT_EQ(tidy.othersAttached, 0);
    EXPECT_TRUE(tidy.mended) << tidy.failure.toStdString();
    EXPECT_TRUE(tidy.swept) << tidy.failure.toStdString();
    EXPECT_EQ(tidy.damage, 0);
    EXPECT_TRUE(tidy.failure.isEmpty()) << tidy.failure.toStdString();
    ASSERT_TRUE(module.MainFIBDatabase.isConnected());
    EXPECT_FALSE(left());
    EXPECT_EQ(clubs(), QStringList());

    const maintenance::UncleanEndTidy again = maintenance::TidyAfterUncleanEnd(module.MainFIBDatabase, service());
    EXPECT_FALSE(again.found);
    EXPECT_FALSE(again.mended);

    upgradeRun();
    EXPECT_EQ(sweepInterval(), 20000);
}

// Another workstation on the database: validation cannot have it to itself,
// so nothing is swept, and the engine's automatic sweep (which would strike
// as a sweep of ours would) is turned off; an upgrade's end leaves it off.
// The next opening while the other still works does nothing again; the
// first opening alone mends and sweeps, and the upgrade's end turns the
// automatic sweep on again.
TEST_F(UncleanEndOnAServer, WhileAnotherWorkstationWorksTheTidyWaitsWithTheAutomaticSweepOff)
{
    upgradeRun();
    ASSERT_EQ(sweepInterval(), 20000);
    leaveADeadTransaction(QStringLiteral("Never committed"));
    auto other = std::make_unique<db::Connection>();
    other->open(admin());
    db::Transaction working(*other);
    working.start();

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "second opening");
        const maintenance::UncleanEndTidy tidy = maintenance::TidyAfterUncleanEnd(module.MainFIBDatabase, service());
        EXPECT_TRUE(tidy.found);
        EXPECT_EQ(tidy.othersAttached, 1);
        EXPECT_FALSE(tidy.mended);
        EXPECT_FALSE(tidy.swept);
        EXPECT_TRUE(tidy.sweepHeldOff);
        EXPECT_TRUE(module.MainFIBDatabase.isConnected());
        EXPECT_TRUE(left());
        EXPECT_EQ(sweepInterval(), 0);
        upgradeRun();
        EXPECT_EQ(sweepInterval(), 0);
    }

    working.commit();
    other.reset();
    const maintenance::UncleanEndTidy alone = maintenance::TidyAfterUncleanEnd(module.MainFIBDatabase, service());
    EXPECT_TRUE(alone.mended) << alone.failure.toStdString();
    EXPECT_TRUE(alone.swept) << alone.failure.toStdString();
    EXPECT_FALSE(left());
    EXPECT_EQ(clubs(), QStringList());
    upgradeRun();
    EXPECT_EQ(sweepInterval(), 20000);
}
