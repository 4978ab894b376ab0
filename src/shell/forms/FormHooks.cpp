#include "shell/forms/FormHooks.h"

#include "platform/dialogs/Hooks.h"
#include "core/EPYCException.h"
#include "core/UserRights.h"
#include "shell/forms/FormDataSets.h"
#include "shell/forms/FormSetup.h"

namespace pennant {

void InstallFormHooks()
{
    ui::setFormSetupHook([](QWidget *form) { SetupForm(form); });
    ui::setDataSetRegistrationHook([](QWidget *form, const QString &name, const db::DataSet &dataSet) {
        AttachFormDataSet(form, name, dataSet);
    });
    ui::setRightsHook([](int right) { return RightRefusal(right); });
}

} // namespace pennant
