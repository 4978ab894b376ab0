/*
 * Keeps the installed window functions in a map by name plus two single slots, one for a new
 * member and one for the competition form. A Set function puts a hook in and hands back the
 * previous one. A Show function copies the hook under hooksMutex, releases the lock and then calls
 * the copy; when it is empty, the user gets a message and the result is false or 0.
 */
#include "competitions/CompetitionWindowHooks.h"

#include <fixtures/CompetitionDialogs.h>
#include <platform/dialogs/Dialogs.h>

#include <QHash>
#include <mutex>

namespace pennant::competitions {

namespace {

std::mutex hooksMutex;
// Callers hold hooksMutex while they use the returned reference. The map is built on the first
// call, so it exists even for a hook installed during static initialisation.
QHash<QString, CompetitionWindow> &installed()
{
    static QHash<QString, CompetitionWindow> hooks;
    return hooks;
}
CompetitionFormOpener formOpener;
NewMemberWindow newMemberWindow;

} // namespace

CompetitionWindow SetCompetitionWindow(const QString &name, CompetitionWindow window)
{
    std::lock_guard lock(hooksMutex);
    CompetitionWindow before = installed().take(name);
    if (window)
        installed().insert(name, std::move(window));
    return before;
}

bool HasCompetitionWindow(const QString &name)
{
    std::lock_guard lock(hooksMutex);
    return installed().contains(name);
}

bool ShowCompetitionWindow(const QString &name, const QVariantList &args)
{
    CompetitionWindow window;
    {
        // A window may open or install further windows; calling it under this non-recursive mutex
        // would deadlock.
        std::lock_guard lock(hooksMutex);
        window = installed().value(name);
    }
    if (!window) {
        ui::dialogs().message(WindowNotAvailableText(name), ui::Icon::Information);
        return false;
    }
    return window(args);
}

NewMemberWindow SetNewMemberWindow(NewMemberWindow window)
{
    std::lock_guard lock(hooksMutex);
    std::swap(newMemberWindow, window);
    return window;
}

int ShowNewMemberWindow()
{
    NewMemberWindow window;
    {
        std::lock_guard lock(hooksMutex);
        window = newMemberWindow;
    }
    if (!window) {
        ui::dialogs().message(WindowNotAvailableText(QString::fromUtf8(windows::MemberForm)), ui::Icon::Information);
        return 0;
    }
    return window();
}

CompetitionFormOpener SetCompetitionFormOpener(CompetitionFormOpener opener)
{
    std::lock_guard lock(hooksMutex);
    std::swap(formOpener, opener);
    return opener;
}

bool ShowCompetitionForm(const TCompFormCall &call)
{
    CompetitionFormOpener opener;
    {
        std::lock_guard lock(hooksMutex);
        opener = formOpener;
    }
    if (!opener) {
        ui::dialogs().message(WindowNotAvailableText(QStringLiteral("Competition Details")), ui::Icon::Information);
        return false;
    }
    return opener(call);
}

} // namespace pennant::competitions
