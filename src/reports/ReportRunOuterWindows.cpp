/*
 * Keeps the single installed set of outer windows for the whole process; it must be installed
 * before a report is exported by mail.
 */
#include "reports/ReportRunOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant {

namespace {

TInstalledOnce<ReportRunOuterWindows> installed("the report routines' outer windows");

} // namespace

ReportRunOuterWindows *InstallReportRunOuterWindows(ReportRunOuterWindows *windows)
{
    return installed.install(windows);
}

ReportRunOuterWindows &ReportRunOuter()
{
    return installed.get();
}

} // namespace pennant
