/*
 * Lets a test answer the windows that fixtures code opens with plain functions instead of a user.
 * Objects form a chain through before_, a bare pointer to whatever was installed earlier, and a
 * call nobody handles here travels down that chain. They must therefore be destroyed in reverse
 * order of creation, and the earlier windows must outlive the later ones. When the next link is
 * another TestFixtureWindows, it notes the same opening in its own list too.
 */
#pragma once
// The fixtures' outer windows in a test: each opening is noted by name in
// Opened and goes to the function the test set; without one, to the windows
// installed before (an outer scope's stand-ins), and without those the window
// is left as a user would cancel it (nothing chosen, nothing changed, 0).
// Installed while the object lives; the windows installed before are put
// back when it goes.
#include <fixtures/CompetitionDialogs.h>
#include <fixtures/FixtureOuterWindows.h>
#include <fixtures/GameTexts.h>
#include <fixtures/RoundDates.h>

#include <QStringList>

#include <functional>

namespace pennant::testing {

class TestFixtureWindows final : public fixtures::FixtureOuterWindows
{
public:
    // Members are initialised in declaration order and before_ comes last, so the list and the
    // functions already exist when this object is installed and can be called.
    TestFixtureWindows() : before_(fixtures::InstallFixtureOuterWindows(this)) {}
    ~TestFixtureWindows() override { fixtures::InstallFixtureOuterWindows(before_); }
    // A copy would hold the same before_, and its destructor would put the earlier windows back
    // while the original still lives.
    TestFixtureWindows(const TestFixtureWindows &) = delete;
    TestFixtureWindows &operator=(const TestFixtureWindows &) = delete;

    // Names in the order of opening, repeats kept: two number prompts followed by a list give
    // "pick number", "pick number", "pick list". Nothing here clears it between steps of a test.
    QStringList opened;

    // An empty function counts as not set, so assigning nullptr in mid-test sends later calls to
    // before_ again.
    std::function<void(const fixtures::MatchPickerCall &)> onMatchPicker;
    std::function<TPickNumberResult(const TPickNumberRequest &)> onPickNumber;
    std::function<bool(TRoundDateAutofill &)> onAutofill;
    std::function<TPickListResult(const TPickListRequest &)> onPickList;
    std::function<bool(const fixtures::TRoundDatesRequest &)> onRoundDates;
    // The three ids are all int, so a handler that takes them in another order still compiles and
    // silently gets the wrong values.
    std::function<void(int compId, int matchId, int memberId, bool addMode)> onOfficialDetails;
    std::function<void(int compId, int matchId)> onAllocateOfficials;
    std::function<void(int compId)> onTeamHomeVenues;
    std::function<void()> onVenueAdministration;
    std::function<void(int codeType)> onEditCodes;
    std::function<bool(int entityId, int officialId, int playerId, int typeId)> onVenueOfficial;
    std::function<void(int playerId)> onMember;

    void showMatchPicker(const fixtures::MatchPickerCall &call) override
    {
        // Noted before the handler runs, so a window opened from inside a handler is listed after
        // the one that led to it.
        note("match picker");
        // A handler replaces the earlier windows for this call; before_ is not asked as well.
        if (onMatchPicker)
            onMatchPicker(call);
        else if (before_)
            before_->showMatchPicker(call);
    }
    TPickNumberResult pickNumber(const TPickNumberRequest &request) override
    {
        note("pick number");
        if (onPickNumber)
            return onPickNumber(request);
        return before_ ? before_->pickNumber(request) : TPickNumberResult{};
    }
    // The settings come by reference: what a handler changes in them reaches the caller, and they
    // stay untouched when there is neither a handler nor an earlier window.
    bool autofillRoundDates(TRoundDateAutofill &settings) override
    {
        note("autofill");
        if (onAutofill)
            return onAutofill(settings);
        // With no earlier window the && stops at the null pointer and gives false; otherwise the
        // earlier window's answer is returned as it is.
        return before_ && before_->autofillRoundDates(settings);
    }
    TPickListResult pickFromList(const TPickListRequest &request) override
    {
        note("pick list");
        if (onPickList)
            return onPickList(request);
        if (before_)
            return before_->pickFromList(request);
        TPickListResult cancelled;
        // Set by hand, so that cancelling does not depend on the struct's default value.
        cancelled.Result = 0;
        return cancelled;
    }
    bool editRoundDates(const fixtures::TRoundDatesRequest &request) override
    {
        note("round dates");
        if (onRoundDates)
            return onRoundDates(request);
        return before_ && before_->editRoundDates(request);
    }
    void showMatchOfficialDetails(int compId, int matchId, int memberId, bool addMode) override
    {
        note("official details");
        if (onOfficialDetails)
            onOfficialDetails(compId, matchId, memberId, addMode);
        else if (before_)
            before_->showMatchOfficialDetails(compId, matchId, memberId, addMode);
    }
    void allocateMatchOfficials(int compId, int matchId) override
    {
        note("official allocation");
        if (onAllocateOfficials)
            onAllocateOfficials(compId, matchId);
        else if (before_)
            before_->allocateMatchOfficials(compId, matchId);
    }
    void showTeamHomeVenues(int compId) override
    {
        note("team home venues");
        if (onTeamHomeVenues)
            onTeamHomeVenues(compId);
        else if (before_)
            before_->showTeamHomeVenues(compId);
    }
    void showVenueAdministration() override
    {
        note("venue administration");
        if (onVenueAdministration)
            onVenueAdministration();
        else if (before_)
            before_->showVenueAdministration();
    }
    void editCodes(int codeType) override
    {
        note("codes");
        if (onEditCodes)
            onEditCodes(codeType);
        else if (before_)
            before_->editCodes(codeType);
    }
    bool editVenueOfficial(int entityId, int officialId, int playerId, int typeId) override
    {
        note("venue official");
        if (onVenueOfficial)
            return onVenueOfficial(entityId, officialId, playerId, typeId);
        return before_ && before_->editVenueOfficial(entityId, officialId, playerId, typeId);
    }
    void showMember(int playerId) override
    {
        note("member");
        if (onMember)
            onMember(playerId);
        else if (before_)
            before_->showMember(playerId);
    }

private:
    // Tests compare these names as exact text, so changing one of the literals breaks the
    // expectations that use it.
    void note(const char *window) { opened << QString::fromLatin1(window); }

    fixtures::FixtureOuterWindows *before_;
};

} // namespace pennant::testing
