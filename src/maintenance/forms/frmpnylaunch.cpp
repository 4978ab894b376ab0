/*
 * Shows the data locations in a grid with the selected one's paths and dates, and turns clicks,
 * keys, menu items and timer ticks into calls on a DataManager, which holds the state and does the
 * work. The constructor builds widgets and menus, the first show fills them through FormShow, and
 * each later activation refreshes them through FormActivate. Handlers run inside guarded, which
 * shows failures and refills the list. fillList selects the manager's current location with the
 * grid's signals blocked, so only a selection made outside such a block reaches showSelected and
 * switches location. A successful launch stores result_ and then accepts; a pending program update
 * rejects.
 */
#include "maintenance/forms/frmpnylaunch.h"

#include "maintenance/EngineSetup.h"
#include "maintenance/forms/LoginForm.h"
#include "maintenance/forms/UpgradeErrorForm.h"
#include "maintenance/forms/frmdialog.h"
#include "maintenance/forms/UpdateDownloadCommand.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Desktop.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/ShellHelpers.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace pennant {

namespace {
// The customer's words on a text set after the form set-up (which puts them on
// every caption the window was built with).
QString t(const QString &text)
{
    return ui::applyTerminology(text);
}
// Holds the location number on the description item. Rows follow the manager's sorted order, so a
// row index can't stand in for a location number.
constexpr int NumberRole = Qt::UserRole + 1;

// The environment with the program update of the Data Manager's window (the
// download with the wait window and its questions) when the caller gave none.
DataManagerEnvironment WithUpdateCommand(DataManagerEnvironment env)
{
    // A command supplied by the caller is kept. The title is captured by value because env is
    // moved on into the manager, and the command runs long after this function has returned.
    if (!env.upgradeNow) {
        const QString title = env.applicationTitle;
        env.upgradeNow = [title](const UpgradeRequest &request) { return RunProgramUpdate(request, title); };
    }
    return env;
}
} // namespace

void InstallDataManagerQuestions(DataManager &manager)
{
    // A question with a refusal and ask set to false only reports: the error appears and nullopt
    // goes back without an input box. With ask true the refusal comes first and the name is then
    // requested.
    manager.locationName = [](const LocationNameQuestion &question) -> std::optional<QString> {
        if (!question.refusal.isEmpty())
            ShowRefusal(question.refusal);
        if (!question.ask)
            return std::nullopt;
        return ui::dialogs().inputText(question.caption, question.prompt, question.suggested);
    };
    // Only Yes counts as consent; any other answer returns false.
    manager.launchNewerData = [](const QString &question) {
        return ui::dialogs().ask(question, ui::Button::Yes | ui::Button::No, ui::Icon::Warning) == ui::Button::Yes;
    };
}

