/*
 * Connects the uploader window's Synchronise action to three live-scoring runs, chosen by uploader
 * type. Each run function builds a context from the window and hands it to its run. The context
 * holds references and a pointer back to the window, so it must not outlive the form.
 */
#include "app/LiveScoringCommands.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "sync/LiveScoring.h"
#include "sync/TallyboardRun.h"
#include "sync/Tavrix3on3Season.h"
#include "sync/UploaderProfile.h"
#include "sync/forms/KestrelbyForm.h"

#include <QPushButton>

namespace pennant {

namespace {

// The context of a live-scoring run of the window's open profile.
sync::LiveScoringContext windowContext(sync::TKestrelbyForm &form)
{
    // Comes before ctx.profile is filled below, so that the profile taken there follows this read.
    form.ReadProfile(form.CurrentProfile());
    sync::LiveScoringContext ctx;
    ctx.connection = &MaindataModule().MainFIBDatabase;
    ctx.status = &form;
    ctx.profile = sync::PTXTYXProfile();
    ctx.profileId = form.CurrentProfile();
    ctx.importFolder = Globals().ImportFolder;
    ctx.exportFolder = Globals().ExportFolder;
    // The run state stays in the form. These callbacks reach it by reference, so a cancel set
    // there during the run shows at the next cancelled() call.
    ctx.synchronising = [&form] { return form.Synchronising(); };
    ctx.setSynchronising = [&form](bool on) { form.SetSynchronising(on); };
    ctx.cancelled = [&form] { return form.RunState().Cancelled; };
    ctx.setCancelled = [&form](bool on) { form.RunState().Cancelled = on; };
    ctx.enableButtons = [&form](bool on) {
        form.Syncbutton->setEnabled(on);
        form.btnSetup->setEnabled(on);
        // Close is switched on here but not off: enableButtons(false) leaves it as it was.
        if (on)
            form.btnClose->setEnabled(true); // a cancel disabled it while the run went on
    };
    return ctx;
}

void runPlaytraceExchange(sync::TKestrelbyForm &form)
{
    sync::LiveScoringContext ctx = windowContext(form);
    sync::RunPlaytraceExchange(ctx);
}

void runTallyboardSync(sync::TKestrelbyForm &form)
{
    sync::LiveScoringContext ctx = windowContext(form);
    sync::RunTallyboardSync(ctx);
}

void uploadTavrix3on3Season(sync::TKestrelbyForm &form)
{
    sync::LiveScoringContext ctx = windowContext(form);
    sync::UploadTavrix3on3Season(ctx);
}

} // namespace

void InstallLiveScoringExchanges()
{
    sync::TKestrelbyForm::SetSyncAction(sync::TallyboardUploader, runTallyboardSync);
    sync::TKestrelbyForm::SetSyncAction(sync::PlaytraceUploader, runPlaytraceExchange);
    sync::TKestrelbyForm::SetSyncAction(sync::Tavrix3on3Uploader, uploadTavrix3on3Season);
}

} // namespace pennant
