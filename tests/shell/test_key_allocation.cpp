// Key allocation: generator keys that skip values rows already hold, the IDCTRL
// counters (read, advanced in one statement, safe against a second
// workstation), and the failure of a key that cannot be taken: it raises,
// names the code and changes nothing.

#include "FirebirdServer.h"
#include "MaindataFixture.h"

#include <core/KeyAllocation.h>
#include <core/SqlHelpers.h>
#include <platform/db/DbError.h>

#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include "BuildPaths.h"

namespace pennant::testing {
namespace {

const QVariant kError = QStringLiteral("Error");

class KeyAllocationTest : public MaindataTest
{
protected:
    qint64 generatorValue(const char *generator)
    {
        return scalar(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(generator)).toLongLong();
    }
    QVariantList idctrlRow()
    {
        db::Transaction tr(module.MainFIBDatabase, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select * from IDCTRL");
        q.open();
        QVariantList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.asVariant(i);
        return row;
    }
};

TEST_F(KeyAllocationTest, GeneratorKeysSkipValuesAlreadyTakenWhateverTheCaseOfTheCode)
{
    struct Case {
        const char *code;
        const char *table;
        const char *column;
        const char *generator;
    };
    const Case cases[] = {
        {"CLUBS", "CLUBS", "CLUB_ID", "GEN_CLUB_ID"},
        {"Players", "PLAYRAW", "PLAYER_ID", "GEN_PLAYER_ID"},
        {"matches", "MATCHES", "MATCH_ID", "GEN_MATCH_ID"},
        {"MaTcHeS", "MATCHES", "MATCH_ID", "GEN_MATCH_ID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const qint64 start = generatorValue(c.generator);
        // Rows written without the generator hold its next three values.
        for (qint64 k = start + 1; k <= start + 3; ++k)
            test::exec(module.MainFIBDatabase, QStringLiteral("insert into %1 (%2) values (?)").arg(c.table, c.column),
                       {k});
        const QVariant key = NextTableID(c.code, true);
        EXPECT_EQ(key.toLongLong(), start + 4);
        EXPECT_EQ(generatorValue(c.generator), start + 4);
        // The next key is simply the next value.
        EXPECT_EQ(NextTableID(c.code, false).toLongLong(), start + 5);
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(KeyAllocationTest, GeneratorsWithoutACheckGiveTheFirstValueDrawn)
{
    exec({"insert into OFFICIALS (ID) values (1)"});
    EXPECT_EQ(NextTableID("Officials", true).toLongLong(), 1);  // already used, returned as it is
    EXPECT_EQ(generatorValue("GEN_OFFICIALS_ID"), 1);
}

// Take raises a database failure that starts with Start.
::testing::AssertionResult raisesStartingWith(const std::function<QVariant()> &take, const QString &start)
{
    try {
        const QVariant key = take();
        return ::testing::AssertionFailure() << "no failure, the key " << key.toString().toStdString();
    } catch (const db::DbError &e) {
        if (e.message().startsWith(start))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the failure: " << e.message().toStdString();
    }
}

QString namedFailure(const QString &code)
{
    return QStringLiteral("No new key could be taken for \"%1\"").arg(code);
}

TEST_F(KeyAllocationTest, AFailingDrawRaises)
{
    // No GEN_TOUR_ID in this database.
    EXPECT_TRUE(raisesStartingWith([] { return NextTableID("Tours", true); }, namedFailure("Tours")));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(KeyAllocationTest, CounterColumnsReturnTheValueBeforeTheIncrement)
{
    struct Case {
        const char *name;
        const char *code;
        bool increment;
        QVariant result;
        const char *column;
        QVariant stored;
    };
    const Case cases[] = {
        {"counter advanced", "Leagues", true, 10, "LEAGUES", 11},
        {"again", "LEAGUES", true, 11, "LEAGUES", 12},
        {"read only", "leagues", false, 12, "LEAGUES", 12},
        {"null counter", "Reports", true, 0, "REPORTS", 1},
        {"setting read", "Default_Sport", false, 5, "DEFAULT_SPORT", 5},
        {"text setting read", "AssociationEmail", false, QStringLiteral("office@example.org"), "ASSOCIATIONEMAIL",
         QStringLiteral("office@example.org")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant v = NextTableID(c.code, c.increment);
        EXPECT_EQ(v, c.result);
        EXPECT_EQ(v.typeId(), c.result.typeId());
        EXPECT_EQ(scalar(QStringLiteral("select %1 from IDCTRL").arg(c.column)), c.stored);
    }
}

TEST_F(KeyAllocationTest, ReadingASettingChangesNothing)
{
    const QVariantList before = idctrlRow();
    EXPECT_EQ(NextTableID("Default_Sport", false), 5);
    EXPECT_EQ(idctrlRow(), before);
}

TEST_F(KeyAllocationTest, CodesThatCannotBeCountersRaiseWhenTakenAndChangeNothing)
{
    exec({"update IDCTRL set ASSOCIATIONEMAIL = 'office@example.org'"});
    const QVariantList before = idctrlRow();
    for (const char *code : {"Leagues = 0, Reports", "Leagues from IDCtrl; --", "", "NoSuchCounter", "1Leagues"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(raisesStartingWith([&] { return NextTableID(code, true); }, namedFailure(code)));
        EXPECT_TRUE(raisesStartingWith([&] { return NextTableIDBlock(code, 3); }, namedFailure(code)));
        // Reading a setting that is not there still gives the reader's "Error".
        EXPECT_EQ(NextTableID(code, false), kError);
    }
    // A text that does not count, a generator code and an empty block.
    EXPECT_TRUE(raisesStartingWith([] { return NextTableID("AssociationEmail", true); },
                                   namedFailure("AssociationEmail")));
    EXPECT_TRUE(raisesStartingWith([] { return NextTableIDBlock("Players", 2); }, namedFailure("Players")));
    EXPECT_TRUE(raisesStartingWith([] { return NextTableIDBlock("Leagues", 0); }, namedFailure("Leagues")));
    EXPECT_EQ(idctrlRow(), before);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(KeyAllocationTest, ACounterHeldPastTheRetryBudgetRaisesAndKeepsItsValue)
{
    // Another workstation holds the counter row and does not let go.
    db::Connection other;
    other.open(mainDb.params());
    db::Transaction otherTr(other);
    db::exec(otherTr, QStringLiteral("update IDCTRL set LEAGUES = LEAGUES"));

    const QString held = namedFailure("Leagues") + QStringLiteral(": another workstation held the counter");
    EXPECT_TRUE(raisesStartingWith([] { return NextTableID("Leagues", true); }, held));
    EXPECT_TRUE(raisesStartingWith([] { return NextTableIDBlock("Leagues", 5); }, held));
    otherTr.rollback();
    EXPECT_EQ(scalar("select LEAGUES from IDCTRL"), 10);
    EXPECT_EQ(NextTableID("Leagues", true), 10);  // free again
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(KeyAllocationTest, TwoWorkstationsNeverTakeTheSameCounterValue)
{
    // The other workstation has advanced the counter and not yet committed.
    db::Connection other;
    other.open(mainDb.params());
    db::Transaction otherTr(other);
    db::Query take(otherTr, "update IDCTRL set LEAGUES = LEAGUES + 1 returning old.LEAGUES");
    take.execute();
    ASSERT_EQ(take.asInt(0), 10);

    QVariant ours;
    std::thread t([&] { ours = NextTableID("Leagues", true); });
    QThread::msleep(300);  // ours waits for the other's row lock (or has not started yet)
    otherTr.commit();
    t.join();

    EXPECT_EQ(ours, 11);
    EXPECT_EQ(scalar("select LEAGUES from IDCTRL"), 12);
}

// Workstations in processes of their own, all taking member action ids from
// one server at the same moment: every id is handed out once, none is refused.
using KeyAllocationOnAServer = test::WithFirebirdServer<>;

TEST_F(KeyAllocationOnAServer, EightWorkstationsTakingFiveHundredIdsEachGetDistinctIds)
{
    constexpr int workstations = 8;
    constexpr int each = 500;
    test::TestDatabase database(test::TestDatabase::Kind::Template);
    const db::ConnectionParams params{server->location(database.path()), server->user(), server->password(), {}, 10};
    auto counter = [&] {
        db::Connection c;
        c.open(params);
        db::Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select MEMACTIONS from IDCTRL");
        q.open();
        return q.asVariant(0).toLongLong();
    };
    const qint64 start = counter();

    std::vector<std::unique_ptr<QProcess>> helpers;
    for (int i = 0; i < workstations; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QString::fromUtf8(KEY_TAKER_HELPER), {params.database, params.user, params.password,
                                                    QStringLiteral("MEMACTIONS"), QString::number(each)});
        ASSERT_TRUE(p->waitForStarted(10000));
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(1000);
        ASSERT_EQ(p->readLine().trimmed(), QByteArray("ready")) << p->readAllStandardError().toStdString();
        helpers.push_back(std::move(p));
    }
    for (auto &p : helpers) {  // all at once
        p->write("go\n");
        p->waitForBytesWritten(10000);
        p->closeWriteChannel();
    }

    QSet<qint64> ids;
    int taken = 0;
    int errors = 0;
    for (auto &p : helpers) {
        ASSERT_TRUE(p->waitForFinished(480000));
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            bool ok = false;
            const qint64 id = line.trimmed().toLongLong(&ok);
            if (!ok) {
                ++errors;
                continue;
            }
            ++taken;
            ids.insert(id);
        }
        const QByteArray stderrText = p->readAllStandardError();
        std::printf("%s", stderrText.constData());  // each helper's slowest take, for the record
        EXPECT_EQ(p->exitCode(), 0) << stderrText.toStdString();
    }
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(taken, workstations * each);
    EXPECT_EQ(ids.size(), workstations * each);
    // The ids are the counter's next values, each once, and the counter is past them all.
    for (qint64 id = start; id < start + workstations * each; ++id)
        ASSERT_TRUE(ids.contains(id)) << id;
    EXPECT_EQ(counter(), start + workstations * each);
}

} // namespace
} // namespace pennant::testing
