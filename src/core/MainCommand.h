#pragma once
// The main window's commands, named by a type the compiler checks: the
// menus, the Navigation Centre and every window that opens what a command
// opens name the command by its enumerator, so a misspelt name does not build.
// The program (src/app) carries them out (TMainCommands); what every opening
// of a command's window passes lives here, where every floor may include it:
// the rights the command needs and its guard.
//
// A window that opens a command's window itself, rather than through the
// program, opens it through OpenAsMainCommand, so that nothing opens
// without the checks the command makes.

#include "core/UserRights.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace pennant {

// Every command, by its handler's name.
#define PENNANT_MAIN_COMMANDS(X) \
    X(Language1Click) \
    X(Exit1Click) \
    X(ImportfromWebExport1Click) \
    X(MemberImporter1Click) \
    X(OnlineResults1Click) \
    X(TavrixRoster1Click) \
    X(FixturefromExcel1Click) \
    X(MatchImportFile1Click) \
    X(SeasonsClick) \
    X(AgeGroupsOnline1Click) \
    X(Sports1Click) \
    X(Sponsors1Click) \
    X(Preferences1Click) \
    X(WorkstationConfiguration1Click) \
    X(KestrelbyUploaderConfiguration1Click) \
    X(PennantryStartupWizard1Click) \
    X(PostalCodeAdministration1Click) \
    X(Reports1Click) \
    X(SecurityLevelAdministration1Click) \
    X(UserAdministration1Click) \
    X(NextNumberControl1Click) \
    X(Codes1Click) \
    X(ChangePassword1Click) \
    X(RegionsZones1Click) \
    X(Leagues1Click) \
    X(Clubs1Click) \
    X(Teams1Click) \
    X(MemberAdminClick) \
    X(MemberTypes1Click) \
    X(Categories1Click) \
    X(EmailMembersGroups1Click) \
    X(BatchProcessing3Click) \
    X(OutwardClearances1Click) \
    X(Associations1Click) \
    X(ClubsforClearances1Click) \
    X(PlayerTribunalAdministration1Click) \
    X(Details1Click) \
    X(VenueAdministrationClick) \
    X(VenueTypes1Click) \
    X(CustomFixtures1Click) \
    X(ExceptionDates1Click) \
    X(GenerateFixture1Click) \
    X(EditaRound1Click) \
    X(CompetitionTypes1Click) \
    X(Grades1Click) \
    X(Seasons1Click) \
    X(RedrawFixture1Click) \
    X(Undofixture1Click) \
    X(AddaRound1Click) \
    X(DeleteaRound1Click) \
    X(EditSeedTemplates1Click) \
    X(EditRoundDescriptions1Click) \
    X(FinalsSystems1Click) \
    X(Finals1Click) \
    X(EditFixture1Click) \
    X(EditFinalsTypes1Click) \
    X(ClashResolution1Click) \
    X(FixtureGrid1Click) \
    X(Regrading1Click) \
    X(CareerStatsConfig1Click) \
    X(ConfigureStatsProfiles1Click) \
    X(Configuration1Click) \
    X(CreateTeamGameFiles1Click) \
    X(ImportMatches1Click) \
    X(LaunchCourtwise1Click) \
    X(FullMatchEntry1Click) \
    X(QuickEntrybyDate1Click) \
    X(MatchResults1Click) \
    X(ViewLadder1Click) \
    X(LadderAdjustments1Click) \
    X(LadderDesignClick) \
    X(ByesForfeitsAdjustment1Click) \
    X(FairPlayTable1Click) \
    X(CompetitionStatistics1Click) \
    X(AggregateCareerStatistics1Click) \
    X(RoundStatistics1Click) \
    X(TeamStatistics1Click) \
    X(UploadTavrix3on3dataClick) \
    X(UploadtoKestrelby1Click) \
    X(UseTeamWins1Click) \
    X(UseTeamPoints1Click) \
    X(View1Click) \
    X(EndofDayConfiguration1Click) \
    X(UmpireAllocation1Click) \
    X(UmpireAllocationByDate) \
    X(UmpireAllocationByCompetition) \
    X(UmpirePaymentsClick) \
    X(Voting1Click) \
    X(Viewtally1Click) \
    X(EnterSponsorVotes1Click) \
    X(ViewSponsorVoteTally1Click) \
    X(VotingSystems1Click) \
    X(ChangeVotingPassword1Click) \
    X(ContractTemplates1Click) \
    X(Archive1Click) \
    X(UnarchiveCompetitions1Click) \
    X(Contents1Click) \
    X(Searchforhelpon1Click) \
    X(ReleaseNotesClick) \
    X(OnlineOrderForm1Click) \
    X(LicenceAgreement1Click) \
    X(Usinghelp1Click) \
    X(SystemInfo1Click) \
    X(CrystalReportsVersion1Click) \
    X(About1Click) \
    X(btnKestrelbySetupClick) \
    X(btnReportCentreClick) \
    X(Administration2Click) \
    X(TournEditFixClick) \
    X(Cascade1Click) \
    X(Tile1Click) \
    X(ArrangeIcons1Click) \
    X(ReportsHelpClick) \
    X(HelpClick) \
    X(Introduction1Click) \
    X(Setup1Click) \
    X(Membership1Click) \
    X(CompetitionSetup1Click) \
    X(DailyAdministration1Click) \
    X(EndofSeason2Click) \
    X(PromotionRelegationAdministration1Click) \
    X(PrintersDevices1Click) \
    X(FormClick) \
    X(PNYReportsPrintEnded)

