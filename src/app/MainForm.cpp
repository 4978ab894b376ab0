/*
 * Loads the workstation's stored settings into the shared globals, then runs the program's main
 * window: an MDI area with a menu built from a table, a five-part status bar and the opening of a
 * database. ReadWorkstationSettings has to run before the window is constructed, because the
 * constructor and the menu builder read the skin, client id and installation type from the
 * globals. Menu entries run commands through MainCommands(), where this window registers its own
 * handlers and those of the windows kept single. The database opening calls back through hooks,
 * and closing the navigation centre's database arms the opening again.
 */
#include "app/MainForm.h"
#include "core/ClientConfig.h"
#include <QIcon>

#include "core/GlobalState.h"
#include "platform/ui/FormPosition.h"
#include "platform/capture/WebCamera.h"
#include "core/MailSettings.h"
#include "core/MaindataModule.h"
#include "core/Terminology.h"
#include "shell/forms/FormDataSets.h"
#include "shell/forms/FormSetup.h"
#include "core/WorkstationSettings.h"
#include "app/AboutBox.h"
#include "app/MainCommands.h"
#include "app/Startup.h"
#include "app/NavCentreForm.h"

#include <platform/settings/SettingsStore.h>
#include <platform/sys/CrashReport.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>
#include <platform/ui/Skins.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QStatusBar>
#include <QPixmap>
#include <QIcon>
#include <QLocale>
#include <QLinearGradient>
#include <QScreen>
#include <QStandardPaths>
#include <cmath>

namespace pennant {

// Fills the globals and the workstation values from the launcher's settings. Installation type 4,
// the report folders and the client id may already be set when this runs, and such values win over
// the stored ones. The order matters further down: folders are completed after their settings are
// read, and the client configuration is looked up after the client id is settled.
void ReadWorkstationSettings()
{
    TGlobalState &g = Globals();
    // The kind letter goes with the conversion used on the result: "S" with toString, "I" with
    // toInt, "B" with toBool. Keep the pair in step when adding a setting.
    auto read = [](const char *name, const QVariant &def, const char *kind) {
        return ReadSetting(QString::fromUtf8(name), def, QString::fromUtf8(kind), true, LauncherKey);
    };
    g.SkinName = read("Skin Name", QStringLiteral("Lillian"), "S").toString();
    // Type 4 is kept as it stands; any other value is replaced by the stored one, or by 0 when
    // nothing is stored.
    if (g.InstallationType != 4)
        g.InstallationType = read("Server_Setup", 0, "I").toInt();
    g.ReportShading = read("Report Shading", true, "B").toBool();
    g.HideMissingReports = read("Hide Missing Reports", true, "B").toBool();
    g.RememberFormSizes = read("Remember Form Sizes", true, "B").toBool();
    ui::setRememberFormSizes(g.RememberFormSizes);
    TWorkstationValues &w = WorkstationValues();
    w.ViewPending = read("View Pending", 0, "I").toInt();
    // The switches kept as integers are on for exactly 1. A stored 2 or -1 reads as off, unlike
    // the "B" settings, which go through toBool.
    w.RestrictYear = read("Restrict Year", 0, "I").toInt() == 1;
    w.ClearanceYear = read("Clearance Year", QDate::currentDate().year(), "I").toInt();
    w.ExtraFilters = read("Extra Filters", 0, "I").toInt() == 1;
    g.ShowLanguages = read("Show Languages", true, "B").toBool();
    bool ok = false;
    // The setting holds an exponent, not a size in bytes: the default 2 gives 2^2 * 1024 = 4096,
    // and the largest accepted value, 7, gives 128 * 1024 = 131072. A value outside 0 to 7, or one
    // that is no number, falls back to 4096.
    const int pageSize = read("Page Size", 2, "I").toInt(&ok);
    g.NewDatabasePageSize = ok && pageSize >= 0 && pageSize < 8 ? int(std::pow(2, pageSize)) * 1024 : 4096;
    // A folder already named before this call keeps its place, so the stored one is read just to
    // fill a gap.
    if (g.ReportDir.isEmpty())
        g.ReportDir = read("Report_Dir", QString(), "S").toString();
    if (g.CustomReportDir.isEmpty())
        g.CustomReportDir = read("Custom_Report_Dir", QString(), "S").toString();
    // The printers: the name wins; an index alone (older settings) names the
    // printer at that place in the system's list once.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    w.ReportPrinter = ResolvePrinter(QStringLiteral("ReportPrinter"), QStringLiteral("Report_Printer"), printers);
    w.PromptForPrinter = read("Printer Prompt", 0, "I").toInt() == 1;
    w.IDCardPrinter = ResolvePrinter(QStringLiteral("ID Card Printer"), QStringLiteral("ID_Card_Printer"), printers);
    w.ClearancePrinter =
        ResolvePrinter(QStringLiteral("Clearance Printer"), QStringLiteral("Clearance_Printer"), printers);
    w.UseWebCamera = read("Web Camera", 0, "I").toInt() == 1;
    w.WebCameraSelBox = read("Web Camera Sel Box", 1, "I").toInt() == 1;
    w.WebCameraProductName = read("Web Camera Product Name", QString(), "S").toString();
    // The program's one capture object follows the workstation's choices.
    capture::WebCamera().AlwaysSelectSource = w.WebCameraSelBox;
    capture::WebCamera().SourceName = w.WebCameraProductName;
    w.ProgramFolder = settings::programFolder();
    // Report folders: beside the program when neither the switch nor the
    // setting names one (created, and remembered in the setting). A program
    // folder the user cannot write to holds none: the folder of that name in
    // the user's data folder serves for this run (not remembered, so that a
    // folder an installation adds later is used).
    const auto folder = [&](QString &dir, const char *setting, const char *name) {
        // A folder that was named is taken on trust: it gets a closing slash, so that file names
        // can be appended directly, but is neither created nor tested here. "D:/Reports" becomes
        // "D:/Reports/".
        if (!dir.isEmpty()) {
            if (!dir.endsWith(QLatin1Char('/')))
                dir += QLatin1Char('/');
            return;
        }
        const QString made = QDir(settings::programFolder()).filePath(QString::fromUtf8(name));
        // mkpath also succeeds when the folder is already there, so an existing folder beside the
        // program takes this path too and is written to the setting.
        if (QDir().mkpath(made)) {
            dir = made + QLatin1Char('/');
            WriteSetting(QString::fromUtf8(setting), dir, QStringLiteral("S"), true, LauncherKey);
            return;
        }
        // Reached when the folder beside the program could not be made. If this one cannot be made
        // either, dir stays empty, so users of the report folders have to expect an empty path.
        const QString own =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QString::fromUtf8(name));
        if (QDir().mkpath(own))
            dir = own + QLatin1Char('/');
    };
    // Both calls must follow the reading of the two settings above. Run earlier, they would find
    // the names empty and store the default folders over the ones the workstation had chosen.
    folder(g.ReportDir, "Report_Dir", "Reports");
    folder(g.CustomReportDir, "Custom_Report_Dir", "Custom Reports");
    w.TempFolder = QDir::tempPath();
    w.ShowFontWarning = read("Show Font Warning", true, "B").toBool();
    if (g.ClientID.isEmpty())
        g.ClientID = read("ClientID", QString(), "S").toString();
    // The id "0000" stands for no client. It is cleared whether it came from the setting or was
    // there before, so the configuration block below is skipped for it.
    if (g.ClientID == QLatin1String("0000"))
        g.ClientID.clear();
    // The client configuration: "config.sll" beside the program, else the
    // client's own one under "Config Files". A client id is a plain name: one
    // that would lead out of that folder names no configuration.
    g.ClientConfigPath.clear();
    // The path was emptied just before, so a second call without a client id leaves no path behind
    // from an earlier client.
    if (!g.ClientID.isEmpty()) {
        const QDir program(settings::programFolder());
        // Comparing with fileName() rejects an id such as "a/b", whose file name is "b". The ids
        // "." and ".." would pass that comparison, so they are tested by themselves, as is the
        // backslash, which is not a separator on every platform.
        const bool plainName = QFileInfo(g.ClientID).fileName() == g.ClientID && g.ClientID != QLatin1String(".") &&
                               g.ClientID != QLatin1String("..") && !g.ClientID.contains(QLatin1Char('\\'));
        // The file beside the program is tried first and applies to whatever client id is set.
        // Without it, id "0003" leads to "Config Files/0003/config.sll". An id that is not a plain
        // name ends with an empty path.
        g.ClientConfigPath = program.filePath(QStringLiteral("config.sll"));
        if (!QFileInfo::exists(g.ClientConfigPath))
            g.ClientConfigPath = plainName ? program.filePath(QStringLiteral("Config Files/") + g.ClientID +
                                                              QStringLiteral("/config.sll"))
                                           : QString();
        if (!plainName)
            qCWarning(lcShell).noquote() << "The client id" << g.ClientID << "is not a plain name";
        // An empty path does not exist, so a rejected id stops here. ClientConfigPath can still
        // name a file that is absent, since it is not cleared when this test fails.
        if (QFileInfo::exists(g.ClientConfigPath)) {
            const QString icon = ApplyClientConfigAtMainWindow(settings::programFolder());
            if (!icon.isEmpty())
                QApplication::setWindowIcon(QIcon(icon));
        }
    }
    // The crash reports' subject: the title (the client's window title when
    // its configuration gave one) and the registered association.
    ReadCrashReportSubject();
    LoadSmtpSettings();
}

