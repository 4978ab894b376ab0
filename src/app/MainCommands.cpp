/*
 * Holds the table of main window commands and runs them by id. define() fills the table in a fixed
 * order: entries with their rights and guards first, then picker and code type settings laid over
 * those entries, then the commands kept for calls by name. Other parts of the program add their
 * windows through SetHandler and SetPickCompForm. Run looks up the entry, passes the rights and
 * guard checks through RunAsMainCommand, and then takes the first of these that applies: nothing
 * to do, the picker, the codes window, the "not available" message, or the handler. The user count
 * functions serve the guards of commands that need the database to themselves.
 */
#include "app/MainCommands.h"

#include "core/CommandWindowRights.h"

#include "maintenance/SchemaMaintenance.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/ChooseOption.h"
#include "core/ErrorBox.h"
#include "core/ShellHelpers.h"
#include "competitions/CompetitionList.h"
#include "fixtures/FixtureQueries.h"
#include "organisation/forms/CodesForms.h"
#include "sync/UploaderProfile.h"

#include <platform/db/Statements.h>
#include <platform/settings/SettingsStore.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QDir>
#include <QFileInfo>

namespace pennant {

namespace {

// The price list opened by the hidden order-form command when the order form
// is not beside the program.
constexpr const char *PricingAddress = "https://www.kestrelby.com/pricing/";
// Where the viewer of the order form can be had, named when no program opens it.
constexpr const char *PdfViewerAddress = "https://get.adobe.com/reader/";

} // namespace

// Tells the user why and returns false, where onlyUserOrRefuse throws. Counts of 0 and 1 pass, 2
// or more are refused with the number in the text, and a negative count is refused as unknown.
bool OnlyUserOrSay()
{
    const int users = CurrentActiveUsers();
    if (users < 0) {
        ui::dialogs().message(UnknownUsersRefusal(), ui::Icon::Error);
        return false;
    }
    if (users >= 2) {
        ui::dialogs().message(MultiUserRefusal(users), ui::Icon::Error);
        return false;
    }
    return true;
}

namespace {

// Only one user may be working: otherwise the multi-user refusal is raised.
bool onlyUserOrRefuse()
{
    // Uses the same limits as OnlyUserOrSay, but a refusal leaves as an exception, so the only
    // value returned is true. The message is shown by whoever catches it, not here.
    const int users = CurrentActiveUsers();
    if (users < 0)
        throw EPYCException(UnknownUsersRefusal());
    if (users > 1)
        throw EPYCException(MultiUserRefusal(users));
    return true;
}

// The basketball statistics product's commands need basketball as the default sport.
bool basketballOrSay()
{
    // Says why and returns false rather than throwing, so a guard can put it in front of another
    // check with &&.
    if (Globals().DefaultSport != 6) {
        ui::dialogs().message(QStringLiteral("The Courtwise interface is available only when the default sport is Basketball."),
                              ui::Icon::Warning);
        return false;
    }
    return true;
}

// A read of the open database as its own read-only transaction; a failure
// passes to the command's error box.
template <typename Read>
auto readMain(Read &&read)
{
    return db::readOnly(MaindataModule().MainFIBDatabase, std::forward<Read>(read));
}

void openBesideProgram(const QString &fileName, const QString &missing)
{
    // The name is taken relative to the program's folder, not the current directory. The file is
    // looked for first so that a missing one gives the caller's own message instead of a shell
    // error.
    const QString path = QDir(settings::programFolder()).filePath(fileName);
    if (!QFileInfo::exists(path)) {
        ui::dialogs().message(missing, ui::Icon::Error);
        return;
    }
    ShellOpenDocument(path);
}

} // namespace

QString MultiUserRefusal(int activeUsers)
{
    return QStringLiteral("This process should only be attempted if there is only one active user of the software. "
                          "There currently appears to be %1 users")
        .arg(activeUsers);
}

QString UnknownUsersRefusal()
{
    return QStringLiteral("This process should only be attempted if there is only one active user of the software. "
                          "The number of users working in the database could not be read, so it has not been started.");
}

int CurrentActiveUsers()
{
    // A pointer, because the module is fetched inside the try block and used after it. If fetching
    // it throws, there is no database to count users in and the answer is 0.
    TMaindataModule *module = nullptr;
    try {
        module = &MaindataModule();
    } catch (const std::exception &) {
        return 0;
    }
    // 0 passes the one-user checks, so a command is not refused merely because no database is
    // open. An unreadable count is kept apart from this as a negative number.
    if (!module->MainFIBDatabase.isConnected())
        return 0;
    return maintenance::ActiveUserCount(module->MainFIBDatabase);
}

TMainCommands::TMainCommands() { define(); }

void TMainCommands::Reset()
{
    // Handlers given through SetHandler and the picker are dropped here, so they have to be
    // installed again afterwards. define() also replaces the guards, which are kept outside this
    // table.
    commands_.clear();
    picker_ = {};
    define();
}

bool TMainCommands::IsInstalled(const TMainCommand &command) const
{
    // A picker mode alone is not enough, since the picker must also have been installed. A code
    // type is enough by itself, because Run opens the codes window directly. Mode 0 is a real
    // picker mode, hence the test for 0 or more.
    return command.doesNothing || bool(command.handler) || (command.picker.mode >= 0 && picker_) ||
           command.codeType != 0;
}

void TMainCommands::define()
{
    using C = MainCommand;
    // Appends an entry and returns a reference to it for further settings in the same statement.
    // Do not keep that reference: the next append may move the list's storage.
    auto cmd = [this](MainCommand id) -> TMainCommand & {
        TMainCommand c;
        c.id = id;
        c.name = MainCommandName(id);
        c.caption = MainCommandCaption(id);
        const TMainCommandRights &rights = MainCommandRights(id);
        c.areas = rights.areas;
        c.kinds = rights.kinds;
        c.refusal = rights.refusal;
        // Clears a guard left from an earlier define(), since guards outlive commands_.clear(). In
        // guard(cmd(id), check) the argument cmd(id) is evaluated first, so the new check is set
        // after this clearing.
        SetMainCommandGuard(id, {});
        commands_.append(c);
        return commands_.last();
    };
    auto nothing = [&](MainCommand id) { cmd(id).doesNothing = true; };
    // Makes a handler that runs another command by id. The target is looked up when the handler is
    // called, so it uses whatever window is installed by then, and the target's own rights and
    // guard apply as well.
    auto run = [this](MainCommand id) { return [this, id] { Run(id); }; };
    auto guard = [](TMainCommand &c, std::function<bool()> check) { SetMainCommandGuard(c.id, std::move(check)); };

    // File
    cmd(C::Language1Click);
    // Exit1Click: installed by the main window.
    cmd(C::Exit1Click);

    // Import
    // Its warning and file choice come with its handler (UploadImportCommands).
    cmd(C::ImportfromWebExport1Click);
    cmd(C::MemberImporter1Click);
    nothing(C::OnlineResults1Click);
    cmd(C::TavrixRoster1Click);
    cmd(C::FixturefromExcel1Click);
    cmd(C::MatchImportFile1Click);

    // Configuration
    cmd(C::SeasonsClick);
    cmd(C::AgeGroupsOnline1Click);
    cmd(C::Sports1Click);
    cmd(C::Sponsors1Click);
    guard(cmd(C::Preferences1Click), onlyUserOrRefuse);
    cmd(C::WorkstationConfiguration1Click);
    // Passes two sets of checks: those of this command, then those of btnKestrelbySetupClick,
    // whose window it opens.
    cmd(C::KestrelbyUploaderConfiguration1Click).handler = run(C::btnKestrelbySetupClick);
    cmd(C::PennantryStartupWizard1Click);
    cmd(C::PostalCodeAdministration1Click);
    cmd(C::Reports1Click);
    cmd(C::SecurityLevelAdministration1Click);
    cmd(C::UserAdministration1Click);
    // Has the same limits as onlyUserOrRefuse but its own wording for two or more users, which is
    // why that function is not used here.
    guard(cmd(C::NextNumberControl1Click), [] {
        const int users = CurrentActiveUsers();
        if (users < 0)
            throw EPYCException(UnknownUsersRefusal());
        if (users > 1)
            throw EPYCException(QStringLiteral(
                "System settings cannot be updated because there is more than 1 user currently using the program"));
        return true;
    });
    cmd(C::Codes1Click);
    cmd(C::ChangePassword1Click);

    // Membership
    cmd(C::RegionsZones1Click);
    cmd(C::Leagues1Click);
    cmd(C::Clubs1Click);
    cmd(C::Teams1Click);
    cmd(C::MemberAdminClick);
    cmd(C::MemberTypes1Click);
    cmd(C::Categories1Click);
    cmd(C::EmailMembersGroups1Click);
    nothing(C::BatchProcessing3Click);
    cmd(C::OutwardClearances1Click);
    cmd(C::Associations1Click);
    cmd(C::ClubsforClearances1Click);
    cmd(C::PlayerTribunalAdministration1Click);

    // Competition Setup
    cmd(C::Details1Click);
    cmd(C::VenueAdministrationClick);
    cmd(C::VenueTypes1Click);
    cmd(C::CustomFixtures1Click);
    cmd(C::ExceptionDates1Click);
    cmd(C::GenerateFixture1Click);
    cmd(C::EditaRound1Click);
    cmd(C::CompetitionTypes1Click);
    cmd(C::Grades1Click);
    cmd(C::Seasons1Click);
    cmd(C::RedrawFixture1Click);
    cmd(C::Undofixture1Click);
    cmd(C::AddaRound1Click);
    cmd(C::DeleteaRound1Click);
    cmd(C::EditSeedTemplates1Click);
    cmd(C::EditRoundDescriptions1Click);
    cmd(C::FinalsSystems1Click);
    cmd(C::Finals1Click);
    cmd(C::EditFixture1Click);
    cmd(C::EditFinalsTypes1Click);
    cmd(C::ClashResolution1Click);
    cmd(C::FixtureGrid1Click);
    cmd(C::Regrading1Click);
    cmd(C::CareerStatsConfig1Click);
    cmd(C::ConfigureStatsProfiles1Click);
    // The basketball statistics product.
    guard(cmd(C::Configuration1Click), [] {
        // The sport is checked first: with another default sport the user sees that message alone
        // and the users are not counted.
        return basketballOrSay() && onlyUserOrRefuse();
    });
    guard(cmd(C::CreateTeamGameFiles1Click), basketballOrSay);
    guard(cmd(C::ImportMatches1Click), basketballOrSay);
    guard(cmd(C::LaunchCourtwise1Click), basketballOrSay);

    // Daily Administration
    cmd(C::FullMatchEntry1Click);
    cmd(C::QuickEntrybyDate1Click);
    cmd(C::MatchResults1Click);
    cmd(C::ViewLadder1Click);
    cmd(C::LadderAdjustments1Click);
    cmd(C::LadderDesignClick);
    cmd(C::ByesForfeitsAdjustment1Click);
    cmd(C::FairPlayTable1Click);
    cmd(C::CompetitionStatistics1Click);
    // Lets the command go on in each case. With the value "F" the configuration command runs
    // first, and the aggregation follows whether or not anything was configured there.
    guard(cmd(C::AggregateCareerStatistics1Click), [this] {
        if (NextTableID(QStringLiteral("CareerStatsConfigured"), false).toString() == QLatin1String("F")) {
            ui::dialogs().message(QStringLiteral("You have not as yet configured the career statistics you wish to use. "
                                                 "You will now be given the opportunity to do this."));
            Run(C::CareerStatsConfig1Click);
        }
        return true;
    });
    cmd(C::RoundStatistics1Click);
    cmd(C::TeamStatistics1Click);
    // It sends a season's people out of the program: the upload right, as the other upload.
    cmd(C::UploadTavrix3on3dataClick);
    // Without an active profile the upload stops even when the user goes to the setup and
    // activates one. The command has to be chosen again, and then this check reads the profiles
    // afresh.
    guard(cmd(C::UploadtoKestrelby1Click), [this] {
        if (sync::ActiveUploaderProfiles(MaindataModule().MainFIBDatabase).isEmpty()) {
            if (ui::dialogs().confirm(QStringLiteral("You have no current active profiles, would you like to go to "
                                                     "configuration setup now to activate a profile?"),
                                      ui::Icon::Warning))
                Run(C::btnKestrelbySetupClick);
            return false;
        }
        return true;
    });
    cmd(C::UseTeamWins1Click);
    cmd(C::UseTeamPoints1Click);
    cmd(C::View1Click);
    nothing(C::EndofDayConfiguration1Click);
    cmd(C::UmpireAllocation1Click).handler = [this] {
        if (!readMain([](db::Transaction &tr) { return fixtures::AnyCurrentMatchScheduled(tr); })) {
            ui::dialogs().message(ui::applyTerminology(QStringLiteral(
                                      "Match Official Allocation cannot be done until you have scheduled some matches")),
                                  ui::Icon::Error);
            return;
        }
        QString choice = QStringLiteral("Select Match Official Allocation Type");
        const int option = ChooseOption(QStringLiteral("Match Official Allocation"), choice,
                                        {QStringLiteral("Allocation by Date"), QStringLiteral("Allocation by Competition")}, 1);
        // Both choices go through Run, so each has its own rights, guard and installed window. Any
        // result other than 1 or 2 opens nothing.
        if (option == 1)
            Run(C::UmpireAllocationByDate);
        else if (option == 2)
            Run(C::UmpireAllocationByCompetition);
    };
    cmd(C::UmpireAllocationByDate);
    cmd(C::UmpireAllocationByCompetition);
    cmd(C::UmpirePaymentsClick);
    cmd(C::Voting1Click);
    cmd(C::Viewtally1Click);
    cmd(C::EnterSponsorVotes1Click);
    cmd(C::ViewSponsorVoteTally1Click);
    cmd(C::VotingSystems1Click);
    nothing(C::ChangeVotingPassword1Click);
    cmd(C::ContractTemplates1Click);

    // Season Rollover
    guard(cmd(C::Archive1Click), OnlyUserOrSay);
    // The archive is looked at first. With no archived competitions the user is told so and the
    // user count is not taken.
    guard(cmd(C::UnarchiveCompetitions1Click), [] {
        if (readMain([](db::Transaction &tr) { return competitions::CountArchivedCompetitions(tr); }) == 0) {
            ui::dialogs().message(QStringLiteral("There are no competitions to unarchive."), ui::Icon::Warning);
            return false;
        }
        return OnlyUserOrSay();
    });

    // Help
    cmd(C::Contents1Click).handler = [] { ShowHelpTopic(); };
    cmd(C::Searchforhelpon1Click).handler = [] { ShowHelpTopic(); };
    cmd(C::ReleaseNotesClick).handler = [] { ShowReleaseNotes(); };
    // The order form beside the program is preferred, with a text passed along for a missing
    // viewer. Without that file the price list address is opened instead.
    cmd(C::OnlineOrderForm1Click).handler = [] {
        const QString path = QDir(settings::programFolder()).filePath(QStringLiteral("Order Form.pdf"));
        if (QFileInfo::exists(path))
            ShellOpenDocument(path, QStringLiteral("You do not appear to have Adobe Acrobat Viewer installed. This is "
                                                   "necessary to view this file.\nIt can be downloaded from %1")
                                        .arg(QString::fromUtf8(PdfViewerAddress)));
        else
            ShellOpenFile(QString::fromUtf8(PricingAddress));
    };
    cmd(C::LicenceAgreement1Click).handler = [] {
        openBesideProgram(QStringLiteral("licence.pdf"),
                          QStringLiteral("The licence file is not present, please contact Kestrelby support to obtain "
                                         "this document."));
    };
    nothing(C::Usinghelp1Click);
    cmd(C::SystemInfo1Click);
    cmd(C::CrystalReportsVersion1Click);
    cmd(C::About1Click);

    // The Navigation Centre's own buttons.
    cmd(C::btnKestrelbySetupClick);
    cmd(C::btnReportCentreClick);

    // The commands that open the competition picker (mode, tag, caption).
    const struct {
        // One row for each picker command. For example, RedrawFixture1Click opens the picker in
        // mode 2 with tag 2 and the caption "Fixture Re-draw". An empty caption leaves the
        // picker's own, and translate set to false keeps the caption word for word, as the three
        // statistics rows do.
        MainCommand command;
        int mode, tag;
        const char *caption;
        bool translate;
    } pickers[] = {
        {C::GenerateFixture1Click, 1, 1, "", true},
        {C::EditaRound1Click, 3, 7, "", true},
        {C::RedrawFixture1Click, 2, 2, "Fixture Re-draw", true},
        {C::Undofixture1Click, 10, 3, "", true},
        {C::AddaRound1Click, 11, 7, "", true},
        {C::DeleteaRound1Click, 16, 7, "", true},
        {C::Finals1Click, 4, 5, "", true},
        {C::EditFixture1Click, 5, 6, "Edit Finals Matches", true},
        {C::FullMatchEntry1Click, 0, 2, "Entering Match Results", true},
        {C::MatchResults1Click, 8, 6, "", true},
        {C::ViewLadder1Click, 6, 8, "", true},
        {C::FairPlayTable1Click, 19, 13, "", true},
        {C::CompetitionStatistics1Click, 7, 10, "Player Statistics", false},
        {C::RoundStatistics1Click, 17, 11, "Player Round Statistics", false},
        {C::TeamStatistics1Click, 18, 12, "Team Season Statistics", false},
        {C::Voting1Click, 12, 2, "", true},
        {C::Viewtally1Click, 14, 2, "", true},
        {C::EnterSponsorVotes1Click, 13, 2, "", true},
        {C::ViewSponsorVoteTally1Click, 15, 2, "", true},
    };
    // Finds entries by id and changes them in place, so it has to come after the cmd() calls that
    // create them. An id without an entry is passed over.
    for (const auto &p : pickers)
        for (TMainCommand &c : commands_)
            if (c.id == p.command)
                c.picker = {p.mode, p.tag, QString::fromUtf8(p.caption), p.translate};
    // The commands that open the system-code editor on one master code type.
    for (const TCodeTypeCommand &k : CodeTypeCommands())
        for (TMainCommand &c : commands_)
            if (c.id == k.command)
                c.codeType = k.codeType;

    // Kept for calls by name.
    cmd(C::Administration2Click).handler = run(C::Teams1Click);
    cmd(C::TournEditFixClick);
    const struct {
        MainCommand command;
        const char *page;
    } helpPages[] = {{C::ReportsHelpClick, "reports\\reports.htm"},
                                  {C::HelpClick, ""},
                                  {C::Introduction1Click, ""},
                                  {C::Setup1Click, "introduction\\setting-up-pennantry.htm"},
                                  {C::Membership1Click, "introduction\\membership.htm"},
                                  {C::CompetitionSetup1Click, "introduction\\comp-setup.htm"},
                                  {C::DailyAdministration1Click, "introduction\\daily-admin.htm"},
                                  {C::EndofSeason2Click, "introduction\\end-of-season.htm"}};
    for (const auto &page : helpPages) {
        // Captured by value below, because p lasts for one turn of the loop while the handler
        // stays in the table.
        const QString p = QString::fromUtf8(page.page);
        cmd(page.command).handler = [p] { ShowHelpTopic(nullptr, 0, p); };
    }
    cmd(C::Cascade1Click);
    cmd(C::Tile1Click);
    cmd(C::ArrangeIcons1Click);
    for (MainCommand id : {C::PromotionRelegationAdministration1Click, C::PrintersDevices1Click, C::FormClick,
                         C::PNYReportsPrintEnded})
        nothing(id);
}

// Searches from the front and returns null for an unknown id. The pointer leads into commands_, so
// it must not be kept across Reset().
const TMainCommand *TMainCommands::find(MainCommand id) const
{
    for (const TMainCommand &c : commands_)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Replaces an earlier handler. A handler also takes the place of the command's picker or codes
// window, because Run tries those two only when no handler is set. Rights and guard stay as they
// were.
bool TMainCommands::SetHandler(MainCommand id, std::function<void()> handler)
{
    for (TMainCommand &c : commands_)
        if (c.id == id) {
            c.handler = std::move(handler);
            return true;
        }
    return false;
}

bool TMainCommands::Run(MainCommand id)
{
    const TMainCommand *found = find(id);
    if (!found)
        return false;
    // A copy: a handler may install other handlers while it runs.
    const TMainCommand c = *found;
    // The checks are those every opening of the command's window passes.
    return RunAsMainCommand(id, [&] {
        // Tested before the rest, so such a command counts as run even though no window opens. The
        // checks around this block still come first.
        if (c.doesNothing)
            return true;
        // A picker command without an installed picker falls through to the tests below. If it has
        // no code type either, it ends at the "not available" message.
        if (!c.handler && c.picker.mode >= 0 && picker_) {
            TPickerCall call = c.picker;
            // Done on the copy at each run, so the table keeps the original wording and a change
            // of terminology shows at the next opening.
            if (call.translate && !call.caption.isEmpty())
                call.caption = ui::applyTerminology(call.caption);
            picker_(call);
            return true;
        }
        // Needs no installation by another part of the program: the entry's code type alone
        // decides which codes are edited.
        if (!c.handler && c.codeType != 0) {
            organisation::ShowCodesWindow(MaindataModule().MainFIBDatabase, c.codeType, false, false);
            return true;
        }
        if (!c.handler) {
            ui::dialogs().message(QStringLiteral("The %1 window is not available yet.").arg(c.caption));
            return false;
        }
        // Whatever the handler does, the command counts as run once it returns. An exception it
        // throws is not caught here and passes out to RunAsMainCommand.
        c.handler();
        return true;
    });
}

TMainCommands &MainCommands()
{
    // Built on the first call, when the constructor fills the table. Several handlers and guards
    // hold this object's address, so callers should keep a reference and not a copy.
    static TMainCommands commands;
    return commands;
}

} // namespace pennant
