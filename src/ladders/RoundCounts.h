#pragma once
// Small questions about a competition's rounds, asked by the ladder rebuild,
// the pickers and the imports. Each is one count or maximum read in the given
// transaction (the overloads without one read on the main data module's
// database in a read-only transaction of their own).
#include <platform/db/Transaction.h>
#include "fixtures/MatchRounds.h"

#include <functional>

namespace pennant {

// MaxPlayedRound(Transaction, ...) lives with the round routines of the
// fixtures (fixtures/MatchRounds.h); this one reads on the main database.
int MaxPlayedRound(int compId, int groupNo);

// True when the round of the group has no current unplayed match (also when
// it has no match at all).
bool IsRoundComplete(db::Transaction &tr, int compId, int roundNo, int groupNo);
bool IsRoundComplete(int compId, int roundNo, int groupNo);

// True when the round still has unplayed matches and all of them are byes.
bool RoundHasOnlyByesLeft(db::Transaction &tr, int compId, int roundNo, int groupNo);
bool RoundHasOnlyByesLeft(int compId, int roundNo, int groupNo);

// Calls ProcessBye for every unplayed bye of the round (the fixtures
// subsystem's routine that marks it played and advances the real side).
// Returns the number of byes handed on.
int ProcessRoundByes(db::Transaction &tr, int compId, int roundNo, int groupNo,
                     const std::function<void(int matchId)> &processBye);

// A current competitor of the group belongs when it is not hidden on the
// ladder; any other team when it has a current match in the round and group.
bool TeamBelongsInLadder(db::Transaction &tr, int compId, int teamId, int roundNo, int groupNo);
bool TeamBelongsInLadder(int compId, int teamId, int roundNo, int groupNo);

// True when the team is a side of a current counted match (Include_in_Stats
// 'T') of the competition and group up to the round.
bool TeamHasCountedMatches(db::Transaction &tr, int teamId, int compId, int groupNo, int roundNo);
bool TeamHasCountedMatches(int teamId, int compId, int groupNo, int roundNo);

} // namespace pennant
