#pragma once
// The frame every database benchmark's main() shares: a scratch copy of the
// database template opened as SYSDBA, the benchmark's data entered, the
// benchmarks run with the connection reachable through Target, then the
// figures printed from the best times. Returns the program's exit code: 1,
// with the reason on standard error, when the copy, the data or a run fails.

#include "BestTimeReporter.h"
#include "EngineCounters.h"
#include "ScratchDatabase.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace pennant::bench {

// Runs Body; a database error or any other exception is printed on standard
// error and gives exit code 1, otherwise 0.
inline int RunGuarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// With --counters and a LikeForLike, the path and the floor are run once each
// and the engine's counters compared instead (CompareCounters).
inline int RunOnScratchDatabase(int argc, char **argv, const QString &builtTemplate, db::Connection *&target,
                                const std::function<void(db::Connection &)> &enterData,
                                const std::function<void(BestTimeReporter &)> &report,
                                const std::function<LikeForLike()> &likeForLike = {})
{
    QCoreApplication app(argc, argv);
    const bool counters = likeForLike && TakeCountersOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = CopyTemplateDatabase(dir, builtTemplate);
    if (path.isEmpty())
        return 1;
    int code = 0;
    const int failed = RunGuarded([&] {
        db::Connection conn;
        conn.open({path, "SYSDBA", {}, {}, 15});
        enterData(conn);
        target = &conn;
        if (counters) {
            code = CompareCounters(conn, {likeForLike()});
            target = nullptr;
            return;
        }
        BestTimeReporter collector;
        pennant::bench::RunInRounds(&collector);
        target = nullptr;
        conn.close();
        report(collector);
    });
    return failed ? failed : code;
}

} // namespace pennant::bench