// Builds the window in an order that later steps lean on: crash reporting first, then the key and
// skin handlers, the opening with its hooks, the MDI area, the status panels and last the menus,
// whose handlers use the opening and the MDI area. Nothing is opened here; the first showing of
// the window arms the opening.
TPennantryMainForm::TPennantryMainForm(TMaindataModule &module, OpeningHooks hooks, QWidget *parent)
    : ui::FormMainWindow(parent), module_(module)
{
    // The crash-report hooks before anything else, and the subject that names
    // the registered association.
    if (sys::CrashReporter *reporter = sys::CrashReporter::instance()) {
        reporter->setFilter(CrashReportFilter);
        reporter->setAttachments([] { return QStringList{CrashReportAttachment(ProgramLogFolder())}; });
        reporter->setSender(SendCrashReport);
        // A subject worked out for the workstation replaces the general one before it is handed to
        // the reporter. An empty one leaves the general subject in force.
        if (!WorkstationValues().CrashReportSubject.isEmpty())
            Globals().CrashReportSubject = WorkstationValues().CrashReportSubject;
        reporter->setSubject(Globals().CrashReportSubject);
        reporter->setMessage(Globals().CrashReportMessage);
    }
    setObjectName(QStringLiteral("PennantryMainForm"));
    setRemembersPosition(false); // always fills the work area
    setWindowTitle(QApplication::applicationDisplayName());
    Globals().LargeFonts = !IsScreen96Dpi();
    // The handler is kept outside this window and captures it, so the destructor has to take it
    // back. The same holds for the skin handler below.
    SetFormKeyHandler([this](QWidget *form, QKeyEvent *key) { return FormKeyDown(form, key); });
    // The skin: the workstation's skin name, and this window's handler for
    // every form shown. Windows made offscreen (the tests) keep Qt's look
    // unless the controller was switched on for them.
    ui::TSkinController &skins = ui::skinController();
    skins.setSkinName(Globals().SkinName);
    skins.setSkinFormHandler(
        [this](QWidget *form, QString &skinName, bool &useSkin) { PYCSkinControllerSkinForm(form, skinName, useSkin); });
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        skins.setActive(true);
    // Hooks supplied by the caller are kept; only the empty ones get this window's own behaviour.
    // The functions look at members such as panels_ when they are called, not now, so none of them
    // may run before the status labels have been made further down.
    if (!hooks.showNavCentre)
        hooks.showNavCentre = [this] { showNavCentre(); };
    if (!hooks.status)
        hooks.status = [this](const QString &t) { panels_[0]->setText(ui::applyTerminology(t)); };
    if (!hooks.enableMainMenus)
        hooks.enableMainMenus = [this](bool enabled) { EnableMainMenus(enabled); };
    if (!hooks.caption)
        hooks.caption = [this](const QString &title) { setWindowTitle(title); };
    if (!hooks.setSportMenus)
        hooks.setSportMenus = [this] { SetSportMenus(); };
    if (!hooks.setLeagueMenuCaption)
        hooks.setLeagueMenuCaption = [this] { SetLeagueMenuCaption(); };
    // The hooks are moved into the opening and must not be used after this line. The opening is a
    // child of this window and is deleted with it.
    opening_ = new TDatabaseOpening(module, std::move(hooks), this);
    connect(opening_, &TDatabaseOpening::terminateRequested, this, [] { QApplication::quit(); });
    // Reached after a successful opening: the test picture goes on in test mode, and the status
    // bar then takes up the user who has signed in.
    connect(opening_, &TDatabaseOpening::opened, this, [this] {
        if (Globals().TestMode)
            SetTestBackground();
        UpdateStatusBar();
    });
    // A failed opening signed nobody in: the user's panel is cleared.
    connect(opening_, &TDatabaseOpening::failed, this, [this] { UpdateStatusBar(); });
    mdi_ = new QMdiArea(this);
    mdi_->setBackground(QColor(0x2f, 0x5f, 0x8f));
    setCentralWidget(mdi_);
    // All five panels exist from here on. They start with equal stretch; FitStatusPanels later
    // replaces that with fixed widths.
    for (auto &p : panels_) {
        p = new QLabel(this);
        statusBar()->addWidget(p, 1);
    }
    // The menus read the client id from the globals and use opening_ and mdi_ in their handlers,
    // so this comes after all three are set. The hints on the next lines need panel 0 as well.
    buildMenus();
    resize(1024, 700);
    ShowHintsIn(this, panels_[0]);
    // The memory display of the switch "hm".
    if (Globals().CommandLine.MemoryDisplay)
        StartMemoryDisplay(this);
    PrepareDatabaseServer(Globals().InstallationType);
    WarnOfLargeFonts(Globals().LargeFonts, WorkstationValues().ShowFontWarning);
}

