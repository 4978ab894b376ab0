#pragma once
// Mailing-list groups and the recipient list of a group e-mail, without
// windows.
//
// A group is a CATEGORY row; its members are GROUPMEMBERS rows naming a
// league (1), club (2), team (3) or member (4). The key of a GROUPMEMBERS row
// is the entity, its kind and the group, so an entity is in a group once.
//
// The recipient list of the group e-mail being gathered is the global
// temporary table EMAILLIST: its rows belong to the connection that wrote them
// (two workstations, or two connections, never see each other's list) and
// stay until it detaches; the picker empties it when it opens. An address is
// in the list when a row holds it in any letter case; a list never holds an
// address twice.
//
// Routines taking a db::Transaction work inside the caller's action and throw
// db::DbError (EPYCException for a refusal); the caller commits once.
//
//     db::Transaction tr(conn);
//     mail::AddGroupMembers(tr, groupId, mail::GroupEntity::Member, mail::PositiveIdLines(idsText), now);
//     tr.commit();

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace pennant::db {
class Connection;
class Transaction;
}

namespace pennant::mail {

// GROUPMEMBERS.ENTITYTYPE.
enum GroupEntity : int { League = 1, Club = 2, Team = 3, Member = 4 };

// Groups ------------------------------------------------------------------------------

// Every group by name ("Group ID", "Group Name", "Active").
QString GroupListSql();
// The one group row (:CategoryID).
QString GroupRowSql();
// The groups to choose from when members are added to one: CATEGORY_ID, NAME.
QString GroupPickSql();
// The members of the group (:CategoryID): NAME, EMAIL_ADDRESS, ENTITYID, ENTITY
// ('Member', 'Team', 'Club', 'League') and ENTITYTYPE, ordered by address.
QString GroupMembersSql();

// The lines of Text whose integer value is above 0, in order ("0", "-3",
// "abc" and empty lines are left out).
QList<int> PositiveIdLines(const QString &text);

// Puts each entity of Ids (of kind Type) into the group, stamped When; an
// entity already in the group (or listed twice) is left as it is. Returns the
// number added.
int AddGroupMembers(db::Transaction &tr, int categoryId, int type, const QList<int> &ids, const QDateTime &when);

// One row of the group's member list.
struct GroupEntry
{
    int entityId = 0;
    int type = 0;
};
// Takes the entries out of the group; returns the rows removed.
int RemoveGroupMembers(db::Transaction &tr, int categoryId, const QList<GroupEntry> &entries);

// The registered players of the team as members of the group (those already in
// it are left as they are); returns the number added.
int AddTeamPlayersToGroup(db::Transaction &tr, int categoryId, int teamId, const QDateTime &when);

// The competition the team plays in (its COMPETITORS row), 0 when none.
int TeamCompetition(db::Transaction &tr, int teamId);

// "There are currently %s members in this group. You must remove them before
// you can delete the group."
QString GroupHasMembersRefusal(int members);
// Deletes the group; a group with members is refused (EPYCException with the
// refusal above) and nothing is deleted.
void DeleteGroup(db::Transaction &tr, int categoryId);

// The number of members of the group.
int CountGroupMembers(db::Transaction &tr, int categoryId);

// What the group's "Add" offers for one choice of "Adding Email Addresses":
// the entities of the kind not yet in the group (:CategoryID), for the
// multi-select pick list sorted by its second column.
struct GroupCandidates
{
    int type = 0;
    QString sql;
    QString captions;     // one per line
    QString instruction;
};
// The four choices in order: "Member Email", "Team Email", "Club Email", "League Email".
QStringList GroupCandidateChoices();
// Choice 0..3 as above; ClubAbbreviation the caption of the clubs' abbreviation column.
GroupCandidates GroupCandidatesFor(int choice, const QString &clubAbbreviation);
// The teams with registered players for "Add Team Members": team id, team name,
// competition and the number of players.
QString TeamsWithPlayersSql();

// The recipient list -------------------------------------------------------------------

inline const QString RecipientListTable = QStringLiteral("EMAILLIST");

struct Recipient
{
    int entityId = 0;
    QString name;
    QString address;
};

// The picker's group grid: the group's members, teams, clubs and leagues
// (:CategoryID) as ENTITYID, NAME, EMAIL_ADDRESS and ENTITYTYPE ('Member',
// 'Team', 'Club', 'League'); CategoryId 0 is " All Members", every current
// member. WithEmail: only those with an address. Ordered by address.
QString GroupRecipientsSql(int categoryId, bool withEmail);
// The groups of the picker's chooser: " All Members" (id 0) first, then every
// group by name; nothing at all while there is no group.
QString RecipientGroupChoicesSql();

// Empties this connection's list.
void ClearRecipientList(db::Transaction &tr);
// The list in the order the table gives its rows.
QList<Recipient> ReadRecipientList(db::Transaction &tr);
QString RecipientListSql();

struct RecipientAdding
{
    int added = 0;
    int withoutAddress = 0;  // rows left out because their address is empty
};
// Adds each row whose trimmed address is not empty and not in the list yet.
RecipientAdding AddRecipients(db::Transaction &tr, const QList<Recipient> &rows);
// "Quick Add": every current member with an address not in the list yet;
// returns the number added.
int AddAllMembersWithEmail(db::Transaction &tr);
// Removes exactly these rows (by entity id and address); returns the rows removed.
int RemoveRecipients(db::Transaction &tr, const QList<Recipient> &rows);

// "%s of %s members were not added because they have no email address."
QString NotAddedWithoutAddressText(int withoutAddress, int rows);
// More than this many addresses earn the mail-server warning.
inline constexpr int LargeRecipientCount = 20;

} // namespace pennant::mail
