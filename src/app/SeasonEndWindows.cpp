#include "app/SeasonEndWindows.h"

#include "app/MainCommands.h"
#include "core/ErrorBox.h"
#include "ladders/ClubChampionship.h"

namespace pennant {

void InstallSeasonEndWindows(TStatsModule &stats)
{
    TMainCommands &commands = MainCommands();
    commands.SetHandler(MainCommand::UseTeamWins1Click, [&stats] { RunCommand([&stats] { UseTeamWins(stats); }); });
    commands.SetHandler(MainCommand::UseTeamPoints1Click,
                        [&stats] { RunCommand([&stats] { UseTeamPoints(stats); }); });
    // "View" shows the table as it stands, without computing it again.
    commands.SetHandler(MainCommand::View1Click, [] { ViewClubChampionship(); });
}

} // namespace pennant
