// Each benchmark's floor does the same database work as the path it is
// measured against: the benchmark run with --counters runs the path and the
// floor once each from the same state and compares the engine's counters
// (rows read, inserted, updated, deleted per table; transactions). It ends
// with exit code 0 only when they agree or differ where its comment explains
// why, and prints "counters <ratio>: same work" for each pair.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include "BuildPaths.h"

namespace {

struct FloorCase
{
    const char *name;
    const char *program;
    QStringList ratios;
};

void PrintTo(const FloorCase &c, std::ostream *os)
{
    *os << c.name;
}

class FloorCounters : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(FloorCounters, FloorDoesThePathsDatabaseWork)
{
    const FloorCase &c = GetParam();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromUtf8(c.program), {QStringLiteral("--counters")});
    ASSERT_TRUE(p.waitForStarted()) << c.program;
    ASSERT_TRUE(p.waitForFinished(15 * 60 * 1000)) << c.program << " did not finish";
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << qPrintable(out);
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(out);
    for (const QString &ratio : c.ratios)
        EXPECT_TRUE(out.contains(QStringLiteral("counters %1: same work").arg(ratio))) << qPrintable(out);
}

INSTANTIATE_TEST_SUITE_P(
    Benchmarks, FloorCounters,
    ::testing::Values(FloorCase{"client_config", PENNANT_BENCH_CLIENT_CONFIG, {"client-config"}},
                      FloorCase{"club_championship", PENNANT_BENCH_CLUB_CHAMPIONSHIP, {"club-championship"}},
                      FloorCase{"comp_duplicate", PENNANT_BENCH_COMP_DUPLICATE, {"comp-duplicate"}},
                      FloorCase{"cricket", PENNANT_BENCH_CRICKET_SAVE, {"cricket-save"}},
                      FloorCase{"draws", PENNANT_BENCH_DRAWS, {"draw-round-robin"}},
                      FloorCase{"insert_teams", PENNANT_BENCH_INSERT_TEAMS, {"insert-teams"}},
                      FloorCase{"ladder", PENNANT_BENCH_LADDER, {"ladder-rebuild-sql", "flagged-rebuild"}},
                      FloorCase{"match_save", PENNANT_BENCH_MATCH_SAVE, {"match-save"}},
                      FloorCase{"quick_entry", PENNANT_BENCH_QUICK_ENTRY, {"quick-entry"}},
                      FloorCase{"roundstats", PENNANT_BENCH_ROUNDSTATS, {"round-stats"}},
                      FloorCase{"seasonstats", PENNANT_BENCH_SEASONSTATS, {"season-stats"}},
                      FloorCase{"venue_clashes", PENNANT_BENCH_VENUE_CLASHES, {"venue-clash-scan"}}),
    [](const ::testing::TestParamInfo<FloorCase> &info) { return std::string(info.param.name); });

} // namespace
