// The opening's tidy after an unclean end, ended at each of its steps by each
// termination signal (SIGTERM, SIGINT, SIGHUP) and by a kill (SIGKILL): the
// next opening finishes what was left (a clearing of a cut-off schema
// change part-way, the automatic sweep turned off), the engine's full
// validation then finds no error, the sweep interval is what it was before
// the unclean end, and the opening after that has nothing to do.
//
// The database: one that a kill left in the commit of a new table (a
// transaction that did not end, a relation id whose page list names pages
// never written), with the automatic sweep at an interval of its own: at the
// level that keeps the tidy's sweep interval, below it (the tidy gives the
// database the column that keeps it), and one that records no level (the
// tidy keeps the interval in a sequence of its own, gone once it is back).

#include "ActionKill.h"

#include "../support/KillableRun.h"
#include "../support/ZippedDatabase.h"

#include "maintenance/SchemaMaintenance.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::maintenance;

namespace {

constexpr int kIntervalBefore = 5555;  // the database's own, neither 0 nor the upgrade's 20000

db::ConnectionParams lookParams(const QString &database)
{
    return BeforeTidyConnectionParams({database, QStringLiteral("SYSDBA"), {}, {}, 15});
}

// The upgrade line that gives the database the column keeping the sweep
// interval, found by its content.
QString keptIntervalLine()
{
    QFile list(QStringLiteral(SCHEMA_LIST));
    if (!list.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("TIDYSWEEPINTERVAL")))
            return line.section(QLatin1Char(','), 2).trimmed();
    return {};
}

struct Facts
{
    int interval = -1;
    int kept = -1;
    int leftovers = -1;
    bool claim = true;
};

// Read through attachments that start no sweep.
Facts factsOf(const QString &database)
{
    Facts f;
    db::Connection c;
    c.open(lookParams(database));
    f.interval = DatabaseSweepInterval(c);
    f.kept = KeptSweepInterval(c);
    f.leftovers = InterruptedSchemaChangeLeftovers(c);
    f.claim = db::readOnly(c, [](db::Transaction &tr) {
        return db::exists(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :N"),
                          {RelationIdClaimTable()});
    });
    return f;
}

// Every error of the engine's full validation ("" when it has none); the
// warnings of pages a kill left unused (lost space) are no error.
QString engineErrors(const QString &database)
{
    QStringList errors;
    for (const QString &line : test::gfixValidate(database).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = line.simplified();
        if (text != QLatin1String("Summary of validation errors") &&
            !(text.startsWith(QLatin1String("Number of")) && text.contains(QLatin1String(" warnings"))))
            errors << text;
    }
    return errors.join(QLatin1Char('\n'));
}

struct Opening
{
    int exitCode = -1;
    QString out, errors;
};

Opening openAsTheProgramDoes(const QString &database)
{
    const test::HelperOutcome run = test::runHelperToEnd(QStringLiteral(TIDY_STEP_HELPER), {QStringLiteral("open"), database});
    return {run.exitCode, run.out.trimmed(), run.errors};
}

// Whether the database has the column that keeps the tidy's interval.
bool hasKeptIntervalColumn(const QString &database)
{
    db::Connection c;
    c.open(lookParams(database));
    return db::readOnly(c, [](db::Transaction &tr) {
        return db::exists(tr, QStringLiteral("select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'VERSIONIB' "
                                             "and RDB$FIELD_NAME = 'TIDYSWEEPINTERVAL'"));
    });
}

// The opening's tidy of Database while another attachment is there: made
// before the tidy's look, or after it, right before the tidy writes pages.
UncleanEndTidy tidyBesideAnotherAttachment(const QString &database, bool madeAfterTheLook = false)
{
    db::Connection connection;
    connection.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    db::Connection other;
    UncleanEndTidyHooks hooks;
    if (madeAfterTheLook)
        hooks.beforeWritingPages = [&] { other.open(lookParams(database)); };
    else
        other.open(lookParams(database));
    return TidyAfterUncleanEnd(connection, {}, hooks);
}

enum class Level { WithTheColumn, BelowTheColumn, NoneRecorded };

class OpeningTidySteps : public ::testing::Test
{
protected:
    void SetUp() override { prepare(Level::WithTheColumn); }