// Handles the keys common to all forms and returns true when the key was used up. F12 copies the
// form's SQL to the clipboard. Modifiers are not looked at, so Shift+F12 does the same. It serves
// both the installed form key handler and this window's own keyPressEvent.
bool TPennantryMainForm::FormKeyDown(QWidget *form, QKeyEvent *key)
{
    if (key->key() != Qt::Key_F12)
        return false;
    CopyFormSQLToClipboard(form);
    return true;
}

// Keys that FormKeyDown leaves alone go on to the base class. Without that call the window would
// lose its normal key handling.
void TPennantryMainForm::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(this, event))
        ui::FormMainWindow::keyPressEvent(event);
}

// Called by the skin controller with two values to fill in. The skin name is read from the
// settings at every call, so a newly chosen skin reaches the next form shown without a restart.
void TPennantryMainForm::PYCSkinControllerSkinForm(QWidget *form, QString &skinName, bool &useSkin)
{
    skinName = ReadSetting(QStringLiteral("Skin Name"), QStringLiteral("Coffee"), QStringLiteral("S"), true, LauncherKey)
                   .toString();
    useSkin = true;
    // This window gets its skin name back but is not passed to ApplySkinToForm; nor is a null
    // form.
    if (form && form != this)
        ApplySkinToForm(form, skinName);
}

