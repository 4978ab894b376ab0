/*
 * Runs a backup, restore or validation of one database in a single window whose mode (0, 1 or 2)
 * decides which button, options and log show. A setup method has to come first: it creates the
 * BackupRestoreIB object in m_work that does the work, and without it the run methods return at
 * once. Each run is framed by BeginRun and EndRun, which set m_running, the bar and the status
 * line. The work runs on the window's own thread, so the progress methods process events to keep
 * the window painted, and m_running keeps it from being closed meanwhile.
 */
#include "maintenance/forms/BackupRestoreIBForm.h"

#include "maintenance/BackupCommands.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennant::maintenance {

using ui::applyTerminology;

namespace {

// Refusals are shown like every other refusal of the program; nothing has
// changed when they come. Other failures leave the command.
const CommandFailures RefusalsShown{.shows = CommandShows::Refusals};

} // namespace

BackupRestoreIBForm::BackupRestoreIBForm(QWidget *parent) : Form(parent)
{
    // It sizes itself to its mode (fitToLog) and keeps no position.
    setRemembersPosition(false);
    setWindowTitle(QStringLiteral("Backup Database"));
    resize(425, 463);
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    BackupButton = new QPushButton(QStringLiteral("&Backup"), this);
    RestoreButton = new QPushButton(QStringLiteral("&Restore"), this);
    ValidateButton = new QPushButton(QStringLiteral("&Validate"), this);
    top->addWidget(BackupButton);
    top->addWidget(RestoreButton);
    top->addWidget(ValidateButton);
    top->addStretch();
    root->addLayout(top);

    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    auto *grid = new QGridLayout(options);
    DatabaseEdit = new QLineEdit(options);
    auto *browseDatabase = new QToolButton(options);
    browseDatabase->setText(QStringLiteral("..."));
    browseDatabase->setToolTip(QStringLiteral("Choose the database file"));
    grid->addWidget(new QLabel(QStringLiteral("Database Name"), options), 0, 0);
    grid->addWidget(DatabaseEdit, 0, 1);
    grid->addWidget(browseDatabase, 0, 2);
    m_backupFileLabel = new QLabel(QStringLiteral("BackupFile Name"), options);
    BackupFileEdit = new QLineEdit(options);
    m_browseBackupFile = new QToolButton(options);
    m_browseBackupFile->setText(QStringLiteral("..."));
    m_browseBackupFile->setToolTip(QStringLiteral("Choose the backup file"));
    grid->addWidget(m_backupFileLabel, 1, 0);
    grid->addWidget(BackupFileEdit, 1, 1);
    grid->addWidget(m_browseBackupFile, 1, 2);
    root->addWidget(options);

    m_statusHeading = new QLabel(QStringLiteral("Status"), this);
    root->addWidget(m_statusHeading);
    // The status line never asks for more width than the window has: a long
    // path in it is shortened in the middle instead.
    m_statusText = new ui::ElidedLabel(this);
    m_statusText->setObjectName(QStringLiteral("StatusLine"));
    root->addWidget(m_statusText);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->hide();
    root->addWidget(m_progressBar);
    EngineLog = new QPlainTextEdit(this);
    EngineLog->setReadOnly(true);
    root->addWidget(EngineLog, 1);

    GroupBoxValidate = new QGroupBox(QStringLiteral("Validation Options"), this);
    auto *checks = new QGridLayout(GroupBoxValidate);
    const char *names[8] = {"Limbo Transactions", "Check DB",  "Ignore Checksum", "Kill Shadows",
                            "Mend DB",            "Sweep DB",  "Validate DB",     "Validate Full"};
    // The position in names is the index by which RunValidation reads the boxes, so the two orders
    // have to change together. Two boxes go in a row: index 5, "Sweep DB", lands in row 2, column
    // 1.
    for (int i = 0; i < 8; ++i) {
        CheckBox[i] = new QCheckBox(QString::fromLatin1(names[i]), GroupBoxValidate);
        checks->addWidget(CheckBox[i], i / 2, i % 2);
    }
    GroupBoxValidate->hide();
    root->addWidget(GroupBoxValidate);

    // Without the log the free room goes below the bar, not into the boxes.
    m_spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    root->addItem(m_spacer);

    auto *bottom = new QHBoxLayout;
    CheckKeepSyncCode = new QCheckBox(QStringLiteral("Keep First Sync Code"), this);
    CheckKeepSyncCode->hide();
    bottom->addWidget(CheckKeepSyncCode);
    bottom->addStretch();
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    bottom->addWidget(CloseButton);
    root->addLayout(bottom);

    // Closing goes through this timer so that the handler that asks for it can return first and
    // its caller can still read the result.
    TimerClose = new QTimer(this);
    TimerClose->setInterval(10);
    TimerClose->setSingleShot(true);
    connect(TimerClose, &QTimer::timeout, this, [this] { done(QDialog::Accepted); });

    connect(BackupButton, &QPushButton::clicked, this, &BackupRestoreIBForm::BackupButtonClick);
    connect(RestoreButton, &QPushButton::clicked, this, &BackupRestoreIBForm::RestoreButtonClick);
    connect(ValidateButton, &QPushButton::clicked, this, &BackupRestoreIBForm::ValidateButtonClick);
    connect(browseDatabase, &QToolButton::clicked, this, &BackupRestoreIBForm::BrowseDatabaseClick);
    connect(m_browseBackupFile, &QToolButton::clicked, this, &BackupRestoreIBForm::BrowseBackupFileClick);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

BackupRestoreIBForm::~BackupRestoreIBForm() = default;

// Prepares the window for any of the three modes. Calling it again replaces m_work, and the
// results of the earlier run go with it.
void BackupRestoreIBForm::SetupForLocation(const BackupLocation &location, const BackupEnvironment &environment,
                                           const QString &backupFile, int mode, bool quiet)
{
    m_work = std::make_unique<BackupRestoreIB>(location, environment, this);
    m_work->Quiet = quiet;
    m_mode = mode;
    DatabaseEdit->setText(location.Location);
    BackupFileEdit->setText(backupFile);
    // Keeping the first sync code is offered only for a restore, and only in a development
    // program.
    CheckKeepSyncCode->setVisible(mode == 1 && BackupRestoreIB::isDevelopmentProgram(environment.programPath));
    static const char *captions[3] = {"Database Backup", "Database Restore", "Database Validation"};
    // The bound keeps the index inside the three captions, whatever mode is passed.
    setCaption(QString::fromLatin1(captions[qBound(0, mode, 2)]));
    GroupBoxValidate->setVisible(mode == 2 && environment.showValidationSettings);
    // The engine's lines are the validation's result; backup and restore show
    // their progress instead.
    EngineLog->setVisible(mode == 2);
    fitToLog();
    setStatus(QString());
    placeButtons();
    // Comes after m_work is set, because the location and environment to search are read from it.
    removeStalePartials(backupFile);
}

// The validation-only setup: it hides the backup file row and ticks "Validate DB" and "Validate
// Full", so a run does a full validation even when the options are not shown.
void BackupRestoreIBForm::SetupForValidation(const BackupLocation &location, const BackupEnvironment &environment,
                                             const QString &databaseName)
{
    m_work = std::make_unique<BackupRestoreIB>(location, environment, this);
    m_work->Quiet = false;
    m_mode = 2;
    m_backupFileLabel->hide();
    BackupFileEdit->hide();
    m_browseBackupFile->hide();
    DatabaseEdit->setText(databaseName);
    GroupBoxValidate->setVisible(environment.showValidationSettings);
    // With the options box below it the log gets a fixed height, which leaves the box its room.
    if (environment.showValidationSettings)
        EngineLog->setFixedHeight(113);
    CheckBox[6]->setChecked(true);
    CheckBox[7]->setChecked(true);
    setCaption(QStringLiteral("Database Validation"));
    EngineLog->setVisible(true);
    fitToLog();
    setStatus(QString());
    placeButtons();
    removeStalePartials(QString());
}

// Has to be called again whenever the log is shown or hidden, since both the spacer and the window
// height depend on it. Without the log the height is what the layout asks for, but at least 220: a
// hint of 180 gives 220, one of 260 stays 260.
void BackupRestoreIBForm::fitToLog()
{
    // isHidden() tells what was set on the log itself. isVisible() would be false here as long as
    // the window has not been shown.
    const bool log = !EngineLog->isHidden();
    m_spacer->changeSize(0, 0, QSizePolicy::Minimum, log ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    // A layout does not notice a changed spacer by itself; without this the size hint below could
    // still be the old one.
    layout()->invalidate();
    resize(width(), log ? 463 : qMax(220, layout()->sizeHint().height()));
}

void BackupRestoreIBForm::placeButtons()
{
    // Only the button of the mode shows, in the first button's place.
    BackupButton->setVisible(m_mode == 0);
    RestoreButton->setVisible(m_mode == 1);
    ValidateButton->setVisible(m_mode == 2);
}

// False before a setup as well, so a caller cannot tell "not set up" from "not restored" by this
// alone.
bool BackupRestoreIBForm::RestoreSucceeded() const
{
    return m_work && m_work->RestoreSucceeded;
}

bool BackupRestoreIBForm::ValidationCompleted() const
{
    return m_work && m_work->validationCompleted();
}

QDateTime BackupRestoreIBForm::LastVerifyDate() const
{
    return m_work ? m_work->lastVerifyDate() : QDateTime();
}

// The backup started by code instead of the button. It shows the window when needed, hands the
// zip's name back through zipFile and returns whether the backup was made.
bool BackupRestoreIBForm::RunBackup(const QString &databaseName, const QString &backupFile, QString &zipFile,
                                    bool showMessage, const QString &targetFolder)
{
    if (!m_work)
        return false;
    if (!isVisible())
        show();
    BackupButton->setEnabled(false);
    BeginRun(QStringLiteral("Backing up %1").arg(databaseName));
    // Set only when runBackup returns, and before RaiseZipNotMoved, so a zip that could not be
    // moved does not turn a finished backup into a failed one.
    bool ok = false;
    {
        ui::WaitCursor busy;
        RunCommand([&] {
            ok = m_work->runBackup(databaseName, backupFile, zipFile, showMessage, targetFolder);
            RaiseZipNotMoved(m_work->zipNotMoved());
        });
    }
    EndRun(ok ? QStringLiteral("Backup completed") : QStringLiteral("Backup not completed"), ok);
    BackupButton->setEnabled(true);
    // The timer fires from the event loop, so the caller has the return value before the window
    // closes.
    if (CloseAfterBackup)
        TimerClose->start();
    return ok;
}

// Passes the ticked boxes to the work and returns whether the database was found healthy. False
// can also mean that the validation did not run to its end; ValidationCompleted() tells the two
// apart.
bool BackupRestoreIBForm::RunValidation()
{
    if (!m_work)
        return false;
    EngineLog->clear();
    ValidationChoices c;
    c.limboTransactions = CheckBox[0]->isChecked();
    c.checkDb = CheckBox[1]->isChecked();
    c.ignoreChecksum = CheckBox[2]->isChecked();
    c.killShadows = CheckBox[3]->isChecked();
    c.mendDb = CheckBox[4]->isChecked();
    c.sweepDb = CheckBox[5]->isChecked();
    c.validateDb = CheckBox[6]->isChecked();
    c.validateFull = CheckBox[7]->isChecked();
    BeginRun(QStringLiteral("Validating %1").arg(DatabaseEdit->text()));
    // Reset so that a run that breaks off does not keep the verdict of the one before.
    m_healthy = false;
    {
        ui::WaitCursor busy;
        RunCommand([&] { m_healthy = m_work->runValidation(DatabaseEdit->text(), c); });
    }
    // The order of the tests matters: m_healthy says something about errors only once the run has
    // completed and has really validated. A run that only swept is therefore reported as a sweep
    // and not as "no errors found".
    if (!m_work->validationCompleted())
        EndRun(QStringLiteral("Validation not completed"), false);
    else if (!m_work->validationFindings().validated)
        EndRun(m_work->validationFindings().swept ? QStringLiteral("Sweep completed; nothing validated")
                                                  : QStringLiteral("Completed; nothing validated"),
               m_healthy);
    else
        EndRun(m_healthy ? QStringLiteral("Validation completed: no errors found")
                         : QStringLiteral("Validation completed: errors were found"),
               m_healthy);
    return m_healthy;
}

// The clean-up sits in destructors so that it also happens when backupButton throws. They run in
// reverse order: the wait cursor goes first, then End reports the result, then Enable frees the
// button.
void BackupRestoreIBForm::BackupButtonClick()
{
    if (!m_work)
        return;
    RunCommand(RefusalsShown, [this] {
        BackupButton->setEnabled(false);
        struct Enable
        {
            QPushButton *b;
            ~Enable() { b->setEnabled(true); }
        } enable{BackupButton};
        bool ok = false;
        BeginRun(QStringLiteral("Backing up %1").arg(DatabaseEdit->text()));
        // Holds a pointer to ok, not its value, because the result is known only later. ok has to
        // be declared before this object so that it still exists when the destructor reads it.
        struct End
        {
            BackupRestoreIBForm *f;
            bool *ok;
            ~End() { f->EndRun(*ok ? QStringLiteral("Backup completed") : QStringLiteral("Backup not completed"), *ok); }
        } end{this, &ok};
        ui::WaitCursor busy;
        ok = m_work->backupButton(DatabaseEdit->text(), BackupFileEdit->text());
        // Not reached when backupButton throws, so after a refusal the window stays open with its
        // status line.
        if (CloseAfterBackup)
            TimerClose->start();
        // Comes last, so that ok and the closing timer are already set whatever it raises.
        RaiseZipNotMoved(m_work->zipNotMoved());
    });
}

// Restores the backup file into the database named in the window. The sync code box counts only
// when it is both visible and ticked, so a tick left in a hidden box has no effect.
void BackupRestoreIBForm::RestoreButtonClick()
{
    if (!m_work)
        return;
    RunCommand(RefusalsShown, [this] {
        // Events are still processed during the run, so without these locks the names could be
        // edited or a second restore started while the first is working.
        RestoreButton->setEnabled(false);
        CloseButton->setEnabled(false);
        DatabaseEdit->setEnabled(false);
        BackupFileEdit->setEnabled(false);
        CheckKeepSyncCode->setEnabled(false);
        struct Enable
        {
            BackupRestoreIBForm *f;
            ~Enable()
            {
                f->RestoreButton->setEnabled(true);
                f->CloseButton->setEnabled(true);
                f->DatabaseEdit->setEnabled(true);
                f->BackupFileEdit->setEnabled(true);
                f->CheckKeepSyncCode->setEnabled(true);
            }
        } enable{this};
        BeginRun(QStringLiteral("Restoring %1").arg(DatabaseEdit->text()));
        // Whether the database was restored, also when keeping its first sync
        // code failed after.
        struct End
        {
            BackupRestoreIBForm *f;
            ~End()
            {
                const bool ok = f->m_work->RestoreSucceeded;
                f->EndRun(ok ? QStringLiteral("Restore completed") : QStringLiteral("Restore not completed"), ok);
            }
        } end{this};
        ui::WaitCursor busy;
        (void)m_work->restore(DatabaseEdit->text(), BackupFileEdit->text(),
                              CheckKeepSyncCode->isVisible() && CheckKeepSyncCode->isChecked());
        // The work decides whether the window closes after a restore; otherwise it stays open with
        // the result.
        if (m_work->closeRequested())
            TimerClose->start();
    });
}

void BackupRestoreIBForm::ValidateButtonClick()
{
    if (!m_work)
        return;
    CloseButton->setEnabled(false);
    ValidateButton->setEnabled(false);
    const bool healthy = RunValidation();
    // No message appears for a run that did not complete; the status line alone says so.
    // RunValidation has already returned, so the wait cursor is gone when the message opens.
    if (m_work->validationCompleted())
        ui::dialogs().message(ValidationClosingText(m_work->validationFindings()),
                              healthy ? ui::Icon::Information : ui::Icon::Warning);
    CloseButton->setEnabled(true);
    ValidateButton->setEnabled(true);
}

void BackupRestoreIBForm::BrowseDatabaseClick()
{
    const QString start = DatabaseEdit->text().isEmpty() ? QString() : FolderOf(DatabaseEdit->text());
    const QString chosen =
        ui::dialogs().openFileName(QStringLiteral("Locating Database"), start, BackupRestoreIB::databaseFilter());
    if (!chosen.isEmpty())
        DatabaseEdit->setText(chosen);
}

void BackupRestoreIBForm::BrowseBackupFileClick()
{
    const bool restoreMode = m_mode == 1;
    // Starts in the folder of the backup file already named, or in that of the database when the
    // field is empty.
    const QString start = !BackupFileEdit->text().isEmpty() ? FolderOf(BackupFileEdit->text()) : FolderOf(DatabaseEdit->text());
    const QString chosen =
        ui::dialogs().openFileName(QStringLiteral("Locating Database"), start, BackupRestoreIB::backupFilter(restoreMode));
    if (chosen.isEmpty())
        return;
    // A plain backup file is taken as it is. A zip has to be unpacked first, and the field then
    // gets the name of the backup taken out of it.
    if (!chosen.toLower().contains(QLatin1String(".zip"))) {
        BackupFileEdit->setText(chosen);
        return;
    }
    QString backup;
    RunCommand(RefusalsShown, [&] {
        ui::WaitCursor busy;
        backup = m_work->backupFileFromZip(chosen);
    });
    EngineLog->clear();
    // Empty when the zip gave no backup or was refused; the name entered before then stays.
    if (!backup.isEmpty())
        BackupFileEdit->setText(backup);
}

// A window gets this event each time it is shown, so m_activated limits the work below to the
// first time.
void BackupRestoreIBForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    if (m_work)
        m_work->RestoreSucceeded = false;
    // A quiet restore needs no click: it starts by itself and the window closes afterwards whether
    // it succeeded or not, so the caller has to ask RestoreSucceeded(). The zero timer lets the
    // showing finish before the long run begins.
    if (m_work && m_work->Quiet && m_mode == 1) {
        QTimer::singleShot(0, this, [this] {
            RestoreButtonClick();
            TimerClose->start();
        });
    }
}

void BackupRestoreIBForm::setCaption(const QString &caption)
{
    setWindowTitle(isSetUp() ? applyTerminology(caption) : caption);
}

// With the status "Zipping", a second line "a.fdb" gives "Zipping (a.fdb)" and a following "b.fdb"
// gives "Zipping (b.fdb)", because the old bracket is cut off before the new one is added.
void BackupRestoreIBForm::setText(int line, const QString &text)
{
    // The first line says what is done; the second, when there is one, is
    // added in brackets (the file being zipped).
    if (line == 1)
        setStatus(text);
    else if (line == 2 && !text.isEmpty())
        setStatus(m_status.section(QStringLiteral(" ("), 0, 0) + QStringLiteral(" (") + text + QLatin1Char(')'));
    QCoreApplication::processEvents();
}

// The same line feeds the log and the progress bar. It is kept in the log even in the modes that
// hide it.
void BackupRestoreIBForm::addLogLine(const QString &line)
{
    EngineLog->appendPlainText(line);
    meterLine(line);
    QCoreApplication::processEvents();
}

// While a zip is running m_zipping also stops meterLine from moving the bar, so the two measures
// do not mix.
void BackupRestoreIBForm::setPosition(int percent)
{
    // The zip's own percentage; -1 ends it (the bar stays where it is).
    m_zipping = percent >= 0;
    if (m_zipping) {
        m_progressBar->show();
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(qBound(0, percent, 100));
    }
    QCoreApplication::processEvents();
}

// A run cannot be cancelled from this window, so the answer is always false. Being asked still
// gives the window a chance to repaint.
bool BackupRestoreIBForm::cancelRequested()
{
    QCoreApplication::processEvents();
    return false;
}

// Reads the progress of a backup or restore out of the engine's own lines. It does nothing outside
// a run, during a zip, which reports its own percentage, or in a validation, whose bar has no
// scale.
void BackupRestoreIBForm::meterLine(const QString &line)
{
    if (!m_running || m_zipping || m_mode == 2)
        return;
    // The engine announces the tables first and then works through their
    // data: the bar moves with the tables done out of those announced.
    const QString l = line.simplified().toLower();
    // A view is announced like a table but has no data to follow, so its line takes one
    // announcement back. The later stages set a floor instead: 90 for the indexes, 98 for the
    // closing.
    if (l.contains(QLatin1String("writing data for table")) || l.contains(QLatin1String("restoring data for table")))
        ++m_tablesDone;
    else if (l.contains(QLatin1String("writing table ")) || l.contains(QLatin1String("restoring table ")))
        ++m_tablesAnnounced;
    else if (l.contains(QLatin1String(" is a view")))
        m_tablesAnnounced = qMax(0, m_tablesAnnounced - 1);
    else if (l.contains(QLatin1String("creating indexes")))
        m_meterFloor = qMax(m_meterFloor, 90);
    else if (l.contains(QLatin1String("closing file, committing")) || l.contains(QLatin1String("finishing, closing")))
        m_meterFloor = qMax(m_meterFloor, 98);
    int value = m_meterFloor;
    // Table data fills the stretch from 5 to 90. With 20 tables announced and 10 done, 85 * 10 /
    // 20 gives 42 in whole numbers, so the bar stands at 47. The qMin keeps it at 90 should more
    // tables be done than were announced.
    if (m_tablesAnnounced > 0)
        value = qMax(value, 5 + 85 * qMin(m_tablesDone, m_tablesAnnounced) / m_tablesAnnounced);
    // The bar only moves forward: if 5 of 10 tables gave 47 and the count announced then grows to
    // 20, the new value of 26 is ignored. Reaching 100 is left to EndRun.
    if (m_progressBar->maximum() > 0 && value > m_progressBar->value())
        m_progressBar->setValue(qMin(value, 99));
}

// Opens a run and clears the counts of the last one. m_running is set before events are processed,
// so a close request that is already waiting is refused.
void BackupRestoreIBForm::BeginRun(const QString &status)
{
    m_running = true;
    m_zipping = false;
    m_tablesAnnounced = m_tablesDone = m_meterFloor = 0;
    CloseButton->setEnabled(false);
    m_progressBar->show();
    // A validation cannot tell how far it is: the bar only shows it works.
    if (m_mode == 2)
        m_progressBar->setRange(0, 0);
    else
        m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    setStatus(status);
    QCoreApplication::processEvents();
}

// Every BeginRun needs this call, or the window could not be closed any more. The range is set
// back first because a validation leaves it at 0 to 0; a run without success keeps the bar where
// it stopped instead of filling it.
void BackupRestoreIBForm::EndRun(const QString &result, bool succeeded)
{
    m_running = false;
    m_zipping = false;
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(succeeded ? 100 : m_progressBar->value());
    CloseButton->setEnabled(true);
    setStatus(result);
}

// m_status keeps the whole text, since the label may show it shortened and setText builds its
// bracket on it.
void BackupRestoreIBForm::setStatus(const QString &text)
{
    m_status = applyTerminology(text);
    m_statusText->setFullText(m_status);
}

// Both this and reject have to refuse during a run: the window's close button arrives here, while
// Escape goes straight to reject.
void BackupRestoreIBForm::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        Form::closeEvent(event);
}

