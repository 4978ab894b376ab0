#pragma once
// The synchronisations the uploader window runs for the uploader types 1 to 6
// (its Synchronise, its automatic run and the restart timer of type 1), each
// through the runner (sync/forms/SyncRunner.h) in the window's console.

namespace pennant::sync {

class TKestrelbyForm;

// The membership synchronisation.
void RunMembershipSync(TKestrelbyForm &form);
// The online results download and import.
void RunOnlineResultsImport(TKestrelbyForm &form);
// The Tallyboard, Playtrace and 3x3 season runs.
void RunTallyboardInWindow(TKestrelbyForm &form);
void RunPlaytraceInWindow(TKestrelbyForm &form);
void RunTavrix3on3InWindow(TKestrelbyForm &form);
// The statistics data warehouse synchronisation.
void RunWarehouseSynchronisation(TKestrelbyForm &form);

// The synchronisation of UploaderType (nothing for another type).
void RunSyncOfType(int uploaderType, TKestrelbyForm &form);

} // namespace pennant::sync
