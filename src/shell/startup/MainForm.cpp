/*
 * Builds the main window and carries it from the start-up settings to an open database and back.
 * ReadWorkstationSettings has to fill the program-wide state first, because the constructor takes
 * the skin name, the installation type and the font warning from it. The constructor fills the
 * opening hooks its caller left empty, hands them to TDatabaseOpening and builds the panels and
 * menus; the first showEvent arms the opening. By default the opening shows the Navigation Centre
 * through showNavCentre, and its databaseClosed signal disconnects, clears the user's rights and
 * arms the opening again. While navCentre_ is set, closeEvent closes the database instead of the
 * program.
 */
#include "shell/startup/MainForm.h"

#include "shell/GlobalState.h"
#include "shell/MailSettings.h"
#include "shell/MaindataModule.h"
#include "shell/forms/FormDataSets.h"
#include "shell/forms/FormSetup.h"
#include "shell/services/WorkstationSettings.h"
#include "shell/startup/AboutBox.h"
#include "shell/startup/MainCommands.h"
#include "shell/startup/Startup.h"
#include "shell/startup/NavCentreForm.h"

#include <platform/settings/SettingsStore.h>
#include <platform/ui/Dialogs.h>
#include <platform/ui/Hooks.h>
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
#include <cmath>

namespace pennant {

// Values from the command line win: ReportDir, CustomReportDir and ClientID are read from the
// settings only while they are still empty, so ApplyCommandLine has to run before this. It also
// needs the QApplication, for the printer list and the display name.
void ReadWorkstationSettings()
{
    TGlobalState &g = Globals();
    auto read = [](const char *name, const QVariant &def, const char *kind) {
        return ReadSetting(QString::fromUtf8(name), def, QString::fromUtf8(kind), true, LauncherKey);
    };
    g.SkinName = read("Skin Name", QStringLiteral("Lillian"), "S").toString();
    // An installation type of 4 set beforehand is kept; any other value is replaced by the stored
    // one, or by 0 when none is stored.
    if (g.InstallationType != 4)
        g.InstallationType = read("Server_Setup", 0, "I").toInt();
    g.ReportShading = read("Report Shading", true, "B").toBool();
    g.HideMissingReports = read("Hide Missing Reports", true, "B").toBool();
    g.RememberFormSizes = read("Remember Form Sizes", true, "B").toBool();
    g.RegistrationName = read("Registration_Name", QString(), "S").toString();
    TWorkstationValues &w = WorkstationValues();
    w.ViewPending = read("View Pending", 0, "I").toInt();
    // This switch is stored as a number and only 1 turns it on: a stored 2 reads as off.
    w.RestrictYear = read("Restrict Year", 0, "I").toInt() == 1;
    w.ClearanceYear = read("Clearance Year", QDate::currentDate().year(), "I").toInt();
    w.ExtraFilters = read("Extra Filters", 0, "I").toInt() == 1;
    g.ShowLanguages = read("Show Languages", true, "B").toBool();
    bool ok = false;
    // The stored value is an exponent: 2 gives 4 * 1024 = 4096 bytes, 0 gives 1024 and 7 gives
    // 131072. A value outside 0 to 7, or one that is not a number, gives 4096.
    const int pageSize = read("Page Size", 2, "I").toInt(&ok);
    g.NewDatabasePageSize = ok && pageSize >= 0 && pageSize < 8 ? int(std::pow(2, pageSize)) * 1024 : 4096;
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
    w.ProgramFolder = settings::programFolder();
    // Report folders: beside the program when neither the switch nor the
    // setting names one (created, and remembered in the setting).
    const auto folder = [&](QString &dir, const char *setting, const char *name) {
        // A folder already named only gets its closing slash, "D:/Reports" becoming "D:/Reports/";
        // the setting is not rewritten.
        if (!dir.isEmpty()) {
            if (!dir.endsWith(QLatin1Char('/')))
                dir += QLatin1Char('/');
            return;
        }
        const QString made = QDir(settings::programFolder()).filePath(QString::fromUtf8(name));
        // When the folder cannot be made, dir stays empty and the setting is left alone, so the
        // next start tries again.
        if (QDir().mkpath(made)) {
            dir = made + QLatin1Char('/');
            WriteSetting(QString::fromUtf8(setting), dir, QStringLiteral("S"), true, LauncherKey);
        }
    };
    folder(g.ReportDir, "Report_Dir", "Reports");
    folder(g.CustomReportDir, "Custom_Report_Dir", "Custom Reports");
    w.TempFolder = QDir::tempPath();
    w.ShowFontWarning = read("Show Font Warning", true, "B").toBool();
    if (g.ClientID.isEmpty())
        g.ClientID = read("ClientID", QString(), "S").toString();
    // Tested after both sources have been read, so "0000" means no client id whether it came from
    // the command line or the setting, and the configuration step below is skipped.
    if (g.ClientID == QLatin1String("0000"))
        g.ClientID.clear();
    w.CrashReportSubject = QApplication::applicationDisplayName() + QStringLiteral(" Error Log from ") + g.RegistrationName;
    // The client configuration: "config.sll" beside the program, else the
    // client's own one under "Config Files". A client id is a plain name: one
    // that would lead out of that folder names no configuration.
    g.ClientConfigPath.clear();
    if (!g.ClientID.isEmpty()) {
        const QDir program(settings::programFolder());
        // QFileInfo::fileName keeps what follows the last slash, so "a/b" gives "b" and fails the
        // comparison. "." and ".." would pass it and are refused by name; the backslash is tested
        // separately because it is a separator only on Windows.
        const bool plainName = QFileInfo(g.ClientID).fileName() == g.ClientID && g.ClientID != QLatin1String(".") &&
                               g.ClientID != QLatin1String("..") && !g.ClientID.contains(QLatin1Char('\\'));
        g.ClientConfigPath = program.filePath(QStringLiteral("config.sll"));
        // The file beside the program wins whatever the id looks like. Otherwise the path is set
        // without a look at the disk, so ClientConfigPath may name a file that does not exist;
        // here only an id that is not a plain name leaves it empty.
        if (!QFileInfo::exists(g.ClientConfigPath))
            g.ClientConfigPath = plainName ? program.filePath(QStringLiteral("Config Files/") + g.ClientID +
                                                              QStringLiteral("/config.sll"))
                                           : QString();
        if (!plainName)
            qCWarning(lcShell).noquote() << "The client id" << g.ClientID << "is not a plain name";
        if (QFileInfo::exists(g.ClientConfigPath))
            LogMissingHook("The client configuration's window title, sport, words and report texts");
    }
    LoadSmtpSettings();
}

// No database is opened here: opening_ is only created and connected, and showEvent arms it.
// PrepareDatabaseServer, near the end, can show an error box before the window itself is visible.
TPennantryMainForm::TPennantryMainForm(TMaindataModule &module, OpeningHooks hooks, QWidget *parent)
    : QMainWindow(parent), module_(module)
{
    setObjectName(QStringLiteral("PennantryMainForm"));
    setWindowTitle(QApplication::applicationDisplayName());
    Globals().LargeFonts = !IsScreen96Dpi();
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
    // Each default is set only where the caller left the hook empty, and before hooks is moved
    // into the opening. The lambdas use panels_ and mainMenus_, which are filled further down, so
    // the opening must not call them before it is armed.
    if (!hooks.showNavCentre)
        hooks.showNavCentre = [this] { showNavCentre(); };
    if (!hooks.status)
        hooks.status = [this](const QString &t) { panels_[0]->setText(ui::applyTerminology(t)); };
    if (!hooks.enableMainMenus)
        hooks.enableMainMenus = [this](bool enabled) { EnableMainMenus(enabled); };
    if (!hooks.caption)
        hooks.caption = [this](const QString &title) { setWindowTitle(title); };
    opening_ = new TDatabaseOpening(module, std::move(hooks), this);
    connect(opening_, &TDatabaseOpening::terminateRequested, this, [] { QApplication::quit(); });
    connect(opening_, &TDatabaseOpening::opened, this, [this] { UpdateStatusBar(); });
    // A failed opening signed nobody in: the user's panel is cleared.
    connect(opening_, &TDatabaseOpening::failed, this, [this] { UpdateStatusBar(); });
    mdi_ = new QMdiArea(this);
    mdi_->setBackground(QColor(0x2f, 0x5f, 0x8f));
    setCentralWidget(mdi_);
    // Taken by reference so that the labels land in panels_; UpdateStatusBar and the status hook
    // use them without a null test.
    for (auto &p : panels_) {
        p = new QLabel(this);
        statusBar()->addWidget(p, 1);
    }
    buildMenus();
    resize(1024, 700);
    ShowHintsIn(this, panels_[0]);
    // The memory display of the switch "hm".
    if (Globals().CommandLine.MemoryDisplay)
        StartMemoryDisplay(this);
    PrepareDatabaseServer(Globals().InstallationType);
    WarnOfLargeFonts(Globals().LargeFonts, WorkstationValues().ShowFontWarning);
}

// Both handlers capture this window but are held outside it. Left in place, they would call into a
// destroyed object at the next key press or the next form shown.
TPennantryMainForm::~TPennantryMainForm()
{
    SetFormKeyHandler({});
    ui::skinController().setSkinFormHandler({});
}

bool TPennantryMainForm::FormKeyDown(QWidget *form, QKeyEvent *key)
{
    if (key->key() != Qt::Key_F12)
        return false;
    CopyFormSQLToClipboard(form);
    return true;
}

void TPennantryMainForm::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(this, event))
        QMainWindow::keyPressEvent(event);
}

