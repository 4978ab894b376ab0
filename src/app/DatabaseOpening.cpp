#include "app/DatabaseOpening.h"
#include "app/OpeningTidy.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/IdctrlCopies.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "core/Terminology.h"
#include "core/ErrorBox.h"
#include "core/ShellHelpers.h"
#include "core/SystemConfiguration.h"
#include "core/WorkstationSettings.h"
#include "ladders/StatsModule.h"

#include "maintenance/DataLocations.h"
#include "maintenance/DataManager.h"
#include "maintenance/SchemaMaintenance.h"
#include "maintenance/Upgrade.h"
#include "members/MemberListReads.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/Statements.h>
#include <platform/settings/SettingsStore.h>
#include <platform/dialogs/Dialogs.h>

#include <memory>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOpening, "pennant.opening")

namespace pennant {

void LogMissingHook(const char *what)
{
    qCInfo(lcOpening).noquote() << QString::fromUtf8(what) + QStringLiteral(": not available yet; nothing done");
}

namespace {

// A database opened by its name is location 0, named after its file: its
// export and import folders are those saved for it, else the location's own
// (made when missing), as a location the Data Manager launches has them, so
// that exports and scans never fall back to the working or temporary folder.
void UseCommandLineDatabaseFolders(const QString &databaseName, const QString &description)
{
    TGlobalState &g = Globals();
    for (const auto &[kind, folder] : {std::pair{QStringLiteral("Exports"), &g.ExportFolder},
                                       std::pair{QStringLiteral("Imports"), &g.ImportFolder}}) {
        *folder = DefaultLocationFolder(kind, description);
        QDir().mkpath(*folder);
    }
    LoadCommandLineDatabaseFolders(databaseName);
}

// What a step of the opening's tidy did, logged as soon as it has run.
void logTidy(const QString &done)
{
    if (!done.isEmpty())
        qCInfo(lcOpening).noquote() << "Opening:" << done;
}

} // namespace

TDatabaseOpening::TDatabaseOpening(TMaindataModule &module, OpeningHooks hooks, QObject *parent)
    : QObject(parent), module_(module), hooks_(std::move(hooks))
{
    timer_.setSingleShot(true);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TDatabaseOpening::Tick);
}

void TDatabaseOpening::ApplyDataManagerResult(const DataManagerResult &r)
{
    TGlobalState &g = Globals();
    module_.SetDatabaseName(r.connectString);
    g.CurrentLocation = r.currentLocation;
    g.CurrentLocationDescription = r.location.Description;
    g.CommandLine.CommandLineUser = r.autoLoginUser;
    g.CommandLine.CommandLinePassword = r.autoLoginPassword;
    g.TestMode = r.testMode;
    g.ExportFolder = r.exportFolder;
    g.ImportFolder = r.importFolder;
    // A first run of the Data Manager has just named the workstation's association.
    ReadCrashReportSubject();
}

void TDatabaseOpening::Tick()
{
    timer_.stop();
    TGlobalState &g = Globals();
    if (!g.CommandLine.CommandLineDBName.isEmpty()) {
        module_.SetDatabaseName(g.CommandLine.CommandLineDBName);
        g.CurrentLocation = 0;
        g.CurrentLocationDescription = QFileInfo(g.CommandLine.CommandLineDBName).completeBaseName();
        UseCommandLineDatabaseFolders(g.CommandLine.CommandLineDBName, g.CurrentLocationDescription);
        g.AtProgramStart = false;
        const bool ok = OpenWorkingDatabase();
        g.CommandLine.CommandLineDBName.clear(); // never retried
        if (!ok)
            arm();
        return;
    }
    ++dataManagerShown_;
    std::optional<DataManagerResult> chosen;
    if (hooks_.chooseDatabase)
        chosen = hooks_.chooseDatabase();
    else
        LogMissingHook("The Data Manager");
    if (!chosen) {
        emit terminateRequested();
        return;
    }
    ApplyDataManagerResult(*chosen);
    if (OpenWorkingDatabase())
        g.AtProgramStart = false;
    else
        arm();
}

void TDatabaseOpening::runHook(const std::function<void()> &hook, const char *what)
{
    if (hook)
        hook();
    else
        LogMissingHook(what);
}

void TDatabaseOpening::runHook(const std::function<void(db::Connection &)> &hook, const char *what,
                               db::Connection &conn)
{
    if (hook)
        hook(conn);
    else
        LogMissingHook(what);
}

void TDatabaseOpening::showNavCentre()
{
    if (!hooks_.showNavCentre) {
        LogMissingHook("The Navigation Centre");
        return;
    }
    try {
        hooks_.showNavCentre();
        return;
    } catch (const std::exception &e) {
        const QString message = QString::fromStdString(e.what());
        if (!message.toUpper().contains(QLatin1String("SCROLL BARS"))) {
            ShowErrorMessage(message, QStringLiteral("loading the Nav Centre"));
            return;
        }
        qCInfo(lcOpening).noquote() << "The Navigation Centre could not be made; once more:" << message;
    }
    // A window system that could not give the Navigation Centre its scroll
    // bars may manage a second time; otherwise the program cannot go on.
    try {
        hooks_.showNavCentre();
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromStdString(e.what()),
                         QStringLiteral("loading ") + QApplication::applicationDisplayName());
        emit terminateRequested();
    }
}

