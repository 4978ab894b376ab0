/*
 * Holds the single installed set of outer windows for the whole program; installing another
 * returns the previous one, and a lookup gives nullptr when none is installed.
 */
#include "maintenance/forms/MaintenanceOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant::maintenance {

namespace {

TInstalledOnce<MaintenanceOuterWindows> installed("the maintenance windows' outer windows");

} // namespace

MaintenanceOuterWindows *InstallMaintenanceOuterWindows(MaintenanceOuterWindows *windows)
{
    return installed.install(windows);
}

MaintenanceOuterWindows *InstalledMaintenanceOuterWindows()
{
    return installed.find();
}

} // namespace pennant::maintenance
