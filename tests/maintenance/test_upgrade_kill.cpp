// An upgrade killed (SIGKILL) at random moments, up to 20 times (fewer when
// the runs have taken their budget: a loaded machine): the database a
// killed run leaves opens at a level from the start to the end of the list,
// every table readable through each of its indices; every run after a kill
// goes on and finishes the upgrade, and a database the program has finished
// validates clean and is the same database as an upgrade that was never cut
// off (objects, rights, rows).
//
// Validation right after a kill is not a promise: the engine sees the killed
// transaction's system rows and page lists (a new table's pages that its
// commit never wrote) until the next run clears them.
//
// One test brings a database from an early level of the shipped list to its
// end; one brings an empty database there, killed before its level is
// recorded (the list's first lines come before the level's table). The other adds lines of the test's own after the shipped list: a
// script of DDL (tables, keys, indices, triggers, a procedure, a view, a
// generator and their rights) and one that fills the new tables.

#include "TestDatabase.h"

#include "maintenance/SchemaMaintenance.h"
#include "maintenance/Upgrade.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/MaindataModule.h"
#include "../support/KillableRun.h"
#include "../support/DatabaseFacts.h"
#include "../support/ZippedDatabase.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <firebird/Interface.h>

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <random>
#include <vector>
#include <sys/types.h>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::maintenance;

namespace {

constexpr int kRuns = 20;  // each killed at a random moment, unless it ends first (within a test::KillBudget)

QString sourceSchema()
{
    return QDir(qEnvironmentVariable("PENNANT_SOURCE_DIR", QStringLiteral(PENNANT_TEST_SOURCE_DIR)))
        .filePath(QStringLiteral("schema"));
}

QString dataFolder()
{
    return QDir(sourceSchema()).filePath(QStringLiteral("../tests/maintenance/data"));
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(text.toUtf8());
}

// --- what a database is made of -------------------------------------------------------

using test::Facts;
using test::rowsOf;
using test::rowFacts;
using test::schemaFacts;
using test::gfixValidate;
using test::validationErrors;

struct DatabaseState
{
    Facts schema;
    QStringList rows;
    int builtTo = -1;
    int errorRows = -1;
};

DatabaseState stateOf(const QString &database)
{
    DatabaseState s;
    db::Connection c;
    c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    s.schema = schemaFacts(c);
    s.rows = rowFacts(c);
    s.builtTo = rowsOf(c, QStringLiteral("select built_to from versionib")).join(QLatin1Char(',')).toInt();
    s.errorRows = rowsOf(c, QStringLiteral("select count(*) from upgradeerrors")).value(0).toInt();
    return s;
}

// Read through an attachment that starts no automatic sweep: a test that
// looks at a database a kill left must not sweep it by looking.
int builtToOf(const QString &database)
{
    db::Connection c;
    c.open(BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15}));
    // An empty database gets the table with the list's first lines.
    if (rowsOf(c, QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'VERSIONIB'")).isEmpty())
        return 0;
    return rowsOf(c, QStringLiteral("select built_to from versionib")).join(QLatin1Char(',')).toInt();
}

void expectSameDatabase(const DatabaseState &now, const DatabaseState &reference)
{
    auto expectSame = [](const QString &what, const QStringList &now, const QStringList &reference) {
        test::expectSameRows(what, now, reference, "the uninterrupted upgrade");
    };
    for (auto it = reference.schema.cbegin(); it != reference.schema.cend(); ++it)
        expectSame(it.key(), now.schema.value(it.key()), it.value());
    expectSame(QStringLiteral("rows"), now.rows, reference.rows);
    EXPECT_EQ(now.builtTo, reference.builtTo);
    EXPECT_EQ(now.errorRows, 0);
}


// Every table's rows read through each of its indices (walked in the index's
// order) against the rows read in storage order: what differs, one line per
// index ("" when every table reads the same through all of them).
QString unreadableThroughIndices(const QString &database)
{
    db::Connection c;
    c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    struct Index
    {
        QString table, name;
        bool descending = false;
        QStringList columns;
    };
    QList<Index> indices;
    QStringList tables;
    {
        db::Transaction tr(c);
        db::Query q(tr, QStringLiteral("select trim(r.rdb$relation_name), trim(i.rdb$index_name), coalesce(i.rdb$index_type, 0), "
                                       "trim(s.rdb$field_name) from rdb$relations r "
                                       "left join rdb$indices i on i.rdb$relation_name = r.rdb$relation_name "
                                       "and i.rdb$expression_blr is null and coalesce(i.rdb$index_inactive, 0) = 0 "
                                       "left join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                                       "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null "
                                       "and coalesce(r.rdb$relation_type, 0) = 0 "
                                       "order by 1, 2, s.rdb$field_position"));
        for (q.open(); !q.eof(); q.next()) {
            // The clearing's own short-lived table is no data: a kill in its
            // commit may leave it naming pages never written, and the next
            // run drops it before anything else (the runs after the kills
            // are checked to end without it).
            if (q.asString(0) == RelationIdClaimTable())
                continue;
            if (!tables.contains(q.asString(0)))
                tables << q.asString(0);
            if (q.isNull(1))
                continue;
            if (indices.isEmpty() || indices.last().name != q.asString(1))
                indices.append({q.asString(0), q.asString(1), q.asInt(2) == 1, {}});
            indices.last().columns << QLatin1Char('"') + q.asString(3) + QLatin1Char('"');
        }
    }
    auto count = [&](const QString &sql) {
        db::Transaction tr(c);
        db::Query q(tr, sql);
        int n = 0;
        for (q.open(); !q.eof(); q.next())
            ++n;
        return n;
    };
    QStringList problems;
    QMap<QString, int> natural;
    for (const QString &table : tables) {
        try {
            natural[table] = count(QStringLiteral("select 1 from \"%1\" plan (\"%1\" natural)").arg(table));
        } catch (const std::exception &e) {
            problems << QStringLiteral("%1 cannot be read: %2").arg(table, QString::fromLocal8Bit(e.what()));
        }
    }
    for (const Index &index : indices) {
        const QString order = index.columns.join(index.descending ? QStringLiteral(" desc, ") : QStringLiteral(", ")) +
                              (index.descending ? QStringLiteral(" desc") : QString());
        try {
            const int n = count(QStringLiteral("select 1 from \"%1\" plan (\"%1\" order \"%2\") order by %3")
                                    .arg(index.table, index.name, order));
            if (natural.contains(index.table) && n != natural.value(index.table))
                problems << QStringLiteral("%1 through %2: %3 rows, not %4")
                                .arg(index.table, index.name)
                                .arg(n)
                                .arg(natural.value(index.table));
        } catch (const std::exception &e) {
            problems << QStringLiteral("%1 cannot be read through %2: %3")
                            .arg(index.table, index.name, QString::fromLocal8Bit(e.what()));
        }
    }
    return problems.join(QLatin1Char('\n'));
}

// --- the helper ------------------------------------------------------------------------

using HelperRun = pennant::test::KillableRun;

// Runs the helper on Database; with KillAfterMs >= 0 it is killed that long
// after it has opened the database, unless it ended first.
HelperRun runHelper(const QString &programFolder, const QString &database, int killAfterMs = -1)
{
    QProcess p;
    // Runs never overlap: each is over (ended or killed) before the next
    // starts or the test opens the database itself.
    QTemporaryDir lockFolder;
    pennant::test::useOwnEngineLockFolder(p, lockFolder);
    p.setStandardInputFile(QProcess::nullDevice());
    return pennant::test::runKillable(p, QStringLiteral(UPGRADE_KILL_HELPER), {programFolder, database}, killAfterMs);
}

// Opens Database as the program's opening does first (its tidy after an
// unclean end): what that did, its line. With a program folder, the Data
// Manager shows the database and launches it first, as at a start without
// arguments.
QString openAsTheProgramDoes(const QString &database, const QString &throughTheDataManagerOf = {})
{
    const QStringList args = throughTheDataManagerOf.isEmpty()
                                 ? QStringList{QStringLiteral("open"), database}
                                 : QStringList{QStringLiteral("datamanager"), throughTheDataManagerOf, database};
    const test::HelperOutcome open = test::runHelperToEnd(QStringLiteral(UPGRADE_KILL_HELPER), args);
    EXPECT_EQ(open.exitCode, 0) << open.out.toStdString() << open.errors.toStdString();
    return open.out.trimmed();
}

// Sets the sweep interval of Database with gfix (an engine of its own).
bool setSweepInterval(const QString &database, int interval)
{
    QTemporaryDir lockFolder;
    QProcess gfix;
    test::useOwnEngineLockFolder(gfix, lockFolder);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-h"), QString::number(interval), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), database});
    return gfix.waitForFinished(60000) && gfix.exitStatus() == QProcess::NormalExit && gfix.exitCode() == 0;
}

// The sweep interval in Database's header, read through an attachment that
// starts no automatic sweep.
int sweepIntervalOf(const QString &database)
{
    db::Connection c;
    c.open(BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15}));
    return DatabaseSweepInterval(c);
}

