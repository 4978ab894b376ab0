#include "ladders/LadderOuterWindows.h"

#include <stdexcept>
#include <utility>

namespace pennant {

namespace {
LadderOuterWindows *installed = nullptr;
}

LadderOuterWindows *InstallLadderOuterWindows(LadderOuterWindows *windows)
{
    return std::exchange(installed, windows);
}

LadderOuterWindows &LadderWindows()
{
    if (!installed)
        throw std::logic_error("The ladder windows' outer windows were not installed");
    return *installed;
}

} // namespace pennant
