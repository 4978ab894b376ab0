#pragma once
// Kills an import or download path of the program at chosen moments and
// checks what each kill leaves: the path runs in the helper program
// (action_kill_helper) over a copy of a prepared database, is killed
// (SIGKILL) just before one of its steps (a statement or a commit through the
// data layer) or from outside at any moment, and the database is then opened
// as the program opens it and swept. After that the engine's full
// validation must find no error, and the rows must be those of the prepared
// database or those an uninterrupted run leaves, nothing in between.

#include "BuildPaths.h"
#include "../support/DatabaseFacts.h"
#include "../support/KillableRun.h"
#include "../support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

namespace pennant::test {

using ActionRun = HelperOutcome;

// Runs the helper with Args; it is over when this returns.
inline ActionRun runActionHelper(const QStringList &args)
{
    return runHelperToEnd(QStringLiteral(ACTION_KILL_HELPER), args);
}

// The rows of a database as a kill test compares them: every table's rows,
// dates and times left out (a run stamps the moment it ran). The key
// counters of the settings row are left out too: a path takes its numbers
// ahead in a transaction of its own, and a run cut off leaves a gap in them,
// as a failed run does. So are the keys a rebuild draws anew each time it
// writes a row again (the career rows').
inline QStringList killTestRows(const QString &database)
{
    db::Connection c;
    c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    QStringList rows = rowFacts(c, false, {QStringLiteral("CAREERSTATS.CAREERID")});
    rows.removeIf([](const QString &row) { return row.startsWith(QLatin1String("IDCTRL:")); });
    return rows;
}

inline QString copyDatabase(const QString &from, const QString &to)
{
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to)) << qPrintable(from);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

// Opens Database as the program's opening does (the helper's "open"); its
// summary line.
inline QString openAsTheProgramDoes(const QString &database)
{
    const ActionRun open = runActionHelper({QStringLiteral("open"), database});
    EXPECT_EQ(open.exitCode, 0) << open.out.toStdString() << open.errors.toStdString();
    return open.out.trimmed();
}

// Writes of Database go through the operating system's cache (gfix -write
// async). A killed process leaves in that cache what it wrote, as with
// forced writes; only a machine that stops loses it. The kill tests kill
// processes, and so run many times faster without waiting for the disk.
inline void writeThroughTheCache(const QString &database)
{
    QTemporaryDir lockFolder;
    QProcess gfix;
    useOwnEngineLockFolder(gfix, lockFolder);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), database});
    EXPECT_TRUE(gfix.waitForFinished(60000) && gfix.exitCode() == 0)
        << "gfix -write async: " << (gfix.readAllStandardOutput() + gfix.readAllStandardError()).toStdString();
}

struct KillTally
{
    int steps = 0;        // of an uninterrupted run
    qint64 tookMs = 0;    // how long an uninterrupted run worked
    int kills = 0;
    int asBefore = 0;     // kills that left the prepared rows
    int asAfter = 0;      // kills that left the rows of a whole run
    int tidied = 0;       // openings that found a transaction that had not ended
    int overBeforeTheKill = 0;  // random kills that came after the run's end
    int orphanPages = 0;  // validation's database page warnings after the openings and sweeps
};

