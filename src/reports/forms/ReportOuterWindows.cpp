/*
 * Holds the one installed set of outer windows, and hands the same pointer to the run routines'
 * registration so that both use one object.
 */
#include "reports/forms/ReportOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant {

namespace {

TInstalledOnce<ReportOuterWindows> installed("the report windows' outer windows");

} // namespace

ReportOuterWindows *InstallReportOuterWindows(ReportOuterWindows *windows)
{
    InstallReportRunOuterWindows(windows);
    return installed.install(windows);
}

ReportOuterWindows &ReportOuter()
{
    return installed.get();
}

} // namespace pennant
