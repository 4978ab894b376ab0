/*
 * Supplies the steps of program start and the callbacks through which the database opening reaches
 * its windows. ApplyCommandLine fills the program-wide state that later steps read, so it comes
 * before anything that depends on the client id, the report folders or the administrator switch.
 * DefaultOpeningHooks then ties the opening to the Data Manager, the login dialog, the upgrade
 * runner and the definition import. Commands that may fail mostly go through RunCommand, so that a
 * failure becomes a result the start can act on.
 */
#include "app/Startup.h"
#include "platform/settings/DataFolder.h"

#include "core/Credentials.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/FixupRoutines.h"
#include "app/DatabaseOpening.h"
#include "app/MailWindows.h"
#include "app/MemberWindows.h"
#include "app/ConfigurationWindows.h"
#include "core/ClientConfig.h"
#include "core/KeyAllocation.h"
#include "core/Pictures.h"
#include "core/SystemConfiguration.h"

#include "maintenance/forms/BackupDataManager.h"
#include "maintenance/forms/DataManagerLaunch.h"
#include "maintenance/forms/LoginForm.h"
#include "maintenance/forms/SupportMessageEditor.h"
#include "maintenance/SupportMail.h"
#include "maintenance/MachineSetup.h"
#include "maintenance/Upgrade.h"
#include "shell/forms/WaitForm.h"
#include "ladders/DefinitionImport.h"
#include "platform/machine/MachineServices.h"
#include "platform/sys/CrashReport.h"
#include "core/ErrorBox.h"

#include <platform/db/Services.h>
#include <platform/settings/SettingsStore.h>
#include <platform/dialogs/Dialogs.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QTimer>

#include <malloc.h>

Q_DECLARE_LOGGING_CATEGORY(lcOpening)

