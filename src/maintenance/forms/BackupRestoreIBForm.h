#pragma once
// The backup window: backs up, restores or validates the current location's
// database in one of three modes. The work itself is BackupRestoreIB's; the
// window collects the two file names and offers the validation options.
//
// While a run works the window shows a status line (what is being done; a
// long path is shortened in the middle, the window never widens for it) and
// a progress bar: the engine's output moves it (tables written or restored
// out of the tables announced), the zip reports its own percentage. The
// engine's lines themselves are kept in the log (EngineLog), which the
// validation shows and backup and restore keep hidden. When the run ends the
// status line ends with its result. Close is disabled meanwhile, and the
// window cannot be closed.
//
// Opening the window for a local location removes what runs that were
// killed left behind: our ".partial" files beside the database, the backup
// file and in the backup folder (see StalePartialFiles).

#include "maintenance/BackupRestore.h"

#include "platform/ui/ElidedLabel.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QTimer;
class QToolButton;

namespace pennant::maintenance {

class BackupRestoreIBForm : public ui::Form, public BackupProgress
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
    QLineEdit *DatabaseEdit = nullptr;
    QLineEdit *BackupFileEdit = nullptr;
    QPlainTextEdit *EngineLog = nullptr;
    QCheckBox *CheckKeepSyncCode = nullptr;
    QGroupBox *GroupBoxValidate = nullptr;
    QPushButton *BackupButton = nullptr;
    QPushButton *RestoreButton = nullptr;
    QPushButton *ValidateButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QCheckBox *CheckBox[8] = {}; // Limbo Transactions ... Validate Full

    // A run starts: Close is disabled, the bar is reset and the status line
    // says what is done. EndRun: Close comes back and the status line ends
    // with Result. Runs that the window's buttons start do both themselves.
    void BeginRun(const QString &status);
    void EndRun(const QString &result, bool succeeded);

    // The status line as set (the label shows it shortened to its width).
    QString statusText() const { return m_status; }
    QLabel *StatusLine() const { return m_statusText; }
    QProgressBar *ProgressBar() const { return m_progressBar; }
    bool running() const { return m_running; }

    // The ".partial" files that killed backups and restores of this location
    // left: names "<name>.<eight hex digits>.partial" of the database, the
    // backup file, the support copy and the backup zips, in the database's
    // folder, the backup file's folder and the backup folder. Only for a
    // local location (a server location's files may belong to a run of
    // another workstation: its own runs remove them after an hour).
    static QStringList StalePartialFiles(const BackupLocation &location, const BackupEnvironment &environment,
                                         const QString &backupFile);

    // BackupProgress: the log and the zip's progress in the window.
    void setText(int line, const QString &text) override;
    void addLogLine(const QString &line) override;
    void setPosition(int percent) override;
    bool cancelRequested() override;

public slots:
    void BackupButtonClick();
    void RestoreButtonClick();
    void ValidateButtonClick();
    void BrowseDatabaseClick();
    void BrowseBackupFileClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void placeButtons();
    void setStatus(const QString &text);
    void removeStalePartials(const QString &backupFile);
    // A caption set by a set-up method: the form set-up passes it through the
    // terminology at the first showing, later ones are passed here.
    void setCaption(const QString &caption);
    // The window's height for the log shown or hidden.
    void fitToLog();
    QSpacerItem *m_spacer = nullptr;
    // Moves the bar on by one line of the engine's output.
    void meterLine(const QString &line);

    bool m_running = false;
    QString m_status;
    int m_tablesAnnounced = 0;
    int m_tablesDone = 0;
    int m_meterFloor = 0;
    bool m_zipping = false;
    QLabel *m_statusHeading = nullptr;

    std::unique_ptr<BackupRestoreIB> m_work;
    int m_mode = 0;
    bool m_activated = false;
    bool m_healthy = false;
    QLabel *m_backupFileLabel = nullptr;
    QToolButton *m_browseBackupFile = nullptr;
    ui::ElidedLabel *m_statusText = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QTimer *TimerClose = nullptr;
};

} // namespace pennant::maintenance
