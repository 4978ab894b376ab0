#include "maintenance/forms/BackupRestoreIBForm.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/ui/FormPosition.h"
#include "platform/dialogs/Hooks.h"
#include "core/EPYCException.h"

#include <QApplication>
#include <QCheckBox>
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

// Hourglass while a service runs.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

BackupRestoreIBForm::BackupRestoreIBForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(applyTerminology(QStringLiteral("Backup Database")));
    resize(425, 463);
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    BackupButton = new QPushButton(applyTerminology(QStringLiteral("&Backup")), this);
    RestoreButton = new QPushButton(applyTerminology(QStringLiteral("&Restore")), this);
    ValidateButton = new QPushButton(applyTerminology(QStringLiteral("&Validate")), this);
    top->addWidget(BackupButton);
    top->addWidget(RestoreButton);
    top->addWidget(ValidateButton);
    top->addStretch();
    root->addLayout(top);

    auto *options = new QGroupBox(applyTerminology(QStringLiteral("Options")), this);
    auto *grid = new QGridLayout(options);
    Edit1 = new QLineEdit(options);
    auto *edit1Button = new QToolButton(options);
    edit1Button->setText(QStringLiteral("..."));
    grid->addWidget(new QLabel(applyTerminology(QStringLiteral("Database Name")), options), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(edit1Button, 0, 2);
    m_backupFileLabel = new QLabel(applyTerminology(QStringLiteral("BackupFile Name")), options);
    Edit2 = new QLineEdit(options);
    m_edit2Button = new QToolButton(options);
    m_edit2Button->setText(QStringLiteral("..."));
    grid->addWidget(m_backupFileLabel, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(m_edit2Button, 1, 2);
    root->addWidget(options);

    root->addWidget(new QLabel(applyTerminology(QStringLiteral("Status")), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    root->addWidget(Memo1, 1);
    m_statusText = new QLabel(this);
    m_statusText->hide();
    root->addWidget(m_statusText);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->hide();
    root->addWidget(m_progressBar);

    GroupBoxValidate = new QGroupBox(applyTerminology(QStringLiteral("Validation Options")), this);
    auto *checks = new QGridLayout(GroupBoxValidate);
    const char *names[8] = {"Limbo Transactions", "Check DB",  "Ignore Checksum", "Kill Shadows",
                            "Mend DB",            "Sweep DB",  "Validate DB",     "Validate Full"};
    for (int i = 0; i < 8; ++i) {
        CheckBox[i] = new QCheckBox(applyTerminology(QString::fromLatin1(names[i])), GroupBoxValidate);
        checks->addWidget(CheckBox[i], i / 2, i % 2);
    }
    GroupBoxValidate->hide();
    root->addWidget(GroupBoxValidate);

    auto *bottom = new QHBoxLayout;
    CheckKeepSyncCode = new QCheckBox(applyTerminology(QStringLiteral("Keep First Sync Code")), this);
    CheckKeepSyncCode->hide();
    bottom->addWidget(CheckKeepSyncCode);
    bottom->addStretch();
    CloseButton = new QPushButton(applyTerminology(QStringLiteral("&Close")), this);
    bottom->addWidget(CloseButton);
    root->addLayout(bottom);

    TimerClose = new QTimer(this);
    TimerClose->setInterval(10);
    TimerClose->setSingleShot(true);
    connect(TimerClose, &QTimer::timeout, this, [this] { done(QDialog::Accepted); });

    connect(BackupButton, &QPushButton::clicked, this, &BackupRestoreIBForm::BackupButtonClick);
    connect(RestoreButton, &QPushButton::clicked, this, &BackupRestoreIBForm::RestoreButtonClick);
    connect(ValidateButton, &QPushButton::clicked, this, &BackupRestoreIBForm::ValidateButtonClick);
    connect(edit1Button, &QToolButton::clicked, this, &BackupRestoreIBForm::Edit1PropertiesButtonClick);
    connect(m_edit2Button, &QToolButton::clicked, this, &BackupRestoreIBForm::Edit2PropertiesButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

BackupRestoreIBForm::~BackupRestoreIBForm() = default;

template <class F> void BackupRestoreIBForm::guarded(F &&work)
{
    // Refusals are shown like every other refusal of the program; nothing has
    // changed when they come.
    try {
        work();
    } catch (const EPYCException &e) {
        ui::dialogs().message(e.message(), ui::Icon::Error);
    }
}

void BackupRestoreIBForm::SetupForLocation(const BackupLocation &location, const BackupEnvironment &environment,
                                           const QString &backupFile, int mode, bool quiet)
{
    m_work = std::make_unique<BackupRestoreIB>(location, environment, this);
    m_work->Quiet = quiet;
    m_mode = mode;
    Edit1->setText(location.Location);
    Edit2->setText(backupFile);
    CheckKeepSyncCode->setVisible(mode == 1 && BackupRestoreIB::isDevelopmentProgram(environment.programPath));
    static const char *captions[3] = {"Database Backup", "Database Restore", "Database Validation"};
    setWindowTitle(applyTerminology(QString::fromLatin1(captions[qBound(0, mode, 2)])));
    GroupBoxValidate->setVisible(mode == 2 && environment.showValidationSettings);
    placeButtons();
}

void BackupRestoreIBForm::SetupForValidation(const BackupLocation &location, const BackupEnvironment &environment,
                                             const QString &databaseName)
{
    m_work = std::make_unique<BackupRestoreIB>(location, environment, this);
    m_work->Quiet = false;
    m_mode = 2;
    m_backupFileLabel->hide();
    Edit2->hide();
    m_edit2Button->hide();
    Edit1->setText(databaseName);
    GroupBoxValidate->setVisible(environment.showValidationSettings);
    if (environment.showValidationSettings)
        Memo1->setFixedHeight(113);
    CheckBox[6]->setChecked(true);
    CheckBox[7]->setChecked(true);
    setWindowTitle(applyTerminology(QStringLiteral("Database Validation")));
    placeButtons();
}

void BackupRestoreIBForm::placeButtons()
{
    // Only the button of the mode shows, in the first button's place.
    BackupButton->setVisible(m_mode == 0);
    RestoreButton->setVisible(m_mode == 1);
    ValidateButton->setVisible(m_mode == 2);
}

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

bool BackupRestoreIBForm::RunBackup(const QString &databaseName, const QString &backupFile, QString &zipFile,
                                    bool showMessage, const QString &targetFolder)
{
    if (!m_work)
        return false;
    if (!isVisible())
        show();
    BackupButton->setEnabled(false);
    bool ok = false;
    {
        BusyCursor busy;
        ok = m_work->runBackup(databaseName, backupFile, zipFile, showMessage, targetFolder);
    }
    BackupButton->setEnabled(true);
    if (CloseAfterBackup)
        TimerClose->start();
    return ok;
}

bool BackupRestoreIBForm::RunValidation()
{
    if (!m_work)
        return false;
    Memo1->clear();
    ValidationChoices c;
    c.limboTransactions = CheckBox[0]->isChecked();
    c.checkDb = CheckBox[1]->isChecked();
    c.ignoreChecksum = CheckBox[2]->isChecked();
    c.killShadows = CheckBox[3]->isChecked();
    c.mendDb = CheckBox[4]->isChecked();
    c.sweepDb = CheckBox[5]->isChecked();
    c.validateDb = CheckBox[6]->isChecked();
    c.validateFull = CheckBox[7]->isChecked();
    BusyCursor busy;
    m_healthy = m_work->runValidation(Edit1->text(), c);
    return m_healthy;
}

void BackupRestoreIBForm::BackupButtonClick()
{
    if (!m_work)
        return;
    guarded([this] {
        BackupButton->setEnabled(false);
        struct Enable
        {
            QPushButton *b;
            ~Enable() { b->setEnabled(true); }
        } enable{BackupButton};
        BusyCursor busy;
        m_work->backupButton(Edit1->text(), Edit2->text());
        if (CloseAfterBackup)
            TimerClose->start();
    });
}

void BackupRestoreIBForm::RestoreButtonClick()
{
    if (!m_work)
        return;
    guarded([this] {
        RestoreButton->setEnabled(false);
        CloseButton->setEnabled(false);
        Edit1->setEnabled(false);
        Edit2->setEnabled(false);
        CheckKeepSyncCode->setEnabled(false);
        struct Enable
        {
            BackupRestoreIBForm *f;
            ~Enable()
            {
                f->RestoreButton->setEnabled(true);
                f->CloseButton->setEnabled(true);
                f->Edit1->setEnabled(true);
                f->Edit2->setEnabled(true);
                f->CheckKeepSyncCode->setEnabled(true);
            }
        } enable{this};
        BusyCursor busy;
        m_work->restore(Edit1->text(), Edit2->text(), CheckKeepSyncCode->isVisible() && CheckKeepSyncCode->isChecked());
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
    if (m_work->validationCompleted()) {
        if (healthy)
            ui::dialogs().message(QStringLiteral("Validation seems to indicate that your database is healthy."));
        else
            ui::dialogs().message(QStringLiteral("There appears to have been errors in validating your database. "
                                                 "Please try the compact option (or backup followed by restore) to see "
                                                 "if this is successful in removing the problems. If this fails then "
                                                 "please contact Kestrelby support for assistance."),
                                  ui::Icon::Warning);
    }
    CloseButton->setEnabled(true);
    ValidateButton->setEnabled(true);
}

void BackupRestoreIBForm::Edit1PropertiesButtonClick()
{
    const QString start = Edit1->text().isEmpty() ? QString() : FolderOf(Edit1->text());
    const QString chosen =
        ui::dialogs().openFileName(QStringLiteral("Locating Database"), start, BackupRestoreIB::databaseFilter());
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

void BackupRestoreIBForm::Edit2PropertiesButtonClick()
{
    const bool restoreMode = m_mode == 1;
    const QString start = !Edit2->text().isEmpty() ? FolderOf(Edit2->text()) : FolderOf(Edit1->text());
    const QString chosen =
        ui::dialogs().openFileName(QStringLiteral("Locating Database"), start, BackupRestoreIB::backupFilter(restoreMode));
    if (chosen.isEmpty())
        return;
    if (!chosen.toLower().contains(QLatin1String(".zip"))) {
        Edit2->setText(chosen);
        return;
    }
    guarded([&] {
        QString backup;
        {
            BusyCursor busy;
            backup = m_work->backupFileFromZip(chosen);
        }
        Memo1->clear();
        if (!backup.isEmpty())
            Edit2->setText(backup);
    });
}

void BackupRestoreIBForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    ApplySavedFormSize(this);
    if (m_work)
        m_work->RestoreSucceeded = false;
    if (m_work && m_work->Quiet && m_mode == 1) {
        QTimer::singleShot(0, this, [this] {
            RestoreButtonClick();
            TimerClose->start();
        });
    }
}

void BackupRestoreIBForm::setText(int line, const QString &text)
{
    if (line == 1 || line == 2) {
        m_statusText->setText(text);
        m_statusText->setVisible(!text.isEmpty());
    }
    QCoreApplication::processEvents();
}

void BackupRestoreIBForm::addLogLine(const QString &line)
{
    Memo1->appendPlainText(line);
    QCoreApplication::processEvents();
}

void BackupRestoreIBForm::setPosition(int percent)
{
    m_progressBar->setVisible(percent >= 0);
    if (percent >= 0)
        m_progressBar->setValue(percent);
    QCoreApplication::processEvents();
}

bool BackupRestoreIBForm::cancelRequested()
{
    QCoreApplication::processEvents();
    return false;
}

} // namespace pennant::maintenance
