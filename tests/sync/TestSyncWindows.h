#pragma once
// The uploader window's outer windows for tests: each answers through the
// function a test gives it (none: nothing opens, the choice is cancelled, the
// synchronisation does nothing). Installed while it lives.

#include "sync/forms/SyncOuterWindows.h"

#include <functional>
#include <map>

namespace pennant::testing {

struct TestSyncWindows final : sync::SyncOuterWindows
{
    TestSyncWindows() : before_(sync::InstallSyncOuterWindows(this)) {}
    ~TestSyncWindows() override { sync::InstallSyncOuterWindows(before_); }
    TestSyncWindows(const TestSyncWindows &) = delete;
    TestSyncWindows &operator=(const TestSyncWindows &) = delete;

    std::function<int()> choice;
    std::function<void(int profileId)> setup, history;
    std::map<int, std::function<void(sync::TKestrelbyForm &)>> runs; // by uploader type

    int chooseProfile() override { return choice ? choice() : -1; }
    void editProfileSetup(int profileId) override
    {
        if (setup)
            setup(profileId);
    }
    void showSyncHistory(int profileId) override
    {
        if (history)
            history(profileId);
    }
    void synchronise(int uploaderType, sync::TKestrelbyForm &form) override
    {
        if (const auto it = runs.find(uploaderType); it != runs.end() && it->second)
            it->second(form);
    }

private:
    sync::SyncOuterWindows *before_;
};

} // namespace pennant::testing
