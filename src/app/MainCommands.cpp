#include "app/MainCommands.h"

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
#include "organisation/PostalCodes.h"
#include "sync/UploaderProfile.h"

#include <platform/db/Statements.h>
#include <platform/settings/SettingsStore.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QDir>
#include <QFileInfo>

namespace pennant {

namespace {

constexpr const char *AreaRefusal = "You do not have access rights to this area. Please contact your system "
                                    "administrator for more information.";
constexpr const char *ImportRefusal = "You must have add, edit and delete rights to import data";

// The price list opened by the hidden order-form command when the order form
// is not beside the program.
constexpr const char *PricingAddress = "https://www.kestrelby.com/pricing/";
// Where the viewer of the order form can be had, named when no program opens it.
constexpr const char *PdfViewerAddress = "https://get.adobe.com/reader/";

} // namespace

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
    TMaindataModule *module = nullptr;
    try {
        module = &MaindataModule();
    } catch (const std::exception &) {
        return 0;
    }
    if (!module->MainFIBDatabase.isConnected())
        return 0;
    return maintenance::ActiveUserCount(module->MainFIBDatabase);
}

TMainCommands::TMainCommands() { define(); }

void TMainCommands::Reset()
{
    commands_.clear();
    picker_ = {};
    codesEditor_ = {};
    define();
}

bool TMainCommands::IsInstalled(const TMainCommand &command) const
{
    return command.doesNothing || bool(command.handler) || (command.picker.mode >= 0 && picker_) ||
           (command.codeType != 0 && codesEditor_);
}

