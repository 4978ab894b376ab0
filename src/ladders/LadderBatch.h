#pragma once
// Many rebuilds inside one transaction (the flagged ladder pass): while a
// LadderBatchScope is alive, the ladder rebuilds and round-leader rebuilds run
// in that transaction share their prepared statements and the template and
// table facts they have read, instead of preparing them again for every
// competition. Rebuilds in any other transaction are not affected. A scope
// opened while another is alive does nothing.
#include <platform/db/Transaction.h>

#include <memory>

namespace pennant::ladders_detail {

// The ladder rebuild's part (StatsModule.cpp).
class LadderSessionScope
{
public:
    explicit LadderSessionScope(db::Transaction &tr);
    ~LadderSessionScope();
    LadderSessionScope(const LadderSessionScope &) = delete;
    LadderSessionScope &operator=(const LadderSessionScope &) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The round leaders' part (RoundStats.cpp).
class RoundStatsSessionScope
{
public:
    explicit RoundStatsSessionScope(db::Transaction &tr);
    ~RoundStatsSessionScope();
    RoundStatsSessionScope(const RoundStatsSessionScope &) = delete;
    RoundStatsSessionScope &operator=(const RoundStatsSessionScope &) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class LadderBatchScope
{
public:
    explicit LadderBatchScope(db::Transaction &tr) : ladders_(tr), roundStats_(tr) {}

private:
    LadderSessionScope ladders_;
    RoundStatsSessionScope roundStats_;
};

} // namespace pennant::ladders_detail
