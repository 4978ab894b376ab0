#include "sync/forms/SyncOuterWindows.h"

#include <stdexcept>

namespace pennant::sync {

namespace {
SyncOuterWindows *installed = nullptr;
}

SyncOuterWindows *InstallSyncOuterWindows(SyncOuterWindows *windows)
{
    SyncOuterWindows *before = installed;
    installed = windows;
    return before;
}

SyncOuterWindows &SyncOuter()
{
    if (!installed)
        throw std::logic_error("the uploader windows' outer windows are not installed");
    return *installed;
}

} // namespace pennant::sync
