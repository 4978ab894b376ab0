/*
 * Routes error reports from the settings store to the shell's error message and help requests from
 * dialogs to ShowHelpTopic.
 */
#include "shell/services/ShellHooks.h"

#include "platform/settings/SettingsStore.h"
#include "platform/ui/Hooks.h"
#include "shell/services/ErrorBox.h"
#include "shell/services/ShellHelpers.h"

namespace pennant {

void InstallShellHooks()
{
    settings::setErrorReporter([](const QString &message) { ShowErrorMessage(message); });
    ui::setHelpHook([] { ShowHelpTopic(); });
}

} // namespace pennant