// Order matters here. manager_ is initialised first because the header and menus read its
// environment, the menu bar and LocationMenu must exist before buildMenus, and the manager's
// questions are installed before the engine check. No location is listed yet; that waits for the
// first show event.
Tfrmpnylaunch::Tfrmpnylaunch(DataManagerEnvironment environment, QWidget *parent, LocationState &state)
    : ui::Form(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      manager_(WithUpdateCommand(std::move(environment)), state)
{
    setObjectName(QStringLiteral("frmpnylaunch"));
    setWindowTitle(QStringLiteral("Data Manager"));

    // Header band.
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("PnlHeader"));
    header->setFrameShape(QFrame::StyledPanel);
    auto *headerLayout = new QHBoxLayout(header);
    auto *headerLeft = new QLabel(manager_.environment().applicationTitle, header);
    lblpnlheader2 = new QLabel(header);
    lblpnlheader2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Logo = new QLabel(header);
    const QString logo = manager_.environment().dataManagerLogo;
    // The logo is optional: an empty path or a missing file leaves the label blank.
    if (!logo.isEmpty() && QFileInfo(logo).isFile())
        Logo->setPixmap(QPixmap(logo).scaledToHeight(48, Qt::SmoothTransformation));
    headerLayout->addWidget(headerLeft);
    headerLayout->addStretch();
    headerLayout->addWidget(lblpnlheader2);
    headerLayout->addWidget(Logo);

    InstructionLabel = new QLabel(this);
    EditHintLabel = new QLabel(QStringLiteral("Right mouse click to edit location details"), this);
    LabelLocations = new QLabel(this);

    LocationGrid = new QTableWidget(0, 2, this);
    LocationGrid->setObjectName(QStringLiteral("LocationGrid"));
    LocationGrid->setHorizontalHeaderLabels({t(QStringLiteral("No")), t(QStringLiteral("Description"))});
    LocationGrid->horizontalHeader()->hide();
    LocationGrid->verticalHeader()->hide();
    // The number column exists but stays hidden. Code that needs a row's number reads it from
    // column 1 under NumberRole.
    LocationGrid->setColumnHidden(0, true);
    LocationGrid->horizontalHeader()->setStretchLastSection(true);
    LocationGrid->verticalHeader()->setDefaultSectionSize(29);
    LocationGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    LocationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    LocationGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LocationGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see key presses before the table does, so Enter and typed characters aren't
    // consumed by the table's own keyboard handling.
    LocationGrid->installEventFilter(this);
    LocationGrid->setMinimumWidth(317);

    Launch = new QPushButton(QStringLiteral("Launch"), this);
    Launch->setObjectName(QStringLiteral("Launch"));
    Launch->installEventFilter(this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnExit = new QPushButton(QStringLiteral("Exit"), this);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("LocationPanel"));
    auto *panelLayout = new QFormLayout(panel);
    // Paths of any length: shortened in the middle, never widening the window.
    lblDataLocation = new ui::ElidedLabel(panel);
    lblBackupLocation = new ui::ElidedLabel(panel);
    lblDataLocation->setFullText(QStringLiteral("Unknown"));
    lblBackupLocation->setFullText(QStringLiteral("Unknown"));
    lblLastBackupDate = new QLabel(QStringLiteral("Unknown"), panel);
    lblLastVerificationDate = new QLabel(QStringLiteral("Unknown"), panel);
    for (QLabel *l : {lblDataLocation, lblBackupLocation})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panelLayout->addRow(QStringLiteral("Data Location:"), lblDataLocation);
    panelLayout->addRow(QStringLiteral("Backup Location:"), lblBackupLocation);
    panelLayout->addRow(QStringLiteral("Last Backup Date:"), lblLastBackupDate);
    panelLayout->addRow(QStringLiteral("Last Verification Date:"), lblLastVerificationDate);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Launch);
    buttons->addStretch();
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnExit);
    auto *middle = new QHBoxLayout;
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(LabelLocations);
    listColumn->addWidget(LocationGrid);
    listColumn->addWidget(EditHintLabel);
    middle->addLayout(listColumn);
    middle->addLayout(buttons);

    MenuBar = new QMenuBar(this);
    LocationMenu = new QMenu(this);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(MenuBar);
    layout->addWidget(header);
    layout->addWidget(InstructionLabel);
    layout->addLayout(middle);
    layout->addWidget(panel);

    UpdateCheckTimer = new QTimer(this);
    UpdateCheckTimer->setInterval(1000);
    // Single shot, so one start gives at most one check; the timeout handler starts it again
    // itself when it has to wait.
    UpdateCheckTimer->setSingleShot(true);
    TimerLaunch = new QTimer(this);
    // The short delay takes the launch out of FormActivate: it starts from the event loop once the
    // activation handler has finished.
    TimerLaunch->setInterval(10);
    TimerLaunch->setSingleShot(true);

    buildMenus();

    connect(Launch, &QPushButton::clicked, this, [this] { guarded([this] { LaunchClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { guarded([this] { ShowHelpTopic(this, 0, QStringLiteral("Data Manager")); }); });
    connect(LocationGrid, &QTableWidget::itemSelectionChanged, this, [this] { guarded([this] { showSelected(); }); });
    connect(LocationGrid, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { LaunchClick(); }); });
    connect(LocationGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        guarded([this, p] {
            LocationMenuPopup();
            // The point arrives in viewport coordinates, hence the viewport's mapping. popup
            // returns at once, so this guarded call ends while the menu is still open, and the
            // chosen item runs in a guarded call of its own. The items' visibility must be settled
            // before this line.
            LocationMenu->popup(LocationGrid->viewport()->mapToGlobal(p));
        });
    });
    connect(UpdateCheckTimer, &QTimer::timeout, this, [this] {
        // One question at a time: while another command or question of this
        // window is open the check waits; a launch on its way closes the
        // window, and the check is not asked at all.
        if (TimerLaunch->isActive() || manager_.launchRequested() || result_)
            return;
        // This window may itself be the active modal widget when it is run with exec, so only a
        // different modal window postpones the check.
        QWidget *modal = QApplication::activeModalWidget();
        if (busy_ > 0 || (modal && modal != this)) {
            UpdateCheckTimer->start();
            return;
        }
        // An update left pending by the check closes the window as a cancel, so no launch result
        // is handed over.
        guarded([this] {
            manager_.runUpdateCheck();
            if (manager_.updatePending())
                reject();
        });
    });
    connect(TimerLaunch, &QTimer::timeout, this, [this] { guarded([this] { LaunchClick(); }); });

    manager_.locationDialog = [this](const LocationDetails &proposal) {
        return RunLocationDialog(proposal, manager_, this);
    };
    InstallDataManagerQuestions(manager_);

    // Creation: the database engine check.
    CheckDatabaseEngine(manager_.environment().applicationTitle);
}

