/*
 * Holds the one installed set of outer windows: installing swaps it and returns the former, and
 * readers get a reference or a possibly null pointer.
 */
#include "results/ResultOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant::results {

namespace {

TInstalledOnce<ResultOuterWindows> installed("the results windows' outer windows");

} // namespace

ResultOuterWindows *InstallResultOuterWindows(ResultOuterWindows *windows)
{
    return installed.install(windows);
}

ResultOuterWindows &OuterWindows()
{
    return installed.get();
}

ResultOuterWindows *InstalledOuterWindows()
{
    return installed.find();
}

} // namespace pennant::results
