#pragma once
// A helper program run that a kill test may cut off: the helper prints "start"
// when its work begins and "took <ms>" when it ends; and a helper run to its end.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

namespace pennant::test {

// How long a kill test goes on. Each kill proves the same of another moment,
// and every kill is followed by openings, a sweep and a validation of its
// own: on a loaded machine a test of many kills would reach ctest's limit.
// The first Always kills run whatever they take; after them no further kill
// starts once the test's kills have taken BudgetMs, so that a test ends well
// within that limit with fewer kills.
class KillBudget
{
public:
    explicit KillBudget(int always = 4, qint64 budgetMs = 200000) : always_(always), budgetMs_(budgetMs)
    {
        clock_.start();
    }
    // Whether the kill after Done kills may start.
    bool another(int done) const { return done < always_ || clock_.elapsed() < budgetMs_; }

private:
    int always_;
    qint64 budgetMs_;
    QElapsedTimer clock_;
};

// 0 .. N-1 in an order whose every beginning spreads over the whole range:
// the first, the last, then the middles of the gaps left, halving them. A
// kill test cut short by its budget has still killed all over a run.
inline QList<int> spreadOrder(int n)
{
    QList<int> order;
    QList<bool> taken(qMax(n, 0), false);
    const auto take = [&](qint64 i) {
        if (i >= 0 && i < n && !taken[i]) {
            taken[i] = true;
            order << int(i);
        }
    };
    take(0);
    take(n - 1);
    for (qint64 parts = 2; order.size() < n && parts <= 4 * qint64(n); parts *= 2)
        for (qint64 k = 1; k < parts; k += 2)
            take((qint64(n - 1) * k + parts / 2) / parts);
    for (int i = 0; i < n; ++i)
        take(i);
    return order;
}

struct KillableRun {
    bool killed = false;
    int exitCode = -1;
    qint64 tookMs = 0;  // how long the work took (whole runs)
    QString errors;
};

// The engine keeps machine-wide shared memory (lock tables, the user mapping
// cache) in its lock folder, guarded by mutexes that are not released when
// their holder is killed. A run given a folder of its own (LockFolder, which
// must outlive it) cannot block any other program when it is killed.
inline void useOwnEngineLockFolder(QProcess &p, const QTemporaryDir &lockFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder.path());
    p.setProcessEnvironment(environment);
}

// Starts Program with Args in P (its environment and input already set) and
// waits for its start line; with KillAfterMs >= 0 kills it (SIGKILL) that long
// after, unless it ended first; otherwise waits for its end.
inline KillableRun runKillable(QProcess &p, const QString &program, const QStringList &args, int killAfterMs)
{
    KillableRun run;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        run.errors = QStringLiteral("helper did not start: ") + p.errorString();
        return run;
    }
    QByteArray out;
    while (!out.contains("start\n") && p.state() == QProcess::Running) {
        p.waitForReadyRead(20);
        out += p.readAllStandardOutput();
    }
    if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs)) {
        p.kill();
        p.waitForFinished(10000);
        run.killed = true;
    } else {
        p.waitForFinished(120000);
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    out += p.readAllStandardOutput();
    if (const qsizetype took = out.indexOf("took "); took >= 0)
        run.tookMs = out.mid(took + 5).trimmed().toLongLong();
    run.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// A helper program run to its end (or until it crashed): its exit code (-1
// when it crashed) and what it wrote.
struct HelperOutcome {
    bool killed = false;
    int exitCode = -1;
    QString out, errors;
};

// Runs Program with Args, its input empty and with an engine lock folder of
// its own (so that a run that crashes blocks nobody); it is over when this
// returns.
inline HelperOutcome runHelperToEnd(const QString &program, const QStringList &args)
{
    QProcess p;
    QTemporaryDir lockFolder;
    useOwnEngineLockFolder(p, lockFolder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    HelperOutcome run;
    if (!p.waitForStarted(10000) || !p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(10000);
        run.errors = QStringLiteral("the helper did not start or end");
        return run;
    }
    run.killed = p.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : p.exitCode();
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

} // namespace pennant::test
