/*
 * Connects the platform's form hooks to the shell, so that set-up and data set registration reach
 * SetupForm and AttachFormDataSet.
 */
#include "shell/forms/FormHooks.h"

#include "platform/dialogs/Hooks.h"
#include "shell/forms/FormDataSets.h"
#include "shell/forms/FormSetup.h"

namespace pennant {

void InstallFormHooks()
{
    ui::setFormSetupHook([](QWidget *form) { SetupForm(form); });
    ui::setDataSetRegistrationHook([](QWidget *form, const QString &name, const db::DataSet &dataSet) {
        AttachFormDataSet(form, name, dataSet);
    });
}

} // namespace pennant
