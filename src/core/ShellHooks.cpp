#include "core/ShellHooks.h"

#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Hooks.h"
#include "core/ErrorBox.h"
#include "core/ShellHelpers.h"

namespace pennant {

void InstallShellHooks()
{
    settings::setErrorReporter([](const QString &message) { ShowErrorMessage(message); });
    ui::setHelpHook([] { ShowHelpTopic(); });
}

} // namespace pennant
