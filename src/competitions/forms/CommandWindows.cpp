/*
 * Ties main commands to the functions that open their windows. The switch in OpenCommandWindow
 * only chooses a closure; the window opens when OpenAsMainCommand runs it, so the command's checks
 * apply here as well. The closures capture by reference and must therefore run before the function
 * that made them returns.
 */
#include "competitions/forms/CommandWindows.h"

#include "competitions/forms/EditSeedForm.h"
#include "competitions/forms/VotingGradeForms.h"

#include <ladders/forms/LadderDesignForms.h>
#include <ladders/forms/StatsProfileForms.h>
#include <organisation/forms/CodesForms.h>
#include <organisation/forms/LeaguesForms.h>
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
    // Code type -36 is the one WizardLookupStatements selects for compTypes, so the types edited
    // here are those the wizard lists.
    case MainCommand::CompetitionTypes1Click:
        // The system codes of the competition types.
        open = [&] { organisation::ShowCodesWindow(conn, -36, false, false); };
        break;
    case MainCommand::Leagues1Click:
        open = [&] { organisation::OpenLeagueList(conn, QStringLiteral("League"), parent); };
        break;
    case MainCommand::Grades1Click:
        open = [&] { OpenGrades(conn, parent); };
        break;
    case MainCommand::VotingSystems1Click:
        open = [&] { OpenVotingSystems(conn, parent); };
        break;
    case MainCommand::EditSeedTemplates1Click:
        open = [&] { OpenSeedTemplates(conn, parent); };
        break;
    case MainCommand::LadderDesignClick:
        open = [&] { OpenLadderTemplates(conn, parent); };
        break;
    case MainCommand::ConfigureStatsProfiles1Click:
        open = [&] { ShowStatsProfileAdmin(conn, false, parent); };
        break;
    default:
        // Thrown before OpenAsMainCommand is reached, so nothing has opened by then. A further
        // command needs a case of its own above.
        throw std::logic_error("the competition windows open no window of the command "
                               + MainCommandName(command).toStdString());
    }
    return OpenAsMainCommand(command, open);
}

int OpenLadderTemplatesCommand(db::Connection &conn, int ladderId, QWidget *parent)
{
    // Only the closure writes to this, so it stays 0 when OpenAsMainCommand does not run it.
    int chosen = 0;
    OpenAsMainCommand(MainCommand::LadderDesignClick,
                      [&] { chosen = OpenLadderTemplates(conn, parent, ladderId); });
    return chosen;
}

} // namespace pennant::competitions