// Keeps a copy of Database in the temp folder, for a look and as a fixture
// of a failure; its path.
QString keepForALook(const QString &database, const QString &name)
{
    const QString kept = QDir::temp().filePath(QStringLiteral("%1-%2.fdb").arg(name).arg(QCoreApplication::applicationPid()));
    QFile::remove(kept);
    (void)QFile::copy(database, kept);
    return kept;
}

// The database that a kill left in the commit of a new table (see below),
// as a kill leaves it when neither the pointer page nor the index root of
// the new table reached the disk, and a clearing cut off after its create
// left its short-lived table holding such pages: every page their page
// lists name is made all zeros. Those pages and the page size.
struct UnwrittenPages
{
    QList<qint64> pages;
    int pageSize = 0;
};

UnwrittenPages unwriteLeftoverPages(const QString &database)
{
    UnwrittenPages unwritten;
    {
        db::Connection c;
        c.open(BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15}));
        db::inAction(c, [&](db::Transaction &tr) {
            db::exec(tr, QStringLiteral("create table ") + RelationIdClaimTable() + QStringLiteral(" (X integer)"));
        });
        unwritten.pageSize = db::scalarInt(c, QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE"));
        for (const QString &page : rowsOf(c, QStringLiteral(
                                                 "select P.RDB$PAGE_NUMBER from RDB$PAGES P where P.RDB$PAGE_TYPE in (4, 6) "
                                                 "and P.RDB$RELATION_ID is not null and (not exists (select 1 from "
                                                 "RDB$RELATIONS R where R.RDB$RELATION_ID = P.RDB$RELATION_ID) or exists "
                                                 "(select 1 from RDB$RELATIONS R where R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                                                 "and R.RDB$RELATION_NAME = '") + RelationIdClaimTable() + QStringLiteral("'))")))
            unwritten.pages << page.toLongLong();
    }
    EXPECT_GT(unwritten.pageSize, 0);
    QFile file(database);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    for (const qint64 page : std::as_const(unwritten.pages))
        if (page * unwritten.pageSize < file.size()) {
            EXPECT_TRUE(file.seek(page * unwritten.pageSize));
            EXPECT_EQ(file.write(QByteArray(unwritten.pageSize, '\0')), unwritten.pageSize);
        }
    return unwritten;
}

// How many of Unwritten's pages hold anything now (a page past the end of
// the file holds nothing).
int pagesWritten(const QString &database, const UnwrittenPages &unwritten)
{
    QFile file(database);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    int written = 0;
    for (const qint64 page : unwritten.pages) {
        if (!file.seek(page * unwritten.pageSize))
            continue;
        const QByteArray bytes = file.read(unwritten.pageSize);
        if (bytes.count('\0') != bytes.size())
            ++written;
    }
    return written;
}

// --- the lists -------------------------------------------------------------------------

