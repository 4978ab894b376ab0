#pragma once
// What follows a result entered through the match picker, as one action over
// a connection: the competition's last played round brought up to date (the
// ladder rows after a lower one deleted), the byes left alone in the round
// processed, and a round that is now complete, or that a stored ladder
// already covers, rebuilt (its ladder rows on top of the previous round's,
// the later stored rounds on top of it, then its round leaders). Everything commits together
// or, on a failure, nothing does and the failure is thrown (db::DbError or
// std::runtime_error) for the window to show.
//
// The bye commands of the picker's rows are here too, each one action.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QString>

namespace pennant {
class TStatsModule;
class WaitProgress;
} // namespace pennant

namespace pennant::results {

// What the picker knows after one pass of its result loop.
struct TEntryOutcome
{
    int compId = 0;
    int currentPool = -1;     // the picker's pool (-1 main group, 1001 finals, ...)
    int roundNo = 0;          // of the match just handled
    int groupNo = -1;         // its GroupNo
    bool cancelled = false;   // the entry form was cancelled
    bool resultsChanged = false;
    bool byeUndone = false;   // a bye of this pass was undone
};

struct [[nodiscard]] TBookkeepingResult
{
    bool lastRoundChanged = false;
    int lastRound = 0;        // the competition's last played round afterwards
    int byesProcessed = 0;
    bool roundRebuilt = false;
    int rebuiltRound = 0, rebuiltGroup = 0;
};

// The wait window's lines of the round rebuild.
inline const QString RebuildingLadderText = QStringLiteral("Round completed. Rebuilding ladder....");
inline const QString RebuildingRoundStatsText = QStringLiteral("Round completed. Rebuilding round stats...");

TBookkeepingResult RunResultBookkeeping(db::Transaction &tr, TStatsModule &stats, const TEntryOutcome &outcome,
                                        WaitProgress *progress = nullptr);
TBookkeepingResult RunResultBookkeeping(db::Connection &conn, TStatsModule &stats, const TEntryOutcome &outcome,
                                        WaitProgress *progress = nullptr);

// What follows one match's result saved by itself (full match entry's own
// Save): the bookkeeping above for the match's competition, round and pool, in
// the caller's transaction. A match that is not there changes nothing.
TBookkeepingResult CountMatchOnLadder(db::Transaction &tr, TStatsModule &stats, int matchId);

// The last played rounds after the match's result was saved or taken back,
// inside the caller's transaction: its group's (COMPGROUPS.LastRoundPlayed)
// and its competition's (COMP.Last_Round_Played, as step 1 of the
// bookkeeping above brings it up to date: when it goes down for a match of
// the main group, the ladder rows after it are deleted). A match that is not
// there changes nothing.
void FollowLastRoundsPlayed(db::Transaction &tr, int matchId);

// After a result of round RoundNo of the group changed, where no round
// completion decides it (a bye, a forfeit, an undone result): when the group
// has stored ladder rows in that round or a later one, the stored ladders
// from that round on are rebuilt (TStatsModule::RebuildLadderOnward), inside
// the caller's transaction. True when rebuilt.
bool FollowStoredLadders(db::Transaction &tr, TStatsModule &stats, int compId, int roundNo, int groupNo);

// A bye row: processed ("Bye has been processed"), or undone ("Bye has been
// undone") together with, unless the competition is a knockout, the ladder
// rows of the match's group after its new last played round. Either way the
// stored ladders from the bye's round on follow (FollowStoredLadders). One
// transaction each. True when done; false when the match is not there
// (nothing changed, nothing said). A failure keeps nothing and is
// thrown, named "processing the bye" or "undoing bye".
bool ProcessByeMatch(db::Connection &conn, int matchId);
bool UndoByeMatch(db::Connection &conn, int matchId);

} // namespace pennant::results
