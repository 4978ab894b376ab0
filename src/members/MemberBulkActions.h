#pragma once
// What the member list does to many selected members at once, without a
// window: status flags, archiving, roles and categories, season
// registration, the letter case of member columns, clubs, packages, tags,
// e-mail addresses and deletion.
//
// Every routine works in the caller's transaction and commits nothing: the
// caller commits once when the action is done, or rolls the whole action
// back when a database error (db::DbError) comes out of it. The walks that
// can be cancelled take a WaitProgress; a cancel stops after the member in
// hand, and what was done so far stays for the caller to commit. Ids are
// handled in the order given; statements run set-wise where one serves
// every id.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace pennant {

class WaitProgress;
namespace db {
class Connection;
class Transaction;
}

// The outcome of a walk that can be cancelled: the members changed and
// whether the walk stopped early.
struct [[nodiscard]] MemberWalkResult {
    int Changed = 0;
    bool Cancelled = false;
};

// Financial and mailing list ------------------------------------------------------

// IS_ACTIVE of the members: financial turns exactly 'F' into 'T',
// unfinancial exactly 'T' into 'F'; other values, empty ones included, stay.
// Returns the members changed.
int SetMembersFinancial(db::Transaction &tr, const QList<int> &ids, bool financial);
// MAILINGLIST the same way: adding turns 'F' into 'T', removing 'T' into 'F'.
int SetMembersOnMailingList(db::Transaction &tr, const QList<int> &ids, bool onList);

// Record inactive and active ---------------------------------------------------------

// Archives the members whose RECSTATUS is 1 (ArchiveMember), each with its
// MEMACTIONS row of action 3 for UserId; others are skipped and not logged.
// The progress shows "De-activating members" and "De-activating <first>
// <surname>", "i - n"; Cancel asks CancelQuestions::Archiving.
MemberWalkResult ArchiveMembers(db::Transaction &tr, const QList<int> &ids, const QString &userId,
                                WaitProgress &progress);
// The reverse for RECSTATUS 0 (UnarchiveMember), action 5; "Activating <n>
// members", "Processing <first> <surname>", "i of n".
MemberWalkResult UnarchiveMembers(db::Transaction &tr, const QList<int> &ids, const QString &userId,
                                  WaitProgress &progress);

// Roles and categories ----------------------------------------------------------------

// The kinds of "Assign Member Status".
enum MemberStatusKind : int {
    StatusPlayer = -1,
    StatusMatchOfficial = 0,
    StatusOfficial = 1,
    StatusCoach = 2,
    StatusMiscellaneous = 3,
    StatusJunior = 4,
    StatusSenior = 5,
    StatusVeteran = 6,
};
// The closing phrase of a kind ("to player status"); empty for an unknown kind.
QString MemberStatusPhrase(int kind);
// Player, match official and coach: PLAYRAW's flag 'T' and the flag of the
// members' current season rows (only those of SeasonID when it is above 0);
// a match official also gets the default UMPIREDETAILS row when he has none.
// Official and miscellaneous: PLAYRAW's flag. Junior: JUNIOR 'T', SENIOR 'F';
// Senior: JUNIOR 'F', SENIOR 'T'; Veteran: VETERAN 'T', SENIOR 'F' (JUNIOR
// as it was), on the members' PLAYERDETAILS rows. Roles are never cleared.
// An unknown kind is refused with EPYCException.
void AssignMemberStatus(db::Transaction &tr, const QList<int> &ids, int kind, int seasonId);
// The default details of a new match official (every day, active, not
// active off season) unless the member has a row already.
void AddDefaultUmpireDetails(db::Transaction &tr, int playerId);

// Season registration ---------------------------------------------------------------------

enum class SeasonRole { Player, Coach, MatchOfficial };
// One row of the list: the member, the club it shows and its season (the
// season view's own season; 0 in the single-member view).
struct MemberSeasonRow {
    int PlayerID = 0;
    int ClubID = 0;
    int SeasonID = 0;
};
// Registers each row's member in a season (SeasonID above 0, else the row's
// own season) through UpdateMemberSeasonRecord with the row's club, and
// marks the role on the club's and the league's season rows and on PLAYRAW;
// a match official also gets the default umpire details. Returns the rows done.
int RegisterMembersInSeason(db::Transaction &tr, const QList<MemberSeasonRow> &rows, int seasonId, SeasonRole role);

// Player active flag ----------------------------------------------------------------------

// PLAYERDETAILS.PLAYER_ACTIVE 'T' or 'F'; active also sets PLAYRAW's PLAYER 'T'.
void SetPlayerActiveFlags(db::Transaction &tr, const QList<int> &ids, bool active);

