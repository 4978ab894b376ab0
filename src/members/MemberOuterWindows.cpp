#include "members/MemberOuterWindows.h"

#include <stdexcept>
#include <utility>

namespace pennant {

namespace {

MemberOuterWindows *installed = nullptr;

} // namespace

MemberOuterWindows *InstallMemberOuterWindows(MemberOuterWindows *windows)
{
    return std::exchange(installed, windows);
}

MemberOuterWindows &MemberWindows()
{
    if (!installed)
        throw std::logic_error("the member windows' outer windows are not installed");
    return *installed;
}

} // namespace pennant
