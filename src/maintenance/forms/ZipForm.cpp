/*
 * Shows the chosen location and starts a backup, a restore or a compact of its database. The
 * window keeps its own copies of the location and the environment and hands both to each command.
 * Backup goes straight to BackupDatabase, while restore and compact put up a BackupRestoreIBForm:
 * run modally for a restore, merely shown as progress for a compact. The buttons are off while a
 * backup or compact runs.
 */
#include "maintenance/forms/ZipForm.h"

#include "maintenance/forms/BackupRestoreIBForm.h"
#include "maintenance/forms/BackupWindows.h"
#include "platform/dialogs/Dialogs.h"
#include "core/ErrorBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::maintenance {

ZipForm::ZipForm(const BackupLocation &location, const BackupEnvironment &environment, QWidget *parent)
    : Form(parent), m_location(location), m_env(environment)
{
    setObjectName(QStringLiteral("ZipForm"));
    // A fixed dialog that keeps no position: it opens where its owner is.
    setRemembersPosition(false);
    setWindowTitle(QStringLiteral("Backup / Restore"));
    resize(456, 270);
    auto *root = new QVBoxLayout(this);
    auto *header = new QVBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Current Selected Location:"), this));
    LabelLocation = new QLabel(location.Location, this);
    header->addWidget(LabelLocation);
    root->addLayout(header);

    auto *grid = new QGridLayout;
    // Builds one row, button left and text right, and returns the button so that it can be
    // connected below. The texts are joined by line breaks, so Backup's two sentences become two
    // lines of one label.
    auto addCommand = [&](int row, const QString &caption, const QStringList &texts) {
        auto *button = new QPushButton(caption, this);
        grid->addWidget(button, row, 0);
        auto *label = new QLabel(texts.join(QLatin1Char('\n')), this);
        label->setWordWrap(true);
        grid->addWidget(label, row, 1);
        return button;
    };
    BackupButton = addCommand(0, QStringLiteral("Backup"),
                         {QStringLiteral("Back up your data."),
                          QStringLiteral("It is recommended that you backup your data regularly")});
    RestoreButton = addCommand(1, QStringLiteral("Restore"), {QStringLiteral("Restore a previously backed up database")});
    btnCompact = addCommand(2, QStringLiteral("Compact"), {QStringLiteral("Cleans up and compacts the current database")});
    root->addLayout(grid);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    root->addWidget(btnClose, 0, Qt::AlignRight);

    connect(BackupButton, &QPushButton::clicked, this, &ZipForm::BackupClick);
    connect(RestoreButton, &QPushButton::clicked, this, &ZipForm::RestoreClick);
    // The compact shows its own outcome.
    connect(btnCompact, &QPushButton::clicked, this, [this] { (void)btnCompactClick(true); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

// Close is switched along with the commands, so its button cannot end the window while a command
// is still using it.
void ZipForm::setButtonsEnabled(bool on)
{
    BackupButton->setEnabled(on);
    RestoreButton->setEnabled(on);
    btnCompact->setEnabled(on);
    btnClose->setEnabled(on);
}

void ZipForm::BackupClick()
{
    setButtonsEnabled(false);
    (void)BackupDatabase(m_location, m_env, true, false, false, this); // shows its own outcome
    setButtonsEnabled(true);
}

void ZipForm::RestoreClick()
{
    RestoreData(false);
}

bool ZipForm::RestoreData(bool quiet)
{
    // exec() blocks until the backup window closes. The outcome is then asked of the form itself,
    // not taken from the dialog code, so the form must still exist at that point.
    BackupRestoreIBForm form(this);
    form.SetupForLocation(m_location, m_env, ProposedRestoreFile(m_location, m_env), 1, quiet);
    form.exec();
    return form.RestoreSucceeded();
}

CompactResult ZipForm::btnCompactClick(bool fromButton)
{
    setButtonsEnabled(false);
    // Shown without exec(), because the compact runs from here and reports to this window through
    // a pointer; it must therefore outlive the CompactDatabase call.
    BackupRestoreIBForm progress(this);
    progress.SetupForLocation(m_location, m_env, ProposedRestoreFile(m_location, m_env), 0, false);
    progress.show();
    const CompactResult result = CompactDatabase(m_location, m_env, &progress);
    if (result.failure)
        RunCommand([&] { std::rethrow_exception(result.failure); });
    progress.close();
    setButtonsEnabled(true);
    // A success is announced only for the button; a caller passing false reads it from the result.
    // When the backup step failed, no box is added here.
    if (result.succeeded) {
        if (fromButton)
            ui::dialogs().message(CompactMessage(result));
    } else if (!result.backupFailed) {
        // A compact that did not happen is said, with or without a sender.
        ui::dialogs().message(CompactMessage(result), ui::Icon::Error);
    }
    return result;
}

} // namespace pennant::maintenance
