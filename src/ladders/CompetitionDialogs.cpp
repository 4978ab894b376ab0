/*
 * Keeps one replaceable function per window in a static variable and routes calls to it. A Set
 * function swaps the stored function, and the matching Show function calls it, or reports the
 * window as unavailable and returns what a cancelled window would. Both reach the same variable
 * through its accessor, so an installation affects later calls from anywhere in the program.
 */
#include "ladders/CompetitionDialogs.h"

#include <platform/dialogs/Dialogs.h>

#include <utility>

namespace pennant {

namespace {

// A static inside a function is created on first use, so a window can install itself during
// program start-up without depending on the order in which source files are initialised. The
// reference lets callers replace the stored function.
PickNumberDialog &pickNumberHook()
{
    static PickNumberDialog hook;
    return hook;
}
SwapNumbersDialog &swapNumbersHook()
{
    static SwapNumbersDialog hook;
    return hook;
}
RoundDateAutofillDialog &autofillHook()
{
    static RoundDateAutofillDialog hook;
    return hook;
}
FixtureRepairDialog &repairHook()
{
    static FixtureRepairDialog hook;
    return hook;
}
PickListDialog &pickListHook()
{
    static PickListDialog hook;
    return hook;
}

void notAvailable(const QString &name)
{
    ui::dialogs().message(WindowNotAvailableText(name), ui::Icon::Warning);
}

} // namespace

QString WindowNotAvailableText(const QString &windowName)
{
    return QStringLiteral("The %1 window is not available yet.").arg(windowName);
}

// Handing back the previous function lets a caller install a temporary one and put the old one
// back afterwards.
PickNumberDialog SetPickNumberDialog(PickNumberDialog dialog)
{
    return std::exchange(pickNumberHook(), std::move(dialog));
}
SwapNumbersDialog SetSwapNumbersDialog(SwapNumbersDialog dialog)
{
    return std::exchange(swapNumbersHook(), std::move(dialog));
}
RoundDateAutofillDialog SetRoundDateAutofillDialog(RoundDateAutofillDialog dialog)
{
    return std::exchange(autofillHook(), std::move(dialog));
}
FixtureRepairDialog SetFixtureRepairDialog(FixtureRepairDialog dialog)
{
    return std::exchange(repairHook(), std::move(dialog));
}
PickListDialog SetPickListDialog(PickListDialog dialog)
{
    return std::exchange(pickListHook(), std::move(dialog));
}

TPickNumberResult ShowPickNumberDialog(const TPickNumberRequest &request)
{
    // An empty std::function tests as false, and calling it would throw, so the test must come
    // before the call.
    if (!pickNumberHook()) {
        notAvailable(QStringLiteral("Pick Competitor Number"));
        return {};
    }
    return pickNumberHook()(request);
}

void ShowSwapNumbersDialog(const TSwapNumbersRequest &request)
{
    if (!swapNumbersHook()) {
        notAvailable(QStringLiteral("Change Competitor Numbers"));
        return;
    }
    swapNumbersHook()(request);
}

bool ShowRoundDateAutofillDialog(TRoundDateAutofill &settings)
{
    // The settings stay untouched on this path, and false tells the caller not to use them as the
    // user's choice.
    if (!autofillHook()) {
        notAvailable(QStringLiteral("Round Date Autofill"));
        return false;
    }
    return autofillHook()(settings);
}

void ShowFixtureRepairDialog(int compId)
{
    if (!repairHook()) {
        notAvailable(QStringLiteral("Repair Fixture"));
        return;
    }
    repairHook()(compId);
}

TPickListResult ShowPickListDialog(const TPickListRequest &request)
{
    if (!pickListHook()) {
        notAvailable(request.Caption.isEmpty() ? QStringLiteral("Report Parameter Expert") : request.Caption);
        TPickListResult r;
        // A default QVariant is invalid, so the 0 promised for a cancelled pick has to be set
        // explicitly.
        r.Result = 0;
        return r;
    }
    return pickListHook()(request);
}

} // namespace pennant