void OfferReleaseNotes()
{
    if (ReadSetting(QStringLiteral("Show Sport Release Notes"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1 &&
        ui::dialogs().confirm(QStringLiteral("You have just upgraded %1 , would you like to read the release notes "
                                             "for the new version?")
                                  .arg(QApplication::applicationDisplayName())))
        ShowReleaseNotes();
    WriteSetting(QStringLiteral("Show Sport Release Notes"), 0, QStringLiteral("I"), true, ProductKey);
}

bool TDatabaseOpening::fail(const QString &why)
{
    lastFailure = why;
    qCInfo(lcOpening).noquote() << "Opening failed:" << why;
    return false;
}

bool TDatabaseOpening::signIn()
{
    TGlobalState &g = Globals();
    const QString user = g.CommandLine.CommandLineUser, password = g.CommandLine.CommandLinePassword;
    int code = 3;
    SignedInUser signedIn;
    if (!user.isEmpty() && !password.isEmpty())
        code = CheckUserLogin(module_.MainFIBDatabase, user, password, &signedIn);
    if (code != LoginSignedIn) {
        if (!hooks_.loginDialog) {
            LogMissingHook("The login window");
            ui::dialogs().message(QStringLiteral("The login window is not available yet."), ui::Icon::Warning);
            return false;
        }
        const auto fromDialog = hooks_.loginDialog(user, password);
        if (!fromDialog)
            return false;
        signedIn = *fromDialog;
    }
    TUserRights &rights = UserRights();
    rights.SetUserID(signedIn.userId);
    rights.SetPassword(signedIn.password);
    rights.SetLevel(signedIn.level);
    module_.UserID = signedIn.userId;
    (void)rights.LoadFromLevel(module_.MainFIBDatabase);  // a level that cannot be read refuses every area: nothing that needs a right is allowed
    return true;
}

bool TDatabaseOpening::OpenWorkingDatabase()
{
    ++openings_;
    lastFailure.clear();
    TGlobalState &g = Globals();
    db::Connection &conn = module_.MainFIBDatabase;
    bool ok = false;
    std::unique_ptr<ui::WaitCursor> busyCursor;
    FirstTimeRun = ReadSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1;
    auto status = [&](const QString &text) {
        if (hooks_.status)
            hooks_.status(text);
    };
    try {
        do {
            // A connection that does not open is shown in the error box;
            // signing in on a closed connection could only fail again.
            if (!RunCommand([&] { module_.Connect(true); })) {
                fail(QStringLiteral("no connection"));
                break;
            }
            // What a program cut off while it worked left in the tables goes
            // before anyone works on the database.
            OpeningTidy tidy;
            tidy.unclean = TidyUncleanEndAtOpening(conn);
            logTidy(tidy.uncleanSummary());
            status(QStringLiteral("Logging into database.."));
            UserRights().Clear();
            try {
                if (!signIn()) {
                    fail(QStringLiteral("not signed in"));
                    break;
                }
            } catch (const std::exception &e) {
                ShowErrorMessage(QString::fromStdString(e.what()), QStringLiteral("logging into the database"));
                fail(QStringLiteral("sign-in error"));
                break;
            }
            status(QString());
            LoginTime = QDateTime::currentDateTime();
            // The hourglass from here on (the login dialog keeps the arrow).
            busyCursor = std::make_unique<ui::WaitCursor>();

            if (db::readOnly(conn, [](db::Transaction &tr) { return maintenance::UpgradeUnderway(tr); }) &&
                !ui::dialogs().confirm(
                    QStringLiteral("This database appears to be currently being updated by another user. You should "
                                   "wait until this process is completed before you can access the data. Do you "
                                   "wish to proceed anyway?"),
                    ui::Icon::Warning)) {
                fail(QStringLiteral("another workstation is upgrading"));
                break;
            }

            if (hooks_.bootstrapDatabase) {
                try {
                    hooks_.bootstrapDatabase(conn);
                } catch (const std::exception &e) {
                    ui::dialogs().message(QString::fromStdString(e.what()), ui::Icon::Error);
                }
            } else {
                LogMissingHook("BootstrapDatabase");
            }
            if (hooks_.upgradeDatabase) {
                bool upgraded = true;
                try {
                    upgraded = hooks_.upgradeDatabase(conn);
                } catch (const std::exception &e) {
                    ui::dialogs().message(QString::fromStdString(e.what()), ui::Icon::Error);
                }
                if (!upgraded) {
                    fail(QStringLiteral("the upgrade failed"));
                    break;
                }
            } else {
                LogMissingHook("UpgradeDatabase");
            }
            // Statistics rebuilds an import owed and did not end are finished
            // before anyone looks at the figures.
            if (StatsModuleExists()) {
                FinishOwedStatRebuildsAtOpening(conn, StatsModule(), tidy);
                logTidy(tidy.statSummary());
            }

            if (!g.ClientID.isEmpty()) {
                if (hooks_.applyClientConfig) {
                    status(QStringLiteral("Applying configuration file.."));
                    if (!hooks_.applyClientConfig(conn, g.ClientID)) {
                        g.ClientConfigPath.clear();
                        fail(QStringLiteral("client configuration missing"));
                        break;
                    }
                } else {
                    LogMissingHook("The client configuration file");
                }
            } else {
                g.ClientConfigPath.clear();
            }
            // The client configuration may have changed the levels. A level
            // that cannot be read refuses every area, which is what holds then.
            (void)UserRights().LoadFromLevel(conn);
            runHook(hooks_.expireOfficials, "The expiry of officials and accreditations", conn);

            if (!FirstTimeRun) {
                if (hooks_.importDefinitions) {
                    ImportingDefinitions = true;
                    if (hooks_.enableMainMenus)
                        hooks_.enableMainMenus(false);
                    status(QStringLiteral("Importing config files.."));
                    auto guard = qScopeGuard([&] {
                        ImportingDefinitions = false;
                        status(QString()); // the hint goes with the import, as it would with the next one
                        if (hooks_.enableMainMenus)
                            hooks_.enableMainMenus(true);
                    });
                    hooks_.importDefinitions(QDir(g.ReportDir).filePath(QStringLiteral("*.cfg")));
                    if (g.InterfaceLanguage != QLatin1String("EN"))
                        hooks_.importDefinitions(
                            QDir(QDir(g.ReportDir).filePath(g.InterfaceLanguage)).filePath(QStringLiteral("*.cfg")));
                    hooks_.importDefinitions(QDir(g.CustomReportDir).filePath(QStringLiteral("*.cfg")));
                } else {
                    LogMissingHook("The definition import");
                }
            }

            // The default sport: only its reports are shown.
            SetDefaultSportReports();
            if (g.DefaultSportKind == 6)
                runHook(hooks_.refreshStatsProductPaths, "The statistics product paths", conn);
            runHook(hooks_.setSportMenus, "The sport menus");
            // The customer's words in the report names, unless another
            // workstation works on the database (an unknown count is not 1).
            if (!TerminologyList().isEmpty()) {
                const int users = maintenance::ActiveUserCount(conn);
                if (users >= 0 && users <= 1)
                    // A failure is shown; the opening goes on with the names as they were.
                    (void)RunCommand(QStringLiteral("updating report names"), [&] {
                        (void)maintenance::UpdateReportTerminology([](const QString &t) { return ApplyTerminology(t); },
                                                                   g.InterfaceLanguage);
                    });
            }
            if (!g.ClientConfigPath.isEmpty())
                runHook(hooks_.storeClientLogos, "The client's logos", conn);
            runHook(hooks_.loadLogoAspectRatios, "The logos' aspect ratios", conn);
            db::inAction(conn, [](db::Transaction &tr) { members::ActivateFinancialMembersView(tr); });

            LoadIdctrlCopies(conn, g.Idctrl);
            runHook(hooks_.setLeagueMenuCaption, "The leagues menu caption");
            // The last choices default to the current season of this database,
            // so they follow its settings row.
            LoadLastChoices(LastChoices(), g.Idctrl.CurrentSeasonID);
            if (hooks_.caption)
                hooks_.caption(QApplication::applicationDisplayName());

            const bool wizardDue =
                db::readOnly(conn, [](db::Transaction &tr) { return SetupWizardDue(tr); }) || FirstTimeRun;
            g.HasNationalCustomFields =
                db::readOnly(conn, [](db::Transaction &tr) { return members::HasNationalCustomFields(tr); });
            if (wizardDue) {
                if (hooks_.startupWizard)
                    hooks_.startupWizard();
                else
                    LogMissingHook("The start-up wizard");
            } else if (hooks_.offerReleaseNotes) {
                hooks_.offerReleaseNotes();
            } else {
                OfferReleaseNotes();
            }
            runHook(hooks_.startupFixups, "The start-up fix-ups", conn);

            ok = true;
            showNavCentre();
        } while (false);
    } catch (const EPYCException &e) {
        ui::dialogs().message(e.message(), ui::Icon::Error);
        fail(e.message());
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromStdString(e.what()), QStringLiteral("opening the database"));
        fail(QString::fromStdString(e.what()));
    }
    busyCursor.reset();
    WriteSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey);
    // The working connection is the one the workstation's credentials choose;
    // it is already open unless a step closed it, and an open connection is
    // kept so that the shared data sets stay as they are. A failed connection
    // (shown) is a failed opening.
    if (ok && !module_.MainFIBDatabase.isConnected() && !RunCommand([&] { module_.Connect(g.UseAdminCredentials); })) {
        ok = false;
        fail(QStringLiteral("no connection"));
    }
    if (ok) {
        // The start is over: the Data Manager shown from now on reminds of
        // the backup first, of this database.
        StartUpFlag() = false;
        DataLocations().inUse = module_.DatabaseName();
        emit opened();
    } else {
        UserRights().Clear();
        module_.Disconnect();
        emit failed(lastFailure);
    }
    return ok;
}

} // namespace pennant
