#pragma once
// A member's seasons as the Member Details window shows them: the
// club-season and league-season lists, adding a
// season with the member's roles, and the age group a birth date falls in.

#include "members/MemberRecord.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

namespace pennant {

namespace db {
class Transaction;
}

// The member's current and historical season rows of clubs (parameter PID),
// with CLUBNAME, SEASONNAME, AGEGROUP, PACKAGE and STATUS ("Historical",
// "Current"); the league rows (club 0) drop out through the club join.
QString ClubSeasonListSql();
// The member's league rows (club 0), the same columns without the club.
QString LeagueSeasonListSql();

// Makes sure the member has the club and league rows of the season
// (UpdateMemberSeasonRecord) and writes the member's Player, Coach and Match
// Official flags into both, in Tr. Returns the two keys.
MemberSeasonResult AddMemberSeason(db::Transaction &tr, int playerId, int clubId, int seasonId,
                                   const MemberSeasonRoles &roles);

// The first age group whose DOBSTART..DOBEND range holds the birth date; 0
// when none (or no birth date).
int AgeGroupForBirthDate(db::Transaction &tr, const QDate &dateOfBirth);

// The select of the season dialog's row (parameters MID, the row's key, and
// Name, the member name to show when the member row is not saved yet), with
// MEMBERNAME, SEASONNAME and CLUBNAME ("League" for club 0).
QString MemberSeasonRowSql();

// The season dialog's choices: the clubs the member (parameter PID) currently
// belongs to (CLUB_ID, NAME) and every age group (AGEGROUP_ID, NAME).
QString SeasonClubChoicesSql();
QString AgeGroupChoicesSql();
// Every age group and "No Specified Age Group" (-1), by name.
QString AgeGroupChoicesWithNoneSql();

// Every season (Season_ID, SeasonName) in key order.
QList<std::pair<int, QString>> AllSeasons(db::Transaction &tr);

// The member of a season row; -1 when there is no such row.
int SeasonRowMemberID(db::Transaction &tr, qint64 memberSeasonId);
// The member's DATE_OF_BIRTH; invalid when none (or no such member).
QDate MemberBirthDate(db::Transaction &tr, int playerId);

} // namespace pennant