// The setting is read again for each form instead of being taken from Globals().SkinName, so a
// name changed while the program runs reaches the forms shown afterwards.
void TPennantryMainForm::PYCSkinControllerSkinForm(QWidget *form, QString &skinName, bool &useSkin)
{
    skinName = ReadSetting(QStringLiteral("Skin Name"), QStringLiteral("Coffee"), QStringLiteral("S"), true, LauncherKey)
                   .toString();
    useSkin = true;
    if (form && form != this)
        ApplySkinToForm(form, skinName);
}

// Menus appear in the order in which the command list first names them: commands in menus A, B, A
// give two menus, A with two entries. Only these go into mainMenus_, so File and Help stay usable
// while EnableMainMenus has the others switched off.
void TPennantryMainForm::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    QMap<QString, QMenu *> menus;
    for (const TMainCommand &c : MainCommands().commands()) {
        QMenu *&m = menus[c.menu];
        if (!m) {
            m = menuBar()->addMenu(c.menu);
            mainMenus_ << m;
        }
        // The action keeps a copy of the name and looks the command up at each click, so a window
        // installed with SetHandler after the menus were built is still found.
        const QString name = c.name;
        m->addAction(c.caption, this, [name] { MainCommands().Run(name); });
    }
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About"), this, [this] {
        const TCommandLine &c = Globals().CommandLine;
        TAboutBox box(AboutEdition(), opening_->LoginTime, c.BetaSwitch && !c.NoBetaSwitch, this);
        box.exec();
    });
    help->addAction(QStringLiteral("&System Info"), this, [this] {
        TSystemInfoForm info(this);
        info.exec();
    });
}

