/*
 * Runs the program's main commands: checks whether one may start, does its work and shows a
 * failure as a message. The enum value is the key throughout: to the name by position, to rights
 * and caption in two constant tables built on first use, and to an optional guard in a hash that
 * can change at run time. OpenAsMainCommand goes through RunAsMainCommand, which calls
 * PassMainCommandChecks before the work, so a guard must be installed before its command is run.
 */
#include "core/MainCommand.h"

#include "core/CommandWindowRights.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/WindowOpening.h>

#include <QHash>
#include <QScopeGuard>

namespace pennant {

namespace {

// One string for each entry of PENNANT_MAIN_COMMANDS, made by the # operator, so a command added
// there gets its name here by itself. MainCommandName uses the enum value as the index, so the
// enum has to number its commands from 0 in the same order, or names would shift onto their
// neighbours.
const char *const Names[] = {
#define PENNANT_MAIN_COMMAND_NAME(name) #name,
    PENNANT_MAIN_COMMANDS(PENNANT_MAIN_COMMAND_NAME)
#undef PENNANT_MAIN_COMMAND_NAME
};
constexpr int CommandCount = int(sizeof(Names) / sizeof(Names[0]));

// One line of the rights table. The last two fields have initial values, so a row may stop early:
// {Clubs1Click, {raClubs}, wkNone} leaves refusal empty, while the import rows carry a text of
// their own.
struct RightsRow {
    MainCommand command;
    QList<TRightArea> areas;
    unsigned kinds = wkNone;
    QString refusal{};
};

// The rights of the commands that need any.
const QHash<int, TMainCommandRights> &rightsTable()
{
    // Built by the lambda at the first call and then kept unchanged, so the references
    // MainCommandRights hands out stay good. The refusal texts are fetched at that same moment; a
    // text that changed later would not reach the table.
    static const QHash<int, TMainCommandRights> table = [] {
        // The postal codes' area is the configuration's (organisation's PostcodeArea).
        const RightsRow rows[] = {
        {MainCommand::ImportfromWebExport1Click, {raPlayers}, wkAll, AreaRefusalText()},
        {MainCommand::MemberImporter1Click, {}, wkAdd | wkEdit, ImportRefusalText()},
        {MainCommand::TavrixRoster1Click, {}, wkAll, ImportRefusalText()},
        {MainCommand::FixturefromExcel1Click, {}, wkAdd | wkEdit, ImportRefusalText()},
        {MainCommand::MatchImportFile1Click, {}, wkAll, ImportRefusalText()},
        {MainCommand::SeasonsClick, {raSeasons}, wkNone},
        {MainCommand::AgeGroupsOnline1Click, {raAgeGroups}, wkNone},
        {MainCommand::Sports1Click, {raSports}, wkNone},
        {MainCommand::Sponsors1Click, {raSponsors}, wkNone},
        {MainCommand::Preferences1Click, {raConfig}, wkNone},
        {MainCommand::WorkstationConfiguration1Click, {raConfig}, wkNone},
        {MainCommand::PennantryStartupWizard1Click, {raConfig}, wkEdit},
        {MainCommand::PostalCodeAdministration1Click, {raConfig /* the postal codes' area */}, wkNone},
        {MainCommand::Reports1Click, {raReports}, wkNone},
        {MainCommand::SecurityLevelAdministration1Click, {raSecurity}, wkNone},
        {MainCommand::UserAdministration1Click, {raSecurity}, wkNone},
        {MainCommand::NextNumberControl1Click, {raConfig}, wkNone},
        {MainCommand::Codes1Click, {raConfig}, wkNone},
        {MainCommand::RegionsZones1Click, {raZones}, wkNone},
        {MainCommand::Leagues1Click, {raLeagues}, wkNone},
        {MainCommand::Clubs1Click, {raClubs}, wkNone},
        {MainCommand::Teams1Click, {raTeams}, wkNone},
        {MainCommand::MemberAdminClick, {raPlayers}, wkNone},
        {MainCommand::MemberTypes1Click, {raMemberTypes}, wkNone},
        {MainCommand::Categories1Click, {raPlayers}, wkNone},
        {MainCommand::EmailMembersGroups1Click, {raEmail}, wkNone},
        {MainCommand::OutwardClearances1Click, {raClearances}, wkNone},
        {MainCommand::Associations1Click, {raLeagues}, wkNone},
        {MainCommand::ClubsforClearances1Click, {raClubs}, wkNone},
        {MainCommand::PlayerTribunalAdministration1Click, {raTribunals}, wkNone},
        {MainCommand::Details1Click, {raCompetitions}, wkNone},
        {MainCommand::VenueAdministrationClick, {raGrounds}, wkNone},
        {MainCommand::CustomFixtures1Click, {raCustomFixtures}, wkNone},
        {MainCommand::ExceptionDates1Click, {raExceptionDates}, wkNone},
        {MainCommand::GenerateFixture1Click, {raFixtures}, wkAdd},
        {MainCommand::EditaRound1Click, {raFixtures}, wkNone},
        {MainCommand::CompetitionTypes1Click, {raCompetitionTypes}, wkNone},
        {MainCommand::Grades1Click, {raGrades}, wkNone},
        {MainCommand::Seasons1Click, {raSeasons}, wkNone},
        {MainCommand::RedrawFixture1Click, {raFixtures}, wkAdd | wkDelete},
        {MainCommand::Undofixture1Click, {raFixtures}, wkDelete},
        {MainCommand::AddaRound1Click, {raFixtures}, wkAdd},
        {MainCommand::DeleteaRound1Click, {raFixtures}, wkDelete},
        {MainCommand::EditSeedTemplates1Click, {}, wkAdd},
        {MainCommand::FinalsSystems1Click, {raFinalsSystems}, wkNone},
        {MainCommand::Finals1Click, {raFinals}, wkNone},
        {MainCommand::EditFixture1Click, {raFinals}, wkNone},
        {MainCommand::EditFinalsTypes1Click, {raConfig}, wkNone},
        {MainCommand::ClashResolution1Click, {raFixtures}, wkNone},
        {MainCommand::FixtureGrid1Click, {raFixtures}, wkNone},
        {MainCommand::Regrading1Click, {raRegrading}, wkEdit},
        {MainCommand::CareerStatsConfig1Click, {raPlayerStats}, wkNone},
        {MainCommand::Configuration1Click, {raConfig}, wkNone},
        {MainCommand::ImportMatches1Click, {}, wkAll, ImportRefusalText()},
        {MainCommand::FullMatchEntry1Click, {raResults}, wkNone},
        {MainCommand::QuickEntrybyDate1Click, {raResults}, wkNone},
        {MainCommand::MatchResults1Click, {raFinals}, wkNone},
        {MainCommand::ViewLadder1Click, {raLadders}, wkNone},
        {MainCommand::LadderAdjustments1Click, {raLadders}, wkNone},
        {MainCommand::LadderDesignClick, {raLadders}, wkNone},
        {MainCommand::ByesForfeitsAdjustment1Click, {raLadders}, wkAdd | wkEdit},
        {MainCommand::CompetitionStatistics1Click, {raPlayerStats}, wkNone},
        {MainCommand::AggregateCareerStatistics1Click, {raPlayerStats}, wkNone},
        {MainCommand::RoundStatistics1Click, {raPlayerStats}, wkNone},
        {MainCommand::TeamStatistics1Click, {raPlayerStats}, wkNone},
        {MainCommand::UploadTavrix3on3dataClick, {raUpload}, wkNone},
        {MainCommand::UploadtoKestrelby1Click, {raUpload}, wkNone},
        {MainCommand::UseTeamWins1Click, {}, wkEdit},
        {MainCommand::UseTeamPoints1Click, {}, wkEdit},
        {MainCommand::UmpireAllocation1Click, {raFixtures}, wkEdit},
        {MainCommand::UmpireAllocationByDate, {raFixtures}, wkEdit},
        {MainCommand::UmpireAllocationByCompetition, {raFixtures}, wkEdit},
        {MainCommand::UmpirePaymentsClick, {raConfig}, wkNone},
        {MainCommand::Voting1Click, {raVoting}, wkNone},
        {MainCommand::Viewtally1Click, {raVoting}, wkNone},
        {MainCommand::EnterSponsorVotes1Click, {raVoting}, wkNone},
        {MainCommand::ViewSponsorVoteTally1Click, {raVoting}, wkNone},
        {MainCommand::VotingSystems1Click, {raVotingSystems}, wkNone},
        {MainCommand::Archive1Click, {raArchives, raBatchProcessing}, wkEdit},
        {MainCommand::UnarchiveCompetitions1Click, {raArchives, raBatchProcessing}, wkEdit},
        {MainCommand::btnKestrelbySetupClick, {raConfig}, wkNone},
        {MainCommand::btnReportCentreClick, {raReports}, wkNone},
        {MainCommand::Administration2Click, {raTeams}, wkNone},
        {MainCommand::TournEditFixClick, {raFixtures}, wkNone},
        };
        QHash<int, TMainCommandRights> byCommand;
        // insert overwrites, so a second row for a command would silently replace the first. A
        // command with two areas lists both in one row, as Archive1Click does with raArchives and
        // raBatchProcessing.
        for (const RightsRow &row : rows)
            byCommand.insert(int(row.command), {row.areas, row.kinds, row.refusal});
        return byCommand;
    }();
    return table;
}

// What each command opens, as the menus and the error boxes name it (the
// commands that do nothing have none).
const QHash<int, QString> &captionTable()
{
    // Filled once, on first use, like the rights table. A command left out is no error, because
    // MainCommandCaption falls back to its name.
    static const QHash<int, QString> table = [] {
        // Captions are not unique: Teams1Click and Administration2Click are both "Teams". A
        // caption can head a message but cannot identify a command.
        const struct {
            MainCommand command;
            const char *caption;
        } rows[] = {
        {MainCommand::Language1Click, "Language"},
        {MainCommand::Exit1Click, "Exit"},
        {MainCommand::ImportfromWebExport1Click, "Offline Synchronisation"},
        {MainCommand::MemberImporter1Click, "Members from Excel import"},
        {MainCommand::TavrixRoster1Click, "Tavrix Roster import"},
        {MainCommand::FixturefromExcel1Click, "Fixture from Excel import"},
        {MainCommand::MatchImportFile1Click, "Match Import File Administration"},
        {MainCommand::SeasonsClick, "Seasons - Online"},
        {MainCommand::AgeGroupsOnline1Click, "Age Groups - Online"},
        {MainCommand::Sports1Click, "Sports"},
        {MainCommand::Sponsors1Click, "Sponsors"},
        {MainCommand::Preferences1Click, "System Configuration"},
        {MainCommand::WorkstationConfiguration1Click, "Workstation Configuration"},
        {MainCommand::KestrelbyUploaderConfiguration1Click, "Uploader Configuration"},
        {MainCommand::PennantryStartupWizard1Click, "Startup Wizard"},
        {MainCommand::PostalCodeAdministration1Click, "Postal Code Administration"},
        {MainCommand::Reports1Click, "Reports Maintenance"},
        {MainCommand::SecurityLevelAdministration1Click, "Security Levels"},
        {MainCommand::UserAdministration1Click, "User Administration"},
        {MainCommand::NextNumberControl1Click, "Next Number Control"},
        {MainCommand::Codes1Click, "System Codes"},
        {MainCommand::ChangePassword1Click, "Change Password"},
        {MainCommand::RegionsZones1Click, "Regions/Zones"},
        {MainCommand::Leagues1Click, "Leagues/Associations"},
        {MainCommand::Clubs1Click, "Clubs"},
        {MainCommand::Teams1Click, "Teams"},
        {MainCommand::MemberAdminClick, "Members"},
        {MainCommand::MemberTypes1Click, "Membership Packages"},
        {MainCommand::Categories1Click, "Groups"},
        {MainCommand::EmailMembersGroups1Click, "Email Centre"},
        {MainCommand::OutwardClearances1Click, "Clearances"},
        {MainCommand::Associations1Click, "Leagues/Associations (for Clearances)"},
        {MainCommand::ClubsforClearances1Click, "Clubs (for Clearances)"},
        {MainCommand::PlayerTribunalAdministration1Click, "Tribunal"},
        {MainCommand::Details1Click, "Competition Details"},
        {MainCommand::VenueAdministrationClick, "Venues"},
        {MainCommand::VenueTypes1Click, "Venue Types"},
        {MainCommand::CustomFixtures1Click, "Custom Fixtures"},
        {MainCommand::ExceptionDates1Click, "Exception Dates"},
        {MainCommand::GenerateFixture1Click, "Fixture Generation"},
        {MainCommand::EditaRound1Click, "Edit Fixture"},
        {MainCommand::CompetitionTypes1Click, "Competition Types"},
        {MainCommand::Grades1Click, "Grades"},
        {MainCommand::Seasons1Click, "Seasons"},
        {MainCommand::RedrawFixture1Click, "Fixture Re-draw"},
        {MainCommand::Undofixture1Click, "Undo Fixture"},
        {MainCommand::AddaRound1Click, "Add a Round"},
        {MainCommand::DeleteaRound1Click, "Delete a Round"},
        {MainCommand::EditSeedTemplates1Click, "Seed Templates"},
        {MainCommand::EditRoundDescriptions1Click, "Round Descriptions"},
        {MainCommand::FinalsSystems1Click, "Finals Systems"},
        {MainCommand::Finals1Click, "Generate Finals Fixtures"},
        {MainCommand::EditFixture1Click, "Edit Finals Matches"},
        {MainCommand::EditFinalsTypes1Click, "Match Types"},
        {MainCommand::ClashResolution1Click, "Clash Resolution"},
        {MainCommand::FixtureGrid1Click, "Fixture Grid"},
        {MainCommand::Regrading1Click, "Regrading"},
        {MainCommand::CareerStatsConfig1Click, "Career Stats Configuration"},
        {MainCommand::ConfigureStatsProfiles1Click, "Stats Profile Configuration"},
        {MainCommand::Configuration1Click, "Courtwise Configuration"},
        {MainCommand::CreateTeamGameFiles1Click, "Courtwise team files"},
        {MainCommand::ImportMatches1Click, "Courtwise match import"},
        {MainCommand::LaunchCourtwise1Click, "Courtwise"},
        {MainCommand::FullMatchEntry1Click, "Full Match Entry"},
        {MainCommand::QuickEntrybyDate1Click, "Quick Entry by Date"},
        {MainCommand::MatchResults1Click, "Finals Match Results"},
        {MainCommand::ViewLadder1Click, "Ladders"},
        {MainCommand::LadderAdjustments1Click, "Ladder Adjustments"},
        {MainCommand::LadderDesignClick, "Ladder Design"},
        {MainCommand::ByesForfeitsAdjustment1Click, "Byes/Forfeits Adjustment"},
        {MainCommand::FairPlayTable1Click, "Fair Play Table"},
        {MainCommand::CompetitionStatistics1Click, "Player Statistics"},
        {MainCommand::AggregateCareerStatistics1Click, "Career Statistics"},
        {MainCommand::RoundStatistics1Click, "Player Round Statistics"},
        {MainCommand::TeamStatistics1Click, "Team Season Statistics"},
        {MainCommand::UploadTavrix3on3dataClick, "Tavrix 3on3 upload"},
        {MainCommand::UploadtoKestrelby1Click, "Upload to Web"},
        {MainCommand::UseTeamWins1Click, "Club Championships"},
        {MainCommand::UseTeamPoints1Click, "Club Championships"},
        {MainCommand::View1Click, "Club Championships"},
        {MainCommand::UmpireAllocation1Click, "Match Official Allocation"},
        {MainCommand::UmpireAllocationByDate, "Match Official Allocation by Date"},
        {MainCommand::UmpireAllocationByCompetition, "Match Official Allocation by Competition"},
        {MainCommand::UmpirePaymentsClick, "Match Official Payments"},
        {MainCommand::Voting1Click, "Enter Votes"},
        {MainCommand::Viewtally1Click, "View Vote Tally"},
        {MainCommand::EnterSponsorVotes1Click, "Enter Sponsor Votes"},
        {MainCommand::ViewSponsorVoteTally1Click, "View Sponsor Vote Tally"},
        {MainCommand::VotingSystems1Click, "Voting Systems"},
        {MainCommand::ContractTemplates1Click, "Contract Templates"},
        {MainCommand::Archive1Click, "Archive Competitions"},
        {MainCommand::UnarchiveCompetitions1Click, "Unarchive Competitions"},
        {MainCommand::Contents1Click, "Help"},
        {MainCommand::Searchforhelpon1Click, "Help"},
        {MainCommand::ReleaseNotesClick, "Release Notes"},
        {MainCommand::OnlineOrderForm1Click, "Order Form"},
        {MainCommand::LicenceAgreement1Click, "Licence Agreement"},
        {MainCommand::SystemInfo1Click, "System Information"},
        {MainCommand::CrystalReportsVersion1Click, "Report Engine Version"},
        {MainCommand::About1Click, "About"},
        {MainCommand::btnKestrelbySetupClick, "Uploader Profiles"},
        {MainCommand::btnReportCentreClick, "Report Centre"},
        {MainCommand::Administration2Click, "Teams"},
        {MainCommand::TournEditFixClick, "Tournament Fixture"},
        {MainCommand::Cascade1Click, "Cascade"},
        {MainCommand::Tile1Click, "Tile"},
        {MainCommand::ArrangeIcons1Click, "Arrange Icons"},
        {MainCommand::ReportsHelpClick, "Help"},
        {MainCommand::HelpClick, "Help"},
        {MainCommand::Introduction1Click, "Help"},
        {MainCommand::Setup1Click, "Help"},
        {MainCommand::Membership1Click, "Help"},
        {MainCommand::CompetitionSetup1Click, "Help"},
        {MainCommand::DailyAdministration1Click, "Help"},
        {MainCommand::EndofSeason2Click, "Help"},
        };
        QHash<int, QString> byCommand;
        for (const auto &row : rows)
            byCommand.insert(int(row.command), QString::fromUtf8(row.caption));
        return byCommand;
    }();
    return table;
}

// The installed guards, at most one for each command. Unlike the two tables this hash changes at
// run time and has no lock, so installing guards and running commands must stay on one thread.
QHash<int, std::function<bool()>> &guards()
{
    static QHash<int, std::function<bool()>> installed;
    return installed;
}

} // namespace

QString MainCommandName(MainCommand command)
{
    // Cast first, so that a value outside the enum can be tested as a plain number: -1 or
    // CommandCount gives an empty string instead of a read beyond the array.
    const int i = int(command);
    return i >= 0 && i < CommandCount ? QString::fromLatin1(Names[i]) : QString();
}

QString MainCommandCaption(MainCommand command)
{
    // Clubs1Click gives "Clubs"; a command without a caption row gives its own identifier, and a
    // value outside the list an empty string.
    return captionTable().value(int(command), MainCommandName(command));
}

// Returns a reference to a table entry or to one shared empty record, both static, so it may be
// kept. VenueTypes1Click has a caption but no rights row and gets the empty record; Clubs1Click
// has a row, whose wkNone still comes with the area raClubs.
const TMainCommandRights &MainCommandRights(MainCommand command)
{
    static const TMainCommandRights none;
    const auto &table = rightsTable();
    // constFind reaches the stored entry itself; value() would give a temporary copy, and the
    // returned reference would dangle.
    const auto it = table.constFind(int(command));
    return it == table.cend() ? none : *it;
}

// Each command has one slot: a second guard replaces the first instead of joining it, and an empty
// function clears the slot.
void SetMainCommandGuard(MainCommand command, std::function<bool()> guard)
{
    if (guard)
        guards().insert(int(command), std::move(guard));
    else
        guards().remove(int(command));
}

// CheckCommandWrite comes first and no result of it is used, so it can stop the command only by
// raising, and the guard is then not asked. Called directly, this function lets that exception
// through; RunAsMainCommand has handlers for it.
bool PassMainCommandChecks(MainCommand command)
{
    CheckCommandWrite(command);
    // A copy: a guard may install guards while it runs.
    const std::function<bool()> guard = guards().value(int(command));
    // No guard means yes. That test has to come first, since calling an empty std::function raises
    // std::bad_function_call.
    return !guard || guard();
}

// Returns true only when the checks passed, run returned true and no failure was kept while the
// window opened. False covers a guard's no, a false from run and a failure already shown, so a
// caller need not report it again. An exception that matches no handler below passes to the
// caller.
bool RunAsMainCommand(MainCommand command, const std::function<bool()> &run)
{
    // A database failure is told in plain words; the engine's own report
    // goes to the error log.
    bool windowShown = false;
    // Used by the two handlers that can hold a database failure. windowShown is captured by
    // reference, so the text is built from its value at the time of the failure, not from the
    // initial false.
    const auto showDatabaseFailure = [&](const QString &work, const db::DbError &failure) {
        const QString caption = MainCommandCaption(command);
        // For Clubs1Click an empty work logs under "Clubs", and a work "reading rows" under
        // "Clubs, reading rows". Logging comes first, so the entry exists even if the message box
        // raises.
        LogFailure(work.isEmpty() ? caption : caption + QStringLiteral(", ") + work, failure.message());
        ui::dialogs().message(OpeningFailureText(caption, work, failure, windowShown), ui::Icon::Error);
    };
    try {
        // Inside the try, so that a refusal raised by the checks is shown like a failure of the
        // work. A guard's plain no ends here without any message from this function.
        if (!PassMainCommandChecks(command))
            return false;
        // A failure the window's work would show while the window opens is
        // kept and shown here, once, under the command's caption.
        const ui::WindowOpening opening;
        // Declared after opening, so it is destroyed first and can still ask it. It runs on every
        // way out of the block, also when run raises, and unwinding ends before a handler's body
        // starts, so showDatabaseFailure sees the final value. A plain assignment after run would
        // be skipped by an exception.
        const auto noteShown = qScopeGuard([&] { windowShown = opening.windowShown(); });
        const bool ran = run();
        // Matters when run returned normally although a failure was kept meanwhile. It has to stay
        // inside the try, so that the kept failure meets the handlers below, and before the
        // return, or a window that failed while opening would count as a success.
        opening.rethrowKeptFailure();
        return ran;
    } catch (const EPYCException &e) {
        // The refusal's own text is shown as it is, with no log entry made here. Anything
        // message() raises inside a handler is not caught by the handlers beside it and goes on to
        // the caller.
        ui::dialogs().message(e.message(), ui::Icon::Error);
        return false;
    } catch (const ui::UnexpectedQuestion &) {
        throw; // a question nobody may answer is not the command's failure
    } catch (const NamedFailure &e) {
        // The logic that met it named the work.
        if (const db::DbError *failure = e.databaseFailure())
            showDatabaseFailure(e.where(), *failure);
        else
            ShowErrorMessage(e.message(), e.where());
        return false;
    } catch (const db::DbError &e) {
        // No work was named, so the command's caption alone tells where it happened.
        showDatabaseFailure({}, e);
        return false;
    } catch (const std::exception &e) {
        // Any other failure ends in the standard error box; the program goes on.
        ShowErrorMessage(QString::fromUtf8(e.what()), MainCommandCaption(command));
        return false;
    }
}

bool OpenAsMainCommand(MainCommand command, const std::function<void()> &open)
{
    // Capturing open by reference is enough, because RunAsMainCommand calls its function before
    // returning and does not keep it.
    return RunAsMainCommand(command, [&open] {
        open();
        // Stands for "open came back without raising"; the result is still false when a failure
        // was kept while the window opened.
        return true;
    });
}

} // namespace pennant
