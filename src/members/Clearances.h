#pragma once
// Clearances: a member's application to move from one club or association to
// another (CLEARANC), its decision, and the notices sent about it
// (CLEARANCELOG). The routines here hold the rules the clearance windows
// share: time limits, the pending-clearance check, what a save sets, the
// checks before a save, what an approval changes in the member's records,
// the appeal copy and the plain-text notice.
//
// Kinds (CType): 0 internal (between two clubs of this association), 1 inward
// (from another association into one of our clubs), 2 outward (from one of
// our clubs to another association), 3 online (received from the online
// service, shown only). Decisions (CStatus): -1 cancelled, 0 pending,
// 1 approved, 2 refused, 3 automatic.
//
// Routines that write take the caller's transaction and commit nothing: a
// clearance, what its approval changes and nothing else commit together, or
// roll back together. A database error passes to the caller (db::DbError).
// The clearance row is read from (and written into) a data set's current row
// with the CLEARANC columns ("Select * from Clearanc").

#include <QDate>
#include <QString>

namespace pennant {

namespace db {
class Connection;
class DataSet;
class Transaction;
}

enum ClearanceKind : int { ctInternal = 0, ctInward = 1, ctOutward = 2, ctOnline = 3 };
enum ClearanceDecision : int { csCancelled = -1, csPending = 0, csApproved = 1, csRefused = 2, csAutomatic = 3 };

// "Internal", "Inward", "Outward" for kinds 0 to 2, "Online" for 3 when
// WithOnline, else empty.
QString ClearanceKindText(int kind, bool withOnline = false);

// Dates -----------------------------------------------------------------------------

// Count times: one day on, then on past a Saturday or Sunday. A Count of 0 or
// less gives Date unchanged, also on a weekend. Public holidays do not count.
QDate AddWorkingDays(int count, const QDate &date);

// IDCTRL Internal_Time_Limit (0 when null).
int InternalClearanceTimeLimit(db::Transaction &tr);
// TransferLimit and WorkingDays ('T') of the other association; false and 0
// when it has no row.
void TransferLeagueTimeLimit(db::Transaction &tr, int leagueId, bool &workingDays, int &limit);

// The time limit of a clearance of Kind applied for on Application, given
// the limit's days and whether they are working days, and the date the
// clearance holds now (Current). Internal: a date already held stays.
// Outward: a limit of 0 keeps a date held and gives the application date
// otherwise. Inward: always computed (limit 0: the application date).
QDate ClearanceTimeLimitDate(int kind, const QDate &application, const QDate &current, int limit,
                             bool workingDays);

// Brings TIME_LIMIT_DATE of the clearance row (in edit or insert) up to date,
// as when its decision or its other association is set: only while it is
// pending with an application date; inward and outward need TOFROM. Limits
// are read through Tr.
void UpdateClearanceTimeLimit(db::Transaction &tr, db::DataSet &clearance);

// Choosing "Automatic" while editing clears TIME_LIMIT_DATE.
void ClearanceDecisionChosen(db::DataSet &clearance, int decision);

// Pending clearances ---------------------------------------------------------------

// The member's pending clearances other than ExceptID. KindText: "None" when
// there are none, else the kind text of the latest application.
int PendingClearanceCount(db::Transaction &tr, QString &kindText, int playerId, int exceptId);

// The check made when a member is taken into a clearance: one other pending
// clearance asks (Yes takes the member), more than one refuses with
// EPYCException naming the number. True when the member may be taken.
bool MayTakeClearanceMember(db::Transaction &tr, int playerId, int exceptId);

// Notice methods and the log --------------------------------------------------------

// The notice method ('E' or 'F') of a club (EntityType 2) or association (1)
// of this database (LocationType 'I') or outside it ('E'); Default when none
// is recorded.
QString TransferMethodOf(db::Transaction &tr, int entityId, int entityType, const QString &locationType,
                         const QString &defaultMethod);

// Appends a CLEARANCELOG row in Tr (LogID from the IDCTRL counter
// ClearanceLogID; raises when the counter cannot be taken). Method 'E' or 'F',
// Processed 'T' or 'F'.
void WriteClearanceLog(db::Transaction &tr, int clearanceId, int cstatus, const QString &method,
                       const QString &processed);

// RecStatus 0 / 1 / -1 of a clearance, in Tr.
void ArchiveClearance(db::Transaction &tr, int id);
void UnarchiveClearance(db::Transaction &tr, int id);
void DeleteClearance(db::Transaction &tr, int id);

// Saving ----------------------------------------------------------------------------

// The refusal text of a clearance of its kind that may not be saved, checked
// in the order the form shows them; empty when it may be saved.
// NoClubAllowed: IDCTRL No_Club_Allowed.
QString ClearanceSaveProblem(const db::DataSet &clearance, bool noClubAllowed);

// What every save sets (the row in edit or insert): with automatic approval
// Status "1st Application" and the automatic decision of the kind (inward:
// approved, "Approved"; others: automatic, "Automatic"); a pending inward
// clearance without a member gets -99; a decided clearance without a
// finalisation date gets Today; DATE_OF_LAST_ACTION follows the finalisation
// date; SUPERSEDED 'F'. ClubName and LeagueName: the other side's names as
// chosen (inward: the source's, outward: the destination's).
void ApplyClearanceSaveRules(db::DataSet &clearance, bool autoApproved, const QDate &today,
                             const QString &clubName = {}, const QString &leagueName = {});

// Whether saving the row performs an approval (decision 1 or 3).
bool ClearanceApproves(const db::DataSet &clearance);
// Whether the approval is to be asked about first: the finalisation date lies
// before Today, or the clearance was stored with an approving decision
// already (an approval repeated).
bool ClearanceApprovalIsRepeat(const db::DataSet &clearance, const QDate &today);
// The question asked then.
QString PreviouslyProcessedQuestion();

// Approvals, in the caller's transaction -------------------------------------------

// Internal: an archived member chosen as archived is made current again; the
// member moves from Source to Destination (MoveMemberClub; Destination becomes
// the member's own club, PLAYRAW.CLUB_ID), becomes financial,
// the registrations in the source club's teams inactive, and the personal
// details set in the clearance are copied into the member. Nothing when the
// member has no PLAYRAW row.
void ApproveInternalClearance(db::Transaction &tr, const db::DataSet &clearance);

// Inward: the member is created (a new Player_ID, written into the
// clearance's PLAYER_ID; First_Registered the finalisation date; a
// PLAYERDETAILS row junior or senior by birth date) or updated from the
// clearance, made a current, financial playing member and joined to the
// destination club (SetMemberClub, and PLAYRAW.CLUB_ID). An existing member keeps the Coach,
// Umpire, Official, Misc and LifeMember flags. Returns the member's ID.
int ApproveInwardClearance(db::Transaction &tr, db::DataSet &clearance, const QDate &today);

// Outward: the member archived (RecStatus 0, registrations inactive), its
// source-club membership historical and the member unfinancial.
void ApproveOutwardClearance(db::Transaction &tr, const db::DataSet &clearance);

// The member's personal and contact details from the clearance, where set.
void CopyClearanceDetailsToMember(db::Transaction &tr, const db::DataSet &clearance, int playerId);

// Appeals ----------------------------------------------------------------------------

// Copies the refused clearance RefusedID into the new row (insert state) as
// its appeal: member, personal details, clubs, other association and its club,
// reason and explanation; Status "1st Appeal", application and finalisation
// date Today. False when that clearance does not exist.
bool CopyClearanceForAppeal(db::Transaction &tr, int refusedId, db::DataSet &appeal, const QDate &today);

// The windows' lists ---------------------------------------------------------------

// The members a clearance of Kind may be for, one row per member and club:
// current and record-inactive members with a current club (internal,
// outward), or with a current or past club (inward; InactiveOnly: the
// record-inactive ones only).
QString ClearanceMemberSelect(int kind, bool inactiveOnly = false);
// The clubs of this association a member may join: current ones first, then
// past ones, by name; LeagueID 0 all leagues (parameter :LeagueID).
QString ClearanceClubSelect(bool oneLeague);
// The notices of one clearance (parameter :ID).
QString ClearanceLogSelect();
// One clearance (parameter :ID).
QString ClearanceRecordSelect();
// The leagues of this association with "All Leagues" (id 0) first, the
// others by name (byName) or by id.
QString ClearanceLeagueChoicesSelect(bool byName = true);
// The other associations of the default sport (parameter :SportID), by name.
QString TransferLeaguesSelect();
// Every other association: id and name.
QString TransferLeagueChoicesSelect();
// The clubs of other associations, of one (parameter :ID) or of all, by name.
QString TransferClubsSelect(bool oneLeague);
// This association's clubs: id and name.
QString ClubChoicesSelect();
// The archived clearances with their decision in words and both clubs' names.
QString ArchivedClearancesSelect();
// The name of a current or historical club ("" when there is none).
QString ClearanceClubName(db::Transaction &tr, const QVariant &clubId);

// The clearance list's filters: the kind (0 to 3, 6 all), the decision (0
// all, 1 pending, 2 approved and automatic, 3 refused), the year, and one of
// a club filter (1 source, 2 destination, 3 either) or a league filter.
struct ClearanceListFilter {
    int TypeFilter = 6;
    int StatusIndex = 0;
    bool YearOn = false;
    int Year = 0;
    int ClubMode = 0;
    int ClubID = 0;
    int LeagueID = 0;

