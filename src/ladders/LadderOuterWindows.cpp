/*
 * Forwards installing and fetching the ladder's outer windows to one shared holder, so both
 * functions act on the same installation.
 */
#include "ladders/LadderOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant {

namespace {

TInstalledOnce<LadderOuterWindows> installed("the ladder windows' outer windows");

} // namespace

LadderOuterWindows *InstallLadderOuterWindows(LadderOuterWindows *windows)
{
    return installed.install(windows);
}

LadderOuterWindows &LadderWindows()
{
    return installed.get();
}

} // namespace pennant
