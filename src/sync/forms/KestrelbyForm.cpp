/*
 * Lets the user pick an uploader profile and run its generation, mail upload or synchronisation,
 * with progress written to a two-column status grid. The first show reads the profile, and the
 * type found there decides which buttons appear and what they may start; SetRunMode therefore has
 * to be called before the window is shown. Runs pump events through ProcessEvents, so buttons can
 * be clicked in the middle of one. Flags for rebuilding, synchronising, sending and generating
 * tell Close which question to ask, and state_.Cancelled carries the answer back. Choosing,
 * setting up and synchronising go through replaceable function members filled in by the
 * constructor.
 */
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/EditUploaderProfilesForm.h"
#include "sync/forms/KestrelbySetupForm.h"
#include "sync/forms/SyncRunner.h"
#include "sync/forms/SyncRuns.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/StatCounts.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "core/EPYCException.h"
#include "fixtures/CompetitionDialogs.h"
#include "ladders/StatsModule.h"
#include "reports/forms/ParamExpertForm.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "platform/settings/SettingsStore.h"
#include "maintenance/DataManager.h"
#include "sync/SyncApply.h"
#include "sync/SyncSections.h"
#include "sync/UploaderEvents.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>


namespace pennant::sync {

namespace {

constexpr int DefaultRowHeight = 30;

// Where a failure to read the profile the window works with is named.
const QString ProfileLoadingPlace = QStringLiteral("loading the uploader profile");

// Draws the progress pie of a status cell (its ProgressPieRole, 0 to 100)
// before the cell's text.
class ProgressPieDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A cell without a pie value is painted as ordinary text. Otherwise the pie is drawn at the
    // left edge and the base class paints the text in what remains of the cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant value = index.data(TKestrelbyForm::ProgressPieRole);
        if (!value.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The pie leaves 4 pixels of the row height free and is capped at 20: a row of 30 gives
        // min(26, 20) = 20, a row of 18 gives 14.
        const int side = qMin(option.rect.height() - 4, 20);
        const QRect pie(option.rect.left() + 3, option.rect.center().y() - side / 2, side, side);
        // The view uses the same painter for other cells, so the pen, brush and antialiasing set
        // here must be undone before the text is drawn.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->setBrush(option.palette.color(QPalette::Base));
        painter->drawEllipse(pie);
        painter->setBrush(option.palette.color(QPalette::Highlight));
        // Qt measures pie angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 * 16 puts the start at twelve o'clock, and the negative span runs
        // clockwise: 25 percent gives -25 * 360 * 16 / 100 = -1440, a quarter circle.
        painter->drawPie(pie, 90 * 16, -qBound(0, value.toInt(), 100) * 360 * 16 / 100);
        painter->restore();
        QStyleOptionViewItem text(option);
        // For a pie of 20 pixels the text starts 27 pixels from the cell's left edge: 3 margin, 19
        // to the pie's last pixel, 5 gap.
        text.rect.setLeft(pie.right() + 5);
        QStyledItemDelegate::paint(painter, text, index);
    }
};

} // namespace

QString TKestrelbyForm::SyncActionName(int uploaderType)
{
    return UploaderTypeName(uploaderType) + QStringLiteral(" Synchronisation");
}