namespace pennant {

void InstallCredentialCipher()
{
    SetCredentialCipher([](const QString &text) { return EncryptText(text); });
}

QString ProgramLogFolder()
{
    return settings::userDataFolder();
}

maintenance::SupportPackage CrashReportPackage(const QString &report, const QStringList &files)
{
    const TGlobalState &g = Globals();
    maintenance::SupportPackage package;
    package.zipName = report;
    package.files = files;
    package.subject = g.CrashReportSubject;
    package.description = g.CrashReportMessage;
    // The installed reporter's subject and message replace the program-wide ones set above, which
    // serve when no reporter exists.
    if (const sys::CrashReporter *reporter = sys::CrashReporter::instance()) {
        package.subject = reporter->subject();
        package.description = reporter->message();
    }
    package.senderAddress = maintenance::MachineSenderAddress();
    return package;
}

maintenance::SupportEditorOptions CrashReportEditorOptions()
{
    maintenance::SupportEditorOptions options;
    options.applicationTitle = QApplication::applicationDisplayName();
    options.supportAddress = maintenance::ReadSupportEmailOptions().supportAddress;
    options.windowTitle = QStringLiteral("Send Error Report");
    // The %1 in this text and the next is left unfilled here.
    options.sentText = QStringLiteral("The %1 error report has been emailed to Kestrelby.");
    options.cancelledText = QStringLiteral("The error report has not been sent. It is kept at %1.");
    return options;
}

void SendCrashReport(const QString &report, const QStringList &files)
{
    // The editor belongs to whichever window is active; with none active the owner is null and it
    // opens as a window of its own.
    maintenance::OpenSupportMessageEditor(CrashReportPackage(report, files), CrashReportEditorOptions(),
                                          QApplication::activeWindow());
}

void CreateMainDataModule(TMaindataModule &module)
{
    (void)RunCommand({.shows = CommandShows::Refusals}, [&] { module.MainDataModuleCreate(); });
    (void)RunCommand([&] { module.LoadImageList(); });
}

bool ChooseLanguageAndGlyphs()
{
    if (!ChooseInterfaceLanguage())
        return false;
    // The language can be chosen before the main data module exists, and then there is no image
    // list to reload.
    if (MaindataModuleExists())
        (void)RunCommand([] { MaindataModule().LoadImageList(); });
    // The result of the reload is dropped on purpose: the language has already been changed, so
    // the caller must still treat it as chosen.
    return true;
}

void ApplyCommandLine(const QStringList &arguments)
{
    TGlobalState &g = Globals();
    // The parsed command line is kept whole, and the fields below are copies of parts of it. A
    // later change to CommandLine does not reach them.
    g.CommandLine = ParseCommandLine(arguments);
    g.ClientID = g.CommandLine.ClientID;
    g.ReportDir = g.CommandLine.ReportDir;
    g.CustomReportDir = g.CommandLine.CustomReportDir;
    g.TestMode = g.CommandLine.TestMode;
    g.UseAdminCredentials = g.CommandLine.UseAdminCredentials;
    qCInfo(lcOpening).noquote() << "Command line:" << DescribeCommandLine(arguments);
}

QStringList PrepareDatabaseServer(int installationType)
{
    QStringList done;
    // Other installation types leave the service and the firewall untouched and return an empty
    // list.
    if (installationType != 1 && installationType != 2)
        return done;
    sys::MachineServices &machine = sys::machineServices();
    const sys::MachineActionResult service = machine.startDatabaseService();
    done << service.message;
    // The result says what failed or which command to run.
    if (!service.done)
        ShowErrorMessage(QStringLiteral("The Firebird Server Service doesn't appear to be running on this computer. An "
                                        "attempt to start it from the program has failed. This may be a problem unless "
                                        "you are running data from another machine as the server.\n\n") +
                         service.message);
    // The rule is added even when the service did not start. Type 1 therefore returns one line and
    // type 2 returns two.
    if (installationType == 2)
        done << machine.addFirewallRule(QStringLiteral("gds_db"), 3050).message;
    for (const QString &line : done)
        qCInfo(lcOpening).noquote() << line;
    return done;
}

bool WarnOfLargeFonts(bool largeFonts, bool showFontWarning)
{
    // Both conditions must hold; the result tells the caller whether the person has seen the
    // message.
    if (!largeFonts || !showFontWarning)
        return false;
    ui::dialogs().message(QStringLiteral("Your system has large fonts installed. Screens may not display correctly\nif "
                                         "you do not use small fonts. This option may be accessed through the Windows "
                                         "Control Panel display settings."),
                          ui::Icon::Warning);
    return true;
}

qint64 AllocatedMemoryBytes()
{
#if defined(__GLIBC__)
    // Large blocks that malloc maps directly are counted in hblkhd and not in uordblks, so the two
    // are added. mallinfo2 has size_t fields, where the int fields of mallinfo would wrap on large
    // totals.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#else
    return 0;
#endif
}

void StartMemoryDisplay(QWidget *window)
{
    auto *timer = new QTimer(window);
    timer->setInterval(50);
    // The window is the context object as well as the timer's parent, so the connection ends with
    // it and the captured pointer is not used afterwards.
    QObject::connect(timer, &QTimer::timeout, window, [window] {
        window->setWindowTitle(QStringLiteral("%1 (Bytes=%2)")
                                   .arg(QApplication::applicationDisplayName())
                                   .arg(AllocatedMemoryBytes()));
    });
    timer->start();
}

namespace {
// Catches status tips on their way to the main window. Being a child of that window, the filter is
// freed with it; it does not own the panel, which must last as long as tips can arrive.
class HintFilter : public QObject
{
public:
    HintFilter(QWidget *window, QLabel *panel) : QObject(window), window_(window), panel_(panel) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::StatusTip) {
            // Qt sends an empty tip when the mouse leaves a control, and that clears the panel.
            panel_->setText(static_cast<QStatusTipEvent *>(event)->tip());
            // True stops the event here; otherwise the main window would also show the tip in its
            // status bar.
            return true;
        }
        return false;
    }

private:
    QWidget *window_;
    QLabel *panel_;
};
} // namespace

void ShowHintsIn(QWidget *mainWindow, QLabel *hintPanel)
{
    mainWindow->installEventFilter(new HintFilter(mainWindow, hintPanel));
}