Tfrmpnylaunch::~Tfrmpnylaunch() = default;

// Registers an item under its original caption, stored as the object name. The visible text may
// change later, for instance through the customer's terminology, while action() still finds the
// item. An empty handler leaves the item unconnected, so choosing it does nothing.
QAction *Tfrmpnylaunch::addItem(QMenu *menu, const QString &caption, const std::function<void()> &handler, bool shown)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(caption);
    a->setVisible(shown);
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler] { guarded(handler); });
    actions_ << a;
    return a;
}

QAction *Tfrmpnylaunch::action(const QString &caption) const
{
    // The match is exact, ampersands included: "Change Master Password" is the Support menu's item
    // and "Change Master &Password" the location menu's. Were two captions equal, the one added
    // first would be returned.
    for (QAction *a : actions_)
        if (a->objectName() == caption)
            return a;
    return nullptr;
}

void Tfrmpnylaunch::buildMenus()
{
    const DataManagerEnvironment &env = manager_.environment();
    // Passes a hook on by value, so the item keeps the function present when the menus were built.
    // The lambdas below that call manager_.environment() look theirs up when they are triggered
    // instead. An unset hook gives an empty handler and, with the matching bool argument, a hidden
    // item.
    const auto hook = [](const std::function<void()> &f) { return f ? f : std::function<void()>(); };

    QMenu *file = MenuBar->addMenu(QStringLiteral("&File"));
    addItem(file, QStringLiteral("Language"),
            [this] {
                const DataManagerEnvironment &e = manager_.environment();
                // A false answer from chooseLanguage, such as after a cancel, skips both follow-up
                // hooks. Each of them is optional and tested separately.
                if (e.chooseLanguage && e.chooseLanguage()) {
                    if (e.updateStatusBar)
                        e.updateStatusBar();
                    if (e.languageChanged)
                        e.languageChanged();
                }
            },
            bool(env.chooseLanguage));
    QAction *sep = file->addSeparator();
    // The separator is named and registered like an item so that FormShow can hide it together
    // with Language.
    sep->setObjectName(QStringLiteral("LanguageSeparator"));
    actions_ << sep;
    addItem(file, QStringLiteral("&Remove Location"), [this] { RemoveLocation1Click(); });
    QMenu *add = file->addMenu(QStringLiteral("&Add Location"));
    addItem(add, QStringLiteral("Load Existing Database(or Backup File)"), [this] { AddExistingLocation1Click(); });
    addItem(add, QStringLiteral("Make New Database"), [this] { MakeNewLocation1Click(); });
    addItem(file, QStringLiteral("Edit &Published Locations"), {}, false);
    addItem(file, QStringLiteral("&Update Locations from Main Workstation"), [this] { UpdateFromMainWorkstationClick(); },
            false);
    addItem(file, QStringLiteral("Check/Repair Tables..."), hook(env.checkRepair), bool(env.checkRepair));
    addItem(file, QStringLiteral("&Backup/Restore/Compact..."),
            [this] {
                manager_.environment().backupRestoreCompact();
                // Paths, dates and the list may differ after this command, so the whole window is
                // set up again, which can also restart the update check timer.
                FormShow();
            },
            bool(env.backupRestoreCompact));
    file->addSeparator();
    addItem(file, QStringLiteral("E&xit"), [this] { reject(); });

    QMenu *support = MenuBar->addMenu(QStringLiteral(" &Support"));
    // Whether the master password item is offered is decided anew each time the menu opens, not
    // once at construction.
    connect(support, &QMenu::aboutToShow, this, [this] { guarded([this] { PennantrySupport1Click(); }); });
    addItem(support, QStringLiteral("&Zip and Email..."), hook(env.zipAndEmail), bool(env.zipAndEmail));
    addItem(support, QStringLiteral("&Upgrade Pennantry Vudorer..."), [this] { upgrade(); }, bool(env.upgradeNow));
    addItem(support, QStringLiteral("View &Upgrade Log..."), [this] { viewUpgradeLog(); });
    addItem(support, QStringLiteral("&Support Website"), [this] { ShellOpenFile(manager_.environment().supportWebsite); });
    addItem(support, QStringLiteral("Change Master Password"), [this] { changeMasterPassword(); }, false);

    QMenu *setup = MenuBar->addMenu(QStringLiteral("S&etup"));
    addItem(setup, QStringLiteral("&Manager Settings..."), {}, false);
    addItem(setup, QStringLiteral("&Workstation Settings..."),
            [this] {
                // The window is set up again only when the settings command returns true.
                if (manager_.environment().workstationSettings())
                    FormShow();
            },
            bool(env.workstationSettings));

    QMenu *help = MenuBar->addMenu(QStringLiteral("&Help"));
    addItem(help, QStringLiteral("&Version Check..."), hook(env.versionCheck), bool(env.versionCheck));
    addItem(help, QStringLiteral("&User Guide..."), [this] { ShowHelpTopic(this, 0, QStringLiteral("Data Manager")); });
    // Unlike the other optional hooks this one has a fallback, so the item stays visible without a
    // hook.
    addItem(help, QStringLiteral("&Release Notes..."), env.releaseNotes ? env.releaseNotes : std::function<void()>(ShowReleaseNotes));
    addItem(help, QStringLiteral("Licence Agreement..."), hook(env.licenceAgreement), bool(env.licenceAgreement));
    addItem(help, QStringLiteral("Crystal Reports Version..."), {}, false);
    addItem(help, QStringLiteral("System Info..."), hook(env.systemInfo), bool(env.systemInfo));
    addItem(help, QStringLiteral("About.."), hook(env.about), bool(env.about));
    addItem(help, QStringLiteral("Network Mappings"),
            [this] {
                const QStringList lines = manager_.networkMappings();
                if (!lines.isEmpty())
                    ui::dialogs().message(lines.join(QLatin1Char('\n')), ui::Icon::Information);
            },
            false);
    addItem(help, QStringLiteral("Show Active Forms"), hook(env.showActiveForms), false);

    addItem(LocationMenu, QStringLiteral("&Edit Details"), [this] { EditDetailsClick(); });
    addItem(LocationMenu, QStringLiteral("Exp&lore Location"), [this] { exploreLocation(); });
    addItem(LocationMenu, QStringLiteral("Change Master &Password"), {}, false);
    addItem(LocationMenu, QStringLiteral("Remove Custom Reports"), [this] { manager_.removeCustomReports(); }, false);
}