void TMainCommands::define()
{
    constexpr unsigned A = wkAdd, E = wkEdit, D = wkDelete, ADE = wkAll;
    const QString area = QString::fromUtf8(AreaRefusal), import = QString::fromUtf8(ImportRefusal);
    auto cmd = [this](const char *name, const char *caption, QList<TRightArea> areas = {}, unsigned kinds = wkNone,
                      QString refusal = {}) -> TMainCommand & {
        TMainCommand c;
        c.name = QString::fromUtf8(name);
        c.caption = QString::fromUtf8(caption);
        c.areas = std::move(areas);
        c.kinds = kinds;
        c.refusal = std::move(refusal);
        commands_.append(c);
        return commands_.last();
    };
    auto nothing = [&](const char *name) { cmd(name, name).doesNothing = true; };
    auto run = [this](const char *name) {
        const QString n = QString::fromUtf8(name);
        return [this, n] { Run(n); };
    };

    // File
    cmd("Language1Click", "Language");
    // Exit1Click: installed by the main window.
    cmd("Exit1Click", "Exit");

    // Import
    // Its warning and file choice come with its handler (UploadImportCommands).
    cmd("ImportfromWebExport1Click", "Offline Synchronisation", {raPlayers}, ADE, area);
    cmd("MemberImporter1Click", "Members from Excel import", {}, A | E, import);
    nothing("OnlineResults1Click");
    cmd("TavrixRoster1Click", "Tavrix Roster import", {}, ADE, import);
    cmd("FixturefromExcel1Click", "Fixture from Excel import", {}, A | E, import);
    cmd("MatchImportFile1Click", "Match Import File Administration", {}, ADE, import);

    // Configuration
    cmd("SeasonsClick", "Seasons - Online", {raSeasons});
    cmd("AgeGroupsOnline1Click", "Age Groups - Online", {raAgeGroups});
    cmd("Sports1Click", "Sports", {raSports});
    cmd("Sponsors1Click", "Sponsors", {raSponsors});
    cmd("Preferences1Click", "System Configuration", {raConfig}).guard = onlyUserOrRefuse;
    cmd("WorkstationConfiguration1Click", "Workstation Configuration", {raConfig});
    cmd("KestrelbyUploaderConfiguration1Click", "Uploader Configuration").handler = run("btnKestrelbySetupClick");
    cmd("PennantryStartupWizard1Click", "Startup Wizard", {raConfig}, E);
    cmd("PostalCodeAdministration1Click", "Postal Code Administration", {organisation::PostcodeArea});
    cmd("Reports1Click", "Reports Maintenance", {raReports});
    cmd("SecurityLevelAdministration1Click", "Security Levels", {raSecurity});
    cmd("UserAdministration1Click", "User Administration", {raSecurity});
    cmd("NextNumberControl1Click", "Next Number Control", {raConfig}).guard = [] {
        const int users = CurrentActiveUsers();
        if (users < 0)
            throw EPYCException(UnknownUsersRefusal());
        if (users > 1)
            throw EPYCException(QStringLiteral(
                "System settings cannot be updated because there is more than 1 user currently using the program"));
        return true;
    };
    cmd("Codes1Click", "System Codes", {raConfig});
    cmd("ChangePassword1Click", "Change Password");

    // Membership
    cmd("RegionsZones1Click", "Regions/Zones", {raZones});
    cmd("Leagues1Click", "Leagues/Associations", {raLeagues});
    cmd("Clubs1Click", "Clubs", {raClubs});
    cmd("Teams1Click", "Teams", {raTeams});
    cmd("MemberAdminClick", "Members", {raPlayers});
    cmd("MemberTypes1Click", "Membership Packages", {raMemberTypes});
    cmd("Categories1Click", "Groups", {raPlayers});
    cmd("EmailMembersGroups1Click", "Email Centre", {raEmail});
    nothing("BatchProcessing3Click");
    cmd("OutwardClearances1Click", "Clearances", {raClearances});
    cmd("Associations1Click", "Leagues/Associations (for Clearances)", {raLeagues});
    cmd("ClubsforClearances1Click", "Clubs (for Clearances)", {raClubs});
    cmd("PlayerTribunalAdministration1Click", "Tribunal", {raTribunals});

    // Competition Setup
    cmd("Details1Click", "Competition Details", {raCompetitions});
    cmd("VenueAdministrationClick", "Venues", {raGrounds});
    cmd("VenueTypes1Click", "Venue Types");
    cmd("CustomFixtures1Click", "Custom Fixtures", {raCustomFixtures});
    cmd("ExceptionDates1Click", "Exception Dates", {raExceptionDates});
    cmd("GenerateFixture1Click", "Fixture Generation", {raFixtures}, A);
    cmd("EditaRound1Click", "Edit Fixture", {raFixtures});
    cmd("CompetitionTypes1Click", "Competition Types", {raCompetitionTypes});
    cmd("Grades1Click", "Grades", {raGrades});
    cmd("Seasons1Click", "Seasons", {raSeasons});
    cmd("RedrawFixture1Click", "Fixture Re-draw", {raFixtures}, A | D);
    cmd("Undofixture1Click", "Undo Fixture", {raFixtures}, D);
    cmd("AddaRound1Click", "Add a Round", {raFixtures}, A);
    cmd("DeleteaRound1Click", "Delete a Round", {raFixtures}, D);
    cmd("EditSeedTemplates1Click", "Seed Templates", {}, A);
    cmd("EditRoundDescriptions1Click", "Round Descriptions");
    cmd("FinalsSystems1Click", "Finals Systems", {raFinalsSystems});
    cmd("Finals1Click", "Generate Finals Fixtures", {raFinals});
    cmd("EditFixture1Click", "Edit Finals Matches", {raFinals});
    cmd("EditFinalsTypes1Click", "Match Types", {raConfig});
    cmd("ClashResolution1Click", "Clash Resolution", {raFixtures});
    cmd("FixtureGrid1Click", "Fixture Grid", {raFixtures});
    cmd("Regrading1Click", "Regrading", {raRegrading}, E);
    cmd("CareerStatsConfig1Click", "Career Stats Configuration", {raPlayerStats});
    cmd("ConfigureStatsProfiles1Click", "Stats Profile Configuration");
    // The basketball statistics product.
    cmd("Configuration1Click", "Courtwise Configuration", {raConfig}).guard = [] {
        return basketballOrSay() && onlyUserOrRefuse();
    };
    cmd("CreateTeamGameFiles1Click", "Courtwise team files").guard = basketballOrSay;
    cmd("ImportMatches1Click", "Courtwise match import", {}, ADE, import).guard = basketballOrSay;
    cmd("LaunchCourtwise1Click", "Courtwise").guard = basketballOrSay;

    // Daily Administration
    cmd("FullMatchEntry1Click", "Full Match Entry", {raResults});
    cmd("QuickEntrybyDate1Click", "Quick Entry by Date", {raResults});
    cmd("MatchResults1Click", "Finals Match Results", {raFinals});
    cmd("ViewLadder1Click", "Ladders", {raLadders});
    cmd("LadderAdjustments1Click", "Ladder Adjustments", {raLadders});
    cmd("LadderDesignClick", "Ladder Design", {raLadders});
    cmd("ByesForfeitsAdjustment1Click", "Byes/Forfeits Adjustment", {raLadders}, A | E);
    cmd("FairPlayTable1Click", "Fair Play Table");
    cmd("CompetitionStatistics1Click", "Player Statistics", {raPlayerStats});
    cmd("AggregateCareerStatistics1Click", "Career Statistics", {raPlayerStats}).guard = [this] {
        if (NextTableID(QStringLiteral("CareerStatsConfigured"), false).toString() == QLatin1String("F")) {
            ui::dialogs().message(QStringLiteral("You have not as yet configured the career statistics you wish to use. "
                                                 "You will now be given the opportunity to do this."));
            Run(QStringLiteral("CareerStatsConfig1Click"));
        }
        return true;
    };
    cmd("RoundStatistics1Click", "Player Round Statistics", {raPlayerStats});
    cmd("TeamStatistics1Click", "Team Season Statistics", {raPlayerStats});
    // It sends a season's people out of the program: the upload right, as the other upload.
    cmd("UploadTavrix3on3dataClick", "Tavrix 3on3 upload", {raUpload});
    cmd("UploadtoKestrelby1Click", "Upload to Web", {raUpload}).guard = [this] {
        if (sync::ActiveUploaderProfiles(MaindataModule().MainFIBDatabase).isEmpty()) {
            if (ui::dialogs().confirm(QStringLiteral("You have no current active profiles, would you like to go to "
                                                     "configuration setup now to activate a profile?"),
                                      ui::Icon::Warning))
                Run(QStringLiteral("btnKestrelbySetupClick"));
            return false;
        }
        return true;
    };
    cmd("UseTeamWins1Click", "Club Championships", {}, E);
    cmd("UseTeamPoints1Click", "Club Championships", {}, E);
    cmd("View1Click", "Club Championships");
    nothing("EndofDayConfiguration1Click");
    cmd("UmpireAllocation1Click", "Match Official Allocation", {raFixtures}, E).handler = [this] {
        if (!readMain([](db::Transaction &tr) { return fixtures::AnyCurrentMatchScheduled(tr); })) {
            ui::dialogs().message(ui::applyTerminology(QStringLiteral(
                                      "Match Official Allocation cannot be done until you have scheduled some matches")),
                                  ui::Icon::Error);
            return;
        }
        QString choice = QStringLiteral("Select Match Official Allocation Type");
        const int option = ChooseOption(QStringLiteral("Match Official Allocation"), choice,
                                        {QStringLiteral("Allocation by Date"), QStringLiteral("Allocation by Competition")}, 1);
        if (option == 1)
            Run(QStringLiteral("UmpireAllocationByDate"));
        else if (option == 2)
            Run(QStringLiteral("UmpireAllocationByCompetition"));
    };
    cmd("UmpireAllocationByDate", "Match Official Allocation by Date", {raFixtures}, E);
    cmd("UmpireAllocationByCompetition", "Match Official Allocation by Competition", {raFixtures}, E);
    cmd("UmpirePaymentsClick", "Match Official Payments", {raConfig});
    cmd("Voting1Click", "Enter Votes", {raVoting});
    cmd("Viewtally1Click", "View Vote Tally", {raVoting});
    cmd("EnterSponsorVotes1Click", "Enter Sponsor Votes", {raVoting});
    cmd("ViewSponsorVoteTally1Click", "View Sponsor Vote Tally", {raVoting});
    cmd("VotingSystems1Click", "Voting Systems", {raVotingSystems});
    nothing("ChangeVotingPassword1Click");
    cmd("ContractTemplates1Click", "Contract Templates");

    // Season Rollover
    cmd("Archive1Click", "Archive Competitions", {raArchives, raBatchProcessing}, E).guard = OnlyUserOrSay;
    cmd("UnarchiveCompetitions1Click", "Unarchive Competitions", {raArchives, raBatchProcessing}, E).guard = [] {
        if (readMain([](db::Transaction &tr) { return competitions::CountArchivedCompetitions(tr); }) == 0) {
            ui::dialogs().message(QStringLiteral("There are no competitions to unarchive."), ui::Icon::Warning);
            return false;
        }
        return OnlyUserOrSay();
    };

    // Help
    cmd("Contents1Click", "Help").handler = [] { ShowHelpTopic(); };
    cmd("Searchforhelpon1Click", "Help").handler = [] { ShowHelpTopic(); };
    cmd("ReleaseNotesClick", "Release Notes").handler = [] { ShowReleaseNotes(); };
    cmd("OnlineOrderForm1Click", "Order Form").handler = [] {
        const QString path = QDir(settings::programFolder()).filePath(QStringLiteral("Order Form.pdf"));
        if (QFileInfo::exists(path))
            ShellOpenDocument(path, QStringLiteral("You do not appear to have Adobe Acrobat Viewer installed. This is "
                                                   "necessary to view this file.\nIt can be downloaded from %1")
                                        .arg(QString::fromUtf8(PdfViewerAddress)));
        else
            ShellOpenFile(QString::fromUtf8(PricingAddress));
    };
    cmd("LicenceAgreement1Click", "Licence Agreement").handler = [] {
        openBesideProgram(QStringLiteral("licence.pdf"),
                          QStringLiteral("The licence file is not present, please contact Kestrelby support to obtain "
                                         "this document."));
    };
    nothing("Usinghelp1Click");
    cmd("SystemInfo1Click", "System Information");
    cmd("CrystalReportsVersion1Click", "Report Engine Version");
    cmd("About1Click", "About");

    // The Navigation Centre's own buttons.
    cmd("btnKestrelbySetupClick", "Uploader Profiles", {raConfig});
    cmd("btnReportCentreClick", "Report Centre", {raReports});

    // The commands that open the competition picker (mode, tag, caption).
    const struct {
        const char *command;
        int mode, tag;
        const char *caption;
        bool translate;
    } pickers[] = {
        {"GenerateFixture1Click", 1, 1, "", true},
        {"EditaRound1Click", 3, 7, "", true},
        {"RedrawFixture1Click", 2, 2, "Fixture Re-draw", true},
        {"Undofixture1Click", 10, 3, "", true},
        {"AddaRound1Click", 11, 7, "", true},
        {"DeleteaRound1Click", 16, 7, "", true},
        {"Finals1Click", 4, 5, "", true},
        {"EditFixture1Click", 5, 6, "Edit Finals Matches", true},
        {"FullMatchEntry1Click", 0, 2, "Entering Match Results", true},
        {"MatchResults1Click", 8, 6, "", true},
        {"ViewLadder1Click", 6, 8, "", true},
        {"FairPlayTable1Click", 19, 13, "", true},
        {"CompetitionStatistics1Click", 7, 10, "Player Statistics", false},
        {"RoundStatistics1Click", 17, 11, "Player Round Statistics", false},
        {"TeamStatistics1Click", 18, 12, "Team Season Statistics", false},
        {"Voting1Click", 12, 2, "", true},
        {"Viewtally1Click", 14, 2, "", true},
        {"EnterSponsorVotes1Click", 13, 2, "", true},
        {"ViewSponsorVoteTally1Click", 15, 2, "", true},
    };
    for (const auto &p : pickers)
        for (TMainCommand &c : commands_)
            if (c.name == QLatin1String(p.command))
                c.picker = {p.mode, p.tag, QString::fromUtf8(p.caption), p.translate};
    // The commands that open the system-code editor on one master code type.
    const struct {
        const char *command;
        int codeType;
    } codes[] = {{"Sponsors1Click", -4},        {"RegionsZones1Click", -7}, {"VenueTypes1Click", -3},
                 {"CompetitionTypes1Click", -36}, {"Seasons1Click", -5},      {"EditFinalsTypes1Click", -20}};
    for (const auto &k : codes)
        for (TMainCommand &c : commands_)
            if (c.name == QLatin1String(k.command))
                c.codeType = k.codeType;

    // Kept for calls by name.
    cmd("Administration2Click", "Teams", {raTeams}).handler = run("Teams1Click");
    cmd("TournEditFixClick", "Tournament Fixture", {raFixtures});
    const char *helpPages[][2] = {{"ReportsHelpClick", "reports\\reports.htm"},
                                  {"HelpClick", ""},
                                  {"Introduction1Click", ""},
                                  {"Setup1Click", "introduction\\setting-up-pennantry.htm"},
                                  {"Membership1Click", "introduction\\membership.htm"},
                                  {"CompetitionSetup1Click", "introduction\\comp-setup.htm"},
                                  {"DailyAdministration1Click", "introduction\\daily-admin.htm"},
                                  {"EndofSeason2Click", "introduction\\end-of-season.htm"}};
    for (const auto &page : helpPages) {
        const QString p = QString::fromUtf8(page[1]);
        cmd(page[0], "Help").handler = [p] { ShowHelpTopic(nullptr, 0, p); };
    }
    cmd("Cascade1Click", "Cascade");
    cmd("Tile1Click", "Tile");
    cmd("ArrangeIcons1Click", "Arrange Icons");
    for (const char *name : {"PromotionRelegationAdministration1Click", "PrintersDevices1Click", "FormClick",
                             "PNYReportsPrintEnded"})
        nothing(name);
}

