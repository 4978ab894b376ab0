#include "results/ResultOuterWindows.h"

#include <stdexcept>
#include <utility>

namespace pennant::results {

namespace {

ResultOuterWindows *installed = nullptr;

} // namespace

ResultOuterWindows *InstallResultOuterWindows(ResultOuterWindows *windows)
{
    return std::exchange(installed, windows);
}

ResultOuterWindows &OuterWindows()
{
    if (!installed)
        throw std::logic_error("the results windows' outer windows are not installed");
    return *installed;
}

ResultOuterWindows *InstalledOuterWindows()
{
    return installed;
}

} // namespace pennant::results
