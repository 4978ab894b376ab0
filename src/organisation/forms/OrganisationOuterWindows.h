#pragma once
// The windows of other parts of the program that the organisation windows
// open: the program implements them (src/app) and installs them once when it
// is put together.

#include <QString>

namespace pennant::organisation {

struct OrganisationOuterWindows {
    virtual ~OrganisationOuterWindows() = default;
    // The spreadsheet importer in postal-code mode.
    virtual void importPostcodes() = 0;
    // The main window's grade list.
    virtual void showGrades() = 0;
    // The main window's administration of teams (3) or venues (5), the
    // program's (leagues and clubs the windows open themselves).
    virtual void showEntityAdministration(int kind) = 0;
    // The player registration window of a team (club -1 when it has none,
    // competition 0 outside a competition), TeamName the team's name as the
    // caller shows it (a new team is not in the database yet).
    virtual void registerPlayers(int clubId, int compId, int teamId, const QString &teamName) = 0;
    // The team window's quick-access button of the venue list.
    virtual void showVenues() = 0;
};

// Set once by the program (a test installs its own, and may put the one it
// replaced back).
OrganisationOuterWindows *InstallOrganisationOuterWindows(OrganisationOuterWindows *windows);
// The installed windows; a program that installed none is faulty (std::logic_error).
OrganisationOuterWindows &OuterWindows();

} // namespace pennant::organisation