// The test's own lines after the shipped list: DDL of many kinds in one
// script, and the rows of the new tables in the next.
QString objectsScript()
{
    QString s = QStringLiteral("SET AUTODDL OFF;\nCREATE SEQUENCE KT_SEQ;\n");
    for (int t = 1; t <= 6; ++t) {
        s += QStringLiteral("CREATE TABLE KT_T%1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40) NOT NULL, "
                            "FLAG TF_BOOLEAN DEFAULT 'F', AMOUNT NUMERIC(12,2)%2);\n")
                 .arg(t)
                 .arg(t > 1 ? QStringLiteral(", PARENT INTEGER REFERENCES KT_T%1 (ID) ON DELETE CASCADE").arg(t - 1)
                            : QString());
        s += QStringLiteral("CREATE UNIQUE INDEX KT_T%1_NAME ON KT_T%1 (NAME);\n").arg(t);
        s += QStringLiteral("CREATE DESCENDING INDEX KT_T%1_AMOUNT ON KT_T%1 (AMOUNT, ID);\n").arg(t);
        s += QStringLiteral("ALTER TABLE KT_T%1 ADD CONSTRAINT KT_T%1_POSITIVE CHECK (AMOUNT >= 0);\n").arg(t);
    }
    s += QStringLiteral("SET TERM ^ ;\n");
    for (int t = 1; t <= 6; ++t)
        s += QStringLiteral("CREATE TRIGGER KT_T%1_BI FOR KT_T%1 BEFORE INSERT AS\nBEGIN\n"
                            "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(KT_SEQ, 1);\nEND^\n")
                 .arg(t);
    s += QStringLiteral("CREATE PROCEDURE KT_TOTAL RETURNS (N INTEGER, TOTAL NUMERIC(18,2)) AS\nBEGIN\n"
                        "  SELECT COUNT(*), SUM(AMOUNT) FROM KT_T6 INTO :N, :TOTAL;\n  SUSPEND;\nEND^\n"
                        "SET TERM ; ^\n"
                        "CREATE VIEW KT_VIEW (ID, NAME, PARENT_NAME) AS SELECT C.ID, C.NAME, P.NAME FROM KT_T2 C "
                        "JOIN KT_T1 P ON P.ID = C.PARENT;\n"
                        "GRANT EXECUTE ON PROCEDURE KT_TOTAL TO EVERYDAYUSER;\n"
                        "GRANT SELECT ON KT_VIEW TO EVERYDAYUSER;\n"
                        "GRANT USAGE ON SEQUENCE KT_SEQ TO EVERYDAYUSER;\n");
    for (int t = 1; t <= 6; ++t)
        s += QStringLiteral("GRANT ALL ON KT_T%1 TO EVERYDAYUSER;\n").arg(t);
    return s + QStringLiteral("COMMIT;\n");
}

QString rowsScript()
{
    QString s = QStringLiteral("SET TERM ^ ;\nEXECUTE BLOCK AS\n  DECLARE I INTEGER = 1;\nBEGIN\n  WHILE (I <= 400) DO\n  BEGIN\n");
    for (int t = 1; t <= 6; ++t)
        s += QStringLiteral("    INSERT INTO KT_T%1 (ID, NAME, AMOUNT%2) VALUES (:I, 'Row ' || :I, :I * 1.25%3);\n")
                 .arg(t)
                 .arg(t > 1 ? QStringLiteral(", PARENT") : QString())
                 .arg(t > 1 ? QStringLiteral(", :I") : QString());
    s += QStringLiteral("    I = I + 1;\n  END\nEND^\nSET TERM ; ^\nCOMMIT;\n");
    return s;
}

class UpgradeKillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const unsigned seed = std::random_device{}();
        rng.seed(seed);
        RecordProperty("seed", int(seed));
        std::printf("random seed %u\n", seed);
        shipped = readText(QDir(sourceSchema()).filePath(UpgradeRunner::listFileName())).trimmed().split(QLatin1Char('\n'));
        ASSERT_FALSE(shipped.isEmpty());
    }

    // The program folder: the shipped scripts and the lines given.
    void writeProgram(const QString &folder, const QStringList &lines)
    {
        const QDir schema(sourceSchema());
        for (const QString &name : schema.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
            QFile::remove(QDir(folder).filePath(name));
            ASSERT_TRUE(QFile::copy(schema.filePath(name), QDir(folder).filePath(name))) << qPrintable(name);
        }
        writeText(QDir(folder).filePath(QStringLiteral("kill_test_objects.sql")), objectsScript());
        writeText(QDir(folder).filePath(QStringLiteral("kill_test_rows.sql")), rowsScript());
        writeText(QDir(folder).filePath(UpgradeRunner::listFileName()), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // The shipped list and the test's two lines (tables and their rows).
    QStringList listWithNewTables() const
    {
        const int last = shipped.last().section(QLatin1Char(','), 0, 0).toInt();
        return shipped + QStringList{QStringLiteral("%1,S,kill_test_objects").arg(last + 1),
                                     QStringLiteral("%1,S,kill_test_rows").arg(last + 2)};
    }

    // Kills the upgrade of a copy of Start at random moments; after each kill
    // the next run goes on from where the killed one stopped. After a kill
    // the database opens at a level from the start to the end and every table
    // reads whole through its indices; then the program's opening tidies it
    // and a sweep passes over it (the engine's automatic sweep may come at
    // any time later): neither may turn what the killed run did not commit
    // into work the next run takes for done. Every run that ends must end
    // with the database of an uninterrupted upgrade, which validation finds
    // no error in; the database a failing run started from is kept. With
    // KillWithinMs > 0 every kill comes within that long of the opening,
    // else anywhere up to a little after the upgrade would have ended.
    void killLoop(const QString &start, int startLevel, qint64 killWithinMs = 0)
    {
        auto errorsOf = [](const QString &database) { return validationErrors(database).toStdString(); };
        // The uninterrupted upgrade: the database every run must end with.
        const QString referenceDatabase = work.filePath(QStringLiteral("reference.fdb"));
        ASSERT_TRUE(QFile::copy(start, referenceDatabase));
        QFile::setPermissions(referenceDatabase, QFile::ReadOwner | QFile::WriteOwner);
        const HelperRun full = runHelper(program.path(), referenceDatabase);
        ASSERT_EQ(full.exitCode, 0) << full.errors.toStdString()
                                    << readText(program.filePath(QStringLiteral("bootstrap.log"))).toStdString();
        const DatabaseState reference = stateOf(referenceDatabase);
        ASSERT_GT(reference.builtTo, startLevel);
        EXPECT_EQ(gfixValidate(referenceDatabase).toStdString(), std::string());

        const QString workDatabase = work.filePath(QStringLiteral("work.fdb"));
        auto resetWork = [&] {
            QFile::remove(workDatabase);
            ASSERT_TRUE(QFile::copy(start, workDatabase));
            QFile::setPermissions(workDatabase, QFile::ReadOwner | QFile::WriteOwner);
        };
        resetWork();
        const QString killedDatabase = work.filePath(QStringLiteral("killed.fdb"));
        int killed = 0;
        int finished = 0;
        int engineStops = 0;
        int tidied = 0;
        int orphans = 0;
        // A run that ended: the uninterrupted upgrade's database, else the
        // database the last kill left is kept.
        auto endedAsTheUninterruptedUpgrade = [&](const HelperRun &ended) {
            const bool failedBefore = HasFailure();
            EXPECT_EQ(ended.exitCode, 0) << ended.errors.toStdString()
                                         << readText(program.filePath(QStringLiteral("bootstrap.log"))).toStdString();
            expectSameDatabase(stateOf(workDatabase), reference);
            EXPECT_EQ(errorsOf(workDatabase), std::string());
            if (failedBefore || !HasFailure())
                return !HasFailure();
            if (QFileInfo::exists(killedDatabase))
                ADD_FAILURE() << "the database the last kill left is kept as "
                              << keepForALook(killedDatabase, QStringLiteral("upgrade-killed")).toStdString();
            return false;
        };
        const test::KillBudget budget;
        int runs = 0;
        for (int i = 0; i < kRuns && budget.another(i); ++i) {
            ++runs;
            // A moment from the opening to a little after the upgrade would have ended.
            const qint64 latest = killWithinMs > 0 ? killWithinMs : full.tookMs * 11 / 10 + 1;
            const int delay = std::uniform_int_distribution<int>(0, int(latest))(rng);
            const HelperRun run = runHelper(program.path(), workDatabase, delay);
            SCOPED_TRACE(QStringLiteral("run %1, killed after %2 ms").arg(i).arg(delay).toStdString());
            if (run.killed) {
                ++killed;
                // The database opens, at a level from the start up, and every
                // table reads whole through each of its indices.
                // A failure to read is reported under this run's trace (the
                // kill's moment), and the database is kept in the temp folder for a look.
                auto readWhatTheKillLeft = [&] {
                    const int level = builtToOf(workDatabase);
                    EXPECT_GE(level, startLevel);
                    EXPECT_LE(level, reference.builtTo);
                    EXPECT_EQ(unreadableThroughIndices(workDatabase).toStdString(), std::string());
                };
                try {
                    try {
                        readWhatTheKillLeft();
                    } catch (const db::DbError &e) {
                        // The engine of this process may stop on its own
                        // consistency check while its collector and a reader
                        // meet over the killed transaction's versions: a race
                        // in the engine, not a fault of the file. Read again
                        // in a new instance (each read opens its own
                        // attachment); a file that fails again fails the test.
                        if (e.gdsCode() != 335544333)
                            throw;
                        ++engineStops;
                        std::printf("run %d: the engine stopped reading what the kill left (%s); read again\n", i,
                                    qPrintable(e.message().section(QLatin1Char('\n'), 0, 0)));
                        readWhatTheKillLeft();
                    }
                } catch (const std::exception &e) {
                    const QString kept = QDir::temp().filePath(
                        QStringLiteral("upgrade-kill-unreadable-%1.fdb").arg(QCoreApplication::applicationPid()));
                    QFile::remove(kept);
                    (void)QFile::copy(workDatabase, kept);
                    FAIL() << "the database a kill left cannot be read: " << e.what() << "\nkept as "
                           << kept.toStdString() << "\nvalidation: " << errorsOf(workDatabase);
                }
                QFile::remove(killedDatabase);
                (void)QFile::copy(workDatabase, killedDatabase);
                if (openAsTheProgramDoes(workDatabase).contains(QLatin1String("did not end cleanly")))
                    ++tidied;
                EXPECT_EQ(test::gfixSweep(workDatabase).toStdString(), std::string());
                orphans += test::orphanPages(gfixValidate(workDatabase));
                continue;
            }
            // Not killed: the run (maybe after earlier kills) finished the
            // upgrade, and made whole what the kills left.
            ++finished;
            HelperRun ended = run;
            if (ended.exitCode != 0 && (ended.errors.contains(QLatin1String("internal Firebird consistency check")) ||
                                        readText(program.filePath(QStringLiteral("bootstrap.log")))
                                            .contains(QLatin1String("internal Firebird consistency check")))) {
                // The engine of the run stopped on its own consistency check
                // over what the kill left (the race above, in the program's
                // engine): the run stopped before its line, as after any
                // failure, and the next start finishes the upgrade.
                ++engineStops;
                std::printf("run %d: the engine stopped the run on its consistency check; the next start goes on\n", i);
                ended = runHelper(program.path(), workDatabase);
            }
            if (!endedAsTheUninterruptedUpgrade(ended))
                return;
            resetWork();
            QFile::remove(killedDatabase);
        }

        // The run after the last kill finishes what is left.
        (void)endedAsTheUninterruptedUpgrade(runHelper(program.path(), workDatabase));
        std::printf("upgrades killed: %d of %d, %d finished between kills, %d engine stop(s) met and gone on from (a whole upgrade "
                    "took %lld ms); %d opening(s) found a transaction that had not ended; %d orphan page(s) (database "
                    "page warnings) after the kills' openings and sweeps\n",
                    killed, runs, finished, engineStops, full.tookMs, tidied, orphans);
    }

    // The index in the shipped list of the line that gives VERSIONIB its
    // row: from there on a database keeps its level (-1: none does).
    qsizetype lineThatRecordsTheLevel() const
    {
        for (qsizetype i = 0; i < shipped.size(); ++i) {
            const QString script =
                QDir(sourceSchema()).filePath(shipped.at(i).section(QLatin1Char(','), 2) + QStringLiteral(".sql"));
            if (shipped.at(i).section(QLatin1Char(','), 1, 1) == QLatin1String("S") &&
                readText(script).contains(QLatin1String("INSERT INTO VERSIONIB"), Qt::CaseInsensitive))
                return i;
        }
        return -1;
    }

    QStringList shipped;
    test::TempDir program;
    test::TempDir work;
    std::mt19937 rng;
};

// A database at an early level of the shipped list (its first lines, up to
// the one that gives VERSIONIB its row: from there on a database keeps its
// level), brought to the list's end.
TEST_F(UpgradeKillTest, AnUpgradeKilledAnywhereIsFinishedByTheNextRun)
{
    const qsizetype early = lineThatRecordsTheLevel();
    ASSERT_GE(early, 0) << "no line gives VERSIONIB its row";
    ASSERT_LT(early, shipped.size() - 1) << "the early level leaves nothing to upgrade";
    const int earlyLevel = shipped.at(early).section(QLatin1Char(','), 0, 0).toInt();

    // The early database, built by the same runner.
    test::TempDir earlyProgram;
    writeProgram(earlyProgram.path(), shipped.mid(0, early + 1));
    test::TestDatabase blank{test::TestDatabase::Kind::Blank};
    {
        ui::ScriptedDialogs dialogs;
        ui::ScopedDialogs use(dialogs);
        TMaindataModule module;
        module.MainFIBDatabase.open(blank.params());
        UpgradeOptions options;
        options.programFolder = earlyProgram.path();
        options.bootstrapFolder = earlyProgram.path();
        options.interactive = false;
        options.setSweep = false;
        options.hooks.processEvents = [] {};
        UpgradeRunner(options).UpgradeDatabase();
        ASSERT_EQ(ReadBuiltTo(), earlyLevel);
        module.MainFIBDatabase.close();
    }
    const QString earlyDatabase = work.filePath(QStringLiteral("early.fdb"));
    ASSERT_TRUE(QFile::copy(blank.path(), earlyDatabase));

    writeProgram(program.path(), shipped);
    killLoop(earlyDatabase, earlyLevel);
}

// An empty database (level 0), its upgrade killed before the line that gives
// VERSIONIB its row has committed: the lines before it commit their work
// without a level, and the next run, which starts again at the first line,
// finds their objects made. Every kill comes while the level is not yet
// recorded; the run after the last kill finishes the whole list.
TEST_F(UpgradeKillTest, AnUpgradeOfAnEmptyDatabaseKilledBeforeItKeepsItsLevelIsFinishedByTheNextRun)
{
    const qsizetype early = lineThatRecordsTheLevel();
    ASSERT_GE(early, 0) << "no line gives VERSIONIB its row";
    test::TestDatabase blank{test::TestDatabase::Kind::Blank};
    const QString emptyDatabase = work.filePath(QStringLiteral("empty.fdb"));
    ASSERT_TRUE(QFile::copy(blank.path(), emptyDatabase));
    QFile::setPermissions(emptyDatabase, QFile::ReadOwner | QFile::WriteOwner);

    // How long the lines up to the one that records the level take.
    test::TempDir earlyProgram;
    writeProgram(earlyProgram.path(), shipped.mid(0, early + 1));
    const QString timed = work.filePath(QStringLiteral("timed.fdb"));
    ASSERT_TRUE(QFile::copy(emptyDatabase, timed));
    QFile::setPermissions(timed, QFile::ReadOwner | QFile::WriteOwner);
    const HelperRun toTheLevel = runHelper(earlyProgram.path(), timed);
    ASSERT_EQ(toTheLevel.exitCode, 0) << toTheLevel.errors.toStdString();
    QFile::remove(timed);

    writeProgram(program.path(), shipped);
    killLoop(emptyDatabase, 0, toTheLevel.tookMs);
}

// New tables, keys, indices, triggers, a view, a procedure, a generator and
// their rights in one line, their rows in the next, on a database at the end
// of the shipped list, killed until a kill lands while the tables commit: the
// engine then leaves their record formats and page lists behind, outside the
// transaction, and running the line again would fail on them. The next run
// clears them first and makes the tables whole; validation then finds no
// error.
TEST_F(UpgradeKillTest, NewTablesCutOffWhileTheyCommitAreMadeWholeByTheNextRun)
{
    const QString templ = qEnvironmentVariable("PENNANT_TEMPLATE_DB", QStringLiteral(PENNANT_TEST_TEMPLATE_DB));
    if (!QFileInfo::exists(templ))
        GTEST_SKIP() << "no template database";
    writeProgram(program.path(), listWithNewTables());
    auto copyTemplate = [&](const QString &path) {
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(templ, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    };
    const QString referenceDatabase = work.filePath(QStringLiteral("reference.fdb"));
    copyTemplate(referenceDatabase);
    const HelperRun full = runHelper(program.path(), referenceDatabase);
    ASSERT_EQ(full.exitCode, 0) << full.errors.toStdString();
    const DatabaseState reference = stateOf(referenceDatabase);

    const QString workDatabase = work.filePath(QStringLiteral("work.fdb"));
    auto leftovers = [&] {
        db::Connection c;
        c.open({workDatabase, QStringLiteral("SYSDBA"), {}, {}, 15});
        return InterruptedSchemaChangeLeftovers(c);
    };
    // A kill lands in the commit of the new tables when it leaves leftovers;
    // whatever they are (record formats, page lists, page lists naming pages
    // the commit never wrote), the next run clears them all.
    int tries = 0;
    const test::KillBudget budget;
    for (; tries < 30 && budget.another(tries); ++tries) {
        copyTemplate(workDatabase);
        const int delay = std::uniform_int_distribution<int>(0, int(full.tookMs) + 1)(rng);
        if (!runHelper(program.path(), workDatabase, delay).killed)
            continue;
        const int left = leftovers();
        if (left == 0)
            continue;
        std::printf("a kill in the commit of the new tables left %d relation id(s) behind (try %d)\n", left, tries + 1);
        QFile::remove(program.filePath(QStringLiteral("bootstrap.log")));
        const HelperRun run = runHelper(program.path(), workDatabase);
        const QString log = readText(program.filePath(QStringLiteral("bootstrap.log")));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString() << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Cleared what an interrupted schema change left behind: %1 relation id(s)")
                                     .arg(left)))
            << log.toStdString();
        EXPECT_EQ(leftovers(), 0);
        expectSameDatabase(stateOf(workDatabase), reference);
        EXPECT_EQ(validationErrors(workDatabase).toStdString(), std::string());
        return;
    }
    GTEST_SKIP() << "no kill of " << tries << " landed in the commit of the new tables";
}

