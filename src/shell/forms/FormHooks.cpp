#include "shell/forms/FormHooks.h"

#include "platform/dialogs/Hooks.h"
#include "core/EPYCException.h"
#include "core/Rights.h"
#include "shell/forms/FormDataSets.h"
#include "shell/forms/FormSetup.h"

namespace pennant {

void InstallFormHooks()
{
    ui::setFormSetupHook([](QWidget *form) { SetupForm(form); });
    ui::setDataSetRegistrationHook([](QWidget *form, const QString &name, const db::DataSet &dataSet) {
        AttachFormDataSet(form, name, dataSet);
    });
    // The form foundation names a right by its number in the rights text.
    ui::setRightsHook([](int right) { return RightRefusal(static_cast<TRightArea>(right)); });
}

} // namespace pennant