void BackupRestoreIBForm::reject()
{
    if (!m_running)
        Form::reject();
}

// Only lists the files; removeStalePartials deletes them. A name has to match in full:
// "pennant.0a1b2c3d.partial" is listed, while "pennant.partial" is not, as it lacks the eight hex
// digits. Since matches get deleted, widening the pattern or the folders puts other files at risk.
QStringList BackupRestoreIBForm::StalePartialFiles(const BackupLocation &location, const BackupEnvironment &environment,
                                                   const QString &backupFile)
{
    // Only a local database: the embedded engine runs inside this program,
    // which runs once, so no run of ours is working when the window opens.
    if (location.isServer())
        return {};
    // The environment's database file goes first; the location's own path serves when that is
    // empty.
    const QString database = environment.databaseFile.isEmpty() ? location.Location : environment.databaseFile;
    // Cuts the last extension, so "pennant.fbk" becomes "pennant". A name whose only dot comes
    // first is kept whole, as cutting it would leave nothing.
    const auto base = [](const QString &path) {
        QString name = FileNameOf(path);
        const int dot = int(name.lastIndexOf(QLatin1Char('.')));
        return dot > 0 ? name.left(dot) : name;
    };
    // Names are escaped because one of them contains brackets, which the pattern would otherwise
    // read as a group. Empty ones are skipped, as with a validation, which passes no backup file:
    // an empty alternative would match names that begin with the dot.
    QStringList bases;
    // The names beside the database stay ours with a backup folder too (runs
    // from before it was set).
    for (const QString &file : {database, backupFile, BackupFileFor(location, environment, false),
                                BackupFileFor(location, environment, true), QStringLiteral("pennant.fbk"),
                                QStringLiteral("pennant(without photos).fbk"),
                                QStringLiteral("pennant-support-copy.fdb")})
        if (!file.isEmpty() && !bases.contains(base(file)))
            bases << QRegularExpression::escape(base(file));
    // The names PartialFileName gives, and those of the backup zips.
    const QRegularExpression ours(QStringLiteral("^(?:%1|(?:PYC|TX)-.+)\\.[0-9a-f]{8}\\.partial$")
                                      .arg(bases.join(QLatin1Char('|'))),
                                  QRegularExpression::CaseInsensitiveOption);
    // An empty folder must not get through, since QDir takes an empty path as the current
    // directory. Cleaned paths make "C:/Data/" and "C:/Data" one entry, so no file is listed
    // twice.
    QStringList folders;
    for (const QString &folder : {FolderOf(database), FolderOf(backupFile), environment.backupFolder})
        if (!folder.isEmpty() && !folders.contains(QDir::cleanPath(folder)))
            folders << QDir::cleanPath(folder);
    QStringList found;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // Looks at the files of the folder itself, hidden ones included, and does not go into
        // subfolders.
        for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden))
            if (ours.match(fi.fileName()).hasMatch())
                found << fi.absoluteFilePath();
    }
    return found;
}

// Deletes what an interrupted run left behind. Only a file that was really removed gets a log
// line; one that cannot be removed stays without a message and is tried again at the next setup
// that covers its folder.
void BackupRestoreIBForm::removeStalePartials(const QString &backupFile)
{
    if (!m_work)
        return;
    for (const QString &file : StalePartialFiles(m_work->location(), m_work->environment(), backupFile))
        if (QFile::remove(file))
            EngineLog->appendPlainText(QStringLiteral("Removed %1, left by a run that did not finish").arg(file));
}

} // namespace pennant::maintenance
