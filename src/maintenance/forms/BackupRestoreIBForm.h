#pragma once
// The backup window: backs up, restores or validates the current location's
// database in one of three modes. The work itself is BackupRestoreIB's; the
// window collects the two file names, shows the engine's running output and
// offers the validation options.

#include "maintenance/BackupRestore.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace pennant::maintenance {

class BackupRestoreIBForm : public QDialog, public BackupProgress
{
    Q_OBJECT
public:
    explicit BackupRestoreIBForm(QWidget *parent = nullptr);
    ~BackupRestoreIBForm() override;

    // Mode 0 backup, 1 restore, 2 validation. Quiet: the restore starts as
    // soon as the window is shown, asks nothing and closes the window.
    void SetupForLocation(const BackupLocation &location, const BackupEnvironment &environment,
                          const QString &backupFile, int mode, bool quiet);
    // Validation of DatabaseName ("Validate DB" and "Validate Full" ticked).
    void SetupForValidation(const BackupLocation &location, const BackupEnvironment &environment,
                            const QString &databaseName);

    // The backup (shown without blocking while it runs); see BackupRestoreIB::runBackup.
    bool RunBackup(const QString &databaseName, const QString &backupFile, QString &zipFile, bool showMessage,
                   const QString &targetFolder);
    // The validation of the database named in the window; true when healthy.
    bool RunValidation();

    // Set by the Data Manager: the window closes itself when a backup ends.
    bool CloseAfterBackup = false;
    bool RestoreSucceeded() const;
    bool ValidationCompleted() const;
    bool ValidationHealthy() const { return m_healthy; }
    QDateTime LastVerifyDate() const;
    int mode() const { return m_mode; }

    // The window's controls, for the opener and for tests.
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QCheckBox *CheckKeepSyncCode = nullptr;
    QGroupBox *GroupBoxValidate = nullptr;
    QPushButton *BackupButton = nullptr;
    QPushButton *RestoreButton = nullptr;
    QPushButton *ValidateButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QCheckBox *CheckBox[8] = {}; // Limbo Transactions ... Validate Full

    // BackupProgress: the log and the zip's progress in the window.
    void setText(int line, const QString &text) override;
    void addLogLine(const QString &line) override;
    void setPosition(int percent) override;
    bool cancelRequested() override;

public slots:
    void BackupButtonClick();
    void RestoreButtonClick();
    void ValidateButtonClick();
    void Edit1PropertiesButtonClick();
    void Edit2PropertiesButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void placeButtons();
    template <class F> void guarded(F &&work);

    std::unique_ptr<BackupRestoreIB> m_work;
    int m_mode = 0;
    bool m_activated = false;
    bool m_healthy = false;
    QLabel *m_backupFileLabel = nullptr;
    QToolButton *m_edit2Button = nullptr;
    QLabel *m_statusText = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QTimer *TimerClose = nullptr;
};

} // namespace pennant::maintenance
