#pragma once
// Asks for the ladder of one round of a competition group to be rebuilt: the
// LADDERSTATUS row of the four keys, added when missing, gets Rebuilt 'F'
// (TStatsModule::RebuildFlaggedLadders rebuilds it and sets 'T'). Inside the
// caller's transaction; failures are thrown (db::DbError).

namespace pennant::db {
class Transaction;
}

namespace pennant::sync {

void FlagLadderForRebuild(db::Transaction &tr, int logId, int compId, int roundNo, int groupNo);

} // namespace pennant::sync
