#pragma once
// The console reporter of the benchmarks, keeping the best time of each
// benchmark (by name, with "/<args>" when it has arguments) so that a
// benchmark's main() can print its comparison and "ratio <name>: <value>".
//
// The clock is the one the benchmark is registered with. A benchmark whose
// path and floor both run in this process is registered with
// MeasureProcessCPUTime(), and its time is the CPU time of the whole process
// (every thread, the embedded engine's with them), user and system: on a
// machine shared with other work it grows little with the load, where the
// wall time grows with every wait for a core. It leaves out the waits for the
// disk (the scratch databases keep the engine's default forced writes, so a
// commit waits for its pages on the disk), which is the engine's and the
// disk's, not the program's: what a ratio is about is the work the program
// adds to the database work. A benchmark registered otherwise keeps the wall
// time, or the time it gave for each iteration with UseManualTime().

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace pennant::bench {

// The time a benchmark keeps is a low one of all its repetitions, not the
// lowest: the tenth of them sorted from the fastest (the lowest while there
// are fewer than ten). One repetition that met an unusually quiet stretch
// then does not decide a run's figure alone, where the lowest of many keeps
// the stretches of load out.
class BestTimeReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> best;  // seconds per iteration
    std::map<std::string, std::vector<double>> repetitions;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred)
                continue;
            const double seconds = (OnProcessCpuClock(r) ? r.cpu_accumulated_time : r.real_accumulated_time) /
                                   double(r.iterations);
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            std::vector<double> &times = repetitions[name];
            times.insert(std::upper_bound(times.begin(), times.end(), seconds), seconds);
            best[name] = times[times.size() / 10];
        }
    }

    // Whether Run was timed on the process's CPU clock (MeasureProcessCPUTime()
    // without UseManualTime()).
    static bool OnProcessCpuClock(const Run &r)
    {
        const std::string &type = r.run_name.time_type;
        return type.rfind("process_time", 0) == 0 && type.find("manual_time") == std::string::npos;
    }
};

// The CPU time, in seconds, of this process (every thread) and of its child
// processes that have ended and been waited for (as QProcess::waitForFinished
// does): the clock of a benchmark that runs an outside program as a child, the
// difference of two readings around the work given to UseManualTime().
inline double CpuSecondsWithChildren()
{
    timespec own{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return double(own.tv_sec) + double(own.tv_nsec) / 1e9 + seconds(children.ru_utime) + seconds(children.ru_stime);
}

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
//
// With a BestTimeReporter a warm-up round comes first, its times printed but
// not kept: the first repetition of a program runs on a database that no run
// of the same work has left its record versions and pages in, and can come out
// far lower than every one after it. The rounds then go on past Rounds while
// they have taken less than AtLeast seconds of wall time (up to ten times
// Rounds): a short benchmark's best then comes from many stretches of the
// machine's load, not from the one or two its few rounds fell in. And they go
// on while the round before still lowered some benchmark's best by more than
// 2% (a best still falling is not yet the time of the work), up to three times
// Rounds in all and as long as the rounds took under MoreRoundsWithin seconds.
inline void RunInRounds(benchmark::BenchmarkReporter *reporter, int rounds = BenchRounds(), double atLeast = 8,
                        double moreRoundsWithin = 40)
{
    using Clock = std::chrono::steady_clock;
    auto *best = dynamic_cast<BestTimeReporter *>(reporter);
    if (best) {
        BestTimeReporter warmUp;
        benchmark::RunSpecifiedBenchmarks(&warmUp);
    }
    const Clock::time_point start = Clock::now();
    std::map<std::string, double> before;
    for (int round = 0;; ++round) {
        const bool lowered = best && std::any_of(best->best.begin(), best->best.end(), [&before](const auto &b) {
                                 const auto it = before.find(b.first);
                                 return it == before.end() || b.second < it->second * 0.98;
                             });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const bool tooShort = best && seconds < atLeast && round < 10 * rounds;
        const bool falling = lowered && round < 3 * rounds && seconds < moreRoundsWithin;
        if (round >= rounds && !tooShort && !falling)
            break;
        if (best)
            before = best->best;
        benchmark::RunSpecifiedBenchmarks(reporter);
    }
}

} // namespace pennant::bench
