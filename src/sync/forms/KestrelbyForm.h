#pragma once
// The uploader window: the status console of every exchange with the online
// results service. It loads one uploader profile and offers the actions of
// its type: Generate and Upload for a competition profile, Synchronise for
// the others; Close asks to stop running work instead of closing.
//
//   TKestrelbyForm form(MaindataModule().MainFIBDatabase, parent);
//   form.SetRunMode(false, profileId, false, false);   // or automatic: (true, 1, false, true)
//   form.exec();
//
// The set-up form, the history, the profile choice and the synchronisations
// of types 1 to 6 (sync/forms/SyncRuns.h) it opens and runs itself, each
// through a member a test may replace.

#include "core/UserRights.h"
#include "fixtures/CompetitionDialogs.h"
#include "fixtures/forms/Pickers.h"
#include "ladders/FlaggedLadders.h"
#include "ladders/SeasonStats.h"
#include "platform/ui/Form.h"
#include "platform/net/Http.h"
#include "sync/CompetitionUpload.h"
#include "sync/SyncMessage.h"
#include "sync/UploaderProfile.h"

#include <QTimer>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace pennant::db {
class Connection;
}

namespace pennant::sync {

class TKestrelbyForm : public ui::Form,
                       public UploaderStatusSink,
                       public TFlaggedRebuildProgress,
                       public TStatsWebProgress
{
    Q_OBJECT
public:
    explicit TKestrelbyForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TKestrelbyForm() override;

    // Stored before the window shows.
    void SetRunMode(bool autoRun, int profileId, bool importFileMode, bool uploadAfterGenerate);

    // The status console.
    void AddStatusLine(bool spanColumns, bool showIcon, const QString &text, int rowHeight = 0) override;
    // Percent 0 to 100 also sets the progress pie drawn before the text of
    // the last line's second column (ProgressPieRole of its item).
    void SetLastLineProgress(int percent, const QString &text) override;
    static constexpr int ProgressPieRole = Qt::UserRole + 1;
    void SetStatusTitle(const QString &text) override;
    void ClearStatus() override;
    void ProcessEvents() override;
    // Close answered Yes while a synchronisation or the upload's send ran.
    bool CancelRequested() const override { return state_.Cancelled; }
    // In the error box.
    void ShowFailure(const QString &message, const QString &where) override;
    // The statistics rebuild's and the flagged ladders' progress in the same console.
    void AddStatusLine(const QString &text) override;
    void ReportStep(int percent, const QString &text) override;

    // What the window opens and runs: the profile list in choice mode (the
    // chosen id, -1 when cancelled), the set-up form of a profile (modal,
    // once the Config right is checked), the synchronisation log of a
    // profile, and the synchronisation of an uploader type (RunSyncOfType).
    std::function<int()> ChooseProfile;
    std::function<void(int profileId)> EditProfileSetup;
    std::function<void(int profileId)> ShowSyncHistory;
    std::function<void(int uploaderType)> Synchronise;
    // The list of the statistics still marked unbuilt, offered for clearing
    // the marks (the pick list by default).
    std::function<TPickListResult(const TPickListRequest &request)> PickUnbuiltStats = PickFromList;

    // The profile to use when none was given: 0 none active, the one active
    // profile, else the profile list's choice (-1 when cancelled).
    int SelectProfile();
    // Loads the profile and sets the caption, label and buttons of its type.
    void ReadProfile(int profileId);

    // The buttons.
    void BigButtonClick();   // Generate
    void btnUploadClick();   // Upload
    void SyncbuttonClick();  // Synchronise
    void btnSetupClick();    // Setup
    void SyncHistoryClick(); // Sync History
    void CloseButtonClick(); // Close (or cancel the running work)
    void HelpButtonClick();  // Help
    // The automatic run, the closing with Cancel, and a synchronisation's restart.
    void AutoRunTimerTimer();
    void TimerCloseFormTimer();
    void TimerSyncRestartTimer();

    // The work of an automatic run closes the window with its result.
    void SetModalResult(int result) { ui::Form::done(result); }
    // The transfer events of the exchanges' HTTP requests. Begin: a request
    // starts to be sent, or its answer starts to arrive (the answer to the
    // membership changes brings the advice on how long the service may take,
    // by RequestBytes); Work: Count bytes have gone or come so far (shown for
    // uploader types 1 to 5 in the last status line).
    enum class TransferMode { Sending, Receiving };
    void httpClientWorkBegin(TransferMode mode);
    void httpClientWork(TransferMode mode, qint64 count);
    // The size of the request about to be sent and the stage of the running
    // membership synchronisation; TransferProgress sets both and gives a
    // post's progress as the events above.
    qint64 RequestBytes = 0;
    sync::SyncStage RunningSyncStage = sync::SyncStage::Pre;
    net::PostProgressCallback TransferProgress(qint64 requestBytes, sync::SyncStage stage);

    // Applies an offline synchronisation file for a profile as one action
    // (window in import-file mode): the status lines show the sections, the
    // log goes beside the file. False when nothing was applied.
    bool ImportSyncFile(const QString &fileName, int profileId);

    // Support: in a development copy of the program (its path, in any case,
    // holds the development marker), a double click writes the change
    // sections of profile 2 for the last 100 days into the export folder.
    // ProgramFile: the running program's path when empty.
    void FormDblClick(const QString &programFile = {});

    int CurrentProfile() const { return currentProfile_; }
    int UploaderType() const { return uploaderType_; }
    UploadRunState &RunState() { return state_; }
    const CompetitionProfileSettings &Competition() const { return competition_; }
    bool Synchronising() const { return synchronising_; }
    void SetSynchronising(bool on) { synchronising_ = on; }
    bool StatsRebuilding() const { return statsRebuilding_; }
    // The upload's message is on its way (Close asks to cancel it).
    bool Sending() const { return sending_; }
    inline static const QString UploadCancelQuestion =
        QStringLiteral("Are you sure that you wish to cancel the upload?");

    // "<type name> Synchronisation": where a synchronisation's failure is told.
    static QString SyncActionName(int uploaderType);

    QLabel *StatusTitle = nullptr;
    QTableWidget *GridStatus = nullptr;
    QPushButton *GenerateUpload = nullptr, *btnUpload = nullptr, *Syncbutton = nullptr, *btnSetup = nullptr,
                *btnSyncHistory = nullptr, *btnClose = nullptr, *btnHelp = nullptr;
    QCheckBox *chkBulk = nullptr;
    QTimer AutoRunTimer, TimerCloseForm, TimerSyncRestart;

protected:
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void reject() override;

private:
    void FormShow();
    // A status line with its text in the first column and an empty progress pie in the second.
    void addPieLine(const QString &text);
    void applyLoad(const ProfileLoad &load);
    void runSyncAction(int type);
    bool generate();

    db::Connection &conn_;
    bool autoRun_ = false, importFileMode_ = false, uploadAfterGenerate_ = false;
    int runProfileId_ = -1;
    int currentProfile_ = 0;
    int uploaderType_ = 0;
    bool synchronising_ = false;
    bool sending_ = false;
    bool closeAfterSend_ = false;
    bool statsRebuilding_ = false;
    bool shown_ = false;
    bool credentialsOffered_ = false;
    UploadRunState state_;
    CompetitionProfileSettings competition_;
};

// The set-up form of one profile, modal over Parent.
void EditUploaderSetup(db::Connection &connection, int profileId, QWidget *parent);
// Opens the set-up form for one profile by Edit (the uploader window's
// EditProfileSetup); the online results download asks for it when profile 3
// is incomplete. The set-up writes the profiles: without the Config right the
// refusal is shown and nothing opens (false).
bool OpenUploaderSetup(int profileId, const std::function<void(int profileId)> &edit);

// What a synchronisation of an uploader type writes into this database: the
// area and the kinds of write its download half needs besides the Upload
// right (the membership and warehouse runs: Players, add, edit and delete;
// the online results, stadium, Playtrace and 3x3 downloads: Results, edit and
// add, since they register players).
struct SyncWrites
{
    TRightArea area = NoArea;
    unsigned kinds = wkNone;
};
SyncWrites SyncDownloadWrites(int uploaderType);
// The refusal of Synchronise for an uploader type (the Upload right first,
// then what the download writes); empty when the user may run it.
QString SyncRefusal(int uploaderType);

} // namespace pennant::sync
