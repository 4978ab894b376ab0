/*
 * Binds the statistics warehouse synchronisation to the uploader window. It fills the hooks
 * through which the run reports status, asks for cancellation and shows its log and errors, and
 * then hands the steps to RunSyncInWindow.
 */
#include "sync/forms/SyncRuns.h"

#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "ladders/StatsModule.h"
#include "reports/forms/ParamExpertForm.h"
#include "sync/UploaderProfile.h"
#include "sync/WarehouseRun.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/SyncRunner.h"

#include <QCoreApplication>
#include <QPushButton>

namespace pennant::sync {

namespace {

void runWarehouseSync(TKestrelbyForm &form)
{
    sync::WarehouseRunHooks hooks;
    hooks.status = &form;
    // Read anew at each call, so a cancel made while the run goes on is noticed.
    hooks.cancelled = [&form] { return form.RunState().Cancelled; };
    hooks.openLog = [](const QString &file) { ShellOpenDocument(file); };
    hooks.showErrors = [] {
        QString description = sync::WarehouseSyncErrorsCaption;
        (void)PickFromSQLList(sync::WarehouseSyncErrorsSelect(), QStringLiteral("1"),
                              sync::WarehouseSyncErrorsColumns, description);
    };
    hooks.scriptFolder = QCoreApplication::applicationDirPath();

    sync::SyncRunSteps steps;
    steps.prepare = [&form] {
        form.ReadProfile(form.CurrentProfile());
        return true;
    };
    steps.hold = {form.Syncbutton, form.btnSetup, form.btnSyncHistory};
    steps.closeSaysCancel = true;
    // Capturing the local hooks by reference holds because RunSyncInWindow calls the steps before
    // it returns. The profile is fetched here, after prepare has read it again.
    steps.work = [&] {
        sync::RunWarehouseSync(MaindataModule().MainFIBDatabase, form.CurrentProfile(), sync::KBIDWHProfile(), hooks,
                               &StatsModule());
    };
    // Runs after the held buttons are enabled again, so the history button ends up hidden.
    steps.release = [&form] { form.btnSyncHistory->setVisible(false); };
    sync::RunSyncInWindow(form, sync::WarehouseUploader, steps);
}

} // namespace

void RunWarehouseSynchronisation(TKestrelbyForm &form)
{
    runWarehouseSync(form);
}

} // namespace pennant::sync
