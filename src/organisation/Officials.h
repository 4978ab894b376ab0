#pragma once
// Who holds which position at a league, club, team, competition, venue or
// match: one OFFICIALS row per member, entity and position. The officials
// window collects the row; what is listed, what is checked before a save and
// how a save is written live here, callable without a window.

#include "fixtures/OfficialRows.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace pennant::db {
class Connection;
class Transaction;
}

namespace pennant::organisation {

// The kinds of entity an official belongs to (OFFICIALS.ENTITYTYPE).
enum OfficialEntityKind {
    EntityLeague = 1,
    EntityClub = 2,
    EntityTeam = 3,
    EntityCompetition = 4,
    EntityVenue = 5,
    EntityMatch = 6,
};

// The code list of official and coaching positions.
constexpr int OfficialPositionCodeType = -14;

// The entity label of a kind: "League/Association", "Club", "Team",
// "Competition", "Venue"; empty for a match (and anything else).
QString OfficialEntityLabel(int kind);

// The entity list of a kind: its rows with ENTITYKEY and ENTITYNAME first,
// then the kind's other columns; for a match (and anything else) no rows.
// "Status" columns read Historical (0) or Current (1).
QString OfficialEntitySql(int kind);

// The current officials (code type -14) of a league or team (:EntityID):
// every OFFICIALS column, OFFICIAL_NAME (first name and surname) and
// OFFICIAL_POSITION (the position in the language, base name as fallback).
QString EntityOfficialsSql(const QString &language, OfficialEntityKind kind);

// One OFFICIALS row (:OfficialID) with the member's SURNAME and FIRST_NAME.
QString OfficialRecordSql();

// The member's PLAYRAW.OnlineID as stored (NULL when the member has none or
// does not exist), read in a transaction of its own.
QVariant MemberOnlineId(db::Connection &connection, int playerId);

// The positions of a code type (parameter :CodeType): UNIQUEID, DISPLAYNAME
// (the language's name, else NAME), COACHINGPOSITION, CODETYPE; current codes
// of every sport only, and with CoachingOnly only the coaching positions.
QString OfficialPositionsSql(const QString &language, bool coachingOnly);

// The members that can be chosen, once per club link, ordered by surname
// ascending; only those linked to the club :ClubID unless it is 0.
QString OfficialMembersSql();

// The checks of a save, in their order: the position chosen, the end not
// before the start, and (for a new row of kinds 1 to 5) the entity chosen.
// The refusal's message, or nothing when the row may be saved.
std::optional<QString> CheckOfficialRow(const QVariant &typeId, const QVariant &startDate, const QVariant &endDate,
                                        bool isNewRow, int entityKind, const QVariant &entityId);

// True when the position (a CODES.UNIQUEID) is a coaching position.
bool IsCoachingPosition(db::Transaction &tr, const QVariant &typeId);

// Marks the member as holding a position, in the save's transaction: for an
// official position (code type -14) PLAYRAW.Official 'T', and for a coaching
// position also PLAYRAW.Coach 'T' and COACHDETAILS.Coach_Active 'T'. Other
// code types change nothing. Failures pass to the caller.
void FlagOfficialMember(db::Transaction &tr, int playerId, int codeType, bool coachingPosition);

// Ending an official's row, shared with the venues' windows.
using fixtures::AskAndEndOfficial;

} // namespace pennant::organisation
