#pragma once
// The Data Manager's program update: the update download (UpdateDownload.h)
// with the workstation's settings, its questions through the dialogs service
// and its progress in the wait window.

#include "maintenance/DataManager.h"

namespace pennant {

// Runs the whole check and update for Request; errors that end the run are
// shown (once) and leave nothing pending.
UpdateOutcome RunProgramUpdate(const UpgradeRequest &request, const QString &applicationTitle);

} // namespace pennant