QString TPennantryMainForm::AboutEdition()
{
    // The default sport is made current first, on a connection of its own
    // when no database is open; when none can be reached the edition stays as
    // last known.
    try {
        // Remembered before connecting, so that the guard closes only a connection made here, also
        // when one of the calls below throws. A database the user has open is left connected.
        const bool connected = module_.MainFIBDatabase.isConnected();
        if (connected || (!module_.DatabaseName().isEmpty() && module_.Connect(true, nullptr))) {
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
    // Reached with an empty edition_ when no database has supplied a name yet; the name then comes
    // from the default sport already held in Globals().
    if (edition_.isEmpty())
        GetSportDisplayName(Globals().DefaultSportKind, edition_);
    return edition_;
}

void TPennantryMainForm::EnableMainMenus(bool value)
{
    for (QMenu *m : mainMenus_)
        m->setEnabled(value);
}

// An empty UserID means that nobody is signed in. The three values are filled in by one arg()
// call, so a user id that itself contains "%2" is shown as it stands.
void TPennantryMainForm::UpdateStatusBar()
{
    const TUserRights &r = UserRights();
    if (!r.UserID.isEmpty())
        panels_[1]->setText(ui::applyTerminology(QStringLiteral("User %1 logged in at %2 %3")
                                                     .arg(r.UserID,
                                                          opening_->LoginTime.time().toString(QStringLiteral("hh:mm:ss")),
                                                          opening_->LoginTime.date().toString(QStringLiteral("dd/MM/yyyy")))));
    else
        panels_[1]->clear();
}

// The subwindow owns the form and is deleted on close. navCentre_ is a QPointer and turns null by
// itself at that moment, which is what lets closeEvent accept the next close.
void TPennantryMainForm::showNavCentre()
{
    auto *nav = new TNavCentreForm;
    navCentre_ = nav;
    QMdiSubWindow *sub = mdi_->addSubWindow(nav, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(nav, &TNavCentreForm::databaseClosed, this, [this, sub] {
        module_.Disconnect();
        UserRights().Clear();
        panels_[1]->clear();
        // Deleted later and not at once, because the signal being handled comes from the form
        // inside this subwindow.
        sub->deleteLater();
        opening_->arm(); // the choice of database comes back
    });
    sub->show();
    // The top is held at 0 so that the title bar stays in reach: an area 400 high and a window 500
    // high would otherwise give -50.
    sub->move((mdi_->width() - sub->width()) / 2, std::max(0, (mdi_->height() - sub->height()) / 2));
    emit navCentreShown();
}

void TPennantryMainForm::BringProgramToFront()
{
    if (isMinimized())
        showNormal();
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

// Show events come again whenever the window is hidden and shown, so shownOnce_ keeps a later one
// from arming the opening a second time. After that only databaseClosed arms it.
void TPennantryMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    SetupForm(this);
    if (!shownOnce_) {
        shownOnce_ = true;
        opening_->arm(); // the first opening starts one second after the window is shown
    }
}

void TPennantryMainForm::closeEvent(QCloseEvent *event)
{
    // Closing is refused outright while definitions are being imported, before the Navigation
    // Centre is asked anything.
    if (opening_->ImportingDefinitions) {
        event->ignore();
        return;
    }
    // The event is ignored whatever the user answers: on Yes the database closes and the window
    // stays for the next choice, on No nothing changes.
    if (navCentre_) {
        navCentre_->CloseDatabase(false);
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace pennant
