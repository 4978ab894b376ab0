#include "maintenance/forms/MaintenanceOuterWindows.h"

namespace pennant::maintenance {

namespace {
MaintenanceOuterWindows *installed = nullptr;
}

MaintenanceOuterWindows *InstallMaintenanceOuterWindows(MaintenanceOuterWindows *windows)
{
    MaintenanceOuterWindows *before = installed;
    installed = windows;
    return before;
}

MaintenanceOuterWindows *InstalledMaintenanceOuterWindows()
{
    return installed;
}

} // namespace pennant::maintenance
