#include "competitions/forms/CommandWindows.h"

#include <ladders/forms/LadderDesignForms.h>
#include <ladders/forms/StatsProfileForms.h>
#include <organisation/forms/CodesForms.h>
#include <organisation/forms/SeasonForms.h>

#include <stdexcept>

namespace pennant::competitions {

bool OpenCommandWindow(MainCommand command, db::Connection &conn, QWidget *parent)
{
    std::function<void()> open;
    switch (command) {
    case MainCommand::SeasonsClick:
        open = [&] { organisation::OpenSeasons(conn, parent); };
        break;
    case MainCommand::AgeGroupsOnline1Click:
        open = [&] { organisation::OpenAgeGroups(conn, parent); };
        break;
    case MainCommand::CompetitionTypes1Click:
        // The system codes of the competition types.
        open = [&] { organisation::ShowCodesWindow(conn, -36, false, false); };
        break;
    case MainCommand::LadderDesignClick:
        open = [&] { OpenLadderTemplates(conn, parent); };
        break;
    case MainCommand::ConfigureStatsProfiles1Click:
        open = [&] { ShowStatsProfileAdmin(conn, false, parent); };
        break;
    default:
        throw std::logic_error("the competition windows open no window of the command "
                               + MainCommandName(command).toStdString());
    }
    return OpenAsMainCommand(command, open);
}

} // namespace pennant::competitions
