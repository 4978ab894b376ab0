#include "reports/ReportRunOuterWindows.h"

#include <stdexcept>

namespace pennant {

namespace {
ReportRunOuterWindows *installed = nullptr;
}

ReportRunOuterWindows *InstallReportRunOuterWindows(ReportRunOuterWindows *windows)
{
    ReportRunOuterWindows *before = installed;
    installed = windows;
    return before;
}

ReportRunOuterWindows &ReportRunOuter()
{
    if (!installed)
        throw std::logic_error("the report routines' outer windows are not installed");
    return *installed;
}

} // namespace pennant