TKestrelbyForm::TKestrelbyForm(db::Connection &connection, QWidget *parent) : ui::Form(parent), conn_(connection)
{
    setObjectName(QStringLiteral("KestrelbyForm"));
    setWindowTitle(NoProfileCaption);
    resize(592, 490);
    // Cancel gives -1 rather than 0, because FormShow closes the window on -1 but takes 0 to mean
    // that no profile is active.
    ChooseProfile = [this] {
        TEditUploaderProfilesForm list(conn_, TEditUploaderProfilesForm::SelectionMode, this);
        if (list.exec() != QDialog::Accepted || list.SelectedProfile() <= 0)
            return -1;
        return list.SelectedProfile();
    };
    EditProfileSetup = [this](int profileId) { EditUploaderSetup(conn_, profileId, this); };
    // The synchronisation log of the profile; the choice is not used.
    ShowSyncHistory = [](int profileId) {
        QString title = SyncHistoryTitle();
        (void)PickFromSQLList(SyncHistorySelect(Globals().InterfaceLanguage), QStringLiteral("1"),
                              SyncHistoryCaptions(), title, {profileId});
    };
    Synchronise = [this](int uploaderType) { RunSyncOfType(uploaderType, *this); };

    auto *layout = new QVBoxLayout(this);
    StatusTitle = new QLabel(NoProfileStatusLabel, this);
    StatusTitle->setObjectName(QStringLiteral("StatusTitle"));
    QFont bold = StatusTitle->font();
    bold.setBold(true);
    StatusTitle->setFont(bold);
    layout->addWidget(StatusTitle);

    // The grid starts with one blank row, the same state that ClearStatus restores.
    GridStatus = new QTableWidget(1, 2, this);
    GridStatus->setObjectName(QStringLiteral("GridStatus"));
    GridStatus->horizontalHeader()->hide();
    GridStatus->verticalHeader()->hide();
    GridStatus->horizontalHeader()->setDefaultSectionSize(228);
    GridStatus->horizontalHeader()->setStretchLastSection(true);
    GridStatus->verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    GridStatus->setWordWrap(true);
    GridStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridStatus->setSelectionMode(QAbstractItemView::NoSelection);
    GridStatus->setShowGrid(false);
    GridStatus->setFocusPolicy(Qt::NoFocus);
    // Only column 1 gets the delegate, so a pie value stored in column 0 would not be drawn. The
    // view does not take ownership of a delegate, hence the grid as its parent.
    GridStatus->setItemDelegateForColumn(1, new ProgressPieDelegate(GridStatus));
    layout->addWidget(GridStatus, 1);

    chkBulk = new QCheckBox(QStringLiteral("Use Bulk Post"), this);
    chkBulk->setObjectName(QStringLiteral("chkBulk"));
    chkBulk->hide();
    layout->addWidget(chkBulk);

    auto *buttons = new QHBoxLayout;
    // Each call appends to the layout, so the order of the calls below is the order of the buttons
    // from left to right.
    const auto button = [this, buttons](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    GenerateUpload = button(QStringLiteral("Generate"), "GenerateUpload");
    btnUpload = button(QStringLiteral("Upload"), "btnUpload");
    Syncbutton = button(QStringLiteral("Synchronise"), "Syncbutton");
    btnSetup = button(QStringLiteral("Setup"), "btnSetup");
    btnSyncHistory = button(QStringLiteral("Sync History"), "btnSyncHistory");
    buttons->addStretch();
    btnHelp = button(QStringLiteral("Help"), "btnHelp");
    btnClose = button(QStringLiteral("Close"), "btnClose");
    layout->addLayout(buttons);
    // The button stays hidden until applyLoad finds that the profile can synchronise.
    Syncbutton->hide();

    connect(GenerateUpload, &QPushButton::clicked, this, &TKestrelbyForm::BigButtonClick);
    connect(btnUpload, &QPushButton::clicked, this, &TKestrelbyForm::btnUploadClick);
    connect(Syncbutton, &QPushButton::clicked, this, &TKestrelbyForm::SyncbuttonClick);
    connect(btnSetup, &QPushButton::clicked, this, &TKestrelbyForm::btnSetupClick);
    connect(btnSyncHistory, &QPushButton::clicked, this, &TKestrelbyForm::SyncHistoryClick);
    connect(btnClose, &QPushButton::clicked, this, &TKestrelbyForm::CloseButtonClick);
    connect(btnHelp, &QPushButton::clicked, this, &TKestrelbyForm::HelpButtonClick);

    AutoRunTimer.setObjectName(QStringLiteral("AutoRunTimer"));
    AutoRunTimer.setInterval(50);
    // Only this timer is single-shot. The other two repeat, so their handlers have to stop them.
    AutoRunTimer.setSingleShot(true);
    TimerCloseForm.setObjectName(QStringLiteral("TimerCloseForm"));
    TimerCloseForm.setInterval(10);
    TimerSyncRestart.setObjectName(QStringLiteral("TimerSyncRestart"));
    TimerSyncRestart.setInterval(50);
    connect(&AutoRunTimer, &QTimer::timeout, this, &TKestrelbyForm::AutoRunTimerTimer);
    connect(&TimerCloseForm, &QTimer::timeout, this, &TKestrelbyForm::TimerCloseFormTimer);
    connect(&TimerSyncRestart, &QTimer::timeout, this, &TKestrelbyForm::TimerSyncRestartTimer);
}

TKestrelbyForm::~TKestrelbyForm() = default;

// The values are read by FormShow, which runs on the first show only, so a later call does not
// load another profile. Without an automatic run, a profileId of -1 means that the profile is to
// be selected. Two of the settings are copied into state_ because the generation is given state_
// and not these members.
void TKestrelbyForm::SetRunMode(bool autoRun, int profileId, bool importFileMode, bool uploadAfterGenerate)
{
    autoRun_ = autoRun;
    runProfileId_ = profileId;
    importFileMode_ = importFileMode;
    uploadAfterGenerate_ = uploadAfterGenerate;
    state_.AutoRun = autoRun;
    state_.UploadAfterGenerate = uploadAfterGenerate;
}

// ------------------------------------------------------------ the status console

void TKestrelbyForm::AddStatusLine(bool spanColumns, bool showIcon, const QString &text, int rowHeight)
{
    const int row = GridStatus->rowCount();
    GridStatus->insertRow(row);
    if (spanColumns)
        GridStatus->setSpan(row, 0, 1, 2);
    // A spanned row has no visible second column, so showIcon has no effect together with
    // spanColumns.
    if (showIcon && !spanColumns) {
        auto *icon = new QTableWidgetItem(style()->standardIcon(QStyle::SP_DialogApplyButton), QString());
        GridStatus->setItem(row, 1, icon);
    }
    if (!text.isEmpty())
        GridStatus->setItem(row, 0, new QTableWidgetItem(text));
    // A height of 0 or less stands for the default height.
    GridStatus->setRowHeight(row, rowHeight > 0 ? rowHeight : DefaultRowHeight);
    GridStatus->scrollToBottom();
}

void TKestrelbyForm::AddStatusLine(const QString &text)
{
    AddStatusLine(false, false, text);
}

// Works on the last row, whatever it holds, so a caller must add its line before reporting
// progress. A negative percent changes the text only and leaves the pie as it was.
void TKestrelbyForm::SetLastLineProgress(int percent, const QString &text)
{
    const int row = GridStatus->rowCount() - 1;
    if (row < 0)
        return;
    // A line that spans both columns gives its second column back to show the progress.
    if (GridStatus->columnSpan(row, 0) > 1)
        GridStatus->setSpan(row, 0, 1, 1);
    // A percent of 40 without text shows "40%", while -1 without text empties the cell. The label
    // takes the percent as given; only the pie value is limited to 0 to 100.
    const QString shown = text.isEmpty() && percent >= 0 ? QStringLiteral("%1%").arg(percent) : text;
    QTableWidgetItem *item = GridStatus->item(row, 1);
    // A line added without an icon has no item in column 1 yet, so the first progress report
    // creates it.
    if (!item) {
        item = new QTableWidgetItem;
        GridStatus->setItem(row, 1, item);
    }
    item->setText(shown);
    if (percent >= 0)
        item->setData(ProgressPieRole, qBound(0, percent, 100));
}

void TKestrelbyForm::ReportStep(int percent, const QString &text)
{
    SetLastLineProgress(percent, text);
}

void TKestrelbyForm::SetStatusTitle(const QString &text)
{
    StatusTitle->setText(ApplyTerminology(text));
}

void TKestrelbyForm::ClearStatus()
{
    // The rows are dropped to 0 first so that their items go too. The single row added afterwards
    // is blank and has no span.
    GridStatus->clearSpans();
    GridStatus->setRowCount(0);
    GridStatus->setRowCount(1);
}

// Clicks and timers are handled inside this call, so state_.Cancelled and the other run flags can
// have changed when it returns.
void TKestrelbyForm::ProcessEvents()
{
    QCoreApplication::processEvents();
}

// ------------------------------------------------------------ profiles

int TKestrelbyForm::SelectProfile()
{
    // The result is 0 when no profile is active, the id when there is exactly one, and otherwise
    // the user's choice, or -1 when the list was cancelled.
    const QList<int> active = ActiveUploaderProfiles(conn_);
    if (active.isEmpty())
        return 0;
    if (active.size() == 1)
        return active.first();
    return ChooseProfile();
}

void TKestrelbyForm::applyLoad(const ProfileLoad &load)
{
    GenerateUpload->setVisible(load.ShowGenerate);
    btnUpload->setVisible(load.ShowUpload);
    Syncbutton->setVisible(load.ShowSynchronise);
    btnSyncHistory->setVisible(load.ShowSyncHistory);
    chkBulk->hide();
    // An empty caption leaves both the window title and the status title as they are; the buttons
    // have been updated by then in either case.
    if (!load.Caption.isEmpty()) {
        setWindowTitle(ApplyTerminology(load.Caption));
        StatusTitle->setText(ApplyTerminology(load.StatusLabel));
    }
}

void TKestrelbyForm::ReadProfile(int profileId)
{
    ProfileLoad load;
    try {
        // The sync:: prefix is needed because this method hides the free function of the same
        // name. The call also fills uploaderType_ and competition_, which the buttons and
        // transfers use later.
        load = sync::ReadProfile(conn_, profileId, uploaderType_, competition_);
    } catch (...) {
        // The window shows the type read so far before the error goes on.
        ProfileLoad partial;
        ApplyTypeToLoad(uploaderType_, partial);
        applyLoad(partial);
        // Passing the error on leaves the report to the RunCommand around the call, which also
        // lets BigButtonClick stop before it generates.
        throw;
    }
    applyLoad(load);
    // An automatic run gets the status line only, since a question would hold it up.
    if (load.Found && load.CredentialsMissing) {
        const QString what = uploaderType_ == WarehouseUploader ? QStringLiteral("API key") : QStringLiteral("password");
        const QString text = QStringLiteral("The %1 of this profile is not stored on this workstation.").arg(what);
        AddStatusLine(true, false, text);
        // The set-up is offered once per window, not at every reload.
        if (!autoRun_ && !credentialsOffered_) {
            // Set before the question, because btnSetupClick reads the profile again and comes
            // back here. If the credential were still missing, the question would otherwise be
            // asked a second time from inside itself.
            credentialsOffered_ = true;
            if (ui::dialogs().confirm(text + QStringLiteral(" Would you like to open the uploader set-up now?"),
                                      ui::Icon::Warning))
                btnSetupClick();
        }
    }
}

// ------------------------------------------------------------ showing

void TKestrelbyForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // Qt sends a show event each time a hidden window is shown again; the profile must be selected
    // and loaded only the first time.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TKestrelbyForm::FormShow()
{
    // Upload becomes available once a generation has succeeded.
    btnUpload->setEnabled(false);
    // An import reads no profile here and offers no buttons; ImportSyncFile sets the profile
    // itself.
    if (importFileMode_) {
        setWindowTitle(ApplyTerminology(QStringLiteral("Importing Member Sync File")));
        StatusTitle->setText(ApplyTerminology(QStringLiteral("File Import Status")));
        for (QPushButton *b : {Syncbutton, btnSetup, btnSyncHistory, GenerateUpload, btnUpload, btnClose, btnHelp})
            b->hide();
        return;
    }
    if (autoRun_)
        AutoRunTimer.start();
    (void)RunCommand(ProfileLoadingPlace, [&] {
        // An automatic run takes the given id as it is, even -1, so it never opens the selection
        // list.
        if (autoRun_ || runProfileId_ != -1) {
            currentProfile_ = runProfileId_;
            ReadProfile(currentProfile_);
            return;
        }
        currentProfile_ = SelectProfile();
        if (currentProfile_ == -1) {
            // The window is still being shown at this point, so closing is left to a timer that
            // fires after the show event has returned.
            TimerCloseForm.start();
        } else if (currentProfile_ == 0) {
            ui::dialogs().message(QStringLiteral("You have no current active profiles. Use the setup button below to "
                                                 "select a profile and flag it as active so that you can proceed to "
                                                 "generate and upload."),
                                  ui::Icon::Warning);
        } else {
            ReadProfile(currentProfile_);
        }
    });
}

void TKestrelbyForm::AutoRunTimerTimer()
{
    AutoRunTimer.stop();
    if (!autoRun_)
        return;
    // The automatic run goes by the profile's id and not by its type: 1 generates, 2 synchronises,
    // and any other id leaves the window open with nothing started.
    if (runProfileId_ == 1) {
        BigButtonClick();
        // The generation runs the upload itself when it is asked for.
        if (!state_.GenerationSucceeded) {
            ui::dialogs().message(QStringLiteral("Generation failure, upload cannot proceed"), ui::Icon::Error);
            // Calls the base class directly, since this class's own reject would go through the
            // questions of the Close button.
            ui::Form::reject();
        }
    } else if (runProfileId_ == 2) {
        runSyncAction(MembershipUploader);
    }
}

void TKestrelbyForm::TimerCloseFormTimer()
{
    TimerCloseForm.stop();
    ui::Form::reject();
}

void TKestrelbyForm::TimerSyncRestartTimer()
{
    // The timer repeats every 50 ms and a synchronisation can handle events while it runs. Left
    // active, the timer could start a second one inside the first.
    TimerSyncRestart.stop();
    runSyncAction(MembershipUploader);
}

// ------------------------------------------------------------ buttons

void TKestrelbyForm::BigButtonClick()
{
    // Also covers a window whose profile could not be loaded as a competition profile: nothing is
    // generated for any other type.
    if (uploaderType_ != CompetitionUploader)
        return;
    const ui::WaitCursor hourglass;
    // Season statistics not rebuilt yet.
    int n = CountStatsNeedingRebuild();
    if (n > 0) {
        const auto rebuild = [this] {
            if (!StatsModuleExists())
                return false;
            // While this is set, Close asks about cancelling the rebuild instead of closing the
            // window underneath it.
            statsRebuilding_ = true;
            // Stays false when RunCommand catches a failure, so an interrupted rebuild is not
            // announced as done.
            bool done = false;
            RunCommand([&] {
                done = StatsModule().RebuildPlayerStats({.showProgress = true, .webProgress = true, .web = this});
            });
            statsRebuilding_ = false;
            return done;
        };
        // Nobody is asked in an automatic run, and the generation goes on whether or not the
        // rebuild succeeded.
        if (autoRun_) {
            (void)rebuild();
        } else {
            const ui::Button answer = ui::dialogs().askYesNoCancel(
                QStringLiteral("There are %1 players whose statistics are not up to date. Would you like to rebuild "
                               "them now?")
                    .arg(n),
                ui::Icon::Warning);
            // Cancel abandons the whole generation, whereas No carries on with the statistics as
            // they are.
            if (answer == ui::Button::Cancel)
                return;
            if (answer == ui::Button::Yes) {
                if (rebuild())
                    ui::dialogs().message(QStringLiteral("Player stats rebuilt"));
                // Counted again because a rebuild can fail or leave players out; only what is
                // still marked is offered for clearing.
                n = CountStatsNeedingRebuild();
                if (n > 0 && ui::dialogs().confirm(QStringLiteral("There are still %1 players whose statistics have "
                                                                  "not been rebuilt. Would you like to remove the "
                                                                  "unbuilt flag from these stats now?")
                                                       .arg(n),
                                                   ui::Icon::Warning)) {
                    TPickListRequest request;
                    request.Sql = UnbuiltStatsSelect();
                    request.ColumnCaptions = {QStringLiteral("Player Name"), QStringLiteral("Team Name"),
                                              QStringLiteral("Competition"), QStringLiteral("Games"),
                                              QStringLiteral("Last Played")};
                    request.Caption = QStringLiteral("Unbuilt Stats records to be flagged as built");
                    // Only OK clears the marks; Cancel leaves them as they are.
                    if (PickUnbuiltStats(request).Ok) {
                        RunCommand(QStringLiteral("updating stats"), [&] {
                            ClearUnbuiltStatsFlags(conn_);
                            ui::dialogs().message(
                                QStringLiteral("Player stats have now been flagged as not needing rebuilding."));
                        });
                    }
                }
            }
        }
    }
    QString mismatch;
    // The profile is read again so that the generation uses its current settings. The sport check
    // shares the command, so a failure in either one ends the click here.
    if (!RunCommand(ProfileLoadingPlace, [&] {
            ReadProfile(currentProfile_);
            mismatch = SportMismatchWarning(conn_);
        }))
        return;
    if (!mismatch.isEmpty()) {
        ui::dialogs().message(mismatch, ui::Icon::Warning);
        return;
    }
    const QString folder = Globals().ExportFolder;
    // A blank path is tested separately because QDir takes an empty path as the current directory,
    // which exists.
    if (folder.trimmed().isEmpty() || !QDir(folder).exists()) {
        ui::dialogs().message(QStringLiteral("The export path has not been configured correctly. Please configure this "
                                             "under Workstation Configuration."),
                              ui::Icon::Error);
        return;
    }
    if (!competition_.UseMailClient)
        CheckUploadMailServer(competition_.SenderAddress, QGuiApplication::applicationDisplayName());
    // Events are handled during the generation, so an enabled button could start a second one. It
    // is enabled again after a cancelled generation or a successful send.
    GenerateUpload->setEnabled(false);
    if (generate() && uploadAfterGenerate_)
        btnUploadClick();
}

void TKestrelbyForm::ShowFailure(const QString &message, const QString &where)
{
    ShowErrorMessage(message, where);
}

// Returns true only when the file was created, which is also when Upload is enabled. Failures
// derived from std::exception are logged and end as false; they are not passed on to the caller.
bool TKestrelbyForm::generate()
{
    try {
        GridStatus->horizontalHeader()->setDefaultSectionSize(290);
        const GenerationResult result = sync::CreateAttachment(conn_, *this, currentProfile_, state_);
        if (result.Succeeded) {
            GenerateUpload->setEnabled(false);
            btnUpload->setEnabled(true);
        } else if (result.Cancelled) {
            GenerateUpload->setEnabled(true);
        }
        // Why the generation failed or was cancelled, unless nobody is there to read it.
        if (!result.Succeeded && !state_.AutoRun)
            ui::dialogs().message(result.Message, ui::Icon::Error);
        return result.Succeeded;
    } catch (const std::exception &e) {
        // An exception can leave the generation marked as running. Close would then keep asking to
        // cancel it, and Setup and Help would do nothing.
        state_.Generating = false;
        state_.GenerationSucceeded = false;
        qWarning("The generation stopped: %s", e.what());
        return false;
    }
}

void TKestrelbyForm::btnUploadClick()
{
    // This question also appears in an automatic run when the data is in test mode.
    if (Globals().TestMode &&
        !ui::dialogs().confirm(
            QStringLiteral("This data is running in test mode, are you sure that you wish to upload?"), ui::Icon::Warning))
        return;
    const QString server =
        ReadSetting(QStringLiteral("SMTP Server"), QString(), QStringLiteral("S"), true, LauncherKey).toString().trimmed();
    // The server is required only when the program sends the message itself; with the mail client
    // an empty setting is accepted.
    if (server.isEmpty() && !competition_.UseMailClient) {
        ui::dialogs().message(QStringLiteral("You must configure your uploader. The SMTP server is not set.\nThere is a "
                                             "Uploader Setup Button below."),
                              ui::Icon::Warning);
        return;
    }
    // The window stays usable while the message goes: Close asks to cancel it.
    state_.Cancelled = false;
    // From here Close no longer closes the window. It only records the wish to cancel, because
    // SendUploadFile is still running with this window as its status console.
    sending_ = true;
    GenerateUpload->setEnabled(false);
    btnUpload->setEnabled(false);
    // btnSetupClick does not test sending_, so the disabled button is what prevents the profile
    // from being reloaded during the send.
    btnSetup->setEnabled(false);
    bool sent = false;
    try {
        sent = sync::SendUploadFile(conn_, *this, currentProfile_, competition_, competition_.Recipient,
                                    competition_.UseMailClient ? 1 : 0, autoRun_);
    } catch (...) {
        // Without this reset Close would go on asking about a send that has already ended, and
        // Upload and Setup would stay disabled.
        sending_ = false;
        btnUpload->setEnabled(true);
        btnSetup->setEnabled(true);
        throw;
    }
    sending_ = false;
    btnSetup->setEnabled(true);
    btnUpload->setEnabled(true);
    // Worked out before the two flags are cleared below. Both are needed: the send was cancelled,
    // and the user had asked to close.
    const bool closeNow = state_.Cancelled && closeAfterSend_;
    state_.Cancelled = false;
    closeAfterSend_ = false;
    if (closeNow) {
        ui::Form::reject();
        return;
    }
    if (sent) {
        // A failed send leaves Generate disabled but Upload enabled, so the file already generated
        // can be sent again.
        GenerateUpload->setEnabled(true);
        statsRebuilding_ = false;
    }
    // The dialog result tells whoever opened the window whether the message was sent.
    if (autoRun_ && uploadAfterGenerate_) {
        if (sent)
            ui::Form::accept();
        else
            ui::Form::reject();
    }
}

// The Synchronise button, the automatic run and the restart timer all pass through here, so the
// rights are checked on each route.
void TKestrelbyForm::runSyncAction(int type)
{
    // The download half writes into this database: it runs only with the
    // rights of what it writes, before anything is sent or stored.
    if (!SyncAllowedInWindow(*this, type))
        return;
    Synchronise(type);
}

void TKestrelbyForm::SyncbuttonClick()
{
    // Relies on the numeric order of the uploader types: whatever lies between MembershipUploader
    // and WarehouseUploader can synchronise. A type added outside that range would leave the
    // button without effect.
    if (uploaderType_ >= MembershipUploader && uploaderType_ <= WarehouseUploader)
        runSyncAction(uploaderType_);
}

void TKestrelbyForm::btnSetupClick()
{
    // A reload would replace uploaderType_ and competition_ while the run in progress depends on
    // them.
    if (state_.Generating || synchronising_)
        return;
    if (!OpenUploaderSetup(currentProfile_, EditProfileSetup))
        return;
    // The set-up reports no result, so the profile is read again even when the user changed
    // nothing.
    RunCommand(QStringLiteral("loading the uploader profile"), [&] { ReadProfile(currentProfile_); });
}

void TKestrelbyForm::SyncHistoryClick()
{
    ShowSyncHistory(currentProfile_);
}

// Closes the window only when nothing is running. Otherwise the first flag found set decides the
// question, and a yes marks the run as cancelled and leaves the window open until it has stopped.
void TKestrelbyForm::CloseButtonClick()
{
    if (statsRebuilding_) {
        const bool yes = ui::dialogs().confirm(
            QStringLiteral("Are you sure that you wish to cancel statistics rebuilding?"), ui::Icon::Warning);
        // A yes clears the flag at once, so a further click on Close no longer finds a rebuild to
        // ask about.
        statsRebuilding_ = !yes;
        state_.Cancelled = yes;
        return;
    }
    if (synchronising_) {
        const bool yes =
            ui::dialogs().confirm(QStringLiteral("Are you sure that wish to cancel synchronisation?"), ui::Icon::Warning);
        synchronising_ = !yes;
        state_.Cancelled = yes;
        btnClose->setEnabled(false); // the running synchronisation enables it again when it ends
        return;
    }
    if (sending_) {
        const bool yes = ui::dialogs().confirm(UploadCancelQuestion, ui::Icon::Warning);
        // An earlier yes stands: a second click answered with no does not take back a cancellation
        // already requested.
        state_.Cancelled = state_.Cancelled || yes;
        closeAfterSend_ = closeAfterSend_ || yes; // the window closes once the send has stopped
        return;
    }
    if (state_.Generating) {
        const bool yes =
            ui::dialogs().confirm(QStringLiteral("Are you sure that wish to cancel generation?"), ui::Icon::Warning);
        state_.Generating = !yes;
        state_.Cancelled = yes;
        return;
    }
    // Must name the base class, because this class's reject calls CloseButtonClick and the two
    // would call each other without end.
    ui::Form::reject();
}

// ------------------------------------------------------------ transfers

void TKestrelbyForm::httpClientWorkBegin(TransferMode mode)
{
    // Sending gets no line of its own; its progress goes to whichever line was added last.
    if (mode != TransferMode::Receiving)
        return;
    if (uploaderType_ == MembershipUploader && RunningSyncStage == SyncStage::Sync) {
        // The service now works through the changes: say how long that may take.
        const QStringList notice = WaitNoticeLines(RequestBytes, QGuiApplication::applicationDisplayName());
        for (const QString &line : notice)
            AddStatusLine(true, false, line);
        // Added after the notice so that it is the last row, the one that SetLastLineProgress
        // updates.
        addPieLine(QStringLiteral("Data Downloaded"));
    } else if (uploaderType_ == OnlineResultsUploader || uploaderType_ == TallyboardUploader ||
               uploaderType_ == PlaytraceUploader) {
        addPieLine(QStringLiteral("Data Downloaded"));
    }
}

void TKestrelbyForm::addPieLine(const QString &text)
{
    AddStatusLine(false, false, text);
    auto *item = new QTableWidgetItem;
    // The 0 makes the delegate draw an empty pie; without a value in this role the cell would show
    // text only.
    item->setData(ProgressPieRole, 0);
    GridStatus->setItem(GridStatus->rowCount() - 1, 1, item);
}

void TKestrelbyForm::httpClientWork(TransferMode mode, qint64 count)
{
    if (uploaderType_ < MembershipUploader || uploaderType_ > Tavrix3on3Uploader)
        return;
    // Events are handled before the line is updated, which gives a click on Close the chance to be
    // noticed during a long transfer.
    ProcessEvents();
    if (mode == TransferMode::Sending) {
        SetLastLineProgress(TransferPercent(count, RequestBytes), SendProgressText(count, RequestBytes));
    } else {
        // Received bytes are shown as text only. The -1 leaves the pie at the value it had when
        // the line was added.
        SetLastLineProgress(-1, ReceiveProgressText(count));
        ProcessEvents();
    }
}

// The size and stage are kept in members that the callback's helpers read, so a second call
// replaces them for a transfer still running. The callback also holds a pointer to this window,
// which must outlive the transfer.
net::PostProgressCallback TKestrelbyForm::TransferProgress(qint64 requestBytes, SyncStage stage)
{
    RequestBytes = requestBytes;
    RunningSyncStage = stage;
    // Both flags belong to the returned callback, so each request announces its sending and
    // receiving once, independently of earlier requests.
    return [this, sending = false, receiving = false](const net::PostProgress &p) mutable {
        // The first report with received bytes ends the sending phase for good. For reports (sent
        // 500, received 0), (1000, 0) and (1000, 200), sending begins and is updated twice, then
        // receiving begins and is updated with 200.
        if (p.received > 0) {
            if (!receiving) {
                receiving = true;
                httpClientWorkBegin(TransferMode::Receiving);
            }
            httpClientWork(TransferMode::Receiving, p.received);
        } else if (!receiving) {
            if (!sending) {
                sending = true;
                httpClientWorkBegin(TransferMode::Sending);
            }
            httpClientWork(TransferMode::Sending, p.sent);
        }
        // The result is the same for every report, so a cancellation is not signalled through this
        // callback.
        return true;
    };
}

// ------------------------------------------------------------ offline file and support

bool TKestrelbyForm::ImportSyncFile(const QString &fileName, int profileId)
{
    currentProfile_ = profileId;
    SyncApplyOptions options;
    // Each line and progress text is followed by event handling so that it is painted while the
    // import is still working.
    options.status = [this](const QString &line) {
        AddStatusLine(true, false, line);
        ProcessEvents();
    };
    options.progress = [this](const QString &text) {
        SetLastLineProgress(-1, text);
        ProcessEvents();
    };
    // Names the free function explicitly, as the method of the same name hides it. Failures end in
    // RunCommand, and the caller sees only its result.
    return RunCommand([&] { sync::ImportSyncFile(conn_, fileName, profileId, options); });
}

void TKestrelbyForm::FormDblClick(const QString &programFile)
{
    const QString program = (programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile).toLower();
    const QString marker = DataManagerEnvironment().developmentMarker.toLower();
    // The empty marker needs its own test, because every string contains the empty string and the
    // check would then let any program through. Both sides were lowered beforehand, so case does
    // not matter.
    if (marker.isEmpty() || !program.contains(marker))
        return;
    constexpr int Profile = 2;   // the membership synchronisation profile
    SyncProfileRecord record;
    LoadSyncProfile(conn_, Profile, record);
    SyncFileTarget target;
    target.exportFolder = Globals().ExportFolder;
    // A profile without a file name gets a fixed one, so the export has a target name either way.
    target.attachFileName = record.AttachFileName.isEmpty() ? QStringLiteral("MemberSync Export.txt") : record.AttachFileName;
    target.status = [this](const QString &line) { AddStatusLine(true, false, line); };
    // The starting date is always 100 days before now and does not depend on when the profile last
    // synchronised.
    RunCommand(EveryFailureIn(QStringLiteral("generating the sync file")),
               [&] { GenerateSyncFile(conn_, Profile, QDateTime::currentDateTime().addDays(-100), target); });
}

void TKestrelbyForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    ui::Form::mouseDoubleClickEvent(event);
    FormDblClick();
}

