/*
 * Runs the online results import from the uploader window. The prepare step fills the import's
 * hooks from the window and the proxy settings, and the work step calls ImportOnlineResults with
 * them; the window itself serves as the status, ladder progress and statistics progress display.
 */
#include "sync/forms/SyncRuns.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/WorkstationSettings.h"
#include "ladders/StatsModule.h"
#include "sync/OnlineResultsRun.h"
#include "sync/UploaderProfile.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/SyncRunner.h"

#include <QTableWidget>

namespace pennant::sync {

namespace {

void runOnlineResults(TKestrelbyForm &form)
{
    sync::OnlineResultsHooks hooks;
    sync::SyncRunSteps steps;
    steps.prepare = [&] {
        // The import works on StatsModule(), so without that module prepare returns false before
        // the profile is read.
        if (!StatsModuleExists())
            return false;
        form.ReadProfile(form.CurrentProfile());
        hooks.status = &form;
        hooks.running = [&form] { return form.Synchronising(); };
        // A stop clears the same window flag that the running hook reads.
        hooks.stop = [&form] { form.SetSynchronising(false); };
        hooks.setup = [&form](int profileId) { return OpenUploaderSetup(profileId, form.EditProfileSetup); };
        LoadProxySettings();
        const THttpProxySettings &proxy = HttpProxySettings();
        if (proxy.UseProxy)
            hooks.proxy = net::HttpProxy{proxy.Server, proxy.Port, proxy.UserName, proxy.Password};
        hooks.ladderProgress = &form;
        hooks.statsProgress = &form;
        // The rebuild stops once Close has cleared the window's rebuild flag.
        hooks.statsCancelled = [&form] { return form.RunState().Cancelled; };
        hooks.openLog = [](const QString &file) { ShellOpenDocument(file); };
        return true;
    };
    steps.hold = {form.Syncbutton, form.btnSetup};
    steps.work = [&] {
        form.GridStatus->setColumnWidth(0, 240);
        form.GridStatus->setColumnWidth(1, 340);
        (void)sync::ImportOnlineResults(MaindataModule().MainFIBDatabase, StatsModule(), Globals().ImportFolder,
                                        form.CurrentProfile(), hooks);
    };
    // The flag also stops the statistics rebuild, so it is cleared on release; left set, it would
    // make the next rebuild look cancelled from the start.
    steps.release = [&form] { form.RunState().Cancelled = false; };
    sync::RunSyncInWindow(form, sync::OnlineResultsUploader, steps);
}

} // namespace

void RunOnlineResultsImport(TKestrelbyForm &form)
{
    runOnlineResults(form);
}

} // namespace pennant::sync