void Tfrmpnylaunch::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // Later show events, after the window was hidden for example, don't repeat the set-up. The
    // flag is set before FormShow runs, so a show event arriving during the set-up can't start it
    // twice.
    if (!shown_) {
        shown_ = true;
        guarded([this] { FormShow(); });
    }
}

void Tfrmpnylaunch::changeEvent(QEvent *event)
{
    ui::Form::changeEvent(event);
    // isActiveWindow drops the event sent on losing activation. The zero timer moves the work out
    // of event delivery and into the event loop. activating_ matters because a question opened by
    // the activation gives the focus back when it closes, which would otherwise queue another
    // activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && shown_ && !activating_)
        QTimer::singleShot(0, this, [this] { guarded([this] { FormActivate(); }); });
}

// Sets up everything that depends on settings or the manager's state. It runs at the first show
// and again after commands that may have changed either, so it must stay repeatable: it only sets
// texts and visibility, refills the list and restarts a timer.
void Tfrmpnylaunch::FormShow()
{
    const bool languages =
        ReadSetting(QStringLiteral("Show Languages"), true, QStringLiteral("B"), true, ProductKey).toBool();
    if (QAction *a = action(QStringLiteral("Language")))
        a->setVisible(languages && bool(manager_.environment().chooseLanguage));
    if (QAction *a = action(QStringLiteral("LanguageSeparator")))
        a->setVisible(languages && bool(manager_.environment().chooseLanguage));

    const QSignalBlocker block(LocationGrid); // filling the list connects to no database
    // A remembered location that does not answer is still selected, and the
    // window is set up all the same.
    RunCommand(EveryFailureIn(QStringLiteral("the Data Manager")), [this] { manager_.show(); });
    if (QAction *a = action(QStringLiteral("&Upgrade Pennantry Vudorer..."))) {
        a->setVisible(manager_.allowUpdates() && bool(manager_.environment().upgradeNow));
        // Only the visible text takes the application title; the object name keeps the original
        // caption, so the lookup above works on the next call too.
        a->setText(t(QStringLiteral("&Upgrade") + QLatin1Char(' ') + manager_.environment().applicationTitle +
                     QStringLiteral("...")));
    }
    fillList();
    setWindowTitle(t(manager_.caption()));
    lblpnlheader2->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (manager_.environment().updateStatusBar)
        manager_.environment().updateStatusBar();
    // Starting a timer that is already running restarts its interval, so several calls in quick
    // succession still lead to one check.
    if (manager_.updateCheckWanted())
        UpdateCheckTimer->start();
}

