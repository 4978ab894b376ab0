#pragma once
// The console reporter of the benchmarks, keeping the best wall time of each
// benchmark (by name, with "/<args>" when it has arguments) so that a
// benchmark's main() can print its comparison and "ratio <name>: <value>".

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace pennant::bench {

class BestTimeReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> best;  // seconds per iteration

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred)
                continue;
            const double seconds = r.real_accumulated_time / double(r.iterations);
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            auto it = best.find(name);
            if (it == best.end() || seconds < it->second)
                best[name] = seconds;
        }
    }
};

} // namespace pennant::bench