void TKestrelbyForm::reject()
{
    // Escape and the close box ask as the Close button does.
    CloseButtonClick();
}

void TKestrelbyForm::HelpButtonClick()
{
    // The request is ignored during a generation, when the button can still be clicked because
    // events are being handled.
    if (!state_.Generating)
        helpRequested();
}

void EditUploaderSetup(db::Connection &connection, int profileId, QWidget *parent)
{
    TKestrelbySetupForm form(connection, parent);
    form.SetMode(SetupEditMode);
    if (form.OpenFormWith(profileId))
        form.exec();
}

// True means that the user had the right and the set-up was run, not that anything was saved;
// btnSetupClick reloads the profile on that basis.
bool OpenUploaderSetup(int profileId, const std::function<void(int profileId)> &edit)
{
    if (!AllowedWrite(raConfig, wkNone))
        return false;
    edit(profileId);
    return true;
}

// Names the rights that the download half of a synchronisation needs. Membership and warehouse
// runs need all kinds of writing on players; the result types need to edit and add results, but
// not to delete them.
SyncWrites SyncDownloadWrites(int uploaderType)
{
    switch (uploaderType) {
    case MembershipUploader:
    case WarehouseUploader:
        return {raPlayers, wkAll};
    case OnlineResultsUploader:
    case TallyboardUploader:
    case PlaytraceUploader:
    case Tavrix3on3Uploader:
        return {raResults, wkEdit | wkAdd};
    default:
        return {};
    }
}

// An empty string means that the run is allowed. The upload right is tested first, so its refusal
// is the one reported when both are lacking: for OnlineResultsUploader that is raUpload, then
// raResults with edit and add.
QString SyncRefusal(int uploaderType)
{
    if (QString refusal = WriteRefusal(raUpload, wkNone); !refusal.isEmpty())
        return refusal;
    const SyncWrites writes = SyncDownloadWrites(uploaderType);
    // A type that writes nothing into this database needs the upload right alone.
    if (writes.area == NoArea && writes.kinds == wkNone)
        return {};
    return WriteRefusal(writes.area, writes.kinds);
}

} // namespace pennant::sync
