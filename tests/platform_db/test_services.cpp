// Services manager on the embedded engine: backup, restore, validation, statistics.

#include "DbFixture.h"

#include <platform/db/DatabaseInfo.h>
#include <platform/db/Services.h>
#include <platform/db/Statements.h>

#include <QDir>
#include <QFileInfo>

#include <QFile>

namespace pennant::db::testing {
namespace {

class ServicesTest : public DbTest
{
protected:
    void SetUp() override
    {
        exec({"create table A (ID integer not null primary key, TXT varchar(40), B blob sub_type text)",
              "create table B (ID integer not null primary key, A_ID integer references A(ID))",
              "create index IX_A_TXT on A (TXT)"});
        Transaction tr(conn());
        Query qa(tr, "insert into A values (:ID, :T, :B)");
        Query qb(tr, "insert into B values (:ID, :A)");
        for (int i = 1; i <= 300; ++i) {
            qa.setParams({i, QStringLiteral("row %1").arg(i), QString(i, QLatin1Char('x'))});
            qa.run();
            if (i % 3 == 0) {
                qb.setParams({i, i});
                qb.run();
            }
        }
        tr.commit();
    }

    static qint64 countRows(Connection &c, const char *table)
    {
        Transaction tr(c);
        Query q(tr, QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        q.open();
        return q.asInt64(0);
    }

    Services services{ServiceParams{{}, QStringLiteral("SYSDBA"), {}, 15}};
};

// A location names a server by a part of two or more characters before its
// first colon; a drive letter or no colon leaves a local path.
TEST(DatabaseLocationTest, AServerPartIsSplitOffAndADriveIsNot)
{
    struct Case { const char *location, *server, *path; };
    const Case cases[] = {
        {"/data/club.fdb", "", "/data/club.fdb"},
        {"C:\\Data\\club.fdb", "", "C:\\Data\\club.fdb"},
        {"server:/data/club.fdb", "server", "/data/club.fdb"},
        {"server/3051:C:\\club.fdb", "server/3051", "C:\\club.fdb"},
    };
    for (const Case &c : cases) {
        const DatabaseLocation l = SplitDatabaseLocation(QString::fromLatin1(c.location));
        EXPECT_EQ(l.server, QString::fromLatin1(c.server)) << c.location;
        EXPECT_EQ(l.path, QString::fromLatin1(c.path)) << c.location;
        EXPECT_EQ(l.onServer(), *c.server != 0) << c.location;
    }
}

TEST_F(ServicesTest, BackupThenRestoreToANewFileKeepsTheRows)
{
    const QString fbk = db.folder() + QStringLiteral("/copy.fbk");
    const QString restored = db.folder() + QStringLiteral("/restored.fdb");
    QStringList lines;
    const ServiceResult b = services.backup(db.path(), fbk, {}, [&](const QString &line) {
        lines << line;
        return true;
    });
    EXPECT_FALSE(b.cancelled);
    EXPECT_FALSE(lines.isEmpty());  // verbose output arrived line by line
    EXPECT_EQ(lines, b.lines);
    EXPECT_GT(QFile(fbk).size(), 0);

    RestoreOptions ro;
    ro.pageSize = 16384;
    const ServiceResult r = services.restore(fbk, restored, ro);
    EXPECT_FALSE(r.lines.isEmpty());

    Connection copy;
    copy.open({restored, QStringLiteral("SYSDBA"), {}, {}, 15});
    EXPECT_EQ(countRows(copy, "A"), 300);
    EXPECT_EQ(countRows(copy, "B"), 100);
    Transaction tr(copy);
    Query q(tr, "select mon$page_size from mon$database");
    q.open();
    EXPECT_EQ(q.asInt(0), 16384);
    Query blob(tr, "select B from A where ID = 300");
    blob.open();
    EXPECT_EQ(blob.asString(0), QString(300, QLatin1Char('x')));
    tr.commit();
    copy.close();

    // Restoring over an existing file needs replace.
    EXPECT_THROW(services.restore(fbk, restored, {}), DbError);
    RestoreOptions replace;
    replace.replace = true;
    replace.verbose = false;
    EXPECT_NO_THROW(services.restore(fbk, restored, replace));
}

TEST_F(ServicesTest, ValidationOfASoundFileReportsNothing)
{
    conn().close();  // validation needs the database to itself
    const ServiceResult full = services.validate(db.path(), {true});
    EXPECT_TRUE(full.lines.isEmpty()) << full.lines.join('\n').toStdString();
    const ServiceResult quick = services.validate(db.path(), {false});
    EXPECT_TRUE(quick.lines.isEmpty()) << quick.lines.join('\n').toStdString();
}

TEST_F(ServicesTest, StatisticsAndCancel)
{
    const ServiceResult header = services.statistics(db.path());
    EXPECT_TRUE(header.lines.join('\n').contains(QLatin1String("Page size"))) << header.lines.join('\n').toStdString();
    StatisticsOptions all;
    all.headerOnly = false;
    const ServiceResult data = services.statistics(db.path(), all);
    EXPECT_TRUE(data.lines.join('\n').contains(QLatin1String("IX_A_TXT")));

    // The callback stops a verbose backup after its first line.
    int calls = 0;
    const ServiceResult b = services.backup(db.path(), db.folder() + QStringLiteral("/cancelled.fbk"), {},
                                            [&](const QString &) { return ++calls < 1; });
    EXPECT_TRUE(b.cancelled);
    EXPECT_EQ(calls, 1);
}

TEST_F(ServicesTest, ErrorsCarryTheEngineText)
{
    try {
        services.backup(db.folder() + QStringLiteral("/missing.fdb"), db.folder() + QStringLiteral("/x.fbk"));
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("missing.fdb"))) << e.what();
        EXPECT_TRUE(e.isFromEngine());
    }
    try {
        services.restore(db.folder() + QStringLiteral("/no.fbk"), db.folder() + QStringLiteral("/r.fdb"));
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("no.fbk"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(db.folder() + QStringLiteral("/r.fdb")));
}

// The embedded engine's restore runs in the restore worker: its lines
// arrive one by one as before; cancelling ends it at once (what it wrote is
// the caller's to remove); a backup cut off half-way ends without the
// engine's closing line instead of waiting for an answer on an input; a
// backup that is not there is the engine's error, in its words.
TEST_F(ServicesTest, TheEmbeddedRestoreRunsInTheWorkerAndAlwaysEnds)
{
    ASSERT_TRUE(QFileInfo(Services::restoreWorkerProgram()).isExecutable()) << Services::restoreWorkerProgram().toStdString();
    const QString fbk = db.folder() + QStringLiteral("/whole.fbk");
    services.backup(db.path(), fbk, {false});
    const QByteArray whole = [&] {
        QFile f(fbk);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString cut = db.folder() + QStringLiteral("/cut.fbk");
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole.left(whole.size() / 2));
    }
    const QLatin1String closing("finishing, closing, and going home");
    struct Case
    {
        const char *name;
        QString backup;
        int linesBeforeCancel; // 0: never cancelled
        bool ends;             // with the engine's closing line
    };
    const Case cases[] = {
        {"whole", fbk, 0, true},
        {"cancelled after its first line", fbk, 1, false},
        {"cut off half-way", cut, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = db.folder() + QStringLiteral("/target.fdb");
        QFile::remove(target);
        QStringList seen;
        const ServiceResult r = services.restore(c.backup, target, {}, [&](const QString &line) {
            seen << line;
            return c.linesBeforeCancel == 0 || seen.size() < c.linesBeforeCancel;
        });
        EXPECT_EQ(r.cancelled, c.linesBeforeCancel > 0);
        EXPECT_EQ(r.lines, seen);
        EXPECT_EQ(r.lines.join('\n').contains(closing), c.ends) << r.lines.join('\n').toStdString();
        if (c.ends) {
            Connection copy;
            copy.open({target, QStringLiteral("SYSDBA"), {}, {}, 15});
            EXPECT_EQ(countRows(copy, "A"), 300);
        }
        QFile::remove(target);
    }
}

// The database file a connection has open, whatever the length of its path
// (the engine names no more than 255 bytes of one itself).
TEST(DatabaseFileName, IsReadWholeWhateverItsLength)
{
    test::TempDir place;
    for (const int length : {100, 255, 256, 358}) {
        SCOPED_TRACE(length);
        QString folder = QFileInfo(place.path()).canonicalFilePath();
        while (QFile::encodeName(folder).size() + 41 + 8 <= length)
            folder += QLatin1Char('/') + QString(40, QLatin1Char('d'));
        const int rest = length - int(QFile::encodeName(folder).size()) - 1 - 6; // "/" and "/x.fdb"
        ASSERT_GT(rest, 0);
        folder += QLatin1Char('/') + QString(rest, QLatin1Char('e'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/x.fdb");
        ASSERT_EQ(QFile::encodeName(file).size(), length);
        Connection c;
        c.create({file, QStringLiteral("SYSDBA"), {}, {}, 15});
        EXPECT_EQ(databaseFileName(c), file);
        c.close();
        Connection again;
        again.open({file, QStringLiteral("SYSDBA"), {}, {}, 15});
        EXPECT_EQ(databaseFileName(again), file);
        // The page size and the transaction figures come from the attachment,
        // as the monitoring table gives them where it can be read at all.
        const TransactionFigures figures = transactionFigures(again);
        EXPECT_GT(figures.next, 0);
        EXPECT_LE(figures.oldestInteresting, figures.oldestActive);
        EXPECT_LE(figures.oldestActive, figures.next);
        if (length <= 255) {
            EXPECT_EQ(pageSize(again), scalarInt(again, QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE")));
            readOnly(again, [&](Transaction &tr) {
                Query q(tr, QStringLiteral("select MON$OLDEST_TRANSACTION, MON$OLDEST_ACTIVE from MON$DATABASE"));
                q.open();
                const TransactionFigures seen = transactionFigures(again);
                EXPECT_EQ(seen.oldestInteresting, q.asInt64(0));
                EXPECT_EQ(seen.oldestActive, q.asInt64(1));
            });
        } else {
            EXPECT_GE(pageSize(again), 4096);
        }
    }
}

} // namespace
} // namespace pennant::db::testing

namespace pennant::db::testing {
namespace {

TEST_F(ServicesTest, ValidationReportsADamagedPage)
{
    exec({"create table MARKED (TXT varchar(100))"});
    {
        Transaction tr(conn());
        Query q(tr, "insert into MARKED values (:T)");
        for (int i = 0; i < 20; ++i) {
            q.setParam("T", QStringLiteral("MARKER-%1-abcdefghijklmnopqrstuvwxyz").arg(i, 4, 10, QLatin1Char('0')));
            q.run();
        }
        tr.commit();
    }
    conn().close();
    QFile f(db.path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray all = f.readAll();
    const qsizetype at = all.indexOf("MARKER-0010");
    ASSERT_GT(at, 0);
    const qsizetype page = at - at % 8192;
    // Scribble over the record area of that data page, past its header.
    f.seek(page + 64);
    f.write(QByteArray(400, '\xA5'));
    f.close();
    QStringList delivered;
    const ServiceResult r = services.validate(db.path(), {true}, [&](const QString &line) {
        delivered << line;
        return true;
    });
    EXPECT_EQ(delivered, r.lines);
    const QString report = r.lines.join('\n');
    EXPECT_TRUE(report.contains(QLatin1String("Summary of validation errors"))) << report.toStdString();
    // The engine's closing counts ("Number of data page errors") are not always
    // part of its summary; the table and the bad record always are.
    EXPECT_TRUE(report.contains(QLatin1String("MARKED"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QLatin1String("is bad"))) << report.toStdString();
}

} // namespace
} // namespace pennant::db::testing
