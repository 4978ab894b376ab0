#pragma once
// The member export: the columns that IMPORTFIELDS lists for export kind 1
// (the member import spreadsheet), in their order, each a plain column of
// Playraw p or its own select expression, under its heading (the custom
// name of the column when the database gives it one, else the display name
// in the interface language).

#include "core/BoundSql.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace pennant {

namespace db {
class Connection;
}

struct TMemberExportSQL
{
    QStringList Headings;  // one per select column
    TBoundSql SQL;         // "Select <columns> from Playraw p <joins> <where>" with the where's values
};

// Builds the select over the member list's Joins and WhereClause (its
// values travel as parameters). A plain column that Playraw does not have is
// refused (EPYCException naming it). Language: "EN", "FR" or "ES".
TMemberExportSQL BuildMemberExportSQL(db::Connection &conn, const TBoundSql &whereClause, const TBoundSql &joins,
                                      const QString &language);

struct TMemberExportRows
{
    QStringList Headings;
    QList<QVariantList> Rows;
};

// Runs the export select in a read-only transaction (the where clause may
// hold the user's own condition).
TMemberExportRows ReadMemberExport(db::Connection &conn, const TMemberExportSQL &sql);

} // namespace pennant
