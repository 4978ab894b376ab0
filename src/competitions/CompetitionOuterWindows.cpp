#include "competitions/CompetitionOuterWindows.h"

#include <stdexcept>
#include <utility>

namespace pennant::competitions {

namespace {

CompetitionOuterWindows *installed = nullptr;

} // namespace

CompetitionOuterWindows *InstallCompetitionOuterWindows(CompetitionOuterWindows *windows)
{
    return std::exchange(installed, windows);
}

CompetitionOuterWindows &CompetitionWindows()
{
    if (!installed)
        throw std::logic_error("the competition windows' outer windows are not installed");
    return *installed;
}

} // namespace pennant::competitions