enum class MainCommand {
#define PENNANT_MAIN_COMMAND_ENUMERATOR(name) name,
    PENNANT_MAIN_COMMANDS(PENNANT_MAIN_COMMAND_ENUMERATOR)
#undef PENNANT_MAIN_COMMAND_ENUMERATOR
};

// The handler's name of a command, e.g. "Clubs1Click".
QString MainCommandName(MainCommand command);
// What a command opens, as the menus and its error box name it, e.g. "Clubs"
// (a command that does nothing has none: its handler's name).
QString MainCommandCaption(MainCommand command);

// The rights a command needs, checked first every time its window opens: its
// areas in order, then its kinds of write (add, edit, delete; see
// core/Rights.h). A Refusal text, when not empty, refuses instead of the
// check's own.
struct TMainCommandRights {
    QList<TRightArea> areas; // each must be granted; empty: none
    unsigned kinds = wkNone; // the kinds of write it needs (TWriteKind, or-ed)
    QString refusal;
};
const TMainCommandRights &MainCommandRights(MainCommand command);

// The guard of a command, after its rights: the checks it makes on the open
// database before its window (only one user working, something to work on,
// ...). A guard shows its own message and returns false to stop, or throws
// EPYCException (shown as an error box). The program installs the guards with
// its commands (they may ask what lies above this floor); empty: none.
void SetMainCommandGuard(MainCommand command, std::function<bool()> guard);

// The checks of a command: throws EPYCException with the refusal when a right
// is missing; then runs its guard, false when the guard stops.
bool PassMainCommandChecks(MainCommand command);

// Runs Run after the checks of Command, as the program runs the command: a
// refusal or a guard's EPYCException is shown in the error box, a failure the
// logic named (NamedFailure) in the standard error box under its own name,
// any other failure under the command's caption (MainCommandCaption).
// Returns Run's answer, false when refused, stopped or failed.
bool RunAsMainCommand(MainCommand command, const std::function<bool()> &run);
// A window's own opening of what Command opens: Open (the opener the menu's
// handler calls too) after the command's checks, as above; true when it
// opened. This is the one way a window runs a command's window as the command.
bool OpenAsMainCommand(MainCommand command, const std::function<void()> &open);

} // namespace pennant