// Collects what the Data Manager needs as plain values and callbacks. The values are those of the
// moment of the call, so the environment is built anew for each opening of the window, while the
// callbacks look up their data when they are run.
DataManagerEnvironment DataManagerEnvironmentOfTheShell()
{
    DataManagerEnvironment env;
    env.applicationTitle = QApplication::applicationDisplayName();
    env.programVersion = QApplication::applicationVersion();
    env.clientId = Globals().ClientID;
    env.systemLogin = Globals().UseAdminCredentials;
    env.defaultSportId = Globals().DefaultSport;
    if (!Globals().ClientConfigPath.isEmpty()) {
        // The client configuration's defaults for a database made now.
        const TGlobalState &g = Globals();
        // Filled by position: the order must match the fields of NewDatabaseDefaults, and two
        // swapped flags of the same type would still compile.
        env.clientDefaults = NewDatabaseDefaults{g.NewDBUseTeamsAsUmpires, g.NewDBUseClubsAsUmpires,
                                                 g.NewDBUseUmpirePayments,  g.NewDBDefaultState,
                                                 g.NewDBDefaultCountry,     g.DefaultReportHeaderText,
                                                 g.DefaultReportFooterText};
    }
    // Read at each request, so the environment itself carries no user name or password.
    env.databaseCredentials = [](bool administrator) {
        const ServerCredentials c = ReadDatabaseCredentials(administrator);
        return DatabaseCredentials{c.user, c.password};
    };
    env.offerReleaseNotes = [] { OfferReleaseNotes(); };
    env.credentialsFileName = Globals().CommandLine.CredentialsFileName;
    env.testServerLogin = [](const QString &user, const QString &password, bool showError) {
        // Without showError the test answers quietly with true or false. With it, the check runs
        // inside RunCommand, which reports the failure and whose result is the answer.
        if (!showError)
            return TestServerLogin(user, password);
        return RunCommand([&] { CheckServerLogin(user, password); });
    };
    // The main window's own commands, offered in the Data Manager's menus too.
    env.about = [] { MainCommands().Run(MainCommand::About1Click); };
    env.systemInfo = [] { MainCommands().Run(MainCommand::SystemInfo1Click); };
    env.licenceAgreement = [] { MainCommands().Run(MainCommand::LicenceAgreement1Click); };
    // Looked up at each use because the Data Manager can be open before a main window exists. The
    // callbacks below do nothing when it returns null.
    const auto mainWindow = []() -> TPennantryMainForm * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *main = qobject_cast<TPennantryMainForm *>(w))
                return main;
        return nullptr;
    };
    env.showActiveForms = [mainWindow] {
        if (TPennantryMainForm *main = mainWindow())
            main->ShowActiveForms();
    };
    env.updateStatusBar = [mainWindow] {
        if (TPennantryMainForm *main = mainWindow())
            main->UpdateStatusBar();
    };
    env.chooseLanguage = ChooseLanguageAndGlyphs;
    env.languageChanged = [mainWindow] {
        if (TPennantryMainForm *main = mainWindow())
            main->LanguageChanged();
    };
    maintenance::SupportEditorOptions support;
    support.applicationTitle = env.applicationTitle;
    support.supportAddress = maintenance::ReadSupportEmailOptions().supportAddress;
    // Comes after the environment's fields are set, so the backup commands receive them filled.
    // The editor options are captured by value because the local is gone when the command runs.
    maintenance::InstallBackupCommands(env, nullptr, [support](const maintenance::SupportPackage &package) {
        maintenance::OpenSupportMessageEditor(package, support, QApplication::activeWindow());
    });
    return env;
}

TWaitFormUpgradeProgress::TWaitFormUpgradeProgress(QWidget *parent) : m_form(parent) {}

void TWaitFormUpgradeProgress::setFirstLine(const QString &text) { m_form.setLine(0, text); }
void TWaitFormUpgradeProgress::setSecondLine(const QString &text) { m_form.setLine(1, text); }

void TWaitFormUpgradeProgress::showProgressBar(int minimum, int maximum)
{
    m_form.setRange(maximum); // shows the bar and makes room for it
    // setRange takes just the maximum, so the minimum is set directly on the bar afterwards.
    m_form.ProgressBar->setMinimum(minimum);
}