namespace {
// The main menu: one line per entry. Depth 0 is a top-level menu, each
// further level a sub-menu of the entry above it. A caption "-" is a
// separator. An entry without a command runs nothing.
struct MenuLine {
    // A line may be at most one level deeper than the line above it, and may go deeper only under
    // an entry that is not a separator. buildMenus cuts its list of open menus to this length and
    // hangs the entry on the last menu left.
    int depth;
    // Becomes the action's object name and its key in items_, so named entries need distinct
    // names. Separators may leave it empty and can then not be looked up later.
    const char *item;
    const char *caption;
    // The state at the start. For the entries listed in SportItems it is also the state that
    // SetSportMenus goes back to before it applies a sport's rules.
    bool hidden = false;
    // Read for entries without sub-entries. On a top-level menu or an entry that opens a sub-menu
    // it has no effect.
    std::optional<MainCommand> command{};
    // Like the command, this takes effect on entries without sub-entries; an empty string sets no
    // shortcut.
    const char *shortcut = "";
};
using C = MainCommand;

// clang-format off
const MenuLine MainMenuLines[] = {
    {0, "File2", "&File"},
      {1, "Language1", "Language", true, C::Language1Click},
      {1, "Exit1", "E&xit", false, C::Exit1Click, "Ctrl+F4"},
    {0, "mnuImport", "&Import"},
      {1, "ImportfromWebExport1", "Offline Synchronisation File", false, C::ImportfromWebExport1Click},
      {1, "MemberImporter1", "Members from Excel", false, C::MemberImporter1Click},
      {1, "OnlineResults1", "Online Results Files", true, C::OnlineResults1Click},
      {1, "TavrixRoster1", "Tavrix Roster", false, C::TavrixRoster1Click},
      {1, "FixturefromExcel1", "Fixture from Excel", false, C::FixturefromExcel1Click},
      {1, "MatchImportFile1", "Match Import File Administration", false, C::MatchImportFile1Click},
    {0, "Edit1", "&Edit", true},
      {1, "Cut1", "Cu&t", false, {}, "Ctrl+X"},
      {1, "Copy1", "&Copy", false, {}, "Ctrl+C"},
      {1, "Paste1", "&Paste", false, {}, "Ctrl+V"},
    {0, "mnuConfiguration", "&Configuration"},
      {1, "Seasons", "&Seasons - Online", false, C::SeasonsClick},
      {1, "AgeGroupsOnline1", "Age Groups - Online", false, C::AgeGroupsOnline1Click},
      {1, "", "-"},
      {1, "Sports1", "Sp&orts", false, C::Sports1Click},
      {1, "Sponsors1", "&Sponsors", false, C::Sponsors1Click},
      {1, "Preferences1", "&Preferences", false, C::Preferences1Click},
      {1, "WorkstationConfiguration1", "&Workstation Configuration", false, C::WorkstationConfiguration1Click},
      {1, "KestrelbyUploaderConfiguration1", "&Kestrelby Uploader Configuration", false, C::KestrelbyUploaderConfiguration1Click},
      {1, "PennantryStartupWizard1", "Startup Wizard", false, C::PennantryStartupWizard1Click},
      {1, "PostalCodeAdministration1", "Postal Code Administration", false, C::PostalCodeAdministration1Click},
      {1, "", "-"},
      {1, "Reports1", "&Reports Maintenance", false, C::Reports1Click},
      {1, "", "-"},
      {1, "SecurityLevelAdministration1", "&Security Level Administration", false, C::SecurityLevelAdministration1Click},
      {1, "UserAdministration1", "&User Administration", false, C::UserAdministration1Click},
      {1, "NextNumberControl1", "Next Number Control", false, C::NextNumberControl1Click},
      {1, "Codes1", "Edit System C&odes", false, C::Codes1Click},
      {1, "", "-"},
      {1, "ChangePassword1", "Change &Password", false, C::ChangePassword1Click},
    {0, "mnuMembership", "&Membership"},
      {1, "RegionsZones1", "&Regions/Zones", false, C::RegionsZones1Click},
      {1, "Leagues1", "&Leagues/Associations", false, C::Leagues1Click},
      {1, "", "-"},
      {1, "Clubs1", "&Clubs", false, C::Clubs1Click},
      {1, "Teams3", "&Teams", false, C::Teams1Click},
      {1, "Members1", "&Members"},
        {2, "MemberAdmin", "&Administration", false, C::MemberAdminClick},
        {2, "MemberTypes1", "Membership &Packages", false, C::MemberTypes1Click},
        {2, "Categories1", "&Groups", false, C::Categories1Click},
        {2, "EmailMembersGroups1", "&Email Members/Groups", false, C::EmailMembersGroups1Click},
        {2, "BatchProcessing3", "&Batch Processing", true, C::BatchProcessing3Click},
      {1, "", "-"},
      {1, "PlayerClearanceAdministration1", "&Clearances"},
        {2, "OutwardClearances1", "&Administration", false, C::OutwardClearances1Click},
        {2, "Associations1", "&Leagues/Associations (for Clearances)", false, C::Associations1Click},
        {2, "ClubsforClearances1", "&Clubs (for Clearances)", false, C::ClubsforClearances1Click},
      {1, "PlayerTribunalAdministration1", "Tribunal Administration", false, C::PlayerTribunalAdministration1Click},
    {0, "mnuCompSetup", "Compe&tition Setup"},
      {1, "Details1", "&Details", false, C::Details1Click},
      {1, "Venues1", "&Venues"},
        {2, "VenueAdministration", "&Administration", false, C::VenueAdministrationClick},
        {2, "VenueTypes1", "Venue Types", false, C::VenueTypes1Click},
      {1, "Teams1", "&Teams", false, C::Teams1Click},
      {1, "", "-"},
      {1, "CustomFixtures1", "Custom Fi&xtures", false, C::CustomFixtures1Click},
      {1, "", "-"},
      {1, "Fixtures1", "&Fixtures"},
        {2, "ExceptionDates1", "&Exception Dates", false, C::ExceptionDates1Click},
        {2, "GenerateFixture1", "&Generate", false, C::GenerateFixture1Click},
        {2, "EditaRound1", "&Edit Fixture", false, C::EditaRound1Click},
        {2, "", "-"},
        {2, "CompetitionTypes1", "Competition &Types", false, C::CompetitionTypes1Click},
        {2, "Grades1", "&Grades", false, C::Grades1Click},
        {2, "Seasons1", "Seaso&ns", false, C::Seasons1Click},
        {2, "HomeGameAnalysis1", "&Home Game Analysis", true},
        {2, "", "-"},
        {2, "RedrawFixture1", "&Re-draw Fixture", false, C::RedrawFixture1Click},
        {2, "Undofixture1", "&Undo Fixture", false, C::Undofixture1Click},
        {2, "ReverseFixture1", "Re&verse Fixture", true},
        {2, "GenerateAll1", "&Generate All", true},
        {2, "", "-"},
        {2, "AddaRound1", "&Add a Round", false, C::AddaRound1Click},
        {2, "DeleteaRound1", "&Delete a Round", false, C::DeleteaRound1Click},
        {2, "", "-"},
        {2, "EditSeedTemplates1", "Edit Seed Templates", false, C::EditSeedTemplates1Click},
        {2, "", "-"},
        {2, "EditRoundDescriptions1", "Edit Round Descriptions", false, C::EditRoundDescriptions1Click},
      {1, "Finals2", "F&inals Fixtures"},
        {2, "FinalsSystems1", "&Finals Systems", false, C::FinalsSystems1Click},
        {2, "Finals1", "&Generate Finals Fixture", false, C::Finals1Click},
        {2, "EditFixture1", "&Edit Finals Matches", false, C::EditFixture1Click},
        {2, "EditFinalsTypes1", "Edit Match &Types", false, C::EditFinalsTypes1Click},
      {1, "CourtAllocation1", "&Court Allocation", true},
      {1, "", "-"},
      {1, "ClashResolution1", "&Clash Resolution", false, C::ClashResolution1Click},
      {1, "", "-"},
      {1, "FixtureGrid1", "&Fixture Grid", false, C::FixtureGrid1Click},
      {1, "", "-"},
      {1, "Regrading1", "&Re-Grading", false, C::Regrading1Click},
      {1, "", "-"},
      {1, "CareerStatsConfig1", "Career Stats Configuration", false, C::CareerStatsConfig1Click},
      {1, "", "-"},
      {1, "ConfigureStatsProfiles1", "Stats Profile Configuration", false, C::ConfigureStatsProfiles1Click},
      {1, "", "-"},
      {1, "CourtwiseOptions1", "Courtwise Options"},
        {2, "Configuration1", "Configuration", false, C::Configuration1Click},
        {2, "CreateTeamGameFiles1", "&Create Team Game Files", false, C::CreateTeamGameFiles1Click},
        {2, "ImportMatches1", "&Import Matches", false, C::ImportMatches1Click},
        {2, "LaunchCourtwise1", "Launch Courtwise", false, C::LaunchCourtwise1Click},
    {0, "mnuDailyAdmin", "&Daily Administration"},
      {1, "EnterResults1", "&Match Results"},
        {2, "FullMatchEntry1", "&Full Match Entry", false, C::FullMatchEntry1Click},
        {2, "QuickEntrybyDate1", "&Quick Entry by Date", false, C::QuickEntrybyDate1Click},
        {2, "MatchResults1", "&Finals Match Results", false, C::MatchResults1Click},
      {1, "", "-"},
      {1, "Ladders1", "&Ladders"},
        {2, "ViewLadder1", "&View", false, C::ViewLadder1Click},
        {2, "LadderAdjustments1", "Adjust&ments", false, C::LadderAdjustments1Click},
        {2, "LadderDesign", "&Customise Ladders", false, C::LadderDesignClick},
        {2, "ByesForfeitsAdjustment1", "&Byes/Forfeits Adjustment", true, C::ByesForfeitsAdjustment1Click},
        {2, "FairPlayTable1", "Fair Play Table", false, C::FairPlayTable1Click},
      {1, "", "-"},
      {1, "RebuildPlayerStatistics1", "&Statistics"},
        {2, "CompetitionStatistics1", "Competition Statistics", false, C::CompetitionStatistics1Click},
        {2, "AggregateCareerStatistics1", "Career Statistics", false, C::AggregateCareerStatistics1Click},
        {2, "RoundStatistics1", "Round Statistics", false, C::RoundStatistics1Click},
        {2, "TeamStatistics1", "Team Statistics", false, C::TeamStatistics1Click},
      {1, "", "-"},
      {1, "UploadTavrix3on3data", "Upload Tavrix 3on3 data", false, C::UploadTavrix3on3dataClick},
      {1, "UploadtoKestrelby1", "&Upload to Kestrelby", false, C::UploadtoKestrelby1Click},
      {1, "", "-"},
      {1, "ClubChampionships1", "Club Championships"},
        {2, "Calculate1", "Calculate"},
          {3, "UseTeamWins1", "Use Team Wins", false, C::UseTeamWins1Click},
          {3, "UseTeamPoints1", "Use Team Points", false, C::UseTeamPoints1Click},
        {2, "View1", "View", false, C::View1Click},
      {1, "", "-"},
      {1, "EndofDayConfiguration1", "&End of Day Configuration", true, C::EndofDayConfiguration1Click},
      {1, "", "-", true},
      {1, "UmpireAllocation1", "&Match Official Allocation", false, C::UmpireAllocation1Click},
      {1, "UmpirePayments", "Match Official P&ayments", false, C::UmpirePaymentsClick},
      {1, "UmpirePaymentsMainteance1", "Umpire &Payments Maintenance"},
      {1, "", "-"},
      {1, "Voting2", "&Voting"},
        {2, "Voting1", "&Enter Votes", false, C::Voting1Click},
        {2, "Viewtally1", "View &Tally", false, C::Viewtally1Click},
        {2, "EnterSponsorVotes1", "Enter &Sponsor Votes", false, C::EnterSponsorVotes1Click},
        {2, "ViewSponsorVoteTally1", "&View Sponsor Vote Tally", false, C::ViewSponsorVoteTally1Click},
        {2, "VotingSystems1", "&Voting Systems", false, C::VotingSystems1Click},
        {2, "ChangeVotingPassword1", "C&hange Voting Password", true, C::ChangeVotingPassword1Click},
      {1, "TeamSheetProcessing1", "Team &Sheet Processing", true},
      {1, "ContractsSeparator", "-"},
      {1, "ContractTemplates1", "&Contract Templates", false, C::ContractTemplates1Click},
    {0, "EndofSeason1", "S&eason Rollover"},
      {1, "Archive1", "Archive &Competitions", false, C::Archive1Click},
      {1, "UnarchiveCompetitions1", "U&narchive Competitions", false, C::UnarchiveCompetitions1Click},
    {0, "Help1", "&Help"},
      {1, "Contents1", "&Contents", false, C::Contents1Click},
      {1, "Searchforhelpon1", "&Search for help on", true, C::Searchforhelpon1Click},
      {1, "ReleaseNotes", "Release Notes", false, C::ReleaseNotesClick},
      {1, "OnlineOrderForm1", "&Pennantry Order Form", true, C::OnlineOrderForm1Click},
      {1, "LicenceAgreement1", "&Licence Agreement", false, C::LicenceAgreement1Click},
      {1, "Usinghelp1", "&Using help", true, C::Usinghelp1Click},
      {1, "", "-"},
      {1, "SystemInfo1", "&System Info", false, C::SystemInfo1Click},
      {1, "CrystalReportsVersion1", "&Crystal Reports Version", true, C::CrystalReportsVersion1Click},
      {1, "About1", "&About", false, C::About1Click},
};
// clang-format on

// Items whose state the default sport decides.
const char *const SportItems[] = {"ByesForfeitsAdjustment1", "UmpirePaymentsMainteance1", "Voting2",
                                  "TeamSheetProcessing1",    "RebuildPlayerStatistics1",  "FairPlayTable1",
                                  "ContractTemplates1",      "ContractsSeparator",        "TavrixRoster1"};

// The window-open flag of each window that exists at most once (null: the
// window's existence is its flag).
struct SingleFlag {
    MainCommand command;
    // A pointer to member lets the constant table name a flag without having a window yet.
    // SetSingleWindow turns it into the address of the flag in the actual object.
    bool TPennantryMainForm::*flag;
};
// A command that is not listed here behaves like one listed with a null flag: openSingle then
// judges by the window pointer alone.
const SingleFlag SingleFlags[] = {
    {C::OutwardClearances1Click, &TPennantryMainForm::ClearancesOpen},
    {C::ExceptionDates1Click, &TPennantryMainForm::ExceptionDatesOpen},
    {C::UserAdministration1Click, &TPennantryMainForm::UsersOpen},
    {C::SecurityLevelAdministration1Click, &TPennantryMainForm::LevelsOpen},
    {C::MemberAdminClick, &TPennantryMainForm::MembersOpen},
    {C::Details1Click, &TPennantryMainForm::CompetitionsOpen},
    {C::Reports1Click, &TPennantryMainForm::ReportsOpen},
    {C::PlayerTribunalAdministration1Click, nullptr},
};

// The commands that this window carries out itself.
const MainCommand OwnCommands[] = {C::Exit1Click, C::Language1Click, C::About1Click, C::SystemInfo1Click, C::Cascade1Click, C::Tile1Click,
                                   C::ArrangeIcons1Click};
} // namespace

