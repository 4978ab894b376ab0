#pragma once
// The member record's rules that the member windows apply when they save:
// the junior and senior flags of a new player details row, the Player, Coach
// and Match Official flags that follow the member's current season rows, the
// re-activation of an archived member who becomes financial again, and the
// member's season rows for a club and its league.
//
// The defaults of a member being added travel in NewMemberRecord
// (InitNewMemberRecord in MemberServices.h fills it).

#include <QChar>
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace pennant {

namespace db {
class Connection;
class Transaction;
}

// The defaults of a member being added.
struct NewMemberRecord {
    int ClubID = -1;        // -1: none
    int SeasonID = 0;
    int MemberTypeID = -1;  // -1: no package
    int AgeGroupID = -1;    // -1: no age group
    bool IsPlayer = false;
    bool IsCoach = false;
    bool IsUmpire = false;
    bool IsOfficial = false;
    bool IsMisc = false;
    bool IsVolunteer = false;
    bool IsOther1 = false;
    bool IsOther2 = false;
    QChar MAI;              // 'P', 'C', 'U', 'O', 'M', 'V', '1' or '2'
    QChar Sex = QLatin1Char('M');
    QString Title;
};

// Junior and senior ---------------------------------------------------------

// The settings IDCTRL JuniorAge and JuniorDate; a missing one is empty.
struct JuniorRule {
    std::optional<int> JuniorAge;
    QDate JuniorDate;
};

// Reads IDCTRL's JuniorAge and JuniorDate. Failures pass to the caller.
JuniorRule ReadJuniorRule(db::Transaction &tr);

// The flags of a PLAYERDETAILS row posted for the first time.
struct AgeLevelFlags {
    QString Junior = QStringLiteral("F");
    QString Senior = QStringLiteral("F");
};

// Without a birth date both 'F'. Otherwise Junior 'T' when the member is a
// junior by the rule (IsJuniorByBirthDate; never with a setting missing) and
// Senior the opposite.
AgeLevelFlags NewPlayerDetailsAgeFlags(const QDate &dateOfBirth, const JuniorRule &rule);

// Roles from seasons ---------------------------------------------------------

struct MemberSeasonRoles {
    bool Player = false;
    bool Coach = false;
    bool Umpire = false;
};

// Each role is held when at least one current MEMBERSEASONS row (RECSTATUS 1)
// of the member has it 'T'.
MemberSeasonRoles RolesFromCurrentSeasons(db::Transaction &tr, int playerId);

// The member's own PLAYER, COACH and UMPIRE flags of PLAYRAW ('T', any case,
// holds the role); none without the member.
MemberSeasonRoles MemberOwnRoles(db::Transaction &tr, int playerId);

// Writes those roles into PLAYRAW's PLAYER, COACH and UMPIRE ('T'/'F') in Tr
// (not committed) and returns them. Failures pass to the caller.
MemberSeasonRoles UpdateRolesFromSeasons(db::Transaction &tr, int playerId);

// The custom roles Other 1 and Other 2 of the settings (IDCTRL UseOther1,
// Other1Name, UseOther2, Other2Name): whether each is used (its Use... is
// 'T', any case and spaces) and its name ("Other 1" / "Other 2" when none).
struct OtherRoleSettings {
    bool Use[2] = {false, false};
    QString Name[2];
};
// Failures pass to the caller.
OtherRoleSettings ReadOtherRoleSettings(db::Transaction &tr);

// Re-activation ----------------------------------------------------------------

// The RECSTATUS to post with a PLAYRAW row: 1 when IS_ACTIVE goes from 'F' to
// 'T' while the row's previous status was 0 (archived); otherwise the new
// status unchanged (a deleted member, -1, stays deleted).
int RecStatusAfterPost(const QVariant &oldIsActive, const QVariant &newIsActive, int oldRecStatus,
                       int newRecStatus);

// Season rows ---------------------------------------------------------------------

struct MemberSeasonResult {
    qint32 MemberSeasonIDClub = 0;
    bool ClubAlreadyExists = false;
    qint32 MemberSeasonIDLeague = 0;
    bool LeagueAlreadyExists = false;
};

// Makes sure that the member has a season row for the club and one for the
// club's league in the season (procedure UPDATEMEMBERSEASONRECORD) and returns
// both keys and whether each existed before. The connection's form runs in a
// transaction of its own that is committed; the transaction's form runs in
// the caller's transaction (not committed). A database error passes to the
// caller as db::DbError (the connection's form rolls back first).
MemberSeasonResult UpdateMemberSeasonRecord(db::Connection &conn, int playerId, int clubId, int seasonId);
MemberSeasonResult UpdateMemberSeasonRecord(db::Transaction &tr, int playerId, int clubId, int seasonId);

} // namespace pennant