void Tfrmpnylaunch::fillList()
{
    // selectRow would emit itemSelectionChanged and lead through showSelected to a location
    // switch. The blocker silences the grid's own signals only; the model still updates the
    // display. Blockers nest, so callers may hold one as well.
    const QSignalBlocker block(LocationGrid);
    const QList<int> numbers = manager_.sortedNumbers();
    LocationGrid->setRowCount(int(numbers.size()));
    for (int row = 0; row < numbers.size(); ++row) {
        const int n = numbers[row];
        auto *number = new QTableWidgetItem(QString::number(n));
        auto *description = new QTableWidgetItem(manager_.table()[n].Description);
        description->setData(NumberRole, n);
        // setItem takes ownership and deletes the item it replaces, so refilling leaks nothing.
        LocationGrid->setItem(row, 0, number);
        LocationGrid->setItem(row, 1, description);
    }
    LocationGrid->setColumnWidth(1, numbers.size() < 7 ? 317 : 300);
    LabelLocations->setText(t(manager_.locationsLabel()));
    const int current = manager_.state().current;
    // indexOf gives -1 when the current location isn't listed, which leads to the cleared
    // selection below.
    const int row = int(numbers.indexOf(current));
    if (row >= 0) {
        LocationGrid->selectRow(row);
        // Keeps three rows visible above the selection in a list of seven or more: with row 5
        // selected, row 2 is scrolled to the top. Rows 0 to 2 need no offset, and row - 3 would be
        // negative there.
        if (numbers.size() >= 7 && row >= 3)
            LocationGrid->scrollToItem(LocationGrid->item(row - 3, 1), QAbstractItemView::PositionAtTop);
    } else {
        LocationGrid->clearSelection();
    }
    // With the signals blocked, the selection made above updates no labels, so the details are put
    // up here.
    showView(manager_.view());
}

QList<int> Tfrmpnylaunch::listedNumbers() const
{
    QList<int> numbers;
    for (int row = 0; row < LocationGrid->rowCount(); ++row)
        numbers << LocationGrid->item(row, 1)->data(NumberRole).toInt();
    return numbers;
}

int Tfrmpnylaunch::selectedNumber() const
{
    const auto rows = LocationGrid->selectionModel()->selectedRows(1);
    // Returns 0 for no selection; showSelected and EditDetailsClick both treat 0 as "no location".
    return rows.isEmpty() ? 0 : rows.first().data(NumberRole).toInt();
}

void Tfrmpnylaunch::selectNumber(int number)
{
    // A number that isn't listed gives -1 and leaves the selection as it was.
    const int row = int(listedNumbers().indexOf(number));
    if (row >= 0)
        LocationGrid->selectRow(row); // the selection change shows the location
}

