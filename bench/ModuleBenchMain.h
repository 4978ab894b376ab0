#pragma once
// The frame of the benchmarks that time a save of the program's own modules
// against its floor: a scratch copy of the database template opened through
// the data module as SYSDBA (the statistics module over it, as the program
// has it), the benchmark's data entered, one run of the path before the
// timing (what it writes is what the floor writes), then with --counters the
// engine's counters of path and floor compared, otherwise the benchmarks run
// with the connection reachable through Target and the figures printed from
// the best times. Returns the program's exit code: 1, with the reason on
// standard error, when the copy, the data or a run fails.

#include "BenchMain.h"
#include "BestTimeReporter.h"
#include "EngineCounters.h"
#include "ScratchDatabase.h"

#include <core/MaindataModule.h>
#include <core/UserRights.h>
#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace pennant::bench {

struct ModuleBench
{
    std::function<void(db::Connection &)> enterData;
    // Runs the path once before the timing and keeps what the floor writes.
    std::function<void()> prime;
    std::function<LikeForLike()> likeForLike;
    std::function<void(BestTimeReporter &)> report;
};

inline int RunModuleBenchmark(int argc, char **argv, const QString &builtTemplate, db::Connection *&target,
                              const ModuleBench &bench)
{
    QCoreApplication app(argc, argv);
    const bool counters = TakeCountersOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = CopyTemplateDatabase(dir, builtTemplate);
    if (path.isEmpty())
        return 1;
    int code = 0;
    const int failed = RunGuarded([&] {
        TMaindataModule module;
        module.MainFIBDatabase.open({path, "SYSDBA", {}, {}, 15});
        db::Connection &conn = module.MainFIBDatabase;
        bench.enterData(conn);
        // The paths run as the association's administrator would (level 1:
        // every right), as saves check the level's rights.
        UserRights().SetLevel(1);
        if (!UserRights().LoadFromLevel(conn))
            throw std::runtime_error("the administrator level's rights could not be read");
        TStatsModule stats(conn);
        target = &conn;
        if (bench.prime)
            bench.prime();
        if (counters) {
            code = CompareCounters(conn, {bench.likeForLike()});
        } else {
            BestTimeReporter collector;
            pennant::bench::RunInRounds(&collector);
            bench.report(collector);
        }
        target = nullptr;
    });
    target = nullptr;
    if (failed || code)
        return failed ? failed : code;
    benchmark::Shutdown();
    return 0;
}

} // namespace pennant::bench
