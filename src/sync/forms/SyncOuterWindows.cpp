/*
 * Keeps the installed SyncOuterWindows in one file-local holder, through which both installing and
 * looking up go.
 */
#include "sync/forms/SyncOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant::sync {

namespace {

TInstalledOnce<SyncOuterWindows> installed("the uploader windows' outer windows");

} // namespace

SyncOuterWindows *InstallSyncOuterWindows(SyncOuterWindows *windows)
{
    return installed.install(windows);
}

SyncOuterWindows &SyncOuter()
{
    return installed.get();
}

} // namespace pennant::sync
