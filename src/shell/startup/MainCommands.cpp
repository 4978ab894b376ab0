/*
 * Holds the table of main window commands and runs them by name. The constructor fills in each
 * command's name, menu, caption and required right, but no handler; SetHandler attaches the code
 * later, and until then Run only tells the user that the window is not available. Run looks the
 * command up, checks the right, then calls the handler, and turns an EPYCException on the way into
 * an error message. MainCommands() gives all callers the same table, so a handler set in one place
 * works everywhere.
 */
#include "shell/startup/MainCommands.h"

#include "shell/EPYCException.h"

#include <platform/ui/Dialogs.h>

namespace pennant {

TMainCommands::TMainCommands()
{
    // The ampersand marks the letter for keyboard access, so "Compe&tition Setup" answers to T.
    // Each menu text is defined once here, which keeps the entries of one menu identical.
    const QString cfg = QStringLiteral("&Configuration"), mem = QStringLiteral("&Membership"),
                  comp = QStringLiteral("Compe&tition Setup"), daily = QStringLiteral("&Daily Administration"),
                  roll = QStringLiteral("S&eason Rollover"), imp = QStringLiteral("&Import");
    // The name is the key for find and SetHandler, so it must be unique: both stop at the first
    // match, and a second entry of that name would never be reached. Entries of one menu need not
    // be adjacent; two daily ones follow the rollover entries.
    commands_ = {
        {"Preferences1Click", cfg, "Preferences", raConfig, {}},
        {"WorkstationConfiguration1Click", cfg, "Workstation Configuration", raConfig, {}},
        {"UploaderConfigurationClick", cfg, "Uploader Configuration", raConfig, {}},
        {"Reports1Click", cfg, "Reports Maintenance", raReports, {}},
        {"SecurityLevelAdministration1Click", cfg, "Security Levels", raSecurity, {}},
        {"UserAdministration1Click", cfg, "User Administration", raSecurity, {}},
        {"Clubs1Click", mem, "Clubs", raClubs, {}},
        {"Teams1Click", mem, "Teams", raTeams, {}},
        {"MemberAdminClick", mem, "Members", raPlayers, {}},
        {"EmailMembersGroups1Click", mem, "Email Centre", raEmail, {}},
        {"PlayerTribunalAdministration1Click", mem, "Tribunal", raTribunals, {}},
        {"OutwardClearances1Click", mem, "Clearances", raClearances, {}},
        {"Details1Click", comp, "Competition Details", raCompetitions, {}},
        {"Regrading1Click", comp, "Regrading", raRegrading, {}},
        {"GenerateFixture1Click", comp, "Fixture Generation", raFixtures, {}},
        {"EditaRound1Click", comp, "Edit Fixture", raFixtures, {}},
        {"FixtureGrid1Click", comp, "Fixture Grid", raFixtures, {}},
        {"Finals1Click", comp, "Generate Finals Fixtures", raFinals, {}},
        {"EditFixture1Click", comp, "Edit Finals Fixtures", raFinals, {}},
        {"ClashResolution1Click", comp, "Clash Resolution", raFixtures, {}},
        {"VenueAdministrationClick", comp, "Venues", raGrounds, {}},
        {"CustomFixtures1Click", comp, "Custom Fixtures", raCustomFixtures, {}},
        {"EditFinalsTypes1Click", comp, "Match Types", raFinalsSystems, {}},
        {"UmpirePaymentsClick", daily, "Match Official Pay", raPlayers, {}},
        {"LadderDesignClick", daily, "Ladder Design", raLadders, {}},
        {"FullMatchEntry1Click", daily, "Full Match Entry", raResults, {}},
        {"ViewLadder1Click", daily, "Ladders", raLadders, {}},
        {"CompetitionStatistics1Click", daily, "Competition Statistics", raPlayerStats, {}},
        {"AggregateCareerStatistics1Click", daily, "Career Statistics", raPlayerStats, {}},
        {"RoundStatistics1Click", daily, "Round Statistics", raPlayerStats, {}},
        {"TeamStatistics1Click", daily, "Team Season Statistics", raPlayerStats, {}},
        {"QuickEntrybyDate1Click", daily, "Quick Entry by Date", raResults, {}},
        {"UmpireAllocation1Click", daily, "Match Official Allocation", raPlayers, {}},
        {"Voting1Click", daily, "Enter Votes", raVoting, {}},
        {"Viewtally1Click", daily, "View Vote Tallies", raVoting, {}},
        {"EnterSponsorVotes1Click", daily, "Enter Sponsor Votes", raVoting, {}},
        {"ViewSponsorVoteTally1Click", daily, "View Sponsor Vote Tally", raVoting, {}},
        {"MatchResults1Click", daily, "Finals Match Results", raResults, {}},
        {"Archive1Click", roll, "Archive Competitions", raArchives, {}},
        {"UnarchiveCompetitions1Click", roll, "Unarchive Competitions", raArchives, {}},
        {"ReportCentreClick", daily, "Report Centre", raReports, {}},
        {"UploadtoKestrelby1Click", daily, "Upload to Web", raUpload, {}},
        {"ImportGamesClick", imp, "Import Games", raBatchProcessing, {}},
    };
}

const TMainCommand *TMainCommands::find(const QString &name) const
{
    // The comparison is exact, including case. The result points into the table itself, so a
    // handler set later is visible through it.
    for (const TMainCommand &c : commands_)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool TMainCommands::SetHandler(const QString &name, std::function<void()> handler)
{
    for (TMainCommand &c : commands_)
        if (c.name == name) {
            // Replaces any earlier handler. An empty function is accepted too and makes the
            // command unavailable again, though the result is still true.
            c.handler = std::move(handler);
            return true;
        }
    return false;
}

bool TMainCommands::Run(const QString &name)
{
    const TMainCommand *c = find(name);
    // An unknown name gives false without any message, unlike the other failures below.
    if (!c)
        return false;
    try {
        // A negative right means that no check is made. The check comes before the test for a
        // handler, so a refused user gets the refusal and not the notice about a missing window.
        if (c->right >= 0)
            CheckRight(c->right);
        if (!c->handler) {
            // remove() changes the string in place, so it works on a copy of the caption.
            ui::dialogs().message(QStringLiteral("The %1 window is not available yet.").arg(QString(c->caption).remove(QLatin1Char('&'))));
            return false;
        }
        c->handler();
        return true;
    } catch (const EPYCException &e) {
        // Catches a failure of the right check as well as one from inside the handler, so false
        // does not prove that the handler never started. Exceptions of other types pass on to the
        // caller.
        ui::dialogs().message(e.message(), ui::Icon::Error);
        return false;
    }
}

TMainCommands &MainCommands()
{
    // Built at the first call and kept until the program ends.
    static TMainCommands commands;
    return commands;
}

} // namespace pennant
