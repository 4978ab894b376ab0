/*
 * Starts the run that belongs to an uploader type and holds the shared set-up of the three
 * live-scoring ones. RunSyncOfType picks the run; those for Playtrace, Tallyboard and Tavrix 3on3
 * differ in the type and the exchange function they give to runLiveScoring. That function fills
 * one context from the window, its profile and the global folders, and RunSyncInWindow gets the
 * steps that pass it to the exchange.
 */
#include "sync/forms/SyncRuns.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "sync/LiveScoring.h"
#include "sync/TallyboardRun.h"
#include "sync/Tavrix3on3Season.h"
#include "sync/UploaderProfile.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/SyncRunner.h"

namespace pennant::sync {

namespace {

// A live-scoring run of the window's open profile. The runner holds the
// window: the exchange's own frame leaves the buttons to it.
void runLiveScoring(TKestrelbyForm &form, int uploaderType,
                    void (*exchange)(sync::LiveScoringContext &context))
{
    // Both steps capture ctx by reference: prepare fills it and work hands it on, so the runner
    // has to be done with them before this function returns.
    sync::LiveScoringContext ctx;
    sync::SyncRunSteps steps;
    steps.prepare = [&] {
        form.ReadProfile(form.CurrentProfile());
        ctx.connection = &MaindataModule().MainFIBDatabase;
        ctx.status = &form;
        ctx.profile = sync::PTXTYXProfile();
        ctx.profileId = form.CurrentProfile();
        ctx.importFolder = Globals().ImportFolder;
        ctx.exportFolder = Globals().ExportFolder;
        // The running and cancelled flags stay in the window; the exchange reads and sets them
        // through these calls, so both sides see one state.
        ctx.synchronising = [&form] { return form.Synchronising(); };
        ctx.setSynchronising = [&form](bool on) { form.SetSynchronising(on); };
        ctx.cancelled = [&form] { return form.RunState().Cancelled; };
        ctx.setCancelled = [&form](bool on) { form.RunState().Cancelled = on; };
        return true;
    };
    steps.hold = {form.Syncbutton, form.btnSetup};
    steps.clearStatus = false;
    steps.work = [&] { exchange(ctx); };
    sync::RunSyncInWindow(form, uploaderType, steps);
}

} // namespace

void RunPlaytraceInWindow(TKestrelbyForm &form)
{
    runLiveScoring(form, sync::PlaytraceUploader, sync::RunPlaytraceExchange);
}

void RunTallyboardInWindow(TKestrelbyForm &form)
{
    runLiveScoring(form, sync::TallyboardUploader, sync::RunTallyboardSync);
}

void RunTavrix3on3InWindow(TKestrelbyForm &form)
{
    runLiveScoring(form, sync::Tavrix3on3Uploader, sync::UploadTavrix3on3Season);
}

void RunSyncOfType(int uploaderType, TKestrelbyForm &form)
{
    // A type without a case here starts nothing and shows no message.
    switch (uploaderType) {
    case MembershipUploader: RunMembershipSync(form); break;
    case OnlineResultsUploader: RunOnlineResultsImport(form); break;
    case TallyboardUploader: RunTallyboardInWindow(form); break;
    case PlaytraceUploader: RunPlaytraceInWindow(form); break;
    case Tavrix3on3Uploader: RunTavrix3on3InWindow(form); break;
    case WarehouseUploader: RunWarehouseSynchronisation(form); break;
    default: break;
    }
}

} // namespace pennant::sync