void TWaitFormUpgradeProgress::setProgressPosition(int position) { m_form.setPosition(position); }
void TWaitFormUpgradeProgress::show() { m_form.showNow(); }
void TWaitFormUpgradeProgress::bringToFront() { m_form.raise(); }
void TWaitFormUpgradeProgress::close() { m_form.close(); }

namespace {

// Runs one of the upgrade runners on the opened database.
bool RunUpgradeRunner(db::Connection &conn, QWidget *parent, bool bootstrap)
{
    // Declared before the runner, which reaches it through a raw pointer in the options, so it is
    // destroyed after the runner.
    TWaitFormUpgradeProgress progress(parent);
    maintenance::UpgradeOptions options;
    options.programFolder = QCoreApplication::applicationDirPath();
    options.logFolder = ProgramLogFolder();
    // Uses programFolder, which must be set first.
    options.bootstrapFolder = maintenance::BootstrapFolderFor(conn.database(), options.programFolder);
    options.applicationTitle = QApplication::applicationDisplayName();
    options.forceAll = maintenance::UpgradeForceFlag(QCoreApplication::arguments());
    options.progress = &progress;
    // The sweep interval is set through the services manager of the server
    // that holds the database, with the administrator's credentials.
    if (const db::DatabaseLocation location = db::SplitDatabaseLocation(conn.database()); location.onServer()) {
        // Reached when the database name includes a server. For a plain local path sweepService
        // keeps its initial values.
        const ServerCredentials admin = ReadDatabaseCredentials(true);
        options.sweepService.server = location.server;
        options.sweepService.user = admin.user;
        options.sweepService.password = admin.password;
    }
    // The runner reports its own failures: no crash report while it works.
    options.hooks.crashReporterActive = [] {
        // Answers false when no reporter is installed, so the runner need not tell that case from
        // a switched-off one.
        return sys::CrashReporter::instance() && sys::CrashReporter::instance()->isActive();
    };
    options.hooks.setCrashReporter = [](bool active) {
        if (sys::CrashReporter *reporter = sys::CrashReporter::instance())
            reporter->setActive(active);
    };
    // The error report goes to support through the message editor.
    options.supportAddress = maintenance::ReadSupportEmailOptions().supportAddress;
    options.hooks.openMessageEditor = [](const maintenance::SupportMessage &message) {
        QVariant messageId;
        // The message needs its key from the Messages table before the editor can open. If the key
        // cannot be allocated, RunCommand reports it and no editor appears.
        if (!RunCommand(QStringLiteral("preparing the error report"),
                        [&] { messageId = NextTableID(QStringLiteral("Messages"), true); }))
            return;
        ComposeMessage(message.to, message.subject, message.attachments, messageId);
    };
    // Created once the options are complete, including the hooks and the progress window.
    maintenance::UpgradeRunner runner(options);
    // What the run could not do is shown once it is over, however it ended.
    bool done = false;
    // done is assigned inside the call, so it stays false when the runner is left by an exception.
    // The bootstrap flag picks which of the two runs is made.
    RunShowingRefusals(runner.refusals(),
                       [&] { done = bootstrap ? runner.BootstrapDatabase() : runner.UpgradeDatabase(); });
    return done;
}

} // namespace