// Turns the table into menus in one pass, filling items_ for later lookups, then notes the first
// visibility of the sport entries and registers this window's commands. The handlers set here and
// the list OwnCommands have to stay in step, because the destructor clears handlers by that list.
void TPennantryMainForm::buildMenus()
{
    QList<QMenu *> open; // the menu of each depth
    for (const MenuLine &line : MainMenuLines) {
        const QString item = QString::fromUtf8(line.item), caption = QString::fromUtf8(line.caption);
        if (line.depth == 0) {
            QMenu *m = menuBar()->addMenu(caption);
            m->menuAction()->setObjectName(item);
            m->menuAction()->setVisible(!line.hidden);
            items_.insert(item, m->menuAction());
            open = {m};
            continue;
        }
        // Drops the menus that ended with the previous lines. At "UseTeamWins1", depth 3, the list
        // holds Daily Administration, Club Championships and Calculate, so the entry goes under
        // Calculate. "View1", depth 2, cuts the list to two and lands under Club Championships.
        open.resize(line.depth);
        QMenu *parentMenu = open.last();
        QAction *a = nullptr;
        // The next line tells whether this entry opens a sub-menu. The bound is tested first
        // because the last line of the table has no successor to look at.
        const bool hasChildren = (&line + 1) < std::end(MainMenuLines) && (&line + 1)->depth > line.depth;
        if (caption == QLatin1String("-")) {
            a = parentMenu->addSeparator();
        } else if (hasChildren) {
            QMenu *sub = parentMenu->addMenu(caption);
            a = sub->menuAction();
            open << sub;
        } else {
            a = parentMenu->addAction(caption);
            if (*line.shortcut)
                a->setShortcut(QKeySequence(QString::fromUtf8(line.shortcut)));
            // The command's name is kept on the action, so code holding just the action can tell
            // what it runs. It is empty for entries without a command.
            a->setProperty("command", line.command ? MainCommandName(*line.command) : QString());
            // The click looks the handler up by command at the time it happens. Handlers may
            // therefore be registered, replaced or cleared after the menus are built, as
            // SetSingleWindow does.
            if (const std::optional<MainCommand> command = line.command)
                connect(a, &QAction::triggered, this, [command] { MainCommands().Run(*command); });
        }
        if (!item.isEmpty()) {
            a->setObjectName(item);
            items_.insert(item, a);
        }
        // For a sub-menu this is the action that opens it, so hiding it hides everything below as
        // well.
        a->setVisible(!line.hidden);
    }
    // The states are taken here, before any rule for a client or sport has touched them; taken
    // later, SetSportMenus would restore an already altered menu.
    for (const char *name : SportItems)
        if (QAction *a = items_.value(QString::fromUtf8(name)))
            firstVisible_.insert(a->objectName(), a->isVisible());
    // The check runs at each opening of the menu, so it follows a sport that changed in the
    // meantime.
    if (QAction *daily = items_.value(QStringLiteral("mnuDailyAdmin")))
        connect(daily->menu(), &QMenu::aboutToShow, this, &TPennantryMainForm::mnuDailyAdminClick);

    TMainCommands &commands = MainCommands();
    commands.SetHandler(MainCommand::Exit1Click, [this] { Exit1Click(); });
    // The language of the interface, chosen and shown at once.
    commands.SetHandler(MainCommand::Language1Click, [this] {
        // The window is redone only when the chooser reports a change; otherwise words, background
        // and status bar stay as they are.
        if (ChooseLanguageAndGlyphs())
            LanguageChanged();
    });
    commands.SetHandler(MainCommand::About1Click, [this] {
        const TCommandLine &c = Globals().CommandLine;
        // AboutEdition may connect to the database for a moment before the box appears. The beta
        // mark follows the same rule as in SetBackground: the beta switch counts unless the switch
        // against it is given too.
        TAboutBox box(AboutEdition(), opening_->LoginTime, c.BetaSwitch && !c.NoBetaSwitch);
        box.exec();
    });
    commands.SetHandler(MainCommand::SystemInfo1Click, [] {
        TSystemInfoForm info;
        info.exec();
    });
    // This command and the two after it have no line in the menu table. They are registered so
    // that they can be run by command.
    commands.SetHandler(MainCommand::Cascade1Click, [this] { mdi_->cascadeSubWindows(); });
    commands.SetHandler(MainCommand::Tile1Click, [this] { mdi_->tileSubWindows(); });
    commands.SetHandler(MainCommand::ArrangeIcons1Click, [this] { mdi_->tileSubWindows(); });
    // The roster import is one client's own (the client is known when this
    // window is made); the sport's rules wait for the first database.
    items_.value(QStringLiteral("TavrixRoster1"))->setVisible(Globals().ClientID == QLatin1String("0003"));
}