    // Setting one of the two filters drops the other.
    void SetClubFilter(int mode, int clubId);
    void SetLeagueFilter(int leagueId);
    // The conditions after "where" (current rows only) with the parameters
    // :Year, :ClubID and :LeagueID where used.
    QString Conditions() const;
    void BindTo(db::DataSet &list) const;
    // The printed report's selection over the same rows.
    QString ReportSelection() const;
};

// A new clearance row (the data set open, empty for that key): the key, kind,
// its name, the application date Today, pending (or automatic: inward
// approved), not superseded, not from the archive, current; an inward one
// for a person not yet a member (-1).
void NewClearanceRow(db::DataSet &clearance, int id, int kind, bool autoApproved, const QDate &today);

// Takes the member of the chooser's current row (ClearanceMemberSelect) into
// the clearance: the member's key and the personal and contact details set
// (Internal and outward: an empty value clears the clearance's; inward keeps
// it), the application date Today, InArchive 'T' for a record-inactive member
// (inward always 'F'); with automatic approval the finalisation date Today
// (internal also the automatic decision); internal and outward take the
// member's club as the source.
void TakeClearanceMember(db::DataSet &clearance, const db::DataSet &member, bool autoApproved, const QDate &today);

// Notices ---------------------------------------------------------------------------

// The plain-text notice of the clearance row: lines ending CR LF.
QString ClearanceNotificationText(db::Transaction &tr, const db::DataSet &clearance);
// The copy address of clearance e-mails: IDCTRL AssociationEmail unless
// CCEmail is 'F'; empty when it cannot be read.
QString ClearanceCCAddress(db::Transaction &tr);
// "Clearance Form - <organisation> (<first name> <surname>)".
QString ClearanceEmailSubject(db::Transaction &tr, const db::DataSet &clearance);
// The fax text of the report formula: "Fax to <name> (<fax>)" in double quotes.
QString ClearanceFaxText(const QString &name, const QString &fax);

// Who a notice of the clearance goes to, as its kind and decision say.
struct ClearanceRecipient {
    int EntityID = 0;
    int EntityKind = 0;       // for EntityEmailAddress / EntityFaxNumber: 3 club, 6 other association
    bool IsClub = true;
    QString Name;
    QString Method;           // 'E' or 'F'
    QString Addresses;        // one address per line
    QString Fax;
};
// Internal: decided (1, 2) the destination club, else the source club (method
// default 'E', both club addresses). Inward: decided the destination club,
// else the other association. Outward: decided the other association, else
// the source club (default 'F', the first address only). Addresses and fax
// numbers come through the mail routines.
ClearanceRecipient ClearanceRecipientOf(db::Transaction &tr, const db::DataSet &clearance);

} // namespace pennant
