#pragma once
// The statistics download of the warehouse run (WarehouseSession's
// DownloadCompletedGames and DownloadGame): open live-scored games are asked
// for one by one; a game the warehouse reports COMPLETE gets the person and
// team statistics of both teams, its score, winner and IMPORTED2, and the
// result's follow-ups, all as one action. Its rows are written with
// PENNANT_SKIP_TRIGGERS set in that transaction, so the change log does not
// send them back; other workstations keep logging.
//
// A creation or change of one of the game's lines still waiting to be sent
// whose line the warehouse did not give back is closed in that action: one
// that never went out is dropped, any other counts as delivered (what the
// warehouse gave stands), each named in the run's log.
//
// A game whose statistics requests do not all succeed is not stored at all
// and is asked for again at the next run.

#include "sync/WarehouseTransfer.h"

namespace pennant::sync {

// The games asked for: current, unlocked matches of current competitions with
// two teams and a venue, marked for live scoring and not yet imported, dated
// today or earlier.
QString CompletedGamesSelect();

} // namespace pennant::sync
