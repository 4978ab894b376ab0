#pragma once
// Match officials of the scheduled matches: members, whole teams or whole
// clubs allocated to a match (one MATCHUMPIRES row each), the checks an
// allocation passes, the candidate lists, the type and pay of an allocation,
// the pay table by official type and grade, and a member's payments. The
// allocation windows collect the choices; what is listed, checked and written
// lives here, callable without a window.
//
// Each write takes the caller's transaction; the overloads over a connection
// run the write as one action of its own (committed, or rolled back whole).
// An allocation or a removal and the match's recounted UmpiresAllocated are
// written in one transaction.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

namespace pennant::db {
class Connection;
class Transaction;
}

namespace pennant::organisation {

// The kinds of match official (MATCHUMPIRES.UMPIRESTYLE).
enum MatchOfficialKind { OfficialMember = 1, OfficialTeam = 2, OfficialClub = 3 };

// The code list of match-official types.
constexpr int MatchOfficialTypeCodeType = -17;

// What the checks need of a match. Weekday: 1 Sunday ... 7 Saturday.
struct OfficialMatch {
    int matchId = 0;
    int compId = 0;
    QDate date;
    QTime time;
    QTime endTime;
    int weekday = 0;
};
// The match (matchId 0 in the result when there is none).
OfficialMatch ReadOfficialMatch(db::Connection &conn, int matchId);

// The candidate the cursor of the allocation window stands on.
struct OfficialCandidate {
    int id = 0;            // member, team or club; 0: none
    int kind = 0;          // MatchOfficialKind
    int defaultType = 0;   // members: UMPIREDETAILS.UmpireType, 0 when none
    QString name;
};

// The sport of the match's competition (0 when none).
int MatchSportID(db::Connection &conn, int matchId);

// Officials required per match of the competition (empty counts as 0).
int OfficialsRequired(db::Connection &conn, int compId);
void SaveOfficialsRequired(db::Transaction &tr, int compId, const QVariant &required);
// The match's allocations of every kind.
int CountMatchOfficials(db::Connection &conn, int matchId);

// Whether the member's UMPIREDETAILS flag for the weekday (1 Sunday ... 7
// Saturday) marks him available: a text beginning with T or Y, any case. No
// row, an empty flag or a day outside 1 to 7: not available.
bool IsOfficialAvailable(db::Connection &conn, int memberId, int weekday);

enum class AllocationCheck {
    Allowed,    // every check passed (or its warning was answered Yes)
    Declined,   // a warning was answered No
    Full,       // the required number is reached (the warning was shown)
};

// The checks of an allocation in their order, each warning asked through the
// dialogs service: no candidate (refused), then for a member the clash with
// his other allocations (this match included), already allocated to this
// match (refused), playing in an overlapping match, not available on the
// match's weekday; then for every kind the required number. Refusals throw
// EPYCException with their message.
AllocationCheck CheckOfficialAllocation(db::Connection &conn, const OfficialMatch &match,
                                        const OfficialCandidate &candidate, int required);

// Writes the allocation (the smallest free number of its kind; a member with
// his default type and its pay for the match's grade, a team or club with
// pay 0) and recounts the match. Returns the allocation's UMPIRENO.
int AddMatchOfficial(db::Transaction &tr, int matchId, const OfficialCandidate &candidate);

struct [[nodiscard]] AllocationResult {
    AllocationCheck outcome = AllocationCheck::Declined;
    int umpireNo = 0;   // when allocated
};
// The checks, then the allocation as one action.
AllocationResult AllocateMatchOfficial(db::Connection &conn, int matchId, const OfficialCandidate &candidate,
                                       int required);

// Removes one allocation and recounts the match.
void RemoveMatchOfficial(db::Transaction &tr, int matchId, int umpireStyle, int umpireNo);
void RemoveMatchOfficial(db::Connection &conn, int matchId, int umpireStyle, int umpireNo);

// The pay of an allocation of the type at the match: members the OFFICIALPAY
// rate of the type and the competition's grade (0 without a row), teams and
// clubs 0.
double MatchOfficialPay(db::Connection &conn, int umpireStyle, int umpireType, int matchId);

// The member's default type when it names a current type code; 0 otherwise.
int ValidDefaultOfficialType(db::Connection &conn, int memberId);
// Makes the type the member's default, creating his UMPIREDETAILS row when
// he has none.
void SetDefaultOfficialType(db::Transaction &tr, int memberId, int umpireType);

// "Sunday" (1) ... "Saturday" (7); "Unknown day" otherwise.
QString OfficialWeekdayName(int weekday);

// The statements of the allocation window -----------------------------------------------

// Competitions with Started 'T' of record status :Status, and :CompID
// whatever its status; ordered by name.
QString AllocationCompetitionsSql();
// The competition's matches with both sides known (parameters :CompID and,
// with SingleMatch, :MatchID), ordered by group, round, date and time;
// SIDE1 and SIDE2 are the members' names (surname, first name) when
// PlayerSides, else the team names.
QString AllocationMatchesSql(bool playerSides, bool singleMatch);
// Whether the competition's sides are single players (a knockout of players
// in singles).
bool CompetitionHasPlayerSides(db::Connection &conn, int compId);
// The allocations of :MatchID: OFFICIALNAME, TYPENAME ('None' without a
// type), the MATCHUMPIRES columns.
QString MatchAllocationsSql(const QString &language);
// The candidates of a kind. Members (:SeasonID, :SportID; with ByAvailability
// also :Weekday) with their UMPIREDETAILS columns and TYPENAME; teams
// (:Current 1: current only) with COMPABBREV; clubs. Each with CANDIDATEID,
// CANDIDATENAME and DEFAULTTYPE.
QString OfficialCandidatesSql(int kind, bool byAvailability, const QString &language);
// The current types of :SportID: UNIQUEID, DISPLAYNAME.
QString OfficialTypesSql(const QString &language);

// The pay table ------------------------------------------------------------------------------

// Columns: the current types of a sport (every sport with -1) by name; rows:
// the current grades plus grade 0 (" Undefined Grade") by name. Rates as
// stored (NULL when a cell has no row; an empty rate reads 0).
struct OfficialPayTable {
    QVector<int> typeIds;
    QStringList typeNames;
    QVector<int> gradeIds;
    QStringList gradeNames;
    QVector<QVector<QVariant>> rates;   // [grade row][type column]
};
OfficialPayTable LoadOfficialPayTable(db::Connection &conn, int sportId, const QString &language);
// Writes every cell of a type > 0 and a grade >= 0 (empty or not a number:
// 0), updating the existing row or inserting one.
void SaveOfficialPayTable(db::Transaction &tr, const QVector<int> &typeIds, const QVector<int> &gradeIds,
                          const QVector<QVector<QString>> &cells);
// The sports of the pay table (the client configuration's only, when it
// names some) and " All Sports" (-1), by name.
QList<QPair<int, QString>> PayTableSports(db::Connection &conn, const QString &language);

// Payments -----------------------------------------------------------------------------------

// The refusal of a payment row as the payment dialog checks it, in order:
// no date, then an amount empty after trimming. Empty when it may be kept.
QString CheckOfficialPayment(const QVariant &paymentDate, const QString &amountText);

} // namespace pennant::organisation
