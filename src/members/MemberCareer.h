#pragma once
// What the member's career statistics read and change outside the
// statistics module: the choices of the career stats dialog and the removal
// of a base career row.

#include <QChar>
#include <QString>
#include <QVariant>

namespace pennant {

namespace db {
class Transaction;
}

// The clubs a career row may name: every club not deleted, by name (CLUB_ID,
// NAME).
QString CareerClubChoicesSql();

// The names offered for one of the career row's name columns (SEASONNAME,
// GRADENAME, COMPNAME, TEAMNAME, LEAGUENAME): a select of one column without
// parameters. Empty for any other column.
QString CareerNameChoicesSql(const QString &column);

// The career rows' select as the statistics module builds it, put in list
// order: the base rows (Status 'B') by their ninth column, the others by
// their fifth.
QString CareerStatsListSql(const QString &select, QChar status);

// Deletes the base (Status 'B') career row in the caller's transaction.
void DeleteBaseCareerStats(db::Transaction &tr, const QVariant &careerId);

} // namespace pennant
