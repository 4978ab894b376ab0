/*
 * Runs a synchronisation in fixed steps around the caller's callbacks: rights, prepare, hold the
 * window, work, give the window back. RunCommand encloses everything after the rights question, so
 * exceptions from prepare and work pass through it.
 */
#include "sync/forms/SyncRunner.h"

#include "core/ErrorBox.h"
#include "sync/forms/KestrelbyForm.h"

#include <QPushButton>

namespace pennant::sync {

bool SyncAllowedInWindow(TKestrelbyForm &form, int uploaderType)
{
    const QString refusal = SyncRefusal(uploaderType);
    if (refusal.isEmpty())
        return true;
    form.AddStatusLine(true, true, refusal);
    ShowRefusal(refusal);
    if (form.RunState().AutoRun)
        form.SetModalResult(QDialog::Rejected);
    return false;
}

bool RunSyncInWindow(TKestrelbyForm &form, int uploaderType, const SyncRunSteps &steps)
{
    // The download half writes into this database: nothing is read, sent or
    // stored without the rights of what it writes.
    if (!SyncAllowedInWindow(form, uploaderType))
        return false;

    // Needed beside RunCommand's result: when prepare declines, the lambda returns without an
    // exception, and only this flag shows that work did not run.
    bool finished = false;
    const auto hold = [&form, &steps] {
        if (steps.clearStatus)
            form.ClearStatus();
        for (QPushButton *b : steps.hold)
            b->setEnabled(false);
        if (steps.closeSaysCancel)
            form.btnClose->setText(QStringLiteral("Cancel"));
        form.RunState().Cancelled = false;
        form.SetSynchronising(true);
    };
    // release comes last, so it can override the button states restored here.
    const auto giveBack = [&form, &steps] {
        for (QPushButton *b : steps.hold)
            b->setEnabled(true);
        if (steps.closeSaysCancel)
            form.btnClose->setText(QStringLiteral("Close"));
        // a cancel disabled Close while the run went on
        form.btnClose->setEnabled(true);
        form.SetSynchronising(false);
        if (steps.release)
            steps.release();
    };
    const bool reported = RunCommand(TKestrelbyForm::SyncActionName(uploaderType), [&] {
        try {
            if (steps.prepare && !steps.prepare())
                return;
        } catch (...) {
            // The window is not held yet, so there is nothing to give back.
            if (steps.failed)
                steps.failed();
            throw;
        }
        hold();
        try {
            if (steps.work)
                steps.work();
        } catch (...) {
            // The window is given back before failed runs and the exception goes on, so it is
            // usable again by the time the error is reported.
            giveBack();
            if (steps.failed)
                steps.failed();
            throw;
        }
        giveBack();
        finished = true;
    });
    return reported && finished;
}

} // namespace pennant::sync
