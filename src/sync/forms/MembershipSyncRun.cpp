/*
 * Runs a membership synchronisation from the uploader window. The prepare step copies the profile,
 * the first-sync code, the folders and the proxy into settings; the work step gives settings and
 * hooks to RunSynchronisation. The hooks lead back from the exchange to the window, the global
 * season ids, the restart timer and the problem-report mail. For an automatic run the outcome then
 * decides the window's modal result.
 */
#include "sync/forms/SyncRuns.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/SystemConfiguration.h"
#include "core/WorkstationSettings.h"
#include "mail/forms/MessageEditorForm.h"
#include "maintenance/SupportMail.h"
#include "sync/SyncConversation.h"
#include "sync/UploaderProfile.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/SyncRunner.h"

#include <QCoreApplication>

namespace pennant::sync {

namespace {

// Days after which rows marked deleted are purged before a first synchronisation.
constexpr int PurgeDays = 0;

void runMembershipSync(TKestrelbyForm &form)
{
    db::Connection &conn = MaindataModule().MainFIBDatabase;
    // These three are shared by the steps through references, so they must outlive the call of
    // RunSyncInWindow below.
    sync::SyncRunSettings settings;
    sync::SyncRunHooks hooks;
    sync::SyncRunOutcome outcome;

    sync::SyncRunSteps steps;
    steps.prepare = [&] {
        // The profile has to be read before SyncProfile() is used, because that call is given no
        // profile id.
        form.ReadProfile(form.CurrentProfile());
        const sync::SyncProfileRecord &profile = sync::SyncProfile();
        settings.profileId = form.CurrentProfile();
        settings.uploaderAddress = profile.UploaderAddress;
        settings.userName = profile.UserName;
        settings.password = profile.Password;
        settings.attachFileName = profile.AttachFileName;
        settings.lastSync = profile.LastSync;
        settings.firstSyncCode = FirstSyncCode(conn).trimmed();
        settings.syncNum = profile.SyncNum;
        settings.exportFolder = Globals().ExportFolder;
        settings.importFolder = Globals().ImportFolder;
        LoadProxySettings();
        const THttpProxySettings &proxy = HttpProxySettings();
        // With UseProxy off, settings.proxy keeps its default and the stored server and port are
        // not passed on.
        if (proxy.UseProxy)
            settings.proxy = net::HttpProxy{proxy.Server, proxy.Port, proxy.UserName, proxy.Password};
        settings.appVersion = QCoreApplication::applicationVersion();
        settings.clientInstall = Globals().ClientID;
        settings.automatic = form.RunState().AutoRun;
        return true;
    };

    // Events are processed after each line so that the window can repaint and take clicks while
    // the run is busy; a cancel reaches the run through the cancelled hook.
    hooks.status = [&form](const QString &text, bool highlighted) {
        form.AddStatusLine(true, highlighted, text);
        form.ProcessEvents();
    };
    hooks.progress = [&form](const QString &text) {
        form.SetLastLineProgress(-1, text);
        form.ProcessEvents();
    };
    hooks.transfer = [&form](sync::SyncStage stage, qint64 requestBytes) {
        return form.TransferProgress(requestBytes, stage);
    };
    hooks.cancelled = [&form] { return form.RunState().Cancelled; };
    hooks.failed = [](const QString &text, const QString &title) { ui::dialogs().message(text, ui::Icon::Error, title); };
    hooks.purgeDeletedRecords = [] { MaindataModule().PurgeDeletedRecords(PurgeDays); };
    hooks.openUrl = [](const QString &url) { ShellOpenFile(url); };
    hooks.currentSeason = [](int id) { Globals().Idctrl.CurrentSeasonID = id; };
    hooks.newRegistrationSeason = [](int id) { Globals().Idctrl.NewRegSeasonID = id; };
    // The restart is not made inside the hook: the timer fires once, about 50 ms later, when
    // events are next processed.
    hooks.restart = [&form] {
        form.TimerSyncRestart.setSingleShot(true);
        form.TimerSyncRestart.start(50);
    };
    hooks.sendProblemReport = [&form](const QString &logFile) {
        const sync::SyncProblemReport report =
            sync::PrepareSyncProblemReport(logFile, maintenance::InstalledOrganisationName());
        int messageId = 0;
        // The editor is opened on a message id, so when none could be allocated the hook ends here
        // without a report.
        if (!RunCommand([&] { messageId = NextTableID(QStringLiteral("Messages"), true).toInt(); }))
            return;
        mail::TMessageEditorForm editor(&form);
        editor.OpenFormWith(messageId, report.to, QString(), QString(),
                            report.subject, QString(), report.attachment, false, QString(),
                            QStringLiteral("MailBox"));
        // The editor is modal, so the hook returns to its caller after the user has closed it.
        editor.exec();
    };

    steps.hold = {form.Syncbutton, form.btnSetup, form.btnSyncHistory};
    steps.work = [&] { outcome = sync::RunSynchronisation(conn, settings, hooks); };
    // An automatic run closes the window itself: OK when the service
    // acknowledged the run, Cancel otherwise.
    steps.failed = [&form] {
        // Asks the window rather than settings.automatic, which still has its default when the run
        // fails before prepare reaches that line.
        if (form.RunState().AutoRun)
            form.SetModalResult(QDialog::Rejected);
    };
    // Accepted needs both an acknowledgement and no cancel: ack true with cancelled true gives
    // Rejected. A run started by hand sets no result here.
    if (sync::RunSyncInWindow(form, sync::MembershipUploader, steps) && settings.automatic)
        form.SetModalResult(outcome.ack && !outcome.cancelled ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace

void RunMembershipSync(TKestrelbyForm &form)
{
    runMembershipSync(form);
}

} // namespace pennant::sync
