#pragma once
// The one way a synchronisation runs in the uploader window.
//
//   SyncRunSteps steps;
//   steps.prepare = [&] { form.ReadProfile(form.CurrentProfile()); ...; return true; };
//   steps.hold = {form.Syncbutton, form.btnSetup};
//   steps.work = [&] { RunTheExchange(...); };
//   RunSyncInWindow(form, OnlineResultsUploader, steps);
//
// The run asks first whether the user may make the writes of its uploader
// type (SyncRefusal); a refusal is shown in the status console and the error
// box, and an automatic window closes with Cancel. Then Prepare reads what
// the run needs; while Work runs, the buttons of Hold are disabled, the window
// says synchronising (its Close button asks to cancel) and not cancelled.
// After Work, also when it fails, the held buttons and Close come back and
// the window no longer says synchronising. A refusal (EPYCException) or a
// database failure is shown in the error box as every command's failure is,
// "in <uploader type> Synchronisation"; any other exception goes on to the
// caller once the window is given back.

#include <QList>

#include <functional>

class QPushButton;

namespace pennant::sync {

class TKestrelbyForm;

struct SyncRunSteps {
    // Reads the profile and what the run needs before the window is held;
    // false ends the run quietly (it has said why, or there is nothing to do).
    std::function<bool()> prepare;
    // The buttons disabled while the run goes on.
    QList<QPushButton *> hold;
    // The status console is cleared before the run.
    bool clearStatus = true;
    // Close reads "Cancel" while the run goes on.
    bool closeSaysCancel = false;
    // The run itself.
    std::function<void()> work;
    // What else the window gets back after the run, also after a failure.
    std::function<void()> release;
    // After a failure of Prepare or Work, before it is reported.
    std::function<void()> failed;
};

// True when Work ran to its end; false when the run was refused, Prepare
// declined or a failure was reported.
bool RunSyncInWindow(TKestrelbyForm &form, int uploaderType, const SyncRunSteps &steps);

// The rights question every synchronisation of the window asks before it
// starts: true when the user may run a synchronisation of UploaderType;
// otherwise the refusal is shown (status line and error box), an automatic
// window closes with Cancel, and false is returned.
bool SyncAllowedInWindow(TKestrelbyForm &form, int uploaderType);

} // namespace pennant::sync
