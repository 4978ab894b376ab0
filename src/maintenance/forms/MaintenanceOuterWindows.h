#pragma once
// The windows of other parts of the program that the maintenance windows
// open: the program implements them (src/app) and installs them once, as the
// Data Manager makes its dialogs deep inside its commands.

namespace pennant::maintenance {

struct MaintenanceOuterWindows
{
    virtual ~MaintenanceOuterWindows() = default;
    // The SMTP authentication dialog of the workstation settings' E-Mail page.
    virtual void openSmtpAuthentication() = 0;
};

// Installs the one the maintenance windows use (nullptr: none); returns the
// one before. Without one, the settings' SMTP authentication button is
// disabled.
MaintenanceOuterWindows *InstallMaintenanceOuterWindows(MaintenanceOuterWindows *windows);
// The installed one, nullptr when none is.
MaintenanceOuterWindows *InstalledMaintenanceOuterWindows();

} // namespace pennant::maintenance