    void prepare(Level level)
    {
        prepared = test::unzipDatabase(QDir(QStringLiteral(MAINTENANCE_DATA_DIR)).filePath(QStringLiteral("killed_in_commit.zip")),
                                       work.filePath(QStringLiteral("prepared.fdb")));
        test::writeThroughTheCache(prepared);
        ASSERT_FALSE(hasKeptIntervalColumn(prepared));
        if (level != Level::BelowTheColumn) {
            const QString line = keptIntervalLine();
            ASSERT_FALSE(line.isEmpty()) << "no upgrade line gives the column";
            db::Connection c;
            c.open(lookParams(prepared));
            db::inAction(c, [&](db::Transaction &tr) {
                // A database whose first upgrade has not recorded a level yet
                // has no row in VERSIONIB (and no column there to keep).
                db::exec(tr, level == Level::NoneRecorded ? QStringLiteral("delete from VERSIONIB") : line);
            });
        }
        ASSERT_TRUE(SetDatabaseSweepInterval({}, prepared, kIntervalBefore));
        const Facts before = factsOf(prepared);
        ASSERT_EQ(before.interval, kIntervalBefore);
        ASSERT_EQ(before.kept, -1);
        ASSERT_EQ(before.leftovers, 1);
    }

    // Runs the opening's tidy over a copy of the prepared database, held at
    // Step and ended there by Signal; the copy.
    QString cutAt(const QString &step, int signalNumber)
    {
        const QString database = test::copyDatabase(prepared, work.filePath(QStringLiteral("held.fdb")));
        QTemporaryDir lockFolder;
        QProcess p;
        test::useOwnEngineLockFolder(p, lockFolder);
        p.start(QStringLiteral(TIDY_STEP_HELPER), {QStringLiteral("held"), step, database});
        EXPECT_TRUE(p.waitForStarted(10000));
        const QByteArray at = "at " + step.toUtf8() + '\n';
        QByteArray out;
        QDeadlineTimer limit(120000);
        while (!out.contains(at) && p.state() == QProcess::Running && !limit.hasExpired()) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        if (!out.contains(at)) {
            ADD_FAILURE() << "the tidy did not reach the step\n" << out.toStdString()
                          << p.readAllStandardError().toStdString();
            p.kill();
            p.waitForFinished(10000);
            return database;
        }
        const qint64 pid = p.processId();
        EXPECT_GT(pid, 0);
        ::kill(pid_t(pid), signalNumber);
        // Held at a step whose signal waits: it goes on once its input ends.
        p.closeWriteChannel();
        const bool ended = p.waitForFinished(120000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << "the signal did not end the program";
        out += p.readAllStandardOutput();
        if (signalNumber == SIGKILL) {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        } else {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 128 + signalNumber) << out.toStdString() << p.readAllStandardError().toStdString();
            // Ended at once: the tidy did not go on to its end.
            EXPECT_FALSE(out.contains("opening: ")) << out.toStdString();
        }
        return database;
    }

    // After an opening that finished what was left: clean, the interval as
    // before, nothing kept or left, and nothing for the next opening to do.
    void expectFinished(const QString &database)
    {
        EXPECT_EQ(engineErrors(database).toStdString(), std::string());
        const Facts after = factsOf(database);
        EXPECT_EQ(after.interval, kIntervalBefore);
        EXPECT_EQ(after.kept, -1);
        EXPECT_EQ(after.leftovers, 0);
        EXPECT_FALSE(after.claim);
        // Nothing of the tidy's own stays: no sequence keeping an interval.
        {
            db::Connection c;
            c.open(lookParams(database));
            EXPECT_FALSE(db::readOnly(c, [](db::Transaction &tr) {
                return db::exists(tr, QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = "
                                                     "'PENNANT_TIDY_SWEEP_INTERVAL'"));
            }));
        }
        const Opening again = openAsTheProgramDoes(database);
        EXPECT_EQ(again.exitCode, 0) << again.errors.toStdString();
        EXPECT_EQ(again.out.toStdString(), "opening:");
    }

    test::TempDir work;
    QString prepared;
};

// The steps of the clearing, whose commits a signal must not cut: the signal
// waits until the clearing has committed.
bool insideTheClearing(const QString &step)
{
    return step == QLatin1String("claim made") || step == QLatin1String("claim dropped");
}

// Each step ended by each signal, the steps first each once (their signals
// taking turns), then again with the next signal, as long as the kills'
// budget lasts; at the level that keeps the interval and below it.
class OpeningTidyStepsAtALevel : public OpeningTidySteps, public ::testing::WithParamInterface<Level>
{
protected:
    void SetUp() override { prepare(GetParam()); }
};