void Tfrmpnylaunch::showSelected()
{
    const int n = selectedNumber();
    // Selecting the location that is already current must not make the manager show it a second
    // time.
    if (n == 0 || n == manager_.state().current)
        return;
    ui::WaitCursor hourglass;
    const DataManager::LocationView view = manager_.showLocation(n);
    // The normal cursor is back before the labels change, since the slow part is showLocation.
    hourglass.restore();
    showView(view);
}

void Tfrmpnylaunch::showView(const DataManager::LocationView &view)
{
    InstructionLabel->setText(t(view.instruction));
    lblDataLocation->setFullText(view.dataLocation);
    lblBackupLocation->setFullText(view.backupLocation);
    lblLastBackupDate->setText(t(view.lastBackup));
    lblLastVerificationDate->setText(t(view.lastVerification));
    Launch->setEnabled(view.launchEnabled);
    Launch->setToolTip(view.launchHint);
    // The caption varies with the view, but the lookup goes by object name and is unaffected.
    if (QAction *a = action(QStringLiteral("Check/Repair Tables...")))
        a->setText(t(view.checkRepairCaption));
}

void Tfrmpnylaunch::FormActivate()
{
    // Several zero timers may have been queued before the first one ran, so the test in
    // changeEvent alone isn't enough.
    if (activating_)
        return;
    {
        activating_ = true;
        // Clears the flag on every way out of the block, including an exception from fillList; a
        // flag left set would stop all later activations.
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done{activating_};
        if (QAction *a = action(QStringLiteral("Edit &Published Locations")))
            a->setVisible(false);
        if (QAction *a = action(QStringLiteral("&Update Locations from Main Workstation")))
            a->setVisible(false);
        // A failure of the activation is shown here, and a database it made
        // is launched all the same.
        RunCommand(EveryFailureIn(QStringLiteral("the Data Manager")), [this] { manager_.activate(); });
        fillList();
    }
    if (manager_.launchRequested()) {
        // The request is cleared before the timer starts, so it leads to one launch only. From
        // here the active timer is what tells the update check that a launch is on its way.
        manager_.clearLaunchRequest();
        TimerLaunch->start();
    }
}

void Tfrmpnylaunch::LaunchClick()
{
    // A click or Enter may come before the delayed launch; stopping the timer prevents a second
    // launch while this one is asking its questions.
    TimerLaunch->stop();
    if (auto result = manager_.launch()) {
        // Stored before accept, because closing ends exec and the caller then reads launchResult.
        // An empty result from launch leaves the window open.
        result_ = std::move(result);
        accept();
    }
}

void Tfrmpnylaunch::RemoveLocation1Click()
{
    // Blocked for the whole command, so that no grid selection change can switch location while
    // the manager is altering its table. If the command throws, fillList below is skipped and
    // guarded does the refill.
    const QSignalBlocker block(LocationGrid);
    manager_.removeLocation();
    fillList();
}

void Tfrmpnylaunch::AddExistingLocation1Click()
{
    const QSignalBlocker block(LocationGrid);
    manager_.addExistingLocation();
    fillList();
}

void Tfrmpnylaunch::MakeNewLocation1Click()
{
    const QSignalBlocker block(LocationGrid);
    manager_.makeNewLocation();
    fillList();
}

void Tfrmpnylaunch::EditDetailsClick()
{
    if (manager_.state().current == 0)
        return;
    const QSignalBlocker block(LocationGrid);
    // A location that could not be published was changed all the same: it is
    // shown anew either way.
    RunCommand(EveryFailureIn(QStringLiteral("the Data Manager")),
               [this] { manager_.editLocationDetails(0, {}, {}); });
    // Called directly because the current number hasn't changed: showSelected would return early
    // and the edited details would stay stale.
    manager_.showLocation(manager_.state().current);
    fillList();
}

void Tfrmpnylaunch::UpdateFromMainWorkstationClick()
{
    const QSignalBlocker block(LocationGrid);
    manager_.updateFromMainWorkstation(true);
    fillList();
}

void Tfrmpnylaunch::exploreLocation()
{
    const QString folder = manager_.exploreFolder();
    if (folder.isEmpty())
        return;
    // fromLocalFile turns the path into a proper file URL, escaping characters that a plain string
    // would have interpreted as URL syntax.
    if (!sys::openUrl(QUrl::fromLocalFile(folder)))
        ShowErrorMessage(QStringLiteral("There seems to be a problem opening the folder, %1").arg(folder));
}