// A database that a kill left in the commit of a new table, saved once
// (data/killed_in_commit.zip): the upgrade of an early database killed while
// the line that makes table TEMPCOMPETITORS committed, so that the table's
// page list names pages the commit never wrote. Validation finds errors in
// it, and a view claiming the table's id could not be dropped again (its
// drop read the unwritten page): the clearing stayed behind as a view of its
// own and the errors stayed. The next run clears the leftovers, finishes the
// upgrade, and the database validates clean.
TEST_F(UpgradeKillTest, ADatabaseLeftWithUnwrittenPagesByAKillValidatesCleanAfterTheNextRun)
{
    const QString database = test::unzipDatabase(QDir(dataFolder()).filePath(QStringLiteral("killed_in_commit.zip")),
                                                 work.filePath(QStringLiteral("killed_in_commit.fdb")));
    auto leftovers = [&] {
        db::Connection c;
        c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
        return InterruptedSchemaChangeLeftovers(c);
    };
    // What the kill left: the killed transaction's rows (validation reads
    // them, and their table's page list names pages never written) until an
    // attachment reads them away; the page list itself stays without its table.
    EXPECT_NE(validationErrors(database).toStdString(), std::string());
    ASSERT_EQ(leftovers(), 1);
    const int killedAt = builtToOf(database);

    writeProgram(program.path(), shipped);
    const HelperRun run = runHelper(program.path(), database);
    const QString log = readText(program.filePath(QStringLiteral("bootstrap.log")));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString() << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Cleared what an interrupted schema change left behind: 1 relation id(s)")))
        << log.toStdString();
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(validationErrors(database).toStdString(), std::string());
    EXPECT_EQ(unreadableThroughIndices(database).toStdString(), std::string());
    const DatabaseState now = stateOf(database);
    EXPECT_GT(now.builtTo, killedAt);
    EXPECT_EQ(now.builtTo, shipped.last().section(QLatin1Char(','), 0, 0).toInt());
    EXPECT_EQ(now.errorRows, 0);
    // Nothing of the clearing stays: no claim of its own, and the table the
    // killed line made is there as its line makes it.
    const QStringList relations = now.schema.value(QStringLiteral("relations"));
    EXPECT_FALSE(relations.filter(QStringLiteral("PENNANT_RELATION_ID_CLAIM")).size() > 0) << relations.join('\n').toStdString();
    EXPECT_EQ(relations.filter(QRegularExpression(QStringLiteral("^TEMPCOMPETITORS\\|"))).size(), 1);
}

