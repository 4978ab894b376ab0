/*
 * Keeps the one installed set of outer windows in a file-local holder; the program must install it
 * before anything calls CompetitionWindows.
 */
#include "competitions/CompetitionOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant::competitions {

namespace {

TInstalledOnce<CompetitionOuterWindows> installed("the competition windows' outer windows");

} // namespace

CompetitionOuterWindows *InstallCompetitionOuterWindows(CompetitionOuterWindows *windows)
{
    return installed.install(windows);
}

CompetitionOuterWindows &CompetitionWindows()
{
    return installed.get();
}

} // namespace pennant::competitions