namespace {

// The wait window of the definition import, created once a file needs
// processing.
class DefinitionImportWait : public WaitProgress {
public:
    void setLine(int line, const QString &text) override
    {
        // The window appears with the first line of text, so an import that has nothing to report
        // never flashes an empty window.
        if (!form_) {
            form_ = std::make_unique<TWaitForm>();
            form_->show();
        }
        form_->setLine(line, text);
        form_->raise();
        // Painted at once; no events are processed while the opening runs.
        form_->repaint();
    }
    // The range, position and cancel calls do nothing: this window shows text alone, and an import
    // during the opening cannot be stopped by the person.
    void setRange(int) override {}
    void setPosition(int) override {}
    void setCancellable(const QString &) override {}
    bool cancelled() const override { return false; }

private:
    std::unique_ptr<TWaitForm> form_;
};

// The definition files of one folder of the opening: the report folder's own
// names keep the history older databases hold; the language subfolder and
// the custom folder keep their own.
void ImportDefinitionsAtOpening(const QString &pattern)
{
    const TGlobalState &g = Globals();
    // The pattern is a folder with a file mask, and path() drops the mask. Cleaning both sides
    // makes "C:/Reports/" and "C:/Reports" compare equal.
    const QString folder = QDir::cleanPath(QFileInfo(pattern).path());
    // A folder setting that is empty matches nothing.
    const auto same = [&](const QString &other) { return !other.isEmpty() && folder == QDir::cleanPath(other); };
    QString prefix;
    // The first match wins. With ReportDir "C:/Reports" and language "de", files directly in that
    // folder get no prefix, while those in "C:/Reports/de" get "DE\". A folder that matches none
    // of the three also gets no prefix.
    if (same(g.ReportDir))
        prefix.clear();
    else if (same(QDir(g.ReportDir).filePath(g.InterfaceLanguage)))
        prefix = g.InterfaceLanguage.toUpper() + QLatin1Char('\\');
    else if (same(g.CustomReportDir))
        prefix = QStringLiteral("CUSTOM\\");
    DefinitionImportWait wait;
    const reports::DefinitionImportResult result =
        reports::ImportDefinitions(MaindataModule().MainFIBDatabase, pattern, prefix, wait);
    // The import has finished by now; its errors are shown one by one and do not stop the opening.
    for (const QString &error : result.errors)
        ui::dialogs().message(error, ui::Icon::Error);
}

} // namespace

// Fills the callbacks the database opening calls at its various steps. Several capture the parent
// as a plain pointer, so it must outlive the returned hooks or be null.
OpeningHooks DefaultOpeningHooks(QWidget *parent)
{
    OpeningHooks hooks;
    // Builds the environment at each call, so the client id and the administrator switch are those
    // in force when the window opens.
    hooks.chooseDatabase = [parent]() { return RunDataManager(DataManagerEnvironmentOfTheShell(), parent); };
    hooks.loginDialog = [parent](const QString &user, const QString &password) -> std::optional<SignedInUser> {
        TLoginForm form(&MaindataModule().MainFIBDatabase, parent);
        form.UserIDEdit->setText(user);
        form.PasswordEdit->setText(password);
        // An empty result means the person cancelled, which the opening can tell from a signed-in
        // user.
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.signedInUser();
    };
    // Both hooks use the same runner; the last argument chooses between creating the structure
    // (true) and upgrading it (false).
    hooks.bootstrapDatabase = [parent](db::Connection &conn) { return RunUpgradeRunner(conn, parent, true); };
    hooks.upgradeDatabase = [parent](db::Connection &conn) { return RunUpgradeRunner(conn, parent, false); };
    // This call and the next set further hooks in the same object. An assignment below to a hook
    // they had already set would replace theirs.
    InstallMemberOpeningHooks(hooks);
    InstallStartupFixups(hooks);
    hooks.applyClientConfig = [](db::Connection &conn, const QString &clientId) {
        QString skipped;
        const bool applied = RunCommand({.shows = CommandShows::Refusals},
                                        [&] { skipped = ApplyClientConfigAtOpening(conn, clientId); });
        // Skipped items are reported apart from a refusal: skipped is filled when the call returns
        // normally, so after a refusal it is empty and no second message follows.
        if (!skipped.isEmpty())
            ui::dialogs().message(skipped, ui::Icon::Error);
        return applied;
    };
    hooks.storeClientLogos = [](db::Connection &conn) { StoreClientLogos(conn); };
    hooks.loadLogoAspectRatios = [](db::Connection &conn) { LoadLogoAspectRatios(conn); };
    hooks.refreshStatsProductPaths = [](db::Connection &conn) { RefreshStatsProductPaths(conn); };
    hooks.startupWizard = [parent] { RunStartupWizard(parent, true); };
    hooks.importDefinitions = [](const QString &pattern) { ImportDefinitionsAtOpening(pattern); };
    return hooks;
}

} // namespace pennant
