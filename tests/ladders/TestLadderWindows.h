#pragma once
// The ladder windows' outer windows in a test: each opening goes to the
// function the test set (none: nothing opens, nothing changed). Installed
// while the object lives.
#include "ladders/LadderOuterWindows.h"

#include <functional>

namespace pennant {

struct TestLadderWindows final : LadderOuterWindows
{
    TestLadderWindows() : before_(InstallLadderOuterWindows(this)) {}
    ~TestLadderWindows() override { InstallLadderOuterWindows(before_); }
    TestLadderWindows(const TestLadderWindows &) = delete;
    TestLadderWindows &operator=(const TestLadderWindows &) = delete;

    void showMember(int playerId) override
    {
        if (member)
            member(playerId);
    }
    bool editActiveStats(int compId, int kind, const QString &compName) override
    {
        return activeStats ? activeStats(compId, kind, compName) : false;
    }

    std::function<void(int playerId)> member;
    std::function<bool(int compId, int kind, const QString &compName)> activeStats;

private:
    LadderOuterWindows *before_;
};

} // namespace pennant
