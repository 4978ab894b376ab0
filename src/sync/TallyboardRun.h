#pragma once
// The stadium scoring run (uploader type 3): sends the flagged games of today
// and the next DaysToUpload days to Tallyboard, then fetches every flagged
// game played so far and not yet imported, imports its scored file into the
// match and rebuilds the ladders the imports flagged.
//
//   LiveScoringContext ctx{...};          // as for the Playtrace run
//   RunTallyboardSync(ctx);
//
// A game file is imported through the XML game import with the round's ladder
// flag and its byes in the same transaction: the game, its flag and its byes
// go in together or not at all (ctx.importGame is not used here). A reply
// that holds no XML game is refused and logged; the next game goes on.
// Database and connection failures end the run and are thrown after the
// buttons and flags are restored.

#include <QString>

namespace pennant::db {
class Transaction;
}

namespace pennant::sync {

struct LiveScoringContext;

void RunTallyboardSync(LiveScoringContext &context);

// The flagged current games of :StartDate to :EndDate that lack an online id
// of their competition, teams or venue.
QString TallyboardMissingIdsSelect();
// The games to send: current ones of :StartDate to :EndDate with every online
// id, and the deleted ones of :StartDate2 to :EndDate2 (no ids or teams needed).
QString TallyboardUploadSelect();
// The games to fetch: current, unlocked, not imported, dated :Today or before.
QString TallyboardDownloadSelect();

} // namespace pennant::sync
