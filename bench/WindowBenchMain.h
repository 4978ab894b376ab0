#pragma once
// The frame of the benchmarks that time a window of the program: an offscreen
// QApplication (unless a platform is named), a scratch copy of the database
// template opened as SYSDBA through the data module, as the windows find it,
// the benchmark's data entered, then Run with the connection and Measure,
// which runs the benchmarks and hands back their best times: Run builds what
// the timing needs around it (a window kept open across the repetitions) and
// prints its figures. Returns the program's exit code: 1, with the reason on
// standard error, when the copy, the data or a run fails.

#include "BenchMain.h"

#include <core/MaindataModule.h>

#include <QApplication>

namespace pennant::bench {

using Measure = std::function<BestTimeReporter()>;

inline int RunWindowBenchmark(int argc, char **argv, const QString &builtTemplate, db::Connection *&target,
                              const std::function<void(db::Connection &)> &enterData,
                              const std::function<void(db::Connection &, const Measure &)> &run)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = CopyTemplateDatabase(dir, builtTemplate);
    if (path.isEmpty())
        return 1;
    const int failed = RunGuarded([&] {
        TMaindataModule module;
        module.MainFIBDatabase.open({path, "SYSDBA", {}, {}, 15});
        db::Connection &conn = module.MainFIBDatabase;
        enterData(conn);
        target = &conn;
        run(conn, [] {
            BestTimeReporter collector;
            pennant::bench::RunInRounds(&collector);
            return collector;
        });
        target = nullptr;
        std::fflush(stdout);
    });
    target = nullptr;
    if (failed)
        return failed;
    benchmark::Shutdown();
    return 0;
}

} // namespace pennant::bench