// The same database opened by the program (no upgrade to run): its opening
// after the unclean end clears what the cut-off commit left before it
// sweeps, so that its sweep, and any sweep after it (the engine's automatic
// one may come at any time), passes over the database instead of stopping
// on the page list that names a page never written.
TEST_F(UpgradeKillTest, TheOpeningAfterAKillInACommitClearsWhatTheCommitLeftBeforeItSweeps)
{
    const QString database = test::unzipDatabase(QDir(dataFolder()).filePath(QStringLiteral("killed_in_commit.zip")),
                                                 work.filePath(QStringLiteral("killed_in_commit.fdb")));
    auto leftovers = [&] {
        db::Connection c;
        c.open(BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15}));
        return InterruptedSchemaChangeLeftovers(c);
    };
    ASSERT_EQ(leftovers(), 1);
    const QString opening = openAsTheProgramDoes(database);
    EXPECT_TRUE(opening.contains(QLatin1String("validated and swept"))) << opening.toStdString();
    EXPECT_TRUE(opening.contains(QLatin1String("cleared what a cut-off schema change left behind (1 relation id(s))")))
        << opening.toStdString();
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(test::gfixSweep(database).toStdString(), std::string());
    EXPECT_EQ(unreadableThroughIndices(database).toStdString(), std::string());
}

// The same database, as a kill leaves it when neither the pointer page nor
// the index root of a new table reached the disk, and a clearing cut off
// after its create left its short-lived table holding such pages: every
// page their page lists name is all zeros. A drop reads the index root, and
// on a page never written it stops the engine ("page ... is of wrong type"),
// so that the leftover stayed and the next upgrade could not make its
// table's index. The opening writes those pages empty before it clears, and
// the database validates clean.
TEST_F(UpgradeKillTest, TheOpeningClearsALeftoverWhoseIndexRootWasNeverWritten)
{
    const QString database = test::unzipDatabase(QDir(dataFolder()).filePath(QStringLiteral("killed_in_commit.zip")),
                                                 work.filePath(QStringLiteral("killed_in_commit.fdb")));
    const db::ConnectionParams params =
        BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    auto leftovers = [&] {
        db::Connection c;
        c.open(params);
        return InterruptedSchemaChangeLeftovers(c);
    };
    ASSERT_EQ(leftovers(), 1);
    ASSERT_GE(unwriteLeftoverPages(database).pages.size(), 2);  // the claim's pointer page and index root at least
    const QString opening = openAsTheProgramDoes(database);
    EXPECT_TRUE(opening.contains(QLatin1String("validated and swept"))) << opening.toStdString();
    EXPECT_EQ(leftovers(), 0);
    {
        db::Connection c;
        c.open(params);
        EXPECT_EQ(rowsOf(c, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = '") +
                                RelationIdClaimTable() + QLatin1Char('\'')),
                  QStringList());
    }
    EXPECT_EQ(validationErrors(database).toStdString(), std::string());
    EXPECT_EQ(test::gfixSweep(database).toStdString(), std::string());
}

