#include "core/ShellHooks.h"

#include "platform/db/TransactionHold.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Hooks.h"
#include "core/ErrorBox.h"
#include "core/ShellHelpers.h"

namespace pennant {

void InstallShellHooks()
{
    settings::setErrorReporter([](const QString &message) { ShowErrorMessage(message); });
    ui::setHelpHook([] { ShowHelpTopic(); });
    // Work after a commit (a statistics rebuild after a saved result) fails
    // when its action is kept already: nobody above it is left to show it.
    db::setAfterCommitReporter([](const std::exception &failure) {
        if (const auto *named = dynamic_cast<const NamedFailure *>(&failure))
            ShowErrorMessage(named->message(), named->where());
        else
            ShowErrorMessage(FailureMessage(failure));
    });
}

} // namespace pennant
