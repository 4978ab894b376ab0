#pragma once
// A member's clubs changed without a window: a clearance moves the member
// from one club to another, and a member gets one current club with every
// other club kept as a past one. Both work in the caller's transaction and
// commit nothing; a database error passes to the caller (db::DbError), so the
// caller's action rolls back whole.

#include <QDate>

namespace pennant {

namespace db {
class Transaction;
}

// The destination club becomes current (an existing row takes status 1, a
// missing one is inserted with RecStatus) and the source club past (status
// 0, inserted when missing). With RecStatus 1 the member's season rows of
// the destination club and its league in the registration season are made
// sure of and take the member's Player, Coach and Match Official flags.
void MoveMemberClub(db::Transaction &tr, int playerId, int sourceClubId, int destClubId, int recStatus);

// The club's row takes RecStatus (inserted when missing) and every other
// current or past club of the member becomes past (status 0); removed rows
// (-1) stay removed. Then the member's season rows for the club in SeasonID
// (0: the registration season) are made sure of.
void SetMemberClub(db::Transaction &tr, int playerId, int clubId, int recStatus, int seasonId);

// The dates a member club row must have before it is saved: a historical
// row (RecStatus 0) needs its start and end dates, the start not after the
// end; a current row passes. Refuses with EPYCException.
void CheckMemberClubDates(int recStatus, const QDate &start, const QDate &end);

} // namespace pennant
