#include "organisation/forms/OrganisationOuterWindows.h"

#include <stdexcept>
#include <utility>

namespace pennant::organisation {

namespace {

OrganisationOuterWindows *installed = nullptr;

} // namespace

OrganisationOuterWindows *InstallOrganisationOuterWindows(OrganisationOuterWindows *windows)
{
    return std::exchange(installed, windows);
}

OrganisationOuterWindows &OuterWindows()
{
    if (!installed)
        throw std::logic_error("the organisation windows' outer windows are not installed");
    return *installed;
}

} // namespace pennant::organisation