// Runs Action over a copy of Prepared with Input, whole, then KillPoints
// times killed before steps spread evenly over a whole run's steps (the first
// and the last among them), and RandomKills times killed from outside
// (SIGKILL from this process) at a moment drawn over a whole run's time, so
// that a kill lands anywhere, in the middle of the engine's page writes too.
// After each kill: the program's opening, then a sweep (the engine's
// automatic sweep may come at any time later); then validation finds no
// error (the orphan pages a kill leaves are lost space: counted, not
// failed) and the rows are as before or as after, nothing in between. A
// database that fails is kept in the temp folder as the kill left it.
// Check, when given, looks at each database once opened and swept (and at
// the whole run's). The kills stop early when they have taken their budget
// (KillBudget).
inline KillTally expectWholeOrNothingUnderKills(const QString &action, const QString &prepared, const QString &input,
                                                int killPoints = 20,
                                                const std::function<void(const QString &database)> &check = {},
                                                int randomKills = 0)
{
    KillTally tally;
    TempDir work;
    const QString folder = work.filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    writeThroughTheCache(prepared);
    const QStringList before = killTestRows(prepared);

    const QString whole = copyDatabase(prepared, work.filePath(QStringLiteral("whole.fdb")));
    const ActionRun full = runActionHelper({action, whole, input, folder});
    EXPECT_EQ(full.exitCode, 0) << full.out.toStdString() << full.errors.toStdString();
    const QRegularExpressionMatch steps = QRegularExpression(QStringLiteral("steps (\\d+)")).match(full.out);
    EXPECT_TRUE(steps.hasMatch()) << full.out.toStdString();
    tally.steps = steps.captured(1).toInt();
    tally.tookMs = QRegularExpression(QStringLiteral("took (\\d+)")).match(full.out).captured(1).toLongLong();
    if (tally.steps < killPoints) {
        ADD_FAILURE() << action.toStdString() << ": a whole run has " << tally.steps << " steps, fewer than "
                      << killPoints << " kill points";
        return tally;
    }
    openAsTheProgramDoes(whole);
    const QStringList after = killTestRows(whole);
    EXPECT_NE(after, before) << action.toStdString() << ": a whole run changed nothing";
    EXPECT_EQ(validationErrors(whole).toStdString(), std::string());
    if (check)
        check(whole);

    const QString database = work.filePath(QStringLiteral("killed.fdb"));
    const QString asLeft = work.filePath(QStringLiteral("as-left.fdb"));
    const unsigned seed = std::random_device{}();
    std::mt19937 draw(seed);
    // The kill points in an order that spreads every beginning of it over the
    // run's steps, the kills from outside among them in proportion (-1):
    // cut short by the budget, the kills still reach the whole run both ways.
    QList<int> runs;
    const QList<int> points = spreadOrder(killPoints);
    const int all = killPoints + randomKills;
    for (int j = 0, p = 0; j < all; ++j)
        runs << ((qint64(j + 1) * randomKills / all > qint64(j) * randomKills / all) ? -1 : points.at(p++));
    const KillBudget budget;
    int done = 0;
    for (; done < runs.size() && budget.another(done); ++done) {
        const int i = runs.at(done);
        const bool fromOutside = i < 0;
        const int at = fromOutside ? 0 : 1 + int((qint64(tally.steps - 1) * i) / (killPoints - 1));
        // A moment from the start of the work to a little after a whole run's end.
        const int delay = fromOutside ? std::uniform_int_distribution<int>(0, int(tally.tookMs * 11 / 10) + 1)(draw) : -1;
        SCOPED_TRACE((fromOutside ? QStringLiteral("%1 killed from outside after %2 ms (seed %3)").arg(action).arg(delay).arg(seed)
                                  : QStringLiteral("%1 killed before step %2 of %3").arg(action).arg(at).arg(tally.steps))
                         .toStdString());
        copyDatabase(prepared, database);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (fromOutside) {
            QProcess p;
            QTemporaryDir lockFolder;
            useOwnEngineLockFolder(p, lockFolder);
            p.setStandardInputFile(QProcess::nullDevice());
            const KillableRun killed =
                runKillable(p, QStringLiteral(ACTION_KILL_HELPER), {action, database, input, folder}, delay);
            // A kill drawn for a moment after the run's end finds it over.
            if (!killed.killed) {
                EXPECT_EQ(killed.exitCode, 0) << killed.errors.toStdString();
                ++tally.overBeforeTheKill;
                continue;
            }
        } else {
            const ActionRun killed =
                runActionHelper({action, database, input, folder, QStringLiteral("kill"), QString::number(at)});
            if (!killed.killed || !killed.out.contains(QStringLiteral("killed before step %1 ").arg(at))) {
                ADD_FAILURE() << "not killed: " << killed.out.toStdString() << killed.errors.toStdString();
                continue;
            }
        }
        ++tally.kills;
        copyDatabase(database, asLeft);
        const bool failedBefore = ::testing::Test::HasFailure();
        // What the kill left before anyone opened the database (shown when
        // PENNANT_KILL_SHOW_VALIDATION is set; not a promise).
        const bool show = qEnvironmentVariableIsSet("PENNANT_KILL_SHOW_VALIDATION");
        if (show) {
            const QString left = validationErrors(database);
            std::printf("kill %d: validation before the opening: %s\n", done,
                        left.isEmpty() ? "clean" : qPrintable(QString(left).replace(QLatin1Char('\n'), QStringLiteral(" | "))));
        }
        const QString opening = openAsTheProgramDoes(database);
        if (show)
            std::printf("kill %d: %s\n", done, qPrintable(QString(opening).replace(QLatin1Char(0x0a), QStringLiteral(" | "))));
        if (opening.contains(QLatin1String("did not end cleanly")))
            ++tally.tidied;
        EXPECT_EQ(gfixSweep(database).toStdString(), std::string());
        const QString validation = gfixValidate(database);
        tally.orphanPages += orphanPages(validation);
        if (const QString errors = validationErrors(database); !errors.isEmpty())
            ADD_FAILURE() << "validation after the opening and a sweep (" << opening.toStdString() << "):\n"
                          << errors.toStdString();
        const QStringList rows = killTestRows(database);
        if (rows == before) {
            ++tally.asBefore;
        } else if (rows == after) {
            ++tally.asAfter;
        } else {
            expectSameRows(QStringLiteral("rows (against the whole run)"), rows, after, "the whole run");
            expectSameRows(QStringLiteral("rows (against the prepared database)"), rows, before, "the prepared database");
        }
        if (check)
            check(database);
        // Kept as a fixture: the database as the kill left it (also in
        // PENNANT_KILL_KEEP when set, for a look at every kill).
        if (!failedBefore && ::testing::Test::HasFailure()) {
            const QString kept = QDir::temp().filePath(
                QStringLiteral("%1-kill-%2-%3.fdb").arg(action).arg(done).arg(QCoreApplication::applicationPid()));
            copyDatabase(asLeft, kept);
            ADD_FAILURE() << "the database as the kill left it is kept as " << kept.toStdString();
        }
        if (const QString keep = qEnvironmentVariable("PENNANT_KILL_KEEP"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            copyDatabase(asLeft, QDir(keep).filePath(QStringLiteral("%1-kill%2.fdb").arg(action).arg(done)));
        }
    }
    std::printf("%s: %d steps (%lld ms), %d kills: %d left the rows as before, %d as after a whole run; %d opening(s) "
                "found a transaction that had not ended; %d kill(s) from outside came after the run's end; %d orphan "
                "page(s) (database page warnings) after the openings and sweeps; %lld of %lld runs started within "
                "the budget\n",
                qPrintable(action), tally.steps, tally.tookMs, tally.kills, tally.asBefore, tally.asAfter, tally.tidied,
                tally.overBeforeTheKill, tally.orphanPages, qint64(done), qint64(runs.size()));
    return tally;
}

} // namespace pennant::test
