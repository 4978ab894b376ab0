#pragma once
// The players' statistics rebuild a result owes after its commit, kept so
// that a rebuild cut off (the program killed between the commit and the
// rebuild's end) is finished when the database is next opened.
//
// Every path that writes a game and rebuilds the match's players' statistics
// once it has committed (the entry windows' save, the game-file imports, the
// warehouse download) notes the rebuild in PendingStatRebuilds in the
// transaction that writes the game (MarkStatsRebuildPending), and after the
// commit runs it and takes the note away (RebuildOwedMatchStats; the cricket
// scorecard runs its rebuild of the competition's flagged rows, both sides'
// rows among them, and then ClearStatsRebuildPending). The opening finishes
// every rebuild still noted (FinishPendingStatRebuilds).

namespace pennant {

class TStatsModule;
class WaitProgress;
namespace db {
class Connection;
class Transaction;
} // namespace db

// The match's players' statistics rebuild is owed from the commit of Tr on
// (written with the game), and paid once the rebuild has ended. With
// MemberDetails the rebuild brings the members' career details up to date too.
void MarkStatsRebuildPending(db::Transaction &tr, int matchId, bool memberDetails = false);
void ClearStatsRebuildPending(db::Connection &conn, int matchId);

// The match's players' statistics rebuilt once the game has committed
// (TStatsModule::RebuildPlayerStatsOfMatch, each member row an action of its
// own, career rows as the settings say), then the owed rebuild paid. The
// rows that failed are raised after the owed rebuild is paid: the run has
// ended. Progress (when given) shows the members' rows.
void RebuildOwedMatchStats(db::Connection &conn, TStatsModule &stats, int matchId, bool memberDetails = false,
                           WaitProgress *progress = nullptr);

// Finishes the rebuilds owed and not ended (the program killed after a
// game's commit, before its rebuild ended): each such match's rebuild runs
// again. Run when the database is opened, before anyone looks at the
// figures. Returns the number of matches. Throws db::DbError; the member rows
// that failed in any match are raised once all the matches have run, as one
// error "in updating stats" naming the match of each.
int FinishPendingStatRebuilds(db::Connection &conn, TStatsModule &stats);

} // namespace pennant
