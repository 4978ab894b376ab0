/*
 * Runs the online results download and import from the uploader window and registers that run as
 * the window's synchronise action for online results profiles. The form serves as status display,
 * progress display and source of the stop and cancel flags, so the import reaches the window
 * through the hooks alone. Buttons and flags are set before the import starts and put back after
 * it, whether it returns or throws.
 */
#include "app/OnlineResultsCommands.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/WorkstationSettings.h"
#include "ladders/StatsModule.h"
#include "sync/OnlineResultsRun.h"
#include "sync/UploaderProfile.h"
#include "sync/forms/KestrelbyForm.h"

#include <QPushButton>
#include <QTableWidget>

namespace pennant {

namespace {

// Without a statistics module nothing happens: the window's buttons and flags stay as they were.
void runOnlineResults(sync::TKestrelbyForm &form)
{
    if (!StatsModuleExists())
        return;
    form.ReadProfile(form.CurrentProfile());
    // The hooks capture the form by reference, so the form must outlive the import call below.
    sync::OnlineResultsHooks hooks;
    hooks.status = &form;
    hooks.running = [&form] { return form.Synchronising(); };
    hooks.stop = [&form] { form.SetSynchronising(false); };
    hooks.setup = [](int profileId) { return sync::OpenUploaderSetup(profileId); };
    LoadProxySettings();
    const THttpProxySettings &proxy = HttpProxySettings();
    // When the proxy is switched off, hooks.proxy keeps its default.
    if (proxy.UseProxy)
        hooks.proxy = net::HttpProxy{proxy.Server, proxy.Port, proxy.UserName, proxy.Password};
    hooks.ladderProgress = &form;
    hooks.statsProgress = &form;
    // The rebuild stops once Close has cleared the window's rebuild flag.
    hooks.statsCancelled = [&form] { return form.RunState().Cancelled; };
    hooks.openLog = [](const QString &file) { ShellOpenDocument(file); };

    form.ClearStatus();
    form.GridStatus->setColumnWidth(0, 240);
    form.GridStatus->setColumnWidth(1, 340);
    for (QPushButton *b : {form.Syncbutton, form.btnSetup})
        b->setEnabled(false);
    // Cleared before the start, or a cancel left from an earlier run would stop this run's
    // statistics rebuild.
    form.RunState().Cancelled = false;
    form.SetSynchronising(true);
    // Shared by the normal and the failing path; without it a failed import would leave
    // Synchronise and Setup disabled.
    const auto done = [&form] {
        for (QPushButton *b : {form.Syncbutton, form.btnSetup})
            b->setEnabled(true);
        form.btnClose->setEnabled(true);
        form.RunState().Cancelled = false;
        form.SetSynchronising(false);
    };
    try {
        (void)sync::ImportOnlineResults(MaindataModule().MainFIBDatabase, StatsModule(), Globals().ImportFolder,
                                        form.CurrentProfile(), hooks);
    } catch (...) {
        done();
        throw;
    }
    done();
}

} // namespace

void InstallOnlineResultsImport()
{
    sync::TKestrelbyForm::SetSyncAction(sync::OnlineResultsUploader, runOnlineResults);
}

} // namespace pennant
