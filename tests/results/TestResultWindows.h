/*
 * Replaces two global hooks of the results code for the length of a test: the outer windows and
 * the game payments of a save. Each object remembers what was installed when it was built and puts
 * it back when destroyed. Nested objects must therefore end in reverse order, as local variables
 * do.
 */
#pragma once
// The results windows' outer windows in a test: each opening goes to the
// function the test set (none: nothing opens, nothing changed, no case).
// Installed while the object lives.
#include "results/MatchSave.h"
#include "results/ResultOuterWindows.h"

#include <functional>

namespace pennant::results {

struct TestResultWindows final : ResultOuterWindows
{
    TestResultWindows() : before_(InstallResultOuterWindows(this)) {}
    ~TestResultWindows() override { InstallResultOuterWindows(before_); }
    // A copy would put the old windows back a second time, perhaps while another object is still
    // installed.
    TestResultWindows(const TestResultWindows &) = delete;
    TestResultWindows &operator=(const TestResultWindows &) = delete;

    void exportPlaytraceMatch(int matchId) override { call_(playtraceExport, matchId); }
    void exportTavrix3x3Match(int matchId) override { call_(tavrix3x3Export, matchId); }
    bool createTavrixGameFile(int matchId) override { return ask_(tavrixGameFile, matchId); }
    bool importTavrixGameFile(int matchId) override { return ask_(tavrixGameImport, matchId); }
    bool makeMatchImportFile(int matchId) override { return ask_(matchImportFile, matchId); }
    bool makeMatchExportFile(int matchId) override { return ask_(matchExportFile, matchId); }
    bool importCourtwiseMatch(int matchId, int compId) override { return ask_(courtwiseImport, matchId, compId); }
    bool importPlaytraceMatch() override { return ask_(playtraceImport); }
    void checkFederationGame(int matchId, QString &problems1, QString &problems2) override
    {
        // With no function set, both texts keep what the caller put in them.
        if (federationCheck)
            federationCheck(matchId, problems1, problems2);
    }

    std::function<void(int)> playtraceExport, tavrix3x3Export;
    std::function<bool(int)> tavrixGameFile, tavrixGameImport, matchImportFile, matchExportFile;
    std::function<bool(int, int)> courtwiseImport;
    std::function<bool()> playtraceImport;
    std::function<void(int, QString &, QString &)> federationCheck;

private:
    template <class Fn, class... Args>
    static void call_(const Fn &fn, Args &&...args)
    {
        // Calling an empty std::function throws, so an opening the test did not set is skipped.
        if (fn)
            fn(std::forward<Args>(args)...);
    }
    template <class Fn, class... Args>
    static bool ask_(const Fn &fn, Args &&...args)
    {
        // False is the answer for an opening that was not set, so the caller sees nothing made or
        // imported.
        return fn ? fn(std::forward<Args>(args)...) : false;
    }

    // Not owned: it is never deleted here and must still exist when the destructor installs it
    // again.
    ResultOuterWindows *before_;
};

// The match save's game payments replaced while the object lives.
struct TestGamePayments
{
    // The current function is copied in the initialiser, before the body overwrites it.
    explicit TestGamePayments(std::function<void(db::Transaction &, int)> payments) : before_(GamePaymentsOfSave())
    {
        GamePaymentsOfSave() = std::move(payments);
    }
    ~TestGamePayments() { GamePaymentsOfSave() = before_; }
    TestGamePayments(const TestGamePayments &) = delete;
    TestGamePayments &operator=(const TestGamePayments &) = delete;

private:
    std::function<void(db::Transaction &, int)> before_;
};

} // namespace pennant::results
