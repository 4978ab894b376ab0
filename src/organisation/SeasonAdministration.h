#pragma once
// Seasons and age groups, the lists the online results service keeps too:
// the lists' selects, which rows may be edited, and the checks of the record
// forms.
//
// A season may be edited only while its LOCKED is exactly 'F', and only when
// the customer edition allows editing seasons ("SEASONRIGHTS", "EDIT=N"
// forbids it); the same edition rule ("AGEGROUPRIGHTS") holds for age groups.
// The rules hold for the Edit button and for a double-click alike. New rows
// get RECSTATUS 1 and LOCKED 'F' from the schema's defaults.

#include "core/GlobalState.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace pennant::db {
class Transaction;
}

namespace pennant::organisation {

// Every season of RECSTATUS 0 or 1 in SEASONORDER, with CURRENTSEASON and
// NEWREG ('T' for the seasons IDCTRL names as current and for new
// registrations).
QString SeasonListSql();
// The competitions of a season (parameter :SeasonID), with their STATUS text.
QString SeasonCompetitionsSql();
// Every age group of RECSTATUS 0 or 1 with its gender as SEX.
QString AgeGroupListSql();
// The record forms' selects (parameters :SID and :AGID).
QString SeasonRecordSql();
QString AgeGroupRecordSql();

// The gender choices of an age group: 0 "None Specified", 1 "Male", 2 "Female", 3 "Mixed".
const QList<std::pair<QVariant, QString>> &GenderChoices();

// True when LOCKED is exactly 'F'.
bool SeasonUnlocked(const QVariant &locked);
// Whether the season of that LOCKED may be edited under the edition's rights.
bool CanEditSeason(const TClientRights &rights, const QVariant &locked);

// The season form's checks: a name; a clearance period that does not end
// before it starts (either date may be empty; the same day passes). The
// message when refused, else nothing.
std::optional<QString> CheckSeasonRecord(const QString &name, const QVariant &clearanceStart = {},
                                         const QVariant &clearanceEnd = {});
// The age group form's checks in order: a name, a start date, an end date,
// the end not before the start (the same day passes).
std::optional<QString> CheckAgeGroupRecord(const QString &name, const QVariant &dobStart, const QVariant &dobEnd);

// The database's first season: while IDCTRL names neither a current season
// nor one for new registrations, the season saved becomes both, and the
// member season rows written meanwhile (season 0: members imported or added
// before any season existed) move into it, so those members are found by the
// registration lists of the season. True when it did so.
[[nodiscard]] bool AdoptFirstSeason(db::Transaction &tr, int seasonId);

} // namespace pennant::organisation