TEST_P(OpeningTidyStepsAtALevel, ASignalOrAKillAtAnyStepIsFinishedByTheNextOpening)
{
    const QStringList steps = UncleanEndTidySteps();
    ASSERT_TRUE(steps.contains(QStringLiteral("claim made")));
    const int signalNumbers[] = {SIGTERM, SIGINT, SIGHUP, SIGKILL};
    const test::KillBudget budget(int(steps.size()));
    for (int run = 0; run < 4 * steps.size() && budget.another(run); ++run) {
        const QString &step = steps.at(run % steps.size());
        const int signalNumber = signalNumbers[(run % steps.size() + run / steps.size()) % 4];
        SCOPED_TRACE(QStringLiteral("%1 at \"%2\"").arg(QString::fromLocal8Bit(strsignal(signalNumber)), step).toStdString());
        const QString database = cutAt(step, signalNumber);
        if (HasFatalFailure())
            return;

        const Facts cut = factsOf(database);
        // From its first write on, the tidy keeps the interval in the
        // database until it has put it back (giving a database below the
        // level of the column the column first).
        EXPECT_EQ(cut.kept, step == QLatin1String("looked") ? -1 : kIntervalBefore);
        EXPECT_EQ(hasKeptIntervalColumn(database),
                  GetParam() == Level::WithTheColumn || (GetParam() == Level::BelowTheColumn && step != QLatin1String("looked")));
        if (signalNumber != SIGKILL && insideTheClearing(step)) {
            // The clearing went on to its end before the program ended.
            EXPECT_EQ(cut.leftovers, 0);
            EXPECT_FALSE(cut.claim);
        }

        const Opening next = openAsTheProgramDoes(database);
        EXPECT_EQ(next.exitCode, 0) << next.out.toStdString() << next.errors.toStdString();
        EXPECT_TRUE(next.out.contains(QLatin1String("did not end cleanly: validated and swept"))) << next.out.toStdString();
        expectFinished(database);
    }
}

const char *nameOf(Level level)
{
    return level == Level::WithTheColumn    ? "WithTheKeptIntervalColumn"
           : level == Level::BelowTheColumn ? "BelowItsLevel"
                                            : "NoLevelRecorded";
}

void PrintTo(Level level, std::ostream *os)
{
    *os << nameOf(level);
}

INSTANTIATE_TEST_SUITE_P(, OpeningTidyStepsAtALevel,
                         ::testing::Values(Level::WithTheColumn, Level::BelowTheColumn, Level::NoneRecorded),
                         [](const ::testing::TestParamInfo<Level> &info) { return std::string(nameOf(info.param)); });

// A tidy that does not have the database to itself mends and sweeps nothing
// and keeps the automatic sweep off: another workstation attached when it
// looks, or an attachment made after its look (before it writes pages). The
// interval it had is kept in the database, and the next opening that has the
// database alone puts it back, also when no sign-in or upgrade follows.
TEST_F(OpeningTidySteps, ATidyHeldOffByAnotherAttachmentLeavesTheIntervalForTheNextOpening)
{
    for (const bool madeAfterTheLook : {false, true}) {
        SCOPED_TRACE(madeAfterTheLook ? "an attachment made after the look" : "another workstation attached");
        const QString database = test::copyDatabase(prepared, work.filePath(QStringLiteral("shared.fdb")));
        {
            const UncleanEndTidy tidy = tidyBesideAnotherAttachment(database, madeAfterTheLook);
            EXPECT_TRUE(tidy.found);
            EXPECT_EQ(tidy.othersAttached, 1);
            EXPECT_FALSE(tidy.swept);
            EXPECT_TRUE(tidy.sweepHeldOff);
        }
        const Facts held = factsOf(database);
        EXPECT_EQ(held.interval, 0);
        EXPECT_EQ(held.kept, kIntervalBefore);

        // A second tidy held off in its turn keeps the interval first kept.
        EXPECT_EQ(tidyBesideAnotherAttachment(database).othersAttached, 1);
        EXPECT_EQ(factsOf(database).kept, kIntervalBefore);

        const Opening alone = openAsTheProgramDoes(database);
        EXPECT_EQ(alone.exitCode, 0) << alone.out.toStdString() << alone.errors.toStdString();
        EXPECT_TRUE(alone.out.contains(QLatin1String("did not end cleanly: validated and swept"))) << alone.out.toStdString();
        expectFinished(database);
    }
}

} // namespace
