/*
 * Keeps the outer windows in a single slot shared by the whole program, which one function fills
 * and the other reads on each call.
 */
#include "organisation/forms/OrganisationOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant::organisation {

namespace {

TInstalledOnce<OrganisationOuterWindows> installed("the organisation windows' outer windows");

} // namespace

OrganisationOuterWindows *InstallOrganisationOuterWindows(OrganisationOuterWindows *windows)
{
    return installed.install(windows);
}

OrganisationOuterWindows &OuterWindows()
{
    return installed.get();
}

} // namespace pennant::organisation
