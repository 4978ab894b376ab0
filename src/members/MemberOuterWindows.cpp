/*
 * Keeps the installed outer windows in one file-local holder behind both functions, so callers
 * need no reference passed to them.
 */
#include "members/MemberOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant {

namespace {

TInstalledOnce<MemberOuterWindows> installed("the member windows' outer windows");

} // namespace

MemberOuterWindows *InstallMemberOuterWindows(MemberOuterWindows *windows)
{
    return installed.install(windows);
}

MemberOuterWindows &MemberWindows()
{
    return installed.get();
}

} // namespace pennant
