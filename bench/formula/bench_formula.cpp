// Evaluating a statistic formula, compiled once, against the same arithmetic
// written in C++.
//
// The formula is the typical computed statistic "stat1*6+stat2" over a row of
// ten variables. Each iteration loads new values into the two statistics (as a
// statistics rebuild does row by row), evaluates, and reads the number. The
// C++ side computes the same expression from the same varying values. The last
// line gives how many times slower the evaluator is. Each side is timed in
// many short runs (a fraction of a millisecond for the C++, about two for the
// evaluator) and the best one counts: a short run is the likeliest to pass
// without the machine's other work taking the core.
#include "ladders/FormulaProgram.h"
#include "ladders/FormulaVariables.h"
#include "ladders/TCalcul.h"

#include "../BestTimeReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace pennant;

namespace {

const QString Row = QStringLiteral("x=1\nstat1=0\nstat2=0\nstat3=4\nstat4=1\nstat5=0\nstat6=12\nstat7=3\nstat8=7\nstat9=0");

void BM_Native(benchmark::State &state)
{
    double stat1 = 0;
    double stat2 = 0;
    long long i = 0;
    for (auto _ : state) {
        stat1 = double(i & 31);
        stat2 = double((i >> 5) & 15);
        benchmark::DoNotOptimize(stat1);
        benchmark::DoNotOptimize(stat2);
        double result = stat1 * 6 + stat2;
        benchmark::DoNotOptimize(result);
        ++i;
    }
}
BENCHMARK(BM_Native)->Iterations(200'000)->Repetitions(5)->MeasureProcessCPUTime();

void BM_CompiledFormula(benchmark::State &state)
{
    const FormulaProgram program = FormulaProgram::compile(QStringLiteral("stat1*6+stat2"));
    FormulaVariables vars(Row);
    const int s1 = vars.indexOf(u"stat1");
    const int s2 = vars.indexOf(u"stat2");
    long long i = 0;
    for (auto _ : state) {
        vars.setNumber(s1, double(i & 31));
        vars.setNumber(s2, double((i >> 5) & 15));
        const FormulaResult r = program.evaluate(vars);
        double result = r.number();
        benchmark::DoNotOptimize(result);
        ++i;
    }
}
BENCHMARK(BM_CompiledFormula)->Iterations(200'000)->Repetitions(5)->MeasureProcessCPUTime();

// The same through the evaluator's text interface, the way a caller that loads
// each row as lines uses it (for comparison; not part of the ratio).
void BM_TextInterface(benchmark::State &state)
{
    TCalcul calc;
    calc.Formula = QStringLiteral("stat1*6+stat2");
    long long i = 0;
    QString result;
    for (auto _ : state) {
        calc.SetVariables(QStringLiteral("x=1\nstat1=%1\nstat2=%2\nstat3=4\nstat4=1\nstat5=0\nstat6=12\nstat7=3\nstat8=7\nstat9=0")
                              .arg(i & 31)
                              .arg((i >> 5) & 15));
        calc.Calculate(result);
        benchmark::DoNotOptimize(result);
        ++i;
    }
}
BENCHMARK(BM_TextInterface)->Iterations(20'000)->MeasureProcessCPUTime();

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The best repetition of every round: the time of the work itself,
        // on the process's CPU clock (see BestTimeReporter).
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.run_name.function_name;
            const double ns = run.GetAdjustedCPUTime();
            if (auto it = nsPerIteration.find(name); it == nsPerIteration.end() || ns < it->second)
                nsPerIteration[name] = ns;
        }
    }
    std::map<std::string, double> nsPerIteration;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Many rounds of a few runs each, about 12 s in all: the two sides take
    // turns all along, and meet the machine's quiet stretches alike.
    pennant::bench::RunInRounds(&reporter, pennant::bench::BenchRounds(60));
    const auto native = reporter.nsPerIteration.find("BM_Native");
    const auto formula = reporter.nsPerIteration.find("BM_CompiledFormula");
    if (native == reporter.nsPerIteration.end() || formula == reporter.nsPerIteration.end())
        return 0;
    std::printf("formula evaluation: %.1f ns, same arithmetic in C++: %.2f ns\n", formula->second, native->second);
    std::printf("ratio formula-eval: %.2f\n", formula->second / native->second);
    benchmark::Shutdown();
    return 0;
}