// Gives back every handler that captures this window: its own commands, those of the single
// windows, the form key handler and the skin handler. They live in objects outside it, and one
// left behind would call into a destroyed window.
TPennantryMainForm::~TPennantryMainForm()
{
    // The commands this window carried out (and the windows it kept single)
    // are not available once it is gone.
    for (const MainCommand command : OwnCommands)
        MainCommands().SetHandler(command, {});
    for (auto it = singles_.cbegin(); it != singles_.cend(); ++it)
        MainCommands().SetHandler(it.key(), {});
    SetFormKeyHandler({});
    ui::skinController().setSkinFormHandler({});
}

// Returns null for a name the menu table does not hold, so callers have to test the result.
QAction *TPennantryMainForm::MenuItem(const QString &itemName) const { return items_.value(itemName); }

// Sets the sport-dependent entries for the default sport and may be called again for each
// database. It starts from the saved first states, so nothing carries over: going from kind 3 to
// kind 1 brings the Statistics menu back, although the branch for kind 1 does not mention it.
void TPennantryMainForm::SetSportMenus()
{
    const auto show = [this](const char *name, bool visible) {
        if (QAction *a = items_.value(QString::fromUtf8(name)))
            a->setVisible(visible);
    };
    // The lookup needs no null test, since the keys of firstVisible_ were taken from actions found
    // in items_.
    for (auto it = firstVisible_.cbegin(); it != firstVisible_.cend(); ++it)
        items_.value(it.key())->setVisible(it.value());
    const int kind = Globals().DefaultSportKind;
    // This menu is greyed rather than hidden. Its state is set for every kind, so it needs no
    // saved first state.
    if (QAction *courtwise = items_.value(QStringLiteral("CourtwiseOptions1")))
        courtwise->setEnabled(kind == 6);
    show("ContractTemplates1", true);
    show("ContractsSeparator", true);
    show("FairPlayTable1", kind == 10);
    // Each branch names just what differs from the restored state. Showing
    // ByesForfeitsAdjustment1, which the table hides, happens for kind 3 alone.
    switch (kind) {
    case 1:
        show("ByesForfeitsAdjustment1", false);
        show("UmpirePaymentsMainteance1", false);
        show("Voting2", true);
        break;
    case 3:
        show("ByesForfeitsAdjustment1", true);
        show("UmpirePaymentsMainteance1", false);
        show("Voting2", false);
        show("TeamSheetProcessing1", false);
        show("RebuildPlayerStatistics1", false);
        break;
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 15:
    case 17: case 18: case 19: case 20: case 21: case 22:
        show("UmpirePaymentsMainteance1", false);
        show("TeamSheetProcessing1", false);
        break;
    // Kinds without a branch, such as 2 or 4, keep the table's visibility apart from the entries
    // set before the switch.
    default:
        break;
    }
    // The roster import is one client's own.
    show("TavrixRoster1", Globals().ClientID == QLatin1String("0003"));
}

// The ampersand is put in front before the terminology is applied, so the shortcut letter is the
// first letter of whichever caption is chosen, unless the terminology replaces the text.
void TPennantryMainForm::SetLeagueMenuCaption()
{
    if (QAction *a = items_.value(QStringLiteral("Leagues1")))
        a->setText(ui::applyTerminology(QStringLiteral("&") + (Globals().Idctrl.Enable3x3
                                                                   ? QStringLiteral("Tournaments")
                                                                   : QStringLiteral("Leagues/Associations"))));
}

// Works the kind out from the default sport itself at the moment the menu opens, instead of using
// the stored DefaultSportKind.
void TPennantryMainForm::mnuDailyAdminClick()
{
    if (QAction *a = items_.value(QStringLiteral("UploadTavrix3on3data")))
        a->setVisible(SportKind(Globals().DefaultSport) == 6);
}

// Registers a command whose window exists at most once. create makes the window when the command
// is run, not here. Calling this again for the same command swaps the factory but keeps the
// entry's flag, window and layout, so a window already open is still recognised.
void TPennantryMainForm::SetSingleWindow(MainCommand command, std::function<QWidget *(QWidget *)> create)
{
    SingleWindow &w = singles_[command];
    w.create = std::move(create);
    // The address points into this object, so it is valid for as long as this window lives.
    for (const SingleFlag &f : SingleFlags)
        if (command == f.command && f.flag)
            w.flag = &(this->*(f.flag));
    MainCommands().SetHandler(command, [this, command] { openSingle(command); });
}

// Adds a layout step that openSingle runs on the window, both after it is first shown and whenever
// it is brought forward again.
void TPennantryMainForm::SetSingleWindow(MainCommand command, std::function<QWidget *(QWidget *)> create,
                                         std::function<void(QWidget *)> layout)
{
    SetSingleWindow(command, std::move(create));
    singles_[command].layout = std::move(layout);
}

