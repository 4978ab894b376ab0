#pragma once
// A member's clubs changed without a window: a clearance moves the member
// from one club to another, and a member gets one current club with every
// other club kept as a past one. Both work in the caller's transaction and
// commit nothing; a database error passes to the caller (db::DbError), so the
// caller's action rolls back whole.

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>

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

// SetMemberClub for many members in one transaction: its statements are
// prepared on first use and run again for each member.
class MemberClubSetter
{
public:
    explicit MemberClubSetter(db::Transaction &tr);
    ~MemberClubSetter();
    MemberClubSetter(const MemberClubSetter &) = delete;
    MemberClubSetter &operator=(const MemberClubSetter &) = delete;
    void set(int playerId, int clubId, int recStatus, int seasonId);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The dates a member club row must have before it is saved: a historical
// row (RecStatus 0) needs its start and end dates, the start not after the
// end; a current row passes. Refuses with EPYCException.
void CheckMemberClubDates(int recStatus, const QDate &start, const QDate &end);

// Which of a member's rows of one club CountMemberClubRows counts.
enum class MemberClubRows {
    Current,  // RecStatus 1
    Kept,     // RecStatus 0 or more: current or past
    Removed,  // RecStatus -1
};

// The member's MEMBERCLUBS rows of the club of that kind.
// (The keys as given: a null club counts nothing.)
int CountMemberClubRows(db::Transaction &tr, const QVariant &playerId, const QVariant &clubId, MemberClubRows which);

// Brings back the member's removed rows (RecStatus -1) of the club as
// current ones.
void RestoreRemovedMemberClub(db::Transaction &tr, int playerId, int clubId);

// The member clubs dialog: the member's rows (parameters PlayerID, and r1..r2
// the statuses shown) with STATUS ("Historical", "Current") and CLUBNAME,
// written back to MEMBERCLUBS by MEMBERCLUB_ID; the clubs a member can be
// added to (the current ones, by name in any case).
QString MemberClubRowsSql();
QString ClubsToJoinSql();

// Permits ------------------------------------------------------------------------

// The permit dialog's row (parameter PermitID), written back to PERMITS by
// PERMITID, with the permit club's name as CLUB_NAME.
QString PermitRecordSql();
// The clubs a permit may name: current and past ones, by name.
QString PermitClubChoicesSql();
// The member's permits (parameter PlayerID) that are not deleted, of clubs
// that are not deleted, latest end date first, with CLUB_NAME.
QString MemberPermitsSql();
// The member's permit history rows (parameter PlayerID).
QString PermitHistorySql();
// Marks the permit deleted (RecStatus -1) in the caller's transaction.
void DeletePermit(db::Transaction &tr, const QVariant &permitId);

} // namespace pennant
