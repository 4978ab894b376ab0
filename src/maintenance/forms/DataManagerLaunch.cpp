/*
 * Shows the Data Manager modally and returns its launch result when accepted, or nothing when it
 * was left otherwise.
 */
#include "maintenance/forms/DataManagerLaunch.h"

#include "maintenance/forms/frmpnylaunch.h"

namespace pennant {

std::optional<DataManagerResult> RunDataManager(const DataManagerEnvironment &environment, QWidget *parent)
{
    Tfrmpnylaunch form(environment, parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.launchResult();
}

} // namespace pennant