// Brings the command's window forward if it is open, or else makes it and puts it in the MDI area.
// A window counts as open when its flag says so, or, without a flag, when the window pointer is
// still set.
void TPennantryMainForm::openSingle(MainCommand command)
{
    SingleWindow &w = singles_[command];
    const bool open = w.flag ? *w.flag : !w.window.isNull();
    // Both tests are needed: a flag that is up while no window is held here gives nothing to bring
    // forward, so the code goes on to make one.
    if (open && w.window) {
        // In the MDI area the frame around the window is what gets minimised and raised. A window
        // without such a frame is handled directly.
        QWidget *frame = w.window->parentWidget() && qobject_cast<QMdiSubWindow *>(w.window->parentWidget())
                             ? w.window->parentWidget()
                             : w.window.data();
        if (frame->isMinimized())
            frame->showNormal();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(frame))
            mdi_->setActiveSubWindow(sub);
        frame->raise();
        frame->activateWindow();
        if (w.layout)
            w.layout(w.window);
        return;
    }
    if (!w.create)
        return;
    // The flag goes up before create runs, so code called from create already sees the window as
    // open. Both ways out without a window, the exception and the null result, have to take it
    // down again.
    if (w.flag)
        *w.flag = true;
    QWidget *window = nullptr;
    try {
        window = w.create(this);
    } catch (...) {
        if (w.flag)
            *w.flag = false;
        throw;
    }
    if (!window) {
        if (w.flag)
            *w.flag = false;
        return;
    }
    w.window = window;
    // The pointer is copied out so that the lambda does not hold on to the local reference w,
    // which ends with this call.
    bool *flag = w.flag;
    connect(window, &QObject::destroyed, this, [flag] {
        if (flag)
            *flag = false;
    });
    QMdiSubWindow *sub = mdi_->addSubWindow(window);
    // Frame and window both delete themselves on closing. The destroyed signal is what lowers the
    // flag, so a window that was merely hidden would still count as open.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself (its Close button) takes its frame with it.
    connect(window, &QObject::destroyed, sub, &QObject::deleteLater);
    sub->show();
    // The layout runs after the frame is shown, so it works on a window that already has its place
    // in the MDI area.
    if (w.layout)
        w.layout(window);
}

// Asks every MDI window except the navigation centre to close and returns true when at most one is
// left. A window that refuses to close stays in the list and can make the result false.
bool TPennantryMainForm::CloseAllForms()
{
    // One window counts as done whichever it is, and it is then not asked to close.
    if (mdi_->subWindowList().size() <= 1)
        return true;
    for (QMdiSubWindow *sub : mdi_->subWindowList())
        if (!sub->widget() || sub->widget()->objectName() != QLatin1String("NavCentreForm"))
            sub->close();
    // Closed frames are deleted through posted events. Without sending these now, the count below
    // would still include windows that have already closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return mdi_->subWindowList().size() <= 1;
}

// Lists the object names of the forms in the MDI area first, then those of windows that are direct
// children of this one, such as dialogs.
QString TPennantryMainForm::ActiveFormsText() const
{
    QStringList lines{QStringLiteral("Current Active Forms"), QStringLiteral("--------------------")};
    for (QMdiSubWindow *sub : mdi_->subWindowList())
        if (sub->widget())
            lines << sub->widget()->objectName();
    // isWindow leaves out the menu bar, the status bar and the other child widgets that are not
    // windows of their own.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isWindow())
            lines << w->objectName();
    return lines.join(QLatin1Char('\n'));
}

void TPennantryMainForm::ShowActiveForms() { ui::dialogs().message(ActiveFormsText(), ui::Icon::None); }

QString TPennantryMainForm::AboutEdition()
{
    // The default sport is made current first, on a connection of its own
    // when no database is open; when none can be reached the edition stays as
    // last known.
    try {
        // Remembered so that a connection which was open beforehand stays open. Without one, a
        // connection is tried only if a database name is known.
        const bool connected = module_.MainFIBDatabase.isConnected();
        if (connected || (!module_.DatabaseName().isEmpty() && module_.Connect(true, nullptr))) {
            // The guard closes a connection made here on every way out of the block, including an
            // exception from the two calls below. With a connection that was already open it does
            // nothing.
            const auto disconnect = qScopeGuard([&] {
                if (!connected)
                    module_.Disconnect();
            });
            SetDefaultSportReports();
            GetSportDisplayName(Globals().DefaultSportKind, edition_);
        }
    } catch (const std::exception &e) {
        qCWarning(lcShell) << "The edition of the About box:" << e.what();
    }
    // Covers the case in which nothing could be reached and no edition was known before: the name
    // then comes from the sport kind held in the globals.
    if (edition_.isEmpty())
        GetSportDisplayName(Globals().DefaultSportKind, edition_);
    return edition_;
}

void TPennantryMainForm::EnableMainMenus(bool value)
{
    // While definition files are imported the working menus are off; the File
    // menu and Exit stay usable.
    static const char *const items[] = {"File2",          "Exit1",        "mnuConfiguration", "mnuMembership",
                                        "mnuCompSetup",   "EndofSeason1", "mnuDailyAdmin",    "mnuImport"};
    for (const char *item : items)
        if (QAction *a = items_.value(QString::fromLatin1(item)))
            a->setEnabled(value);
    // File2 and Exit1 are in the list so that a call with true enables them as well. On false they
    // are switched back on here; both are needed, because Exit1 sits inside File2 and could not be
    // reached through a disabled menu. Help1 is not in the list and is left alone.
    if (!value)
        for (const char *item : {"File2", "Exit1"})
            if (QAction *a = items_.value(QString::fromLatin1(item)))
                a->setEnabled(true);
}

// Takes the screen's available area, which leaves out space such as a task bar. Without a screen
// the size stays as it is.
void TPennantryMainForm::MaximiseToWorkArea()
{
    if (const QScreen *s = screen())
        setGeometry(s->availableGeometry());
}

// Puts the named picture behind the MDI windows, at up to 256 by 256 pixels and repeated over the
// area. A missing path and a picture that cannot be loaded end the same way, in the plain colour
// the constructor used. background_ records the requested name in either case.
void TPennantryMainForm::showBackgroundPicture(const QString &glyph)
{
    const QString path = module_.ImageList.GlyphPath(glyph);
    const QPixmap picture = path.isEmpty() ? QPixmap() : QIcon(path).pixmap(256, 256);
    if (picture.isNull())
        mdi_->setBackground(QColor(0x2f, 0x5f, 0x8f)); // no image list: the plain colour
    else
        mdi_->setBackground(picture);
    background_ = glyph;
}

// The first match wins: the beta picture, then the gradient for client "0003", then the normal
// picture. A beta run for that client therefore shows the beta picture.
void TPennantryMainForm::SetBackground()
{
    if (Globals().CommandLine.BetaSwitch && !Globals().CommandLine.NoBetaSwitch) {
        showBackgroundPicture(QStringLiteral("background-beta"));
    } else if (Globals().ClientID == QLatin1String("0003")) {
        QLinearGradient gradient(0, 0, 0, 1);
        // In object mode the coordinates run from 0 to 1 over the painted object, so the line from
        // (0, 0) to (0, 1) spans the full height at any window size.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, QColor(Qt::gray));
        gradient.setColorAt(1, QColor(0xc0, 0xc0, 0xc0)); // silver
        mdi_->setBackground(QBrush(gradient));
        background_ = QStringLiteral("gradient");
    } else {
        showBackgroundPicture(QStringLiteral("background"));
    }
}

