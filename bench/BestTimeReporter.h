#pragma once
// The console reporter of the benchmarks, keeping the best wall time of each
// benchmark (by name, with "/<args>" when it has arguments) so that a
// benchmark's main() can print its comparison and "ratio <name>: <value>".

#include <benchmark/benchmark.h>

#include <cstdlib>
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

// How many rounds RunInRounds runs: PENNANT_BENCH_ROUNDS when set to a
// number of 1 or more, else Fallback.
inline int BenchRounds(int fallback = 4)
{
    const char *text = std::getenv("PENNANT_BENCH_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds >= 1 ? rounds : fallback;
}

// Runs every registered benchmark Rounds times in turn (the path and its
// floor one after the other, again and again), every round reporting to
// Reporter, which keeps the best time of each benchmark over all the
// repetitions of all the rounds. On a shared machine a stretch of load then
// slows some repetitions of both sides, never one side's whole run, and the
// best of many repetitions is the time of the work itself.
inline void RunInRounds(benchmark::BenchmarkReporter *reporter, int rounds = BenchRounds())
{
    for (int round = 0; round < rounds; ++round)
        benchmark::RunSpecifiedBenchmarks(reporter);
}

} // namespace pennant::bench