// A blank database whose upgrade was killed from outside, saved once
// (data/upgrade_killed_at_2519.zip): it stands at level 2519, and the killed
// run's transaction had written 2520 into VERSIONIB on a data page whose
// pointer page still marks it as swept (the kill cut off the pointer page's
// update). A sweep passes over that page and moves the engine's mark past
// the transaction, after which its 2520 counts as committed: the next
// upgrade would skip the line that seeds the competitions. The program's
// opening validates the database first, which sets the page's mark right,
// so that the sweep removes the 2520. Then a sweep, as the engine's own may
// come at any time, and the upgrade: the database of an uninterrupted
// upgrade of a blank database, table by table. Also when the sweep interval
// is so small that the engine would start its automatic sweep with the
// first transaction of the opening, and of the Data Manager's look at the
// location and its launch before it: none of them may start it.
TEST_F(UpgradeKillTest, AnUpgradeKilledMidLineStaysAtItsCommittedLevelThroughTheOpeningAndASweep)
{
    writeProgram(program.path(), shipped);
    test::TestDatabase blank{test::TestDatabase::Kind::Blank};
    const QString referenceDatabase = work.filePath(QStringLiteral("reference.fdb"));
    ASSERT_TRUE(QFile::copy(blank.path(), referenceDatabase));
    QFile::setPermissions(referenceDatabase, QFile::ReadOwner | QFile::WriteOwner);
    const HelperRun full = runHelper(program.path(), referenceDatabase);
    ASSERT_EQ(full.exitCode, 0) << full.errors.toStdString();
    const DatabaseState reference = stateOf(referenceDatabase);

    const struct {
        int sweepInterval;  // -1: as the kill left it
        bool throughTheDataManager;
        const char *name;
    } cases[] = {
        {-1, false, "the sweep interval as the kill left it, from the command line"},
        {1, false, "sweep interval 1, from the command line"},
        {1, true, "sweep interval 1, through the Data Manager"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int sweepInterval = c.sweepInterval;
        const QString database = test::unzipDatabase(QDir(dataFolder()).filePath(QStringLiteral("upgrade_killed_at_2519.zip")),
                                                     work.filePath(QStringLiteral("killed.fdb")));
        if (sweepInterval >= 0) {
            ASSERT_TRUE(setSweepInterval(database, sweepInterval));
        }
        ASSERT_EQ(builtToOf(database), 2519);
        const QString opening = openAsTheProgramDoes(database, c.throughTheDataManager ? program.path() : QString());
        EXPECT_TRUE(opening.contains(QLatin1String("did not end cleanly: validated and swept"))) << opening.toStdString();
        EXPECT_EQ(builtToOf(database), 2519);
        EXPECT_EQ(test::gfixSweep(database).toStdString(), std::string());
        EXPECT_EQ(builtToOf(database), 2519);
        const QString again = openAsTheProgramDoes(database);
        EXPECT_FALSE(again.contains(QLatin1String("did not end cleanly"))) << again.toStdString();

        const HelperRun upgrade = runHelper(program.path(), database);
        EXPECT_EQ(upgrade.exitCode, 0) << upgrade.errors.toStdString();
        expectSameDatabase(stateOf(database), reference);
        EXPECT_EQ(validationErrors(database).toStdString(), std::string());
    }
}

// The database an upgrade killed from outside left (data/
// opening_after_killed_upgrade.zip: the engine's mark 28, its next
// transaction 30), at sweep interval 1, opened as the program opens it by
// four programs at once, each on a copy of its own: the validation's own
// attachment started the engine's automatic sweep, and when that sweep's
// attach failed on the database the validation still held, the tidy's next
// detach waited for it for good (the opening never ended and took no end
// signal). Every opening ends, within a generous limit, having validated and
// swept, with the sweep interval as it was.
TEST_F(UpgradeKillTest, OpeningsAfterAKilledUpgradeAtSweepInterval1AllEnd)
{
    constexpr int kCopies = 4;
    struct Opening
    {
        QString database;
        std::unique_ptr<QTemporaryDir> lockFolder;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Opening> openings(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        Opening &o = openings[size_t(i)];
        o.database = test::unzipDatabase(QDir(dataFolder()).filePath(QStringLiteral("opening_after_killed_upgrade.zip")),
                                         work.filePath(QStringLiteral("copy%1.fdb").arg(i)));
        ASSERT_TRUE(setSweepInterval(o.database, 1));
        o.lockFolder = std::make_unique<QTemporaryDir>();
        o.process = std::make_unique<QProcess>();
        test::useOwnEngineLockFolder(*o.process, *o.lockFolder);
        o.process->setStandardInputFile(QProcess::nullDevice());
    }
    for (Opening &o : openings)
        o.process->start(QStringLiteral(UPGRADE_KILL_HELPER), {QStringLiteral("open"), o.database});
    for (int i = 0; i < kCopies; ++i) {
        SCOPED_TRACE(QStringLiteral("copy %1").arg(i).toStdString());
        Opening &o = openings[size_t(i)];
        if (!o.process->waitForFinished(300000)) {
            o.process->kill();
            o.process->waitForFinished(10000);
            ADD_FAILURE() << "the opening did not end";
            continue;
        }
        const QString out = QString::fromLocal8Bit(o.process->readAllStandardOutput());
        EXPECT_EQ(o.process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(o.process->exitCode(), 0) << o.process->readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(QLatin1String("did not end cleanly: validated and swept"))) << out.toStdString();
    }
    for (const Opening &o : openings) {
        EXPECT_EQ(sweepIntervalOf(o.database), 1);
        const QString again = openAsTheProgramDoes(o.database);
        EXPECT_FALSE(again.contains(QLatin1String("did not end cleanly"))) << again.toStdString();
    }
}

// The opening judges by a look that it has the database to itself, closes
// the look and its own connection, and then writes the pages a cut-off
// schema change never wrote. An attachment made in between (here made by
// the tidy's seam, right before the writing) holds the engine's lock on the
// file: nothing is written under it, and the tidy leaves the database as it
// does while another workstation works on it.
TEST_F(UpgradeKillTest, AnAttachmentMadeAfterTheOpeningsLookKeepsItFromWritingPages)
{
    const QString database = test::unzipDatabase(QDir(dataFolder()).filePath(QStringLiteral("killed_in_commit.zip")),
                                                 work.filePath(QStringLiteral("killed_in_commit.fdb")));
    const UnwrittenPages unwritten = unwriteLeftoverPages(database);
    ASSERT_GE(unwritten.pages.size(), 2);
    ASSERT_EQ(pagesWritten(database, unwritten), 0);

    db::Connection connection;
    connection.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    db::Connection madeAfterTheLook;
    UncleanEndTidyHooks hooks;
    hooks.beforeWritingPages = [&] {
        madeAfterTheLook.open(BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15}));
    };
    const UncleanEndTidy tidy = TidyAfterUncleanEnd(connection, {}, hooks);
    EXPECT_TRUE(madeAfterTheLook.isConnected());
    EXPECT_TRUE(connection.isConnected());
    EXPECT_TRUE(tidy.found);
    EXPECT_EQ(tidy.unwrittenPagesWritten, 0);
    EXPECT_EQ(tidy.othersAttached, 1);
    EXPECT_FALSE(tidy.mended);
    EXPECT_FALSE(tidy.swept);
    EXPECT_TRUE(tidy.sweepHeldOff);
    madeAfterTheLook.close();
    connection.close();
    EXPECT_EQ(pagesWritten(database, unwritten), 0);

    // Alone, the next opening writes them and clears the leftover.
    const QString opening = openAsTheProgramDoes(database);
    EXPECT_TRUE(opening.contains(QLatin1String("validated and swept"))) << opening.toStdString();
    EXPECT_TRUE(opening.contains(QLatin1String("; wrote "))) << opening.toStdString();
    EXPECT_EQ(validationErrors(database).toStdString(), std::string());
}

