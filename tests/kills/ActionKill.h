#pragma once
// Kills an import or download path of the program at chosen moments and
// checks what each kill leaves: the path runs in the helper program
// (action_kill_helper) over a copy of a prepared database, is killed
// (SIGKILL) just before one of its steps (a statement or a commit through the
// data layer), and the database is then opened as the program opens it.
// After that opening the engine's full validation must find no error, and
// the rows must be those of the prepared database or those an uninterrupted
// run leaves, nothing in between.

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
    int kills = 0;
    int asBefore = 0;     // kills that left the prepared rows
    int asAfter = 0;      // kills that left the rows of a whole run
    int tidied = 0;       // openings that found a transaction that had not ended
    int overBeforeTheKill = 0;  // random kills that came after the run had ended
};

// Runs Action over a copy of Prepared with Input, whole, then KillPoints
// times killed before steps spread evenly over a whole run's steps (the first
// and the last among them). Each kill: the opening, then validation clean
// and the rows as before or as after. Check, when given, looks at each
// database once opened (and at the whole run's).
// With RandomKills > 0 as many more kills follow, each at a step and a delay
// drawn from a generator seeded with Seed: the kill lands while the engine
// works on that step, in the middle of its writes.
inline KillTally expectWholeOrNothingUnderKills(const QString &action, const QString &prepared, const QString &input,
                                                int killPoints = 20,
                                                const std::function<void(const QString &database)> &check = {},
                                                int randomKills = 0, unsigned seed = 1)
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
    std::mt19937 draw(seed);
    for (int i = 0; i < killPoints + randomKills; ++i) {
        const bool during = i >= killPoints;
        const int at = during ? std::uniform_int_distribution<int>(1, tally.steps)(draw)
                              : 1 + int((qint64(tally.steps - 1) * i) / (killPoints - 1));
        const int delay = during ? std::uniform_int_distribution<int>(0, 3000)(draw) : -1;
        SCOPED_TRACE(QStringLiteral("%1 killed %2 step %3 of %4%5")
                         .arg(action, during ? QStringLiteral("during") : QStringLiteral("before"))
                         .arg(at)
                         .arg(tally.steps)
                         .arg(during ? QStringLiteral(" after %1 us (seed %2)").arg(delay).arg(seed) : QString())
                         .toStdString());
        copyDatabase(prepared, database);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QStringList kill = during ? QStringList{QStringLiteral("kill-during"), QString::number(at), QString::number(delay)}
                                        : QStringList{QStringLiteral("kill"), QString::number(at)};
        const ActionRun killed = runActionHelper(QStringList{action, database, input, folder} + kill);
        // A kill drawn for a moment after the run's end finds it over.
        if (during && !killed.killed && killed.exitCode == 0) {
            ++tally.overBeforeTheKill;
            continue;
        }
        if (!killed.killed ||
                   !killed.out.contains(during ? QStringLiteral("killed during step %1 ").arg(at)
                                               : QStringLiteral("killed before step %1 ").arg(at))) {
            ADD_FAILURE() << "not killed: " << killed.out.toStdString() << killed.errors.toStdString();
            continue;
        }
        ++tally.kills;
        // A copy of what the kill left, before the opening, for a look
        // (kept in PENNANT_KILL_KEEP when set).
        if (const QString keep = qEnvironmentVariable("PENNANT_KILL_KEEP"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            copyDatabase(database, QDir(keep).filePath(QStringLiteral("%1-step%2.fdb").arg(action).arg(at)));
        }
        // What the kill left before anyone opened the database (shown when
        // PENNANT_KILL_SHOW_VALIDATION is set; not a promise).
        if (qEnvironmentVariableIsSet("PENNANT_KILL_SHOW_VALIDATION")) {
            const QString left = validationErrors(database);
            std::printf("step %d: validation before the opening: %s\n", at,
                        left.isEmpty() ? "clean" : qPrintable(QString(left).replace(QLatin1Char('\n'), QStringLiteral(" | "))));
        }
        const QString opening = openAsTheProgramDoes(database);
        if (qEnvironmentVariableIsSet("PENNANT_KILL_SHOW_VALIDATION"))
            std::printf("step %d: %s\n", at, qPrintable(QString(opening).replace(QLatin1Char(0x0a), QStringLiteral(" | "))));
        if (opening.contains(QLatin1String("did not end cleanly")))
            ++tally.tidied;
        const QString errors = validationErrors(database);
        if (!errors.isEmpty()) {
            const QString kept = QDir::temp().filePath(
                QStringLiteral("%1-kill-%2-%3.fdb").arg(action).arg(at).arg(QCoreApplication::applicationPid()));
            QFile::remove(kept);
            QFile::copy(database, kept);
            ADD_FAILURE() << "validation after the opening (" << opening.toStdString() << "):\n"
                          << errors.toStdString() << "\nkept as " << kept.toStdString();
        }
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
    }
    std::printf("%s: %d steps, %d kills: %d left the rows as before, %d as after a whole run; %d opening(s) found a "
                "transaction that had not ended; %d random kill(s) came after the run's end\n",
                qPrintable(action), tally.steps, tally.kills, tally.asBefore, tally.asAfter, tally.tidied,
                tally.overBeforeTheKill);
    return tally;
}

} // namespace pennant::test
