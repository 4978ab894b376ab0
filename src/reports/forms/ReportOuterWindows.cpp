#include "reports/forms/ReportOuterWindows.h"

#include <stdexcept>

namespace pennant {

namespace {
ReportOuterWindows *installed = nullptr;
}

ReportOuterWindows *InstallReportOuterWindows(ReportOuterWindows *windows)
{
    ReportOuterWindows *before = installed;
    installed = windows;
    InstallReportRunOuterWindows(windows);
    return before;
}

ReportOuterWindows &ReportOuter()
{
    if (!installed)
        throw std::logic_error("the report windows' outer windows are not installed");
    return *installed;
}

} // namespace pennant