// Letter case -------------------------------------------------------------------------------

enum class LetterCase { Upper, Lower, Title };
// The member columns whose case can be changed, with the caption of each:
// "Surname", "First Name", "Middle Name", "Suburb", "Address 1", "Address 2", "State".
struct MemberCaseColumn {
    QString Caption;
    QString Column;
};
const QList<MemberCaseColumn> &MemberCaseColumns();
// Rewrites Column (one of those) of every PLAYRAW row, archived and deleted
// members included, in the case asked; title case row by row with the
// progress (TitleCaseColumn). Any other column is refused with EPYCException.
void RecaseMemberColumn(db::Transaction &tr, const QString &column, LetterCase letterCase,
                        WaitProgress *progress = nullptr);

// Clubs -----------------------------------------------------------------------------------------

// How "Assign to Club" adds the club.
enum class ClubWay { UpdateExisting = 1, AddCurrent = 2, AddHistorical = 3 };
// Gives each member club ClubID and returns how many changed:
// - UpdateExisting: a member with one current club moves from it to the club
//   (MoveMemberClub: the old club stays as a past one); a member without a
//   current club gets the club as his current one from today (SetMemberClub);
//   either way PLAYRAW's CLUB_ID names the club. A member with two or more
//   current clubs is left alone.
// - AddCurrent: a current row for the club from today, unless the member has one.
// - AddHistorical: a past row for the club without dates, unless the member
//   has a past one (a current row does not count).
// Every member changed gets his season rows for the club in SeasonID (0: the
// registration season) through UpdateMemberSeasonRecord.
int AssignMembersToClub(db::Transaction &tr, const QList<int> &ids, int clubId, ClubWay way, int seasonId);

// Packages ---------------------------------------------------------------------------------------

// ApplyMemberPackage for each member (PackageID 0 clears the package);
// returns the members found.
int ApplyPackageToMembers(db::Transaction &tr, const QList<int> &ids, int packageId);
// REG_UNTIL_DATE of the members (the date without a time). Returns the rows changed.
int SetMembersPackageExpiry(db::Transaction &tr, const QList<int> &ids, const QDate &expiry);

// Tags --------------------------------------------------------------------------------------------

// AddMemberTag for each member ("Tagging selected members. Please wait...",
// "Tagging <first> <surname>"; Cancel asks CancelQuestions::TaggingMembers).
// Changed counts the members walked (tagged now or before).
MemberWalkResult TagMembers(db::Transaction &tr, const QList<int> &ids, int tagId, WaitProgress &progress);
// RemoveMemberTag for each member.
void UntagMembers(db::Transaction &tr, const QList<int> &ids, int tagId);
// The tag's name in the interface language (its plain name without one).
QString TagName(db::Transaction &tr, int tagId);

// E-mail --------------------------------------------------------------------------------------------

// The members' INTERNET addresses in the order of the ids; members without
// one are left out.
QStringList MemberEmailAddresses(db::Transaction &tr, const QList<int> &ids);

// Photo ----------------------------------------------------------------------------------------

// The member's photo (a JPEG, image type 4), replacing the one stored.
void SaveMemberPhoto(db::Transaction &tr, int playerId, const QByteArray &jpeg);

// Deletion ------------------------------------------------------------------------------------------

// Deletes the members softly (RECSTATUS -1): their rows of CLEARANC,
// ACCREDITATIONS, OFFICIALS, REGPLAY, PLAYERDETAILS and MEMBERCLUBS, the
// PLAYRAW row, and a MEMACTIONS row of action 0 for UserId, member by member
// ("Deleting member data.. ", "Deleting <first> <surname>"; Cancel asks
// CancelQuestions::MemberDeletion).
MemberWalkResult DeleteMembers(db::Transaction &tr, const QList<int> &ids, const QString &userId,
                               WaitProgress &progress);

// Pick lists and settings ----------------------------------------------------------------------

// The seasons to register in: Season_ID, Seasonname.
QString SeasonPickSql();
// The current and historical clubs: Club_ID, Name and the status word.
QString ClubPickSql();
// The active packages and the row that clears a package (id -1).
QString PackagePickSql();
// The club's RECSTATUS (0 when it has none or does not exist).
int ClubRecStatus(db::Connection &conn, int clubId);
// The settings row's UseClearances (0 when empty).
int UseClearancesSetting(db::Connection &conn);

// Helpers -----------------------------------------------------------------------------------------

// The whole numbers of the texts (SelectedMemberIDs), in order; others skipped.
QList<int> MemberIdsOf(const QStringList &texts);

} // namespace pennant