// Brings the window in line with a new language. The words are redone only if there is a
// terminology list; the status bar comes last, because it takes its width from the window.
void TPennantryMainForm::LanguageChanged()
{
    MaximiseToWorkArea();
    if (!TerminologyList().isEmpty())
        SetupForm(this);
    SetBackground();
    UpdateStatusBar();
}

void TPennantryMainForm::SetTestBackground()
{
    showBackgroundPicture(QStringLiteral("background-test"));
}

// Writes the language and the signed-in user into their panels and then fits the widths. It is
// called after openings, failed openings, language changes and the closing of a database, so the
// user's panel empties once the user rights are cleared.
void TPennantryMainForm::UpdateStatusBar()
{
    // Panel 2 would show "CAPS" with Caps Lock on: the toolkit does not tell the
    // state of the lock keys, so it stays empty.
    const QString language = QLocale(Globals().InterfaceLanguage.toLower()).nativeLanguageName();
    // When no language name comes back for the interface language, the panel shows the word for
    // "Default" instead.
    panels_[3]->setText(language.isEmpty() ? ui::applyTerminology(QStringLiteral("Default")) : language);
    const TUserRights &r = UserRights();
    if (!r.UserID.isEmpty())
        panels_[1]->setText(ui::applyTerminology(QStringLiteral("User %1 logged in at %2 %3")
                                                     .arg(r.UserID,
                                                          opening_->LoginTime.time().toString(QStringLiteral("hh:mm:ss")),
                                                          opening_->LoginTime.date().toString(QStringLiteral("dd/MM/yyyy")))));
    else
        panels_[1]->clear();
    // The widths depend on the texts, so this has to follow the last change to them.
    FitStatusPanels();
}

// Returns the width the panel's text needs plus 8 pixels of room, but at least the given minimum.
// Without margins or frame, a text 70 pixels wide gives 78, while one of 20 gives 28 and is raised
// to a minimum of 60.
int TPennantryMainForm::StatusPanelWidth(const QLabel *panel, int least)
{
    // The text and the label's own margins and frame.
    const QMargins m = panel->contentsMargins();
    const int frame = 2 * panel->frameWidth() + 2 * panel->margin() + m.left() + m.right();
    return qMax(least, panel->fontMetrics().horizontalAdvance(panel->text()) + frame + 8);
}

void TPennantryMainForm::FitStatusPanels()
{
    // The three small panels are 60 pixels wide, or as wide as their text;
    // panels 0 and 1 share the rest, panel 1 never narrower than its text.
    if (!panels_[4])
        return;
    int small = 0;
    for (int i = 2; i < 5; ++i) {
        const int w = StatusPanelWidth(panels_[i], 60);
        panels_[i]->setFixedWidth(w);
        panels_[i]->setAlignment(Qt::AlignCenter);
        small += w;
    }
    // With a window 1024 wide and three small panels of 60, 844 are left and panels 0 and 1 get
    // 422 each. If the user's text needs 500, panel 1 takes 500 and panel 0 the remaining 344. In
    // a very narrow window panel 0 shrinks to 0 instead of going negative.
    const int rest = qMax(0, width() - small);
    const int userWidth = qMax(rest / 2, StatusPanelWidth(panels_[1], 0));
    panels_[1]->setFixedWidth(userWidth);
    panels_[0]->setFixedWidth(qMax(0, rest - userWidth));
}

// Makes the navigation centre as a dialog-like MDI window and ties it to the life of the database:
// when it reports the database closed, this window goes back to the state in which a database can
// be chosen.
void TPennantryMainForm::showNavCentre()
{
    auto *nav = new TNavCentreForm;
    navCentre_ = nav;
    QMdiSubWindow *sub = mdi_->addSubWindow(nav, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(nav, &TNavCentreForm::databaseClosed, this, [this, sub] {
        // The member list, the tribunal list and the competition list close
        // with the database.
        for (const MainCommand command : {C::MemberAdminClick, C::PlayerTribunalAdministration1Click, C::Details1Click})
            if (QWidget *w = singles_.value(command).window)
                (qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w)->close();
        // Follows the closing of the three lists above, so the connection is still there while
        // they close.
        module_.Disconnect();
        // The rights are emptied before UpdateStatusBar runs; otherwise the status bar would write
        // the former user back into the panel.
        UserRights().Clear();
        panels_[1]->clear();
        MaximiseToWorkArea();
        SetBackground();
        UpdateStatusBar();
        // The centre sits inside this frame and is still sending the signal that led here, so the
        // frame is deleted later rather than at once.
        sub->deleteLater();
        opening_->arm(); // the choice of database comes back
    });
    // Tied to nav as its context, so the connection ends with the centre. Activations of other
    // windows, or of none, are passed over.
    connect(mdi_, &QMdiArea::subWindowActivated, nav, [nav, sub](QMdiSubWindow *active) {
        if (active == sub)
            nav->FormActivate();
    });
    sub->show();
    // Centres the frame once it is shown. The top is held at 0 so that the title bar stays
    // visible: in an area 500 high, a frame of 400 starts at 50, while one of 600 would start at
    // -50 and is put at 0.
    sub->move((mdi_->width() - sub->width()) / 2, std::max(0, (mdi_->height() - sub->height()) / 2));
    emit navCentreShown();
}

// Restores a minimised window and shows a hidden one first, since raising and activating alone
// would not bring it into view.
void TPennantryMainForm::BringProgramToFront()
{
    if (isMinimized())
        showNormal();
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TPennantryMainForm::showEvent(QShowEvent *event)
{
    ui::FormMainWindow::showEvent(event);
    MaximiseToWorkArea();
    SetupForm(this); // again at every showing: the words follow the open database
    SetBackground();
    // The first showing alone arms the opening. A window hidden and shown again would otherwise
    // start another one; later openings are armed when a database is closed.
    if (!shownOnce_) {
        shownOnce_ = true;
        opening_->arm(); // the first opening starts one second after the window is shown
    }
}

void TPennantryMainForm::EndSession()
{
    if (navCentre_)
        navCentre_->CloseDatabaseNow();
}

// Closing goes in stages. During an import of definitions it is refused. With the navigation
// centre present, the request closes the database instead and the window stays, ready for another
// choice. Without the centre the window really closes. This relies on navCentre_ reading as null
// once the centre has been destroyed.
void TPennantryMainForm::closeEvent(QCloseEvent *event)
{
    if (opening_->ImportingDefinitions) {
        event->ignore();
        return;
    }
    if (navCentre_) {
        navCentre_->CloseDatabase(false);
        event->ignore();
        return;
    }
    ui::FormMainWindow::closeEvent(event);
}

} // namespace pennant
