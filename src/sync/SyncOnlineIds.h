#pragma once
// The sections of a downloaded change file that hold no table rows: "Changes"
// (which online id the service gave a local row, or that an online id changed)
// and the national configuration sections "NatConfig", "NatConfigDefCodes" and
// "NatConfigCompulsory". Every value reaches SQL as a parameter.

#include <platform/db/Transaction.h>

#include <QString>
#include <QStringList>

namespace pennant::sync {

// A synchronised area's local table and the column its rows are keyed by;
// empty for areas without one (18, 19, 24 and numbers not listed).
struct AreaTable
{
    QString table;
    QString keyColumn;
};
AreaTable SyncAreaTable(int areaId);

// The area of the profile whose name, lower-cased, equals `name`; -1 when none.
int AreaIDByName(db::Transaction &tr, int profileId, const QString &name);

// One line of "Changes", given as its tab-separated fields:
//   assign   "S" + local key, online id, area name
//   change   old online id, new online id, area name
// The local key of a competitor is its competitor id and competition id joined
// by "_" (pool rows only). Lines whose area has no table, or whose ids are
// unusable, change nothing.
void ApplyOnlineIDMapping(db::Transaction &tr, int profileId, const QStringList &fields);

// One line of "NatConfig": "NATCONFIGNAME:" + text or "USECLEARANCES:" + number
// (0, 1 or 2 becomes the program's clearances setting; another number keeps it).
void ApplyNatConfigLine(db::Transaction &tr, const QString &line);

// One line of "NatConfigDefCodes": a code type from -55 to -2, the add
// permission and the edit-and-delete permission (1 allows; a missing field
// allows).
void ApplyCodeTypePermissions(db::Transaction &tr, const QStringList &fields);

// The section "NatConfigCompulsory": member field descriptions, stored as the
// list of compulsory member columns (one column name per line).
void MapMemberFieldNames(db::Transaction &tr, const QStringList &lines);

} // namespace pennant::sync