const TMainCommand *TMainCommands::find(const QString &name) const
{
    for (const TMainCommand &c : commands_)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool TMainCommands::SetHandler(const QString &name, std::function<void()> handler)
{
    for (TMainCommand &c : commands_)
        if (c.name == name) {
            c.handler = std::move(handler);
            return true;
        }
    return false;
}

void TMainCommands::CheckRights(const TMainCommand &command) const
{
    for (const TRightArea area : command.areas)
        CheckWrite(area, wkNone, command.refusal);
    CheckWrite(NoArea, command.kinds, command.refusal);
}

bool TMainCommands::Run(const QString &name)
{
    const TMainCommand *found = find(name);
    if (!found)
        return false;
    // A copy: a handler may install other handlers while it runs.
    const TMainCommand c = *found;
    try {
        CheckRights(c);
        if (c.doesNothing)
            return true;
        if (c.guard && !c.guard())
            return false;
        if (!c.handler && c.picker.mode >= 0 && picker_) {
            TPickerCall call = c.picker;
            if (call.translate && !call.caption.isEmpty())
                call.caption = ui::applyTerminology(call.caption);
            picker_(call);
            return true;
        }
        if (!c.handler && c.codeType != 0 && codesEditor_) {
            codesEditor_(c.codeType);
            return true;
        }
        if (!c.handler) {
            ui::dialogs().message(QStringLiteral("The %1 window is not available yet.").arg(c.caption));
            return false;
        }
        c.handler();
        return true;
    } catch (const EPYCException &e) {
        ui::dialogs().message(e.message(), ui::Icon::Error);
        return false;
    } catch (const ui::UnexpectedQuestion &) {
        throw; // a question nobody may answer is not the command's failure
    } catch (const std::exception &e) {
        // Any other failure of a command ends in the standard error box; the
        // program goes on.
        ShowErrorMessage(QString::fromUtf8(e.what()), c.caption);
        return false;
    }
}

TMainCommands &MainCommands()
{
    static TMainCommands commands;
    return commands;
}

} // namespace pennant
