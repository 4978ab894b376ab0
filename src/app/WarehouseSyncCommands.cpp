/*
 * Supplies the synchronise action of warehouse uploader profiles. Once installed, the action reads
 * the form's current profile, gives the run its callbacks for status, cancelling, log and errors,
 * and switches the form into a running state. The form is put back whether the run returns or
 * throws.
 */
#include "app/WarehouseSyncCommands.h"

#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "ladders/StatsModule.h"
#include "reports/forms/ParamExpertForm.h"
#include "sync/UploaderProfile.h"
#include "sync/WarehouseRun.h"
#include "sync/forms/KestrelbyForm.h"

#include <QCoreApplication>
#include <QPushButton>

namespace pennant {

namespace {

void runWarehouseSync(sync::TKestrelbyForm &form)
{
    form.ReadProfile(form.CurrentProfile());
    sync::KBIDWHProfileRecord &profile = sync::KBIDWHProfile();

    sync::WarehouseRunHooks hooks;
    hooks.status = &form;
    // Asks the form afresh at each call, so a cancel made during the run is seen.
    hooks.cancelled = [&form] { return form.RunState().Cancelled; };
    hooks.openLog = [](const QString &file) { ShellOpenDocument(file); };
    hooks.showErrors = [] {
        QString description = sync::WarehouseSyncErrorsCaption;
        (void)PickFromSQLList(sync::WarehouseSyncErrorsSelect(), QStringLiteral("1"),
                              sync::WarehouseSyncErrorsColumns, description);
    };
    hooks.scriptFolder = QCoreApplication::applicationDirPath();

    form.ClearStatus();
    for (QPushButton *b : {form.Syncbutton, form.btnSetup, form.btnSyncHistory})
        b->setEnabled(false);
    // This button is left out of the disabled ones above, since it serves as Cancel during the
    // run.
    form.btnClose->setText(QStringLiteral("Cancel"));
    // Cleared before the run, or a flag left by an earlier cancelled run would count against this
    // one.
    form.RunState().Cancelled = false;
    form.SetSynchronising(true);
    const auto done = [&form] {
        form.Syncbutton->setEnabled(true);
        form.btnSetup->setEnabled(true);
        form.btnSyncHistory->setVisible(false);
        form.btnClose->setText(QStringLiteral("Close"));
        form.btnClose->setEnabled(true);
        form.SetSynchronising(false);
    };
    try {
        sync::RunWarehouseSync(MaindataModule().MainFIBDatabase, form.CurrentProfile(), profile, hooks,
                               &StatsModule());
    } catch (...) {
        // Restores the buttons first, then passes the same exception on to the caller.
        done();
        throw;
    }
    done();
}

} // namespace

void InstallWarehouseSynchronisation()
{
    sync::TKestrelbyForm::SetSyncAction(sync::WarehouseUploader, runWarehouseSync);
}

} // namespace pennant