void Tfrmpnylaunch::LocationMenuPopup()
{
    const bool any = manager_.table().count() > 0;
    // The results are used without a null test, so these captions must match the ones in
    // buildMenus character for character.
    action(QStringLiteral("&Edit Details"))->setVisible(any);
    action(QStringLiteral("Exp&lore Location"))->setVisible(any);
    action(QStringLiteral("Change Master &Password"))->setVisible(false);
    action(QStringLiteral("Remove Custom Reports"))->setVisible(manager_.isDevelopmentCopy());
}

void Tfrmpnylaunch::PennantrySupport1Click()
{
    action(QStringLiteral("Change Master Password"))->setVisible(manager_.masterPasswordWanted());
}

void Tfrmpnylaunch::changeMasterPassword()
{
    const DataManagerEnvironment &env = manager_.environment();
    // Without a credentials hook the login form starts from default-constructed credentials.
    const DatabaseCredentials c = env.databaseCredentials ? env.databaseCredentials(true) : DatabaseCredentials{};
    TLoginForm login(nullptr, this);
    login.SetServerLoginMode(c.user, c.password, env.testServerLogin, {}, env.credentialsFileName);
    login.exec();
}

void Tfrmpnylaunch::viewUpgradeLog()
{
    const QString folder = manager_.specstrapFolder();
    // A viewer supplied by the environment replaces the built-in form, and no database connection
    // is opened for it.
    if (manager_.environment().viewUpgradeLog) {
        manager_.environment().viewUpgradeLog(folder);
        return;
    }
    // The log of the selected location's database, read with the
    // administrator's credentials while the window is open.
    const std::unique_ptr<db::Connection> connection = manager_.administratorConnection();
    // Without a connection the command ends here and no form is opened.
    if (!connection)
        return;
    // The form works on the connection by reference. Being declared after it, the form is
    // destroyed first, and that order must be kept.
    maintenance::TUpgradeErrorForm form(*connection, this);
    form.SpecstrapFolder = folder;
    form.exec();
}

void Tfrmpnylaunch::upgrade()
{
    manager_.upgradeCommand();
    // Closes the window just as the timed check does when an update is pending.
    if (manager_.updatePending())
        reject();
}

// Returning true swallows the event; everything not handled here goes on to the base class.
bool Tfrmpnylaunch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LocationGrid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            guarded([this] { LaunchClick(); });
            return true;
        }
        const QString text = key->text();
        // Arrow and function keys carry no text and Ctrl combinations usually give control
        // characters, so they still reach the table. A printable character is swallowed even when
        // numberForKey returns 0 and nothing is selected.
        if (text.size() == 1 && text.at(0).isPrint()) {
            guarded([this, text] {
                if (const int n = manager_.numberForKey(text.at(0)))
                    selectNumber(n);
            });
            return true;
        }
    }
    if (watched == Launch && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A push button emits clicked for the left button only, so Shift with the right button has
        // to be caught at the press.
        if (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ShiftModifier)) {
            guarded([this] { LaunchClick(); });
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void Tfrmpnylaunch::guarded(const std::function<void()> &work)
{
    // Nothing may leave a handler of this window: an exception passing through
    // the event loop would end the program. A refusal is shown as the message it
    // carries, anything else in the standard error box; the list is shown anew
    // so that it matches what the locations file holds now.
    struct Busy {
        // A depth rather than a flag, because a handler's dialog runs a nested event loop in which
        // another handler may start: the count goes 1, 2, 1, and the update check keeps waiting
        // until it is back to 0.
        int &depth;
        explicit Busy(int &d) : depth(d) { ++depth; }
        ~Busy() { --depth; }
    } busy{busy_};
    // A true result means the work went through, and the refill below is skipped; commands that
    // change the list refill it themselves.
    if (RunCommand(EveryFailureIn(QStringLiteral("the Data Manager")), work))
        return;
    try {
        fillList();
    } catch (const std::exception &) {
        // the list keeps what it showed
    }
}

void Tfrmpnylaunch::done(int result)
{
    // Both accept and reject end up here. The timers stop before the manager is told and the
    // dialog closes, so neither a check nor a launch can start on a closed window.
    UpdateCheckTimer->stop();
    TimerLaunch->stop();
    manager_.closing();
    ui::Form::done(result);
}

} // namespace pennant