// A location given as an alias of the engine's databases.conf: the pages go
// into the file the engine opens for it, and no file of the alias's name is
// made in the working folder. The engine's configuration is a folder of the
// test's own (FIREBIRD) that holds the installed one's files and its own
// databases.conf.
TEST_F(UpgradeKillTest, TheOpeningOfAnAliasWritesItsPagesIntoTheDatabaseTheAliasNames)
{
    const QString database = test::unzipDatabase(QDir(dataFolder()).filePath(QStringLiteral("killed_in_commit.zip")),
                                                 work.filePath(QStringLiteral("killed_in_commit.fdb")));
    const UnwrittenPages unwritten = unwriteLeftoverPages(database);
    ASSERT_GE(unwritten.pages.size(), 2);

    const QString installed = QString::fromLocal8Bit(
        Firebird::fb_get_master_interface()->getConfigManager()->getRootDirectory());
    ASSERT_FALSE(installed.isEmpty());
    test::TempDir root;
    for (const QFileInfo &entry : QDir(installed).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QLatin1String("databases.conf")) {
            ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), root.filePath(entry.fileName())))
                << entry.absoluteFilePath().toStdString();
        }
    }
    writeText(root.filePath(QStringLiteral("databases.conf")), QStringLiteral("killalias = %1\n").arg(database));
    test::TempDir workingFolder;

    QTemporaryDir lockFolder;
    QProcess p;
    test::useOwnEngineLockFolder(p, lockFolder);
    QProcessEnvironment environment = p.processEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), root.path());
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(workingFolder.path());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(UPGRADE_KILL_HELPER), {QStringLiteral("open"), QStringLiteral("killalias")});
    ASSERT_TRUE(p.waitForFinished(300000)) << "the opening did not end";
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("validated and swept"))) << out.toStdString();
    const QRegularExpressionMatch wrote = QRegularExpression(QStringLiteral("wrote (\\d+) empty page")).match(out);
    ASSERT_TRUE(wrote.hasMatch()) << out.toStdString();
    EXPECT_GT(wrote.captured(1).toInt(), 0);
    EXPECT_EQ(QDir(workingFolder.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .join(QLatin1Char(' '))
                  .toStdString(),
              std::string());
    {
        db::Connection c;
        c.open(BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15}));
        EXPECT_EQ(InterruptedSchemaChangeLeftovers(c), 0);
    }
    EXPECT_EQ(validationErrors(database).toStdString(), std::string());
}

// A termination signal while the opening tidies (held for good before it
// writes pages, as the opening was held in a detach that never returned)
// ends the program at once, as a kill would; the next opening tidies again
// and puts back the sweep interval the database had, which the tidy had
// turned off (the database records no level yet: the tidy kept the interval
// in a sequence of its own, gone once it is back).
TEST_F(UpgradeKillTest, AnEndSignalDuringTheOpeningsTidyEndsTheProgram)
{
    constexpr int kInterval = 5555;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        const QString database = test::unzipDatabase(
            QDir(dataFolder()).filePath(QStringLiteral("opening_after_killed_upgrade.zip")), work.filePath(QStringLiteral("held.fdb")));
        ASSERT_LT(builtToOf(database), 2578);
        ASSERT_TRUE(setSweepInterval(database, kInterval));
        QTemporaryDir lockFolder;
        QProcess p;
        test::useOwnEngineLockFolder(p, lockFolder);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(UPGRADE_KILL_HELPER), {QStringLiteral("held"), database});
        ASSERT_TRUE(p.waitForStarted(10000));
        QByteArray out;
        QDeadlineTimer limit(120000);
        while (!out.contains("writing\n") && p.state() == QProcess::Running && !limit.hasExpired()) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("writing\n")) << out.toStdString() << p.readAllStandardError().toStdString();
        ::kill(pid_t(p.processId()), signalNumber);
        const bool ended = p.waitForFinished(60000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "the signal did not end the program";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 128 + signalNumber);
        EXPECT_EQ(sweepIntervalOf(database), 0);

        const QString opening = openAsTheProgramDoes(database);
        EXPECT_TRUE(opening.contains(QLatin1String("did not end cleanly: validated and swept"))) << opening.toStdString();
        EXPECT_EQ(sweepIntervalOf(database), kInterval);
    }
}

} // namespace
